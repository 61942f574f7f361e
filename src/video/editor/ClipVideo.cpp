#include "video/editor/ClipVideo.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/editor/EstiloLinea.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double radio = 8;
constexpr double radioAsa = 3;
constexpr double ladoIcono = 11;
constexpr double rellenoInsignia = 4;
constexpr double espacioInsignia = 4;

} // namespace

QRectF ClipVideo::asaInicio() const
{
    return {x, y, EstiloLinea::anchoAsaClip, alto};
}

QRectF ClipVideo::asaFin() const
{
    return {x + ancho - EstiloLinea::anchoAsaClip, y, EstiloLinea::anchoAsaClip, alto};
}

QString ClipVideo::ayuda() const
{
    return QStringLiteral("Tramo ") + formatearMinutosSegundos(p.inicio) + QStringLiteral("–")
         + formatearMinutosSegundos(p.fin) + QStringLiteral(" del original");
}

QString ClipVideo::textoVelocidad(double velocidad)
{
    if (velocidad == 1)
        return {};
    return QString::asprintf("%g", velocidad) + QStringLiteral("×");
}

int ClipVideo::buscarMiniatura(const QList<EdicionVideo::Miniatura>& miniaturas, double t)
{
    if (miniaturas.isEmpty())
        return -1;
    const auto despues = std::upper_bound(miniaturas.begin(), miniaturas.end(), t,
                                          [](double valor, const EdicionVideo::Miniatura& m) { return valor < m.t; });
    return std::max(0, int(despues - miniaturas.begin()) - 1);
}

double ClipVideo::anchoMosaico(QSizeF tamano, double alto)
{
    const double a = tamano.height() > 0 ? tamano.width() / tamano.height() : 16.0 / 9.0;
    return std::max(a * alto, 12.0);
}

double ClipVideo::calcularMitad(double decibelios, bool mudo, double volumen, double m)
{
    const double nivel = std::max(0.0, (decibelios + 60) / 60);
    const double ganancia = mudo ? 0 : std::min(volumen, 1.6);
    return std::max(ganancia * nivel * m * 0.95, 0.5);
}

QPainterPath ClipVideo::trazarSonido(const QList<float>& niveles, const EdicionVideo::Pieza& p, double w, double h)
{
    QPainterPath camino;
    if (niveles.isEmpty() || w <= 0)
        return camino;
    const double m = h / 2;
    const double largo = p.fin - p.inicio;
    const qsizetype ultimo = niveles.size() - 1;
    for (double x = 0; x < w; x += 2) {
        const double t = x / std::max(1.0, w) * largo + p.inicio;
        const qsizetype i = std::clamp<qsizetype>(qsizetype(std::floor(t * 10)), 0, ultimo);
        const double mitad = calcularMitad(niveles[i], p.mudo, p.volumen, m);
        camino.moveTo(x, m - mitad);
        camino.lineTo(x, m + mitad);
    }
    return camino;
}

