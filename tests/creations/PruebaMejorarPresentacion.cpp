/*
 * Drives Nube::mejorarPresentacion against a local fake service and checks both directions of the
 * call. One group of tests sets the reply's body and looks at the counts or the failure that come
 * out; the other reads back the request that the fake recorded. The two fakes are built once and
 * share one server, and init() clears them and sets the key again before each test, so a test may
 * change the key or the reply freely.
 */
#include "creations/MejorarPresentacion.h"
#include "service/API.h"
#include "support/Esperar.h"
#include "support/PresentacionFalsa.h"
#include "video/model/ErrorJson.h"

#include <QTest>

class PruebaMejorarPresentacion : public QObject {
    Q_OBJECT
private:
    // Declared before ixa_, which is built on it: members are destroyed in reverse order, so the
    // server outlives the fake that uses it.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<PresentacionFalsa> ixa_;

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        ixa_ = std::make_unique<PresentacionFalsa>(*servicio_);
    }

    void init()
    {
        servicio_->limpiar();
        ixa_->limpiar();
        API::ponerLlaveCompartida(QStringLiteral("llave-ixa"));
    }

    void respuestas_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<qint64>("anadidas");
        QTest::addColumn<qint64>("quitadas");
        QTest::newRow("ambas") << QByteArray(R"({"added": 3, "removed": 2, "otra": 1})") << qint64(3) << qint64(2);
        QTest::newRow("solo added") << QByteArray(R"({"added": 2})") << qint64(2) << qint64(0);
        QTest::newRow("vacio") << QByteArray("{}") << qint64(0) << qint64(0);
        QTest::newRow("lista") << QByteArray("[1, 2]") << qint64(0) << qint64(0);
        // A number sent as text is not converted: "2" counts as 0, while the valid field beside it
        // is still read as 1.
        QTest::newRow("texto") << QByteArray(R"({"added": "2", "removed": 1})") << qint64(0) << qint64(1);
        // A fraction is neither rounded nor cut to 2; it counts as 0, like a missing field.
        QTest::newRow("decimal") << QByteArray(R"({"added": 2.5})") << qint64(0) << qint64(0);
    }
    void respuestas()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(qint64, anadidas);
        QFETCH(qint64, quitadas);
        ixa_->ponerCuerpoMejora(cuerpo);
        const Nube::Mejora m = esperar(Nube::mejorarPresentacion(42, QStringLiteral("Hazla más corta")));
        QCOMPARE(m.anadidas, anadidas);
        QCOMPARE(m.quitadas, quitadas);
    }

    void peticion_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("enviado");
        // 999 letters and one emoji make 1000 characters for a reader but 1003 QString units,
        // since this emoji takes four. A limit counted in units would cut it.
        const QString mil = QString(999, QLatin1Char('a')) + QStringLiteral("👍🏽");
        QTest::newRow("corto") << QStringLiteral("Hazla más corta") << QStringLiteral("Hazla más corta");
        QTest::newRow("mil justos") << mil << mil;
        // 1500 characters as a reader counts them, each an emoji of two code points.
        QString largo;
        for (int k = 0; k < 1500; ++k)
            largo += QStringLiteral("👍🏽");
        // The emoji's size() is 4, so the expected text is the first 4000 units: 1000 whole emoji.
        QTest::newRow("1500 emojis") << largo << largo.left(1000 * QStringLiteral("👍🏽").size());
    }
    void peticion()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, enviado);
        esperar(Nube::mejorarPresentacion(42, pedido));
        const auto p = servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation/42/improve"));
        QVERIFY(p);
        QCOMPARE(p->rutaCodificada, QByteArray("/v1/ixa/presentation/42/improve"));
        QCOMPARE(p->json().keys(), QStringList{QStringLiteral("request")});
        QCOMPARE(p->json().value(QStringLiteral("request")).toString(), enviado);
        QCOMPARE(p->cabecera("authorization"), QByteArray("Bearer llave-ixa"));
        QCOMPARE(p->cabecera("content-type"), QByteArray("application/json"));
        QVERIFY(!p->tiene("cookie"));
    }

    void sinLlave()
    {
        // With no key the request still goes out, just without the authorization header; the
        // refusal comes from the service's 401.
        API::ponerLlaveCompartida(std::nullopt);
        ixa_->ponerEstadoMejora(401);
        const API::Falla f = fallaDe<API::Falla>(Nube::mejorarPresentacion(7, QStringLiteral("x")));
        QCOMPARE(f.estado, 401);
        QCOMPARE(f.mensaje, QStringLiteral("Ixa no pudo con eso."));
        QVERIFY(!servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation/7/improve"))->tiene("authorization"));
    }

    void noJson_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        // An empty body is a syntax error, unlike "{}", which the table above reads as zero
        // changes.
        QTest::newRow("vacio") << QByteArray();
        QTest::newRow("texto") << QByteArray("hecho");
    }
    void noJson()
    {
        QFETCH(QByteArray, cuerpo);
        ixa_->ponerCuerpoMejora(cuerpo);
        QCOMPARE(fallaDe<ErrorJson>(Nube::mejorarPresentacion(7, QStringLiteral("x"))).clase(), ErrorJson::Clase::sintaxis);
    }
};

QTEST_MAIN(PruebaMejorarPresentacion)
#include "PruebaMejorarPresentacion.moc"
