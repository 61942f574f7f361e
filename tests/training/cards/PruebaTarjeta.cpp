/*
 * Checks how cards, their situations, answers and contribution counters are read from JSON, and
 * how options are ranked. Most tests are tables: a row holds JSON text and the expected result,
 * and the test parses the text, flattens what it got into a short string or list and compares. The
 * helpers at the top do both conversions, so a row stays readable and a mismatch prints as plain
 * text. No state is shared between tests; each row builds its own objects.
 */
#include "training/cards/ServicioTarjetas.h"
#include "training/cards/Tarjeta.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using API::Respuesta;
using API::Situacion;
using API::Tarjeta;
using Tipo = API::Tarjeta::Tipo;

// QTest carries column values in QVariant, so Tipo needs this before addColumn and QFETCH use it.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Tipo)

namespace {

// Broken JSON ends the whole program rather than returning an empty object, because a typo in a
// row that expects rejection would otherwise pass for the wrong reason. Valid JSON whose top level
// is not an object still gives an empty object.
QJsonObject objeto(const char* json)
{
    QJsonParseError error{};
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("JSON de prueba roto: %s", json);
    return d.object();
}

// The value of `json`; an empty text stands for no value at all.
QJsonValue valor(const char* json)
{
    // Undefined has to be asked for: a default QJsonValue is null, which the tables test
    // separately with the text "null".
    if (QByteArray(json).isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // QJsonDocument is made for objects and arrays, so a bare value is wrapped and taken out
    // again: 3 becomes {"v": 3}, then 3. Broken text still ends in the qFatal of objeto.
    return objeto(QByteArray("{\"v\": ").append(json).append('}').constData()).value(QLatin1String("v"));
}

// Answers written short: "+" yes, "-" no, any other text an option by name.
QString escribir(const Respuesta& r)
{
    // An option named "si" is written "si", not "+", so a name can't be mistaken for a yes in the
    // comparisons. This holds as long as no row names an option "+" or "-".
    switch (r.caso()) {
    case Respuesta::Caso::si: return QStringLiteral("+");
    case Respuesta::Caso::no: return QStringLiteral("-");
    case Respuesta::Caso::nombre: break;
    }
    return r.texto();
}

// Keeps the order of the list, so comparing the result also checks how the options were sorted.
QStringList escribir(const QList<Respuesta>& rs)
{
    QStringList s;
    for (const Respuesta& r : rs)
        s << escribir(r);
    return s;
}

// A text situation as "texto:…"; lines as "clave=valor" (or the bare value) joined by " | ".
QString escribir(const Situacion& s)
{
    // The prefix keeps two empty cases apart: an empty text gives "texto:", a list without lines
    // gives "".
    if (s.esTexto())
        return QStringLiteral("texto:") + s.textoPlano();
    QStringList filas;
    for (const Situacion::Linea& l : s.listaLineas())
        filas << (l.clave ? *l.clave + QLatin1Char('=') + l.valor : l.valor);
    return filas.join(QStringLiteral(" | "));
}

} // namespace

// QTest pairs each test with the slot of the same name plus "_data" and runs it once per row, so
// the two must be renamed together. respuestasComparables has no table and runs once.
class PruebaTarjeta : public QObject {
    Q_OBJECT
private slots:
    void lectura_data();
    void lectura();
    void situacion_data();
    void situacion();
    void describirValor_data();
    void describirValor();
    void ordenarOpciones_data();
    void ordenarOpciones();
    void otrasOpciones_data();
    void otrasOpciones();
    void respuestasComparables();
    void aportes_data();
    void aportes();
};

// Values in a row must follow the order and types of the columns. Where a row leaves out lang or
// confidence, the expected values are "es" and 0.0.
void PruebaTarjeta::lectura_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valida");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QStringList>("opciones");
    QTest::addColumn<QString>("tavro");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<double>("confianza");

