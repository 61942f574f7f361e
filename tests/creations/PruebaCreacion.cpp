/*
 * Checks that a Creacion comes back from its JSON form byte for byte, and that incomplete or
 * malformed records are refused with ErrorJson. Two stored records are the reference, a complete
 * one and a minimal one; the single-key cases start from the minimal one, so a failure points at
 * the changed key. Where a _data slot exists, it fills the rows and Qt Test runs the slot of the
 * same name once for each row.
 */
#include "creations/Creacion.h"
#include "support/Fixtures.h"
#include "video/model/Json.h"

#include <QTest>

#include <cmath>

namespace {

QByteArray fixture(const QString& nombre)
{
    return leerFixture(QStringLiteral("creations/") + nombre);
}

// The minimal record with one key replaced ("clave": <json>) or removed ("-clave").
QByteArray variante(const QString& cambio)
{
    QJsonObject o = Json::leer(fixture(QStringLiteral("creacion-minima.json"))).toObject();
    if (cambio.startsWith(QLatin1Char('-'))) {
        o.remove(cambio.mid(1));
    } else {
        // Splits at the first '=', so the value itself may hold more of them.
        const qsizetype igual = cambio.indexOf(QLatin1Char('='));
        // The value is wrapped in an array so that a bare one parses too: "nube=1.5" is read as
        // [1.5] and at(0) takes the 1.5 back out.
        o.insert(cambio.left(igual), Json::leer("[" + cambio.mid(igual + 1).toUtf8() + "]").toArray().at(0));
    }
    return Json::escribir(o);
}

} // namespace

class PruebaCreacion : public QObject {
    Q_OBJECT
private slots:
    void archivoCompletoIdaYVuelta()
    {
        const QByteArray bytes = fixture(QStringLiteral("creacion-completa.json"));
        const Creacion c = Creacion::decodificar(bytes);
        QCOMPARE(c.nombre, QStringLiteral("Playa"));
        QCOMPARE(c.tipo, Creacion::Tipo::video);
        QCOMPARE(c.nube, 7);
        QCOMPARE(c.versionNube, 3);
        QVERIFY(!c.originalNube);
        QCOMPARE(c.archivos.first().ruta, QStringLiteral("/home/ana/Vídeos/playa.mov"));
        QVERIFY(c.edicion.has_value());
        QCOMPARE(c.edicion->piezas.size(), 1);
        QCOMPARE(c.edicion->piezas.first().fin, 12.5);
        QCOMPARE(c.cambiada.fecha(), QDateTime(QDate(2025, 12, 12), QTime(14, 12, 3, 250), Qt::UTC));
        // Byte for byte: sorted keys, two-space indentation, " : ", escaped slashes.
        QCOMPARE(c.codificar(), bytes);
    }

