/*
 * Checks how Fuente decides which run the training screen shows, the one a local Entreno watches
 * or one followed on the service, and how either becomes the same kind of value. The plain tests
 * build a project folder and a service detail by hand and compare the resulting Fuente. Two tests
 * go through a Vigia signed in to a ServicioFalso, with a RelojVirtual as its clock, and one of
 * them follows the choice into the widget. That service is shared by the class, so both empty it
 * before filling it.
 */
#include "service/Acceso.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "training/runs/Entreno.h"
#include "training/runs/Fuente.h"
#include "training/runs/VistaEntrenamiento.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed QVERIFY returns from here to the caller, which goes on with the failure already
// recorded. That matters for Local, whose constructor calls this outside a test slot's own body.
void escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// The text must parse, since the optional is dereferenced unchecked. extra goes in right after the
// phase, so it has to begin with a comma: "training" with , "fases": ["loading"] gives {"fase":
// "training", "fases": ["loading"]}. Both values are put in by one arg call, so a percent mark
// inside fase is not replaced in turn.
Progreso progreso(const QString& fase, const QString& extra = {})
{
    return *Progreso::initDesdeDatos(QStringLiteral(R"({"fase": "%1"%2})").arg(fase, extra).toUtf8());
}

// A watcher of a temporary project whose run is in `fase`, live or not, with its checkpoint.
struct Local {
    // Declared before entreno and so destroyed after it: the folder exists for as long as the
    // watcher does.
    QTemporaryDir carpeta;
    std::unique_ptr<Entreno> entreno;

    // Without a fase no progress file is written and vivo has no effect. The last part of the
    // checkpoint becomes the run's name, modelo-a by default, which the rows of elegir match or
    // miss with the chosen run.
    Local(std::optional<QString> fase, bool vivo, const QString& checkpoint = QStringLiteral("salidas/modelo-a"))
    {
        escribir(carpeta.filePath(QStringLiteral("consola.json")), R"({"nombre": "Proyecto local"})");
        escribir(carpeta.filePath(QStringLiteral("entrenamiento.log")), "viejo\nnuevo\n");
        if (fase) {
            // The test's own pid is sure to be running, while 2147483647 is above the ids the
            // system hands out and so reads as a dead process.
            const qint64 pid = vivo ? QCoreApplication::applicationPid() : 2147483647;
            escribir(carpeta.filePath(QStringLiteral("progreso.json")),
                     QStringLiteral(R"({"fase": "%1", "pid": %2, "checkpoint": "%3"})").arg(*fase).arg(pid).arg(checkpoint).toUtf8());
        }
        entreno = std::make_unique<Entreno>(Proyecto(QUrl::fromLocalFile(carpeta.path() + u'/')));
        // Reads at once, so a test can use the record right after building a Local, without
        // turning the event loop.
        entreno->leerAhora();
    }
};

// Without a fase the detail has a name, an owner and a log but no progress, as for a run that has
// not reported any yet.
API::Detalle detalle(const QString& nombre, std::optional<QString> fase)
{
    API::Detalle d;
    d.nombre = nombre;
    d.dueno = API::Dueno{QStringLiteral("ana"), QStringLiteral("Ana"), std::nullopt};
    if (fase)
        d.progreso = progreso(*fase);
    // Newest line first, the order a Fuente keeps. The local log file holds the same two lines
    // oldest first.
    d.log = {QStringLiteral("nuevo"), QStringLiteral("viejo")};
    return d;
}

// What the run screen shows while a chosen run has not spoken: nothing but its name.
Fuente esperando(const QString& nombre)
{
    Fuente f;
    f.nombre = nombre;
    return f;
}

} // namespace

class PruebaFuente : public QObject {
    Q_OBJECT
    ServicioFalso* servicio_ = nullptr;

private slots:
    // Qt Test calls this once before the other slots. The service is a child of the test object,
    // which deletes it.
    void initTestCase() { servicio_ = new ServicioFalso(this); }

