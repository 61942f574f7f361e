/*
 * Builds and drives the editor's timeline: a header with the clock and the zoom, a column of
 * labels, and the scrolled tracks beside it. Static functions work out the measures from plain
 * numbers; medidas() feeds them the viewport, the zoom on show and the session's counts, and
 * ajustarContenido() sizes tracks and labels from the result, so both keep the same heights.
 * Playhead and glow are read in sondear(), reached through releer(), which also starts a poll that
 * renews itself while the view is visible and something moves. Clips and songs, picked or dropped,
 * enter the session through one coroutine.
 */
#include "video/editor/LineaTiempo.h"

#include "design/Animacion.h"
#include "design/ColorDinamico.h"
#include "design/Deslizador.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Panel.h"
#include "design/Tokens.h"
#include "service/RelojServicio.h"
#include "video/editor/BotonPista.h"
#include "video/editor/EstiloLinea.h"
#include "video/editor/PistasLinea.h"
#include "video/editor/TiempoConDecimas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>

namespace E = EstiloLinea;

// A line of text in one of the two families and a token colour.
class TextoLinea : public QWidget {
public:
    TextoLinea(const QFont& fuente, const ColorDinamico& color, QWidget* padre = nullptr)
        : QWidget(padre), fuente_(fuente), color_(color)
    {
        repintarConTema(this);
    }
    void ponerTexto(const QString& texto)
    {
        // The clock sets its text at every change of the playhead, often to the same words: an
        // unchanged text costs no layout and no repaint.
        if (texto == texto_)
            return;
        texto_ = texto;
        updateGeometry();
        update();
    }
    const QString& texto() const { return texto_; }
    QSize sizeHint() const override
    {
        // Rounded up with a pixel to spare, so the last letter is not cut: an advance of 40.2
        // gives a width of 42.
        const QFontMetricsF m(fuente_);
        return QSize(int(std::ceil(m.horizontalAdvance(texto_))) + 1, int(std::ceil(m.height())));
    }
    // Equal to the hint, so a layout does not squeeze the text below its full width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(fuente_);
        // The colour is resolved at each paint, so a repaint after a theme change is enough to
        // show the new one.
        p.setPen(color_.actual());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto_);
    }

private:
    QFont fuente_;
    ColorDinamico color_;
    QString texto_;
};

namespace {

// About 30 readings a second while something moves.
constexpr auto esperaSondeo = std::chrono::milliseconds(33);
// In seconds, as is the length of an added text or image below.
constexpr double duracionBrillo = 3.0;
constexpr double largoAgregado = 3.0;
constexpr double anchoNombrePista = 52;
constexpr int kAltoIndicador = 8;
constexpr double escalaCabecera = 0.7;

bool esLocal(const QUrl& url)
{
    return url.isLocalFile();
}

// The additions of one pick or one drop, one after the other: clips first, then songs, each song
// starting at the playhead as it is when its turn comes. Stops when the session is gone.
QCoro::Task<> agregarEnOrden(QPointer<EdicionVideo> edicion, QList<QUrl> clips, QList<QUrl> canciones,
                             QPointer<LineaTiempo> linea)
{
    // The lists are parameters by value because the coroutine can go on after its caller has
    // returned; references to the caller's lists would dangle after the first suspension.
    for (const QUrl& url : clips) {
        // Asked again before each file: the session may have gone while the previous one was being
        // awaited.
        if (!edicion)
            co_return;
        try {
            // The session tells what it could not read; the rest still goes in.
            auto tarea = edicion->agregarArchivo(url, false);
            co_await tarea;
        } catch (const std::exception&) {
        }
    }
    for (const QUrl& url : canciones) {
        if (!edicion)
            co_return;
        // Read inside the loop, after the clips and the earlier songs are done, so playback that
        // moved on meanwhile counts. The timeline's own reading is preferred; if the view is gone,
        // the player is asked, and a time that is negative or not finite counts as 0.
        double ahora = 0;
        if (linea)
            ahora = linea->ahora();
        else if (ReproductorVideo* r = edicion->reproductor())
            ahora = std::isfinite(r->tiempoActual()) ? std::max(0.0, r->tiempoActual()) : 0;
        try {
            auto tarea = edicion->agregarArchivo(url, true, ahora);
            co_await tarea;
        } catch (const std::exception&) {
        }
    }
}

} // namespace

