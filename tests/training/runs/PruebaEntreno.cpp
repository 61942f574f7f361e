#include "training/runs/Entreno.h"
#include "training/runs/MenuEntreno.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

void escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

QUrl carpeta(const QTemporaryDir& d)
{
    return QUrl::fromLocalFile(d.path() + u'/');
}

} // namespace

class PruebaEntreno : public QObject {
    Q_OBJECT
private slots:
    void colaLog_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("lineas");
        QTest::newRow("lineas vacias fuera") << QByteArray("a\n\nb\n") << 200 << QStringList{"a", "b"};
        QTest::newRow("barra redibujada") << QByteArray("10%\r20%\r30%\nfin\n") << 200 << QStringList{"30%", "fin"};
        QTest::newRow("cr al final") << QByteArray("abc\r\n\r\r\n") << 200 << QStringList{"abc"};
        QTest::newRow("solo las ultimas n") << QByteArray("1\n2\n3\n4") << 2 << QStringList{"3", "4"};
        QTest::newRow("no es utf8") << QByteArray("a\xff\xfe\n") << 200 << QStringList{};
        QTest::newRow("vacio") << QByteArray() << 200 << QStringList{};
    }

    void colaLog()
    {
        QFETCH(QByteArray, texto);
        QFETCH(int, n);
        QFETCH(QStringList, lineas);
        QTemporaryDir d;
        const QString ruta = d.filePath(QStringLiteral("log"));
        escribir(ruta, texto);
        QCOMPARE(Entreno::leerColaLog(ruta, n), lineas);
        QCOMPARE(Entreno::leerColaLog(d.filePath(QStringLiteral("no-existe")), n), QStringList{});
    }

    void colaDeUnLogGrande()
    {
        QTemporaryDir d;
        QByteArray grande;
        for (int i = 0; i < 20000; ++i)
            grande += "línea " + QByteArray::number(i) + '\n';
        escribir(d.filePath(QStringLiteral("log")), grande);
        const QStringList l = Entreno::leerColaLog(d.filePath(QStringLiteral("log")), 200);
        // The last 200 pieces include the empty one after the final line feed.
        QCOMPARE(l.size(), 199);
        QCOMPARE(l.last(), QStringLiteral("línea 19999"));
    }

    void sondeo()
    {
        QTemporaryDir d;
        Entreno e{Proyecto(carpeta(d))};
        e.refrescar();
        QVERIFY(!e.progreso());
        QVERIFY(!e.vivo());
        QVERIFY(!e.detenido());

        const QString progreso = e.proyecto().resolverRuta(e.proyecto().progreso).toLocalFile();
        const QString pid = QString::number(QCoreApplication::applicationPid());
        escribir(progreso, QStringLiteral(R"({"fase":"entrenando","detalle":"paso 5","paso":5,"total":10,"pid":%1})")
                               .arg(pid)
                               .toUtf8());
        e.refrescar();
        QVERIFY(e.progreso());
        QVERIFY(e.vivo());
        QVERIFY(!e.detenido());

        // The process is gone: a stopped run.
        escribir(progreso, R"({"fase":"entrenando","detalle":"paso 5","paso":5,"total":10,"pid":999999})");
        e.refrescar();
        QVERIFY(!e.vivo());
        QVERIFY(e.detenido());

        // Unreadable progress clears the record.
        escribir(progreso, "no es json");
        e.refrescar();
        QVERIFY(!e.progreso());
    }

    void fraccion_data()
    {
        QTest::addColumn<qint64>("paso");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("esperada");
        QTest::newRow("mitad") << qint64(5) << qint64(10) << 0.5;
        QTest::newRow("total cero") << qint64(5) << qint64(0) << 0.0;
        QTest::newRow("pasado de largo") << qint64(12) << qint64(10) << 1.0;
    }

    void fraccion()
    {
        QFETCH(qint64, paso);
        QFETCH(qint64, total);
        QFETCH(double, esperada);
        QCOMPARE(MenuEntreno::fraccion(paso, total), esperada);
    }

    void menuDeLaBandeja()
    {
        QTemporaryDir d;
        Entreno e{Proyecto(carpeta(d))};
        QAction actualizaciones(QStringLiteral("Buscar actualizaciones…"));
        int abiertas = 0;
        MenuEntreno menu(&e, &actualizaciones, [&] { ++abiertas; });
        QVERIFY(!menu.textoEtiqueta());
        QStringList textos;
        for (QAction* a : menu.menu()->actions())
            textos << a->text();
        QVERIFY(textos.contains(QStringLiteral("Esperando entrenamiento")));
        QVERIFY(textos.contains(QStringLiteral("Abrir Tavro Console")));
        QVERIFY(textos.contains(QStringLiteral("Salir")));
        QVERIFY(textos.contains(QStringLiteral("Buscar actualizaciones…")));

        Progreso p = *Progreso::initDesdeDatos(R"({"fase":"listo","detalle":"","paso":10,"total":10})");
        e.ponerProgreso(p);
        QVERIFY(!menu.textoEtiqueta()); // not live: the mark, not text
        QCOMPARE(menu.lineaEstado(), std::optional(Fase::nombrar(QStringLiteral("listo"))));
        e.ponerVivo(true);
        QVERIFY(menu.textoEtiqueta()->endsWith(u'%'));
        for (QAction* a : menu.menu()->actions())
            if (a->text() == u"Abrir Tavro Console")
                a->trigger();
        QCOMPARE(abiertas, 1);
    }
};

QTEST_MAIN(PruebaEntreno)
#include "PruebaEntreno.moc"
