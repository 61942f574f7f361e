#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

// Awaits the next emission of a signal; the waiter resumes from the event loop, never inside the
// emission. QCoro's own signal awaiter keeps a pointer to itself in a queued connection: a second
// emission posted before the first was delivered then reaches an awaiter that is gone. Here the
// queued calls share a small state with the awaiter, and only the first one resumes it.
// An object destroyed while awaited never resumes the waiter, like a signal that never comes.
//
//     auto fin = proximaSenal(this, &Galeria::subidaTerminada);
//     co_await fin;
template<class Objeto, class Senal>
class ProximaSenal {
public:
    ProximaSenal(Objeto* objeto, Senal senal) : objeto_(objeto), senal_(senal) {}
    // A copy (the compiler may make one to await) is a fresh awaiter of the same signal.
    ProximaSenal(const ProximaSenal& otra) : objeto_(otra.objeto_), senal_(otra.senal_) {}
    ProximaSenal& operator=(const ProximaSenal&) = delete;
    ~ProximaSenal()
    {
        if (!estado_)
            return;
        estado_->espera = {};
        QObject::disconnect(estado_->conexion);
    }

    bool await_ready() const noexcept { return objeto_.isNull(); }
    void await_suspend(std::coroutine_handle<> espera)
    {
        estado_ = std::make_shared<Estado>();
        estado_->espera = espera;
        estado_->conexion = QObject::connect(
            objeto_.data(), senal_, objeto_.data(),
            [estado = estado_] {
                QObject::disconnect(estado->conexion);
                if (const auto espera = std::exchange(estado->espera, {}))
                    espera.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    struct Estado {
        std::coroutine_handle<> espera;
        QMetaObject::Connection conexion;
    };

    QPointer<Objeto> objeto_;
    Senal senal_;
    std::shared_ptr<Estado> estado_;
};

template<class Objeto, class Senal>
ProximaSenal<Objeto, Senal> proximaSenal(Objeto* objeto, Senal senal)
{
    return {objeto, senal};
}