// ---- Measures and texts ------------------------------------------------------------------

double LineaTiempo::Medidas::x(double t) const
{
    // Times outside the edit stick to its ends: with W = 600 and T = 60, 15 s gives 150 and 90 s
    // gives 600. The division relies on medir() keeping T at 0.1 or more.
    return W * std::clamp(t, 0.0, T) / T;
}

double LineaTiempo::Medidas::tiempoEn(double posicion) const
{
    // The inverse of x() but without its limits: with W = 600 and T = 60, position 660 gives 66 s.
    // Callers that need a time within the edit limit it themselves, as buscarEn() does.
    return posicion / W * T;
}

double LineaTiempo::Medidas::altoContenido() const
{
    // Fills the viewport while the tracks fit and grows past it when they don't, which is what
    // makes the lanes scroll.
    return std::max(H, altoNecesario);
}

double LineaTiempo::calcularPasoCarril(int n)
{
    // Up to four lanes keep 24 each. From five on they share 116, so five get 23.2, but none goes
    // below 16: eight would get 14.5 and take 16, and the track grows again.
    return n <= 4 ? 24.0 : std::max(116.0 / n, 16.0);
}

double LineaTiempo::calcularPasoFila(int k)
{
    // A single song has the whole 44 of the track; from two on each row takes 30, so two songs
    // need 60.
    return k < 2 ? 44.0 : 30.0;
}

double LineaTiempo::calcularAltoBarraMusica(int k)
{
    // With several songs, 4 of each row's step is left as the gap between bars: a step of 30 gives
    // a bar of 26.
    return k <= 1 ? 44.0 : calcularPasoFila(k) - 4;
}

LineaTiempo::Medidas LineaTiempo::medir(double V, double H, double zoom, double duracionEditada, int n, int k)
{
    Medidas m;
    m.V = V;
    m.H = H;
    // An empty or unreadable duration becomes 0.1 s, so the divisions by T stay defined.
    m.T = std::isfinite(duracionEditada) ? std::max(0.1, duracionEditada) : 0.1;
    // E::anchoBoton is taken off here and added back in ajustarContenido(), so the content is as
    // wide as zoom × V: at zoom 1 it fits the viewport exactly, and at zoom 2 a viewport of 800
    // gives 1600. The floor of 10 keeps W positive in a very narrow view, since tiempoEn() divides
    // by it.
    m.W = std::max(10.0, zoom * V - E::anchoBoton);
    m.P = calcularPasoCarril(n);
    // Both tracks keep 44 even when empty. Three overlays and two songs give O = 3 × 24 = 72 and M
    // = 2 × 30 = 60.
    m.O = std::max(n * m.P, 44.0);
    m.R = calcularPasoFila(k);
    m.M = std::max(k * m.R, 44.0);
    m.yVideo = E::arribaEncima + m.O + E::separacion;
    m.yMusica = m.yVideo + E::altoVideo + E::separacion;
    m.altoNecesario = m.yMusica + m.M;
    return m;
}

QHash<QUuid, int> LineaTiempo::asignarCarriles(const QList<Superpuesto>& superpuestos)
{
    QHash<QUuid, int> carriles;
    // The lane is the position in the session's list, so overlays never share one, even when their
    // times don't meet, and reordering the list moves them between lanes.
    for (qsizetype i = 0; i < superpuestos.size(); ++i)
        carriles.insert(superpuestos[i].id, int(i));
    return carriles;
}

int LineaTiempo::calcularAlturaExtra(int n, int k)
{
    // The same heights as O and M in medir(): a change to either formula has to be made in both
    // places.
    const double O = std::max(n * calcularPasoCarril(n), 44.0);
    const double M = std::max(k * calcularPasoFila(k), 44.0);
    // Only what exceeds the 44 each track has anyway is asked for, up to 240 in all. Three
    // overlays and two songs ask for 28 + 16 = 44; one of each asks for 0.
    return int(std::lround(std::min((O - 44) + (M - 44), 240.0)));
}

int LineaTiempo::calcularAlturaExtra(const EdicionVideo& edicion)
{
    return calcularAlturaExtra(int(edicion.superpuestos().size()), int(edicion.musica().size()));
}

