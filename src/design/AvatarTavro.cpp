/*
 * Draws a round badge with a figure and two eyes, building the shapes as paths on one 760-unit
 * canvas. pintarAvatar maps the id to an index, takes the outlines from trazoDeForma and
 * trazoDeOjos, and has enLienzo fit both to the same frame, which keeps the eyes in place on the
 * figure. Outlines held as text pass through leerTrazo, which gathers numbers and hands them to
 * aplicarComando when a letter ends the group. The widget keeps an id and a size and leaves the
 * drawing to pintarAvatar.
 */
#include "design/AvatarTavro.h"

#include "design/ColorDinamico.h"
#include "design/Tokens.h"

#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

namespace {

const QString kTrazoA = QStringLiteral(
    "M318.37 27.63C352.41-6.41 407.59-6.41 441.63 27.63L732.37 318.37C766.41 352.41 766.41 407.59 732.37 441.63"
    "L441.63 732.37C407.59 766.41 352.41 766.41 318.37 732.37L27.63 441.63C-6.41 407.59-6.41 352.41 27.63 318.37"
    "L318.37 27.63Z");
const QString kTrazoB = QStringLiteral(
    "M710 214C737.61 214 760.34 236.48 756.72 263.86C745.82 346.24 708.11 423.29 648.7 482.7C577.44 553.96 480.78 594 "
    "380 594C279.22 594 182.56 553.96 111.3 482.7C51.89 423.29 14.19 346.24 3.28 263.86C-.34 236.48 22.39 214 50 214H710Z");
// A wide mask: flat top, bulging sides, two lower lobes and a rounded chin; symmetric about x 380.
const QString kTrazoC = QStringLiteral(
    "M480.83 565.75C496 562 514 584.08 532.69 584.08C640 584.08 782.19 520 756.24 390.18C730 260 650 126 529.89 126"
    "H230.11C110 126 30 260 3.77 390.18C-22.19 520 120 584.08 227.31 584.08C246 584.08 264 562 279.18 565.75"
    "C294 569 305 583 316.38 596.8C330 612 350 634.98 380 634.98C410 634.98 430 612 443.62 596.8"
    "C455 583 466 569 480.83 565.75Z");

// Box corners of a figure's two eyes. A row of kOjos is found by the figure's index, so the rows
// must keep the order of trazoDeForma's cases.
struct Ojos {
    double ix, iy, dx, dy;
};
constexpr Ojos kOjos[] = {
    {168, 295, 422, 294}, {168, 286, 422, 285}, {190, 295, 400.4, 294},
    {151, 295, 439.4, 294}, {151, 271, 439.4, 270}, {151, 234, 439.4, 233},
};

// The eye's points as offsets from its box's corner: M, then eight curves of three points.
constexpr double kOjo[][2] = {
    {166.6, 60.1},
    {159.9, 74.9}, {145, 85.2}, {127.8, 85.2},
    {104.2, 85.2}, {85.2, 66.1}, {85.2, 42.6},
    {85.2, 25.3}, {95.5, 10.4}, {110.3, 3.8},
    {102.3, 1.3}, {93.9, 0}, {85.2, 0},
    {38.1, 0}, {0, 38.1}, {0, 85.2},
    {0, 132.2}, {38.1, 170.3}, {85.2, 170.3},
    {132.2, 170.3}, {170.3, 132.2}, {170.3, 85.2},
    {170.3, 76.4}, {169, 68}, {166.6, 60.1},
};

const ColorDinamico& colorOjos()
{
    static const ColorDinamico c = crearColorDinamico(0x445ED9, 0xF8F8F8);
    return c;
}

// C-locale decimal number, nothing around it.
std::optional<double> numero(const QString& token)
{
    // The pattern shuts out words such as inf and nan, and \z, unlike $, refuses a trailing line
    // break. 12., .5 and -3e2 pass.
    static const QRegularExpression forma(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\z"));
    if (token.isEmpty() || !forma.match(token).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(token, &ok);
    // Reached by well-formed numbers too large for a double, such as 1e999.
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

int indiceForma(const std::optional<QString>& id)
{
    if (!id)
        return 0;
    for (int i = 0; i < 6; ++i)
        if (*id == QStringLiteral("forma-%1").arg(i + 1))
            return i;
    return 0;
}

QPainterPath trazoDeForma(int indice)
{
    QPainterPath c;
    switch (indice) {
    case 1:
        return leerTrazo(kTrazoB);
    case 2:
        // Leaves 146 units on either side, so the shape is centred on x 380.
        c.addRoundedRect(QRectF(146, 0, 468, 760), 130, 130);
        return c;
    case 3:
        c.addEllipse(QRectF(0, 0, 760, 760));
        return c;
    case 4:
        return leerTrazo(kTrazoC);
    case 5:
        c.addRoundedRect(QRectF(0, 0, 760, 760), 200, 200);
        return c;
    default:
        return leerTrazo(kTrazoA);
    }
}

// Uses up the numbers in groups until too few remain; each branch that continues takes at least
// one, so the loop ends. The list isn't emptied here, so the caller must clear it before gathering
// the next group.
void aplicarComando(QList<double>& numeros, QChar& pendiente, QPointF& actual, QPainterPath& camino)
{
    qsizetype i = 0;
    auto quedan = [&](int k) { return numeros.size() - i >= k; };
    while (true) {
        const char16_t c = pendiente.unicode();
        if (c == u'M' && quedan(2)) {
            actual = QPointF(numeros[i], numeros[i + 1]);
            camino.moveTo(actual);
            i += 2;
            pendiente = u'L'; // further pairs draw lines
        } else if (c == u'L' && quedan(2)) {
            actual = QPointF(numeros[i], numeros[i + 1]);
            camino.lineTo(actual);
            i += 2;
        } else if (c == u'H' && quedan(1)) {
            // H and V replace one coordinate and keep the other from the previous point, which is
            // why `actual` is carried between calls.
            actual.setX(numeros[i]);
            camino.lineTo(actual);
            i += 1;
        } else if (c == u'V' && quedan(1)) {
            actual.setY(numeros[i]);
            camino.lineTo(actual);
            i += 1;
        } else if (c == u'C' && quedan(6)) {
            const QPointF c1(numeros[i], numeros[i + 1]), c2(numeros[i + 2], numeros[i + 3]);
            actual = QPointF(numeros[i + 4], numeros[i + 5]);
            camino.cubicTo(c1, c2, actual);
            i += 6;
        } else {
            break; // another command, or an incomplete group: the rest is dropped
        }
    }
}

QPainterPath leerTrazo(const QString& texto)
{
    QPainterPath camino;
    QChar pendiente = u'M';
    QList<double> numeros;
    QPointF actual(0, 0);
    QString token;
    auto terminar = [&] {
        if (const auto v = numero(token))
            numeros.append(*v);
        token.clear();
    };
    for (const QChar ch : texto) {
        // A lower-case e belongs to an exponent, so it doesn't end the number.
        if (ch.isLetter() && ch != u'e') {
            terminar();
            // The numbers gathered so far belong to the previous command and must be applied
            // before `pendiente` changes. In M1 2L3 4Z the pair 1 2 is used when L arrives, and 3
            // 4 when Z does.
            aplicarComando(numeros, pendiente, actual, camino);
            numeros.clear();
            if (ch == u'Z' || ch == u'z')
                camino.closeSubpath();
            else
                pendiente = ch;
        } else if (ch == u'-') {
            // A minus also separates numbers: 10-5 reads as 10 and -5, while 1e-5 stays whole.
            if (!token.isEmpty() && !token.endsWith(u'e')) {
                terminar();
                token = QStringLiteral("-");
            } else {
                token += ch;
            }
        } else if (ch == u'.') {
            // A second dot starts a new number: 1.5.25 reads as 1.5 and .25.
            if (token.contains(u'.')) {
                terminar();
                token = QStringLiteral(".");
            } else {
                token += ch;
            }
        } else if (ch == u' ' || ch == u',') {
            terminar();
        } else {
            // Tabs and line breaks also land here; they join the token, and numero then rejects
            // it.
            token += ch;
        }
    }
    // The text may end without a letter, which leaves a last number and group to apply.
    terminar();
    aplicarComando(numeros, pendiente, actual, camino);
    return camino;
}

QString trazoDeOjo(double x, double y)
{
    auto par = [&](int k) { return QString::asprintf("%.2f %.2f", x + kOjo[k][0], y + kOjo[k][1]); };
    QString r = QStringLiteral("M") + par(0);
    // Curve s takes points 1 + 3s to 3 + 3s. The last one uses 22 to 24, and point 24 repeats
    // point 0, so the outline meets its start.
    for (int s = 0; s < 8; ++s)
        r += QStringLiteral("C") + par(1 + 3 * s) + u' ' + par(2 + 3 * s) + u' ' + par(3 + 3 * s);
    return r + QStringLiteral("Z");
}

QPainterPath trazoDeOjos(int indice)
{
    const Ojos& o = kOjos[std::clamp(indice, 0, 5)];
    QPainterPath ojos = leerTrazo(trazoDeOjo(o.ix, o.iy));
    ojos.addPath(leerTrazo(trazoDeOjo(o.dx, o.dy)));
    return ojos;
}

QPainterPath enLienzo(const QPainterPath& trazo, const QRectF& r)
{
    const qreal lado = std::min(r.width(), r.height());
    const qreal s = lado / 760;
    QTransform t;
    // Points are scaled first and moved second, though the calls read the other way round. A 100
    // by 200 rect at the origin gives a side of 100 with its corner at (0, 50), so canvas point
    // (380, 380) lands on (50, 100).
    t.translate(r.center().x() - lado / 2, r.center().y() - lado / 2);
    t.scale(s, s);
    return t.map(trazo);
}

AvatarTavro::AvatarTavro(std::optional<QString> id, qreal tamano, QWidget* padre)
    : QWidget(padre)
    , id_(std::move(id))
    , tamano_(tamano)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repintarConTema(this);
}

void AvatarTavro::setId(std::optional<QString> id)
{
    if (id == id_)
        return;
    id_ = std::move(id);
    update();
}

QSize AvatarTavro::sizeHint() const
{
    return QSizeF(tamano_, tamano_).toSize();
}

void AvatarTavro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pintarAvatar(p, id_, QRectF((width() - tamano_) / 2, (height() - tamano_) / 2, tamano_, tamano_));
}

void pintarAvatar(QPainter& p, const std::optional<QString>& id, const QRectF& cuadro)
{
    const int indice = indiceForma(id);
    const qreal t = std::min(cuadro.width(), cuadro.height());
    const qreal g = AvatarTavro::grosor(t);
    const QPointF o(cuadro.center().x() - t / 2, cuadro.center().y() - t / 2);
    // Pen and brush are given back to the caller as they were; antialiasing is up to the caller.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(baseAzul().actual());
    p.drawEllipse(QRectF(o, QSizeF(t, t)));
    p.setBrush(azulMarca().actual());
    // For t 100, g is 7: this disc is 86 wide and 79 tall, leaving a rim of 7 above and 14 below.
    p.drawEllipse(QRectF(o.x() + g, o.y() + g, t - 2 * g, t - 3 * g));
    const qreal lado = 0.62 * t;
    // Centres the frame on the inner disc, not on the whole badge: for t 100 both centres lie at y
    // 46.5.
    const QRectF marco(o.x() + (t - lado) / 2, o.y() + (t - g) / 2 - lado / 2, lado, lado);
    QPainterPath figura = enLienzo(trazoDeForma(indice), marco);
    figura.setFillRule(Qt::OddEvenFill);
    p.fillPath(figura, sobreAzul().actual());
    QPainterPath ojos = enLienzo(trazoDeOjos(indice), marco);
    ojos.setFillRule(Qt::WindingFill);
    p.fillPath(ojos, colorOjos().actual());
    p.restore();
}
