/*
 * Loads the account and then the count of open sessions, and decides which of several overlapping
 * answers may be shown. Screens write through the set methods, which raise a write counter; loads
 * store through the poner methods, which do not. Each load carries its own number and remembers
 * the write counters from before its requests, so an answer overtaken by a write or by a later
 * load is dropped.
 */
#include "settings/DatosCuenta.h"

#include "service/API.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

CuentaWeb CuentaWeb::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    CuentaWeb c;
    c.id = enteroJson(o, "id");
    c.usuario = textoJson(o, "usuario");
    c.correo = textoJson(o, "correo");
    c.nombre = textoJson(o, "nombre");
    c.organizacion = textoOpcionalJson(o, "organizacion");
    c.admin = logicoJson(o, "admin");
    c.creada = textoJson(o, "creada");
    c.soporte = logicoJson(o, "soporte");
    c.soporteDesde = textoOpcionalJson(o, "soporteDesde");
    c.region = textoJson(o, "region");
    c.avatar = textoOpcionalJson(o, "avatar");
    return c;
}

DatosCuenta::DatosCuenta(QObject* padre) : QObject(padre) {}

void DatosCuenta::setCuenta(const std::optional<CuentaWeb>& cuenta)
{
    // Counted before the comparison in ponerCuenta, so writing back an equal account still makes a
    // load in flight give way.
    ++escriturasCuenta_;
    ponerCuenta(cuenta);
}

// Shared by setCuenta and cargar. It leaves the write counter alone, since a load that counted as
// a write would cancel other loads.
void DatosCuenta::ponerCuenta(const std::optional<CuentaWeb>& cuenta)
{
    if (cuenta == cuenta_)
        return;
    cuenta_ = cuenta;
    emit cuentaCambio();
    emit cambio();
}

void DatosCuenta::setFalla(const std::optional<QString>& falla)
{
    if (falla == falla_)
        return;
    falla_ = falla;
    emit fallaCambio();
    emit cambio();
}

void DatosCuenta::setSesionesAbiertas(std::optional<int> sesiones)
{
    ++escriturasSesiones_;
    ponerSesionesAbiertas(sesiones);
}

void DatosCuenta::ponerSesionesAbiertas(std::optional<int> sesiones)
{
    if (sesiones == sesionesAbiertas_)
        return;
    sesionesAbiertas_ = sesiones;
    emit sesionesCambio();
    emit cambio();
}

std::optional<int> DatosCuenta::contarSesiones(const QByteArray& cuerpo)
{
    if (cuerpo.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &error);
    // A body of [{},{}] counts as 2, while an object or broken JSON gives none rather than 0.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return static_cast<int>(doc.array().size());
}

QCoro::Task<> DatosCuenta::cargar()
{
    // This object may be destroyed while a request is out, so members are touched after a wait
    // only once this pointer has been tested.
    QPointer<DatosCuenta> yo(this);
    // A load answers what the service held when it was asked: a change a screen wrote back since
    // then, or a later load already shown, is newer and stays.
    const quint64 carga = ++cargas_;
    const quint64 cuentaAntes = escriturasCuenta_;
    std::optional<CuentaWeb> leida;
    try {
        leida = co_await API::pedirWebDecodificado<CuentaWeb>(QStringLiteral("/api/account"), QStringLiteral("GET"));
    } catch (...) {
        if (yo)
            yo->setFalla(API::describir(std::current_exception()));
        // A failed account request keeps the account already held and skips the sessions request.
        co_return;
    }
    if (!yo)
        co_return;
    // If loads 1 and 2 overlap and 2 answers first, cuentaAplicada_ becomes 2 and the reply of
    // load 1 is dropped because 1 is not greater than 2.
    if (escriturasCuenta_ == cuentaAntes && carga > cuentaAplicada_) {
        cuentaAplicada_ = carga;
        ponerCuenta(leida);
    }
    setFalla(std::nullopt);

    // Read here and not at the start: a count written while the account was loading is older than
    // the request about to be sent, so it must not block the reply.
    const quint64 sesionesAntes = escriturasSesiones_;
    std::optional<int> sesiones;
    try {
        const QByteArray cuerpo = co_await API::pedirWeb(QStringLiteral("/api/account/sessions"), QStringLiteral("GET"));
        sesiones = contarSesiones(cuerpo);
    } catch (...) {
        // A failed count becomes none and leaves falla_ untouched, because the account itself did
        // load.
        sesiones = std::nullopt;
    }
    if (yo && yo->escriturasSesiones_ == sesionesAntes && carga >= yo->sesionesAplicadas_) {
        yo->sesionesAplicadas_ = carga;
        yo->ponerSesionesAbiertas(sesiones);
    }
}
