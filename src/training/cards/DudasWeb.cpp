/*
 * Turns the JSON reply about doubted questions into a value the card can show, and builds the JSON
 * that answers one of them. `cargar` fetches the bytes and hands them to `leer`, which gives a
 * missing or mistyped field its default and throws when the body is not JSON. `descripcion` and
 * `cuerpoRespuesta` work on values already read, without touching the network.
 */
#include "training/cards/DudasWeb.h"

#include "service/API.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// Gives 0 for anything but a whole number of magnitude up to 2^53, the range in which a double
// holds each integer exactly: 12 stays 12, while 3.5 and the string "12" become 0. The checks must
// come before the cast, since converting an out-of-range double to qint64 is undefined.
qint64 enteroO0(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.007199254740992e15)
        return 0;
    return qint64(d);
}

} // namespace

DudasWeb DudasWeb::leer(const QByteArray& cuerpo)
{
    QJsonObject o;
    if (!cuerpo.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &error);
        if (error.error != QJsonParseError::NoError)
            throw API::ErrorLectura();
        o = doc.object(); // an array counts as an empty object
    }
    DudasWeb d;
    const QJsonValue guardar = o.value(QLatin1String("save"));
    d.guardar = guardar.isBool() ? guardar.toBool() : true;
    d.pendientes = enteroO0(o.value(QLatin1String("pending")));
    d.respondidas = enteroO0(o.value(QLatin1String("answered")));
    const QJsonValue dudas = o.value(QLatin1String("doubts"));
    if (dudas.isArray()) {
        const QJsonArray a = dudas.toArray();
        // One element that is not an object voids the whole list.
        const bool todosObjetos = std::all_of(a.begin(), a.end(), [](const QJsonValue& e) { return e.isObject(); });
        // An object that yields no card is skipped alone; the others still load.
        if (todosObjetos)
            for (const QJsonValue& e : a)
                if (auto t = API::Tarjeta::initDesdeDiccionario(e.toObject()))
                    d.cartas.append(*t);
    }
    return d;
}

QCoro::Task<DudasWeb> DudasWeb::cargar()
{
    const QByteArray cuerpo = co_await API::pedirWeb(QStringLiteral("/api/doubts?n=50"), QStringLiteral("GET"));
    co_return leer(cuerpo);
}

QString DudasWeb::descripcion(const std::optional<DudasWeb>& dudas)
{
    const QString primera = QStringLiteral("Cuando Tavro dude en tus apps, la pregunta llega aquí para que le digas la respuesta.");
    if (!dudas)
        return primera;
    // The order decides: switched off hides the counts, and pending questions win over answered
    // ones. With 3 pending and 5 answered, the text speaks of the 3.
    if (!dudas->guardar)
        return QStringLiteral("Apagado: no guardamos lo que tus apps le preguntan a Tavro.");
    if (dudas->pendientes == 1)
        return QStringLiteral("Tavro dudó en 1 pregunta de tus apps. Dile cuál era la respuesta.");
    if (dudas->pendientes != 0)
        return QStringLiteral("Tavro dudó en %1 preguntas de tus apps. Dile cuáles eran las respuestas.").arg(dudas->pendientes);
    if (dudas->respondidas > 0)
        return QStringLiteral("Respondiste todas. Tus respuestas entrenan al próximo Tavro.");
    return primera;
}

QJsonObject DudasWeb::cuerpoRespuesta(const API::Tarjeta& carta, const std::optional<API::Respuesta>& elegida)
{
    if (!elegida)
        return QJsonObject{{QStringLiteral("verdict"), QStringLiteral("unsure")}};
    if (*elegida == carta.tavro)
        return QJsonObject{{QStringLiteral("verdict"), QStringLiteral("agree")}};
    // Reached when the choice differs from the model's: yes and no travel as JSON booleans, a
    // named option as its text.
    QJsonValue respuesta;
    switch (elegida->caso()) {
    case API::Respuesta::Caso::si: respuesta = true; break;
    case API::Respuesta::Caso::no: respuesta = false; break;
    case API::Respuesta::Caso::nombre: respuesta = elegida->texto(); break;
    }
    return QJsonObject{{QStringLiteral("verdict"), QStringLiteral("disagree")}, {QStringLiteral("answer"), respuesta}};
}
