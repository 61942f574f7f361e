/*
 * Checks how a request gets its language detected and its wording turned into Spanish, and how the
 * lexicon behind that is decoded, loaded and replaced by the user's own file. Tests of single
 * rules use a small JSON lexicon held here and a recogniser with fixed answers, so the outcome
 * depends on the row alone. Others join the built-in lexicon to the system recogniser, and one of
 * those passes the translation on to the time readers. lexicoDelUsuario is the test that writes to
 * disk: it removes the file at Lexico::rutaUsuario() at its start and at its end.
 */
#include "video/model/ErrorJson.h"
#include "video/requests/CarpetaVideo.h"
#include "video/requests/LectoresTiempo.h"
#include "video/requests/Lexico.h"
#include "video/requests/ReconocedorIdioma.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <utility>

class PruebaLexico : public QObject {
    Q_OBJECT
private slots:
    void traducir_data();
    void traducir();
    void normalizar_data();
    void normalizar();
    void patronDeFrase_data();
    void patronDeFrase();
    void elegirIdioma_data();
    void elegirIdioma();
    void decodificar_data();
    void decodificar();
    void lexicoDelUsuario();
    void reconocedorDelSistema_data();
    void reconocedorDelSistema();
    void recursoIncluido_data();
    void recursoIncluido();
    void pedidosEnEspanol_data();
    void pedidosEnEspanol();
};

namespace {

// A recogniser that gives the same guesses whatever the text.
class ReconocedorFijo final : public ReconocedorIdioma {
public:
    explicit ReconocedorFijo(QMap<QString, double> guia)
        : guia_(std::move(guia))
    {
    }
    // The text plays no part, so a row can pair any words with any opinion and see what
    // Lexico::traducir makes of it.
    QMap<QString, double> reconocer(const QString&) const override { return guia_; }

private:
    QMap<QString, double> guia_;
};

// "en:0.9 es:0.1" -> {en: 0.9, es: 0.1}.
QMap<QString, double> leerGuia(const QString& texto)
{
    QMap<QString, double> guia;
    // Skipping empty parts makes "" an empty map, which stands for a recogniser without an
    // opinion.
    for (const QString& par : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList lados = par.split(QLatin1Char(':'));
        // Every pair needs its colon, since the second element is read without a check. A code
        // given twice keeps its last value.
        guia.insert(lados[0], lados[1].toDouble());
    }
    return guia;
}

// A small lexicon of the test's own, with the odd entries a hand-written file may hold.
const QByteArray fixture = QByteArrayLiteral(R"({
  "idiomas": {
    "en": {
      "nombre": "Inglés",
      "frases": [
        ["remove", "quita"], ["the beginning", "el principio"], ["the beginning of", "el principio de"],
        ["the end", "el final"], ["at the end", "al final"], ["add", "pon"], ["a text", "un texto"],
        ["that says", "que diga"], ["please", ""], ["delete", "elimina"], ["DELETÉ", "borra"],
        ["where", "donde"], ["the cats", "los gatos"], ["don't appear", "no sale"], ["come out", "salen"],
        ["that’s it", "eso es"], ["to", "a"], ["   ", "nada"], ["sola"], ["", "vacío"], ["x", "y", "z"]
      ],
      "finTexto": ["at"]
    },
    "fr": {
      "nombre": "Francés",
      "frases": [["ajoute", "pon"], ["un texte", "un texto"], ["qui dit", "que diga"], ["enlève", "quita"],
                 ["le début", "el principio"]]
    },
    "de": {"nombre": "Alemán", "frases": [["entferne", "quita"]], "extra": true}
  },
  "habla": {"muletillas": ["eh"], "correcciones": ["perdón"], "corregirDiciendo": [["no", "perdón"]],
            "enfasis": ["muy"]},
  "version": 3
})");

// Replaces the whole content of the file. The checks inside leave just this helper when they fail:
// the failure is recorded, but the calling test goes on.
void escribirArchivo(const QString& ruta, const QByteArray& contenido)
{
    // The file is closed when this object goes out of scope, so its content is written out by the
    // time the helper returns and the caller can load it at once.
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(archivo.write(contenido), contenido.size());
}