QString LineaTiempo::formatearTiempo(double t)
{
    return formatearTiempoConDecimas(t);
}

double LineaTiempo::calcularPasoRegla(double W, double T)
{
    // Pixels per second. The first step whose ticks lie at least 60 pixels apart wins: 600 pixels
    // for 60 s give 10 per second, so 5 s (50 pixels) is too tight and 10 s is taken.
    const double p = W / std::max(0.1, T);
    for (double paso : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0})
        if (paso * p >= 60)
            return paso;
    // Reached below half a pixel per second, where even 120 s spans less than 60 pixels.
    return 300;
}

QList<double> LineaTiempo::calcularMarcasRegla(double W, double T)
{
    const double paso = calcularPasoRegla(W, T);
    QList<double> marcas;
    // Counted, not summed, so the last tick lands on T when T is a multiple of the step.
    for (int i = 0; i * paso <= T + 1e-9; ++i)
        marcas.append(i * paso);
    return marcas;
}

QString LineaTiempo::etiquetarMarca(double t, double paso)
{
    // Half-second steps need the decimals, or neighbouring ticks would carry the same label.
    return paso < 1 ? formatearTiempo(t) : formatearMinutosSegundos(t);
}

double LineaTiempo::situarEtiquetaCabezal(double W, double xCabezal)
{
    // The label starts 26 to the left of the playhead and is held inside the ruler: with W = 600,
    // a playhead at 10 puts it at 0 and one at 590 puts it at 544.
    return std::min(W - 56, std::max(0.0, xCabezal - 26));
}

std::optional<double> LineaTiempo::calcularSeguimiento(double ahora, double zoom, double tasa, double W,
                                                       double duracionEditada, double V, double desplazado)
{
    // At zoom 1 the whole edit is in view, and a paused playhead must not pull the view away from
    // where the user scrolled.
    if (zoom <= 1 || tasa == 0)
        return std::nullopt;
    const double x = ahora * W / std::max(0.1, duracionEditada);
    // The last 40 pixels count as out of view, so the jump comes before the playhead touches the
    // edge. It lands a fifth of the way in: with V = 500 and no scroll, a playhead at 500 is past
    // 460 and the view moves to 400, leaving it at 100.
    if (x < desplazado || x > desplazado + V - 40)
        return std::max(0.0, x - 0.2 * V);
    return std::nullopt;
}

// ---- The view ----------------------------------------------------------------------------

