/*
 * Lays out a chart slide: heading and note in a left column, and the points, given in the show or
 * read from a CSV file, as bars or a curve on the right. Layout appends elements whose painters
 * run later with the elapsed seconds, so geometry, fonts and labels are settled once and each
 * frame only evaluates counts, springs and the drawn share of the line. The moment the line
 * reaches a point also starts that point's pop. Points and label layouts are kept between calls,
 * the points for as long as their file's version stays the same.
 */
#include "presentations/slides/Grafica.h"

#include "design/Animacion.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Diapositivas {

namespace {

// Bars: the room under the values and over the labels, and their springs.
constexpr qreal sobreBarras = 140;
constexpr qreal entreBarraYTextos = 16;
constexpr qreal altoEtiquetas = 70;
constexpr qreal radioBarra = 16;
constexpr qreal barraMinima = 10;
constexpr double duracionCuenta = 1.3;
constexpr double respuestaBarra = 1.1;
constexpr double amortiguacionBarra = 0.8;
// The spring above rests (within a thousandth) well inside this time.
constexpr double asientoBarra = 2.0;

// The line chart: margins, the pop of its dots and how the line draws itself.
constexpr qreal margenCurva = 30;
constexpr qreal libreArriba = 60;
constexpr qreal libreAbajo = 90;
constexpr double esperaTrazo = 0.4;
constexpr double duracionTrazo = 1.8;
constexpr double respuestaPunto = 0.4;
constexpr double amortiguacionPunto = 0.6;
constexpr double asientoPunto = 1.0;
// Straight pieces per stretch between two points: 10 points give 9 × 48 + 1 = 433 samples.
constexpr int muestrasPorTramo = 48;

QFont fuenteCifra(const Tema& t, qreal tamano)
{
    QFont f = fuenteTema(t.fuenteNumeros, tamano, QFont::ExtraBold);
    // The tightening follows the size, so a figure shrunk to fit its column keeps its proportions:
    // −2.24 at size 28, −1.12 at 14.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * tamano);
    return f;
}

// A label with emoji costs the font engine a fresh decode of each emoji's picture at every
// layout (it keeps no copy of colour glyphs): a chart of 200 such labels took a visible pause at
// every click on its slide and every presenter key. Each label is laid out once per text, font,
// colour and width, and later layouts of the slide (another click, the presenter, a thumbnail of
// the same size) reuse it. Layouts are read-only once made; slides are laid out on one thread.
TextoMaquetado etiquetaMaquetada(const QString& texto, const QFont& fuente, const QColor& color, qreal ancho,
                                 Qt::Alignment alineacion)
{
    thread_local QHash<QString, TextoMaquetado> hechas;
    // The key must hold everything that changes the layout. The separator keeps neighbouring
    // fields from running together, and 17 digits tell apart any two different widths.
    const QString clave = texto + QChar(0x1f) + fuente.key() + QChar(0x1f) + QString::number(color.rgba()) + QChar(0x1f)
                          + QString::number(ancho, 'g', 17) + QChar(0x1f) + QString::number(int(alineacion));
    if (const auto it = hechas.constFind(clave); it != hechas.constEnd())
        return *it;
    // A full table is emptied whole rather than entry by entry. Callers hold their own copy of the
    // result, so emptying it leaves their layouts usable.
    if (hechas.size() >= 2048)
        hechas.clear();
    return *hechas.insert(clave, TextoMaquetado::crear({texto, {}}, fuente, color, ancho, 0, alineacion));
}

double resorte(double t, double respuesta, double amortiguacion, double asiento)
{
    // From `asiento` on the value is exactly 1, so the last frame drawn shows the final shape and
    // not a spring's leftover.
    return t >= asiento ? 1.0 : avanceResorte(t, respuesta, amortiguacion);
}

// What tells one state of a file from another. A size of −1 stands for a file that does not exist.
struct Version {
    QDateTime fecha;
    qint64 tamano = -1;
    friend bool operator==(const Version&, const Version&) = default;
};

Version firmaDe(const QString& ruta)
{
    const QFileInfo f(ruta);
    if (!f.exists())
        return {};
    return {f.lastModified(), f.size()};
}

// The points of each CSV file read, with the version of the file they came from. Main thread only.
struct PuntosGuardados {
    Version firma;
    QList<Punto> puntos;
};
QHash<QString, PuntosGuardados>& guardados()
{
    static QHash<QString, PuntosGuardados> h;
    return h;
}

} // namespace

