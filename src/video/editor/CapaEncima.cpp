/*
 * Paints the overlays, the drawing surface or the crop frame over the video and turns mouse drags
 * into changes of the session. Each change of the session runs revisarModo, which builds the
 * surface the mode needs and drops the other; the paint and mouse code then uses that surface.
 * Both rely on marco() to turn widget points into places on the video. A left press opens one
 * Arrastre, the moves feed it and the release closes it.
 */
#include "video/editor/CapaEncima.h"

#include "design/Animacion.h"
#include "video/editor/ImagenArchivo.h"
#include "video/editor/LienzoDibujo.h"
#include "video/editor/TrazoVista.h"
#include "video/player/ReproductorVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Widget points an element must be dragged before it moves: 1 right and 1 down is about 1.41,
// still a click.
constexpr double kUmbralArrastre = 2;
constexpr double kLineaFormato = 1;
// Over the picture, whatever the appearance.
const QColor kFormato = QColor::fromRgbF(1, 1, 1, 0.28f);

} // namespace

CapaEncima::CapaEncima(EdicionVideo* edicion, QWidget* padre) : QWidget(padre), edicion_(edicion)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // The overlays follow the player's time: frames run while it plays, reduce-motion or not.
    // Paused, or with no player, its time stands still and a new frame, an edit or a drag
    // repaints them.
    cuadros_ = new EfectoPorCuadro(this, [this] { return !reproductor_ || reproductor_->tasa() == 0; });
    // A picture decoded on a worker shows as soon as it lands, playing or paused.
    avisoImagenesArchivo().repintarAlLlegar(this);
    if (edicion) {
        connect(edicion, &EdicionVideo::cambio, this, &CapaEncima::revisarModo);
        connect(edicion, &EdicionVideo::reproductorCambio, this, &CapaEncima::seguirReproductor);
    }
    // The signals report only later changes, so what the session already holds is read once here.
    // cuadros_ must exist by now, because seguirReproductor uses it.
    seguirReproductor();
    revisarModo();
}

// Moves the connections from the player followed so far to the session's present one, which may be
// null.
void CapaEncima::seguirReproductor()
{
    ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    // Connecting the same player again would double each connection and its repaints.
    if (r == reproductor_)
        return;
    // Two calls, because the canvas and cuadros_ are separate receivers of the old player's
    // signals.
    if (reproductor_) {
        disconnect(reproductor_, nullptr, this, nullptr);
        disconnect(reproductor_, nullptr, cuadros_, nullptr);
    }
    reproductor_ = r;
    if (r) {
        connect(r, &ReproductorVideo::cuadroCambio, this, qOverload<>(&QWidget::update));
        connect(r, &ReproductorVideo::tasaCambio, cuadros_, &EfectoPorCuadro::revisar);
    }
    // The new player may already run at another rate, and no tasaCambio would tell of it.
    cuadros_->revisar();
}

// Defined here, where LienzoDibujo is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CapaEncima::~CapaEncima() = default;

// The smaller of the two ratios fits the video whole. A 1920×1080 video on an 800×600 canvas gives
// k = min(0.417, 0.556), so a rectangle of 800×450 at (0, 75).
QRectF CapaEncima::calcularMarco(QSizeF lienzo, QSizeF video)
{
    const double W = lienzo.width(), H = lienzo.height(), w = video.width(), h = video.height();
    // Negating the positive test makes a NaN size fail as well.
    if (!(w > 0 && h > 0 && W > 0 && H > 0))
        return {};
    const double k = std::min(W / w, H / h);
    return {(W - k * w) / 2, (H - k * h) / 2, k * w, k * h};
}

QRectF CapaEncima::marco() const
{
    return calcularMarco(size(), edicion_ ? edicion_->tamanoVideo() : QSizeF());
}

// The order of the tests is the priority: comparing hides everything, and cropping wins over the
// chosen tool.
CapaEncima::Modo CapaEncima::modo() const
{
    if (!edicion_ || edicion_->comparando())
        return Modo::nada;
    if (edicion_->recortando())
        return Modo::recorte;
    return edicion_->herramienta() == Herramienta::dibujo ? Modo::dibujo : Modo::superpuestos;
}

double CapaEncima::tiempo() const
{
    const double t = edicion_ ? edicion_->obtenerTiempoReproductor() : 0;
    return std::isfinite(t) && t > 0 ? t : 0;
}

