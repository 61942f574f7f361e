/*
 * Compares, hashes and stores one background song. `toJson` writes ten fields and `fromJson` reads
 * the same ten back, so a key added to one must be added to the other. Reading goes through the
 * throwing `Json` readers, so a missing or mistyped key ends in `ErrorJson` and no half-filled
 * song is returned.
 */
#include "video/model/Musica.h"

#include "video/model/Json.h"
#include "video/model/Recorte.h"

#include <algorithm>
#include <limits>

QString Musica::obtenerNombre() const
{
    return nombreSinExtension(url);
}

bool operator==(const Musica& a, const Musica& b)
{
    return a.id == b.id && a.inicio == b.inicio && a.duracion == b.duracion && a.desde == b.desde
        && a.volumen == b.volumen && a.entrada == b.entrada && a.salida == b.salida;
}

QJsonObject Musica::toJson() const
{
    QJsonArray arreglo;
    // Widening a float straight to double would store 0.1 as 0.10000000149011612; `desdeFloat`
    // keeps it at 0.1.
    for (const float n : niveles)
        arreglo.append(Json::desdeFloat(n));
    return {
        {QStringLiteral("id"), Json::escribirUuid(id)},
        {QStringLiteral("url"), Json::escribirUrl(url)},
        {QStringLiteral("inicio"), inicio},
        {QStringLiteral("duracion"), duracion},
        {QStringLiteral("desde"), desde},
        {QStringLiteral("largoCancion"), largoCancion},
        {QStringLiteral("volumen"), volumen},
        {QStringLiteral("entrada"), entrada},
        {QStringLiteral("salida"), salida},
        {QStringLiteral("niveles"), arreglo},
    };
}

Musica Musica::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("musica"));
    Musica m;
    m.id = Json::uuid(o, QStringLiteral("id"));
    m.url = Json::url(o, QStringLiteral("url"));
    m.inicio = Json::numero(o, QStringLiteral("inicio"));
    m.duracion = Json::numero(o, QStringLiteral("duracion"));
    m.desde = Json::numero(o, QStringLiteral("desde"));
    m.largoCancion = Json::numero(o, QStringLiteral("largoCancion"));
    m.volumen = Json::numero(o, QStringLiteral("volumen"));
    m.entrada = Json::numero(o, QStringLiteral("entrada"));
    m.salida = Json::numero(o, QStringLiteral("salida"));
    // The lower limit keeps the floor of -100 that the field promises: a stored -250 comes back as
    // -100.
    for (const QJsonValue& v : Json::arreglo(o, QStringLiteral("niveles")))
        // A level out of a float's range would turn infinite, and the record could never be saved again.
        m.niveles.append(float(std::clamp(Json::numero(v, QStringLiteral("niveles")), -100.0,
                                          double(std::numeric_limits<float>::max()))));
    return m;
}

size_t qHash(const Musica& m, size_t semilla) noexcept
{
    // Equality compares the id too, so equal songs hash alike; two states of one song share a hash
    // and are told apart by `==`.
    return qHash(m.id, semilla);
}
