/*
 * Turns a slide into a `Maqueta`, a list of boxes in stage units that carry a paint closure and,
 * for some, an entrance or a writing effect. `VistaDiapositiva::maquetar` picks the view by kind;
 * the cover, section and quote are built here, other kinds go to their own views or get just a
 * heading. The views here measure their text, append elements while a running `y` adds up the
 * heights, and then call `bajar` once the free height is known. Closures hold copies of what they
 * draw, so a `Maqueta` can be painted after the view that made it is gone.
 */
#include "presentations/slides/Vistas.h"

#include "presentations/document/Paquete.h"
#include "presentations/slides/Chat.h"
#include "presentations/slides/Cierre.h"
#include "presentations/slides/Cifras.h"
#include "presentations/slides/Codigo.h"
#include "presentations/slides/Comparacion.h"
#include "presentations/slides/GaleriaDiapositiva.h"
#include "presentations/slides/ImagenDiapositiva.h"
#include "presentations/slides/Grafica.h"
#include "presentations/slides/Linea.h"
#include "presentations/slides/Lista.h"
#include "presentations/slides/Pregunta.h"
#include "presentations/slides/Unirse.h"
#include "presentations/slides/Marcas.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace Diapositivas {

namespace {

// The default minimum length of a flexible space.
constexpr qreal espacioMinimo = 8;
// How far below its place a letter starts while a title writes itself.
constexpr qreal altoLetras = 26;
// Entrance offset shared by the subtitles and the author rows: purely vertical, while the brand
// mark, the section number and the bar come in along the horizontal.
const QSizeF subir(0, 44);

// The passages to highlight come from the slide itself and the colour from the theme's accent.
// Titles and quotes pass through here, subtitles through `plano`.
TextoResaltado resaltado(const QString& texto, const Diapositiva& d, const Entorno& e)
{
    return componerTextoResaltado(texto, d.resaltar, e.tema.acento);
}

// The same type with an empty highlight list, so `TextoMaquetado::crear` takes both sorts of text.
TextoResaltado plano(const QString& texto)
{
    return {texto, {}};
}

// The closure draws at the captured `origen`, not at `caja`. Changing the box alone therefore
// leaves the text where it was; moving an element takes a painter translation as well, as `bajar`
// does.
Elemento elementoTexto(const TextoMaquetado& t, const QPointF& origen)
{
    Elemento el;
    el.caja = QRectF(origen, t.tamano);
    el.pintar = [t, origen](QPainter& p, double progreso) { t.pintar(p, origen, progreso, altoLetras); };
    return el;
}

// `texto` must be the string that `t` was laid out from, because the length of the writing effect
// is worked out from it.
Elemento escrito(const TextoMaquetado& t, const QPointF& origen, const QString& texto, double retraso)
{
    Elemento el = elementoTexto(t, origen);
    el.escritura = Escribirse{Escribirse::duracionPara(texto), retraso};
    return el;
}

// Works on its own copy and returns it, so it can wrap the result of `elementoTexto` or
// `Fila::elemento` directly. An entrance set earlier is replaced.
Elemento entrando(Elemento el, double retraso, QSizeF desde)
{
    el.entrada = Entrada{retraso, true, desde};
    return el;
}

// A row of items centred vertically, as one element.
struct Fila {
    struct Item {
        // The rectangle handed to `pintar` has exactly this size.
        QSizeF tamano;
        std::function<void(QPainter&, const QRectF&)> pintar;
    };
    QList<Item> items;
    qreal espacio = 0;

    // Widths plus the gaps between items, and the tallest height. Items 200, 8 and 150 wide with a
    // gap of 18 give 200 + 8 + 150 + 2 × 18 = 394. An empty row measures 0 × 0.
    QSizeF tamano() const
    {
        qreal ancho = 0, alto = 0;
        for (const Item& i : items) {
            ancho += i.tamano.width();
            alto = std::max(alto, i.tamano.height());
        }
        // Without this test an empty row would get a width of minus one gap.
        if (items.size() > 1)
            ancho += espacio * (items.size() - 1);
        return {ancho, alto};
    }

