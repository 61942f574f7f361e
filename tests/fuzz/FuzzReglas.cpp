// reglas.json as the console reads it at start and after every hand edit, then what it does with
// rules it could read: completes them with the factory operations and writes them back. Rules that
// were read must write, and read back the same, or the next save would lose the user's words;
// completing twice must change nothing more than completing once.
#include "video/model/ErrorJson.h"
#include "video/requests/ReglasVideo.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

// Whether the JSON text writes a "/" as the escape "\/" (a "\\" before a "/" is a backslash).
bool barraEscapada(const QByteArray& json)
{
    for (qsizetype i = 0; i + 1 < json.size(); ++i) {
        if (json.at(i) != '\\')
            continue;
        if (json.at(i + 1) == '/')
            return true;
        ++i;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(largo));
    ReglasVideo::Datos leidos;
    try {
        leidos = ReglasVideo::Datos::decodificar(bytes);
    } catch (const ErrorJson&) {
        return 0;
    }
    for (const QString& nombre : leidos.operaciones.keys())
        leidos.operaciones.value(nombre).palabras.join(QLatin1Char(' '));

    const ReglasVideo::Datos completos = ReglasVideo::completarConFabrica(leidos);
    if (!(ReglasVideo::completarConFabrica(completos) == completos))
        std::abort();
    for (const ReglasVideo::Datos& d : {leidos, completos}) {
        const QByteArray escrito = d.codificar();
        if (barraEscapada(escrito) || !(ReglasVideo::Datos::decodificar(escrito) == d))
            std::abort();
    }
    return 0;
}
