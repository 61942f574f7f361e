/*
 * Hosts one video or photo edit in a tab: it owns the `EdicionVideo` session, gives it a player
 * and switches between loading, error, empty and editor pages. Session signals drive it:
 * `mostrarContenido` picks the page, and the `Antes_` fields remember the last values seen so the
 * tab's callbacks fire on a transition rather than on each signal. Edits are saved through a
 * delayed turn held in `guardado_`, which `irse` flushes when the tab closes. Media enters from
 * `entrada_` on showing, from the file dialog or from a drop. The pages must exist before the
 * signals are connected, because the slots use them.
 */
#include "video/editor/VistaVideo.h"

#include "creations/Galeria.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/ColorDinamico.h"
#include "design/ElegirArchivos.h"
#include "design/MarcaGrabada.h"
#include "design/Tokens.h"
#include "platform/CierrePestana.h"
#include "service/API.h"
#include "service/Avisos.h"
#include "service/RelojServicio.h"
#include "video/editor/BarraHerramientas.h"
#include "video/editor/Visor.h"
#include "video/player/ReproductorComposicion.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr qreal kMarca = 132;
constexpr qreal kLetraMarca = 14;
constexpr int kEspacioEditor = 12;
constexpr int kEspacioFila = 14;
constexpr int kAnchoInspector = 330;
constexpr int kAltoLinea = 258;
constexpr int kMargenLados = 20;
constexpr int kMargenAbajo = 16;
constexpr int kAnchoError = 420;
constexpr int kEspacioError = 16;
constexpr int kBotonAbajo = 92;
constexpr qreal kRadioMarco = 28;
constexpr qreal kMargenMarco = 28;
constexpr qreal kOpacidadMarco = 0.6;
constexpr double kRespuestaMarco = 0.25;
constexpr std::chrono::milliseconds kEsperaGuardado{1500};
constexpr double kLargoImagen = 3;

const QString kSueltalo = QStringLiteral("Suéltalo");

BotonTavro* crearBotonAbrir(bool paraImagen, QWidget* padre)
{
    EtiquetaBoton e{paraImagen ? QStringLiteral("image") : QStringLiteral("film"),
                    paraImagen ? QStringLiteral("Abrir imagen") : QStringLiteral("Abrir vídeo o imagen"), 18};
    return new BotonTavro(BotonTavro::Estilo{BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1}, e,
                          padre);
}

// The empty state: the engraved mark with its caption, the open button low in the area, and the
// dashed drop frame that fades in while files hover.
class ZonaSoltar final : public QWidget {
public:
    ZonaSoltar(bool paraImagen, std::function<void()> abrir, QWidget* padre) : QWidget(padre), paraImagen_(paraImagen)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* columna = new QVBoxLayout(this);
        columna->setContentsMargins(0, 0, 0, kBotonAbajo);
        columna->setSpacing(0);
        marca_ = new MarcaGrabada(texto(false), kMarca, kLetraMarca, this);
        columna->addWidget(marca_, 1);
        boton = crearBotonAbrir(paraImagen, this);
        columna->addWidget(boton, 0, Qt::AlignHCenter);
        connect(boton, &BotonTavro::pulsado, this, std::move(abrir));
        // The spring drives the frame's fade: each new value asks for a repaint, and `paintEvent`
        // reads the value back.
        opacidad_.alCambiar([this] { update(); });
        repintarConTema(this);
    }
    BotonTavro* boton;

    QString texto(bool encima) const
    {
        if (encima)
            return kSueltalo;
        return paraImagen_ ? QStringLiteral("Arrastra una imagen aquí") : QStringLiteral("Arrastra un vídeo o una imagen aquí");
    }
    QString textoMarca() const { return marca_->texto().value_or(QString()); }

    // Fades the drop frame and changes the caption together. It replaces a child widget on each
    // call, so `VistaVideo::ponerEncima` filters out repeats.
    void ponerEncima(bool encima)
    {
        opacidad_.ir(encima ? kOpacidadMarco : 0, kRespuestaMarco, 1.0, !quieto());
        // The mark has a fixed caption: a new one takes its place.
        auto* columna = static_cast<QVBoxLayout*>(layout());
        auto* nueva = new MarcaGrabada(texto(encima), kMarca, kLetraMarca, this);
        // The layout hands back the old mark's item: ours to delete.
        delete columna->replaceWidget(marca_, nueva);
        delete marca_;
        marca_ = nueva;
        marca_->show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double a = opacidad_.valor();
        // With the frame faded out there is nothing to stroke, so painting ends here.
        if (a <= 0.001)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = azulMarca().actual();
        // The fade multiplies the colour's own alpha: an opaque blue settles at 0.6. The clamp
        // keeps a spring value outside 0 to 1 from producing an alpha that QColor rejects.
        c.setAlphaF(c.alphaF() * std::clamp(a, 0.0, 1.0));
        QPen pluma(c, 2);
        pluma.setDashPattern({4, 3});  // 8 and 6 points, in units of the line width
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        // Stroked inside its border: the path sits half a line inside the inset rectangle.
        const QRectF r = QRectF(rect()).adjusted(kMargenMarco + 1, kMargenMarco + 1, -kMargenMarco - 1, -kMargenMarco - 1);
        // The path was moved in by 1, half the pen's width, so the radius drops from 28 to 27 and
        // the outer edge keeps the intended curve.
        p.drawRoundedRect(r, kRadioMarco - 1, kRadioMarco - 1);
    }

