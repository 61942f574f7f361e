/*
 * Lays out and paints the results of a language-model run as a column of measure rows with a
 * divider and a footer below. The panel owns the rows and the footer as child widgets and rebuilds
 * them all whenever the results change. On each resize it derives one value size from its height,
 * hands it to every row, asks each for its height at the current width and stacks them. Rows and
 * footer compute that height with the same fonts, gaps and line limits they paint with, so a
 * change to one side must be made to the other.
 */
#include "training/runs/MedidasLenguaje.h"

#include "design/Dibujo.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "training/runs/Parrafo.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kEntreMedidas = 18;
constexpr qreal kBajoNombre = 6;
constexpr qreal kTrasValor = 10;
constexpr qreal kTrasAntes = 4;
constexpr qreal kEntreLineasPie = 4;
constexpr qreal kGrosorDivisor = 1;
// A change must exceed these to count as better or worse. The second is half of 0.001, the finest
// step a plain number is printed with.
constexpr qreal kUmbralPorcentaje = 0.005;
constexpr qreal kUmbralNumero = 0.0005;
constexpr qreal kGrandeMin = 24;
constexpr qreal kGrandeMax = 40;
constexpr qreal kAnchoSugerido = 360;

const QString kRaya = QStringLiteral("\u2014");
const QString kVacio = QStringLiteral("Sin medidas todavía");

QFont fuenteNombre() { return lexend(13, QFont::Medium); }
QFont fuenteChica() { return lexend(13); }
// The letter spacing tightens in proportion to the size: -1.92 at 24 and -3.2 at 40.
QFont fuenteGrande(qreal grande) { return conTracking(lexendZetta(grande, QFont::Bold), -0.08 * grande); }
QFont fuenteModelo() { return lexend(13, QFont::DemiBold); }
QFont fuenteDatos() { return lexend(12); }
QFont fuenteVacio() { return lexend(15); }

// The decimal text without the zeros after the last significant fraction digit.
QString sinCerosFinales(const QString& texto, const QLocale& l)
{
    // Turns `2.50` into `2.5` and `3.00` into `3`. Text without a decimal point returns untouched,
    // so the zeros of `100` survive.
    const QString punto = l.decimalPoint();
    const qsizetype i = texto.lastIndexOf(punto);
    if (i < 0)
        return texto;
    const QString cero = l.zeroDigit();
    QString r = texto;
    // The length bound stops the loop at the decimal point, so `10.00` loses its fraction zeros
    // but not the zero of the ten.
    while (r.size() > i + punto.size() && r.endsWith(cero))
        r.chop(cero.size());
    if (r.size() == i + punto.size())
        r.chop(punto.size());
    return r;
}

} // namespace

QString formatearValorMedida(std::optional<double> valor, bool porcentaje)
{
    if (!valor)
        return kRaya;
    if (porcentaje)
        return formatearPorcentaje(valor, 0);
    const double v = *valor;
    // The digits are chosen before rounding and trimmed afterwards: 0.1234 gives `0.123`, 12.5
    // goes through `12.50` to `12.5`, and 250 through `250.0` to `250`.
    int decimales = 1;
    if (v < 1)
        decimales = 3;
    else if (v < 100)
        decimales = 2;
    const QLocale l;
    // Infinity and NaN have no fraction digits to trim, so they leave before that step.
    if (!std::isfinite(v))
        return l.toString(v);
    return sinCerosFinales(l.toString(v, 'f', decimales), l);
}

// ---- MedidaLenguaje ----

MedidaLenguaje::MedidaLenguaje(const ResultadosLenguaje::Medida& m, qreal grande, QWidget* padre)
    : QWidget(padre)
    , m_(m)
    , grande_(grande)
{
    // The height is fixed because the panel sets it from `altoPara`; only the width stretches.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repintarConTema(this);
}

MedidaLenguaje::Veredicto MedidaLenguaje::veredicto(const ResultadosLenguaje::Medida& m)
{
    if (!m.antes || !m.despues)
        return Veredicto::igual;
    const double umbral = m.porcentaje ? kUmbralPorcentaje : kUmbralNumero;
    // Written as a negated comparison so that a NaN difference also counts as equal. A percentage
    // going from 0.800 to 0.804 differs by 0.004 and stays equal too.
    if (!(std::abs(*m.despues - *m.antes) > umbral))
        return Veredicto::igual;
    // For a measure where lower is better, 2.1 falling to 1.8 makes both sides false, and so
    // equal, which reads as better.
    const bool sube = *m.despues > *m.antes;
    return sube == m.mayorEsMejor ? Veredicto::mejor : Veredicto::peor;
}

