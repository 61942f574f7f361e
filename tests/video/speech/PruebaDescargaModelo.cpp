/*
 * Runs the speech model's download through its ends: finished, cancelled, resumed, failed, or
 * overtaken by a file of the user's. One fake server and one random model last the whole run,
 * while the models folder is emptied and the downloader rebuilt around every test and data row.
 * The address and SHA-1 reach the downloader through two environment variables set once at the
 * start, so a test that changes them puts them back. Each test registers the server's reply, calls
 * `descargar()` and lets the event loop run until the phase changes, then compares the files on
 * disk, the sentence shown and the requests the server received.
 */
#include "support/ServicioFalso.h"
#include "video/speech/DescargaModelo.h"
#include "video/speech/MotorWhisper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

// The speech model's download against the fake service, which serves a small file through the
// same seam as the real one's address and SHA-1.
class PruebaDescargaModelo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void descargaEntera();
    void progresoCancelarYReanudar();
    void reanudar_data();
    void reanudar();
    void fallas_data();
    void fallas();
    void modeloDelUsuario();
    void origen_data();
    void origen();

private:
    // Asked of the engine itself, so the tests look in the same folder that `buscarModelo()`
    // searches.
    static QString carpeta() { return MotorWhisper::carpetaModelos(); }
    static QString final() { return carpeta() + QStringLiteral("/ggml-base.bin"); }
    // The suffix goes after ".bin", so a half-finished file ends in ".bin.part" and a search for
    // "*.bin" passes it by.
    static QString parte() { return final() + QStringLiteral(".part"); }
    static QByteArray leer(const QString& ruta);
    void servir(bool rangos = true);

    // Members are destroyed in reverse order, so a downloader still alive at the end goes before
    // the server it talks to.
    std::unique_ptr<ServicioFalso> servicio_;
    QByteArray modelo_;
    std::unique_ptr<DescargaModelo> descarga_;
};

namespace {

// Used both to build the address in the environment and to register and look up requests; the two
// uses must agree or the server would not recognise the download.
const QString ruta = QStringLiteral("/modelos/ggml-base.bin");

QString cancelada() { return QStringLiteral("Descarga del modelo de voz cancelada. Si la reanudas, seguirá donde quedó."); }

} // namespace

// A missing file and an empty one both read as an empty array, so where absence matters the tests
// check `QFile::exists` as well.
QByteArray PruebaDescargaModelo::leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves `modelo_` as a file. With `rangos` false the server does not honour ranges, which makes a
// resumed download receive the model from its first byte again.
void PruebaDescargaModelo::servir(bool rangos)
{
    servicio_->responder(QStringLiteral("GET"), ruta, [this, rangos](const ServicioFalso::Peticion& p) {
        return ServicioFalso::archivo(p, modelo_, rangos);
    });
}

