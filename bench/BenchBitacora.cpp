// A trace line on a request log of 20,000 requests: what the call costs the window's thread, and
// whether the file holds every line once flushed (read back and counted). Prints the figures and
// exits with 1 when a line costs 2 ms or more, or when the file lacks anything.
#include "service/RelojServicio.h"
#include "video/requests/Bitacora.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int pedidosPrevios = 20000;
constexpr int lineas = 200;
constexpr int lineasPorPedido = 10;
constexpr double objetivoMs = 2.0;

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// A log as months of use leave it: six lines a request, some judged by the user.
QByteArray logDePrueba(const QDateTime& desde)
{
    QByteArray texto;
    for (int k = 0; k < pedidosPrevios; ++k) {
        Bitacora::Registro r;
        r.id = QUuid::createUuid();
        r.fecha = desde.addSecs(k * 90);
        r.video = QStringLiteral("Clase de cocina %1.mov").arg(k % 37);
        r.duracion = 184.25 + k % 60;
        r.pedido = QStringLiteral("quita los silencios del minuto %1 al %2").arg(k % 3).arg(k % 3 + 1);
        const QStringList pasos{
            QStringLiteral("Idioma: Español → «quita los silencios»"),
            QStringLiteral("Palabras: «quita» (quitar), «silencios» (silencios)"),
            QStringLiteral("Rango dicho: 1:00–2:00"),
            QStringLiteral("Tavro: silencios 0,82 · quitar 0,11 · dejar 0,04"),
            QStringLiteral("Silencios hallados: 0:12–0:14, 0:31–0:33, 1:05–1:08"),
            QStringLiteral("Listo: quité 7 s de silencios."),
        };
        for (int p = 0; p < pasos.size(); ++p)
            r.trazas.append({QUuid::createUuid(), Bitacora::Traza::Tipo(p % 6), pasos.at(p), 3.5 + p * 41.25});
        r.resultado = pasos.last();
        r.operacion = QStringLiteral("silencios");
        r.terminado = true;
        if (k % 5 == 0) {
            r.veredicto = Bitacora::Registro::Veredicto::bien;
            r.nota = QStringLiteral("bien leído / sin dudas");
        }
        texto += r.codificar() + '\n';
    }
    return texto;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("registro.jsonl"));
    const QByteArray inicial = logDePrueba(QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(inicial) != inicial.size())
            return 2;
    }

    QElapsedTimer reloj;
    reloj.start();
    Bitacora bitacora(ruta, RelojServicio::sistema());
    const double carga = ms(reloj.nsecsElapsed());

    // A request every ten lines, as the editor writes them; the window's loop runs between lines,
    // which come a couple of milliseconds apart while the worker writes.
    QList<qint64> trazas;
    QList<qint64> aperturas;
    QList<QUuid> nuevos;
    for (int k = 0; k < lineas; ++k) {
        if (k % lineasPorPedido == 0) {
            reloj.restart();
            nuevos.append(bitacora.empezar(QStringLiteral("pedido %1").arg(k), QStringLiteral("playa.mov"), 42));
            aperturas.append(reloj.nsecsElapsed());
        }
        reloj.restart();
        bitacora.agregarTraza(nuevos.last(), Bitacora::Traza::Tipo::lectura, QStringLiteral("línea %1 / «leída»").arg(k));
        trazas.append(reloj.nsecsElapsed());
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    reloj.restart();
    bitacora.vaciar();
    const double vaciado = ms(reloj.nsecsElapsed());

    // Read back: every earlier request and every new line.
    const Bitacora leida(ruta, RelojServicio::sistema());
    bool completo = !bitacora.fallaEscritura() && leida.registros().size() == pedidosPrevios + nuevos.size();
    for (int k = 0; completo && k < nuevos.size(); ++k) {
        const Bitacora::Registro* r = leida.buscarRegistro(nuevos.at(k));
        completo = r && r->trazas.size() == lineasPorPedido
                   && r->trazas.last().texto == QStringLiteral("línea %1 / «leída»").arg(k * lineasPorPedido + lineasPorPedido - 1);
    }
    QFile archivo(ruta);
    const qint64 tamano = archivo.size();

    // What each line cost before: every record encoded and the file written, on the window's thread.
    reloj.restart();
    QByteArray todo;
    for (const Bitacora::Registro& r : bitacora.registros())
        todo += r.codificar() + '\n';
    QSaveFile antes(carpeta.filePath(QStringLiteral("antes.jsonl")));
    if (antes.open(QIODevice::WriteOnly)) {
        antes.write(todo);
        antes.commit();
    }
    const double reescritura = ms(reloj.nsecsElapsed());

    std::sort(trazas.begin(), trazas.end());
    std::sort(aperturas.begin(), aperturas.end());
    const double mediana = ms(trazas.at(trazas.size() / 2));
    const double maximo = ms(trazas.last());
    std::printf("registro.jsonl: %d pedidos, %.1f MB, leído en %.0f ms\n", pedidosPrevios, double(tamano) / 1e6, carga);
    std::printf("traza en el hilo principal (%d líneas): mediana %.3f ms, máximo %.3f ms (objetivo < %.0f ms)\n",
                int(trazas.size()), mediana, maximo, objetivoMs);
    std::printf("pedido nuevo en el hilo principal (%d): mediana %.3f ms, máximo %.3f ms\n", int(aperturas.size()),
                ms(aperturas.at(aperturas.size() / 2)), ms(aperturas.last()));
    std::printf("vaciar al final: %.1f ms; archivo completo: %s\n", vaciado, completo ? "sí" : "NO");
    std::printf("reescribirlo todo en el hilo principal, como antes: %.1f ms por línea\n", reescritura);
    return maximo < objetivoMs && completo ? 0 : 1;
}
