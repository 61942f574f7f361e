// The fake service's usage and doubts endpoints.
#include "support/ServicioFalso.h"

#include <algorithm>

namespace {

// Sent before any data is read or changed, so a refused PATCH or POST leaves the doubts as they
// were.
ServicioFalso::Respuesta sinSesionWeb()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Inicia sesión de nuevo.")}}, 401);
}

ServicioFalso::Respuesta noHay()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
}

} // namespace

void ServicioFalso::instalarUso()
{
    responder(QStringLiteral("GET"), QStringLiteral("/api/usage"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        // Usage is optional and gives 404 until it is set, whereas the doubts below are a plain
        // object that is sent even when empty.
        return usoWeb_ ? json(*usoWeb_) : noHay();
    });
    responder(QStringLiteral("GET"), QStringLiteral("/api/doubts"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        return json(dudasWeb_);
    });
    responder(QStringLiteral("PATCH"), QStringLiteral("/api/doubts"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        const QJsonValue guardar = p.json().value(QLatin1String("guardar"));
        // Only a real JSON boolean counts: a missing key, 1 or "true" gets 422 and the stored
        // setting stays. The request calls it guardar, but it is kept under save, where the GET
        // reads it back.
        if (!guardar.isBool())
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Falta guardar.")}}, 422);
        dudasWeb_.insert(QStringLiteral("save"), guardar.toBool());
        return vacia();
    });
    responder(QStringLiteral("POST"), QStringLiteral("/api/doubts/*"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        // Section 3 is the id, since the text before the first slash is section 0: /api/doubts/12
        // gives 12.
        const qint64 id = p.ruta.section(QLatin1Char('/'), 3, 3).toLongLong();
        QJsonArray dudas = dudasWeb_.value(QLatin1String("doubts")).toArray();
        for (qsizetype i = 0; i < dudas.size(); ++i) {
            if (dudas.at(i).toObject().value(QLatin1String("id")).toInteger() == id) {
                dudas.removeAt(i);
                dudasWeb_.insert(QStringLiteral("doubts"), dudas);
                // The counters move along with the list, so the next GET agrees with it: pending 3
                // and answered 5 become 2 and 6. Pending stops at 0 even if the test stored fewer
                // than it listed, and a missing counter starts from 0.
                dudasWeb_.insert(QStringLiteral("pending"), std::max<qint64>(0, dudasWeb_.value(QLatin1String("pending")).toInteger() - 1));
                dudasWeb_.insert(QStringLiteral("answered"), dudasWeb_.value(QLatin1String("answered")).toInteger() + 1);
                return vacia();
            }
        }
        return noHay();
    });
}