// What the time readers take from a text on a 60 s video, the readings that gave something.
QString leerTiempos(const QString& texto)
{
    // Readings are added in a fixed order, portions, then range, then duration, and the expected
    // strings in recursoIncluido rely on it. One phrase may feed two readers: "los primeros 10
    // segundos" is both a portion and a duration of 10.
    QStringList lecturas;
    for (const Porcion& p : leerPorcionesDelVideo(texto, 60))
        lecturas.append(QStringLiteral("%1 %2-%3").arg(p.etiqueta).arg(p.inicio).arg(p.fin));
    if (const auto rango = leerRangoDeTiempo(texto, 60))
        lecturas.append(QStringLiteral("rango %1-%2").arg(rango->first).arg(rango->second));
    if (const auto duracion = leerDuracion(texto))
        lecturas.append(QStringLiteral("durante %1").arg(*duracion));
    return lecturas.join(QStringLiteral(" | "));
}

} // namespace


void PruebaLexico::traducir_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("guia");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("traducido");

    // The second column is what the fixed recogniser will answer, in the notation leerGuia reads.
    QTest::newRow("espanol sin tocar") << "quita el principio" << "es:1" << "es" << "Español" << "quita el principio";
    QTest::newRow("vacio") << "" << "" << "es" << "Español" << "";
    // A request taken for Spanish comes back as typed, with its run of blanks intact. Text in
    // another language has them reduced to one, as the row for English without phrases shows.
    QTest::newRow("nada puntua") << "zzz   qqq" << "" << "es" << "Español" << "zzz   qqq";
    // The recogniser is sure of Portuguese, but the small lexicon has no entry for it, so there is
    // nothing to translate with and the request stays Spanish.
    QTest::newRow("idioma sin entrada") << "remova o início" << "pt:1" << "es" << "Español" << "remova o início";
    // The lexicon does hold a German phrase for "entferne". Having an entry is not enough: German
    // is not among the languages that can be chosen.
    QTest::newRow("otra entrada nunca se elige") << "entferne das" << "" << "es" << "Español" << "entferne das";
    // Six words are enough for the recogniser to count, and it decides for English although no
    // phrase matches. The result then differs from the input in its blanks alone.
    QTest::newRow("ingles sin frases") << "hello   world  again my dear friend" << "en:1" << "en" << "Inglés"
                                       << "hello world again my dear friend";
    // On a few words the recogniser has no say: it takes short Spanish for English.
    QTest::newRow("corto sin reconocedor") << "hello   world  again" << "en:1" << "es" << "Español"
                                           << "hello   world  again";
    // Four words are still too few for the recogniser, so its 0.95 for English changes nothing.
    QTest::newRow("corto en espanol") << "recorta a la mitad" << "en:0.95 es:0.05" << "es" << "Español"
                                      << "recorta a la mitad";
    // The text to show is left out of the detection and never rewritten.
    QTest::newRow("el texto a mostrar en ingles") << "pon el texto Welcome to the show" << "en:1" << "es" << "Español"
                                                  << "pon el texto Welcome to the show";
    // What follows "que diga" is text to show. If it counted, "remove", "the beginning" and "the
    // end" would turn this Spanish request into English.
    QTest::newRow("que diga en espanol") << "pon un texto largo que diga remove the beginning to the end" << "en:1"
                                         << "es" << "Español" << "pon un texto largo que diga remove the beginning to the end";
    // Quotes also take their content out of the count, and the Spanish words on both sides of them
    // remain to decide.
    QTest::newRow("comillas fuera de la deteccion") << "pon «remove the beginning to the end» arriba del todo" << "en:1"
                                                    << "es" << "Español"
                                                    << "pon «remove the beginning to the end» arriba del todo";
    QTest::newRow("frases") << "Remove the beginning" << "en:0.9 es:0.1" << "en" << "Inglés" << "quita el principio";
    // With no opinion from the recogniser, the matching phrases are enough to choose English.
    QTest::newRow("las frases deciden sin guia") << "remove the beginning" << "" << "en" << "Inglés"
                                                 << "quita el principio";
    // "to" is a phrase of the lexicon, yet words this short give no points however often they
    // appear, because they are common to several languages.
    QTest::newRow("frases cortas no cuentan") << "to to to" << "" << "es" << "Español" << "to to to";
    // One word speaks for each language and the guesses are equal. A tie keeps the request in
    // Spanish, which leaves it as the user typed it.
    QTest::newRow("empate es espanol") << "quita remove" << "es:0.5 en:0.5" << "es" << "Español" << "quita remove";
    // "Removed" begins with "remove", but a phrase must end where the word ends. Otherwise the
    // result would start with "quitad".
    QTest::newRow("letra pegada") << "Removed it from my video last night" << "en:1" << "en" << "Inglés"
                                  << "Removed it from my video last night";
    // "the beginning" has a translation and stays as it is, since quoted text is what the user
    // wants to see on screen. The next two rows ask the same of the other quote styles.
    QTest::newRow("comillas latinas") << "Remove «the beginning»" << "en:1" << "en" << "Inglés"
                                      << "quita «the beginning»";
    QTest::newRow("comillas rectas") << "Remove \"the beginning\"" << "en:1" << "en" << "Inglés"
                                     << "quita \"the beginning\"";
    QTest::newRow("comillas inglesas") << "Remove “the beginning”" << "en:1" << "en" << "Inglés"
                                       << "quita “the beginning”";
    // Without quotes the text to show runs until a word listed in "finTexto". Here "at" ends it,
    // so "Remove this" is kept and "at the end" is translated.
    QTest::newRow("que diga hasta fin de texto") << "add a text that says Remove this at the end" << "en:1" << "en"
                                                 << "Inglés" << "pon un texto que diga Remove this al final";
    // With quotes the closing mark sets the limit, and translation resumes after it.
    QTest::newRow("que diga con comillas") << "add a text that says \"Remove\" at the end" << "en:1" << "en"
                                           << "Inglés" << "pon un texto que diga \"Remove\" al final";
    // The French entry has no "finTexto", so the text to show runs to the end, although "enlève"
    // and "le début" both have translations.
    QTest::newRow("que diga sin fin de texto") << "ajoute un texte qui dit Enlève le début" << "fr:1" << "fr"
                                               << "Francés" << "pon un texto que diga Enlève le début";
    QTest::newRow("sin acentos ni mayusculas") << "ENLEVE LE DEBUT" << "fr:1" << "fr" << "Francés"
                                               << "quita el principio";
    // "delete" and "DELETÉ" are the same key once case and accents are folded. The later entry
    // replaces the earlier one, so "borra" wins over "elimina".
    QTest::newRow("clave repetida gana la ultima") << "delete the end" << "en:1" << "en" << "Inglés"
                                                   << "borra el final";
    // "please" translates to nothing. The blank next to it has to go too: no space may remain at
    // the start here, nor a double one in the middle in the next row.
    QTest::newRow("reemplazo vacio al principio") << "please remove the end" << "en:1" << "en" << "Inglés"
                                                  << "quita el final";
    QTest::newRow("reemplazo vacio en medio") << "remove please the end" << "en:1" << "en" << "Inglés"
                                              << "quita el final";
    // "the beginning" and "the beginning of" both fit at this point, and the longer must win or
    // "of" would be left untranslated. "it" has no entry and stays.
    QTest::newRow("la frase mas larga") << "remove the beginning of it" << "en:1" << "en" << "Inglés"
                                        << "quita el principio de it";
    // Taken phrase by phrase this would be "quita donde los gatos no sale". After "donde" the verb
    // is moved in front of its subject, and it is not made to agree with the plural.
    QTest::newRow("reordena donde sale") << "remove where the cats don't appear" << "en:1" << "en" << "Inglés"
                                         << "quita donde no sale los gatos";
    // The text has a curved apostrophe and the key a straight one. The row after it has them the
    // other way round, so both sides must be brought to one form.
    QTest::newRow("apostrofo curvo en el texto") << "remove where the cats don’t appear" << "en:1" << "en"
                                                 << "Inglés" << "quita donde no sale los gatos";
    QTest::newRow("apostrofo recto en el texto") << "that's it" << "en:1" << "en" << "Inglés" << "eso es";
    // "salen" starts with "sale" but is another word. Moving just its first letters would leave a
    // stray "n", so the order is kept.
    QTest::newRow("salen no se rompe") << "remove where the cats come out" << "en:1" << "en" << "Inglés"
                                       << "quita donde los gatos salen";
    // The verb is moved in translated text alone. This request was Spanish from the start and
    // keeps its own order.
    QTest::newRow("espanol no se reordena") << "quita donde el gato sale" << "" << "es" << "Español"
                                            << "quita donde el gato sale";
}

