/*
 * Lays out, paints and edits the timeline's tracks. The placing functions turn times from the
 * session into pixel rectangles through the timeline's measures, and painting, hit testing and
 * tooltips share them, so what is drawn is also what can be grabbed. A press records the object
 * under the pointer in `arrastre_`, moves turn the distance travelled into seconds, and the
 * release either commits the drag or treats the press as a tap. Trims of clips reach the session
 * while the pointer moves, whereas songs and overlays only show a preview until the release.
 */
#include "video/editor/PistasLinea.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/editor/BotonPista.h"
#include "video/editor/EstiloLinea.h"
#include "video/model/Herramienta.h"
#include "video/render/ComposicionVideo.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPainterPathStroker>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

namespace E = EstiloLinea;

constexpr double altoCaja = 44;
constexpr double anchoCaja = 600;
constexpr double altoEtiquetaCabezal = 16;
// How far a press may move and still count as a tap, and the starts of the drags.
constexpr double distanciaToque = 4;
constexpr double distanciaCuerpo = 2;
constexpr double distanciaAsa = 1;

// True for the transitions that the two neighbouring pieces share half and half. An empty optional
// equals neither value, so a straight cut gives false, as does a fade through black, which leaves
// the clip edges where the places put them.
bool entreMitades(const std::optional<Transicion>& t)
{
    return t == Transicion::disolver || t == Transicion::deslizar;
}

// Picks the tool to open for a tapped overlay. Strokes leave the switch and share the final
// return, so a new kind without its own case would open the drawing tool too.
Herramienta herramientaDe(Superpuesto::Tipo::Caso caso)
{
    using C = Superpuesto::Tipo::Caso;
    switch (caso) {
    case C::texto: return Herramienta::texto;
    case C::estampa: return Herramienta::estampas;
    case C::imagen: return Herramienta::imagenes;
    case C::trazo: break;
    }
    return Herramienta::dibujo;
}

} // namespace

// This is the upright box around the turned square, so its corners lie outside the visible marker.
// Hit testing therefore takes only half its width from here and measures the diamond itself.
QRectF PistasLinea::Rombo::rect() const
{
    // The square turned by a quarter of π reaches √2 times half its side from the centre.
    const double r = E::ladoRombo / std::sqrt(2.0);
    return {centro.x() - r, centro.y() - r, 2 * r, 2 * r};
}

QString PistasLinea::Rombo::ayuda() const
{
    if (!transicion)
        return QStringLiteral("Corte directo: toca para poner una transición");
    switch (*transicion) {
    case Transicion::disolver: return QStringLiteral("Disolver");
    case Transicion::negro: return QStringLiteral("Fundido a negro");
    case Transicion::deslizar: break;
    }
    return QStringLiteral("Deslizar");
}

PistasLinea::PistasLinea(LineaTiempo* linea, EdicionVideo* edicion, QWidget* padre)
    : QWidget(padre), linea_(linea), edicion_(edicion)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover branch of
    // `mouseMoveEvent` would never change the cursor.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The button is a child of this widget, which deletes it, so the captured `this` outlives the
    // callback. Its position comes from `ajustar`, not from here.
    botonClip_ = new BotonPista(QStringLiteral("add"), QStringLiteral("Clip"),
                                QStringLiteral("Añadir otro vídeo al final (o arrástralo a la línea de tiempo)"), true,
                                [this] { linea_->elegirClips(); }, this);
}

QList<ClipVideo> PistasLinea::ubicarClips(const QList<EdicionVideo::Pieza>& piezas, const LineaTiempo::Medidas& m,
                                          double ahora)
{
    return ubicarClips(piezas, ComposicionVideo::ubicarPiezas(piezas), m, ahora);
}

QList<PistasLinea::Rombo> PistasLinea::ubicarRombos(const QList<EdicionVideo::Pieza>& piezas,
                                                    const LineaTiempo::Medidas& m)
{
    return ubicarRombos(piezas, ComposicionVideo::ubicarPiezas(piezas), m);
}