    // Shorthand for a card that must be rejected. The remaining columns are filler, since QTest
    // wants a value for every column; lectura returns before comparing them.
    const auto no = [](const char* nombre, const char* json) {
        QTest::newRow(nombre) << QString::fromUtf8(json) << false << Tipo::opciones << QStringList() << QString() << QString()
                              << 0.0;
    };
    // A binary card lists yes and then no, whatever the answer is; here the answer false is
    // written "-".
    QTest::newRow("binaria") << R"({"id": 7, "question": {"ask": "¿Llueve?", "type": "binary"},
                                   "tavro": {"answer": false, "confidence": 0.8}})"
                             << true << Tipo::binaria << QStringList{"+", "-"} << "-" << "es" << 0.8;
    // The text "false" is no substitute for the boolean: a binary card needs a real true or false.
    no("binaria con texto", R"({"id": 7, "question": {"ask": "¿Llueve?", "type": "binary"}, "tavro": {"answer": "false"}})");
    // An id must be a JSON number with a whole value: "7" and 7.5 are rejected, while 7.0 passes
    // further down.
    no("id de digitos", R"({"id": "7", "question": {"ask": "x", "type": "binary"}, "tavro": {"answer": true}})");
    no("id con fraccion", R"({"id": 7.5, "question": {"ask": "x", "type": "binary"}, "tavro": {"answer": true}})");
    no("sin tavro", R"({"id": 7, "question": {"ask": "x", "type": "binary"}})");
    no("sin ask", R"({"id": 7, "question": {"type": "binary"}, "tavro": {"answer": true}})");
    no("question no objeto", R"({"id": 7, "question": "x", "tavro": {"answer": "a"}})");
    no("vacia", "{}");
    QTest::newRow("id con .0 es entero") << R"({"id": 7.0, "question": {"ask": "x", "type": "binary"}, "tavro": {"answer": true}})"
                                         << true << Tipo::binaria << QStringList{"+", "-"} << "+" << "es" << 0.0;
    // b has 0.7 and a has 0.2; c has no probability and counts as zero, so the order is b, a, c.
    QTest::newRow("por probabilidad") << R"({"id": 1, "question": {"ask": "x", "options": {"a": 0, "b": 0, "c": 0}},
                                            "tavro": {"answer": "a", "probabilities": {"b": 0.7, "a": 0.2}}})"
                                      << true << Tipo::opciones << QStringList{"b", "a", "c"} << "a" << "es" << 0.0;
    QTest::newRow("por nombre") << R"({"id": 1, "question": {"ask": "x", "options": {"c": 1, "a": 1, "b": 1}},
                                      "tavro": {"answer": "b"}})"
                                << true << Tipo::opciones << QStringList{"a", "b", "c"} << "b" << "es" << 0.0;
    // b and c tie at 0.5 and go by name; a, with no probability, comes last although its name is
    // first.
    QTest::newRow("empates por nombre") << R"({"id": 1, "question": {"ask": "x", "options": {"c": 1, "a": 1, "b": 1}},
                                             "tavro": {"answer": "b", "probabilities": {"c": 0.5, "b": 0.5}}})"
                                        << true << Tipo::opciones << QStringList{"b", "c", "a"} << "b" << "es" << 0.0;
    // One probability that isn't a number discards them all. If c kept its 0.9 it would lead;
    // instead the three tie and go by name.
    QTest::newRow("probabilidad no numerica") << R"({"id": 1, "question": {"ask": "x", "options": {"c": 1, "a": 1, "b": 1}},
                                                   "tavro": {"answer": "b", "probabilities": {"c": 0.9, "b": "alta"}}})"
                                              << true << Tipo::opciones << QStringList{"a", "b", "c"} << "b" << "es" << 0.0;
    // Code-point order: U+FF21 comes before U+1F600, though UTF-16 puts the emoji's surrogates first.
    QTest::newRow("orden por codigo") << R"({"id": 1, "question": {"ask": "x", "options": {"😀": 1, "Ａ": 1}},
                                            "tavro": {"answer": "Ａ"}})"
                                      << true << Tipo::opciones << QStringList{"Ａ", "😀"} << "Ａ" << "es" << 0.0;
    no("opciones en lista", R"({"id": 1, "question": {"ask": "x", "options": ["a", "b"]}, "tavro": {"answer": "a"}})");
    no("opciones con respuesta booleana", R"({"id": 1, "question": {"ask": "x", "options": {"a": 1}}, "tavro": {"answer": true}})");
    // An empty options object is still a valid card, unlike a list or a missing tavro.
    QTest::newRow("opciones vacias") << R"({"id": 1, "question": {"ask": "x", "options": {}}, "tavro": {"answer": "z"}})"
                                     << true << Tipo::opciones << QStringList() << "z" << "es" << 0.0;
    // The type is matched with its exact case, so "Binary" falls back to an options card, as does
    // a card with no type.
    QTest::newRow("Binary es de opciones") << R"({"id": 1, "question": {"ask": "x", "type": "Binary", "options": {"si": 1}},
                                                "tavro": {"answer": "si"}})"
                                           << true << Tipo::opciones << QStringList{"si"} << "si" << "es" << 0.0;
    // Levels keep the order they were sent in, because a scale has its own order; sorting by name
    // would put alto first.
    QTest::newRow("escala en su orden") << R"({"id": 2, "lang": "en", "question": {"ask": "x", "type": "scale",
                                             "levels": ["bajo", "alto", "medio"]}, "tavro": {"answer": "medio", "confidence": 1}})"
                                        << true << Tipo::escala << QStringList{"bajo", "alto", "medio"} << "medio" << "en" << 1.0;
    // A single level that isn't text rejects the whole card, rather than being dropped from the
    // scale.
    no("nivel numerico", R"({"id": 2, "question": {"ask": "x", "type": "scale", "levels": ["bajo", 3]}, "tavro": {"answer": "bajo"}})");
    no("escala sin niveles", R"({"id": 2, "question": {"ask": "x", "type": "scale"}, "tavro": {"answer": "bajo"}})");
    // Optional fields of the wrong type fall back to their defaults: lang 5 reads as "es" and
    // confidence "alta" as 0.0. An answer that isn't among the options is kept as it came.
    QTest::newRow("respuesta fuera de las opciones") << R"({"id": 3, "lang": 5, "question": {"ask": "x", "options": {"a": 1}},
                                                          "tavro": {"answer": "q", "confidence": "alta"}})"
                                                     << true << Tipo::opciones << QStringList{"a"} << "q" << "es" << 0.0;
    // Confidence isn't clamped to the range 0 to 1.
    QTest::newRow("confianza sin limite") << R"({"id": 3, "question": {"ask": "x", "type": "binary"},
                                               "tavro": {"answer": true, "confidence": 3.5}})"
                                          << true << Tipo::binaria << QStringList{"+", "-"} << "+" << "es" << 3.5;
}

