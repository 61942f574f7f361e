#include "platform/ProximaSenal.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <memory>

namespace {

// Waits for the object's next name change, then counts it: the awaiter ends with the coroutine.
QCoro::Task<> contarCambio(QObject* objeto, int& veces)
{
    auto cambio = proximaSenal(objeto, &QObject::objectNameChanged);
    co_await cambio;
    ++veces;
}

} // namespace

class PruebaProximaSenal : public QObject {
    Q_OBJECT
private slots:
    // Two emissions queued before the first reached the waiter: it resumes once, from the event
    // loop, and the second finds it gone (the memory-checked build fails on a touch of it).
    void unaVezAunqueLleguenDos()
    {
        QObject objeto;
        int veces = 0;
        auto tarea = contarCambio(&objeto, veces);
        objeto.setObjectName(QStringLiteral("a"));
        objeto.setObjectName(QStringLiteral("b"));
        QCOMPARE(veces, 0);
        QTRY_VERIFY(tarea.isReady());
        QCOMPARE(veces, 1);
        QCoreApplication::processEvents();
        QCOMPARE(veces, 1);
    }

    // The object goes while awaited: the waiter is never resumed, as with a signal that never comes.
    void objetoDestruido()
    {
        auto objeto = std::make_unique<QObject>();
        int veces = 0;
        auto tarea = contarCambio(objeto.get(), veces);
        objeto->setObjectName(QStringLiteral("a"));
        objeto.reset();
        QCoreApplication::processEvents();
        QCOMPARE(veces, 0);
        QVERIFY(!tarea.isReady());
    }
};

QTEST_GUILESS_MAIN(PruebaProximaSenal)
#include "PruebaProximaSenal.moc"