void PruebaLexico::traducir()
{
    QFETCH(QString, texto);
    QFETCH(QString, guia);
    QFETCH(QString, codigo);
    QFETCH(QString, nombre);
    QFETCH(QString, traducido);

    // Decoding must put up with the odd entries in the fixture: pairs of the wrong length, blank
    // keys and fields it does not know. If it threw here, every row would fail.
    const Lexico::Datos datos = Lexico::Datos::decodificar(fixture);
    const Lexico::Traduccion t = Lexico::traducir(texto, datos, ReconocedorFijo(leerGuia(guia)));
    QCOMPARE(t.texto, traducido);
    QCOMPARE(t.codigo, codigo);
    QCOMPARE(t.nombre, nombre);
}

void PruebaLexico::normalizar_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    // Besides folding case and accents, it trims both ends and turns tabs and repeated blanks into
    // one space.
    QTest::newRow("acentos y espacios") << "  Quítale   EL\tVídeo \n" << "quitale el video";
    // The tilde of ñ is dropped like any accent, so "Año" and "ano" become one key.
    QTest::newRow("enie") << "Año" << "ano";
    QTest::newRow("apostrofo curvo") << "It’s" << "it's";
    // The fixture's key of three blanks therefore ends up equal to its empty key, and neither
    // holds anything to search for.
    QTest::newRow("solo espacios") << " \t " << "";
}

