/*
 * Puts training runs in their different states before VistaEntrenamiento and checks its measures,
 * title, phases, log lines and panels. Many tests build a Fuente from a short JSON text and hand
 * it to ponerFuente, which settles the view's state; others read a project folder through Entreno
 * and derive the Fuente from it. The rules for title, phases and log lines are checked alone first
 * and then through the view. The last tests render projects to images and check that a failed save
 * leaves no damage. The clock and the appearance are shared by the process, so the tests put them
 * back after use.
 */
#include "design/Animacion.h"
#include "design/Avance.h"
#include "design/MarcaGrabada.h"
#include "design/Puntos.h"
#include "design/Resumen.h"
#include "platform/Apariencia.h"
#include "support/DiscoLleno.h"
#include "support/Pintadas.h"
#include "training/runs/BotonModelo.h"
#include "training/runs/Entreno.h"
#include "training/runs/FotoProyecto.h"
#include "training/runs/MedidasLenguaje.h"
#include "training/runs/VistaEntrenamiento.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// TAVRO_FUENTES must be set when the tests run; unset, it reads as empty and the path starts at
// /runs/.
QString fixture(const QString& nombre)
{
    return qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/runs/") + nombre;
}

// The JSON must be one that initDesdeDatos accepts, since the result is dereferenced at once.
Progreso progreso(const QString& json)
{
    return *Progreso::initDesdeDatos(json.toUtf8());
}

// A local run at step 10 of 100 with three losses. The name, the phase list and the stopped and
// no-signal flags keep their defaults, and tests set those they need.
Fuente fuenteCon(const QString& fase, bool vivo = true)
{
    Fuente f;
    f.progreso = progreso(QStringLiteral(R"({"fase": "%1", "paso": 10, "total": 100, "perdidas": [2.0, 1.2, 0.9]})").arg(fase));
    f.vivo = vivo;
    f.local = true;
    return f;
}

// A copy of a fixture project in which the run's process is this test's own.
QString copiaConPid(const QString& nombre, QTemporaryDir& destino)
{
    // Files at the top level are copied; subfolders are not.
    const QDir origen(fixture(nombre));
    for (const QString& archivo : origen.entryList(QDir::Files)) {
        QByteArray datos;
        QFile f(origen.filePath(archivo));
        if (f.open(QIODevice::ReadOnly))
            datos = f.readAll();
        // Matches these exact bytes: a fixture with other spacing or another pid would be copied
        // unchanged and its run would not count as alive.
        if (archivo == u"progreso.json")
            datos.replace("\"pid\": 1,", "\"pid\": " + QByteArray::number(QCoreApplication::applicationPid()) + ',');
        QFile copia(destino.filePath(archivo));
        if (copia.open(QIODevice::WriteOnly))
            copia.write(datos);
    }
    // The path is good for as long as the caller keeps destino, whose destructor removes the
    // folder.
    return destino.path();
}

// Searches by object name through all descendants and gives null when the panel is not there,
// which esperando relies on. Other callers use the result directly, so their panel has to exist.
QWidget* panel(const VistaEntrenamiento& v, const QString& nombre)
{
    return v.findChild<QWidget*>(nombre);
}

} // namespace