// Both lists run in parallel by index: `lugares[i]` is the place of `piezas[i]`. The loop stops at
// the shorter one, so the result may hold fewer clips than there are pieces.
QList<ClipVideo> PistasLinea::ubicarClips(const QList<EdicionVideo::Pieza>& piezas,
                                          const QList<ComposicionVideo::Ubicacion>& lugares,
                                          const LineaTiempo::Medidas& m, double ahora)
{
    QList<ClipVideo> clips;
    clips.reserve(piezas.size());
    for (qsizetype i = 0; i < piezas.size() && i < lugares.size(); ++i) {
        const auto& u = lugares[i];
        // Neighbours split a dissolve or a slide in half; a fade through black sits at the start.
        const double izquierda = entreMitades(piezas[i].transicion) ? u.transicion / 2 : 0;
        // The right edge gives up half of the next piece's transition, just as that piece's left
        // edge does. With a piece from 10 to 15 s and the next starting at 14 s with a 1 s
        // dissolve, the first is drawn up to 14.5 s and the second from 14.5 s, so overlapping
        // places still meet without overlapping on screen.
        const double derecha = i + 1 < piezas.size() && entreMitades(piezas[i + 1].transicion)
                                 ? lugares[i + 1].transicion / 2
                                 : 0;
        const double x0 = m.x(u.inicio + izquierda);
        ClipVideo c;
        c.p = piezas[i];
        // Taking 3 from the width and shifting by 1.5 leaves a gap of 1.5 on either side of a
        // clip, 3 between neighbours. The floor of 4 keeps a very short piece visible, though it
        // may then reach past its own time.
        c.ancho = std::max(4.0, m.x(u.inicio + u.largo - derecha) - x0 - 3);
        c.x = x0 + 1.5;
        c.y = m.yVideo;
        c.total = m.T;
        c.anchoTotal = m.W;
        // The end is exclusive, so at a plain cut only the incoming piece counts; where two places
        // overlap, both do. `moverCabezal` uses the same interval to decide on a full repaint, so
        // the two must change together.
        c.suena = u.inicio <= ahora && ahora < u.inicio + u.largo;
        clips.append(c);
    }
    return clips;
}

QList<PistasLinea::Rombo> PistasLinea::ubicarRombos(const QList<EdicionVideo::Pieza>& piezas,
                                                    const QList<ComposicionVideo::Ubicacion>& lugares,
                                                    const LineaTiempo::Medidas& m)
{
    QList<Rombo> rombos;
    // Starts at 1 because a marker belongs to the piece it leads into, and the first piece has
    // none before it.
    for (qsizetype i = 1; i < piezas.size() && i < lugares.size(); ++i) {
        // The same half transition that `ubicarClips` takes off the left edge, which keeps the
        // marker centred on the visible gap between the two clips.
        const double margen = entreMitades(piezas[i].transicion) ? lugares[i].transicion / 2 : 0;
        rombos.append({piezas[i].id, QPointF(m.x(lugares[i].inicio + margen), m.yVideo + E::altoVideo / 2),
                       piezas[i].transicion});
    }
    return rombos;
}

QList<BarraEncima> PistasLinea::ubicarBarrasEncima() const
{
    QList<BarraEncima> barras;
    if (!edicion_)
        return barras;
    const LineaTiempo::Medidas m = linea_->medidas();
    const QList<Superpuesto>& lista = edicion_->superpuestos();
    const QHash<QUuid, int> carriles = LineaTiempo::asignarCarriles(lista);
    barras.reserve(lista.size());
    for (const Superpuesto& s : lista) {
        BarraEncima b;
        b.s = s;
        // Only the dragged bar receives the shifts. The overlay in `b.s` and the position computed
        // from it stay at the stored values until the release, and the bar combines the two
        // itself.
        if (arrastre_ && arrastre_->objeto.tipo == Tipo::superpuesto && arrastre_->objeto.id == s.id)
            b.mover = arrastre_->mover;
        b.x = m.x(s.inicio);
        // Overlays get their row from the lane assignment, with row 0 as the fallback for an id
        // without one. The height below is 4 less than the row pitch, which leaves a gap between
        // rows.
        b.y = E::arribaEncima + carriles.value(s.id, 0) * m.P;
        b.total = m.T;
        b.ancho = m.W;
        b.alto = m.P - 4;
        b.ahora = linea_->ahora();
        barras.append(b);
    }
    return barras;
}

