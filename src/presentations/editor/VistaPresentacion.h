#pragma once

#include "presentations/editor/HerramientaPresentacion.h"
#include "presentations/editor/Presentador.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BotonColumna;
class BotonTavro;
class ChatPresentacion;
class ColumnaLienzo;
class EditorJSON;
class EstadoGuardado;
class MiCuenta;
class ObraEditable;
class PanelTavroPresentacion;
class Panel;
class Presentador;
class Rotulo;
class TiraDiapositivas;
class QStackedWidget;
class QKeyEvent;

// The tool picker: the seven tools as raised buttons, with labels at 0.9, at 0.76, or icons only,
// whichever fits first.
class SelectorHerramientas : public QWidget {
    Q_OBJECT
public:
    explicit SelectorHerramientas(QWidget* padre = nullptr);

    // 1, 2 or 3: the variant shown now.
    int variante() const { return variante_; }
    void ponerActual(HerramientaPresentacion h);
    const QList<BotonColumna*>& botones() const { return botones_; }
    // The ideal width of a variant.
    static int anchoVariante(int variante);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void elegida(HerramientaPresentacion h);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void aplicar(int variante);

    QList<BotonColumna*> botones_;
    HerramientaPresentacion actual_ = HerramientaPresentacion::tavro;
    int variante_ = 0;
};

// The presentation editor, the content of a tab that holds a cloud presentation: it opens it
// (with the tab's working overlay, or a failure view with a retry), names the tab after its
// title, and lays out the tools, the save badge, the toolbar, the canvas, the side panel of the
// chosen tool and the slide strip. Ctrl+Z and Ctrl+Shift+Z undo and redo while its tab is in
// front and no text field has the focus. The presenter covers the window while it shows.
class VistaPresentacion : public QWidget {
    Q_OBJECT
public:
    // What the tab router gives the editor.
    struct Enlaces {
        std::function<void(const QString&)> alNombrar;
        // This tab is the window's front tab.
        std::function<bool()> activa;
        // The window's working overlay.
        std::function<void(bool animado)> empezarTrabajo;
        std::function<void()> terminarTrabajo;
        std::function<void()> quitarPortal;
        std::function<void(std::optional<QString>)> ponerPortalTexto;
        // The session's API key, copied into the process-wide key before opening.
        std::function<std::optional<QString>()> llave;
    };


    static constexpr int anchoLateral = 360;
    static constexpr int altoTira = 150;

    // `cuenta`: the presentation store (the shared one when null).
    VistaPresentacion(qint64 id, Enlaces enlaces, MiCuenta* cuenta = nullptr, QWidget* padre = nullptr);
    ~VistaPresentacion() override;

    qint64 id() const { return id_; }
    ObraEditable* obra() const { return obra_; }
    const std::optional<QString>& falla() const { return falla_; }
    HerramientaPresentacion herramienta() const { return herramienta_; }
    bool eligiendoTipo() const { return eligiendoTipo_; }
    std::optional<int> presentando() const { return presentando_; }
    ChatPresentacion* chat() const { return chat_; }
    // A request to the service is waiting: the canvas, strip and inspector take no edits.
    bool ocupada() const { return ocupada_; }
    // The selection capped at the last slide.
    int indiceMostrado() const;

    // Opens the presentation (again, from the retry button).
    QCoro::Task<> cargar();
    void elegirHerramienta(HerramientaPresentacion h);
    // Saves what is pending, then presents from the shown slide.
    QCoro::Task<> presentar();
    void anadir();
    // The key monitor: true when the key was taken (undo or redo).
    bool atenderTecla(QKeyEvent* e, QObject* receptor);

    // Pieces, for the shell's entrance and for tests.
    QWidget* editor() const { return editor_; }
    QWidget* vistaFalla() const { return vistaFalla_; }
    BotonTavro* reintentar() const { return reintentar_; }
    SelectorHerramientas* selector() const { return selector_; }
    EstadoGuardado* estado() const { return estado_; }
    QWidget* barra() const { return barra_; }
    BotonTavro* deshacer() const { return deshacer_; }
    BotonTavro* rehacer() const { return rehacer_; }
    BotonTavro* web() const { return web_; }
    BotonTavro* presentarBoton() const { return presentar_; }
    ColumnaLienzo* columna() const { return columna_; }
    Panel* lateral() const { return lateral_; }
    TiraDiapositivas* tira() const { return tira_; }
    PanelTavroPresentacion* panelTavro() const { return panelTavro_; }
    Presentador* presentador() const { return presentador_; }
    QWidget* dialogoTipos() const { return dialogo_; }

signals:
    // The editor was built (the document opened): its pieces exist now.
    void editorListo();
    void presentandoCambio();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void construirEditor();
    void seguirObra();
    void seguirCuenta();
    std::optional<qint64> versionAbierta() const;
    void ponerOcupada(bool ocupada);
    void mostrarPanelHerramienta();
    void cerrarPresentador();
    void colocar();
    bool activa() const;

    qint64 id_;
    Enlaces enlaces_;
    QPointer<MiCuenta> cuenta_;
    ObraEditable* obra_ = nullptr;
    std::optional<QString> falla_;
    HerramientaPresentacion herramienta_ = HerramientaPresentacion::tavro;
    bool eligiendoTipo_ = false;
    std::optional<int> presentando_;
    ChatPresentacion* chat_;
    bool teclas_ = false;
    bool ocupada_ = false;
    quint64 turno_ = 0;
    QString tituloAntes_;
    std::optional<qint64> versionAntes_;

    QWidget* vistaFalla_ = nullptr;
    Rotulo* textoFalla_ = nullptr;
    BotonTavro* reintentar_ = nullptr;
    QWidget* editor_ = nullptr;
    SelectorHerramientas* selector_ = nullptr;
    EstadoGuardado* estado_ = nullptr;
    QWidget* barra_ = nullptr;
    BotonTavro* deshacer_ = nullptr;
    BotonTavro* rehacer_ = nullptr;
    BotonTavro* web_ = nullptr;
    BotonTavro* presentar_ = nullptr;
    ColumnaLienzo* columna_ = nullptr;
    Panel* lateral_ = nullptr;
    QWidget* iconoCabecera_ = nullptr;
    Rotulo* tituloCabecera_ = nullptr;
    QStackedWidget* paneles_ = nullptr;
    PanelTavroPresentacion* panelTavro_ = nullptr;
    QWidget* inspector_ = nullptr;
    QWidget* editorJSON_ = nullptr;
    EditorJSON* json_ = nullptr;
    TiraDiapositivas* tira_ = nullptr;
    QPointer<Presentador> presentador_;
    QPointer<QWidget> dialogo_;
};
