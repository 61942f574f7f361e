// The model library's replies on one body: the library (GET /api/models) read whole after the
// snake-case key conversion, with what its rows ask of each model (its version badge, its hash in
// the grid, the path of its calls), and a model's detail (GET /api/models/<name>) read for its
// "progress", whose families the results page sorts in each of its orders. A body that is not JSON
// throws, and the page shows the failure.
#include "models/Biblioteca.h"
#include "models/Utilidades.h"
#include "service/API.h"
#include "service/WebTipada.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray cuerpo(reinterpret_cast<const char*>(datos), qsizetype(largo));
    try {
        const API::Biblioteca biblioteca = API::decodificarWeb<API::Biblioteca>(cuerpo);
        for (const API::Modelo& m : biblioteca.models) {
            extraerVersion(m.name);
            if (m.version)
                extraerVersion(*m.version);
            qHash(m);
            try {
                API::rutaModelo(m.name, QStringLiteral("/decide"));
            } catch (const API::Falla&) {
            }
        }
    } catch (const API::ErrorLectura&) {
    }

    std::optional<Progreso> progreso;
    try {
        progreso = API::leerProgresoModelo(cuerpo);
    } catch (const API::ErrorLectura&) {
        return 0;
    }
    if (progreso) {
        for (const OrdenFamilias orden : {OrdenFamilias::debiles, OrdenFamilias::fuertes, OrdenFamilias::nombre,
                                          OrdenFamilias::preguntas}) {
            QList<Grupo> familias = progreso->familias;
            ordenarFamilias(familias, orden);
            if (familias.size() != progreso->familias.size())
                std::abort();
        }
    }
    return 0;
}
