#include "video/editor/ClipVideo.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/editor/EstiloLinea.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

constexpr double radio = 8;
constexpr double radioAsa = 3;
constexpr double ladoIcono = 11;
constexpr double rellenoInsignia = 4;
constexpr double espacioInsignia = 4;
constexpr double anchoConEsquinas = 24;
constexpr double grosorSonido = 1.4;
// Device rows per band: Qt hands a fill of more than about 96 spans to its thread pool.
constexpr int kFilasRecto = 80;

double alturaInsignia()
{
    static const double alto = std::max(ladoIcono, QFontMetricsF(lexend(10, QFont::Bold)).height()) + 2 * rellenoInsignia;
    return alto;
}

// Thumbnails scaled to the tile size once: the same few sizes are drawn at every redraw. The
// cache is keyed by the image itself, so a new thumbnail list never shows a stale tile.
QPixmap escalarMiniatura(const QImage& imagen, int indice, QSizeF tamano, qreal dpr)
{
    struct Entrada {
        qint64 clave;
        QSize tamano;
        QPixmap pixmap;
    };
    static QHash<quint64, Entrada> cache;
    const QSize pixeles = (tamano * dpr).toSize();
    const quint64 clave = (quint64(imagen.cacheKey()) << 20) ^ (quint64(pixeles.width()) << 10) ^ quint64(pixeles.height())
                        ^ (quint64(indice) << 40);
    auto it = cache.find(clave);
    if (it != cache.end() && it->clave == imagen.cacheKey() && it->tamano == pixeles)
        return it->pixmap;
    if (cache.size() > 4000)
        cache.clear();
    QPixmap pixmap = QPixmap::fromImage(imagen.scaled(pixeles, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    cache.insert(clave, {imagen.cacheKey(), pixeles, pixmap});
    return pixmap;
}

// Puts each loudness line on whole device pixels, the same width everywhere. Unaligned, a line
// 1.4 points wide every 2 points rounds to one or to two pixels depending on where its clip
// starts: at two, with no gap left between them, the lines of that clip merge into a solid band.
void alinearLineas(const QPainter& pintor, QList<QRectF>& lineas)
{
    const QTransform& t = pintor.worldTransform();
    const qreal dpr = pintor.device() ? pintor.device()->devicePixelRatioF() : 1;
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || dpr <= 0)
        return;
    const qreal escala = t.m11() * dpr;
    const auto aDispositivo = [&](qreal x) { return (x * t.m11() + t.dx()) * dpr; };
    const auto aLogico = [&](qreal d) { return (d / dpr - t.dx()) / t.m11(); };
    // At least one pixel, and at least one pixel of gap to the next line.
    const qreal paso = std::round(2 * escala);
    const qreal grosor = std::max<qreal>(1, std::min(std::round(grosorSonido * escala), paso - 1));
    for (QRectF& r : lineas) {
        const qreal izquierda = std::round(aDispositivo(r.center().x()) - grosor / 2);
        r.setLeft(aLogico(izquierda));
        r.setRight(aLogico(izquierda + grosor));
    }
}

} // namespace

QRectF ClipVideo::asaInicio() const
{
    return {x, y, EstiloLinea::anchoAsaClip, alto};
}

QRectF ClipVideo::asaFin() const
{
    return {x + ancho - EstiloLinea::anchoAsaClip, y, EstiloLinea::anchoAsaClip, alto};
}

QString ClipVideo::ayuda() const
{
    return QStringLiteral("Tramo ") + formatearMinutosSegundos(p.inicio) + QStringLiteral("–")
         + formatearMinutosSegundos(p.fin) + QStringLiteral(" del original");
}

QString ClipVideo::textoVelocidad(double velocidad)
{
    if (velocidad == 1)
        return {};
    return QString::asprintf("%g", velocidad) + QStringLiteral("×");
}

int ClipVideo::buscarMiniatura(const QList<EdicionVideo::Miniatura>& miniaturas, double t)
{
    if (miniaturas.isEmpty())
        return -1;
    const auto despues = std::upper_bound(miniaturas.begin(), miniaturas.end(), t,
                                          [](double valor, const EdicionVideo::Miniatura& m) { return valor < m.t; });
    return std::max(0, int(despues - miniaturas.begin()) - 1);
}

double ClipVideo::anchoMosaico(QSizeF tamano, double alto)
{
    const double a = tamano.height() > 0 ? tamano.width() / tamano.height() : 16.0 / 9.0;
    return std::max(a * alto, 12.0);
}