private:
    bool paraImagen_;
    MarcaGrabada* marca_;
    Resorte opacidad_{0};
};

// A place kept for a piece built apart, until it is put in.
class Ranura final : public QWidget {
public:
    explicit Ranura(QWidget* padre) : QWidget(padre)
    {
        // Without margins the piece put in fills the slot exactly; `ponerEnRanura` relies on this
        // layout being there.
        auto* capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
    }
};

// The placeholder of a slot: a quiet rounded surface.
class Reserva final : public QWidget {
public:
    explicit Reserva(QWidget* padre = nullptr) : QWidget(padre) { repintarConTema(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath camino;
        camino.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(camino, veloTinta().actual());
    }
};

} // namespace

// Loading has two faces: with an edit already visible the editor stays up, and without one the
// loading mark shows. The other states map to one page each.
VistaVideo::Contenido VistaVideo::calcularContenido(const EdicionVideo::Estado& estado, bool visible)
{
    switch (estado.caso) {
    case Caso::cargando: return visible ? Contenido::editor : Contenido::carga;
    case Caso::error: return Contenido::error;
    case Caso::vacio: return Contenido::vacio;
    case Caso::listo: return Contenido::editor;
    }
    // Reached only by a value outside the enum.
    return Contenido::vacio;
}

// Takes the first file that can be used and ignores the rest. Images and videos open a new edit
// unless one is ready, in which case they are added to it. Audio needs a ready edit and is
// otherwise skipped: a song followed by a clip opens the clip in an empty tab, but adds the song
// to a ready one.
std::optional<VistaVideo::Soltar> VistaVideo::decidirSoltar(const QList<QUrl>& urls, Caso caso)
{
    using T = EdicionVideo::TipoArchivo;
    const bool listo = caso == Caso::listo;
    for (const QUrl& url : urls) {
        // Local files only: a web address dragged from a browser is not media we can open.
        if (!url.isLocalFile())
            continue;
        // The type check takes a list, so each file is wrapped alone; asking about the whole list
        // would lose which file matched and the order they came in.
        const QList<QUrl> una{url};
        if (EdicionVideo::hayAdjuntoDeTipo(T::imagen, una))
            return Soltar{listo ? Accion::agregarImagen : Accion::abrir, url};
        if (EdicionVideo::hayAdjuntoDeTipo(T::video, una))
            return Soltar{listo ? Accion::agregarClip : Accion::abrir, url};
        if (EdicionVideo::hayAdjuntoDeTipo(T::audio, una) && listo)
            return Soltar{Accion::agregarMusica, url};
    }
    return std::nullopt;
}

VistaVideo::VistaVideo(Entrada entrada, QWidget* padre) : VistaVideo(std::move(entrada), Opciones(), padre) {}

// A clock, gallery or player may be passed in through `opciones`; what is left null falls back to
// the system clock, the shared gallery and a new `ReproductorComposicion`.
VistaVideo::VistaVideo(Entrada entrada, Opciones opciones, QWidget* padre)
    : QWidget(padre), entrada_(std::move(entrada)), reloj_(opciones.reloj ? opciones.reloj : &RelojServicio::sistema()),
      galeria_(opciones.galeria)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    edicion_ = new EdicionVideo(this, reloj_);
    if (opciones.galeria)
        edicion_->ponerGaleria(opciones.galeria);
    reproductor_ = opciones.reproductor ? opciones.reproductor : new ReproductorComposicion(this);
    // A player passed in without a parent is adopted, so it is destroyed with the view; one that
    // has a parent stays with its owner.
    if (!reproductor_->parent())
        reproductor_->setParent(this);
    edicion_->ponerReproductor(reproductor_);

    // The four pages live in one stack, and `setCurrentWidget` in `mostrarContenido` decides which
    // is seen.
    pila_ = new QStackedLayout(this);
    pila_->setContentsMargins(0, 0, 0, 0);
    carga_ = new MarcaGrabada(QString(), kMarca, kLetraMarca, this);
    pila_->addWidget(carga_);
    error_ = armarError();
    pila_->addWidget(error_);
    vacio_ = armarVacio();
    pila_->addWidget(vacio_);
    editor_ = armarEditor();
    pila_->addWidget(editor_);

    connect(edicion_, &EdicionVideo::estadoCambio, this, &VistaVideo::alCambiarEstado);
    connect(edicion_, &EdicionVideo::visibleCambio, this, &VistaVideo::alCambiarVisible);
    connect(edicion_, &EdicionVideo::nombreCambio, this, &VistaVideo::alCambiarNombre);
    connect(edicion_, &EdicionVideo::esImagenCambio, this, &VistaVideo::mostrarContenido);
    connect(edicion_, &EdicionVideo::historialCambio, this, &VistaVideo::avisarDeshacer);
    connect(edicion_, &EdicionVideo::cambio, this, &VistaVideo::alCambiarSesion);
    // Quitting with a save pending writes it first, while every window is still there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { irse(false); });
    connect(edicion_, &EdicionVideo::avisoGuardadoCambio, this, &VistaVideo::revisarAvisoGuardado);
    connect(edicion_, &EdicionVideo::herramientaCambio, this, &VistaVideo::revisarAvisoGuardado);

    // The starting values are recorded so that the first signals are compared with the real state.
    // The fingerprint taken here means the session as created does not count as an unsaved change.
    casoAntes_ = edicion_->estado().caso;
    visibleAntes_ = edicion_->visible();
    nombreAntes_ = edicion_->nombre();
    claveGuardado_ = edicion_->calcularHuella();
    activaAntes_ = entrada_.activa && entrada_.activa();
    mostrarContenido();
}

