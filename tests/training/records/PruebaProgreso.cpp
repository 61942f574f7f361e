/*
 * Checks how training progress written as JSON is read: the general record (Progreso), the phase
 * words (Fase) and the language results (ResultadosLenguaje). Each table row gives a small
 * document and the text expected from it; campo() and resultadosDelLenguaje() flatten what was
 * read into that text, so one comparison covers numbers, lists and optionals alike. The rows pin
 * down what happens when a key is missing, has an English alias, is of the wrong type or holds a
 * number that does not fit.
 */
#include "training/records/Progreso.h"

#include <QLocale>
#include <QtTest>

// Reads one field of a read progress object as text, so the cases fit in one table.
static QString campo(const std::optional<Progreso>& p, const QString& nombre)
{
    // A rejected document gives the same word for any field, which keeps it apart from "-", an
    // accepted document whose optional field is unset.
    if (!p)
        return QStringLiteral("ninguno");
    // QString::number() writes up to six significant digits and drops trailing zeros, so 0.5 and 1
    // come out as short as they stand in the table.
    auto dobles = [](const QList<double>& l) {
        QStringList t;
        for (double d : l)
            t << QString::number(d);
        return t.join(QLatin1Char(','));
    };
    // Generic, so the same lambda serves optionals of different number types.
    auto opcional = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    auto grupos = [](const QList<Grupo>& l) {
        QStringList t;
        for (const Grupo& g : l)
            t << QStringLiteral("%1:%2:%3").arg(g.nombre).arg(g.exactitud).arg(g.n);
        return t.join(QLatin1Char(','));
    };
    if (nombre == QLatin1String("fase")) return p->fase.id();
    // Converted to UTC so that the expected text does not depend on the machine's time zone.
    if (nombre == QLatin1String("t")) return p->t.toUTC().toString(Qt::ISODateWithMs);
    if (nombre == QLatin1String("pid")) return opcional(p->pid);
    if (nombre == QLatin1String("detalle")) return p->detalle;
    if (nombre == QLatin1String("paso")) return QString::number(p->paso);
    if (nombre == QLatin1String("total")) return QString::number(p->total);
    if (nombre == QLatin1String("epoca")) return opcional(p->epoca);
    if (nombre == QLatin1String("perdidas")) return dobles(p->perdidas);
    if (nombre == QLatin1String("series")) {
        QStringList t;
        for (auto it = p->series.begin(); it != p->series.end(); ++it)
            t << it.key() + QLatin1Char('=') + dobles(it.value());
        return t.join(QLatin1Char(';'));
    }
    // The value is already text here: rounding and digit grouping are done by the reader, which
    // makes them part of what is tested.
    if (nombre == QLatin1String("metricas")) {
        QStringList t;
        for (const Metrica& m : p->metricas)
            t << m.nombre + QLatin1Char('=') + m.valor;
        return t.join(QLatin1Char(';'));
    }
    if (nombre == QLatin1String("familias")) return grupos(p->familias);
    if (nombre == QLatin1String("idiomas")) return grupos(p->idiomas);
    if (nombre == QLatin1String("abstencion")) {
        QStringList t;
        for (const Abstencion& a : p->abstencion)
            t << QStringLiteral("%1:%2:%3:%4").arg(a.tipo).arg(a.umbral).arg(a.cobertura).arg(a.exactitud);
        return t.join(QLatin1Char(','));
    }
    // Two levels can be missing: "-" alone means no block at all, while a missing part inside it
    // would show as in "0.8/-".
    if (nombre == QLatin1String("despues"))
        return p->despues ? QStringLiteral("%1/%2").arg(opcional(p->despues->exactitud), opcional(p->despues->n)) : QStringLiteral("-");
    if (nombre == QLatin1String("fases")) {
        // An absent list gives "-", while a present but empty one would give an empty text; the
        // "fases vacías" row relies on the difference.
        if (!p->fases) return QStringLiteral("-");
        QStringList t;
        for (const Fase& f : *p->fases) t << f.id();
        return t.join(QLatin1Char(','));
    }
    if (nombre == QLatin1String("tipo")) return p->tipo == TipoModelo::lenguaje ? QStringLiteral("lenguaje") : QStringLiteral("decision");
    if (nombre == QLatin1String("gpu")) return opcional(p->gpuGB);
    if (nombre == QLatin1String("hechos")) return opcional(p->hechos);
    // No row expects "?", so a mistyped field name in the table fails instead of passing
    // unnoticed.
    return QStringLiteral("?");
}