    void archivoMinimoIdaYVuelta()
    {
        const QByteArray bytes = fixture(QStringLiteral("creacion-minima.json"));
        const Creacion c = Creacion::decodificar(bytes);
        // A stored 0 means 2001-01-01 UTC, not the Unix epoch; creada lies 86400 seconds before
        // it, so negative values are valid.
        QCOMPARE(c.cambiada.fecha(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(c.creada.fecha(), QDateTime(QDate(2000, 12, 31), QTime(0, 0), Qt::UTC));
        QCOMPARE(c.codificar(), bytes);
        // Optional fields that are unset must leave no key at all, not a key holding null.
        QCOMPARE(Json::leer(c.codificar()).toObject().keys(),
                 (QStringList{"archivos", "cambiada", "creada", "id", "nombre", "soloEnLaNube", "tipo"}));
    }

    void nulosYMinusculas()
    {
        const Creacion c = Creacion::decodificar(
            variante(QStringLiteral(R"(id="d1e2f3a4-b5c6-4d7e-8f90-a1b2c3d4e5f6")")));
        // An explicit null reads the same as a missing key, and encoding then drops the key.
        QVERIFY(!Creacion::decodificar(variante(QStringLiteral("nube=null"))).nube);
        QVERIFY(!Creacion::decodificar(variante(QStringLiteral("nube=null"))).codificar().contains("nube"));
        QCOMPARE(c.codificar(), fixture(QStringLiteral("creacion-minima.json")));
        // Readers accept slashes written plain.
        QCOMPARE(Creacion::decodificar(variante(QStringLiteral(R"(originalNube="a/b.png")"))).originalNube,
                 QStringLiteral("a/b.png"));
    }

    // The stored number comes back as it was read, with every digit of its fraction.
    void fechasExactas_data()
    {
        QTest::addColumn<QByteArray>("numero");
        QTest::addColumn<QDateTime>("fecha");
        const auto utc = [](int a, int m, int d, int h, int min, int s, int ms) {
            return QDateTime(QDate(a, m, d), QTime(h, min, s, ms), Qt::UTC);
        };
        // The date is rounded to the millisecond, .456789 s giving 457 ms, while the encoded
        // number keeps all six decimals.
        QTest::newRow("microsegundos") << QByteArray("765432123.456789") << utc(2025, 4, 4, 4, 2, 3, 457);
        QTest::newRow("casi uno") << QByteArray("1.0000001") << utc(2001, 1, 1, 0, 0, 1, 0);
        QTest::newRow("antes de 2001") << QByteArray("-0.25") << utc(2000, 12, 31, 23, 59, 59, 750);
        // 1e+20 seconds is 1e+23 ms, too large for a 64-bit count, so the date stops 9e15 ms away
        // from 2001 (978307200000 in Unix milliseconds).
        QTest::newRow("enorme") << QByteArray("1e+20") << QDateTime::fromMSecsSinceEpoch(978307200000LL + 9000000000000000LL, Qt::UTC);
        QTest::newRow("enorme negativa") << QByteArray("-1e+20") << QDateTime::fromMSecsSinceEpoch(978307200000LL - 9000000000000000LL, Qt::UTC);
    }

    void fechasExactas()
    {
        QFETCH(QByteArray, numero);
        QFETCH(QDateTime, fecha);
        QByteArray bytes = fixture(QStringLiteral("creacion-minima.json"));
        // Edits the text directly, because passing the number through a JSON value could change
        // its digits. The pattern must match the fixture's spacing, or nothing is replaced and the
        // date check fails.
        bytes.replace("\"cambiada\" : 0,", "\"cambiada\" : " + numero + ",");
        const Creacion c = Creacion::decodificar(bytes);
        QCOMPARE(c.codificar(), bytes);
        QCOMPARE(c.cambiada.fecha(), fecha);
    }

    void noSeLee_data()
    {
        QTest::addColumn<QString>("cambio");
        // The minimal record decodes as it stands, so each refusal comes from the one change in
        // its row.
        QTest::newRow("tipo audio") << R"(tipo="audio")";
        QTest::newRow("sin soloEnLaNube") << "-soloEnLaNube";
        QTest::newRow("sin archivos") << "-archivos";
        QTest::newRow("fecha como texto") << R"(creada="2025-01-01")";
        QTest::newRow("id no válido") << R"(id="C0FFEE")";
        QTest::newRow("nube fraccionaria") << "nube=1.5";
        QTest::newRow("archivo sin ruta") << R"(archivos=[{"desde":0,"duracion":1}])";
        QTest::newRow("edición sin música") << R"(edicion={"piezas":[],"superpuestos":[],"ajustes":{"formato":"original","encaje":"encajar","fondo":"negro","fps":30}})";
    }

    void noSeLee()
    {
        QFETCH(QString, cambio);
        QVERIFY_THROWS_EXCEPTION(ErrorJson, Creacion::decodificar(variante(cambio)));
    }

    void jsonRoto()
    {
        // Three levels of damage: text cut short, no text, and valid JSON whose root is not an
        // object.
        QVERIFY_THROWS_EXCEPTION(ErrorJson, Creacion::decodificar("{\"id\": "));
        QVERIFY_THROWS_EXCEPTION(ErrorJson, Creacion::decodificar(""));
        QVERIFY_THROWS_EXCEPTION(ErrorJson, Creacion::decodificar("[]"));
    }

    void igualdadYNumerosNoFinitos()
    {
        Creacion a = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, QStringLiteral("Uno"));
        Creacion b = a;
        QCOMPARE(a, b);
        // One microsecond is finer than the millisecond dates, so equality has to compare the
        // stored seconds.
        b.cambiada.segundos += 1e-6;
        QVERIFY(a != b);

        a.edicion = Creacion::Edicion{};
        EdicionVideoTipos::Pieza p;
        // JSON cannot express NaN, so encoding must throw rather than produce a record that cannot
        // be read back.
        p.fin = std::nan("");
        a.edicion->piezas.append(p);
        QVERIFY_THROWS_EXCEPTION(ErrorJson, a.codificar());
    }
};

QTEST_MAIN(PruebaCreacion)
#include "PruebaCreacion.moc"
