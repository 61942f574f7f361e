// What a click on a slide in the strip costs the editor's inspector: the fields of a 200-bar chart
// whose labels carry emoji and a flag (and plain ones) built and painted, coming from a slide of
// another kind and from another 200-bar chart (target: under 50 ms each). Run on two cores by
// bench/medir_inspector; it fails when a target is missed.
//
//     bench_inspector

#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/InspectorPresentacion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QJsonObject graficaLarga(bool conEmoji, int desfase)
{
    QJsonArray datos;
    for (int i = 0; i < 200; ++i) {
        const QString etiqueta = conEmoji ? QStringLiteral("🚀 Día %1 🇪🇸").arg(i + 1 + desfase) : QStringLiteral("Día %1").arg(i + 1 + desfase);
        datos.append(QJsonObject{{QStringLiteral("etiqueta"), etiqueta}, {QStringLiteral("valor"), 10 + (i * 37) % 90}});
    }
    return QJsonObject{{QStringLiteral("tipo"), QStringLiteral("grafica")},
                       {QStringLiteral("titulo"), QStringLiteral("Visitas por día")},
                       {QStringLiteral("forma"), QStringLiteral("barras")},
                       {QStringLiteral("datos"), datos}};
}

QJsonObject portada(int i)
{
    return QJsonObject{{QStringLiteral("tipo"), QStringLiteral("portada")},
                       {QStringLiteral("titulo"), QStringLiteral("Presentaciones que se escriben solas %1").arg(i)}};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registrarFuentes();
    // The animations' clock moves only between clicks: each click starts from rest.
    double t = 1000;
    Reloj::compartido().fijarFuente([&t] { return t; });
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("p.tavroshow"));
    QDir().mkpath(carpeta);
    // 0 cover, 1 emoji chart, 2 another emoji chart, 3 cover, 4 plain chart, 5 another plain chart.
    const QJsonArray diapositivas{QJsonObject{{QStringLiteral("tipo"), QStringLiteral("unirse")}},
                                  portada(1), graficaLarga(true, 0), graficaLarga(true, 7), portada(2),
                                  graficaLarga(false, 0), graficaLarga(false, 7)};
    QFile f(carpeta + QStringLiteral("/show.json"));
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("titulo"), QStringLiteral("Bench")},
                                      {QStringLiteral("diapositivas"), diapositivas}})
                .toJson());
    f.close();
    MiCuenta cuenta(nullptr, dir.filePath(QStringLiteral("Presentaciones")));
    const Paquete paquete = Paquete::cargar(carpeta);
    ObraEditable obra(paquete, std::nullopt, 1, &cuenta);
    obra.ponerSeleccion(1);
    InspectorPresentacion inspector(&obra);
    inspector.resize(420, 860);
    inspector.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    QElapsedTimer reloj;
    // Milliseconds from the click to the inspector painted, the entrance's first frame included;
    // then its fade runs out so the next click starts from rest.
    const auto clic = [&](int diapositiva) {
        reloj.start();
        obra.ponerSeleccion(diapositiva);
        inspector.repaint();
        QCoreApplication::processEvents();
        const double ms = reloj.nsecsElapsed() / 1e6;
        for (int i = 0; i < 30; ++i) {
            t += 1.0 / 30;
            Reloj::compartido().latir();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ms;
    };
    // The worst of five of each: any click may be the one the user meets.
    const auto peor = [&](int desde, int hacia) {
        double mayor = 0;
        for (int v = 0; v < 5; ++v) {
            clic(desde);
            mayor = std::max(mayor, clic(hacia));
        }
        return mayor;
    };
    const double emojiDesdeOtra = peor(1, 2);
    const double emojiDesdeGrafica = peor(3, 2);
    const double llanaDesdeOtra = peor(4, 5);
    const double llanaDesdeGrafica = peor(6, 5);
    std::printf("clic en una gráfica de 200 barras con emoji en las etiquetas, el inspector pintado: %.1f ms viniendo de "
                "una portada, %.1f ms viniendo de otra gráfica igual (objetivo 50, el peor de 5)\n",
                emojiDesdeOtra, emojiDesdeGrafica);
    std::printf("la misma con etiquetas llanas: %.1f ms viniendo de una portada, %.1f ms viniendo de otra gráfica "
                "(objetivo 50)\n",
                llanaDesdeOtra, llanaDesdeGrafica);
    const bool bien = std::max({emojiDesdeOtra, emojiDesdeGrafica, llanaDesdeOtra, llanaDesdeGrafica}) < 50;
    std::printf("%s\n", bien ? "bien" : "objetivo no alcanzado");
    return bien ? 0 : 1;
}
