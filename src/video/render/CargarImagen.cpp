#include "video/render/CargarImagen.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <libheif/heif.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

bool heredaDe(const QMimeType& tipo, const QString& nombre)
{
    return tipo.isValid() && (tipo.name() == nombre || tipo.inherits(nombre));
}

QImage enSRGB(QImage imagen)
{
    const QColorSpace espacio = imagen.colorSpace();
    if (espacio.isValid() && espacio != QColorSpace(QColorSpace::SRgb))
        imagen.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return imagen;
}

struct BorrarContexto {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct BorrarManija {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct BorrarImagenHeif {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

bool esHeif(const QString& ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cabeza = archivo.read(64);
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(cabeza.constData()), int(cabeza.size()))
        == heif_filetype_yes_supported;
}

// The file's primary picture; the handle keeps its context alive.
std::unique_ptr<heif_image_handle, BorrarManija> primariaHeif(const QString& ruta)
{
    std::unique_ptr<heif_context, BorrarContexto> contexto(heif_context_alloc());
    if (!contexto)
        return nullptr;
    if (heif_context_read_from_file(contexto.get(), QFile::encodeName(ruta).constData(), nullptr).code != heif_error_Ok)
        return nullptr;
    heif_image_handle* manija = nullptr;
    if (heif_context_get_primary_image_handle(contexto.get(), &manija).code != heif_error_Ok)
        return nullptr;
    return std::unique_ptr<heif_image_handle, BorrarManija>(manija);
}

// The primary picture, with the file's rotation and mirroring applied by libheif.
std::optional<QImage> leerHeif(const QString& ruta)
{
    const std::unique_ptr<heif_image_handle, BorrarManija> primaria = primariaHeif(ruta);
    if (!primaria)
        return std::nullopt;
    heif_image_handle* manija = primaria.get();
    heif_image* decodificada = nullptr;
    if (heif_decode_image(manija, &decodificada, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, BorrarImagenHeif> imagen(decodificada);
    int paso = 0;
    const uint8_t* datos = heif_image_get_plane_readonly(decodificada, heif_channel_interleaved, &paso);
    const int ancho = heif_image_get_width(decodificada, heif_channel_interleaved);
    const int alto = heif_image_get_height(decodificada, heif_channel_interleaved);
    if (!datos || ancho <= 0 || alto <= 0)
        return std::nullopt;
    QImage copia(ancho, alto, QImage::Format_RGBA8888);
    if (copia.isNull())
        return std::nullopt;
    for (int y = 0; y < alto; ++y)
        std::memcpy(copia.scanLine(y), datos + qsizetype(y) * paso, size_t(ancho) * 4);
    return std::move(copia).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QSize> medirHeif(const QString& ruta)
{
    const std::unique_ptr<heif_image_handle, BorrarManija> primaria = primariaHeif(ruta);
    if (!primaria)
        return std::nullopt;
    heif_image_handle* manija = primaria.get();
    // After the file's rotation and mirroring, as the decoded picture comes out.
    const QSize tamano(heif_image_handle_get_width(manija), heif_image_handle_get_height(manija));
    if (tamano.isEmpty())
        return std::nullopt;
    return tamano;
}

void ampliarLimite()
{
    // Qt refuses pictures over 128 MB by default; a phone photo of 50 megapixels is larger.
    static std::once_flag limite;
    std::call_once(limite, [] {
        if (QImageReader::allocationLimit() > 0 && QImageReader::allocationLimit() < 1024)
            QImageReader::setAllocationLimit(1024);
    });
}

std::optional<QImage> leerMapaDeBits(const QString& ruta, int ladoMaximo)
{
    if (esHeif(ruta)) {
        if (std::optional<QImage> heif = leerHeif(ruta))
            return heif;
    }
    ampliarLimite();
    QImageReader lector(ruta);
    lector.setAutoTransform(true);
    // The extension may lie or name nothing: the content decides.
    lector.setDecideFormatFromContent(true);
    // A picture larger than wanted is decoded smaller where the format can (JPEG): far less memory.
    const QSize tamano = lector.size();
    const int lado = std::max(tamano.width(), tamano.height());
    if (ladoMaximo > 0 && lado > ladoMaximo) {
        const double s = double(ladoMaximo) / lado;
        lector.setScaledSize(QSize(std::max(1, int(std::lround(tamano.width() * s))),
                                   std::max(1, int(std::lround(tamano.height() * s)))));
    }
    QImage imagen = lector.read();
    if (imagen.isNull())
        return std::nullopt;
    imagen = enSRGB(std::move(imagen));
    // An opaque picture stays RGB32 (the same pixels with alpha 255), which tells the still clip
    // there is no transparency to fill; converted in place where Qt can, never held twice.
    const QImage::Format formato = imagen.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return std::move(imagen).convertToFormat(formato);
}

// Halves away from zero, as the pixel sizes of a drawing are rounded.
int redondear(double v)
{
    return int(std::lround(v));
}

// A drawing whose root says it is 0 wide or high is empty: Qt would measure its content instead.
bool dibujoVacio(const QString& ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return true;
    QXmlStreamReader lector(&archivo);
    while (lector.readNextStartElement()) {
        for (const char* lado : {"width", "height"}) {
            const QStringView valor = lector.attributes().value(QLatin1String(lado));
            if (valor.isEmpty())
                continue;
            // "0", "0px", "0.0pt": the number in front of the unit.
            qsizetype fin = 0;
            while (fin < valor.size() && (valor.at(fin).isDigit() || valor.at(fin) == u'.' || valor.at(fin) == u'-'
                                          || valor.at(fin) == u'+'))
                ++fin;
            bool numero = false;
            const double v = valor.left(fin).toDouble(&numero);
            if (numero && !(v > 0))
                return true;
        }
        return false;
    }
    return false;
}

// The pixel size a drawing is rasterised at, its long side at `ladoVectorial`.
std::optional<QSize> medirDibujo(const QString& ruta)
{
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(QFileInfo(ruta).fileName().toLower(), QMimeDatabase::MatchExtension);
    QSizeF puntos;
    if (heredaDe(tipo, QStringLiteral("application/pdf"))) {
        QPdfDocument documento;
        if (documento.load(ruta) != QPdfDocument::Error::None || documento.pageCount() < 1)
            return std::nullopt;
        puntos = documento.pagePointSize(0);
    } else {
        QSvgRenderer dibujo(ruta);
        if (!dibujo.isValid() || dibujoVacio(ruta))
            return std::nullopt;
        puntos = dibujo.defaultSize();
    }
    if (!(puntos.width() > 0) || !(puntos.height() > 0))
        return std::nullopt;
    const double s = ladoVectorial / std::max(puntos.width(), puntos.height());
    return QSize(redondear(puntos.width() * s), redondear(puntos.height() * s));
}

std::optional<QImage> rasterizar(const QString& ruta)
{
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(QFileInfo(ruta).fileName().toLower(), QMimeDatabase::MatchExtension);
    if (heredaDe(tipo, QStringLiteral("application/pdf"))) {
        QPdfDocument documento;
        if (documento.load(ruta) != QPdfDocument::Error::None || documento.pageCount() < 1)
            return std::nullopt;
        const QSizeF puntos = documento.pagePointSize(0);
        if (!(puntos.width() > 0) || !(puntos.height() > 0))
            return std::nullopt;
        const double s = ladoVectorial / std::max(puntos.width(), puntos.height());
        const QSize pixeles(redondear(puntos.width() * s), redondear(puntos.height() * s));
        QImage pagina = documento.render(0, pixeles);
        if (pagina.isNull() || pagina.size() != pixeles)
            return std::nullopt;
        return pagina.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    QSvgRenderer dibujo(ruta);
    if (!dibujo.isValid() || dibujoVacio(ruta))
        return std::nullopt;
    const QSizeF puntos = dibujo.defaultSize();
    if (!(puntos.width() > 0) || !(puntos.height() > 0))
        return std::nullopt;
    const double s = ladoVectorial / std::max(puntos.width(), puntos.height());
    QImage lienzo(redondear(puntos.width() * s), redondear(puntos.height() * s), QImage::Format_RGBA8888_Premultiplied);
    if (lienzo.isNull())
        return std::nullopt;
    lienzo.fill(Qt::transparent);
    QPainter pintor(&lienzo);
    pintor.setRenderHint(QPainter::Antialiasing);
    dibujo.render(&pintor, QRectF(QPointF(0, 0), QSizeF(lienzo.size())));
    pintor.end();
    return lienzo;
}

} // namespace

// Looked at before anything opens the path: reading a FIFO waits for a writer forever.
bool esArchivoNormal(const QString& ruta)
{
    struct stat datos {};
    return !ruta.isEmpty() && ::stat(QFile::encodeName(ruta).constData(), &datos) == 0 && S_ISREG(datos.st_mode);
}

bool esImagenVectorial(const QString& ruta)
{
    const QString nombre = QFileInfo(ruta).fileName().toLower();
    if (QFileInfo(nombre).suffix().isEmpty())
        return false;
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(nombre, QMimeDatabase::MatchExtension);
    if (tipo.isDefault())
        return false;
    return heredaDe(tipo, QStringLiteral("image/svg+xml")) || heredaDe(tipo, QStringLiteral("application/pdf"));
}

std::optional<QImage> cargarImagenCG(const QString& ruta)
{
    if (!esArchivoNormal(ruta))
        return std::nullopt;
    if (esImagenVectorial(ruta))
        return rasterizar(ruta);
    std::optional<QImage> imagen = leerMapaDeBits(ruta, 0);
    if (!imagen)
        return std::nullopt;
    return imagen->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

std::optional<QImage> cargarImagenCI(const QString& ruta, int ladoMaximo)
{
    if (!esArchivoNormal(ruta))
        return std::nullopt;
    if (esImagenVectorial(ruta)) {
        std::optional<QImage> dibujo = rasterizar(ruta);
        if (!dibujo)
            return std::nullopt;
        return dibujo->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return leerMapaDeBits(ruta, ladoMaximo);
}

std::optional<QSize> medirImagen(const QString& ruta)
{
    if (!esArchivoNormal(ruta))
        return std::nullopt;
    if (esImagenVectorial(ruta))
        return medirDibujo(ruta);
    if (esHeif(ruta)) {
        if (std::optional<QSize> heif = medirHeif(ruta))
            return heif;
    }
    ampliarLimite();
    QImageReader lector(ruta);
    lector.setAutoTransform(true);
    lector.setDecideFormatFromContent(true);
    QSize tamano = lector.size();
    if (!lector.canRead() || tamano.isEmpty())
        return std::nullopt;
    // The size is the stored one; a quarter turn of the orientation tag swaps its sides.
    if (lector.transformation() & QImageIOHandler::TransformationRotate90)
        tamano.transpose();
    return tamano;
}

QSize tamanoEnCaja(QSize tamano, QSize caja)
{
    if (tamano.isEmpty() || caja.isEmpty())
        return {};
    if (tamano.width() <= caja.width() && tamano.height() <= caja.height())
        return tamano;
    return tamano.scaled(caja, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

std::optional<QImage> cargarImagenEnCaja(const QString& ruta, QSize caja)
{
    const std::optional<QSize> tamano = medirImagen(ruta);
    if (!tamano)
        return std::nullopt;
    const QSize destino = tamanoEnCaja(*tamano, caja);
    if (destino.isEmpty())
        return std::nullopt;
    std::optional<QImage> imagen = cargarImagenCI(ruta, std::max(destino.width(), destino.height()));
    if (!imagen || imagen->isNull())
        return std::nullopt;
    if (imagen->size() != destino)
        *imagen = imagen->scaled(destino, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (imagen->format() != QImage::Format_ARGB32_Premultiplied && imagen->format() != QImage::Format_RGB32)
        *imagen = std::move(*imagen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return imagen;
}