// ---- points ----

QList<Punto> Grafica::puntosDe(const std::optional<Datos>& datos, const Paquete* paquete)
{
    // Without a package or data there are no points, and both charts accept an empty list.
    if (!paquete || !datos)
        return {};
    const auto* archivo = std::get_if<QString>(&*datos);
    // Points written in the show itself are read directly; only a file's points go through the
    // table.
    if (!archivo)
        return paquete->leerPuntos(datos);
    const QString ruta = paquete->resolverRuta(*archivo);
    // Taken before the file is read: if it changes meanwhile, the points are stored under the
    // older version and the next call reads them again.
    const Version firma = firmaDe(ruta);
    auto& h = guardados();
    // Two missing files compare equal, so the size check is what keeps an absent file from being
    // answered out of the table.
    if (auto it = h.constFind(ruta); it != h.constEnd() && it->firma == firma && firma.tamano >= 0)
        return it->puntos;
    QList<Punto> puntos = paquete->leerPuntos(datos);
    if (h.size() > 64)
        h.clear();
    h.insert(ruta, {firma, puntos});
    return puntos;
}

double Grafica::maximo(const QList<Punto>& puntos)
{
    if (puntos.isEmpty())
        return 1;
    double m = puntos.first().valor;
    for (const Punto& p : puntos)
        m = std::max(m, p.valor);
    // Both charts divide by this, so it has to stay above zero: the values −3 and 0 give 0.0001,
    // not 0.
    return std::max(m, 0.0001);
}

bool Grafica::esCurva() const
{
    return d.forma == QStringLiteral("linea") || d.forma == QString::fromUtf8("línea");
}

// ---- bars ----

QList<bool> Grafica::Barras::destacadas() const
{
    QList<bool> r;
    bool alguna = false;
    for (const Punto& p : puntos) {
        r.append(p.destacado.value_or(false));
        alguna = alguna || r.last();
    }
    // An explicit false counts the same as no mark, so a chart with only those also highlights its
    // last bar.
    if (!alguna && !r.isEmpty())
        r.last() = true;
    return r;
}

qreal Grafica::Barras::alto(double valor, qreal h, double m)
{
    // The largest positive value takes the full `h`. With h = 700 and m = 50, a value of 20 gives
    // 280 and a value of 0 gives the minimum of 10.
    return std::max(valor * h / m, barraMinima);
}

Cuenta Grafica::Barras::cuenta(qsizetype i) const
{
    const Punto& p = puntos.at(i);
    Cuenta k;
    k.valor = p.valor;
    // Unless the slide sets the decimals, whole values show none and the rest show one: 12 stays
    // 12, while 12.34 is given a single decimal.
    k.decimales = d.decimales ? std::clamp<qint64>(*d.decimales, 0, 15) : (std::floor(p.valor) == p.valor ? 0 : 1);
    k.prefijo = d.prefijo.value_or(QString());
    k.sufijo = d.unidad.value_or(QString());
    // The same delay as the bar's spring in `maquetar`; change both together, or number and bar no
    // longer start at once. The third bar starts at 0.59 s.
    k.retraso = 0.35 + 0.12 * double(i);
    k.duracion = duracionCuenta;
    return k;
}

