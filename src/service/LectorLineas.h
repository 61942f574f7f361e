#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>

class Transferencia;

// Splits a streamed reply into lines ("\n", "\r" or "\r\n", also when the two halves of "\r\n" arrive
// apart) as its bytes arrive, for a coroutine
// that awaits `esperar()` and then takes what is queued. The last unterminated line counts at the end.
// The waiting coroutine is woken once, from the event loop, and never after the reader is gone
// (several signals can arrive before it runs again).
class LectorLineas : public QObject {
    Q_OBJECT
public:
    explicit LectorLineas(Transferencia* respuesta, QObject* padre = nullptr);

    std::deque<QByteArray> lineas;
    bool terminada = false;

    struct Espera {
        LectorLineas* lector;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { lector->espera_ = h; }
        void await_resume() const noexcept {}
    };
    // Suspends until something new arrives: a line, the response head, or the end.
    Espera esperar() { return Espera{this}; }

signals:
    // Something new: a line, the response head, or the end.
    void hay();

private:
    void leer(bool fin = false);
    void avisar();

    std::coroutine_handle<> espera_;
    bool despertarProgramado_ = false;

    QPointer<Transferencia> respuesta_;
    QByteArray pendiente_;
};