// Reads the card and compares it field by field, with options and answer in their short written
// form.
void PruebaTarjeta::lectura()
{
    QFETCH(QString, json);
    QFETCH(bool, valida);
    QFETCH(Tipo, tipo);
    QFETCH(QStringList, opciones);
    QFETCH(QString, tavro);
    QFETCH(QString, lang);
    QFETCH(double, confianza);

    const auto t = Tarjeta::initDesdeDiccionario(objeto(json.toUtf8().constData()));
    QCOMPARE(t.has_value(), valida);
    // A rejected card leaves the optional empty, so nothing below may dereference it.
    if (!valida)
        return;
    QCOMPARE(t->tipo, tipo);
    QCOMPARE(escribir(t->opciones), opciones);
    QCOMPARE(escribir(t->tavro), tavro);
    QCOMPARE(t->lang, lang);
    // QCOMPARE allows a tiny relative difference between doubles, but against 0.0 only zero
    // passes.
    QCOMPARE(t->confianza, confianza);
    // The expected question is read straight from the row's JSON, which saves a column.
    QCOMPARE(t->pregunta, QJsonDocument::fromJson(json.toUtf8()).object().value(QLatin1String("question")).toObject().value(QLatin1String("ask")).toString());
    // No row of this table has a "state" key, so the situation must be an empty text.
    QCOMPARE(escribir(t->situacion), QStringLiteral("texto:"));
}

void PruebaTarjeta::situacion_data()
{
    QTest::addColumn<QString>("estado"); // the JSON of "state"; empty when the key is absent
    QTest::addColumn<QString>("esperada");

    QTest::newRow("sin estado") << "" << "texto:";
    QTest::newRow("texto") << R"("Son las 5")" << "texto:Son las 5";
    // A bare number, boolean or null as state counts as no situation; it doesn't become a line
    // with that value.
    QTest::newRow("numero") << "3" << "texto:";
    QTest::newRow("booleano") << "true" << "texto:";
    QTest::newRow("nulo") << "null" << "texto:";
    // Lines come out sorted by key, dia before hora_local, and the underscore of a key is shown as
    // a space.
    QTest::newRow("objeto ordenado antes de los espacios") << R"({"hora_local": "5:05", "dia": "lunes"})"
                                                           << "dia=lunes | hora local=5:05";
    QTest::newRow("lista sin claves") << R"([3, true, null, "tren"])" << "3 | sí | — | tren";
    // Only the key of the line loses its underscore; keys inside a nested value, like b_c, stay as
    // written.
    QTest::newRow("valor anidado") << R"({"a": {"b_c": [1, 2]}})" << "a=b_c: 1, 2";
    QTest::newRow("lista vacia") << "[]" << "";
}