const ColorDinamico& MedidaLenguaje::colorValor(Veredicto v)
{
    switch (v) {
    case Veredicto::mejor:
        return azulMarca();
    case Veredicto::peor:
        return rojoFalla();
    case Veredicto::igual:
        break;
    }
    return tintaPrincipal();
}

void MedidaLenguaje::setGrande(qreal grande)
{
    // The panel calls this for every row on each layout, so an unchanged size must not trigger
    // another layout request and repaint.
    if (grande == grande_)
        return;
    grande_ = grande;
    updateGeometry();
    update();
}

// The large value and the small text share one baseline, so the row needs the larger ascent plus
// the larger descent, which may come from different fonts.
qreal MedidaLenguaje::altoPara(qreal ancho) const
{
    const qreal nombre = Parrafo::componer(m_.nombre, fuenteNombre(), ancho, 2).alto;
    const QFontMetricsF g(fuenteGrande(grande_));
    const QFontMetricsF c(fuenteChica());
    return nombre + kBajoNombre + std::max(g.ascent(), c.ascent()) + std::max(g.descent(), c.descent());
}

QSize MedidaLenguaje::sizeHint() const
{
    return QSize(qRound(kAnchoSugerido), qCeil(altoPara(kAnchoSugerido)));
}

void MedidaLenguaje::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Parrafo nombre = Parrafo::componer(m_.nombre, fuenteNombre(), width(), 2);
    nombre.pintar(p, QPointF(0, 0), tintaSecundaria().actual());

    const QFont fg = fuenteGrande(grande_);
    const QFont fc = fuenteChica();
    const QFontMetricsF mg(fg);
    const QFontMetricsF mc(fc);
    const qreal base = nombre.alto + kBajoNombre + std::max(mg.ascent(), mc.ascent());
    const QString despues = formatearValorMedida(m_.despues, m_.porcentaje);
    dibujarTexto(p, QPointF(0, base), despues, fg, colorValor(veredicto(m_)).actual());
    // Without a base value the row ends at the large figure; a missing trained value is still
    // drawn, as a dash.
    if (!m_.antes)
        return;
    // The caption starts after the large text's measured width, so it moves along as the value
    // grows longer.
    qreal x = mg.horizontalAdvance(despues) + kTrasValor;
    const QString palabra = QStringLiteral("antes");
    dibujarTexto(p, QPointF(x, base), palabra, fc, tintaTerciaria().actual());
    x += mc.horizontalAdvance(palabra) + kTrasAntes;
    dibujarTexto(p, QPointF(x, base), formatearValorMedida(m_.antes, m_.porcentaje), fc, tintaSecundaria().actual());
}

// ---- PieLenguaje ----

PieLenguaje::PieLenguaje(const ResultadosLenguaje& r, QWidget* padre)
    : QWidget(padre)
    , r_(r)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repintarConTema(this);
}

std::optional<QString> PieLenguaje::lineaModelo(const ResultadosLenguaje& r)
{
    if (!r.modeloBase)
        return std::nullopt;
    return QStringLiteral("A partir de ") + *r.modeloBase;
}

std::optional<QString> PieLenguaje::lineaDatos(const ResultadosLenguaje& r)
{
    if (r.datos.isEmpty())
        return std::nullopt;
    const QLocale l;
    QStringList piezas;
    // Pieces keep the order in which the data entries are stored, and counts use the locale's
    // digit grouping.
    for (const auto& [clave, n] : r.datos) {
        // "Tavro" is a name and keeps its capital inside the sentence.
        const QString rotulo = clave == u"tavro" ? rotularClave(clave) : rotularClave(clave).toLower();
        piezas << l.toString(n) + QStringLiteral(" de ") + rotulo;
    }
    return piezas.join(QStringLiteral(" · "));
}

qreal PieLenguaje::altoPara(qreal ancho) const
{
    qreal alto = 0;
    int lineas = 0;
    if (const auto modelo = lineaModelo(r_)) {
        alto += Parrafo::componer(*modelo, fuenteModelo(), ancho, 1).alto;
        ++lineas;
    }
    if (const auto datos = lineaDatos(r_)) {
        alto += Parrafo::componer(*datos, fuenteDatos(), ancho, 2).alto;
        ++lineas;
    }
    // The gap counts only when both lines exist, so a footer with a single line gets no spare
    // space.
    return alto + (lineas > 1 ? kEntreLineasPie : 0);
}

QSize PieLenguaje::sizeHint() const
{
    return QSize(qRound(kAnchoSugerido), qCeil(altoPara(kAnchoSugerido)));
}

