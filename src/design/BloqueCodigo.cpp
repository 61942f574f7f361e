/*
 * Shows either monospaced text or one content widget inside a padded, rounded panel. The content
 * widget takes precedence: while it exists it sets the size hint, follows each resize and
 * suppresses the text. The pointer to it clears itself if the widget is destroyed.
 */
#include "design/BloqueCodigo.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kRellenoH = 16;
constexpr qreal kRellenoV = 14;
constexpr qreal kRadio = 16;
constexpr qreal kOpacidad = 0.55;
constexpr int kBanderas = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFont fuente()
{
    return fuenteMonoSistema(12, QFont::Medium);
}

} // namespace

BloqueCodigo::BloqueCodigo(const QString& texto, QWidget* padre)
    : QWidget(padre)
    , texto_(texto)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

BloqueCodigo::BloqueCodigo(QWidget* contenido, QWidget* padre)
    : QWidget(padre)
    , contenido_(contenido)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (contenido_) {
        contenido_->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        contenido_->show();
    }
    repintarConTema(this);
}

void BloqueCodigo::setTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    updateGeometry();
    update();
}

QSize BloqueCodigo::sizeHint() const
{
    QSizeF s;
    if (contenido_)
        s = contenido_->sizeHint();
    else
        s = QFontMetricsF(fuente()).boundingRect(QRectF(0, 0, 1e6, 1e6), kBanderas, texto_).size();
    return QSizeF(s.width() + 2 * kRellenoH, s.height() + 2 * kRellenoV).toSize();
}

QSize BloqueCodigo::minimumSizeHint() const
{
    // Counts the padding alone, so a layout may squeeze the block below the size of its content.
    return QSize(qCeil(2 * kRellenoH), qCeil(2 * kRellenoV));
}

void BloqueCodigo::resizeEvent(QResizeEvent*)
{
    // Keeps the content inside the same padding that sizeHint adds.
    if (contenido_)
        contenido_->setGeometry(rect().adjusted(int(kRellenoH), int(kRellenoV), -int(kRellenoH), -int(kRellenoV)));
}

void BloqueCodigo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), rellenoNeutro().actual(kOpacidad));
    // The panel is painted here in both cases; a content widget draws itself on top as a child.
    if (contenido_)
        return;
    p.setFont(fuente());
    p.setPen(tintaPrincipal().actual());
    p.drawText(QRectF(rect()).adjusted(kRellenoH, kRellenoV, -kRellenoH, -kRellenoV), kBanderas, texto_);
}
