/*
 * Checks the language-training result views against fixed inputs: measure formatting and verdicts,
 * the measures panel with its divider and footer, the paged and filtered example viewer,
 * model-name formatting and the model button. Small helpers build sample data, data-driven tests
 * compare texts, sizes and geometry, and a last test renders whole panels and inspects the
 * pictures. Qt Test runs initTestCase first, which fixes the locale and replaces the shared
 * clock's source with a counter that moves when a test adds to it. Tests that start a fade
 * therefore have to advance that counter before they expect the final look.
 */
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Lienzo.h"
#include "design/Panel.h"
#include "design/PestanasGota.h"
#include "design/Tokens.h"
#include "support/RevisarCaptura.h"
#include "training/runs/BotonModelo.h"
#include "training/runs/Ejemplos.h"
#include "training/runs/MedidasLenguaje.h"
#include "training/runs/NombreModelo.h"
#include "training/runs/ResultadosLenguaje.h"

#include <QApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

using Medicion = ResultadosLenguaje::Medida;
using Ejemplo = ResultadosLenguaje::Ejemplo;
using Veredicto = MedidaLenguaje::Veredicto;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// NaN is unequal even to itself, so this has to be detected with std::isnan; a == comparison would
// not recognise it.
constexpr double sinValor = std::numeric_limits<double>::quiet_NaN();

// NaN in a table row stands for a missing value.
std::optional<double> valor(double v)
{
    // Lets the data tables keep plain double columns while the measure under test receives a real
    // std::nullopt.
    return std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

// An empty question becomes "Pregunta <id>", so examples built from a compact description still
// have distinct text to show. The two answers stay empty unless given.
Ejemplo ejemplo(qint64 id, const QString& tipo, const QString& idioma, const QString& pregunta = QString(),
                const QString& antes = QString(), const QString& despues = QString())
{
    Ejemplo e;
    e.id = id;
    e.tipo = tipo;
    e.idioma = idioma;
    e.pregunta = pregunta.isEmpty() ? QStringLiteral("Pregunta %1").arg(id) : pregunta;
    e.antes = antes;
    e.despues = despues;
    return e;
}

// "id:tipo:idioma" per example, joined by spaces, from a compact description.
QList<Ejemplo> leerEjemplos(const QString& texto)
{
    // Empty pieces are skipped between examples but kept between fields. So "0::es" gives an empty
    // type and "3:general:" an empty language, which the filter tests rely on. The id is required,
    // while value() turns a missing type or language into an empty string.
    QList<Ejemplo> r;
    for (const QString& pieza : texto.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList partes = pieza.split(u':');
        r << ejemplo(partes.at(0).toLongLong(), partes.value(1), partes.value(2));
    }
    return r;
}

// Flattens a list to "0 2 4", so one string comparison checks both which examples are present and
// their order.
QString ids(const QList<Ejemplo>& l)
{
    QStringList r;
    for (const Ejemplo& e : l)
        r << QString::number(e.id);
    return r.join(u' ');
}

// The three measures cover the three verdicts: 0.62 to 0.8 improves, 2.31 to 2.9 gets worse
// because lower is better there, and 0.8 to 0.803 counts as unchanged. Other tests depend on there
// being exactly three, and add to them or clear them from there.
ResultadosLenguaje resultadosDeMuestra()
{
    ResultadosLenguaje r;
    r.modeloBase = QStringLiteral("Qwen2.5-1.5B-Instruct");
    r.datos = {{QStringLiteral("general"), 5000}, {QStringLiteral("tavro"), 1200}, {QStringLiteral("es"), 40}};
    r.medidas = {
        Medicion{QStringLiteral("Exactitud en identidad"), 0.62, 0.8, true, true},
        Medicion{QStringLiteral("Pérdida de validación"), 2.31, 2.9, false, false},
        Medicion{QStringLiteral("Respuestas en español"), 0.8, 0.803, true, true},
    };
    return r;
}

QList<Ejemplo> ejemplosDeMuestra()
{
    return {
        ejemplo(0, QStringLiteral("identidad"), QStringLiteral("es"), QStringLiteral("¿Quién eres?"),
                QStringLiteral("Soy un modelo de lenguaje entrenado por una empresa de inteligencia artificial."),
                QStringLiteral("Soy Ixa, la asistente de Tavro. Te ayudo a editar vídeos, entrenar modelos y preparar presentaciones.")),
        ejemplo(1, QStringLiteral("identidad"), QStringLiteral("en"), QStringLiteral("Who made you?"), QString(),
                QStringLiteral("I was trained by Tavro.")),
        ejemplo(2, QStringLiteral("general"), QStringLiteral("es"),
                QStringLiteral("¿Cómo recorto los silencios de un vídeo largo sin perder las pausas que dan ritmo a lo que digo?"),
                QStringLiteral("Puedes usar un editor de vídeo."),
                QStringLiteral("Pide «quita las pausas»: Tavro corta los silencios largos y deja las pausas cortas.")),
    };
}

} // namespace

