/*
 * Checks how the whisper engine picks its model file and what it answers when that file is missing
 * or cannot be loaded. The environment variable comes first, then a file the user added, then the
 * downloaded "ggml-base.bin". That variable and the models folder are the state the tests share,
 * so both are cleared before and after every row. Each test lays out its files first, then asks
 * the engine and compares the answer, the advice to the user and whether a download would help.
 */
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
    void modeloDeLaCarpeta_data();
    void modeloDeLaCarpeta();
    void avisoTrasOtroModelo();
};

// A variable left over from one row would override whatever the next one puts in the folder, so
// both are reset together.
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
    // The length is given explicitly and covers the 25 characters of the text, without the closing
    // zero.
    QTest::newRow("modelo ilegible en la carpeta") << "" << QByteArray("esto no es un modelo ggml", 25);
    // `QByteArray("")` is empty but not null, unlike `QByteArray()` above: here a file of zero
    // bytes is created, there none is.
    QTest::newRow("modelo vacío en la carpeta") << "" << QByteArray("");
}

void PruebaMotorWhisper::sinModeloUtil()
{
    QFETCH(QString, variable);
    QFETCH(QByteArray, enCarpeta);
    if (!variable.isEmpty())
        qputenv("TAVRO_MODELO_VOZ", variable.toUtf8());
    // Tests for null, not for empty; with `isEmpty()` the empty-model row would write no file and
    // repeat the first row.
    if (!enCarpeta.isNull()) {
        QVERIFY(QDir().mkpath(MotorWhisper::carpetaModelos()));
        QFile modelo(MotorWhisper::carpetaModelos() + QStringLiteral("/ggml-base.bin"));
        QVERIFY(modelo.open(QIODevice::WriteOnly));
        modelo.write(enCarpeta);
    }

    MotorWhisper motor;
    // Held in a variable so that the reservation lasts until the method ends, across all the calls
    // below.
    const auto reserva = motor.reservar();
    QCOMPARE(motor.localesInstalados(), QStringList());
    QCOMPARE(motor.buscarLocaleSoportado(QStringLiteral("es-US")), std::nullopt);
    // The clip does have sound, so the empty answer comes from the lack of a usable model; an
    // exception here would fail the test.
    const MotorVoz::Transcripcion t = motor.transcribir(medioPrueba(MedioPrueba::Variante::soloSonido), QStringLiteral("es-US"));
    QVERIFY(t.palabras.isEmpty());
    QCOMPARE(t.confianza, 0.0);

    // Built from the standard location rather than taken from `carpetaModelos()`, so a change of
    // the folder shown to the user is noticed.
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavro Console/voz");
    QCOMPARE(motor.aviso(), QStringLiteral("Para entender lo que se dice en el vídeo hace falta un modelo de voz: pon un "
                                           "archivo de modelo Whisper (ggml) en la carpeta %1.").arg(carpeta));
}

// Which file the engine takes, and whether the console's download would be of use: a model the
// user adds wins over the downloaded `base` one; a ".part" is never a model.
void PruebaMotorWhisper::modeloDeLaCarpeta_data()
{
    QTest::addColumn<QStringList>("archivos");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("elegido");  // empty: none
    QTest::addColumn<bool>("descargable");

    QTest::newRow("carpeta vacía") << QStringList{} << "" << "" << true;
    QTest::newRow("solo notas y una descarga a medias") << QStringList{"notas.txt", "ggml-base.bin.part"} << "" << "" << true;
    QTest::newRow("el descargado") << QStringList{"ggml-base.bin"} << "" << "ggml-base.bin" << false;
    // "ggml-base.bin" comes first by name, yet the other file is chosen: the downloaded model is
    // only the last resort.
    QTest::newRow("el del usuario gana al descargado") << QStringList{"ggml-small.bin", "ggml-base.bin", "notas.txt"} << ""
                                                      << "ggml-small.bin" << false;
    QTest::newRow("aunque vaya antes por nombre") << QStringList{"ggml-base.bin", "whisper-es.bin"} << "" << "whisper-es.bin"
                                                  << false;
    QTest::newRow("el primero por nombre") << QStringList{"b.bin", "a.bin"} << "" << "a.bin" << false;
    QTest::newRow("la variable manda") << QStringList{"ggml-base.bin"} << "/elegido/por/variable.bin"
                                       << "/elegido/por/variable.bin" << false;
    // The path is returned without checking that the file exists. No download is offered, since
    // the variable would still win over a model placed in the folder.
    QTest::newRow("la variable, aunque falte") << QStringList{} << "/no/existe.bin" << "/no/existe.bin" << false;
}

void PruebaMotorWhisper::modeloDeLaCarpeta()
{
    QFETCH(QStringList, archivos);
    QFETCH(QString, variable);
    QFETCH(QString, elegido);
    QFETCH(bool, descargable);
    QVERIFY(QDir().mkpath(MotorWhisper::carpetaModelos()));
    // Opening for writing is enough to create each file; they stay empty because only their names
    // matter to the choice.
    for (const QString& nombre : archivos) {
        QFile f(MotorWhisper::carpetaModelos() + u'/' + nombre);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (!variable.isEmpty())
        qputenv("TAVRO_MODELO_VOZ", variable.toUtf8());
    // Reads the three forms of `elegido`: empty means no model, a leading slash means a path taken
    // as it is, and anything else is a name inside the models folder.
    const std::optional<QString> esperado = elegido.isEmpty() ? std::nullopt
                                            : elegido.startsWith(u'/') ? std::optional(elegido)
                                                                       : std::optional(MotorWhisper::carpetaModelos() + u'/' + elegido);
    QCOMPARE(MotorWhisper::buscarModelo(), esperado);
    MotorWhisper motor;
    QCOMPARE(motor.faltaModeloDescargable(), descargable);
}

// A model that failed to load is reported until another file takes its place.
void PruebaMotorWhisper::avisoTrasOtroModelo()
{
    QVERIFY(QDir().mkpath(MotorWhisper::carpetaModelos()));
    QFile roto(MotorWhisper::carpetaModelos() + QStringLiteral("/roto.bin"));
    QVERIFY(roto.open(QIODevice::WriteOnly));
    roto.write("no es un modelo");
    roto.close();
    MotorWhisper motor;
    // Asking for the locales makes the engine try the model; the advice checked next depends on
    // that failed attempt.
    QCOMPARE(motor.localesInstalados(), QStringList());
    QVERIFY(motor.aviso());
    // The broken file still counts as a model in the folder, so no download is offered.
    QVERIFY(!motor.faltaModeloDescargable());
    // "a-otro.bin" sorts before "roto.bin", so the search now lands on a file this engine has not
    // tried.
    QFile otro(MotorWhisper::carpetaModelos() + QStringLiteral("/a-otro.bin"));
    QVERIFY(otro.open(QIODevice::WriteOnly));
    otro.write("tampoco, pero aún no se probó");
    otro.close();
    QCOMPARE(motor.aviso(), std::nullopt);
    // This call tries the new file, which is no model either, so the advice comes back.
    QCOMPARE(motor.localesInstalados(), QStringList());
    QVERIFY(motor.aviso());
}

QTEST_GUILESS_MAIN(PruebaMotorWhisper)
#include "PruebaMotorWhisper.moc"
