#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ReconocedorIdioma;

// The lexicon: requests in English, Portuguese or French rewritten into Spanish phrase by phrase,
// and the speech word lists of the stumble finder. The user's lexico.json in the video folder,
// read anew on every call and never written, else the built-in one.
namespace Lexico {

struct Datos {
    struct Idioma {
        QString nombre;                      // as the request log shows it
        QList<QStringList> frases;           // [phrase, Spanish]; other shapes are skipped later
        std::optional<QStringList> finTexto; // words that end the text after «que diga»

        static Idioma fromJson(const QJsonValue& valor, const QString& donde);
        bool operator==(const Idioma&) const = default;
    };
    struct Habla {
        QStringList muletillas;
        QStringList correcciones;
        QList<QStringList> corregirDiciendo;
        QStringList enfasis;

        static Habla fromJson(const QJsonValue& valor);
        bool operator==(const Habla&) const = default;
    };

    QMap<QString, Idioma> idiomas;  // by language code
    Habla habla;

    // Every key but `finTexto` is required and every value typed; throws ErrorJson otherwise.
    static Datos fromJson(const QJsonValue& valor);
    static Datos decodificar(const QByteArray& bytes);
    bool operator==(const Datos&) const = default;
};

// One language ready to translate, built from its entry on every call.
struct Traductor {
    QString nombre;
    QStringList finTexto;
    QRegularExpression patron;     // any phrase, not touching a letter or digit, longest first
    QHash<QString, QString> mapa;  // phrase in normal form -> Spanish
    QSet<QString> palabras;        // the words of its phrases, in normal form
    QSet<QString> espanolas;       // the words of their Spanish replacements

    Traductor() = default;
    explicit Traductor(const Datos::Idioma& idioma);
};

struct Traduccion {
    QString codigo;  // "es" when the text is taken as Spanish
    QString nombre;
    QString texto;

    bool operator==(const Traduccion&) const = default;
};

// The language of the text and the text in Spanish, with the user's lexicon (else the built-in one)
// and the app's recogniser. Never fails: a text taken as Spanish comes back unchanged.
Traduccion traducir(const QString& texto);
// The same with a given lexicon and recogniser.
Traduccion traducir(const QString& texto, const Datos& datos, const ReconocedorIdioma& reconocedor);

// Folded for case and diacritics, ’ as ', white space runs as one space, trimmed.
QString normalizar(const QString& texto);
// The winning code among es, en, pt and fr; Spanish on a tie or with no scores.
QString detectarIdioma(const QString& texto, const QMap<QString, Traductor>& traductores,
                       const ReconocedorIdioma& reconocedor);
// The code with the highest score; a tie with Spanish goes to Spanish, a tie between two others to
// English, then Portuguese, then French.
QString elegirIdioma(const QMap<QString, double>& puntos);
QMap<QString, Traductor> crearTraductores(const QMap<QString, Datos::Idioma>& idiomas);
// The pattern of one phrase: vowels, c and n with their accented forms, ' and ’ alike, spaces as \s+.
QString patronDeFrase(const QString& frase);

// The user's lexico.json in the video folder.
const QString& rutaUsuario();
// The built-in lexicon (resource lexico-video.json), made once; empty when it cannot be read.
const Datos& porDefecto();
// The user's lexicon when it reads and decodes, else the built-in one; never merged.
Datos cargar();
// The Spanish marker words, in normal form.
const QSet<QString>& palabrasEspanol();
// Whether a request's own words (in normal form) are Spanish by what the lexicon knows, whatever
// their number: some word is known only as Spanish, and words known only in another language are
// at most a third as many. Words every language has («la», «de», «no») and words none knows
// (names, numbers) say nothing.
bool pareceEspanol(const QStringList& palabras, const QMap<QString, Traductor>& traductores);

} // namespace Lexico
