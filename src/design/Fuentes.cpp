#include "design/Fuentes.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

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

// The bundled faces as plain TrueType. WOFF2 must be unpacked before use, and Qt's font engines
// would unpack it again for every size and weight drawn; unpacked once here, it costs nothing later.
QByteArray comoSfnt(FT_Library ft, const QByteArray& archivo)
{
    FT_Face cara = nullptr;
    if (FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(archivo.constData()), archivo.size(), 0, &cara) != 0)
        return archivo;
    QByteArray sfnt;
    FT_ULong largo = 0;
    // Tag 0 is the whole font as FreeType holds it, the unpacked one for a packed file.
    if (FT_Load_Sfnt_Table(cara, 0, 0, nullptr, &largo) == 0 && largo > 0) {
        sfnt.resize(qsizetype(largo));
        if (FT_Load_Sfnt_Table(cara, 0, 0, reinterpret_cast<FT_Byte*>(sfnt.data()), &largo) != 0)
            sfnt.clear();
    }
    FT_Done_Face(cara);
    return sfnt.isEmpty() ? archivo : sfnt;
}

QList<QByteArray> desempacarCaras()
{
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0)
        ft = nullptr;
    QList<QByteArray> caras;
    const QDir carpeta(QStringLiteral(":/fuentes"));
    for (const QString& nombre : carpeta.entryList({QStringLiteral("*.woff2"), QStringLiteral("*.ttf")}, QDir::Files)) {
        QFile archivo(carpeta.filePath(nombre));
        if (archivo.open(QIODevice::ReadOnly))
            caras << (ft ? comoSfnt(ft, archivo.readAll()) : archivo.readAll());
    }
    if (ft)
        FT_Done_FreeType(ft);
    return caras;
}

struct Registro {
    std::promise<void> hecho;
    std::shared_future<void> listo = hecho.get_future().share();
    std::future<void> hilo;
};

Registro& registro()
{
    static Registro valor;
    return valor;
}

std::future<QList<QByteArray>>& desempacadas()
{
    static std::future<QList<QByteArray>> valor;
    return valor;
}

} // namespace

void empezarConfiguracionFuentes()
{
    // Parsing the configuration files and the font cache, and unpacking the bundled faces, take
    // several milliseconds; neither needs an application, so they run while the QApplication
    // connects to the display.
    desempacadas() = std::async(std::launch::async, [] {
        FcInit();
        return desempacarCaras();
    });
}

void empezarRegistroFuentes()
{
    static std::once_flag una;
    std::call_once(una, [] {
        // The font database may be filled from any thread.
        registro().hilo = std::async(std::launch::async, [] {
            const bool alArrancar = desempacadas().valid();
            // A face that fails to load is skipped; text then falls back to the desktop's face.
            const QList<QByteArray> caras = alArrancar ? desempacadas().get() : desempacarCaras();
            for (const QByteArray& cara : caras)
                QFontDatabase::addApplicationFontFromData(cara);
            registro().hecho.set_value();
            if (!alArrancar)
                return;
            // The first text measured fills the font database and each family's fallback list,
            // which are kept for the whole process: done here, the first window's thread skips it.
            for (const QFont& fuente : {QFont(QStringLiteral("Lexend")), QFont(QStringLiteral("Lexend Zetta")),
                                        QGuiApplication::font()})
                QFontMetricsF(fuente).horizontalAdvance(QStringLiteral("Tavro"));
        });
    });
}

void registrarFuentes()
{
    empezarRegistroFuentes();
    registro().listo.wait();
}

void terminarRegistroFuentes()
{
    if (registro().hilo.valid())
        registro().hilo.wait();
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