    Elemento elemento(const QPointF& origen) const
    {
        Elemento el;
        const QSizeF s = tamano();
        el.caja = QRectF(origen, s);
        // The row is a local of the view that builds it, so the closure takes copies of the items
        // instead of `this`.
        el.pintar = [items = items, espacio = espacio, origen, s](QPainter& p, double) {
            qreal x = origen.x();
            for (const Item& i : items) {
                // Centres each item on the tallest one: a dot 8 high in a row 36 high is drawn 14
                // below the row's top.
                i.pintar(p, QRectF(QPointF(x, origen.y() + (s.height() - i.tamano.height()) / 2), i.tamano));
                x += i.tamano.width() + espacio;
            }
        };
        return el;
    }
};

// Progress is fixed at 1, so text in a row is drawn whole and the row makes its entrance as one
// piece.
Fila::Item itemTexto(const TextoMaquetado& t)
{
    return {t.tamano, [t](QPainter& p, const QRectF& r) { t.pintar(p, r.topLeft(), 1, 0); }};
}

Fila::Item itemRelleno(QSizeF tamano, QColor color, bool circulo)
{
    return {tamano, [color, circulo](QPainter& p, const QRectF& r) {
                // Saved and restored so that the brush, the missing pen and the antialiasing do
                // not carry over to the next item of the row.
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                if (circulo)
                    p.drawEllipse(r);
                else
                    p.drawRect(r);
                p.restore();
            }};
}

// Moves every element of a column down by `dy`.
void bajar(QList<Elemento>& elementos, qsizetype desde, qreal dy)
{
    // Elements before `desde` keep their place; the cover uses this to leave its brand mark at the
    // top.
    for (qsizetype i = desde; i < elementos.size(); ++i) {
        Elemento& el = elementos[i];
        el.caja.translate(0, dy);
        // The old closure still draws at its first position, so the new one shifts the painter
        // around it by the same `dy` as the box. Both must change together or the box and the
        // drawing part ways. Repeated calls nest and their shifts add up.
        el.pintar = [f = el.pintar, dy](QPainter& p, double progreso) {
            p.save();
            p.translate(0, dy);
            f(p, progreso);
            p.restore();
        };
    }
}

const QRectF& marcoEscena()
{
    static const QRectF r(0, 0, anchoEscena, altoEscena);
    return r;
}

} // namespace

// Counts grapheme boundaries, so a letter followed by a combining accent is one character where
// `QString::size` says two. The finder returns -1 past the end, which stops the loop; an empty
// text gives 0.
int contarCaracteres(const QString& texto)
{
    int n = 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    while (f.toNextBoundary() > 0)
        ++n;
    return n;
}

// Appends to the caller's `m` and returns the height used, so the caller can place its content
// underneath. With neither title nor subtitle it adds nothing and returns 0.
qreal Encabezado::maquetar(Maqueta& m, const QPointF& origen, qreal ancho, const Entorno& e) const
{
    qreal y = origen.y();
    bool primero = true;
    if (d.titulo) {
        const auto t = TextoMaquetado::crear(resaltado(*d.titulo, d, e), fuenteTema(e.tema.fuente, tamano, QFont::DemiBold),
                                             e.tema.tinta, ancho, 4);
        m.elementos.append(escrito(t, QPointF(origen.x(), y), *d.titulo, 0.05));
        y += t.tamano.height();
        primero = false;
    }
    if (d.subtitulo) {
        // The gap belongs between the two texts: a title 70 high and a subtitle 40 high use 70 +
        // 18 + 40 = 128, while a lone subtitle starts right at `origen`.
        if (!primero)
            y += 18;
        const auto t = TextoMaquetado::crear(plano(*d.subtitulo), fuenteTema(e.tema.fuente, 32, QFont::Normal), e.tema.tinta2,
                                             ancho);
        m.elementos.append(entrando(elementoTexto(t, QPointF(origen.x(), y)), 0.35, subir));
        y += t.tamano.height();
    }
    return y - origen.y();
}

