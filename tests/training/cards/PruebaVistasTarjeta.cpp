/*
 * Checks the widgets that show a card: its question, the list of answers, the don't-know button
 * and the label with the tavro answer. Small cards made by tarjeta() and binaria() are passed to
 * the widgets, and the tests read back sizes, positions, tooltips, accessible names and clicks.
 * Most tests are table-driven: Qt Test runs a slot once for each row that the slot of the same
 * name plus _data fills. The heights tested follow one idea, a ladder of sizes from large to small
 * where the first that fits the offered height is taken, or the last if none does.
 */
#include "design/BotonFila.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "training/cards/BotonNoSe.h"
#include "training/cards/ColumnaRespuestas.h"
#include "training/cards/ContenidoPregunta.h"
#include "training/cards/EtiquetaTavro.h"
#include "training/cards/ListaOpciones.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using Respuestas = QList<API::Respuesta>;

// Test tables carry their values through Qt's metatype system; the optional is a column type in
// demoYResaltada_data().
Q_DECLARE_METATYPE(API::Respuesta)
Q_DECLARE_METATYPE(std::optional<API::Respuesta>)

namespace {

// Makes a card with n answers, "Opción 1" to "Opción n". The tavro argument is a zero-based index
// into them, so tarjeta(2, 1) has "Opción 2" as its tavro answer.
API::Tarjeta tarjeta(int n, int tavro = 0, const QString& lang = QStringLiteral("es"))
{
    API::Tarjeta t;
    t.id = 7;
    t.lang = lang;
    t.situacion = API::Situacion::texto(QStringLiteral("Ana pidió un café."));
    t.pregunta = QStringLiteral("¿Qué hace Tavro?");
    for (int i = 0; i < n; ++i)
        t.opciones << API::Respuesta::nombre(QStringLiteral("Opción %1").arg(i + 1));
    // value() falls back to si() when the index is out of range, which lets binaria() ask for a
    // card with no answers; indexing with [] would assert.
    t.tavro = t.opciones.value(tavro, API::Respuesta::si());
    return t;
}

// Starts from an empty card and then replaces the type, the options and the tavro answer, so only
// the id, texts and language of tarjeta() survive.
API::Tarjeta binaria(const QString& lang)
{
    API::Tarjeta t = tarjeta(0, 0, lang);
    t.tipo = API::Tarjeta::Tipo::binaria;
    t.opciones = {API::Respuesta::si(), API::Respuesta::no()};
    t.tavro = API::Respuesta::no();
    return t;
}

} // namespace

// There are no fields, so the tests share nothing but the registered fonts and can run alone or in
// any order.
class PruebaVistasTarjeta : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Text is measured with the fonts registered here, and the
    // height checks below depend on those measures.
    void initTestCase() { registrarFuentes(); }

    void columnasYNumeros_data();
    void columnasYNumeros();
    void alturaDeLaGrilla_data();
    void alturaDeLaGrilla();
    void etiquetas_data();
    void etiquetas();
    void demoYResaltada_data();
    void demoYResaltada();
    void eligeAlPulsar();
    void etiquetaTavro_data();
    void etiquetaTavro();
    void escaleraDeLaSituacion_data();
    void escaleraDeLaSituacion();
    void columnaAlFondo();
    void cedeAltoEnUnaColumna();
};

void PruebaVistasTarjeta::columnasYNumeros_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("desplazable");
    QTest::addColumn<bool>("numeros");
    QTest::addColumn<int>("columnas");
    QTest::addColumn<QStringList>("ayudas");

    // Six and seven answers sit on either side of the limit where a list that does not scroll goes
    // from one column to two.
    QTest::newRow("6 en una columna") << 6 << false << true << 1 << QStringList{"1", "2", "3", "4", "5", "6"};
    QTest::newRow("7 en dos columnas") << 7 << false << true << 2 << QStringList{"1", "2", "3", "4", "5", "6", "7"};
    // Only the first nine answers get a number as tooltip; the tenth button exists but its tooltip
    // is empty.
    QTest::newRow("10: la décima sin número") << 10 << false << true << 2
                                             << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
    QTest::newRow("desplazable siempre una columna") << 10 << true << true << 1
                                                     << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
    QTest::newRow("sin números no hay ayudas") << 3 << true << false << 1 << QStringList{"", "", ""};
}

