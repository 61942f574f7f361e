/*
 * Colours source code by token and paints it as if being typed. Text is handled in characters
 * (grapheme clusters): a table of boundaries translates between character indexes, used for typing
 * and tokenising, and the code unit offsets that Qt's format ranges need. The whole code is
 * coloured and measured once, which fixes the window's size. On each paint the elapsed time gives
 * a character count, the count gives a coloured prefix, and that prefix is laid out again only
 * when the count has changed.
 */
#include "presentations/slides/Codigo.h"

#include "presentations/slides/Vistas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Diapositivas {

namespace {

// The window's own colours: it stays dark whatever the theme.
QColor hex(const char* valor)
{
    return convertirHexEnColor(QString::fromLatin1(valor)).value_or(QColor(Qt::gray));
}

struct Colores {
    QColor ventana = hex("1E1D28");
    QColor barra = hex("2A2934");
    QColor comentario = hex("8F909F");
    QColor texto = hex("E3E2F2");
    QColor clave = hex("B9C3FF");
    QColor cadena = hex("7FD8AC");
    QColor numero = hex("F3B46B");
    QColor etiqueta = hex("FF9FC0");
};

const Colores& colores()
{
    // Built on the first call and shared from then on, so the hex strings are parsed once.
    static const Colores c;
    return c;
}

QColor colorDePunto(quint32 valor)
{
    // The padding restores leading zeros that the number loses: 0x00FF00 prints as FF00 and
    // becomes 00FF00.
    return convertirHexEnColor(QString::number(valor, 16).toUpper().rightJustified(6, u'0')).value_or(QColor(Qt::gray));
}

constexpr quint32 puntosVentana[] = {0xFF5F57, 0xFEBC2E, 0x28C840};
const QChar cursorBloque(0x258D);

constexpr qreal radioVentana = 30;
constexpr qreal ladoPunto = 18;
constexpr qreal entrePuntos = 12;
// The width of the three dots with their two gaps, 3 × 18 + 2 × 12 = 78. It must follow any change
// to those sizes or to the number of dots.
constexpr qreal anchoEquilibrio = 78;
constexpr qreal margenBarra = 28;
constexpr qreal altoMargenBarra = 22;
constexpr qreal margenCodigo = 40;
constexpr qreal espacio = 44;

// The list starts at 0 and ends at the text's length, so n characters give n + 1 entries: "a", a
// carriage return and line feed pair and "b" give 0, 1, 3, 4. Empty text gives just 0, that is, no
// characters.
QList<qsizetype> limitesDe(const QString& texto)
{
    QList<qsizetype> r{0};
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    for (qsizetype b = f.toNextBoundary(); b > 0; b = f.toNextBoundary())
        r.append(b);
    return r;
}

// A half-open range of character indexes, not code units; anadir does the conversion.
struct Token {
    qsizetype desde = 0, hasta = 0; // characters
    QColor color;
};

// The colouring walk over the characters [desde, n) of `texto`, whose boundaries are `b`.
class Lector {
public:
    // The text and the boundaries are held by reference and must outlive the reader. `n` may be
    // less than the whole text, and then nothing from n onwards is looked at. The language must
    // match "python" exactly; an absent one does not.
    Lector(const QString& texto, const QList<qsizetype>& b, qsizetype n, const std::optional<QString>& lenguaje)
        : t_(texto), b_(b), n_(n), python_(lenguaje == QStringLiteral("python"))
    {
    }

    // The tokens are contiguous and cover every character from `desde` to n. The loop ends because
    // token returns a range of at least one character.
    QList<Token> leer(qsizetype desde) const
    {
        QList<Token> r;
        for (qsizetype i = desde; i < n_;) {
            const Token k = token(i);
            r.append(k);
            i = k.hasta;
        }
        return r;
    }

private:
    QStringView c(qsizetype i) const { return QStringView(t_).mid(b_[i], b_[i + 1] - b_[i]); }
    // The first code point decides the class, so a letter followed by combining marks still counts
    // as a letter.
    char32_t primero(qsizetype i) const { return QStringView(c(i)).toUcs4().value(0); }
    // The bound is checked before the character is read, so callers may ask about i + 1 at the
    // end. A character of several code units matches nothing here.
    bool es(qsizetype i, char16_t x) const { return i < n_ && c(i).size() == 1 && c(i).front() == QChar(x); }
    bool letra(qsizetype i) const { return QChar::isLetter(primero(i)); }
    bool cifra(qsizetype i) const { return QChar::isNumber(primero(i)); }

