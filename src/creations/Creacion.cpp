/*
 * Converts a creation record to and from JSON and computes its hash. On the way out, codificar
 * builds the object with toJson, which asks the nested files and edit for theirs, and writes it as
 * bytes; decodificar parses bytes and walks the same structure back through fromJson. The key
 * names tie both directions together: one renamed on a single side makes records already on disk
 * lose that field or fail to load.
 */
#include "creations/Creacion.h"

#include "video/model/Json.h"

#include <cmath>

namespace {

// A stored date: any finite number, kept as it is.
Instante fecha(const QJsonObject& o, const QString& clave)
{
    const double segundos = Json::numero(o, clave);
    // Galeria sorts records by their change date, and a NaN has no place in an ordering. Negative
    // dates are finite and pass.
    if (!std::isfinite(segundos))
        throw ErrorJson(ErrorJson::Clase::valorInvalido,
                        QStringLiteral("«%1» no es una fecha válida.").arg(clave), clave);
    return Instante(segundos);
}

} // namespace

QJsonObject Creacion::Archivo::toJson() const
{
    return {{QStringLiteral("ruta"), ruta}, {QStringLiteral("desde"), desde}, {QStringLiteral("duracion"), duracion}};
}

Creacion::Archivo Creacion::Archivo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("archivos"));
    return {Json::texto(o, QStringLiteral("ruta")), Json::numero(o, QStringLiteral("desde")),
            Json::numero(o, QStringLiteral("duracion"))};
}

// Galeria also sends this object to the cloud and reads it back through fromJson, so its keys bind
// cloud items as well as local files.
QJsonObject Creacion::Edicion::toJson() const
{
    return {
        {QStringLiteral("piezas"), Json::escribirLista(piezas)},
        {QStringLiteral("superpuestos"), Json::escribirLista(superpuestos)},
        {QStringLiteral("musica"), Json::escribirLista(musica)},
        {QStringLiteral("ajustes"), ajustes.toJson()},
    };
}

Creacion::Edicion Creacion::Edicion::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("edicion"));
    Edicion e;
    e.piezas = Json::lista<EdicionVideoTipos::Pieza>(o, QStringLiteral("piezas"));
    e.superpuestos = Json::lista<Superpuesto>(o, QStringLiteral("superpuestos"));
    e.musica = Json::lista<Musica>(o, QStringLiteral("musica"));
    e.ajustes = AjustesVideo::fromJson(Json::requerido(o, QStringLiteral("ajustes")));
    return e;
}

Creacion Creacion::nueva(QUuid id, Tipo tipo, QString nombre)
{
    Creacion c;
    c.id = id;
    c.tipo = tipo;
    c.nombre = std::move(nombre);
    c.creada = Instante::ahora();
    // Copied, not read from the clock again, so a new record starts with both dates exactly equal.
    c.cambiada = c.creada;
    return c;
}

QJsonObject Creacion::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), Json::escribirUuid(id)},
        {QStringLiteral("tipo"), valorCrudo(tipo)},
        {QStringLiteral("nombre"), nombre},
        {QStringLiteral("creada"), creada.segundos},
        {QStringLiteral("cambiada"), cambiada.segundos},
        {QStringLiteral("archivos"), Json::escribirLista(archivos)},
        {QStringLiteral("soloEnLaNube"), soloEnLaNube},
    };
    // From here on a key exists only when its field is set: a record fresh from nueva() gives just
    // the seven keys above, and absence is how fromJson recognises an empty optional.
    if (edicion)
        o.insert(QStringLiteral("edicion"), edicion->toJson());
    if (nube)
        o.insert(QStringLiteral("nube"), *nube);
    if (versionNube)
        o.insert(QStringLiteral("versionNube"), *versionNube);
    if (miniaturaNube)
        o.insert(QStringLiteral("miniaturaNube"), *miniaturaNube);
    if (originalNube)
        o.insert(QStringLiteral("originalNube"), *originalNube);
    if (miniaturaRemota)
        o.insert(QStringLiteral("miniaturaRemota"), *miniaturaRemota);
    if (subidaPendiente)
        o.insert(QStringLiteral("subidaPendiente"), true);
    return o;
}

Creacion Creacion::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("creacion"));
    Creacion c;
    c.id = Json::uuid(o, QStringLiteral("id"));
    c.tipo = Json::caso<Tipo>(o, QStringLiteral("tipo"));
    c.nombre = Json::texto(o, QStringLiteral("nombre"));
    c.creada = fecha(o, QStringLiteral("creada"));
    c.cambiada = fecha(o, QStringLiteral("cambiada"));
    c.archivos = Json::lista<Archivo>(o, QStringLiteral("archivos"));
    if (Json::presente(o, QStringLiteral("edicion")))
        c.edicion = Edicion::fromJson(o.value(QStringLiteral("edicion")));
    c.nube = Json::enteroOpcional(o, QStringLiteral("nube"));
    c.versionNube = Json::enteroOpcional(o, QStringLiteral("versionNube"));
    c.miniaturaNube = Json::textoOpcional(o, QStringLiteral("miniaturaNube"));
    c.originalNube = Json::textoOpcional(o, QStringLiteral("originalNube"));
    c.miniaturaRemota = Json::textoOpcional(o, QStringLiteral("miniaturaRemota"));
    c.soloEnLaNube = Json::booleano(o, QStringLiteral("soloEnLaNube"));
    // toJson leaves this key out when the flag is false, so presence is tested first and a missing
    // key reads as false.
    c.subidaPendiente = Json::presente(o, QStringLiteral("subidaPendiente")) && Json::booleano(o, QStringLiteral("subidaPendiente"));
    return c;
}

QByteArray Creacion::codificar() const
{
    return Json::escribir(toJson(), true, true);
}

// ErrorJson is not caught here: Galeria relies on it to leave an unreadable record out of its
// list.
Creacion Creacion::decodificar(const QByteArray& bytes)
{
    return fromJson(Json::leer(bytes));
}

size_t qHash(const Creacion::Archivo& a, size_t semilla) noexcept
{
    return qHashMulti(semilla, a.ruta, a.desde, a.duracion);
}

size_t qHash(const Creacion::Edicion& e, size_t semilla) noexcept
{
    // Each result seeds the next step, so the hash depends on the order of the items as well as on
    // their values, just as list equality does.
    size_t h = qHashRange(e.piezas.begin(), e.piezas.end(), semilla);
    h = qHashRange(e.superpuestos.begin(), e.superpuestos.end(), h);
    h = qHashRange(e.musica.begin(), e.musica.end(), h);
    return qHash(e.ajustes, h);
}

size_t qHash(const Creacion& c, size_t semilla) noexcept
{
    size_t h = qHashMulti(semilla, c.id, int(c.tipo), c.nombre, c.creada, c.cambiada);
    h = qHashRange(c.archivos.begin(), c.archivos.end(), h);
    if (c.edicion)
        h = qHash(*c.edicion, h);
    // An absent number hashes like -1 and an absent text like an empty one. Such records may
    // collide, but operator== still tells them apart, and equal records still get equal hashes.
    return qHashMulti(h, c.nube.value_or(-1), c.versionNube.value_or(-1), c.miniaturaNube.value_or(QString()),
                      c.originalNube.value_or(QString()), c.miniaturaRemota.value_or(QString()), c.soloEnLaNube,
                      c.subidaPendiente);
}