double ClipVideo::calcularMitad(double decibelios, bool mudo, double volumen, double m)
{
    const double nivel = std::max(0.0, (decibelios + 60) / 60);
    const double ganancia = mudo ? 0 : std::min(volumen, 1.6);
    return std::max(ganancia * nivel * m * 0.95, 0.5);
}

QList<QRectF> ClipVideo::medirSonido(const QList<float>& niveles, const EdicionVideo::Pieza& p, double w, double h,
                                     double desde, double hasta)
{
    QList<QRectF> lineas;
    if (niveles.isEmpty() || w <= 0)
        return lineas;
    const double m = h / 2;
    const double largo = p.fin - p.inicio;
    const qsizetype ultimo = niveles.size() - 1;
    // Lines stay on the even points of the strip, whichever part is drawn.
    const double primera = std::max(0.0, std::floor(desde / 2) * 2);
    const double ultima = std::min(w, hasta + 2);
    for (double x = primera; x < ultima; x += 2) {
        const double t = x / std::max(1.0, w) * largo + p.inicio;
        const qsizetype i = std::clamp<qsizetype>(qsizetype(std::floor(t * 10)), 0, ultimo);
        const double mitad = calcularMitad(niveles[i], p.mudo, p.volumen, m);
        lineas.append(QRectF(x - grosorSonido / 2, m - mitad, grosorSonido, 2 * mitad));
    }
    return lineas;
}

QPainterPath ClipVideo::trazarSonido(const QList<float>& niveles, const EdicionVideo::Pieza& p, double w, double h,
                                     double desde, double hasta)
{
    QPainterPath camino;
    for (const QRectF& r : medirSonido(niveles, p, w, h, desde, hasta))
        camino.addRect(r);
    return camino;
}

void ClipVideo::pintar(QPainter& pintor, const EdicionVideo& edicion, bool elegido, const QRectF& visible) const
{
    const QRectF caja = rect();
    const bool estrecho = ancho <= anchoConEsquinas;
    pintor.save();
    // Slivers are plain rectangles; antialiased edges would split every fill into many spans.
    if (estrecho)
        pintor.setRenderHint(QPainter::Antialiasing, false);
    // A clip a few points wide shows no corner worth a path clip, and there are hundreds at zoom 1.
    // Zoomed in, only the part in sight is shaped; its far corners stay out of sight.
    const QRectF vista = caja.intersected(visible.adjusted(-2 * radio, -2 * radio, 2 * radio, 2 * radio));
    if (!estrecho) {
        QPainterPath forma;
        forma.addRoundedRect(vista, radio, radio);
        // Only the rows of the corners need the shaped clip, whose spans make every fill a costly
        // one; the rows between are a plain rectangle, painted in bands short enough for Qt to
        // keep each fill on this thread.
        const double bajoEsquinas = alinearFila(pintor, vista.top() + radio);
        const double sobreEsquinas = std::max(bajoEsquinas, alinearFila(pintor, vista.bottom() - radio));
        for (const QRectF& esquinas : {QRectF(vista.left(), vista.top(), vista.width(), bajoEsquinas - vista.top()),
                                       QRectF(vista.left(), sobreEsquinas, vista.width(), vista.bottom() - sobreEsquinas)})
            enBandas(pintor, esquinas, kFilasRecto, [&](const QRectF& banda) {
                // A hard-edged clip: the border drawn over the edge hides its steps.
                pintor.setRenderHint(QPainter::Antialiasing, false);
                pintor.setClipPath(forma, Qt::IntersectClip);
                pintor.setRenderHint(QPainter::Antialiasing, true);
                pintarCuerpo(pintor, edicion, elegido, visible, banda);
            });
        enBandas(pintor, QRectF(vista.left(), bajoEsquinas, vista.width(), sobreEsquinas - bajoEsquinas), kFilasRecto,
                 [&](const QRectF& banda) { pintarCuerpo(pintor, edicion, elegido, visible, banda); });
    } else {
        pintor.setClipRect(caja, Qt::IntersectClip);
        pintarCuerpo(pintor, edicion, elegido, visible, caja);
    }
    pintor.restore();
    pintarBorde(pintor, elegido, vista);
}