    Token token(qsizetype i) const
    {
        const Colores& col = colores();
        // The order of the tests matters: comments and strings come first, so that words, digits
        // and tags inside them are not coloured separately. The line feed stays out of the
        // comment.
        if ((es(i, u'/') && es(i + 1, u'/')) || (python_ && es(i, u'#'))) {
            qsizetype j = i;
            while (j < n_ && !es(j, u'\n'))
                ++j;
            return {i, j, col.comentario};
        }
        for (char16_t q : {u'"', u'\'', u'`'}) {
            if (!es(i, q))
                continue;
            // A string runs to the same kind of quote, which is included, or stops before the line
            // feed or at the end of the text when it is not closed.
            qsizetype j = i + 1;
            while (j < n_ && !es(j, u'\n') && !es(j, q))
                ++j;
            if (es(j, q))
                ++j;
            return {i, j, col.cadena};
        }
        if (es(i, u'<')) {
            qsizetype j = i + 1;
            while (j < n_ && (letra(j) || cifra(j) || es(j, u'/') || es(j, u'.')))
                ++j;
            // A tag needs a name and some character after it. In "<div>" the token is "<div" and
            // the closing bracket is plain text. When the text ends right after "<div", or no name
            // follows, the bracket falls through to plain text.
            if (j > i + 1 && j < n_)
                return {i, j, col.etiqueta};
        }
        // Digits are tested before words, so "3.14" is one number and "2x" is a number and then a
        // word, while "x2" is a single word.
        if (cifra(i)) {
            qsizetype j = i + 1;
            while (j < n_ && (cifra(j) || es(j, u'.')))
                ++j;
            return {i, j, col.numero};
        }
        if (letra(i) || es(i, u'_')) {
            qsizetype j = i + 1;
            while (j < n_ && (letra(j) || cifra(j) || es(j, u'_')))
                ++j;
            // The lookup uses the whole word, so "format" is not coloured for its "for".
            const QString palabra = t_.mid(b_[i], b_[j] - b_[i]);
            return {i, j, palabrasClave().contains(palabra) ? col.clave : col.texto};
        }
        // Anything else, spaces and line feeds included, is a token of one character, which keeps
        // the walk moving.
        return {i, i + 1, col.texto};
    }

    const QString& t_;
    const QList<qsizetype>& b_;
    qsizetype n_;
    bool python_;
};

void anadir(TextoResaltado& r, const QList<qsizetype>& b, const Token& k)
{
    QTextLayout::FormatRange f;
    // For boundaries 0, 1, 3, 4, the token of characters 1 to 2 starts at code unit 1 and has
    // length 2.
    f.start = int(b[k.desde]);
    f.length = int(b[k.hasta] - b[k.desde]);
    f.format.setForeground(k.color);
    r.formatos.append(f);
}

void ponerCursor(TextoResaltado& r)
{
    QTextLayout::FormatRange f;
    // Taken before the block is appended, so it is the block's own position.
    f.start = int(r.texto.size());
    f.length = 1;
    f.format.setForeground(colores().clave);
    r.texto.append(cursorBloque);
    r.formatos.append(f);
}

QFont fuenteFija(qreal tamano, QFont::Weight peso)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt requires a pixel size above zero, hence the minimum of 1.
    f.setPixelSize(std::max(1, qRound(tamano)));
    f.setWeight(peso);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Code laid out in the window's area: line feeds break lines, long lines wrap anywhere.
std::shared_ptr<QTextLayout> maquetarCodigo(const TextoResaltado& texto, const QFont& fuente, qreal ancho, qreal interlineado,
                                            qreal* alto)
{
    // QTextLayout breaks at a line separator, not at a line feed, and a carriage return becomes a
    // zero-width space. Each replacement is one code unit for one, so the format ranges still fit.
    QString mostrado = texto.texto;
    for (QChar& ch : mostrado) {
        if (ch == u'\n')
            ch = QChar::LineSeparator;
        else if (ch == u'\r')
            ch = QChar(0x200B);
    }
    auto capa = std::make_shared<QTextLayout>(mostrado, fuente);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAnywhere);
    op.setTabStopDistance(4 * QFontMetricsF(fuente).horizontalAdvance(u' '));
    capa->setTextOption(op);
    capa->setFormats(texto.formatos);
    capa->beginLayout();
    qreal y = 0;
    bool primera = true;
    for (QTextLine l = capa->createLine(); l.isValid(); l = capa->createLine()) {
        l.setLineWidth(std::max<qreal>(1, ancho));
        if (!primera)
            y += interlineado;
        primera = false;
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    capa->endLayout();
    if (alto)
        *alto = y;
    return capa;
}

} // namespace