LineaTiempo::LineaTiempo(EdicionVideo* edicion, double etiquetas, QWidget* padre, RelojServicio* reloj)
    : QWidget(padre), edicion_(edicion), etiquetas_(etiquetas), reloj_(reloj ? reloj : &RelojServicio::sistema())
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    zoomAnimado_ = new Resorte(zoom_);
    // The spring reports each step of a zoom, and the content is laid out again at that width.
    // ajustarContenido() must therefore cope with being called before the tracks exist.
    zoomAnimado_->alCambiar([this] { ajustarContenido(); });

    auto* marco = new QVBoxLayout(this);
    marco->setContentsMargins(0, 0, 0, 0);
    auto* panel = new Panel(10, this);
    marco->addWidget(panel);
    QVBoxLayout* columna = panel->disposicion();
    columna->setSpacing(6);
    columna->addWidget(armarCabecera());

    auto* fila = new QHBoxLayout;
    fila->setSpacing(0);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(armarEtiquetas());

    desplazable_ = new QScrollArea(this);
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->setWidgetResizable(false);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    desplazable_->viewport()->setAutoFillBackground(false);
    desplazable_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    pistas_ = new PistasLinea(this, edicion);
    desplazable_->setWidget(pistas_);
    // The scroll area makes its content opaque; the tracks lie on the panel.
    pistas_->setAutoFillBackground(false);
    // The viewport can change size without the timeline doing so, for instance when the vertical
    // scroll bar appears, and the measures depend on it.
    desplazable_->viewport()->installEventFilter(this);
    QScrollBar* horizontal = desplazable_->horizontalScrollBar();
    connect(horizontal, &QScrollBar::valueChanged, this, [this](int v) { desplazado_ = v; });
    // An indicator over the tracks rather than a bar under them: the base height holds the tracks exactly.
    indicador_ = new QScrollBar(Qt::Horizontal, desplazable_);
    indicador_->setFixedHeight(kAltoIndicador);
    indicador_->hide();
    // The indicator and the hidden scroll bar drive each other. This doesn't loop, because
    // QScrollBar emits nothing when it is set to the value it already has.
    connect(horizontal, &QScrollBar::rangeChanged, indicador_, &QScrollBar::setRange);
    connect(horizontal, &QScrollBar::valueChanged, indicador_, &QScrollBar::setValue);
    connect(indicador_, &QScrollBar::valueChanged, horizontal, &QScrollBar::setValue);
    // The label column follows the tracks when the lanes scroll.
    connect(desplazable_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { columna_->verticalScrollBar()->setValue(v); });
    fila->addWidget(desplazable_, 1);
    columna->addLayout(fila, 1);

    if (edicion) {
        // Changes to pieces, overlays or songs alter duration or heights and need a new layout;
        // the signals of the next loop only need the tracks repainted.
        for (auto senal : {&EdicionVideo::piezasCambio, &EdicionVideo::superpuestosCambio, &EdicionVideo::musicaCambio})
            connect(edicion, senal, this, &LineaTiempo::alCambiarEdicion);
        for (auto senal : {&EdicionVideo::seleccionCambio, &EdicionVideo::miniaturasCambio,
                           &EdicionVideo::nivelesCambio, &EdicionVideo::tamanoVideoCambio, &EdicionVideo::marcasCambio})
            connect(edicion, senal, pistas_, qOverload<>(&QWidget::update));
        // Set before alCambiarEdicion() runs below, so building the view does not announce a
        // height change; later changes are compared with this value.
        alturaExtra_ = calcularAlturaExtra(*edicion);
        connect(edicion, &EdicionVideo::reproductorCambio, this, &LineaTiempo::seguirReproductor);
        connect(edicion, &EdicionVideo::marcadoEnCambio, this, &LineaTiempo::releer);
    }
    repintarConTema(pistas_);
    // These calls come last because they use the slider, the buttons, the indicator, the labels
    // and the tracks made above.
    ponerZoom(1);
    alCambiarEdicion();
    seguirReproductor();
}

LineaTiempo::~LineaTiempo()
{
    // The spring was created without a parent, so it is deleted by hand, and here, before
    // QWidget's destructor takes down the widgets its callback resizes.
    delete zoomAnimado_;
}

QWidget* LineaTiempo::armarCabecera()
{
    auto* cabecera = new QWidget(this);
    auto* fila = new QHBoxLayout(cabecera);
    // The header is indented by the width of the label column, so the clock starts where the
    // tracks do.
    fila->setContentsMargins(int(std::lround(etiquetas_)), 0, 0, 0);
    fila->setSpacing(10);
    tiempo_ = new TextoLinea(lexendZetta(11, QFont::ExtraBold), tintaSecundaria(), cabecera);
    fila->addWidget(tiempo_, 0, Qt::AlignVCenter);
    fila->addStretch(1);
    auto* pista = new TextoLinea(lexend(11), tintaTerciaria(), cabecera);
    pista->ponerTexto(QStringLiteral("Arrastra los bordes para recortar · Ctrl+B divide · Supr borra"));
    fila->addWidget(pista, 0, Qt::AlignVCenter);
    alejar_ = new BotonPista(QStringLiteral("remove"), QStringLiteral("Alejar"), QStringLiteral("Alejar: ver más del vídeo"),
                             false, [this] { alejar(); }, cabecera);
    alejar_->ponerEscala(escalaCabecera);
    fila->addWidget(alejar_, 0, Qt::AlignVCenter);
    deslizador_ = new Deslizador(zoomMinimo, zoomMaximo, zoom_, cabecera);
    deslizador_->setFixedWidth(110);
    // Without animation: the slider already moves with the hand, and a spring would lag behind it.
    connect(deslizador_, &Deslizador::movido, this, [this](double v) { ponerZoom(v, false); });
    fila->addWidget(deslizador_, 0, Qt::AlignVCenter);
    acercar_ = new BotonPista(QStringLiteral("add"), QStringLiteral("Acercar"), QStringLiteral("Acercar: ver de más cerca"),
                              false, [this] { acercar(); }, cabecera);
    acercar_->ponerEscala(escalaCabecera);
    fila->addWidget(acercar_, 0, Qt::AlignVCenter);
    return cabecera;
}

