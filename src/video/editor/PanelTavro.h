#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class Aviso;
class AvisoVoz;
class BotonTavro;
class CajaPedido;
class Campo;
class EdicionVideo;
class FilaPaso;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class Resorte;
class Sugerencia;
class VistaVideo;

// The side panel for the tool `tavro`: the session's request conversation (example requests while
// it is empty, one `FilaPaso` per step), the files attached to the next request as chips, a notice
// when a source is incomplete, a notice about the speech model (AvisoVoz), and the input row (attach, the request field, send). Files
// can be dropped on it. It sends nothing itself: Return (anywhere in the window while the send
// button can send) and the send button call the window's `enviar`. While the box is empty,
// Ctrl+Z and Ctrl+Shift+Z pass it by to the Edit menu, which undoes the video's changes.
//
// The typed text, the attached files and the field's focus live in the editor window, so they
// survive switching tools; the panel reads and writes them through `Enlaces`. Two ways to make it:
//   PanelTavro(ventana, padre)             binds the window's pedido, adjuntos, ponerEscribiendo
//                                          and enviar, and follows the window's change signals
//   PanelTavro(edicion, enlaces, padre)    the same from plain bindings (tests, other hosts);
//                                          call revisarPedido / revisarAdjuntos when they change
// Operations: esMedio(url), recibirArchivos(urls), elegirArchivos(), quitarAdjunto(url),
// puedeEnviar(pedido, adjuntos), elegirEjemplo(i).
class PanelTavro : public QWidget {
    Q_OBJECT
public:
    struct Enlaces {
        std::function<QString()> pedido;
        std::function<void(const QString&)> ponerPedido;
        std::function<QList<QUrl>()> adjuntos;
        std::function<void(const QList<QUrl>&)> ponerAdjuntos;
        std::function<void(bool)> ponerEscribiendo;
        std::function<void()> enviar;
        // Keeps the work of a refused save as a copy.
        std::function<void()> guardarCopia;
    };

    static const QStringList& ejemplosVideo();
    static const QStringList& ejemplosImagen();

    // A file whose name's extension gives an image, sound or video type.
    static bool esMedio(const QUrl& url);
    // The send button's rule: some text once spaces and tabs (not line breaks) are trimmed from
    // both ends, or at least one attached file.
    static bool puedeEnviar(const QString& pedido, const QList<QUrl>& adjuntos);

    PanelTavro(VistaVideo& ventana, QWidget* padre = nullptr);
    PanelTavro(EdicionVideo& edicion, Enlaces enlaces, QWidget* padre = nullptr);
    ~PanelTavro() override;

    // Adds the dropped media files that are local files on this computer; whether any was.
    bool recibirArchivos(const QList<QUrl>& urls);
    // The open dialog: several images, sounds or videos, added in the dialog's order.
    void elegirArchivos();
    void quitarAdjunto(const QUrl& url);
    // An example tapped: it replaces the typed text and the field takes the focus; nothing is sent.
    void elegirEjemplo(int indice);

    // The pieces as shown now, for tests and captures.
    QScrollArea* conversacion() const { return conversacion_; }
    QWidget* introduccion() const { return introduccion_; }
    QList<Sugerencia*> ejemplos() const { return ejemplos_; }
    QList<FilaPaso*> filas() const;
    FilaPaso* filaDe(const QUuid& id) const { return filas_.value(id); }
    QWidget* filaChips() const { return chips_; }
    QList<QWidget*> chips() const { return listaChips_; }
    // Shown while a source is cut short (`EdicionVideo::obtenerAvisoArchivo`).
    Aviso* avisoArchivo() const { return avisoArchivo_; }
    AvisoVoz* avisoVoz() const { return avisoVoz_; }
    // Shown while a file added from the editor could not be read (`EdicionVideo::avisoAgregar`).
    Aviso* avisoAgregar() const { return avisoAgregar_; }
    // Shown while the editor's save was refused (`EdicionVideo::avisoGuardado`).
    Aviso* avisoGuardado() const { return avisoGuardado_; }
    // Under that notice while the work here is not in the gallery.
    BotonTavro* guardarCopia() const { return guardarCopia_; }
    CajaPedido* caja() const { return caja_; }
    Campo* campo() const { return campo_; }
    BotonTavro* botonAdjuntar() const { return adjuntar_; }
    BotonTavro* botonEnviar() const { return enviar_; }
    bool soltando() const { return soltando_; }
    // Where the conversation is scrolling to (its bar's value once settled).
    int destinoDesplazamiento() const;

public slots:
    // The window's text or files changed (sent, or changed from elsewhere).
    void revisarPedido();
    void revisarAdjuntos();

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void armar();
    void armarIntroduccion();
    void seguirPasos();
    void revisarEnviar();
    void revisarAvisoArchivo();
    void revisarAvisoGuardado();
    void ponerSoltando(bool v);
    void agregar(const QList<QUrl>& urls);
    void enfocar();
    void bajar(bool animar);

    QPointer<EdicionVideo> edicion_;
    Enlaces enlaces_;

    QScrollArea* conversacion_ = nullptr;
    QVBoxLayout* lista_ = nullptr;
    QWidget* introduccion_ = nullptr;
    QList<Sugerencia*> ejemplos_;
    std::optional<bool> introduccionDeImagen_;
    QHash<QUuid, FilaPaso*> filas_;
    qsizetype cuantosPasos_ = 0;
    QWidget* chips_ = nullptr;
    QHBoxLayout* filaChips_ = nullptr;
    QList<QWidget*> listaChips_;
    Aviso* avisoArchivo_ = nullptr;
    AvisoVoz* avisoVoz_ = nullptr;
    Aviso* avisoAgregar_ = nullptr;
    Aviso* avisoGuardado_ = nullptr;
    BotonTavro* guardarCopia_ = nullptr;
    CajaPedido* caja_ = nullptr;
    Campo* campo_ = nullptr;
    BotonTavro* adjuntar_ = nullptr;
    BotonTavro* enviar_ = nullptr;
    QWidget* contorno_ = nullptr;
    bool soltando_ = false;
    bool escribiendoCaja_ = false;
    bool copiando_ = false;
    // The conversation follows its newest row after the row count changes, opens on it, and
    // stays on its end while it rests there.
    bool bajarPendiente_ = false;
    bool pegado_ = true;
    bool moviendo_ = false;
    Resorte* desplazamiento_ = nullptr;
};
