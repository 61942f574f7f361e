/*
 * Lays out the join slide as a row: title, subtitle and address stacked on the left, the QR card
 * against the right edge. The column is first stacked from zero, because its height depends on how
 * the texts wrap, and then moved to the vertical middle. The card is placed absolutely and added
 * last. Each element's paint closure keeps its own copies of what it draws.
 */
#include "presentations/slides/Unirse.h"

#include "presentations/slides/Marcas.h"
#include "presentations/slides/TarjetaQR.h"
#include "presentations/slides/Vistas.h"

#include <QCoreApplication>
#include <QPainter>

namespace Diapositivas {

namespace {

constexpr qreal espacioFila = 110;
constexpr qreal espacioColumna = 36;
// Added on top of the column's usual gap, so the address stands 60 below the subtitle.
constexpr qreal sobreDireccion = 24;
const QSizeF subir(0, 44);

} // namespace

// The translated default stands in only for an absent title; an empty one stays empty.
QString Unirse::titulo() const
{
    return d.titulo.value_or(QCoreApplication::translate("Diapositivas", "Únete desde tu teléfono"));
}

QString Unirse::subtitulo() const
{
    return d.subtitulo.value_or(
        QCoreApplication::translate("Diapositivas", "Escanea el código y te enviamos lo que te sirva de esta charla."));
}

Maqueta Unirse::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const TarjetaQR tarjeta{tamanoTarjeta};
    const QSizeF ladoTarjeta = tarjeta.medir();
    // The card measures 560 × 1.14 = 638.4, so with the gap the column gets 748.4 less than the
    // area.
    const qreal ancho = area.width() - espacioFila - ladoTarjeta.width();

    // The column, from its top; centred on the row once its height is known.
    const QString textoTitulo = titulo();
    const auto ti = TextoMaquetado::crear(componerTextoResaltado(textoTitulo, d.resaltar, t.acento),
                                          fuenteTema(t.fuente, 84, QFont::DemiBold), t.tinta, ancho);
    Elemento el;
    el.caja = QRectF(QPointF(area.left(), 0), ti.tamano);
    el.escritura = Escribirse{Escribirse::duracionPara(textoTitulo), 0.05};
    el.pintar = [ti, origen = el.caja.topLeft()](QPainter& p, double progreso) { ti.pintar(p, origen, progreso, 26); };
    m.elementos.append(el);
    qreal y = ti.tamano.height() + espacioColumna;

    const auto sub = TextoMaquetado::crear({subtitulo(), {}}, fuenteTema(t.fuente, 36, QFont::Normal), t.tinta2, ancho);
    Elemento es;
    es.caja = QRectF(QPointF(area.left(), y), sub.tamano);
    es.entrada = Entrada{0.4, true, subir};
    es.pintar = [sub, origen = es.caja.topLeft()](QPainter& p, double) { sub.pintar(p, origen, 1, 0); };
    m.elementos.append(es);
    y += sub.tamano.height() + espacioColumna + sobreDireccion;

    const DireccionSala direccion{tamanoDireccion};
    Elemento ed;
    ed.caja = QRectF(QPointF(area.left(), y), direccion.medir(e));
    ed.entrada = Entrada{0.7, true, subir};
    // `e` is captured by copy, since the caller's reference may be gone when the slide is drawn.
    ed.pintar = [direccion, origen = ed.caja.topLeft(), e](QPainter& p, double) { direccion.pintar(p, origen, e); };
    m.elementos.append(ed);
    y += ed.caja.height();
    // Half the stacked height goes above the centre: a column 486 high starts 243 over it. This
    // must run before the card is added, which is already centred and would be moved as well.
    desplazar(m.elementos, 0, area.center().y() - y / 2);

    Elemento eq;
    eq.caja = QRectF(QPointF(area.right() - ladoTarjeta.width(), area.center().y() - ladoTarjeta.height() / 2), ladoTarjeta);
    eq.entrada = Entrada{0.3, true, QSizeF(60, 0)};
    eq.pintar = [tarjeta, origen = eq.caja.topLeft(), e](QPainter& p, double) { tarjeta.pintar(p, origen, e); };
    m.elementos.append(eq);
    return m;
}

} // namespace Diapositivas
