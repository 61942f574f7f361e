#include "video/render/CargarImagen.h"

#include <QColorSpace>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSet>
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

// The colour space the file says its picture is in: its ICC profile, else its nclx primaries and
// transfer; none (taken as sRGB) when it says nothing or nothing Qt can convert from.
QColorSpace espacioHeif(const heif_image_handle* manija)
{
    const heif_color_profile_type tipo = heif_image_handle_get_color_profile_type(manija);
    if (tipo == heif_color_profile_type_prof || tipo == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(manija)), '\0');
        if (!icc.isEmpty() && heif_image_handle_get_raw_color_profile(manija, icc.data()).code == heif_error_Ok) {
            const QColorSpace espacio = QColorSpace::fromIccProfile(icc);
            if (espacio.isValid())
                return espacio;
        }
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(manija, &nclx).code != heif_error_Ok || !nclx)
        return {};
    const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> dueno(nclx, heif_nclx_color_profile_free);
    QColorSpace::TransferFunction transferencia = QColorSpace::TransferFunction::SRgb;
    float gamma = 0;
    switch (nclx->transfer_characteristics) {
    case heif_transfer_characteristic_linear: transferencia = QColorSpace::TransferFunction::Linear; break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        transferencia = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        transferencia = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    // PQ and HLG pictures need tone mapping that is not done here: their values are taken as they come.
    case heif_transfer_characteristic_ITU_R_BT_2100_0_PQ:
    case heif_transfer_characteristic_ITU_R_BT_2100_0_HLG: return {};
    // sRGB, and the video curves a phone writes for pictures in the same sense.
    default: break;
    }
    switch (nclx->color_primaries) {
    case heif_color_primaries_ITU_R_BT_709_5:
    case heif_color_primaries_unspecified: return QColorSpace(QColorSpace::Primaries::SRgb, transferencia, gamma);
    case heif_color_primaries_SMPTE_EG_432_1: return QColorSpace(QColorSpace::Primaries::DciP3D65, transferencia, gamma);
    default: break;
    }
    const QColorSpace espacio(QPointF(nclx->color_primary_white_x, nclx->color_primary_white_y),
                              QPointF(nclx->color_primary_red_x, nclx->color_primary_red_y),
                              QPointF(nclx->color_primary_green_x, nclx->color_primary_green_y),
                              QPointF(nclx->color_primary_blue_x, nclx->color_primary_blue_y), transferencia, gamma);
    return espacio.isValid() ? espacio : QColorSpace();
}

// The primary picture, with the file's rotation and mirroring applied by libheif, in sRGB.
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
    imagen.reset();
    // Converted to sRGB as a JPEG with the same profile is: a phone's Display P3 keeps its colours.
    if (const QColorSpace espacio = espacioHeif(manija); espacio.isValid()) {
        copia.setColorSpace(espacio);
        copia = enSRGB(std::move(copia));
    }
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
    // A picture cut short would show grey or half of itself: it is left out whole, on the canvas
    // as in the export.
    if (imagenIncompleta(ruta))
        return std::nullopt;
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

