#include "design/LineasAjustadas.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kAltoLinea = 16;

QString recortar(const QString& s)
{
    // Only blanks and tabs are trimmed from both ends.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return s.mid(a, b - a);
}

} // namespace

LineasAjustadas::LineasAjustadas(const QStringList& lineas, const ColorDinamico& color, QWidget* padre)
    : QWidget(padre)
    , lineas_(lineas)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repintarConTema(this);
}

void LineasAjustadas::setLineas(const QStringList& lineas)
{
    if (lineas == lineas_)
        return;
    lineas_ = lineas;
    update();
}

int LineasAjustadas::cuantasCaben(qreal alto)
{
    return std::max(0, int(alto * 0.0625));
}

qreal LineasAjustadas::opacidadLinea(int i)
{
    return i == 0 ? 1.0 : std::max(1.0 - 0.06 * i, 0.35);
}

QSize LineasAjustadas::sizeHint() const
{
    return QSize(200, int(kAltoLinea * std::min<qsizetype>(lineas_.size(), 10)));
}

void LineasAjustadas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fuenteMonoSistema(11);
    const QFontMetricsF m(f);
    p.setFont(f);
    const int k = std::min<int>(cuantasCaben(height()), int(lineas_.size()));
    for (int i = 0; i < k; ++i) {
        p.setPen(color_.actual(opacidadLinea(i)));
        const QString texto = m.elidedText(recortar(lineas_.at(i)), Qt::ElideRight, width());
        const qreal y = i * kAltoLinea + (kAltoLinea + m.ascent() - m.descent()) / 2;
        p.drawText(QPointF(0, y), texto);
    }
}