void ClipVideo::pintarCuerpo(QPainter& pintor, const EdicionVideo& edicion, bool elegido, const QRectF& visible,
                             const QRectF& banda) const
{
    const auto enBanda = [&](const QRectF& r) { return r.bottom() > banda.top() && r.top() < banda.bottom(); };
    // Filled as two strips: a fill taller than about 96 device lines goes to Qt's thread pool,
    // and hundreds of those cost far more in hand-offs than they save.
    const QColor fondo = azulMarca().actual(suena ? 0.55 : 0.40);
    const QRectF tira(x, y, ancho, altoMiniaturas);
    const QRectF sonido(x, y + altoMiniaturas, ancho, altoSonido);
    // Hard-edged fills: the border hides their edges, and an antialiased edge would triple the
    // spans of every row.
    const auto rellenar = [&](const QRectF& r, const QColor& color) {
        if (!enBanda(r))
            return;
        const bool suave = pintor.testRenderHint(QPainter::Antialiasing);
        pintor.setRenderHint(QPainter::Antialiasing, false);
        pintor.fillRect(r, color);
        pintor.setRenderHint(QPainter::Antialiasing, suave);
    };
    rellenar(tira, fondo);
    rellenar(sonido, fondo);

    // Thumbnails: one image per tile, found by binary search; tiles out of sight are skipped.
    const QList<EdicionVideo::Miniatura>& miniaturas = edicion.miniaturas();
    if (!miniaturas.isEmpty() && ancho > 0 && enBanda(tira)) {
        pintor.save();
        pintor.setClipRect(tira, Qt::IntersectClip);
        pintor.setOpacity(0.15 + 0.85 * p.opacidad);
        const double lado = anchoMosaico(edicion.tamanoVideo(), altoMiniaturas);
        const double largo = p.fin - p.inicio;
        for (double dx = 0; dx < ancho; dx += lado) {
            const QRectF mosaico(x + dx, y, lado, altoMiniaturas);
            if (mosaico.right() < visible.left() || mosaico.left() > visible.right())
                continue;
            const double t = dx / std::max(1.0, ancho) * largo + p.inicio + 0.01;
            const int i = buscarMiniatura(miniaturas, t);
            pintor.drawPixmap(mosaico.topLeft(), escalarMiniatura(miniaturas[i].imagen, i, mosaico.size(),
                                                                  pintor.device()->devicePixelRatioF()));
        }
        pintor.restore();
    }

    // Loudness, all lines in one path.
    rellenar(sonido, verdeExito().actual(0.14));
    // Each line a plain rectangle without antialiasing: one antialiased path would hand its
    // hundreds of spans to Qt's thread pool at every redraw.
    const QList<QRectF> lineas = enBanda(sonido) ? medirSonido(edicion.niveles(), p, ancho, altoSonido,
                                                               visible.left() - x, visible.right() - x)
                                                 : QList<QRectF>();
    if (!lineas.isEmpty()) {
        QList<QRectF> enPixeles = lineas;
        for (QRectF& r : enPixeles)
            r.translate(sonido.topLeft());
        alinearLineas(pintor, enPixeles);
        pintor.save();
        pintor.setRenderHint(QPainter::Antialiasing, false);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(verdeExito().actual(p.mudo ? 0.30 : 0.95));
        pintor.drawRects(enPixeles.constData(), int(enPixeles.size()));
        pintor.restore();
    }

    // The badge: mute, speed, transparency.
    const QString velocidad = textoVelocidad(p.velocidad);
    const bool mudo = p.mudo;
    const bool transparente = p.opacidad < 1;
    if ((mudo || !velocidad.isEmpty() || transparente) && banda.top() < y + 4 + alturaInsignia()) {
        const QFont letra = lexend(10, QFont::Bold);
        const QFontMetricsF medida(letra);
        double contenido = 0;
        int partes = 0;
        const auto sumar = [&](double w) {
            contenido += (partes ? espacioInsignia : 0) + w;
            ++partes;
        };
        if (mudo)
            sumar(ladoIcono);
        if (!velocidad.isEmpty())
            sumar(medida.horizontalAdvance(velocidad));
        if (transparente)
            sumar(ladoIcono);
        const double altoInsignia = alturaInsignia();
        const QRectF insignia(x + 4, y + 4, contenido + 2 * rellenoInsignia, altoInsignia);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor::fromRgbF(0, 0, 0, 0.45));
        pintor.drawRoundedRect(insignia, 5, 5);
        double cx = insignia.left() + rellenoInsignia;
        const double cy = insignia.center().y();
        const QColor blanco(Qt::white);
        if (mudo) {
            pintarIon(pintor, QStringLiteral("volume-mute"), QRectF(cx, cy - ladoIcono / 2, ladoIcono, ladoIcono), blanco);
            cx += ladoIcono + espacioInsignia;
        }
        if (!velocidad.isEmpty()) {
            const double w = medida.horizontalAdvance(velocidad);
            pintor.setFont(letra);
            pintor.setPen(blanco);
            pintor.drawText(QRectF(cx, insignia.top(), w + 1, insignia.height()), Qt::AlignVCenter | Qt::AlignLeft,
                            velocidad);
            cx += w + espacioInsignia;
        }
        if (transparente)
            pintarIon(pintor, QStringLiteral("contrast"), QRectF(cx, cy - ladoIcono / 2, ladoIcono, ladoIcono), blanco);
    }

    // The handles show only on the selected clip; elsewhere they only take the pointer.
    if (elegido) {
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(EstiloLinea::amarillo().actual(0.9));
        for (const QRectF& asa : {asaInicio(), asaFin()})
            pintor.drawRoundedRect(asa.adjusted(0, 2, 0, -2), radioAsa, radioAsa);
    }
}