void PruebaLexico::normalizar()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(Lexico::normalizar(texto), esperado);
}

void PruebaLexico::patronDeFrase_data()
{
    QTest::addColumn<QString>("frase");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("coincide");

    // One blank in the phrase accepts several in the text, and plain letters accept accented ones.
    // The next row shows that accents in the phrase itself are not required of the text.
    QTest::newRow("acentos del texto") << "mas rapido" << "MÁS   rápido" << true;
    QTest::newRow("acentos de la frase") << "más rápido" << "mas rapido" << true;
    QTest::newRow("cedilla y enie") << "ca n" << "ça ñ" << true;
    QTest::newRow("apostrofos") << "c'est" << "c’est" << true;
    QTest::newRow("apostrofos al reves") << "c’est" << "c'est" << true;
    // Parentheses, plus and question mark must be taken literally. Left as regular expression
    // signs they would match other texts or make the pattern invalid.
    QTest::newRow("signos escapados") << "(1+1)?" << "(1+1)?" << true;
    QTest::newRow("punto literal") << "a.b" << "axb" << false;
    // The emoji takes two UTF-16 units, so a pattern built unit by unit must not split or alter
    // the pair.
    QTest::newRow("fuera del plano basico") << "🎬 go" << "🎬 GO" << true;
    QTest::newRow("otra letra") << "gato" << "pato" << false;
}

void PruebaLexico::patronDeFrase()
{
    QFETCH(QString, frase);
    QFETCH(QString, texto);
    QFETCH(bool, coincide);
    // Lexico::patronDeFrase returns a fragment. The anchors make it cover the whole text, and
    // ignoring case is the job of the options, so code that uses the fragment has to supply them
    // too.
    const QRegularExpression patron(QStringLiteral("^") + Lexico::patronDeFrase(frase) + QStringLiteral("$"),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::UseUnicodePropertiesOption);
    // An invalid pattern matches nothing, which would let the rows that expect false pass. Its
    // validity is therefore checked first.
    QVERIFY2(patron.isValid(), qPrintable(patron.errorString()));
    QCOMPARE(patron.match(texto).hasMatch(), coincide);
}

void PruebaLexico::elegirIdioma_data()
{
    QTest::addColumn<QString>("puntos");
    QTest::addColumn<QString>("esperado");

    // No points at all, or zeros all round as in the next row, fall back to Spanish, so a request
    // that gives no clue is left alone.
    QTest::newRow("sin puntos") << "" << "es";
    QTest::newRow("todo cero") << "es:0 en:0 pt:0 fr:0" << "es";
    QTest::newRow("empate con espanol") << "es:2 en:2" << "es";
    // The order typed here does not reach the function, because leerGuia returns a QMap sorted by
    // code. Spanish wins the tie by rule and not by position.
    QTest::newRow("espanol empata al final") << "en:2 fr:2 es:2" << "es";
    QTest::newRow("gana el mayor") << "es:1 en:0.5 pt:0.2 fr:3.1" << "fr";
    QTest::newRow("empate entre otros va al ingles") << "es:1 en:2 pt:2 fr:2" << "en";
    // Portuguese beats French although "fr" comes first in the map, so ties follow a fixed
    // preference: Spanish, English, Portuguese, French.
    QTest::newRow("empate sin ingles va al portugues") << "es:1 fr:2 pt:2" << "pt";
}