// The undo notice is queued rather than emitted, so its listeners ask for the current state after
// this view is gone instead of calling into a half-destroyed one. It is sent only if this was the
// active tab.
VistaVideo::~VistaVideo()
{
    // The work was kept at the way out (`irse`), while the tab was whole: nothing here reaches it.
    if (activaAntes_)
        QMetaObject::invokeMethod(&AvisosDeshacer::compartidos(), &AvisosDeshacer::cambio, Qt::QueuedConnection);
    // A panel tells this view as it goes (the request box giving up the keyboard): it must go
    // while the view is still whole, not later among the widget's children.
    delete inspector_;
}

Galeria& VistaVideo::galeria() const
{
    return galeria_ ? *galeria_ : Galeria::compartida();
}

QWidget* VistaVideo::armarVacio()
{
    return new ZonaSoltar(entrada_.paraImagen, [this] { abrirDialogo(); }, this);
}

QWidget* VistaVideo::armarError()
{
    auto* area = new QWidget(this);
    auto* fuera = new QVBoxLayout(area);
    fuera->addStretch(1);
    auto* columna = new QWidget(area);
    // A fixed width lets the notice wrap its text to the height it needs.
    columna->setFixedWidth(kAnchoError);
    auto* capa = new QVBoxLayout(columna);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(kEspacioError);
    auto* aviso = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), columna);
    // `mostrarContenido` and `textoError` find the notice by this name, so the three must change
    // together.
    aviso->setObjectName(QStringLiteral("avisoError"));
    capa->addWidget(aviso);
    auto* boton = crearBotonAbrir(entrada_.paraImagen, columna);
    connect(boton, &BotonTavro::pulsado, this, &VistaVideo::abrirDialogo);
    capa->addWidget(boton, 0, Qt::AlignHCenter);
    fuera->addWidget(columna, 0, Qt::AlignHCenter);
    fuera->addStretch(1);
    return area;
}

// Builds the editor from top to bottom: toolbar, save notice, a row with the preview and the
// inspector slot, and the timeline slot. The preview and its row take the spare space, while the
// inspector's width and the timeline's height are fixed.
QWidget* VistaVideo::armarEditor()
{
    auto* area = new QWidget(this);
    auto* columna = new QVBoxLayout(area);
    columna->setContentsMargins(kMargenLados, 0, kMargenLados, kMargenAbajo);
    columna->setSpacing(kEspacioEditor);

    BarraHerramientas::Acciones acciones;
    acciones.abrir = [this] { abrirDialogo(); };
    acciones.exportar = [this] {
        // The callback is looked up at the click, not when the toolbar is built, and a tab without
        // one ignores the button.
        if (entrada_.exportar)
            entrada_.exportar(*edicion_);
    };
    acciones.monitor = entrada_.abrirMonitor;
    barra_ = new BarraHerramientas(edicion_, std::move(acciones), area);
    columna->addWidget(barra_);

    // A refused save is said here whatever the tool, with the way to keep the work.
    filaGuardado_ = new QWidget(area);
    auto* filaAviso = new QHBoxLayout(filaGuardado_);
    filaAviso->setContentsMargins(0, 0, 0, 0);
    filaAviso->setSpacing(kEspacioFila);
    textoGuardado_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), filaGuardado_);
    filaAviso->addWidget(textoGuardado_, 1);
    auto* copia = new BotonTavro(BotonTavro::Estilo{BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1},
                                 EtiquetaBoton{QStringLiteral("copy"), QStringLiteral("Guardar una copia"), 16}, filaGuardado_);
    // `revisarAvisoGuardado` finds the button by this name to show or hide it.
    copia->setObjectName(QStringLiteral("guardarCopia"));
    connect(copia, &BotonTavro::pulsado, this, &VistaVideo::guardarCopia);
    filaAviso->addWidget(copia, 0, Qt::AlignVCenter);
    filaGuardado_->hide();
    columna->addWidget(filaGuardado_);

    auto* fila = new QHBoxLayout;
    fila->setSpacing(kEspacioFila);
    visor_ = new Visor(edicion_, reloj_, entrada_.activa, area);
    fila->addWidget(visor_, 1);
    marcoInspector_ = new Ranura(area);
    marcoInspector_->setFixedWidth(kAnchoInspector);
    fila->addWidget(marcoInspector_);
    columna->addLayout(fila, 1);

    marcoLinea_ = new Ranura(area);
    marcoLinea_->setFixedHeight(kAltoLinea);
    columna->addWidget(marcoLinea_);

    // Quiet surfaces fill both slots until the real pieces arrive through these same two methods,
    // so the layout does not jump.
    ponerInspector(new Reserva);
    ponerLineaTiempo(new Reserva);

    // Delete and Backspace reach the editor only when no text field takes them.
    for (const QKeySequence& tecla : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* atajo = new QShortcut(tecla, area);
        // Only while the editor layout shows: the other states and background tabs are hidden.
        atajo->setContext(Qt::WindowShortcut);
        connect(atajo, &QShortcut::activated, this, &VistaVideo::borrarSeleccion);
    }
    return area;
}