    // The rows add up to these rules. A live local run wins unless another run was chosen and
    // already has progress. A local run that is not live gives way to a detail with progress,
    // chosen or not. If the detail is not of the chosen run, that run is waited for, which is the
    // fourth outcome, "espera". A detail without progress leaves the local run, or nothing when
    // there is none.
    void elegir_data()
    {
        QTest::addColumn<std::optional<QString>>("faseLocal");
        QTest::addColumn<bool>("localVivo");
        QTest::addColumn<std::optional<QString>>("elegida");
        QTest::addColumn<std::optional<QString>>("detalleNombre");
        QTest::addColumn<std::optional<QString>>("faseNube");
        QTest::addColumn<QString>("gana"); // "local", "nube" or "vacia"
        using O = std::optional<QString>;
        // An empty value of the column's own type: a row's operator<< checks that the type is the
        // one given to addColumn, so a bare std::nullopt would not do.
        const O no;
        QTest::newRow("nada") << no << false << no << no << no << "vacia";
        // A detail that nobody chose does not push aside a run that is live on this machine.
        QTest::newRow("local vivo sin eleccion, detalle viejo") << O("entrenando") << true << no << O("otro") << O("entrenando") << "local";
        QTest::newRow("local vivo, elegida otra con progreso") << O("entrenando") << true << O("otro") << O("otro") << O("entrenando") << "nube";
        // The local checkpoint ends in modelo-a, so the chosen run is the local one seen through
        // the service, and the local reading is kept.
        QTest::newRow("local vivo, elegida del mismo nombre") << O("entrenando") << true << O("modelo-a") << O("modelo-a") << O("entrenando") << "local";
        QTest::newRow("local vivo, elegida sin progreso") << O("entrenando") << true << O("otro") << O("otro") << no << "local";
        // No choice is needed here: once the local run is over, the detail's progress is enough.
        QTest::newRow("local terminado, nube con progreso") << O("listo") << false << no << O("otro") << O("listo") << "nube";
        QTest::newRow("local detenido, nube con progreso") << O("entrenando") << false << O("otro") << O("otro") << O("entrenando") << "nube";
        QTest::newRow("local terminado, nube sin progreso") << O("listo") << false << O("otro") << O("otro") << no << "local";
        QTest::newRow("sin local, nube") << no << false << O("otro") << O("otro") << O("entrenando") << "nube";
        QTest::newRow("sin local, nube sin progreso") << no << false << O("otro") << O("otro") << no << "vacia";
        // The chosen run has not spoken yet; the detail is the previous run's.
        QTest::newRow("sin local, elegida otra que aún no llega") << no << false << O("nueva") << O("otro") << O("entrenando") << "espera";
        QTest::newRow("local terminado, elegida otra que aún no llega") << O("listo") << false << O("nueva") << O("otro") << O("listo") << "espera";
        // A live run is not replaced by an empty wait. The chosen one takes over when its own
        // progress arrives, as in the row "local vivo, elegida otra con progreso".
        QTest::newRow("local vivo, elegida otra que aún no llega") << O("entrenando") << true << O("nueva") << O("otro") << O("entrenando") << "local";
    }

    void elegir()
    {
        QFETCH(std::optional<QString>, faseLocal);
        QFETCH(bool, localVivo);
        QFETCH(std::optional<QString>, elegida);
        QFETCH(std::optional<QString>, detalleNombre);
        QFETCH(std::optional<QString>, faseNube);
        QFETCH(QString, gana);
        Local local(faseLocal, localVivo);
        // Confirms the setup first, so a wrong liveness is not mistaken for a wrong choice.
        QCOMPARE(local.entreno->vivo(), localVivo);
        Fuente::Nube nube;
        if (elegida)
            nube.elegida = API::Eleccion{*elegida, QStringLiteral("ana")};
        if (detalleNombre)
            nube.detalle = detalle(*detalleNombre, faseNube);
        const Fuente f = Fuente::elegir(*local.entreno, nube);
        // Whole values are compared, so a field left over from the losing run fails too. The
        // branches dereference what their rows must supply: "espera" needs elegida, "local" needs
        // faseLocal, and "nube" needs a detail with a phase.
        if (gana == u"vacia")
            QCOMPARE(f, Fuente{});
        else if (gana == u"espera")
            QCOMPARE(f, esperando(*elegida));
        else if (gana == u"local")
            QCOMPARE(f, Fuente::deEntreno(*local.entreno->progreso(), *local.entreno, std::nullopt));
        else
            QCOMPARE(f, Fuente::deNube(*nube.detalle->progreso, *nube.detalle, false));
    }

