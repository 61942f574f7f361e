#include "video/editor/ImagenArchivo.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace {

// About 160 MB of decoded pixels, counted in kilobytes.
constexpr qsizetype kLimiteKB = 160 * 1024;

QCache<QString, QImage>& cache()
{
    static QCache<QString, QImage> c(kLimiteKB);
    return c;
}

} // namespace

std::optional<QImage> obtenerImagenArchivo(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return std::nullopt;
    const QString clave = info.absoluteFilePath() + u'\n'
                        + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (QImage* guardada = cache().object(clave))
        return *guardada;
    QImageReader lector(info.absoluteFilePath());
    lector.setAutoTransform(true);
    QImage imagen = lector.read();
    if (imagen.isNull())
        return std::nullopt;
    const qsizetype costo = std::max<qsizetype>(1, imagen.sizeInBytes() / 1024);
    // A picture larger than the whole cache is still returned, just not kept.
    if (costo <= kLimiteKB)
        cache().insert(clave, new QImage(imagen), costo);
    return imagen;
}

void vaciarImagenesArchivo()
{
    cache().clear();
}
