// Ixa's reply in the chat's bubble while the service streams it: the bubble is given the text as
// it grows piece by piece, reads again only its last paragraph and rewrites its document from the
// first character that reads differently. When the stream ends, its document and height must be
// those of a bubble made of the whole reply, and the reader's runs the reply's characters in their
// order, with only markup left out; every link it offers is checked before it is opened. The input
// is the reply in UTF-8 that may also carry lone surrogates (the stream's JSON can escape them), so
// broken UTF-16 reaches the reader too. bench/fuzz runs it with a time limit per input: a reply
// that takes long to read freezes the window.
#include "chat/Burbuja.h"
#include "chat/ChatIxaNube.h"
#include "chat/MarkdownIxa.h"
#include "design/Fuentes.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <QUuid>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// UTF-8, also taking the three-byte forms of surrogates; any other broken byte is U+FFFD.
QString decodificar(const uint8_t* d, size_t n)
{
    QString s;
    s.reserve(qsizetype(n));
    for (size_t i = 0; i < n;) {
        const uint8_t b = d[i];
        char32_t c = 0xFFFD;
        size_t largo = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (d[i + 1] & 0xC0) == 0x80) {
            c = char32_t(b & 0x1F) << 6 | (d[i + 1] & 0x3F);
            largo = 2;
        } else if (b >= 0xE0 && b < 0xF0 && i + 2 < n && (d[i + 1] & 0xC0) == 0x80 && (d[i + 2] & 0xC0) == 0x80) {
            c = char32_t(b & 0x0F) << 12 | char32_t(d[i + 1] & 0x3F) << 6 | (d[i + 2] & 0x3F);
            largo = c < 0x800 ? 1 : 3;
            if (c < 0x800)
                c = 0xFFFD;
        } else if (b >= 0xF0 && b < 0xF5 && i + 3 < n && (d[i + 1] & 0xC0) == 0x80 && (d[i + 2] & 0xC0) == 0x80
                   && (d[i + 3] & 0xC0) == 0x80) {
            c = char32_t(b & 0x07) << 18 | char32_t(d[i + 1] & 0x3F) << 12 | char32_t(d[i + 2] & 0x3F) << 6
                | (d[i + 3] & 0x3F);
            largo = 4;
            if (c < 0x10000 || c > 0x10FFFF) {
                c = 0xFFFD;
                largo = 1;
            }
        }
        if (c >= 0x10000) {
            s += QChar(QChar::highSurrogate(c));
            s += QChar(QChar::lowSurrogate(c));
        } else {
            s += QChar(char16_t(c));
        }
        i += largo;
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Only the program's name goes to Qt: the fuzzer's own flags stay out of its hands.
    static int n = 1;
    static char* nombre[] = {(*argv)[0], nullptr};
    new QApplication(n, nombre);  // lives to the end of the process
    registrarFuentes();
    // The fonts load at the first layout, not in the first input.
    Burbuja(ChatIxaNube::Mensaje{QUuid(), true, QStringLiteral("*a*")}).heightForWidth(400);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QString respuesta = decodificar(datos, largo);

    // Pieces of one to seven characters, as the stream brings them; a piece may split a surrogate
    // pair. The bubble reads its last paragraph again at every piece, so a long reply comes in at
    // most 32 pieces: the time limit is for the reader, not for the length of a stream.
    const qsizetype pieza = std::max<qsizetype>(1 + respuesta.size() % 7, (respuesta.size() + 31) / 32);
    constexpr int ancho = 400;
    ChatIxaNube::Mensaje m{QUuid(), true, QString()};
    Burbuja enVivo(m);
    enVivo.resize(ancho, 40);
    for (qsizetype i = pieza; i < respuesta.size(); i += pieza) {
        m.texto = respuesta.left(i);
        enVivo.ponerMensaje(m);
    }
    m.texto = respuesta;
    enVivo.ponerMensaje(m);

    // Qt lays a script out a pixel differently the first time it needs a fallback font for it: a
    // bubble of the same reply laid out first loads the fonts both compared bubbles use.
    Burbuja(m).heightForWidth(ancho);
    Burbuja entera(m);
    if (enVivo.documento().toHtml() != entera.documento().toHtml()
        || enVivo.heightForWidth(ancho) != entera.heightForWidth(ancho))
        std::abort();

    // Markup only takes characters away: what is shown is a subsequence of the reply, and every
    // link is checked before it is opened.
    qsizetype j = 0;
    for (const MarkdownIxa::Tramo& t : MarkdownIxa::leer(respuesta).value_or(QList<MarkdownIxa::Tramo>{})) {
        if (!t.enlace.isEmpty())
            MarkdownIxa::enlaceAbrible(t.enlace);
        for (const QChar c : t.texto) {
            while (j < respuesta.size() && respuesta.at(j) != c)
                ++j;
            if (j == respuesta.size())
                std::abort();
            ++j;
        }
    }
    return 0;
}
