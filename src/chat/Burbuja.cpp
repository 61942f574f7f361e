#include "chat/Burbuja.h"

#include "chat/MarkdownIxa.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

Burbuja::Burbuja(const ChatIxaNube::Mensaje& m, QWidget* padre) : QWidget(padre), m_(m)
{
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    setMouseTracking(m.deIxa);
    doc_.setDocumentMargin(0);
    doc_.setDefaultFont(lexend(letra));
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc_.setDefaultTextOption(opcion);
    componer();
    // The text's colours are set in its formats: a change of appearance composes it again.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        componer();
        update();
    });
}

void Burbuja::ponerMensaje(const ChatIxaNube::Mensaje& m)
{
    const bool igual = m.texto == m_.texto && m.deIxa == m_.deIxa;
    m_ = m;
    if (igual)
        return;
    componer();
    updateGeometry();
    update();
}

void Burbuja::componer()
{
    const QColor tinta = m_.deIxa ? tintaPrincipal().actual() : sobreAzul().actual();
    doc_.clear();
    QTextCursor cursor(&doc_);
    QTextCharFormat base;
    base.setForeground(tinta);
    base.setFont(lexend(letra));
    // The user's text is never read as Markdown; Ixa's falls back to plain when it cannot be read.
    const auto tramos = m_.deIxa ? MarkdownIxa::leer(m_.texto) : std::nullopt;
    if (!tramos) {
        cursor.insertText(m_.texto, base);
    } else {
        for (const MarkdownIxa::Tramo& t : *tramos) {
            QTextCharFormat f = base;
            if (t.fuerte)
                f.setFontWeight(QFont::DemiBold);
            f.setFontItalic(t.enfasis);
            f.setFontStrikeOut(t.tachado);
            if (t.codigo)
                f.setFont(fuenteMonoSistema(letra - 1), QTextCharFormat::FontPropertiesSpecifiedOnly);
            if (!t.enlace.isEmpty()) {
                f.setAnchor(true);
                f.setAnchorHref(t.enlace);
                f.setFontUnderline(true);
                f.setForeground(azulMarca().actual());
            }
            cursor.insertText(t.texto, f);
        }
    }
    QTextBlockFormat linea;
    linea.setLineHeight(interlineado, QTextBlockFormat::LineDistanceHeight);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(linea);
    anchoMedido_ = -1;
}

void Burbuja::medir(qreal ancho) const
{
    const qreal texto = qMax<qreal>(1, ancho - libre - 2 * margenX);
    if (qFuzzyCompare(anchoMedido_, texto))
        return;
    doc_.setTextWidth(texto);
    anchoMedido_ = texto;
}

int Burbuja::heightForWidth(int ancho) const
{
    medir(ancho);
    return qCeil(doc_.size().height() + 2 * margenY);
}

QSize Burbuja::sizeHint() const
{
    const int ancho = width() > 0 ? width() : 600;
    return QSize(ancho, heightForWidth(ancho));
}

QRectF Burbuja::globo() const
{
    medir(width());
    const qreal ancho = qMin(doc_.idealWidth(), doc_.textWidth()) + 2 * margenX;
    const qreal alto = doc_.size().height() + 2 * margenY;
    const qreal x = m_.deIxa ? 0 : width() - ancho;
    return QRectF(x, (height() - alto) / 2, ancho, alto);
}

void Burbuja::resizeEvent(QResizeEvent*) { medir(width()); }

void Burbuja::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF g = globo();
    p.setPen(Qt::NoPen);
    p.setBrush(m_.deIxa ? rellenoNeutro().actual(0.6) : azulMarca().actual());
    p.drawRoundedRect(g, radio, radio);
    p.translate(g.topLeft() + QPointF(margenX, margenY));
    QAbstractTextDocumentLayout::PaintContext contexto;
    contexto.palette.setColor(QPalette::Text, m_.deIxa ? tintaPrincipal().actual() : sobreAzul().actual());
    doc_.documentLayout()->draw(&p, contexto);
}

QString Burbuja::enlaceEn(const QPointF& punto) const
{
    if (!m_.deIxa)
        return {};
    const QRectF g = globo();
    return doc_.documentLayout()->anchorAt(punto - g.topLeft() - QPointF(margenX, margenY));
}

void Burbuja::mouseMoveEvent(QMouseEvent* e)
{
    const QString enlace = enlaceEn(e->position());
    if (!enlace.isEmpty() && MarkdownIxa::enlaceAbrible(enlace))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Burbuja::mouseReleaseEvent(QMouseEvent* e)
{
    const QString enlace = enlaceEn(e->position());
    if (e->button() == Qt::LeftButton && MarkdownIxa::enlaceAbrible(enlace))
        QDesktopServices::openUrl(QUrl(enlace));
}
