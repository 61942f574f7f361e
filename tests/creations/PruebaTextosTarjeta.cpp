/*
 * Checks the texts, icon name and thumbnail address that TextosTarjeta derives for a creation. Qt
 * Test runs each slot ending in _data first, then calls its partner once per row, where QFETCH
 * picks up the columns by name. The relative-time functions are handed the present moment as an
 * argument, so expected texts don't depend on when the tests run.
 */
#include "creations/TextosTarjeta.h"

#include <QTest>

// Lets the optional serve as a column type in miniaturaRemota_data; the macro has to stand outside
// the class and ahead of that use.
Q_DECLARE_METATYPE(std::optional<QString>)

class PruebaTextosTarjeta : public QObject {
    Q_OBJECT
private slots:
    void haceCuanto_data()
    {
        QTest::addColumn<QDateTime>("fecha");
        QTest::addColumn<QString>("texto");
        // Must stay equal to the moment written out in haceCuanto(), since every row is an offset
        // from it.
        const QDateTime ahora(QDate(2026, 5, 20), QTime(12, 0));
        QTest::newRow("ahora") << ahora << QStringLiteral("ahora");
        QTest::newRow("segundos") << ahora.addSecs(-30) << QStringLiteral("hace 30 segundos");
        QTest::newRow("un minuto") << ahora.addSecs(-60) << QStringLiteral("hace 1 minuto");
        // Leftover seconds are dropped: 3 h 0 min 59 s still reads as 3 hours.
        QTest::newRow("horas") << ahora.addSecs(-3 * 3600 - 59) << QStringLiteral("hace 3 horas");
        QTest::newRow("ayer") << ahora.addDays(-1).addSecs(-3600) << QStringLiteral("ayer");
        QTest::newRow("anteayer") << ahora.addDays(-2) << QStringLiteral("anteayer");
        QTest::newRow("días") << ahora.addDays(-4) << QStringLiteral("hace 4 días");
        QTest::newRow("semana pasada") << ahora.addDays(-8) << QStringLiteral("la semana pasada");
        // Whole weeks only: 20 days is 2 weeks and 6 days, so 2.
        QTest::newRow("semanas") << ahora.addDays(-20) << QStringLiteral("hace 2 semanas");
        QTest::newRow("mes pasado") << ahora.addMonths(-1) << QStringLiteral("el mes pasado");
        QTest::newRow("meses") << ahora.addMonths(-5) << QStringLiteral("hace 5 meses");
        QTest::newRow("año pasado") << ahora.addMonths(-13) << QStringLiteral("el año pasado");
        QTest::newRow("años") << ahora.addYears(-3) << QStringLiteral("hace 3 años");
        QTest::newRow("mañana") << ahora.addDays(1) << QStringLiteral("mañana");
        QTest::newRow("futuro en horas") << ahora.addSecs(7200) << QStringLiteral("dentro de 2 horas");
    }
    void haceCuanto()
    {
        QFETCH(QDateTime, fecha);
        QFETCH(QString, texto);
        QCOMPARE(TextosTarjeta::haceCuanto(fecha, QDateTime(QDate(2026, 5, 20), QTime(12, 0))), texto);
    }

    void segundaLinea_data()
    {
        // The enum travels as an int and is cast back in segundaLinea(), which spares it a
        // metatype declaration.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("linea");
        QTest::addColumn<QString>("icono");
        QTest::newRow("vídeo") << int(Creacion::Tipo::video) << QStringLiteral("Vídeo · hace 3 horas") << QStringLiteral("film");
        QTest::newRow("imagen") << int(Creacion::Tipo::imagen) << QStringLiteral("Imagen · hace 3 horas") << QStringLiteral("image");
        QTest::newRow("presentación") << int(Creacion::Tipo::presentacion) << QStringLiteral("Presentación · hace 3 horas")
                                      << QStringLiteral("albums");
    }
    void segundaLinea()
    {
        QFETCH(int, tipo);
        QFETCH(QString, linea);
        QFETCH(QString, icono);
        // Read once and used for both the change date and the call, so the gap is exactly three
        // hours.
        const QDateTime ahora = QDateTime::currentDateTime();
        Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo(tipo), QStringLiteral("x"));
        c.cambiada = ahora.addSecs(-3 * 3600);
        QCOMPARE(TextosTarjeta::segundaLinea(c, ahora), linea);
        QCOMPARE(TextosTarjeta::icono(c.tipo), icono);
    }

    void miniaturaRemota_data()
    {
        QTest::addColumn<std::optional<QString>>("referencia");
        QTest::addColumn<QString>("camino");
        QTest::newRow("con barra") << std::optional(QStringLiteral("/media/t.jpg")) << QStringLiteral("/media/t.jpg");
        QTest::newRow("sin barra") << std::optional(QStringLiteral("media/t.jpg")) << QStringLiteral("/media/t.jpg");
        // An empty path stands for "no URL expected"; miniaturaRemota() turns it into the
        // has_value() check.
        QTest::newRow("sin referencia") << std::optional<QString>() << QString();
    }
    void miniaturaRemota()
    {
        QFETCH(std::optional<QString>, referencia);
        QFETCH(QString, camino);
        // Set before the URL is requested, and it must match the prefix in the final comparison.
        // The variable stays set for the rest of the process.
        qputenv("TAVRO_SERVICIO", "http://127.0.0.1:9");
        Creacion c = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("x"));
        c.miniaturaRemota = referencia;
        const auto url = TextosTarjeta::urlMiniaturaRemota(c);
        QCOMPARE(url.has_value(), !camino.isEmpty());
        if (url)
            QCOMPARE(url->toString(), QStringLiteral("http://127.0.0.1:9") + camino);
    }
};

QTEST_GUILESS_MAIN(PruebaTextosTarjeta)
#include "PruebaTextosTarjeta.moc"
