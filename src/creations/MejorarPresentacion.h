#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace Nube {

// What the service's assistant changed in a presentation: slides added and removed.
struct Mejora {
    qint64 anadidas = 0;
    qint64 quitadas = 0;
    friend bool operator==(const Mejora&, const Mejora&) = default;
};

// Asks the service to rewrite the cloud presentation `id` as `pedido` says (only its first 1000
// characters are sent). The service changes the stored presentation itself; the caller downloads
// it again. Throws `API::Falla` for a refusal, `API::ErrorRed` for a failed transfer and
// `ErrorJson` for a reply that is not JSON.
QCoro::Task<Mejora> mejorarPresentacion(qint64 id, QString pedido);

// The counts of an improve reply: "added" and "removed", each 0 when missing or not an integer.
Mejora leerMejora(const QJsonValue& respuesta);

} // namespace Nube