void Grafica::Barras::maquetar(Maqueta& m, const QRectF& area, const Entorno& e) const
{
    const Tema& t = e.tema;
    const qsizetype n = puntos.size();
    if (n == 0)
        return;
    const double tope = maximo(puntos);
    // The base of the bars stands 86 above the bottom of the area, so the tallest one ends 54
    // below its top: 16 for the gap and 38 for the number.
    const qreal h = area.height() - sobreBarras;
    const qreal sp = espacio(n);
    const qreal lado = tamanoTexto(n);
    // Five bars in an area 1000 wide leave (1000 − 4 × 30) / 5 = 176 for each. The number and the
    // label are held to this same width.
    const qreal ancho = std::max<qreal>(1, (area.width() - sp * qreal(n - 1)) / qreal(n));
    const QList<bool> marcadas = destacadas();
    const QFont cifra = fuenteCifra(t, lado);
    const qreal altoCifra = QFontMetricsF(cifra).height();
    const qreal pie = area.bottom() - altoEtiquetas - entreBarraYTextos;

    for (qsizetype i = 0; i < n; ++i) {
        const bool marcada = marcadas[i];
        const Cuenta k = cuenta(i);
        const qreal x = area.left() + qreal(i) * (ancho + sp);
        const qreal barra = alto(puntos[i].valor, h, tope);
        const QRectF rBarra(x, pie - barra, ancho, barra);
        const QRectF rCifra(x, rBarra.top() - entreBarraYTextos - altoCifra, ancho, altoCifra);
        const QRectF rEtiqueta(x, pie + entreBarraYTextos, ancho, altoEtiquetas);

        // The value's line shrinks (down to 0.4) to fit its column, measured at the final number.
        const qreal natural = QFontMetricsF(cifra).horizontalAdvance(k.numero(0, true).texto());
        // Shrinks in proportion to the excess: at size 28, a number 200 wide in a column of 100
        // drops to 14, and from 250 on it stays at 11.2. Measuring the final number gives one size
        // for the whole count, so the text does not change size while it runs.
        const QFont fuente = natural > ancho ? fuenteCifra(t, std::max(0.4 * lado, lado * ancho / natural)) : cifra;
        const auto etiqueta = etiquetaMaquetada(puntos[i].etiqueta, fuenteTema(t.fuente, lado, marcada ? QFont::Bold : QFont::Medium),
                                                marcada ? t.tinta : t.tinta2, ancho, Qt::AlignHCenter);
        // At most two lines.
        qreal altoDos = etiqueta.tamano.height();
        if (etiqueta.capa->lineCount() > 2)
            altoDos = etiqueta.capa->lineAt(2).y();

        const double retraso = 0.35 + 0.12 * double(i);
        Elemento el;
        el.caja = QRectF(rCifra.topLeft(), QPointF(x + ancho, area.bottom()));
        el.entrada = Entrada{0.15 + 0.12 * double(i), true, QSizeF(0, 20)};
        el.reloj = true;
        // The clock has to run until the slower of the two rests, the count or the bar's spring;
        // stopping earlier would freeze the bar short of its height.
        el.hasta = std::max(k.fin(), retraso + asientoBarra);
        // Shared by the two painters set below, so a plain frame and one with edited values draw
        // alike. It captures copies, since it runs after this method has returned.
        const auto dibujar = [=, estatico = e.estatico, color = marcada ? t.acento : t.tinta2,
                              relleno = marcada ? t.relleno : t.veloFuerte](QPainter& p, double tiempo,
                                                                            const QList<Cuenta::Cambio>& cambios) {
            p.save();
            p.setFont(fuente);
            p.setPen(color);
            p.drawText(rCifra, Qt::AlignCenter | Qt::TextSingleLine, k.numero(tiempo, estatico, cambios).texto());
            // The bar grows from its bottom edge.
            const double s = estatico ? 1.0 : std::max(0.001, resorte(tiempo - retraso, respuestaBarra, amortiguacionBarra, asientoBarra));
            p.setRenderHint(QPainter::Antialiasing);
            // With the origin on the bar's bottom left corner, the vertical scale leaves the base
            // in place and moves only the top. The floor of 0.001 keeps the transform invertible
            // before the spring starts.
            p.translate(rBarra.left(), rBarra.bottom());
            p.scale(1, s);
            p.setPen(Qt::NoPen);
            p.setBrush(relleno);
            p.drawRoundedRect(QRectF(0, -rBarra.height(), rBarra.width(), rBarra.height()), radioBarra, radioBarra);
            p.restore();
            p.save();
            // The label is drawn after the restore, so the bar's scale does not squash it.
            // Intersecting keeps any clip the painter already had.
            p.setClipRect(QRectF(rEtiqueta.topLeft(), QSizeF(rEtiqueta.width(), altoDos + 1)), Qt::IntersectClip);
            etiqueta.pintar(p, rEtiqueta.topLeft(), 1, 0);
            p.restore();
        };
        el.pintar = [dibujar](QPainter& p, double tiempo) { dibujar(p, tiempo, {}); };
        // An edited value counts on from the one shown, as the figures do.
        el.cuenta = k;
        el.pintarCuenta = [dibujar](QPainter& p, double tiempo, const QList<Cuenta::Cambio>& c) { dibujar(p, tiempo, c); };
        m.elementos.append(el);
    }
}

