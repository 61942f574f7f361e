/*
 * Lays out and paints one row from a `Datos` value, with no child widgets and no click handling.
 * `ponerDatos` swaps the value and asks for a repaint, and `paintEvent` then works from that value
 * and the current size. The width left for text comes from `anchoTextos`, which must reserve the
 * same margins and gaps that `paintEvent` uses, or the title would run under the check mark or the
 * action. The three font helpers are shared by measuring and painting for the same reason.
 */
#include "video/editor/RotuloFila.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kMargen = 14;
constexpr qreal kEspacio = 12;
constexpr qreal kCajaIcono = 22;
constexpr qreal kIcono = 18;
constexpr qreal kMarca = 16;
constexpr qreal kEntreLineas = 2;

QFont fuenteTitulo(bool seminegrita) { return lexend(14, seminegrita ? QFont::DemiBold : QFont::Normal); }
QFont fuenteDetalle() { return lexend(11); }
QFont fuenteAccion() { return lexend(13, QFont::DemiBold); }

} // namespace

RotuloFila::RotuloFila(Datos datos, QWidget* padre) : QWidget(padre), datos_(std::move(datos))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repintarConTema(this);
}

void RotuloFila::ponerDatos(const Datos& datos)
{
    if (datos == datos_)
        return;
    // The row's height depends on whether there is a detail line, not on its words, so the layout
    // is asked again just when that flips.
    const bool otraAltura = datos.detalle.isEmpty() != datos_.detalle.isEmpty();
    datos_ = datos;
    if (otraAltura)
        updateGeometry();
    update();
}

// Subtracts what the other items take from the width. At 320 wide with a check mark and no action,
// 28 + 22 + 12 + 12 + 16 = 90 is taken and 230 is left; a row too narrow gives 0, never a negative
// width.
qreal RotuloFila::anchoTextos() const
{
    qreal ocupado = 2 * kMargen + kCajaIcono + kEspacio;
    if (datos_.marca)
        ocupado += kEspacio + kMarca;
    if (datos_.accion)
        ocupado += kEspacio + QFontMetricsF(fuenteAccion()).horizontalAdvance(*datos_.accion);
    return std::max<qreal>(0, width() - ocupado);
}

QString RotuloFila::detalleMostrado() const
{
    return QFontMetricsF(fuenteDetalle()).elidedText(datos_.detalle, Qt::ElideMiddle, anchoTextos());
}

QSize RotuloFila::sizeHint() const
{
    const qreal titulo = QFontMetricsF(fuenteTitulo(datos_.seminegrita)).height();
    const qreal detalle = datos_.detalle.isEmpty() ? 0 : kEntreLineas + QFontMetricsF(fuenteDetalle()).height();
    const qreal alto = std::max(kCajaIcono, titulo + detalle);
    return QSize(320, int(std::ceil(alto)));
}

QSize RotuloFila::minimumSizeHint() const
{
    // Room for the margins and the icon box, 28 + 22 = 50 wide; the texts shrink by eliding.
    return QSize(int(2 * kMargen + kCajaIcono), sizeHint().height());
}

void RotuloFila::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal alto = height();
    qreal x = kMargen;

    const QRectF caja(x, (alto - kCajaIcono) / 2, kCajaIcono, kCajaIcono);
    const QRectF icono(caja.center().x() - kIcono / 2, caja.center().y() - kIcono / 2, kIcono, kIcono);
    pintarIon(p, datos_.icono, icono, (datos_.iconoAzul ? azulMarca() : tintaSecundaria()).actual());
    x += kCajaIcono + kEspacio;

    const QFont ft = fuenteTitulo(datos_.seminegrita);
    const QFont fd = fuenteDetalle();
    const QFontMetricsF mt(ft);
    const QFontMetricsF md(fd);
    const qreal ancho = anchoTextos();
    const qreal altoTextos = mt.height() + (datos_.detalle.isEmpty() ? 0 : kEntreLineas + md.height());
    // The title and detail are centred as one block. `drawText` with a point takes the baseline,
    // hence the ascent added to each line's top.
    const qreal y = (alto - altoTextos) / 2;
    p.setFont(ft);
    p.setPen(tintaPrincipal().actual());
    p.drawText(QPointF(x, y + mt.ascent()), mt.elidedText(datos_.titulo, Qt::ElideRight, ancho));
    if (!datos_.detalle.isEmpty()) {
        p.setFont(fd);
        p.setPen(tintaTerciaria().actual());
        p.drawText(QPointF(x, y + mt.height() + kEntreLineas + md.ascent()), detalleMostrado());
    }

    // `derecha` is the right edge still free: the action takes its width and a gap from it, so the
    // check mark lands left of the action, or at the margin without one.
    qreal derecha = width() - kMargen;
    if (datos_.accion) {
        const QFont fa = fuenteAccion();
        const QFontMetricsF ma(fa);
        const qreal w = ma.horizontalAdvance(*datos_.accion);
        p.setFont(fa);
        p.setPen(azulMarca().actual());
        p.drawText(QPointF(derecha - w, (alto - ma.height()) / 2 + ma.ascent()), *datos_.accion);
        derecha -= w + kEspacio;
    }
    if (datos_.marca)
        pintarIon(p, QStringLiteral("checkmark"), QRectF(derecha - kMarca, (alto - kMarca) / 2, kMarca, kMarca),
                  azulMarca().actual());
}
