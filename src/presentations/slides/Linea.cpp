/*
 * Lays out a timeline: a heading, a track across the stage with an accent line growing along it,
 * and an equal column for each milestone with its date, badge, title and optional text. The index
 * of the last milestone shown, taken from the click step or from the list's end, drives both the
 * accent line's length and the columns' entrances, so the two stay in step. Heights inside a
 * column are counted from a common top, which keeps badges and titles level across the stage.
 */
#include "presentations/slides/Linea.h"

#include "design/Animacion.h"
#include "presentations/slides/Lista.h"
#include "presentations/slides/Vistas.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace Diapositivas {

namespace {

constexpr qreal altoPista = 6;
constexpr qreal altoFecha = 90;
constexpr qreal altoInsignia = 84;
constexpr qreal espacioHito = 22;
constexpr qreal margenTextos = 12;
// The accent line starts growing after this, on a spring of this response.
constexpr double esperaProgreso = 0.3;
constexpr double respuestaProgreso = 1.1;
constexpr double asientoProgreso = 1.8;
// A click moves it on a quicker spring.
constexpr double respuestaPaso = 0.9;

void capsula(QPainter& p, const QRectF& r, const QColor& color)
{
    if (r.width() <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Half the shorter side, so a bar just starting to grow stays round: 2 wide by 6 high gets a
    // radius of 1.
    const qreal radio = std::min(r.width(), r.height()) / 2;
    p.drawRoundedRect(r, radio, radio);
    p.restore();
}

} // namespace

// An index, not a count: four milestones without click-by-click reveal give 3, and an empty list
// gives −1.
qint64 Linea::mostrado() const
{
    const qsizetype n = d.hitos ? d.hitos->size() : 0;
    return revela(d) ? paso : qint64(n) - 1;
}

// The line ends in the middle of the last shown column. With four milestones over 1600, index 1
// gives 1.5 × 400 = 600. An index past the end stops at the last column, and −1 gives zero.
qreal Linea::anchoProgreso(qsizetype n, qint64 s, qreal ancho)
{
    const qreal w = n > 0 ? ancho / qreal(n) : ancho;
    return std::max<qreal>(0, (qreal(std::min<qint64>(std::max<qint64>(n, 1) - 1, s)) + 0.5) * w);
}

Entrada Linea::entrada(qsizetype i) const
{
    // The second value compares with the current step, so stepping back takes the later milestones
    // out again.
    return Entrada{i == 0 ? 0.5 : 0.15, mostrado() >= i, QSizeF(0, 30)};
}

IconoTavro Linea::insignia(const Hito& h)
{
    const bool destacado = h.destacado.value_or(false);
    return IconoTavro{h.icono.value_or(destacado ? QStringLiteral("sparkles") : QStringLiteral("time")), std::nullopt,
                      destacado ? 84.0 : 68.0, destacado ? IconoTavro::Tipo::primario : IconoTavro::Tipo::tonal};
}

Maqueta Linea::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const qreal alto = Encabezado{d, 64}.maquetar(m, area.topLeft(), area.width(), e);
    // The timeline stands in the middle of the height under the heading.
    const qreal arriba = area.top() + alto + std::max<qreal>(0, (area.height() - alto - altoArea) / 2);
    const QList<Hito> hitos = d.hitos.value_or(QList<Hito>());
    const qsizetype n = hitos.size();
    const qreal ancho = area.width();
    // An empty list would divide by zero, so the whole width stands in for a column.
    const qreal w = n > 0 ? ancho / qreal(n) : ancho;
    const QRectF pista(area.left(), arriba + medioPista - altoPista / 2, ancho, altoPista);

    Elemento fondo;
    fondo.caja = pista;
    fondo.pintar = [pista, color = t.velo](QPainter& p, double) { capsula(p, pista, color); };
    m.elementos.append(fondo);

