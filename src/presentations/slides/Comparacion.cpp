/*
 * Lays out the slide's columns as cards of equal size side by side, each a head followed by items.
 * The same composing step serves measuring and painting: it places icons and texts relative to a
 * card's inner corner and reports their height. The slide first measures the cards at their common
 * width, takes the tallest, and then gives each card an element that carries its composed content.
 * Cards either enter one after another by delay or wait for the slide's steps.
 */
#include "presentations/slides/Comparacion.h"

#include "presentations/slides/Lista.h"
#include "presentations/slides/Vistas.h"

#include <QPainter>

#include <algorithm>

namespace Diapositivas {

namespace {

constexpr qreal margenTarjeta = 48;
constexpr qreal radioTarjeta = 40;
constexpr qreal entreTarjetas = 40;
constexpr qreal tamanoCabeza = 72;
constexpr qreal tamanoIcono = 44;

// The card's content laid out at the origin: what to draw, and its height.
struct Contenido {
    // componer fills either the icon or the text of a piece, not both. `en` is relative to the
    // content's corner, inside the card's margin.
    struct Trozo {
        QPointF en;
        std::optional<IconoTavro> icono;
        std::optional<TextoMaquetado> texto;
    };
    QList<Trozo> trozos;
    qreal alto = 0;
};

// `ancho` is the inner width, with the card's margins already taken off.
Contenido componer(const Comparacion::Tarjeta& tarjeta, qreal ancho, const Entorno& e)
{
    const Tema& t = e.tema;
    const bool destacada = tarjeta.destacada();
    const QColor color = destacada ? t.sobreRelleno : t.tinta;
    Contenido c;
    // The head: icon and title, centred on one another.
    {
        qreal x = 0;
        std::optional<IconoTavro> icono;
        if (tarjeta.c.icono) {
            icono = IconoTavro{*tarjeta.c.icono, std::nullopt, tamanoCabeza,
                               destacada ? IconoTavro::Tipo::inverso : IconoTavro::Tipo::primario};
            // Without an icon x stays 0 and the title gets the full width; with one it starts at
            // 72 + 22 = 94.
            x = tamanoCabeza + 22;
        }
        const auto titulo =
            TextoMaquetado::crear({tarjeta.c.titulo, {}}, fuenteTema(t.fuente, 44, QFont::Bold), color, std::max<qreal>(1, ancho - x));
        // The taller of the two sets the row and the other is centred in it: beside the 72 icon, a
        // title 50 high starts at 11, while a wrapped one 100 high moves the icon down to 14.
        const qreal alto = std::max(icono ? tamanoCabeza : 0, titulo.tamano.height());
        if (icono)
            c.trozos.append({QPointF(0, (alto - tamanoCabeza) / 2), icono, std::nullopt});
        c.trozos.append({QPointF(x, (alto - titulo.tamano.height()) / 2), std::nullopt, titulo});
        c.alto = alto;
    }
    for (const Item& item : tarjeta.c.items) {
        // The gap comes before each item, so it also separates the head from the first one and
        // leaves nothing extra after the last.
        c.alto += 28;
        const qreal x = tamanoIcono + 20;
        const qreal anchoTexto = std::max<qreal>(1, ancho - x);
        c.trozos.append({QPointF(0, c.alto), tarjeta.icono(item), std::nullopt});
        const auto titulo = TextoMaquetado::crear({item.titulo, {}}, fuenteTema(t.fuente, 32, QFont::Medium), color, anchoTexto);
        // Measured from the top of the item; the title starts 2 below the top of its icon.
        qreal y = 2;
        c.trozos.append({QPointF(x, c.alto + y), std::nullopt, titulo});
        y += titulo.tamano.height();
        if (item.texto) {
            const auto texto = TextoMaquetado::crear({*item.texto, {}}, fuenteTema(t.fuente, 24, QFont::Normal), color, anchoTexto);
            y += 4;
            c.trozos.append({QPointF(x, c.alto + y), std::nullopt, texto});
            y += texto.tamano.height();
        }
        // An item is at least as tall as its icon, so a single short line (2 + 38 = 40) still
        // takes 44 and the next icon does not overlap.
        c.alto += std::max(y, tamanoIcono);
    }
    return c;
}

} // namespace

IconoTavro Comparacion::Tarjeta::icono(const Item& item) const
{
    const bool d = destacada();
    // The item's own icon wins. Otherwise a highlighted card shows a check mark and the others a
    // cross.
    return IconoTavro{item.icono.value_or(d ? QStringLiteral("checkmark") : QStringLiteral("close")), std::nullopt, tamanoIcono,
                      d ? IconoTavro::Tipo::inverso : IconoTavro::Tipo::tonal};
}

qreal Comparacion::Tarjeta::alto(qreal ancho, const Entorno& e) const
{
    // The margins come off the width before composing and go back onto the height after. Painting
    // must use the same inner width, or texts could wrap to a different height than the one
    // measured here.
    return componer(*this, ancho - 2 * margenTarjeta, e).alto + 2 * margenTarjeta;
}

namespace {

// Takes content already composed, so that repeated frames do not lay the text out again. The
// painter's state is restored before the pieces are drawn, so the card's brush does not reach
// them.
void pintarTarjeta(QPainter& p, const QRectF& marco, const Contenido& c, bool destacada, const Entorno& e)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(destacada ? e.tema.relleno : e.tema.velo);
    p.drawRoundedRect(marco, radioTarjeta, radioTarjeta);
    p.restore();
    const QPointF origen = marco.topLeft() + QPointF(margenTarjeta, margenTarjeta);
    for (const Contenido::Trozo& t : c.trozos) {
        // The icon brings its own size, 72 in the head and 44 in an item.
        if (t.icono)
            t.icono->pintar(p, QRectF(origen + t.en, QSizeF(t.icono->tamano, t.icono->tamano)), e);
        if (t.texto)
            t.texto->pintar(p, origen + t.en, 1, 0);
    }
}

} // namespace

