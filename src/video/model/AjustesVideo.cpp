/*
 * Gives the project settings their display names, their output size and their JSON form. The JSON
 * holds the raw values of the `Casos` tables and not the display names, so a name can be reworded
 * without touching stored edits. Reading passes the frame rate through `fpsValido`, while
 * `calcularTamano` takes its shape from `obtenerProporcion` and falls back on the source's own.
 */
#include "video/model/AjustesVideo.h"

#include "video/model/Json.h"

#include <cmath>

QString obtenerNombre(AjustesVideo::Formato formato)
{
    using F = AjustesVideo::Formato;
    switch (formato) {
    case F::original: return QStringLiteral("Original");
    case F::vertical: return QStringLiteral("Vertical 9:16");
    case F::horizontal: return QStringLiteral("Horizontal 16:9");
    case F::cuadrado: return QStringLiteral("Cuadrado 1:1");
    case F::retrato: return QStringLiteral("Retrato 4:5");
    }
    // Reached only by a number outside the enumeration.
    return {};
}

std::optional<double> obtenerProporcion(AjustesVideo::Formato formato)
{
    using F = AjustesVideo::Formato;
    switch (formato) {
    case F::original: return std::nullopt;
    // 9 / 16, exact in binary.
    case F::vertical: return 0.5625;
    case F::horizontal: return 16.0 / 9.0;
    case F::cuadrado: return 1.0;
    case F::retrato: return 0.8;
    }
    return std::nullopt;
}

QString obtenerNombre(AjustesVideo::Encaje encaje)
{
    return encaje == AjustesVideo::Encaje::encajar ? QStringLiteral("Entero, con barras")
                                                   : QStringLiteral("Llenar, recortando");
}

QString obtenerNombre(AjustesVideo::Fondo fondo)
{
    switch (fondo) {
    case AjustesVideo::Fondo::negro: return QStringLiteral("Negro");
    case AjustesVideo::Fondo::blanco: return QStringLiteral("Blanco");
    case AjustesVideo::Fondo::azul: return QStringLiteral("Azul Tavro");
    }
    return {};
}

QSize AjustesVideo::calcularTamano(double ancho, double alto) const
{
    // `original` has no proportion of its own and takes the source's; a source without a positive
    // height counts as square, which avoids dividing by zero.
    const double r = obtenerProporcion(formato).value_or(alto > 0 ? ancho / alto : 1.0);
    double lado = std::max(ancho, alto);
    // The limit only shrinks: one above the source's longer side changes nothing.
    if (ladoMaximo)
        lado = std::min(lado, *ladoMaximo);
    // The longer side gets `lado` and the other follows from the proportion. A 1920x1080 source in
    // `vertical` gives 1080x1920, or 720x1280 with a limit of 1280. From a 1080x1080 source the
    // width is 607.5, which `par` turns into 608.
    const double w = r >= 1 ? lado : r * lado;
    const double h = r >= 1 ? lado / r : lado;
    // Encoders want even sides; std::round takes halves away from zero. A source's odd side thus
    // gains a line, which its placement leaves to the background rather than stretch the picture.
    const auto par = [](double v) { return int(std::round(v / 2) * 2); };
    return QSize(par(w), par(h));
}

int AjustesVideo::fpsValido(int fps)
{
    // Both ends are included: 240 stays, 241 becomes 30.
    return fps >= 1 && fps <= 240 ? fps : 30;
}

QJsonObject AjustesVideo::toJson() const
{
    QJsonObject o{
        {QStringLiteral("formato"), valorCrudo(formato)},
        {QStringLiteral("encaje"), valorCrudo(encaje)},
        {QStringLiteral("fondo"), valorCrudo(fondo)},
        {QStringLiteral("fps"), fps},
    };
    // No limit is stored as a missing key, which `fromJson` reads back as absent.
    if (ladoMaximo)
        o.insert(QStringLiteral("ladoMaximo"), *ladoMaximo);
    return o;
}

AjustesVideo AjustesVideo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("ajustes"));
    AjustesVideo a;
    a.formato = Json::caso<Formato>(o, QStringLiteral("formato"));
    a.encaje = Json::caso<Encaje>(o, QStringLiteral("encaje"));
    a.fondo = Json::caso<Fondo>(o, QStringLiteral("fondo"));
    // Read as 64 bits and checked before narrowing, since a cast could turn a huge number into a
    // believable rate: 4294967326 would become 30. Beyond `int` it is an error; within it, an
    // unplayable rate such as 1000 is read as 30.
    const qint64 fps = Json::entero(o, QStringLiteral("fps"));
    if (fps < INT_MIN || fps > INT_MAX)
        throw ErrorJson(ErrorJson::Clase::tipoDistinto, QStringLiteral("La clave «fps» no tiene el tipo esperado."),
                        QStringLiteral("fps"));
    // A stored rate that cannot be played is read as the one both the preview and the export use.
    a.fps = fpsValido(int(fps));
    a.ladoMaximo = Json::numeroOpcional(o, QStringLiteral("ladoMaximo"));
    return a;
}

size_t qHash(const AjustesVideo& a, size_t semilla) noexcept
{
    // `has_value` goes in as well, so that no limit and a limit of 0 feed the hash differently.
    return qHashMulti(semilla, int(a.formato), int(a.encaje), int(a.fondo), a.fps, a.ladoMaximo.has_value(),
                      a.ladoMaximo.value_or(0));
}
