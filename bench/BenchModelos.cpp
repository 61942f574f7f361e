// The model library's search over 5,000 models: building the folded index once per library,
// and filtering on a two-word search, which the screen does on every keystroke (target: < 10 ms).
//   bench_modelos      prints the medians and exits non-zero when filtering misses the target
#include "models/BuscarModelos.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

QList<API::Modelo> biblioteca(int n)
{
    const char* palabras[] = {"ventas", "soporte", "norte", "sur", "clasificador", "tickets", "reembolsos", "envíos"};
    QList<API::Modelo> modelos;
    for (int i = 0; i < n; ++i) {
        API::Modelo m;
        m.name = QString::fromUtf8(palabras[i % 8]) + u'-' + QString::fromUtf8(palabras[(i / 8) % 8]) + u'-' + QString::number(i);
        if (i % 3)
            m.version = QStringLiteral("v%1.%2").arg(i % 7).arg(i % 5);
        m.created = QStringLiteral("2025-03-05T10:20:30Z");
        if (i % 2)
            m.born = QStringLiteral("2025-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        m.owner = API::Dueno{QStringLiteral("usuario%1").arg(i % 40), QString::fromUtf8("Persona Núñez %1").arg(i % 40), std::nullopt};
        m.inUse = i == 17;
        modelos.append(m);
    }
    return modelos;
}

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto modelos = biblioteca(5000);
    QList<double> indices, filtros, directos;
    int encontrados = 0;
    for (int vuelta = 0; vuelta < 15; ++vuelta) {
        QElapsedTimer reloj;
        reloj.start();
        const IndiceModelos indice(modelos);
        indices << reloj.nsecsElapsed() / 1e6;
        reloj.restart();
        encontrados = int(indice.filtrar(QStringLiteral("Norte VENTAS")).size());
        filtros << reloj.nsecsElapsed() / 1e6;
        // The same search without the index: every text folded on the spot.
        reloj.restart();
        const QStringList palabras = palabrasBusqueda(QStringLiteral("Norte VENTAS"));
        int n = 0;
        for (const auto& m : modelos)
            n += coincide(palabras, textosModelo(m)) ? 1 : 0;
        directos << reloj.nsecsElapsed() / 1e6;
        Q_ASSERT(n == encontrados);
    }
    const double filtro = mediana(filtros);
    std::printf("5000 modelos, \"Norte VENTAS\": %d coinciden\n", encontrados);
    std::printf("  filtrar con el índice: %.3f ms (objetivo < 10 ms)\n", filtro);
    std::printf("  hacer el índice (una vez por biblioteca): %.3f ms\n", mediana(indices));
    std::printf("  filtrar sin índice: %.3f ms\n", mediana(directos));
    return filtro < 10 ? 0 : 1;
}
