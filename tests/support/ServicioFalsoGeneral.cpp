// The fake service's account data endpoints: information, storage, sharing and regions.
#include "support/ServicioFalso.h"

namespace {

// Each handler below returns this before it looks at its data, so a request without a known
// session gets 401 even where the data is absent too and would give 404.
ServicioFalso::Respuesta sinSesion()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Inicia sesión de nuevo.")}}, 401);
}

ServicioFalso::Respuesta noExiste()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
}

} // namespace

void ServicioFalso::instalarGeneral()
{
    const QString get = QStringLiteral("GET");
    // Builds the handler for the three plain reads. It captures a pointer to the member and not
    // its value, so the optional is read again on each request and data set after installation is
    // served too; an empty optional gives 404.
    auto servir = [this](std::optional<QJsonObject> ServicioFalso::*dato) {
        return [this, dato](const Peticion& p) {
            if (!sesiones_.contains(p.sesion()))
                return sinSesion();
            return (this->*dato) ? json(*(this->*dato)) : noExiste();
        };
    };
    responder(get, QStringLiteral("/api/account/info"), servir(&ServicioFalso::infoWeb_));
    responder(get, QStringLiteral("/api/account/storage"), servir(&ServicioFalso::almacenWeb_));
    responder(get, QStringLiteral("/api/account/sharing"), servir(&ServicioFalso::compartirWeb_));
    responder(QStringLiteral("POST"), QStringLiteral("/api/account/sharing/leave"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        if (!compartirWeb_)
            return noExiste();
        // The key may be stored in either spelling. Removing an absent key does nothing, so
        // leaving a second time succeeds as well.
        compartirWeb_->remove(QStringLiteral("compartidoPor"));
        compartirWeb_->remove(QStringLiteral("compartido_por"));
        return vacia();
    });
    responder(QStringLiteral("DELETE"), QStringLiteral("/api/account/sharing/*"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        if (!compartirWeb_)
            return noExiste();
        // The path is split before it is decoded, so an escaped slash stays inside the name: in
        // /api/account/sharing/a%2Fb piece 4 is a%2Fb, which becomes a/b.
        const QString usuario = QUrl::fromPercentEncoding(p.rutaCodificada.split('/').value(4));
        QJsonArray miembros = compartirWeb_->value(QLatin1String("miembros")).toArray();
        for (qsizetype i = 0; i < miembros.size(); ++i) {
            if (miembros.at(i).toObject().value(QLatin1String("usuario")).toString() == usuario) {
                // miembros is a copy, so the shortened array has to be stored again. Only the
                // first match goes, and returning at once means the shifted indexes are not used.
                miembros.removeAt(i);
                compartirWeb_->insert(QStringLiteral("miembros"), miembros);
                return vacia();
            }
        }
        return noExiste();
    });
    responder(get, QStringLiteral("/api/regions"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesion();
        if (!regionesWeb_)
            return noExiste();
        // The marks go on a copy, worked out anew for each request, and the stored list is left as
        // it was. With the account in "eu" and regions "eu" and "us", actual comes out true and
        // false; without an account, or with a region that is not text, the list goes out as
        // stored.
        QJsonArray regiones = *regionesWeb_;
        const QJsonValue actual = cuentaWeb_ ? cuentaWeb_->value(QLatin1String("region")) : QJsonValue();
        if (actual.isString()) {
            for (qsizetype i = 0; i < regiones.size(); ++i) {
                QJsonObject r = regiones.at(i).toObject();
                r.insert(QStringLiteral("actual"), r.value(QLatin1String("id")) == actual);
                regiones.replace(i, r);
            }
        }
        return json(regiones);
    });
}
