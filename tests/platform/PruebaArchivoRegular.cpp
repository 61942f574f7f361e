#include "platform/ArchivoRegular.h"
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The one whole-file writer every file of the console goes through: on a disk that takes none,
// part, or all but the last byte of the new file, the old file stays byte for byte, nothing is
// left beside it, and the failure is said; with room it is replaced whole.
class PruebaArchivoRegular : public QObject {
    Q_OBJECT
private slots:
    void discoLleno_data()
    {
        QTest::addColumn<qint64>("cabe");
        QTest::newRow("nada") << qint64(0);
        QTest::newRow("una parte") << qint64(4096);
        QTest::newRow("todo menos un byte") << qint64(20000 - 1);
    }
    void discoLleno()
    {
        QFETCH(qint64, cabe);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("ajustes.conf"));
        const QByteArray viejo(582, 'v');
        QVERIFY(escribirArchivoEntero(ruta, viejo));
        const QByteArray nuevo(20000, 'n');
        QString falla;
        {
            const DiscoLleno disco{rlim_t(cabe)};
            QVERIFY(!escribirArchivoEntero(ruta, nuevo, &falla));
        }
        QVERIFY(!falla.isEmpty());
        QCOMPARE(leerArchivoRegular(ruta, 1 << 20), std::optional<QByteArray>(viejo));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ajustes.conf")});
        QVERIFY(escribirArchivoEntero(ruta, nuevo));
        QCOMPARE(leerArchivoRegular(ruta, 1 << 20), std::optional<QByteArray>(nuevo));
    }
};

QTEST_GUILESS_MAIN(PruebaArchivoRegular)
#include "PruebaArchivoRegular.moc"