namespace {

// Whether the bytes [desde, hasta) of the file end in a run of zeros longer than any coder leaves:
// what was reserved and never written.
bool terminaEnCeros(QFile& archivo, qint64 desde, qint64 hasta)
{
    constexpr qint64 tramo = 64;
    if (hasta - desde < tramo || !archivo.seek(hasta - tramo))
        return false;
    const QByteArray cola = archivo.read(tramo);
    return cola.size() == tramo && cola.count('\0') == tramo;
}

// Reads big-endian fields of `n` bytes (0, 2, 4 or 8) one after another; `bien` turns false past the end.
struct LectorCampos {
    const QByteArray& d;
    qsizetype i = 0;
    bool bien = true;
    quint64 leer(int n)
    {
        if (n == 0)
            return 0;
        if (i + n > d.size()) {
            bien = false;
            i = d.size();
            return 0;
        }
        quint64 v = 0;
        for (int k = 0; k < n; ++k)
            v = (v << 8) | uchar(d.at(i + k));
        i += n;
        return v;
    }
};

// The byte ranges of the file that hold coded HEVC pictures (the image, its tiles, its alpha, its
// thumbnail), as the `meta` box's item list and locations give them; empty when they cannot be read.
QList<std::pair<qint64, qint64>> tramosHevc(const QByteArray& meta, qint64 largoArchivo)
{
    // The children of a box's content from `desde` to `hasta`: type → [start, end) of its content.
    const auto hijos = [&meta](qsizetype desde, qsizetype hasta) {
        QHash<QByteArray, std::pair<qsizetype, qsizetype>> cajas;
        while (hasta - desde >= 8) {
            const quint32 largo = qFromBigEndian<quint32>(meta.constData() + desde);
            if (largo < 8 || largo > quint64(hasta - desde))
                break;
            cajas.insert(meta.mid(desde + 4, 4), {desde + 8, desde + qsizetype(largo)});
            desde += largo;
        }
        return cajas;
    };
    // `meta` is a full box: four bytes of version and flags before its children.
    const auto cajas = hijos(4, meta.size());
    if (!cajas.contains("iinf") || !cajas.contains("iloc"))
        return {};
    QSet<quint32> hevc;
    {
        const auto [desde, hasta] = cajas.value("iinf");
        LectorCampos l{meta, desde};
        const int version = int(l.leer(1));
        l.leer(3);
        l.leer(version == 0 ? 2 : 4);
        while (l.bien && hasta - l.i >= 8) {
            const qsizetype caja = l.i;
            const quint32 largo = quint32(l.leer(4));
            if (largo < 8 || largo > quint64(hasta - caja) || l.leer(4) != 0x696e6665)  // infe
                break;
            const int v = int(l.leer(1));
            l.leer(3);
            if (v >= 2) {
                const quint32 id = quint32(l.leer(v == 2 ? 2 : 4));
                l.leer(2);
                const QByteArray tipo = meta.mid(l.i, 4);
                if (tipo == "hvc1" || tipo == "hev1")
                    hevc.insert(id);
            }
            l.i = caja + largo;
        }
    }
    QList<std::pair<qint64, qint64>> tramos;
    const auto [desde, hasta] = cajas.value("iloc");
    LectorCampos l{meta, desde};
    const int version = int(l.leer(1));
    l.leer(3);
    const int tamanos = int(l.leer(1));
    const int otros = int(l.leer(1));
    const int desplazamiento = tamanos >> 4, largoExtension = tamanos & 0xF, base = otros >> 4;
    const int indice = version >= 1 ? otros & 0xF : 0;
    const quint64 n = l.leer(version < 2 ? 2 : 4);
    for (quint64 k = 0; k < n && l.bien && l.i <= hasta; ++k) {
        const quint32 id = quint32(l.leer(version < 2 ? 2 : 4));
        const int metodo = version >= 1 ? int(l.leer(2) & 0xF) : 0;
        const quint64 referencia = l.leer(2);
        const quint64 inicio = l.leer(base);
        const quint64 extensiones = l.leer(2);
        for (quint64 e = 0; e < extensiones && l.bien; ++e) {
            l.leer(indice);
            const quint64 a = inicio + l.leer(desplazamiento);
            const quint64 largo = l.leer(largoExtension);
            // Only data in this file, at file offsets.
            if (hevc.contains(id) && metodo == 0 && referencia == 0 && a < quint64(largoArchivo))
                tramos.append({qint64(a), largo == 0 ? largoArchivo : qint64(std::min<quint64>(a + largo, largoArchivo))});
        }
    }
    return l.bien ? tramos : QList<std::pair<qint64, qint64>>{};
}

} // namespace