QList<BarraMusica> PistasLinea::ubicarBarrasMusica() const
{
    QList<BarraMusica> barras;
    if (!edicion_)
        return barras;
    const LineaTiempo::Medidas m = linea_->medidas();
    const QList<Musica>& lista = edicion_->musica();
    // Each song has its own row, in list order, even when songs do not overlap in time. As with
    // overlays, the bar keeps the stored song and gets the working copy separately.
    for (qsizetype j = 0; j < lista.size(); ++j) {
        BarraMusica b;
        b.m = lista[j];
        if (arrastre_ && arrastre_->objeto.tipo == Tipo::cancion && arrastre_->objeto.id == b.m.id)
            b.arrastre = arrastre_->copia;
        b.x = m.x(b.m.inicio);
        b.y = m.yMusica + j * m.R;
        b.total = m.T;
        b.ancho = m.W;
        b.alto = LineaTiempo::calcularAltoBarraMusica(int(lista.size()));
        barras.append(b);
    }
    return barras;
}

QList<QRectF> PistasLinea::ubicarBrillos(const QList<std::pair<double, double>>& marcas, const LineaTiempo::Medidas& m)
{
    QList<QRectF> rects;
    for (const auto& [inicio, fin] : marcas) {
        // A mark shorter than 0.05 s is moved 3 to the left, which centres it under the minimum
        // width of 6: an instant at x = 100 glows from 97 to 103.
        const double x = m.x(inicio) - (fin - inicio < 0.05 ? 3 : 0);
        rects.append(QRectF(x, E::altoRegla, std::max(6.0, m.x(fin) - m.x(inicio)), m.altoContenido() - E::altoRegla));
    }
    return rects;
}

// Returns the frontmost object by testing in the reverse of the painting order: songs, markers,
// clips, overlays, ruler. Within the bars and clips the lists run backwards because later entries
// are painted over earlier ones. A change of order in `paintEvent` needs the same change here.
// Anything unclaimed, or a missing session, gives `fondo`.
PistasLinea::Objeto PistasLinea::objetoEn(QPointF punto) const
{
    if (!edicion_)
        return {};
    const LineaTiempo::Medidas m = linea_->medidas();
    // Front to back; the glows, the ruler's ticks, the empty music box and the playhead take nothing.
    const QList<BarraMusica> canciones = ubicarBarrasMusica();
    for (auto it = canciones.crbegin(); it != canciones.crend(); ++it) {
        // Handles are tested before the body, and without asking that the point lie inside the
        // bar, so a handle still works where it reaches beyond the rectangle. Clips below differ:
        // a point must first be inside the clip.
        if (it->asaInicio().contains(punto))
            return {Tipo::cancion, it->m.id, Agarre::inicio};
        if (it->asaFin().contains(punto))
            return {Tipo::cancion, it->m.id, Agarre::fin};
        if (it->rect().contains(punto))
            return {Tipo::cancion, it->m.id, Agarre::cuerpo};
    }
    const QList<EdicionVideo::Pieza>& piezas = edicion_->piezas();
    // Markers come before clips because they sit on the junction, where they would otherwise lose
    // to the clips' end handles.
    for (const Rombo& r : ubicarRombos(piezas, m)) {
        const QPointF d = punto - r.centro;
        // The sum of both distances describes a diamond, matching the turned square. With a half
        // width of 10, an offset of (6, 4) hits and (6, 5) misses, although both lie inside the
        // bounding box.
        if (std::abs(d.x()) + std::abs(d.y()) <= r.rect().width() / 2)
            return {Tipo::rombo, r.id, Agarre::cuerpo};
    }
    const QList<ClipVideo> clips = ubicarClips(piezas, m, linea_->ahora());
    for (auto it = clips.crbegin(); it != clips.crend(); ++it) {
        if (!it->rect().contains(punto))
            continue;
        if (it->asaInicio().contains(punto))
            return {Tipo::clip, it->p.id, Agarre::inicio};
        if (it->asaFin().contains(punto))
            return {Tipo::clip, it->p.id, Agarre::fin};
        return {Tipo::clip, it->p.id, Agarre::cuerpo};
    }
    const QList<BarraEncima> encima = ubicarBarrasEncima();
    for (auto it = encima.crbegin(); it != encima.crend(); ++it) {
        if (it->asaInicio().contains(punto))
            return {Tipo::superpuesto, it->s.id, Agarre::inicio};
        if (it->asaFin().contains(punto))
            return {Tipo::superpuesto, it->s.id, Agarre::fin};
        if (it->rect().contains(punto))
            return {Tipo::superpuesto, it->s.id, Agarre::cuerpo};
    }
    if (QRectF(0, 0, m.W, E::altoRegla).contains(punto))
        return {Tipo::regla, {}, Agarre::cuerpo};
    return {};
}

