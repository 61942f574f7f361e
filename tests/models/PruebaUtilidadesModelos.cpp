/*
 * Checks the pure helpers behind the model screens: version and label texts, family order, search,
 * live runs, percentages and gains. Table-driven cases come in pairs: a slot ending in _data fills
 * rows of input and expected result, and the slot of the same base name runs once per row and
 * reads its columns with QFETCH. Column names and types must therefore agree between the two. The
 * state that outlives a row is the stored preference "orden-familias", which cleanup removes.
 */
#include "design/Formatos.h"
#include "models/BuscarModelos.h"
#include "models/FilasModelos.h"
#include "models/ResultadosModelo.h"
#include "models/Utilidades.h"
#include "platform/Preferencias.h"

#include <QJsonArray>
#include <QTest>

using Grupos = QList<Grupo>;
using Textos = QList<std::optional<QString>>;

// QTest keeps table cells by meta type, so the custom types used as columns are declared here,
// outside any namespace as the macro requires.
Q_DECLARE_METATYPE(Grupos)
Q_DECLARE_METATYPE(Textos)
Q_DECLARE_METATYPE(OrdenFamilias)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Fills in just the fields the live-run filter and the phase label are tested on; a case that
// needs step and total sets them afterwards.
API::Corrida corrida(const QString& nombre, bool live, std::optional<QString> fase)
{
    API::Corrida c;
    c.name = nombre;
    c.live = live;
    c.phase = std::move(fase);
    return c;
}

// Reduces groups to their names, so one list comparison checks both order and content.
QStringList nombres(const QList<Grupo>& grupos)
{
    QStringList l;
    for (const Grupo& g : grupos)
        l << g.nombre;
    return l;
}

// An absent value leaves the whole measure unset instead of creating a measure with an empty
// number, which is how the "sin antes" and "sin después" rows reach ganancia.
Progreso conMedidas(std::optional<double> antes, std::optional<double> despues)
{
    Progreso p;
    if (antes)
        p.antes = Medida{antes, {}, {}, {}};
    if (despues)
        p.despues = Medida{despues, {}, {}, {}};
    return p;
}

} // namespace