    Elemento progreso;
    progreso.caja = pista;
    progreso.reloj = true;
    // At 0.3 + 1.8 = 2.1 the length is pinned to its exact end, so the clock is not needed after
    // that.
    progreso.hasta = esperaProgreso + asientoProgreso;
    // Drawn in once the slide shows; a click then carries it to the new milestone on its own spring.
    const auto ancho0 = [total = anchoProgreso(n, mostrado(), ancho), estatico = e.estatico](double transcurrido) {
        // Nothing is drawn until 0.3, then the spring sets the share, and from 2.1 on it is
        // exactly 1. A static slide starts at the full length.
        const double k = estatico || transcurrido - esperaProgreso >= asientoProgreso
                             ? 1.0
                             : transcurrido <= esperaProgreso ? 0.0
                                                              : avanceResorte(transcurrido - esperaProgreso, respuestaProgreso, 1);
        // The spring's share may pass 1 for a moment; the limits keep the length between zero and
        // one and a half times the target.
        return total * std::clamp(k, 0.0, 1.5);
    };
    const auto dibujar = [pista, color = t.acento](QPainter& p, double largo) {
        QRectF r = pista;
        r.setWidth(std::max(0.0, largo));
        capsula(p, r, color);
    };
    progreso.pintar = [dibujar, ancho0](QPainter& p, double transcurrido) { dibujar(p, ancho0(transcurrido)); };
    // The spring for clicks takes its length from the same function as the plain painting, so both
    // agree on where the line should end.
    progreso.muelle = Muelle{respuestaPaso, 1, ancho0, [dibujar](QPainter& p, double, double largo) { dibujar(p, largo); }};
    m.elementos.append(progreso);

    for (qsizetype i = 0; i < n; ++i) {
        const Hito& h = hitos[i];
        const bool destacado = h.destacado.value_or(false);
        const QPointF origen(area.left() + qreal(i) * w, arriba);

        // The date: one line at the bottom of its frame, shrinking to half when too long.
        const qreal tamano = destacado ? 44 : 34;
        auto fuenteFecha = [&](qreal lado) {
            QFont f = fuenteTema(t.fuenteNumeros, lado, QFont::ExtraBold);
            // The spacing grows with the letter size, so the text's width stays proportional to it
            // and the shrinking below can use a plain ratio.
            f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * lado);
            return f;
        };
        const qreal natural = QFontMetricsF(fuenteFecha(tamano)).horizontalAdvance(h.fecha);
        // A date 400 wide at size 34 in a column of 300 is set at 25.5. One 1000 wide would need
        // 10.2 and stops at half, 17.
        const QFont fecha = fuenteFecha(natural > w && natural > 0 ? std::max(tamano / 2, tamano * w / natural) : tamano);

        const IconoTavro icono = insignia(h);
        qreal y = altoFecha + espacioHito;
        // A badge of 68 is centred in the band of 84, 8 down, so plain and highlighted badges
        // share one middle line.
        const qreal yInsignia = y + (altoInsignia - icono.tamano) / 2;
        y += altoInsignia + espacioHito;
        // With very many milestones the margins could use up the column, so at least 1 is left for
        // the text layout.
        const qreal anchoTexto = std::max<qreal>(1, w - 2 * margenTextos);
        const auto titulo = TextoMaquetado::crear({h.titulo, {}}, fuenteTema(t.fuente, 32, QFont::DemiBold), t.tinta, anchoTexto,
                                                  0, Qt::AlignHCenter);
        const qreal yTitulo = y;
        y += titulo.tamano.height();
        std::optional<TextoMaquetado> texto;
        qreal yTexto = 0;
        if (h.texto) {
            texto = TextoMaquetado::crear({*h.texto, {}}, fuenteTema(t.fuente, 23, QFont::Normal), t.tinta2, anchoTexto, 0,
                                          Qt::AlignHCenter);
            y += 10;
            yTexto = y;
            y += texto->tamano.height();
        }

        Elemento el;
        // By now `y` is the full height of this column, so columns with longer texts get taller
        // boxes from the same top.
        el.caja = QRectF(origen, QSizeF(w, y));
        el.entrada = entrada(i);
        // A revealed milestone enters when its click comes.
        if (revela(d))
            el.paso = i;
        // In here `fecha` is the font and `fechaTexto` the date's words. Everything is copied,
        // because the list of milestones is local to this method.
        el.pintar = [=, fechaTexto = h.fecha, acento = t.acento](QPainter& p, double) {
            p.save();
            p.setFont(fecha);
            p.setPen(acento);
            p.drawText(QRectF(origen, QSizeF(w, altoFecha)), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, fechaTexto);
            p.restore();
            icono.pintar(p, QRectF(origen + QPointF((w - icono.tamano) / 2, yInsignia), QSizeF(icono.tamano, icono.tamano)), e);
            titulo.pintar(p, origen + QPointF(margenTextos, yTitulo), 1, 0);
            if (texto)
                texto->pintar(p, origen + QPointF(margenTextos, yTexto), 1, 0);
        };
        m.elementos.append(el);
    }
    return m;
}

} // namespace Diapositivas
