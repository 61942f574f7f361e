/*
 * Builds a row from three parts: the name, painted by the widget itself, and two child widgets for
 * the bar and the percentage. The constructor fixes their value and colours, and resizeEvent()
 * places them, giving the bar whatever width the name and the figure leave.
 */
#include "design/FilaBarra.h"

#include "design/BarraQueSube.h"
#include "design/CifraQueSube.h"
#include "design/Dibujo.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kEspacio = 8;

} // namespace

const ColorDinamico& FilaBarra::colorBarra(double valor)
{
    if (valor < 0.5)
        return rojoSistema();
    if (valor < 0.7)
        return naranjaSistema();
    return azulMarca();
}

const ColorDinamico& FilaBarra::colorCifra(double valor)
{
    // Below 0.7 the figure shares the bar's warning colour; from 0.7 on it uses the main ink, not
    // the bar's blue.
    return valor < 0.7 ? colorBarra(valor) : tintaPrincipal();
}

FilaBarra::FilaBarra(const QString& nombre, double valor, qreal letra, qreal anchoNombre, std::optional<QString> pantalla,
                     int orden, QWidget* padre)
    : QWidget(padre)
    , nombre_(nombre)
    , letra_(letra)
    , anchoNombre_(anchoNombre)
{
    // The bar's thickness follows the letter size within 4 to 8: a size of 13 gives 7.15, a size
    // of 6 gives 4.
    const qreal alto = std::clamp<qreal>(0.55 * letra, 4, 8);
    barra_ = new BarraQueSube(valor, colorBarra(valor), alto, orden, pantalla, this);
    cifra_ = new CifraQueSube(
        valor, [](double v) { return formatearPorcentaje(v, 0); }, pantalla, lexend(letra, QFont::DemiBold), colorCifra(valor),
        Qt::AlignRight | Qt::AlignVCenter, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repintarConTema(this);
}

QSize FilaBarra::sizeHint() const
{
    const qreal alto = QFontMetricsF(lexend(letra_)).height();
    return QSizeF(anchoNombre_ + 2 * kEspacio + 3 * letra_ + 60, alto).toSize();
}

void FilaBarra::resizeEvent(QResizeEvent*)
{
    const qreal figura = 3 * letra_;
    const qreal x = anchoNombre_ + kEspacio;
    // With width 400, name 150 and letter 13, the figure takes 39 and the bar gets 400 - 158 - 8 -
    // 39 = 195. A row too narrow gives 0, not a negative width.
    const qreal anchoBarra = std::max<qreal>(0, width() - x - kEspacio - figura);
    const qreal altoBarra = barra_->alto();
    barra_->setGeometry(QRectF(x, (height() - altoBarra) / 2, anchoBarra, altoBarra).toRect());
    cifra_->setGeometry(QRectF(width() - figura, 0, figura, height()).toRect());
}

void FilaBarra::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = lexend(letra_);
    const QFontMetricsF m(f);
    // Cut to anchoNombre_ so that a long name cannot run under the bar.
    const QString texto = m.elidedText(nombre_, Qt::ElideRight, anchoNombre_);
    dibujarTexto(p, QPointF(0, (height() + m.ascent() - m.descent()) / 2), texto, f, tintaPrincipal().actual());
}
