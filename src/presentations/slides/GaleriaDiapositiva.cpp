/*
 * Lays out a heading and, below it, one row of equal cells that fills the remaining height. Each
 * cell becomes an element holding a picture, a caption or both; its geometry is settled during
 * layout and its painter only draws. Without pictures the slide is just its heading.
 */
#include "presentations/slides/GaleriaDiapositiva.h"

#include "presentations/document/Paquete.h"
#include "presentations/slides/ImagenDiapositiva.h"
#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QPainter>

#include <algorithm>

namespace Diapositivas {

namespace {

constexpr qreal espacio = 50;
constexpr qreal espacioCelda = 20;
constexpr qreal radio = 24;

} // namespace

Maqueta GaleriaDiapositiva::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    // The heading adds its own elements and returns its height; the gap below is added only if it
    // put something there.
    qreal y = area.top() + Encabezado{d, 60}.maquetar(m, area.topLeft(), area.width(), e);
    if (!m.elementos.isEmpty())
        y += espacio;
    const QList<Medio> medios = d.imagenes.value_or(QList<Medio>());
    const qsizetype n = medios.size();
    if (n == 0)
        return m;
    const QRectF fila(area.left(), y, area.width(), std::max<qreal>(0, area.bottom() - y));
    // The gaps come off first: three cells in a row 1000 wide get (1000 − 72) / 3 ≈ 309 each. The
    // floor of 1 keeps the width positive however many pictures there are.
    const qreal ancho = std::max<qreal>(1, (fila.width() - entreCeldas * qreal(n - 1)) / qreal(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QRectF celda(fila.left() + qreal(i) * (ancho + entreCeldas), fila.top(), ancho, fila.height());
        std::optional<TextoMaquetado> pie;
        if (medios[i].pie)
            pie = TextoMaquetado::crear({*medios[i].pie, {}}, fuenteTema(t.fuente, 26, QFont::Medium), t.tinta2, ancho, 0,
                                        Qt::AlignHCenter);
        const qreal altoPie = pie ? pie->tamano.height() : 0;
        std::optional<QString> url;
        if (e.paquete)
            url = e.paquete->resolverRuta(medios[i].ruta);
        // The picture takes what the caption leaves; without one, the caption stands in the middle.
        const QRectF sala = url ? QRectF(celda.topLeft(), QSizeF(ancho, std::max<qreal>(0, celda.height() - (pie ? altoPie + espacioCelda : 0))))
                                : QRectF(celda.left(), celda.center().y() - altoPie / 2, ancho, 0);
        const QPointF origenPie(celda.left(), url ? sala.bottom() + espacioCelda : sala.top());

        Elemento el;
        el.caja = celda;
        // Cells enter from left to right, 0.16 s apart: the third starts at 0.62 s.
        el.entrada = Entrada{0.3 + 0.16 * double(i), true, QSizeF(0, 120)};
        el.pintar = [=](QPainter& p, double) {
            if (url)
                pintarRedondeada(p, *url, QStringLiteral("encajar"), sala, radio, e);
            if (pie)
                pie->pintar(p, origenPie, 1, 0);
        };
        m.elementos.append(el);
    }
    return m;
}

} // namespace Diapositivas
