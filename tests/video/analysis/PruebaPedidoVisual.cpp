/*
 * Checks how a written request about the picture becomes a test on single frames, and how that
 * test's answers over time become stretches of video. Requests go through
 * `interpretarPedidoVisual`, which yields the matched word, a negation flag, the kinds of thing to
 * look for and a predicate over a `Mirada`. Predicates cannot be compared, so the tests run them
 * on a fixed set of sample frames and compare the names of those that pass. Later tests call the
 * predicates directly at their limits and then feed marked frames to `buscarTramosVisuales`.
 */
#include "video/analysis/PedidoVisual.h"
#include "video/analysis/MotorVision.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTest>

#include <utility>

namespace {

// Fills both the set of animals and the box, since the touch test needs a place as well as a name.
// The box spans 0.6 to 0.8 on both axes.
Mirada conAnimal(const QString& id)
{
    Mirada m;
    m.animales.insert(id);
    m.cajasAnimales[id] = {QRectF(0.6, 0.6, 0.2, 0.2)};
    return m;
}

// Sets a label and nothing else, so a test that passes on this frame did so through the label and
// not through the animal recogniser.
Mirada conEtiqueta(const QString& id, float confianza)
{
    Mirada m;
    m.etiquetas[id] = confianza;
    return m;
}

// A hand resting on the animal's box; the animal recogniser still sees the animal.
Mirada conToque(const QString& id)
{
    Mirada m = conAnimal(id);
    // The hand spans 0.55 to 0.65 and so overlaps the box. It also makes the frame count as
    // showing a person.
    m.manos = {QRectF(0.55, 0.55, 0.1, 0.1)};
    return m;
}

// Frames that tell the reader's tests apart: which of them a test passes names the test.
const QList<std::pair<QString, Mirada>>& muestras()
{
    // Built once, on first use. The order here is the order of the names in the expected strings,
    // so a new or moved frame means going over the `ve` column. An accept-everything test would
    // give itself away by listing "nada".
    static const QList<std::pair<QString, Mirada>> lista = [] {
        Mirada persona;
        persona.personas = 1;
        Mirada nada;
        return QList<std::pair<QString, Mirada>>{
            {"gato", conAnimal("Cat")},
            {"perro", conAnimal("Dog")},
            {"persona", persona},
            {"arbol", conEtiqueta("tree", 0.9f)},
            {"auto", conEtiqueta("vehicle", 0.9f)},
            {"toca-gato", conToque("Cat")},
            {"toca-perro", conToque("Dog")},
            {"nada", nada},
        };
    }();
    return lista;
}

QString queVe(const PruebaMirada& prueba)
{
    // Runs the predicate on the sample frames and joins the names of those that pass; an empty
    // string means it accepted none.
    QStringList vistas;
    for (const auto& [nombre, m] : muestras())
        if (prueba(m))
            vistas.append(nombre);
    return vistas.join(u' ');
}

} // namespace

class PruebaPedidoVisual : public QObject {
    Q_OBJECT
private slots:
    void interpretar_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<bool>("negado");
        QTest::addColumn<QString>("ve");

