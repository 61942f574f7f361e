#include "service/Llavero.h"

#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString servicio = QStringLiteral("com.tavro.console");

std::unique_ptr<Llavero>& instalado()
{
    static std::unique_ptr<Llavero> llavero;
    return llavero;
}

// QtKeychain answers asynchronously; the store's callers want an answer now. The wait lets the
// window repaint (no user input is taken meanwhile) and gives up after a while, counting as absent.
// Returns whether the job finished; a job still running is left to delete itself.
template<class Trabajo>
bool esperar(std::unique_ptr<Trabajo>& trabajo)
{
    trabajo->setAutoDelete(false);
    trabajo->setInsecureFallback(false);
    bool terminado = false;
    QEventLoop bucle;
    QObject::connect(trabajo.get(), &QKeychain::Job::finished, &bucle, [&] {
        terminado = true;
        bucle.quit();
    });
    QTimer::singleShot(30000, &bucle, &QEventLoop::quit);
    trabajo->start();
    if (!terminado)
        bucle.exec(QEventLoop::ExcludeUserInputEvents);
    if (!terminado) {
        QObject::disconnect(trabajo.get(), nullptr, &bucle, nullptr);
        QObject::connect(trabajo.get(), &QKeychain::Job::finished, trabajo.get(), &QObject::deleteLater);
        trabajo.release();
    }
    return terminado;
}

} // namespace

Llavero& Llavero::actual()
{
    if (!instalado())
        instalado() = std::make_unique<LlaveroSistema>();
    return *instalado();
}

void Llavero::usar(std::unique_ptr<Llavero> llavero) { instalado() = std::move(llavero); }

std::optional<QString> LlaveroSistema::leer(const QString& cuenta)
{
    auto trabajo = std::make_unique<QKeychain::ReadPasswordJob>(servicio);
    trabajo->setKey(cuenta);
    if (!esperar(trabajo) || trabajo->error() != QKeychain::NoError)
        return std::nullopt;
    const QByteArray datos = trabajo->binaryData();
    auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador(datos);
    if (decodificador.hasError())
        return std::nullopt;
    return texto;
}

void LlaveroSistema::guardar(const QString& valor, const QString& cuenta)
{
    borrar(cuenta);
    auto trabajo = std::make_unique<QKeychain::WritePasswordJob>(servicio);
    trabajo->setKey(cuenta);
    trabajo->setBinaryData(valor.toUtf8());
    esperar(trabajo);
}

void LlaveroSistema::borrar(const QString& cuenta)
{
    auto trabajo = std::make_unique<QKeychain::DeletePasswordJob>(servicio);
    trabajo->setKey(cuenta);
    esperar(trabajo);
}

std::optional<QString> LlaveroMemoria::leer(const QString& cuenta)
{
    if (const auto it = items_.constFind(cuenta); it != items_.constEnd())
        return it.value();
    return std::nullopt;
}

void LlaveroMemoria::guardar(const QString& valor, const QString& cuenta) { items_.insert(cuenta, valor); }
void LlaveroMemoria::borrar(const QString& cuenta) { items_.remove(cuenta); }

std::optional<QString> leerLlavero(const QString& cuenta) { return Llavero::actual().leer(cuenta); }
void guardarLlavero(const QString& valor, const QString& cuenta) { Llavero::actual().guardar(valor, cuenta); }
void borrarLlavero(const QString& cuenta) { Llavero::actual().borrar(cuenta); }
