/*
 * Pins down what RutaPestana::calcular answers for a tab: screen, title, icon, current place, the
 * places offered and whether the bars show. Each row of the table gives a state as a few words
 * plus the requested place, and the test body turns those words into an Entrada, calls calcular
 * once and compares field by field. A second test reads the account's own list of places and two
 * display names, which the table doesn't cover. No state is shared between rows, so they can be
 * added or reordered freely.
 */
#include "app/RutaPestana.h"

#include <QTest>

using Pantalla = RutaPestana::Pantalla;
// QTest moves column values through QVariant, which needs the enum known to the meta-type system.
// The macro must stand at global scope, so it can't move into the namespace below.
Q_DECLARE_METATYPE(Pantalla)

namespace {

// Flattens the places to their ids so that one string comparison checks both membership and order.
// An empty list gives an empty string, which is what the signed-out rows expect.
QString ids(const QList<Pestanero::Lugar>& lugares)
{
    QStringList l;
    for (const auto& x : lugares)
        l << x.id;
    return l.join(u' ');
}

} // namespace

// Qt Test pairs calcular_data with calcular by name and runs the latter once per row.
class PruebaRutaPestana : public QObject {
    Q_OBJECT
private slots:
    // Inputs are a list of words: llave sesion progreso entrena presentacion entrando lista
    // vista (welcome finished) bienvenida (TAVRO_BIENVENIDA), and "abierto=<name>".
    void calcular_data()
    {
        // Column names and types must match the QFETCH lines in calcular; a mismatch shows up only
        // when the test runs.
        QTest::addColumn<QString>("entradas");
        QTest::addColumn<QString>("lugarVista");
        QTest::addColumn<Pantalla>("pantalla");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("icono"); // empty: none
        QTest::addColumn<QString>("lugar");
        QTest::addColumn<QString>("lugares");
        QTest::addColumn<bool>("conBarra");

        const QString base = QStringLiteral("ixa entrenar uso video imagen");
        // Training adds its place at the end, so the order of the others stays the same. The
        // leading space matters, as the result is compared with the ids joined by single spaces.
        const QString conProyectos = base + QStringLiteral(" corrida");

        QTest::newRow("fuera sin progreso") << "" << "corrida" << Pantalla::entrar << "Tavro Console" << "person"
                                            << "corrida" << "" << false;
        QTest::newRow("fuera en inicio") << "" << "inicio" << Pantalla::entrar << "Tavro Console" << "person" << "inicio"
                                         << "" << false;
        // A key alone counts as outside: the requested "ixa" is replaced by "corrida" and no
        // places are offered.
        QTest::newRow("llave sin sesion no es dentro") << "llave" << "ixa" << Pantalla::entrar << "Tavro Console"
                                                       << "person" << "corrida" << "" << false;
        // Progress lets the training screen and the bar show without a key, yet title, icon and
        // places stay the signed-out ones.
        QTest::newRow("fuera con progreso") << "progreso" << "corrida" << Pantalla::entrenamiento << "Tavro Console"
                                            << "person" << "corrida" << "" << true;
        // The sign-in in course wins over progress and takes the bar away.
        QTest::newRow("fuera con progreso entrando") << "progreso entrando" << "corrida" << Pantalla::entrar
                                                     << "Tavro Console" << "person" << "corrida" << "" << false;
        QTest::newRow("bienvenida la primera vez") << "llave sesion" << "entrenar" << Pantalla::bienvenida << "Entrenar"
                                                   << "sparkles" << "entrenar" << base << true;
        QTest::newRow("tarjetas tras la bienvenida") << "llave sesion vista" << "entrenar" << Pantalla::tarjetas
                                                     << "Entrenar" << "sparkles" << "entrenar" << base << true;
        QTest::newRow("TAVRO_BIENVENIDA la muestra siempre")
            << "llave sesion vista bienvenida" << "entrenar" << Pantalla::bienvenida << "Entrenar" << "sparkles"
            << "entrenar" << base << true;
        // With nothing training, "corrida" falls back to "entrenar", and the title and icon follow
        // the place landed on, not the one requested.
        QTest::newRow("corrida sin entrenamiento da tarjetas") << "llave sesion vista" << "corrida" << Pantalla::tarjetas
                                                               << "Entrenar" << "sparkles" << "entrenar" << base << true;
        QTest::newRow("corrida con entrenamiento") << "llave sesion vista entrena" << "corrida"
                                                   << Pantalla::entrenamiento << "Modelo" << "cube" << "corrida"
                                                   << conProyectos << true;
        // Progress alone, without "entrena", is enough to make "corrida" the fallback and to list
        // it.
        QTest::newRow("lugar desconocido con progreso") << "llave sesion vista progreso" << "nada"
                                                        << Pantalla::entrenamiento << "Modelo" << "cube" << "corrida"
                                                        << conProyectos << true;
        // Ids match by exact case: "Ixa" is unknown although "ixa" exists.
        QTest::newRow("lugar desconocido sin entrenamiento") << "llave sesion vista" << "Ixa" << Pantalla::tarjetas
                                                             << "Entrenar" << "sparkles" << "entrenar" << base << true;
        QTest::newRow("biblioteca de modelos") << "llave sesion vista entrena lista" << "corrida" << Pantalla::modelos
                                               << "Modelo" << "cube" << "corrida" << conProyectos << true;
        QTest::newRow("inicio es la galeria") << "llave sesion" << "inicio" << Pantalla::galeria << "Nueva pestaña" << ""
                                              << "inicio" << base << true;
        // Title and icon still follow the request while screen and place fall back; the place is
        // "corrida" even though the list doesn't contain it.
        QTest::newRow("presentacion sin id es la galeria") << "llave sesion" << "presentacion" << Pantalla::galeria
                                                           << "Presentación" << "albums" << "corrida" << base << true;
        QTest::newRow("presentacion abierta") << "llave sesion presentacion abierto=Ventas" << "presentacion"
                                              << Pantalla::presentacion << "Presentación · Ventas" << "albums"
                                              << "presentacion" << base << true;
        QTest::newRow("video") << "llave sesion" << "video" << Pantalla::editor << "Vídeo" << "film" << "video" << base
                               << true;
        QTest::newRow("imagen sin nombre") << "llave sesion" << "imagen" << Pantalla::editor << "Imagen" << "image"
                                           << "imagen" << base << true;
        // A name replaces the title and also turns the icon from "image" to "film"; the place
        // stays "imagen".
        QTest::newRow("imagen con nombre guarda la pelicula") << "llave sesion abierto=Boda" << "imagen"
                                                              << Pantalla::editor << "Boda" << "film" << "imagen"
                                                              << base << true;
        QTest::newRow("chat") << "llave sesion" << "ixa" << Pantalla::chat << "Ixa" << "chatbubbles" << "ixa" << base
                              << true;
        QTest::newRow("uso") << "llave sesion" << "uso" << Pantalla::uso << "Tu uso" << "stats-chart" << "uso" << base
                             << true;
        QTest::newRow("leyendo las credenciales no elige lugar") << "restaurando" << "inicio" << Pantalla::espera
                                                                 << "Tavro Console" << "person" << "inicio" << "" << false;
        // Only the screen and the bar change here: title, icon, place and list remain those of the
        // requested "uso".
        QTest::newRow("dentro entrando oculta la barra") << "llave sesion entrando" << "uso" << Pantalla::entrar
                                                         << "Tu uso" << "stats-chart" << "uso" << base << false;
    }

