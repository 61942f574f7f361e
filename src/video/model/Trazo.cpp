/*
 * Turns a stroke's points into a painter path and names, hashes and stores the stroke. Points are
 * kept as fractions of the frame, so `construirRuta` scales them to the given width and height and
 * one stroke fits any output size. The figures use just the first and last points, while the
 * freehand brushes follow them all.
 */
#include "video/model/Trazo.h"

#include "video/model/Json.h"

#include <cmath>

QString obtenerNombre(Trazo::Pincel pincel)
{
    using P = Trazo::Pincel;
    switch (pincel) {
    case P::lapiz: return QStringLiteral("Lápiz");
    case P::marcador: return QStringLiteral("Marcador");
    case P::linea: return QStringLiteral("Línea");
    case P::flecha: return QStringLiteral("Flecha");
    case P::rectangulo: return QStringLiteral("Rectángulo");
    case P::elipse: return QStringLiteral("Círculo");
    case P::difuminar: return QStringLiteral("Difuminar zona");
    case P::borrador: return QStringLiteral("Borrador");
    }
    return {};
}

// These are the brushes whose path depends on the two end points alone; `construirRuta` ignores
// the points between for them.
bool esFigura(Trazo::Pincel pincel)
{
    using P = Trazo::Pincel;
    return pincel == P::linea || pincel == P::flecha || pincel == P::rectangulo || pincel == P::elipse
        || pincel == P::difuminar;
}

QPainterPath Trazo::construirRuta(double ancho, double alto) const
{
    QPainterPath ruta;
    if (puntos.isEmpty())
        return ruta;
    QList<QPointF> p;
    p.reserve(puntos.size());
    for (const Punto& punto : puntos)
        p.append(QPointF(punto.x * ancho, punto.y * alto));
    const QPointF inicio = p.first();
    const QPointF fin = p.last();
    // Sorting the corners keeps the size from going negative whichever way the drag went: from
    // (80, 60) to (20, 10) the box starts at (20, 10) and measures 60 by 50.
    const QRectF caja(QPointF(std::min(inicio.x(), fin.x()), std::min(inicio.y(), fin.y())),
                      QSizeF(std::fabs(fin.x() - inicio.x()), std::fabs(fin.y() - inicio.y())));

    switch (pincel) {
    case Pincel::linea:
        ruta.moveTo(inicio);
        ruta.lineTo(fin);
        break;
    case Pincel::flecha: {
        ruta.moveTo(inicio);
        ruta.lineTo(fin);
        // Barbs point back from the tip at 0.82 pi either side of the shaft.
        const double angulo = std::atan2(fin.y() - inicio.y(), fin.x() - inicio.x());
        // The barbs grow with the thickness and the shorter side: 1920 by 1080 with `grosor` 0.01
        // gives 43.2, and 0.002 would give 8.64, so the minimum of 12 applies.
        const double largo = std::max(12.0, std::min(ancho, alto) * grosor * 4);
        constexpr double abertura = 2.57610597594363;
        for (const double a : {angulo + abertura, angulo - abertura}) {
            // Each barb restarts at the tip, or the second would be joined to the end of the
            // first.
            ruta.moveTo(fin);
            ruta.lineTo(fin + largo * QPointF(std::cos(a), std::sin(a)));
        }
        break;
    }
    case Pincel::rectangulo:
    case Pincel::difuminar:
        // Drawn by hand: an empty rectangle still marks its point.
        ruta.moveTo(caja.topLeft());
        ruta.lineTo(caja.topRight());
        ruta.lineTo(caja.bottomRight());
        ruta.lineTo(caja.bottomLeft());
        ruta.closeSubpath();
        break;
    case Pincel::elipse:
        ruta.addEllipse(caja);
        break;
    case Pincel::lapiz:
    case Pincel::marcador:
    case Pincel::borrador:
        ruta.moveTo(inicio);
        if (p.size() == 1) {
            // A path with no length has nothing to stroke, so a single tap gets a segment of 0.1
            // to show as a dot.
            ruta.lineTo(inicio.x() + 0.1, inicio.y());
        } else {
            // Each recorded point is a control point and the curve passes through the midpoints,
            // where neighbouring pieces share a tangent, so the line has no corners.
            for (qsizetype i = 1; i < p.size(); ++i)
                ruta.quadTo(p[i - 1], (p[i - 1] + p[i]) / 2);
        }
        // The curves stop halfway between the last two points: with x at 0, 10 and 20 they end at
        // 15, and this line covers the rest up to 20.
        ruta.lineTo(fin);
        break;
    }
    return ruta;
}

QJsonObject Trazo::Punto::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

Trazo::Punto Trazo::Punto::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("puntos"));
    return {Json::numero(o, QStringLiteral("x")), Json::numero(o, QStringLiteral("y"))};
}

QJsonObject Trazo::toJson() const
{
    return {
        {QStringLiteral("pincel"), valorCrudo(pincel)},
        {QStringLiteral("puntos"), Json::escribirLista(puntos)},
        {QStringLiteral("color"), color.toJson()},
        {QStringLiteral("grosor"), grosor},
    };
}

Trazo Trazo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("trazo"));
    Trazo t;
    t.pincel = Json::caso<Pincel>(o, QStringLiteral("pincel"));
    // One malformed point throws and fails the whole stroke; an empty list is accepted and later
    // gives an empty path.
    t.puntos = Json::lista<Punto>(o, QStringLiteral("puntos"));
    t.color = ColorRGB::fromJson(Json::requerido(o, QStringLiteral("color")));
    t.grosor = Json::numero(o, QStringLiteral("grosor"));
    return t;
}

size_t qHash(const Trazo::Punto& p, size_t semilla) noexcept
{
    return qHashMulti(semilla, p.x, p.y);
}

size_t qHash(const Trazo& t, size_t semilla) noexcept
{
    const size_t h = qHashMulti(semilla, int(t.pincel));
    // The points are chained in order with `h` as the seed, so the brush, the sequence, the colour
    // and the thickness all take part.
    return qHashMulti(qHashRange(t.puntos.begin(), t.puntos.end(), h), t.color, t.grosor);
}