// The sizes here must stay equal to those in `pintar`: the cover reserves the box from this
// measure and then paints into it.
QSizeF Firma::medir(const Entorno& e) const
{
    switch (marca) {
    case FirmaMarca::isotipo:
        return Isotipo{grande ? 150.0 : 92.0, std::nullopt}.medir(e);
    case FirmaMarca::logotipo:
        return Logotipo{grande ? 64.0 : 40.0}.medir(e);
    case FirmaMarca::imagotipo:
        // Without a package or its image the mark takes no room, and `pintar` draws nothing under
        // the same condition.
        if (!e.paquete || !e.paquete->show.marca.imagotipo)
            return QSizeF(0, 0);
        return ImagenDeMarca{*e.paquete->show.marca.imagotipo, std::nullopt, grande ? 150.0 : 72.0}.medir(e);
    case FirmaMarca::ninguna:
        return QSizeF(0, 0);
    }
    return QSizeF(0, 0);
}

void Firma::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    switch (marca) {
    case FirmaMarca::isotipo:
        Isotipo{grande ? 150.0 : 92.0, std::nullopt}.pintar(p, marco, e);
        break;
    case FirmaMarca::logotipo:
        Logotipo{grande ? 64.0 : 40.0}.pintar(p, marco, e);
        break;
    case FirmaMarca::imagotipo:
        if (e.paquete && e.paquete->show.marca.imagotipo)
            ImagenDeMarca{*e.paquete->show.marca.imagotipo, std::nullopt, grande ? 150.0 : 72.0}.pintar(p, marco, e);
        break;
    case FirmaMarca::ninguna:
        break;
    }
}

// The slide's own choice wins, even when it is `ninguna`. Otherwise the first mark the package has
// is used, in the order logotipo, isotipo, imagotipo, and logotipo again when there is none.
FirmaMarca Portada::marcaElegida(const Entorno& e) const
{
    if (d.marca)
        return *d.marca;
    if (!e.paquete)
        return FirmaMarca::logotipo;
    const MarcaShow& m = e.paquete->show.marca;
    if (m.logotipo)
        return FirmaMarca::logotipo;
    if (m.isotipo)
        return FirmaMarca::isotipo;
    if (m.imagotipo)
        return FirmaMarca::imagotipo;
    return FirmaMarca::logotipo;
}

// An author set on the slide hides the one of the show; the result may still be empty.
std::optional<QString> Portada::autorElegido(const Entorno& e) const
{
    if (d.autor)
        return d.autor;
    if (e.paquete)
        return e.paquete->show.autor;
    return std::nullopt;
}

