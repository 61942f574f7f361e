// The edit model's JSON as it arrives in a creation's "edicion" (from creacion.json or from the
// cloud studio), what the editor asks of each part, and the trip a save or an upload makes: written,
// read again, and equal to what was read. Any ErrorJson after the first read ends the run.
#include "creations/Creacion.h"
#include "video/model/ErrorJson.h"
#include "video/model/Json.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(largo));
    Creacion::Edicion edicion;
    try {
        edicion = Creacion::Edicion::fromJson(Json::leer(bytes));
    } catch (const ErrorJson&) {
        return 0;
    }
    for (const EdicionVideoTipos::Pieza& p : edicion.piezas) {
        p.calcularDuracion();
        p.tenerMismoAspecto(edicion.piezas.first());
    }
    for (const Superpuesto& s : edicion.superpuestos)
        s.obtenerEtiqueta();
    for (const Musica& m : edicion.musica) {
        m.obtenerNombre();
        m.calcularFin();
    }

    if (!(Creacion::Edicion::fromJson(Json::leer(Json::escribir(edicion.toJson()))) == edicion))
        std::abort();
    return 0;
}
