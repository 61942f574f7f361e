#include "video/analysis/CuadrosFuente.h"

#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>

void leerCuadrosDerechos(const MedioVideo& medio, const QList<double>& tiempos, QSize caja, double tolerancia,
                         const std::function<void(int, QImage)>& alCuadro, const std::atomic<bool>* cancelar)
{
    if (!medio.tieneVideo || tiempos.isEmpty() || caja.isEmpty() || medio.tamanoMostrado.isEmpty())
        return;
    std::unique_ptr<LectorFuente> lector;
    try {
        lector = std::make_unique<LectorFuente>(medio);
    } catch (const std::exception&) {
        return;
    }
    // Only the turn and mirror of the preferred transform; the translation just keeps it on screen.
    const QTransform t = medio.transformacionPreferida;
    const QTransform giro(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    const bool traspuesto = std::abs(t.m11()) < 1e-9 && std::abs(t.m22()) < 1e-9;
    // Scaled down to fit, never up: a small frame is analysed as it is.
    const QSize mostrado = medio.tamanoMostrado.width() <= caja.width() && medio.tamanoMostrado.height() <= caja.height()
                             ? medio.tamanoMostrado
                             : medio.tamanoMostrado.scaled(caja, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize guardado = traspuesto ? mostrado.transposed() : mostrado;
    // A frame shows until the next one: with a long frame (a still clip) the last one read still counts.
    const double periodo = medio.cuadrosPorSegundo > 0 ? 1.0 / medio.cuadrosPorSegundo : 0.0;

    for (int i = 0; i < tiempos.size(); ++i) {
        if (cancelar && cancelar->load())
            return;
        const double tiempo = tiempos.at(i);
        std::optional<QImage> cuadro;
        try {
            cuadro = lector->cuadroEn(tiempo, guardado);
        } catch (const std::exception&) {
            continue;
        }
        if (!cuadro)
            continue;
        const std::optional<double> devuelto = lector->tiempoDevuelto();
        const bool cerca = devuelto && std::abs(tiempo - *devuelto) <= tolerancia + periodo + 1e-6;
        if (!cerca && !(tiempo >= 0 && tiempo < medio.duracion))
            continue;
        QImage derecho = giro.isIdentity() ? std::move(*cuadro) : cuadro->transformed(giro);
        alCuadro(i, std::move(derecho));
    }
}

QList<std::pair<double, QImage>> leerMiniaturas(const QString& ruta, double duracion, const std::atomic<bool>* cancelar)
{
    QList<std::pair<double, QImage>> miniaturas;
    MedioVideo medio;
    try {
        medio = MedioVideo::sondear(ruta);
    } catch (const std::exception&) {
        return miniaturas;
    }
    // No further than the file holds, whatever length was asked for.
    double fin = std::max(0.01, std::isfinite(duracion) ? duracion : 0.0);
    if (medio.duracion > 0)
        fin = std::min(fin, std::max(0.01, medio.duracion));
    // Beyond `maximoMiniaturas` seconds the whole seconds are spaced out evenly.
    const qint64 cada = std::max<qint64>(1, qint64(std::ceil(fin / maximoMiniaturas)));
    QList<double> tiempos;
    for (qint64 s = 0; s < fin; s += cada)
        tiempos.append(double(s));
    leerCuadrosDerechos(medio, tiempos, QSize(160, 160), 0.4,
                        [&](int i, QImage imagen) { miniaturas.append({tiempos.at(i), std::move(imagen)}); }, cancelar);
    std::stable_sort(miniaturas.begin(), miniaturas.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return miniaturas;
}