// Brand mark at the top, title and subtitle in the middle, author and date at the bottom. The
// middle block is laid out from zero and moved once the row at the bottom has been measured.
Maqueta Portada::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(marcoEscena(), 1);
    const qreal ancho = area.width();

    // The column, top to bottom, with the two flexible spaces measured last.
    const Firma firma{marcaElegida(e), false};
    const QSizeF lado = firma.medir(e);
    Elemento marca;
    marca.caja = QRectF(area.topLeft(), lado);
    marca.pintar = [firma, caja = marca.caja, e](QPainter& p, double) { firma.pintar(p, caja, e); };
    m.elementos.append(entrando(marca, 0, QSizeF(-40, 0)));
    qreal y = area.top() + lado.height();

    // Index of the first element of the middle block, kept for `bajar`. The brand mark before it
    // already has its final place.
    const qsizetype medio = m.elementos.size();
    qreal altoMedio = 0;
    if (d.titulo) {
        const auto t = TextoMaquetado::crear(resaltado(*d.titulo, d, e), fuenteTema(e.tema.fuente, 128, QFont::DemiBold),
                                             e.tema.tinta, ancho, -6);
        m.elementos.append(escrito(t, QPointF(area.left(), altoMedio), *d.titulo, 0.35));
        altoMedio += t.tamano.height();
    }
    if (d.subtitulo) {
        altoMedio += 30;
        const auto t = TextoMaquetado::crear(plano(*d.subtitulo), fuenteTema(e.tema.fuente, 44, QFont::Normal), e.tema.tinta2,
                                             ancho);
        m.elementos.append(entrando(elementoTexto(t, QPointF(area.left(), altoMedio)), 0.9, subir));
        altoMedio += t.tamano.height();
    }

    Fila fila;
    fila.espacio = 18;
    const auto autor = autorElegido(e);
    if (autor)
        fila.items.append(itemTexto(TextoMaquetado::crear(plano(*autor), fuenteTema(e.tema.fuente, 30, QFont::Medium),
                                                          e.tema.tinta, ancho)));
    // The dot separates author and date, so it needs both.
    if (autor && d.fecha)
        fila.items.append(itemRelleno(QSizeF(8, 8), e.tema.acento, true));
    if (d.fecha)
        fila.items.append(itemTexto(TextoMaquetado::crear(plano(*d.fecha), fuenteTema(e.tema.fuente, 30, QFont::Normal),
                                                          e.tema.tinta2, ancho)));
    const qreal altoFila = fila.tamano().height();

    // The free height goes in equal parts to the two flexible spaces.
    const qreal libre = area.height() - lado.height() - altoMedio - altoFila;
    // With an area 900 high, a mark of 40, a middle of 300 and a row of 36, 524 is left and each
    // space gets 262, which puts the row's end at the area's bottom. When the content is too tall
    // the spaces stay at 8 and the column runs past the margin.
    const qreal espacio = std::max(espacioMinimo, libre / 2);
    bajar(m.elementos, medio, y + espacio);
    y += espacio + altoMedio + espacio;
    // Appended after `bajar` because its `y` is already final; earlier it would be shifted a
    // second time.
    m.elementos.append(entrando(fila.elemento(QPointF(area.left(), y)), 1.2, subir));
    return m;
}

// Stacks number, bar, title and subtitle from `y` = 0 and centres the whole stack at the end. The
// bar is the one part that does not depend on the slide's data.
Maqueta Capitulo::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(marcoEscena(), 1);
    const qreal ancho = area.width();
    qreal y = 0;
    // Adds the gap only when something is already above, so a section without a number starts with
    // its bar at 0.
    auto separar = [&] {
        if (!m.elementos.isEmpty())
            y += 30;
    };
    if (d.numero) {
        QFont f = fuenteTema(e.tema.fuenteNumeros, 220, QFont::Black);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -17.6);
        const auto t = TextoMaquetado::crear(plano(*d.numero), f, e.tema.acento, ancho);
        m.elementos.append(entrando(elementoTexto(t, QPointF(area.left(), y)), 0, QSizeF(-80, 0)));
        y += t.tamano.height();
    }
    separar();
    {
        Elemento barra;
        barra.caja = QRectF(area.left(), y, 160, 8);
        barra.pintar = [caja = barra.caja, color = e.tema.acento](QPainter& p, double) { p.fillRect(caja, color); };
        m.elementos.append(entrando(barra, 0.2, QSizeF(-60, 0)));
        y += 8;
    }
    if (d.titulo) {
        separar();
        const auto t = TextoMaquetado::crear(resaltado(*d.titulo, d, e), fuenteTema(e.tema.fuente, 104, QFont::DemiBold),
                                             e.tema.tinta, ancho);
        m.elementos.append(escrito(t, QPointF(area.left(), y), *d.titulo, 0.3));
        y += t.tamano.height();
    }
    if (d.subtitulo) {
        separar();
        const auto t = TextoMaquetado::crear(plano(*d.subtitulo), fuenteTema(e.tema.fuente, 38, QFont::Normal), e.tema.tinta2,
                                             ancho);
        m.elementos.append(entrando(elementoTexto(t, QPointF(area.left(), y)), 0.8, subir));
        y += t.tamano.height();
    }
    // Centred vertically in the margin.
    bajar(m.elementos, 0, area.top() + (area.height() - y) / 2);
    return m;
}

// A slide with neither text nor title gives an empty quote, which is still laid out.
QString Frase::cita() const
{
    return d.texto.value_or(d.titulo.value_or(QString()));
}