    void calcular()
    {
        QFETCH(QString, entradas);
        QFETCH(QString, lugarVista);
        QFETCH(Pantalla, pantalla);
        QFETCH(QString, titulo);
        QFETCH(QString, icono);
        QFETCH(QString, lugar);
        QFETCH(QString, lugares);
        QFETCH(bool, conBarra);

        RutaPestana::Entrada e;
        e.vista = lugarVista;
        // The title expected by the rows that land on "corrida" while signed in.
        e.nombreProyecto = QStringLiteral("Modelo");
        // Skipping empty parts lets the row with no words through; otherwise its single empty word
        // would reach QFAIL. Splitting on spaces also means a name after "abierto=" must be one
        // word: "abierto=Ventas" loses its first 8 characters and leaves "Ventas".
        for (const QString& w : entradas.split(u' ', Qt::SkipEmptyParts)) {
            // An unknown word fails the row, so a typo can't quietly test the default state.
            if (w == u"llave") e.hayLlave = true;
            else if (w == u"restaurando") e.restaurando = true;
            else if (w == u"sesion") e.haySesion = true;
            else if (w == u"progreso") e.hayProgreso = true;
            else if (w == u"entrena") e.compruebaEntrenamiento = true;
            else if (w == u"presentacion") e.hayPresentacion = true;
            else if (w == u"entrando") e.entrando = true;
            else if (w == u"lista") e.viendoLista = true;
            else if (w == u"vista") e.bienvenidaVista = true;
            else if (w == u"bienvenida") e.pideBienvenida = true;
            else if (w.startsWith(u"abierto=")) e.videoAbierto = w.mid(8);
            else QFAIL(qPrintable(w));
        }
        const RutaPestana r = RutaPestana::calcular(e);
        QCOMPARE(r.pantalla, pantalla);
        QCOMPARE(r.titulo, titulo);
        // A missing icon and an empty one compare equal here.
        QCOMPARE(r.icono.value_or(QString()), icono);
        QCOMPARE(r.lugar, lugar);
        QCOMPARE(ids(r.lugares), lugares);
        QCOMPARE(r.conBarra, conBarra);
        // Derived from the screen instead of having a column; the screen itself was already
        // checked above, and a failed comparison returns before this line.
        QCOMPARE(r.barraSuperior, r.pantalla != Pantalla::entrar && r.pantalla != Pantalla::espera);
    }

    void lugaresDeLaCuenta()
    {
        RutaPestana::Entrada e;
        e.hayLlave = e.haySesion = true;
        e.vista = QStringLiteral("inicio");
        QCOMPARE(ids(RutaPestana::calcular(e).lugaresCuenta), QStringLiteral("entrenar uso"));
        e.compruebaEntrenamiento = true;
        // As in the full list, "corrida" comes last once there is training.
        QCOMPARE(ids(RutaPestana::calcular(e).lugaresCuenta), QStringLiteral("entrenar uso corrida"));
        const auto r = RutaPestana::calcular(e);
        // The place has a fixed name of its own, unlike the tab title, which takes the project's
        // name.
        QCOMPARE(r.lugares.last().nombre, QStringLiteral("Proyectos"));
        // Index 2 follows from the order "ixa entrenar uso".
        QCOMPARE(r.lugares[2].nombre, QStringLiteral("Tu uso"));
    }
};

QTEST_MAIN(PruebaRutaPestana)
#include "PruebaRutaPestana.moc"