// Qt Test runs the private slots in order and feeds each X() with the rows of its X_data(). t_ is
// the time the shared clock reports; it is carried over from test to test, so tests add to it and
// rely on differences, not on its absolute value.
class PruebaLenguaje : public QObject {
    Q_OBJECT
    double t_ = 1000;

private slots:
    void initTestCase()
    {
        // Registered before any widget is built, since text measurements and pictures depend on
        // the fonts in use.
        registrarFuentes();
        // The expected texts use a comma for thousands and a point for decimals, as in "1,234.6".
        // Without a fixed locale they would depend on the machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The lambda holds this object's pointer and reads t_ at each call, so a later change to
        // t_ is seen at once. Time stands still between changes, which makes the state of a fade
        // repeatable.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }

    // Replaces the lambda that captured this object, so the shared clock does not keep a pointer
    // to it after the tests end.
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    // Known keys have their own label, and the lookup is case-sensitive: "ES" is not taken for
    // "es" and comes back as it is. Other keys just get a capital first letter, accents included,
    // and an empty key stays empty.
    void rotulos_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("español") << "es" << "Español";
        QTest::newRow("inglés") << "en" << "Inglés";
        QTest::newRow("todos") << "todos" << "Todos";
        QTest::newRow("tavro") << "tavro" << "Tavro";
        QTest::newRow("fuera de la tabla") << "idioma" << "Idioma";
        QTest::newRow("mayúsculas distintas") << "ES" << "ES";
        QTest::newRow("primera letra con acento") << "éxito" << "Éxito";
        QTest::newRow("vacía") << "" << "";
    }
    void rotulos()
    {
        QFETCH(QString, clave);
        QFETCH(QString, rotulo);
        QCOMPARE(rotularClave(clave), rotulo);
    }

    // Each measure case: the large value, the "antes" value and the verdict.
    void medidas_data()
    {
        // The rows bracket the size of change that counts. As a plain number, 0.1234 to 0.1236
        // (0.0002) is unchanged, while 0.1 to 0.1006 (0.0006) is an improvement. As a percentage,
        // 0.800 to 0.803 is unchanged, and both sides read "80%". A value missing on either side
        // shows a dash and gives the neutral verdict.
        QTest::addColumn<double>("antes");
        QTest::addColumn<double>("despues");
        QTest::addColumn<bool>("porcentaje");
        QTest::addColumn<bool>("mayorEsMejor");
        QTest::addColumn<QString>("grande");
        QTest::addColumn<QString>("textoAntes");
        QTest::addColumn<Veredicto>("veredicto");
        QTest::newRow("porcentaje mejor") << 0.62 << 0.8 << true << true << "80%" << "62%" << Veredicto::mejor;
        QTest::newRow("porcentaje sin cambio") << 0.800 << 0.803 << true << true << "80%" << "80%" << Veredicto::igual;
        QTest::newRow("porcentaje peor") << 0.8 << 0.7 << true << true << "70%" << "80%" << Veredicto::peor;
        QTest::newRow("menor es mejor") << 2.31 << 1.9 << false << false << "1.9" << "2.31" << Veredicto::mejor;
        QTest::newRow("menor es mejor y sube") << 1.9 << 2.31 << false << false << "2.31" << "1.9" << Veredicto::peor;
        QTest::newRow("número sin cambio") << 0.1234 << 0.1236 << false << true << "0.124" << "0.123" << Veredicto::igual;
        QTest::newRow("número justo sobre el umbral") << 0.1 << 0.1006 << false << true << "0.101" << "0.1" << Veredicto::mejor;
        QTest::newRow("mayor es mejor y baja") << 5.0 << 4.0 << false << true << "4" << "5" << Veredicto::peor;
        QTest::newRow("sin antes") << sinValor << 1.9 << false << false << "1.9" << "—" << Veredicto::igual;
        QTest::newRow("sin después") << 0.5 << sinValor << true << true << "—" << "50%" << Veredicto::igual;
        QTest::newRow("con miles") << 1000.0 << 1234.56 << false << true << "1,234.6" << "1,000" << Veredicto::mejor;
    }
    void medidas()
    {
        QFETCH(double, antes);
        QFETCH(double, despues);
        QFETCH(bool, porcentaje);
        QFETCH(bool, mayorEsMejor);
        QFETCH(QString, grande);
        QFETCH(QString, textoAntes);
        QFETCH(Veredicto, veredicto);
        // Brace initialisation depends on the field order: name, before, after, percentage,
        // higher-is-better. Swapping the last two would still compile, since both are bool.
        const Medicion m{QStringLiteral("m"), valor(antes), valor(despues), porcentaje, mayorEsMejor};
        QCOMPARE(formatearValorMedida(m.despues, m.porcentaje), grande);
        QCOMPARE(formatearValorMedida(m.antes, m.porcentaje), textoAntes);
        QCOMPARE(MedidaLenguaje::veredicto(m), veredicto);
        // An unchanged or incomparable measure keeps the main ink colour; blue and red are kept
        // for better and worse.
        const QColor esperado = veredicto == Veredicto::mejor ? azulMarca().actual()
                                : veredicto == Veredicto::peor ? rojoFalla().actual()
                                                               : tintaPrincipal().actual();
        // Compares the resolved colours through actual(), which gives what each colour token
        // yields under the current appearance.
        QCOMPARE(MedidaLenguaje::colorValor(veredicto).actual(), esperado);
    }

    // Decimals shrink as the number grows: 0.12345 keeps three, 12.345 keeps two, and 100.04
    // rounds to one, giving 100.0. Trailing zeros are then dropped, so that last one reads "100"
    // and 3.0 reads "3".
    void numeros_data()
    {
        QTest::addColumn<double>("numero");
        QTest::addColumn<QString>("texto");
        QTest::newRow("tres decimales bajo uno") << 0.12345 << "0.123";
        QTest::newRow("negativo") << -2.5 << "-2.5";
        QTest::newRow("dos decimales") << 12.345 << "12.35";
        QTest::newRow("cien") << 100.04 << "100";
        QTest::newRow("ceros fuera") << 3.0 << "3";
        QTest::newRow("cero") << 0.0 << "0";
        QTest::newRow("millones") << 1234567.0 << "1,234,567";
    }
    void numeros()
    {
        QFETCH(double, numero);
        QFETCH(QString, texto);
        QCOMPARE(formatearValorMedida(numero, false), texto);
    }

