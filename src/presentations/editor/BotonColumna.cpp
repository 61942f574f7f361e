/*
 * Sizes, paints and hit-tests a button whose icon sits above its text. Without a frame the style's
 * measures give the size and the base class paints the face; with one, the frame is the size and
 * paintEvent draws base and face itself. sizeHint, paintEvent and dentro each choose by marco_, so
 * a change to one mode has to be made in all three.
 */
#include "presentations/editor/BotonColumna.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

BotonColumna::BotonColumna(const Estilo& estilo, Columna columna, QWidget* padre)
    : BotonTavro(estilo, EtiquetaBoton{}, padre), columna_(std::move(columna))
{
    // The base class gets an empty label, so the text has to reach screen readers from here.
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
    // A QSize is empty as soon as one side is zero or less, so 120 × 0 counts as no frame.
    if (!marco_.isEmpty())
        return marco_;
    const Medidas m = medidas(estilo());
    if (columna_.texto.isEmpty())
        return QSizeF(m.alto, m.alto).toSize();
    // The wider of icon and text decides: text 41.3 wide with relleno 10 and profundidad 3 gives
    // 67.3, rounded up to 68.
    const qreal ancho = std::max(columna_.tamanoIcono, QFontMetricsF(letra()).horizontalAdvance(columna_.texto));
    return QSize(qCeil(ancho + 2 * m.relleno + 2 * m.profundidad), qCeil(m.alto));
}

QRectF BotonColumna::caraAlta() const
{
    // With a 120 × 92 frame and a depth of 4 the face runs from y 4 to 84 at rest and from 8 to 88
    // when pressed: it moves down and keeps its height.
    const qreal d = medidas(estilo()).profundidad;
    const qreal bajada = pareceHundido() ? d : 0;
    return QRectF(rect()).adjusted(d, d + bajada, -d, -2 * d + bajada);
}

void BotonColumna::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(0.6);
    const bool primario = estilo().tipo == Tipo::primario;
    const QColor tinta = primario ? sobreAzul().actual() : estilo().tipo == Tipo::peligro ? sobreRojo().actual() : tintaPrincipal().actual();
    QRectF c;
    if (marco_.isEmpty()) {
        // The face without a label, then the column on it.
        p.end();
        // A widget takes one active painter at a time, so p is closed around the base's painting.
        // Starting it again resets its state, hence the repeated hints and opacity.
        BotonTavro::paintEvent(e);
        p.begin(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (!isEnabled())
            p.setOpacity(0.6);
        c = cara();
    } else {
        // A framed button is a key as tall as its frame: base, then the face raised on it.
        const qreal radio = medidas(estilo()).radio;
        p.fillPath(rectanguloRedondeado(QRectF(rect()), radio), (primario ? baseAzul() : baseNeutra()).actual());
        c = caraAlta();
        const QColor cara = (primario ? azulMarca() : rellenoNeutro()).actual();
        p.fillPath(rectanguloRedondeado(c, std::max<qreal>(radio - medidas(estilo()).profundidad, 2)),
                   encima() && isEnabled() ? aclarar(cara, 0.04) : cara);
    }
    if (columna_.texto.isEmpty()) {
        const qreal l = columna_.tamanoIcono;
        pintarIon(p, columna_.icono, QRectF(c.center().x() - l / 2, c.center().y() - l / 2, l, l), tinta);
        return;
    }
    const QFont f = letra();
    const QFontMetricsF fm(f);
    // Icon, gap and text line are centred as one block: 20 + 3 + 16 is 39 tall and starts 19.5
    // above the centre.
    const qreal alto = columna_.tamanoIcono + columna_.espacio + fm.height();
    const qreal arriba = c.center().y() - alto / 2;
    const qreal l = columna_.tamanoIcono;
    pintarIon(p, columna_.icono, QRectF(c.center().x() - l / 2, arriba, l, l), tinta);
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRectF(c.left(), arriba + l + columna_.espacio, c.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               fm.elidedText(columna_.texto, Qt::ElideRight, c.width()));
}

bool BotonColumna::dentro(const QPointF& punto) const
{
    if (marco_.isEmpty())
        return BotonTavro::dentro(punto);
    return rect().contains(punto.toPoint());
}
