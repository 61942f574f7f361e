/*
 * Turns the slide's figures into a grid of cells under a heading, one element per figure. The grid
 * is laid out from y = 0 first, because its height is known only once the cells are measured, and
 * is then moved down into the free space. A cell is measured at its final number, and its painter
 * works from copies of those measurements, so the layout holds still while the number counts.
 */
#include "presentations/slides/Cifras.h"

#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Diapositivas {

namespace {

constexpr qreal espacioColumna = 70;
constexpr qreal entreColumnas = 80;
constexpr qreal entreFilas = 70;
constexpr qreal espacioCifra = 14;
constexpr qreal duracionCuenta = 1.6;
const QSizeF anchoBarra(70, 4);

QFont fuenteNumero(const Tema& t, qreal tamano)
{
    QFont f = fuenteTema(t.fuenteNumeros, tamano, QFont::ExtraBold);
    // The spacing is proportional to the size (-12 pixels at 150, -8 at 100), so the width of a
    // text scales with the size, which the shrinking in UnaCifra::maquetar relies on.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * tamano);
    return f;
}

} // namespace

std::optional<Cuenta> Cifras::UnaCifra::cuenta() const
{
    if (!c.numero)
        return std::nullopt;
    Cuenta k;
    k.valor = *c.numero;
    // Given decimals are kept within 0 to 15. Without them a whole number shows none and any other
    // shows one: 12 gives 0, 12.5 gives 1, and 3.14 also gives 1.
    k.decimales = c.decimales ? std::clamp<qint64>(*c.decimales, 0, 15) : (std::floor(*c.numero) == *c.numero ? 0 : 1);
    k.prefijo = c.prefijo.value_or(QString());
    k.sufijo = c.sufijo.value_or(QString());
    k.retraso = retraso;
    k.duracion = duracionCuenta;
    return k;
}

QString Cifras::UnaCifra::textoFijo() const
{
    return c.prefijo.value_or(QString()) + c.textoValor.value_or(QString()) + c.sufijo.value_or(QString());
}

qreal Cifras::UnaCifra::maquetar(Maqueta& m, const QPointF& origen, qreal ancho, const Entorno& e) const
{
    const Tema& t = e.tema;
    const std::optional<Cuenta> k = cuenta();
    // The line shrinks (down to half) to fit the cell, measured at the final number.
    const QString final = k ? k->numero(0, true).texto() : textoFijo();
    const qreal tamano = tamanoNumero();
    const qreal natural = QFontMetricsF(fuenteNumero(t, tamano)).horizontalAdvance(final);
    // At size 100, a text 800 wide in a cell of 500 drops to 62.5. One 2500 wide would need 20 but
    // stops at 50, so it still runs past the cell.
    const qreal ajustado = natural > ancho && natural > 0 ? std::max(tamano / 2, tamano * ancho / natural) : tamano;
    const QFont numero = fuenteNumero(t, ajustado);
    // Taken from the unshrunk font, so the bars of a row stay level even when one of its numbers
    // had to shrink.
    const qreal altoNumero = QFontMetricsF(fuenteNumero(t, tamano)).height();

    // From here y is the running height below `origen`. The label and the detail each add their
    // own gap, so an absent one leaves no empty space.
    qreal y = altoNumero + espacioCifra;
    const qreal yBarra = y;
    y += anchoBarra.height();
    std::optional<TextoMaquetado> etiqueta, detalle;
    qreal yEtiqueta = 0, yDetalle = 0;
    if (c.etiqueta) {
        etiqueta = TextoMaquetado::crear({*c.etiqueta, {}}, fuenteTema(t.fuente, tamanoEtiqueta(), QFont::DemiBold), t.tinta, ancho);
        y += espacioCifra;
        yEtiqueta = y;
        y += etiqueta->tamano.height();
    }
    if (c.detalle) {
        detalle = TextoMaquetado::crear({*c.detalle, {}}, fuenteTema(t.fuente, 26, QFont::Normal), t.tinta2, ancho);
        y += espacioCifra;
        yDetalle = y;
        y += detalle->tamano.height();
    }

    Elemento el;
    el.caja = QRectF(origen, QSizeF(ancho, y));
    el.entrada = Entrada{retraso, true, QSizeF(0, 44)};
    el.reloj = true;
    el.hasta = k ? k->fin() : 0;
    // One painter serves both callbacks below. It captures values, not references, because it runs
    // after this method has returned.
    const auto dibujar = [=, estatico = e.estatico, acento = t.acento](QPainter& p, double transcurrido,
                                                                        const QList<Cuenta::Cambio>& cambios) {
        p.save();
        p.setFont(numero);
        p.setPen(acento);
        const QString texto = k ? k->numero(transcurrido, estatico, cambios).texto() : final;
        // The rectangle is widened to the full-size text when that exceeds the cell, leaving room
        // for a number stopped at half size. A shrunk number is centred in the full-size height.
        p.drawText(QRectF(origen.x(), origen.y(), std::max(ancho, natural), altoNumero), Qt::AlignLeft | Qt::AlignVCenter,
                   texto);
        p.fillRect(QRectF(origen + QPointF(0, yBarra), anchoBarra), acento);
        p.restore();
        if (etiqueta)
            etiqueta->pintar(p, origen + QPointF(0, yEtiqueta), 1, 0);
        if (detalle)
            detalle->pintar(p, origen + QPointF(0, yDetalle), 1, 0);
    };
    el.pintar = [dibujar](QPainter& p, double transcurrido) { dibujar(p, transcurrido, {}); };
    el.cuenta = k;
    el.pintarCuenta = [dibujar](QPainter& p, double transcurrido, const QList<Cuenta::Cambio>& c) { dibujar(p, transcurrido, c); };
    m.elementos.append(el);
    return y;
}