// The order matters: the server must exist before its address can be published, and the model must
// have its final bytes before its SHA-1 is taken.
void PruebaDescargaModelo::initTestCase()
{
    servicio_ = std::make_unique<ServicioFalso>();
    // 300,000 bytes: big enough to arrive in several reads.
    modelo_.resize(300'000);
    // The fixed seed gives the same bytes on every run. Having no repeating pattern, they make a
    // part joined at the wrong offset differ from the model.
    QRandomGenerator azar(73);
    for (char& c : modelo_)
        c = char(azar.bounded(256));
    qputenv("TAVRO_MODELO_VOZ_URL", servicio_->url().resolved(QUrl(ruta)).toEncoded());
    qputenv("TAVRO_MODELO_VOZ_SHA1", QCryptographicHash::hash(modelo_, QCryptographicHash::Sha1).toHex());
}

// Qt Test calls this before each test and each data row, so no row finds a model or a ".part" left
// by the previous one, and every downloader starts in the `quieta` phase.
void PruebaDescargaModelo::init()
{
    QDir(carpeta()).removeRecursively();
    servicio_->limpiar();
    descarga_ = std::make_unique<DescargaModelo>();
}

// The downloader goes first, so that none is still at work on the folder while it is being
// deleted.
void PruebaDescargaModelo::cleanup()
{
    descarga_.reset();
    QDir(carpeta()).removeRecursively();
}

void PruebaDescargaModelo::descargaEntera()
{
    servir();
    // Connected before the download starts, so that no emission is missed; the count below shows
    // that the signal came exactly once.
    QSignalSpy lista(descarga_.get(), &DescargaModelo::lista);
    QCOMPARE(descarga_->fase(), DescargaModelo::Fase::quieta);
    descarga_->descargar();
    // `descargar()` returns with the transfer still under way; the bytes arrive while the QTRY
    // macro below runs the event loop.
    QCOMPARE(descarga_->fase(), DescargaModelo::Fase::descargando);
    QTRY_COMPARE(descarga_->fase(), DescargaModelo::Fase::lista);
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista.first().first().toString(), final());
    QCOMPARE(leer(final()), modelo_);
    QVERIFY(!QFile::exists(parte()));
    QCOMPARE(descarga_->falla(), std::nullopt);
    QCOMPARE(descarga_->progreso(), 1.0);
    // The engine finds it: the next hearing uses it.
    QCOMPARE(MotorWhisper::buscarModelo(), final());
    // With no ".part" to start from, a single request without a Range header must bring the whole
    // file.
    const auto pedidas = servicio_->peticiones(QStringLiteral("GET"), ruta);
    QCOMPARE(pedidas.size(), 1);
    QVERIFY(!pedidas.first().tiene("range"));
}

