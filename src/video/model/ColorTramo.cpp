/*
 * Converts a colour grade to JSON and back, hashes it, and supplies the Spanish labels of its
 * filters. Writing, reading and hashing walk the twenty numbers through one template, so the three
 * agree on which fields exist and in what order. Reading is strict about those numbers: a missing
 * key or a value of another type throws, and the half-filled grade is discarded with the
 * exception.
 */
#include "video/model/ColorTramo.h"

#include "video/model/Json.h"

std::optional<ColorHSL> colorHSLDesdeEntero(int valor)
{
    // The range is checked before the cast, because casting a number outside 0 to 7 would give a
    // `ColorHSL` that names no band. So 7 gives `magenta`, while 8 and -1 give nothing.
    if (valor < 0 || valor > 7)
        return std::nullopt;
    return static_cast<ColorHSL>(valor);
}

QList<ColorHSL> todosLosColoresHSL()
{
    QList<ColorHSL> bandas;
    // The limit 7 is the same one that `colorHSLDesdeEntero` checks. A new band has to raise both,
    // and the eight default entries of `ColorTramo::hsl` as well.
    for (int i = 0; i <= 7; ++i)
        bandas.append(static_cast<ColorHSL>(i));
    return bandas;
}

QString obtenerNombre(ColorTramo::Filtro filtro)
{
    using F = ColorTramo::Filtro;
    // With no `default`, a compiler that checks switches can report a filter added without a
    // label. A value cast from outside the enum falls through to the empty text.
    switch (filtro) {
    case F::ninguno: return QStringLiteral("Sin filtro");
    case F::vivo: return QStringLiteral("Vivo");
    case F::calido: return QStringLiteral("Cálido");
    case F::frio: return QStringLiteral("Frío");
    case F::cine: return QStringLiteral("Cine");
    case F::retro: return QStringLiteral("Retro");
    case F::instantanea: return QStringLiteral("Instantánea");
    case F::blancoNegro: return QStringLiteral("Blanco y negro");
    case F::noir: return QStringLiteral("Noir");
    case F::sepia: return QStringLiteral("Sepia");
    case F::drama: return QStringLiteral("Drama");
    case F::hdr: return QStringLiteral("HDR");
    case F::glamour: return QStringLiteral("Glamour");
    case F::pelicula: return QStringLiteral("Película");
    }
    return {};
}

QString obtenerDescripcion(ColorTramo::Filtro filtro)
{
    using F = ColorTramo::Filtro;
    switch (filtro) {
    case F::ninguno: return QStringLiteral("Como se grabó");
    case F::vivo: return QStringLiteral("Colores más intensos");
    case F::calido: return QStringLiteral("Tonos de atardecer");
    case F::frio: return QStringLiteral("Tonos azulados");
    case F::cine: return QStringLiteral("Contraste suave de película");
    case F::retro: return QStringLiteral("Como una foto de los 70");
    case F::instantanea: return QStringLiteral("Como una foto instantánea");
    case F::blancoNegro: return QStringLiteral("Sin color");
    case F::noir: return QStringLiteral("Blanco y negro con mucho contraste");
    case F::sepia: return QStringLiteral("Tono marrón antiguo");
    case F::drama: return QStringLiteral("Sombras y luces intensas");
    case F::hdr: return QStringLiteral("Todo el detalle, de las luces a las sombras");
    case F::glamour: return QStringLiteral("Brillo suave, piel luminosa");
    case F::pelicula: return QStringLiteral("Negros lavados, grano y calidez");
    }
    return {};
}

QJsonObject ColorTramo::HSL::toJson() const
{
    return {{QStringLiteral("tono"), tono}, {QStringLiteral("saturacion"), saturacion}, {QStringLiteral("luz"), luz}};
}

ColorTramo::HSL ColorTramo::HSL::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("hsl"));
    return {Json::numero(o, QStringLiteral("tono")), Json::numero(o, QStringLiteral("saturacion")),
            Json::numero(o, QStringLiteral("luz"))};
}

namespace {

// The twenty numbers of a grade under their keys, in declared order.
template <class Grado, class F>
void porCadaNumero(Grado& c, F&& f)
{
    // These keys are the stored format: `fromJson` requires each one, so renaming a key makes
    // existing records unreadable. `Grado` is deduced as const for writing and hashing and as
    // mutable for reading, which is what lets the reader's lambda take a `double&` and assign
    // through it.
    f(QStringLiteral("intensidad"), c.intensidad);
    f(QStringLiteral("brillo"), c.brillo);
    f(QStringLiteral("contraste"), c.contraste);
    f(QStringLiteral("saturacion"), c.saturacion);
    f(QStringLiteral("calidez"), c.calidez);
    f(QStringLiteral("vineta"), c.vineta);
    f(QStringLiteral("exposicion"), c.exposicion);
    f(QStringLiteral("luces"), c.luces);
    f(QStringLiteral("sombras"), c.sombras);
    f(QStringLiteral("blancos"), c.blancos);
    f(QStringLiteral("negros"), c.negros);
    f(QStringLiteral("tinte"), c.tinte);
    f(QStringLiteral("vibracion"), c.vibracion);
    f(QStringLiteral("nitidez"), c.nitidez);
    f(QStringLiteral("claridad"), c.claridad);
    f(QStringLiteral("ruido"), c.ruido);
    f(QStringLiteral("grano"), c.grano);
    f(QStringLiteral("resplandor"), c.resplandor);
    f(QStringLiteral("drama"), c.drama);
    f(QStringLiteral("desvanecido"), c.desvanecido);
}

} // namespace

QJsonObject ColorTramo::toJson() const
{
    // The bands sit in their own list under "hsl", so the "saturacion" of a band does not collide
    // with the grade's own "saturacion" at this level.
    QJsonObject o{{QStringLiteral("filtro"), valorCrudo(filtro)}, {QStringLiteral("hsl"), Json::escribirLista(hsl)}};
    porCadaNumero(*this, [&](const QString& clave, double v) { o.insert(clave, v); });
    return o;
}

ColorTramo ColorTramo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("color"));
    ColorTramo c;
    c.filtro = Json::caso<Filtro>(o, QStringLiteral("filtro"));
    // The neutral defaults of `c` do not fill gaps: `Json::numero` throws on an absent key, so
    // each number that survives comes from the record.
    porCadaNumero(c, [&](const QString& clave, double& v) { v = Json::numero(o, clave); });
    // The stored list is kept as it stands; users index it by band.
    c.hsl = Json::lista<HSL>(o, QStringLiteral("hsl"));
    return c;
}

size_t qHash(const ColorTramo::HSL& h, size_t semilla) noexcept
{
    return qHashMulti(semilla, h.tono, h.saturacion, h.luz);
}

size_t qHash(const ColorTramo& c, size_t semilla) noexcept
{
    // Each step takes the previous hash as its seed, so position counts: 0.5 in `brillo` and 0.5
    // in `tinte` lead to different chains.
    size_t h = qHash(valorCrudo(c.filtro), semilla);
    porCadaNumero(c, [&](const QString&, double v) { h = qHashMulti(h, v); });
    return qHashRange(c.hsl.begin(), c.hsl.end(), h);
}