void PruebaVistasTarjeta::columnasYNumeros()
{
    QFETCH(int, n);
    QFETCH(bool, desplazable);
    QFETCH(bool, numeros);
    QFETCH(int, columnas);
    QFETCH(QStringList, ayudas);

    QCOMPARE(ListaOpciones::columnas(n, desplazable), columnas);
    ListaOpciones lista(tarjeta(n), false, numeros, desplazable, true, std::nullopt, {});
    // Qt holds back the resize event of a hidden widget until it is shown, so show() has to come
    // before the button positions are read.
    lista.resize(600, lista.height());
    lista.show();
    QStringList vistas;
    // Buttons of one column share their x, so the number of distinct values is the number of
    // columns really laid out, checked against the same figure as the static columnas().
    QSet<int> xs;
    for (BotonFila* b : lista.botones()) {
        vistas << b->toolTip();
        xs.insert(b->x());
    }
    QCOMPARE(vistas, ayudas);
    QCOMPARE(int(xs.size()), columnas);
    // Answers fill the grid row by row.
    if (columnas == 2) {
        QCOMPARE(lista.botones()[0]->y(), lista.botones()[1]->y());
        QVERIFY(lista.botones()[0]->x() < lista.botones()[1]->x());
    }
}

void PruebaVistasTarjeta::alturaDeLaGrilla_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("compacto");
    QTest::addColumn<bool>("desplazable");
    // A row stores the exact type of the value streamed into it, so the heights are written 278.0
    // and not 278, which would be an int in a qreal column.
    QTest::addColumn<qreal>("ofrecido");
    QTest::addColumn<qreal>("alto");

    // 4 rows of 62 with 3 gaps of 10 = 278.
    QTest::newRow("cabe la más alta") << 4 << false << false << 278.0 << 62.0;
    // At 277 the 62 step no longer fits, and 54 does: 4 × 54 + 30 = 246.
    QTest::newRow("un punto menos baja a 54") << 4 << false << false << 277.0 << 54.0;
    // Even 40 needs 4 × 40 + 30 = 190, far above the 10 offered. The lowest step is a floor, so
    // the grid can end up taller than its offer.
    QTest::newRow("nada cabe: la más baja") << 4 << false << false << 10.0 << 40.0;
    QTest::newRow("compacta, 7 en dos columnas (4 filas de 48)") << 7 << true << false << 230.0 << 48.0;
    // A scrolling list ignores the offer: too little (10) and plenty (1000) both leave the fixed
    // height for its compact setting.
    QTest::newRow("desplazable: 58 fijo") << 4 << false << true << 10.0 << 58.0;
    QTest::newRow("desplazable compacta: 52 fijo") << 4 << true << true << 1000.0 << 52.0;
}

void PruebaVistasTarjeta::alturaDeLaGrilla()
{
    QFETCH(int, n);
    QFETCH(bool, compacto);
    QFETCH(bool, desplazable);
    QFETCH(qreal, ofrecido);
    QFETCH(qreal, alto);

    ListaOpciones lista(tarjeta(n), compacto, true, desplazable, false, std::nullopt, {});
    lista.ofrecerAlto(ofrecido);
    QCOMPARE(lista.altoBoton(), alto);
    // The chosen step, the widget's own height and the button's size hint must agree, or the
    // layout would reserve a different space from the one the buttons take.
    QCOMPARE(qreal(lista.height()), ListaOpciones::altoGrilla(n, desplazable, alto));
    QCOMPARE(qreal(lista.botones().first()->sizeHint().height()), alto);
}

