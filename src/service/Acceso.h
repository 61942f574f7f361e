#pragma once

#include "service/API.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The sign-in, key and sign-out calls of the web site.
namespace API {

// What a sign-in gives: a new API key, its id when the service sent one, and the web session.
struct Credenciales {
    QString llave;
    std::optional<qint64> llaveId;
    QString sesion;
    bool operator==(const Credenciales&) const = default;
};

// Whether an account exists for an e-mail address or user name.
QCoro::Task<bool> buscarCuenta(QString identificador);

// Signs in, deletes the key of the previous sign-in when given, and asks for a new key "Mac".
QCoro::Task<Credenciales> entrar(QString identificador, QString clave, std::optional<qint64> llaveIdAnterior);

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

// Deletes the key and signs out on the service with the given session; never throws. Nothing is
// sent without a session. True when the key no longer works: the service deleted it, or had none
// by that id. A key that may still work keeps its session alive on the service: it is the one
// credential that can delete the key later.
QCoro::Task<bool> salir(std::optional<qint64> llaveId, std::optional<QString> sesion);

} // namespace API
