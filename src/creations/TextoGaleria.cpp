/*
 * Paints a single text with a fixed font and reports sizes that match how it is drawn. When
 * envolver_ is set the text wraps and its height follows the width; otherwise it stays on one line
 * and is elided. The colour is resolved at each paint.
 */
#include "creations/TextoGaleria.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TextoGaleria::TextoGaleria(const QString& texto, const QFont& fuente, const ColorDinamico& color, bool envolver,
                           Qt::Alignment alineacion, QWidget* padre)
    : QWidget(padre), texto_(texto), fuente_(fuente), color_(color), envolver_(envolver), alineacion_(alineacion)
{
    // Clicks and moves pass through to whatever lies behind the text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (envolver_) {
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    repintarConTema(this);
}

void TextoGaleria::ponerTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    updateGeometry();
    update();
}

QSize TextoGaleria::sizeHint() const
{
    const QFontMetricsF m(fuente_);
    // The extra pixel over the rounded width keeps the text from being elided at its own hint.
    return QSize(int(std::ceil(m.horizontalAdvance(texto_))) + 1, int(std::ceil(m.height())));
}

QSize TextoGaleria::minimumSizeHint() const
{
    const QFontMetricsF m(fuente_);
    // A single line may shrink to 80 before the layout stops, or to its full width if that is
    // less.
    return QSize(envolver_ ? 40 : std::min(sizeHint().width(), 80), int(std::ceil(m.height())));
}

int TextoGaleria::heightForWidth(int ancho) const
{
    const QFontMetricsF m(fuente_);
    // The huge height leaves width as the only limit. The flags must match those in paintEvent, or
    // the measured lines would differ from the painted ones.
    return int(std::ceil(m.boundingRect(QRectF(0, 0, ancho, 1e6), Qt::TextWordWrap | int(alineacion_), texto_).height()));
}

void TextoGaleria::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fuente_);
    p.setPen(color_.actual());
    if (envolver_) {
        p.drawText(rect(), int(alineacion_) | Qt::TextWordWrap, texto_);
    } else {
        const QString visible = QFontMetricsF(fuente_).elidedText(texto_, Qt::ElideRight, width());
        p.drawText(rect(), int(alineacion_), visible);
    }
}
