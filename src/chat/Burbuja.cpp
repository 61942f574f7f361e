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

namespace {

// The document takes "\r\n" as one line break and "\r" as one: read as "\n", every character of
// the text is one position in the document, which growing relies on.
QString finesDeLinea(QString texto)
{
    if (texto.contains(u'\r')) {
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        texto.replace(u'\r', u'\n');
    }
    return texto;
}

} // namespace

Burbuja::Burbuja(const ChatIxaNube::Mensaje& m, QWidget* padre) : QWidget(padre), m_(m), texto_(finesDeLinea(m.texto))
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
    // Read whole: a "\r" that ended the last piece makes one line end with a "\n" that starts this one.
    texto_ = finesDeLinea(m_.texto);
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
    ultimos_.clear();
    anchoMedido_ = -1;
    // The user's text is never read as Markdown; Ixa's falls back to plain when it cannot be read.
    crudo_ = !m_.deIxa || !MarkdownIxa::legible(texto_);
    if (crudo_) {
        MarkdownIxa::Tramo todo;
        todo.texto = texto_;
        insertar(cursor, {todo});
        return;
    }
    crecer();
}

void Burbuja::crecer()
{
    // Earlier paragraphs read the same whatever follows: only the last one is read again, and a
    // paragraph break that arrived fixes what lies before it.
    const qsizetype corte = inicioUltimo_ + MarkdownIxa::inicioUltimoParrafo(texto_.mid(inicioUltimo_));
    QList<MarkdownIxa::Tramo> fijos = MarkdownIxa::leer(texto_.mid(inicioUltimo_, corte - inicioUltimo_)).value_or(QList<MarkdownIxa::Tramo>{});
    QList<MarkdownIxa::Tramo> ultimos = MarkdownIxa::leer(texto_.mid(corte)).value_or(QList<MarkdownIxa::Tramo>{});
    QList<MarkdownIxa::Tramo> nuevos = fijos;
    nuevos += ultimos;

    // The runs that read as before stay in the document, and so does the shared start of the
    // first run that changed, when its style did not.
    int comun = 0;
    qsizetype j = 0;
    for (; j < nuevos.size() && j < ultimos_.size(); ++j) {
        const MarkdownIxa::Tramo& antes = ultimos_.at(j);
        const MarkdownIxa::Tramo& ahora = nuevos.at(j);
        MarkdownIxa::Tramo a = antes, b = ahora;
        a.texto.clear();
        b.texto.clear();
        if (!(a == b))
            break;
        if (antes.texto == ahora.texto) {
            comun += int(ahora.texto.size());
            continue;
        }
        const qsizetype largo = std::min(antes.texto.size(), ahora.texto.size());
        qsizetype igual = 0;
        while (igual < largo && antes.texto.at(igual) == ahora.texto.at(igual))
            ++igual;
        // Never split a surrogate pair between what stays and what goes.
        if (igual > 0 && igual < ahora.texto.size() && ahora.texto.at(igual - 1).isHighSurrogate())
            --igual;
        comun += int(igual);
        nuevos[j].texto = ahora.texto.mid(igual);
        break;
    }
    QTextCursor cursor(&doc_);
    cursor.setPosition(docUltimo_ + comun);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    insertar(cursor, nuevos.mid(j));

    if (corte != inicioUltimo_) {
        for (const MarkdownIxa::Tramo& t : fijos)
            docUltimo_ += int(t.texto.size());
        inicioUltimo_ = corte;
    }
    ultimos_ = ultimos;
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
