#include "design/Fuentes.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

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

// The bundled faces, straight from the resources, each with its resource path: they are stored
// unpacked and uncompressed, so nothing is copied or decoded at start.
QList<std::pair<QString, QByteArray>> carasIncluidas()
{
    QList<std::pair<QString, QByteArray>> caras;
    const QDir carpeta(QStringLiteral(":/fuentes"));
    // Filtered by hand: a name filter compiles a regular expression, which costs more than the list.
    for (const QString& nombre : carpeta.entryList(QDir::Files)) {
        if (!nombre.endsWith(QLatin1String(".ttf")))
            continue;
        const QResource recurso(carpeta.filePath(nombre));
        if (recurso.isValid() && recurso.compressionAlgorithm() == QResource::NoCompression)
            caras.append({recurso.absoluteFilePath(),
                          QByteArray::fromRawData(reinterpret_cast<const char*>(recurso.data()), recurso.size())});
        else
            caras.append({recurso.absoluteFilePath(), recurso.uncompressedData()});
    }
    return caras;
}

// Before the QApplication exists the faces go straight into fontconfig's set of application
// fonts, where Qt's font database finds them with the desktop's own when it is first filled.
// Each is named by its resource path, from which Qt's FreeType engine reads a face that is not a
// file on disk. Returns whether every face went in.
bool anadirAFontconfig()
{
    FcConfig* config = FcConfigGetCurrent();
    FcFontSet* conjunto = FcConfigGetFonts(config, FcSetApplication);
    if (!conjunto) {
        // fontconfig makes the application set on the first folder added, even one that does not
        // exist; a missing folder is not scanned, where a missing file would start FreeType.
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(":/no-existe"));
        conjunto = FcConfigGetFonts(config, FcSetApplication);
    }
    FT_Library biblioteca = nullptr;
    if (!conjunto || FT_Init_FreeType(&biblioteca) != 0)
        return false;
    bool todas = true;
    for (const auto& [ruta, datos] : carasIncluidas()) {
        FT_Face cara = nullptr;
        FcPattern* patron = nullptr;
        if (FT_New_Memory_Face(biblioteca, reinterpret_cast<const FT_Byte*>(datos.constData()), datos.size(), 0, &cara)
            == 0) {
            patron = FcFreeTypeQueryFace(cara, reinterpret_cast<const FcChar8*>(ruta.toUtf8().constData()), 0, nullptr);
            FT_Done_Face(cara);
        }
        if (!patron || !FcFontSetAdd(conjunto, patron)) {
            if (patron)
                FcPatternDestroy(patron);
            todas = false;
        }
    }
    FT_Done_FreeType(biblioteca);
    return todas;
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

std::shared_future<bool>& configuracion()
{
    static std::shared_future<bool> valor;
    return valor;
}

} // namespace

void empezarConfiguracionFuentes()
{
    // Parsing the configuration files and the font cache takes several milliseconds, and the
    // bundled faces a few more; neither needs the application, so both run while the QApplication
    // connects to the display.
    configuracion() = std::async(std::launch::async, [] { return FcInit() && anadirAFontconfig(); });
}

void empezarRegistroFuentes()
{
    static std::once_flag una;
    std::call_once(una, [] {
        // The font database may be filled from any thread.
        registro().hilo = std::async(std::launch::async, [] {
            const bool alArrancar = configuracion().valid();
            // Added to fontconfig before the application existed, the faces are already there
            // unless something filled the font database first; otherwise, and when the console
            // did not start through main, Qt registers them (each one empties its database again).
            const bool enFontconfig = alArrancar && configuracion().get()
                && QFontDatabase::hasFamily(QStringLiteral("Lexend"))
                && QFontDatabase::hasFamily(QStringLiteral("Lexend Zetta"));
            if (!enFontconfig)
                for (const auto& cara : carasIncluidas())
                    QFontDatabase::addApplicationFontFromData(cara.second);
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

bool fuentesEnFontconfig()
{
    return configuracion().valid() && configuracion().get();
}

void esperarFuentesParaMedir()
{
    if (!fuentesEnFontconfig())
        registrarFuentes();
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