        // A frame with a touch also shows the animal, and its hand counts as a person, so the
        // plain animal and person tests pass on the touch frames too.
        const QString gato = QStringLiteral("gato toca-gato");
        const QString perro = QStringLiteral("perro toca-perro");
        const QString persona = QStringLiteral("persona toca-gato toca-perro");
        QTest::newRow("toca al gato") << "toca al gato" << true << "toca al gato" << false << "toca-gato";
        QTest::newRow("toca al lindo gato") << "Toca al lindo gato" << true << "toca al gato" << false << "toca-gato";
        QTest::newRow("lo que toca al perro")
            << "quita lo que toca al perro" << true << "toca al perro" << false << "toca-perro";
        // `ve` is the same as in the row without «no»: the predicate still says where the touch is
        // seen, and the negation travels apart in `negado`.
        QTest::newRow("lo que no toca al perro")
            << "quita lo que no toca al perro" << true << "toca al perro" << true << "toca-perro";
        // «mano» ends in the letters «no», which must not be read as the word «no».
        QTest::newRow("la mano no niega") << "quita donde la mano toca al perro" << true << "toca al perro" << false
                                          << "toca-perro";
        // A touch is reported under a fixed name, so «michi» comes back as «gato»; a request
        // without a touch, such as «sin michi» below, keeps the user's own word.
        QTest::newRow("acaricia al michi") << "donde acaricia al michi" << true << "toca al michi" << false
                                           << "toca-gato";
        // «perro» comes first in the sentence and «gato» still wins: the order of the table
        // decides, not that of the words.
        QTest::newRow("dos animales: gana el primero de la tabla")
            << "donde carga a su amigo perro y al gato" << true << "toca al gato" << false << "toca-gato";
        QTest::newRow("no toques al perro") << "no toques al perro" << false << "" << false << "";
        QTest::newRow("acaricia sin animal") << "acaricia" << false << "" << false << "";
        QTest::newRow("donde sale el perro") << "quita donde sale el perro" << true << "perro" << false << perro;
        QTest::newRow("donde no sale el perro") << "Quita donde no sale el perro" << true << "perro" << true << perro;
        QTest::newRow("sin el perro") << "quita las partes sin el perro" << true << "perro" << true << perro;
        QTest::newRow("con el perro") << "deja lo que sale con el perro" << true << "perro" << false << perro;
        QTest::newRow("sin el gato") << "quita las partes sin el gato" << true << "gato" << true << gato;
        QTest::newRow("sin michi") << "sin michi" << true << "michi" << true << gato;
        QTest::newRow("niños no es una palabra de persona") << "donde están los niños" << false << "" << false << "";
        QTest::newRow("donde hay gente") << "donde hay gente" << true << "gente" << false << persona;
        QTest::newRow("donde sale alguien") << "donde sale alguien" << true << "alguien" << false << persona;
        // The word comes back in lower case with its ñ kept.
        QTest::newRow("niña con acento") << "donde aparece la NIÑA" << true << "niña" << false << persona;
        QTest::newRow("con árboles") << "con árboles" << true << "árboles" << false << "arbol";
        // The article has to be taken whole: stopping at «la» would leave a stray «s» before the
        // noun. No sample frame carries a flower label, so `ve` is empty although the request is
        // understood.
        QTest::newRow("sin las flores: el artículo entero")
            << "quita las partes sin las flores" << true << "flores" << true << "";
        QTest::newRow("donde hay una casa") << "donde hay una casa" << true << "casa" << false << "";
        QTest::newRow("donde se ve el coche") << "donde se ve el coche" << true << "coche" << false << "auto";
        QTest::newRow("carros no es una palabra") << "donde aparecen carros" << false << "" << false << "";
        // «dueño» is left aside once «perro» has matched; otherwise the frame with a person alone
        // would show up in `ve`.
        QTest::newRow("solo la primera coincidencia")
            << "donde sale el perro con su dueño" << true << "perro" << false << perro;
        QTest::newRow("sin nada visible") << "quita el principio" << false << "" << false << "";
    }

    void interpretar()
    {
        QFETCH(QString, pedido);
        QFETCH(bool, hay);
        QFETCH(QString, palabra);
        QFETCH(bool, negado);
        QFETCH(QString, ve);

        const auto leido = interpretarPedidoVisual(pedido);
        QCOMPARE(leido.has_value(), hay);
        // Rows that expect no reading end here, as there is no value to look into; their remaining
        // columns are just filler.
        if (!leido)
            return;
        QCOMPARE(leido->palabra, palabra);
        QCOMPARE(leido->negado, negado);
        QCOMPARE(queVe(leido->prueba), ve);
    }

    void nadie_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<bool>("negado");
        QTest::addColumn<QString>("ve");

        // «Nadie» negates however the sentence says it: where no one is seen.
        const QString persona = QStringLiteral("persona toca-gato toca-perro");
        // The predicate looks for people and `negado` turns it round: `ve` lists the frames with a
        // person, not the empty ones.
        QTest::newRow("donde no sale nadie") << "quita las partes donde no sale nadie" << true << "nadie" << true << persona;
        QTest::newRow("donde no hay nadie") << "quita donde no hay nadie" << true << "nadie" << true << persona;
        QTest::newRow("donde no se ve a nadie")
            << "quita las partes donde no se ve a nadie" << true << "nadie" << true << persona;
        QTest::newRow("sin nadie") << "quita las partes sin nadie" << true << "nadie" << true << persona;
        QTest::newRow("ninguna persona")
            << "quita donde no sale ninguna persona" << true << "ninguna persona" << true << persona;
        QTest::newRow("ningún niño") << "silencia donde no hay ningún niño" << true << "ningún niño" << true << persona;
        // The counterpart of the rows above: «se ve a» without «no» or «nadie» must not come out
        // negated.
        QTest::newRow("se ve a la niña") << "quita donde se ve a la niña" << true << "niña" << false << persona;
        QTest::newRow("ninguna flor no es una persona") << "donde no hay ninguna flor" << false << "" << false << "";
        // Speech, not the picture.
        QTest::newRow("donde nadie habla") << "quita donde nadie habla" << false << "" << false << "";
        QTest::newRow("donde no hay nadie hablando") << "quita donde no hay nadie hablando" << false << "" << false << "";
    }

    // QFETCH looks columns up by name in the running test's own table, so the same body serves
    // both tables as long as `nadie_data` keeps the column names and types of `interpretar_data`.
    void nadie() { interpretar(); }

    // What each request needs the engine to look for, and whether this build's engine does.
    void tipos_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("tipos");
        QTest::addColumn<bool>("seVe");

        QTest::newRow("sin el perro") << "silencia las partes sin el perro" << "perro" << false;
        QTest::newRow("sin pasto") << "acelera las partes sin pasto" << "escena" << false;
        QTest::newRow("donde sale el perro") << "quita donde sale el perro" << "perro" << false;
        // A touch needs two kinds, and the comparison joins them with a space, so their order
        // counts: hand first, then animal.
        QTest::newRow("toca al gato") << "quita lo que toca al gato" << "mano gato" << false;
        QTest::newRow("donde sale una persona") << "quita las partes donde sale una persona" << "persona" << true;
        // A negated request asks for the same kind as a plain one: to tell where no one is, the
        // engine has to look for people.
        QTest::newRow("sin gente") << "quita donde no hay gente" << "persona" << true;
        // Cat faces alone cannot tell where a cat is not.
        QTest::newRow("donde sale el gato") << "deja donde sale el gato" << "gato" << false;
    }

    void tipos()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, tipos);
        QFETCH(bool, seVe);
        const auto leido = interpretarPedidoVisual(pedido);
        // Must come before the two lines below, which read through the optional.
        QVERIFY(leido);
        QCOMPARE(leido->tipos.join(u' '), tipos);
        QCOMPARE(puedeVerPedido(*MotorVision::predeterminado(), *leido), seVe);
    }

    void pruebas_data()
    {
        QTest::addColumn<QString>("prueba");
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<Mirada>("mirada");
        QTest::addColumn<bool>("esperado");

        QTest::newRow("animal por su reconocedor") << "animal" << "Cat" << conAnimal("Cat") << true;
        QTest::newRow("animal por etiqueta sobre 0,3") << "animal" << "Cat" << conEtiqueta("cat", 0.31f) << true;
        // The limit is strict and has to be compared as float: 0.3f widened to double is about
        // 0.300000012, which would pass a comparison with the double 0.3 and break this row.
        QTest::newRow("animal por etiqueta de 0,3") << "animal" << "Cat" << conEtiqueta("cat", 0.3f) << false;
        // The recogniser's name is "Cat" but the label is looked up as "cat", so a label with a
        // capital does not count.
        QTest::newRow("la etiqueta va en minúsculas") << "animal" << "Cat" << conEtiqueta("Cat", 0.9f) << false;
        QTest::newRow("otro animal") << "animal" << "Dog" << conAnimal("Cat") << false;

        // No person is counted in this frame, just a tiny hand, and that is enough for the person
        // test.
        Mirada mano;
        mano.manos = {QRectF(0.1, 0.1, 0.01, 0.01)};
        QTest::newRow("persona por una mano") << "persona" << "" << mano << true;
        QTest::newRow("nadie") << "persona" << "" << Mirada{} << false;

        // The parameter is split at spaces into a list of labels, and one of them above the limit
        // is enough: "street" is there, "road" is not.
        QTest::newRow("escena sobre 0,3") << "escena" << "road street" << conEtiqueta("street", 0.5f) << true;
        QTest::newRow("escena de 0,3") << "escena" << "road street" << conEtiqueta("street", 0.3f) << false;
        QTest::newRow("escena ajena") << "escena" << "grass" << conEtiqueta("sky", 0.9f) << false;

        // The dog's box is 0.6 to 0.8 on both axes; grown by 0.05 it reaches 0.55 and 0.85.
        auto toque = [](const QString& id, const QRectF& caja) {
            Mirada m = conAnimal(id);
            // The first hand is far from the box, so a test that looked no further than the first
            // would miss the one that matters.
            m.manos = {QRectF(0.1, 0.1, 0.01, 0.01), caja};
            return m;
        };
        // The hand ends at 0.56, short of the box at 0.6 but past the grown edge at 0.55, so it
        // touches thanks to the margin alone.
        QTest::newRow("mano dentro del margen") << "toque" << "Dog" << toque("Dog", QRectF(0.5, 0.5, 0.06, 0.06)) << true;
        QTest::newRow("mano por debajo a la derecha")
            << "toque" << "Dog" << toque("Dog", QRectF(0.84, 0.84, 0.1, 0.1)) << true;
        // The hand ends at 0.5, before the grown edge at 0.55.
        QTest::newRow("mano fuera del margen") << "toque" << "Dog" << toque("Dog", QRectF(0.4, 0.4, 0.1, 0.1)) << false;
        QTest::newRow("mano sobre otro animal") << "toque" << "Cat" << toque("Dog", QRectF(0.6, 0.6, 0.1, 0.1)) << false;
        QTest::newRow("animal sin manos") << "toque" << "Dog" << conAnimal("Dog") << false;
    }

    void pruebas()
    {
        QFETCH(QString, prueba);
        QFETCH(QString, parametro);
        QFETCH(Mirada, mirada);
        QFETCH(bool, esperado);

        // Picks the predicate by name. The last branch takes whatever is not one of the first
        // three, so a misspelt `prueba` in a row would run as a touch test.
        PruebaMirada p;
        if (prueba == u"animal")
            p = verAnimal(parametro);
        else if (prueba == u"persona")
            p = verPersona();
        else if (prueba == u"escena")
            p = verEscena(parametro.split(u' '));
        else
            p = verToque(parametro);
        QCOMPARE(p(mirada), esperado);
    }

    void tramos_data()
    {
        QTest::addColumn<QString>("marcas");  // T where the test holds, frames `cada` apart from 0
        QTest::addColumn<double>("cada");
        QTest::addColumn<bool>("negado");
        QTest::addColumn<double>("duracion");
        QTest::addColumn<double>("paso");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("sin miradas") << "" << 0.5 << false << 3.0 << 0.5 << "";
        // Frames fall at 0, 0.5, 1, 1.5 and 2 s. The lone F at 1 has a T on both sides and is
        // filled; the F at 0 has one neighbour and stays. The stretch opens half a step before
        // 0.5, at 0.25, and since the last frame holds it runs on to the duration, 2.3.
        QTest::newRow("F T F T T: se rellena y da un tramo") << "FTFTT" << 0.5 << false << 2.3 << 0.5 << "0.25-2.3";
        // The first stretch would open at −0.25 and is held at 0; the last frame, at 1.5, opens
        // its own at 1.25 and reaches the end.
        QTest::newRow("T F F T: un hueco de dos queda")
            << "TFFT" << 0.5 << false << 1.8 << 0.5 << "0-0.25 1.25-1.8";
        QTest::newRow("una sola mirada dentro") << "FFTFF" << 0.5 << false << 2.5 << 0.5 << "0.75-1.25";
        // Exactly 0.25 s long, and kept: what gets dropped is shorter than that.
        QTest::newRow("la primera sola, aún se queda") << "TFF" << 0.5 << false << 1.5 << 0.5 << "0-0.25";
        QTest::newRow("todas") << "TTT" << 0.5 << false << 1.4 << 0.5 << "0-1.4";
        // Inverted, the marks read TFTTF; the F at 0.5 is then filled and the stretch ends half a
        // step after 1.5, at 1.75. Filling first would find no lone gap and leave two stretches,
        // 0-0.25 and 0.75-1.75.
        QTest::newRow("negado: se invierte antes de rellenar")
            << "FTFFT" << 0.5 << true << 2.5 << 0.5 << "0-1.75";
        // The frame at 0.2 would cover 0.15 to 0.25, just 0.1 s. The next row's three frames cover
        // 0.3 s and stay.
        QTest::newRow("tramo de menos de 0,25 s se descarta") << "FFTFF" << 0.1 << false << 0.5 << 0.1 << "";
        QTest::newRow("muestras cercanas con paso corto") << "FTTTFF" << 0.1 << false << 0.6 << 0.1 << "0.05-0.35";
    }

    void tramos()
    {
        QFETCH(QString, marcas);
        QFETCH(double, cada);
        QFETCH(bool, negado);
        QFETCH(double, duracion);
        QFETCH(double, paso);
        QFETCH(QString, esperado);

        QList<Mirada> miradas;
        for (qsizetype k = 0; k < marcas.size(); ++k) {
            Mirada m;
            m.t = cada * double(k);
            // A mark becomes a count of people because the frames are judged with `verPersona`: T
            // is one person, anything else none.
            m.personas = marcas[k] == u'T' ? 1 : 0;
            miradas.append(m);
        }
        QStringList salida;
        // Ten significant digits keep rounding noise from the time sums out of the compared text.
        for (const auto& [inicio, fin] : buscarTramosVisuales(negado, verPersona(), miradas, duracion, paso))
            salida.append(QString::number(inicio, 'g', 10) + u'-' + QString::number(fin, 'g', 10));
        QCOMPARE(salida.join(u' '), esperado);
    }
};

QTEST_GUILESS_MAIN(PruebaPedidoVisual)
#include "PruebaPedidoVisual.moc"
