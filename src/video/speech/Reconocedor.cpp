#include "video/speech/Reconocedor.h"

#include <QFuture>
#include <QMutexLocker>
#include <QPromise>

#include <QCoro/QCoroFuture>

using Palabra = EdicionVideoTipos::Palabra;

bool Una::marcar()
{
    QMutexLocker bloqueo(&cerrojo);
    const bool antes = hecha;
    hecha = true;
    return antes;
}

QCoro::Task<QList<Palabra>> reconocer(std::shared_ptr<Reconocedor> reconocedor, Reconocedor::Solicitud solicitud)
{
    auto una = std::make_shared<Una>();
    // The handler may call from the recogniser's thread; the promise brings the answer back to
    // this thread's event loop.
    auto promesa = std::make_shared<QPromise<QList<Palabra>>>();
    promesa->start();
    QFuture<QList<Palabra>> futuro = promesa->future();
    reconocedor->iniciar(solicitud, [una, promesa](const std::optional<Reconocedor::Resultado>& resultado,
                                                   const std::optional<Reconocedor::Error>& error) {
        if (resultado && resultado->final) {
            QList<Palabra> palabras;
            for (const Reconocedor::Segmento& s : resultado->segmentos)
                palabras.append({s.texto, s.inicio, s.inicio + s.duracion});
            if (una->marcar())
                return;
            promesa->addResult(palabras);
            promesa->finish();
        } else if (error) {
            if (una->marcar())
                return;
            if (error->codigo == Reconocedor::sinVoz)
                promesa->addResult(QList<Palabra>());
            else
                promesa->setException(std::make_exception_ptr(Reconocedor::Falla(*error)));
            promesa->finish();
        }
    });
    QList<Palabra> palabras = co_await futuro;
    co_return palabras;
}

QCoro::Task<ServicioReconocimiento::Permiso> permiso(std::shared_ptr<ServicioReconocimiento> servicio)
{
    using Permiso = ServicioReconocimiento::Permiso;
    auto una = std::make_shared<Una>();
    auto promesa = std::make_shared<QPromise<Permiso>>();
    promesa->start();
    QFuture<Permiso> futuro = promesa->future();
    servicio->pedirAutorizacion([una, promesa](Permiso estado) {
        if (una->marcar())
            return;
        promesa->addResult(estado);
        promesa->finish();
    });
    const Permiso estado = co_await futuro;
    co_return estado;
}