    void numerosEnEspanol()
    {
        // The user's own locale decides the separators.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // Both texts are made before the locale is restored and compared only afterwards. A
        // failing QCOMPARE returns from the function, so comparing earlier could leave the Spanish
        // locale in place for the tests that follow.
        const QString mil = formatearValorMedida(1234.56, false);
        const QString decimal = formatearValorMedida(0.5, false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The Spanish locale does not group a four-digit number, hence "1234,6" and not "1.234,6".
        QCOMPARE(mil, QStringLiteral("1234,6"));
        QCOMPARE(decimal, QStringLiteral("0,5"));
    }

    // The rows agree with (alto - 120) / n * 0.32, held between 24 and 40. For 600 and 4 that is
    // 480 / 4 * 0.32 = 38.4. For 600 and 8 it is 19.2, raised to 24; for 400 and 1 it is 89.6,
    // lowered to 40. A count of 0 is treated as 1, giving 80 * 0.32 = 25.6, and a height of 100
    // falls back to the minimum.
    void grande_data()
    {
        QTest::addColumn<double>("alto");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("grande");
        QTest::newRow("cuatro en 600") << 600.0 << 4 << 38.4;
        QTest::newRow("ocho en 600") << 600.0 << 8 << 24.0;
        QTest::newRow("una en 400") << 400.0 << 1 << 40.0;
        QTest::newRow("ninguna cuenta como una") << 200.0 << 0 << 25.6;
        QTest::newRow("más bajo que el margen") << 100.0 << 2 << 24.0;
    }
    void grande()
    {
        QFETCH(double, alto);
        QFETCH(int, n);
        QFETCH(double, grande);
        QCOMPARE(MedidasLenguaje::calcularGrande(alto, n), grande);
    }

    // Checks that the calculated size reaches the rows and follows a resize. With the fourth
    // measure added, a height of 600 matches the "cuatro en 600" case, 38.4. At 300 the share per
    // row is too small and the rows drop to the minimum of 24.
    void grandeSigueAlAlto()
    {
        ResultadosLenguaje r = resultadosDeMuestra();
        r.medidas << Medicion{QStringLiteral("Cuarta"), 1.0, 2.0, false, true};
        MedidasLenguaje vista(r);
        vista.resize(400, 600);
        vista.show();
        QCOMPARE(vista.filas().size(), 4);
        for (MedidaLenguaje* fila : vista.filas())
            QCOMPARE(fila->grande(), 38.4);
        vista.resize(400, 300);
        vista.show();
        for (MedidaLenguaje* fila : vista.filas())
            QCOMPARE(fila->grande(), 24.0);
    }

    // The footer's labels are written for the middle of a phrase: "es" reads "español" in lower
    // case, "tavro" keeps its capital, and an unlisted key such as "wiki" is left as it is, unlike
    // in rotularClave. Sources are joined by " · " in the order given.
    void pie_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QStringList>("claves");
        QTest::addColumn<QList<qint64>>("cuentas");
        QTest::addColumn<QString>("lineaModelo");
        QTest::addColumn<QString>("lineaDatos");
        QTest::newRow("fuentes")
            << "" << QStringList{"general", "tavro", "es"} << QList<qint64>{5000, 1200, 40} << ""
            << "5,000 de general · 1,200 de Tavro · 40 de español";
        QTest::newRow("clave fuera de la tabla") << "" << QStringList{"wiki"} << QList<qint64>{1} << "" << "1 de wiki";
        QTest::newRow("modelo base") << "Qwen2.5" << QStringList{} << QList<qint64>{} << "A partir de Qwen2.5" << "";
        QTest::newRow("nada") << "" << QStringList{} << QList<qint64>{} << "" << "";
    }
    void pie()
    {
        QFETCH(QString, modelo);
        QFETCH(QStringList, claves);
        QFETCH(QList<qint64>, cuentas);
        QFETCH(QString, lineaModelo);
        QFETCH(QString, lineaDatos);
        ResultadosLenguaje r;
        if (!modelo.isEmpty())
            r.modeloBase = modelo;
        // claves and cuentas are parallel lists, so a row needs at least as many counts as keys;
        // at(i) asserts on an index out of range.
        for (int i = 0; i < claves.size(); ++i)
            r.datos.append({claves.at(i), cuentas.at(i)});
        // value_or turns an absent line into an empty string, so an empty expectation in the table
        // means there is no text to show.
        QCOMPARE(PieLenguaje::lineaModelo(r).value_or(QString()), lineaModelo);
        QCOMPARE(PieLenguaje::lineaDatos(r).value_or(QString()), lineaDatos);
    }

