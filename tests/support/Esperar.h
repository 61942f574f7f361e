#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <exception>
#include <optional>

// How long a test waits for a real child process (a local model server) to answer: on a loaded
// machine it may take far longer than QTRY's default five seconds.
constexpr int kArranque = 60000;

// Waits for a task in a nested event loop and hands back its result or rethrows its error.
// (QCoro::waitFor never returns when the task throws.)
namespace detalleEsperar {

template<class T>
QCoro::Task<> envolver(QCoro::Task<T> tarea, std::exception_ptr& error, std::optional<T>& resultado)
{
    try {
        resultado.emplace(co_await std::move(tarea));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<> envolverVacia(QCoro::Task<> tarea, std::exception_ptr& error)
{
    try {
        co_await std::move(tarea);
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace detalleEsperar

template<class T>
T esperar(QCoro::Task<T> tarea)
{
    std::exception_ptr error;
    std::optional<T> resultado;
    QCoro::waitFor(detalleEsperar::envolver(std::move(tarea), error, resultado));
    if (error)
        std::rethrow_exception(error);
    return std::move(*resultado);
}

inline void esperar(QCoro::Task<> tarea)
{
    std::exception_ptr error;
    QCoro::waitFor(detalleEsperar::envolverVacia(std::move(tarea), error));
    if (error)
        std::rethrow_exception(error);
}

// The error a task ended with, or null when it succeeded.
template<class T>
std::exception_ptr errorDe(QCoro::Task<T> tarea)
{
    try {
        esperar(std::move(tarea));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The error of type E that a task ended with; the test stops when the task succeeded or failed otherwise.
template<class E, class T>
E fallaDe(QCoro::Task<T> tarea)
{
    try {
        esperar(std::move(tarea));
    } catch (const E& e) {
        return e;
    }
    qFatal("la llamada no falló como se esperaba");
}
