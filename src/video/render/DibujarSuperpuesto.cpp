/*
 * Turns an overlay into a premultiplied bitmap with its size in frame points, then works out where
 * it sits, how visible it is at a given time, and paints it. The contents are chosen by the
 * overlay's kind: text and stickers are measured first and drawn from that measurement, strokes
 * are drawn over a whole frame, and pictures are decoded from a local file. Placing, timing and
 * painting are separate steps, so one bitmap can serve many frames. The functions share only a
 * constant one-pixel image used for measuring.
 */
#include "video/render/DibujarSuperpuesto.h"

#include "video/model/ColorTexto.h"
#include "video/render/CargarImagen.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// 72 dots an inch: one point of a font is one pixel of the frame.
constexpr int puntosPorMetro = 2835;

// A device that measures text in frame points.
const QImage& regla()
{
    // Built once, on the first call, and only read after that, so threads can share it.
    static const QImage imagen = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(puntosPorMetro);
        i.setDotsPerMeterY(puntosPorMetro);
        return i;
    }();
    return imagen;
}

// The floor of 0.01 keeps a size of zero usable, as Qt refuses point sizes that are not positive.
QFont aTamano(QFont fuente, double tamano)
{
    fuente.setPointSizeF(std::max(tamano, 0.01));
    // Unhinted outlines scale linearly, so a shrunk word fits exactly.
    fuente.setHintingPreference(QFont::PreferNoHinting);
    return fuente;
}

QFont fuenteDe(const Superpuesto& s, double tamano)
{
    if (s.tipo.caso != Superpuesto::Tipo::Caso::texto)
        return fuenteEstampa(tamano);
    if (s.aMano) {
        // The handwriting face is not on this system; its fallback is Lexend bold.
        if (QFontDatabase::hasFamily(QStringLiteral("Noteworthy")))
            return aTamano(QFont(QStringLiteral("Noteworthy"), -1, QFont::Bold), tamano);
        return fuenteSuperpuesto(true, tamano);
    }
    return fuenteSuperpuesto(s.negrita, tamano);
}

// Measuring and drawing must use the same flags, or the lines would wrap differently from the box
// computed for them.
constexpr int alineacion = Qt::AlignHCenter | Qt::TextWordWrap;

// Font engines round a size to whole pixels; text is measured and drawn at this size and scaled,
// so its width follows the font size exactly.
constexpr double referencia = 256;

QFont aReferencia(QFont fuente)
{
    fuente.setPointSizeF(referencia);
    return fuente;
}

// The width at the reference size is scaled down in proportion: a word 512 wide at 256 points
// counts as 128 at 64 points.
double medirPalabra(const QFont& fuente, double tamano, const QString& palabra)
{
    return QFontMetricsF(aReferencia(fuente), &regla()).horizontalAdvance(palabra) * tamano / referencia;
}

