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
#include <QTextBoundaryFinder>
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
    // Nothing is undone in a bubble: an undo stack would keep every piece's change.
    doc_.setUndoRedoEnabled(false);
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
    if (crece) {
        crecer();
        partir();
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
    cortes_.clear();
    cortesFijos_.clear();
    pasos_ += lector_.pasos();
    lector_ = MarkdownIxa::Creciente();
    leido_ = 0;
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
    // A paragraph break that arrived fixes what lies before it: that paragraph's reading is
    // finished, and a new one begins after the break. A break may straddle two pieces.
    qsizetype desde = std::max(inicioUltimo_, leido_ - 1);
    for (;;) {
        const qsizetype corte = texto_.indexOf(QLatin1String("\n\n"), desde);
        pasos_ += (corte < 0 ? texto_.size() : corte) - desde;
        if (corte < 0)
            break;
        const qsizetype ya = inicioUltimo_ + lector_.texto().size();
        seguir(QStringView(texto_).mid(ya, corte + 2 - ya));
        for (size_t i = 0; i < cortes_.size(); ++i)
            cortesFijos_.push_back(enDocumento(cortes_[i]));
        docUltimo_ += int(lector_.largo() + cortes_.size());
        cortes_.clear();
        pasos_ += lector_.pasos();
        lector_ = MarkdownIxa::Creciente();
        inicioUltimo_ = desde = corte + 2;
    }
    seguir(QStringView(texto_).mid(inicioUltimo_ + lector_.texto().size()));
    leido_ = texto_.size();
}

void Burbuja::seguir(QStringView pieza)
{
    if (pieza.isEmpty())
        return;
    qsizetype igual = lector_.anadir(pieza);
    // A cut stays only where the line before it still wraps there: the word after it and the
    // break opportunity that ends that word read as before.
    while (!cortes_.empty() && cortes_.back() >= igual)
        cortes_.pop_back();
    while (!cortes_.empty()) {
        const int inicio = enDocumento(cortes_.back()) + 1;
        const int fin = enDocumento(igual);
        QString tramo;
        for (int d = inicio; d < fin && tramo.size() < 200; ++d)
            tramo += doc_.characterAt(d);
        // A line cut inside a word (no break there) broke where its glyphs ran out: it stays.
        QString junto;
        for (int d = std::max(docUltimo_, inicio - 3); d < std::min(fin, inicio + 2); ++d)
            junto += d == inicio - 1 ? QString() : QString(doc_.characterAt(d));
        const qsizetype enCorte = std::min<qsizetype>(inicio - 1 - std::max(docUltimo_, inicio - 3), junto.size());
        QTextBoundaryFinder aqui(QTextBoundaryFinder::Line, junto);
        aqui.setPosition(enCorte);
        bool quieto = enCorte > 0 && enCorte < junto.size() && !aqui.isAtBoundary();
        QTextBoundaryFinder lineas(QTextBoundaryFinder::Line, tramo);
        for (qsizetype b = lineas.toNextBoundary(); b > 0 && b + 1 < tramo.size() && !quieto; b = lineas.toNextBoundary())
            quieto = lineas.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity;
        if (quieto)
            break;
        igual = std::min(igual, cortes_.back());
        cortes_.pop_back();
    }
    QTextCursor cursor(&doc_);
    cursor.setPosition(enDocumento(igual));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    insertar(cursor, lector_.desde(igual));
}

int Burbuja::enDocumento(qsizetype salida) const
{
    const auto antes = std::lower_bound(cortes_.begin(), cortes_.end(), salida) - cortes_.begin();
    return docUltimo_ + int(salida + antes);
}

void Burbuja::partir()
{
    if (anchoMedido_ < 0)
        return;
    const QTextBlock bloque = doc_.lastBlock();
    if (bloque.length() <= bloqueLargo || bloque.position() < docUltimo_)
        return;
    doc_.documentLayout()->blockBoundingRect(bloque); // lays it out
    const QTextLayout* capa = bloque.layout();
    if (!capa)
        return;
    // Where the block breaks go: at line starts, about half a long block apart, before its last
    // two lines.
    std::vector<qsizetype> nuevos;
    int ultimo = 0;
    const QString texto = bloque.text();
    for (int i = 1; i + 2 < capa->lineCount(); ++i) {
        const int inicio = capa->lineAt(i).textStart();
        // Only after a blank: a line broken inside a word may be kerned across the break.
        if (inicio - ultimo >= bloqueLargo / 2 && texto.at(inicio - 1) == u' ') {
            nuevos.push_back(bloque.position() + inicio - docUltimo_ - qsizetype(cortes_.size()));
            ultimo = inicio;
        }
    }
    if (nuevos.empty())
        return;
    QTextCursor cursor(&doc_);
    for (auto c = nuevos.rbegin(); c != nuevos.rend(); ++c) {
        cursor.setPosition(docUltimo_ + int(*c + qsizetype(cortes_.size())));
        cursor.insertBlock();
    }
    cortes_.insert(cortes_.end(), nuevos.begin(), nuevos.end());
}

void Burbuja::unir() const
{
    if (cortes_.empty() && cortesFijos_.empty())
        return;
    QTextCursor cursor(&doc_);
    cursor.beginEditBlock();
    for (auto c = qsizetype(cortes_.size()) - 1; c >= 0; --c) {
        cursor.setPosition(enDocumento(cortes_[size_t(c)]));
        cursor.deleteChar();
    }
    cortes_.clear();
    for (auto c = cortesFijos_.rbegin(); c != cortesFijos_.rend(); ++c) {
        cursor.setPosition(*c);
        cursor.deleteChar();
    }
    docUltimo_ -= int(cortesFijos_.size());
    cortesFijos_.clear();
    cursor.endEditBlock();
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
    // The cuts wrap the lines of the old width.
    unir();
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

qreal Burbuja::anchoIdeal() const
{
    if (cortes_.empty() && cortesFijos_.empty())
        return doc_.idealWidth();
    // The last line of a block cut by `partir` would count its trailing blanks, which the same line
    // wrapped inside one block does not.
    std::vector<int> cortes = cortesFijos_;
    for (qsizetype c : cortes_)
        cortes.push_back(enDocumento(c));
    qreal ancho = 0;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* capa = b.layout();
        if (!capa || capa->lineCount() == 0)
            continue;
        const int fin = b.position() + b.length() - 1;
        const bool cortado = std::binary_search(cortes.begin(), cortes.end(), fin);
        for (int i = 0; i < capa->lineCount(); ++i) {
            const QTextLine linea = capa->lineAt(i);
            if (!cortado || i + 1 < capa->lineCount()) {
                ancho = std::max(ancho, linea.naturalTextWidth());
                continue;
            }
            int sinBlancos = linea.textStart() + linea.textLength();
            const QString texto = b.text();
            while (sinBlancos > linea.textStart() && texto.at(sinBlancos - 1).isSpace())
                --sinBlancos;
            ancho = std::max(ancho, linea.cursorToX(sinBlancos) - linea.x());
        }
    }
    return ancho;
}

QRectF Burbuja::globo() const
{
    medir(width());
    const qreal ancho = qMin(anchoIdeal(), doc_.textWidth()) + 2 * margenX;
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
