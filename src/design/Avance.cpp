/*
 * Turns a training's progress record into a ring with a percentage and a count inside, above a row
 * of cells. setDatos stores the new record and sends its fraction to fraccion_, whose change
 * callback schedules repaints; the rest is drawn straight from the stored record. paintEvent and
 * filaCeldas work out the same geometry from medir and altoCeldas, so a layout change has to reach
 * both.
 */
#include "design/Avance.h"

#include "design/Dibujo.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr qreal kIconoCelda = 15;
constexpr qreal kEspacioCelda = 6;
constexpr qreal kLetraCelda = 16;
// Shortest arc drawn, as a fraction of the full turn, so that a ring at 0 still shows a dot of
// colour.
constexpr double kMinimoArco = 0.002;

QFont fuenteCelda()
{
    return lexend(kLetraCelda, QFont::DemiBold);
}

qreal altoCeldas()
{
    // Measured with the full-size font, so the row keeps its height when a value is shrunk to fit
    // its cell.
    return kIconoCelda + kEspacioCelda + QFontMetricsF(fuenteCelda()).height();
}

// The largest font (down to `minimo` of it) at which `texto` fits in `ancho`.
QFont ajustar(QFont f, const QString& texto, qreal ancho, qreal minimo)
{
    const qreal base = f.pointSizeF();
    const qreal w = QFontMetricsF(f).horizontalAdvance(texto);
    if (w > ancho && w > 0) {
        // Text 200 wide scales by 0.8 for a space of 160; for a space of 100 with `minimo` 0.7 the
        // floor wins and it stays about 140 wide. The spacing needs the same factor because an
        // absolute spacing doesn't follow the font size.
        f.setPointSizeF(base * std::max(minimo, ancho / w));
        f.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing() * std::max(minimo, ancho / w));
    }
    return f;
}

} // namespace

double calcularFraccion(const Progreso& p)
{
    if (p.fase == Fase::calibrando) {
        const double hechos = double(p.hechos.value_or(0));
        // A missing total, or one below 2, divides by 1 and gives the raw count: 3 of 8 is 0.375,
        // 3 with no total is 3.
        const double de = p.de && *p.de >= 2 ? double(*p.de) : 1.0;
        return hechos / de;
    }
    if (p.total <= 0)
        return 0;
    return std::min(1.0, double(p.paso) / double(p.total));
}

