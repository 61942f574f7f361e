/*
 * Draws laid-out text glyph by glyph, each at its own stage of appearing, and wraps that in a
 * widget that plays it once when shown. A single progress from 0 to 1 drives everything: the
 * widget animates it, each change asks for a repaint, and the painter derives every glyph's
 * opacity, offset and blur from it. Nothing is kept between frames, so the layout is rebuilt for
 * each paint and for each height query.
 */
#include "design/EscribirseSolo.h"

#include "design/Desenfoque.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <cmath>

namespace {

// Stacks word-wrapped lines from y = 0. Measuring and painting both use it, so the height reported
// for a width matches the lines drawn at that width.
void maquetar(QTextLayout& capa, qreal ancho)
{
    QTextOption op;
    op.setWrapMode(QTextOption::WordWrap);
    capa.setTextOption(op);
    capa.beginLayout();
    qreal y = 0;
    for (QTextLine l = capa.createLine(); l.isValid(); l = capa.createLine()) {
        l.setLineWidth(std::max<qreal>(1, ancho));
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    capa.endLayout();
}

} // namespace

// Each glyph takes 30 % of the progress, and the starts are spread over the first 70 %, so even
// the last one is complete at 1. Glyph 5 of 10 starts at 0.35; at progress 0.5 it is halfway, and
// the cubic ease-out makes that 1 − 0.5³ = 0.875.
double LetrasQueAparecen::avanceLetra(int i, int n, double progreso)
{
    if (n <= 0)
        return 0;
    const double t = std::clamp((progreso - 0.7 * i / n) / 0.3, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

void LetrasQueAparecen::pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QColor& color, double progreso)
{
    pintar(p, capa, origen, {Tramo{0, int(capa.text().size()), color}}, progreso, Forma{});
}

namespace {

// One glyph blurred: drawn into a small layer at half the device resolution, then blurred there.
void pintarGlifoBorroso(QPainter& p, const QGlyphRun& uno, const QPointF& donde, const QColor& color, qreal radio)
{
    // The root of the determinant is the transform's mean scale; the floor keeps a collapsed
    // transform from giving a zero scale.
    const qreal escala = std::max<qreal>(1e-3, std::sqrt(std::abs(p.worldTransform().determinant())));
    const qreal k = escala * 0.5;
    // The margin leaves the blur room to fade out before the layer's edge.
    const QRectF caja = uno.boundingRect().translated(donde).adjusted(-radio * 1.5, -radio * 1.5, radio * 1.5, radio * 1.5);
    const QSize lado(std::max(1, qCeil(caja.width() * k)), std::max(1, qCeil(caja.height() * k)));
    if (lado.width() * lado.height() > 4'000'000)
        return;
    QImage capa(lado, QImage::Format_ARGB32_Premultiplied);
    capa.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur works on the image's pixels.
        QPainter q(&capa);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.scale(k, k);
        q.translate(-caja.topLeft());
        q.setPen(color);
        q.drawGlyphRun(donde, uno);
    }
    // The layer has k pixels per painter unit, so the radius is scaled to match.
    desenfocar(capa, radio * k);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(caja, capa);
    p.restore();
}

} // namespace

void LetrasQueAparecen::pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QList<Tramo>& tramos,
                               double progreso, const Forma& forma)
{
    // A first pass collects the runs and counts the glyphs, because the timing needs the total
    // over all stretches before the first one is drawn.
    QList<std::pair<QList<QGlyphRun>, QColor>> partes;
    int n = 0;
    for (const Tramo& t : tramos) {
        if (t.largo <= 0)
            continue;
        QList<QGlyphRun> corridas = capa.glyphRuns(t.desde, t.largo);
        for (const QGlyphRun& c : corridas)
            n += int(c.glyphIndexes().size());
        partes.append({std::move(corridas), t.color});
    }
    if (n == 0)
        return;
    p.save();
    const qreal opacidad = p.opacity();
    int i = 0;
    for (const auto& [corridas, color] : partes) {
        p.setPen(color);
        for (const QGlyphRun& c : corridas) {
            const QList<quint32> glifos = c.glyphIndexes();
            const QList<QPointF> puntos = c.positions();
            // The index i runs on across runs and stretches, so a change of colour does not
            // restart the sequence.
            for (qsizetype k = 0; k < glifos.size(); ++k, ++i) {
                const double e = forma.avance(i, n, progreso);
                if (e <= 0)
                    continue;
                QGlyphRun uno;
                uno.setRawFont(c.rawFont());
                uno.setGlyphIndexes({glifos.at(k)});
                uno.setPositions({puntos.at(k)});
                // Multiplies the caller's opacity instead of replacing it. The cap covers an
                // `avance` that overshoots 1, which then only carries the glyph above its place.
                p.setOpacity(opacidad * std::min(1.0, e));
                const QPointF donde = origen + QPointF(0, (1 - e) * forma.alto);
                const qreal radio = (1 - e) * forma.alto * forma.desenfoque;
                // Under three quarters of a pixel the glyph is drawn sharp, which spares the layer
                // and its blur.
                if (radio * std::sqrt(std::abs(p.worldTransform().determinant())) > 0.75)
                    pintarGlifoBorroso(p, uno, donde, color, radio);
                else
                    p.drawGlyphRun(donde, uno);
            }
        }
    }
    p.restore();
}

EscribirseSolo::EscribirseSolo(const QString& texto, const QFont& fuente, const ColorDinamico& color, double retraso,
                               QWidget* padre)
    : QWidget(padre)
    , texto_(texto)
    , fuente_(fuente)
    , color_(color)
    , retraso_(retraso)
    , progreso_(0)
{
    progreso_.alCambiar([this] { update(); });
    QSizePolicy pol(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and wrapped text would get the
    // height of one line.
    pol.setHeightForWidth(true);
    setSizePolicy(pol);
    setAccessibleName(texto);
    repintarConTema(this);
}

// Showing the widget again neither restarts a running animation nor replays a finished one.
void EscribirseSolo::showEvent(QShowEvent*)
{
    // Runs even when motion is reduced, unseen: the text is then drawn whole.
    if (progreso_.valor() < 1 && !progreso_.corriendo())
        progreso_.ir(1, duracion(int(texto_.size())), CurvaTiempo::salida(), true, retraso_);
}

QSize EscribirseSolo::sizeHint() const
{
    const QFontMetricsF m(fuente_);
    // The extra 7 equals the default rise in Forma: glyphs start that far below their place and
    // need the room.
    return QSizeF(m.horizontalAdvance(texto_) + 1, m.height() + 7).toSize();
}

int EscribirseSolo::heightForWidth(int ancho) const
{
    QTextLayout capa(texto_, fuente_);
    maquetar(capa, ancho);
    return qCeil(capa.boundingRect().height()) + 7;
}

void EscribirseSolo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    QTextLayout capa(texto_, fuente_);
    maquetar(capa, width());
    LetrasQueAparecen::pintar(p, capa, QPointF(0, 0), color_.actual(), quieto() ? 1.0 : progreso_.valor());
}
