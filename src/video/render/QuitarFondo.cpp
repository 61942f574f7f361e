#include "video/render/QuitarFondo.h"

#include "video/render/ArchivoAgregado.h"
#include "video/render/CacheAcotado.h"
#include "video/render/CargarImagen.h"
#include "video/render/Lamina.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

qsizetype bytesCubo(const std::shared_ptr<const CuboColor>& c)
{
    return qsizetype(c->size() * sizeof(float)) + 64;
}

CacheAcotado<Recorte, std::shared_ptr<const CuboColor>>& cubosCroma()
{
    static CacheAcotado<Recorte, std::shared_ptr<const CuboColor>> cache(32 << 20, bytesCubo);
    return cache;
}

// A file as it is now: a file rewritten at the same path is a new key.
struct ClaveFondo {
    QString ruta;
    qint64 modificado = 0;
    qint64 tamano = 0;
    friend bool operator==(const ClaveFondo&, const ClaveFondo&) = default;
};

size_t qHash(const ClaveFondo& c, size_t semilla = 0) noexcept
{
    return qHashMulti(semilla, c.ruta, c.modificado, c.tamano);
}

CacheAcotado<ClaveFondo, QImage>& imagenesFondo()
{
    static CacheAcotado<ClaveFondo, QImage> cache(256 << 20, [](const QImage& i) { return qsizetype(i.sizeInBytes()) + 64; });
    return cache;
}

// JPEG (JFIF) BT.601 chroma rows.
std::array<double, 2> croma(double r, double g, double b)
{
    return {-0.168736 * r - 0.331264 * g + 0.5 * b, 0.5 * r - 0.418688 * g - 0.081312 * b};
}

} // namespace

MedidasCroma medidasCroma(const Recorte& recorte)
{
    MedidasCroma m;
    m.interior = 0.04 + 0.36 * recorte.intensidad;
    m.exterior = m.interior + 0.01 + 0.3 * recorte.suavidad;
    m.radioReflejo = m.exterior + 0.2;
    m.verde = recorte.clave.g >= recorte.clave.r && recorte.clave.g >= recorte.clave.b;
    return m;
}

std::array<double, 4> colorCroma(const Recorte& recorte, double r, double g, double b)
{
    const MedidasCroma m = medidasCroma(recorte);
    const auto k = croma(recorte.clave.r, recorte.clave.g, recorte.clave.b);
    const auto c = croma(r, g, b);
    const double d = std::hypot(c[0] - k[0], c[1] - k[1]);
    const double x = std::clamp((d - m.interior) / std::max(m.exterior - m.interior, 0.0001), 0.0, 1.0);
    const double a = x * x * (3 - 2 * x);
    if (recorte.quitarReflejo && d < m.radioReflejo) {
        if (m.verde)
            g = std::min(g, std::max(r, b));
        else
            b = std::min(b, std::max(r, g));
    }
    return {r * a, g * a, b * a, a};
}

std::shared_ptr<const CuboColor> crearCuboCroma(const Recorte& recorte)
{
    Recorte clave = recorte;
    clave.detras = Recorte::Detras::nada();
    if (auto hallado = cubosCroma().buscar(clave))
        return *hallado;
    auto cubo = std::make_shared<CuboColor>(size_t(ladoCubo) * ladoCubo * ladoCubo * 4);
    for (int bi = 0; bi < ladoCubo; ++bi)
        for (int gi = 0; gi < ladoCubo; ++gi)
            for (int ri = 0; ri < ladoCubo; ++ri) {
                const auto e = colorCroma(clave, ri / 31.0, gi / 31.0, bi / 31.0);
                float* d = &(*cubo)[((size_t(bi) * ladoCubo + gi) * ladoCubo + ri) * 4];
                for (int c = 0; c < 4; ++c)
                    d[c] = float(e[c]);
            }
    std::shared_ptr<const CuboColor> listo = std::move(cubo);
    cubosCroma().guardar(clave, listo);
    return listo;
}

QImage aplicarCroma(const QImage& imagen, const Recorte& recorte)
{
    if (imagen.isNull())
        return imagen;
    const auto cubo = crearCuboCroma(recorte);
    Lamina l = Lamina::desde(imagen);
    repartirLamina(l, [&](int, qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; i += 4) {
            float* p = &l.p[i];
            const float a = p[3];
            if (a <= 0)
                continue;
            float s[4];
            leerCubo(*cubo, std::clamp(p[0] / a, 0.0f, 1.0f), std::clamp(p[1] / a, 0.0f, 1.0f), std::clamp(p[2] / a, 0.0f, 1.0f), s);
            // The table holds premultiplied colour for an opaque pixel; the frame's own alpha multiplies in.
            for (int c = 0; c < 4; ++c)
                p[c] = s[c] * a;
        }
    });
    QImage salida = l.aImagen();
    Lamina::devolver(std::move(l));
    return salida;
}

