#include "training/cards/Tarjeta.h"

#include <QJsonArray>
#include <algorithm>

namespace API {

std::optional<Tarjeta> Tarjeta::initDesdeDiccionario(const QJsonObject& o)
{
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue pregunta = o.value(QStringLiteral("question"));
    if (!id.isDouble() || std::trunc(id.toDouble()) != id.toDouble() || !pregunta.isObject())
        return std::nullopt;
    const QJsonObject q = pregunta.toObject();
    const QJsonObject tavro = o.value(QStringLiteral("tavro")).toObject();
    Tarjeta t;
    t.id = qint64(id.toDouble());
    t.lang = o.value(QStringLiteral("lang")).toString(QStringLiteral("es"));
    t.situacion = o.value(QStringLiteral("state")).toString();
    t.pregunta = q.value(QStringLiteral("ask")).toString();
    if (tavro.value(QStringLiteral("confidence")).isDouble())
        t.confianza = tavro.value(QStringLiteral("confidence")).toDouble();
    const QString tipo = q.value(QStringLiteral("type")).toString();
    const QJsonValue respuesta = tavro.value(QStringLiteral("answer"));
    if (tipo == u"binary") {
        if (!respuesta.isBool())
            return std::nullopt;
        t.tipo = Tipo::binaria;
        t.opciones = {QStringLiteral("Sí"), QStringLiteral("No")};
        t.tavro = respuesta.toBool() ? t.opciones[0] : t.opciones[1];
    } else if (tipo == u"scale") {
        const QJsonValue niveles = q.value(QStringLiteral("levels"));
        if (!niveles.isArray() || !respuesta.isString())
            return std::nullopt;
        t.tipo = Tipo::escala;
        for (const QJsonValue& n : niveles.toArray())
            t.opciones << n.toString();
        t.tavro = respuesta.toString();
    } else {
        const QJsonValue opciones = q.value(QStringLiteral("options"));
        if (!opciones.isObject() || !respuesta.isString())
            return std::nullopt;
        t.tipo = Tipo::opciones;
        const QJsonObject probabilidades = tavro.value(QStringLiteral("probabilities")).toObject();
        t.opciones = opciones.toObject().keys();
        std::stable_sort(t.opciones.begin(), t.opciones.end(), [&](const QString& a, const QString& b) {
            const double pa = probabilidades.value(a).toDouble(0), pb = probabilidades.value(b).toDouble(0);
            return pa != pb ? pa > pb : a < b;
        });
        t.tavro = respuesta.toString();
    }
    return t;
}

QStringList Tarjeta::listarOtrasOpciones() const
{
    QStringList otras;
    for (const QString& o : opciones)
        if (o != tavro)
            otras << o;
    return otras;
}

} // namespace API