void Comparacion::Tarjeta::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    // Composes on each call, from the frame's width alone. In a frame taller than the content, the
    // rest stays empty at the bottom.
    pintarTarjeta(p, marco, componer(*this, marco.width() - 2 * margenTarjeta, e), destacada(), e);
}

Entrada Comparacion::entrada(qsizetype a) const
{
    const QSizeF desde(60, 0);
    // When revealing, card a counts as present once `paso` reaches a: at step 1 the first two are
    // and the third is not. Only the first has a delay, since the others answer to a step.
    if (revela(d))
        return Entrada{a == 0 ? 0.35 : 0.0, paso >= a, desde};
    // Without revealing, the cards follow one another at 0.3, 0.5, 0.7 and so on.
    return Entrada{0.3 + 0.2 * double(a), true, desde};
}

Maqueta Comparacion::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const qreal y = area.top() + Encabezado{d, 64}.maquetar(m, area.topLeft(), area.width(), e) + 50;
    const QList<Columna> columnas = d.columnas.value_or(QList<Columna>());
    const qsizetype n = columnas.size();
    // Returning here keeps the heading alone on the slide and avoids dividing by zero for the
    // width.
    if (n == 0)
        return m;
    // The n - 1 gaps come off first, so the cards and gaps together fill the area exactly.
    const qreal ancho = (area.width() - entreTarjetas * double(n - 1)) / double(n);
    // Every card stretches to the tallest.
    qreal alto = 0;
    for (const Columna& c : columnas)
        alto = std::max(alto, Tarjeta{c}.alto(ancho, e));
    for (qsizetype a = 0; a < n; ++a) {
        Elemento el;
        el.caja = QRectF(area.left() + double(a) * (ancho + entreTarjetas), y, ancho, alto);
        el.entrada = entrada(a);
        // A revealed card enters when its click comes.
        if (revela(d))
            el.paso = a;
        const Tarjeta tarjeta{columnas[a]};
        // The content is composed once, here, and stored in the painter with copies of the frame
        // and the environment, so painting does not depend on this method's local variables.
        el.pintar = [c = componer(tarjeta, ancho - 2 * margenTarjeta, e), destacada = tarjeta.destacada(), caja = el.caja,
                     e](QPainter& p, double) { pintarTarjeta(p, caja, c, destacada, e); };
        m.elementos.append(el);
    }
    return m;
}

} // namespace Diapositivas
