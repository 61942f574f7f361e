/*
 * Shows a short notice as a capsule that slides in from above its parent's top edge while fading
 * in, and leaves the same way. ponerEntorno follows the environment and hands its current notice
 * to ponerTexto, which sends entrada_ towards 1 or 0. Each change of entrada_ repaints the pill
 * and has colocar move it.
 */
#include "app/PildoraAviso.h"

#include "app/EntornoApp.h"
#include "app/LugaresConocidos.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QPainter>

namespace {

constexpr qreal kAlto = 38;
constexpr qreal kRelleno = 16;
constexpr qreal kEspacio = 8;
constexpr qreal kIcono = 15;
constexpr int kArriba = 8;
constexpr double kRespuesta = 0.4;

QFont fuente()
{
    return lexend(14, QFont::DemiBold);
}

} // namespace

PildoraAviso::PildoraAviso(QWidget* padre) : QWidget(padre)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    entrada_.alCambiar([this] {
        // Hidden only when the notice is gone too; at the start of an entrance the value is also
        // near 0.
        if (!texto_ && entrada_.valor() <= 0.001)
            hide();
        update();
        colocar();
    });
    repintarConTema(this);
    hide();
}

void PildoraAviso::ponerEntorno(EntornoApp* entorno)
{
    if (entorno_ == entorno)
        return;
    if (entorno_)
        entorno_->disconnect(this);
    entorno_ = entorno;
    if (entorno_)
        connect(entorno_, &EntornoApp::cambio, this, [this] { ponerTexto(entorno_->avisoReciente()); });
    // The signal tells only of later changes, so the present notice is fetched here.
    ponerTexto(entorno_ ? entorno_->avisoReciente() : std::nullopt);
}

void PildoraAviso::ponerTexto(std::optional<QString> texto)
{
    if (texto == texto_)
        return;
    texto_ = std::move(texto);
    if (texto_) {
        // mostrado_ is not cleared with texto_, so the pill keeps its words and width while it
        // leaves.
        mostrado_ = *texto_;
        show();
        raise();
    }
    entrada_.ir(texto_ ? 1 : 0, kRespuesta, 1.0, !sinMovimientoSistema());
    colocar();
    update();
}

QSize PildoraAviso::sizeHint() const
{
    const qreal ancho = kRelleno * 2 + kIcono + kEspacio + QFontMetricsF(fuente()).horizontalAdvance(mostrado_);
    return QSize(qCeil(ancho), qCeil(kAlto));
}

void PildoraAviso::colocar()
{
    if (!parentWidget())
        return;
    // A notice wider than the tab is cut short rather than cut off.
    const QSize s = sizeHint().boundedTo(QSize(parentWidget()->width() - 4 * kArriba, qCeil(kAlto)));
    const qreal k = std::clamp(entrada_.valor(), 0.0, 1.0);
    // At k = 0, y is 8 - 46 = -38, just out of sight above the parent; at k = 1 it is 8.
    const int y = int(kArriba - (1 - k) * (kAlto + kArriba));
    setGeometry((parentWidget()->width() - s.width()) / 2, y, s.width(), s.height());
}

void PildoraAviso::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(std::clamp(entrada_.valor(), 0.0, 1.0));
    // The half-pixel inset centres the 1-pixel outline on whole pixels, so it stays sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Glass: the surface, mostly opaque, with a hairline.
    p.fillPath(capsula(r), superficie().actual(0.86));
    p.setPen(QPen(separador().actual(), 1));
    p.drawPath(capsula(r));
    qreal x = kRelleno;
    pintarIon(p, kIconoEntrenar, QRectF(x, r.center().y() - kIcono / 2, kIcono, kIcono), azulMarca().actual());
    x += kIcono + kEspacio;
    const QFont f = fuente();
    // Here x is 39, past the icon; the text gets what remains before the right padding and ends in
    // an ellipsis if colocar narrowed the pill.
    const QString texto = QFontMetricsF(f).elidedText(mostrado_, Qt::ElideRight, width() - kRelleno - x);
    dibujarTexto(p, QPointF(x, r.center().y() + (QFontMetricsF(f).ascent() - QFontMetricsF(f).descent()) / 2), texto, f,
                 tintaPrincipal().actual());
}
