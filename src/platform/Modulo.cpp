/*
 * Resolves one symbol from a library beside the executable; failed loads and missing symbols share
 * one exit.
 */
#include "platform/Modulo.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

void* entradaDeModulo(const QString& archivo, const char* entrada, QString& error)
{
    const QString ruta = QDir(QCoreApplication::applicationDirPath()).filePath(archivo);
    auto* modulo = new QLibrary(ruta);
    modulo->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (modulo->load())
        if (QFunctionPointer funcion = modulo->resolve(entrada))
            return reinterpret_cast<void*>(funcion);
    error = modulo->errorString();
    qWarning().noquote() << "No se pudo cargar" << ruta << ':' << error;
    // Frees only the object: QLibrary's destructor does not unload, so a library lacking the entry
    // stays loaded.
    delete modulo;
    return nullptr;
}
