/*
 * Lays out a question slide as a list of elements: the question first, then one cell per option on
 * a grid. Sizes are measured up front and each element gets a paint closure that owns copies of
 * what it draws, so the layout can be drawn long after the call. Whether an option is marked is
 * settled here from the answer and the step, then handed to a still drawing and to a spring that
 * share one drawing routine.
 */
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
// Reached at mark 1; the scale follows the spring without a clamp, so a mark of 1.1 gives 1.044.
constexpr qreal escalaMarcada = 1.04;
// The answer is marked and unmarked on this spring.
constexpr double respuestaMarca = 0.6;
constexpr double amortiguacionMarca = 0.65;

// Alpha is mixed like the other channels. `s` has to lie in 0…1, which the caller ensures by
// clamping the spring's value.
QColor mezclarColor(const QColor& a, const QColor& b, double s)
{
    const auto canal = [s](float x, float y) { return x + (y - x) * float(s); };
    return QColor::fromRgbF(canal(a.redF(), b.redF()), canal(a.greenF(), b.greenF()), canal(a.blueF(), b.blueF()),
                            canal(a.alphaF(), b.alphaF()));
}

} // namespace

// Only an absent `pregunta` gives way to the title; one that is present but empty is used as it
// is.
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

    // Laid out over the full width of the area even when centred, so the text carries its own
    // horizontal offset inside that width.
    const auto titulo = TextoMaquetado::crear(componerTextoResaltado(pregunta, d.resaltar, t.acento),
                                              fuenteTema(t.fuente, sola ? 110 : 76, QFont::DemiBold), t.tinta, area.width(), 0,
                                              sola ? Qt::AlignHCenter : Qt::AlignLeft);
    Elemento el;
    // Alone, the question sits in the vertical middle.
    const QPointF origen(area.left(), sola ? area.center().y() - titulo.tamano.height() / 2 : area.top());
    // The box hugs the text, but drawing starts at the area's left edge, since the centring is
    // already in the layout.
    el.caja = QRectF(sola ? QPointF(area.center().x() - titulo.tamano.width() / 2, origen.y()) : origen, titulo.tamano);
    el.escritura = Escribirse{Escribirse::duracionPara(pregunta), 0.1};
    el.pintar = [titulo, origen](QPainter& p, double progreso) { titulo.pintar(p, origen, progreso, 26); };
    m.elementos.append(el);
    if (sola)
        return m;

    // At least one option exists from here on, so there is no division by zero. Three options
    // share one row; five make rows of 2, 2 and 1.
    const int cols = columnas(n);
    const qreal ancho = std::max<qreal>(10, (area.width() - entreCeldas * (cols - 1)) / cols);
    // 26 is the gap between badge and text and appears again where the text is placed; change both
    // together. A cell 400 wide leaves 400 - 60 - 76 - 26 = 238.
    const qreal anchoTexto = std::max<qreal>(1, ancho - 2 * margenCelda - tamanoLetra - 26);
    qreal y = area.top() + titulo.tamano.height() + espacio;
    for (qsizetype r = 0; r * cols < n; ++r) {
        // Each option's text in both inks: the marked one fades over the other as the answer shows.
        QList<std::pair<TextoMaquetado, TextoMaquetado>> textos;
        qreal altoFila = 0;
        for (qsizetype i = r * cols; i < std::min<qsizetype>(n, r * cols + cols); ++i) {
            const QFont fuente = fuenteTema(t.fuente, 38, QFont::Medium);
            textos.append({TextoMaquetado::crear({opciones[i], {}}, fuente, t.tinta, anchoTexto),
                           TextoMaquetado::crear({opciones[i], {}}, fuente, t.sobreRelleno, anchoTexto)});
            altoFila = std::max(altoFila, std::max(tamanoLetra, textos.last().first.tamano.height()) + 2 * margenCelda);
        }
        // A second pass, because a cell can be placed only once the tallest of its row is known.
        // Texts 100 and 40 high give cells of 160 and 136, and the shorter one sits 12 lower.
        for (qsizetype k = 0; k < textos.size(); ++k) {
            const qsizetype i = r * cols + k;
            const auto& [texto, textoMarcado] = textos[k];
            const qreal alto = std::max(tamanoLetra, texto.tamano.height()) + 2 * margenCelda;
            Elemento celda;
            celda.caja = QRectF(area.left() + qreal(k) * (ancho + entreCeldas), y + (altoFila - alto) / 2, ancho, alto);
            // Staggered by the index over the whole slide, not within the row: the fourth option
            // gets 1.06.
            celda.entrada = Entrada{0.7 + 0.12 * qreal(i), true, QSizeF(0, 44)};
            const IconoTavro icono{std::nullopt, letra(i), tamanoLetra, IconoTavro::Tipo::primario};
            const IconoTavro iconoMarcado{std::nullopt, letra(i), tamanoLetra, IconoTavro::Tipo::inverso};
            // `marca`: 0 unmarked, 1 marked; the answer's spring passes 1 a little.
            const auto dibujar = [=, caja = celda.caja, velo = t.velo, relleno = t.relleno](QPainter& p, double marca) {
                // Colours and opacities use the clamped value; only the scale sees the overshoot.
                const double s = std::clamp(marca, 0.0, 1.0);
                p.save();
                const qreal escala = 1 + (escalaMarcada - 1) * marca;
                // Moving the centre to the origin and back makes the cell grow about its middle
                // instead of drifting.
                p.translate(caja.center());
                p.scale(escala, escala);
                p.translate(-caja.center());
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(mezclarColor(velo, relleno, s));
                p.drawRoundedRect(caja, 30, 30);
                const qreal medio = caja.center().y();
                const QRectF rIcono(caja.left() + margenCelda, medio - tamanoLetra / 2, tamanoLetra, tamanoLetra);
                const QPointF enTexto(caja.left() + margenCelda + tamanoLetra + 26, medio - texto.tamano.height() / 2);
                // The painter may already be partly transparent, so the cross-fade multiplies its
                // opacity instead of replacing it. At s = 0.25 the two inks draw at 0.75 and 0.25
                // of it.
                const qreal opacidad = p.opacity();
                for (const auto& [parte, o] : {std::pair{0, 1 - s}, std::pair{1, s}}) {
                    if (o <= 0)
                        continue;
                    p.setOpacity(opacidad * o);
                    (parte ? iconoMarcado : icono).pintar(p, rIcono, e);
                    (parte ? textoMarcado : texto).pintar(p, enTexto, 1, 0);
                }
                p.restore();
            };
            // Fixed at layout time: a change of step shows only through a new layout.
            const double marca = marcada(i) ? 1 : 0;
            celda.pintar = [dibujar, marca](QPainter& p, double) { dibujar(p, marca); };
            celda.muelle = Muelle{respuestaMarca, amortiguacionMarca, [marca](double) { return marca; },
                                  [dibujar](QPainter& p, double, double v) { dibujar(p, v); }};
            m.elementos.append(celda);
        }
        y += altoFila + entreCeldas;
    }
    return m;
}

} // namespace Diapositivas
