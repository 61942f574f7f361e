#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "support/DiscoLleno.h"
#include "support/Fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <memory>
#include <vector>

// Another console that holds the settings file's lock and is stopped there; killed if still alive.
struct ConsolaQueRetiene {
    QProcess proceso;
    explicit ConsolaQueRetiene(const QString& ruta)
    {
        proceso.start(QStringLiteral(ESCRIBE_AJUSTES), {ruta, QStringLiteral("--retener")});
    }
    ~ConsolaQueRetiene()
    {
        if (proceso.state() != QProcess::NotRunning) {
            ::kill(pid_t(proceso.processId()), SIGKILL);
            proceso.waitForFinished(30000);
        }
    }
    bool retiene() { return proceso.waitForReadyRead(30000) && proceso.readLine().trimmed() == "retenido"; }
    pid_t pid() const { return pid_t(proceso.processId()); }
};

class PruebaPreferencias : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferencias::compartidas().borrarTodo(); }

    void avisaSoloCuandoCambia()
    {
        auto& p = Preferencias::compartidas();
        QSignalSpy espia(&p, &Preferencias::cambio);
        p.poner(QStringLiteral("masContraste"), true);
        p.poner(QStringLiteral("masContraste"), true);
        QCOMPARE(espia.count(), 1);
        QCOMPARE(espia.first().first().toString(), QStringLiteral("masContraste"));
        QVERIFY(p.booleano(QStringLiteral("masContraste")));
        p.quitar(QStringLiteral("masContraste"));
        QCOMPARE(espia.count(), 2);
        QVERIFY(!p.booleano(QStringLiteral("masContraste")));
        QVERIFY(p.booleano(QStringLiteral("ausente"), true));
    }

    // A settings folder that cannot be made (its parent is a file): the values hold for the run
    // and the failure is said once, naming where, however many writes follow.
    void carpetaQueNoSePuedeHacer()
    {
        QTemporaryDir dir;
        QFile archivo(dir.filePath(QStringLiteral("archivo")));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();
        const QString config = dir.filePath(QStringLiteral("archivo/config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.bloqueada"));
        QSignalSpy dicho(&p, &Preferencias::noSeGuardaron);
        p.poner(QStringLiteral("pestanaDelante"), 2);
        p.poner(QStringLiteral("proyectos"), QStringList{QStringLiteral("/a")});
        p.quitar(QStringLiteral("pestanaDelante"));
        QCOMPARE(dicho.count(), 1);
        const QString texto = QStringLiteral("No se pueden escribir tus ajustes en %1: se perderán al cerrar la consola.")
                                  .arg(config + QStringLiteral("/com.tavro.console.bloqueada"));
        QCOMPARE(dicho.first().first().toString(), texto);
        QCOMPARE(p.fallo(), std::optional(texto));
        QCOMPARE(p.lista(QStringLiteral("proyectos")), QStringList{QStringLiteral("/a")});
        // The app's own settings, written where they can be, say nothing.
        QVERIFY(!Preferencias::compartidas().fallo());
    }

    // A disk that refuses the settings file (no room at all, or room for only part of it): the
    // file keeps every byte it had, the sentence says so once, the values hold for the run, and
    // the next change that finds room writes them all.
    void discoLlenoGuardaElArchivoEntero_data()
    {
        QTest::addColumn<int>("limite");
        QTest::newRow("sin sitio") << 0;
        QTest::newRow("cabe la mitad") << 200;
    }
    void discoLlenoGuardaElArchivoEntero()
    {
        QFETCH(int, limite);
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.llena.") + QTest::currentDataTag());
        const QStringList proyectos{QStringLiteral("/home/ana/Proyectos/Ventas"), QStringLiteral("/home/ana/Proyectos/Gatos"),
                                    QStringLiteral("/home/ana/Proyectos/Reseñas, 2025")};
        QJsonArray pestanas;
        for (int i = 0; i < 4; ++i)
            pestanas.append(QJsonObject{{QStringLiteral("lugar"), QStringLiteral("video")}, {QStringLiteral("titulo"), QStringLiteral("Vacaciones %1").arg(i)}});
        const QByteArray guardadas = QJsonDocument(pestanas).toJson(QJsonDocument::Compact);
        p.poner(QStringLiteral("proyectos"), proyectos);
        p.poner(QStringLiteral("pestanasGuardadas"), guardadas);
        p.poner(QStringLiteral("masContraste"), false);
        QVERIFY(!p.fallo());
        QFile archivo(p.archivo());
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray antes = archivo.readAll();
        archivo.close();
        QVERIFY(antes.size() > 300);

        QSignalSpy dicho(&p, &Preferencias::noSeGuardaron);
        {
            const DiscoLleno disco{rlim_t(limite)};
            p.poner(QStringLiteral("masContraste"), true);
            p.poner(QStringLiteral("aspecto"), QStringLiteral("oscuro"));
        }
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        QCOMPARE(archivo.readAll(), antes);
        archivo.close();
        QCOMPARE(dicho.count(), 1);
        const QString carpeta = QFileInfo(p.archivo()).absolutePath();
        QCOMPARE(dicho.first().first().toString(),
                 QStringLiteral("No se pudieron guardar tus ajustes en %1: el disco no aceptó el archivo; quizá está lleno. "
                                "Valen hasta que cierres la consola; lo intento de nuevo con el próximo cambio.")
                     .arg(carpeta));
        QVERIFY(p.booleano(QStringLiteral("masContraste")));

        // Room again: the next change writes the refused ones too, and the failure is over.
        p.poner(QStringLiteral("pestanaDelante"), 2);
        QVERIFY(!p.fallo());
        QSettings leido(p.archivo(), QSettings::IniFormat);
        QCOMPARE(leido.value(QStringLiteral("masContraste")).toString(), QStringLiteral("true"));
        QCOMPARE(leido.value(QStringLiteral("aspecto")).toString(), QStringLiteral("oscuro"));
        QCOMPARE(leido.value(QStringLiteral("pestanaDelante")).toInt(), 2);
        QCOMPARE(leido.value(QStringLiteral("proyectos")).toStringList(), proyectos);
        QCOMPARE(leido.value(QStringLiteral("pestanasGuardadas")).toByteArray(), guardadas);

        // A later failure is said again.
        {
            const DiscoLleno disco{rlim_t(limite)};
            p.poner(QStringLiteral("masContraste"), false);
        }
        QCOMPARE(dicho.count(), 2);
    }

    // Another console (or an earlier version, through QSettings) changes the file between two
    // changes made here: what it added, removed or put in an array stays; the key changed here wins.
    void otraConsolaEscribeEntreMedias()
    {
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.dos"));
        p.poner(QStringLiteral("quitadaFuera"), 1);
        p.poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        {
            QSettings otra(p.archivo(), QSettings::IniFormat);
            otra.remove(QStringLiteral("quitadaFuera"));
            otra.setValue(QStringLiteral("puestaFuera"), QStringLiteral("sí"));
            otra.setValue(QStringLiteral("aspecto"), QStringLiteral("oscuro"));
            otra.beginWriteArray(QStringLiteral("recientes"));
            for (int i = 0; i < 2; ++i) {
                otra.setArrayIndex(i);
                otra.setValue(QStringLiteral("ruta"), QStringLiteral("/r%1").arg(i));
            }
            otra.endArray();
        }
        // What the other console wrote is what this one reads once it looks again.
        p.alDia();
        QCOMPARE(p.texto(QStringLiteral("puestaFuera")), QStringLiteral("sí"));
        QVERIFY(!p.contiene(QStringLiteral("quitadaFuera")));
        p.poner(QStringLiteral("masContraste"), true);
        QSettings leido(p.archivo(), QSettings::IniFormat);
        QVERIFY(!leido.contains(QStringLiteral("quitadaFuera")));
        QCOMPARE(leido.value(QStringLiteral("puestaFuera")).toString(), QStringLiteral("sí"));
        QCOMPARE(leido.value(QStringLiteral("aspecto")).toString(), QStringLiteral("oscuro"));
        QCOMPARE(leido.value(QStringLiteral("masContraste")).toString(), QStringLiteral("true"));
        QCOMPARE(leido.beginReadArray(QStringLiteral("recientes")), 2);
        leido.setArrayIndex(1);
        QCOMPARE(leido.value(QStringLiteral("ruta")).toString(), QStringLiteral("/r1"));
        leido.endArray();
    }

    // Another console writes a file of the same length within the same instant as the one read
    // here before: what it wrote is still what this one reads, however many times it happens,
    // also when this console's disk is full.
    void otraConsolaEscribeIgualDeLargoAlMismoTiempo_data()
    {
        QTest::addColumn<bool>("lleno");
        QTest::newRow("disco con sitio") << false;
        QTest::newRow("disco lleno") << true;
    }

    void otraConsolaEscribeIgualDeLargoAlMismoTiempo()
    {
        QFETCH(bool, lleno);
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.mismo.") + QTest::currentDataTag());
        p.poner(QStringLiteral("aspecto"), QStringLiteral("claro0"));
        const QDateTime instante = QFileInfo(p.archivo()).lastModified();
        for (int i = 1; i < 4; ++i) {
            const QString escrito = QStringLiteral("claro%1").arg(i);
            {
                QFile f(p.archivo());
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("[General]\naspecto=" + escrito.toUtf8() + "\n");
                f.close();
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(instante, QFileDevice::FileModificationTime));
            }
            {
                std::optional<DiscoLleno> disco;
                if (lleno)
                    disco.emplace(8);
                p.alDia();
            }
            QCOMPARE(p.texto(QStringLiteral("aspecto")), escrito);
        }
    }

    // A settings file that cannot be read is never written over, and it is said once however many
    // changes follow, as one that could not be read.
    void archivoIlegibleNoSeEscribe_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("carpeta") << QByteArray();
    }
    void archivoIlegibleNoSeEscribe()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        const QString nombre = QStringLiteral("com.tavro.console.ilegible.") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString ruta = dir.filePath(nombre + u'/' + nombre + QStringLiteral(".conf"));
        QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
        if (bytes.isEmpty()) {
            QVERIFY(QDir().mkpath(ruta));
        } else {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        auto& p = Preferencias::suite(nombre);
        QCOMPARE(p.archivo(), ruta);
        QSignalSpy dicho(&p, &Preferencias::noSeGuardaron);
        p.poner(QStringLiteral("masContraste"), true);
        p.poner(QStringLiteral("aspecto"), QStringLiteral("oscuro"));
        QCOMPARE(dicho.count(), 1);
        QVERIFY(p.fallo());
        QVERIFY2(p.fallo()->startsWith(QStringLiteral("No se pudieron leer tus ajustes en ")), qPrintable(*p.fallo()));
        QVERIFY(p.booleano(QStringLiteral("masContraste")));
        if (!bytes.isEmpty()) {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
    }

    // A file written by an earlier version (QSettings), one cut by a full disk and hand-damaged
    // ones: every key QSettings reads of it is read here, and the next change writes the file
    // QSettings writes after the same change. A damaged one stays whole beside it, said once.
    void archivoDeAntesODanado_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("danado");
        // Saved by hand in an editor that ends lines in CR LF or starts with a byte-order mark.
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<bool>("bom");
        QTest::newRow("escrito por QSettings") << "ajustes/anterior.conf" << false << false << false;
        QTest::newRow("cortado a media linea") << "ajustes/cortado-a-media-linea.conf" << true << false << false;
        QTest::newRow("cortado en una seccion") << "ajustes/cortado-en-seccion.conf" << true << false << false;
        QTest::newRow("seccion sin cerrar a mano") << "ajustes/seccion-sin-cerrar.conf" << true << false << false;
        QTest::newRow("con CR LF") << "ajustes/anterior.conf" << false << true << false;
        // QSettings takes the mark for a damaged first line: every key is read all the same.
        QTest::newRow("con BOM") << "ajustes/anterior.conf" << true << false << true;
        QTest::newRow("con BOM y CR LF") << "ajustes/anterior.conf" << true << true << true;
        QTest::newRow("cortado, con CR LF") << "ajustes/cortado-a-media-linea.conf" << true << true << false;
    }
    void archivoDeAntesODanado()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, danado);
        QFETCH(bool, crlf);
        QFETCH(bool, bom);
        QByteArray bytes = leerFixture(fixture);
        if (crlf)
            bytes.replace("\n", "\r\n");
        if (bom)
            bytes.prepend("\xef\xbb\xbf");
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("ajustes/Tavro Console.conf"));
        const QString deQt = dir.filePath(QStringLiteral("qt.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
        for (const QString& r : {ruta, deQt}) {
            QFile f(r);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QVariantMap esperado;
        {
            QSettings qt(deQt, QSettings::IniFormat);
            for (const QString& c : qt.allKeys())
                esperado.insert(c, qt.value(c));
            QCOMPARE(qt.status() == QSettings::FormatError, danado);
            QVERIFY(esperado.size() >= 4);
            qt.setValue(QStringLiteral("aspecto"), QStringLiteral("claro 🌞"));
            qt.setValue(QStringLiteral("pestanaDelante"), 3);
        }
        Preferencias p(ruta);
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QCOMPARE(p.valor(it.key()), it.value());
        QSignalSpy noGuardado(&p, &Preferencias::noSeGuardaron);
        QSignalSpy apartado(&p, &Preferencias::archivoApartado);
        p.poner(QStringLiteral("aspecto"), QStringLiteral("claro 🌞"));
        p.poner(QStringLiteral("pestanaDelante"), 3);
        QCOMPARE(noGuardado.count(), 0);
        QVERIFY(!p.fallo());

        QFile nuestro(ruta), suyo(deQt);
        QVERIFY(nuestro.open(QIODevice::ReadOnly));
        QVERIFY(suyo.open(QIODevice::ReadOnly));
        QCOMPARE(nuestro.readAll(), suyo.readAll());
        const QString aparte = ruta + QStringLiteral(".dañado");
        QCOMPARE(QFileInfo::exists(aparte), danado);
        QCOMPARE(apartado.count(), danado ? 1 : 0);
        if (danado) {
            QFile f(aparte);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
            QCOMPARE(apartado.first().first().toString(),
                     QStringLiteral("Tus ajustes estaban dañados: guardé lo que se pudo leer de ellos y dejé el archivo "
                                    "anterior, entero, en %1.")
                         .arg(aparte));
            QCOMPARE(p.apartado(), std::optional(apartado.first().first().toString()));
        }
        // The next start reads it all, and has nothing more to say.
        Preferencias despues(ruta);
        QSignalSpy apartadoDespues(&despues, &Preferencias::archivoApartado);
        esperado.insert(QStringLiteral("aspecto"), QStringLiteral("claro 🌞"));
        esperado.insert(QStringLiteral("pestanaDelante"), QStringLiteral("3"));
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QCOMPARE(despues.valor(it.key()), it.value());
        despues.poner(QStringLiteral("masContraste"), false);
        QVERIFY(!despues.fallo());
        QCOMPARE(apartadoDespues.count(), 0);
    }

    // Two consoles on one settings file: a change made here is measured against the file as it is
    // now, not against this console's last reading of it.
    void dosConsolasEnUnArchivo()
    {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Tavro Console.conf"));
        Preferencias a(ruta);
        Preferencias b(ruta);
        a.poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        b.alDia();
        QCOMPARE(b.texto(QStringLiteral("aspecto")), QStringLiteral("claro"));
        // B changes a key A holds with the value A is about to put back; B adds one A removes.
        b.poner(QStringLiteral("aspecto"), QStringLiteral("oscuro"));
        b.poner(QStringLiteral("proyectoActual"), QStringLiteral("/home/ana/Gatos 🐱"));
        a.poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        a.quitar(QStringLiteral("proyectoActual"));
        Preferencias relanzada(ruta);
        QCOMPARE(relanzada.texto(QStringLiteral("aspecto")), QStringLiteral("claro"));
        QVERIFY(!relanzada.contiene(QStringLiteral("proyectoActual")));
        b.alDia();
        QCOMPARE(b.texto(QStringLiteral("aspecto")), QStringLiteral("claro"));
        QVERIFY(!b.contiene(QStringLiteral("proyectoActual")));
    }

    // Consoles that write at the same moment (three processes, each changing its own keys one
    // write at a time): every key each one put is in the file at the end, as with QSettings.
    void consolasQueEscribenALaVez()
    {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Tavro Console.conf"));
        constexpr int veces = 40;
        std::vector<std::unique_ptr<QProcess>> otras;
        for (const QString& prefijo : {QStringLiteral("a🐱/"), QStringLiteral("b猫/"), QStringLiteral("c/")}) {
            auto& p = otras.emplace_back(std::make_unique<QProcess>());
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QStringLiteral(ESCRIBE_AJUSTES), {ruta, prefijo, QString::number(veces)});
        }
        QStringList esperadas;
        for (const QString& prefijo : {QStringLiteral("a🐱/"), QStringLiteral("b猫/"), QStringLiteral("c/")})
            for (int n = 0; n < veces; ++n)
                esperadas.append(prefijo + QString::number(n));
        for (auto& p : otras) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        Preferencias leidas(ruta);
        QStringList faltan;
        for (const QString& c : std::as_const(esperadas))
            if (!leidas.contiene(c))
                faltan.append(c);
        QCOMPARE(faltan, QStringList());
        QCOMPARE(leidas.texto(QStringLiteral("b猫/7")), QStringLiteral("valor 7 🐱"));
    }

    // Another console stops (or hangs) while it holds the file's lock. A change here does not wait
    // for it: it holds in this console at once, the user is told once that it is not written yet,
    // and it is written when that console goes on, or is killed, and the lock is free.
    void consolaParadaConElArchivo_data()
    {
        QTest::addColumn<int>("suelta");
        QTest::newRow("sigue") << int(SIGCONT);
        QTest::newRow("muere") << int(SIGKILL);
    }
    void consolaParadaConElArchivo()
    {
        QFETCH(int, suelta);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Tavro Console.conf"));
        Preferencias aqui(ruta);
        aqui.poner(QStringLiteral("antes"), QStringLiteral("ya estaba"));
        ConsolaQueRetiene otra(ruta);
        QVERIFY(otra.retiene());
        const pid_t pid = otra.pid();

        QSignalSpy dichos(&aqui, &Preferencias::noSeGuardaron);
        aqui.poner(QStringLiteral("tema"), QStringLiteral("oscuro 🌙"));
        aqui.poner(QStringLiteral("pestañas"), QStringList{QStringLiteral("Gatos 🐱")});
        aqui.quitar(QStringLiteral("antes"));
        // Said once the other console has kept the file for a while, not for a brief overlap.
        QTRY_COMPARE_WITH_TIMEOUT(dichos.size(), 1, 20000);
        QCOMPARE(dichos.first().first().toString(), QStringLiteral("No pude guardar tus ajustes todavía: otra consola de este "
                                                                   "equipo tiene el archivo ocupado. Los guardo en cuanto lo suelte."));
        QCOMPARE(aqui.texto(QStringLiteral("tema")), QStringLiteral("oscuro 🌙"));
        QVERIFY(!aqui.contiene(QStringLiteral("antes")));
        QVERIFY(!Preferencias(ruta).contiene(QStringLiteral("tema")));
        QVERIFY(aqui.esperaTurno());

        QCOMPARE(::kill(pid, suelta), 0);
        QVERIFY(otra.proceso.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!aqui.esperaTurno(), 20000);
        QCOMPARE(dichos.size(), 1);
        const Preferencias leidas(ruta);
        QCOMPARE(leidas.texto(QStringLiteral("tema")), QStringLiteral("oscuro 🌙"));
        QCOMPARE(leidas.lista(QStringLiteral("pestañas")), QStringList{QStringLiteral("Gatos 🐱")});
        QVERIFY(!leidas.contiene(QStringLiteral("antes")));
        QVERIFY(!aqui.fallo());
    }

    // The stopped console is killed while the disk has no room for the file: the change is still
    // not written, and the user now hears why, not the earlier «Los guardo en cuanto lo suelte».
    void consolaParadaYDiscoLleno()
    {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Tavro Console.conf"));
        Preferencias aqui(ruta);
        aqui.poner(QStringLiteral("antes"), QStringLiteral("ya estaba"));
        ConsolaQueRetiene otra(ruta);
        QVERIFY(otra.retiene());
        const pid_t pid = otra.pid();
        QSignalSpy dichos(&aqui, &Preferencias::noSeGuardaron);
        aqui.poner(QStringLiteral("tema"), QString(600, QLatin1Char('x')));
        QTRY_COMPARE_WITH_TIMEOUT(dichos.size(), 1, 20000);
        {
            // Room for the lock file only.
            const DiscoLleno disco{rlim_t(300)};
            QCOMPARE(::kill(pid, SIGKILL), 0);
            QVERIFY(otra.proceso.waitForFinished(30000));
            QTRY_VERIFY_WITH_TIMEOUT(!aqui.esperaTurno(), 20000);
        }
        QVERIFY(!Preferencias(ruta).contiene(QStringLiteral("tema")));
        QCOMPARE(dichos.size(), 2);
        QVERIFY2(dichos.last().first().toString().contains(QStringLiteral("quizá está lleno")),
                 qPrintable(dichos.last().first().toString()));
    }

    // The file is the one QSettings writes for the same values, byte for byte: the settings of
    // earlier versions are read as they were, and these are read by them.
    void escribeLoQueQSettingsEscribe_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("verdad") << QVariant(true);
        QTest::newRow("entero") << QVariant(42);
        QTest::newRow("texto con comas y comillas") << QVariant(QStringLiteral(" «Año», \"uno\"; a=b \\ fin "));
        QTest::newRow("arroba y saltos") << QVariant(QStringLiteral("@dos\nlineas\t\x01" "1"));
        QTest::newRow("lista vacia") << QVariant(QStringList{});
        QTest::newRow("lista de uno") << QVariant(QStringList{QStringLiteral("/a b")});
        QTest::newRow("lista") << QVariant(QStringList{QStringLiteral("/a,b"), QString(), QStringLiteral("@x")});
        QTest::newRow("bytes") << QVariant(QByteArray("{\"t\":\"ñ\"}\x00\x7f\xff" "9", 15));
        QTest::newRow("mapa") << QVariant(QVariantMap{{QStringLiteral("k"), 3}});
        // Every kind of value the console keeps, with the characters users type.
        QTest::newRow("texto con emoji") << QVariant(QStringLiteral("/home/ana/Proyectos/Gatos 🐱"));
        QTest::newRow("texto con bandera") << QVariant(QStringLiteral("/home/ana/Vídeos/🇪🇸 Viaje 🏖"));
        QTest::newRow("texto cjk") << QVariant(QStringLiteral("/home/ana/プロジェクト/猫"));
        QTest::newRow("texto con acento combinado") << QVariant(QStringLiteral("Jose\u0301 y Zoe\u0308"));
        QTest::newRow("texto que empieza por emoji") << QVariant(QStringLiteral("🐱"));
        QTest::newRow("texto vacio") << QVariant(QString());
        QTest::newRow("lista con emoji, bandera, cjk y acento")
            << QVariant(QStringList{QStringLiteral("/p/Gatos 🐱"), QStringLiteral("🇪🇸, España"), QStringLiteral("猫"),
                                    QStringLiteral("Jose\u0301")});
        QTest::newRow("lista de uno con emoji") << QVariant(QStringList{QStringLiteral("ana 🐱")});
        QTest::newRow("falso") << QVariant(false);
        QTest::newRow("entero negativo") << QVariant(-7);
        QTest::newRow("entero largo") << QVariant(qint64(1) << 40);
        QTest::newRow("decimal") << QVariant(0.1);
        QTest::newRow("pestañas (bytes json con emoji)")
            << QVariant(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("titulo"), QStringLiteral("Gatos 🐱, «猫»")}}})
                            .toJson(QJsonDocument::Compact));
        QTest::newRow("fecha utc") << QVariant(QDateTime(QDate(2026, 12, 1), QTime(9, 30), QTimeZone::utc()));
        QTest::newRow("fecha local") << QVariant(QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59)));
        QTest::newRow("tamaño") << QVariant(QSize(1280, 800));
        QTest::newRow("rectangulo") << QVariant(QRect(-10, 20, 1280, 800));
        QTest::newRow("punto") << QVariant(QPoint(-3, 7));
        QTest::newRow("texto muy largo con emoji")
            << QVariant(QStringLiteral("Gatos 🐱 «猫», e\u0301; ").repeated(40000) + QStringLiteral("🇪🇸"));
    }
    void escribeLoQueQSettingsEscribe()
    {
        QFETCH(QVariant, valor);
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("nuestro")));
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.formato.") + QString::fromLatin1(QTest::currentDataTag()));
        p.borrarTodo();
        const QString rara = QStringLiteral("grupo/clave con espacio ñ/€ 🐱");
        p.poner(QStringLiteral("clave"), valor);
        p.poner(rara, valor);
        p.poner(QStringLiteral("General/x"), valor);
        {
            QSettings qt(dir.filePath(QStringLiteral("qt.conf")), QSettings::IniFormat);
            qt.setValue(QStringLiteral("clave"), valor);
            qt.setValue(rara, valor);
            qt.setValue(QStringLiteral("General/x"), valor);
        }
        QFile nuestro(p.archivo()), deQt(dir.filePath(QStringLiteral("qt.conf")));
        QVERIFY(nuestro.open(QIODevice::ReadOnly));
        QVERIFY(deQt.open(QIODevice::ReadOnly));
        QCOMPARE(nuestro.readAll(), deQt.readAll());
        // Read back by another console on the same file, it is the value QSettings reads of its
        // own file (a copy under a new name: QSettings keeps what it wrote in memory).
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("qt.conf")), dir.filePath(QStringLiteral("qt-leido.conf"))));
        const QSettings qt(dir.filePath(QStringLiteral("qt-leido.conf")), QSettings::IniFormat);
        Preferencias otra(p.archivo());
        for (const QString& c : {QStringLiteral("clave"), rara, QStringLiteral("General/x")})
            QCOMPARE(otra.valor(c), qt.value(c));
    }

    void aspectoElige_data()
    {
        QTest::addColumn<QString>("aspecto");
        QTest::addColumn<bool>("oscuro");
        // No desktop portal in tests: "auto" and unknown values follow a light desktop.
        QTest::newRow("claro") << "claro" << false;
        QTest::newRow("oscuro") << "oscuro" << true;
        QTest::newRow("auto") << "auto" << false;
        QTest::newRow("otro") << "violeta" << false;
    }
    void aspectoElige()
    {
        QFETCH(QString, aspecto);
        QFETCH(bool, oscuro);
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), aspecto);
        QCOMPARE(Apariencia::actual().oscuro(), oscuro);
    }

    void forzarGanaAlAspecto()
    {
        auto& a = Apariencia::actual();
        Preferencias::compartidas().poner(QStringLiteral("aspecto"), QStringLiteral("claro"));
        QSignalSpy espia(&a, &Apariencia::cambio);
        a.forzar(true);
        QVERIFY(a.oscuro());
        QCOMPARE(espia.count(), 1);
        a.forzar(std::nullopt);
        QVERIFY(!a.oscuro());
    }
};

QTEST_MAIN(PruebaPreferencias)
#include "PruebaPreferencias.moc"
