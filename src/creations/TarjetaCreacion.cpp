/*
 * Measures and paints one gallery card from values handed in, keeping no state between calls. alto
 * gives the height for a width, and pintar draws picture, badge and caption from the top down with
 * the same fonts and gaps. A change to the caption's spacing in one must be repeated in the other,
 * or text would run into the row below. The icon and the second line's words come from
 * TextosTarjeta, and the colours are resolved at each paint.
 */
#include "creations/TarjetaCreacion.h"

#include "creations/TextosTarjeta.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

// alto and pintar both take their fonts from these functions, so the reserved height matches the
// text drawn.
QFont fuenteNombre() { return lexend(15, QFont::DemiBold); }
QFont fuenteLinea() { return lexend(12); }
QFont fuentePresentacion() { return lexend(17, QFont::Bold); }

// A presentation's block is the brand blue of the light appearance in both appearances.
QColor azulPresentacion() { return azulMarca().resolver(false); }

// Up to `maximo` lines of `texto` wrapped to `ancho`, the last one elided.
QStringList envolver(const QString& texto, const QFont& fuente, qreal ancho, int maximo)
{
    QStringList lineas;
    QTextLayout disposicion(texto, fuente);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    disposicion.setTextOption(opcion);
    disposicion.beginLayout();
    // maximo must be at least 1: with 0 the size test below would never match and the number of
    // lines would have no limit.
    for (;;) {
        QTextLine linea = disposicion.createLine();
        if (!linea.isValid())
            break;
        // The width has to be set before the line's start and length are read, because it decides
        // where the line breaks.
        linea.setLineWidth(ancho);
        // The last allowed line takes all the remaining text, not just what fits, so the ellipsis
        // appears exactly when something is left over.
        if (lineas.size() == maximo - 1) {
            const QString resto = texto.mid(linea.textStart()).simplified();
            lineas << QFontMetricsF(fuente).elidedText(resto, Qt::ElideRight, ancho);
            break;
        }
        lineas << texto.mid(linea.textStart(), linea.textLength()).trimmed();
    }
    disposicion.endLayout();
    return lineas;
}

} // namespace

qreal TarjetaCreacion::alto(qreal ancho)
{
    // A 320 wide card has a 200 high picture, then 10, the name's height, 3 and the second line's
    // height.
    return ancho / aspecto + separacion + QFontMetricsF(fuenteNombre()).height() + entreLineas
        + QFontMetricsF(fuenteLinea()).height();
}

QRectF TarjetaCreacion::cuadroImagen(const QRectF& tarjeta)
{
    return QRectF(tarjeta.topLeft(), QSizeF(tarjeta.width(), tarjeta.width() / aspecto));
}