QWidget* LineaTiempo::armarEtiquetas()
{
    columna_ = new QScrollArea(this);
    columna_->setFrameShape(QFrame::NoFrame);
    columna_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columna_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columna_->setFixedWidth(int(std::lround(etiquetas_)));
    columna_->setWidgetResizable(false);
    columna_->viewport()->setAutoFillBackground(false);
    // Wheel and touch scrolling belong to the tracks: the column only follows them.
    columna_->setFocusPolicy(Qt::NoFocus);

    auto* contenido = new QWidget;
    contenido->setAutoFillBackground(false);
    auto* lista = new QVBoxLayout(contenido);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->setSpacing(int(E::separacion));
    // Stands beside the ruler, so the named rows begin below it as the tracks do.
    auto* vacia = new QWidget(contenido);
    vacia->setFixedHeight(int(E::altoRegla));
    lista->addWidget(vacia);

    const auto armarFila = [&](const QString& nombre, const QList<BotonPista*>& botones) {
        auto* fila = new QWidget(contenido);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* texto = new TextoLinea(lexend(12, QFont::DemiBold), tintaSecundaria(), fila);
        texto->ponerTexto(nombre);
        // One width for the three names, so the buttons of every row start at the same x.
        texto->setFixedWidth(int(anchoNombrePista));
        h->addWidget(texto, 0, Qt::AlignVCenter);
        for (BotonPista* b : botones) {
            // The buttons are made without a parent; the row takes ownership here, and botones_
            // only lists them.
            b->setParent(fila);
            h->addWidget(b, 0, Qt::AlignVCenter);
            botones_.append(b);
        }
        h->addStretch(1);
        lista->addWidget(fila);
        return fila;
    };
    const auto boton = [](const char* icono, const QString& nombre, const QString& ayuda, std::function<void()> accion) {
        return new BotonPista(QString::fromLatin1(icono), nombre, ayuda, false, std::move(accion));
    };
    filaEncima_ = armarFila(QStringLiteral("Encima"),
                            {boton("text", QStringLiteral("Texto"), QStringLiteral("Añadir un texto aquí"),
                                   [this] { agregarTexto(); }),
                             boton("happy", QStringLiteral("Estampa"), QStringLiteral("Elegir una estampa"),
                                   [this] { mostrarEstampas(); }),
                             boton("image", QStringLiteral("Imagen"), QStringLiteral("Añadir una imagen aquí"),
                                   [this] { elegirImagenes(); })});
    filaVideo_ = armarFila(QStringLiteral("Vídeo"),
                           {boton("add", QStringLiteral("Clip"), QStringLiteral("Añadir otro vídeo al final"),
                                  [this] { elegirClips(); }),
                            boton("cut", QStringLiteral("Dividir"), QStringLiteral("Dividir donde está el reproductor (Ctrl+B)"),
                                  [this] {
                                      if (edicion_)
                                          edicion_->dividirEnCursor();
                                  })});
    filaMusica_ = armarFila(QStringLiteral("Música"), {boton("musical-notes", QStringLiteral("Música"),
                                                              QStringLiteral("Añadir música aquí"),
                                                              [this] { elegirCancion(); })});
    lista->addStretch(1);
    columna_->setWidget(contenido);
    // Switched off again because QScrollArea::setWidget() turns the background fill on.
    contenido->setAutoFillBackground(false);
    return columna_;
}

QList<BotonPista*> LineaTiempo::botones() const
{
    // A copy, so the clip button that lives in the tracks can be added without entering the label
    // column's own list.
    QList<BotonPista*> todos = botones_;
    todos.append(pistas_->botonClip());
    return todos;
}

double LineaTiempo::zoomVisto() const
{
    // The zoom on its way to zoom_, as the spring has it now. It is limited to the allowed range,
    // whatever value the spring passes through.
    return std::clamp(zoomAnimado_->valor(), zoomMinimo, zoomMaximo);
}

