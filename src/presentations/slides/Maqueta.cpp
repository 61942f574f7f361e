/*
 * Wraps texts into reusable layouts and paints a laid-out slide as it looks at one moment. The
 * painter takes each element in turn: it may swap in a drawing that carries an edited count or a
 * springing quantity, skips what lies outside the zone, shifts what is still moving to its place,
 * and last applies the entrance with its opacity, scale and blur. Motion after a change is worked
 * out by comparing elements at the same index in older layouts, so those must list the same
 * elements in the same order. Blurred entrances keep pictures inside the layout itself, which
 * painting therefore modifies although it is passed as const.
 */
#include "presentations/slides/Maqueta.h"

#include "design/Animacion.h"
#include "design/Desenfoque.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Diapositivas {

// The square root of the area scale: a painter scaled by 2 both ways has determinant 4 and gives
// 2. Rotation does not change it, and the absolute value covers mirrored painters.
qreal escalaDispositivo(const QPainter& p)
{
    return std::sqrt(std::abs(p.combinedTransform().determinant()));
}

// Places the lines by hand, adding `interlineado` before each line but the first: three lines of
// height 50 with -5 give 140. Copies of the result share one QTextLayout, so changing it through
// one copy changes them together.
TextoMaquetado TextoMaquetado::crear(const TextoResaltado& texto, const QFont& fuente, const QColor& color, qreal ancho,
                                     qreal interlineado, Qt::Alignment alineacion)
{
    TextoMaquetado t;
    t.color = color;
    t.capa = std::make_shared<QTextLayout>(texto.texto, fuente);
    QTextOption op;
    op.setWrapMode(QTextOption::WordWrap);
    op.setAlignment(alineacion);
    t.capa->setTextOption(op);
    t.capa->setFormats(texto.formatos);
    t.capa->setCacheEnabled(true);
    t.capa->beginLayout();
    qreal y = 0, anchoMax = 0;
    bool primera = true;
    for (QTextLine l = t.capa->createLine(); l.isValid(); l = t.capa->createLine()) {
        l.setLineWidth(std::max<qreal>(1, ancho));
        if (!primera)
            y += interlineado;
        primera = false;
        l.setPosition(QPointF(0, y));
        y += l.height();
        anchoMax = std::max(anchoMax, l.naturalTextWidth());
    }
    t.capa->endLayout();
    t.tamano = texto.texto.isEmpty() ? QSizeF(0, y) : QSizeF(std::min(anchoMax, ancho), y);

    // Colour stretches for the letter walk: the highlighted characters and the rest, in order.
    QList<bool> marcado(texto.texto.size(), false);
    // Ranges are clamped to the text: start -2 with length 5 marks characters 0 to 2.
    for (const QTextLayout::FormatRange& r : texto.formatos)
        for (int i = std::max(0, r.start); i < std::min<int>(int(texto.texto.size()), r.start + r.length); ++i)
            marcado[i] = true;
    QColor resaltado = color;
    if (!texto.formatos.isEmpty())
        resaltado = texto.formatos.first().format.foreground().color();
    // Cuts the text where the mark changes: ten characters with 3 to 5 marked give stretches (0,
    // 3), (3, 3) and (6, 4), as start and length. The marked ones share the first format's colour.
    for (int i = 0; i < texto.texto.size();) {
        int j = i;
        while (j < texto.texto.size() && marcado[j] == marcado[i])
            ++j;
        t.tramos.append({i, j - i, marcado[i] ? resaltado : color});
        i = j;
    }
    return t;
}

void TextoMaquetado::pintar(QPainter& p, const QPointF& origen, double progreso, double alto) const
{
    if (!capa)
        return;
    if (progreso >= 1) {
        p.save();
        p.setPen(color);
        capa->draw(&p, origen);
        p.restore();
        return;
    }
    Letras::pintar(p, *capa, origen, tramos, progreso, alto);
}

// The offset still left to travel. From `asiento` on it is exactly null, which lets the painter's
// isNull() test skip the shifted drawing.
QPointF Corrimiento::en(double hace, bool estatico) const
{
    if (estatico || hace >= asiento)
        return {};
    return desde * (1 - avanceResorte(std::max(0.0, hace), respuesta, amortiguacion));
}

