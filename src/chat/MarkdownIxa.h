#pragma once

#include <QList>
#include <QString>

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

// Whether a link may be opened: http and https only.
bool enlaceAbrible(const QString& enlace);

} // namespace MarkdownIxa