namespace {

QImage aplicarMascara(const QImage& cuadro, const QImage& mascara)
{
    QImage resultado = cuadro.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage escalada = mascara.size() == cuadro.size()
        ? mascara
        : mascara.scaled(cuadro.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter pintor(&resultado);
    pintor.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    pintor.drawImage(0, 0, escalada);
    return resultado;
}

QList<QRect> cajasDe(const QList<Personas::Vista>& vistas)
{
    QList<QRect> cajas;
    for (const Personas::Vista& v : vistas)
        cajas.append(v.caja);
    return cajas;
}

bool haySegura(const QList<Personas::Vista>& vistas)
{
    return std::any_of(vistas.cbegin(), vistas.cend(), [](const Personas::Vista& v) { return v.segura; });
}

} // namespace

QImage recortarPersona(const QImage& cuadro, SegmentadorPersona& segmentador)
{
    const QList<Personas::Vista> vistas = segmentador.personas(cuadro);
    const std::optional<QImage> mascara = segmentador.mascara(cuadro, haySegura(vistas) ? cajasDe(vistas) : QList<QRect>());
    if (!mascara || mascara->isNull())
        return cuadro;
    return aplicarMascara(cuadro, *mascara);
}

QImage MemoriaPersona::recortar(qint32 pista, qint32 pieza, double tiempo, const QImage& cuadro, SegmentadorPersona& segmentador)
{
    const std::pair<qint32, qint32> clave{pista, pieza};
    // A mask or boxes of another frame size belong to another source: they would cut the wrong place.
    const auto estado = [&]() -> Estado& {
        Estado& e = estados_[clave];
        if (e.tamano != cuadro.size()) {
            e = Estado{};
            e.tamano = cuadro.size();
        }
        return e;
    };
    bool buscar = false;
    {
        QMutexLocker bloqueo(&candado_);
        const Estado& e = estado();
        buscar = !e.buscadoAlgunaVez || std::abs(tiempo - e.buscado) >= intervalo - 1e-9;
    }
    // The detector and the cut run outside the lock: they are the slow part, and the layers are independent.
    std::optional<QList<Personas::Vista>> vistas;
    if (buscar)
        vistas = segmentador.personas(cuadro);
    QList<QRect> cajas;
    {
        QMutexLocker bloqueo(&candado_);
        Estado& e = estado();
        if (vistas) {
            const bool segura = haySegura(*vistas);
            // Doubtful people count beside a sure one, as in the frame analysis.
            const bool confirmadas = segura
                || (e.buscadoAlgunaVez && e.habiaSegura && std::abs(tiempo - e.buscado) <= intervalo * 1.5 + 1e-9);
            e.buscado = tiempo;
            e.buscadoAlgunaVez = true;
            e.habiaSegura = segura;
            if (!vistas->isEmpty() && confirmadas) {
                e.cajas = cajasDe(*vistas);
                e.hallado = tiempo;
            }
        }
        if (!e.cajas.isEmpty() && std::abs(tiempo - e.hallado) <= espera)
            cajas = e.cajas;
    }
    const std::optional<QImage> mascara = segmentador.mascara(cuadro, cajas);
    QImage usada;
    {
        QMutexLocker bloqueo(&candado_);
        Estado& e = estado();
        if (mascara && !mascara->isNull()) {
            e.mascara = *mascara;
            // A mask cut around carried boxes is as old as the look that found them: it does not
            // stretch a miss past `espera`.
            e.enmascarado = cajas.isEmpty() ? tiempo : e.hallado;
            usada = *mascara;
        } else if (!e.mascara.isNull() && std::abs(tiempo - e.enmascarado) <= espera) {
            usada = e.mascara;
        }
    }
    return usada.isNull() ? cuadro : aplicarMascara(cuadro, usada);
}

QImage llenarMarco(const QImage& imagen, QSize tamano)
{
    const int w = imagen.width(), h = imagen.height();
    if (w <= 0 || h <= 0)
        return imagen;
    const double s = std::max(double(tamano.width()) / w, double(tamano.height()) / h);
    QImage salida(tamano, QImage::Format_ARGB32_Premultiplied);
    salida.fill(Qt::transparent);
    QPainter pintor(&salida);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.translate((tamano.width() - w * s) / 2, (tamano.height() - h * s) / 2);
    pintor.scale(s, s);
    pintor.drawImage(QPointF(0, 0), imagen);
    return salida;
}

std::optional<QImage> cargarImagenFondo(const QUrl& url)
{
    // Only files already on this machine: a path that is a cloud placeholder, a device or a
    // folder would block the frame or read nothing useful.
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return std::nullopt;
    const ClaveFondo clave{info.canonicalFilePath(), info.lastModified().toMSecsSinceEpoch(), info.size()};
    if (auto hallada = imagenesFondo().buscar(clave))
        return *hallada;
    // A picture cut short would show grey or half of itself: it is left out, as an export asked first.
    if (revisarImagenAgregada(info.filePath()) != LecturaArchivo::entera)
        return std::nullopt;
    std::optional<QImage> imagen = cargarImagenCI(info.filePath());
    // A failed read stores nothing, so the file is tried again on the next frame.
    if (!imagen)
        return std::nullopt;
    imagenesFondo().guardar(clave, *imagen);
    return imagen;
}
