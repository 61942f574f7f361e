#include "support/MediosPrueba.h"
#include "video/speech/MotorWhisper.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The whisper adapter without a model that works: it hears nothing, tells no error to its caller
// and says, in Spanish, where a model goes.
class PruebaMotorWhisper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sinModeloUtil_data();
    void sinModeloUtil();
    void modeloDeLaCarpeta();
};

void PruebaMotorWhisper::init()
{
    qunsetenv("TAVRO_MODELO_VOZ");
    QDir(MotorWhisper::carpetaModelos()).removeRecursively();
}

void PruebaMotorWhisper::cleanup() { init(); }

void PruebaMotorWhisper::sinModeloUtil_data()
{
    QTest::addColumn<QString>("variable");   // TAVRO_MODELO_VOZ; "" unset
    QTest::addColumn<QByteArray>("enCarpeta"); // a model file in the "voz" folder; empty: none

    QTest::newRow("ningún modelo") << "" << QByteArray();
    QTest::newRow("la variable apunta a nada") << "/no/existe/ggml-base.bin" << QByteArray();
    QTest::newRow("modelo ilegible en la carpeta") << "" << QByteArray("esto no es un modelo ggml", 25);
    QTest::newRow("modelo vacío en la carpeta") << "" << QByteArray("");
}

void PruebaMotorWhisper::sinModeloUtil()
{
    QFETCH(QString, variable);
    QFETCH(QByteArray, enCarpeta);
    if (!variable.isEmpty())
        qputenv("TAVRO_MODELO_VOZ", variable.toUtf8());
    if (!enCarpeta.isNull()) {
        QVERIFY(QDir().mkpath(MotorWhisper::carpetaModelos()));
        QFile modelo(MotorWhisper::carpetaModelos() + QStringLiteral("/ggml-base.bin"));
        QVERIFY(modelo.open(QIODevice::WriteOnly));
        modelo.write(enCarpeta);
    }

    MotorWhisper motor;
    const auto reserva = motor.reservar();
    QCOMPARE(motor.localesInstalados(), QStringList());
    QCOMPARE(motor.buscarLocaleSoportado(QStringLiteral("es-US")), std::nullopt);
    const MotorVoz::Transcripcion t = motor.transcribir(medioPrueba(MedioPrueba::Variante::soloSonido), QStringLiteral("es-US"));
    QVERIFY(t.palabras.isEmpty());
    QCOMPARE(t.confianza, 0.0);

    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavro Console/voz");
    QCOMPARE(motor.aviso(), QStringLiteral("Para entender lo que se dice en el vídeo hace falta un modelo de voz: pon un "
                                           "archivo de modelo Whisper (ggml) en la carpeta %1.").arg(carpeta));
}

void PruebaMotorWhisper::modeloDeLaCarpeta()
{
    QCOMPARE(MotorWhisper::buscarModelo(), std::nullopt);
    QVERIFY(QDir().mkpath(MotorWhisper::carpetaModelos()));
    for (const char* nombre : {"ggml-small.bin", "ggml-base.bin", "notas.txt"}) {
        QFile f(MotorWhisper::carpetaModelos() + u'/' + QString::fromUtf8(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(MotorWhisper::buscarModelo(), MotorWhisper::carpetaModelos() + QStringLiteral("/ggml-base.bin"));
    qputenv("TAVRO_MODELO_VOZ", "/elegido/por/variable.bin");
    QCOMPARE(MotorWhisper::buscarModelo(), QStringLiteral("/elegido/por/variable.bin"));
}

QTEST_GUILESS_MAIN(PruebaMotorWhisper)
#include "PruebaMotorWhisper.moc"