class PruebaUtilidadesModelos : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, so an order stored by one row of
    // ordenGuardado can't decide the result of the next test.
    void cleanup() { Preferencias::compartidas().quitar(QStringLiteral("orden-familias")); }

    // At most two numeric parts are kept: "red-1.2.3" gives "1.2", and a lone "3" gets ".0". The
    // digits stay text, so "007" becomes "007.0" and keeps its zeros. Without digits the result is
    // no value, not an empty string.
    void version_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<QString>>("version");
        QTest::newRow("una cifra") << "modelo-3" << std::optional<QString>("3.0");
        QTest::newRow("dos") << "modelo-2-1" << std::optional<QString>("2.1");
        QTest::newRow("tres") << "red-1.2.3" << std::optional<QString>("1.2");
        QTest::newRow("ceros") << "007" << std::optional<QString>("007.0");
        QTest::newRow("sin cifras") << "modelo" << std::optional<QString>();
        QTest::newRow("vacío") << "" << std::optional<QString>();
    }

    void version()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<QString>, version);
        QCOMPARE(extraerVersion(texto), version);
    }

    // Three exact keys have a label. Any other text comes back unchanged, and case counts: "Scale"
    // isn't "scale", so it stays "Scale".
    void tipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("choice") << "choice" << "Elegir";
        QTest::newRow("scale") << "scale" << "Escala";
        QTest::newRow("binary") << "binary" << QString::fromUtf8("Sí o no");
        QTest::newRow("otro") << "multi_label" << "multi_label";
        QTest::newRow("mayúsculas") << "Scale" << "Scale";
        QTest::newRow("vacío") << "" << "";
    }

    void tipo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, rotulo);
        QCOMPARE(rotularTipoPregunta(tipo), rotulo);
    }

    void familias_data()
    {
        QTest::addColumn<Grupos>("grupos");
        QTest::addColumn<OrdenFamilias>("orden");
        QTest::addColumn<QStringList>("esperado");
        const Grupos abc{{"a", 0.9, 10}, {"b", 0.5, 3}, {"c", 0.5, 8}};
        // In this order b and c tie at 0.5, and the larger third number goes first: c with 8
        // before b with 3, then a with 0.9. The strongest order reverses the scores but breaks the
        // tie the same way, giving a, c, b.
        QTest::newRow("débiles") << abc << OrdenFamilias::debiles << QStringList{"c", "b", "a"};
        QTest::newRow("fuertes") << abc << OrdenFamilias::fuertes << QStringList{"a", "c", "b"};
        QTest::newRow("preguntas") << abc << OrdenFamilias::preguntas << QStringList{"a", "c", "b"};
        // Here x and y are equal in both numbers, so they must keep their input order; an unstable
        // sort could swap them.
        QTest::newRow("empate estable") << Grupos{{"x", 0.7, 5}, {"y", 0.7, 5}, {"z", 0.2, 1}} << OrdenFamilias::debiles
                                        << QStringList{"z", "x", "y"};
        // Digits are compared as numbers: 2 goes before 10, although "1" sorts before "2"
        // character by character.
        QTest::newRow("nombre numérico") << Grupos{{"familia 10", 0.1, 1}, {"familia 2", 0.1, 1}} << OrdenFamilias::nombre
                                         << QStringList{"familia 2", "familia 10"};
        // By code point "á" would come after "Z"; the name order has to place it with the letter
        // a.
        QTest::newRow("nombre con acento") << Grupos{{"Zapoteco", 0.1, 1}, {QString::fromUtf8("árabe"), 0.1, 1}}
                                           << OrdenFamilias::nombre << QStringList{QString::fromUtf8("árabe"), "Zapoteco"};
    }

    void familias()
    {
        QFETCH(Grupos, grupos);
        QFETCH(OrdenFamilias, orden);
        QFETCH(QStringList, esperado);
        // Sorts in place, on the local copy that QFETCH made, so the table row itself isn't
        // changed.
        ordenarFamilias(grupos, orden);
        QCOMPARE(nombres(grupos), esperado);
    }

    // The stored order: only the exact raw values count; anything else is weakest first.
    void ordenGuardado_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<OrdenFamilias>("orden");
        // A null string marks the row in which nothing is stored; the test tells it apart with
        // isNull.
        QTest::newRow("nada") << QString() << OrdenFamilias::debiles;
        QTest::newRow("fuertes") << "fuertes" << OrdenFamilias::fuertes;
        QTest::newRow("nombre") << "nombre" << OrdenFamilias::nombre;
        QTest::newRow("otra caja") << "Fuertes" << OrdenFamilias::debiles;
        QTest::newRow("desconocido") << "azar" << OrdenFamilias::debiles;
    }

    void ordenGuardado()
    {
        QFETCH(QString, guardado);
        QFETCH(OrdenFamilias, orden);
        if (!guardado.isNull())
            Preferencias::compartidas().poner(QStringLiteral("orden-familias"), guardado);
        QCOMPARE(ordenFamiliasGuardado(), orden);
        // familiasOrdenadas is given no order, so this checks that it follows the stored one.
        // "floja" comes first both by its lower score (0.4 against 0.9) and by name, so "fuerte"
        // leads only in the strongest-first order.
        Progreso p;
        p.familias = {{"fuerte", 0.9, 1}, {"floja", 0.4, 1}};
        QCOMPARE(nombres(ResultadosModelo::familiasOrdenadas(p)).first(), orden == OrdenFamilias::fuertes ? "fuerte" : "floja");
    }

    // The library's search: folded, every word somewhere, any order.
    void busqueda_data()
    {
        QTest::addColumn<QString>("busqueda");
        QTest::addColumn<Textos>("textos");
        QTest::addColumn<bool>("coincide");
        // Texts shaped like those of one model, with a gap where a field has no value. The date
        // appears both as digits and in words, which is why a month name can match.
        const Textos modelo{QStringLiteral("Ventas Norte"), QStringLiteral("ventas-norte"), std::nullopt,
                            QStringLiteral("2025-03-05"), QStringLiteral("5 de marzo de 2025"), QStringLiteral("ana"),
                            QString::fromUtf8("Ana Núñez"), QStringLiteral("en uso")};
        // Blank input splits into no words, so there is nothing left to fail and it matches.
        QTest::newRow("solo espacios") << " \t " << modelo << true;
        QTest::newRow("mes en mayúsculas") << "MARZO" << modelo << true;
        QTest::newRow("en uso") << "EN USO" << modelo << true;
        QTest::newRow("dos palabras al revés") << "norte ventas" << modelo << true;
        QTest::newRow("sin acentos") << "nunez" << modelo << true;
        QTest::newRow("con acento de más") << QString::fromUtf8("véntas") << modelo << true;
        // One missing word is enough to reject: "ventas" is found, "sur" isn't.
        QTest::newRow("una falta") << "ventas sur" << modelo << false;
        QTest::newRow("prefijo no buscado") << QString::fromUtf8("nació") << modelo << false;
        // The words may come from different texts, and a hyphen doesn't split a word:
        // "ventas-norte" is looked up whole and found in the second text.
        QTest::newRow("a caballo de dos textos") << "norte ventas-norte" << modelo << true;
        QTest::newRow("sin textos") << "x" << Textos{} << false;
        QTest::newRow("ausentes saltados") << "a b" << Textos{QStringLiteral("a"), std::nullopt, QStringLiteral("b")} << true;
    }

    void busqueda()
    {
        QFETCH(QString, busqueda);
        QFETCH(Textos, textos);
        QFETCH(bool, coincide);
        // The leading :: is needed because the fetched bool named coincide hides the function
        // inside this slot.
        QCOMPARE(::coincide(busqueda, textos), coincide);
    }

    void enUsoSoloEnUso()
    {
        API::Modelo usado, libre;
        usado.name = QStringLiteral("a");
        usado.inUse = true;
        libre.name = QStringLiteral("b");
        // The model in use goes second, so the expected index 1 can't be confused with a default
        // of 0. filtrar returns positions in the list given here, and blank input returns them all
        // in order.
        const IndiceModelos indice({libre, usado});
        QCOMPARE(indice.filtrar(QStringLiteral("En Uso")), QList<int>{1});
        QCOMPARE(indice.filtrar(QStringLiteral("  ")), (QList<int>{0, 1}));
    }

    // A run is shown if it is live, or if it is stopped in a phase the filter doesn't take as an
    // end. The phase name is checked only for rows that are shown.
    void vivas_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<std::optional<QString>>("fase");
        QTest::addColumn<bool>("mostrada");
        QTest::addColumn<QString>("nombreFase");
        QTest::newRow("parada sin fase") << false << std::optional<QString>() << false << "";
        QTest::newRow("parada entrenando") << false << std::optional<QString>("entrenando") << true << "Entrenando";
        QTest::newRow("viva y lista") << true << std::optional<QString>("listo") << true << "Listo";
        // The filter tells raw phases apart: a stopped "done" is still shown while a stopped
        // "listo" isn't, although both are labelled "Listo".
        QTest::newRow("parada con done") << false << std::optional<QString>("done") << true << "Listo";
        QTest::newRow("parada y lista") << false << std::optional<QString>("listo") << false << "";
        QTest::newRow("parada con error") << false << std::optional<QString>("error") << false << "";
        QTest::newRow("viva sin fase") << true << std::optional<QString>() << true << "Entrenando";
    }

    void vivas()
    {
        QFETCH(bool, live);
        QFETCH(std::optional<QString>, fase);
        QFETCH(bool, mostrada);
        QFETCH(QString, nombreFase);
        const API::Corrida c = corrida(QStringLiteral("ajuste-fino"), live, fase);
        // The second run is live but has no "fino" in its name, so the search drops it and the
        // size depends on the first run alone.
        const auto vivas = corridasVivas({c, corrida(QStringLiteral("otra"), true, std::nullopt)}, QStringLiteral("fino"));
        QCOMPARE(vivas.size(), mostrada ? 1 : 0);
        // For a hidden row the list is empty, and vivas[0] would read past its end.
        if (mostrada)
            QCOMPARE(faseCorrida(vivas[0]), nombreFase);
    }

    void porcentaje_data()
    {
        QTest::addColumn<std::optional<qint64>>("paso");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<std::optional<double>>("fraccion");
        QTest::newRow("tres de cuatro") << std::optional<qint64>(3) << std::optional<qint64>(4) << std::optional<double>(0.75);
        // A zero total gives no percentage instead of a division by zero; a missing step does the
        // same in the next row.
        QTest::newRow("total cero") << std::optional<qint64>(3) << std::optional<qint64>(0) << std::optional<double>();
        QTest::newRow("sin paso") << std::optional<qint64>() << std::optional<qint64>(4) << std::optional<double>();
    }

    void porcentaje()
    {
        QFETCH(std::optional<qint64>, paso);
        QFETCH(std::optional<qint64>, total);
        QFETCH(std::optional<double>, fraccion);
        API::Corrida c = corrida(QStringLiteral("x"), true, std::nullopt);
        c.step = paso;
        c.total = total;
        // The expected text goes through the same formatter, so this pins the fraction (3 of 4 is
        // 0.75) and the zero decimals, not the formatter's own spelling.
        QCOMPARE(porcentajeCorrida(c), fraccion ? std::optional<QString>(formatearPorcentaje(*fraccion, 0)) : std::nullopt);
    }

    void cuentas()
    {
        // Zero accounts gives no text at all, one takes the singular, and 1200 is written without
        // a thousands separator.
        QVERIFY(!textoCuentas(0));
        QCOMPARE(textoCuentas(1), std::optional<QString>("1 cuenta"));
        QCOMPARE(textoCuentas(1200), std::optional<QString>("1200 cuentas"));
    }

    void idioma_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("mix") << "mix" << "Mezclados";
        QTest::newRow("ht") << "ht" << "Criollo haitiano";
        QTest::newRow("en") << "en" << QString::fromUtf8("Inglés");
        QTest::newRow("pt") << "pt" << QString::fromUtf8("Portugués");
        // A code without a known name is shown as itself with a capital first letter.
        QTest::newRow("sin nombre") << "zzq" << "Zzq";
    }

    void idioma()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, nombre);
        QCOMPARE(ResultadosModelo::nombrarIdioma(codigo), nombre);
    }

    void ganancia_data()
    {
        QTest::addColumn<std::optional<double>>("antes");
        QTest::addColumn<std::optional<double>>("despues");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<bool>("sube");
        QTest::addColumn<double>("puntos");
        // Points are the difference times 100: 0.871 - 0.612 = 0.259, so 25.9. No change counts as
        // a rise.
        QTest::newRow("sube") << std::optional<double>(0.612) << std::optional<double>(0.871) << true << true << 25.9;
        QTest::newRow("cero es verde") << std::optional<double>(0.5) << std::optional<double>(0.5) << true << true << 0.0;
        QTest::newRow("baja") << std::optional<double>(0.8) << std::optional<double>(0.75) << true << false << -5.0;
        // Both measures exist, so there is a gain, but it doesn't count as a rise. The 0.0 in the
        // points column is a filler if the result is NaN.
        QTest::newRow("no es número") << std::optional<double>(qQNaN()) << std::optional<double>(0.75) << true << false << 0.0;
        QTest::newRow("sin antes") << std::optional<double>() << std::optional<double>(0.75) << false << false << 0.0;
        QTest::newRow("sin después") << std::optional<double>(0.8) << std::optional<double>() << false << false << 0.0;
    }

    void ganancia()
    {
        QFETCH(std::optional<double>, antes);
        QFETCH(std::optional<double>, despues);
        QFETCH(bool, hay);
        QFETCH(bool, sube);
        QFETCH(double, puntos);
        const auto g = ResultadosModelo::ganancia(conMedidas(antes, despues));
        QCOMPARE(g.has_value(), hay);
        if (!g)
            return;
        QCOMPARE(g->sube, sube);
        if (!qIsNaN(g->puntos)) {
            // Subtracting decimals such as 0.612 leaves rounding noise in a double, hence a
            // tolerance. The text carries the size without its sign: -5.0 is written as 5.0.
            QVERIFY(qAbs(g->puntos - puntos) < 1e-9);
            QCOMPARE(g->texto, formatearDecimal(qAbs(puntos), 1));
        }
    }
};

// Starts a core application without a GUI, so widgets can't be created here; ResultadosModelo is
// used through its static functions alone. The moc include is needed because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(PruebaUtilidadesModelos)
#include "PruebaUtilidadesModelos.moc"
