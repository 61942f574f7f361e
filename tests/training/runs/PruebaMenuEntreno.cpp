/*
 * Stages training runs and project lists, then checks what the run menu and the project selector
 * show and store. A local run is made by writing consola.json, and for some cases progreso.json,
 * into a temporary folder; Entreno reads it with leerAhora before the menu is built on it. The
 * cloud case takes its data from a ServicioFalso through a Vigia instead. Preferences are one
 * store shared by the process, so the keys "proyectos" and "proyectoActual" are cleared before
 * each test.
 */
#include "app/base/CarpetaModelo.h"
#include "platform/Preferencias.h"
#include "service/Acceso.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/Capturas.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "training/runs/Entreno.h"
#include "training/runs/MenuEntreno.h"
#include "training/runs/SelectorProyecto.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the missing parent folders first, because QFile does not create them. A failed QVERIFY is
// recorded and returns from this helper alone; the calling test runs on.
void escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// With the final slash, a relative name resolved against the URL lands inside the folder; without
// it the last path segment would be replaced.
QUrl carpeta(const QString& ruta)
{
    return QUrl::fromLocalFile(ruta + u'/');
}

const QString kActual = QStringLiteral("proyectoActual");

} // namespace

class PruebaMenuEntreno : public QObject {
    Q_OBJECT
    ServicioFalso* servicio_ = nullptr;

private slots:
    void initTestCase()
    {
        // Pins the locale so that text formatted with the default one does not vary with the
        // machine.
        QLocale::setDefault(QLocale(QStringLiteral("es_PR")));
        // One service for the whole class, freed with it as its child. A test that uses it clears
        // it first.
        servicio_ = new ServicioFalso(this);
    }

    // Runs before each data row too. Without it the "cancelada" row of agregar would find the
    // current project left by "ya listada" instead of none.
    void init()
    {
        Preferencias::compartidas().quitar(QStringLiteral("proyectos"));
        Preferencias::compartidas().quitar(kActual);
    }

    // The fraction is capped above but not below: 12 of 10 gives 1.0, while -5 of 10 stays -0.5. A
    // total of 0 gives 0.0 instead of a division.
    void fraccion_data()
    {
        QTest::addColumn<qint64>("paso");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("esperada");
        QTest::newRow("mitad") << qint64(5) << qint64(10) << 0.5;
        QTest::newRow("total cero") << qint64(5) << qint64(0) << 0.0;
        QTest::newRow("pasado de largo") << qint64(12) << qint64(10) << 1.0;
        QTest::newRow("paso negativo") << qint64(-5) << qint64(10) << -0.5;
    }

    void fraccion()
    {
        QFETCH(qint64, paso);
        QFETCH(qint64, total);
        QFETCH(double, esperada);
        QCOMPARE(MenuEntreno::fraccion(paso, total), esperada);
    }

    // The label's text and the menu's lines for the local run.
    void etiquetaYLineas_data()
    {
        QTest::addColumn<QString>("progreso"); // empty: no progress file
        QTest::addColumn<bool>("vivo");
        // No value means no label text. That is the case without a live run, even when the menu's
        // lines still tell its state.
        QTest::addColumn<std::optional<QString>>("etiqueta");
        QTest::addColumn<QStringList>("lineas");
        using O = std::optional<QString>;
        QTest::newRow("sin progreso") << "" << false << O() << QStringList{"Esperando entrenamiento"};
        QTest::newRow("vivo a medias") << R"({"fase": "training", "paso": 5, "total": 10, "detalle": "época 1"})" << true
                                       << O("Entrenando 50%") << QStringList{"Entrenando 50.0%", "época 1"};
        // An empty detail keeps its own line, so the state takes two lines whenever there is
        // progress.
        QTest::newRow("total cero") << R"({"fase": "training", "paso": 5, "total": 0, "detalle": ""})" << true
                                    << O("Entrenando 0%") << QStringList{"Entrenando 0.0%", ""};
        QTest::newRow("pasado de largo") << R"({"fase": "calibrating", "paso": 12, "total": 10, "detalle": "x"})" << true
                                         << O("Calibrando 100%") << QStringList{"Calibrando 100.0%", "x"};
        // The label rounds to whole percents and the menu keeps one decimal: 1 of 3 gives "33%"
        // and "33.3%".
        QTest::newRow("un tercio") << R"({"fase": "training", "paso": 1, "total": 3, "detalle": "x"})" << true
                                   << O("Entrenando 33%") << QStringList{"Entrenando 33.3%", "x"};
        // Same phase and step as "vivo a medias", but its process is gone: the percentage gives
        // way to "Detenido".
        QTest::newRow("detenido") << R"({"fase": "training", "paso": 5, "total": 10, "detalle": "x"})" << false << O()
                                  << QStringList{"Detenido", "x"};
        // A finished phase wins over the missing process, so this is "Listo" and not "Detenido".
        QTest::newRow("listo") << R"({"fase": "done", "paso": 10, "total": 10, "detalle": "fin"})" << false << O()
                               << QStringList{"Listo", "fin"};
    }

