#include "design/Fuentes.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QtEndian>
#include <QGuiApplication>
#include <QScreen>

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace {

// Sizes are given in logical pixels (the design's points); QFont wants typographic points.
qreal aPuntos(qreal pixeles)
{
    qreal dpi = 96;
    if (auto* pantalla = QGuiApplication::primaryScreen())
        dpi = pantalla->logicalDotsPerInchY();
    return pixeles * 72.0 / (dpi > 0 ? dpi : 96);
}

QFont crear(const QString& familia, qreal tamano, QFont::Weight peso)
{
    QFont f(familia);
    f.setPointSizeF(std::max<qreal>(aPuntos(tamano), 0.1));
    f.setWeight(peso);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

namespace {

std::future<void>& registro()
{
    static std::future<void> valor;
    return valor;
}

quint32 leer32(const char* p)
{
    return qFromBigEndian<quint32>(p);
}

quint16 leer16(const char* p)
{
    return qFromBigEndian<quint16>(p);
}

} // namespace

QByteArray desempaquetarWoff(const QByteArray& woff)
{
    // WOFF 1.0: a 44-byte header, then 20 bytes per table (tag, offset, compressed and original
    // length, checksum); a table shorter than its original length is a zlib stream.
    constexpr qsizetype cabecera = 44, entrada = 20;
    if (woff.size() < cabecera || !woff.startsWith("wOFF"))
        return {};
    const char* d = woff.constData();
    const quint16 tablas = leer16(d + 12);
    if (tablas == 0 || woff.size() < cabecera + qsizetype(tablas) * entrada)
        return {};
    int potencia = 0;
    while ((2 << potencia) <= tablas)
        ++potencia;
    QByteArray sfnt;
    sfnt.append(d + 4, 4);  // flavour: TrueType or CFF
    const auto poner16 = [&sfnt](quint16 v) { sfnt.append(char(v >> 8)).append(char(v)); };
    const auto poner32 = [&poner16](quint32 v) { poner16(quint16(v >> 16)); poner16(quint16(v)); };
    poner16(tablas);
    poner16(quint16(16u << potencia));
    poner16(quint16(potencia));
    poner16(quint16(tablas * 16u - (16u << potencia)));
    QByteArray cuerpo;
    const qsizetype inicio = 12 + qsizetype(tablas) * 16;
    for (int i = 0; i < tablas; ++i) {
        const char* e = d + cabecera + qsizetype(i) * entrada;
        const quint32 desplazamiento = leer32(e + 4), comprimida = leer32(e + 8), original = leer32(e + 12);
        if (comprimida > original || desplazamiento > quint32(woff.size()) || comprimida > woff.size() - desplazamiento)
            return {};
        QByteArray tabla = woff.mid(desplazamiento, comprimida);
        if (comprimida < original) {
            // qUncompress wants the expected length in front of the zlib stream.
            QByteArray conLongitud(4, Qt::Uninitialized);
            qToBigEndian<quint32>(original, conLongitud.data());
            tabla = qUncompress(conLongitud + tabla);
            if (tabla.size() != qsizetype(original))
                return {};
        }
        sfnt.append(e, 4);       // tag
        poner32(leer32(e + 16)); // checksum
        poner32(quint32(inicio + cuerpo.size()));
        poner32(original);
        cuerpo.append(tabla);
        cuerpo.append((4 - cuerpo.size() % 4) % 4, '\0');
    }
    return sfnt + cuerpo;
}

namespace {

std::future<void>& configuracion()
{
    static std::future<void> valor;
    return valor;
}

} // namespace

void empezarConfiguracionFuentes()
{
    // Parsing the configuration files and the font cache takes several milliseconds; it needs no
    // application, so it runs while the QApplication connects to the display.
    configuracion() = std::async(std::launch::async, [] { FcInit(); });
}

void empezarRegistroFuentes()
{
    static std::once_flag una;
    std::call_once(una, [] {
        // Decoding the font files takes a while; the font database may be filled from any thread.
        registro() = std::async(std::launch::async, [] {
            if (configuracion().valid())
                configuracion().wait();
            // Unpacked once here rather than by the text engine for every face it opens. A file
            // that fails to load is skipped; text then falls back to the desktop's face.
            const QDir carpeta(QStringLiteral(":/fuentes"));
            for (const QString& nombre : carpeta.entryList({QStringLiteral("*.woff")}, QDir::Files)) {
                QFile archivo(carpeta.filePath(nombre));
                if (archivo.open(QIODevice::ReadOnly))
                    QFontDatabase::addApplicationFontFromData(desempaquetarWoff(archivo.readAll()));
            }
        });
    });
}

void registrarFuentes()
{
    empezarRegistroFuentes();
    if (registro().valid())
        registro().get();
}

QFont lexend(qreal tamano, QFont::Weight peso)
{
    return crear(QStringLiteral("Lexend"), tamano, peso);
}

QFont lexendZetta(qreal tamano, QFont::Weight peso)
{
    return crear(QStringLiteral("Lexend Zetta"), tamano, peso);
}

QFont conTracking(QFont fuente, qreal tracking)
{
    fuente.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return fuente;
}

QFont fuenteMonoSistema(qreal tamano, QFont::Weight peso)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(std::max<qreal>(aPuntos(tamano), 0.1));
    f.setWeight(peso);
    f.setStyleHint(QFont::Monospace);
    return f;
}
