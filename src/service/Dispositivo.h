#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Registering this computer's push token with the service.
namespace API {

// POST v1/devices {"token", "app": "macos", "environment"} with the key; throws on failure.
QCoro::Task<> registrarDispositivo(QString token, QString llave);
// DELETE v1/devices/<token> with the key; never fails.
QCoro::Task<> borrarDispositivo(QString token, QString llave);

} // namespace API

// The push environment. This desktop has no push service and no signed provisioning profile, so
// it is always "production".
QString entornoPush();