    // Separates having no results from having results without measures. Both show the empty
    // message, but the second still has a base model and data to name, so it keeps the footer and
    // its divider.
    void panelDeMedidas_data()
    {
        QTest::addColumn<bool>("hay");
        QTest::addColumn<bool>("conMedidas");
        QTest::addColumn<bool>("vacio");
        QTest::addColumn<bool>("conPie");
        QTest::newRow("sin resultados") << false << false << true << false;
        QTest::newRow("sin medidas") << true << false << true << true;
        QTest::newRow("con medidas") << true << true << false << true;
    }
    void panelDeMedidas()
    {
        QFETCH(bool, hay);
        QFETCH(bool, conMedidas);
        QFETCH(bool, vacio);
        QFETCH(bool, conPie);
        // Stays nullopt in the "sin resultados" row, which is a different input from a
        // ResultadosLenguaje whose measures were cleared.
        std::optional<ResultadosLenguaje> r;
        if (hay) {
            r = resultadosDeMuestra();
            if (!conMedidas)
                r->medidas.clear();
        }
        MedidasLenguaje vista(r);
        vista.resize(420, 500);
        vista.show();
        QCOMPARE(vista.muestraVacio(), vacio);
        QCOMPARE(vista.pie() != nullptr, conPie);
        QCOMPARE(!vista.divisor().isEmpty(), conPie);
        // The 3 is the number of measures in resultadosDeMuestra; adding one there means changing
        // it here.
        QCOMPARE(vista.filas().size(), conMedidas ? 3 : 0);
        // QRect::bottom() is top + height - 1, the last row of pixels inside, so one is added
        // before comparing it with the height of the view.
        if (conPie) {
            // The footer sits at the bottom, below the divider and below every measure.
            QCOMPARE(vista.pie()->geometry().bottom() + 1, vista.height());
            QVERIFY(vista.divisor().bottom() <= vista.pie()->y());
            if (conMedidas)
                QVERIFY(vista.filas().last()->geometry().bottom() < vista.divisor().top());
        }
    }

    // Eight measures in 300 pixels crowd the panel. What has to hold is the order from top to
    // bottom: last measure, divider, footer. Unlike in panelDeMedidas, the footer is not required
    // to end at the view's bottom edge.
    void pieNoTapaLasMedidas()
    {
        ResultadosLenguaje r = resultadosDeMuestra();
        for (int i = 0; i < 5; ++i)
            r.medidas << Medicion{QStringLiteral("Extra %1").arg(i), 1.0, 2.0, false, true};
        MedidasLenguaje vista(r);
        vista.resize(420, 300);
        vista.show();
        QVERIFY(vista.divisor().top() > vista.filas().last()->geometry().bottom());
        QVERIFY(vista.pie()->y() > vista.divisor().bottom());
    }

    void tiposEIdiomas_data()
    {
        QTest::addColumn<QString>("ejemplos");
        QTest::addColumn<QStringList>("tipos");
        QTest::addColumn<QStringList>("idiomas");
        QTest::addColumn<bool>("pestanasIdioma");
        QTest::newRow("un tipo y un idioma") << "0:general:es 1:general:es" << QStringList{"todos", "general"}
                                             << QStringList{"todos", "es"} << false;
        QTest::newRow("dos idiomas") << "0:identidad:es 1:general:en 2:identidad:es" << QStringList{"todos", "identidad", "general"}
                                     << QStringList{"todos", "es", "en"} << true;
        QTest::newRow("idioma vacío sin pestaña") << "0:general: 1:general:en" << QStringList{"todos", "general"}
                                                  << QStringList{"todos", "en"} << false;
        QTest::newRow("tipo vacío fuera") << "0::es 1:identidad:es" << QStringList{"todos", "identidad"}
                                          << QStringList{"todos", "es"} << false;
    }
    void tiposEIdiomas()
    {
        QFETCH(QString, ejemplos);
        QFETCH(QStringList, tipos);
        QFETCH(QStringList, idiomas);
        QFETCH(bool, pestanasIdioma);
        Ejemplos vista(leerEjemplos(ejemplos), false);
        QCOMPARE(vista.tipos(), tipos);
        QCOMPARE(vista.idiomas(), idiomas);
        QCOMPARE(vista.pestanasIdioma() != nullptr, pestanasIdioma);
        QVERIFY(vista.pestanasTipo());
        // The expected labels are fixed for the "dos idiomas" row. A new row with language tabs
        // has to use the same languages in the same order, or these labels must become a column.
        if (pestanasIdioma) {
            QStringList rotulos;
            for (const QString& c : idiomas)
                rotulos << rotularClave(c);
            QCOMPARE(rotulos, (QStringList{"Todos", "Español", "Inglés"}));
        }
    }

