#include "video/editor/BarraMusica.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/editor/EstiloLinea.h"
#include "video/requests/EdicionVideo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double radio = 7;
constexpr int kFilasBanda = 16;
constexpr double ladoIcono = 11;
constexpr double altoEtiqueta = 18;
constexpr double grosorSonido = 1.2;

} // namespace

QRectF BarraMusica::rect() const
{
    const Musica& s = mostrada();
    const double corrimiento = (s.inicio - m.inicio) / total * ancho;
    return {x + corrimiento, y, std::max(s.duracion / total * ancho, EstiloLinea::largoMinimoBarra), alto};
}

QRectF BarraMusica::asaInicio() const
{
    const QRectF r = rect();
    return {r.left(), r.top(), EstiloLinea::anchoAsaBarra, r.height()};
}

QRectF BarraMusica::asaFin() const
{
    const QRectF r = rect();
    return {r.right() - EstiloLinea::anchoAsaBarra, r.top(), EstiloLinea::anchoAsaBarra, r.height()};
}

QString BarraMusica::ayuda() const
{
    const Musica& s = mostrada();
    return s.obtenerNombre() + QStringLiteral(" · ") + formatearMinutosSegundos(s.inicio) + QStringLiteral("–")
         + formatearMinutosSegundos(s.inicio + s.duracion);
}

Musica BarraMusica::mover(const Musica& m, double d, double total)
{
    Musica copia = m;
    copia.inicio = std::max(0.0, std::min(m.inicio + d, total - minimo));
    return copia;
}

Musica BarraMusica::estirarInicio(const Musica& m, double d)
{
    // A song already shorter than the minimum makes these limits cross: the lower one wins, so
    // the bar never starts before the timeline or the file.
    const double bajo = -std::min(m.desde, m.inicio);
    const double alto = m.duracion - minimo;
    const double c = std::max(bajo, std::min(d, alto));
    Musica copia = m;
    copia.inicio += c;
    copia.desde += c;
    copia.duracion -= c;
    return copia;
}

Musica BarraMusica::estirarFin(const Musica& m, double d, double total)
{
    Musica copia = m;
    copia.duracion = std::max(std::min({m.duracion + d, total - m.inicio, m.largoCancion - m.desde}), minimo);
    return copia;
}

double BarraMusica::calcularMitad(double decibelios, const Musica& m, double l, double c)
{
    const double nivel = std::max(0.0, (decibelios + 60) / 60);
    double mitad = nivel * std::min(m.volumen / 0.6, 1.5) * c * 0.9;
    if (l < m.entrada)
        mitad *= l / std::max(0.01, m.entrada);
    if (m.salida > m.duracion - l)
        mitad *= (m.duracion - l) / std::max(0.01, m.salida);
    return std::max(mitad, 0.5);
}

QList<QRectF> BarraMusica::medirSonido(const Musica& m, double w, double h, double desde, double hasta)
{
    QList<QRectF> lineas;
    if (w <= 0 || m.niveles.isEmpty())
        return lineas;
    const double c = h / 2;
    const qsizetype ultimo = m.niveles.size() - 1;
    const double primera = std::max(0.0, std::floor(desde / 2) * 2);
    const double ultima = std::min(w, hasta + 2);
    for (double x = primera; x < ultima; x += 2) {
        const double l = x / std::max(1.0, w) * m.duracion;
        const qsizetype i = std::clamp<qsizetype>(qsizetype(std::floor((m.desde + l) * 10)), 0, ultimo);
        const double mitad = calcularMitad(m.niveles[i], m, l, c);
        lineas.append(QRectF(x - grosorSonido / 2, c - mitad, grosorSonido, 2 * mitad));
    }
    return lineas;
}

void BarraMusica::pintar(QPainter& pintor, bool elegida, const QRectF& visible) const
{
    const QRectF caja = rect();
    const Musica& s = mostrada();
    pintor.save();
    // Zoomed in, a bar runs far past the screen: only its part in sight (and a margin that keeps
    // its far corners out of sight) is shaped and filled.
    const QRectF vista = caja.intersected(visible.adjusted(-2 * radio, -2 * radio, 2 * radio, 2 * radio));
    QPainterPath forma;
    forma.addRoundedRect(vista, radio, radio);
    // In bands: Qt hands a fill of more than about 96 spans to its thread pool, and an
    // antialiased bar makes three a row.
    const QColor fondo = verdeExito().actual(elegida ? 0.95 : 0.70);
    enBandas(pintor, vista, kFilasBanda, [&](const QRectF&) { pintor.fillPath(forma, fondo); });
    pintor.setClipPath(forma, Qt::IntersectClip);

    // One plain rectangle per line, as on the clips: cheap fills that stay on this thread.
    const QList<QRectF> lineas = medirSonido(s, caja.width(), caja.height(), visible.left() - caja.left(),
                                             visible.right() - caja.left());
    if (!lineas.isEmpty()) {
        pintor.save();
        pintor.setRenderHint(QPainter::Antialiasing, false);
        pintor.translate(caja.topLeft());
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor::fromRgbF(1, 1, 1, 0.85));
        pintor.drawRects(lineas.constData(), int(lineas.size()));
        pintor.restore();
    }

    // The name on a dark capsule, 4 points in from the leading edge.
    const QFont letra = lexend(10, QFont::DemiBold);
    const QString nombre = s.obtenerNombre();
    const double anchoNombre = QFontMetricsF(letra).horizontalAdvance(nombre);
    const QRectF etiqueta(caja.left() + 4, caja.center().y() - altoEtiqueta / 2, 6 + ladoIcono + 4 + anchoNombre + 6,
                          altoEtiqueta);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor::fromRgbF(0, 0, 0, 0.45));
    enBandas(pintor, etiqueta, kFilasBanda,
             [&](const QRectF&) { pintor.drawRoundedRect(etiqueta, altoEtiqueta / 2, altoEtiqueta / 2); });
    const QColor blanco(Qt::white);
    pintarIon(pintor, QStringLiteral("musical-notes"),
              QRectF(etiqueta.left() + 6, etiqueta.center().y() - ladoIcono / 2, ladoIcono, ladoIcono), blanco);
    pintor.setFont(letra);
    pintor.setPen(blanco);
    pintor.drawText(QRectF(etiqueta.left() + 6 + ladoIcono + 4, etiqueta.top(), anchoNombre + 1, altoEtiqueta),
                    Qt::AlignVCenter | Qt::AlignLeft, nombre);
    pintor.restore();

    if (elegida) {
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(EstiloLinea::amarillo().actual(), 2.5));
        enBandas(pintor, vista, kFilasBanda / 2, [&](const QRectF&) {
            pintor.drawRoundedRect(vista.adjusted(1.25, 1.25, -1.25, -1.25), radio - 1.25, radio - 1.25);
        });
    }
}
