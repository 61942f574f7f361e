#pragma once

// The panel of the tool `texto`. While a text overlay is selected it edits it: the words, the
// nine colours or any colour from the colour panel, hand-written letters, bold, the box behind,
// and what every overlay has (PropiedadesEncima). Otherwise it offers five text styles, each
// adding its text at the playhead. It keeps no state: both faces follow the session.
// Public API:
//   PanelTexto(edicion, padre)
//   estilos()                 "Título", "Subtítulo", "Etiqueta", "Llamativo", "Firma"
//   crearMuestra(estilo)      the overlay a style's preview draws (every preview the same size)
//   editado()                 the text overlay on show; none on the styles face
//   botonesEstilo(), campo(), muestras(), aMano(), negrita(), fondo(), propiedades()

#include "video/model/Superpuesto.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BotonBase;
class Campo;
class CaraPanel;
class EdicionVideo;
class FilaInterruptor;
class MuestrasColor;
class PropiedadesEncima;

struct EstiloTexto {
    QString nombre;
    QString texto;
    std::function<void(Superpuesto&)> configurar;
};

// The words of a text overlay: one line that grows to four as they wrap.
class CajaTexto : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CajaTexto(QWidget* padre = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int maxLineas = 4;

signals:
    void foco(bool dentro);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

class PanelTexto : public QWidget {
    Q_OBJECT
public:
    explicit PanelTexto(EdicionVideo& edicion, QWidget* padre = nullptr);

    static const QList<EstiloTexto>& estilos();
    static Superpuesto crearMuestra(const EstiloTexto& estilo);

    std::optional<QUuid> editado() const { return editado_; }
    QList<BotonBase*> botonesEstilo() const { return botonesEstilo_; }
    CajaTexto* campo() const { return campo_; }
    MuestrasColor* muestras() const { return muestras_; }
    FilaInterruptor* aMano() const { return aMano_; }
    FilaInterruptor* negrita() const { return negrita_; }
    FilaInterruptor* fondo() const { return fondo_; }
    PropiedadesEncima* propiedades() const { return propiedades_; }

private:
    void revisar();
    QWidget* crearEstilos();
    QWidget* crearEdicion(const Superpuesto& s);
    void mostrar(const Superpuesto& s);
    void ponerCara(QWidget* cara);
    void abrirOtroColor();

    QPointer<EdicionVideo> edicion_;
    CaraPanel* cuerpo_;
    bool hayCara_ = false;
    std::optional<QUuid> editado_;
    QList<BotonBase*> botonesEstilo_;
    CajaTexto* campo_ = nullptr;
    Campo* marcoCampo_ = nullptr;
    MuestrasColor* muestras_ = nullptr;
    FilaInterruptor* aMano_ = nullptr;
    FilaInterruptor* negrita_ = nullptr;
    FilaInterruptor* fondo_ = nullptr;
    PropiedadesEncima* propiedades_ = nullptr;
};