// Puts a piece into a slot and retires the one before. The old piece is deleted on a later turn of
// the event loop, so code still running in it can finish. Passing null empties the slot; otherwise
// the slot becomes the parent and so the owner.
void VistaVideo::ponerEnRanura(QWidget* marco, QPointer<QWidget>& actual, QWidget* nuevo)
{
    if (actual)
        actual->deleteLater();
    actual = nuevo;
    if (nuevo) {
        nuevo->setParent(marco);
        marco->layout()->addWidget(nuevo);
        // Reparenting hides the widget, so it has to be shown again.
        nuevo->show();
    }
}

void VistaVideo::ponerInspector(QWidget* inspector)
{
    ponerEnRanura(marcoInspector_, inspector_, inspector);
}

void VistaVideo::ponerLineaTiempo(QWidget* linea)
{
    ponerEnRanura(marcoLinea_, linea_, linea);
}

void VistaVideo::ponerCapa(QWidget* capa)
{
    visor_->ponerCapa(capa);
}

// The extra height is added to the base, not to the last value: 40 gives 258 + 40 = 298, and
// calling again with 0 returns to 258. Negative values count as 0.
void VistaVideo::ponerAlturaExtraLinea(int extra)
{
    alturaExtraLinea_ = std::max(0, extra);
    marcoLinea_->setFixedHeight(kAltoLinea + alturaExtraLinea_);
}

// The caption on show now, from whichever of the two marked pages is current; the error and editor
// pages give an empty string.
QString VistaVideo::textoMarca() const
{
    if (contenido_ == Contenido::carga)
        return static_cast<MarcaGrabada*>(carga_)->texto().value_or(QString());
    if (contenido_ == Contenido::vacio)
        return static_cast<ZonaSoltar*>(vacio_)->textoMarca();
    return {};
}

// The notice keeps its last text after the error page is left, so the text is returned only while
// that page is showing.
QString VistaVideo::textoError() const
{
    auto* aviso = error_->findChild<Aviso*>(QStringLiteral("avisoError"));
    return contenido_ == Contenido::error && aviso ? aviso->texto() : QString();
}

// Brings the page in line with the session. It can be called at any time and repeatedly, since it
// reads the state afresh and rebuilds nothing but a loading mark whose caption changed.
void VistaVideo::mostrarContenido()
{
    contenido_ = calcularContenido(edicion_->estado(), edicion_->visible());
    switch (contenido_) {
    case Contenido::carga: {
        auto* marca = static_cast<MarcaGrabada*>(carga_);
        // The caption of a mark is fixed, so a new message needs a new mark; comparing first
        // avoids rebuilding it when the message is the same.
        if (marca->texto() != edicion_->estado().mensaje) {
            auto* nueva = new MarcaGrabada(edicion_->estado().mensaje, kMarca, kLetraMarca, this);
            // `replaceWidget` returns the old layout item to the caller, and the old widget has to
            // be deleted apart from it.
            delete pila_->replaceWidget(carga_, nueva);
            delete carga_;
            carga_ = nueva;
        }
        pila_->setCurrentWidget(carga_);
        break;
    }
    case Contenido::error: {
        auto* aviso = error_->findChild<Aviso*>(QStringLiteral("avisoError"));
        // The text goes in before the height is measured, or the notice would keep the height of
        // the previous message.
        aviso->setTexto(edicion_->estado().mensaje);
        // Tall enough for every line at the notice's width.
        aviso->setFixedHeight(aviso->heightForWidth(kAnchoError));
        pila_->setCurrentWidget(error_);
        break;
    }
    case Contenido::vacio: pila_->setCurrentWidget(vacio_); break;
    case Contenido::editor:
        // A photo has no timeline, so its slot is hidden and the preview takes the height.
        marcoLinea_->setVisible(!edicion_->esImagen());
        pila_->setCurrentWidget(editor_);
        break;
    }
}