QString PistasLinea::ayudaEn(QPointF punto) const
{
    // With no session `objetoEn` returns `fondo`, which takes the default branch, so the cases
    // below can use `edicion_` without a check of their own.
    const Objeto o = objetoEn(punto);
    const LineaTiempo::Medidas m = linea_->medidas();
    switch (o.tipo) {
    case Tipo::cancion:
        for (const BarraMusica& b : ubicarBarrasMusica())
            if (b.m.id == o.id)
                return b.ayuda();
        break;
    case Tipo::rombo:
        for (const Rombo& r : ubicarRombos(edicion_->piezas(), m))
            if (r.id == o.id)
                return r.ayuda();
        break;
    case Tipo::clip:
        for (const ClipVideo& c : ubicarClips(edicion_->piezas(), m, linea_->ahora()))
            if (c.p.id == o.id)
                return c.ayuda();
        break;
    default: break;
    }
    return {};
}

void PistasLinea::ajustar()
{
    const LineaTiempo::Medidas m = linea_->medidas();
    botonClip_->adjustSize();
    botonClip_->move(int(std::lround(m.W + 10)), int(std::lround(m.yVideo + 15)));
    update();
}

void PistasLinea::moverCabezal(double antes, double ahora)
{
    if (!edicion_)
        return;
    // Clips end exclusively while overlays below include their end. Each test compares the state
    // before and after the move, and the first difference repaints the whole widget, since strips
    // alone would leave the clip or overlay drawn in its old state.
    const auto suena = [](double inicio, double fin, double t) { return inicio <= t && t < fin; };
    for (const ComposicionVideo::Ubicacion& u : ComposicionVideo::ubicarPiezas(edicion_->piezas()))
        if (suena(u.inicio, u.inicio + u.largo, antes) != suena(u.inicio, u.inicio + u.largo, ahora)) {
            update();
            return;
        }
    const auto dentro = [](const Superpuesto& s, double t) { return s.inicio <= t && t <= s.fin; };
    for (const Superpuesto& s : edicion_->superpuestos())
        if (dentro(s, antes) != dentro(s, ahora)) {
            update();
            return;
        }
    const LineaTiempo::Medidas m = linea_->medidas();
    const QFontMetricsF medida(lexendZetta(10, QFont::ExtraBold));
    // Both strips and both time labels are repainted, the old ones to erase them. The font and the
    // extra 12 of width must match `pintarCabezal`; a wider label there would leave remains behind
    // as the playhead moves.
    for (const double t : {antes, ahora}) {
        const double x = m.x(t);
        update(QRectF(x - 2, 0, 4, height()).toAlignedRect());
        const double ancho = medida.horizontalAdvance(LineaTiempo::formatearTiempo(t)) + 12;
        update(QRectF(LineaTiempo::situarEtiquetaCabezal(m.W, x) - 1, 0, ancho + 2, altoEtiquetaCabezal + 1)
                   .toAlignedRect());
    }
}

// Reads `edicion_` without a check, so callers must have made sure that the session exists. The
// kind is compared as well as the id, because a piece and the transition leading into it share one
// id.
bool PistasLinea::elegido(Seleccion::Caso caso, const QUuid& id) const
{
    const auto& s = edicion_->seleccion();
    return s && s->caso == caso && s->id == id;
}

