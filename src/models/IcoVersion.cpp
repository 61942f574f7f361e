/*
 * Paints a round badge holding either a version label or a cube icon. The constructor extracts the
 * label once and fixes the widget's size; painting then scales the font, the tracking and the icon
 * from that size.
 */
#include "models/IcoVersion.h"

#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "models/Utilidades.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

IcoVersion::IcoVersion(const QString& nombre, qreal tamano, QWidget* padre)
    : QWidget(padre), etiqueta_(extraerVersion(nombre)), tamano_(tamano)
{
    repintarConTema(this);
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IcoVersion::sizeHint() const
{
    // Rounded up so a fractional size is not clipped: 44.5 gives a 45 pixel widget.
    return QSize(qCeil(tamano_), qCeil(tamano_));
}

void IcoVersion::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF todo(0, 0, tamano_, tamano_);
    p.setPen(Qt::NoPen);
    p.setBrush(baseAzul().actual());
    p.drawEllipse(todo);
    // The face sits 2 points in at the top and sides and 4 at the bottom: the rim shows below.
    p.setBrush(azulMarca().actual());
    p.drawEllipse(todo.adjusted(2, 2, -2, -4));
    // The face is inset 2 above and 4 below, so its centre lies 1 above the badge's. At size 44 it
    // spans 2 to 40, centred on 21 and not 22, and the content moves up to match.
    const QRectF marca = todo.translated(0, -1);
    if (etiqueta_) {
        const qreal ancho = tamano_ - 10;
        QFont f = conTracking(lexendZetta(0.3 * tamano_, QFont::Bold), -0.018 * tamano_);
        // Shrinks to 60 % before the label would leave the badge.
        const qreal medida = QFontMetricsF(f).horizontalAdvance(*etiqueta_);
        // At size 44 the label has 34 of width. A label measuring 50 is scaled by 0.68; one
        // measuring 70 would need 0.49, stops at 0.6, and is cut with an ellipsis below.
        if (medida > ancho)
            f.setPointSizeF(f.pointSizeF() * std::max(0.6, ancho / medida));
        p.setFont(f);
        p.setPen(sobreAzul().actual());
        const QString texto = QFontMetricsF(f).elidedText(*etiqueta_, Qt::ElideRight, ancho);
        p.drawText(marca, Qt::AlignCenter, texto);
    } else {
        const qreal lado = 0.48 * tamano_;
        pintarIon(p, QStringLiteral("cube"), QRectF(marca.center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado)),
                  sobreAzul().actual());
    }
}