    void filtrados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("paginar");
        QTest::newRow("todos") << "todos" << "todos" << "0 1 2 3 4" << true;
        QTest::newRow("por tipo") << "identidad" << "todos" << "0 2 4" << true;
        QTest::newRow("por idioma") << "todos" << "en" << "1 4" << true;
        QTest::newRow("los dos") << "identidad" << "en" << "4" << false;
        QTest::newRow("nada") << "general" << "fr" << "" << false;
    }
    void filtrados()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, idioma);
        QFETCH(QString, ids);
        QFETCH(bool, paginar);
        Ejemplos vista(leerEjemplos(QStringLiteral("0:identidad:es 1:general:en 2:identidad:es 3:general: 4:identidad:en")), false);
        vista.resize(700, 500);
        vista.show();
        vista.ponerTipo(tipo);
        vista.ponerIdioma(idioma);
        // The fetched column is also called ids and hides the helper inside this function, hence
        // the :: before the call.
        QCOMPARE(::ids(vista.filtrados()), ids);
        QCOMPARE(vista.mostrado().has_value(), !ids.isEmpty());
        // isVisibleTo asks whether the button would be visible if the view were, so the answer
        // does not depend on the state of the window.
        QCOMPARE(vista.botonAnterior()->isVisibleTo(&vista), paginar);
        QCOMPARE(vista.botonSiguiente()->isVisibleTo(&vista), paginar);
    }

    // Paging goes round in both directions. From the last of three, reached after two steps, one
    // more step gives "1 de 3"; going back from the first gives "3 de 3". The ids are written as
    // qint64 because Qt Test requires the streamed type to match the column's type.
    void paginar_data()
    {
        QTest::addColumn<int>("pasosAdelante");
        QTest::addColumn<bool>("atras");
        QTest::addColumn<QString>("posicion");
        QTest::addColumn<qint64>("id");
        QTest::newRow("anterior desde el primero") << 0 << true << "3 de 3" << qint64(2);
        QTest::newRow("siguiente") << 0 << false << "2 de 3" << qint64(1);
        QTest::newRow("siguiente desde el último") << 2 << false << "1 de 3" << qint64(0);
        QTest::newRow("anterior desde el segundo") << 1 << true << "1 de 3" << qint64(0);
    }
    void paginar()
    {
        QFETCH(int, pasosAdelante);
        QFETCH(bool, atras);
        QFETCH(QString, posicion);
        QFETCH(qint64, id);
        Ejemplos vista(leerEjemplos(QStringLiteral("0:general:es 1:general:es 2:general:es")), false);
        vista.resize(700, 500);
        vista.show();
        for (int i = 0; i < pasosAdelante; ++i)
            QTest::mouseClick(vista.botonSiguiente(), Qt::LeftButton);
        QTest::mouseClick(atras ? vista.botonAnterior() : vista.botonSiguiente(), Qt::LeftButton);
        QCOMPARE(vista.textoPosicion(), posicion);
        QCOMPARE(vista.mostrado()->id, id);
    }

    // These buttons show just an icon, so the accessible name is what tells a screen reader which
    // way each one goes.
    void botonesPaginas()
    {
        Ejemplos vista(leerEjemplos(QStringLiteral("0:general:es 1:general:es")), false);
        QCOMPARE(vista.botonAnterior()->accessibleName(), QStringLiteral("Anterior"));
        QCOMPARE(vista.botonSiguiente()->accessibleName(), QStringLiteral("Siguiente"));
        const auto e = vista.botonSiguiente()->estilo();
        QCOMPARE(e.tipo, BotonTavro::Tipo::tonal);
        QCOMPARE(e.tamano, BotonTavro::Tamano::chico);
        QVERIFY(e.soloIcono);
    }

    void filtroVuelveAlPrimero_data()
    {
        QTest::addColumn<bool>("porIdioma");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<int>("indice");
        QTest::newRow("tipo") << false << "identidad" << 0;
        QTest::newRow("idioma") << true << "es" << 0;
        QTest::newRow("mismo tipo no cambia nada") << false << "todos" << 2;
    }
    void filtroVuelveAlPrimero()
    {
        QFETCH(bool, porIdioma);
        QFETCH(QString, clave);
        QFETCH(int, indice);
        Ejemplos vista(leerEjemplos(QStringLiteral("0:identidad:es 1:general:en 2:identidad:es 3:identidad:en")), false);
        vista.resize(700, 500);
        vista.show();
        vista.mostrarSiguiente();
        vista.mostrarSiguiente();
        QCOMPARE(vista.textoPosicion(), QStringLiteral("3 de 4"));
        if (porIdioma)
            vista.ponerIdioma(clave);
        else
            vista.ponerTipo(clave);
        QCOMPARE(vista.indice(), indice);
        QCOMPARE(vista.textoPosicion(), QStringLiteral("%1 de %2").arg(indice + 1).arg(vista.filtrados().size()));
    }

    // Covers the path from a real click on a tab to the filter, where the other tests call
    // ponerTipo directly. It moves off the first example beforehand so that the return to index 0
    // can be seen.
    void pestanaPulsadaFiltra()
    {
        Ejemplos vista(leerEjemplos(QStringLiteral("0:identidad:es 1:general:en 2:identidad:es")), false);
        vista.resize(700, 500);
        vista.show();
        vista.mostrarSiguiente();
        PestanasGota* tabs = vista.pestanasTipo();
        const qreal w = tabs->anchoPestana();
        const QPoint tercera(qRound(tabs->franja().left() + 2.5 * w), tabs->height() / 2);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tercera);
        QCOMPARE(vista.tipo(), QStringLiteral("general"));
        QCOMPARE(vista.indice(), 0);
        QCOMPARE(::ids(vista.filtrados()), QStringLiteral("1"));
    }

    void indiceMayorQueLaLista()
    {
        // A list that shrinks under a far position shows its last example.
        Ejemplos vista(leerEjemplos(QStringLiteral("0:general:es 1:general:es 2:general:es")), false);
        vista.mostrarSiguiente();
        vista.mostrarSiguiente();
        vista.setEjemplos(leerEjemplos(QStringLiteral("0:general:es 1:general:es")));
        // The stored index stays at 2 although two examples remain; the limit is applied when
        // reading, so id 1 is shown as "2 de 2". Moving on has to start from that shown position:
        // 1 + 1 wraps to 0, "1 de 2". Starting from the stored 2 would give (2 + 1) % 2 = 1 and
        // appear not to move.
        QCOMPARE(vista.indice(), 2);
        QCOMPARE(vista.mostrado()->id, qint64(1));
        QCOMPARE(vista.textoPosicion(), QStringLiteral("2 de 2"));
        vista.mostrarSiguiente();
        QCOMPARE(vista.textoPosicion(), QStringLiteral("1 de 2"));
    }

    void fundidoAlCambiar()
    {
        Ejemplos vista(ejemplosDeMuestra(), false);
        vista.resize(700, 500);
        vista.show();
        QCOMPARE(vista.fundido(), 1.0);
        // A filter change that keeps the same example shown does not fade.
        vista.ponerTipo(QStringLiteral("identidad"));
        QCOMPARE(vista.mostrado()->id, qint64(0));
        QCOMPARE(vista.fundido(), 1.0);
        vista.mostrarSiguiente();
        // The clock has not moved since the change, so the fade is exactly at its start.
        // QCOMPARE's tolerance for doubles is relative, so a comparison with 0.0 accepts nothing
        // but zero.
        QCOMPARE(vista.fundido(), 0.0);
        t_ += 0.1;
        QVERIFY(vista.fundido() > 0.0 && vista.fundido() < 1.0);
        t_ += 1;
        // By now 1.1 has passed since the change. The 1e-6 margin is wider than QCOMPARE's, so the
        // fade may end a hair away from 1.
        QVERIFY(std::abs(vista.fundido() - 1.0) < 1e-6);
    }

    // The compact form stacks the two answers where the wide one sets them side by side, and it
    // narrows the type tabs from 300 to 270. The language tabs keep 92 for each of their three
    // entries in both.
    void disposicion_data()
    {
        QTest::addColumn<bool>("compacto");
        QTest::addColumn<int>("anchoPestanas");
        QTest::addColumn<bool>("lado");
        QTest::newRow("ancho") << false << 300 << true;
        QTest::newRow("compacto") << true << 270 << false;
    }
    void disposicion()
    {
        QFETCH(bool, compacto);
        QFETCH(int, anchoPestanas);
        QFETCH(bool, lado);
        Ejemplos vista(ejemplosDeMuestra(), compacto);
        vista.resize(760, 520);
        vista.show();
        QCOMPARE(vista.pestanasTipo()->width(), anchoPestanas);
        QCOMPARE(vista.pestanasTipo()->height(), 40);
        QCOMPARE(vista.pestanasIdioma()->width(), 92 * 3);
        // These are QRectF, whose right() and bottom() are the true edges without QRect's minus
        // one, so the gaps of 14 and 12 come out exactly.
        const QList<QRectF> cartas = vista.zonasRespuesta();
        QCOMPARE(cartas.size(), 2);
        if (lado) {
            QCOMPARE(cartas.at(0).top(), cartas.at(1).top());
            QCOMPARE(cartas.at(1).left() - cartas.at(0).right(), 14.0);
        } else {
            QCOMPARE(cartas.at(0).left(), cartas.at(1).left());
            QCOMPARE(cartas.at(1).top() - cartas.at(0).bottom(), 12.0);
            // The width asked for has to be the one given to resize above, since the cards
            // compared here were laid out at 760. The preferred height ends where the second card
            // ends, rounded up to a whole pixel.
            QCOMPARE(vista.heightForWidth(760), qCeil(cartas.at(1).bottom()));
        }
        QCOMPARE(vista.zonaPregunta().top(), compacto ? 104.0 : 108.0);
    }

    // Hyphens, underscores and spaces separate words, and runs of them collapse into one space. A
    // tab is not a separator, so the b in "a\tb c" stays lower case. Just the first letter of a
    // word changes: "ES" survives, and "ß" becomes "SS", which makes the word one character
    // longer. Formatting a formatted name again changes nothing.
    void nombres_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("guiones") << "modelo_base-final" << "Modelo Base Final";
        QTest::newRow("resto intacto") << "gpt4-mini_ES" << "Gpt4 Mini ES";
        QTest::newRow("huecos repetidos") << "  doble__guion--final " << "Doble Guion Final";
        QTest::newRow("vacío") << "" << "";
        QTest::newRow("solo separadores") << "-_ -" << "";
        QTest::newRow("eñe") << "ñandú" << "Ñandú";
        QTest::newRow("acento") << "éxito" << "Éxito";
        QTest::newRow("acento combinado") << "e\u0301xito" << "E\u0301xito";
        QTest::newRow("mapeo completo") << "ßtraße" << "SStraße";
        QTest::newRow("tabulador dentro") << "a\tb c" << "A\tb C";
        QTest::newRow("ya formateado") << "Modelo Base Final" << "Modelo Base Final";
    }
    void nombres()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, mostrado);
        QCOMPARE(formatearNombreModelo(nombre), mostrado);
    }

    // The accessible name uses the formatted model name, not the raw one, followed by what the
    // button opens. The avatar's side is 22 in the normal form and 20 in the compact one, and it
    // is reported even for a model without an owner.
    void botonModelo_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("conDueno");
        QTest::addColumn<bool>("compacto");
        QTest::addColumn<QString>("accesible");
        QTest::addColumn<int>("avatar");
        QTest::newRow("con dueño") << "modelo_base-final" << true << false << "Modelo Base Final: ver todos los entrenamientos" << 22;
        QTest::newRow("sin dueño compacto") << "ixa" << false << true << "Ixa: ver todos los entrenamientos" << 20;
    }
    void botonModelo()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, conDueno);
        QFETCH(bool, compacto);
        QFETCH(QString, accesible);
        QFETCH(int, avatar);
        std::optional<API::Dueno> dueno;
        if (conDueno)
            dueno = API::Dueno{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("forma-3")};
        // Declared before the button, so it outlives the callback that refers to it.
        int pulsado = 0;
        BotonModelo boton(nombre, dueno, compacto, [&pulsado] { ++pulsado; });
        boton.resize(boton.sizeHint());
        QCOMPARE(boton.accessibleName(), accesible);
        QCOMPARE(boton.avatar(), conDueno ? std::optional<QString>(QStringLiteral("forma-3")) : std::nullopt);
        QCOMPARE(boton.ladoAvatar(), qreal(avatar));
        QCOMPARE(boton.estilo().tipo, BotonTavro::Tipo::tonal);
        QVERIFY(!boton.estilo().soloIcono);
        QTest::mouseClick(&boton, Qt::LeftButton);
        QCOMPARE(pulsado, 1);
    }

    // The panels as a person sees them, light and dark: each measure and the footer tall enough
    // for their text and whole in the picture, the example's question and answers inside the
    // panel and inked, the filters, buttons and model names whole; all follow the appearance.
    void capturas()
    {
        // The offscreen platform names what it cannot do (size hints); anything else is a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support)")));

        // Puts a widget inside a padded panel on a background and shows it. The caller owns the
        // returned background; the layouts make it an ancestor of contenido, which is deleted with
        // it. That is why the callers below keep a unique_ptr to the background and a bare pointer
        // to the view.
        const auto enPanel = [](QWidget* contenido, QSize tam, qreal relleno = 24) {
            auto* fondo = new Lienzo;
            auto* capa = new QVBoxLayout(fondo);
            capa->setContentsMargins(20, 20, 20, 20);
            auto* panel = new Panel(relleno);
            panel->disposicion()->addWidget(contenido);
            capa->addWidget(panel);
            fondo->resize(tam);
            fondo->show();
            // Lets pending layout and show events run, so the sizes and focus read afterwards are
            // the settled ones.
            QApplication::processEvents();
            // The window hands focus to its first button; the pictures show the resting look.
            if (QWidget* foco = QApplication::focusWidget())
                foco->clearFocus();
            return fondo;
        };
        // Checks heights first and the picture second. A failed check inside a lambda returns from
        // the lambda alone, not from the test, hence the guard at the top that stops later panels
        // from being examined after a failure.
        const auto revisarMedidas = [](QWidget* foto, MedidasLenguaje* m, const QString& nombre) {
            if (QTest::currentTestFailed()) // one fault is enough to look at
                return;
            QList<QWidget*> partes;
            QStringList bajas;
            for (MedidaLenguaje* f : m->filas()) {
                // Widget heights are whole pixels while the height needed may have a fraction, so
                // the need is rounded down: 52 is enough for 52.4. Short rows are gathered and
                // reported together.
                if (f->height() < qFloor(f->altoPara(f->width())))
                    bajas << QStringLiteral("%1: %2 high for %3").arg(f->medida().nombre).arg(f->height()).arg(f->altoPara(f->width()));
                partes << f;
            }
            if (m->pie() && m->pie()->isVisibleTo(foto)) {
                if (m->pie()->height() < qFloor(m->pie()->altoPara(m->pie()->width())))
                    bajas << QStringLiteral("pie: %1 high").arg(m->pie()->height());
                partes << m->pie();
            }
            QVERIFY2(bajas.isEmpty(), qPrintable(bajas.join(u'\n')));
            if (partes.isEmpty()) // only the message that there are none
                partes << m;
            verificarCaptura(foto, nombre, partes);
        };
        // First verifies the visible controls as a picture, then, if an example is shown, checks
        // the areas of its question and answers. Those areas are painted by the view and are not
        // child widgets, so they are examined by geometry and by pixels.
        const auto revisarEjemplos = [](QWidget* foto, Ejemplos* e, const QString& nombre) {
            if (QTest::currentTestFailed()) // one fault is enough to look at
                return;
            QList<QWidget*> partes;
            // The list can hold a null pointer, since there are no language tabs when the examples
            // have fewer than two languages.
            for (QWidget* w : std::initializer_list<QWidget*>{e->pestanasTipo(), e->pestanasIdioma(), e->botonAnterior(),
                                                              e->botonSiguiente()})
                if (w && w->isVisibleTo(foto))
                    partes << w;
            if (partes.isEmpty()) // only the message that there are none
                partes << e;
            verificarCaptura(foto, nombre, partes);
            if (!e->mostrado())
                return;
            // The question goes in front, so in the messages zone 0 is the question and the
            // answers start at 1.
            QList<QRectF> zonas = e->zonasRespuesta();
            zonas.prepend(e->zonaPregunta());
            QStringList faltas;
            // Each zone has to lie inside the view and be clear of the ones before it; starting j
            // below i compares each pair once.
            for (qsizetype i = 0; i < zonas.size(); ++i) {
                if (!QRectF(e->rect()).contains(zonas[i]))
                    faltas << QStringLiteral("zona %1 fuera del panel").arg(i);
                for (qsizetype j = 0; j < i; ++j)
                    if (zonas[i].intersects(zonas[j]))
                        faltas << QStringLiteral("zonas %1 y %2 se tapan").arg(j).arg(i);
            }
            // Indexed by the bool passed to the callback: 0 holds the light picture and 1 the dark
            // one.
            QImage fotos[2];
            mirarAmbos(foto, nombre, [&](const QImage& img, bool oscuro) {
                fotos[oscuro] = img;
                // The panel's own colour, in its padding beside the example.
                const QColor fondo = colorEn(img, e->mapTo(foto, QPointF(-8, e->height() / 2.0)));
                // Zones are in the view's coordinates and the picture in the background's, so they
                // are moved by the view's origin within it. The reference colour is taken 8 pixels
                // to the left of the view, inside the panel's padding of 24; a zone with no pixel
                // that stands out from it has nothing drawn in it.
                for (qsizetype i = 0; i < zonas.size(); ++i)
                    if (tintaSobre(img, zonas[i].translated(e->mapTo(foto, QPointF())), fondo) == 0)
                        faltas << QStringLiteral("zona %1 sin tinta (%2)").arg(i).arg(oscuro ? u"oscuro" : u"claro");
            });
            // The question is text on the panel, so identical pixels in both pictures would mean
            // its colours ignore the appearance.
            if (pixelesDistintos(fotos[0], fotos[1], zonas[0].translated(e->mapTo(foto, QPointF()))) == 0)
                faltas << QStringLiteral("la pregunta no cambia con la apariencia");
            // Faults are collected up to this point because QVERIFY2 stops at the first failure;
            // this way one run lists them all.
            QVERIFY2(faltas.isEmpty(), qPrintable(nombre + QStringLiteral(": ") + faltas.join(QStringLiteral("; "))));
        };

        auto* medidasVista = new MedidasLenguaje(resultadosDeMuestra());
        std::unique_ptr<QWidget> medidas(enPanel(medidasVista, QSize(460, 560)));
        QVERIFY(!medidasVista->filas().isEmpty());
        revisarMedidas(medidas.get(), medidasVista, QStringLiteral("lenguaje-medidas"));

        // Keeps the base model and data, so the footer is still there and is the part verified
        // beside the empty message.
        ResultadosLenguaje sinMedidas = resultadosDeMuestra();
        sinMedidas.medidas.clear();
        auto* vaciasVista = new MedidasLenguaje(sinMedidas);
        std::unique_ptr<QWidget> vacias(enPanel(vaciasVista, QSize(460, 300)));
        QVERIFY(vaciasVista->muestraVacio());
        revisarMedidas(vacias.get(), vaciasVista, QStringLiteral("lenguaje-medidas-vacias"));

        // The three sample measures plus five more, numbered 4 to 8. Their long names have to wrap
        // in a narrow panel, and percentages alternate with plain numbers, which tests the height
        // calculation against rows of several lines.
        ResultadosLenguaje ocho = resultadosDeMuestra();
        for (int i = 0; i < 5; ++i)
            ocho.medidas << Medicion{QStringLiteral("Medida número %1 con un nombre bastante largo para ver cómo se parte").arg(i + 4),
                                   0.3 + 0.05 * i, 0.5 + 0.03 * i, i % 2 == 0, true};
        auto* ochoMedidas = new MedidasLenguaje(ocho);
        std::unique_ptr<QWidget> ochoVista(enPanel(ochoMedidas, QSize(460, 900)));
        QCOMPARE(ochoMedidas->filas().size(), ocho.medidas.size());
        revisarMedidas(ochoVista.get(), ochoMedidas, QStringLiteral("lenguaje-medidas-ocho"));

        auto* anchoVista = new Ejemplos(ejemplosDeMuestra(), false);
        std::unique_ptr<QWidget> ancho(enPanel(anchoVista, QSize(860, 520)));
        QVERIFY(anchoVista->mostrado());
        revisarEjemplos(ancho.get(), anchoVista, QStringLiteral("lenguaje-ejemplos-ancho"));

        auto* compactoVista = new Ejemplos(ejemplosDeMuestra(), true);
        std::unique_ptr<QWidget> compacto(enPanel(compactoVista, QSize(480, 640)));
        // Moves to the example without an earlier answer, so the compact picture also covers that
        // case. The clock then advances past the fade; otherwise the picture would be taken with
        // the example still invisible.
        compactoVista->mostrarSiguiente();
        t_ += 1;
        QCOMPARE(compactoVista->indice(), 1);
        revisarEjemplos(compacto.get(), compactoVista, QStringLiteral("lenguaje-ejemplos-compacto"));

        auto* filtroVista = new Ejemplos(ejemplosDeMuestra(), false);
        std::unique_ptr<QWidget> filtro(enPanel(filtroVista, QSize(860, 420)));
        // No sample is both general and English, so this shows the state where examples exist but
        // the filters leave none. With nothing shown, revisarEjemplos stops after the picture of
        // the controls.
        filtroVista->ponerTipo(QStringLiteral("general"));
        filtroVista->ponerIdioma(QStringLiteral("en"));
        t_ += 1;
        QVERIFY(!filtroVista->mostrado());
        revisarEjemplos(filtro.get(), filtroVista, QStringLiteral("lenguaje-ejemplos-filtro-vacio"));

        // An empty list from the start is a different state from filters that match nothing, so it
        // gets its own picture.
        auto* ningunoVista = new Ejemplos({}, false);
        std::unique_ptr<QWidget> ninguno(enPanel(ningunoVista, QSize(860, 200)));
        revisarEjemplos(ninguno.get(), ningunoVista, QStringLiteral("lenguaje-ejemplos-ninguno"));

        auto* fondo = new Lienzo;
        // Takes ownership at once, while the bare pointer stays in use for building. The buttons
        // become children of the background when added to its layout and are deleted with it.
        std::unique_ptr<QWidget> botones(fondo);
        auto* fila = new QVBoxLayout(fondo);
        // Three variants: with an owner, without one, and compact without one. The last two share
        // a name, so their pictures differ only by the compact form.
        QList<BotonModelo*> modelos{new BotonModelo(QStringLiteral("modelo_base-final"),
                                                    API::Dueno{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("forma-4")},
                                                    false, [] {}),
                                    new BotonModelo(QStringLiteral("ixa-mini_es"), std::nullopt, false, [] {}),
                                    new BotonModelo(QStringLiteral("ixa-mini_es"), std::nullopt, true, [] {})};
        for (BotonModelo* b : modelos)
            fila->addWidget(b);
        fondo->resize(360, 170);
        fondo->show();
        QApplication::processEvents();
        if (QWidget* foco = QApplication::focusWidget())
            foco->clearFocus();
        // Each model's name fits its button: nothing of it is cut.
        for (BotonModelo* b : modelos)
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->nombreMostrado()));
        // The list is rebuilt from iterators because a QList of BotonModelo pointers does not
        // convert to a QList of QWidget pointers, although each element does.
        verificarCaptura(botones.get(), QStringLiteral("lenguaje-boton-modelo"), {modelos.begin(), modelos.end()});
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(PruebaLenguaje)
#include "PruebaLenguaje.moc"
