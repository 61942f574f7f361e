/*
 * Draws the two parts of the room's invitation: a white card with a QR code and the host above a
 * code placeholder. The code is encoded from the service's address at each drawing and stretched
 * to the card's inner square; without the encoder, or when encoding fails, the card stays blank.
 * The address line builds the same fonts for measuring and for drawing, so its box matches its
 * text.
 */
#include "presentations/slides/TarjetaQR.h"

#include "presentations/slides/Marcas.h"
#include "service/API.h"

#include <QFontMetricsF>
#include <QPainter>

#ifdef TAVRO_QRENCODE
#include <qrencode.h>
#endif

#include <memory>

namespace Diapositivas {

namespace {

QColor oscuroQR()
{
    return QColor::fromRgb(46, 45, 58);
}

// The tightening grows with the size: at 64 each letter moves 5.12 closer.
QFont fuenteCodigo(const Tema& t, qreal tamano)
{
    QFont f = fuenteTema(t.fuenteNumeros, tamano, QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * tamano);
    return f;
}

} // namespace

std::optional<QImage> crearImagenQR(const QString& texto, const QColor& oscuro, const QColor& claro)
{
#ifdef TAVRO_QRENCODE
    const QByteArray bytes = texto.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits. The deleter frees the code on
    // every return path, and a failed encoding arrives as null.
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        QRcode_free);
    if (!qr || qr->width <= 0)
        return std::nullopt;
    const int w = qr->width;
    // The picture has no border of its own: 25 modules make 300 × 300 pixels.
    QImage imagen(w * TarjetaQR::pixelesModulo, w * TarjetaQR::pixelesModulo, QImage::Format_RGB32);
    imagen.fill(claro.isValid() ? claro : QColor(Qt::white));
    QPainter p(&imagen);
    const QColor tinta = oscuro.isValid() ? oscuro : QColor(Qt::black);
    // Only the lowest bit of a module's byte tells dark from light; the others hold the library's
    // own marks.
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            if (qr->data[y * w + x] & 1)
                p.fillRect(x * TarjetaQR::pixelesModulo, y * TarjetaQR::pixelesModulo, TarjetaQR::pixelesModulo,
                           TarjetaQR::pixelesModulo, tinta);
    return imagen;
#else
    Q_UNUSED(texto);
    Q_UNUSED(oscuro);
    Q_UNUSED(claro);
    return std::nullopt;
#endif
}

QString direccionSala()
{
    return API::baseSala().toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

void TarjetaQR::pintar(QPainter& p, const QPointF& origen, const Entorno&) const
{
    const QRectF tarjeta(origen, medir());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(tarjeta, radio(), radio());
    // Made anew at every drawing: a few hundred modules cost less than keeping a picture.
    if (const auto qr = crearImagenQR(direccionSala(), oscuroQR(), Qt::white)) {
        // Smoothing would blur the module edges when the picture is stretched to `tamano`.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(origen + QPointF(margen(), margen()), QSizeF(tamano, tamano)), *qr);
    }
    p.restore();
}

QString DireccionSala::host()
{
    return API::baseSala().host();
}

QSizeF DireccionSala::medir(const Entorno& e) const
{
    const QFontMetricsF h(fuenteTema(e.tema.fuente, 0.62 * tamano, QFont::Medium));
    const QFontMetricsF c(fuenteCodigo(e.tema, tamano));
    // The gap of 0.3 and the 0.62 font ratio are repeated in `pintar`; changing one side alone
    // makes the box wrong.
    return QSizeF(std::max(h.horizontalAdvance(host()), c.horizontalAdvance(marcador())), h.height() + 0.3 * tamano + c.height());
}

void DireccionSala::pintar(QPainter& p, const QPointF& origen, const Entorno& e) const
{
    const QFont fh = fuenteTema(e.tema.fuente, 0.62 * tamano, QFont::Medium);
    const QFont fc = fuenteCodigo(e.tema, tamano);
    const QFontMetricsF h(fh), c(fc);
    p.save();
    p.setFont(fh);
    p.setPen(e.tema.tinta2);
    // Text is drawn from its baseline, hence the ascent added to the top.
    p.drawText(origen + QPointF(0, h.ascent()), host());
    p.setFont(fc);
    p.setPen(e.tema.acento);
    p.drawText(origen + QPointF(0, h.height() + 0.3 * tamano + c.ascent()), marcador());
    p.restore();
}

} // namespace Diapositivas
