/*
 * Plots a series twice on one scale, raw and smoothed, over a grid with labels. Each paint derives
 * everything again from the raw points: the smoothed values, the top of the scale, its marks and
 * the room their labels need. Two local functions then map index and value to pixels for both the
 * grid and the lines.
 */
#include "design/Curva.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QList<double> suavizarCurva(const QList<double>& x)
{
    const qsizetype n = x.size();
    QList<double> r;
    r.reserve(n);
    // 200 values give a half-window of 5, so up to 11 values are averaged; below 80 values it is
    // 1.
    const qsizetype h = n >= 40 ? n / 40 : 1;
    // Running sums keep it linear in n.
    QList<double> suma(n + 1, 0.0);
    for (qsizetype i = 0; i < n; ++i)
        suma[i + 1] = suma[i] + x[i];
    for (qsizetype i = 0; i < n; ++i) {
        // At the ends the window is cut and the divisor shrinks with it, so the first value of a
        // long series with h = 1 is the mean of two values and is not pulled towards zero.
        const qsizetype a = std::max<qsizetype>(i - h, 0);
        const qsizetype b = std::min<qsizetype>(i + h, n - 1);
        r.append((suma[b + 1] - suma[a]) / double(b - a + 1));
    }
    return r;
}

double calcularTope(const QList<double>& valores)
{
    if (valores.isEmpty())
        return 1.0;
    QList<double> orden = valores;
    std::sort(orden.begin(), orden.end());
    const qsizetype n = orden.size();
    // Of 110 sorted values index 107 is taken, so the two largest cannot stretch the scale.
    const qsizetype k = std::min<qsizetype>(n - 1, qsizetype(double(n) * 0.98));
    const double q = orden.at(k);
    // Keeps the result above zero, since painting divides by it.
    const double piso = orden.last() > 0 ? 0.05 : 1.0;
    return q * 1.1 > piso ? q * 1.1 : piso;
}

QList<double> marcasEje(double tope)
{
    QList<double> r;
    // Written as a negation so that NaN is refused along with zero and negatives; the logarithm
    // below needs a positive number.
    if (!(tope > 0) || !std::isfinite(tope))
        return r;
    // A round step (1, 2, 2.5 or 5 × a power of ten) giving about four marks.
    const double bruto = tope / 4;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    double paso = potencia;
    double mejor = 1e300;
    // For a top of 1.1 the power is 0.1, and the factors give 11, 5.5, 4.4, 2.2 and 1.1 intervals.
    // 4.4 is nearest to 4, so the step is 0.25 and the marks run from 0 to 1. On a tie the smaller
    // step stays.
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double lejos = std::abs(tope / (f * potencia) - 4);
        if (lejos < mejor - 1e-9) {
            mejor = lejos;
            paso = f * potencia;
        }
    }
    // Multiplying avoids adding up rounding errors, and the small tolerance keeps a mark that
    // falls exactly on the top.
    for (int i = 0; i * paso <= tope * 1.0000001 && i < 50; ++i)
        r.append(i * paso);
    return r;
}

Curva::Curva(const QList<double>& puntos, const ColorDinamico& color, qreal letraEje, qreal grosor, QWidget* padre)
    : QWidget(padre)
    , puntos_(puntos)
    , color_(color)
    , letraEje_(letraEje)
    , grosor_(grosor)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

void Curva::setPuntos(const QList<double>& puntos)
{
    if (puntos == puntos_)
        return;
    puntos_ = puntos;
    update();
}

QSize Curva::sizeHint() const
{
    return QSize(400, 200);
}

void Curva::paintEvent(QPaintEvent*)
{
    // One point makes no line, and the horizontal mapping divides by the number of points minus
    // one.
    if (puntos_.size() < 2)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<double> suave = suavizarCurva(puntos_);
    const double tope = calcularTope(puntos_);
    const QList<double> marcas = marcasEje(tope);

    const QFont f = lexend(letraEje_);
    const QFontMetricsF m(f);
    const QLocale l;
    int decimales = 0;
    // The mark at index 1 equals the step. For 0.25 this gives 1 digit, and the check below raises
    // it to 2, because 2.5 is not whole.
    if (marcas.size() > 1)
        decimales = std::clamp(int(std::ceil(-std::log10(marcas.at(1)) + 1e-9)), 0, 6);
    // Step values like 0.25 need one more digit.
    if (marcas.size() > 1 && std::abs(marcas.at(1) * std::pow(10, decimales) - std::round(marcas.at(1) * std::pow(10, decimales))) > 1e-6)
        ++decimales;
    QStringList etiquetas;
    qreal anchoEtiquetas = 0;
    for (double v : marcas) {
        etiquetas << l.toString(v, 'f', decimales);
        anchoEtiquetas = std::max(anchoEtiquetas, m.horizontalAdvance(etiquetas.last()));
    }
    const qreal arriba = m.height() / 2;
    // Half a text height is left free above and below so the outermost labels are not cut. The
    // minimum of 1 keeps the area valid in a tiny widget.
    const QRectF area(anchoEtiquetas + 6, arriba, std::max<qreal>(1, width() - anchoEtiquetas - 6), std::max<qreal>(1, height() - 2 * arriba));
    // Widget coordinates grow downwards, so 0 lies on the bottom edge and the top of the scale on
    // the upper one.
    auto y = [&](double v) { return area.bottom() - v / tope * area.height(); };
    auto x = [&](qsizetype i) { return area.left() + area.width() * double(i) / double(puntos_.size() - 1); };

    p.setFont(f);
    for (int i = 0; i < marcas.size(); ++i) {
        const qreal yy = y(marcas.at(i));
        p.setPen(QPen(tintaPrincipal().actual(0.1), 0.5));
        p.drawLine(QPointF(area.left(), yy), QPointF(area.right(), yy));
        p.setPen(tintaSecundaria().actual());
        p.drawText(QPointF(0, yy + (m.ascent() - m.descent()) / 2), etiquetas.at(i));
    }

    // Set only after the labels, which lie left of this area and would vanish; from here on,
    // values beyond the scale are cut.
    p.setClipRect(area);
    QPainterPath crudo;
    crudo.moveTo(x(0), y(puntos_.at(0)));
    for (qsizetype i = 1; i < puntos_.size(); ++i)
        crudo.lineTo(x(i), y(puntos_.at(i)));
    p.setPen(QPen(color_.actual(0.22), std::max<qreal>(grosor_ / 2.2, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crudo);

    // The smoothed line as a Catmull-Rom curve through its points.
    QPainterPath linea;
    // Indexes past either end repeat the end point, which gives the first and last segments the
    // neighbours they lack.
    auto punto = [&](qsizetype i) {
        i = std::clamp<qsizetype>(i, 0, suave.size() - 1);
        return QPointF(x(i), y(suave.at(i)));
    };
    linea.moveTo(punto(0));
    for (qsizetype i = 0; i + 1 < suave.size(); ++i) {
        const QPointF p0 = punto(i - 1), p1 = punto(i), p2 = punto(i + 1), p3 = punto(i + 2);
        // Each control point lies a sixth of the distance between the neighbours away: with p0 (0,
        // 0), p1 (6, 0) and p2 (12, 6) the first is (8, 1). Adjacent segments share their
        // direction at the joint, so no corner shows.
        linea.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    p.setPen(QPen(color_.actual(), grosor_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(linea);
}
