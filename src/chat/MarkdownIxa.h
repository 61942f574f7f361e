#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Ixa's replies as inline Markdown: emphasis (*a* _a_), strong (**a** __a__), both (***a***),
// code (`a`), strikethrough (~~a~~ ~a~), links ([a](url) and <url>) and backslash escapes, read
// into runs of styled text. White space and line breaks stay exactly as written, no block syntax
// is read, and HTML is plain text.
namespace MarkdownIxa {

struct Tramo {
    QString texto;
    bool enfasis = false;
    bool fuerte = false;
    bool codigo = false;
    bool tachado = false;
    QString enlace; // empty: not a link
    bool operator==(const Tramo&) const = default;
};

// Spans never cross a paragraph break (a blank line, "\n\n"): a paragraph reads the same on its
// own as inside the whole text, which lets a growing text be read again from its last paragraph.
// The runs of `texto`, neighbours of the same style joined. Nothing when the text cannot be read
// (it holds a broken UTF-16 sequence): the caller shows it raw. Reading takes time linear in the
// text's length, stray delimiters or not; `pasos`, when given, receives how many steps it took.
std::optional<QList<Tramo>> leer(const QString& texto, qint64* pasos = nullptr);

// Whether `leer` can read `texto`: no half of a surrogate pair stands alone.
bool legible(QStringView texto);

// Where the last paragraph of `texto` begins.
qsizetype inicioUltimoParrafo(const QString& texto);

// One paragraph read while it grows at its end, as a reply streams in. A piece costs about its own
// length: what lies before it is read again only from the first place whose reading the piece can
// change (an opener it may close, a code span or bracket it may end, a run or escape cut at the
// old end), so stray delimiters are not read again piece after piece. Reads exactly as `leer`.
class Creciente {
public:
    Creciente();
    ~Creciente();
    Creciente(Creciente&&) noexcept;
    Creciente& operator=(Creciente&&) noexcept;

    // Appends `pieza`, which must be readable and hold no paragraph break before the paragraph's
    // end. Returns how many characters at the start of the reading stay as they were.
    qsizetype anadir(QStringView pieza);
    // The runs of the reading from character `salida` on, the first one cut there.
    QList<Tramo> desde(qsizetype salida) const;
    // The whole reading, and its length in characters.
    const QList<Tramo>& tramos() const;
    qsizetype largo() const;
    const QString& texto() const;
    // Steps taken since it began.
    qint64 pasos() const;

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

// Whether a link may be opened: http and https only.
bool enlaceAbrible(const QString& enlace);

} // namespace MarkdownIxa
