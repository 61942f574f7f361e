#include "settings/DatosCuenta.h"

#include "service/API.h"
#include "service/WebTipada.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <cmath>

namespace {

QJsonValue requerido(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isUndefined() || v.isNull())
        throw API::ErrorLectura();
    return v;
}

QString texto(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

bool logico(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    if (!v.isBool())
        throw API::ErrorLectura();
    return v.toBool();
}

qint64 entero(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = requerido(o, clave);
    const double d = v.toDouble();
    // A number with a fraction is not an integer; neither is one beyond what a double holds exactly.
    if (!v.isDouble() || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
        throw API::ErrorLectura();
    return static_cast<qint64>(d);
}

std::optional<QString> textoOpcional(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

} // namespace

CuentaWeb CuentaWeb::fromJson(const QJsonValue& valor)
{
    if (!valor.isObject())
        throw API::ErrorLectura();
    const QJsonObject o = valor.toObject();
    CuentaWeb c;
    c.id = entero(o, "id");
    c.usuario = texto(o, "usuario");
    c.correo = texto(o, "correo");
    c.nombre = texto(o, "nombre");
    c.organizacion = textoOpcional(o, "organizacion");
    c.admin = logico(o, "admin");
    c.creada = texto(o, "creada");
    c.soporte = logico(o, "soporte");
    c.soporteDesde = textoOpcional(o, "soporteDesde");
    c.region = texto(o, "region");
    c.avatar = textoOpcional(o, "avatar");
    return c;
}

DatosCuenta::DatosCuenta(QObject* padre) : QObject(padre) {}

void DatosCuenta::setCuenta(const std::optional<CuentaWeb>& cuenta)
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
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return static_cast<int>(doc.array().size());
}

QCoro::Task<> DatosCuenta::cargar()
{
    QPointer<DatosCuenta> yo(this);
    std::optional<CuentaWeb> leida;
    try {
        leida = co_await API::pedirWebDecodificado<CuentaWeb>(QStringLiteral("/api/account"), QStringLiteral("GET"));
    } catch (...) {
        if (yo)
            yo->setFalla(API::describir(std::current_exception()));
        co_return;
    }
    if (!yo)
        co_return;
    setCuenta(leida);
    setFalla(std::nullopt);

    std::optional<int> sesiones;
    try {
        const QByteArray cuerpo = co_await API::pedirWeb(QStringLiteral("/api/account/sessions"), QStringLiteral("GET"));
        sesiones = contarSesiones(cuerpo);
    } catch (...) {
        sesiones = std::nullopt;
    }
    if (yo)
        yo->setSesionesAbiertas(sesiones);
}