void PruebaVistasTarjeta::etiquetas_data()
{
    QTest::addColumn<API::Tarjeta>("t");
    QTest::addColumn<QStringList>("nombres");

    QTest::newRow("en inglés") << binaria(QStringLiteral("en")) << QStringList{"Yes", "No, lo que diría Tavro"};
    QTest::newRow("en español") << binaria(QStringLiteral("es")) << QStringList{"Sí", "No, lo que diría Tavro"};
    // The language code is compared with its case, so "EN" is not English and gets "Sí". The
    // suffix on the tavro answer stays in Spanish in the English row too.
    QTest::newRow("otro idioma cuenta como español") << binaria(QStringLiteral("EN")) << QStringList{"Sí", "No, lo que diría Tavro"};
    QTest::newRow("nombres tal cual") << tarjeta(2, 1) << QStringList{"Opción 1", "Opción 2, lo que diría Tavro"};
}

void PruebaVistasTarjeta::etiquetas()
{
    QFETCH(API::Tarjeta, t);
    QFETCH(QStringList, nombres);
    ListaOpciones lista(t, false, true, true, false, std::nullopt, {});
    QStringList vistos;
    for (BotonFila* b : lista.botones())
        vistos << b->accessibleName();
    QCOMPARE(vistos, nombres);
}

void PruebaVistasTarjeta::demoYResaltada_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<std::optional<API::Respuesta>>("resaltada");
    QTest::addColumn<double>("late");
    QTest::addColumn<QList<qreal>>("opacidades");
    QTest::addColumn<QList<qreal>>("escalas");

    // Built as a full optional so that its type matches the column; for the same reason the empty
    // rows spell out the type instead of using std::nullopt.
    const auto dos = std::optional(API::Respuesta::nombre(QStringLiteral("Opción 2")));
    QTest::newRow("demo sin resaltada: todas tenues") << true << std::optional<API::Respuesta>() << 0.0
                                                    << QList<qreal>{0.4, 0.4, 0.4} << QList<qreal>{1, 1, 1};
    QTest::newRow("demo con resaltada") << true << dos << 0.0 << QList<qreal>{0.4, 1, 0.4} << QList<qreal>{1, 1, 1};
    // At late 1 the highlighted answer grows to 1.04 while its neighbours keep scale 1; opacity
    // does not depend on late.
    QTest::newRow("late agranda la resaltada") << true << dos << 1.0 << QList<qreal>{0.4, 1, 0.4} << QList<qreal>{1, 1.04, 1};
    QTest::newRow("late sin resaltada no hace nada") << true << std::optional<API::Respuesta>() << 1.0
                                                   << QList<qreal>{0.4, 0.4, 0.4} << QList<qreal>{1, 1, 1};
    // Outside the demonstration a highlighted answer changes nothing: the others are not dimmed.
    QTest::newRow("fuera de demo todas enteras") << false << dos << 0.0 << QList<qreal>{1, 1, 1} << QList<qreal>{1, 1, 1};
}

void PruebaVistasTarjeta::demoYResaltada()
{
    QFETCH(bool, demo);
    QFETCH(std::optional<API::Respuesta>, resaltada);
    QFETCH(double, late);
    QFETCH(QList<qreal>, opacidades);
    QFETCH(QList<qreal>, escalas);

    ListaOpciones lista(tarjeta(3), true, false, true, demo, resaltada, {});
    lista.ponerLate(late);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lista.opacidad(i), opacidades[i]);
        QCOMPARE(lista.escala(i), escalas[i]);
    }
}

