/*
 * Builds a list slide as a column: the heading first, then one element per item, each placed below
 * the last by the height its row returns. The number of items picks one set of sizes for the whole
 * slide, so rows never mix. Text is wrapped and positions are fixed at layout, and each element
 * carries a closure that draws from them, so a change of step or content needs a new layout.
 */
#include "presentations/slides/Lista.h"

#include "presentations/slides/Vistas.h"

#include <QPainter>

#include <algorithm>

namespace Diapositivas {

IconoTavro Lista::Fila::insignia() const
{
    IconoTavro i;
    i.tamano = compacta ? 62 : 76;
    i.tipo = IconoTavro::Tipo::primario;
    if (numerada)
        i.texto = QString::number(indice + 1);
    else
        i.icono = item.icono.value_or(QStringLiteral("checkmark"));
    return i;
}

qreal Lista::Fila::maquetar(Maqueta& m, const QPointF& origen, qreal ancho, const Entrada& entrada, const Entorno& e) const
{
    const Tema& t = e.tema;
    const IconoTavro icono = insignia();
    const qreal x = icono.tamano + 32;
    const qreal anchoTexto = std::max<qreal>(1, ancho - x);
    qreal y = compacta ? 6 : 10;
    const auto titulo =
        TextoMaquetado::crear({item.titulo, {}}, fuenteTema(t.fuente, tamanoTitulo(), QFont::DemiBold), t.tinta, anchoTexto);
    const qreal yTitulo = y;
    y += titulo.tamano.height();
    std::optional<TextoMaquetado> texto;
    qreal yTexto = 0;
    if (item.texto) {
        texto = TextoMaquetado::crear({*item.texto, {}}, fuenteTema(t.fuente, tamanoTexto(), QFont::Normal), t.tinta2,
                                      anchoTexto);
        y += 8;
        yTexto = y;
        y += texto->tamano.height();
    }
    const qreal alto = std::max(y, icono.tamano);
    Elemento el;
    el.caja = QRectF(origen, QSizeF(ancho, alto));
    el.entrada = entrada;
    // Copies what it uses, `e` included, since the row is a temporary that is gone by the time of
    // drawing; naming a member of the row in here would capture a dangling `this`.
    el.pintar = [=](QPainter& p, double) {
        icono.pintar(p, QRectF(origen, QSizeF(icono.tamano, icono.tamano)), e);
        titulo.pintar(p, origen + QPointF(x, yTitulo), 1, 0);
        if (texto)
            texto->pintar(p, origen + QPointF(x, yTexto), 1, 0);
    };
    m.elementos.append(el);
    return alto;
}

Entrada Lista::entrada(qsizetype i) const
{
    const QSizeF desde(-50, 0);
    if (revela(d))
        return Entrada{0, i < paso, desde};
    // Without reveal the rows follow one another: row 0 gets 0.3, row 3 gets 0.3 + 0.36 = 0.66.
    return Entrada{0.3 + 0.12 * double(i), true, desde};
}

Maqueta Lista::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const QList<Item> items = d.items.value_or(QList<Item>());
    const bool chica = compacta(items.size());
    const qreal espacio = chica ? 26 : 40;
    qreal y = area.top() + Encabezado{d, 68}.maquetar(m, area.topLeft(), area.width(), e) + (chica ? 10 : 24);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The gap comes before each row, so the first stands 24 + 40 = 64 under the heading, or 10
        // + 26 = 36 when compact.
        y += espacio;
        y += Fila{items[i], i, d.numerada.value_or(false), chica}.maquetar(m, QPointF(area.left(), y), area.width(), entrada(i), e);
        // A revealed row enters when its click comes.
        if (revela(d))
            m.elementos.last().paso = i + 1;
    }
    return m;
}

} // namespace Diapositivas