// Each showing refreshes the key, but the tab's entry is loaded only while the session is empty,
// so coming back to a tab does not reload over its work. A creation is tried first, then a file.
void VistaVideo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    revisarLlave();
    if (!aparecio_) {
        aparecio_ = true;
        // The first appearance starts the save task too: a shown session saves once 1.5 s later.
        programarGuardado();
    }
    if (edicion_->estado().caso != Caso::vacio)
        return;
    const bool activa = entrada_.activa && entrada_.activa();
    if (entrada_.creacion) {
        if (auto c = galeria().buscarCreacion(*entrada_.creacion)) {
            // As its file holds it now: another console may have saved it since the gallery read it.
            if (!galeria().sinGuardar().contains(c->id))
                if (auto enDisco = galeria().leerDelDisco(c->id); enDisco && enDisco->id == c->id)
                    c = std::move(enDisco);
            // The tab is told that work begins before the opening starts, and only when it is the
            // active one.
            if (activa && entrada_.empezarTrabajo)
                entrada_.empezarTrabajo(false);
            edicion_->abrirCreacion(*c);
            return;
        }
    }
    // Also reached when the entry names a creation that the gallery no longer has: the file, if
    // there is one, is opened in its place.
    if (entrada_.archivo) {
        if (activa && entrada_.empezarTrabajo)
            entrada_.empezarTrabajo(false);
        edicion_->abrir(*entrada_.archivo);
        return;
    }
    if (entrada_.creacion && entrada_.alCrear) {
        // Its creation was deleted: the tab forgets it, once.
        entrada_.creacion.reset();
        entrada_.alCrear(std::nullopt);
    }
}

// Passes the tab's current key to the session each time, but writes the shared one only when it
// differs. A tab with no `llave` callback counts as having no key.
void VistaVideo::revisarLlave()
{
    const std::optional<QString> llave = entrada_.llave ? entrada_.llave() : std::nullopt;
    edicion_->ponerLlave(llave);
    if (API::llaveCompartida() != llave)
        API::ponerLlaveCompartida(llave);
}

void VistaVideo::revisarActiva()
{
    const bool activa = entrada_.activa && entrada_.activa();
    // The preview is told on each call, before the comparison below, because its transport row
    // does its own check of who holds the keys.
    if (visor_)
        visor_->revisarActiva();
    if (activa == activaAntes_)
        return;
    // Stored before the notice goes out, so a listener that leads back here finds the new value
    // and does not repeat it.
    activaAntes_ = activa;
    avisarDeshacer();
}

// The page is refreshed on each signal, since the message can change while the case stays the
// same, as it may during loading. The tab's callbacks wait for a change of case.
void VistaVideo::alCambiarEstado()
{
    const EdicionVideo::Estado estado = edicion_->estado();
    const Caso antes = casoAntes_;
    // Recorded before the callbacks run: a nested change of state then compares with this case and
    // not with an older one.
    casoAntes_ = estado.caso;
    mostrarContenido();
    if (estado.caso == antes)
        return;
    const bool activa = entrada_.activa && entrada_.activa();
    switch (estado.caso) {
    case Caso::cargando:
        // Work is announced only for an active tab with no edit on screen; loading over a visible
        // edit says nothing here.
        if (!edicion_->visible() && activa && entrada_.empezarTrabajo)
            entrada_.empezarTrabajo(true);
        break;
    case Caso::error:
        if (entrada_.quitarPortal)
            entrada_.quitarPortal();
        break;
    case Caso::listo:
        // The tab is given the creation's id only once the gallery can find it, because that id is
        // what a later `showEvent` looks up.
        if (const auto id = edicion_->creacionID())
            if (galeria().buscarCreacion(*id) && entrada_.alCrear)
                entrada_.alCrear(*id);
        break;
    case Caso::vacio: break;
    }
}

// Ends the announced work at the moment the edit turns visible. Hiding it, or a repeated signal,
// only refreshes the page.
void VistaVideo::alCambiarVisible()
{
    const bool visible = edicion_->visible();
    const bool antes = visibleAntes_;
    visibleAntes_ = visible;
    mostrarContenido();
    if (visible && !antes && entrada_.terminarTrabajo)
        entrada_.terminarTrabajo();
}

// Sends the tab a title such as "Vídeo · playa" for an edit named "playa", or no title when the
// name is gone. The prefix follows the kind of edit at the time the name changes.
void VistaVideo::alCambiarNombre()
{
    const std::optional<QString> nombre = edicion_->nombre();
    if (nombre == nombreAntes_)
        return;
    nombreAntes_ = nombre;
    if (!entrada_.alNombrar)
        return;
    if (!nombre)
        entrada_.alNombrar(std::nullopt);
    else
        entrada_.alNombrar((edicion_->esImagen() ? QStringLiteral("Imagen · ") : QStringLiteral("Vídeo · ")) + *nombre);
}

