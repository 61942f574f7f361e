#include "chat/Burbuja.h"

#include "chat/MarkdownIxa.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>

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
    entrada_.alCambiar([this] { update(); });
    // The text's colours are set in its formats: a change of appearance composes it again.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        componer();
        update();
    });
}

void Burbuja::ponerMensaje(const ChatIxaNube::Mensaje& m)
{
    if (m.texto == m_.texto && m.deIxa == m_.deIxa) {
        m_ = m;
        return;
    }
    const bool crece = m.deIxa && m_.deIxa && !crudo_ && m.texto.startsWith(m_.texto)
                       && MarkdownIxa::leer(m.texto.mid(inicioUltimo_)).has_value();
    m_ = m;
    if (crece) {
        // Earlier paragraphs read the same whatever follows: only the last one is read again.
        QTextCursor cursor(&doc_);
        cursor.setPosition(docUltimo_);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        anadir(m_.texto.mid(inicioUltimo_));
    } else {
        componer();
    }
    // The width is kept: setting it again would lay the whole reply out anew on every piece,
    // while the document already lays out again only what changed.
    updateGeometry();
    update();
}

void Burbuja::componer()
{
    doc_.clear();
    QTextCursor cursor(&doc_);
    QTextBlockFormat linea;
    linea.setLineHeight(interlineado, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(linea);
    inicioUltimo_ = 0;
    docUltimo_ = 0;
    // The user's text is never read as Markdown; Ixa's falls back to plain when it cannot be read.
    crudo_ = !m_.deIxa || !MarkdownIxa::leer(m_.texto);
    anadir(m_.texto);
    anchoMedido_ = -1;
}

void Burbuja::anadir(const QString& fuente)
{
    const QColor tinta = m_.deIxa ? tintaPrincipal().actual() : sobreAzul().actual();
    QTextCursor cursor(&doc_);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat base;
    base.setForeground(tinta);
    base.setFont(lexend(letra));
    if (crudo_) {
        cursor.insertText(fuente, base);
        return;
    }
    const qsizetype inicioFuente = m_.texto.size() - fuente.size();
    const qsizetype corte = inicioFuente + MarkdownIxa::inicioUltimoParrafo(fuente);
    // Paragraphs before the last one are fixed from now on.
    const QString fijo = m_.texto.mid(inicioFuente, corte - inicioFuente);
    const QString ultimo = m_.texto.mid(corte);
    auto insertar = [&](const QString& trozo) {
        for (const MarkdownIxa::Tramo& t : MarkdownIxa::leer(trozo).value_or(QList<MarkdownIxa::Tramo>{})) {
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
    };
    insertar(fijo);
    inicioUltimo_ = corte;
    docUltimo_ = cursor.position();
    insertar(ultimo);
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

void Burbuja::entrar()
{
    if (quieto())
        return;
    entrada_.fijar(0);
    entrada_.ir(1, 0.5, 1);
}

void Burbuja::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double v = std::clamp(entrada_.valor(), 0.0, 1.0);
    const QRectF g = globo().translated(0, (1 - v) * height());
    if (v < 1)
        p.setOpacity(v);
    p.setPen(Qt::NoPen);
    p.setBrush(m_.deIxa ? rellenoNeutro().actual(0.6) : azulMarca().actual());
    p.drawRoundedRect(g, radio, radio);
    p.translate(g.topLeft() + QPointF(margenX, margenY));
    QAbstractTextDocumentLayout::PaintContext contexto;
    // Only the part in view is drawn: a long reply stays cheap to repaint.
    contexto.clip = QRectF(e->rect()).translated(-(g.topLeft() + QPointF(margenX, margenY)));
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
