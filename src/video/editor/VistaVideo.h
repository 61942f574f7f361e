#pragma once

#include "video/editor/DeshacerVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QPointer>
#include <QStackedLayout>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class Aviso;
class BarraHerramientas;
class Galeria;
class RelojServicio;
class ReproductorVideo;
class Visor;

// The editor of one "video" or "imagen" tab. It owns the tab's editing session and decides what
// the whole area shows, from the session's state: the loading mark, the error notice, the empty
// drop zone, or the editor (toolbar, player row with the side panel, timeline for a video). It
// opens the tab's file or saved creation when it first appears, takes files dropped anywhere on
// it, saves the edit 1.5 s after the last change (and at once when it closes or the app quits with
// a save pending), tells the tab its creation and title, drives the tab's working overlay, and
// publishes the undo state for the Edit menu while its tab is in front.
//
// Places for the pieces built apart (each a single call; the placeholder goes):
//   ponerInspector(w)    the side panel (`Inspector` / `PanelTavro`), 330 wide, right of the player
//   ponerLineaTiempo(w)  the timeline (`LineaTiempo`), under the player row, video only; its
//                        height is 258 plus what `ponerAlturaExtraLinea` reports
//   ponerCapa(w)         the canvas over the video (`CapaEncima`), exactly over the preview
// Each gets the session from `edicion()`; the side panel binds `pedido`, `adjuntos`,
// `ponerEscribiendo` and calls `enviar`.
class VistaVideo : public QWidget {
    Q_OBJECT
public:
    using Caso = EdicionVideo::Estado::Caso;

    // What the tab gives the editor.
    struct Entrada {
        bool paraImagen = false;
        std::optional<QUuid> creacion;
        std::optional<QUrl> archivo;
        std::function<void(std::optional<QUuid>)> alCrear;
        std::function<void(std::optional<QString>)> alNombrar;
        // The tab's working overlay: start (animated or not), end, and clear the portal when set.
        std::function<void(bool animado)> empezarTrabajo;
        std::function<void()> terminarTrabajo;
        std::function<void()> quitarPortal;
        // Whether the tab is the window's front tab; call `revisarActiva` when it may change.
        std::function<bool()> activa;
        // The app-wide session's API key; call `revisarLlave` when it may change.
        std::function<std::optional<QString>()> llave;
        // Opens the request monitor window; the export sheet.
        std::function<void()> abrirMonitor;
        std::function<void(EdicionVideo&)> exportar;
    };
    // For tests: the clock of the session and the editor, the gallery, and a scripted player.
    struct Opciones {
        RelojServicio* reloj = nullptr;
        Galeria* galeria = nullptr;
        ReproductorVideo* reproductor = nullptr;  // none: the real preview player
    };

    // What the area shows for a session state (loading with the media already shown counts as the editor).
    enum class Contenido { carga, error, vacio, editor };
    static Contenido calcularContenido(const EdicionVideo::Estado& estado, bool visible);

    // What a drop does: the first file that a rule applies to decides; none when none applies.
    enum class Accion { abrir, agregarClip, agregarImagen, agregarMusica };
    struct Soltar {
        Accion accion;
        QUrl url;
    };
    static std::optional<Soltar> decidirSoltar(const QList<QUrl>& urls, Caso caso);

    explicit VistaVideo(Entrada entrada, QWidget* padre = nullptr);
    VistaVideo(Entrada entrada, Opciones opciones, QWidget* padre = nullptr);
    ~VistaVideo() override;

    EdicionVideo* edicion() const { return edicion_; }
    // The clock of the session and the editor.
    RelojServicio* reloj() const { return reloj_; }
    Contenido contenido() const { return contenido_; }
    bool encima() const { return encima_; }
    // The text of the big mark now shown (loading or empty state), the error text.
    QString textoMarca() const;
    QString textoError() const;