void VistaVideo::alCambiarSesion()
{
    const size_t clave = edicion_->calcularHuella();
    // The session reports a change that leaves its fingerprint as it was: nothing new to save, and
    // the wait in progress is not restarted.
    if (clave == claveGuardado_)
        return;
    claveGuardado_ = clave;
    programarGuardado();
}

// Restarts the wait on each call, so a run of edits ends in one save: changes at 0 s and 1 s are
// saved at 2.5 s. The pending turn is an object held by a QPointer; deleting it clears the
// pointer, which is how the other methods know whether a save is due.
void VistaVideo::programarGuardado()
{
    delete guardado_.data();
    // With no edit on screen there is nothing to save, and the earlier turn has already been
    // dropped.
    if (!edicion_->visible())
        return;
    auto* turno = new QObject(this);
    guardado_ = turno;
    reloj_->programar(kEsperaGuardado, turno, [this, turno] {
        // A turn that has been replaced or cancelled does nothing, even if its callback still
        // runs.
        if (guardado_ != turno)
            return;
        // The turn is the context of the callback now running, so it is deleted later and not
        // here. The pointer is cleared before saving, so a change reported during the save can
        // schedule a turn of its own.
        turno->deleteLater();
        guardado_ = nullptr;
        edicion_->guardar();
    });
}

void VistaVideo::guardarCopia()
{
    // The copy takes in the current work, so the delayed save to the old creation is cancelled
    // first.
    delete guardado_.data();
    const std::optional<QString> copia = edicion_->guardarComoCopia();
    if (!copia)
        return;
    // The fingerprint is taken again after the copy, so becoming a copy does not count as an edit.
    // The tab is then pointed at the new creation.
    claveGuardado_ = edicion_->calcularHuella();
    if (entrada_.alCrear)
        entrada_.alCrear(edicion_->creacionID());
}

bool VistaVideo::event(QEvent* e)
{
    // Every way out of the tab (closed, its window closed, its screen replaced) comes here first.
    if (const CierrePestana* cierre = CierrePestana::de(e)) {
        // The event's accepted flag carries the answer: accepted lets the tab go, ignored keeps
        // it. A forced close passes false, and `irse` then has no way to refuse.
        e->setAccepted(irse(!cierre->forzado()));
        return true;
    }
    return QWidget::event(e);
}

// Decides whether the tab may go, and settles unsaved work first. The pending save has to come
// before the checks, because it is what reveals a refused save or a full disk. False is returned
// only when `puedeQuedarse` is true and the user has not yet been warned.
bool VistaVideo::irse(bool puedeQuedarse)
{
    // A tab closed within 1.5 s of its last change keeps that change.
    guardarSiPendiente();
    // Kept until a window of the console shows it: at the next turn when one is on screen, else
    // when one is next (a quit ends the event loop before that turn).
    const auto decir = [](const QString& texto) {
        // The text is stored before the timer is set, so it is kept even if the event loop ends
        // before the timer fires.
        Avisos::guardarParaLuego(texto);
        QTimer::singleShot(0, qApp, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->property("tavroPrincipal").toBool()) {
                    Avisos::decirGuardados();
                    return;
                }
        });
    };
    // The name is read before any copy is made, since the messages below need the original one and
    // the session may carry the copy's name afterwards.
    const QString nombre = edicion_->nombre().value_or(QString());
    // Work whose save was refused (its creation changed elsewhere) is not dropped with the tab.
    if (edicion_->guardadoRechazado()) {
        // Read before the copy for the same reason: it describes the creation the session is still
        // tied to.
        const bool borrada = edicion_->borradaFuera();
        const std::optional<QString> copia = edicion_->guardarComoCopia();
        if (!copia)
            return true;
        // By now the id is the copy's. If the gallery lists it as unsaved, the disk refused the
        // copy as well, and the code below handles it as work held in memory.
        if (!galeria().sinGuardar().contains(*edicion_->creacionID())) {
            // The tab goes on with the copy: restored at the next start, it opens the copy.
            if (entrada_.alCrear)
                entrada_.alCrear(edicion_->creacionID());
            decir((borrada ? QStringLiteral("\"%1\" se borró en otra consola de este equipo: guardé lo que hiciste aquí como "
                                            "\"%2\" en la galería.")
                           : QStringLiteral("\"%1\" había cambiado en otra consola de este equipo: guardé lo que hiciste aquí "
                                            "como \"%2\" en la galería."))
                      .arg(nombre.isEmpty() ? *copia : nombre, *copia));
            return true;
        }
    }
    // What only memory holds (the disk refused it) holds the first way out that can wait, and the
    // user is told; the next one lets it go, listed in the gallery while the console lasts.
    const std::optional<QUuid> id = edicion_->creacionID();
    const QHash<QUuid, QString>& sinGuardar = galeria().sinGuardar();
    // A session without an id gets the end iterator too, so one test covers both "no creation" and
    // "nothing unsaved".
    const auto motivo = id ? sinGuardar.constFind(*id) : sinGuardar.cend();
    if (motivo == sinGuardar.cend())
        return true;
    const QString ahora = edicion_->nombre().value_or(nombre);
    // The refusal happens once per view: the first close that can wait is stopped with a warning,
    // and the next one goes through to the messages below.
    if (puedeQuedarse && !sinDiscoDicho_) {
        sinDiscoDicho_ = true;
        Avisos::compartido().alLlegarEnPrimerPlano(
            QStringLiteral("No pude guardar en este equipo lo que hiciste en \"%1\": %2 Sigue abierta: haz sitio y ciérrala de "
                           "nuevo. Si la cierras otra vez así, queda en la galería como \"%3\" solo mientras la consola siga "
                           "abierta.")
                .arg(nombre.isEmpty() ? ahora : nombre, *motivo, ahora),
            {});
        return false;
    }
    // The longer sentence is used when the work now has a different name from the one the user
    // knew, as after a copy, so they can find it in the gallery.
    if (nombre.isEmpty() || nombre == ahora)
        decir(QStringLiteral("No pude guardar en este equipo lo que hiciste en \"%1\": %2 Queda en la galería solo mientras la "
                             "consola siga abierta.")
                  .arg(ahora, *motivo));
    else
        decir(QStringLiteral("No pude guardar en este equipo lo que hiciste en \"%1\": %2 Queda en la galería como \"%3\" "
                             "solo mientras la consola siga abierta.")
                  .arg(nombre, *motivo, ahora));
    return true;
}

