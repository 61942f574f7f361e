// The fake service's settings endpoints: notifications and notices, usage time, security, teams.
#include "support/ServicioFalso.h"

#include <QJsonDocument>

namespace {

// The 404 reply shared by both installers below. It answers a screen the test has not set and a
// team id that matches nothing, so those two cases look the same to the client.
ServicioFalso::Respuesta noExiste()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
}

// The 401 reply. Handlers return it before they look at any other state, so a request without a
// live session never learns whether the thing it asked for exists.
ServicioFalso::Respuesta sinSesion()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Inicia sesión de nuevo.")}}, 401);
}

} // namespace

// Registers the handlers, which capture `this` and read the members when a request arrives. A test
// can therefore change the stored data at any moment and the next request sees it.
void ServicioFalso::instalarAjustes()
{
    const QString get = QStringLiteral("GET");
    const QString notificaciones = QStringLiteral("/api/account/notifications");
    responder(get, notificaciones, [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        // Sends the stored bytes unparsed, so a test can serve a body that is malformed or oddly
        // formatted and still labelled as JSON.
        return texto(notificacionesWeb_, 200, "application/json");
    });
    responder(QStringLiteral("PATCH"), notificaciones, [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        // Stored bytes that are not a JSON object parse to an empty one, so a PATCH then starts
        // from nothing instead of failing.
        QJsonObject guardado = QJsonDocument::fromJson(notificacionesWeb_).object();
        QJsonObject tipos = guardado.value(QLatin1String("tipos")).toObject();
        const QJsonObject nuevos = p.json().value(QLatin1String("tipos")).toObject();
        // Merges key by key: stored {"a": true, "b": true} patched with {"b": false} becomes {"a":
        // true, "b": false}. Fields of the request outside "tipos" are ignored.
        for (auto it = nuevos.begin(); it != nuevos.end(); ++it)
            tipos.insert(it.key(), it.value());
        guardado.insert(QStringLiteral("tipos"), tipos);
        // Goes back to bytes because GET serves the raw body; the test's original formatting is
        // lost here.
        notificacionesWeb_ = QJsonDocument(guardado).toJson(QJsonDocument::Compact);
        return json(guardado);
    });
    responder(get, QStringLiteral("/api/account/notices"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        return json(avisosWeb_);
    });
    responder(QStringLiteral("POST"), QStringLiteral("/api/account/notices/read"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        for (qsizetype i = 0; i < avisosWeb_.size(); ++i) {
            // `at` gives a copy, so the changed notice must be put back with `replace` or the mark
            // would be lost.
            QJsonObject a = avisosWeb_.at(i).toObject();
            a.insert(QStringLiteral("leida"), true);
            avisosWeb_.replace(i, a);
        }
        return vacia();
    });
    const QString tiempo = QStringLiteral("/api/account/usage-time");
    responder(get, tiempo, [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        return tiempoWeb_ ? json(*tiempoWeb_) : noExiste();
    });
    responder(QStringLiteral("PATCH"), tiempo, [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        if (!tiempoWeb_)
            return noExiste();
        // When the request has no "medir", the value is undefined and inserting it removes the
        // stored key.
        tiempoWeb_->insert(QStringLiteral("medir"), p.json().value(QLatin1String("medir")));
        return json(*tiempoWeb_);
    });
    responder(get, QStringLiteral("/api/account/security"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        return seguridadWeb_ ? json(*seguridadWeb_) : noExiste();
    });
    instalarEquipos();
}