double Muelle::en(double antes, double despues, double hace) const
{
    if (hace >= asiento)
        return despues;
    return antes + (despues - antes) * avanceResorte(std::max(0.0, hace), respuesta, amortiguacion);
}

double Elemento::fin() const
{
    double f = 0;
    if (entrada)
        f = std::max(f, entrada->fin());
    if (escritura)
        f = std::max(f, escritura->fin());
    if (reloj)
        f = std::max(f, hasta);
    return f;
}

double Maqueta::fin() const
{
    double f = 0;
    for (const Elemento& e : elementos)
        f = std::max(f, e.fin());
    return f;
}

// Falls back to the slide's clock for step 0 and for a step not in the list: with three entries,
// step 2 reads entry 2 and step 3 gets `transcurrido`.
double tiempoDe(const Elemento& el, double transcurrido, const QList<double>& hacePaso)
{
    return el.paso > 0 && el.paso < hacePaso.size() ? hacePaso.at(el.paso) : transcurrido;
}

// Blur is drawn from a picture at a fraction of the device resolution: cheap, and a blurred
// picture shows no loss.
qreal fraccionCapa(qreal radioDispositivo)
{
    // Steps, so a layer made at one step serves every frame until the blur crosses the next.
    // A light blur keeps the whole resolution: drawn smaller, text would soften (and pale) at once
    // when the blur begins.
    return radioDispositivo > 10 ? 0.125 : radioDispositivo > 4 ? 0.25 : radioDispositivo > 2 ? 0.5 : 1.0;
}

void desplazar(QList<Elemento>& elementos, qsizetype desde, qreal dy)
{
    for (qsizetype i = desde; i < elementos.size(); ++i) {
        Elemento& el = elementos[i];
        el.caja.translate(0, dy);
        // The old drawing is captured by value because this assignment replaces it. It keeps the
        // coordinates fixed at layout, so the painter has to move along with the box. Calls add
        // up, each wrapping the one before.
        el.pintar = [f = el.pintar, dy](QPainter& p, double progreso) {
            p.save();
            p.translate(0, dy);
            f(p, progreso);
            p.restore();
        };
    }
}

namespace {

// The latest changes whose layouts hold the same elements in the same order as `maqueta` (only
// their visibility, boxes or values differ).
QList<CambioMaqueta> comparables(const QList<CambioMaqueta>& cambios, const Maqueta& maqueta)
{
    // Walks back from the newest change and stops at the first layout that is null or has another
    // element count: with 5, 4, 5 before a current 5, only the last is kept. The kept run has no
    // gaps, since each change is read against the layout that follows it.
    qsizetype desde = cambios.size();
    while (desde > 0 && cambios.at(desde - 1).antes && cambios.at(desde - 1).antes->elementos.size() == maqueta.elementos.size())
        --desde;
    return cambios.mid(desde);
}

} // namespace

