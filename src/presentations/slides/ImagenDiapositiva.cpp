/*
 * Turns a picture slide into a list of elements, each with a box, an entrance and a painting
 * function. The slide's layout setting picks one of three arrangements: the picture over the whole
 * stage with a caption card, beside a column of texts, or centred between heading and caption.
 * Texts are measured first, because their sizes decide the card, the height of the column or the
 * room left for the picture. The painting functions hold copies of what they need, the environment
 * included, so they can run after the layout has returned.
 */
#include "presentations/slides/ImagenDiapositiva.h"

#include "presentations/document/Paquete.h"
#include "presentations/slides/Imagen.h"
#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Diapositivas {

namespace {

const QSizeF subir(0, 44);
constexpr qreal altoLetras = 26;

// Caption card of the full-bleed layout.
constexpr qreal margenTarjeta = 90;
// Space between the card's edge and its text on the left and right. The text's wrapping width
// leaves it out on both sides.
constexpr qreal margenTarjetaAncho = 56;
constexpr qreal margenTarjetaAlto = 44;
constexpr qreal radioTarjeta = 40;
constexpr qreal espacioTarjeta = 16;

// Side layout.
constexpr qreal espacioLado = 90;
constexpr qreal anchoTextos = 640;
constexpr qreal espacioTextos = 36;
constexpr qreal radioLado = 36;

// Centred layout.
constexpr qreal espacioCentrada = 40;
constexpr qreal radioCentrada = 30;

// The box and the painting start from the same origin, and the text layout is captured by value so
// that the element does not depend on the caller's copy.
Elemento elementoTexto(const TextoMaquetado& t, const QPointF& origen)
{
    Elemento el;
    el.caja = QRectF(origen, t.tamano);
    el.pintar = [t, origen](QPainter& p, double progreso) { t.pintar(p, origen, progreso, altoLetras); };
    return el;
}

} // namespace

// A 1000×1000 picture fitted in a 900×600 room takes 600×600 in its middle, and the corners are
// cut there. Videos, filling pictures and pictures of unknown size are rounded at the room's
// corners.
void pintarRedondeada(QPainter& p, const QString& url, const QString& ajuste, const QRectF& sala, qreal radio, const Entorno& e)
{
    // A fitted picture is rounded at its own corners, not at the room's.
    QRectF marco = sala;
    if (ajuste == QStringLiteral("encajar") && !esVideo(url))
        if (const auto lado = CacheImagenes::compartida().tamano(url))
            marco = ajustarEn(QSizeF(*lado), sala, true);
    QPainterPath forma;
    forma.addRoundedRect(marco, radio, radio);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(forma, Qt::IntersectClip);
    // `pintar` gets the room and not `marco`, because it does the same fitting itself and lands on
    // the same rectangle.
    Imagen{url, ajuste}.pintar(p, sala, e);
    p.restore();
}

ImagenDiapositiva::Disposicion ImagenDiapositiva::disposicion() const
{
    // A missing or unknown value ends as the full-bleed layout. Here "encajar" names a layout, the
    // centred one, apart from the `ajuste` of the same name.
    const QString x = d.disposicion.value_or(QStringLiteral("completa"));
    if (x == QStringLiteral("izquierda") || x == QStringLiteral("derecha"))
        return Disposicion::lado;
    if (x == QStringLiteral("centrada") || x == QStringLiteral("encajar"))
        return Disposicion::centrada;
    return Disposicion::completa;
}

std::optional<QString> ImagenDiapositiva::url(const Entorno& e) const
{
    if (!e.paquete)
        return std::nullopt;
    // A slide that names no picture still asks the package, with an empty path, and takes its
    // answer.
    return e.paquete->resolverRuta(d.imagen.value_or(QString()));
}

double ImagenDiapositiva::escalaZoom(double tiempo, bool estatico)
{
    if (estatico || tiempo <= 0)
        return 1;
    // Halfway, at 9 seconds, the scale is 1.04; from 18 seconds on it stays at 1.08. A static
    // slide keeps scale 1.
    return 1 + (zoom - 1) * std::min(1.0, tiempo / duracionZoom);
}

