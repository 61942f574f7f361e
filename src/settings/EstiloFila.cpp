/*
 * Makes a row's preferred height follow its current width, and wraps such content in a tappable
 * key. CuerpoFila measures its layout at the given width in sizeHint, and on a resize tells the
 * layouts around it when that height has changed.
 */
#include "settings/EstiloFila.h"

#include <QLayout>

CuerpoFila::CuerpoFila(int altoMinimo, QWidget* padre) : QWidget(padre), altoMinimo_(altoMinimo) {}

QSize CuerpoFila::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    // The key sizes its face from this hint, so it must already hold the wrapped texts' height.
    const int ancho = width() > 0 ? width() : base.width();
    const int alto = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(ancho) : base.height();
    // With a minimum of 66, contents 52 high give 66 and contents 80 high give 80.
    return QSize(base.width(), qMax(alto, altoMinimo_));
}

void CuerpoFila::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int alto = sizeHint().height();
    // Announcing a new geometry can cause another resize, so it is done just when the height
    // differs. The initial -1 lets the first resize through.
    if (alto != ultimoAlto_) {
        ultimoAlto_ = alto;
        updateGeometry();
        if (parentWidget())
            parentWidget()->updateGeometry();
    }
}

EstiloFila::EstiloFila(QWidget* contenido, bool marcada, QWidget* padre)
    : BotonFila(contenido, marcada, std::nullopt, radio, rellenoVertical, padre)
{
    setCursor(Qt::PointingHandCursor);
    if (contenido)
        setAccessibleName(contenido->accessibleName());
}