    void ponerInspector(QWidget* inspector);
    void ponerLineaTiempo(QWidget* linea);
    void ponerCapa(QWidget* capa);
    void ponerAlturaExtraLinea(int extra);
    QWidget* inspector() const { return inspector_; }
    QWidget* lineaTiempo() const { return linea_; }
    BarraHerramientas* barra() const { return barra_; }
    Visor* visor() const { return visor_; }
    QWidget* disposicion() const { return editor_; }
    // The slots' frames, for the tab's entrance transitions.
    QWidget* marcoInspector() const { return marcoInspector_; }
    QWidget* marcoLinea() const { return marcoLinea_; }

    // The request box.
    const QString& pedido() const { return pedido_; }
    const QList<QUrl>& adjuntos() const { return adjuntos_; }
    void ponerPedido(const QString& texto);
    void ponerAdjuntos(const QList<QUrl>& adjuntos);
    void ponerEscribiendo(bool foco);
    // Sends the box's text and files to the session and empties the box.
    void enviar();

    // The undo state for the Edit menu; none while the tab is not in front.
    std::optional<DeshacerVideo> deshacerVideo() const;

    // The open dialog: one file, images only for a photo tab.
    void abrirDialogo();
    // Runs a drop as a drop on the view would; whether it was handled.
    bool soltar(const QList<QUrl>& urls);
    // The delete key: removes the selected element of the edit.
    void borrarSeleccion();

    // A save is waiting for its 1.5 s.
    bool guardadoPendiente() const { return !guardado_.isNull(); }
    // Keeps the work of a session whose save was refused as a copy in the gallery; the tab goes on
    // with the copy.
    void guardarCopia();
    // The editor's notice of a refused save, shown above the editor while the request panel,
    // which says it too, is not the open tool.
    QWidget* avisoGuardado() const { return filaGuardado_; }
    // A request panel of this view exists: with the «Tavro» tool open, it says a refused save.
    void anotarPanelPedido();

public slots:
    void revisarActiva();
    void revisarLlave();

signals:
    void pedidoCambio();
    void adjuntosCambio();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void alCambiarEstado();
    void alCambiarVisible();
    void alCambiarNombre();
    void alCambiarSesion();
    void mostrarContenido();
    void ponerEncima(bool v);
    void programarGuardado();
    void guardarSiPendiente();
    void revisarAvisoGuardado();
    // Every way out of the tab (closed, its window closed, its screen replaced, the console quit):
    // saves what is pending and keeps a refused session's work as a copy, the tab going on with it.
    // Whether the tab may go; `puedeQuedarse` false when it goes whatever the answer.
    bool irse(bool puedeQuedarse);
    void avisarDeshacer();
    QWidget* armarEditor();
    QWidget* armarVacio();
    QWidget* armarError();
    void ponerEnRanura(QWidget* marco, QPointer<QWidget>& actual, QWidget* nuevo);
    Galeria& galeria() const;

    Entrada entrada_;
    RelojServicio* reloj_;
    QPointer<Galeria> galeria_;
    EdicionVideo* edicion_;
    ReproductorVideo* reproductor_;

    QStackedLayout* pila_;
    QWidget* carga_ = nullptr;
    QWidget* error_ = nullptr;
    QWidget* vacio_ = nullptr;
    QWidget* editor_ = nullptr;
    BarraHerramientas* barra_ = nullptr;
    Visor* visor_ = nullptr;
    QWidget* marcoInspector_ = nullptr;
    QWidget* marcoLinea_ = nullptr;
    QPointer<QWidget> inspector_;
    QWidget* filaGuardado_ = nullptr;
    Aviso* textoGuardado_ = nullptr;
    bool hayPanelPedido_ = false;
    QPointer<QWidget> linea_;
    int alturaExtraLinea_ = 0;

    Contenido contenido_ = Contenido::vacio;
    bool encima_ = false;
    QString pedido_;
    QList<QUrl> adjuntos_;
    bool escribiendo_ = false;

    // Observers run on changes only.
    Caso casoAntes_ = Caso::vacio;
    bool visibleAntes_ = false;
    std::optional<QString> nombreAntes_;
    bool activaAntes_ = false;
    size_t claveGuardado_ = 0;
    bool aparecio_ = false;
    // A way out was held once for work the disk refused.
    bool sinDiscoDicho_ = false;
    // The pending save: deleting it cancels its turn.
    QPointer<QObject> guardado_;
};
