#include "design/Fuentes.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResource>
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

// The bundled faces, straight from the resources: they are stored unpacked and uncompressed, so
// nothing is copied or decoded at start.
QList<QByteArray> carasIncluidas()
{
    QList<QByteArray> caras;
    const QDir carpeta(QStringLiteral(":/fuentes"));
    for (const QString& nombre : carpeta.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        const QResource recurso(carpeta.filePath(nombre));
        if (recurso.isValid() && recurso.compressionAlgorithm() == QResource::NoCompression)
            caras << QByteArray::fromRawData(reinterpret_cast<const char*>(recurso.data()), recurso.size());
        else
            caras << recurso.uncompressedData();
    }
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
        // The font database may be filled from any thread.
        registro().hilo = std::async(std::launch::async, [] {
            const bool alArrancar = configuracion().valid();
            if (alArrancar)
                configuracion().wait();
            // A face that fails to load is skipped; text then falls back to the desktop's face.
            for (const QByteArray& cara : carasIncluidas())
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
