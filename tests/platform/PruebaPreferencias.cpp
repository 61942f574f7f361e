#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

    // A settings file that cannot be read, or read only in part, is never written over, and it is
    // said once however many changes follow.
    void archivoIlegibleNoSeEscribe_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("seccion sin cerrar") << QByteArray("[General\nproyectos=/a\n");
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
        QVERIFY(p.booleano(QStringLiteral("masContraste")));
        if (!bytes.isEmpty()) {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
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
    }
    void escribeLoQueQSettingsEscribe()
    {
        QFETCH(QVariant, valor);
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("nuestro")));
        auto& p = Preferencias::suite(QStringLiteral("com.tavro.console.formato.") + QString::fromLatin1(QTest::currentDataTag()));
        p.borrarTodo();
        const QString rara = QStringLiteral("grupo/clave con espacio ñ/€");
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