void PistasLinea::paintEvent(QPaintEvent* e)
{
    if (!edicion_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF visible = e->rect();
    const LineaTiempo::Medidas m = linea_->medidas();
    // Compares only the horizontal extent, so a partial repaint skips bars left or right of the
    // exposed area but not those above or below it.
    const auto aLaVista = [&](const QRectF& r) { return r.right() >= visible.left() && r.left() <= visible.right(); };

    // The glows of the last change.
    const double brillo = linea_->brillo();
    if (brillo > 0) {
        const QColor ambar = naranjaAviso().actual();
        for (const QRectF& r : ubicarBrillos(edicion_->marcas(), m)) {
            QColor relleno = ambar;
            relleno.setAlphaF(ambar.alphaF() * 0.3 * brillo);
            QColor borde = ambar;
            borde.setAlphaF(ambar.alphaF() * brillo);
            p.setPen(QPen(borde, 1.5));
            p.setBrush(relleno);
            // The inset is half the pen width of 1.5, which keeps the outline inside the glow's
            // rectangle.
            p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
    }

    pintarRegla(p, m, visible);

    for (const BarraEncima& b : ubicarBarrasEncima())
        if (aLaVista(b.rect()))
            b.pintar(p, elegido(Seleccion::Caso::superpuesto, b.s.id));

    const QList<EdicionVideo::Pieza>& piezas = edicion_->piezas();
    // The places are computed once and passed to both clips and markers, so one redraw doesn't lay
    // out the pieces twice.
    const QList<ComposicionVideo::Ubicacion> lugares = ComposicionVideo::ubicarPiezas(piezas);
    const QList<ClipVideo> clips = ubicarClips(piezas, lugares, m, linea_->ahora());
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const ClipVideo& c = clips[i];
        if (aLaVista(c.rect()))
            c.pintar(p, *edicion_, elegido(Seleccion::Caso::pieza, c.p.id), visible);
        // The cut icon stands at the start of the piece's place, without the half transition. It
        // is drawn even when the clip itself was skipped, because it reaches 5 to the left of that
        // start.
        if (c.p.corteAntes && i < lugares.size())
            pintarIon(p, QStringLiteral("cut"), QRectF(m.x(lugares[i].inicio) - 5, m.yVideo - 13, 11, 11),
                      tintaSecundaria().actual());
    }

    // Markers are drawn from a small picture made once per look: hundreds of path fills cost more.
    const qreal dpr = devicePixelRatioF();
    for (const Rombo& r : ubicarRombos(piezas, lugares, m)) {
        const QRectF caja = r.rect();
        if (!aLaVista(caja))
            continue;
        const bool marcado = elegido(Seleccion::Caso::transicion, r.id);
        p.drawPixmap(caja.topLeft(), dibujarRombo(r.transicion.has_value(), marcado, dpr));
    }

    if (edicion_->musica().isEmpty())
        pintarCajaVacia(p, m);
    for (const BarraMusica& b : ubicarBarrasMusica())
        if (aLaVista(b.rect()))
            b.pintar(p, elegido(Seleccion::Caso::musica, b.m.id), visible);

    pintarCabezal(p, m);
}

// Ticks are filtered against the exposed area before any drawing, so a narrow playhead strip costs
// only the few labels near it. The step is computed from the same width and duration as the marks,
// because it is needed to format their labels.
void PistasLinea::pintarRegla(QPainter& p, const LineaTiempo::Medidas& m, const QRectF& visible) const
{
    const double paso = LineaTiempo::calcularPasoRegla(m.W, m.T);
    const QFont letra = lexendZetta(9, QFont::ExtraBold);
    p.setFont(letra);
    const QColor linea = tintaTerciaria().actual(0.5);
    const QColor texto = tintaTerciaria().actual();
    // Labels reach up to 80 points right of their tick.
    const double izquierda = visible.left() - 80;
    const double derecha = visible.right() + 1;
    for (double t : LineaTiempo::calcularMarcasRegla(m.W, m.T)) {
        const double x = m.x(t);
        if (x < izquierda || x > derecha)
            continue;
        p.fillRect(QRectF(x, 2, 1, 14), linea);
        p.setPen(texto);
        p.drawText(QRectF(x + 3, 2, 80, 14), Qt::AlignLeft | Qt::AlignVCenter, LineaTiempo::etiquetarMarca(t, paso));
    }
}

QPixmap PistasLinea::dibujarRombo(bool conTransicion, bool marcado, qreal dpr)
{
    const QColor relleno = conTransicion ? naranjaAviso().actual() : rellenoNeutro().actual();
    const QColor borde = marcado ? tintaPrincipal().actual() : tintaTerciaria().actual();
    // The key holds everything that changes the look: both colours, the selected state and the
    // pixel ratio. A theme change therefore asks for a new picture instead of finding a stale one.
    // Any new visual option must be added here too.
    const QString clave = QStringLiteral("rombo:%1:%2:%3:%4").arg(relleno.rgba()).arg(borde.rgba()).arg(marcado).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(clave, &pm))
        return pm;
    const double lado = E::ladoRombo * std::sqrt(2.0);
    // The pixmap is sized in device pixels and rounded up, while the drawing below uses logical
    // units. A side of 10 at a ratio of 2 would need 14.14 × 2, so 29 pixels each way.
    pm = QPixmap(QSize(int(std::ceil(lado * dpr)), int(std::ceil(lado * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(lado / 2, lado / 2);
    p.rotate(45);
    const double grosor = marcado ? 2 : 1;
    const QRectF cuadro(-E::ladoRombo / 2, -E::ladoRombo / 2, E::ladoRombo, E::ladoRombo);
    p.setPen(Qt::NoPen);
    p.setBrush(relleno);
    p.drawRoundedRect(cuadro, 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(borde, grosor));
    // The outline is inset by half its thickness and its radius shrinks by the same amount, so it
    // follows the filled corner. When selected, the thickness of 2 gives an inset of 1 and a
    // radius of 3.
    p.drawRoundedRect(cuadro.adjusted(grosor / 2, grosor / 2, -grosor / 2, -grosor / 2), 4 - grosor / 2, 4 - grosor / 2);
    // Painting must end before the picture is shared with the cache.
    p.end();
    QPixmapCache::insert(clave, pm);
    return pm;
}

void PistasLinea::pintarCajaVacia(QPainter& p, const LineaTiempo::Medidas& m) const
{
    const bool soltando = linea_->soltando();
    const QRectF caja(0, m.yMusica, std::min(anchoCaja, m.W), altoCaja);
    // Dashing a curve is slow: the dashed outline is made once per width and then only filled.
    if (caja.width() != anchoCajaHecha_) {
        anchoCajaHecha_ = caja.width();
        QPainterPath contorno;
        contorno.addRoundedRect(QRectF(0.5, 0.5, caja.width() - 1, altoCaja - 1), 8, 8);
        QPainterPathStroker trazo;
        trazo.setWidth(1);
        trazo.setDashPattern(QList<qreal>{5, 4});
        bordeCaja_ = trazo.createStroke(contorno);
    }
    // The cached outline lies at the origin, so the painter moves to the box and back again; the
    // text below uses widget coordinates.
    p.translate(caja.topLeft());
    p.fillPath(bordeCaja_, tintaTerciaria().actual(soltando ? 0.8 : 0.35));
    p.translate(-caja.topLeft());
    p.setFont(lexend(11));
    p.setPen(soltando ? azulMarca().actual() : tintaTerciaria().actual());
    p.drawText(caja.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               soltando ? QStringLiteral("Suéltala aquí") : QStringLiteral("Arrastra aquí una canción, o pídesela a Tavro"));
}

void PistasLinea::pintarCabezal(QPainter& p, const LineaTiempo::Medidas& m) const
{
    const double x = m.x(linea_->ahora());
    const double alto = height();
    p.setPen(Qt::NoPen);
    p.setBrush(rojoFalla().actual());
    p.drawRoundedRect(QRectF(x - 1, 0, 2, alto), 1, 1);

    const QString texto = LineaTiempo::formatearTiempo(linea_->ahora());
    const QFont letra = lexendZetta(10, QFont::ExtraBold);
    const double ancho = QFontMetricsF(letra).horizontalAdvance(texto) + 12;
    const QRectF etiqueta(LineaTiempo::situarEtiquetaCabezal(m.W, x), 0, ancho, altoEtiquetaCabezal);
    p.drawRoundedRect(etiqueta, altoEtiquetaCabezal / 2, altoEtiquetaCabezal / 2);
    p.setFont(letra);
    p.setPen(Qt::white);
    p.drawText(etiqueta, Qt::AlignCenter, texto);
}

// A left press only records what was hit; selecting waits for the release or the start of a drag.
// The copied item is the fixed base that later moves are measured from, and if it cannot be found,
// the optional stays empty and `moverArrastre` does nothing.
void PistasLinea::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !edicion_) {
        QWidget::mousePressEvent(e);
        return;
    }
    Arrastre a;
    a.objeto = objetoEn(e->position());
    // Global positions keep the distance right even if this widget shifts under the pointer during
    // the drag.
    a.inicioGlobal = e->globalPosition();
    switch (a.objeto.tipo) {
    case Tipo::clip: a.pieza = edicion_->buscarPieza(a.objeto.id); break;
    case Tipo::cancion: a.musica = edicion_->buscarMusica(a.objeto.id); break;
    case Tipo::superpuesto: a.superpuesto = edicion_->buscarSuperpuesto(a.objeto.id); break;
    case Tipo::regla:
        // The ruler scrubs from the first touch.
        a.empezado = true;
        linea_->buscarEn(e->position().x(), false);
        break;
    default: break;
    }
    arrastre_ = a;
    e->accept();
}

void PistasLinea::mouseMoveEvent(QMouseEvent* e)
{
    if (!arrastre_) {
        // Hovering: the resize cursor over the ends of clips and bars.
        const Objeto o = objetoEn(e->position());
        const bool asa = o.agarre != Agarre::cuerpo && o.tipo != Tipo::rombo;
        // The cursor is set only when the state changes, and the flag lets `leaveEvent` know
        // whether there is one to restore.
        if (asa != cursorCambiado_) {
            cursorCambiado_ = asa;
            if (asa)
                setCursor(Qt::SizeHorCursor);
            else
                unsetCursor();
        }
        return;
    }
    Arrastre& a = *arrastre_;
    if (a.objeto.tipo == Tipo::regla) {
        linea_->buscarEn(e->position().x(), false);
        return;
    }
    const QPointF traslacion = e->globalPosition() - a.inicioGlobal;
    if (!a.empezado) {
        // The body of a clip cannot be dragged, so such a press stays a tap as long as the pointer
        // ends within 4 of where it began. Markers and the background behave the same way.
        const bool arrastrable = (a.objeto.tipo == Tipo::clip && a.objeto.agarre != Agarre::cuerpo)
                              || a.objeto.tipo == Tipo::cancion || a.objeto.tipo == Tipo::superpuesto;
        const double minimo = a.objeto.agarre == Agarre::cuerpo ? distanciaCuerpo : distanciaAsa;
        // Handles start after a distance of 1 and bodies after 2, counted in any direction,
        // although only the horizontal part moves the item. A song pressed and moved by 1.5 is
        // still tapped; at 2 it is dragged, and returning to the start doesn't turn it back into a
        // tap.
        if (!arrastrable || QLineF(QPointF(), traslacion).length() < minimo)
            return;
        a.empezado = true;
        if (a.objeto.tipo == Tipo::clip)
            // Trimming selects the piece and leaves the tool alone.
            edicion_->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, a.objeto.id});
        else
            elegir(a.objeto);
    }
    moverArrastre(traslacion.x());
}

