#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <utility>

// A promise that always answers. One dropped unanswered (its work cleared from a thread pool, a
// handler thrown away by the service that held it) gives `siNada`, or throws it when it is an
// exception, so that whoever awaits it never reads a cancelled future that holds no result.
template<class T>
class Promesa {
public:
    explicit Promesa(T siNada = {}) : siNada_(std::move(siNada)) { promesa_.start(); }
    explicit Promesa(std::exception_ptr siNada) : fallo_(std::move(siNada)) { promesa_.start(); }
    ~Promesa()
    {
        if (fallo_)
            fallar(fallo_);
        else
            dar(std::move(siNada_));
    }
    Promesa(const Promesa&) = delete;
    Promesa& operator=(const Promesa&) = delete;

    QFuture<T> futuro() { return promesa_.future(); }

    // The first answer counts; later ones are dropped.
    void dar(T valor)
    {
        if (std::exchange(hecha_, true))
            return;
        promesa_.addResult(std::move(valor));
        promesa_.finish();
    }
    void fallar(std::exception_ptr error)
    {
        if (std::exchange(hecha_, true))
            return;
        promesa_.setException(std::move(error));
        promesa_.finish();
    }

private:
    QPromise<T> promesa_;
    T siNada_ {};
    std::exception_ptr fallo_;
    bool hecha_ = false;
};
