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
    // A text that only grew stays readable when what it gained is: the text before it was.
    const bool crece = m.deIxa && m_.deIxa && !crudo_ && m.texto.startsWith(m_.texto)
                       && MarkdownIxa::legible(QStringView(m.texto).mid(m_.texto.size()));
    m_ = m;
    if (crece)
        crecer();
    else
        componer();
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
    pasos_ += lector_.pasos();
    lector_ = MarkdownIxa::Creciente();
    leido_ = 0;
    anchoMedido_ = -1;
    // The user's text is never read as Markdown; Ixa's falls back to plain when it cannot be read.
    crudo_ = !m_.deIxa || !MarkdownIxa::legible(m_.texto);
    if (crudo_) {
        MarkdownIxa::Tramo todo;
        todo.texto = m_.texto;
        insertar(cursor, {todo});
        return;
    }
    crecer();
}

void Burbuja::crecer()
{
    // A paragraph break that arrived fixes what lies before it: that paragraph's reading is
    // finished, and a new one begins after the break. A break may straddle two pieces.
    qsizetype desde = std::max(inicioUltimo_, leido_ - 1);
    for (;;) {
        const qsizetype corte = m_.texto.indexOf(QLatin1String("\n\n"), desde);
        pasos_ += (corte < 0 ? m_.texto.size() : corte) - desde;
        if (corte < 0)
            break;
        const qsizetype ya = inicioUltimo_ + lector_.texto().size();
        seguir(QStringView(m_.texto).mid(ya, corte + 2 - ya));
        docUltimo_ += int(lector_.largo());
        pasos_ += lector_.pasos();
        lector_ = MarkdownIxa::Creciente();
        inicioUltimo_ = desde = corte + 2;
    }
    seguir(QStringView(m_.texto).mid(inicioUltimo_ + lector_.texto().size()));
    leido_ = m_.texto.size();
}

void Burbuja::seguir(QStringView pieza)
{
    if (pieza.isEmpty())
        return;
    const qsizetype igual = lector_.anadir(pieza);
    QTextCursor cursor(&doc_);
    cursor.setPosition(docUltimo_ + int(igual));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    insertar(cursor, lector_.desde(igual));
}

void Burbuja::insertar(QTextCursor& cursor, const QList<MarkdownIxa::Tramo>& tramos) const
{
    QTextCharFormat base;
    base.setForeground(m_.deIxa ? tintaPrincipal().actual() : sobreAzul().actual());
    base.setFont(lexend(letra));
    for (const MarkdownIxa::Tramo& t : tramos) {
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
