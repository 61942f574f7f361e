// One edit cycle of a 200-slide presentation: copy the tree, change a field, normalise, compare,
// decode for validation, and write the text form that a save stores. Prints the mean and the
// slowest cycle and exits with 1 when the mean reaches 8 ms.
#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "service/RelojServicio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int diapositivas = 200;
constexpr int ciclos = 100;
constexpr double objetivoMs = 8;

// Saves are not part of the cycle: the clock never fires.
class RelojQuieto : public RelojServicio {
public:
    void programar(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList tipos{"portada", "seccion", "frase", "cifras", "lista", "comparacion", "linea", "grafica",
                            "imagen", "galeria", "codigo", "chat", "pregunta", "cierre"};
    Valor::Lista lista;
    for (int k = 0; k < diapositivas; ++k) {
        // The kinds repeat every fourteen slides: slide 14 is a "portada" again, and since 200 =
        // 14 × 14 + 4 the first four kinds appear 15 times and the others 14.
        Valor::Objeto d = crearPlantillaDiapositiva(tipos.at(k % tipos.size()));
        d.insert(QStringLiteral("notas"), Valor::deTexto(QStringLiteral("Notas de la diapositiva %1, con acentos: canción.").arg(k)));
        lista.append(Valor::deObjeto(d));
    }
    const Valor::Objeto arbol = normalizarContenido({{QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Banco"))},
                                                     {QStringLiteral("diapositivas"), Valor::deLista(lista)}});
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("banco.tavroshow"));
    QDir().mkpath(carpeta);
    QFile archivo(carpeta + QStringLiteral("/show.json"));
    archivo.open(QIODevice::WriteOnly);
    archivo.write(escribirArbol(arbol));
    // QFile buffers its writes, so closing here puts the whole tree on disk before Paquete::cargar
    // reads the folder further down.
    archivo.close();

    // Declared before the account and the document, which both receive its address, so that it is
    // destroyed after them.
    RelojQuieto reloj;
    MiCuenta cuenta(&reloj, dir.path());
    ObraEditable obra(Paquete::cargar(carpeta), std::nullopt, 1, &cuenta, &reloj);

    QElapsedTimer medida;
    qint64 total = 0;
    qint64 peor = 0;
    qsizetype bytes = 0;
    for (int k = 0; k < ciclos; ++k) {
        medida.start();
        // With 100 cycles the index runs from 1 to 100, so index 0 is left alone and no slide is
        // edited twice. The number in the title makes each new value differ from the one before.
        obra.cambiarCampoDiapositiva(1 + k % diapositivas, QStringLiteral("titulo"), Valor::deTexto(QStringLiteral("Título %1").arg(k)));
        // The text is built inside the timed stretch but not written to disk; its size is added up
        // for the final report.
        bytes += escribirArbol(obra.contenido()).size();
        const qint64 ns = medida.nsecsElapsed();
        total += ns;
        peor = std::max(peor, ns);
    }
    // Nanoseconds to milliseconds per cycle: a total of 500,000,000 over 100 cycles gives 5 ms.
    const double mediaMs = double(total) / ciclos / 1e6;
    std::printf("%d ciclos de edición de %d diapositivas: media %.2f ms, el más lento %.2f ms (objetivo < %.0f ms), %lld bytes escritos\n",
                ciclos, obra.paquete().show.diapositivas.size() > 0 ? diapositivas : 0, mediaMs, double(peor) / 1e6, objetivoMs,
                qlonglong(bytes));
    // A fast run counts only if the edits really happened: the undo list must be exactly full, no
    // notice may be pending, and the show must hold 201 slides, one more than were written.
    const bool bien = obra.atras().size() == ObraEditable::maximoDeshacer && !obra.aviso()
                      && obra.paquete().show.diapositivas.size() == diapositivas + 1;
    if (!bien)
        std::printf("resultado inesperado: %lld pasos, aviso %s\n", qlonglong(obra.atras().size()), qPrintable(obra.aviso().value_or(QString())));
    return bien && mediaMs < objetivoMs ? 0 : 1;
}