// Half the file arrives: the progress says so; cancelling keeps that half in the ".part" (never a
// model), and the next attempt asks only for the rest.
void PruebaDescargaModelo::progresoCancelarYReanudar()
{
    servir();
    // The server holds the body back after 150,000 of the 300,000 bytes, so progress settles at
    // 150,000 / 300,000 = 0.5 and the cancellation falls at a known point.
    servicio_->retenerCuerpos(150'000);
    descarga_->descargar();
    QTRY_COMPARE(descarga_->progreso(), 0.5);
    QCOMPARE(descarga_->fase(), DescargaModelo::Fase::descargando);
    descarga_->cancelar();
    // A cancellation ends in the same phase as a failure; only its sentence tells them apart.
    QTRY_COMPARE(descarga_->fase(), DescargaModelo::Fase::fallida);
    QCOMPARE(descarga_->falla(), cancelada());
    QVERIFY(!QFile::exists(final()));
    QCOMPARE(MotorWhisper::buscarModelo(), std::nullopt);
    QCOMPARE(leer(parte()), modelo_.left(150'000));

    servicio_->retenerCuerpos(std::nullopt);
    descarga_->descargar();
    QTRY_COMPARE(descarga_->fase(), DescargaModelo::Fase::lista);
    QCOMPARE(leer(final()), modelo_);
    // Offsets count from zero: the ".part" holds bytes 0 to 149,999, so the request starts at
    // 150,000 and is left open at the end.
    QCOMPARE(servicio_->ultima(QStringLiteral("GET"), ruta)->cabecera("range"), QByteArray("bytes=150000-"));
}

// A ".part" left by an earlier run.
void PruebaDescargaModelo::reanudar_data()
{
    QTest::addColumn<QByteArray>("previo");     // the ".part" as the earlier run left it
    QTest::addColumn<bool>("rangos");           // the server honours ranges
    QTest::addColumn<QByteArray>("rango");      // the Range header sent
    QTest::addColumn<bool>("llega");
    QTest::addColumn<QString>("falla");

    // As long as the genuine 120,000-byte beginning, so the same Range is asked for and the joined
    // file has the right size; only the SHA-1 can tell that it is wrong.
    const QByteArray inicio = QByteArray(120'000, 'x');
    // An empty `previo` stands for the first 120,000 bytes of the model, which `reanudar()` puts
    // in its place.
    QTest::newRow("el servidor sigue donde quedó") << QByteArray() << true << QByteArray("bytes=120000-") << true << QString();
    // The whole model comes back although a range was asked for. Appending it would give 420,000
    // bytes, so the old 120,000 have to be dropped.
    QTest::newRow("el servidor manda todo de nuevo") << QByteArray() << false << QByteArray("bytes=120000-") << true << QString();
    // The last byte is number 299,999, so this range begins just past the end and there is nothing
    // left to fetch; the download must still finish with a good model.
    QTest::newRow("ya estaba entero") << QByteArray("entero") << true << QByteArray("bytes=300000-") << true << QString();
    QTest::newRow("lo que quedó no era del modelo")
        << inicio << true << QByteArray("bytes=120000-") << false
        << QStringLiteral("El modelo de voz descargado no es el que debía llegar (su suma SHA-1 no coincide) y lo he "
                          "borrado. Vuelve a intentarlo.");
}

void PruebaDescargaModelo::reanudar()
{
    QFETCH(QByteArray, previo);
    QFETCH(bool, rangos);
    QFETCH(QByteArray, rango);
    QFETCH(bool, llega);
    QFETCH(QString, falla);
    // Swaps the short marks of the data table for real bytes of the model; any other value, such
    // as the run of 'x', is written as it is.
    if (previo.isEmpty())
        previo = modelo_.left(120'000);
    else if (previo == "entero")
        previo = modelo_;
    servir(rangos);
    QVERIFY(QDir().mkpath(carpeta()));
    QFile f(parte());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(previo);
    f.close();

    descarga_->descargar();
    // Waits for either ending, so a row that ends the wrong way fails at once on the comparisons
    // below instead of running out the wait.
    QTRY_VERIFY(descarga_->fase() == DescargaModelo::Fase::lista || descarga_->fase() == DescargaModelo::Fase::fallida);
    QCOMPARE(servicio_->ultima(QStringLiteral("GET"), ruta)->cabecera("range"), rango);
    // The ".part" goes in both endings: after a success, and after a wrong sum, where keeping it
    // would make the next attempt resume from bad bytes.
    QVERIFY(!QFile::exists(parte()));
    if (llega) {
        QCOMPARE(descarga_->fase(), DescargaModelo::Fase::lista);
        QCOMPARE(leer(final()), modelo_);
    } else {
        QCOMPARE(descarga_->falla(), falla);
        QVERIFY(!QFile::exists(final()));
    }
}

// Every way the download can fail leaves a Spanish sentence and nothing the engine takes for a
// model.
void PruebaDescargaModelo::fallas_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("falla");
    QTest::addColumn<bool>("quedaParte");  // a ".part" with bytes in it stays to resume from

    QTest::newRow("no está (404)") << "404"
                                   << "No se pudo descargar el modelo de voz: el servidor ya no lo tiene (error 404)." << false;
    QTest::newRow("error del servidor") << "500"
                                        << "No se pudo descargar el modelo de voz: el servidor respondió con el error 500."
                                        << false;
    // The one row that keeps its ".part": the bytes that arrived are good, so the next attempt can
    // go on from them.
    QTest::newRow("cuerpo cortado") << "cortado"
                                    << "La descarga del modelo de voz se cortó. Vuelve a intentarlo: seguirá donde quedó."
                                    << true;
    QTest::newRow("suma equivocada") << "otro"
                                     << "El modelo de voz descargado no es el que debía llegar (su suma SHA-1 no "
                                        "coincide) y lo he borrado. Vuelve a intentarlo."
                                     << false;
    QTest::newRow("sin conexión") << "sinRed"
                                  << "No se pudo descargar el modelo de voz: no hay conexión con el servidor. Revisa tu "
                                     "conexión a internet y vuelve a intentarlo."
                                  << false;
    QTest::newRow("disco lleno") << "lleno"
                                 << "No se pudo guardar el modelo de voz: no queda espacio en el disco. Libera espacio "
                                    "y vuelve a intentarlo."
                                 << false;
}

void PruebaDescargaModelo::fallas()
{
    QFETCH(QString, caso);
    QFETCH(QString, falla);
    QFETCH(bool, quedaParte);
    // Kept because the "sinRed" case points the variable elsewhere, and the later rows need the
    // fake server's address.
    const QByteArray url = qgetenv("TAVRO_MODELO_VOZ_URL");
    if (caso == u"404") {
        servicio_->responder(QStringLiteral("GET"), ruta, ServicioFalso::texto("no", 404));
    } else if (caso == u"500") {
        servicio_->responder(QStringLiteral("GET"), ruta, ServicioFalso::texto("mal", 500));
    } else if (caso == u"cortado") {
        ServicioFalso::Respuesta r = ServicioFalso::texto(modelo_, 200, "application/octet-stream");
        // The connection breaks after 100,000 of the 300,000 bytes, and the last check of this
        // method expects exactly those in the ".part".
        r.cortarTras = 100'000;
        servicio_->responder(QStringLiteral("GET"), ruta, r);
    } else if (caso == u"otro") {
        QByteArray otro = modelo_;
        // Flips one bit in a copy, leaving `modelo_` as it was. The length still matches, so only
        // the SHA-1 can reject the file.
        otro[1234] = char(otro[1234] ^ 1);
        servicio_->responder(QStringLiteral("GET"), ruta, ServicioFalso::texto(otro, 200, "application/octet-stream"));
    } else if (caso == u"sinRed") {
        // A port nobody listens on.
        QTcpServer cerrado;
        // Listening for a moment lets the system pick a free port. The number is read before
        // closing, since a closed server reports port 0.
        QVERIFY(cerrado.listen(QHostAddress::LocalHost));
        const quint16 puerto = cerrado.serverPort();
        cerrado.close();
        qputenv("TAVRO_MODELO_VOZ_URL", "http://127.0.0.1:" + QByteArray::number(puerto) + "/modelos/ggml-base.bin");
    } else if (caso == u"lleno") {
        servir();
        // Every write to it fails as on a full disk.
        QVERIFY(QDir().mkpath(carpeta()));
        // The link takes the name of the ".part", so the download's own writes end up in the Linux
        // device.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), parte()));
    }

    descarga_->descargar();
    QTRY_COMPARE(descarga_->fase(), DescargaModelo::Fase::fallida);
    // Put back before the comparisons, because a failed QCOMPARE leaves the method at once.
    qputenv("TAVRO_MODELO_VOZ_URL", url);
    QCOMPARE(descarga_->falla(), falla);
    QCOMPARE(QDir(carpeta()).entryList({QStringLiteral("*.bin")}, QDir::Files), QStringList());
    QCOMPARE(MotorWhisper::buscarModelo(), std::nullopt);
    // `exists()` follows a link to its target, so the link left by the full-disk case is also
    // looked for by itself.
    QCOMPARE(QFileInfo::exists(parte()) || QFileInfo(parte()).isSymLink(), quedaParte);
    if (caso == u"cortado")
        QCOMPARE(leer(parte()), modelo_.left(100'000));
}

// A model the user put in the folder wins: over the downloaded one, and over a download that
// lands after the user's file of the same name.
void PruebaDescargaModelo::modeloDelUsuario()
{
    servir();
    // Stopping after 1,000 bytes keeps the download open while the user's file is written under
    // the final name.
    servicio_->retenerCuerpos(1000);
    descarga_->descargar();
    QTRY_VERIFY(descarga_->progreso().has_value());
    QFile propio(final());
    QVERIFY(propio.open(QIODevice::WriteOnly));
    propio.write("mío");
    propio.close();
    servicio_->soltarCuerpos();
    QTRY_COMPARE(descarga_->fase(), DescargaModelo::Fase::lista);
    // The download ends as `lista` and yet leaves the user's bytes alone: a file already there is
    // not replaced.
    QCOMPARE(leer(final()), QByteArray("mío"));
    QVERIFY(!QFile::exists(parte()));

    // With the model in place, nothing more is fetched.
    const qsizetype pedidas = servicio_->peticiones(QStringLiteral("GET"), ruta).size();
    descarga_->descargar();
    QTRY_COMPARE(descarga_->fase(), DescargaModelo::Fase::lista);
    QCOMPARE(servicio_->peticiones(QStringLiteral("GET"), ruta).size(), pedidas);

    // "whisper-es.bin" sorts after "ggml-base.bin" and still wins, so the choice does not rest on
    // the name order alone. The file is empty, so the search does not judge its content either.
    QFile otro(carpeta() + QStringLiteral("/whisper-es.bin"));
    QVERIFY(otro.open(QIODevice::WriteOnly));
    otro.close();
    QCOMPARE(MotorWhisper::buscarModelo(), carpeta() + QStringLiteral("/whisper-es.bin"));
}

// Only an https address, or plain http to this computer, with a whole SHA-1, moves the download.
void PruebaDescargaModelo::origen_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("sha1");
    QTest::addColumn<bool>("aceptado");

    const QByteArray sha1("0123456789abcdef0123456789abcdef01234567");
    QTest::newRow("https") << QByteArray("https://espejo.example/ggml-base.bin") << sha1 << true;
    // Plain http is accepted for the loopback address, which is also what the "sinRed" case uses.
    QTest::newRow("http a este equipo") << QByteArray("http://127.0.0.1:8123/m.bin") << sha1 << true;
    QTest::newRow("http a otro equipo") << QByteArray("http://espejo.example/ggml-base.bin") << sha1 << false;
    QTest::newRow("sin suma") << QByteArray("https://espejo.example/ggml-base.bin") << QByteArray() << false;
    QTest::newRow("suma corta") << QByteArray("https://espejo.example/ggml-base.bin") << QByteArray("0123") << false;
    // With both variables empty nothing was asked for, so the usual model is used without a
    // warning.
    QTest::newRow("ninguno") << QByteArray() << QByteArray() << false;
}

void PruebaDescargaModelo::origen()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, sha1);
    QFETCH(bool, aceptado);
    const QByteArray antesUrl = qgetenv("TAVRO_MODELO_VOZ_URL");
    const QByteArray antesSha1 = qgetenv("TAVRO_MODELO_VOZ_SHA1");
    qputenv("TAVRO_MODELO_VOZ_URL", url);
    qputenv("TAVRO_MODELO_VOZ_SHA1", sha1);
    // Has to be registered before the call. Qt Test fails the test if the announced warning never
    // comes, so this also proves that a rejected pair is reported.
    if (!aceptado && !(url.isEmpty() && sha1.isEmpty()))
        QTest::ignoreMessage(QtWarningMsg, "TAVRO_MODELO_VOZ_URL o TAVRO_MODELO_VOZ_SHA1 no valen: se usa el modelo de siempre.");
    const DescargaModelo::Origen o = DescargaModelo::origen();
    // Both variables are restored before anything is compared, so a failed row does not pass its
    // address on to the next.
    qputenv("TAVRO_MODELO_VOZ_URL", antesUrl);
    qputenv("TAVRO_MODELO_VOZ_SHA1", antesSha1);
    if (aceptado) {
        QCOMPARE(o.url, QUrl(QString::fromLatin1(url)));
        QCOMPARE(o.sha1, sha1);
    } else {
        // The multilingual base model, over https, as the engine's own download script names it.
        QCOMPARE(o.url, QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.bin")));
        QCOMPARE(o.sha1, QByteArray("465707469ff3a37a2b9b8d8f89f2f99de7299dac"));
    }
}

// Needs no display, but still creates the application object whose event loop the network code
// depends on.
QTEST_GUILESS_MAIN(PruebaDescargaModelo)
#include "PruebaDescargaModelo.moc"
