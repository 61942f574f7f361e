#pragma once

#include "service/API.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The sign-in, key and sign-out calls of the web site.
namespace API {

// What a sign-in gives: a new API key, its id when the service sent one, the web session, and the
// account's username as the new key reads it (empty when that read failed).
struct Credenciales {
    QString llave;
    std::optional<qint64> llaveId;
    QString sesion;
    QString usuario;
    bool operator==(const Credenciales&) const = default;
};

// Whether an account exists for an e-mail address or user name.
QCoro::Task<bool> buscarCuenta(QString identificador);

// Signs in, deletes the key of the previous sign-in when given, and asks for a new key "Mac". A
// sign-in that fails after the service opened its web session hands that session to the action
// `ponerAlSoltarSesion` installed, which keeps it until it is signed out; without one it is
// signed out here, once.
QCoro::Task<Credenciales> entrar(QString identificador, QString clave, std::optional<qint64> llaveIdAnterior);
void ponerAlSoltarSesion(std::function<void(QString)> accion);

// The value of the cookie "tavro_sesion" in a reply's Set-Cookie, or nothing.
std::optional<QString> sesionDeCookie(const RespuestaHttp& respuesta);

// How deleting a key went. Only the key's own account may delete it, so a 404 from it means
// the key is gone.
enum class Anulacion {
    anulada,   // 2xx or 404: the key no longer works
    sinSesion, // 401: the session no longer works, and cannot delete it
    sinRed,    // no answer: the service was not reached, and the key may still work
    fallo,     // any other answer: the key still works
};

// Deletes a key with the web session of the account it belongs to; never throws.
QCoro::Task<Anulacion> anularLlave(qint64 llaveId, QString sesion);

// Signs a web session out on the service; never throws. `anulada` when the service confirmed it, or
// answered 401: the session no longer works. `sinSesion` is never answered.
QCoro::Task<Anulacion> cerrarWeb(QString sesion);

} // namespace API