LineaTiempo::Medidas LineaTiempo::medidas() const
{
    const QWidget* vista = desplazable_->viewport();
    const int n = edicion_ ? int(edicion_->superpuestos().size()) : 0;
    const int k = edicion_ ? int(edicion_->musica().size()) : 0;
    // Uses the zoom on show, not its target, so hit tests and drawing agree with what is on screen
    // in the middle of an animation. Without a session the counts and the duration are 0, which
    // medir() accepts.
    return medir(vista->width(), vista->height(), zoomVisto(), edicion_ ? edicion_->obtenerDuracionEditada() : 0, n, k);
}

void LineaTiempo::ponerZoom(double zoom, bool animar)
{
    // A zoom that is not finite falls back to the minimum, since std::clamp would let a NaN
    // through.
    const double nuevo = std::clamp(std::isfinite(zoom) ? zoom : zoomMinimo, zoomMinimo, zoomMaximo);
    const bool cambio = nuevo != zoom_;
    zoom_ = nuevo;
    deslizador_->setValor(zoom_);
    alejar_->setEnabled(zoom_ > zoomMinimo);
    acercar_->setEnabled(zoom_ < zoomMaximo);
    indicador_->setVisible(zoom_ > 1);
    zoomAnimado_->ir(zoom_, 0.25, 1, animar && !quieto());
    // Laid out at once as well, so the new state doesn't depend on the spring reporting a step.
    ajustarContenido();
    // Pressing a zoom button at its limit, or setting the same value again, announces nothing.
    if (cambio)
        emit zoomCambio();
}

void LineaTiempo::acercar()
{
    ponerZoom(zoom_ * pasoZoom, true);
}

void LineaTiempo::alejar()
{
    ponerZoom(zoom_ / pasoZoom, true);
}

void LineaTiempo::ajustarContenido()
{
    if (!pistas_)
        return;
    const Medidas m = medidas();
    // Rounded up so that no fraction of a pixel is cut off the content.
    const QSize tamano(int(std::ceil(m.W + E::anchoBoton)), int(std::ceil(m.altoContenido())));
    if (pistas_->size() != tamano)
        pistas_->resize(tamano);
    pistas_->ajustar();
    ajustarEtiquetas();
    situarIndicador();
}

void LineaTiempo::situarIndicador()
{
    const QRect vista = desplazable_->viewport()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a viewport at 0 and 200
    // high has its bottom at 199, and the indicator starts at 192. The viewport's geometry is
    // relative to the scroll area, which is also the indicator's parent.
    indicador_->setGeometry(vista.left(), vista.bottom() + 1 - kAltoIndicador, vista.width(), kAltoIndicador);
    indicador_->raise();
}

void LineaTiempo::ajustarEtiquetas()
{
    const Medidas m = medidas();
    filaEncima_->setFixedHeight(int(std::lround(m.O)));
    filaVideo_->setFixedHeight(int(E::altoVideo));
    filaMusica_->setFixedHeight(int(std::lround(m.M)));
    QWidget* contenido = columna_->widget();
    // The same height as the tracks, so a vertical position means the same in both. The scroll is
    // copied again afterwards, because a new height may have changed what the column's bar can
    // reach.
    contenido->setFixedSize(int(std::lround(etiquetas_)), int(std::ceil(m.altoContenido())));
    columna_->verticalScrollBar()->setValue(desplazable_->verticalScrollBar()->value());
}

void LineaTiempo::alCambiarEdicion()
{
    if (!edicion_)
        return;
    tiempo_->ponerTexto(formatearTiempo(ahora_) + QStringLiteral(" / ")
                        + formatearMinutosSegundos(edicion_->obtenerDuracionEditada()));
    ajustarContenido();
    const int extra = calcularAlturaExtra(*edicion_);
    // Announced only when it differs, so an edit that adds no lane or row does not make the
    // surroundings lay themselves out again.
    if (extra != alturaExtra_) {
        alturaExtra_ = extra;
        emit alturaExtraCambio(extra);
    }
}

// ---- Playhead ------------------------------------------------------------------------------

void LineaTiempo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    releer();
}

void LineaTiempo::seguirReproductor()
{
    // The leading :: picks the free function; without it the name would find this method.
    if (::seguirReproductor(reproductor_, edicion_ ? edicion_->reproductor() : nullptr, this, &LineaTiempo::releer,
                            &LineaTiempo::alCuadro))
        releer();
}