// Each state is read twice, inside a whole card and directly as a value, and both ways must agree.
void PruebaTarjeta::situacion()
{
    QFETCH(QString, estado);
    QFETCH(QString, esperada);

    QJsonObject tarjeta = objeto(R"({"id": 1, "question": {"ask": "x", "type": "binary"}, "tavro": {"answer": true}})");
    // An empty column leaves the key out altogether, which differs from inserting null.
    if (!estado.isEmpty())
        tarjeta.insert(QStringLiteral("state"), valor(estado.toUtf8().constData()));
    const auto t = Tarjeta::initDesdeDiccionario(tarjeta);
    QVERIFY(t);
    QCOMPARE(escribir(t->situacion), esperada);
    // For the row without state, valor gives Undefined here, which must read the same as the
    // absent key above.
    QCOMPARE(escribir(Situacion::initDesdeValor(valor(estado.toUtf8().constData()))), esperada);
}

void PruebaTarjeta::describirValor_data()
{
    QTest::addColumn<QString>("json"); // empty: no value
    QTest::addColumn<QString>("texto");

    QTest::newRow("sin valor") << "" << "—";
    QTest::newRow("nulo") << "null" << "—";
    QTest::newRow("texto") << R"("hola")" << "hola";
    QTest::newRow("si") << "true" << "sí";
    QTest::newRow("no") << "false" << "no";
    QTest::newRow("entero") << "3" << "3";
    QTest::newRow("entero escrito con decimales") << "3.0" << "3";
    QTest::newRow("fraccion") << "0.25" << "0.25";
    QTest::newRow("negativo") << "-2.5" << "-2.5";
    // Large whole numbers are written in full; the default format of QString::number would give
    // 1e+06.
    QTest::newRow("millon") << "1000000" << "1000000";
    QTest::newRow("un tercio") << "0.3333333333333333" << "0.3333333333333333";
    // A nested list is joined with the same ", " as its parent, so its brackets leave no trace.
    QTest::newRow("lista") << R"([1, "a", [true, null]])" << "1, a, sí, —";
    // Objects are described from the inside out, with sorted keys: {"z": null} gives "z: —", then
    // a_x puts its key in front, and " · " separates it from b.
    QTest::newRow("objeto") << R"({"b": 1, "a_x": {"z": null}})" << "a_x: z: — · b: 1";
    QTest::newRow("objeto vacio") << "{}" << "";
}

void PruebaTarjeta::describirValor()
{
    QFETCH(QString, json);
    QFETCH(QString, texto);
    QCOMPARE(Situacion::describirValor(valor(json.toUtf8().constData())), texto);
}

// The column antes tells whether a goes before b: higher probability first, then name.
void PruebaTarjeta::ordenarOpciones_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("pa"); // -1: none given
    QTest::addColumn<double>("pb");
    QTest::addColumn<bool>("antes");

    QTest::newRow("mas probable") << "z" << "a" << 0.6 << 0.4 << true;
    QTest::newRow("menos probable") << "a" << "z" << 0.4 << 0.6 << false;
    // a has no entry and counts as 0, which is less than 0.1, so b goes first despite its name.
    QTest::newRow("sin probabilidad cuenta cero") << "a" << "b" << -1.0 << 0.1 << false;
    QTest::newRow("cero y ninguna empatan") << "a" << "b" << 0.0 << -1.0 << true;
    QTest::newRow("empate por nombre") << "b" << "a" << 0.5 << 0.5 << false;
    // An option never goes before itself, as a strict ordering requires.
    QTest::newRow("consigo misma") << "a" << "a" << 0.5 << 0.5 << false;
}

void PruebaTarjeta::ordenarOpciones()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, pa);
    QFETCH(double, pb);
    QFETCH(bool, antes);

    QHash<QString, double> p;
    // A negative number leaves the option out of the table, which is how "no probability" is told
    // apart from a given 0.
    if (pa >= 0)
        p.insert(a, pa);
    // When both names are equal there is only one entry, and a second insert would overwrite pa.
    if (pb >= 0 && a != b)
        p.insert(b, pb);
    QCOMPARE(Tarjeta::ordenarOpciones(a, b, p), antes);
}

void PruebaTarjeta::otrasOpciones_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("otras");

    QTest::newRow("binaria que dice si") << R"({"id": 1, "question": {"ask": "x", "type": "binary"}, "tavro": {"answer": true}})"
                                         << QStringList{"-"};
    // Only tavro's answer is taken out; the others keep their order.
    QTest::newRow("respuesta en medio") << R"({"id": 1, "question": {"ask": "x", "options": {"a": 1, "b": 1, "c": 1}},
                                             "tavro": {"answer": "b"}})"
                                        << QStringList{"a", "c"};
    // An answer that isn't among the options removes nothing, so the full list comes back.
    QTest::newRow("respuesta ajena") << R"({"id": 1, "question": {"ask": "x", "options": {"a": 1, "b": 1}},
                                          "tavro": {"answer": "q"}})"
                                     << QStringList{"a", "b"};
}

