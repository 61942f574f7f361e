/*
 * Frames an input widget with a caption, a filled box and a focus halo, and styles the input to
 * sit inside it. caja() is the shared geometry: colocar places the content by it and paintEvent
 * draws around it. vestirContenido must run before anything is measured, since altoContenido
 * depends on the content's font. setEnfocado only starts foco_, whose value then drives both halo
 * and border at each repaint.
 */
#include "design/Campo.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr qreal kEspacio = 8;
constexpr qreal kRellenoH = 14;
constexpr qreal kRellenoV = 10;
constexpr qreal kBorde = 1.5;
constexpr qreal kAnchoHalo = 6;
constexpr qreal kOpacidadHalo = 0.18;
constexpr double kDuracionFoco = 0.15;

QFont fuenteEtiqueta()
{
    return lexend(14, QFont::DemiBold);
}

} // namespace

Campo::Campo(std::optional<QString> etiqueta, QWidget* contenido, QWidget* padre)
    : QWidget(padre)
    , etiqueta_(std::move(etiqueta))
    , contenido_(contenido)
{
    foco_.alCambiar([this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (contenido_) {
        contenido_->setParent(this);
        contenido_->show();
    }
    vestirContenido();
    repintarConTema(this);
    // The palette holds plain colours, fixed when it was filled, so a change of theme or contrast
    // has to fill it again.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, &Campo::vestirContenido);
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == u"masContraste")
            vestirContenido();
    });
    colocar();
}

void Campo::vestirContenido()
{
    // contenido_ is a QPointer and turns null if the widget is deleted elsewhere; the field then
    // carries on as an empty box.
    if (!contenido_)
        return;
    contenido_->setFont(fuenteContenido_.value_or(lexend(medidas_.letra)));
    QPalette pal = contenido_->palette();
    // Clear backgrounds let the fill painted by the field show through the input.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, tintaPrincipal().actual());
    pal.setColor(QPalette::WindowText, tintaPrincipal().actual());
    pal.setColor(QPalette::PlaceholderText, tintaTerciaria().actual());
    pal.setColor(QPalette::Highlight, azulMarca().actual(0.3));
    pal.setColor(QPalette::HighlightedText, tintaPrincipal().actual());
    contenido_->setPalette(pal);
    if (auto* linea = qobject_cast<QLineEdit*>(contenido_.data())) {
        linea->setFrame(false);
        // The field draws its own halo, so the macOS focus ring would be a second one.
        linea->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(contenido_.data())) {
        area->setFrameShape(QFrame::NoFrame);
        // A scroll area paints its text on the viewport, a widget of its own, which needs the same
        // treatment.
        area->viewport()->setAutoFillBackground(false);
        area->viewport()->setPalette(pal);
    }
    contenido_->setAutoFillBackground(false);
}

void Campo::setEtiqueta(std::optional<QString> etiqueta)
{
    // No caption and an empty one are different values here: the empty string still takes up the
    // caption's height.
    if (etiqueta == etiqueta_)
        return;
    etiqueta_ = std::move(etiqueta);
    updateGeometry();
    colocar();
    update();
}

void Campo::setEnfocado(bool enfocado)
{
    if (enfocado == enfocado_)
        return;
    enfocado_ = enfocado;
    // enfocado_ changes at once, while foco_ takes 0.15 s to follow it.
    foco_.ir(enfocado ? 1 : 0, kDuracionFoco, CurvaTiempo::salida(), !sinMovimientoSistema());
    update();
}

void Campo::setMedidas(const Medidas& medidas)
{
    medidas_ = medidas;
    // The font goes in first, because the new height is measured from it.
    vestirContenido();
    updateGeometry();
    colocar();
    update();
}

void Campo::setFuenteContenido(std::optional<QFont> fuente)
{
    fuenteContenido_ = std::move(fuente);
    vestirContenido();
    updateGeometry();
    colocar();
}

void Campo::setAlto(std::optional<qreal> alto)
{
    if (alto == alto_)
        return;
    alto_ = alto;
    updateGeometry();
    colocar();
}

qreal Campo::altoEtiqueta() const
{
    return etiqueta_ ? QFontMetricsF(fuenteEtiqueta()).height() + kEspacio : 0;
}

