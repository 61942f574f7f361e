#include "service/Llavero.h"
#include "support/Esperar.h"

#include <QDBusConnection>
#include <QtTest>

// The desktop's secret store for real: run inside its own session bus with an unlocked keyring
// (see this folder's CMakeLists.txt). Without a bus there is nothing to test.
class PruebaLlaveroSistema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
    }

    void guardaLeeYBorra()
    {
        LlaveroSistema llavero;
        esperar(llavero.borrar(QStringLiteral("prueba")));
        QVERIFY(!esperar(llavero.leer(QStringLiteral("prueba"))));
        esperar(llavero.guardar(QStringLiteral("uno"), QStringLiteral("prueba")));
        esperar(llavero.guardar(QStringLiteral("dos ñ"), QStringLiteral("prueba")));
        QCOMPARE(esperar(llavero.leer(QStringLiteral("prueba"))), std::optional<QString>(QStringLiteral("dos ñ")));
        // Another account is another item.
        QVERIFY(!esperar(llavero.leer(QStringLiteral("otra"))));
        esperar(llavero.borrar(QStringLiteral("prueba")));
        QVERIFY(!esperar(llavero.leer(QStringLiteral("prueba"))));
    }

    void nadaEnClaroEnDisco()
    {
        LlaveroSistema llavero;
        esperar(llavero.guardar(QStringLiteral("secreto-que-no-se-ve"), QStringLiteral("llave")));
        // QtKeychain's plain-text fallback would write an ini file under the config folder.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDirIterator it(config, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("secreto-que-no-se-ve"), qPrintable(f.fileName()));
        }
        esperar(llavero.borrar(QStringLiteral("llave")));
    }
};

QTEST_MAIN(PruebaLlaveroSistema)
#include "PruebaLlaveroSistema.moc"