void LineaTiempo::releer()
{
    // Hidden, nothing is read; showing reads again.
    if (!isVisible())
        return;
    // The reading comes first: moviendose() looks at brillo_, which sondear() computes, so a fresh
    // mark on a paused video would otherwise not start the poll.
    sondear();
    revisarSondeo();
}

void LineaTiempo::alCuadro()
{
    // Playing, the poll reads the clock at its own pace; a frame would only read it twice.
    if (sondeoProgramado_ && reproductor_ && reproductor_->tasa() != 0)
        return;
    releer();
}

bool LineaTiempo::moviendose() const
{
    const ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    return (r && r->tasa() != 0) || brillo_ > 0;
}

void LineaTiempo::revisarSondeo()
{
    // Only what moves is polled: the playhead while playing, a glow while it fades.
    if (sondeoProgramado_ || !isVisible() || !moviendose())
        return;
    sondeoProgramado_ = true;
    reloj_->programar(esperaSondeo, this, [this] {
        // Cleared first, so the chain can be started again after either exit: by revisarSondeo()
        // below, or by a later releer() if it stops here.
        sondeoProgramado_ = false;
        if (!isVisible() || !moviendose())
            return;
        sondear();
        revisarSondeo();
    });
}

void LineaTiempo::sondear()
{
    double t = 0;
    ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    if (r) {
        t = r->tiempoActual();
        if (!std::isfinite(t) || t < 0)
            t = 0;
    }
    double b = 0;
    if (edicion_ && edicion_->marcadoEn()) {
        // The glow falls evenly from 1 to 0 in three seconds: 1.5 s after the mark it is 0.5. The
        // upper limit covers a mark later than the clock, which would give more than 1.
        const double pasado = edicion_->marcadoEn()->msecsTo(reloj_->ahora()) / 1000.0;
        b = std::max(0.0, 1 - pasado / duracionBrillo);
        b = std::min(b, 1.0);
    }
    const bool cambioAhora = t != ahora_;
    const bool cambioBrillo = b != brillo_;
    const double antes = ahora_;
    // Both values are stored before ahoraCambio goes out, so whoever listens reads the new ones.
    ahora_ = t;
    brillo_ = b;
    if (cambioAhora) {
        tiempo_->ponerTexto(formatearTiempo(ahora_) + QStringLiteral(" / ")
                            + formatearMinutosSegundos(edicion_ ? edicion_->obtenerDuracionEditada() : 0));
        emit ahoraCambio();
        seguirCursor(ahora_);
    }
    // A change of glow repaints all the tracks, playhead included. Otherwise the tracks are told
    // only the old and the new position of the playhead.
    if (cambioBrillo)
        pistas_->update();
    else if (cambioAhora)
        pistas_->moverCabezal(antes, ahora_);
}

void LineaTiempo::seguirCursor(double ahora)
{
    ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    const Medidas m = medidas();
    // The target zoom decides whether to follow, while m.W, the width on show, places the
    // playhead.
    const auto destino = calcularSeguimiento(ahora, zoom_, r ? r->tasa() : 0, m.W,
                                             edicion_ ? edicion_->obtenerDuracionEditada() : 0, m.V, desplazado_);
    if (destino)
        desplazable_->horizontalScrollBar()->setValue(int(std::lround(*destino)));
}

void LineaTiempo::buscarEn(double x, bool limpiarSeleccion)
{
    if (!edicion_)
        return;
    const Medidas m = medidas();
    const double duracion = edicion_->obtenerDuracionEditada();
    // A press or drag beyond either end seeks to the start or the end of the edit.
    const double t = std::max(0.0, std::min(m.tiempoEn(x), duracion));
    if (ReproductorVideo* r = edicion_->reproductor()) {
        // The seek is not awaited, and ahora_ is left alone here: sondear() picks up the new
        // position when it next reads the player.
        auto tarea = r->buscar(t);
        Q_UNUSED(tarea);
    }
    if (limpiarSeleccion)
        edicion_->ponerSeleccion(std::nullopt);
}

void LineaTiempo::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajustarContenido();
}

