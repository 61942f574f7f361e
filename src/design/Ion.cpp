/*
 * Turns named SVG icons into tinted pictures for painters, rich text and a small widget. A name
 * passes through a process-wide table of parsed renderers, is rasterised as an alpha mask at the
 * exact device size, and then has its colour replaced in one pass. Direct painting also keeps the
 * tinted result in QPixmapCache, while the image-building functions make a new one at each call.
 * The renderer table has no lock, so calls belong on the GUI thread, as QPixmapCache expects.
 */
#include "design/Ion.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <cmath>
#include <memory>

namespace {

QString ruta(const QString& nombre)
{
    return QStringLiteral(":/iconos/%1.svg").arg(nombre);
}

// One parsed renderer per icon, kept for the process (icons are few and small).
QSvgRenderer* lector(const QString& nombre)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> lectores;
    auto it = lectores.constFind(nombre);
    if (it != lectores.constEnd())
        return it->get();
    std::shared_ptr<QSvgRenderer> r;
    // A slash in the name is refused, which keeps the lookup directly inside the icon folder.
    if (!nombre.isEmpty() && !nombre.contains(u'/') && QFile::exists(ruta(nombre))) {
        r = std::make_shared<QSvgRenderer>(ruta(nombre));
        if (!r->isValid())
            r.reset();
    }
    // A failed lookup is stored as a null pointer too, so a missing name costs one file check and
    // not one per paint.
    lectores.insert(nombre, r);
    return r.get();
}

// The icon drawn in black at `ladoPx` device pixels, fitted and centred; null when missing.
QImage mascara(const QString& nombre, int ladoPx)
{
    QSvgRenderer* r = lector(nombre);
    if (!r || ladoPx <= 0)
        return {};
    QImage img(ladoPx, ladoPx, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF s = r->viewBoxF().size();
    if (s.isEmpty())
        s = QSizeF(1, 1);
    // A 24 × 12 view box at 48 px becomes 48 × 24, and the rectangle below moves it down by 12 px.
    s.scale(ladoPx, ladoPx, Qt::KeepAspectRatio);
    r->render(&p, QRectF((ladoPx - s.width()) / 2, (ladoPx - s.height()) / 2, s.width(), s.height()));
    return img;
}

// SourceIn keeps the mask's alpha multiplied by the colour's own: a half-covered edge pixel under
// a half-transparent colour ends at a quarter. The image is taken by value, so the caller's copy
// stays as it was.
QImage colorear(QImage img, const QColor& color)
{
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
    return img;
}

} // namespace

bool existeIon(const QString& nombre)
{
    return lector(nombre) != nullptr;
}

bool pintarConColor(QPainter& p, const QImage& imagen, const QColor& color, const QRectF& cuadro)
{
    // Every painted pixel takes the colour; transparent pixels stay transparent.
    p.drawImage(cuadro, colorear(imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied), color));
    return true;
}

QImage crearImagenIon(const QString& nombre, qreal lado, const QColor& color, qreal dpr)
{
    // 14 points at a ratio of 1.5 give 21 pixels; the minimum of 1 keeps the image from being
    // null.
    const int px = qMax(1, qRound(lado * dpr));
    QImage m = mascara(nombre, px);
    if (m.isNull())
        m = mascara(QStringLiteral("ellipse-outline"), px); // the "circle" symbol
    if (m.isNull()) {
        m = QImage(px, px, QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
    }
    QImage img = colorear(m, color);
    img.setDevicePixelRatio(dpr);
    return img;
}

void pintarIon(QPainter& p, const QString& nombre, const QRectF& cuadro, const QColor& color)
{
    const qreal lado = qMin(cuadro.width(), cuadro.height());
    // Leaving here keeps a null mask from reaching colorear and the pixmap cache.
    if (lado <= 0 || !existeIon(nombre))
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A mirrored painter has a negative scale; the icon is rasterised at its size all the same.
    const int px = qMax(1, qRound(lado * dpr * std::abs(p.transform().m11())));
    // Pixel size and full RGBA are part of the key, so a change of theme, zoom or screen makes a
    // new entry and never reuses an old tint.
    const QString clave = QStringLiteral("ion:%1:%2:%3").arg(nombre).arg(px).arg(color.rgba(), 0, 16);
    QPixmap pm;
    if (!QPixmapCache::find(clave, &pm)) {
        pm = QPixmap::fromImage(colorear(mascara(nombre, px), color));
        QPixmapCache::insert(clave, pm);
    }
    // In a 40 × 20 box the side is 20 and the icon starts 10 points in from the left.
    const QRectF destino(cuadro.center().x() - lado / 2, cuadro.center().y() - lado / 2, lado, lado);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(destino, pm, QRectF(pm.rect()));
    p.restore();
}

void componerTextoConFlechas(QTextDocument& doc, const QString& texto, qreal lado, const QColor& color)
{
    doc.clear();
    QTextCursor c(&doc);
    // An arrow at either end yields an empty piece there, so there is exactly one arrow between
    // each two neighbouring pieces.
    const QStringList trozos = texto.split(QChar(0x2192)); // keeps empty pieces
    c.insertText(trozos.first());
    if (trozos.size() < 2)
        return;
    const qreal dpr = 2.0; // crisp on high-density screens too
    const QImage flecha = crearImagenIon(QStringLiteral("arrow-forward"), lado, color, dpr);
    const QUrl url(QStringLiteral("ion:arrow-forward/%1/%2").arg(lado).arg(color.rgba(), 0, 16));
    doc.addResource(QTextDocument::ImageResource, url, flecha);
    QTextImageFormat f;
    // The name must match the URL registered above, as the document finds the picture through it.
    f.setName(url.toString());
    f.setWidth(lado);
    f.setHeight(lado);
    for (qsizetype i = 1; i < trozos.size(); ++i) {
        c.insertImage(f);
        c.insertText(trozos.at(i));
    }
}

Ion::Ion(const QString& nombre, qreal tamano, const ColorDinamico& color, QWidget* padre)
    : QWidget(padre)
    , nombre_(nombre)
    , tamano_(tamano)
    , color_(color)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    repintarConTema(this);
}

void Ion::setNombre(const QString& nombre)
{
    if (nombre == nombre_)
        return;
    nombre_ = nombre;
    update();
}

void Ion::setColor(const ColorDinamico& color)
{
    color_ = color;
    update();
}

QSize Ion::sizeHint() const
{
    // Rounded up so that a fractional size is not clipped: 13.5 points take a 14-point widget.
    const int l = qCeil(tamano_);
    return {l, l};
}

void Ion::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is resolved at paint time, so a repaint is enough to pick up a new one.
    pintarIon(p, nombre_, QRectF(0, 0, tamano_, tamano_), color_.actual());
}
