/*
 * Shows one FilaBarra per group in a grid filled column by column, with as few columns as keep the
 * rows tall enough. New data and resizes both end in rehacer(), which gets the grid from
 * calcularDisposicion() and recreates the rows unless grid and row count are unchanged.
 */
#include "design/Familias.h"

#include "design/FilaBarra.h"
#include "design/Formatos.h"

#include <cmath>

namespace {

constexpr double kEntreColumnas = 26;
constexpr double kFilaMinima = 16;
constexpr double kColumnaMinima = 220;
constexpr double kFilaMaxima = 26;

} // namespace

Disposicion calcularDisposicion(int n, double w, double h)
{
    auto filas = [n](int c) { return int(std::ceil(double(n) / c)); };
    auto ancho = [w](int c) { return (w - kEntreColumnas * (c - 1)) / c; };
    // The divisor is at least 1, so an empty list does not divide by zero.
    auto alto = [&](int c) { return h / (filas(c) < 2 ? 1 : filas(c)); };
    // With n = 30, w = 800 and h = 300, one column gives rows of 10, below 16, and two would be
    // 387 wide, so it goes on; two columns give rows of 20, so c = 2.
    int c = 4;
    if (alto(1) >= kFilaMinima || ancho(2) < kColumnaMinima)
        c = 1;
    else if (alto(2) >= kFilaMinima || ancho(3) < kColumnaMinima)
        c = 2;
    else if (alto(3) >= kFilaMinima || ancho(4) < kColumnaMinima)
        c = 3;
    if (c == 1)
        return {1, n, std::min(alto(1), kFilaMaxima), w};
    return {c, filas(c), std::min(alto(c), kFilaMaxima), ancho(c)};
}

Familias::Familias(const QList<Grupo>& grupos, QWidget* padre)
    : QWidget(padre)
    , grupos_(grupos)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Familias::setGrupos(const QList<Grupo>& grupos)
{
    if (grupos == grupos_)
        return;
    grupos_ = grupos;
    // Forgets the last grid: new values with the same count would otherwise match it and leave the
    // old rows on screen.
    hecha_ = {};
    rehacer();
}

void Familias::resizeEvent(QResizeEvent*)
{
    rehacer();
}

void Familias::rehacer()
{
    const Disposicion d = calcularDisposicion(int(grupos_.size()), width(), height());
    if (d == hecha_ && filas_.size() == grupos_.size())
        return;
    hecha_ = d;
    qDeleteAll(filas_);
    filas_.clear();
    if (grupos_.isEmpty() || d.filas <= 0)
        return;
    const qreal letra = std::clamp(0.6 * d.alto, 9.5, 13.0);
    const qreal anchoNombre = std::min(0.42 * d.anchoColumna, 150.0);
    for (int k = 0; k < grupos_.size(); ++k) {
        const Grupo& g = grupos_.at(k);
        // With 15 rows per column, k = 17 lands in column 1, row 2.
        const int columna = k / d.filas;
        const int fila = k % d.filas;
        auto* f = new FilaBarra(QString(g.nombre).replace(u'_', u' '), g.exactitud, letra, anchoNombre, std::nullopt, 0, this);
        f->setToolTip(QStringLiteral("%1: %2, %3 casos").arg(g.nombre, formatearPorcentaje(g.exactitud, 1)).arg(g.n));
        // This 26 has to stay equal to kEntreColumnas, which the column width was computed with.
        f->setGeometry(QRectF(columna * (d.anchoColumna + 26), fila * d.alto, std::max(0.0, d.anchoColumna), d.alto).toRect());
        f->show();
        filas_.append(f);
    }
}
