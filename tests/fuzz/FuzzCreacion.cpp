// creacion.json as the gallery reads it, then what the gallery does with a record it could read:
// shows the card's second line and writes the record back on the next save. A record that was
// read must write, and read back the same, or a save would lose what the user had: any ErrorJson
// after the first read ends the run.
#include "creations/Creacion.h"
#include "creations/TextosTarjeta.h"
#include "video/model/ErrorJson.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(largo));
    Creacion leida;
    try {
        leida = Creacion::decodificar(bytes);
    } catch (const ErrorJson&) {
        return 0;
    }
    // A fixed "now" keeps runs repeatable.
    static const QDateTime ahora(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    TextosTarjeta::segundaLinea(leida, ahora);
    TextosTarjeta::urlMiniaturaRemota(leida);

    // A record the gallery could read must save, and read back the same.
    if (!(Creacion::decodificar(leida.codificar()) == leida))
        std::abort();
    return 0;
}