void ServicioFalso::instalarEquipos()
{
    const QString post = QStringLiteral("POST");
    // The team's index in equiposWeb_, from the path's third segment, or -1.
    auto buscar = [this](const Peticion& p) -> qsizetype {
        // The leading slash yields an empty first piece: "/api/teams/7/accept" splits into "",
        // "api", "teams", "7", "accept", so index 3 is the id. Text that is not a number reads as
        // 0.
        const qint64 id = QUrl::fromPercentEncoding(p.rutaCodificada.split('/').value(3)).toLongLong();
        for (qsizetype i = 0; i < equiposWeb_.size(); ++i)
            if (equiposWeb_.at(i).toObject().value(QLatin1String("id")).toInteger() == id)
                return i;
        return -1;
    };
    // Like `buscar`, captured by copy in the handlers, since they run long after this function has
    // returned.
    auto prohibido = [] {
        return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No tienes permiso.")}}, 403);
    };
    responder(QStringLiteral("GET"), QStringLiteral("/api/teams"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        QJsonArray lista;
        for (const QJsonValue& v : std::as_const(equiposWeb_)) {
            QJsonObject e = v.toObject();
            // Edits a copy, replacing the member list with its length; the stored team keeps the
            // full list for the single-team route.
            e.insert(QStringLiteral("miembros"), e.value(QLatin1String("miembros")).toArray().size());
            e.remove(QStringLiteral("creada"));
            lista.append(e);
        }
        return json(lista);
    });
    responder(post, QStringLiteral("/api/teams"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        // Ids count up from the member's initial 500. `buscar` returns the first match, so a
        // test's own team ids must not repeat these.
        const qint64 id = siguienteEquipo_++;
        // Without a web account the owner is "ana", the default user of ponerCuenta.
        const QString usuario = cuentaWeb_ ? cuentaWeb_->value(QLatin1String("usuario")).toString() : QStringLiteral("ana");
        equiposWeb_.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("nombre"), p.json().value(QLatin1String("nombre"))},
            {QStringLiteral("rol"), QStringLiteral("dueno")},
            {QStringLiteral("estado"), QStringLiteral("activo")},
            {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
            {QStringLiteral("miembros"),
             QJsonArray{QJsonObject{{QStringLiteral("usuario"), usuario}, {QStringLiteral("nombre"), usuario},
                                    {QStringLiteral("rol"), QStringLiteral("dueno")}, {QStringLiteral("estado"), QStringLiteral("activo")}}}}});
        return json(QJsonObject{{QStringLiteral("id"), id}}, 201);
    });
    responder(QStringLiteral("GET"), QStringLiteral("/api/teams/*"), [this, buscar](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        const qsizetype i = buscar(p);
        if (i < 0)
            return noExiste();
        QJsonObject e = equiposWeb_.at(i).toObject();
        e.remove(QStringLiteral("id"));
        e.remove(QStringLiteral("estado"));
        return json(e);
    });
    responder(QStringLiteral("DELETE"), QStringLiteral("/api/teams/*"), [this, buscar, prohibido](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        const qsizetype i = buscar(p);
        if (i < 0)
            return noExiste();
        // "rol" at team level is the signed-in user's own role, not a member's. An unknown team
        // has already answered 404, so 403 implies that it exists.
        if (equiposWeb_.at(i).toObject().value(QLatin1String("rol")).toString() != QLatin1String("dueno"))
            return prohibido();
        equiposWeb_.removeAt(i);
        return vacia();
    });
    for (const char* accion : {"accept", "decline", "leave", "invite"}) {
        const QString nombre = QString::fromLatin1(accion);
        responder(post, QStringLiteral("/api/teams/*/") + nombre, [this, buscar, prohibido, nombre](const Peticion& p) {
            if (!sesiones_.contains(p.sesion()))
                return sinSesion();
            const qsizetype i = buscar(p);
            if (i < 0)
                return noExiste();
            QJsonObject e = equiposWeb_.at(i).toObject();
            if (nombre == QLatin1String("accept")) {
                // Changes only the team-level state; the entries in "miembros" stay as they were.
                e.insert(QStringLiteral("estado"), QStringLiteral("activo"));
                equiposWeb_.replace(i, e);
            } else if (nombre == QLatin1String("invite")) {
                const QString rol = e.value(QLatin1String("rol")).toString();
                if (rol != QLatin1String("dueno") && rol != QLatin1String("admin"))
                    return prohibido();
                QJsonArray miembros = e.value(QLatin1String("miembros")).toArray();
                const QString usuario = p.json().value(QLatin1String("usuario")).toString();
                // The username doubles as the display name. The entry is appended without
                // searching for an earlier one, so inviting the same person twice lists them
                // twice.
                miembros.append(QJsonObject{{QStringLiteral("usuario"), usuario}, {QStringLiteral("nombre"), usuario},
                                            {QStringLiteral("rol"), p.json().value(QLatin1String("rol"))},
                                            {QStringLiteral("estado"), QStringLiteral("invitado")}});
                e.insert(QStringLiteral("miembros"), miembros);
                equiposWeb_.replace(i, e);
            } else {
                // Reached by both decline and leave: the list holds the user's own teams, so
                // either one takes the team out whatever the role.
                equiposWeb_.removeAt(i);
            }
            return vacia();
        });
    }
}