// Counting graphemes keeps combining accents and joined emoji from pushing a quote into the
// smaller size.
qreal Frase::tamanoCita(const QString& cita)
{
    return contarCaracteres(cita) <= 110 ? 80 : 62;
}

Maqueta Frase::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(marcoEscena(), 1);
    // Keeps lines from growing beyond 1500 on the wider stage; the block stays aligned to the left
    // margin.
    const qreal ancho = std::min<qreal>(1500, area.width());
    qreal y = 0;
    {
        // The glyph hangs from the top of a 130-high frame and may reach below it.
        const auto t = TextoMaquetado::crear(plano(QString(QChar(0x201C))), fuenteTema(e.tema.fuente, 260, QFont::Bold),
                                             e.tema.acento, ancho);
        Elemento comillas = elementoTexto(t, QPointF(area.left(), y));
        // Shrinks the box without touching the drawing. The quote below starts 170 further down,
        // whatever height the font gives this glyph.
        comillas.caja.setHeight(130);
        m.elementos.append(entrando(comillas, 0, QSizeF(0, -30)));
        y += 130 + 40;
    }
    const QString texto = cita();
    const auto t = TextoMaquetado::crear(resaltado(texto, d, e), fuenteTema(e.tema.fuente, tamanoCita(texto), QFont::Medium),
                                         e.tema.tinta, ancho, 10);
    m.elementos.append(escrito(t, QPointF(area.left(), y), texto, 0.2));
    y += t.tamano.height();
    // Just the slide's own author counts here; unlike the cover, there is no fallback to the
    // show's.
    if (d.autor) {
        y += 40;
        Fila fila;
        fila.espacio = 20;
        fila.items.append(itemRelleno(QSizeF(60, 4), e.tema.acento, false));
        fila.items.append(itemTexto(TextoMaquetado::crear(plano(*d.autor), fuenteTema(e.tema.fuente, 34, QFont::Medium),
                                                          e.tema.tinta2, ancho)));
        m.elementos.append(entrando(fila.elemento(QPointF(area.left(), y)), 1.1, subir));
        y += fila.tamano().height();
    }
    // Content 500 high in an area of 900 moves 200 below the area's top. Content taller than the
    // area gives a negative half and sticks out equally above and below.
    bajar(m.elementos, 0, area.top() + (area.height() - y) / 2);
    return m;
}

// `paso` reaches the list, comparison, timeline, chat and question views; the layout of the other
// kinds does not depend on it.
Maqueta VistaDiapositiva::maquetar(const Entorno& e) const
{
    switch (d.tipo) {
    case Tipo::portada:
        return Portada{d}.maquetar(e);
    case Tipo::seccion:
        return Capitulo{d}.maquetar(e);
    case Tipo::frase:
        return Frase{d}.maquetar(e);
    case Tipo::cifras:
        return Cifras{d}.maquetar(e);
    case Tipo::lista:
        return Lista{d, paso}.maquetar(e);
    case Tipo::comparacion:
        return Comparacion{d, paso}.maquetar(e);
    case Tipo::linea:
        return Linea{d, paso}.maquetar(e);
    case Tipo::grafica:
        return Grafica{d}.maquetar(e);
    case Tipo::codigo:
        return Codigo{d}.maquetar(e);
    case Tipo::imagen:
        return ImagenDiapositiva{d}.maquetar(e);
    case Tipo::galeria:
        return GaleriaDiapositiva{d}.maquetar(e);
    case Tipo::unirse:
        return Unirse{d}.maquetar(e);
    case Tipo::chat:
        return Chat{d, paso}.maquetar(e);
    case Tipo::cierre:
        return Cierre{d}.maquetar(e);
    case Tipo::pregunta:
        return Pregunta{d, paso}.maquetar(e);
    default: {
        // The other kinds show their heading until their own views exist.
        Maqueta m;
        const QRectF area = conMargenes(marcoEscena(), 1);
        Encabezado{d, 64}.maquetar(m, area.topLeft(), area.width(), e);
        return m;
    }
    }
}

} // namespace Diapositivas