void PruebaVistasTarjeta::eligeAlPulsar()
{
    QList<API::Respuesta> elegidas;
    // The callback holds elegidas by reference, so the list of picks is declared first and
    // outlives both widgets.
    ListaOpciones lista(tarjeta(3), false, true, true, false, std::nullopt,
                        [&](const API::Respuesta& r) { elegidas << r; });
    lista.resize(400, lista.height());
    QTest::mouseClick(lista.botones()[2], Qt::LeftButton);
    QCOMPARE(elegidas, Respuestas{API::Respuesta::nombre(QStringLiteral("Opción 3"))});

    // The welcome's demonstration takes no answer.
    ListaOpciones demo(tarjeta(3), false, true, true, true, std::nullopt, [&](const API::Respuesta& r) { elegidas << r; });
    demo.resize(400, demo.height());
    QTest::mouseClick(demo.botones()[0], Qt::LeftButton);
    // Still the single pick from the first list: the click on the demonstration added nothing.
    QCOMPARE(elegidas.size(), 1);

    int noSe = 0;
    BotonNoSe boton(false, [&] { ++noSe; });
    boton.resize(300, int(BotonNoSe::alto(false)));
    QCOMPARE(boton.sizeHint().height(), 58);
    QCOMPARE(boton.toolTip(), QStringLiteral("No sé (↑)"));
    QCOMPARE(boton.accessibleName(), QStringLiteral("No sé"));
    QTest::mouseClick(&boton, Qt::LeftButton);
    QCOMPARE(noSe, 1);
}

void PruebaVistasTarjeta::etiquetaTavro_data()
{
    QTest::addColumn<API::Tarjeta>("t");
    QTest::addColumn<QString>("verbo");
    QTest::addColumn<bool>("respuesta");
    QTest::addColumn<QString>("accesible");

    // Qt Test turns string literals streamed into a row into QString, which is what these columns
    // hold.
    QTest::newRow("con respuesta") << tarjeta(2, 1) << "Tavro escogería" << true << "Tavro escogería Opción 2";
    QTest::newRow("sí en inglés") << binaria("en") << "Tavro dudó; diría" << true << "Tavro dudó; diría No";
    // The blank after the verb stays even when no answer follows, so code that compares or joins
    // this text must expect it.
    QTest::newRow("sin respuesta: el verbo y un blanco") << tarjeta(2, 1) << "Tavro dudó" << false << "Tavro dudó ";
}

void PruebaVistasTarjeta::etiquetaTavro()
{
    QFETCH(API::Tarjeta, t);
    QFETCH(QString, verbo);
    QFETCH(bool, respuesta);
    QFETCH(QString, accesible);
    EtiquetaTavro e(t, verbo, respuesta);
    QCOMPARE(e.accessibleName(), accesible);
    // The static function must give the same text as the widget, for callers that need it without
    // building a label.
    QCOMPARE(EtiquetaTavro::textoAccesible(t, verbo, respuesta), accesible);
}

void PruebaVistasTarjeta::escaleraDeLaSituacion_data()
{
    QTest::addColumn<bool>("compacto");
    QTest::addColumn<bool>("grande");
    QTest::addColumn<qreal>("alto");
    QTest::addColumn<qreal>("situacion");

    // The offers are extremes: 2000 reaches the top of the ladder, and 5 runs past every step to
    // the last one, which differs for large, compact and normal.
    QTest::newRow("grande con sitio: 44") << false << true << 2000.0 << 44.0;
    QTest::newRow("grande sin sitio: la última, 13") << false << true << 5.0 << 13.0;
    QTest::newRow("compacta sin sitio: 11") << true << false << 5.0 << 11.0;
    QTest::newRow("normal sin sitio: 12") << false << false << 5.0 << 12.0;
}

