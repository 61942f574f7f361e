/*
 * Checks three Spanish date formatters against fixed strings while the process pretends to be in
 * different time zones. Qt pairs each slot with the slot of the same name ending in _data, and
 * runs it once for each row that one adds. A test fetches its row, sets the row's zone through a
 * ZonaHoraria local, then compares. The zone is process-wide state, so the guard has to outlive
 * the comparison and put the old zone back before the next row.
 */
#include "settings/base/Fechas.h"

#include <QtTest>

#include <ctime>

namespace {

// The process's zone for one test row; the original comes back at the end of the row.
class ZonaHoraria {
public:
    // Both members are filled before the body overwrites TZ. The flag is needed because qgetenv
    // gives an empty array both for an unset variable and for one set to nothing.
    explicit ZonaHoraria(const QByteArray& zona) : antes_(qgetenv("TZ")), habia_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zona);
        // Changing the variable is not enough: tzset makes the C library read it again, here and
        // in the destructor.
        tzset();
    }
    ~ZonaHoraria()
    {
        // A variable that was absent is removed, since an empty TZ is not the same as no TZ.
        if (habia_)
            qputenv("TZ", antes_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray antes_;
    bool habia_;
};

// Expected wherever formatearFecha or formatearFechaHora gets no text or text it does not accept.
const QString raya = QStringLiteral("—");
// The locale writes its day-period marker with a no-break space: "p.\u00A0m.".

} // namespace

class PruebaFechas : public QObject {
    Q_OBJECT
private slots:
    void fecha_data()
    {
        QTest::addColumn<QByteArray>("zona");
        QTest::addColumn<std::optional<QString>>("texto");
        QTest::addColumn<QString>("esperado");
        const std::optional<QString> manana = QStringLiteral("2025-03-05T10:20:30Z");
        QTest::newRow("utc") << QByteArray("UTC") << manana << QStringLiteral("5 de marzo de 2025");
        // Kiritimati is 14 hours ahead of UTC, so 10:20 on the 5th is already 00:20 on the 6th
        // there.
        QTest::newRow("al este pasa al día siguiente") << QByteArray("Pacific/Kiritimati") << manana
                                                       << QStringLiteral("6 de marzo de 2025");
        // Pago Pago is 11 hours behind, so 03:00 UTC on the 5th is 16:00 on the 4th.
        QTest::newRow("al oeste queda en el anterior") << QByteArray("Pacific/Pago_Pago")
                                                       << std::optional<QString>(QStringLiteral("2025-03-05T03:00:00Z"))
                                                       << QStringLiteral("4 de marzo de 2025");
        // The offset in the text counts: 23:30 at -02:00 is 01:30 UTC the next day, which also
        // turns the month and the year.
        QTest::newRow("desfase del texto") << QByteArray("UTC")
                                           << std::optional<QString>(QStringLiteral("2025-12-31T23:30:00-02:00"))
                                           << QStringLiteral("1 de enero de 2026");
        // Fractional seconds are valid ISO 8601, yet the formatter is expected to refuse them.
        QTest::newRow("fracción de segundo") << QByteArray("UTC")
                                             << std::optional<QString>(QStringLiteral("2025-03-05T10:20:30.123Z")) << raya;
        QTest::newRow("solo el día") << QByteArray("UTC") << std::optional<QString>(QStringLiteral("2025-03-05")) << raya;
        QTest::newRow("sin zona") << QByteArray("UTC") << std::optional<QString>(QStringLiteral("2025-03-05T10:20:30"))
                                  << raya;
        QTest::newRow("día imposible") << QByteArray("UTC")
                                       << std::optional<QString>(QStringLiteral("2025-02-30T10:20:30Z")) << raya;
        QTest::newRow("ausente") << QByteArray("UTC") << std::optional<QString>() << raya;
    }
    void fecha()
    {
        QFETCH(QByteArray, zona);
        QFETCH(std::optional<QString>, texto);
        QFETCH(QString, esperado);
        // A named local lives to the end of the function, and its destructor also runs when a
        // failing QCOMPARE returns early.
        ZonaHoraria z(zona);
        QCOMPARE(formatearFecha(texto), esperado);
    }

    void dia_data()
    {
        QTest::addColumn<QByteArray>("zona");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // A bare day is not an instant, so no zone may move it: the 5th stays the 5th both 14
        // hours ahead of UTC and 11 behind.
        for (const char* zona : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/Puerto_Rico"})
            QTest::addRow("el 5 en %s", zona) << QByteArray(zona) << QStringLiteral("2025-03-05")
                                              << QStringLiteral("5 de marzo de 2025");
        // Text that is not a plain valid day comes back untouched, where formatearFecha would give
        // the dash.
        QTest::newRow("otra forma queda igual") << QByteArray("UTC") << QStringLiteral("5/3/2025") << QStringLiteral("5/3/2025");
        QTest::newRow("con hora queda igual") << QByteArray("UTC") << QStringLiteral("2025-03-05T10:20:30Z")
                                              << QStringLiteral("2025-03-05T10:20:30Z");
        QTest::newRow("mes imposible queda igual") << QByteArray("UTC") << QStringLiteral("2025-13-05")
                                                   << QStringLiteral("2025-13-05");
        QTest::newRow("vacío queda igual") << QByteArray("UTC") << QString() << QString();
    }
    void dia()
    {
        QFETCH(QByteArray, zona);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        ZonaHoraria z(zona);
        QCOMPARE(formatearDia(texto), esperado);
    }

    void fechaHora_data()
    {
        QTest::addColumn<QByteArray>("zona");
        QTest::addColumn<std::optional<QString>>("texto");
        QTest::addColumn<QString>("esperado");
        const std::optional<QString> noche = QStringLiteral("2025-03-05T22:07:00Z");
        QTest::newRow("utc, de noche") << QByteArray("UTC") << noche << QStringLiteral("5 mar, 10:07 p.\u00A0m.");
        // Puerto Rico is four hours behind UTC: 22:07 becomes 18:07, shown as 6:07 p.m.
        QTest::newRow("puerto rico") << QByteArray("America/Puerto_Rico") << noche << QStringLiteral("5 mar, 6:07 p.\u00A0m.");
        // 22:07 plus 14 hours is 12:07 on the 6th, and the noon hour must read 12 p.m., not 0 or
        // a.m.
        QTest::newRow("kiritimati, de mañana") << QByteArray("Pacific/Kiritimati") << noche
                                               << QStringLiteral("6 mar, 12:07 p.\u00A0m.");
        // Hour 0 is written as 12 a.m., and a +00:00 offset is accepted just as Z is.
        QTest::newRow("medianoche") << QByteArray("UTC") << std::optional<QString>(QStringLiteral("2025-03-05T00:05:00+00:00"))
                                    << QStringLiteral("5 mar, 12:05 a.\u00A0m.");
        QTest::newRow("fracción") << QByteArray("UTC") << std::optional<QString>(QStringLiteral("2025-03-05T22:07:00.5Z"))
                                  << raya;
        QTest::newRow("ausente") << QByteArray("UTC") << std::optional<QString>() << raya;
    }
    void fechaHora()
    {
        QFETCH(QByteArray, zona);
        QFETCH(std::optional<QString>, texto);
        QFETCH(QString, esperado);
        ZonaHoraria z(zona);
        QCOMPARE(formatearFechaHora(texto), esperado);
    }
};

QTEST_GUILESS_MAIN(PruebaFechas)
#include "PruebaFechas.moc"
