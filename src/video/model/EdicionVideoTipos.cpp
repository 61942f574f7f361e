/*
 * Compares, hashes and converts to JSON the pieces of an edited video, and adds equality for
 * session states and a hash for spoken parts. A piece's record nests the records of its grade and
 * geometry, which are required, and holds a transition and a background removal just when they are
 * set. An exception from a nested reader passes straight through, so a caller gets a whole piece
 * or none.
 */
#include "video/model/EdicionVideoTipos.h"

#include "video/model/Json.h"

bool EdicionVideoTipos::Pieza::tenerMismoAspecto(const Pieza& o) const
{
    // The id, the limits, `corteAntes` and the transition with its duration are left out. Two
    // halves of one cut piece can therefore match here while `==` tells them apart.
    return mudo == o.mudo && velocidad == o.velocidad && opacidad == o.opacidad && volumen == o.volumen
        && recorte == o.recorte && color == o.color && geometria == o.geometria;
}

QJsonObject EdicionVideoTipos::Pieza::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), Json::escribirUuid(id)},
        {QStringLiteral("inicio"), inicio},
        {QStringLiteral("fin"), fin},
        {QStringLiteral("mudo"), mudo},
        {QStringLiteral("velocidad"), velocidad},
        {QStringLiteral("corteAntes"), corteAntes},
        {QStringLiteral("opacidad"), opacidad},
        {QStringLiteral("volumen"), volumen},
        {QStringLiteral("duracionTransicion"), duracionTransicion},
        {QStringLiteral("color"), color.toJson()},
        {QStringLiteral("geometria"), geometria.toJson()},
    };
    // An unset optional writes no key at all. The reader treats a missing key and a null alike, so
    // both come back as unset.
    if (transicion)
        o.insert(QStringLiteral("transicion"), valorCrudo(*transicion));
    if (recorte)
        o.insert(QStringLiteral("recorte"), recorte->toJson());
    return o;
}

EdicionVideoTipos::Pieza EdicionVideoTipos::Pieza::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("piezas"));
    // A new piece starts with a random id, which the stored one replaces; reading one record twice
    // therefore does not give two identities.
    Pieza p;
    p.id = Json::uuid(o, QStringLiteral("id"));
    p.inicio = Json::numero(o, QStringLiteral("inicio"));
    p.fin = Json::numero(o, QStringLiteral("fin"));
    p.mudo = Json::booleano(o, QStringLiteral("mudo"));
    p.velocidad = Json::numero(o, QStringLiteral("velocidad"));
    p.corteAntes = Json::booleano(o, QStringLiteral("corteAntes"));
    p.opacidad = Json::numero(o, QStringLiteral("opacidad"));
    p.volumen = Json::numero(o, QStringLiteral("volumen"));
    if (Json::presente(o, QStringLiteral("transicion")))
        p.transicion = Json::caso<Transicion>(o, QStringLiteral("transicion"));
    p.duracionTransicion = Json::numero(o, QStringLiteral("duracionTransicion"));
    if (Json::presente(o, QStringLiteral("recorte")))
        p.recorte = Recorte::fromJson(o.value(QStringLiteral("recorte")));
    p.color = ColorTramo::fromJson(Json::requerido(o, QStringLiteral("color")));
    p.geometria = Geometria::fromJson(Json::requerido(o, QStringLiteral("geometria")));
    return p;
}

bool operator==(const EdicionVideoTipos::Estado& a, const EdicionVideoTipos::Estado& b)
{
    using C = EdicionVideoTipos::Estado::Caso;
    if (a.caso != b.caso)
        return false;
    // The message counts just for the two cases that carry one: two `listo` states are equal even
    // if their `mensaje` differs.
    return (a.caso == C::cargando || a.caso == C::error) ? a.mensaje == b.mensaje : true;
}

size_t qHash(const EdicionVideoTipos::Pieza& p, size_t semilla) noexcept
{
    // The `has_value` flags separate an unset optional from a set one, whatever number stands for
    // the transition; -1 merely fills the slot.
    size_t h = qHashMulti(semilla, p.id, p.inicio, p.fin, p.mudo, p.velocidad, p.corteAntes, p.opacidad, p.volumen,
                          p.transicion.has_value(), p.transicion ? int(*p.transicion) : -1, p.duracionTransicion,
                          p.recorte.has_value());
    if (p.recorte)
        h = qHash(*p.recorte, h);
    return qHashMulti(h, p.color, p.geometria);
}

size_t qHash(const EdicionVideoTipos::Parte& p, size_t semilla) noexcept
{
    return qHashMulti(semilla, p.id, p.inicio, p.fin, p.texto, p.pausa);
}