QList<ElementoEncima> CapaEncima::elementos() const
{
    QList<ElementoEncima> lista;
    if (!edicion_)
        return lista;
    const double t = tiempo();
    const QRectF m = marco();
    const std::optional<Seleccion>& seleccion = edicion_->seleccion();
    for (const Superpuesto& s : edicion_->superpuestos()) {
        // Strokes are painted separately by pintar, and since mousePressEvent searches this list,
        // a press cannot pick one.
        if (s.tipo.caso == Superpuesto::Tipo::Caso::trazo)
            continue;
        const bool elegido = seleccion == Seleccion{Seleccion::Caso::superpuesto, s.id};
        ElementoEncima e = ElementoEncima::calcular(s, t, m, elegido);
        if (e.visible)
            lista.append(std::move(e));
    }
    return lista;
}

// Runs on every change of the session, including those a drag makes itself. The surfaces are
// therefore rebuilt only when the mode differs; otherwise each edit would throw away the one in
// use.
void CapaEncima::revisarModo()
{
    const Modo modo = this->modo();
    if (modo != modoActual_) {
        modoActual_ = modo;
        // A surface that goes forgets its drag; a new one starts empty.
        if (arrastre_ && arrastre_->tipo != Arrastre::Tipo::elemento)
            arrastre_.reset();
        // An element's drag survives a switch between superpuestos and dibujo, since elements can
        // be dragged in both.
        if (arrastre_ && modo != Modo::superpuestos && modo != Modo::dibujo)
            arrastre_.reset();
        lienzo_ = modo == Modo::dibujo ? std::make_unique<LienzoDibujo>(edicion_) : nullptr;
        recorte_ = modo == Modo::recorte ? std::make_unique<MarcoRecorte>(edicion_) : nullptr;
        // During a drag the cursor stays as it is; mouseReleaseEvent looks at it again.
        if (!arrastre_)
            revisarCursor(mapFromGlobal(QCursor::pos()));
    }
    // Needed even in the same mode, because the edit may have changed what an overlay shows.
    update();
}

void CapaEncima::revisarCursor(QPointF lugar)
{
    const QRectF m = marco();
    if (modoActual_ == Modo::dibujo && LienzoDibujo::tocaArea(lugar, m)) {
        setCursor(Qt::CrossCursor);
        return;
    }
    if (modoActual_ == Modo::recorte && edicion_) {
        const QRectF R = MarcoRecorte::calcularR(m, edicion_->borradorRecorte());
        // asaEn gives nothing away from the frame, which never equals `mover`, so the cursor falls
        // back to the default there and on the other handles.
        if (MarcoRecorte::asaEn(lugar, R) == MarcoRecorte::Asa::mover) {
            setCursor(Qt::OpenHandCursor);
            return;
        }
    }
    unsetCursor();
}

void CapaEncima::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    pintar(p);
}

void CapaEncima::pintar(QPainter& p) const
{
    if (!edicion_)
        return;
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF m = marco();

    if (edicion_->ajustes().formato != AjustesVideo::Formato::original && m.width() > 0) {
        // Inset by half the line width, so the 1 point line lies wholly inside the picture and not
        // half outside it.
        const double h = kLineaFormato / 2;
        p.setPen(QPen(kFormato, kLineaFormato));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m.adjusted(h, h, -h, -h));
    }

    // The mode is read fresh from the session while the surfaces date from the last revisarModo,
    // hence the null checks before they are used.
    switch (modo()) {
    case Modo::nada: return;
    case Modo::recorte:
        if (recorte_)
            recorte_->pintar(p, m);
        return;
    case Modo::superpuestos:
    case Modo::dibujo: break;
    }

    // The painting order is the stacking order: saved strokes, then the elements, then the drawing
    // surface. A stroke shows at both its first and its last instant.
    const double t = tiempo();
    const bool dibujando = edicion_->herramienta() == Herramienta::dibujo;
    for (const Superpuesto& s : edicion_->superpuestos())
        if (s.tipo.caso == Superpuesto::Tipo::Caso::trazo && s.inicio <= t && t <= s.fin)
            TrazoVista::pintarGuardado(p, s.tipo.trazo, m, dibujando);
    for (const ElementoEncima& e : elementos())
        e.pintar(p);
    if (lienzo_)
        lienzo_->pintar(p, m);
}