void PistasLinea::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !arrastre_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    if (arrastre_->empezado) {
        terminarArrastre();
    } else if (QLineF(arrastre_->inicioGlobal, e->globalPosition()).length() <= distanciaToque) {
        if (arrastre_->objeto.tipo == Tipo::fondo)
            linea_->buscarEn(e->position().x(), true);
        else
            elegir(arrastre_->objeto);
    }
    // `terminarArrastre` has already cleared the drag, but taps and presses that moved too far
    // without starting one still need it.
    arrastre_.reset();
    update();
}

void PistasLinea::leaveEvent(QEvent* e)
{
    // During a drag the resize cursor stays, even when the pointer leaves the widget.
    if (cursorCambiado_ && !arrastre_) {
        cursorCambiado_ = false;
        unsetCursor();
    }
    QWidget::leaveEvent(e);
}

bool PistasLinea::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        const QString texto = ayudaEn(ayuda->pos());
        if (texto.isEmpty()) {
            // Hides a tooltip still showing from another object once the pointer rests where there
            // is no text.
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(ayuda->globalPos(), texto, this);
        }
        return true;
    }
    return QWidget::event(e);
}

void PistasLinea::elegir(const Objeto& o)
{
    if (!edicion_)
        return;
    switch (o.tipo) {
    case Tipo::clip: {
        edicion_->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, o.id});
        const Herramienta h = edicion_->herramienta();
        // The audio tool and those in the effects group stay open when a clip is tapped; any other
        // tool gives way to effects.
        if (h != Herramienta::audio && obtenerGrupo(h) != Herramienta::efectos)
            edicion_->ponerHerramienta(Herramienta::efectos);
        break;
    }
    case Tipo::rombo:
        edicion_->ponerSeleccion(Seleccion{Seleccion::Caso::transicion, o.id});
        edicion_->ponerHerramienta(Herramienta::transiciones);
        break;
    case Tipo::cancion:
        edicion_->ponerSeleccion(Seleccion{Seleccion::Caso::musica, o.id});
        edicion_->ponerHerramienta(Herramienta::audio);
        break;
    case Tipo::superpuesto:
        // The overlay is looked up again because its type decides the tool. If it is gone, neither
        // selection nor tool changes.
        if (const auto s = edicion_->buscarSuperpuesto(o.id)) {
            edicion_->ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, o.id});
            edicion_->ponerHerramienta(herramientaDe(s->tipo.caso));
        }
        break;
    case Tipo::fondo:
    case Tipo::regla: break;
    }
}

