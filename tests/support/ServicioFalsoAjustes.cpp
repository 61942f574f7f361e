// The fake service's settings endpoints: notifications and notices, usage time, security.
#include "support/ServicioFalso.h"

#include <QJsonDocument>

namespace {

ServicioFalso::Respuesta noExiste()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
}

ServicioFalso::Respuesta sinSesion()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Inicia sesión de nuevo.")}}, 401);
}

} // namespace

void ServicioFalso::instalarAjustes()
{
    const QString get = QStringLiteral("GET");
    const QString notificaciones = QStringLiteral("/api/account/notifications");
    responder(get, notificaciones, [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        return texto(notificacionesWeb_, 200, "application/json");
    });
    responder(QStringLiteral("PATCH"), notificaciones, [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        QJsonObject guardado = QJsonDocument::fromJson(notificacionesWeb_).object();
        QJsonObject tipos = guardado.value(QLatin1String("tipos")).toObject();
        const QJsonObject nuevos = p.json().value(QLatin1String("tipos")).toObject();
        for (auto it = nuevos.begin(); it != nuevos.end(); ++it)
            tipos.insert(it.key(), it.value());
        guardado.insert(QStringLiteral("tipos"), tipos);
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
        tiempoWeb_->insert(QStringLiteral("medir"), p.json().value(QLatin1String("medir")));
        return json(*tiempoWeb_);
    });
    responder(get, QStringLiteral("/api/account/security"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        return seguridadWeb_ ? json(*seguridadWeb_) : noExiste();
    });
}
