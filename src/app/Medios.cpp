#include "app/Medios.h"

#include "platform/Modulo.h"

namespace {

struct Estado {
    CargaMedios::Fabrica fabrica = nullptr;
    // Kept for the process's life, like the module it may come from.
    Medios* medios = nullptr;
    bool intentado = false;
    QString error;
};

Estado& estado()
{
    static Estado e;
    return e;
}

} // namespace

CargaMedios& CargaMedios::compartida()
{
    static CargaMedios c;
    return c;
}

void CargaMedios::instalar(Fabrica fabrica)
{
    // A maker installed after a failed load is tried on the next call.
    estado().fabrica = fabrica;
    estado().intentado = false;
}

Medios* CargaMedios::cargados()
{
    return estado().medios;
}

QString CargaMedios::error()
{
    return estado().error;
}

Medios* CargaMedios::medios()
{
    Estado& e = estado();
    if (e.medios || e.intentado)
        return e.medios;
    e.intentado = true;
    Fabrica fabrica = e.fabrica;
    if (!fabrica) {
        fabrica = reinterpret_cast<Fabrica>(entradaDeModulo(QStringLiteral("libtavro_medios.so"), kEntrada, e.error));
        if (!fabrica)
            return nullptr;
    }
    e.medios = fabrica();
    if (!e.medios) {
        e.error = QStringLiteral("el módulo no dio sus pantallas");
        return nullptr;
    }
    emit compartida().listos();
    return e.medios;
}