// Takes the whole horizontal distance since the press, not the step since the last move, and
// applies it to the item copied then. Rounding or limits met along the way therefore don't add up.
void PistasLinea::moverArrastre(double traslacion)
{
    Arrastre& a = *arrastre_;
    const LineaTiempo::Medidas m = linea_->medidas();
    // Pixels become seconds by the timeline's scale: 50 pixels on a width of 500 showing 20 s are
    // 2 s.
    const double d = traslacion / m.W * m.T;
    switch (a.objeto.tipo) {
    case Tipo::clip:
        if (!a.pieza)
            return;
        // Timeline seconds become source seconds at the piece's speed; every move restarts from the start.
        if (a.objeto.agarre == Agarre::inicio)
            edicion_->recortarPieza(a.objeto.id, a.pieza->inicio + d * a.pieza->velocidad, std::nullopt);
        else
            edicion_->recortarPieza(a.objeto.id, std::nullopt, a.pieza->fin + d * a.pieza->velocidad);
        break;
    case Tipo::cancion:
        if (!a.musica)
            return;
        switch (a.objeto.agarre) {
        case Agarre::cuerpo: a.copia = BarraMusica::mover(*a.musica, d, m.T); break;
        case Agarre::inicio: a.copia = BarraMusica::estirarInicio(*a.musica, d); break;
        case Agarre::fin: a.copia = BarraMusica::estirarFin(*a.musica, d, m.T); break;
        }
        update();
        break;
    case Tipo::superpuesto:
        if (!a.superpuesto)
            return;
        switch (a.objeto.agarre) {
        case Agarre::cuerpo: a.mover = BarraEncima::desplazar(*a.superpuesto, d, m.T); break;
        case Agarre::inicio: a.mover = BarraEncima::estirarInicio(*a.superpuesto, d); break;
        case Agarre::fin: a.mover = BarraEncima::estirarFin(*a.superpuesto, d, m.T); break;
        }
        update();
        break;
    default: break;
    }
}

void PistasLinea::terminarArrastre()
{
    const Arrastre a = *arrastre_;
    // Cleared before the session is changed, so that a layout made from then on shows the stored
    // item without adding the preview to it. The local copy keeps the values needed below.
    arrastre_.reset();
    if (!edicion_)
        return;
    if (a.objeto.tipo == Tipo::cancion && a.copia) {
        const Musica copia = *a.copia;
        // Only the three timing fields are written back, so the song's other fields keep their
        // current values instead of those copied at the press.
        edicion_->editarMusica(a.objeto.id, [copia](Musica& m) {
            m.inicio = copia.inicio;
            m.desde = copia.desde;
            m.duracion = copia.duracion;
        });
    } else if (a.objeto.tipo == Tipo::superpuesto) {
        edicion_->moverSuperpuestoEnTiempo(a.objeto.id, a.mover.first, a.mover.second);
    }
}
