#pragma once

#include <functional>

class QObject;

// The door a sign-out passes before it revokes or ends anything, while every screen is still
// alive. Each kind of work that may hold something the cloud has not taken stands a guard here: a
// guard saves, keeps a copy or asks, then answers whether the way out may go on (false when the
// user chose to stay). Main thread only.
namespace PuertaSalida {

using Guardia = std::function<void(std::function<void(bool sigue)> responder)>;

// Stands `guardia` at the door while `dueno` lives.
void poner(QObject* dueno, Guardia guardia);
// Passes the guards one after the other; `luego` hears whether all let the way out go on (it
// stops at the first that holds it).
void pasar(std::function<void(bool sigue)> luego);

} // namespace PuertaSalida