// ---- the curve's path ----

QPainterPath Grafica::Trazo::camino() const
{
    QPainterPath c;
    if (puntos.isEmpty())
        return c;
    c.moveTo(puntos.first());
    for (qsizetype i = 1; i < puntos.size(); ++i) {
        const QPointF a = puntos[i - 1], b = puntos[i];
        const qreal medio = (b.x() - a.x()) / 2;
        // Both control points sit halfway across, each at the height of its own end: from (0, 0)
        // to (100, 50) they are (50, 0) and (50, 50).
        c.cubicTo(QPointF(a.x() + medio, a.y()), QPointF(b.x() - medio, b.y()), b);
    }
    return c;
}

// Evaluates the same cubics as `camino`, so a change to the control points must be made in both.
// The two lists run in parallel: `largos[j]` is the length travelled up to `puntos[j]`, starting
// at 0.
Grafica::Trazo::Muestras Grafica::Trazo::muestrear() const
{
    Muestras m;
    if (puntos.isEmpty())
        return m;
    m.puntos.append(puntos.first());
    m.largos.append(0);
    for (qsizetype i = 1; i < puntos.size(); ++i) {
        const QPointF a = puntos[i - 1], b = puntos[i];
        const qreal medio = (b.x() - a.x()) / 2;
        const QPointF c1(a.x() + medio, a.y()), c2(b.x() - medio, b.y());
        for (int j = 1; j <= muestrasPorTramo; ++j) {
            const qreal s = qreal(j) / muestrasPorTramo, r = 1 - s;
            const QPointF q = r * r * r * a + 3 * r * r * s * c1 + 3 * r * s * s * c2 + s * s * s * b;
            const QPointF d = q - m.puntos.last();
            m.largos.append(m.largos.last() + std::hypot(d.x(), d.y()));
            m.puntos.append(q);
        }
    }
    return m;
}

// Goes along the samples up to the wanted length and cuts the piece where it falls. With lengths
// 0, 10 and 20, a fraction of 0.75 asks for 15 and ends halfway along the second piece. Zero or
// less gives an empty path, and more than 1 gives the whole curve.
QPainterPath Grafica::Trazo::recortar(const Muestras& m, double fraccion)
{
    QPainterPath c;
    if (m.puntos.isEmpty() || fraccion <= 0)
        return c;
    c.moveTo(m.puntos.first());
    const qreal objetivo = std::min(1.0, fraccion) * m.largos.last();
    for (qsizetype j = 1; j < m.puntos.size(); ++j) {
        if (m.largos[j] <= objetivo) {
            c.lineTo(m.puntos[j]);
            continue;
        }
        const qreal tramo = m.largos[j] - m.largos[j - 1];
        // Samples that coincide make a piece of no length, which must not be divided by.
        const qreal s = tramo > 0 ? (objetivo - m.largos[j - 1]) / tramo : 0;
        c.lineTo(m.puntos[j - 1] + (m.puntos[j] - m.puntos[j - 1]) * s);
        break;
    }
    return c;
}

QPainterPath Grafica::Trazo::recortar(double fraccion) const
{
    // Samples the curve anew at each call; the chart's painter uses the other overload with
    // samples made once.
    return recortar(muestrear(), fraccion);
}

// ---- the line chart ----

QList<QPointF> Grafica::Curva::posiciones(qreal ancho, qreal alto) const
{
    const double tope = maximo(puntos);
    const qreal dibujo = alto - libreAbajo;
    const qreal k = qreal(pasos());
    QList<QPointF> r;
    // The largest value lands at 60 and zero lands 90 above the bottom: in a height of 900 they
    // are at 60 and 810, and half the maximum is at 435. A single point stands at the left edge,
    // since `pasos` is then 1.
    for (qsizetype i = 0; i < puntos.size(); ++i)
        r.append(QPointF(qreal(i) * ancho / k, (1 - puntos[i].valor / tope) * (dibujo - libreArriba) + libreArriba));
    return r;
}