void PruebaLexico::elegirIdioma()
{
    QFETCH(QString, puntos);
    QFETCH(QString, esperado);
    QCOMPARE(Lexico::elegirIdioma(leerGuia(puntos)), esperado);
}

void PruebaLexico::decodificar_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valido");

    // A valid block shared by the rows that test something else, so each of those has a single
    // reason to be accepted or rejected.
    const QByteArray habla = R"("habla": {"muletillas": [], "correcciones": [], "corregirDiciendo": [], "enfasis": []})";
    // The fixture must decode although some of its pairs have one or three elements and it carries
    // fields such as "extra" and "version".
    QTest::newRow("la prueba") << fixture << true;
    QTest::newRow("vacio") << QByteArray("{\"idiomas\": {}, " + habla + "}") << true;
    // An explicit null is taken like a missing "finTexto", while a value of another type, in the
    // next row, is an error.
    QTest::newRow("fin de texto nulo") << QByteArray(R"({"idiomas": {"en": {"nombre": "I", "frases": [], "finTexto": null}}, )"
                                                     + habla + "}")
                                       << true;
    QTest::newRow("fin de texto no es lista") << QByteArray(R"({"idiomas": {"en": {"nombre": "I", "frases": [], "finTexto": 1}}, )"
                                                            + habla + "}")
                                              << false;
    // The wrong type inside a pair is rejected, unlike the wrong number of elements, which the
    // fixture shows to be accepted.
    QTest::newRow("frase con numero") << QByteArray(R"({"idiomas": {"en": {"nombre": "I", "frases": [["a", 1]]}}, )"
                                                    + habla + "}")
                                      << false;
    QTest::newRow("sin nombre") << QByteArray(R"({"idiomas": {"en": {"frases": []}}, )" + habla + "}") << false;
    // Both top-level blocks are required. lexicoDelUsuario uses this same text as a file that is
    // valid JSON and still cannot be used.
    QTest::newRow("sin habla") << QByteArray(R"({"idiomas": {}})") << false;
    QTest::newRow("habla sin enfasis")
        << QByteArray(R"({"idiomas": {}, "habla": {"muletillas": [], "correcciones": [], "corregirDiciendo": []}})")
        << false;
    QTest::newRow("una lista") << QByteArray("[]") << false;
    QTest::newRow("roto") << QByteArray("{ \"idiomas\": ") << false;
}

void PruebaLexico::decodificar()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valido);
    bool decodifico = true;
    // Just ErrorJson counts as a rejection. Any other exception leaves the test and is not
    // mistaken for one.
    try {
        Lexico::Datos::decodificar(json);
    } catch (const ErrorJson&) {
        decodifico = false;
    }
    QCOMPARE(decodifico, valido);
}