bool imagenIncompleta(const QString& ruta)
{
    if (!esArchivoNormal(ruta))
        return false;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cabeza = archivo.peek(8);
    if (cabeza.startsWith("\x89PNG\r\n\x1a\n")) {
        // The last chunk is IEND: its name and CRC close the file, whatever a writer appends after.
        const QByteArray todo = archivo.readAll();
        return !todo.contains(QByteArrayLiteral("IEND\xae\x42\x60\x82"));
    }
    if (esHeif(ruta)) {
        // Its boxes follow one another, each giving its own length: one that runs past the end of
        // the file, or a header cut in two, was cut off.
        const qint64 n = archivo.size();
        qint64 i = 0;
        QByteArray meta;
        while (n - i >= 8) {
            if (!archivo.seek(i))
                return false;
            const QByteArray caja = archivo.read(16);
            // Zeros where a box should start: the space a download reserves before it is written.
            if (caja.mid(4, 4) == QByteArray(4, '\0'))
                return true;
            quint64 largo = qFromBigEndian<quint32>(caja.constData());
            qint64 cabecera = 8;
            if (largo == 1) {
                if (caja.size() < 16)
                    return true;
                largo = qFromBigEndian<quint64>(caja.constData() + 8);
                cabecera = 16;
            } else if (largo == 0) {
                // The last box, to the end of the file.
                largo = quint64(n - i);
            }
            if (largo < quint64(cabecera))
                return false;
            if (largo > quint64(n - i))
                return true;
            if (caja.mid(4, 4) == "meta" && largo - quint64(cabecera) <= quint64(16 << 20) && archivo.seek(i + cabecera))
                meta = archivo.read(qint64(largo) - cabecera);
            i += qint64(largo);
        }
        if (i != n)
            return true;
        // Coded HEVC never holds three zero bytes in a row: a picture whose data ends in zeros was
        // reserved and never written. Only the pictures' own data: Exif may end in padding zeros.
        for (const auto& [desde, hasta] : tramosHevc(meta, n))
            if (terminaEnCeros(archivo, desde, hasta))
                return true;
        return false;
    }
    if (cabeza.startsWith("RIFF") && archivo.peek(12).mid(8) == "WEBP") {
        // Chunks as in HEIF, each giving its length. Zeros after the coded data cannot tell a
        // reserved file here: a picture of one flat colour codes as zeros too.
        const QByteArray riff = archivo.read(12);
        const qint64 n = qint64(qFromLittleEndian<quint32>(riff.constData() + 4)) + 8;
        if (n > archivo.size())
            return true;
        // What follows the RIFF data is not the picture's.
        qint64 i = 12;
        while (n - i >= 8) {
            if (!archivo.seek(i))
                return false;
            const QByteArray trozo = archivo.read(8);
            if (trozo.left(4) == QByteArray(4, '\0'))
                return true;
            const qint64 largo = qFromLittleEndian<quint32>(trozo.constData() + 4);
            if (largo > n - i - 8)
                return true;
            i += 8 + largo + (largo & 1);
        }
        return false;
    }
    if (cabeza.startsWith("BM") && cabeza.size() >= 6) {
        // The header gives the file's whole length (0 when the writer did not fill it in).
        const quint32 largo = qFromLittleEndian<quint32>(cabeza.constData() + 2);
        return largo != 0 && largo > quint64(archivo.size());
    }
    if (cabeza.startsWith("GIF87a") || cabeza.startsWith("GIF89a")) {
        // A whole one ends with its trailer byte, padding aside.
        const QByteArray todo = archivo.readAll();
        qsizetype fin = todo.size();
        while (fin > 0 && todo.at(fin - 1) == '\0')
            --fin;
        return fin == 0 || todo.at(fin - 1) != '\x3b';
    }
    if (!cabeza.startsWith("\xff\xd8\xff"))
        return false;
    // The picture's segments are walked from its start to its end mark: what a phone appends after
    // it (a motion photo's video, a maker's trailer) and the thumbnail inside its header are not
    // read as the picture. Only a walk that runs out of bytes says it is cut short; anything it
    // cannot follow counts as whole.
    const QByteArray d = archivo.readAll();
    const qsizetype n = d.size();
    const auto byte = [&d](qsizetype i) { return uchar(d.at(i)); };
    qsizetype i = 2;
    while (i < n) {
        if (byte(i) != 0xFF)
            return false;
        while (i < n && byte(i) == 0xFF)
            ++i;
        if (i >= n)
            return true;
        const uchar marca = byte(i++);
        if (marca == 0xD9)
            return false;
        if (marca == 0x01 || (marca >= 0xD0 && marca <= 0xD7))
            continue;
        if (i + 2 > n)
            return true;
        const int largo = (byte(i) << 8) | byte(i + 1);
        if (largo < 2)
            return false;
        i += largo;
        if (marca != 0xDA)
            continue;
        // Coded data runs to the next mark that is not a stuffed 0xFF or a restart.
        for (;;) {
            const qsizetype ff = d.indexOf(char(0xFF), i);
            if (ff < 0 || ff + 1 >= n)
                return true;
            const uchar siguiente = byte(ff + 1);
            if (siguiente == 0x00 || (siguiente >= 0xD0 && siguiente <= 0xD7)) {
                i = ff + 2;
                continue;
            }
            if (siguiente == 0xFF) {
                i = ff + 1;
                continue;
            }
            i = ff;
            break;
        }
    }
    return true;
}