void PruebaTarjeta::otrasOpciones()
{
    QFETCH(QString, json);
    QFETCH(QStringList, otras);
    const auto t = Tarjeta::initDesdeDiccionario(objeto(json.toUtf8().constData()));
    QVERIFY(t);
    QCOMPARE(escribir(t->listarOtrasOpciones()), otras);
}

// A name that reads like yes is still a name.
void PruebaTarjeta::respuestasComparables()
{
    // Five values collapse to three: yes, no and the name "si". This needs hash and equality to
    // agree, both telling a yes from a name spelled "si".
    const QSet<Respuesta> todas{Respuesta::si(), Respuesta::no(), Respuesta::nombre(QStringLiteral("si")),
                                Respuesta::nombre(QStringLiteral("si")), Respuesta::si()};
    QCOMPARE(todas.size(), 3);
    // Names differ by case.
    QVERIFY(Respuesta::nombre(QStringLiteral("a")) != Respuesta::nombre(QStringLiteral("A")));
    QVERIFY(todas.contains(Respuesta::nombre(QStringLiteral("si"))));
}

void PruebaTarjeta::aportes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("leido"); // answered/today/streak/accuracy/models

    // Unknown keys such as "extra" are ignored. The counters are then written in column order:
    // 40/3/4/0.9/tavro-1.
    QTest::newRow("completo") << R"({"answered": 40, "today": 3, "streak_days": 4, "accuracy_on_gold": 0.9,
                                    "contributed_to": ["tavro-1"], "extra": 1})"
                              << true << "40/3/4/0.9/tavro-1";
    QTest::newRow("sin precision") << R"({"answered": 1, "today": 1, "streak_days": 1, "contributed_to": []})" << true
                                   << "1/1/1/-/";
    // A null accuracy reads like a missing one, and both are written "-".
    QTest::newRow("precision nula") << R"({"answered": 1, "today": 1, "streak_days": 1, "accuracy_on_gold": null,
                                         "contributed_to": []})"
                                    << true << "1/1/1/-/";
    // The list of models is required even when there is nothing to put in it: [] is accepted, a
    // missing key isn't.
    QTest::newRow("sin contributed_to") << R"({"answered": 1, "today": 1, "streak_days": 1})" << false << "";
    QTest::newRow("racha en texto") << R"({"answered": 1, "today": 1, "streak_days": "1", "contributed_to": []})" << false
                                    << "";
    QTest::newRow("today con fraccion") << R"({"answered": 1, "today": 1.5, "streak_days": 1, "contributed_to": []})"
                                        << false << "";
    QTest::newRow("modelo no texto") << R"({"answered": 1, "today": 1, "streak_days": 1, "contributed_to": [1]})" << false
                                     << "";
    // Accuracy may be missing or null, but text in its place rejects the whole answer, unlike a
    // card's confidence, which falls back to 0.0.
    QTest::newRow("precision en texto") << R"({"answered": 1, "today": 1, "streak_days": 1, "accuracy_on_gold": "alta",
                                             "contributed_to": []})"
                                        << false << "";
}

// Flattens the counters into one string, so a single comparison covers all five fields.
void PruebaTarjeta::aportes()
{
    QFETCH(QString, json);
    QFETCH(bool, valido);
    QFETCH(QString, leido);

    const auto a = API::Aportes::desdeJson(objeto(json.toUtf8().constData()));
    QCOMPARE(a.has_value(), valido);
    if (!a)
        return;
    // The dash keeps a missing accuracy apart from a real 0, which would be written "0".
    const QString precision = a->accuracyOnGold ? QString::number(*a->accuracyOnGold) : QStringLiteral("-");
    QCOMPARE(QStringLiteral("%1/%2/%3/%4/%5")
                 .arg(a->answered)
                 .arg(a->today)
                 .arg(a->streakDays)
                 .arg(precision, a->contributedTo.join(QLatin1Char(','))),
             leido);
}

// Runs with a QCoreApplication, so no display is needed; a test here that used widgets would need
// QTEST_MAIN. The moc output is included below because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_GUILESS_MAIN(PruebaTarjeta)
#include "PruebaTarjeta.moc"