    void etiquetaYLineas()
    {
        QFETCH(QString, progreso);
        QFETCH(bool, vivo);
        QFETCH(std::optional<QString>, etiqueta);
        QFETCH(QStringList, lineas);
        QTemporaryDir d;
        escribir(d.filePath(QStringLiteral("consola.json")), R"({"nombre": "Tickets"})");
        if (!progreso.isEmpty()) {
            // The pid goes in at index 1, just after the opening brace, giving {"pid": N, "fase":
            // …. This test's own pid is sure to be running; 2147483647, the largest signed 32-bit
            // number, lies above the ids that systems hand out in practice.
            QString json = progreso;
            json.insert(1, QStringLiteral(R"("pid": %1, )").arg(vivo ? QCoreApplication::applicationPid() : 2147483647));
            escribir(d.filePath(QStringLiteral("progreso.json")), json.toUtf8());
        }
        Entreno e{Proyecto(carpeta(d.path()))};
        e.leerAhora();
        QAction actualizaciones(QStringLiteral("Buscar actualizaciones…"));
        int abiertas = 0;
        MenuEntreno menu(&e, nullptr, &actualizaciones, [&] { ++abiertas; });
        QCOMPARE(menu.textoEtiqueta(), etiqueta);
        // The order is fixed: project name, state lines, an entry without text, the action passed
        // in, and the menu's own two.
        const QStringList textos = QStringList{"Tickets"} + lineas + QStringList{"", "Buscar actualizaciones…", "Abrir Tavro Console", "Salir"};
        QCOMPARE(menu.textos(), textos);
        QVERIFY(!menu.iconoEtiqueta().isNull());
        // Looked up by text because the position shifts: "sin progreso" has one state line and the
        // other rows have two.
        for (QAction* a : menu.menu()->actions())
            if (a->text() == u"Abrir Tavro Console")
                a->trigger();
        QCOMPARE(abiertas, 1);
    }

