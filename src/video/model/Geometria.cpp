/*
 * Converts a piece's geometry and its crop rectangle to and from JSON, and hashes both. The crop
 * is optional throughout: it is written, read and hashed just when present, while the other keys
 * are required and throw when missing.
 */
#include "video/model/Geometria.h"

#include "video/model/Json.h"

QJsonObject Geometria::Rect::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("w"), w}, {QStringLiteral("h"), h}};
}

Geometria::Rect Geometria::Rect::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("recorte"));
    return {Json::numero(o, QStringLiteral("x")), Json::numero(o, QStringLiteral("y")),
            Json::numero(o, QStringLiteral("w")), Json::numero(o, QStringLiteral("h"))};
}

QJsonObject Geometria::toJson() const
{
    QJsonObject o{
        {QStringLiteral("giro"), giro},       {QStringLiteral("espejoH"), espejoH},
        {QStringLiteral("espejoV"), espejoV}, {QStringLiteral("enderezar"), enderezar},
        {QStringLiteral("zoom"), zoom},       {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
    };
    if (recorte)
        o.insert(QStringLiteral("recorte"), recorte->toJson());
    return o;
}

Geometria Geometria::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("geometria"));
    Geometria g;
    const qint64 giro = Json::entero(o, QStringLiteral("giro"));
    // `Json::entero` returns 64 bits, so the range is checked before narrowing to int: 4294967297
    // would otherwise turn into 1. It reports the same error as a fraction such as 1.5, which
    // `entero` itself refuses.
    if (giro < INT_MIN || giro > INT_MAX)
        throw ErrorJson(ErrorJson::Clase::tipoDistinto, QStringLiteral("La clave «giro» no tiene el tipo esperado."),
                        QStringLiteral("giro"));
    g.giro = int(giro);
    g.espejoH = Json::booleano(o, QStringLiteral("espejoH"));
    g.espejoV = Json::booleano(o, QStringLiteral("espejoV"));
    g.enderezar = Json::numero(o, QStringLiteral("enderezar"));
    g.zoom = Json::numero(o, QStringLiteral("zoom"));
    g.x = Json::numero(o, QStringLiteral("x"));
    g.y = Json::numero(o, QStringLiteral("y"));
    // A missing or null "recorte" leaves the crop unset. That is not equal to a stored rectangle
    // of (0, 0, 1, 1), although both cover the whole frame.
    if (Json::presente(o, QStringLiteral("recorte")))
        g.recorte = Rect::fromJson(o.value(QStringLiteral("recorte")));
    return g;
}

size_t qHash(const Geometria::Rect& r, size_t semilla) noexcept
{
    return qHashMulti(semilla, r.x, r.y, r.w, r.h);
}

size_t qHash(const Geometria& g, size_t semilla) noexcept
{
    // The presence flag goes in first, and the result seeds the crop's hash, so the crop adds to
    // the other fields instead of replacing them.
    size_t h = qHashMulti(semilla, g.giro, g.espejoH, g.espejoV, g.enderezar, g.zoom, g.x, g.y, g.recorte.has_value());
    return g.recorte ? qHash(*g.recorte, h) : h;
}
