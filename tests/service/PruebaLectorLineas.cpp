/*
 * Checks that LectorLineas cuts a byte stream into the same lines however the bytes are split on
 * arrival. A scripted transfer stands in for the network: the test hands it pieces, each announced
 * by a signal, then ends it and compares the lines collected.
 */
#include "service/LectorLineas.h"

#include "platform/Red.h"

#include <QTest>

namespace {

// A transfer whose bytes arrive exactly in the pieces the test hands it.
class RespuestaGuionada : public Transferencia {
public:
    // The bytes are stored before the signal, so a slot that calls leerTodo() at once finds them.
    void dar(const QByteArray& bytes)
    {
        llegado_ += bytes;
        emit datos();
    }
    void acabar()
    {
        // Set before the signal, so that a slot asking acabada() gets true.
        acabada_ = true;
        emit terminada();
    }
    // Taking the buffer also empties it, so no byte is handed out twice.
    QByteArray leerTodo() override { return std::exchange(llegado_, {}); }
    std::optional<int> estadoHttp() const override { return 200; }
    QNetworkReply::NetworkError error() const override { return QNetworkReply::NoError; }
    QString textoError() const override { return {}; }
    QList<QNetworkReply::RawHeaderPair> cabeceras() const override { return {}; }
    bool acabada() const override { return acabada_; }
    void abortar() override { }

private:
    QByteArray llegado_;
    bool acabada_ = false;
};

} // namespace

// QTest needs the list known to the meta-type system to carry it in a data column.
Q_DECLARE_METATYPE(QList<QByteArray>)

class PruebaLectorLineas : public QObject {
    Q_OBJECT

private slots:
    void lineas_data()
    {
        QTest::addColumn<QList<QByteArray>>("trozos");
        QTest::addColumn<QList<QByteArray>>("lineas");
        QTest::newRow("lf") << QList<QByteArray>{"a\nb\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("crlf") << QList<QByteArray>{"a\r\n\r\nb\r\n"} << QList<QByteArray>{"a", "", "b"};
        // The CR ends the line, and an LF opening the next piece belongs to it: no empty line
        // appears between a and b.
        QTest::newRow("crlf partido") << QList<QByteArray>{"a\r", "\nb\r", "\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("cr solo") << QList<QByteArray>{"a\rb\r", "c"} << QList<QByteArray>{"a", "b", "c"};
        QTest::newRow("cr al final") << QList<QByteArray>{"a\r"} << QList<QByteArray>{"a"};
        QTest::newRow("línea partida") << QList<QByteArray>{"da", "ta: x", "\n"} << QList<QByteArray>{"data: x"};
        // Characters cut between pieces come out whole, since lines are joined as bytes.
        QTest::newRow("utf8 partido") << QList<QByteArray>{"\xc3", "\xb1\xf0\x9f", "\x90\xa6\n"}
                                      << QList<QByteArray>{"\xc3\xb1\xf0\x9f\x90\xa6"};
        // What is left without a line ending becomes the last line when the transfer ends.
        QTest::newRow("sin fin de línea") << QList<QByteArray>{"a\n", "resto"} << QList<QByteArray>{"a", "resto"};
    }
    void lineas()
    {
        QFETCH(QList<QByteArray>, trozos);
        QFETCH(QList<QByteArray>, lineas);
        RespuestaGuionada respuesta;
        LectorLineas lector(&respuesta);
        for (const QByteArray& t : trozos)
            respuesta.dar(t);
        QVERIFY(!lector.terminada);
        respuesta.acabar();
        QVERIFY(lector.terminada);
        QCOMPARE(QList<QByteArray>(lector.lineas.begin(), lector.lineas.end()), lineas);
    }
};

QTEST_GUILESS_MAIN(PruebaLectorLineas)
#include "PruebaLectorLineas.moc"
