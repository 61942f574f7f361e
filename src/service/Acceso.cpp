#include "service/Acceso.h"
#include "service/Registros.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <cmath>
#include <memory>

namespace API {

namespace {

QJsonObject objetoDe(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError)
        throw ErrorLectura();
    return documento.object();
}

QUrl web(const QString& ruta) { return unirRuta(baseWeb(), ruta); }

// Built outside the coroutines: GCC 12 cannot lower initializer lists inside them.
QJsonObject cuerpoDe(std::initializer_list<std::pair<QString, QString>> pares)
{
    QJsonObject objeto;
    for (const auto& [clave, valor] : pares)
        objeto.insert(clave, valor);
    return objeto;
}

QJsonObject cuerpoBusqueda(const QString& identificador) { return cuerpoDe({{QStringLiteral("identificador"), identificador}}); }
QJsonObject cuerpoEntrada(const QString& identificador, const QString& clave)
{
    return cuerpoDe({{QStringLiteral("identificador"), identificador}, {QStringLiteral("clave"), clave}});
}
QJsonObject cuerpoLlave() { return cuerpoDe({{QStringLiteral("nombre"), QStringLiteral("Mac")}}); }

std::function<void(QString)>& alSoltarSesion()
{
    static std::function<void(QString)> accion;
    return accion;
}

// A session a failed sign-in opened: it is signed out, never forgotten open.
void soltarSesion(QString sesion)
{
    if (alSoltarSesion()) {
        alSoltarSesion()(sesion);
        return;
    }
    [](QString sesion) -> QCoro::Task<> { co_await cerrarWeb(sesion); }(sesion);
}

QCoro::Task<Credenciales> crearLlave(QString sesion, std::optional<qint64> llaveIdAnterior)
{
    if (llaveIdAnterior) {
        try {
            co_await pedirAPI(web(QString::fromUtf8("api/keys/%1").arg(*llaveIdAnterior)), QString::fromUtf8("DELETE"),
                              std::nullopt, std::nullopt, sesion, sesionSinCookies());
        } catch (const std::exception&) {
            // The old key may already be gone; the sign-in goes on.
        }
    }

    const QByteArray datos = co_await pedirAPI(web(QString::fromUtf8("api/keys")), QString::fromUtf8("POST"), std::nullopt,
                                               cuerpoLlave(), std::optional<QString>(sesion), sesionSinCookies());
    const QJsonObject respuesta = objetoDe(datos);
    const QJsonValue llave = respuesta.value(QLatin1String("llave"));
    if (!llave.isString())
        throw Falla(QString::fromUtf8("No llegó la key"));
    std::optional<qint64> llaveId;
    const QJsonValue id = respuesta.value(QLatin1String("id"));
    const double d = id.toDouble(NAN);
    if (id.isDouble() && std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
        llaveId = static_cast<qint64>(d);
    Credenciales resultado;
    resultado.llave = llave.toString();
    resultado.llaveId = llaveId;
    resultado.sesion = sesion;
    // Whose the key is, kept with it: only its own account may revoke it later.
    try {
        auto lectura = leerYo(resultado.llave);
        const Yo yo = co_await std::move(lectura);
        resultado.usuario = yo.username.value_or(QString());
    } catch (...) {
        // Read again by the session's refresh.
    }
    co_return resultado;
}

} // namespace

void ponerAlSoltarSesion(std::function<void(QString)> accion) { alSoltarSesion() = std::move(accion); }

QCoro::Task<bool> buscarCuenta(QString identificador)
{
    // A fresh client whose cookies end with this call. It goes with an owner of its own: without
    // the network module there is no client.
    QObject* dueno = new QObject;
    QNetworkAccessManager* cliente = clienteEfimero(dueno);
    QByteArray datos;
    try {
        datos = co_await pedirAPI(web(QString::fromUtf8("api/auth/lookup")), QString::fromUtf8("POST"), std::nullopt,
                                  cuerpoBusqueda(identificador), std::nullopt, cliente);
    } catch (...) {
        dueno->deleteLater();
        throw;
    }
    dueno->deleteLater();
    const QJsonValue existe = objetoDe(datos).value(QLatin1String("existe"));
    co_return existe.isBool() && existe.toBool();
}

QCoro::Task<Credenciales> entrar(QString identificador, QString clave, std::optional<qint64> llaveIdAnterior)
{
    // The observer holds a plain pointer: GCC 12 may destroy a co_await argument twice, which a
    // heap-held capture would not survive.
    std::optional<QString> leida;
    std::optional<QString>* sesion = &leida;
    co_await pedirAPI(web(QString::fromUtf8("api/auth/signin")), QString::fromUtf8("POST"), std::nullopt,
                      cuerpoEntrada(identificador, clave),
                      std::nullopt, sesionSinCookies(),
                      [sesion](const RespuestaHttp& respuesta) { *sesion = sesionDeCookie(respuesta); });
    if (!*sesion)
        throw Falla(QString::fromUtf8("No llegó la sesión"));
    const QString nueva = **sesion;
    std::exception_ptr falla;
    try {
        auto creacion = crearLlave(nueva, llaveIdAnterior);
        co_return co_await std::move(creacion);
    } catch (...) {
        falla = std::current_exception();
    }
    soltarSesion(nueva);
    std::rethrow_exception(falla);
}

std::optional<QString> sesionDeCookie(const RespuestaHttp& respuesta)
{
    if (!respuesta.tiene("Set-Cookie"))
        return std::nullopt;
    const QByteArray texto = respuesta.cabecera("Set-Cookie");
    const QByteArray marca("tavro_sesion=");
    const qsizetype inicio = texto.indexOf(marca);
    if (inicio < 0)
        return std::nullopt;
    // Qt joins repeated Set-Cookie fields with a line feed: the value ends there too.
    qsizetype fin = inicio + marca.size();
    while (fin < texto.size() && !QByteArrayView(";,\r\n").contains(texto.at(fin)))
        ++fin;
    const QByteArray valor = texto.mid(inicio + marca.size(), fin - inicio - marca.size());
    if (valor.isEmpty() || valor == "\"\"")
        return std::nullopt;
    // A value we later send in a header must not carry a control character.
    for (const char c : valor)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
    return QString::fromUtf8(valor);
}

QCoro::Task<Anulacion> anularLlave(qint64 llaveId, QString sesion)
{
    try {
        co_await pedirAPI(web(QString::fromUtf8("api/keys/%1").arg(llaveId)), QString::fromUtf8("DELETE"), std::nullopt,
                          std::nullopt, std::optional<QString>(sesion), sesionSinCookies());
        co_return Anulacion::anulada;
    } catch (const Falla& falla) {
        if (falla.estado == 404)
            co_return Anulacion::anulada;
        co_return falla.estado == 401 ? Anulacion::sinSesion : Anulacion::fallo;
    } catch (const ErrorRed&) {
        co_return Anulacion::sinRed;
    } catch (const std::exception&) {
    }
    co_return Anulacion::fallo;
}

QCoro::Task<Anulacion> cerrarWeb(QString sesion)
{
    try {
        co_await pedirAPI(web(QString::fromUtf8("api/auth/signout")), QString::fromUtf8("POST"), std::nullopt, std::nullopt,
                          std::optional<QString>(sesion), sesionSinCookies());
        co_return Anulacion::anulada;
    } catch (const Falla& falla) {
        co_return falla.estado == 401 ? Anulacion::anulada : Anulacion::fallo;
    } catch (const ErrorRed&) {
        co_return Anulacion::sinRed;
    } catch (const std::exception&) {
    }
    co_return Anulacion::fallo;
}

} // namespace API
