#include "video/editor/CuerpoEncima.h"

#include "design/Dibujo.h"
#include "video/editor/ImagenArchivo.h"
#include "video/model/Casos.h"

#include <QHash>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

constexpr qsizetype kMaximoTextos = 300;
// Bitmaps scaled to the pixel size they are drawn at: a few sizes of a few files and texts.
constexpr qsizetype kMaximoEscaladas = 120;
constexpr double kAnchoMinimoImagen = 4;

using Caso = Superpuesto::Tipo::Caso;

QHash<QString, ImagenSuperpuesto>& textos()
{
    static QHash<QString, ImagenSuperpuesto> c;
    return c;
}

QHash<QString, QImage>& escaladas()
{
    static QHash<QString, QImage> c;
    return c;
}

// A bitmap at exactly `px` pixels, scaled once and kept.
QImage aPixeles(const QImage& imagen, QSize px)
{
    // Already at its size and in the target's own format: drawn as it is. Any other format would be
    // converted again at every frame.
    if (imagen.size() == px && imagen.format() == QImage::Format_ARGB32_Premultiplied)
        return imagen;
    const QString clave = QString::number(imagen.cacheKey()) + u'|' + QString::number(px.width()) + u'x'
                        + QString::number(px.height());
    auto& c = escaladas();
    if (const auto it = c.constFind(clave); it != c.cend())
        return it.value();
    if (c.size() > kMaximoEscaladas)
        c.clear();
    QImage hecha = (imagen.size() == px ? imagen : imagen.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    c.insert(clave, hecha);
    return hecha;
}

// Draws a bitmap into `caja`. Unscaled and unturned, it lands on whole device pixels at its own
// pixel size: the painter then works in device pixels, so the copy takes the raster engine's
// plain blit instead of its filtered path, which every frame could not afford.
void dibujarBitmap(QPainter& pintor, const QRectF& caja, const QImage& imagen)
{
    const QTransform mundo = pintor.worldTransform();
    const qreal dpr = pintor.device() ? pintor.device()->devicePixelRatioF() : 1;
    const QSize px(std::max(1, qRound(caja.width() * dpr)), std::max(1, qRound(caja.height() * dpr)));
    QImage lista = aPixeles(imagen, px);
    if (mundo.type() > QTransform::TxTranslate) {
        // Scaled or turned by an animation: the filtered path, but from the kept bitmap of its
        // resting size rather than the whole file.
        lista.setDevicePixelRatio(dpr);
        pintor.drawImage(caja, lista);
        return;
    }
    const QPointF d = mundo.map(caja.topLeft()) * dpr;
    copiarEnPixeles(pintor, QPoint(qRound(d.x()), qRound(d.y())), lista);
}

QString textoBool(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// The shortest text that reads back as the same double: equal values, equal texts.
QString textoNumero(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString claveTexto(const Superpuesto& s, const QString& texto, double ancho, double alto)
{
    const QString propio = s.colorPropio ? textoNumero(s.colorPropio->r) + u',' + textoNumero(s.colorPropio->g) + u','
                                               + textoNumero(s.colorPropio->b)
                                         : QStringLiteral("nil");
    const QChar b = u'|';
    return texto + b + textoBool(s.tipo.caso == Caso::texto) + b + textoNumero(s.escala) + b + valorCrudo(s.color) + b
         + propio + b + textoBool(s.fondo) + b + textoBool(s.negrita) + b + textoBool(s.aMano) + b
         + QString::number(qint64(ancho)) + u'x' + QString::number(qint64(alto));
}

QString textoDe(const Superpuesto& s)
{
    return s.tipo.texto.isEmpty() ? QStringLiteral(" ") : s.tipo.texto;
}

} // namespace

std::optional<ImagenSuperpuesto> obtenerImagenTexto(const Superpuesto& s, const QString& texto, double ancho,
                                                    double alto)
{
    const QString clave = claveTexto(s, texto, ancho, alto);
    auto& c = textos();
    if (const auto it = c.constFind(clave); it != c.cend())
        return it.value();
    std::optional<ImagenSuperpuesto> hecha = dibujarTextoSuperpuesto(s, texto, ancho, alto);
    if (!hecha)
        return std::nullopt;
    if (c.size() > kMaximoTextos)
        c.clear();
    c.insert(clave, *hecha);
    return hecha;
}

QSizeF medirSuperpuesto(const Superpuesto& s, double ancho, double alto)
{
    switch (s.tipo.caso) {
    case Caso::texto:
    case Caso::estampa: {
        const auto imagen = obtenerImagenTexto(s, textoDe(s), ancho, alto);
        return imagen ? imagen->tamano : QSizeF(0, 0);
    }
    case Caso::imagen: {
        // From the file's header: laid out and clickable before its pixels are decoded.
        const auto tamano = medirImagenArchivo(s.tipo.url);
        if (!tamano || tamano->width() <= 0)
            return {0, 0};
        const double w = std::max(ancho * s.escala, kAnchoMinimoImagen);
        return {w, w * tamano->height() / tamano->width()};
    }
    case Caso::trazo: return {ancho, alto};
    }
    return {0, 0};
}

void CuerpoEncima::pintar(QPainter& pintor, const Superpuesto& s, double ancho, double alto, const QRectF& caja)
{
    switch (s.tipo.caso) {
    case Caso::texto:
    case Caso::estampa:
        if (const auto imagen = obtenerImagenTexto(s, textoDe(s), ancho, alto))
            dibujarBitmap(pintor, caja, imagen->imagen);
        break;
    case Caso::imagen:
        if (const auto archivo = medirImagenArchivo(s.tipo.url); archivo && !archivo->isEmpty()) {
            // Fitted whole, aspect kept, in the box; decoded for the pixels it covers there.
            const double k = std::min(caja.width() / archivo->width(), caja.height() / archivo->height());
            const QSizeF tamano(archivo->width() * k, archivo->height() * k);
            const QRectF destino(caja.center() - QPointF(tamano.width() / 2, tamano.height() / 2), tamano);
            const qreal dpr = pintor.device() ? pintor.device()->devicePixelRatioF() : 1;
            const QSize px(std::max(1, int(std::ceil(destino.width() * dpr))), std::max(1, int(std::ceil(destino.height() * dpr))));
            if (const auto imagen = obtenerImagenArchivo(s.tipo.url, px))
                dibujarBitmap(pintor, destino, *imagen);
        }
        break;
    case Caso::trazo: break;
    }
}

CuerpoEncima::CuerpoEncima(QWidget* padre) : QWidget(padre)
{
    setAttribute(Qt::WA_TranslucentBackground);
    avisoImagenesArchivo().repintarAlLlegar(this);
}

void CuerpoEncima::ponerSuperpuesto(const Superpuesto& s)
{
    if (s == s_)
        return;
    s_ = s;
    update();
}

void CuerpoEncima::ponerCuadro(double ancho, double alto)
{
    if (ancho == ancho_ && alto == alto_)
        return;
    ancho_ = ancho;
    alto_ = alto;
    update();
}

void CuerpoEncima::paintEvent(QPaintEvent*)
{
    const QSizeF tamano = medirSuperpuesto(s_, ancho_, alto_);
    if (tamano.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF caja(QRectF(rect()).center() - QPointF(tamano.width() / 2, tamano.height() / 2), tamano);
    pintar(p, s_, ancho_, alto_, caja);
}
