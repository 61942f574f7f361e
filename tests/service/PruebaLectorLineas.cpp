#include "service/LectorLineas.h"

#include <QNetworkReply>
#include <QTest>

namespace {

// A reply whose bytes arrive exactly in the pieces the test hands it.
class RespuestaGuionada : public QNetworkReply {
public:
    RespuestaGuionada()
    {
        open(QIODevice::ReadOnly);
        setFinished(false);
    }
    void dar(const QByteArray& bytes)
    {
        datos_ += bytes;
        emit readyRead();
    }
    void acabar()
    {
        setFinished(true);
        emit finished();
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return datos_.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* destino, qint64 max) override
    {
        const qint64 n = qMin<qint64>(max, datos_.size());
        memcpy(destino, datos_.constData(), size_t(n));
        datos_.remove(0, n);
        return n;
    }

private:
    QByteArray datos_;
};

} // namespace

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
        QTest::newRow("crlf partido") << QList<QByteArray>{"a\r", "\nb\r", "\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("cr solo") << QList<QByteArray>{"a\rb\r", "c"} << QList<QByteArray>{"a", "b", "c"};
        QTest::newRow("cr al final") << QList<QByteArray>{"a\r"} << QList<QByteArray>{"a"};
        QTest::newRow("línea partida") << QList<QByteArray>{"da", "ta: x", "\n"} << QList<QByteArray>{"data: x"};
        QTest::newRow("utf8 partido") << QList<QByteArray>{"\xc3", "\xb1\xf0\x9f", "\x90\xa6\n"}
                                      << QList<QByteArray>{"\xc3\xb1\xf0\x9f\x90\xa6"};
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
