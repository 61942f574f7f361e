/*
 * Lays out a closing slide as one centred column: brand mark, title, subtitle and a row of link
 * keys, of which only the mark is always there. Heights are added up from y = 0 as the pieces are
 * placed, and once the total is known the whole column is moved down into the middle of the area.
 * The entrance delays grow in the same order, so the slide builds up from top to bottom.
 */
#include "presentations/slides/Cierre.h"

#include "presentations/document/Paquete.h"
#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QPainter>

#include <algorithm>

namespace Diapositivas {

namespace {

constexpr qreal margen = 110;
constexpr qreal espacio = 44;
constexpr qreal espacioMinimo = 8;
constexpr qreal entreEnlaces = 24;
constexpr qreal sobreEnlaces = 20;

} // namespace

FirmaMarca Cierre::marcaElegida(const Entorno& e) const
{
    // A choice made in the slide itself wins over whatever the package offers.
    if (d.marca)
        return *d.marca;
    if (!e.paquete)
        return FirmaMarca::isotipo;
    const MarcaShow& m = e.paquete->show.marca;
    if (m.isotipo)
        return FirmaMarca::isotipo;
    // Because of the second condition the order of preference is isotipo, imagotipo, logotipo: a
    // brand with both of the last two gets its imagotipo. With none of them the result is isotipo.
    if (m.logotipo && !m.imagotipo)
        return FirmaMarca::logotipo;
    if (m.imagotipo)
        return FirmaMarca::imagotipo;
    return FirmaMarca::isotipo;
}

Maqueta Cierre::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area(margen, margen, anchoEscena - 2 * margen, altoEscena - 2 * margen);
    const qreal ancho = area.width();
    const qreal centro = area.center().x();
    qreal y = 0;
    // Adds the gap before a piece rather than after it, so no stray space is counted below the
    // last one.
    auto separar = [&] {
        if (!m.elementos.isEmpty())
            y += espacio;
    };

    const Firma firma{marcaElegida(e), true};
    const QSizeF lado = firma.medir(e);
    Elemento marca;
    marca.caja = QRectF(QPointF(centro - lado.width() / 2, y), lado);
    marca.entrada = Entrada{0, true, QSizeF(0, 0)};
    marca.pintar = [firma, caja = marca.caja, e](QPainter& p, double) { firma.pintar(p, caja, e); };
    m.elementos.append(marca);
    y += lado.height();

    if (d.titulo) {
        separar();
        const auto texto = TextoMaquetado::crear(componerTextoResaltado(*d.titulo, d.resaltar, t.acento),
                                                 fuenteTema(t.fuente, 150, QFont::DemiBold), t.tinta, ancho, 0, Qt::AlignHCenter);
        Elemento el;
        // The text is centred within the full width, so it is painted from the area's left edge,
        // while the box fits the text itself. Painting from the box's left would move it right a
        // second time.
        const QPointF origen(area.left(), y);
        el.caja = QRectF(QPointF(centro - texto.tamano.width() / 2, y), texto.tamano);
        el.escritura = Escribirse{Escribirse::duracionPara(*d.titulo), 0.3};
        el.pintar = [texto, origen](QPainter& p, double progreso) { texto.pintar(p, origen, progreso, 26); };
        m.elementos.append(el);
        y += texto.tamano.height();
    }
    if (d.subtitulo) {
        separar();
        const auto texto = TextoMaquetado::crear({*d.subtitulo, {}}, fuenteTema(t.fuente, 42, QFont::Normal), t.tinta2, ancho, 0,
                                                 Qt::AlignHCenter);
        Elemento el;
        const QPointF origen(area.left(), y);
        el.caja = QRectF(QPointF(centro - texto.tamano.width() / 2, y), texto.tamano);
        // Starts 0.5 s after the title begins typing, whatever the title's length.
        el.entrada = Entrada{0.8, true, QSizeF(0, 44)};
        el.pintar = [texto, origen](QPainter& p, double) { texto.pintar(p, origen, 1, 0); };
        m.elementos.append(el);
        y += texto.tamano.height();
    }
    const QStringList enlaces = d.enlaces.value_or(QStringList());
    if (!enlaces.isEmpty()) {
        separar();
        y += sobreEnlaces;
        // Key caps: the face inside 40 × 20, the base showing 5 around and 10 below.
        QList<TextoMaquetado> textos;
        // All keys are measured before any is placed, since the row's start depends on its total
        // width: three keys of 200 take 648 with their gaps and begin 324 left of the centre.
        QList<QSizeF> lados;
        qreal total = 0, alto = 0;
        for (const QString& enlace : enlaces) {
            textos.append(TextoMaquetado::crear({enlace, {}}, fuenteTema(t.fuente, 32, QFont::DemiBold), t.sobreCara, ancho));
            lados.append(QSizeF(textos.last().tamano.width() + 80 + 10, textos.last().tamano.height() + 40 + 15));
            total += lados.last().width();
            alto = std::max(alto, lados.last().height());
        }
        total += entreEnlaces * qreal(enlaces.size() - 1);
        qreal x = centro - total / 2;
        for (qsizetype i = 0; i < enlaces.size(); ++i) {
            Elemento el;
            el.caja = QRectF(QPointF(x, y + (alto - lados[i].height()) / 2), lados[i]);
            // Keys come in one after another, at 1.1, 1.22, 1.34 s and so on.
            el.entrada = Entrada{1.1 + 0.12 * qreal(i), true, QSizeF(0, 44)};
            el.pintar = [texto = textos[i], caja = el.caja, cara = t.cara, casco = t.casco](QPainter& p, double) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(casco);
                p.drawRoundedRect(caja, 46, 46);
                p.setBrush(cara);
                // The radius drops from 46 to 41 along with the 5 inset, which keeps both outlines
                // parallel at the top corners.
                p.drawRoundedRect(caja.adjusted(5, 5, -5, -10), 41, 41);
                p.restore();
                // 45 and 25 are the base's 5 plus the face's padding of 40 and 20; they must
                // change together with the sizes added when measuring.
                texto.pintar(p, caja.topLeft() + QPointF(45, 25), 1, 0);
            };
            m.elementos.append(el);
            x += lados[i].width() + entreEnlaces;
        }
        y += alto;
    }
    // Between two equal flexible spaces.
    const qreal hueco = std::max(espacioMinimo, (area.height() - y - 2 * espacio) / 2);
    desplazar(m.elementos, 0, area.top() + hueco + espacio);
    return m;
}

} // namespace Diapositivas