class PruebaProgreso : public QObject {
    Q_OBJECT
private slots:
    // Grouped figures such as "1,234,567" follow the default locale, so it is fixed before any row
    // is read.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void leer_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("objeto vacío") << QByteArray("{}") << "fase" << "ninguno";
        QTest::newRow("lista arriba") << QByteArray(R"([{"fase":"listo"}])") << "fase" << "ninguno";
        QTest::newRow("no es JSON") << QByteArray("fase: listo") << "fase" << "ninguno";
        QTest::newRow("phase numérica") << QByteArray(R"({"phase":3})") << "fase" << "ninguno";
        // A key that is present but of the wrong type can still hide its alias: fase is 3, phase
        // is not consulted, and the whole document is rejected.
        QTest::newRow("fase numérica tapa phase") << QByteArray(R"({"fase":3,"phase":"training"})") << "fase" << "ninguno";
        QTest::newRow("solo phase") << QByteArray(R"({"phase":"Training"})") << "fase" << "entrenando";
        // With no t, the time is the epoch and not the current time.
        QTest::newRow("solo phase: t") << QByteArray(R"({"phase":"Training"})") << "t" << "1970-01-01T00:00:00.000Z";
        QTest::newRow("solo phase: tipo") << QByteArray(R"({"phase":"Training"})") << "tipo" << "decision";
        QTest::newRow("solo phase: fases") << QByteArray(R"({"phase":"Training"})") << "fases" << "-";
        // Seconds with a fraction: the .5 must survive as 500 milliseconds.
        QTest::newRow("t") << QByteArray(R"({"fase":"x","t":1700000000.5})") << "t" << "2023-11-14T22:13:20.500Z";
        // A time too large for a date falls back to the epoch, the same as a missing one.
        QTest::newRow("t enorme") << QByteArray(R"({"fase":"x","t":1e300})") << "t" << "1970-01-01T00:00:00.000Z";
        // Unlike fase, a paso of the wrong type does not hide its alias: the text "5" is passed
        // over and step gives 7.
        QTest::newRow("paso texto, step número") << QByteArray(R"({"fase":"x","paso":"5","step":7})") << "paso" << "7";
        QTest::newRow("paso truncado") << QByteArray(R"({"fase":"x","paso":12.9})") << "paso" << "12";
        // Truncated towards zero, so -3.7 gives -3 and not the -4 of rounding down. Negative
        // totals are kept.
        QTest::newRow("total negativo truncado") << QByteArray(R"({"fase":"x","total":-3.7})") << "total" << "-3";
        // A number that does not fit becomes 0 in the plain field paso, but leaves the optional
        // fields of the next two rows unset; 1e19 is just past the signed 64-bit range.
        QTest::newRow("paso demasiado grande") << QByteArray(R"({"fase":"x","paso":1e30})") << "paso" << "0";
        QTest::newRow("epoca demasiado grande") << QByteArray(R"({"fase":"x","epoca":1e30})") << "epoca" << "-";
        QTest::newRow("hechos demasiado grande") << QByteArray(R"({"fase":"x","hechos":1e19})") << "hechos" << "-";
        // Here the wrong type does hide the alias: detalle is a number, so the result is empty and
        // not "hola".
        QTest::newRow("detalle numérico") << QByteArray(R"({"fase":"x","detalle":5,"detail":"hola"})") << "detalle" << "";
        QTest::newRow("detail") << QByteArray(R"({"fase":"x","detail":"hola"})") << "detalle" << "hola";
        // A pid has to be a whole number; it is not truncated the way paso is.
        QTest::newRow("pid fraccionario") << QByteArray(R"({"fase":"x","pid":4.5})") << "pid" << "-";
        // 4294967296 is 2 to the 32nd, one more than 32 bits can hold. It must be left unset,
        // since cutting it down would give another process id.
        QTest::newRow("pid fuera de 32 bits") << QByteArray(R"({"fase":"x","pid":4294967296})") << "pid" << "-";
        QTest::newRow("pid") << QByteArray(R"({"fase":"x","pid":4321})") << "pid" << "4321";
        QTest::newRow("gpu_gb texto tapa gpu") << QByteArray(R"({"fase":"x","gpu_gb":"8","gpu":8})") << "gpu" << "-";
        QTest::newRow("series loss a perdidas")
            << QByteArray(R"({"fase":"x","series":{"loss":[1,2],"otra":[]}})") << "perdidas" << "1,2";
        // The companion of the row above: loss has moved to perdidas and the empty otra is
        // dropped, so no series is left.
        QTest::newRow("series loss vacía la serie")
            << QByteArray(R"({"fase":"x","series":{"loss":[1,2],"otra":[]}})") << "series" << "";
        // An empty perdida next to loss keeps loss from being moved: it stays among the series,
        // and the empty one is not listed.
        QTest::newRow("perdida vacía gana a loss")
            << QByteArray(R"({"fase":"x","perdidas":[],"series":{"perdida":[],"loss":[3]}})") << "series" << "loss=3";
        // The document brings its own losses, so the loss series stays where it is and does not
        // replace them.
        QTest::newRow("perdidas propias dejan loss")
            << QByteArray(R"({"fase":"x","perdidas":[9],"series":{"loss":[3]}})") << "series" << "loss=3";
        // Entries that are not numbers are skipped one by one and the rest of the list is kept,
        // unlike fases, where one wrong entry discards the list.
        QTest::newRow("losses salta textos") << QByteArray(R"({"fase":"x","losses":[0.5,"a",0.4]})") << "perdidas" << "0.5,0.4";
        // Sorted by name, not in document order. Whole numbers are written without decimals,
        // others with four significant digits, texts as they are, and true as 1.
        QTest::newRow("métricas")
            << QByteArray(R"({"fase":"x","metricas":{"b":2.5,"a":3,"c":"texto","d":true}})") << "metricas"
            << "a=3;b=2.500;c=texto;d=1";
        QTest::newRow("métrica agrupada") << QByteArray(R"({"fase":"x","metrics":{"n":1234567}})") << "metricas" << "n=1,234,567";
        QTest::newRow("métrica enorme") << QByteArray(R"({"fase":"x","metrics":{"n":1e12}})") << "metricas"
                                        << "n=1,000,000,000,000";
        // Four significant digits without an exponent: 12345.678 rounds to 12,350, and 9999.5
        // carries over into a fifth figure, 10,000.
        QTest::newRow("cuatro cifras sin exponente")
            << QByteArray(R"({"fase":"x","metrics":{"a":12345.678,"b":0.000123456,"c":9999.5,"d":-2.5,"e":0.5}})")
            << "metricas" << "a=12,350;b=0.0001235;c=10,000;d=-2.500;e=0.5000";
        // Best accuracy first and, on a tie, the larger n first: b with 30 goes before a with 10.
        // An entry with no exactitud (d) is dropped, while a missing n (c) counts as 0. The prefix
        // selects the group and is cut from the name.
        QTest::newRow("familias ordenadas")
            << QByteArray(R"({"fase":"x","reporte":{"test_calibrado":{
                 "familia:a":{"exactitud":0.9,"n":10},"familia:b":{"exactitud":0.9,"n":30},
                 "familia:c":{"exactitud":0.95},"familia:d":{"n":3},"total":{"exactitud":0.5},
                 "idioma:es":{"exactitud":0.7,"n":4}}}})")
            << "familias" << "c:0.95:0,b:0.9:30,a:0.9:10";
        QTest::newRow("idiomas")
            << QByteArray(R"({"fase":"x","reporte":{"test_calibrado":{"idioma:es":{"exactitud":0.7,"n":4.8}}}})")
            << "idiomas" << "es:0.7:4";
        QTest::newRow("después")
            << QByteArray(R"({"fase":"x","reporte":{"test_calibrado":{"total":{"exactitud":0.8,"n":100}}}})")
            << "despues" << "0.8/100";
        // One entry that is not an object discards the whole list, the good entry "a" included.
        QTest::newRow("abstención con un no-objeto")
            << QByteArray(R"({"fase":"x","reporte":{"abstencion_test":{"a":{"umbral":0.5},"b":3}}})") << "abstencion" << "";
        // Ordered by key, with 0 for each missing number.
        QTest::newRow("abstención ordenada")
            << QByteArray(R"({"fase":"x","reporte":{"abstencion_test":{"z":{"umbral":0.5,"cobertura":0.9,"exactitud_respondidas":0.99},"a":{}}}})")
            << "abstencion" << "a:0:0:0,z:0.5:0.9:0.99";
        // An empty list of phases counts as no list.
        QTest::newRow("fases vacías") << QByteArray(R"({"fase":"x","fases":[]})") << "fases" << "-";
        QTest::newRow("fases inglesas")
            << QByteArray(R"({"fase":"x","fases":["Loading","Training","done"]})") << "fases" << "cargando,entrenando,listo";
        QTest::newRow("fases con número") << QByteArray(R"({"fase":"x","fases":["listo",3]})") << "fases" << "-";
        // "Lenguaje" with a capital is not recognised, so the type is deduced from the results
        // instead: a medidas list is enough, even an empty one. Without results, as in the next
        // row, it falls back to decision.
        QTest::newRow("tipo con mayúscula sigue a resultados")
            << QByteArray(R"({"fase":"x","tipo":"Lenguaje","resultados":{"medidas":[]}})") << "tipo" << "lenguaje";
        QTest::newRow("tipo con mayúscula sin resultados") << QByteArray(R"({"fase":"x","tipo":"Lenguaje"})") << "tipo" << "decision";
        QTest::newRow("tipo lenguaje") << QByteArray(R"({"fase":"x","tipo":"lenguaje"})") << "tipo" << "lenguaje";
        QTest::newRow("resultados sin medidas no cuentan")
            << QByteArray(R"({"fase":"x","resultados":{"ejemplos":[]}})") << "tipo" << "decision";
    }

    void leer()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, nombre);
        QFETCH(QString, esperado);
        QCOMPARE(campo(Progreso::initDesdeDatos(json), nombre), esperado);
    }

    // The word is any spelling found in a document, the id its normalised form, and the name what
    // is displayed. An unknown word is kept in lower case as its own id, and its name gets a
    // capital, also for letters outside ASCII such as ñ.
    void fases_data()
    {
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("inglés") << "Evaluating" << "evaluando" << "Midiendo";
        QTest::newRow("finished") << "FINISHED" << "listo" << "Listo";
        QTest::newRow("failed") << "failed" << "error" << "Error";
        QTest::newRow("desconocida") << "Ñandú" << "ñandú" << "Ñandú";
        QTest::newRow("vacía") << "" << "" << "";
    }

    void fases()
    {
        QFETCH(QString, palabra);
        QFETCH(QString, id);
        QFETCH(QString, nombre);
        QCOMPARE(Fase(palabra).id(), id);
        // Takes the id from the table, not the one just computed, so the two functions are checked
        // independently.
        QCOMPARE(Fase::nombrar(id), nombre);
    }

    void nombrarSinNormalizar()
    {
        // The display table is case-sensitive and an already capitalised id stays as it is.
        QCOMPARE(Fase::nombrar(QStringLiteral("Evaluando")), QStringLiteral("Evaluando"));
        QCOMPARE(Fase::nombrar(QStringLiteral("subiendo")), QStringLiteral("Subiendo"));
        // The constructor does normalise case and language, unlike nombrar() above.
        QCOMPARE(Fase(QStringLiteral("Done")), Fase::listo);
    }

    // The summary has four parts split by "|": data counts, measures, examples and base model.
    // "|||" is thus a result that exists but is empty, while hay false means there is no result.
    void resultadosDelLenguaje_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<QString>("resumen");
        QTest::newRow("sin medidas") << QByteArray(R"({"resultados":{"ejemplos":[]}})") << false << "";
        QTest::newRow("medidas no lista") << QByteArray(R"({"resultados":{"medidas":{}}})") << false << "";
        QTest::newRow("lista arriba") << QByteArray(R"([])") << false << "";
        QTest::newRow("sin resultados") << QByteArray(R"({"fase":"x"})") << false << "";
        QTest::newRow("medidas vacías") << QByteArray(R"({"resultados":{"medidas":[]}})") << true << "|||";
        // Without formato and mejor, a measure is a percentage (%) where higher is better (+); the
        // next row sets both and leaves antes out, shown as "-".
        QTest::newRow("medida porcentaje")
            << QByteArray(R"({"resultados":{"medidas":[{"nombre":"Exactitud","antes":0.6,"despues":0.8}]}})") << true
            << "|Exactitud:0.6:0.8:%:+||";
        QTest::newRow("medida número menor")
            << QByteArray(R"({"resultados":{"medidas":[{"nombre":"Pérdida","despues":1.9,"formato":"numero","mejor":"menor"}]}})")
            << true << "|Pérdida:-:1.9:n:-||";
        // The number 3 empties the list of measures, valid "A" included, but the result itself
        // still exists.
        QTest::newRow("medida no objeto")
            << QByteArray(R"({"resultados":{"medidas":[{"nombre":"A"},3]}})") << true << "|||";
        // Counts are truncated (3.9 gives 3); a text and a number too large to fit are left out.
        // The order expected is not alphabetical.
        QTest::newRow("datos")
            << QByteArray(R"({"resultados":{"medidas":[],"datos":{"general":5000,"tavro":1200,"es":"x","identidad":3.9,"big":1e30}}})")
            << true << "general=5000,tavro=1200,identidad=3|||";
        // The example with no question is dropped. The other one has no type or language and gets
        // "general" and an empty text.
        QTest::newRow("ejemplos")
            << QByteArray(R"({"resultados":{"medidas":[],"modelo_base":"base","ejemplos":[{"tipo":"identidad"},{"pregunta":"¿Quién eres?"}]}})")
            << true << "||1:general::¿Quién eres?|base";
    }

    void resultadosDelLenguaje()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hay);
        QFETCH(QString, resumen);
        const auto r = ResultadosLenguaje::initDesdeDatos(json);
        QCOMPARE(r.has_value(), hay);
        // Rows with hay false end here, so their summary is not compared.
        if (!r)
            return;
        QStringList datos, medidas, ejemplos;
        for (const auto& [clave, n] : r->datos)
            datos << QStringLiteral("%1=%2").arg(clave).arg(n);
        for (const auto& m : r->medidas)
            medidas << QStringLiteral("%1:%2:%3:%4:%5")
                           .arg(m.nombre, m.antes ? QString::number(*m.antes) : QStringLiteral("-"),
                                m.despues ? QString::number(*m.despues) : QStringLiteral("-"),
                                m.porcentaje ? QStringLiteral("%") : QStringLiteral("n"),
                                m.mayorEsMejor ? QStringLiteral("+") : QStringLiteral("-"));
        for (const auto& e : r->ejemplos)
            ejemplos << QStringLiteral("%1:%2:%3:%4").arg(e.id).arg(e.tipo, e.idioma, e.pregunta);
        // value_or() makes a missing base model look the same as an empty one.
        QCOMPARE(QStringList({datos.join(','), medidas.join(','), ejemplos.join(','), r->modeloBase.value_or(QString())}).join('|'), resumen);
    }
};

QTEST_MAIN(PruebaProgreso)
#include "PruebaProgreso.moc"