void PruebaLexico::lexicoDelUsuario()
{
    QCOMPARE(Lexico::rutaUsuario(), carpetaVideo() + QStringLiteral("/lexico.json"));
    // A file left by an earlier run would be loaded in place of the built-in lexicon, and the
    // comparison below would fail.
    QFile::remove(Lexico::rutaUsuario());
    // Without this, two empty lexicons would compare equal on the next line and prove nothing.
    QVERIFY(!Lexico::porDefecto().idiomas.isEmpty());
    QCOMPARE(Lexico::cargar(), Lexico::porDefecto());

    // For the three-word request used below, the phrases of the loaded file decide the language
    // and the wording.
    const ReconocedorFijo ingles({{QStringLiteral("en"), 1.0}});
    escribirArchivo(Lexico::rutaUsuario(), fixture);
    // The user's file takes the place of the built-in lexicon entirely: the result equals the
    // decoded fixture, with nothing added to it.
    QCOMPARE(Lexico::cargar(), Lexico::Datos::decodificar(fixture));
    QCOMPARE(Lexico::traducir(QStringLiteral("Remove the beginning"), Lexico::cargar(), ingles).texto,
             QStringLiteral("quita el principio"));
    // The app's own path: the user's file and the real recogniser.
    QCOMPARE(Lexico::traducir(QStringLiteral("Remove the beginning")),
             (Lexico::Traduccion{QStringLiteral("en"), QStringLiteral("Inglés"), QStringLiteral("quita el principio")}));

    // Edited while running: the next call reads it.
    QByteArray otro = fixture;
    // This edits a copy and leaves the fixture as it is. The text searched for must match the
    // fixture byte for byte, or nothing is replaced and the check below still gets "quita".
    otro.replace(R"(["remove", "quita"])", R"(["remove", "borra"])");
    escribirArchivo(Lexico::rutaUsuario(), otro);
    QCOMPARE(Lexico::traducir(QStringLiteral("Remove the beginning"), Lexico::cargar(), ingles).texto,
             QStringLiteral("borra el principio"));

    // Broken, or decoding but incomplete: the built-in lexicon whole, nothing merged.
    escribirArchivo(Lexico::rutaUsuario(), QByteArrayLiteral("{ \"idiomas\": "));
    QCOMPARE(Lexico::cargar(), Lexico::porDefecto());
    // This parses as JSON but has no "habla", so decoding throws and loading must fall back just
    // as it does for the broken file.
    escribirArchivo(Lexico::rutaUsuario(), QByteArrayLiteral(R"({"idiomas": {}})"));
    QCOMPARE(Lexico::cargar(), Lexico::porDefecto());
    // Leaves no user file behind. A check that fails earlier returns before reaching this line,
    // which the removal at the start makes up for on the next run.
    QFile::remove(Lexico::rutaUsuario());
}

void PruebaLexico::reconocedorDelSistema_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("ingles") << "Please remove the first ten seconds of this video" << "en";
    QTest::newRow("espanol") << "Quita los primeros diez segundos del vídeo, por favor" << "es";
    QTest::newRow("portugues") << "Remova os primeiros dez segundos do vídeo, por favor" << "pt";
    QTest::newRow("frances") << "Enlève les dix premières secondes de la vidéo, s'il te plaît" << "fr";
    // When the text is too short to judge, the answer is an empty map and not a weak guess.
    QTest::newRow("demasiado corto") << "undo" << "";
    QTest::newRow("vacio") << "" << "";
    // This is the sentence of the first row with one control character added, and that alone must
    // empty the result.
    QTest::newRow("caracter de control") << QString::fromUtf8("Please remove the first ten seconds\x1f of this video") << "";
}

void PruebaLexico::reconocedorDelSistema()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    // The leading :: is needed because this test slot has the same name as the free function and
    // would hide it inside the class.
    const QMap<QString, double> guia = ::reconocedorDelSistema().reconocer(texto);
    if (esperado.isEmpty()) {
        QVERIFY(guia.isEmpty());
        return;
    }
    double total = 0;
    QString mejor;
    for (auto it = guia.constBegin(); it != guia.constEnd(); ++it) {
        // Languages outside these four must have been dropped before the result is returned.
        QVERIFY(QStringList({"es", "en", "pt", "fr"}).contains(it.key()));
        total += it.value();
        // Only a strictly higher score takes the lead, so of two equal ones the first in code
        // order stays.
        if (mejor.isEmpty() || it.value() > guia.value(mejor))
            mejor = it.key();
    }
    // The scores are shares of one whole, so they must add up to 1. The small margin allows for
    // rounding in the sum.
    QVERIFY(std::abs(total - 1) < 1e-9);
    QCOMPARE(mejor, esperado);
}

