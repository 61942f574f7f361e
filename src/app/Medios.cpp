#include "app/Medios.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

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

QString CargaMedios::rutaModulo()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtavro_medios.so"));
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
        // Never unloaded: its widgets and statics live until the process ends. Every symbol is
        // bound now, so a module that does not fit this executable fails here and not mid-use.
        auto* modulo = new QLibrary(rutaModulo());
        modulo->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (modulo->load())
            fabrica = reinterpret_cast<Fabrica>(modulo->resolve(kEntrada));
        if (!fabrica) {
            e.error = modulo->errorString();
            qWarning().noquote() << "No se pudo cargar" << rutaModulo() << ':' << e.error;
            delete modulo;
            return nullptr;
        }
    }
    e.medios = fabrica();
    if (!e.medios) {
        e.error = QStringLiteral("el módulo no dio sus pantallas");
        return nullptr;
    }
    emit compartida().listos();
    return e.medios;
}