// One set serves every language, and matching is case sensitive: "def" is coloured whatever the
// slide's language is.
const QSet<QString>& palabrasClave()
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* p : {"const", "let", "var", "function", "return", "if", "else", "for", "while", "import", "from", "export",
                              "default", "async", "await", "await", "class", "new", "true", "false", "null", "undefined", "def",
                              "in", "struct", "func", "some", "type", "interface", "extends", "fn", "pub", "use", "self", "this"})
            r.insert(QString::fromLatin1(p));
        return r;
    }();
    return s;
}

TextoResaltado colorearCodigo(const QString& texto, const std::optional<QString>& lenguaje, bool cursor)
{
    TextoResaltado r{texto, {}};
    const QList<qsizetype> b = limitesDe(texto);
    for (const Token& k : Lector(texto, b, b.size() - 1, lenguaje).leer(0))
        anadir(r, b, k);
    if (cursor)
        ponerCursor(r);
    return r;
}

CodigoColoreado::CodigoColoreado(const QString& codigo, const std::optional<QString>& lenguaje)
    : codigo_(codigo)
    , lenguaje_(lenguaje)
    , limites_(limitesDe(codigo))
    , entero_(colorearCodigo(codigo, lenguaje, false))
{
}

TextoResaltado CodigoColoreado::prefijo(qsizetype caracteres, bool cursor) const
{
    // Counts outside the code are brought to its ends, so the index into the boundaries is valid.
    const qsizetype k = std::clamp<qsizetype>(caracteres, 0, largo());
    TextoResaltado r{codigo_.left(limites_[k]), {}};
    // A token that ends before the prefix does, looked past its end inside it too: it is the same.
    qsizetype desde = 0;
    for (const QTextLayout::FormatRange& f : entero_.formatos) {
        // A token ending exactly at the cut is read again too, since its class can depend on the
        // next character. For "<div>" cut to 4 characters, "<div" is not yet a tag; cut to 5, it
        // is, and its range is reused.
        if (f.start + f.length >= limites_[k])
            break;
        r.formatos.append(f);
        desde = f.start + f.length;
    }
    // Ranges count code units and the reader counts characters. `desde` is itself a boundary, so
    // the search in the sorted list finds its exact index.
    const qsizetype caracter = std::lower_bound(limites_.begin(), limites_.end(), desde) - limites_.begin();
    for (const Token& t : Lector(codigo_, limites_, k, lenguaje_).leer(caracter))
        anadir(r, limites_, t);
    if (cursor)
        ponerCursor(r);
    return r;
}

qsizetype Codigo::Escritura::paso() const
{
    // The typing aims at 90 characters per second, held between 2.5 and 5 seconds, and the step is
    // rounded up, so it may finish sooner. 360 characters aim at 240 ticks, 1.5 each, so 2 are
    // added per tick and it takes 180.
    const double ticks = 60 * std::clamp(double(largo) / 90, 2.5, 5.0);
    return std::max<qsizetype>(1, qsizetype(std::ceil(double(largo) / ticks)));
}

qsizetype Codigo::Escritura::ticks() const
{
    // Division rounded up: 361 characters at 2 per tick take 181 ticks, the last adding a single
    // one.
    return (largo + paso() - 1) / paso();
}

qsizetype Codigo::Escritura::escritos(double tiempo, bool estatico) const
{
    if (estatico)
        return largo;
    const double t = tiempo - espera;
    if (t <= 0)
        return 0;
    // A hair of slack so a tick that falls exactly on a frame counts.
    const qsizetype tick = qsizetype(std::floor(t * 60 + 1e-6));
    // The last step can overshoot (181 × 2 = 362 for 361 characters), and time goes on after the
    // end, so the count stops at the length.
    return std::min(largo, tick * paso());
}

qreal Codigo::tamano(const QString& codigo)
{
    // Counted by characters: a carriage return and line feed pair is one character, not a line feed.
    qsizetype lineas = 1;
    const QList<qsizetype> b = limitesDe(codigo);
    for (qsizetype i = 0; i + 1 < b.size(); ++i)
        lineas += b[i + 1] - b[i] == 1 && codigo.at(b[i]) == u'\n';
    // Ten lines give 470 / 15, about 31.3. Five would give 62.7 and are held at 44; thirty would
    // give 10.4 and are raised to 14.
    return std::clamp(470 / (1.5 * qreal(lineas)), 14.0, 44.0);
}