void TarjetaCreacion::pintar(QPainter& p, const QRectF& tarjeta, const Creacion& c, Imagen estado, const QImage* imagen,
                             const QDateTime& ahora, qreal escala, qreal opacidad, bool sinGuardar)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied, because setOpacity replaces the painter's value and would discard an opacity set
    // by the caller.
    p.setOpacity(p.opacity() * opacidad);
    if (escala != 1) {
        // Moving the origin to the centre and back makes the card grow evenly on its sides instead
        // of away from its top left corner.
        const QPointF centro = tarjeta.center();
        p.translate(centro);
        p.scale(escala, escala);
        p.translate(-centro);
    }

    // Picture.
    const QRectF cuadro = cuadroImagen(tarjeta);
    const QPainterPath forma = rectanguloRedondeado(cuadro, radio);
    // A second save, so the rounded clip ends with the picture; the caption lies outside it and
    // would vanish.
    p.save();
    p.setClipPath(forma);
    // The base colour shows behind the icon and through transparent parts of a thumbnail.
    p.fillRect(cuadro, carril().actual());
    if (c.tipo == Creacion::Tipo::presentacion) {
        p.fillRect(cuadro, azulPresentacion());
        const QFont fuente = fuentePresentacion();
        const QRectF dentro = cuadro.adjusted(rellenoPresentacion, rellenoPresentacion, -rellenoPresentacion, -rellenoPresentacion);
        const QFontMetricsF medidas(fuente);
        // Whole lines that fit the padded block, at most three and at least one, which also meets
        // what envolver needs.
        const int caben = std::max(1, std::min(lineasPresentacion, int(dentro.height() / medidas.lineSpacing())));
        const QStringList lineas = envolver(c.nombre, fuente, dentro.width(), caben);
        const qreal altoTexto = lineas.size() * medidas.lineSpacing();
        // Starts half the text's height above the middle, so one line or three are both centred.
        qreal y = dentro.center().y() - altoTexto / 2;
        p.setFont(fuente);
        p.setPen(Qt::white);
        for (const QString& l : lineas) {
            p.drawText(QRectF(dentro.left(), y, dentro.width(), medidas.lineSpacing()), Qt::AlignCenter, l);
            y += medidas.lineSpacing();
        }
    } else if (estado == Imagen::lista && imagen && !imagen->isNull()) {
        // Scaled to fill, cropped about the centre.
        const QSizeF tam = imagen->size();
        // The larger ratio fills both sides. A 1600 x 900 image on a 320 x 200 picture takes 0.222
        // rather than 0.2, is drawn about 356 wide, and the clip cuts some 18 from each side.
        const qreal s = std::max(cuadro.width() / tam.width(), cuadro.height() / tam.height());
        const QSizeF dibujado = tam * s;
        const QRectF destino(cuadro.center() - QPointF(dibujado.width() / 2, dibujado.height() / 2), dibujado);
        p.drawImage(destino, *imagen);
    } else {
        // Reached while the thumbnail is loading, when there is none, and when a ready one turns
        // out null.
        const qreal l = iconoVacio;
        pintarIon(p, TextosTarjeta::icono(c.tipo), QRectF(cuadro.center() - QPointF(l / 2, l / 2), QSizeF(l, l)),
                  tintaTerciaria().actual());
    }
    p.restore();

    // Badge.
    const qreal lado = iconoInsignia + 2 * rellenoInsignia;
    const QRectF insignia(cuadro.left() + margenInsignia, cuadro.top() + margenInsignia, lado, lado);
    p.setPen(Qt::NoPen);
    p.setBrush(conOpacidad(Qt::black, opacidadInsignia));
    p.drawEllipse(insignia);
    pintarIon(p, TextosTarjeta::icono(c.tipo), insignia.adjusted(rellenoInsignia, rellenoInsignia, -rellenoInsignia, -rellenoInsignia),
              Qt::white);

    // Caption.
    const qreal x = tarjeta.left() + margenTexto;
    const qreal ancho = tarjeta.width() - 2 * margenTexto;
    qreal y = cuadro.bottom() + separacion;
    const QFont nombre = fuenteNombre();
    const QFontMetricsF mNombre(nombre);
    p.setFont(nombre);
    p.setPen(tintaPrincipal().actual());
    p.drawText(QRectF(x, y, ancho, mNombre.height()), Qt::AlignLeft | Qt::AlignVCenter,
               mNombre.elidedText(c.nombre.simplified(), Qt::ElideRight, ancho));
    y += mNombre.height() + entreLineas;

    const QFont linea = fuenteLinea();
    const QFontMetricsF mLinea(linea);
    // The cloud's 12 plus its gap of 5 are held back before eliding, so a long line still leaves
    // room for the mark.
    const qreal reservado = c.nube ? iconoNube + entreIconoNube : 0;
    const QString texto = mLinea.elidedText(TextosTarjeta::segundaLinea(c, ahora, sinGuardar), Qt::ElideRight,
                                               ancho - reservado);
    p.setFont(linea);
    p.setPen(sinGuardar ? rojoFalla().actual() : tintaTerciaria().actual());
    p.drawText(QRectF(x, y, ancho, mLinea.height()), Qt::AlignLeft | Qt::AlignVCenter, texto);
    if (c.nube) {
        // Placed after the text as elided, so the mark follows the last letter rather than sitting
        // at the card's right edge.
        const qreal xi = x + mLinea.horizontalAdvance(texto) + entreIconoNube;
        pintarIon(p, QStringLiteral("cloud-done"),
                  QRectF(xi, y + (mLinea.height() - iconoNube) / 2, iconoNube, iconoNube), tintaTerciaria().actual());
    }
    p.restore();
}
