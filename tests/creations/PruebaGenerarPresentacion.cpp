/*
 * Runs Nube::generarPresentacion against a fake service and checks both what it sends and how it
 * reads the streamed reply. One fake server and one fake presentation endpoint serve the whole
 * run, and their state is reset before each test. A test sets a body or a status on the endpoint,
 * waits for the task, then compares the returned deck id, the pieces handed to the callback, the
 * recorded request or the API::Falla. The language cases call Nube::idiomaAceptado directly, with
 * no request.
 */
#include "creations/GenerarPresentacion.h"
#include "service/API.h"
#include "support/Esperar.h"
#include "support/PresentacionFalsa.h"

#include <QLocale>
#include <QTest>

class PruebaGenerarPresentacion : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServicioFalso> servicio_;
    // Built on *servicio_, so it is declared after it: members are destroyed in reverse order, and
    // this one goes first.
    std::unique_ptr<PresentacionFalsa> ixa_;

    template <class T>
    static API::Falla falla(QCoro::Task<T> tarea) { return fallaDe<API::Falla>(std::move(tarea)); }

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        ixa_ = std::make_unique<PresentacionFalsa>(*servicio_);
    }

    // Qt Test calls this before each test function and again before each data row, so the shared
    // key removed by one test is back for the next.
    void init()
    {
        servicio_->limpiar();
        ixa_->limpiar();
        API::ponerLlaveCompartida(QStringLiteral("llave-ixa"));
    }

    void piezasYDeck()
    {
        // Comments, event names and a payload that is not JSON are skipped; two choices in one
        // event are reported in order; lines after the deck are not read.
        QByteArray cuerpo = ": keep-alive\nevent: message\nid: 4\n\n";
        cuerpo += PresentacionFalsa::pieza(QStringLiteral("# Plan"));
        cuerpo += "data: no es json\n\n";
        cuerpo += "data: [1, 2]\n\n";
        // Only the entries with delta.content yield a piece, here "a" and "b"; the empty delta and
        // the entry without one add nothing. This event ends in CRLF, the others in LF, and both
        // must parse.
        cuerpo += R"(data: {"choices":[{"delta":{"content":"a"}},{"delta":{}},{"nodelta":1},{"delta":{"content":"b"}}]})"
                  "\r\n\r\n";
        // A deck given as a string does not end the stream: "c" is still reported and the result
        // is 57, not 9.
        cuerpo += R"(data: {"deck":"9","choices":[{"delta":{"content":"c"}}]})"
                  "\n\n";
        // No space follows "data:" here, and the numeric deck must still be found.
        cuerpo += "data:{\"deck\":57}\n\n";
        cuerpo += PresentacionFalsa::pieza(QStringLiteral("después"));
        ixa_->ponerCuerpo(cuerpo);
        QStringList piezas;
        const qint64 id = esperar(Nube::generarPresentacion(QStringLiteral("El clima"),
                                                            [&](const QString& p) { piezas << p; }));
        QCOMPARE(id, 57);
        QCOMPARE(piezas, (QStringList{QStringLiteral("# Plan"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }

    void peticion()
    {
        // The topic is cut to 500 characters, so 600 go in and 500 are expected in the JSON.
        const QString tema = QString(600, QLatin1Char('x'));
        esperar(Nube::generarPresentacion(tema, {}));
        const auto p = servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation"));
        QVERIFY(p);
        QCOMPARE(p->json().value(QStringLiteral("topic")).toString(), QString(500, QLatin1Char('x')));
        QCOMPARE(p->json().keys(), QStringList{QStringLiteral("topic")});
        QCOMPARE(p->cabecera("authorization"), QByteArray("Bearer llave-ixa"));
        QCOMPARE(p->cabecera("content-type"), QByteArray("application/json"));
        // The expected value comes from the same function, which keeps the check independent of
        // the machine's locale; the fixed values are in idioma_data.
        QCOMPARE(p->cabecera("accept-language"), Nube::idiomaAceptado(QLocale::system().uiLanguages()));
        QVERIFY(!p->tiene("x-tavro"));
        QVERIFY(!p->tiene("cookie"));
    }

    void idioma_data()
    {
        QTest::addColumn<QStringList>("idiomas");
        QTest::addColumn<QByteArray>("cabecera");
        // C, POSIX and an empty list name no real language, so each falls back to "es".
        QTest::newRow("C") << QStringList{QStringLiteral("C")} << QByteArray("es");
        QTest::newRow("POSIX") << QStringList{QStringLiteral("POSIX")} << QByteArray("es");
        QTest::newRow("C.UTF-8") << QStringList{QStringLiteral("C.UTF-8")} << QByteArray("es");
        QTest::newRow("ninguno") << QStringList{} << QByteArray("es");
        QTest::newRow("es-MX") << QStringList{QStringLiteral("es-MX"), QStringLiteral("es")} << QByteArray("es-MX");
        QTest::newRow("pt-Latn-BR") << QStringList{QStringLiteral("pt-Latn-BR")} << QByteArray("pt-Latn-BR");
    }
    void idioma()
    {
        QFETCH(QStringList, idiomas);
        QFETCH(QByteArray, cabecera);
        QCOMPARE(Nube::idiomaAceptado(idiomas), cabecera);
    }

    void sinLlaveSinAutorizacion()
    {
        API::ponerLlaveCompartida(std::nullopt);
        ixa_->ponerEstado(401);
        const API::Falla f = falla(Nube::generarPresentacion(QStringLiteral("x"), {}));
        QCOMPARE(f.mensaje, QStringLiteral("Ixa no está disponible ahora."));
        QCOMPARE(f.estado, 401);
        QVERIFY(!servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation"))->tiene("authorization"));
    }

    void rechazos_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin tokens") << 429 << QStringLiteral("Se acabaron tus tokens de este mes.");
        QTest::newRow("no disponible") << 503 << QStringLiteral("Ixa no está disponible ahora.");
        QTest::newRow("no autorizado") << 401 << QStringLiteral("Ixa no está disponible ahora.");
    }
    void rechazos()
    {
        QFETCH(int, estado);
        QFETCH(QString, mensaje);
        ixa_->ponerEstado(estado);
        bool llamado = false;
        const API::Falla f = falla(Nube::generarPresentacion(QStringLiteral("x"), [&](const QString&) { llamado = true; }));
        QCOMPARE(f.mensaje, mensaje);
        QCOMPARE(f.estado, estado);
        // A refusal by plain status leaves tipo empty, and the callback must not have run.
        QVERIFY(!f.tipo);
        QVERIFY(!llamado);
    }

    void sinDeck()
    {
        // The stream ends without a deck, which fails with estado 0 even though the piece before
        // it has already reached the callback.
        ixa_->ponerCuerpo(PresentacionFalsa::pieza(QStringLiteral("# Hola")) + "data: [DONE]\n\n");
        QStringList piezas;
        const API::Falla f = falla(Nube::generarPresentacion(QStringLiteral("x"), [&](const QString& p) { piezas << p; }));
        QCOMPARE(f.mensaje, QStringLiteral("Ixa no terminó la presentación."));
        QCOMPARE(f.estado, 0);
        QCOMPARE(piezas, QStringList{QStringLiteral("# Hola")});
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PruebaGenerarPresentacion)
#include "PruebaGenerarPresentacion.moc"
