#include "video/editor/ImagenArchivo.h"

#include "video/render/CargarImagen.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// About 160 MB of decoded pixels, counted in kilobytes.
constexpr qsizetype kLimiteKB = 160 * 1024;
// Nothing the editor shows is larger than this on either side.
constexpr int kLadoMaximo = 4096;
// Boxes are rounded up to this step, so a window being resized asks for a few sizes, not hundreds.
constexpr int kPasoCaja = 128;
// A picture of up to a megapixel decodes in a few milliseconds: read at once, not on a worker.
constexpr qint64 kPixelesAlMomento = 1024 * 1024;
constexpr qsizetype kMaximoMedidas = 500;

QCache<QString, QImage>& cache()
{
    static QCache<QString, QImage> c(kLimiteKB);
    return c;
}

// The header sizes read, by file and modification time.
QHash<QString, QSize>& medidas()
{
    static QHash<QString, QSize> m;
    return m;
}

// Decodes under way, and decodes that failed for a file as it is now (a new version is tried again).
QSet<QString>& pendientes()
{
    static QSet<QString> p;
    return p;
}
QSet<QString>& fallidas()
{
    static QSet<QString> f;
    return f;
}

QThreadPool& obreros()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

// The file as it is now: its path and modification time. Empty for anything but a local file.
QString version(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return {};
    return info.absoluteFilePath() + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch());
}

int redondearCaja(int lado)
{
    const int l = std::clamp(lado, 1, kLadoMaximo);
    return std::min(kLadoMaximo, (l + kPasoCaja - 1) / kPasoCaja * kPasoCaja);
}

QString claveDe(const QString& version, QSize caja)
{
    return version + u'\n' + QString::number(caja.width()) + u'x' + QString::number(caja.height());
}

void guardar(const QString& clave, const QImage& imagen)
{
    cache().insert(clave, new QImage(imagen), std::clamp<qsizetype>(imagen.sizeInBytes() / 1024, 1, kLimiteKB));
}

// The same file decoded for another box, shown while the right one is on its way.
std::optional<QImage> otraMedida(const QString& version)
{
    const QString prefijo = version + u'\n';
    const QList<QString> claves = cache().keys();
    for (const QString& clave : claves) {
        if (clave.startsWith(prefijo))
            return *cache().object(clave);
    }
    return std::nullopt;
}

void decodificarAparte(const QUrl& url, const QString& ruta, const QString& clave, QSize caja)
{
    pendientes().insert(clave);
    QPointer<AvisoImagenesArchivo> aviso(&avisoImagenesArchivo());
    obreros().start([url, ruta, clave, caja, aviso] {
        std::optional<QImage> imagen = cargarImagenEnCaja(ruta, caja);
        if (!aviso)
            return;
        QMetaObject::invokeMethod(
            aviso.data(),
            [url, clave, imagen = std::move(imagen), aviso] {
                pendientes().remove(clave);
                if (imagen)
                    guardar(clave, *imagen);
                else
                    fallidas().insert(clave);
                if (aviso)
                    emit aviso->lista(url);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

std::optional<QSize> medirImagenArchivo(const QUrl& url)
{
    const QString v = version(url);
    if (v.isEmpty())
        return std::nullopt;
    auto& m = medidas();
    if (const auto it = m.constFind(v); it != m.cend())
        return it.value();
    const std::optional<QSize> tamano = medirImagen(url.toLocalFile());
    if (!tamano)
        return std::nullopt;
    if (m.size() > kMaximoMedidas)
        m.clear();
    m.insert(v, *tamano);
    return tamano;
}

std::optional<QImage> obtenerImagenArchivo(const QUrl& url, QSize caja)
{
    const std::optional<QSize> tamano = medirImagenArchivo(url);
    if (!tamano || caja.isEmpty())
        return std::nullopt;
    const QString v = version(url);
    const QSize redondeada(redondearCaja(caja.width()), redondearCaja(caja.height()));
    const QString clave = claveDe(v, redondeada);
    if (QImage* guardada = cache().object(clave))
        return *guardada;
    if (fallidas().contains(clave))
        return std::nullopt;
    if (!pendientes().contains(clave)) {
        if (qint64(tamano->width()) * tamano->height() <= kPixelesAlMomento) {
            std::optional<QImage> imagen = cargarImagenEnCaja(url.toLocalFile(), redondeada);
            if (!imagen) {
                fallidas().insert(clave);
                return std::nullopt;
            }
            guardar(clave, *imagen);
            return imagen;
        }
        decodificarAparte(url, url.toLocalFile(), clave, redondeada);
    }
    return otraMedida(v);
}

bool pintarImagenArchivo(QPainter& pintor, const QUrl& url, const QRectF& zona)
{
    const std::optional<QSize> tamano = medirImagenArchivo(url);
    if (!tamano || zona.isEmpty())
        return false;
    const QSizeF cabe = QSizeF(*tamano).scaled(zona.size(), Qt::KeepAspectRatio);
    const qreal dpr = pintor.device() ? pintor.device()->devicePixelRatioF() : 1;
    const QSize caja(std::max(1, int(std::ceil(cabe.width() * dpr))), std::max(1, int(std::ceil(cabe.height() * dpr))));
    const std::optional<QImage> imagen = obtenerImagenArchivo(url, caja);
    if (!imagen)
        return false;
    pintor.save();
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(QRectF(zona.center() - QPointF(cabe.width() / 2, cabe.height() / 2), cabe), *imagen);
    pintor.restore();
    return true;
}

void esperarImagenesArchivo()
{
    obreros().waitForDone();
    QCoreApplication::sendPostedEvents(&avisoImagenesArchivo());
}

void vaciarImagenesArchivo()
{
    esperarImagenesArchivo();
    cache().clear();
    medidas().clear();
    fallidas().clear();
}

void AvisoImagenesArchivo::repintarAlLlegar(QWidget* vista)
{
    connect(this, &AvisoImagenesArchivo::lista, vista, [vista] { vista->update(); });
}

AvisoImagenesArchivo& avisoImagenesArchivo()
{
    static auto* aviso = new AvisoImagenesArchivo(QCoreApplication::instance());
    return *aviso;
}