    // The menu follows the run the run view shows: a followed cloud run names the menu and
    // gives its state when the local run is not live.
    void nube()
    {
        // Drops whatever an earlier use left in the shared service.
        servicio_->limpiar();
        servicio_->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        servicio_->ponerCorridas(QJsonArray{QJsonObject{{"name", "nube-a"}, {"updated", "2026-01-01T00:00:00Z"}, {"live", true},
                                                       {"owner", QJsonObject{{"username", "ana"}}}}});
        servicio_->ponerEventos(QStringLiteral("nube-a"),
                                {QJsonObject{{"name", "nube-a"}, {"updated", "2026-01-01T12:00:00Z"},
                                             {"owner", QJsonObject{{"username", "ana"}}},
                                             {"progress", QJsonObject{{"fase", "training"}, {"paso", 1}, {"total", 4}, {"detalle", "en la nube"}}}}});
        // Declared before vigia, which holds its address: locals are destroyed in reverse order,
        // so the clock outlives it.
        RelojVirtual reloj;
        Vigia vigia(nullptr, &reloj);
        QTemporaryDir d;
        escribir(d.filePath(QStringLiteral("consola.json")), R"({"nombre": "Tickets"})");
        Entreno e{Proyecto(carpeta(d.path()))};
        // No progress file exists here, so the local run is not live and the menu starts with the
        // local project's name.
        e.leerAhora();
        MenuEntreno menu(&e, &vigia, nullptr, {});
        QCOMPARE(menu.textos().first(), QStringLiteral("Tickets"));
        // Attached after the menu is built, so it counts just the changes that follow the sign-in.
        QSignalSpy cambios(&menu, &MenuEntreno::cambio);
        vigia.iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        // Runs the event loop until the followed run's detail arrives; the checks below need it.
        QTRY_VERIFY(vigia.detalle().has_value());
        QVERIFY(!cambios.isEmpty());
        QVERIFY(!menu.fuente().local);
        QCOMPARE(menu.textoEtiqueta(), std::optional<QString>(QStringLiteral("Entrenando 25%")));
        // The event's step 1 of 4 gives 25.0%, and the run's name replaces "Tickets".
        QCOMPARE(menu.textos().mid(0, 3), (QStringList{"nube-a", "Entrenando 25.0%", "en la nube"}));
        vigia.cerrarSesion();
    }

    // With nothing stored the menu offers the default folder alone.
    void listaVacia()
    {
        QTemporaryDir d;
        Entreno e{Proyecto(carpeta(d.path()))};
        SelectorProyecto s(&e, [] { return std::optional<QString>(); });
        QCOMPARE(s.carpetas(), QStringList{carpetaModeloPorDefecto()});
        QCOMPARE(s.items().size(), 1);
        // The default folder is offered but not checked, because e watches the temporary folder.
        QVERIFY(!s.items().first().marcado);
        QCOMPARE(s.toolTip(), QStringLiteral("Proyecto"));
    }

    void items()
    {
        QTemporaryDir d;
        const QString tavro = d.filePath(QStringLiteral("model"));
        // This folder has no consola.json: tavro/entrenar.py alone is what gets it the name
        // "Tavro".
        escribir(tavro + QStringLiteral("/tavro/entrenar.py"), "");
        const QString tickets = d.filePath(QStringLiteral("tickets"));
        escribir(tickets + QStringLiteral("/consola.json"), R"({"nombre": "Clasificador"})");
        // Never created on disk. A stored folder that is gone stays in the list under its folder
        // name.
        const QString perdida = d.filePath(QStringLiteral("ya-no-esta"));
        Preferencias::compartidas().poner(QStringLiteral("proyectos"), QStringList{tavro, tickets, perdida});
        Entreno e{Proyecto(carpeta(tickets))};
        SelectorProyecto s(&e, [] { return std::optional<QString>(); });
        // The names are read on a worker: the folders stand in for them until they come.
        QCOMPARE(s.items().at(1).titulo, QStringLiteral("tickets — tickets"));
        QTRY_COMPARE(s.items(), (QList<SelectorProyecto::Item>{{QStringLiteral("Tavro — model"), tavro, false},
                                                           {QStringLiteral("Clasificador — tickets"), tickets, true},
                                                           {QStringLiteral("ya-no-esta — ya-no-esta"), perdida, false}}));
        QStringList textos;
        QList<bool> marcas;
        // Separators count as empty texts and unchecked marks, so both lists have five entries and
        // index 1 is the watched folder.
        for (QAction* a : s.menu()->actions()) {
            textos << (a->isSeparator() ? QString() : a->text());
            marcas << a->isChecked();
        }
        QCOMPARE(textos, (QStringList{"Tavro — model", "Clasificador — tickets", "ya-no-esta — ya-no-esta", "", "Agregar proyecto…"}));
        QCOMPARE(marcas, (QList<bool>{false, true, false, false, false}));
        // The label: the watched project's name.
        QCOMPARE(s.accessibleName(), QStringLiteral("Clasificador"));
        // The widget is in no layout, so it is given its preferred size before the capture.
        s.resize(s.sizeHint());
        capturarAmbos(&s, QStringLiteral("selector-proyecto"));
        s.menu()->adjustSize();
        capturarAmbos(s.menu(), QStringLiteral("selector-proyecto-menu"));
    }