QString Grafica::Curva::texto(qsizetype i) const
{
    // Unlike a bar's count, which gives a fractional value one decimal by itself, this shows
    // decimals only if the slide asks for them.
    return d.prefijo.value_or(QString()) + formatearNumero(puntos.at(i).valor, std::clamp<qint64>(d.decimales.value_or(0), 0, 15))
           + d.unidad.value_or(QString());
}

double Grafica::Curva::fraccion(double tiempo, bool estatico)
{
    if (estatico)
        return 1;
    // The line waits 0.4 s, draws for 1.8 s and is complete at 2.2 s; halfway through, at 1.3 s,
    // the easing is evaluated at 0.5.
    const double s = (tiempo - esperaTrazo) / duracionTrazo;
    if (s <= 0)
        return 0;
    return s >= 1 ? 1 : CurvaTiempo::entradaSalida().evaluar(s);
}

double Grafica::Curva::llegada(qsizetype i) const
{
    // The first time the drawn fraction reaches the point (the fraction only grows).
    double a = 0, b = esperaTrazo + duracionTrazo;
    // The first point counts as reached at fraction 0, so it pops at once instead of waiting for
    // the line to start.
    if (alcanzado(i, fraccion(a, false)))
        return 0;
    // Bisection: `a` stays at a time before the point is reached and `b` at one when it has been.
    // Forty halvings of 2.2 s leave an error far below a frame.
    for (int j = 0; j < 40; ++j) {
        const double c = (a + b) / 2;
        (alcanzado(i, fraccion(c, false)) ? b : a) = c;
    }
    return b;
}

void Grafica::Curva::maquetar(Maqueta& m, const QRectF& area, const Entorno& e) const
{
    const Tema& t = e.tema;
    const QRectF a = area.adjusted(margenCurva, 0, -margenCurva, 0);
    QList<QPointF> pos = posiciones(a.width(), a.height());
    // Positions come relative to the area; painters work in slide coordinates.
    for (QPointF& q : pos)
        q += a.topLeft();
    // Sampled once per layout and shared with the painter, so a frame only has to cut the curve to
    // length.
    const auto muestras = std::make_shared<const Trazo::Muestras>(Trazo{pos}.muestrear());

    Elemento linea;
    linea.caja = a;
    linea.reloj = true;
    linea.hasta = esperaTrazo + duracionTrazo;
    linea.pintar = [muestras, estatico = e.estatico, color = t.acento](QPainter& p, double tiempo) {
        const QPainterPath c = Trazo::recortar(*muestras, fraccion(tiempo, estatico));
        // A lone starting point has nothing to stroke, as with a chart of one point or before the
        // wait is over.
        if (c.elementCount() < 2)
            return;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QPen pluma(color, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pluma.setMiterLimit(10);
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        p.drawPath(c);
        p.restore();
    };
    m.elementos.append(linea);

    QFont cifra = fuenteTema(t.fuenteNumeros, 24, QFont::ExtraBold);
    // The same proportion as `fuenteCifra`: −0.08 × 24.
    cifra.setLetterSpacing(QFont::AbsoluteSpacing, -1.92);
    const QFont letra = fuenteTema(t.fuente, 24, QFont::Medium);
    const QFontMetricsF mc(cifra), ml(letra);
    for (qsizetype i = 0; i < pos.size(); ++i) {
        const QPointF q = pos[i];
        const QString valor = texto(i);
        const QString etiqueta = puntos[i].etiqueta;
        const qreal anchoValor = mc.horizontalAdvance(valor) + 4;
        const QRectF rValor(q.x() - anchoValor / 2, q.y() - 46 - mc.height() / 2, anchoValor, mc.height());
        // Laid out once here, not at every frame: one line, centred on the point and on its row.
        const TextoMaquetado rotulo = etiquetaMaquetada(etiqueta, letra, t.tinta2, 1e6, Qt::AlignLeft);
        const qreal anchoEtiqueta = rotulo.tamano.width() + 4;
        const QRectF rEtiqueta(q.x() - anchoEtiqueta / 2, a.bottom() - 24 - ml.height() / 2, anchoEtiqueta, ml.height());
        const QPointF origenEtiqueta(q.x() - rotulo.tamano.width() / 2, rEtiqueta.center().y() - rotulo.tamano.height() / 2);
        const double llega = llegada(i);

        Elemento el;
        el.caja = rValor.united(QRectF(q - QPointF(15, 15), QSizeF(30, 30))).united(rEtiqueta);
        el.reloj = true;
        // The pop begins when the line arrives, so later points keep the clock running longer.
        el.hasta = llega + asientoPunto;
        el.pintar = [=, estatico = e.estatico, fondo = t.fondo, acento = t.acento, tinta = t.tinta,
                     tinta2 = t.tinta2](QPainter& p, double tiempo) {
            p.save();
            // Outside the spring, so the labels stand from the first frame while values and dots
            // wait for the line.
            rotulo.pintar(p, origenEtiqueta, 1, 0);
            const double s = estatico ? 1.0 : resorte(tiempo - llega, respuestaPunto, amortiguacionPunto, asientoPunto);
            if (s > 0) {
                // Opacity cannot go past 1, but the spring may; the dot's scale below uses the
                // unclamped value and so can swell before it settles.
                p.setOpacity(p.opacity() * std::clamp(s, 0.0, 1.0));
                p.setFont(cifra);
                p.setPen(tinta);
                p.drawText(rValor, Qt::AlignCenter | Qt::TextSingleLine, valor);
                p.setOpacity(1);
                // Grows from a hundredth of its size: s = 0.5 gives 0.505.
                const qreal k = 0.01 + 0.99 * s;
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(q);
                p.scale(k, k);
                p.setPen(Qt::NoPen);
                p.setBrush(fondo);
                p.drawEllipse(QPointF(0, 0), 15, 15);
                p.setPen(QPen(acento, 7));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QPointF(0, 0), 13, 13);
            }
            p.restore();
        };
        m.elementos.append(el);
    }
}

