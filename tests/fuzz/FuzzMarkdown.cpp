// Ixa's reply as the chat's bubble reads it while the service streams it: the text grows piece by
// piece, and at each piece the bubble reads again only the last paragraph, keeping what it made of
// the earlier ones. When the stream ends, what it shows must be what a bubble made of the whole
// reply shows, and its characters those of the reply in their order, with only markup left out;
// every link it offers is checked before it is opened. The input is the reply in UTF-8 that may
// also carry lone surrogates (the stream's JSON can escape them), so broken UTF-16 reaches the
// reader too. bench/fuzz runs it with a time limit per input: a reply that takes long to read
// freezes the window.
#include "chat/MarkdownIxa.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <utility>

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

// One shown character and its style.
struct Letra {
    QChar c;
    MarkdownIxa::Tramo estilo;  // its `texto` left empty
    bool operator==(const Letra&) const = default;
};

// The bubble of one reply: its shown text, and where its last paragraph begins in the reply and
// in what is shown.
class Burbuja {
public:
    void poner(const QString& texto)
    {
        const bool crece = !crudo_ && texto.startsWith(texto_) && MarkdownIxa::leer(texto.mid(inicioUltimo_)).has_value();
        texto_ = texto;
        if (crece) {
            letras_.resize(docUltimo_);
            anadir(texto_.mid(inicioUltimo_));
        } else {
            componer();
        }
    }

    const QList<Letra>& letras() const { return letras_; }

private:
    void componer()
    {
        letras_.clear();
        inicioUltimo_ = 0;
        docUltimo_ = 0;
        crudo_ = !MarkdownIxa::leer(texto_);
        anadir(texto_);
    }

    void anadir(const QString& fuente)
    {
        if (crudo_) {
            for (const QChar c : fuente)
                letras_.append({c, {}});
            return;
        }
        const qsizetype inicioFuente = texto_.size() - fuente.size();
        const qsizetype corte = inicioFuente + MarkdownIxa::inicioUltimoParrafo(fuente);
        insertar(texto_.mid(inicioFuente, corte - inicioFuente));
        inicioUltimo_ = corte;
        docUltimo_ = letras_.size();
        insertar(texto_.mid(corte));
    }

    void insertar(const QString& trozo)
    {
        for (MarkdownIxa::Tramo t : MarkdownIxa::leer(trozo).value_or(QList<MarkdownIxa::Tramo>{})) {
            if (!t.enlace.isEmpty())
                MarkdownIxa::enlaceAbrible(t.enlace);
            const QString texto = std::exchange(t.texto, {});
            for (const QChar c : texto)
                letras_.append({c, t});
        }
    }

    QString texto_;
    QList<Letra> letras_;
    qsizetype inicioUltimo_ = 0;
    qsizetype docUltimo_ = 0;
    bool crudo_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QString respuesta = decodificar(datos, largo);

    // Pieces of a few characters, as the stream brings them; a piece may split a surrogate pair.
    constexpr qsizetype pieza = 5;
    Burbuja enVivo;
    for (qsizetype i = pieza; i < respuesta.size(); i += pieza)
        enVivo.poner(respuesta.left(i));
    enVivo.poner(respuesta);

    Burbuja entera;
    entera.poner(respuesta);
    if (!(enVivo.letras() == entera.letras()))
        std::abort();

    // Markup only takes characters away: what is shown is a subsequence of the reply.
    qsizetype j = 0;
    for (const Letra& l : entera.letras()) {
        while (j < respuesta.size() && respuesta.at(j) != l.c)
            ++j;
        if (j == respuesta.size())
            std::abort();
        ++j;
    }
    return 0;
}