Avance::Avance(const Progreso& p, bool mal, bool vivo, qreal alto, QWidget* padre)
    : QWidget(padre)
    , p_(p)
    , mal_(mal)
    , vivo_(vivo)
    , alto_(alto)
    , fraccion_(calcularFraccion(p))
{
    fraccion_.alCambiar([this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

void Avance::setDatos(const Progreso& p, bool mal, bool vivo, qreal alto)
{
    p_ = p;
    mal_ = mal;
    vivo_ = vivo;
    alto_ = alto;
    fraccion_.ir(calcularFraccion(p), 0.8, 1.0, !sinMovimientoSistema());
    // Needed even when the fraction stays the same, because the colour, the count or the cells may
    // have changed.
    update();
}

Avance::Medidas Avance::medir(qreal anchoOfrecido, qreal alto)
{
    // A window narrower than the margins gives a ring of nothing, never a negative one.
    const qreal ancho = std::max<qreal>(0, std::min(alto * 0.62, anchoOfrecido - 24));
    // An `alto` of 400 with 300 offered gives a ring 248 wide and 18.6 thick with a gap of 20; the
    // floors of 12 and 14 take over at small sizes.
    return {ancho, std::max<qreal>(ancho * 0.075, 12), std::max<qreal>(alto * 0.05, 14)};
}

QString Avance::textoPorcentaje(double f)
{
    return QString::asprintf("%.2f%%", f * 100);
}

std::optional<QString> Avance::textoCuenta(const Progreso& p)
{
    const QLocale l;
    // Calibration without a total above 1 falls through to the step count.
    if (p.fase == Fase::calibrando && p.de && *p.de > 1)
        return l.toString(p.hechos.value_or(0)) + QStringLiteral(" / ") + l.toString(*p.de);
    if (p.total >= 2)
        return l.toString(p.paso) + QStringLiteral(" / ") + l.toString(p.total);
    return std::nullopt;
}

QList<Avance::Celda> Avance::celdas(const Progreso& p, bool vivo)
{
    QList<Celda> r;
    if (p.segundos)
        r.append({QStringLiteral("time"), formatearLapso(p.segundos), QStringLiteral("Tiempo")});
    if (p.fase == Fase::entrenando && vivo && p.restante)
        r.append({QStringLiteral("hourglass"), formatearLapso(p.restante), QStringLiteral("Falta")});
    // An unknown number of epochs repeats the current one, so epoch 3 reads 3/3.
    if (p.epoca)
        r.append({QStringLiteral("repeat"), QStringLiteral("%1/%2").arg(*p.epoca).arg(p.epocas.value_or(*p.epoca)),
                  QStringLiteral("Época")});
    return r;
}

QSize Avance::sizeHint() const
{
    return QSize(400, qCeil(alto_));
}

QRectF Avance::filaCeldas() const
{
    const Medidas m = medir(width(), alto_);
    const qreal total = m.ancho + m.espacio + altoCeldas();
    // Ring, gap and row are centred as one block with the same sums as in paintEvent; otherwise
    // tooltips would miss the drawn cells.
    const qreal y0 = (height() - total) / 2;
    return QRectF(0, y0 + m.ancho + m.espacio, width(), altoCeldas());
}

bool Avance::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        const QList<Celda> cs = celdas(p_, vivo_);
        const QRectF fila = filaCeldas();
        if (!cs.isEmpty() && fila.contains(ayuda->pos())) {
            // With three cells in a width of 300, x 250 gives 250 / 100, cell 2. The clamp covers
            // the right edge, which contains() accepts and which would give 3.
            const int k = std::clamp(int(ayuda->pos().x() / (fila.width() / cs.size())), 0, int(cs.size()) - 1);
            QToolTip::showText(ayuda->globalPos(), cs.at(k).ayuda, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(e);
}

void Avance::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Medidas m = medir(width(), alto_);
    const qreal total = m.ancho + m.espacio + altoCeldas();
    const qreal y0 = (height() - total) / 2;
    // The stroke is centred on this outline, so half its thickness falls outside the rectangle.
    const QRectF anillo(width() / 2.0 - m.ancho / 2, y0, m.ancho, m.ancho);
    const double f = fraccion_.valor();
    const double g = std::max(f, kMinimoArco);

    if (m.ancho > 0) {
        p.setPen(QPen(tintaPrincipal().actual(0.1), m.grosor));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(anillo);

        const QColor fuerte = (mal_ ? rojoSistema() : azulMarca()).actual();
        const QColor suave = conOpacidad(fuerte, mal_ ? 0.7 : 0.5);
        // Clockwise from twelve o'clock; Qt's conical gradient runs the other way.
        QConicalGradient gr(anillo.center(), 90);
        const double tramo = std::min(1.0, g);
        // A quarter done covers gradient positions 1 down to 0.75, from `suave` at the top to
        // `fuerte` at the moving end. Below 0.75 it stays `fuerte`, which colours the round cap
        // beyond that end.
        gr.setColorAt(0, fuerte);
        gr.setColorAt(std::max(0.0, 1 - tramo), fuerte);
        gr.setColorAt(1, suave);
        QPen pen(QBrush(gr), m.grosor);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Angles are in sixteenths of a degree and a negative span runs clockwise: 0.25 gives
        // -1440.
        p.drawArc(anillo, 90 * 16, -int(std::round(std::min(1.0, g) * 360 * 16)));

        const qreal letra = m.ancho * 0.15;
        const QString porcentaje = textoPorcentaje(f);
        const qreal interior = std::max<qreal>(1, m.ancho - 2 * m.grosor);
        const QFont fp = ajustar(conTracking(lexendZetta(letra, QFont::Bold), -0.08 * letra), porcentaje, interior, 0.6);
        const QFontMetricsF mp(fp);
        const std::optional<QString> cuenta = textoCuenta(p_);
        const QFont fc = lexend(std::max<qreal>(m.ancho * 0.055, 11));
        const QFontMetricsF mc(fc);
        // Percentage and count are centred as one block; without a count the percentage sits alone
        // in the middle.
        const qreal alto = mp.height() + (cuenta ? 4 + mc.height() : 0);
        qreal y = anillo.center().y() - alto / 2;
        dibujarTexto(p, QPointF(anillo.center().x() - mp.horizontalAdvance(porcentaje) / 2, y + mp.ascent()), porcentaje, fp,
                     tintaPrincipal().actual());
        if (cuenta) {
            y += mp.height() + 4;
            dibujarTexto(p, QPointF(anillo.center().x() - mc.horizontalAdvance(*cuenta) / 2, y + mc.ascent()), *cuenta, fc,
                         tintaSecundaria().actual());
        }
    }

    const QList<Celda> cs = celdas(p_, vivo_);
    // Leaves before the division by the number of cells.
    if (cs.isEmpty())
        return;
    const QRectF fila = filaCeldas();
    const qreal ancho = fila.width() / cs.size();
    for (int k = 0; k < cs.size(); ++k) {
        const QRectF c(fila.left() + k * ancho, fila.top(), ancho, fila.height());
        pintarIon(p, cs.at(k).icono, QRectF(c.center().x() - kIconoCelda / 2, c.top(), kIconoCelda, kIconoCelda),
                  tintaTerciaria().actual());
        const QFont fv = ajustar(fuenteCelda(), cs.at(k).valor, ancho, 0.7);
        const QFontMetricsF mv(fv);
        dibujarTexto(p, QPointF(c.center().x() - mv.horizontalAdvance(cs.at(k).valor) / 2, c.top() + kIconoCelda + kEspacioCelda + mv.ascent()),
                     cs.at(k).valor, fv, tintaPrincipal().actual());
    }
}
