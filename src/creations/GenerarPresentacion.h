#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace Nube {

// Asks the service's assistant to write a new presentation on `tema` and returns its cloud id.
// Each piece of text the assistant writes is handed to `avance` on the main thread as it arrives
// (only the new piece). Throws `API::Falla` ("Se acabaron tus tokens de este mes." for 429, "Ixa no
// está disponible ahora." for any other refusal, "Ixa no terminó la presentación." for a stream
// without a presentation) and `API::ErrorRed` for a transfer that failed.
QCoro::Task<qint64> generarPresentacion(QString tema, std::function<void(const QString&)> avance);

// The Accept-Language of the request: the first UI language when it is a language tag, else "es".
QByteArray idiomaAceptado(const QStringList& idiomas);

// How long the call waits without a byte before giving up.
inline constexpr int esperaGenerarMs = 180'000;

} // namespace Nube
