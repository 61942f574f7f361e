#include "design/EscribirseSolo.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace {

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

double LetrasQueAparecen::avanceLetra(int i, int n, double progreso)
{
    if (n <= 0)
        return 0;
    const double t = std::clamp((progreso - 0.7 * i / n) / 0.3, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

void LetrasQueAparecen::pintar(QPainter& p, const QTextLayout& capa, const QPointF& origen, const QColor& color, double progreso)
{
    const QList<QGlyphRun> corridas = capa.glyphRuns();
    int n = 0;
    for (const QGlyphRun& c : corridas)
        n += int(c.glyphIndexes().size());
    if (n == 0)
        return;
    p.save();
    p.setPen(color);
    int i = 0;
    for (const QGlyphRun& c : corridas) {
        const QList<quint32> glifos = c.glyphIndexes();
        const QList<QPointF> puntos = c.positions();
        for (qsizetype k = 0; k < glifos.size(); ++k, ++i) {
            const double e = avanceLetra(i, n, progreso);
            if (e <= 0)
                continue;
            QGlyphRun uno;
            uno.setRawFont(c.rawFont());
            uno.setGlyphIndexes({glifos.at(k)});
            uno.setPositions({puntos.at(k)});
            p.setOpacity(e);
            p.drawGlyphRun(origen + QPointF(0, (1 - e) * 7), uno);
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
    pol.setHeightForWidth(true);
    setSizePolicy(pol);
    setAccessibleName(texto);
    repintarConTema(this);
}

void EscribirseSolo::showEvent(QShowEvent*)
{
    // Runs even when motion is reduced, unseen: the text is then drawn whole.
    if (progreso_.valor() < 1 && !progreso_.corriendo())
        progreso_.ir(1, duracion(int(texto_.size())), CurvaTiempo::salida(), true, retraso_);
}

QSize EscribirseSolo::sizeHint() const
{
    const QFontMetricsF m(fuente_);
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