qreal Campo::altoContenido() const
{
    if (!contenido_)
        return 0;
    // A one-line field needs its line, not the style's frame allowance.
    if (qobject_cast<QLineEdit*>(contenido_.data()))
        return qCeil(QFontMetricsF(contenido_->font()).height()) + 2;
    return contenido_->sizeHint().height();
}

qreal Campo::altoCaja() const
{
    if (alto_)
        return *alto_;
    const qreal contenido = altoContenido();
    // Content 18 high needs 18 + 20 = 38 and gets the default minimum of 44; content 30 high gets
    // 50.
    return std::max(medidas_.altoMinimo, contenido + 2 * kRellenoV);
}

QRectF Campo::caja() const
{
    // The halo margin goes on all sides: a field 300 wide has its box at x = 3, 294 wide. The max
    // keeps the width from going negative in a very narrow field.
    return QRectF(halo, halo + altoEtiqueta(), std::max<qreal>(0, width() - 2 * halo), altoCaja());
}

QSize Campo::sizeHint() const
{
    const qreal anchoContenido = contenido_ ? contenido_->sizeHint().width() : 0;
    return QSizeF(anchoContenido + 2 * kRellenoH + 2 * halo, altoEtiqueta() + altoCaja() + 2 * halo).toSize();
}

QSize Campo::minimumSizeHint() const
{
    // The content's width is left out, so a layout can shrink the field below what the input would
    // like.
    return QSize(qCeil(2 * kRellenoH + 2 * halo), sizeHint().height());
}

void Campo::colocar()
{
    if (!contenido_)
        return;
    const QRectF zona = caja().adjusted(kRellenoH, kRellenoV, -kRellenoH, -kRellenoV);
    qreal alto = altoContenido();
    qreal y = zona.top();
    // Only a fixed box height can leave spare room. Otherwise the content starts at the top
    // padding with its own height.
    if (alto_) {
        // A content that takes the height offered fills the box; a fixed one is centred.
        if (contenido_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)
            alto = zona.height();
        else
            y = zona.top() + (zona.height() - alto) / 2;
    }
    contenido_->setGeometry(QRectF(zona.left(), y, zona.width(), std::max<qreal>(0, alto)).toRect());
}

void Campo::resizeEvent(QResizeEvent*)
{
    colocar();
}

bool Campo::event(QEvent* e)
{
    // The field has no QLayout, so Qt posts this event to it when the content's size hint changes.
    // Passing the new height on and placing the content again lets a growing text box push the
    // field taller.
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        colocar();
    }
    return QWidget::event(e);
}

void Campo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (etiqueta_) {
        const QFont f = fuenteEtiqueta();
        // The text is placed by its baseline, hence the ascent added to the top margin.
        dibujarTexto(p, QPointF(halo, halo + QFontMetricsF(f).ascent()), *etiqueta_, f, tintaSecundaria().actual());
    }
    const QRectF c = caja();
    const qreal foco = foco_.valor();
    if (foco > 0) {
        // The pen is 6 wide and centred on the box's edge, so 3 points fall outside, just what the
        // margin holds. The fill drawn next goes over the inner half.
        p.setPen(QPen(azulMarca().actual(kOpacidadHalo * foco), kAnchoHalo));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rectanguloRedondeado(c, medidas_.radio));
    }
    p.fillPath(rectanguloRedondeado(c, medidas_.radio), rellenoNeutro().actual());
    const QColor a = bordeCampo().actual();
    const QColor b = azulMarca().actual();
    // Blends each channel in step with the halo: at foco 0.5 the border is midway between its
    // resting grey and the blue. The alpha of both colours is dropped, so the border is opaque.
    const QColor borde = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * foco, a.greenF() + (b.greenF() - a.greenF()) * foco,
                                          a.blueF() + (b.blueF() - a.blueF()) * foco);
    // Half the border's width inwards, so the stroke ends at the box's edge.
    const QRectF dentro = c.adjusted(kBorde / 2, kBorde / 2, -kBorde / 2, -kBorde / 2);
    p.setPen(QPen(borde, kBorde));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rectanguloRedondeado(dentro, medidas_.radio - kBorde / 2));
}
