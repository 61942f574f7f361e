/*
 * Turns the callbacks of the recogniser and of the permission service into tasks that can be
 * awaited. Each function shares a `Una` and a promise with its handler: the first answer marks the
 * `Una` and settles the promise, and later ones return without effect.
 */
#include "video/speech/Reconocedor.h"

#include "platform/Promesa.h"

#include <QFuture>
#include <QMutexLocker>

#include <QCoro/QCoroFuture>

using Palabra = EdicionVideoTipos::Palabra;

bool Una::marcar()
{
    // Reading and setting under one lock lets just one of several threads see false.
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
    // A recogniser that drops the handler without an answer fails the recognition.
    auto promesa = std::make_shared<Promesa<QList<Palabra>>>(std::make_exception_ptr(Reconocedor::Falla(
        {0, QStringLiteral("El reconocimiento de voz terminó sin dar respuesta.")})));
    QFuture<QList<Palabra>> futuro = promesa->futuro();
    // The promise is moved so that the handler alone holds it. A copy kept here would outlive a
    // dropped handler, and the wait below would not end.
    reconocedor->iniciar(solicitud, [una, promesa = std::move(promesa)](const std::optional<Reconocedor::Resultado>& resultado,
                                                                        const std::optional<Reconocedor::Error>& error) {
        // A partial result without an error does nothing, not even mark, so the final one can
        // still answer.
        if (resultado && resultado->final) {
            QList<Palabra> palabras;
            // Segments carry a length, words an end: a start of 1.5 and a length of 0.4 end at
            // 1.9.
            for (const Reconocedor::Segmento& s : resultado->segmentos)
                palabras.append({s.texto, s.inicio, s.inicio + s.duracion});
            if (una->marcar())
                return;
            promesa->dar(palabras);
        } else if (error) {
            if (una->marcar())
                return;
            if (error->codigo == Reconocedor::sinVoz)
                promesa->dar({});
            else
                promesa->fallar(std::make_exception_ptr(Reconocedor::Falla(*error)));
        }
    });
    QList<Palabra> palabras = co_await futuro;
    co_return palabras;
}

QCoro::Task<ServicioReconocimiento::Permiso> permiso(std::shared_ptr<ServicioReconocimiento> servicio)
{
    using Permiso = ServicioReconocimiento::Permiso;
    auto una = std::make_shared<Una>();
    // A service that drops the question without an answer leaves the permission undecided.
    auto promesa = std::make_shared<Promesa<Permiso>>(Permiso::noDecidido);
    QFuture<Permiso> futuro = promesa->futuro();
    // Moved for the same reason as in `reconocer`: the fallback depends on the handler holding the
    // last reference.
    servicio->pedirAutorizacion([una, promesa = std::move(promesa)](Permiso estado) {
        if (una->marcar())
            return;
        promesa->dar(estado);
    });
    const Permiso estado = co_await futuro;
    co_return estado;
}
