#include "presentations/editor/BotonColumna.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

BotonColumna::BotonColumna(const Estilo& estilo, Columna columna, QWidget* padre)
    : BotonTavro(estilo, EtiquetaBoton{}, padre), columna_(std::move(columna))
{
    setAccessibleName(columna_.texto);
}

void BotonColumna::ponerColumna(const Estilo& estilo, Columna columna)
{
    columna_ = std::move(columna);
    setEstilo(estilo);
    updateGeometry();
    update();
}

void BotonColumna::ponerMarco(QSize marco)
{
    marco_ = marco;
    updateGeometry();
}

QFont BotonColumna::letra() const { return lexend(columna_.tamanoLetra, QFont::DemiBold); }

QSize BotonColumna::sizeHint() const
{
    if (!marco_.isEmpty())
        return marco_;
    const Medidas m = medidas(estilo());
    if (columna_.texto.isEmpty())
        return QSizeF(m.alto, m.alto).toSize();
    const qreal ancho = std::max(columna_.tamanoIcono, QFontMetricsF(letra()).horizontalAdvance(columna_.texto));
    return QSize(qCeil(ancho + 2 * m.relleno + 2 * m.profundidad), qCeil(m.alto));
}

void BotonColumna::paintEvent(QPaintEvent* e)
{
    // The face without a label, then the column on it.
    BotonTavro::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(0.6);
    const QColor tinta = estilo().tipo == Tipo::primario ? sobreAzul().actual()
                         : estilo().tipo == Tipo::peligro ? sobreRojo().actual()
                                                           : tintaPrincipal().actual();
    const QRectF c = cara();
    if (columna_.texto.isEmpty()) {
        const qreal l = columna_.tamanoIcono;
        pintarIon(p, columna_.icono, QRectF(c.center().x() - l / 2, c.center().y() - l / 2, l, l), tinta);
        return;
    }
    const QFont f = letra();
    const QFontMetricsF fm(f);
    const qreal alto = columna_.tamanoIcono + columna_.espacio + fm.height();
    const qreal arriba = c.center().y() - alto / 2;
    const qreal l = columna_.tamanoIcono;
    pintarIon(p, columna_.icono, QRectF(c.center().x() - l / 2, arriba, l, l), tinta);
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRectF(c.left(), arriba + l + columna_.espacio, c.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               fm.elidedText(columna_.texto, Qt::ElideRight, c.width()));
}
