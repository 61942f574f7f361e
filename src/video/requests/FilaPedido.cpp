/*
 * Draws one request as a two-line row with an optional icon at its right edge, and keeps the row's
 * record and chosen flag. iconoDe turns a record into an icon, and painting, hover help and change
 * detection all ask it, so the three agree on what is shown. The setters store new state and
 * schedule a repaint; paintEvent then works everything out again from that state and the current
 * width. The height depends on the fonts and constants alone, so a new record never needs a new
 * layout pass.
 */
#include "video/requests/FilaPedido.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kRellenoLado = 12;
constexpr qreal kRellenoAlto = 9;
constexpr qreal kEntreLineas = 3;
constexpr qreal kEntreTextoEIcono = 10;
constexpr qreal kEspacioMinimo = 4;
constexpr qreal kRadio = 12;
constexpr qreal kOpacidadElegido = 0.14;
constexpr qreal kIcono = 15;
constexpr qreal kIconoPregunta = 14;

QFont fuentePedido()
{
    return lexend(14, QFont::DemiBold);
}

QFont fuenteResultado()
{
    return lexend(12);
}

} // namespace

std::optional<FilaPedido::Icono> FilaPedido::iconoDe(const Bitacora::Registro& r)
{
    using V = Bitacora::Registro::Veredicto;
    // A verdict wins over the traces: a request that asked something and was then judged shows
    // just the verdict's icon.
    if (r.veredicto) {
        switch (*r.veredicto) {
        case V::bien: return Icono{QStringLiteral("checkmark"), kIcono, verdeExito(), {}};
        case V::obvio: return Icono{QStringLiteral("sparkles"), kIcono, naranjaAviso(), {}};
        case V::mal: return Icono{QStringLiteral("close"), kIcono, rojoFalla(), {}};
        }
    }
    const bool pregunto = std::any_of(r.trazas.cbegin(), r.trazas.cend(), [](const Bitacora::Traza& t) {
        return t.tipo == Bitacora::Traza::Tipo::pregunta;
    });
    if (pregunto)
        return Icono{QStringLiteral("help"), kIconoPregunta, tintaTerciaria(), QStringLiteral("Preguntó")};
    return std::nullopt;
}

FilaPedido::FilaPedido(const Bitacora::Registro& r, bool elegido, QWidget* padre)
    : BotonBase(padre), r_(r), elegido_(elegido)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    repintarConTema(this);
}

void FilaPedido::ponerRegistro(const Bitacora::Registro& r)
{
    // Comparing names is enough because iconoDe gives each of its four icons a different name, and
    // size, color and help are fixed with it.
    const auto nombre = [](const Bitacora::Registro& x) {
        const auto i = iconoDe(x);
        return i ? i->nombre : QString();
    };
    const bool cambiaLoVisto = r.pedido != r_.pedido || r.resultado != r_.resultado || nombre(r) != nombre(r_);
    // Stored even when nothing visible changes, since registro() must return the latest record.
    r_ = r;
    if (cambiaLoVisto)
        update();
}

void FilaPedido::ponerElegido(bool elegido)
{
    if (elegido == elegido_)
        return;
    elegido_ = elegido;
    update();
}

QSize FilaPedido::sizeHint() const
{
    const qreal alto = QFontMetricsF(fuentePedido()).height() + kEntreLineas + QFontMetricsF(fuenteResultado()).height()
        + 2 * kRellenoAlto;
    return QSize(300, int(std::ceil(alto)));
}

QSize FilaPedido::minimumSizeHint() const
{
    // 2 * 12 + 15 + 4 = 43 pixels: room for the icon and the paddings, with the text elided away.
    return QSize(int(2 * kRellenoLado + kIcono + kEspacioMinimo), sizeHint().height());
}

QRectF FilaPedido::cuadroIcono() const
{
    const auto icono = iconoDe(r_);
    if (!icono)
        return {};
    // Measured from the right edge and centered vertically: in a row 300 wide, a 15-pixel icon
    // starts at 300 - 12 - 15 = 273.
    return QRectF(width() - kRellenoLado - icono->tamano, (height() - icono->tamano) / 2, icono->tamano, icono->tamano);
}

bool FilaPedido::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        const auto icono = iconoDe(r_);
        // The target is 4 pixels larger than the icon on each side, to make it easier to hit.
        // Verdict icons carry no help text, so over them any open tooltip is hidden.
        if (icono && !icono->ayuda.isEmpty() && cuadroIcono().adjusted(-4, -4, 4, 4).contains(ayuda->pos()))
            QToolTip::showText(ayuda->globalPos(), icono->ayuda, this);
        else
            QToolTip::hideText();
        return true;
    }
    return BotonBase::event(e);
}

void FilaPedido::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (elegido_)
        p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), azulMarca().actual(kOpacidadElegido));

    const auto icono = iconoDe(r_);
    qreal derecha = width() - kRellenoLado;
    if (icono) {
        pintarIon(p, icono->nombre, cuadroIcono(), icono->color.actual());
        derecha -= icono->tamano + kEntreTextoEIcono;
    }
    derecha -= kEspacioMinimo;
    // At width 300 with a 15-pixel icon, the text gets 300 - 12 - 15 - 10 - 4 - 12 = 247 pixels.
    // In very narrow rows the sum goes negative, hence the floor at 0.
    const qreal ancho = std::max<qreal>(0, derecha - kRellenoLado);

    const QFontMetricsF m1(fuentePedido());
    const QFontMetricsF m2(fuenteResultado());
    const qreal alto = m1.height() + kEntreLineas + m2.height();
    const qreal arriba = (height() - alto) / 2;
    // Text is placed by its baseline, so the ascent is added to the top of the line.
    dibujarTexto(p, QPointF(kRellenoLado, arriba + m1.ascent()), m1.elidedText(r_.pedido, Qt::ElideRight, ancho),
                 fuentePedido(), tintaPrincipal().actual());
    const QString resultado = r_.resultado.value_or(QStringLiteral("…"));
    dibujarTexto(p, QPointF(kRellenoLado, arriba + m1.height() + kEntreLineas + m2.ascent()),
                 m2.elidedText(resultado, Qt::ElideRight, ancho), fuenteResultado(), tintaSecundaria().actual());
}