void PieLenguaje::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    qreal y = 0;
    if (const auto modelo = lineaModelo(r_)) {
        const Parrafo linea = Parrafo::componer(*modelo, fuenteModelo(), width(), 1);
        linea.pintar(p, QPointF(0, y), tintaPrincipal().actual());
        y += linea.alto + kEntreLineasPie;
    }
    if (const auto datos = lineaDatos(r_))
        Parrafo::componer(*datos, fuenteDatos(), width(), 2).pintar(p, QPointF(0, y), tintaSecundaria().actual());
}

// ---- MedidasLenguaje ----

MedidasLenguaje::MedidasLenguaje(const std::optional<ResultadosLenguaje>& r, QWidget* padre)
    : QWidget(padre)
    , r_(r)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
    reconstruir();
}

qreal MedidasLenguaje::calcularGrande(qreal alto, int n)
{
    // At height 600 with 4 measures this is 480 / 4 × 0.32 = 38.4; at height 300 it would be 14.4
    // and is raised to 24. Taking at least 1 avoids dividing by zero when there are no measures.
    return std::clamp((alto - 120) / std::max(1, n) * 0.32, kGrandeMin, kGrandeMax);
}

void MedidasLenguaje::setResultados(const std::optional<ResultadosLenguaje>& r)
{
    if (r == r_)
        return;
    r_ = r;
    reconstruir();
}

qreal MedidasLenguaje::grande() const
{
    return calcularGrande(height(), r_ ? int(r_->medidas.size()) : 0);
}

bool MedidasLenguaje::muestraVacio() const
{
    return !r_ || r_->medidas.isEmpty();
}

void MedidasLenguaje::reconstruir()
{
    // Deleting a child also removes it from its parent, so nothing is freed twice. Pointers
    // obtained earlier from `filas()` or `pie()` are invalid after this.
    qDeleteAll(filas_);
    filas_.clear();
    delete pie_;
    pie_ = nullptr;
    if (r_) {
        for (const auto& m : r_->medidas) {
            auto* fila = new MedidaLenguaje(m, grande(), this);
            fila->setAccessibleName(m.nombre);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            fila->show();
            filas_.append(fila);
        }
        pie_ = new PieLenguaje(*r_, this);
        pie_->show();
    }
    colocar();
    updateGeometry();
    update();
}

void MedidasLenguaje::resizeEvent(QResizeEvent*)
{
    colocar();
}

void MedidasLenguaje::colocar()
{
    const qreal ancho = width();
    const qreal g = grande();
    qreal y = 0;
    if (muestraVacio())
        y += QFontMetricsF(fuenteVacio()).height() + kEntreMedidas;
    for (MedidaLenguaje* fila : filas_) {
        // The size must be set before the height is asked for, since the height depends on it.
        fila->setGrande(g);
        const qreal alto = fila->altoPara(ancho);
        // Rounding outwards to whole pixels keeps a fractional height from clipping the text.
        fila->setGeometry(QRectF(0, y, ancho, alto).toAlignedRect());
        y += alto + kEntreMedidas;
    }
    divisor_ = QRectF();
    if (!pie_)
        return;
    // The spacer takes what is left, so the footer sits at the bottom, never over the measures.
    const qreal altoPie = pie_->altoPara(ancho);
    // Here `y` already includes the gap after the last row. With height 600, a footer of 40 and
    // `y` at 300, the footer starts at max(560, 337) = 560 and the divider at 541. At height 350
    // the rows win with 337, and the footer runs past the bottom edge instead of covering them.
    const qreal arribaPie = std::max(height() - altoPie, y + kEntreMedidas + kGrosorDivisor + kEntreMedidas);
    divisor_ = QRectF(0, arribaPie - kEntreMedidas - kGrosorDivisor, ancho, kGrosorDivisor);
    pie_->setGeometry(QRectF(0, arribaPie, ancho, altoPie).toAlignedRect());
}

QSize MedidasLenguaje::sizeHint() const
{
    qreal y = 0;
    if (muestraVacio())
        y += QFontMetricsF(fuenteVacio()).height() + kEntreMedidas;
    // Rows are measured at their current value size, which follows the panel's present height, but
    // at the suggested width.
    for (MedidaLenguaje* fila : filas_)
        y += fila->altoPara(kAnchoSugerido) + kEntreMedidas;
    if (pie_)
        y += kEntreMedidas + kGrosorDivisor + pie_->altoPara(kAnchoSugerido);
    return QSize(qRound(kAnchoSugerido), qCeil(y));
}

void MedidasLenguaje::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (muestraVacio()) {
        const QFont f = fuenteVacio();
        dibujarTexto(p, QPointF(0, QFontMetricsF(f).ascent()), kVacio, f, tintaSecundaria().actual());
    }
    // The rectangle comes from the last layout and is empty when there is no footer.
    if (!divisor_.isEmpty())
        p.fillRect(divisor_, separador().actual());
}