int Cifras::columnas(qsizetype n)
{
    // No figures still gives one column, which keeps the division by the column count in maquetar
    // valid.
    if (n <= 1)
        return 1;
    // Four figures make two rows of two instead of a row of three and a single one.
    if (n == 2 || n == 4)
        return 2;
    return 3;
}

QList<int> Cifras::filas(qsizetype n)
{
    QList<int> r;
    const int c = columnas(n);
    // Full rows come first and the last takes the remainder: 5 gives 3 and 2, 7 gives 3, 3 and 1,
    // and 0 gives no rows. The sum is n, so maquetar can index the figures by a running counter.
    for (qsizetype i = 0; i < n; i += c)
        r.append(int(std::min<qsizetype>(c, n - i)));
    return r;
}

Maqueta Cifras::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const qreal alto = Encabezado{d, 64}.maquetar(m, area.topLeft(), area.width(), e);

    const QList<Cifra> cifras = d.cifras.value_or(QList<Cifra>());
    const qsizetype n = cifras.size();
    const int cols = columnas(n);
    const bool grande = n < 3;
    const qreal ancho = (area.width() - entreColumnas * (cols - 1)) / cols;
    // Marks where the grid's elements begin, so that the final shift leaves the heading in place.
    const qsizetype primera = m.elementos.size();
    qreal y = 0;
    qsizetype j = 0;
    const QList<int> porFila = filas(n);
    for (int r = 0; r < porFila.size(); ++r) {
        if (r > 0)
            y += entreFilas;
        qreal altoFila = 0;
        for (int k = 0; k < porFila[r]; ++k, ++j) {
            // The delays follow reading order across rows: 0.3, 0.48, 0.66 and so on.
            const UnaCifra una{cifras[j], grande, 0.3 + 0.18 * double(j)};
            altoFila = std::max(altoFila, una.maquetar(m, QPointF(area.left() + k * (ancho + entreColumnas), y), ancho, e));
        }
        y += altoFila;
    }
    // The grid stands in the middle of the height left under the heading.
    const qreal libre = area.height() - alto - 3 * espacioColumna - y;
    // A grid too tall for the space gets no extra offset and starts 140 below the heading instead
    // of rising into it.
    const qreal hueco = std::max<qreal>(0, libre / 2);
    desplazar(m.elementos, primera, area.top() + alto + 2 * espacioColumna + hueco);
    return m;
}

} // namespace Diapositivas