    void deEntreno()
    {
        Local local(QStringLiteral("entrenando"), true);
        // The name comes before the user name here, and the other way round in Dueno, so the owner
        // compared below also shows that the two were not swapped.
        const API::Yo yo{QStringLiteral("Ana Pérez"), QStringLiteral("ana"), QStringLiteral("forma-3"), false, std::nullopt};
        const Fuente f = Fuente::deEntreno(*local.entreno->progreso(), *local.entreno, yo);
        // The file says viejo, then nuevo: a local log is turned round so that it reads newest
        // first like the service's.
        QCOMPARE(f.log, (QStringList{"nuevo", "viejo"}));
        QVERIFY(f.vivo);
        QVERIFY(!f.detenido);
        QVERIFY(!f.sinSenal);
        QVERIFY(f.local);
        QVERIFY(!f.fases); // a project without a phase list
        QCOMPARE(f.dueno, (API::Dueno{QStringLiteral("ana"), QStringLiteral("Ana Pérez"), QStringLiteral("forma-3")}));
        QCOMPARE(f.nombre, std::optional<QString>(QStringLiteral("modelo-a")));
        // Without a signed-in account a local run has no owner to show.
        QVERIFY(!Fuente::deEntreno(*local.entreno->progreso(), *local.entreno, std::nullopt).dueno);
    }

    void fasesDelProyecto()
    {
        // Letter case does not matter and the English names map to the Spanish phases. Both "done"
        // and "finished" give listo and are kept as two entries, so eight names give eight phases.
        // An unknown name such as "mio" is kept as a phase of its own.
        QCOMPARE(fasesDeProyecto(QStringList{"Loading", "evaluating", "TRAINING", "calibrating", "done", "finished", "failed", "mio"}),
                 (QList<Fase>{Fase::cargando, Fase::evaluando, Fase::entrenando, Fase::calibrando, Fase::listo, Fase::listo,
                              Fase::error, Fase(QStringLiteral("mio"))}));
        // No list stays no list, which is not the same as an empty one.
        QVERIFY(!fasesDeProyecto(std::nullopt));
    }