void PruebaLexico::recursoIncluido_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("traducido");
    QTest::addColumn<QString>("lectura");

    // "10 segundos" comes right after the ordinal, so it is read twice: as the portion 0-10 and as
    // a duration of 10.
    QTest::newRow("en primeros") << "Remove the first 10 seconds" << "en" << "quita los primeros 10 segundos"
                                 << "Los primeros 10 s 0-10 | durante 10";
    QTest::newRow("en rango") << "Mute the video from 0:05 to 0:12" << "en" << "silencia el vídeo desde 0:05 a 0:12"
                              << "rango 5-12";
    // Half of the 60 s that leerTiempos assumes, so the last one is 30-60.
    QTest::newRow("en ultima mitad") << "Speed up the last half" << "en" << "acelera la última mitad"
                                     << "La segunda mitad 30-60";
    // "at the top" closes the text to show, which keeps its English, and the translation goes on
    // from there. The 5 seconds are still found behind it.
    QTest::newRow("en texto") << "Add a title that says Hello World at the top for 5 seconds" << "en"
                              << "pon un título que diga Hello World arriba durante 5 segundos" << "durante 5";
    // A tie between English and Portuguese goes to English, as in elegirIdioma. The sentence holds
    // no time, so the reading is empty.
    QTest::newRow("en empate con portugues") << "Remove the pauses" << "en" << "quita las pausas" << "";
    QTest::newRow("en donde sale") << "Remove where the dog appears" << "en" << "quita donde sale el perro" << "";
    QTest::newRow("pt ultimos") << "Remova os últimos 5 segundos" << "pt" << "quita los últimos 5 segundos"
                                << "Los últimos 5 s 55-60 | durante 5";
    QTest::newRow("pt rango") << "Acelere do 0:10 até 0:20" << "pt" << "acelera del 0:10 hasta 0:20"
                              << "rango 10-20";
    QTest::newRow("pt primera mitad") << "Silencie a primeira metade" << "pt" << "silencia la primera mitad"
                                      << "La primera mitad 0-30";
    // The French order puts the number before the ordinal. The portion is still recognised, but
    // there is no duration, because "diez" is not next to "segundos".
    QTest::newRow("fr diez primeros") << "Enlève les dix premières secondes" << "fr" << "quita los diez primeros segundos"
                                      << "Los primeros 10 s 0-10";
    // "Coupe le son" has to be translated as one phrase. Taken apart, its verb would ask for a cut
    // and not for silence.
    QTest::newRow("fr rango") << "Coupe le son de 5 à 10" << "fr" << "silencia de 5 a 10" << "rango 5-10";
    QTest::newRow("fr durante") << "Accélère pendant 3 secondes au début" << "fr"
                                << "acelera durante 3 segundos al principio" << "durante 3";
    QTest::newRow("espanol") << "quita los primeros 10 segundos" << "es" << "quita los primeros 10 segundos"
                             << "Los primeros 10 s 0-10 | durante 10";
}

void PruebaLexico::recursoIncluido()
{
    QFETCH(QString, texto);
    QFETCH(QString, codigo);
    QFETCH(QString, traducido);
    QFETCH(QString, lectura);

    const Lexico::Datos& datos = Lexico::porDefecto();
    // Spanish has no entry of its own, being the language the others are turned into. The list is
    // compared in order, so a new code has to be placed where keys() returns it.
    QCOMPARE(datos.idiomas.keys(), (QStringList{"en", "fr", "pt"}));
    for (const char* palabra : {"eh", "em"})
        QVERIFY(datos.habla.muletillas.contains(QLatin1String(palabra)));
    QVERIFY(datos.habla.correcciones.contains(QStringLiteral("perdón")));
    QVERIFY(datos.habla.correcciones.contains(QStringLiteral("digo")));

    const Lexico::Traduccion t = Lexico::traducir(texto, datos, ::reconocedorDelSistema());
    QCOMPARE(t.codigo, codigo);
    QCOMPARE(t.texto, traducido);
    // Runs the translation through the real time readers: a wording that is good Spanish but that
    // they do not understand fails here.
    QCOMPARE(leerTiempos(t.texto), lectura);
}

