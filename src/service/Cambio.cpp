/*
 * Runs one awaited job and publishes its state: busy, then a success sentence or an error.
 * `realizar` clears the previous outcome first and returns whether the job ended without throwing.
 */
#include "service/Cambio.h"

#include "service/API.h"

#include <QPointer>

Cambio::Cambio(QObject* padre) : QObject(padre) {}

QCoro::Task<bool> Cambio::realizar(QString frase, std::function<QCoro::Task<>()> trabajo)
{
    QPointer<Cambio> vivo(this);
    ponerOcupado(true);
    ponerHecho(std::nullopt);
    ponerFalla(std::nullopt);
    std::optional<QString> error;
    try {
        co_await trabajo();
    } catch (const std::exception& e) {
        error = API::describir(e);
    } catch (...) {
        error = QString::fromUtf8("Algo salió mal.");
    }
    // The object may be destroyed while the job is suspended; from then on no member is touched,
    // but the caller still gets the result.
    if (!vivo)
        co_return !error;
    if (error)
        ponerFalla(error);
    else if (!frase.isEmpty())
        ponerHecho(frase);
    // Lowered last, so whoever sees it fall finds the outcome in place.
    ponerOcupado(false);
    co_return !error;
}

void Cambio::ponerOcupado(bool valor)
{
    if (ocupado_ == valor)
        return;
    ocupado_ = valor;
    emit cambio();
}

void Cambio::ponerHecho(const std::optional<QString>& valor)
{
    if (hecho_ == valor)
        return;
    hecho_ = valor;
    emit cambio();
}

void Cambio::ponerFalla(const std::optional<QString>& valor)
{
    if (falla_ == valor)
        return;
    falla_ = valor;
    emit cambio();
}
