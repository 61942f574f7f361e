#include "design/Fuentes.h"

#include <QDir>
#include <QFontDatabase>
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
            // A file that fails to load is skipped; text then falls back to the desktop's face.
            const QDir carpeta(QStringLiteral(":/fuentes"));
            for (const QString& nombre :
                 carpeta.entryList({QStringLiteral("*.woff2"), QStringLiteral("*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(carpeta.filePath(nombre));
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
