#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class Aviso;
class BotonTavro;
class ObraEditable;
struct Paquete;
class Rotulo;
namespace Diapositivas {
class Escenario;
}

// The centre of the presentation editor: the selected slide on the stage at 16:9 (still until
// the first click, then replaying its entrance on every click), the document's warning over it,
// and the row under it: kind and position, previous / replay / next, and up, down, duplicate and
// delete. The join slide at index 0 never moves, and a delete keeps at least two slides.
class ColumnaLienzo : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radio = 18;

    explicit ColumnaLienzo(ObraEditable* obra, QWidget* padre = nullptr);

    // The shown index: the selection capped at the last slide.
    int indiceMostrado() const;
    // The stage's index: the shown index capped at the last decoded slide.
    int indiceEscenario() const;
    // "Lista · 2 / 5"
    QString textoInfo() const;
    QString identidadEscenario() const { return identidad_; }

    void irAnterior();
    void irSiguiente();
    void repetirAnimacion();
    void subirDiapositiva();
    void bajarDiapositiva();

    QWidget* lienzo() const { return lienzo_; }
    QWidget* fila() const { return fila_; }
    Diapositivas::Escenario* escenario() const { return escenario_; }
    Aviso* aviso() const { return aviso_; }
    BotonTavro* anterior() const { return anterior_; }
    BotonTavro* ver() const { return ver_; }
    BotonTavro* siguiente() const { return siguiente_; }
    BotonTavro* subir() const { return subir_; }
    BotonTavro* bajar() const { return bajar_; }
    BotonTavro* duplicar() const { return duplicar_; }
    BotonTavro* borrar() const { return borrar_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void seguir();
    void ponerEscenario();
    void colocarLienzo();

    QPointer<ObraEditable> obra_;
    QWidget* lienzo_;
    QWidget* borde_;
    Diapositivas::Escenario* escenario_ = nullptr;
    QString identidad_;
    std::shared_ptr<const Paquete> paquete_;
    Aviso* aviso_;
    QWidget* fila_;
    QWidget* iconoTipo_;
    Rotulo* info_;
    BotonTavro* anterior_;
    BotonTavro* ver_;
    BotonTavro* siguiente_;
    BotonTavro* subir_;
    BotonTavro* bajar_;
    BotonTavro* duplicar_;
    BotonTavro* borrar_;
};