void PruebaVistasTarjeta::escaleraDeLaSituacion()
{
    QFETCH(bool, compacto);
    QFETCH(bool, grande);
    QFETCH(qreal, alto);
    QFETCH(qreal, situacion);

    API::Tarjeta t = tarjeta(2);
    t.situacion = API::Situacion::texto(QStringLiteral("Una situación bastante larga que ocupa varias líneas cuando la letra es grande, "
                                                       "y que sigue y sigue para no caber en poco sitio."));
    ContenidoPregunta c(t, compacto, grande, false);
    const ContenidoPregunta::Medida m = c.medir(400, alto);
    QCOMPARE(m.situacion, situacion);
    // The size chosen is the first that fits: the one before it would not.
    if (alto < 2000) {
        // With 5 offered no step fits, so the last is returned along with its real height. A
        // caller can therefore get an alto above what it passed.
        QVERIFY(m.alto > alto);
    } else {
        QVERIFY(m.alto <= alto);
    }
    // Scrolling, the situation keeps one size and the block its full height.
    ContenidoPregunta d(t, compacto, false, true);
    // The offer of 5 is ignored here. Since d is built with grande false, the two large rows
    // repeat the normal case and expect 26 and 20.
    QCOMPARE(d.medir(400, 5).situacion, compacto ? 20.0 : 26.0);
    QCOMPARE(d.medir(400, 5).pregunta, compacto ? 17.0 : 20.0);
}

void PruebaVistasTarjeta::columnaAlFondo()
{
    ColumnaRespuestas c(tarjeta(3, 2), false, {}, {});
    c.resize(440, 700);
    c.show();
    // Tall enough: the tallest buttons, and everything sits at the bottom.
    QCOMPARE(c.lista()->altoBoton(), 62.0);
    // QRect::bottom() is y + height - 1, so the last row of a column 700 high is 699.
    QCOMPARE(c.botonNoSe()->geometry().bottom(), 699);
    QVERIFY(c.lista()->geometry().bottom() < c.etiqueta()->geometry().top());
    // Three buttons of 62 need little more than 200, so the spare height must lie above the list
    // and not between the parts.
    QVERIFY(c.lista()->y() > 300);
    QCOMPARE(c.etiqueta()->x(), 4);
    QCOMPARE(c.botonNoSe()->toolTip(), QStringLiteral("No sé (↑)"));
    QCOMPARE(c.etiqueta()->accessibleName(), QStringLiteral("Tavro escogería Opción 3"));
    // Short: the grid steps down its ladder.
    c.resize(440, 300);
    // The column is already visible, so this resize is delivered at once, with no need to run the
    // event loop.
    QVERIFY(c.lista()->altoBoton() < 62.0);
}

void PruebaVistasTarjeta::cedeAltoEnUnaColumna()
{
    // The welcome's card: content, flexible space, a list of fixed height, in a short panel.
    API::Tarjeta t = tarjeta(3);
    t.situacion = API::Situacion::texto(QStringLiteral("Son las 5:05. Mi vuelo sale a las 6:10 y el aeropuerto queda a 40 minutos."));
    // The panel is on the stack and becomes the parent of the layout and of both widgets added to
    // it, so they are deleted with it.
    QWidget panel;
    auto* col = new QVBoxLayout(&panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* c = new ContenidoPregunta(t, true, false, false);
    col->addWidget(c);
    col->addStretch(1);
    auto* lista = new ListaOpciones(t, true, false, true, true, std::nullopt, {});
    col->addWidget(lista);
    panel.resize(340, 300);
    panel.show();
    // Runs the layout requests still queued, so the geometry read below is settled.
    QApplication::processEvents();
    // The content gives way to the list: smaller than its largest size, never over the list.
    QVERIFY(c->geometry().bottom() < lista->geometry().top());
    // In the welcome the list reaches out by the lit answer's room; its place is the layout's.
    QCOMPARE(lista->geometry().marginsRemoved(lista->holgura()).bottom(), 299);
    QVERIFY(c->medida().situacion < ContenidoPregunta::escalera(true, false).first());
    QVERIFY(c->medida().alto <= c->height());
}

// Provides main() with an application object. The class lives in a .cpp, so moc's output has to be
// included after it.
QTEST_MAIN(PruebaVistasTarjeta)
#include "PruebaVistasTarjeta.moc"