bool LineaTiempo::eventFilter(QObject* objeto, QEvent* evento)
{
    if (desplazable_ && objeto == desplazable_->viewport() && evento->type() == QEvent::Resize)
        ajustarContenido();
    return QWidget::eventFilter(objeto, evento);
}

// ---- Additions -----------------------------------------------------------------------------

void LineaTiempo::agregarTexto()
{
    if (!edicion_)
        return;
    edicion_->agregarSuperpuestoVariante(Superpuesto::Tipo::deTexto(QStringLiteral("Título")), std::nullopt, largoAgregado);
    edicion_->ponerHerramienta(Herramienta::texto);
}

void LineaTiempo::mostrarEstampas()
{
    if (edicion_)
        edicion_->ponerHerramienta(Herramienta::estampas);
}

void LineaTiempo::elegirImagenes()
{
    const QStringList rutas = elegirArchivos(PedidoArchivos{QString(), {TipoArchivo::imagen}, true}, window());
    if (rutas.isEmpty() || !edicion_)
        return;
    bool alguna = false;
    // The call stands to the left of ||, so it runs for every path; the other way round, the first
    // picture added would stop the rest from being tried.
    for (const QString& ruta : rutas)
        alguna = edicion_->agregarImagenLeida(QUrl::fromLocalFile(ruta), std::nullopt, largoAgregado).has_value() || alguna;
    // The Images panel shows the pictures, or why none went in (the request panel says it too).
    if (alguna || edicion_->herramienta() != Herramienta::tavro)
        edicion_->ponerHerramienta(Herramienta::imagenes);
}

void LineaTiempo::elegirClips()
{
    const QStringList rutas = elegirArchivos(
        PedidoArchivos{QStringLiteral("Elige los vídeos para añadir al final"), {TipoArchivo::video}, true}, window());
    if (rutas.isEmpty() || !edicion_)
        return;
    QList<QUrl> clips;
    for (const QString& ruta : rutas)
        clips.append(QUrl::fromLocalFile(ruta));
    // Not awaited: the clips go in one after another while the editor stays in use.
    agregarEnOrden(edicion_, clips, {}, this);
}

void LineaTiempo::elegirCancion()
{
    const QStringList rutas = elegirArchivos(PedidoArchivos{QString(), {TipoArchivo::audio}, false}, window());
    if (rutas.isEmpty() || !edicion_)
        return;
    agregarEnOrden(edicion_, {}, {QUrl::fromLocalFile(rutas.first())}, this);
}

bool LineaTiempo::soltar(const QList<QUrl>& urls)
{
    if (!edicion_)
        return false;
    QList<QUrl> locales;
    for (const QUrl& url : urls)
        if (esLocal(url))
            locales.append(url);
    using T = EdicionVideo::TipoArchivo;
    // Files that are neither video nor audio are left out, and if nothing remains the drop is
    // refused.
    const QList<QUrl> clips = EdicionVideo::filtrarAdjuntosDeTipo(locales, T::video);
    const QList<QUrl> canciones = EdicionVideo::filtrarAdjuntosDeTipo(locales, T::audio);
    if (clips.isEmpty() && canciones.isEmpty())
        return false;
    agregarEnOrden(edicion_, clips, canciones, this);
    return true;
}

void LineaTiempo::ponerSoltando(bool v)
{
    if (v == soltando_)
        return;
    soltando_ = v;
    pistas_->update();
}

void LineaTiempo::dragEnterEvent(QDragEnterEvent* e)
{
    if (!e->mimeData()->hasUrls()) {
        e->ignore();
        return;
    }
    // Anything with URLs is accepted while it hovers; the kinds of file are sorted out in
    // soltar(), at the drop.
    e->acceptProposedAction();
    ponerSoltando(true);
}

void LineaTiempo::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void LineaTiempo::dragLeaveEvent(QDragLeaveEvent* e)
{
    ponerSoltando(false);
    QWidget::dragLeaveEvent(e);
}

void LineaTiempo::dropEvent(QDropEvent* e)
{
    // Qt sends no leave event after a drop, so the mark of a hovering drag is cleared here too,
    // whether or not the files are taken.
    ponerSoltando(false);
    if (soltar(e->mimeData()->urls()))
        e->acceptProposedAction();
    else
        e->ignore();
}