QString Codigo::etiqueta() const
{
    // The file name wins over the language whenever it is present, even if empty.
    return d.archivo.value_or(d.lenguaje.value_or(QString()));
}

Maqueta Codigo::maquetar(const Entorno& e) const
{
    Maqueta m;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    const qreal alto = Encabezado{d, 60}.maquetar(m, area.topLeft(), area.width(), e);

    const QString codigo = d.codigo.value_or(QString());
    const auto coloreado = std::make_shared<const CodigoColoreado>(codigo, d.lenguaje);
    // The length is in the same characters that prefijo counts, so the typed count can be passed
    // to it directly.
    const Escritura escritura{coloreado->largo()};
    const qreal S = tamano(codigo);
    const QFont letra = fuenteFija(S, QFont::Normal);
    const qreal anchoTexto = area.width() - 2 * margenCodigo;
    qreal altoTexto = 0;
    // The whole code, laid out (not drawn) so the window has its final size from the first frame.
    maquetarCodigo(coloreado->prefijo(coloreado->largo(), false), letra, anchoTexto, 0.3 * S, &altoTexto);
    // Code with no text still gets a window one line high.
    altoTexto = std::max(altoTexto, QFontMetricsF(letra).height());

    const QFont fuenteEtiqueta = fuenteFija(22, QFont::Medium);
    const qreal altoBarra = 2 * altoMargenBarra + std::max(ladoPunto, QFontMetricsF(fuenteEtiqueta).height());
    const qreal altoVentana = altoBarra + 2 * margenCodigo + altoTexto;
    const qreal libre = area.height() - alto - altoVentana - 3 * espacio;
    // The window takes half of the spare height above it. With none to spare it starts 88 below
    // the heading.
    const QRectF ventana(area.left(), area.top() + alto + 2 * espacio + std::max<qreal>(0, libre / 2), area.width(), altoVentana);

    // The typed prefix's layout, kept while the count stays the same from frame to frame.
    struct Ultima {
        qsizetype escritos = -1;
        std::shared_ptr<QTextLayout> capa;
    };
    // Held through a pointer so that the painter can update it while its captures stay constant,
    // and so that copies of the painter share one cache.
    auto ultima = std::make_shared<Ultima>();

    Elemento el;
    el.caja = ventana;
    el.entrada = Entrada{0.2, true, QSizeF(0, 44)};
    el.reloj = true;
    el.hasta = escritura.fin();
    el.pintar = [=, estatico = e.estatico, etiqueta = etiqueta()](QPainter& p, double tiempo) {
        const Colores& col = colores();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(col.ventana);
        p.drawRoundedRect(ventana, radioVentana, radioVentana);
        // The bar's square top covers the window's rounded top corners.
        const QRectF barra(ventana.topLeft(), QSizeF(ventana.width(), altoBarra));
        p.fillRect(barra, col.barra);
        qreal x = barra.left() + margenBarra;
        for (quint32 v : puntosVentana) {
            p.setBrush(colorDePunto(v));
            p.drawEllipse(QRectF(x, barra.center().y() - ladoPunto / 2, ladoPunto, ladoPunto));
            x += ladoPunto + entrePuntos;
        }
        p.setFont(fuenteEtiqueta);
        p.setPen(col.comentario);
        // Both sides give up the same 28 + 78, which clears the dots on the left and keeps the
        // label centred on the whole bar.
        p.drawText(barra.adjusted(margenBarra + anchoEquilibrio, 0, -margenBarra - anchoEquilibrio, 0),
                   Qt::AlignCenter | Qt::TextSingleLine, etiqueta);

        const qsizetype n = escritura.escritos(tiempo, estatico);
        // The initial -1 is a count that escritos does not return, so the first paint builds a
        // layout.
        if (ultima->escritos != n || !ultima->capa) {
            ultima->escritos = n;
            // Font, width and spacing must equal those used to measure the window, or lines would
            // wrap differently from the reserved height. The cursor shows until the last character
            // is typed, also during the initial wait, and not in a static rendering.
            ultima->capa = maquetarCodigo(coloreado->prefijo(n, n < escritura.largo), letra, anchoTexto, 0.3 * S, nullptr);
        }
        ultima->capa->draw(&p, barra.bottomLeft() + QPointF(margenCodigo, margenCodigo));
        p.restore();
    };
    m.elementos.append(el);
    return m;
}

} // namespace Diapositivas