void ClipVideo::pintarBorde(QPainter& pintor, bool elegido, const QRectF& vista) const
{
    const QRectF caja = rect();
    const bool estrecho = ancho <= anchoConEsquinas;
    pintor.save();
    if (estrecho)
        pintor.setRenderHint(QPainter::Antialiasing, false);
    const double grosor = elegido ? 2.5 : 1;
    const QColor colorBorde = elegido ? EstiloLinea::amarillo().actual() : azulMarca().actual(0.6);
    if (estrecho) {
        // Four bands instead of a stroked outline: the cheap way for hundreds of slivers.
        const double g = std::min(grosor, ancho / 2);
        const double mitad = (alto - 2 * grosor) / 2;
        pintor.fillRect(QRectF(caja.left(), caja.top(), ancho, grosor), colorBorde);
        pintor.fillRect(QRectF(caja.left(), caja.bottom() - grosor, ancho, grosor), colorBorde);
        for (const double arriba : {caja.top() + grosor, caja.top() + grosor + mitad}) {
            pintor.fillRect(QRectF(caja.left(), arriba, g, mitad), colorBorde);
            pintor.fillRect(QRectF(caja.right() - g, arriba, g, mitad), colorBorde);
        }
        pintor.restore();
        return;
    }
    // A stroked outline makes a few spans per row, and Qt hands a path of more than about 96 of
    // them to its thread pool: the straight edges are short fills instead, the sides cut on whole
    // device rows so that no row is blended twice, and the corners four small arcs.
    const double g = grosor;
    const QRectF& b = vista;
    pintor.fillRect(QRectF(b.left() + radio, b.top(), b.width() - 2 * radio, g), colorBorde);
    pintor.fillRect(QRectF(b.left() + radio, b.bottom() - g, b.width() - 2 * radio, g), colorBorde);
    const double lado = b.height() - 2 * radio;
    const int trozos = 4;
    double desde = b.top() + radio;
    for (int i = 1; i <= trozos; ++i) {
        const double hasta = i == trozos ? b.bottom() - radio : alinearFila(pintor, b.top() + radio + lado * i / trozos);
        pintor.fillRect(QRectF(b.left(), desde, g, hasta - desde), colorBorde);
        pintor.fillRect(QRectF(b.right() - g, desde, g, hasta - desde), colorBorde);
        desde = hasta;
    }
    pintor.setBrush(Qt::NoBrush);
    pintor.setPen(QPen(colorBorde, g, Qt::SolidLine, Qt::FlatCap));
    const QRectF dentro = b.adjusted(g / 2, g / 2, -g / 2, -g / 2);
    const double d = 2 * (radio - g / 2);
    pintor.drawArc(QRectF(dentro.left(), dentro.top(), d, d), 90 * 16, 90 * 16);
    pintor.drawArc(QRectF(dentro.right() - d, dentro.top(), d, d), 0, 90 * 16);
    pintor.drawArc(QRectF(dentro.left(), dentro.bottom() - d, d, d), 180 * 16, 90 * 16);
    pintor.drawArc(QRectF(dentro.right() - d, dentro.bottom() - d, d, d), 270 * 16, 90 * 16);
    pintor.restore();
}
