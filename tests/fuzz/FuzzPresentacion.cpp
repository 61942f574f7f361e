// show.json as a presentation package is opened, from a folder the user copied in or from what the
// cloud studio downloaded: the package reader with its normalisation, what the slide views ask of
// each slide (its reveal steps and its chart points), then the editable document the editor makes
// of the package, which keeps the file as a tree of values. Every field of the inspector shows a
// value's text, and every save writes the tree: written and read again it must be the same tree,
// or a save would lose what the user had. The same bytes also stand as the package's CSV file,
// which a chart reads line by line.
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/document/Paquete.h"
#include "presentations/document/Show.h"
#include "presentations/document/Valor.h"
#include "support/RelojVirtual.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

QTemporaryDir* carpeta = nullptr;

bool escribir(const QString& nombre, const QByteArray& bytes)
{
    QFile archivo(QDir(carpeta->path()).filePath(nombre));
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && archivo.write(bytes) == bytes.size();
}

// What the inspector and the slide strip read of every node.
void recorrer(const Valor& v)
{
    v.convertirEnTexto();
    v.vacio();
    qHash(v);
    for (const Valor& e : v.lista())
        recorrer(e);
    for (const Valor& e : v.objeto())
        recorrer(e);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // All live to the end of the process.
    new QCoreApplication(*argc, *argv);
    carpeta = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tavro-paquete-XXXXXX.tavroshow"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(largo));
    if (!escribir(QStringLiteral("show.json"), bytes) || !escribir(QStringLiteral("datos.csv"), bytes))
        return 0;

    Paquete paquete;
    try {
        paquete = Paquete::cargar(carpeta->path());
    } catch (const ErrorShow&) {
        return 0;
    }
    paquete.leerPuntos(Datos(QStringLiteral("datos.csv")));
    for (const Diapositiva& d : paquete.show.diapositivas) {
        d.contarPasos();
        nombre(d.tipo);
        paquete.leerPuntos(d.datos);
        for (const std::optional<QString>& ruta : {d.imagen, d.fondo})
            if (ruta)
                paquete.resolverRuta(*ruta);
    }

    // Fresh for every input: the steps a clock was given are dropped with it.
    RelojVirtual reloj;
    MiCuenta cuenta(&reloj, carpeta->path());
    std::optional<ObraEditable> obra;
    try {
        obra.emplace(paquete, std::nullopt, 0, &cuenta, &reloj);
    } catch (const ErrorShow&) {
        // A show.json the package reader took is JSON with an object at the top.
        std::abort();
    }
    recorrer(Valor::deObjeto(obra->contenido()));
    obra->listarDiapositivas();
    obra->leerMarca();
    obra->leerPublico();

    // A save writes the tree; the next opening must read back the same tree.
    QByteArray escrito;
    try {
        escrito = escribirArbol(obra->contenido());
    } catch (const ErrorShow&) {
        std::abort();  // the tree came from JSON: every number in it is finite
    }
    const QJsonDocument leido = QJsonDocument::fromJson(escrito);
    const Valor releido = leido.isObject() ? Valor::leerJSON(leido.object()) : Valor();
    const Valor arbol = Valor::deObjeto(obra->contenido());
    if (!(releido == arbol) || qHash(releido) != qHash(arbol))
        std::abort();
    // The raw JSON editor shows the same text and takes it back unchanged.
    if (obra->exportarTextoJSON().toUtf8() != escrito)
        std::abort();
    const Valor::Objeto antes = obra->contenido();
    if (obra->aplicarTextoJSON(QString::fromUtf8(escrito)) || !arbolesIguales(obra->contenido(), antes))
        std::abort();
    return 0;
}