// Painting fills `maqueta.capas` without a lock, so the same layout must not be painted from two
// threads at once.
void pintarMaqueta(QPainter& p, const Maqueta& maqueta, const Entorno& e, double ahoraSlide, const QList<double>& hacePaso,
                   const QRectF& zona, const QList<CambioMaqueta>& cambiosTodos, const QList<CambioMaqueta>& edicionesTodas)
{
    const QList<CambioMaqueta> cambios = comparables(cambiosTodos, maqueta);
    const QList<CambioMaqueta> ediciones = comparables(edicionesTodas, maqueta);
    // Element `i` as it was before change `k`, or as it is now after the last one.
    const auto antesDe = [&](const QList<CambioMaqueta>& lista, qsizetype k, int i) -> const Elemento& {
        return k < lista.size() ? lista.at(k).antes->elementos.at(i) : maqueta.elementos.at(i);
    };
    // Each change adds its step on a spring from its own moment; springs are linear, so one that
    // comes while another moves carries on from the value and speed it has then.
    const qreal u = std::max<qreal>(e.tema.u, 1e-6);
    const qreal escala = escalaDispositivo(p);
    for (int i = 0; i < maqueta.elementos.size(); ++i) {
        const Elemento* actual = &maqueta.elementos.at(i);
        // Declared outside the branch because `actual` may point to it for the rest of this turn
        // of the loop; the same goes for `llevado`.
        Elemento editado;
        if (!ediciones.isEmpty() && actual->cuenta && actual->pintarCuenta) {
            QList<Cuenta::Cambio> valores;
            bool cambia = false;
            for (qsizetype k = 0; k < ediciones.size(); ++k) {
                const Elemento& previo = ediciones.at(k).antes->elementos.at(i);
                // A layout without a count here breaks the chain, so only the values after it take
                // part.
                if (!previo.cuenta) {
                    valores.clear();
                    cambia = false;
                    continue;
                }
                valores.append({ediciones.at(k).hace, previo.cuenta->valor});
                const Elemento& despues = antesDe(ediciones, k + 1, i);
                cambia = cambia || (despues.cuenta && despues.cuenta->valor != previo.cuenta->valor);
            }
            if (cambia) {
                editado = *actual;
                editado.pintar = [f = actual->pintarCuenta, valores](QPainter& q, double tiempo) { f(q, tiempo, valores); };
                actual = &editado;
            }
        }
        Elemento llevado;
        // Changes run oldest first, so once the last one is past `asiento` the earlier ones have
        // settled too and the plain drawing serves.
        if (!cambios.isEmpty() && actual->muelle && actual->muelle->pintar
            && cambios.last().hace < Muelle::asiento) {
            const Muelle& m = *actual->muelle;
            bool todos = true;
            for (qsizetype k = 0; k < cambios.size(); ++k)
                todos = todos && antesDe(cambios, k, i).muelle && antesDe(cambios, k, i).muelle->valor;
            if (todos && m.valor) {
                // From what it showed when the steps changed to what it shows now.
                const auto valorDe = [&](const Elemento& x) { return x.muelle->valor(tiempoDe(x, ahoraSlide, hacePaso)); };
                // Starts from the oldest value and adds the part of each step made so far. With 0
                // to 100 at half way and then 100 to 300 at a quarter, it is 0 + 50 + 50 = 100;
                // once settled, the steps add up to the current value.
                double v = valorDe(antesDe(cambios, 0, i));
                for (qsizetype k = 0; k < cambios.size(); ++k) {
                    const double de = valorDe(antesDe(cambios, k, i));
                    v += m.en(de, valorDe(antesDe(cambios, k + 1, i)), cambios.at(k).hace) - de;
                }
                llevado = *actual;
                llevado.pintar = [f = m.pintar, v](QPainter& q, double progreso) { f(q, progreso, v); };
                actual = &llevado;
            }
        }
        const Elemento& el = *actual;
        // A margin for what an element draws past its box (strokes, a bar's overshoot).
        if (!zona.isNull() && !zona.intersects(el.caja.adjusted(-40, -40, 40, 40)))
            continue;
        const double transcurrido = tiempoDe(el, ahoraSlide, hacePaso);
        if (el.corrimiento) {
            const Corrimiento& c = *el.corrimiento;
            QPointF d;
            if (!cambios.isEmpty()) {
                // A change of step that moved the element (either way): from its old place home.
                for (qsizetype k = 0; k < cambios.size(); ++k) {
                    // Each move leaves the part its spring has not covered: a box that went from y
                    // 400 to 300, with the spring at 0.75, is drawn 25 lower than its new place.
                    // Several moves sum.
                    const QPointF de = antesDe(cambios, k, i).caja.topLeft(), a = antesDe(cambios, k + 1, i).caja.topLeft();
                    if (de != a && cambios.at(k).hace < Corrimiento::asiento)
                        d += (de - a) * (1 - avanceResorte(std::max(0.0, cambios.at(k).hace), c.respuesta, c.amortiguacion));
                }
            } else if (c.paso < hacePaso.size()) {
                d = c.en(hacePaso.at(c.paso), e.estatico);
            }
            if (!d.isNull()) {
                Elemento movido = el;
                // Without this reset the nested call could find the shift again and recurse
                // without end.
                movido.corrimiento.reset();
                movido.caja.translate(d);
                movido.pintar = [f = el.pintar, d](QPainter& q, double x) {
                    q.save();
                    q.translate(d);
                    f(q, x);
                    q.restore();
                };
                Maqueta una;
                una.elementos.append(movido);
                // The element's own time is passed as the slide's, with no step list, so its clock
                // is not looked up twice. The null zone keeps the shifted box from being culled.
                pintarMaqueta(p, una, e, transcurrido, {}, QRectF());
                continue;
            }
        }
        // A `reloj` element receives seconds, not a share, and this takes precedence over its
        // writing.
        const double progreso = el.reloj ? transcurrido : el.escritura ? el.escritura->progreso(transcurrido, e.estatico) : 1.0;
        if (!el.entrada) {
            el.pintar(p, progreso);
            continue;
        }
        QList<Entrada::CambioVisible> visibles;
        bool cambiaVisible = false;
        for (qsizetype k = 0; k < cambios.size(); ++k) {
            const auto& previa = cambios.at(k).antes->elementos.at(i).entrada;
            const auto& despues = antesDe(cambios, k + 1, i).entrada;
            // As with counts, a layout where the element has no entrance discards the visibility
            // gathered so far.
            if (!previa || !despues) {
                visibles.clear();
                cambiaVisible = false;
                continue;
            }
            visibles.append({cambios.at(k).hace, previa->visible});
            cambiaVisible = cambiaVisible || previa->visible != despues->visible;
        }
        // A visibility change counts its arrival from the slide's first showing, not from the step.
        const Entrada::Valores v = cambiaVisible ? el.entrada->evaluar(ahoraSlide, e.estatico, u, visibles)
                                                 : el.entrada->evaluar(transcurrido, e.estatico, u);
        if (v.opacidad <= 0.002)
            continue;
        p.save();
        p.setOpacity(p.opacity() * v.opacidad);
        p.translate(v.desplazamiento / u);
        const QPointF centro = el.caja.center();
        // Scaling happens about the box's centre; without the two translations the element would
        // also drift toward or away from the origin.
        p.translate(centro);
        p.scale(v.escala, v.escala);
        p.translate(-centro);
        const qreal radioUnidades = v.desenfoque / u;
        const qreal radioDispositivo = radioUnidades * escala;
        // A blur this small is drawn straight to the painter, with no layer.
        if (radioDispositivo <= 0.75) {
            el.pintar(p, progreso);
            p.restore();
            continue;
        }
        // For example, 8 units at a scale of 0.5 are 4 device pixels, whose fraction is 0.5: the
        // layer is drawn at 0.25 pixels per unit and blurred by 8 × 0.25 = 2 of its own pixels.
        const qreal k = escala * fraccionCapa(radioDispositivo);
        Maqueta::Capa& capa = maqueta.capas[i];
        // A `reloj` element is drawn again at every frame because its picture depends on the time;
        // others reuse the layer while the scale step holds.
        if (capa.escala != k || capa.imagen.isNull() || el.reloj) {
            // Room around the box for the blur to spread, so that it is not cut at the picture's
            // edge.
            const qreal margen = Entrada::desenfoqueOculto * 1.5;
            capa.caja = el.caja.adjusted(-margen, -margen, margen, margen);
            capa.escala = k;
            const QSize lado(std::max(1, qCeil(capa.caja.width() * k)), std::max(1, qCeil(capa.caja.height() * k)));
            capa.imagen = QImage(lado, QImage::Format_ARGB32_Premultiplied);
            capa.imagen.fill(Qt::transparent);
            QPainter q(&capa.imagen);
            q.setRenderHint(QPainter::Antialiasing);
            q.setRenderHint(QPainter::TextAntialiasing);
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            q.scale(k, k);
            q.translate(-capa.caja.topLeft());
            el.pintar(q, progreso);
        }
        // QImage copies on write, so blurring this one leaves the cached picture sharp for the
        // next frame's radius.
        QImage borrosa = capa.imagen;
        desenfocar(borrosa, radioUnidades * k);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The layer holds the element without opacity, shift or scale; those come from the
        // painter's state here, so they can change without remaking it.
        p.drawImage(capa.caja, borrosa);
        p.restore();
    }
}

} // namespace Diapositivas
