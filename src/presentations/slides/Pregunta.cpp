#include "presentations/slides/Pregunta.h"

#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QPainter>

#include <algorithm>

namespace Diapositivas {

namespace {

constexpr qreal espacio = 60;
constexpr qreal entreCeldas = 30;
constexpr qreal margenCelda = 30;
constexpr qreal tamanoLetra = 76;
constexpr qreal escalaMarcada = 1.04;

} // namespace

QString Pregunta::texto() const
{
    return d.pregunta.value_or(d.titulo.value_or(QString()));
}

Maqueta Pregunta::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const QStringList opciones = d.opciones.value_or(QStringList());
    const qsizetype n = opciones.size();
    const QString pregunta = texto();
    const bool sola = n == 0;

    const auto titulo = TextoMaquetado::crear(componerTextoResaltado(pregunta, d.resaltar, t.acento),
                                              fuenteTema(t.fuente, sola ? 110 : 76, QFont::DemiBold), t.tinta, area.width(), 0,
                                              sola ? Qt::AlignHCenter : Qt::AlignLeft);
    Elemento el;
    // Alone, the question sits in the vertical middle.
    const QPointF origen(area.left(), sola ? area.center().y() - titulo.tamano.height() / 2 : area.top());
    el.caja = QRectF(sola ? QPointF(area.center().x() - titulo.tamano.width() / 2, origen.y()) : origen, titulo.tamano);
    el.escritura = Escribirse{Escribirse::duracionPara(pregunta), 0.1};
    el.pintar = [titulo, origen](QPainter& p, double progreso) { titulo.pintar(p, origen, progreso, 26); };
    m.elementos.append(el);
    if (sola)
        return m;

    const int cols = columnas(n);
    const qreal ancho = std::max<qreal>(10, (area.width() - entreCeldas * (cols - 1)) / cols);
    const qreal anchoTexto = std::max<qreal>(1, ancho - 2 * margenCelda - tamanoLetra - 26);
    qreal y = area.top() + titulo.tamano.height() + espacio;
    for (qsizetype r = 0; r * cols < n; ++r) {
        QList<TextoMaquetado> textos;
        qreal altoFila = 0;
        for (qsizetype i = r * cols; i < std::min<qsizetype>(n, r * cols + cols); ++i) {
            textos.append(TextoMaquetado::crear({opciones[i], {}}, fuenteTema(t.fuente, 38, QFont::Medium),
                                                marcada(i) ? t.sobreRelleno : t.tinta, anchoTexto));
            altoFila = std::max(altoFila, std::max(tamanoLetra, textos.last().tamano.height()) + 2 * margenCelda);
        }
        for (qsizetype k = 0; k < textos.size(); ++k) {
            const qsizetype i = r * cols + k;
            const bool marca = marcada(i);
            const TextoMaquetado& texto = textos[k];
            const qreal alto = std::max(tamanoLetra, texto.tamano.height()) + 2 * margenCelda;
            Elemento celda;
            celda.caja = QRectF(area.left() + qreal(k) * (ancho + entreCeldas), y + (altoFila - alto) / 2, ancho, alto);
            celda.entrada = Entrada{0.7 + 0.12 * qreal(i), true, QSizeF(0, 44)};
            const IconoTavro icono{std::nullopt, letra(i), tamanoLetra, marca ? IconoTavro::Tipo::inverso : IconoTavro::Tipo::primario};
            celda.pintar = [=, caja = celda.caja, fondo = marca ? t.relleno : t.velo](QPainter& p, double) {
                p.save();
                const qreal s = marca ? escalaMarcada : 1;
                p.translate(caja.center());
                p.scale(s, s);
                p.translate(-caja.center());
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(fondo);
                p.drawRoundedRect(caja, 30, 30);
                const qreal medio = caja.center().y();
                icono.pintar(p, QRectF(caja.left() + margenCelda, medio - tamanoLetra / 2, tamanoLetra, tamanoLetra), e);
                texto.pintar(p, QPointF(caja.left() + margenCelda + tamanoLetra + 26, medio - texto.tamano.height() / 2), 1, 0);
                p.restore();
            };
            m.elementos.append(celda);
        }
        y += altoFila + entreCeldas;
    }
    return m;
}

} // namespace Diapositivas
