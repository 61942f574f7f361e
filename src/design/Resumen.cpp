/*
 * Draws the figures at the top itself and leaves the bars to child FilaBarra widgets placed below
 * them. New data and each resize both go through rehacer, which decides how many rows fit,
 * rebuilds them if needed and then places them. The constructor makes no rows: the first ones come
 * with the first resize event or setDatos. altoCabecera and paintEvent walk down the same blocks
 * with the same fonts and gaps, so a change of spacing in one must be made in the other or the
 * rows drift from the divider.
 */
#include "design/Resumen.h"

#include "design/Dibujo.h"
#include "design/FilaBarra.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kEspacio = 14;
constexpr qreal kEntreFilas = 10;
// Serves only to count how many rows fit; placing them uses each row's own height hint plus
// kEntreFilas.
constexpr qreal kAltoFila = 26;

// The tracking is a share of the letter size, so the figure keeps its proportions when it is
// scaled.
QFont fuenteGrande(qreal letra)
{
    return conTracking(lexendZetta(letra, QFont::Bold), -0.08 * letra);
}

QFont fuenteChica()
{
    return lexend(13);
}

// The change needs both accuracies; with either one absent the badge is not painted and
// altoCabecera gives it no room.
bool hayCambio(const Progreso& p)
{
    return p.antes && p.antes->exactitud && p.despues && p.despues->exactitud;
}

} // namespace

Resumen::Resumen(const Progreso& p, qreal alto, QWidget* padre)
    : QWidget(padre)
    , p_(p)
    , alto_(alto)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

void Resumen::setDatos(const Progreso& p, qreal alto)
{
    p_ = p;
    alto_ = alto;
    // No row count equals -1, so rehacer rebuilds the bars even when the new data yields the same
    // number of them.
    hechas_ = -1;
    rehacer();
    update();
}

// The smallest limit wins: 320 wide and 500 high gives min(55, 76.8, 64) = 55. A negative size
// ends at 0.
qreal Resumen::letra(qreal ancho, qreal alto)
{
    return std::max<qreal>(0, std::min({alto * 0.11, ancho * 0.24, 64.0}));
}

// Takes the big figure and a flat 120 for the rest of the header off the height, then counts whole
// rows: 400 high with letters of 44 leaves 236, and 236 / 26 gives 9. Too little height gives 0,
// not a negative count.
int Resumen::filasQueCaben(qreal altoOfrecido, qreal letra)
{
    return std::max(0, int(std::floor((altoOfrecido - letra - 120) / kAltoFila)));
}

QString Resumen::nombreTipo(const QString& nombre)
{
    if (nombre == u"choice")
        return QStringLiteral("elegir");
    if (nombre == u"scale")
        return QStringLiteral("escala");
    if (nombre == u"binary")
        return QStringLiteral("sí o no");
    return nombre;
}

QList<Grupo> Resumen::grupos(const Progreso& p)
{
    QList<Grupo> r = p.idiomas;
    // Each group is a copy, so the renaming leaves the progress record untouched.
    for (Grupo g : p.tipos) {
        g.nombre = nombreTipo(g.nombre);
        r.append(g);
    }
    return r;
}

// An `antes` without its own error falls through to the uncalibrated test. Unless both ends of the
// arrow are known there is no pair, and the whole line is left out.
std::optional<std::pair<double, double>> Resumen::calibracion(const Progreso& p)
{
    std::optional<double> previo;
    if (p.antes && p.antes->ece)
        previo = p.antes->ece;
    else if (p.despuesSinCalibrar && p.despuesSinCalibrar->ece)
        previo = p.despuesSinCalibrar->ece;
    if (!previo || !p.despues || !p.despues->ece)
        return std::nullopt;
    return std::make_pair(*previo, *p.despues->ece);
}

QSize Resumen::sizeHint() const
{
    return QSize(320, qCeil(alto_));
}

qreal Resumen::altoCabecera() const
{
    const qreal l = letra(width(), alto_);
    qreal y = QFontMetricsF(fuenteGrande(l)).height();
    const qreal linea = QFontMetricsF(fuenteChica()).height();
    // As tall as the taller of the plain line and the badge, whose 6 extra points are the same
    // ones paintEvent gives it.
    if (hayCambio(p_))
        y += kEspacio + std::max(linea, QFontMetricsF(lexend(13, QFont::DemiBold)).height() + 6);
    if (calibracion(p_))
        y += kEspacio + linea;
    return y + kEspacio + 1 + kEspacio; // the divider
}

void Resumen::resizeEvent(QResizeEvent*)
{
    rehacer();
}