void ClipVideo::pintar(QPainter& pintor, const EdicionVideo& edicion, bool elegido, const QRectF& visible) const
{
    const QRectF caja = rect();
    pintor.save();
    QPainterPath forma;
    forma.addRoundedRect(caja, radio, radio);
    pintor.setClipPath(forma, Qt::IntersectClip);
    pintor.fillRect(caja, azulMarca().actual(suena ? 0.55 : 0.40));

    // Thumbnails: one image per tile, found by binary search; tiles out of sight are skipped.
    const QList<EdicionVideo::Miniatura>& miniaturas = edicion.miniaturas();
    const QRectF tira(x, y, ancho, altoMiniaturas);
    if (!miniaturas.isEmpty() && ancho > 0) {
        pintor.save();
        pintor.setClipRect(tira, Qt::IntersectClip);
        pintor.setOpacity(0.15 + 0.85 * p.opacidad);
        const double lado = anchoMosaico(edicion.tamanoVideo(), altoMiniaturas);
        const double largo = p.fin - p.inicio;
        for (double dx = 0; dx < ancho; dx += lado) {
            const QRectF mosaico(x + dx, y, lado, altoMiniaturas);
            if (mosaico.right() < visible.left() || mosaico.left() > visible.right())
                continue;
            const double t = dx / std::max(1.0, ancho) * largo + p.inicio + 0.01;
            pintor.drawImage(mosaico, miniaturas[buscarMiniatura(miniaturas, t)].imagen);
        }
        pintor.restore();
    }

    // Loudness, all lines in one path.
    const QRectF sonido(x, y + altoMiniaturas, ancho, altoSonido);
    pintor.fillRect(sonido, verdeExito().actual(0.14));
    const QPainterPath lineas = trazarSonido(edicion.niveles(), p, ancho, altoSonido);
    if (!lineas.isEmpty()) {
        pintor.save();
        pintor.translate(sonido.topLeft());
        pintor.setPen(QPen(verdeExito().actual(p.mudo ? 0.30 : 0.95), 1.4));
        pintor.drawPath(lineas);
        pintor.restore();
    }

    // The badge: mute, speed, transparency.
    const QString velocidad = textoVelocidad(p.velocidad);
    const bool mudo = p.mudo;
    const bool transparente = p.opacidad < 1;
    if (mudo || !velocidad.isEmpty() || transparente) {
        const QFont letra = lexend(10, QFont::Bold);
        const QFontMetricsF medida(letra);
        double contenido = 0;
        int partes = 0;
        const auto sumar = [&](double w) {
            contenido += (partes ? espacioInsignia : 0) + w;
            ++partes;
        };
        if (mudo)
            sumar(ladoIcono);
        if (!velocidad.isEmpty())
            sumar(medida.horizontalAdvance(velocidad));
        if (transparente)
            sumar(ladoIcono);
        const double altoInsignia = std::max(ladoIcono, medida.height()) + 2 * rellenoInsignia;
        const QRectF insignia(x + 4, y + 4, contenido + 2 * rellenoInsignia, altoInsignia);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor::fromRgbF(0, 0, 0, 0.45));
        pintor.drawRoundedRect(insignia, 5, 5);
        double cx = insignia.left() + rellenoInsignia;
        const double cy = insignia.center().y();
        const QColor blanco(Qt::white);
        if (mudo) {
            pintarIon(pintor, QStringLiteral("volume-mute"), QRectF(cx, cy - ladoIcono / 2, ladoIcono, ladoIcono), blanco);
            cx += ladoIcono + espacioInsignia;
        }
        if (!velocidad.isEmpty()) {
            const double w = medida.horizontalAdvance(velocidad);
            pintor.setFont(letra);
            pintor.setPen(blanco);
            pintor.drawText(QRectF(cx, insignia.top(), w + 1, insignia.height()), Qt::AlignVCenter | Qt::AlignLeft,
                            velocidad);
            cx += w + espacioInsignia;
        }
        if (transparente)
            pintarIon(pintor, QStringLiteral("contrast"), QRectF(cx, cy - ladoIcono / 2, ladoIcono, ladoIcono), blanco);
    }

    // The handles show only on the selected clip; elsewhere they only take the pointer.
    if (elegido) {
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(EstiloLinea::amarillo().actual(0.9));
        for (const QRectF& asa : {asaInicio(), asaFin()})
            pintor.drawRoundedRect(asa.adjusted(0, 2, 0, -2), radioAsa, radioAsa);
    }
    pintor.restore();

    const double grosor = elegido ? 2.5 : 1;
    pintor.setBrush(Qt::NoBrush);
    pintor.setPen(QPen(elegido ? EstiloLinea::amarillo().actual() : azulMarca().actual(0.6), grosor));
    const QRectF borde = caja.adjusted(grosor / 2, grosor / 2, -grosor / 2, -grosor / 2);
    pintor.drawRoundedRect(borde, radio - grosor / 2, radio - grosor / 2);
}
