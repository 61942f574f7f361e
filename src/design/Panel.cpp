#include "design/Panel.h"

#include "design/Dibujo.h"
#include "design/Tokens.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadio = 16;
constexpr qreal kOpacidad = 0.86;
constexpr qreal kBorde = 0.5;
// Device rows per band: the rounded border makes up to four spans a row, a plain fill one.
constexpr int kFilasBanda = 20;
constexpr int kFilasRecto = 80;

} // namespace

Panel::Panel(qreal relleno, QWidget* padre)
    : QWidget(padre)
    , relleno_(relleno)
    , disposicion_(new QVBoxLayout(this))
{
    const int r = qRound(relleno);
    disposicion_->setContentsMargins(r, r, r, r);
    disposicion_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

void Panel::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QPainterPath fondo = rectanguloRedondeado(r, kRadio);
    const QPainterPath borde =
        rectanguloRedondeado(r.adjusted(kBorde / 2, kBorde / 2, -kBorde / 2, -kBorde / 2), kRadio - kBorde / 2);
    const QColor relleno = superficie().actual(kOpacidad);
    const QPen pluma(separador().actual(), kBorde);
    // A panel behind a busy view is repainted with it at every frame, and Qt hands any fill of
    // more than about 96 spans to its thread pool, whose wake-ups cost more than the fill. Only
    // the rows of the corners need the rounded path; between them the panel is a rectangle and
    // its border two hairlines, filled in bands of whole device rows.
    const QRectF expuesto = QRectF(e->rect()).intersected(r);
    const qreal bajoEsquinas = alinearFila(p, r.top() + kRadio);
    const qreal sobreEsquinas = std::max(bajoEsquinas, alinearFila(p, r.bottom() - kRadio));
    for (const QRectF& esquinas : {QRectF(r.left(), r.top(), r.width(), bajoEsquinas - r.top()),
                                   QRectF(r.left(), sobreEsquinas, r.width(), r.bottom() - sobreEsquinas)}) {
        enBandas(p, esquinas.intersected(expuesto), kFilasBanda, [&](const QRectF&) {
            p.fillPath(fondo, relleno);
            p.strokePath(borde, pluma);
        });
    }
    const QRectF medio = QRectF(r.left(), bajoEsquinas, r.width(), sobreEsquinas - bajoEsquinas).intersected(expuesto);
    enBandas(p, medio, kFilasRecto, [&](const QRectF& banda) {
        p.fillRect(QRectF(r.left(), banda.top(), r.width(), banda.height()), relleno);
        p.fillRect(QRectF(r.left(), banda.top(), kBorde, banda.height()), pluma.color());
        p.fillRect(QRectF(r.right() - kBorde, banda.top(), kBorde, banda.height()), pluma.color());
    });
}
