/*
 * Names, compares, hashes and stores the background removal of a piece. The backdrop `Detras` is a
 * tagged value: `caso` decides which payload is read, and equality, hashing and JSON switch on it
 * in the same way. `Recorte` nests the backdrop's JSON and hash inside its own, so a new case has
 * to be handled in each of those switches.
 */
#include "video/model/Recorte.h"

#include "video/model/Json.h"

#include <QColor>

QString nombreSinExtension(const QUrl& url)
{
    QString nombre = url.path();
    // Trailing slashes go first, or "/a/clip.mov/" would give an empty name; the size check leaves
    // a lone "/" in place.
    while (nombre.size() > 1 && nombre.endsWith(QLatin1Char('/')))
        nombre.chop(1);
    nombre = nombre.mid(nombre.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    // A dot in first position is part of the name, so ".config" stays whole, while "a.tar.gz"
    // loses just its last extension and becomes "a.tar".
    if (punto > 0)
        nombre.truncate(punto);
    return nombre;
}

QString obtenerNombre(Recorte::Modo modo)
{
    return modo == Recorte::Modo::color ? QStringLiteral("Pantalla verde") : QStringLiteral("Automático");
}

QString Recorte::Detras::obtenerNombre() const
{
    switch (caso) {
    case Caso::nada: return QStringLiteral("Nada");
    case Caso::color: return QStringLiteral("Un color");
    case Caso::imagen:
    case Caso::video: return nombreSinExtension(url);
    case Caso::desenfocado: return QStringLiteral("Desenfocado");
    }
    return {};
}

bool operator==(const Recorte::Detras& a, const Recorte::Detras& b)
{
    if (a.caso != b.caso)
        return false;
    // A payload that the case does not use is ignored: two `nada` backdrops are equal even if
    // their `color` fields differ.
    switch (a.caso) {
    case Recorte::Detras::Caso::color: return a.color == b.color;
    case Recorte::Detras::Caso::imagen:
    case Recorte::Detras::Caso::video: return a.url == b.url;
    default: return true;
    }
}

namespace {
// The order must follow `Caso`: `toJson` indexes this list with the enumerator and `fromJson`
// casts the position back, so "imagen" at 2 stands for `Caso::imagen`.
const QStringList casosDetras{QStringLiteral("nada"), QStringLiteral("color"), QStringLiteral("imagen"),
                              QStringLiteral("video"), QStringLiteral("desenfocado")};
}

QJsonObject Recorte::Detras::toJson() const
{
    const QString nombre = casosDetras.at(static_cast<int>(caso));
    switch (caso) {
    case Caso::color: return Json::escribirCaso(nombre, color.toJson());
    case Caso::imagen:
    case Caso::video: return Json::escribirCaso(nombre, Json::escribirUrl(url));
    default: return Json::escribirCaso(nombre);
    }
}

Recorte::Detras Recorte::Detras::fromJson(const QJsonValue& valor)
{
    const auto [nombre, interior] = Json::leerCaso(valor, casosDetras, QStringLiteral("detras"));
    Detras d;
    // `leerCaso` returns one of the listed names or throws, so `indexOf` finds a position here and
    // the cast yields a real case.
    d.caso = static_cast<Caso>(casosDetras.indexOf(nombre));
    switch (d.caso) {
    case Caso::color: d.color = ColorRGB::fromJson(Json::carga(interior, nombre)); break;
    case Caso::imagen:
    case Caso::video: d.url = Json::url(Json::carga(interior, nombre), nombre); break;
    // `nada` and `desenfocado` are written without a payload, so `carga` is not asked for one.
    default: break;
    }
    return d;
}

QJsonObject Recorte::toJson() const
{
    return {
        {QStringLiteral("modo"), valorCrudo(modo)},
        {QStringLiteral("clave"), clave.toJson()},
        {QStringLiteral("intensidad"), intensidad},
        {QStringLiteral("suavidad"), suavidad},
        {QStringLiteral("quitarReflejo"), quitarReflejo},
        {QStringLiteral("detras"), detras.toJson()},
    };
}

Recorte Recorte::fromJson(const QJsonValue& valor)
{
    // There are no fallbacks to the struct's defaults: a record lacking, say, "suavidad" throws
    // instead of reading as 0.15.
    const QJsonObject o = Json::objeto(valor, QStringLiteral("recorte"));
    Recorte r;
    r.modo = Json::caso<Modo>(o, QStringLiteral("modo"));
    r.clave = ColorRGB::fromJson(Json::requerido(o, QStringLiteral("clave")));
    r.intensidad = Json::numero(o, QStringLiteral("intensidad"));
    r.suavidad = Json::numero(o, QStringLiteral("suavidad"));
    r.quitarReflejo = Json::booleano(o, QStringLiteral("quitarReflejo"));
    r.detras = Detras::fromJson(Json::requerido(o, QStringLiteral("detras")));
    return r;
}

size_t qHash(const Recorte::Detras& d, size_t semilla) noexcept
{
    // Only the payload that `==` compares is mixed in; hashing an unused one would give equal
    // backdrops different hashes.
    switch (d.caso) {
    case Recorte::Detras::Caso::color: return qHashMulti(semilla, int(d.caso), d.color);
    case Recorte::Detras::Caso::imagen:
    case Recorte::Detras::Caso::video: return qHashMulti(semilla, int(d.caso), d.url);
    default: return qHashMulti(semilla, int(d.caso));
    }
}

size_t qHash(const Recorte& r, size_t semilla) noexcept
{
    return qHashMulti(semilla, int(r.modo), r.clave, r.intensidad, r.suavidad, r.quitarReflejo, r.detras);
}

void Recorte::ponerDetrasBlanco()
{
    // Replaces the whole backdrop, so the URL of an earlier picture or video is dropped as well.
    detras = Detras::deColor(ColorRGB::desdeColor(QColor::fromRgbF(0.97f, 0.97f, 0.97f)));
}