// The wrap width goes into reference units and the result comes back: at 64 points k is 0.25, so a
// width of 900 is laid out as 3600. The height of 1e9 puts no limit on the number of lines.
QRectF medirBloque(const QFont& fuente, double tamano, double ancho, const QString& texto)
{
    const double k = tamano / referencia;
    const QRectF r = QFontMetricsF(aReferencia(fuente), &regla()).boundingRect(QRectF(0, 0, ancho / k, 1e9), alineacion, texto);
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

// A size of 100.5 × 40 points becomes 201 × 80 pixels, and at least one pixel a side keeps the
// image valid. It is cleared because a new QImage holds undefined pixels. The pixel ratio of 2
// lets callers paint in points.
QImage nuevaImagen(double w, double h)
{
    QImage imagen(std::max(1, int(std::lround(2 * w))), std::max(1, int(std::lround(2 * h))),
                  QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    imagen.setDotsPerMeterX(puntosPorMetro);
    imagen.setDotsPerMeterY(puntosPorMetro);
    imagen.setDevicePixelRatio(2);
    return imagen;
}

Superpuesto::Animado mezclar(const Superpuesto::Animado& a, const Superpuesto::Animado& b, double f)
{
    return {a.opacidad + (b.opacidad - a.opacidad) * f, a.desplazamiento + (b.desplazamiento - a.desplazamiento) * f,
            a.escala + (b.escala - a.escala) * f};
}

} // namespace

QFont fuenteSuperpuesto(bool negrita, double tamano)
{
    QFont fuente(QStringLiteral("Lexend"));
    fuente.setWeight(negrita ? QFont::Bold : QFont::Medium);
    return aTamano(fuente, tamano);
}

QFont fuenteEstampa(double tamano)
{
    QFont fuente;
    fuente.setFamilies({QStringLiteral("Noto Color Emoji")});
    return aTamano(fuente, tamano);
}

std::optional<MedidaTexto> medirTextoSuperpuesto(const Superpuesto& s, const QString& texto, double W, double H)
{
    const bool esTexto = s.tipo.caso == Superpuesto::Tipo::Caso::texto;
    MedidaTexto m;
    m.caja = esTexto && s.fondo;
    // With H 1080 and a scale of 0.05, text gets 54 points and a sticker 64.8.
    m.tamano = H * s.escala * (esTexto ? 1.0 : 1.2);
    m.fuente = fuenteDe(s, m.tamano);
    const double L = 0.9 * W;

    QStringList palabras = texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Text made only of white space leaves no words, so it is measured whole.
    if (palabras.isEmpty())
        palabras = {texto};
    double mayor = 0;
    for (const QString& palabra : palabras)
        mayor = std::max(mayor, medirPalabra(m.fuente, m.tamano, palabra));
    const double px0 = m.caja ? 0.45 * m.tamano : 2;
    const double necesario = mayor + 2 * px0;
    // Word and boxed inset both shrink with the font. For W 1000 the limit is 900: at 100 points a
    // word of 1110 plus two insets of 45 needs 1200, so the size drops to 75, where 832.5 plus
    // 67.5 gives 900.
    if (necesario > 0 && necesario > L) {
        m.tamano = m.tamano * L / necesario;
        m.fuente = fuenteDe(s, m.tamano);
    }
    // The insets are taken again because the size may have just changed.
    m.px = m.caja ? 0.45 * m.tamano : 2;
    m.py = m.caja ? 0.22 * m.tamano : 2;

    const QRectF caja = medirBloque(m.fuente, m.tamano, std::max(0.0, L - 2 * m.px), texto);
    m.bw = std::ceil(caja.width());
    m.bh = std::ceil(caja.height());
    const double w = std::ceil(m.bw + 2 * m.px);
    const double h = std::ceil(m.bh + 2 * m.py);
    // Written as negations so that a NaN size gives nothing too.
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    m.imagen = QSizeF(w, h);
    // Capped at half the height, where the ends become half circles.
    m.radio = m.caja ? std::min(h / 2, 0.45 * m.tamano) : 0;
    return m;
}

std::optional<ImagenSuperpuesto> dibujarTextoSuperpuesto(const Superpuesto& s, const QString& texto, double W, double H)
{
    const std::optional<MedidaTexto> m = medirTextoSuperpuesto(s, texto, W, H);
    if (!m)
        return std::nullopt;
    QImage imagen = nuevaImagen(m->imagen.width(), m->imagen.height());
    QPainter pintor(&imagen);
    pintor.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (m->caja) {
        QColor caja = obtenerColorFondo(s.color);
        if (s.colorPropio) {
            const ColorRGB& c = *s.colorPropio;
            // Relative luminance picks a box that contrasts with the ink: yellow (1, 1, 0) gives
            // 0.9278 and gets the dark box, while pure blue gives 0.0722 and gets the light one.
            const double luz = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
            caja = luz > 0.6 ? QColor::fromRgbF(0, 0, 0, 0.55f) : QColor::fromRgbF(1, 1, 1, 0.85f);
        }
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(caja);
        pintor.drawRoundedRect(QRectF(QPointF(0, 0), m->imagen), m->radio, m->radio);
    }
    QColor tinta = s.colorPropio ? s.colorPropio->aColor() : obtenerColor(s.color);
    tinta.setAlphaF(1);
    const double k = m->tamano / referencia;
    // Moving before scaling keeps the insets in frame points; only the text is affected by k.
    pintor.translate(m->px, m->py);
    pintor.scale(k, k);
    pintor.setFont(aReferencia(m->fuente));
    pintor.setPen(tinta);
    // The rectangle is divided by k to undo the painter's scale, so it covers bw × bh points.
    pintor.drawText(QRectF(0, 0, m->bw / k, m->bh / k), alineacion, texto);
    // The painter must let go of the image before it is moved into the result.
    pintor.end();
    return ImagenSuperpuesto{std::move(imagen), m->imagen};
}

QPen plumaTrazo(const Trazo& t, double W, double H)
{
    const bool marcador = t.pincel == Trazo::Pincel::marcador;
    QColor color = t.color.aColor();
    color.setAlphaF(marcador ? 0.45f : 1.0f);
    // The floor of one point comes before the marker's tripling, so the thinnest marker is 3
    // points. In a 1920 × 1080 frame a thickness of 0.01 gives 10.8, or 32.4 for a marker.
    double ancho = std::max(std::min(W, H) * t.grosor, 1.0);
    if (marcador)
        ancho *= 3;
    return QPen(color, ancho, Qt::SolidLine, marcador ? Qt::SquareCap : Qt::RoundCap, Qt::RoundJoin);
}

std::optional<QImage> dibujarTrazoSuperpuesto(const Trazo& t, double W, double H)
{
    if (t.pincel == Trazo::Pincel::difuminar || !(W > 0) || !(H > 0))
        return std::nullopt;
    QImage imagen = nuevaImagen(W, H);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(plumaTrazo(t, W, H));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawPath(t.construirRuta(W, H));
    pintor.end();
    return imagen;
}

std::optional<ImagenSuperpuesto> cargarImagenSuperpuesto(const Superpuesto& s, double W)
{
    const QUrl& url = s.tipo.url;
    if (!url.isLocalFile() || !esArchivoNormal(url.toLocalFile()))
        return std::nullopt;
    const std::optional<QSize> archivo = medirImagen(url.toLocalFile());
    if (!archivo)
        return std::nullopt;
    const double ancho = s.escala * W;
    // The height follows the file's proportions: a 4000 × 3000 picture at a scale of 0.25 in a
    // frame 1920 wide measures 480 × 360 points.
    const QSizeF tamano(ancho, archivo->height() * ancho / archivo->width());
    // Decoded once at the pixels it covers in the frame: a 48-megapixel photo shown a quarter of
    // the width wide is not kept, nor scaled at every frame, whole.
    const QSize caja(std::max(1, int(std::ceil(tamano.width()))), std::max(1, int(std::ceil(tamano.height()))));
    std::optional<QImage> imagen = cargarImagenEnCaja(url.toLocalFile(), caja);
    if (!imagen || imagen->isNull())
        return std::nullopt;
    // Gives pictures the same pixel format as drawn text and strokes.
    if (imagen->format() != QImage::Format_ARGB32_Premultiplied)
        *imagen = std::move(*imagen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return ImagenSuperpuesto{std::move(*imagen), tamano};
}

std::optional<ImagenSuperpuesto> crearImagenSuperpuesto(const Superpuesto& s, double W, double H)
{
    switch (s.tipo.caso) {
    case Superpuesto::Tipo::Caso::texto:
    case Superpuesto::Tipo::Caso::estampa:
        return dibujarTextoSuperpuesto(s, s.tipo.texto.isEmpty() ? QStringLiteral(" ") : s.tipo.texto, W, H);
    case Superpuesto::Tipo::Caso::imagen: return cargarImagenSuperpuesto(s, W);
    case Superpuesto::Tipo::Caso::trazo: {
        std::optional<QImage> imagen = dibujarTrazoSuperpuesto(s.tipo.trazo, W, H);
        if (!imagen)
            return std::nullopt;
        // A stroke's path already holds its position in the frame, so its image takes the full
        // frame size.
        return ImagenSuperpuesto{std::move(*imagen), QSizeF(W, H)};
    }
    }
    return std::nullopt;
}

QPointF situarSuperpuesto(const Superpuesto& s, double w, double h, double W, double H)
{
    const double m = 0.05 * W;
    const double x = W <= w + 2 * m ? W / 2 : std::clamp(s.x * W, w / 2 + m, W - w / 2 - m);
    const double y = H <= h + 2 * m ? H / 2 : std::clamp(s.y * H, h / 2 + m, H - h / 2 - m);
    return {x, y};
}

Superpuesto::Animado estadoSuperpuesto(const Superpuesto& s, double t, double D)
{
    // The scale is 1 here because the closing fade mixes towards this state.
    const Superpuesto::Animado oculto{0, 0, 1};
    const double primera = std::max(s.inicio, 0.0);
    if (s.fin <= 0 || D <= s.inicio || t < primera)
        return oculto;
    constexpr double paso = 0.05;
    // The small margins keep rounding from losing the last key: from 1 to 2 s, 1.0001 / 0.05 gives
    // 20 steps and so 21 keys, the last at 2 s.
    const double ultimaMuestra = std::min(s.fin, D) + 0.0001;
    const int muestras = int(std::floor((ultimaMuestra - primera) / paso + 1e-9)) + 1;
    const auto muestra = [&](int k) { return s.calcularAnimacion(std::min(s.fin, primera + k * paso)); };
    const double finUltima = primera + (muestras - 1) * paso;
    const double apagado = std::min(s.fin + paso, D);

    if (t < finUltima) {
        // Capped so that key k + 1 is never beyond the last one.
        const int k = std::min(int(std::floor((t - primera) / paso)), muestras - 2);
        const double f = (t - (primera + k * paso)) / paso;
        return mezclar(muestra(k), muestra(k + 1), std::clamp(f, 0.0, 1.0));
    }
    // Past the last sample it fades to nothing by the closing key, then stays hidden.
    if (apagado <= finUltima + 1e-9)
        return t <= D ? muestra(muestras - 1) : oculto;
    if (t >= apagado)
        return oculto;
    // With the last key at 2 s and the closing key at 2.05 s, t = 2.025 gives half the opacity;
    // offset and scale move towards 0 and 1 as well.
    return mezclar(muestra(muestras - 1), oculto, (t - finUltima) / (apagado - finUltima));
}

void pintarSuperpuesto(QPainter& pintor, const ImagenSuperpuesto& imagen, QPointF centro,
                       const Superpuesto::Animado& estado, double H)
{
    if (estado.opacidad <= 0 || imagen.imagen.isNull())
        return;
    // Centre and size are in frame points, so the bitmap is stretched to this size whatever its
    // pixel count.
    const QSizeF tamano = imagen.tamano * estado.escala;
    const QPointF medio(centro.x(), centro.y() + estado.desplazamiento * H);
    pintor.save();
    // Multiplies the opacity the painter already had, which the restore below brings back.
    pintor.setOpacity(pintor.opacity() * std::min(estado.opacidad, 1.0));
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(QRectF(medio - QPointF(tamano.width() / 2, tamano.height() / 2), tamano), imagen.imagen);
    pintor.restore();
}