    // Picking the checked folder does nothing; another one becomes "proyectoActual".
    void elegir()
    {
        QTemporaryDir d;
        const QString a = d.filePath(QStringLiteral("a"));
        const QString b = d.filePath(QStringLiteral("b"));
        QDir().mkpath(a);
        QDir().mkpath(b);
        Preferencias::compartidas().poner(QStringLiteral("proyectos"), QStringList{a, b});
        Entreno e{Proyecto(carpeta(a))};
        SelectorProyecto s(&e, [] { return std::optional<QString>(); });
        // Attached after the list is stored, so that write is not counted.
        QSignalSpy cambios(&Preferencias::compartidas(), &Preferencias::cambio);
        // a is the folder e watches, hence the checked one: nothing is written and no signal is
        // sent.
        s.elegir(a);
        QVERIFY(cambios.isEmpty());
        QVERIFY(!Preferencias::compartidas().contiene(kActual));
        // The actions follow the stored order, so index 1 is b. This pick goes through the menu,
        // not through elegir directly.
        s.menu()->actions().at(1)->trigger();
        QCOMPARE(Preferencias::compartidas().texto(kActual), b);
        QCOMPARE(cambios.size(), 1);
    }

    void agregar_data()
    {
        QTest::addColumn<QString>("elegida"); // "": cancelled
        QTest::addColumn<QStringList>("lista");
        QTest::addColumn<QString>("actual");
        QTest::newRow("nueva") << "c" << QStringList{"a", "b", "c"} << "c";
        // A folder already listed is not added twice, yet it becomes the current one.
        QTest::newRow("ya listada") << "b" << QStringList{"a", "b"} << "b";
        // Cancelling leaves the list as it was and stores no current project.
        QTest::newRow("cancelada") << "" << QStringList{"a", "b"} << "";
    }

    void agregar()
    {
        QFETCH(QString, elegida);
        QFETCH(QStringList, lista);
        QFETCH(QString, actual);
        QTemporaryDir d;
        // Keeps an empty name empty. filePath would return a real path for it, and the "cancelada"
        // row could not compare with an unset preference.
        const auto ruta = [&](const QString& n) { return n.isEmpty() ? n : d.filePath(n); };
        Preferencias::compartidas().poner(QStringLiteral("proyectos"), QStringList{ruta("a"), ruta("b")});
        Entreno e{Proyecto(carpeta(ruta("a")))};
        int preguntas = 0;
        // Takes the place of the folder question: no value means the user cancelled.
        SelectorProyecto s(&e, [&]() -> std::optional<QString> {
            ++preguntas;
            return elegida.isEmpty() ? std::nullopt : std::optional(ruta(elegida));
        });
        // The add entry is the last one in the menu, after the separator.
        s.menu()->actions().last()->trigger();
        QCOMPARE(preguntas, 1);
        QStringList esperada;
        for (const QString& n : lista)
            esperada << ruta(n);
        QCOMPARE(Preferencias::compartidas().lista(QStringLiteral("proyectos")), esperada);
        // Read without waiting: the selector's list has to match the store as soon as the action
        // returns.
        QCOMPARE(s.carpetas(), esperada);
        QCOMPARE(Preferencias::compartidas().texto(kActual), ruta(actual));
    }

    void mensajeDelSelector()
    {
        QCOMPARE(mensajeCarpetaProyecto(), QStringLiteral("Elige la carpeta del proyecto (con consola.json, o la carpeta model/ de Tavro)."));
    }
};

QTEST_MAIN(PruebaMenuEntreno)
#include "PruebaMenuEntreno.moc"
