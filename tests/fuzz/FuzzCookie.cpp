// The Set-Cookie reader on the header fields of a sign-in reply. The input is the reply's fields
// separated by NUL bytes: "Name: value", or a bare value for a Set-Cookie field. Whatever session it
// takes goes back to the service in a Cookie header, so it may not carry a control character.
#include "service/Acceso.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(largo));
    API::RespuestaHttp respuesta{200, {}};
    for (const QByteArray& campo : bytes.split('\0')) {
        const qsizetype dos = campo.indexOf(": ");
        if (dos > 0)
            respuesta.cabeceras.append({campo.left(dos), campo.mid(dos + 2)});
        else
            respuesta.cabeceras.append({"Set-Cookie", campo});
    }
    const std::optional<QString> sesion = API::sesionDeCookie(respuesta);
    if (!sesion)
        return 0;
    const QByteArray enviada = "tavro_sesion=" + sesion->toUtf8();
    if (sesion->isEmpty())
        std::abort();
    for (const char c : enviada)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            std::abort();
    return 0;
}