// Records that a request panel exists. Until then the notice row speaks even when that tool is
// selected, as no panel would say it instead.
void VistaVideo::anotarPanelPedido()
{
    hayPanelPedido_ = true;
    revisarAvisoGuardado();
}

void VistaVideo::revisarAvisoGuardado()
{
    if (!filaGuardado_)
        return;
    const std::optional<QString> aviso = edicion_->avisoGuardado();
    // The request panel says it itself while it is the open tool.
    const bool diceElPanel = edicion_->herramienta() == Herramienta::tavro && hayPanelPedido_;
    if (aviso)
        textoGuardado_->setTexto(*aviso);
    // The copy button is offered only for a refused save; other save notices appear as text alone.
    filaGuardado_->findChild<BotonTavro*>(QStringLiteral("guardarCopia"))->setVisible(edicion_->guardadoRechazado());
    filaGuardado_->setVisible(aviso.has_value() && !diceElPanel);
}

// Saves at once in place of the waiting turn. Without a turn there is no unsaved change to write,
// so nothing happens.
void VistaVideo::guardarSiPendiente()
{
    if (!guardado_)
        return;
    delete guardado_.data();
    edicion_->guardar();
}

void VistaVideo::ponerPedido(const QString& texto)
{
    if (pedido_ == texto)
        return;
    pedido_ = texto;
    emit pedidoCambio();
    // Whether undo belongs to the text field or to the edit depends on the text being empty, so
    // listeners are told to ask again.
    avisarDeshacer();
}

void VistaVideo::ponerAdjuntos(const QList<QUrl>& adjuntos)
{
    if (adjuntos_ == adjuntos)
        return;
    adjuntos_ = adjuntos;
    emit adjuntosCambio();
}

// Focus in the request field changes who answers undo, which is why a change is announced even
// though no text changed.
void VistaVideo::ponerEscribiendo(bool foco)
{
    if (escribiendo_ == foco)
        return;
    escribiendo_ = foco;
    avisarDeshacer();
}

// The text and files are copied out before the fields are cleared, and the fields are cleared
// before the request is made, so they are empty by the time the session reacts.
void VistaVideo::enviar()
{
    const QString texto = pedido_;
    const QList<QUrl> adjuntos = adjuntos_;
    ponerPedido(QString());
    ponerAdjuntos({});
    edicion_->pedir(texto, adjuntos);
}

// Describes undo and redo for the active tab; the others return nothing, so a single tab answers.
// The names and flags are a snapshot, which is why `avisarDeshacer` is called when they may have
// changed.
std::optional<DeshacerVideo> VistaVideo::deshacerVideo() const
{
    if (!(entrada_.activa && entrada_.activa()))
        return std::nullopt;
    DeshacerVideo d;
    // Focus alone is not enough: with an empty request field, undo goes to the edit.
    d.escribiendo = escribiendo_ && !pedido_.isEmpty();
    d.puedeDeshacer = !edicion_->historial().isEmpty();
    d.puedeRehacer = !edicion_->rehechos().isEmpty();
    d.nombreDeshacer = edicion_->nombres().isEmpty() ? QString() : edicion_->nombres().last();
    d.nombreRehacer = edicion_->obtenerNombreRehacer().value_or(QString());
    // The two actions may be kept after the tab closes, so they hold a weak pointer and do nothing
    // once the session is gone.
    QPointer<EdicionVideo> e(edicion_);
    d.deshacer = [e] {
        if (e)
            e->deshacer();
    };
    d.rehacer = [e] {
        if (e)
            e->rehacer();
    };
    return d;
}