Maqueta ImagenDiapositiva::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF escena(0, 0, anchoEscena, altoEscena);
    const QRectF area = conMargenes(escena, 1);
    const std::optional<QString> direccion = url(e);

    switch (disposicion()) {
    case Disposicion::completa: {
        if (direccion) {
            Elemento el;
            el.caja = escena;
            el.entrada = Entrada{0, true, QSizeF(0, 0)};
            el.reloj = true;
            // The same limit at which `escalaZoom` stops growing, so nothing in this element
            // changes with time after it.
            el.hasta = duracionZoom;
            // The environment is copied into the function, not referenced. With no `ajuste` the
            // picture fills the stage here, while the side layout fits it.
            el.pintar = [=, ajuste = d.ajuste.value_or(QStringLiteral("llenar")), estatico = e.estatico](QPainter& p, double tiempo) {
                p.save();
                // The clip is set before the zoom so that it stays at the stage's edge while the
                // picture grows past it.
                p.setClipRect(escena, Qt::IntersectClip);
                const qreal s = escalaZoom(tiempo, estatico);
                // Moving the centre to the origin, scaling and moving back keeps the middle of the
                // picture still while it grows.
                p.translate(escena.center());
                p.scale(s, s);
                p.translate(-escena.center());
                Imagen{*direccion, ajuste}.pintar(p, escena, e);
                p.restore();
            };
            m.elementos.append(el);
        }
        // With neither title nor caption there is no card, and the picture stands alone.
        if (!d.titulo && !d.pie)
            break;
        // The widest text that leaves the card its margins on both sides: the stage less 2 × (90 +
        // 56) = 292.
        const qreal ancho = anchoEscena - 2 * (margenTarjeta + margenTarjetaAncho);
        std::optional<TextoMaquetado> titulo, pie;
        qreal anchoTarjeta = 0, altoTarjeta = 0;
        if (d.titulo) {
            titulo = TextoMaquetado::crear({*d.titulo, {}}, fuenteTema(t.fuente, 72, QFont::DemiBold), t.tinta, ancho);
            anchoTarjeta = titulo->tamano.width();
            altoTarjeta = titulo->tamano.height();
        }
        if (d.pie) {
            pie = TextoMaquetado::crear({*d.pie, {}}, fuenteTema(t.fuente, 30, QFont::Normal), t.tinta2, ancho);
            anchoTarjeta = std::max(anchoTarjeta, pie->tamano.width());
            altoTarjeta += (titulo ? espacioTarjeta : 0) + pie->tamano.height();
        }
        // The card takes the wider text and the sum of heights. A 600×80 title over a 400×36
        // caption gives 600×132 with the gap of 16, and a card of 712×220 with the margins.
        const QSizeF lado(anchoTarjeta + 2 * margenTarjetaAncho, altoTarjeta + 2 * margenTarjetaAlto);
        // Bottom-left over the picture; alone, the card stands in the middle of the stage.
        const QRectF tarjeta = direccion ? QRectF(QPointF(margenTarjeta, altoEscena - margenTarjeta - lado.height()), lado)
                                         : QRectF(escena.center() - QPointF(lado.width() / 2, lado.height() / 2), lado);
        // Card and title share this entrance so that they move as one; the caption has its own,
        // later one.
        const Entrada entrada{0.3, true, subir};
        Elemento fondo;
        fondo.caja = tarjeta;
        fondo.entrada = entrada;
        fondo.pintar = [tarjeta, color = t.fondo](QPainter& p, double) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(tarjeta, radioTarjeta, radioTarjeta);
            p.restore();
        };
        m.elementos.append(fondo);
        QPointF origen = tarjeta.topLeft() + QPointF(margenTarjetaAncho, margenTarjetaAlto);
        if (titulo) {
            Elemento el = elementoTexto(*titulo, origen);
            el.entrada = entrada;
            el.escritura = Escribirse{Escribirse::duracionPara(*d.titulo), 0.4};
            m.elementos.append(el);
            // The caption goes below the title. Without a title it keeps the card's first
            // position, and no gap was counted in the height either.
            origen.ry() += titulo->tamano.height() + espacioTarjeta;
        }
        if (pie) {
            Elemento el = elementoTexto(*pie, origen);
            el.entrada = Entrada{0.9, true, subir};
            m.elementos.append(el);
        }
        break;
    }
    case Disposicion::lado: {
        const bool derecha = d.disposicion == QStringLiteral("derecha");
        // "derecha" is the picture's side, so the texts go left. Without a picture they go left
        // whichever side was chosen.
        const qreal xTextos = derecha || !direccion ? area.left() : area.right() - anchoTextos;
        // The column, built from its top and centred once its height is known.
        const qsizetype primero = m.elementos.size();
        // The heading is laid out from zero and its height becomes the running `y`, which at the
        // end is the height of the whole column.
        qreal y = Encabezado{d, 64}.maquetar(m, QPointF(xTextos, 0), anchoTextos, e);
        // Adds the gap only when the column already holds something, so the first piece has no
        // space above it and the centring stays exact.
        auto separar = [&] {
            if (m.elementos.size() > primero)
                y += espacioTextos;
        };
        if (d.texto) {
            separar();
            const auto texto = TextoMaquetado::crear(componerTextoResaltado(*d.texto, d.resaltar, t.acento),
                                                     fuenteTema(t.fuente, 34, QFont::Normal), t.tinta2, anchoTextos, 8);
            Elemento el = elementoTexto(texto, QPointF(xTextos, y));
            el.entrada = Entrada{0.5, true, subir};
            m.elementos.append(el);
            y += texto.tamano.height();
        }
        const QList<Item> items = d.items.value_or(QList<Item>());
        for (qsizetype i = 0; i < items.size(); ++i) {
            separar();
            const IconoTavro icono{items[i].icono.value_or(QStringLiteral("checkmark")), std::nullopt, 48, IconoTavro::Tipo::primario};
            const auto titulo = TextoMaquetado::crear({items[i].titulo, {}}, fuenteTema(t.fuente, 32, QFont::Medium), t.tinta,
                                                      anchoTextos - 48 - 20);
            // The row is as tall as the icon or the title, whichever is taller, and both are
            // centred in it. A title 80 high puts the icon 16 down; one 38 high sits 5 down in a
            // row of 48.
            const qreal alto = std::max<qreal>(48, titulo.tamano.height());
            Elemento el;
            const QPointF origen(xTextos, y);
            el.caja = QRectF(origen, QSizeF(48 + 20 + titulo.tamano.width(), alto));
            // Items follow one another by 0.12: 0.6, 0.72, 0.84 and so on.
            el.entrada = Entrada{0.6 + 0.12 * double(i), true, subir};
            el.pintar = [=](QPainter& p, double) {
                icono.pintar(p, QRectF(origen + QPointF(0, (alto - 48) / 2), QSizeF(48, 48)), e);
                titulo.pintar(p, origen + QPointF(68, (alto - titulo.tamano.height()) / 2), 1, 0);
            };
            m.elementos.append(el);
            y += alto;
        }
        if (d.pie) {
            separar();
            const auto pie = TextoMaquetado::crear({*d.pie, {}}, fuenteTema(t.fuente, 24, QFont::Normal), t.tinta2, anchoTextos);
            Elemento el = elementoTexto(pie, QPointF(xTextos, y));
            el.entrada = Entrada{0.9, true, subir};
            m.elementos.append(el);
            y += pie.tamano.height();
        }
        // A column 400 high in an area of 800 moves 200 below the area's top. This has to come
        // before the picture is appended, since the picture's room is already in final
        // coordinates.
        desplazar(m.elementos, primero, area.top() + (area.height() - y) / 2);
        if (direccion) {
            // The picture gets what the text column and the gap leave, the area's width less 730,
            // on the side opposite the texts.
            const QRectF sala(derecha ? area.left() + anchoTextos + espacioLado : area.left(), area.top(),
                              area.width() - anchoTextos - espacioLado, area.height());
            Elemento el;
            el.caja = sala;
            el.entrada = Entrada{0.15, true, QSizeF(derecha ? 80 : -80, 0)};
            el.pintar = [=, ajuste = d.ajuste.value_or(QStringLiteral("encajar"))](QPainter& p, double) {
                pintarRedondeada(p, *direccion, ajuste, sala, radioLado, e);
            };
            m.elementos.append(el);
        }
        break;
    }
    case Disposicion::centrada: {
        qreal y = area.top() + Encabezado{d, 58}.maquetar(m, area.topLeft(), area.width(), e);
        std::optional<TextoMaquetado> pie;
        // The caption is measured before the picture is placed, because its height is taken out of
        // the picture's room.
        if (d.pie)
            pie = TextoMaquetado::crear({*d.pie, {}}, fuenteTema(t.fuente, 28, QFont::Normal), t.tinta2, area.width(), 0,
                                        Qt::AlignHCenter);
        if (direccion) {
            if (!m.elementos.isEmpty())
                y += espacioCentrada;
            // With the area ending at 1000, `y` at 300 and a caption 40 high, the picture gets
            // 1000 − 300 − 80 = 620. Long texts can make this negative, so the room's height stops
            // at zero.
            const qreal resto = area.bottom() - y - (pie ? espacioCentrada + pie->tamano.height() : 0);
            const QRectF sala(area.left(), y, area.width(), std::max<qreal>(0, resto));
            Elemento el;
            el.caja = sala;
            el.entrada = Entrada{0.2, true, subir};
            // The centred layout fits the picture whole and does not read the slide's `ajuste`.
            el.pintar = [=](QPainter& p, double) { pintarRedondeada(p, *direccion, QStringLiteral("encajar"), sala, radioCentrada, e); };
            m.elementos.append(el);
            y += sala.height();
        }
        if (pie) {
            if (!m.elementos.isEmpty())
                y += espacioCentrada;
            Elemento el = elementoTexto(*pie, QPointF(area.left(), y));
            // The text is centred across the full width of the area, so the box is moved from the
            // left edge to where the lines really stand.
            el.caja = QRectF(QPointF(area.center().x() - pie->tamano.width() / 2, y), pie->tamano);
            el.entrada = Entrada{0.6, true, subir};
            m.elementos.append(el);
        }
        break;
    }
    }
    return m;
}

} // namespace Diapositivas