    // A run on the service has no process to ask about, so its liveness follows from its phase and
    // its silence: it is alive while the phase is not final and it is still heard from.
    void deNube_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<bool>("sinSenal");
        QTest::addColumn<bool>("vivo");
        QTest::newRow("entrenando") << "training" << false << true;
        QTest::newRow("entrenando y callada") << "training" << true << false;
        QTest::newRow("listo") << "done" << false << false;
        QTest::newRow("error") << "failed" << false << false;
    }

    void deNube()
    {
        QFETCH(QString, fase);
        QFETCH(bool, sinSenal);
        QFETCH(bool, vivo);
        const API::Detalle d = detalle(QStringLiteral("corrida"), fase);
        const Fuente f = Fuente::deNube(*d.progreso, d, sinSenal);
        QCOMPARE(f.vivo, vivo);
        // Silence is to a run on the service what a dead process is to a local one: it counts as
        // stopped.
        QCOMPARE(f.detenido, sinSenal);
        QCOMPARE(f.sinSenal, sinSenal);
        QVERIFY(!f.local);
        QCOMPARE(f.log, d.log);
        QCOMPARE(f.dueno, d.dueno);
        QCOMPARE(f.nombre, std::optional(d.nombre));
        // A record without phases gets this standard list of five, unlike a local project without
        // one, which has none.
        QCOMPARE(f.fases, std::optional(QList<Fase>{Fase::cargando, Fase::evaluando, Fase::entrenando, Fase::calibrando, Fase::listo}));
        // The record's own list replaces the standard one, with its names translated: "loading"
        // and "training" become cargando and entrenando.
        const Progreso conFases = progreso(QStringLiteral("training"), QStringLiteral(R"(, "fases": ["loading", "training"])"));
        QCOMPARE(Fuente::deNube(conFases, d, false).fases, std::optional(QList<Fase>{Fase::cargando, Fase::entrenando}));
    }

    // Through the session itself: a followed run last heard from 76 s ago is silent; the same
    // run once listo is not.
    void calladaTrasSetentaYSeis_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<bool>("vivo");
        QTest::addColumn<bool>("sinSenal");
        QTest::newRow("entrenando") << "training" << false << true;
        QTest::newRow("listo") << "done" << false << false;
    }

    void calladaTrasSetentaYSeis()
    {
        QFETCH(QString, fase);
        QFETCH(bool, vivo);
        QFETCH(bool, sinSenal);
        ServicioFalso& servicio = *servicio_;
        servicio.limpiar();
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // A new LlaveroMemoria for each row, so that nothing stored by the previous sign-in is
        // carried over.
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        // Declared before the Vigia that is given its address, so it is destroyed after it.
        RelojVirtual reloj;
        servicio.ponerCorridas(QJsonArray{QJsonObject{{"name", "a"}, {"updated", "2026-01-01T00:00:00Z"}, {"live", true},
                                                     {"owner", QJsonObject{{"username", "ana"}}}}});
        // The event is dated 12:00:00, twelve hours after the date in the list above, so the two
        // times cannot be confused when the silence is measured.
        servicio.ponerEventos(QStringLiteral("a"), {QJsonObject{{"name", "a"}, {"updated", "2026-01-01T12:00:00Z"},
                                                               {"owner", QJsonObject{{"username", "ana"}}},
                                                               {"progress", QJsonObject{{"fase", fase}}}}});
        Vigia vigia(nullptr, &reloj);
        vigia.iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        // The detail arrives through the event loop. Without it elegir would have no progress to
        // judge.
        QTRY_VERIFY(vigia.detalle().has_value());
        // 12:01:16 is 76 s after the event. The virtual clock is set to it, so the test does not
        // wait that long.
        reloj.ponerAhora(QDateTime(QDate(2026, 1, 1), QTime(12, 1, 16), Qt::UTC));
        // No local run, so the service's run is the one picked whatever its state.
        Local local(std::nullopt, false);
        const Fuente f = Fuente::elegir(*local.entreno, vigia);
        QVERIFY(f.progreso);
        QCOMPARE(f.vivo, vivo);
        QCOMPARE(f.detenido, sinSenal);
        QCOMPARE(f.sinSenal, sinSenal);
    }

    // Through the session and the run screen: after choosing another run, the previous run's name,
    // progress and log are gone; the chosen run is waited for until its stream speaks.
    void otraCorridaElegida()
    {
        ServicioFalso& servicio = *servicio_;
        servicio.limpiar();
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        RelojVirtual reloj;
        const QJsonObject dueno{{"username", "ana"}};
        // One run is live and the other is not. The test chooses nothing at first and expects the
        // screen to show a, the live one.
        servicio.ponerCorridas(QJsonArray{QJsonObject{{"name", "a"}, {"updated", "2026-01-01T00:00:00Z"}, {"live", true}, {"owner", dueno}},
                                          QJsonObject{{"name", "b"}, {"updated", "2026-01-01T00:00:00Z"}, {"live", false}, {"owner", dueno}}});
        servicio.ponerEventos(QStringLiteral("a"), {QJsonObject{{"name", "a"}, {"owner", dueno}, {"log", "paso 40 de a"},
                                                               {"progress", QJsonObject{{"fase", "training"}, {"paso", 40}}}}});
        // b's stream stays silent until the test speaks through it.
        servicio.transmitir(QStringLiteral("/v1/training/b/stream"), [](const auto&, auto) {});
        Vigia vigia(nullptr, &reloj);
        vigia.iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        Local local(std::nullopt, false);
        // Declared after the watcher and the session it follows, so it is destroyed before either
        // of them.
        VistaEntrenamiento vista(local.entreno.get());
        vista.resize(1440, 900);
        vista.seguir(local.entreno.get(), &vigia);
        QTRY_COMPARE(vista.estado(), VistaEntrenamiento::Estado::enVivo);
        QCOMPARE(vista.fuente().nombre, std::optional<QString>(QStringLiteral("a")));

        vigia.elegir(API::Eleccion{QStringLiteral("b"), QStringLiteral("ana")});
        // Compared without waiting: the screen must have dropped run a by the time elegir returns,
        // before anything about b can arrive.
        QCOMPARE(vista.estado(), VistaEntrenamiento::Estado::esperando);
        QCOMPARE(vista.fuente(), esperando(QStringLiteral("b")));
        QVERIFY(vista.findChild<QWidget*>(QStringLiteral("esperando")));
        QVERIFY(vista.lineas().isEmpty());

        // The choice reaches the service through the event loop, so the test waits until there are
        // two emissions before it speaks through the last one as b.
        QTRY_COMPARE(servicio.emisiones().size(), 2);
        servicio.emisiones().last()->evento(QJsonObject{{"name", "b"}, {"owner", dueno}, {"log", "paso 3 de b"},
                                                        {"progress", QJsonObject{{"fase", "training"}, {"paso", 3}}}});
        QTRY_COMPARE(vista.estado(), VistaEntrenamiento::Estado::enVivo);
        QCOMPARE(vista.fuente().nombre, std::optional<QString>(QStringLiteral("b")));
        // The log holds b's line alone; a's "paso 40 de a" must not be left beside it.
        QCOMPARE(vista.fuente().log, QStringList{QStringLiteral("paso 3 de b")});
    }

    // A checkpoint that is a file is named after its folder, and one that is a folder after
    // itself. The folder name artefactos says nothing about the model, so it gives "tavro"
    // instead. The test creates none of these paths, so the names have to come from the text
    // alone.
    void nombrarModelo_data()
    {
        QTest::addColumn<std::optional<QString>>("checkpoint");
        QTest::addColumn<std::optional<QString>>("nombre");
        using O = std::optional<QString>;
        QTest::newRow("sin checkpoint") << O() << O();
        QTest::newRow("archivo en artefactos") << O("artefactos/modelo.safetensors") << O("tavro");
        QTest::newRow("absoluto en artefactos") << O("/datos/proyecto/artefactos/modelo.pt") << O("tavro");
        // The last part, pesos.bin, is a file, so the name is that of the folder above it.
        QTest::newRow("archivo nombra su carpeta") << O("/datos/salidas/tickets-v2/pesos.bin") << O("tickets-v2");
        QTest::newRow("carpeta se nombra") << O("/datos/salidas/tickets-v2") << O("tickets-v2");
        // The slash at the end adds no empty last part: the name is the same as without it.
        QTest::newRow("carpeta con barra") << O("/datos/salidas/tickets-v2/") << O("tickets-v2");
        QTest::newRow("carpeta artefactos") << O("/datos/artefactos") << O("tavro");
    }

    void nombrarModelo()
    {
        QFETCH(std::optional<QString>, checkpoint);
        QFETCH(std::optional<QString>, nombre);
        Progreso p = progreso(QStringLiteral("listo"));
        // Set directly on the record, so that a missing checkpoint is tried as well as the paths.
        p.checkpoint = checkpoint;
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::nombrarModelo(p), nombre);
    }

    // Without a checkpoint the run takes the project's name.
    void nombreSinCheckpoint()
    {
        QTemporaryDir d;
        escribir(d.filePath(QStringLiteral("consola.json")), R"({"nombre": "Proyecto local"})");
        escribir(d.filePath(QStringLiteral("progreso.json")), R"({"fase": "listo"})");
        Entreno e{Proyecto(QUrl::fromLocalFile(d.path() + u'/'))};
        e.leerAhora();
        // The record names no checkpoint, so the name falls back to the one in consola.json.
        QCOMPARE(Fuente::deEntreno(*e.progreso(), e, std::nullopt).nombre, std::optional<QString>(QStringLiteral("Proyecto local")));
    }
};

// One test builds a widget, which needs a QApplication; QTEST_MAIN creates one when the program is
// built with Qt Widgets.
QTEST_MAIN(PruebaFuente)
#include "PruebaFuente.moc"