void VistaVideo::avisarDeshacer()
{
    emit AvisosDeshacer::compartidos().cambio();
}

void VistaVideo::abrirDialogo()
{
    PedidoArchivos pedido;
    pedido.varios = false;
    if (entrada_.paraImagen) {
        pedido.mensaje = QStringLiteral("Elige la imagen para editar");
        pedido.tipos = {TipoArchivo::imagen};
    } else {
        pedido.mensaje = QStringLiteral("Elige un vídeo o una imagen para editar");
        pedido.tipos = {TipoArchivo::video, TipoArchivo::imagen};
    }
    const QStringList elegidos = elegirArchivos(pedido, this);
    // The window takes the keyboard back from the dialog (a bare X server hands it to no one).
    if (QWidget* ventana = window(); ventana && ventana->isVisible())
        ventana->activateWindow();
    // Cancelling the dialog leaves the current edit as it was.
    if (elegidos.isEmpty())
        return;
    edicion_->abrir(QUrl::fromLocalFile(elegidos.first()));
}

namespace {

// A clip goes at the end; a song under the whole video from its start.
QCoro::Task<> agregarSoltado(QPointer<EdicionVideo> edicion, QUrl url, bool musica)
{
    // The parameters are taken by value because the coroutine's frame outlives the call that
    // started it; references to the caller's url would dangle after the first wait.
    if (!edicion)
        co_return;
    auto tarea = edicion->agregarArchivo(url, musica);
    co_await tarea;
}

} // namespace

// Acts on a drop and tells whether a file was taken. True means that one matched, not that adding
// it worked, since a clip or song is still being added when this returns.
bool VistaVideo::soltar(const QList<QUrl>& urls)
{
    const auto decision = decidirSoltar(urls, edicion_->estado().caso);
    if (!decision)
        return false;
    switch (decision->accion) {
    case Accion::abrir: edicion_->abrir(decision->url); break;
    // When the image goes in, the Images panel opens. When it does not, that panel still opens to
    // show why, unless the request panel is the current tool, which is then left in place.
    case Accion::agregarImagen:
        // The Images panel shows the picture, or why it did not go in (the request panel says it too).
        if ((edicion_->agregarImagenLeida(decision->url, std::nullopt, kLargoImagen)
             || edicion_->herramienta() != Herramienta::tavro)
            && edicion_->herramienta() != Herramienta::imagenes)
            edicion_->ponerHerramienta(Herramienta::imagenes);
        break;
    case Accion::agregarClip:
    // The task is not awaited: it runs on by itself after the drop has been answered.
    case Accion::agregarMusica: agregarSoltado(edicion_, decision->url, decision->accion == Accion::agregarMusica); break;
    }
    return true;
}

// Removes the selected item with the call that fits its kind. It does nothing outside the editor
// page or without a selection.
void VistaVideo::borrarSeleccion()
{
    if (contenido_ != Contenido::editor)
        return;
    const auto& s = edicion_->seleccion();
    if (!s)
        return;
    switch (s->caso) {
    case Seleccion::Caso::pieza: edicion_->quitarPieza(s->id); break;
    case Seleccion::Caso::superpuesto: edicion_->borrarSuperpuesto(s->id); break;
    case Seleccion::Caso::transicion: edicion_->quitarTransicionPieza(s->id, QStringLiteral("Quitar transición")); break;
    case Seleccion::Caso::musica: edicion_->quitarMusica(s->id); break;
    }
}

// Repeats are dropped here, because each call further down replaces the caption widget and
// restarts the fade.
void VistaVideo::ponerEncima(bool v)
{
    if (encima_ == v)
        return;
    encima_ = v;
    static_cast<ZonaSoltar*>(vacio_)->ponerEncima(v);
}

void VistaVideo::dragEnterEvent(QDragEnterEvent* e)
{
    // Any drag with urls is welcomed at this point; whether one of them can be used is decided at
    // the drop by `decidirSoltar`.
    if (!e->mimeData()->hasUrls())
        return;
    e->acceptProposedAction();
    ponerEncima(true);
}

void VistaVideo::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void VistaVideo::dragLeaveEvent(QDragLeaveEvent*)
{
    ponerEncima(false);
}

void VistaVideo::dropEvent(QDropEvent* e)
{
    // Qt sends no leave event after a drop, so the hover state is cleared here or the frame would
    // stay on.
    ponerEncima(false);
    if (soltar(e->mimeData()->urls()))
        e->acceptProposedAction();
    else
        e->ignore();
}
