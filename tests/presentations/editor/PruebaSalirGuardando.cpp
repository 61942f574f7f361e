/*
 * Lets a separate process edit a presentation and quit, then reads the fake studio to see whether
 * the edit arrived. The service lives in this process, so its event loop must keep turning while
 * the child runs, and the title is compared after a normal exit with code 0. Both rows start from
 * the title "Antes", so finding it at the end means nothing was saved.
 */
#include "service/API.h"
#include "support/EstudioFalso.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class PruebaSalirGuardando : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }

    void salir_data()
    {
        QTest::addColumn<bool>("conEspera");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("la salida espera al guardado") << true << QStringLiteral("Guardado al salir");
        // Without the wait the process ends before its save: the edit is lost.
        QTest::newRow("sin espera se pierde") << false << QStringLiteral("Antes");
    }
    void salir()
    {
        QFETCH(bool, conEspera);
        QFETCH(QString, titulo);
        servicio_->limpiar();
        estudio_->limpiar();
        EstudioFalso::Item item;
        item.tipo = QStringLiteral("presentacion");
        item.contenido = QJsonDocument::fromJson(R"({"titulo": "Antes", "diapositivas": [{"tipo": "unirse"}, {"tipo": "portada"}]})").object();
        const qint64 id = estudio_->agregar(item);
        // The folder is new for each row and goes with it, so the child cannot find files left by
        // the row before.
        QTemporaryDir carpeta;
        QProcess proceso;
        QStringList argumentos{QString::number(id), carpeta.path()};
        // The third argument is added just in the row without the wait.
        if (!conEspera)
            argumentos << QStringLiteral("sin-espera");
        proceso.start(QStringLiteral(EDITA_Y_SALE), argumentos);
        QVERIFY(proceso.waitForStarted());
        // The fake service answers from this thread's event loop while the other process runs.
        QTRY_VERIFY_WITH_TIMEOUT(proceso.state() == QProcess::NotRunning, 30000);
        QCOMPARE(proceso.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proceso.exitCode(), 0);
        QCOMPARE(estudio_->item(id)->contenido.value(QStringLiteral("titulo")).toString(), titulo);
    }
};

QTEST_MAIN(PruebaSalirGuardando)
#include "PruebaSalirGuardando.moc"
