/*
 * Shows a number that moves towards its target. The target changes at once, while the animated
 * value follows it and requests a repaint on every step; painting formats whatever the animated
 * value is at that moment.
 */
#include "design/CifraQueSube.h"

#include <QFontMetricsF>
#include <QPainter>

// Without a key the first-appearance mark is never touched and the number starts at its target;
// with one, it starts at 0 only if the key was still unmarked.
CifraQueSube::CifraQueSube(double valor, Formato formato, std::optional<QString> clave, const QFont& fuente,
                           const ColorDinamico& color, Qt::Alignment alineacion, QWidget* padre)
    : QWidget(padre)
    , valor_(valor)
    , formato_(std::move(formato))
    , fuente_(fuente)
    , color_(color)
    , alineacion_(alineacion)
    , mostrado_(clave && marcarPrimeraAparicion(*clave) ? 0.0 : valor)
{
    mostrado_.alCambiar([this] { update(); });
    repintarConTema(this);
}

void CifraQueSube::showEvent(QShowEvent*)
{
    if (aparecio_)
        return;
    aparecio_ = true;
    // Already equal when there was no count-up to do, so no animation starts.
    if (mostrado_.valor() != valor_)
        mostrado_.ir(valor_, 0.9, CurvaTiempo::salida(), !quieto(), 0.1);
}

void CifraQueSube::setValor(double valor)
{
    if (valor == valor_)
        return;
    valor_ = valor;
    mostrado_.ir(valor, 0.6, CurvaTiempo::salida(), !quieto());
}

void CifraQueSube::setFuente(const QFont& fuente)
{
    fuente_ = fuente;
    updateGeometry();
    update();
}

void CifraQueSube::setColor(const ColorDinamico& color)
{
    color_ = color;
    update();
}

QSize CifraQueSube::sizeHint() const
{
    const QFontMetricsF m(fuente_);
    // Measured on the target, so the hint holds still during the count. The extra 1 covers
    // toSize() rounding down: 40.4 becomes 41, not 40.
    return QSizeF(m.horizontalAdvance(formato_(valor_)) + 1, m.height()).toSize();
}

void CifraQueSube::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fuente_);
    p.setPen(color_.actual());
    p.drawText(QRectF(rect()), int(alineacion_) | Qt::TextSingleLine, textoMostrado());
}