void Resumen::rehacer()
{
    const qreal l = letra(width(), alto_);
    const QList<Grupo> todos = grupos(p_);
    // The list is cut from the end: languages come first in grupos, so question types are the
    // first to go when height is short.
    const int n = std::min<int>(filasQueCaben(height(), l), int(todos.size()));
    // A resize that keeps the count reuses the bars and only moves them; new data gets here with
    // -1 and always rebuilds.
    if (n != hechas_) {
        qDeleteAll(filas_);
        filas_.clear();
        for (int i = 0; i < n; ++i) {
            auto* f = new FilaBarra(todos.at(i).nombre, todos.at(i).exactitud, 12, 76, std::nullopt, 0, this);
            // A child added to a parent that is already on screen stays hidden until it is shown.
            f->show();
            filas_.append(f);
        }
        hechas_ = n;
    }
    // Worked out again on each call, because the header's height follows the letter size and so
    // the width.
    qreal y = altoCabecera();
    for (FilaBarra* f : filas_) {
        const int alto = f->sizeHint().height();
        f->setGeometry(0, qRound(y), width(), alto);
        y += alto + kEntreFilas;
    }
}

void Resumen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal l = letra(width(), alto_);
    qreal y = 0;

    const QString grande = formatearPorcentaje(p_.despues ? p_.despues->exactitud : std::nullopt, 1);
    QFont fg = fuenteGrande(l);
    const qreal anchoGrande = QFontMetricsF(fg).horizontalAdvance(grande);
    // Too wide a figure is shrunk to the column, though never below 0.6 of its size: 250 in a
    // column of 200 gives 0.8, while 500 stops at 0.6 and runs past the edge.
    if (anchoGrande > width() && anchoGrande > 0) {
        const qreal s = std::max<qreal>(0.6, width() / anchoGrande);
        fg = conTracking(lexendZetta(l * s, QFont::Bold), -0.08 * l * s);
    }
    const QFontMetricsF mg(fg);
    dibujarTexto(p, QPointF(0, y + mg.ascent()), grande, fg, tintaPrincipal().actual());
    // Advances by the unshrunk font's height, as altoCabecera does, so shrinking the figure does
    // not move what follows.
    y += QFontMetricsF(fuenteGrande(l)).height();

    const QFont fc = fuenteChica();
    const QFontMetricsF mc(fc);
    if (hayCambio(p_)) {
        y += kEspacio;
        // In percentage points: from 0.80 to 0.85 is about 5. No change counts as a rise, and the
        // sign is told only by arrow and colour, as the figure is absolute.
        const double d = (*p_.despues->exactitud - *p_.antes->exactitud) * 100;
        const bool sube = d >= 0;
        const QColor color = (sube ? verdeSistema() : rojoSistema()).actual();
        const QFont fb = lexend(13, QFont::DemiBold);
        const QFontMetricsF mb(fb);
        const QString cifra = formatearDecimal(std::abs(d), 1);
        // Left padding, arrow, gap, figure, right padding: a figure 20 wide makes a badge of 51.
        const qreal anchoInsignia = 8 + 12 + 3 + mb.horizontalAdvance(cifra) + 8;
        const qreal altoInsignia = mb.height() + 6;
        const QRectF insignia(0, y, anchoInsignia, altoInsignia);
        p.fillPath(capsula(insignia), conOpacidad(color, 0.13));
        pintarIon(p, sube ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down"), QRectF(8, insignia.center().y() - 6, 12, 12), color);
        dibujarTexto(p, QPointF(8 + 12 + 3, insignia.center().y() + (mb.ascent() - mb.descent()) / 2), cifra, fb, color);
        const QString antes = formatearPorcentaje(p_.antes->exactitud, 1);
        const qreal x = anchoInsignia + 8;
        const qreal base = insignia.center().y() + (mc.ascent() - mc.descent()) / 2;
        dibujarTexto(p, QPointF(x, base), antes, fc, tintaTerciaria().actual());
        p.setPen(QPen(tintaSecundaria().actual(0.4), 1));
        // The old accuracy is struck through at half the height of its lowercase letters.
        const qreal medio = base - mc.xHeight() / 2;
        p.drawLine(QPointF(x, medio), QPointF(x + mc.horizontalAdvance(antes), medio));
        y += std::max(mc.height(), altoInsignia);
    }

    if (const auto ece = calibracion(p_)) {
        y += kEspacio;
        const qreal base = y + mc.ascent();
        const QFont fe = lexend(12, QFont::Medium);
        dibujarTexto(p, QPointF(0, base), QStringLiteral("ECE"), fe, tintaSecundaria().actual());
        const QFont fd = lexend(13, QFont::DemiBold);
        const QString despues = formatearDecimal(ece->second, 3);
        const QString antes = formatearDecimal(ece->first, 3);
        // Laid out from the right edge leftwards: the new error, a gap of 6, the 12-wide arrow,
        // another 6, the old error. x is therefore moved back before each piece is drawn.
        qreal x = width() - QFontMetricsF(fd).horizontalAdvance(despues);
        dibujarTexto(p, QPointF(x, base), despues, fd, tintaPrincipal().actual());
        x -= 6 + 12;
        pintarIon(p, QStringLiteral("arrow-forward"), QRectF(x, base - (mc.ascent() - mc.descent()) / 2 - 6, 12, 12), tintaTerciaria().actual());
        x -= 6 + mc.horizontalAdvance(antes);
        dibujarTexto(p, QPointF(x, base), antes, fc, tintaTerciaria().actual());
        y += mc.height();
    }

    y += kEspacio;
    p.fillRect(QRectF(0, y, width(), 1), separador().actual());
}