void PruebaLexico::pedidosEnEspanol_data()
{
    // One column is enough, because every row expects the same outcome: Spanish, and the text as
    // it was.
    QTest::addColumn<QString>("texto");
    // Ordinary requests: short ones the recogniser alone takes for English or Portuguese.
    const char* const espanoles[] = {
        "recorta a la mitad",
        "divide en 3 partes",
        "silencia todo",
        "voltea el vídeo",
        "quita los últimos 2,5 s",
        "quita el principio",
        "quita el final",
        "quita del 0:14 al 0:17",
        "quita donde nadie habla",
        "quita donde no sale el perro",
        "quita donde sale el perro",
        "quita el texto",
        "quita la estampa",
        "quita la música",
        "quita las partes sin el gato",
        "quita las pausas",
        "quita los silencios",
        "quita donde me equivoqué",
        "quita el fondo y desenfócalo",
        "sube las sombras y más nitidez",
        "ponle un filtro retro",
        "silencia el final",
        "hazla cuadrada",
        "pon esta imagen",
        "pon un texto que diga «Hola» arriba",
        "mueve el título arriba",
        "hazlo más grande",
        "ponlo en rojo",
        "cámbialo por Hola",
        "dibuja un Hola arriba",
        "divide a la mitad",
        "corta por la mitad y deja la primera",
        "pon el texto Hola mundo en el segundo clip",
        "pon un corazón",
        "pon un gato",
        "pon un letrero grande Oferta",
        "pon un subtítulo arriba",
        "pon un texto arriba",
        "pon un título grande Hola al final",
        "pon una estampa",
        "quita donde me trabé",
        "quita el final del primer clip",
        "quita el segundo trozo",
        "quita los errores",
        "quita unos 3 segundos",
        "quítalo todo",
        "subtitula el vídeo",
        "deshaz el recorte",
        "deshaz",
        "acelera del 0:10 al 0:20",
        "silencia del 0:05 al 0:08",
        "deja solo del 0:12 al 0:18",
        "deja solo la primera mitad",
        "acelera las partes sin pasto",
        "silencia las partes sin el perro",
        "pon música de fondo",
        "baja la música",
        "sube la música",
        "quita el filtro",
        "pon una transición entre las partes",
        "quita las transiciones",
        "ponlo vertical",
        "hazlo horizontal",
        "gira el vídeo",
        "endereza el vídeo",
        "acércalo un poco",
        "aleja el vídeo",
        "más brillo",
        "menos contraste",
        "ponlo en blanco y negro",
        "aclara el vídeo",
        "oscurece un poco",
        "quita el fondo",
        "pon un fondo azul",
        "cambia el fondo por una playa",
        "dibuja un círculo rojo",
        "dibuja una flecha",
        "pon subtítulos de lo que se dice",
        "divide aquí",
        "divide donde sale el gato",
        "recorta del 0:05 al 0:20",
        "corta un poco más",
        "que empiece antes",
        "añade un clip al final",
        "mete esta canción",
        "quita el ruido",
        "pon un título que diga Mi viaje arriba",
        "quita las partes donde no sale una persona",
        "quita donde hay gente",
        "pon una estampa de fuego al final",
        "quita la estampa 🔥",
        "silencia el principio",
        "acelera el final",
    };
    // Spanish requests whose text to show is English: those words stay as typed.
    const char* const mixtos[] = {
        "pon el texto Welcome to the show",
        "pon un texto que diga Happy birthday",
        "pon un título que diga Best trip ever arriba",
        "pon el texto «Thank you» al final",
        "pon un letrero que diga Sale today",
        "pon \"Hello world\" arriba",
        "pon el título «Summer vibes»",
        "pon un texto que diga The end al final",
        "pon un texto que diga Welcome home",
        "pon «Coming soon» abajo",
        "cambia el texto por See you soon",
        "pon el texto Follow me for more",
        "escribe a mano «Good morning»",
    };
    // The sentence doubles as the name of its row, so a failure shows which request broke. It is
    // decoded as UTF-8 for the accents and the emoji.
    for (const char* t : espanoles)
        QTest::newRow(t) << QString::fromUtf8(t);
    for (const char* t : mixtos)
        QTest::newRow(t) << QString::fromUtf8(t);
}

// The app's own lexicon and recogniser keep every one of them Spanish and untouched.
void PruebaLexico::pedidosEnEspanol()
{
    QFETCH(QString, texto);
    // The built-in lexicon is passed explicitly, so a lexicon file of the user's has no influence
    // on these rows.
    const Lexico::Traduccion t = Lexico::traducir(texto, Lexico::porDefecto(), ::reconocedorDelSistema());
    QCOMPARE(t.codigo, QStringLiteral("es"));
    // The text has to be identical, blanks and accents included, and not just equal in meaning.
    QCOMPARE(t.texto, texto);
}

QTEST_GUILESS_MAIN(PruebaLexico)
#include "PruebaLexico.moc"
