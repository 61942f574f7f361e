#include "design/Rotulo.h"

#include <QFontMetricsF>
#include <QPainter>

Rotulo::Rotulo(QString texto, QFont fuente, const ColorDinamico& color, QWidget* padre)
    : QWidget(padre), texto_(std::move(texto)), fuente_(std::move(fuente)), color_(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(texto_);
    repintarConTema(this);
}

void Rotulo::setTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    setAccessibleName(texto_);
    updateGeometry();
    update();
}

void Rotulo::setColor(const ColorDinamico& color)
{
    color_ = color;
    update();
}

void Rotulo::setVarias(bool varias, Qt::Alignment alineacion)
{
    varias_ = varias;
    alineacion_ = alineacion;
    QSizePolicy politica = sizePolicy();
    politica.setHeightForWidth(varias);
    setSizePolicy(politica);
    updateGeometry();
}

QSize Rotulo::sizeHint() const
{
    const QFontMetricsF fm(fuente_);
    return QSize(qCeil(fm.horizontalAdvance(texto_)) + 1, qCeil(fm.height()));
}

QSize Rotulo::minimumSizeHint() const
{
    const QFontMetricsF fm(fuente_);
    return QSize(varias_ ? 20 : 0, qCeil(fm.height()));
}

int Rotulo::heightForWidth(int ancho) const
{
    const QFontMetricsF fm(fuente_);
    return qCeil(fm.boundingRect(QRectF(0, 0, std::max(ancho, 1), 100000), int(alineacion_) | Qt::TextWordWrap, texto_).height());
}

void Rotulo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fuente_);
    p.setPen(color_.actual());
    if (varias_) {
        p.drawText(rect(), int(alineacion_) | Qt::AlignTop | Qt::TextWordWrap, texto_);
        return;
    }
    const QFontMetricsF fm(fuente_);
    p.drawText(rect(), int(alineacion_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, fm.elidedText(texto_, Qt::ElideRight, width()));
}
