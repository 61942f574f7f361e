/*
 * Paints an icon over two ellipses, a full-size rim and a smaller face raised above it. peligro_
 * switches rim, face and icon colours together. The size is fixed at construction, so changes of
 * icon or colour need a repaint but no new layout.
 */
#include "settings/base/IcoTactil.h"

#include "design/Ion.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QtMath>

namespace {

// The face is inset more at the bottom so that the rim shows below it, like a key.
constexpr qreal kMargenLados = 2;
constexpr qreal kMargenArriba = 2;
constexpr qreal kMargenAbajo = 4;
constexpr qreal kIconoRelativo = 0.48;
constexpr qreal kSubirIcono = 1;

} // namespace

IcoTactil::IcoTactil(const QString& nombre, bool peligro, qreal tamano, QWidget* padre)
    : QWidget(padre), nombre_(nombre), peligro_(peligro), tamano_(tamano)
{
    setFixedSize(qCeil(tamano_), qCeil(tamano_));
    // Clicks pass through to the widget that holds the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repintarConTema(this);
}

void IcoTactil::setNombre(const QString& nombre)
{
    if (nombre == nombre_)
        return;
    nombre_ = nombre;
    update();
}

void IcoTactil::setPeligro(bool peligro)
{
    if (peligro == peligro_)
        return;
    peligro_ = peligro;
    update();
}

QRectF IcoTactil::cara(qreal lado)
{
    // For a side of 40 the face is 36 by 34 at (2, 2): the rim shows 2 at the top and sides and 4
    // at the bottom.
    return QRectF(kMargenLados, kMargenArriba, lado - 2 * kMargenLados, lado - kMargenArriba - kMargenAbajo);
}

QSize IcoTactil::sizeHint() const
{
    return QSize(qCeil(tamano_), qCeil(tamano_));
}

void IcoTactil::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF cuadro(0, 0, tamano_, tamano_);
    p.setBrush(peligro_ ? baseRoja().actual() : baseAzul().actual());
    p.drawEllipse(cuadro);
    p.setBrush(peligro_ ? rojoFalla().actual() : azulMarca().actual());
    p.drawEllipse(cara(tamano_));
    const qreal lado = tamano_ * kIconoRelativo;
    // The lift of 1 centres the icon on the face, not on the whole square: with 40, the face's
    // centre is at y = 2 + 17 = 19, which is 20 - 1.
    const QRectF icono(cuadro.center().x() - lado / 2, cuadro.center().y() - lado / 2 - kSubirIcono, lado, lado);
    pintarIon(p, nombre_, icono, peligro_ ? sobreRojo().actual() : sobreAzul().actual());
}