class PruebaVistaEntrenamiento : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("es_PR"))); }

    void medidas_data()
    {
        QTest::addColumn<QSizeF>("tam");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("U");
        QTest::addColumn<double>("B");
        QTest::addColumn<double>("avance");
        QTest::addColumn<double>("perdida");
        QTest::addColumn<double>("log");
        QTest::addColumn<double>("resumen");
        QTest::addColumn<double>("probar");
        // In each row U is the height less 58 and m, and B is U less 40 and g: 900 - 58 - 24 =
        // 818, then 818 - 40 - 16 = 762. The loss and log panels split B less one gap, here 746,
        // as 0.64 and 0.36: 477.44 and 268.56.
        QTest::newRow("1440 × 900") << QSizeF(1440, 900) << 16.0 << 24.0 << 818.0 << 762.0 << 375.84 << 477.44 << 268.56 << 320.16 << 375.84;
        // Widths are shares of the window less both margins, held to limits. Here 1920 - 64 =
        // 1856, and 0.27 of it would be 501.12, so avance stops at 420 and probar at 430; resumen,
        // at 0.23, would be 426.88 and stops at 360.
        QTest::newRow("1920 × 1080") << QSizeF(1920, 1080) << 20.0 << 32.0 << 990.0 << 930.0 << 420.0 << 582.4 << 327.6 << 360.0 << 430.0;
        // The lower limits: 0.27 of 952 is 257.04, raised to 290 for avance and 320 for probar,
        // and 0.23 of it is 218.96, raised to 270 for resumen.
        QTest::newRow("1000 × 700") << QSizeF(1000, 700) << 16.0 << 24.0 << 618.0 << 562.0 << 290.0 << 349.44 << 196.56 << 270.0 << 320.0;
    }

    void medidas()
    {
        QFETCH(QSizeF, tam);
        QFETCH(double, g);
        QFETCH(double, m);
        QFETCH(double, U);
        QFETCH(double, B);
        QFETCH(double, avance);
        QFETCH(double, perdida);
        QFETCH(double, log);
        QFETCH(double, resumen);
        QFETCH(double, probar);
        const VistaEntrenamiento::Medidas me = VistaEntrenamiento::medir(tam);
        QCOMPARE(me.marco, (Marco{tam, 58, std::nullopt, 40}));
        QCOMPARE(me.g, g);
        QCOMPARE(me.m, m);
        QCOMPARE(me.U, U);
        QCOMPARE(me.B, B);
        QCOMPARE(me.anchoAvance, avance);
        QCOMPARE(me.altoPerdida, perdida);
        QCOMPARE(me.altoLog, log);
        QCOMPARE(me.anchoResumen, resumen);
        QCOMPARE(me.anchoProbar, probar);

        // The panels on screen, within the pixel they are rounded to.
        // The source comes before the size: the panels follow the later resize.
        VistaEntrenamiento vivo(nullptr);
        vivo.ponerFuente(fuenteCon(QStringLiteral("entrenando")));
        vivo.resize(tam.toSize());
        vivo.show();
        QCOMPARE(vivo.estado(), VistaEntrenamiento::Estado::enVivo);
        // Size hints are whole pixels, so the height is rounded up; at 1440 × 900 it is 762 - 36 =
        // 726.
        QCOMPARE(vivo.findChild<Avance*>()->sizeHint().height(), qCeil(B - 36));
        const QRect a = panel(vivo, QStringLiteral("avance"))->geometry();
        QVERIFY(qAbs(a.width() - avance) <= 1);
        QVERIFY(qAbs(a.height() - B) <= 1);
        QVERIFY(qAbs(panel(vivo, QStringLiteral("perdida"))->height() - perdida) <= 1);
        QVERIFY(qAbs(panel(vivo, QStringLiteral("log"))->height() - log) <= 1);
        // The panels' geometry is relative to this shared parent, so the margin and the header's
        // offset show in the parent's own position: x 24 and y 58 + 40 + 16 = 114 at 1440 × 900.
        const QWidget* cuerpo = panel(vivo, QStringLiteral("avance"))->parentWidget();
        QVERIFY(qAbs(cuerpo->x() - m) <= 1);
        QVERIFY(qAbs(cuerpo->y() - (58 + 40 + g)) <= 1);
        // The log ends where the progress panel does.
        QVERIFY(qAbs(panel(vivo, QStringLiteral("log"))->geometry().bottom() - a.bottom()) <= 1);

        VistaEntrenamiento terminado(nullptr);
        // The phase listo with vivo false gives the finished layout, whose panels are resumen and
        // familias.
        terminado.ponerFuente(fuenteCon(QStringLiteral("listo"), false));
        terminado.resize(tam.toSize());
        terminado.show();
        QCOMPARE(terminado.findChild<Resumen*>()->sizeHint().height(), qCeil(B - 36));
        QCOMPARE(terminado.estado(), VistaEntrenamiento::Estado::terminado);
        // Panel geometry is in whole pixels, hence the tolerance of one. The check after this adds
        // 1 because QRect::right() is left + width - 1.
        QVERIFY(qAbs(panel(terminado, QStringLiteral("resumen"))->width() - resumen) <= 1);
        // Without the model test panel the families take the rest of the width.
        QVERIFY(qAbs(panel(terminado, QStringLiteral("familias"))->geometry().right() + 1 - (tam.width() - 2 * m)) <= 1);
    }

    void titulo_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<bool>("detenido");
        QTest::addColumn<bool>("sinSenal");
        QTest::addColumn<QString>("titulo");
        // Precedence of the title: no signal beats stopped, and stopped beats the phase. The first
        // row sets both flags and the second drops one.
        QTest::newRow("callada y detenida") << "training" << true << true << "Sin señal";
        QTest::newRow("detenida") << "training" << true << false << "Detenido";
        QTest::newRow("entrenando") << "training" << false << false << "Entrenando";
        QTest::newRow("midiendo") << "evaluating" << false << false << "Midiendo";
        QTest::newRow("error") << "failed" << false << false << "Error";
        // A phase without a title of its own shows its text with a capital first letter.
        QTest::newRow("fase propia") << "afinando" << false << false << "Afinando";
    }

    void titulo()
    {
        QFETCH(QString, fase);
        QFETCH(bool, detenido);
        QFETCH(bool, sinSenal);
        QFETCH(QString, titulo);
        Fuente f = fuenteCon(fase);
        // vivo stays true from fuenteCon, so the phase and the two flags alone make the title
        // differ.
        f.detenido = detenido;
        f.sinSenal = sinSenal;
        QCOMPARE(VistaEntrenamiento::tituloEncabezado(f, *f.progreso), titulo);
        VistaEntrenamiento v(nullptr);
        v.resize(1440, 900);
        v.ponerFuente(f);
        QCOMPARE(v.titulo(), titulo);
    }

    void fases_data()
    {
        QTest::addColumn<std::optional<QList<Fase>>>("lista");
        QTest::addColumn<QString>("fase");
        QTest::addColumn<QList<Fase>>("mostradas");
        const QList<Fase> porDefecto{Fase::cargando, Fase::entrenando, Fase::listo};
        // A current phase missing from the list is inserted in its place and not appended:
        // evaluando goes before listo.
        QTest::newRow("evaluando sin lista") << std::optional<QList<Fase>>() << "evaluando"
                                             << QList<Fase>{Fase::cargando, Fase::entrenando, Fase::evaluando, Fase::listo};
        QTest::newRow("en la lista") << std::optional<QList<Fase>>() << "entrenando" << porDefecto;
        // error is not a step of the run, so the list stays as it is; fallidaMostrada tells which
        // dot failed.
        QTest::newRow("error no se inserta") << std::optional<QList<Fase>>() << "error" << porDefecto;
        // A project's own list is completed in the same way: calibrando lands between its two
        // phases.
        QTest::newRow("lista propia") << std::optional(QList<Fase>{Fase::cargando, Fase::listo}) << "calibrando"
                                      << QList<Fase>{Fase::cargando, Fase::calibrando, Fase::listo};
        // An empty list differs from no list: the three default phases are not used and the
        // current one stands alone.
        QTest::newRow("lista vacia") << std::optional(QList<Fase>{}) << "entrenando" << QList<Fase>{Fase::entrenando};
    }

    void fases()
    {
        QFETCH(std::optional<QList<Fase>>, lista);
        QFETCH(QString, fase);
        QFETCH(QList<Fase>, mostradas);
        Fuente f = fuenteCon(fase);
        f.fases = lista;
        QCOMPARE(VistaEntrenamiento::fasesMostradas(f, *f.progreso), mostradas);
        VistaEntrenamiento v(nullptr);
        v.resize(1440, 900);
        v.ponerFuente(f);
        QCOMPARE(v.fases(), mostradas);
    }

    // A failed run marks the dot where it stood; a stopped one too; a live one none.
    // A live run's view at rest: frame after frame only the current phase's dot is drawn again.
    void enReposoSoloLateElPunto()
    {
        // Static, so the lambda handed to the shared clock needs no capture and the value outlives
        // this call.
        static double t = 5000;
        Reloj::compartido().fijarFuente([] { return t; });
        // Moves time on by 1/60 s a step, ticks the clock by hand and then runs the event loop, so
        // that the repaints asked for in a step happen within it.
        const auto cuadros = [](int n) {
            for (int i = 0; i < n; ++i) {
                t += 1.0 / 60;
                Reloj::compartido().latir();
                QCoreApplication::processEvents();
            }
        };
        VistaEntrenamiento v(nullptr);
        v.resize(1440, 900);
        v.ponerFuente(fuenteCon(QStringLiteral("entrenando")));
        v.show();
        // A window that is not exposed may get no paint events, and the counts below would mean
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        cuadros(240); // the entrances are over
        auto* puntos = v.findChild<Puntos*>();
        QVERIFY(puntos);
        QRect punto;
        // Finds the dot of the current phase, index 1 in the default list of cargando, entrenando
        // and listo. The rectangle is rounded outwards so that soft edges count as inside, and
        // moved to the view's coordinates, where the painting is recorded.
        for (int i = 0; i < v.fases().size(); ++i)
            if (Puntos::estadoDe(i, v.fases(), Fase::entrenando, std::nullopt) == Puntos::Estado::actual)
                punto = puntos->punto(i).toAlignedRect().translated(puntos->mapTo(&v, QPoint(0, 0)));
        QVERIFY(!punto.isEmpty());
        // Held in an optional so that reset() can end the recording while the view lives on.
        std::optional<Pintadas> pintadas(std::in_place, &v);
        // A slow fade: the dot is drawn on every other tick of the 60 Hz clock, never two in a row.
        int seguidos = 0;
        // antes is the paint count before the frame, so a higher count means that this frame
        // painted. A quiet frame sets seguidos back to 0; two painted frames in a row end the loop
        // with seguidos at 2, which the check below reports.
        for (int i = 0, antes = 0; i < 60; ++i) {
            cuadros(1);
            const bool pinto = pintadas->veces() > antes;
            seguidos = pinto ? seguidos + 1 : 0;
            if (seguidos > 1)
                break;
            antes = pintadas->veces();
        }
        // The results are copied out before the recorder is ended and the clock gets its source
        // back. A failed check returns at once, so these checks come after the clean-up; otherwise
        // later tests would run on the stopped time.
        const int veces = pintadas->veces();
        // What remains of the painted region once the dot is taken away must be empty.
        const QRegion fuera = pintadas->zona() - punto;
        pintadas.reset();
        const bool comoRecienPintada = pantallaComoRecienPintada(&v);
        Reloj::compartido().fijarFuente({});
        QVERIFY2(veces > 0, "el punto no late");
        QVERIFY2(seguidos <= 1, "el punto se pinta en dos latidos seguidos del reloj");
        QVERIFY2(fuera.isEmpty(), qPrintable(QStringLiteral("se pinta fuera del punto: %1 × %2")
                                                 .arg(fuera.boundingRect().width())
                                                 .arg(fuera.boundingRect().height())));
        QVERIFY(comoRecienPintada);
    }

    void fallida_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("detenido");
        QTest::addColumn<std::optional<int>>("fallida");
        // An error record does not say where the run was, so the step decides: above 0 it failed
        // in training, index 1, and at 0 it failed while loading, index 0.
        QTest::newRow("error a medias") << R"({"fase": "error", "paso": 5, "total": 10})" << false << std::optional<int>(1);
        QTest::newRow("error al cargar") << R"({"fase": "error", "paso": 0, "total": 10})" << false << std::optional<int>(0);
        // A stopped run still carries its phase, so the mark goes on that phase's index, 1 for
        // entrenando.
        QTest::newRow("detenido") << R"({"fase": "entrenando", "paso": 5, "total": 10})" << true << std::optional<int>(1);
        QTest::newRow("vivo") << R"({"fase": "entrenando", "paso": 5, "total": 10})" << false << std::optional<int>();
    }

    void fallida()
    {
        QFETCH(QString, json);
        QFETCH(bool, detenido);
        QFETCH(std::optional<int>, fallida);
        Fuente f;
        f.progreso = progreso(json);
        f.detenido = detenido;
        QCOMPARE(VistaEntrenamiento::fallidaMostrada(f, *f.progreso), fallida);
    }

    // The texts are made while the table is built, which QTest does after initTestCase, so the
    // locale is already set.
    void textos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("perdida") << VistaEntrenamiento::textoPerdida(0.123456) << "0.1235";
        // Series values from 10 up get one decimal and smaller ones four: 12.34 gives "12.3" and
        // 9.5 gives "9.5000".
        QTest::newRow("serie grande") << VistaEntrenamiento::textoSerie(QStringLiteral("val"), 12.34) << "val 12.3";
        QTest::newRow("serie chica") << VistaEntrenamiento::textoSerie(QStringLiteral("val"), 9.5) << "val 9.5000";
        // Exactly 10 falls on the short side of the limit.
        QTest::newRow("serie de diez") << VistaEntrenamiento::textoSerie(QStringLiteral("lr"), 10) << "lr 10.0";
    }

    void textos()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(texto, esperado);
    }

    void lineasLog_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("detenido");
        QTest::addColumn<QStringList>("lineas");
        // Begins with a comma because it is spliced into an object still open after "fase"; the
        // rows add the closing brace. In the raw string \n stays as two characters, which the JSON
        // reader turns into line breaks.
        const QString traza = QStringLiteral(R"(, "traza": "Traceback\n  File x\n\nValueError: mal\n")");
        // The trace replaces the log, last line first and without its blank lines, so the error
        // itself is on top. Indentation is kept.
        QTest::newRow("error con traza") << R"({"fase": "error")" + traza + "}" << false
                                         << QStringList{"ValueError: mal", "  File x", "Traceback"};
        QTest::newRow("error sin traza") << R"({"fase": "error"})" << false << QStringList{"nuevo", "viejo"};
        QTest::newRow("detenido con traza") << R"({"fase": "entrenando")" + traza + "}" << true
                                            << QStringList{"ValueError: mal", "  File x", "Traceback"};
        // A live run shows its log even when the record carries a trace.
        QTest::newRow("vivo con traza") << R"({"fase": "entrenando")" + traza + "}" << false << QStringList{"nuevo", "viejo"};
    }

    void lineasLog()
    {
        QFETCH(QString, json);
        QFETCH(bool, detenido);
        QFETCH(QStringList, lineas);
        Fuente f;
        f.progreso = progreso(json);
        f.detenido = detenido;
        // The source's log is already newest first, so it is shown in this order.
        f.log = {QStringLiteral("nuevo"), QStringLiteral("viejo")};
        QCOMPARE(VistaEntrenamiento::lineasLog(f, *f.progreso), lineas);
        VistaEntrenamiento v(nullptr);
        v.resize(1440, 900);
        v.ponerFuente(f);
        QCOMPARE(v.lineas(), lineas);
    }

    void esperando()
    {
        VistaEntrenamiento v(nullptr);
        v.resize(1440, 900);
        // A source without progress is what puts the view in the waiting state.
        v.ponerFuente(Fuente{});
        v.show();
        QCOMPARE(v.estado(), VistaEntrenamiento::Estado::esperando);
        auto* marca = v.findChild<MarcaGrabada*>();
        QVERIFY(marca);
        QCOMPARE(marca->texto(), std::optional<QString>(QStringLiteral("Esperando entrenamiento")));
        // The mark covers the whole view, with no header above it.
        QCOMPARE(marca->geometry(), v.rect());
        QVERIFY(v.titulo().isEmpty());
        QVERIFY(!panel(v, QStringLiteral("avance")));
        // Progress arrives: the mark gives way to the header and the live body.
        v.ponerFuente(fuenteCon(QStringLiteral("entrenando")));
        // Checked without running the event loop, so the old mark must have left the widget tree
        // when ponerFuente returns; one left to deleteLater would still be found.
        QVERIFY(!v.findChild<MarcaGrabada*>());
        QVERIFY(panel(v, QStringLiteral("avance")));
    }

    // The model button shows only with a name, and runs the "see the runs" action.
    void botonModelo()
    {
        VistaEntrenamiento v(nullptr);
        v.resize(1440, 900);
        int vistas = 0;
        v.ponerVerEntrenamientos([&] { ++vistas; });
        v.ponerFuente(fuenteCon(QStringLiteral("entrenando")));
        // Without a name the button is not merely hidden: there is none to return.
        QVERIFY(!v.botonModelo());
        Fuente f = fuenteCon(QStringLiteral("entrenando"));
        f.nombre = QStringLiteral("modelo_base-final");
        v.ponerFuente(f);
        QVERIFY(v.botonModelo());
        // Underscores and hyphens become spaces and each word gets a capital.
        QCOMPARE(v.botonModelo()->nombreMostrado(), QStringLiteral("Modelo Base Final"));
        v.show();
        QTest::mouseClick(v.botonModelo(), Qt::LeftButton);
        QCOMPARE(vistas, 1);
    }

    // A finished local run of a language-model project without results in its record shows
    // the results the watcher read.
    void lenguajeConResultadosDelVigilante()
    {
        QTemporaryDir d;
        QFile consola(d.filePath(QStringLiteral("consola.json")));
        QVERIFY(consola.open(QIODevice::WriteOnly));
        consola.write(R"({"tipo": "lenguaje"})");
        // Closing flushes the text to disk; Entreno opens the file by its path and would otherwise
        // miss it.
        consola.close();
        QFile prog(d.filePath(QStringLiteral("progreso.json")));
        QVERIFY(prog.open(QIODevice::WriteOnly));
        // The record calls itself "decision" while consola.json says "lenguaje". For a local run
        // the project's type decides the layout.
        prog.write(R"({"fase": "listo", "tipo": "decision", "resultados": {"medidas": [{"nombre": "m", "antes": 0.1, "despues": 0.3}]}})");
        prog.close();
        Entreno e{Proyecto(QUrl::fromLocalFile(d.path() + u'/'))};
        e.leerAhora();
        QVERIFY(e.resultados());
        Fuente f = Fuente::deEntreno(*e.progreso(), e, std::nullopt);
        // Removes the results from this copy of the record, so those held by e are the ones left
        // to show.
        f.progreso->resultados.reset();
        VistaEntrenamiento v(&e);
        v.resize(1440, 900);
        v.ponerFuente(f);
        QCOMPARE(v.estado(), VistaEntrenamiento::Estado::terminadoLenguaje);
        auto* medidas = v.findChild<MedidasLenguaje*>();
        QVERIFY(medidas);
        QCOMPARE(medidas->resultados(), e.resultados());
        QVERIFY(qAbs(panel(v, QStringLiteral("medidas"))->width() - 348) <= 1); // 0.25 × 1392
        // The same record from the cloud is a decision run.
        f.local = false;
        // The project's type no longer counts, so the record's own "decision" gives the plain
        // finished layout.
        v.ponerFuente(f);
        QCOMPARE(v.estado(), VistaEntrenamiento::Estado::terminado);
    }

    // Every fixture project rendered as the snapshot hook does, light and dark, for a person
    // to look at; each is 2880 × 1800 pixels.
    void fotos_data()
    {
        QTest::addColumn<QString>("nombre");
        // True for runs that must look alive: they are read from a copy whose pid is this process.
        QTest::addColumn<bool>("conPid");
        QTest::addColumn<VistaEntrenamiento::Estado>("estado");
        QTest::addColumn<QString>("titulo");
        using E = VistaEntrenamiento::Estado;
        QTest::newRow("sin-progreso") << "sin-progreso" << false << E::esperando << "";
        QTest::newRow("pid-vivo") << "pid-vivo" << true << E::enVivo << "Entrenando";
        // enVivo names the layout and not the process: a run whose process is gone keeps this body
        // and says "Detenido" in the title.
        QTest::newRow("pid-muerto") << "pid-muerto" << false << E::enVivo << "Detenido";
        QTest::newRow("pid-cero") << "pid-cero" << false << E::enVivo << "Detenido";
        QTest::newRow("error-con-traza") << "error-con-traza" << false << E::enVivo << "Error";
        // Needs a living process, or the title would be "Detenido" as in the rows above.
        QTest::newRow("evaluando") << "evaluando" << true << E::enVivo << "Midiendo";
        // Finished runs need no process, so the fixture is read in place.
        QTest::newRow("terminado-tavro") << "terminado-tavro" << false << E::terminado << "Listo";
        QTest::newRow("terminado-generico") << "terminado-generico" << false << E::terminado << "Listo";
        QTest::newRow("terminado-lenguaje") << "terminado-lenguaje" << false << E::terminadoLenguaje << "Listo";
        QTest::newRow("log-cr") << "log-cr" << false << E::enVivo << "Detenido";
        QTest::newRow("cola-cortada") << "cola-cortada" << false << E::enVivo << "Detenido";
    }

    void fotos()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, conPid);
        QFETCH(VistaEntrenamiento::Estado, estado);
        QFETCH(QString, titulo);
        // Lives to the end of the test, because carpeta may point into it and the images are
        // rendered from there.
        QTemporaryDir copia;
        const QString carpeta = conPid ? copiaConPid(nombre, copia) : fixture(nombre);

        Entreno e{Proyecto(QUrl::fromLocalFile(carpeta + u'/'))};
        e.leerAhora();
        VistaEntrenamiento v(&e);
        v.resize(1440, 900);
        // State and title are checked on a view given the snapshot's own source, before any image
        // is made.
        v.ponerFuente(fuenteDeFoto(e));
        QCOMPARE(v.estado(), estado);
        QCOMPARE(v.titulo(), titulo);

        // TAVRO_CAPTURAS is a string literal set at build time, which is why it can be joined to
        // the file name pattern below.
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        for (bool oscuro : {false, true}) {
            const QImage imagen = fotografiarCorrida(carpeta, oscuro);
            QCOMPARE(imagen.size(), QSize(2880, 1800));
            QVERIFY(guardarFoto(imagen, QStringLiteral(TAVRO_CAPTURAS "/corrida-%1-%2.png")
                                            .arg(nombre, oscuro ? QStringLiteral("oscuro") : QStringLiteral("claro"))));
        }
        // Clears any forced appearance after the dark pass, so that later tests do not inherit it.
        Apariencia::actual().forzar(std::nullopt);
    }

    // The snapshot's source names the run after its checkpoint, else after the project.
    void fuenteDeLaFoto_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("corrida");
        QTest::addColumn<bool>("detenido");
        QTest::newRow("checkpoint en artefactos") << "terminado-tavro" << "tavro" << false;
        QTest::newRow("checkpoint carpeta") << "terminado-generico" << "tickets-v2" << false;
        // The dead process also makes this source stopped, while a project without progress, in
        // the next row, is not.
        QTest::newRow("sin checkpoint") << "pid-muerto" << "Clasificador de tickets" << true;
        QTest::newRow("sin progreso") << "sin-progreso" << "Clasificador de tickets" << false;
    }

    void fuenteDeLaFoto()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, corrida);
        QFETCH(bool, detenido);
        Entreno e{Proyecto(QUrl::fromLocalFile(fixture(nombre) + u'/'))};
        e.leerAhora();
        const Fuente f = fuenteDeFoto(e);
        QCOMPARE(f.nombre, std::optional(corrida));
        QCOMPARE(f.detenido, detenido);
        QVERIFY(f.local);
        QVERIFY(!f.sinSenal);
        QVERIFY(!f.dueno);
        // Entreno keeps the log oldest first and the view wants the newest first, so the source
        // must hold it reversed.
        QStringList alReves = e.log();
        std::reverse(alReves.begin(), alReves.end());
        QCOMPARE(f.log, alReves);
    }

    // An unwritable place leaves no file and says so.
    void fotoSinDondeEscribir()
    {
        QTemporaryDir d;
        // The parent folder does not exist, and guardarFoto must fail instead of creating it.
        const QString ruta = d.filePath(QStringLiteral("no-existe/foto.png"));
        QVERIFY(!guardarFoto(QImage(4, 4, QImage::Format_ARGB32), ruta));
        QVERIFY(!QFile::exists(ruta));
        // A null image has nothing to encode; it must fail too, without leaving an empty file.
        QVERIFY(!guardarFoto(QImage(), d.filePath(QStringLiteral("vacia.png"))));
        QVERIFY(QDir(d.path()).isEmpty());
    }

    // A disk that refuses the picture, at once or after part of it, keeps the one that was there.
    void fotoConDiscoLleno_data()
    {
        QTest::addColumn<int>("limite");
        // With 0 the first write is refused; with 256 the file starts and is cut part way.
        QTest::newRow("sin sitio") << 0;
        QTest::newRow("cabe una parte") << 256;
    }
    void fotoConDiscoLleno()
    {
        QFETCH(int, limite);
        QTemporaryDir d;
        const QString ruta = d.filePath(QStringLiteral("foto.png"));
        QImage vieja(8, 8, QImage::Format_ARGB32);
        vieja.fill(Qt::red);
        QVERIFY(guardarFoto(vieja, ruta));
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        // The old file's exact bytes, to compare after the failed save.
        const QByteArray antes = archivo.readAll();
        archivo.close();
        QImage nueva(64, 64, QImage::Format_ARGB32);
        // Gives all 4096 pixels different colours, which compress far worse than a plain fill: the
        // 256 row needs a picture larger than its limit.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                nueva.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
        {
            // The block ends the limit as soon as the save has failed, before the file is read
            // again and other tests write.
            const DiscoLleno disco{rlim_t(limite)};
            QVERIFY(!guardarFoto(nueva, ruta));
        }
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        QCOMPARE(archivo.readAll(), antes);
        // No temporary or partial file may stay beside the old picture.
        QCOMPARE(QDir(d.path()).entryList(QDir::Files), QStringList{QStringLiteral("foto.png")});
    }
};

QTEST_MAIN(PruebaVistaEntrenamiento)
#include "PruebaVistaEntrenamiento.moc"