// ---- the slide ----

Maqueta Grafica::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    Encabezado{d, 60}.maquetar(m, area.topLeft(), anchoColumna, e);
    // The slide's text takes the place of the note only when there is no note.
    if (const auto nota = d.nota ? d.nota : d.texto) {
        const auto texto = TextoMaquetado::crear(componerTextoResaltado(*nota, d.resaltar, t.acento),
                                                 fuenteTema(t.fuente, 32, QFont::Normal), t.tinta2, anchoColumna);
        Elemento el;
        // Anchored at the bottom, so a longer note grows upwards towards the heading.
        const QPointF origen(area.left(), area.bottom() - texto.tamano.height());
        el.caja = QRectF(origen, texto.tamano);
        el.entrada = Entrada{1.2, true, QSizeF(0, 44)};
        el.pintar = [texto, origen](QPainter& p, double) { texto.pintar(p, origen, 1, 0); };
        m.elementos.append(el);
    }

    const QList<Punto> puntos = puntosDe(d.datos, e.paquete);
    // What the left column and the gap leave: the chart starts 520 + 70 = 590 from the left
    // margin.
    const QRectF grafica(area.left() + anchoColumna + entreColumnas, area.top(), area.width() - anchoColumna - entreColumnas,
                         area.height());
    if (esCurva())
        Curva{d, puntos}.maquetar(m, grafica, e);
    else
        Barras{d, puntos}.maquetar(m, grafica, e);

    // A chart of a CSV file is laid out again once the file changes.
    if (e.paquete && d.datos && std::holds_alternative<QString>(*d.datos)) {
        const QString ruta = e.paquete->resolverRuta(std::get<QString>(*d.datos));
        // The version seen at layout is kept by value and compared with the file's current one at
        // each check, so a file that appears or disappears also counts as a change.
        m.caducada = [ruta, firma = firmaDe(ruta)] { return firmaDe(ruta) != firma; };
    }
    return m;
}

} // namespace Diapositivas