void CapaEncima::mousePressEvent(QMouseEvent* e)
{
    // While a drag is open a further press is refused, so it cannot replace the drag's starting
    // point.
    if (e->button() != Qt::LeftButton || !edicion_ || arrastre_) {
        e->ignore();
        return;
    }
    const QPointF lugar = e->position();
    const QRectF m = marco();
    Arrastre a;
    a.presion = lugar;
    a.presionGlobal = e->globalPosition();

    if (modoActual_ == Modo::recorte && recorte_) {
        const auto asa = MarcoRecorte::asaEn(lugar, MarcoRecorte::calcularR(m, edicion_->borradorRecorte()));
        if (!asa) {
            e->ignore();
            return;
        }
        a.tipo = Arrastre::Tipo::recorte;
        a.asa = *asa;
        arrastre_ = a;
        // A drag with no minimum distance changes at the press already.
        recorte_->cambiar(a.asa, QPointF(0, 0), m);
        return;
    }
    if (modoActual_ == Modo::dibujo && lienzo_ && LienzoDibujo::tocaArea(lugar, m)) {
        a.tipo = Arrastre::Tipo::dibujo;
        arrastre_ = a;
        lienzo_->cambiar(lugar, m);
        update();
        return;
    }
    // In drawing mode this is reached only when the surface did not take the press, so an element
    // there can still be dragged.
    if (modoActual_ == Modo::superpuestos || modoActual_ == Modo::dibujo) {
        const QList<ElementoEncima> lista = elementos();
        // The topmost drawn element takes the press.
        for (auto it = lista.crbegin(); it != lista.crend(); ++it) {
            if (!it->contiene(lugar))
                continue;
            // The session is not touched yet. `desde` stays empty until the pointer has moved far
            // enough, which is how the release tells a click from a drag.
            a.tipo = Arrastre::Tipo::elemento;
            a.id = it->s.id;
            arrastre_ = a;
            return;
        }
    }
    e->ignore();
}

void CapaEncima::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF lugar = e->position();
    if (!arrastre_) {
        revisarCursor(lugar);
        return;
    }
    switch (arrastre_->tipo) {
    case Arrastre::Tipo::recorte:
        // Passes the whole translation since the press, not the step since the last move.
        if (recorte_)
            recorte_->cambiar(arrastre_->asa, e->globalPosition() - arrastre_->presionGlobal, marco());
        break;
    case Arrastre::Tipo::dibujo:
        if (lienzo_)
            lienzo_->cambiar(lugar, marco());
        update();
        break;
    case Arrastre::Tipo::elemento: moverElemento(lugar); break;
    }
}

// Places the element from its position at the start of the drag plus the whole translation, so
// rounding never adds up over many moves. On a frame 800 wide, an element at x = 0.5 dragged 200
// points right goes to 0.75; dragged 500 it would reach 1.125 and is held at 1.
void CapaEncima::moverElemento(QPointF lugar)
{
    if (!edicion_)
        return;
    const QPointF traslacion = lugar - arrastre_->presion;
    if (!arrastre_->desde) {
        // The threshold only delays the start: the distance is still counted from the press, so
        // the element then catches up with the pointer.
        if (std::hypot(traslacion.x(), traslacion.y()) < kUmbralArrastre)
            return;
        const std::optional<Superpuesto> s = edicion_->buscarSuperpuesto(arrastre_->id);
        if (!s)
            return;
        arrastre_->desde = QPointF(s->x, s->y);
        ElementoEncima::elegir(*edicion_, *s);
        // Choosing the panel may have ended the drag.
        if (!arrastre_)
            return;
    }
    const QRectF m = marco();
    // Guards the divisions below; calcularMarco gives either both sides positive or an empty
    // rectangle, so the width answers for the height too.
    if (!(m.width() > 0))
        return;
    const QPointF desde = *arrastre_->desde;
    const double x = std::clamp(desde.x() + traslacion.x() / m.width(), 0.0, 1.0);
    const double y = std::clamp(desde.y() + traslacion.y() / m.height(), 0.0, 1.0);
    edicion_->editarSuperpuesto(arrastre_->id, [x, y](Superpuesto& s) {
        s.x = x;
        s.y = y;
    });
}

void CapaEncima::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !arrastre_) {
        e->ignore();
        return;
    }
    // The drag is copied and cleared first, so if finishing it changes the session and leads back
    // into revisarModo, no drag is found open.
    const Arrastre a = *arrastre_;
    arrastre_.reset();
    switch (a.tipo) {
    case Arrastre::Tipo::recorte:
        if (recorte_)
            recorte_->terminar();
        break;
    case Arrastre::Tipo::dibujo:
        if (lienzo_)
            lienzo_->terminar();
        break;
    case Arrastre::Tipo::elemento:
        // A press that never moved 2 points is a click.
        if (!a.desde && edicion_)
            if (const std::optional<Superpuesto> s = edicion_->buscarSuperpuesto(a.id))
                ElementoEncima::elegir(*edicion_, *s);
        break;
    }
    revisarCursor(e->position());
    update();
}

void CapaEncima::leaveEvent(QEvent* e)
{
    // A drag may go on outside the widget, so its cursor is kept until the release.
    if (!arrastre_)
        unsetCursor();
    QWidget::leaveEvent(e);
}
