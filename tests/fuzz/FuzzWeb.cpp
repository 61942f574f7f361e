// The JSON reply decoders of the service client on one reply body: the error reply every call turns
// into the user's sentence, v1/me and v1/training as read with the API key, and the typed web reads
// with their snake-case keys.
#include "service/API.h"
#include "service/Registros.h"
#include "service/WebTipada.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>

namespace {

// As leerYo and leerCorridas read their replies.
template<class T>
void conLlave(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    try {
        T::fromJson(documento.isObject() ? QJsonValue(documento.object()) : QJsonValue(documento.array()));
    } catch (const API::ErrorLectura&) {
    }
}

template<class T>
void web(const QByteArray& datos)
{
    try {
        API::decodificarWeb<T>(datos);
    } catch (const API::ErrorLectura&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(largo));
    API::describir(API::fallaDeRespuesta(422, bytes));
    conLlave<API::Yo>(bytes);
    conLlave<API::Lista>(bytes);
    web<API::Yo>(bytes);
    web<API::Lista>(bytes);
    web<QList<API::Corrida>>(bytes);
    web<QList<API::Dueno>>(bytes);
    return 0;
}
