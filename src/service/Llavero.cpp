#include "service/Llavero.h"

#include "platform/ProximaSenal.h"

#include <QObject>
#include <QPointer>
#include <QStringDecoder>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <deque>
#include <functional>

namespace {

const QString servicio = QStringLiteral("com.tavro.console");

std::unique_ptr<Llavero>& instalado()
{
    static std::unique_ptr<Llavero> llavero;
    return llavero;
}

// Runs a QtKeychain job to its end; false when it did not finish within 30 s, in which case it is
// left to delete itself whenever it ends.
template<class Trabajo>
QCoro::Task<bool> correr(std::unique_ptr<Trabajo>& trabajo)
{
    trabajo->setAutoDelete(false);
    trabajo->setInsecureFallback(false);
    auto fin = qCoro(trabajo.get(), &QKeychain::Job::finished, std::chrono::seconds(30));
    trabajo->start();
    const auto terminado = co_await std::move(fin);
    if (!terminado) {
        Trabajo* suelto = trabajo.release();
        QObject::connect(suelto, &QKeychain::Job::finished, suelto, &QObject::deleteLater);
        co_return false;
    }
    co_return true;
}

// The queue of store operations: one runs at a time, in order.
struct Cola {
    std::deque<std::function<QCoro::Task<>()>> pendientes;
    bool corriendo = false;
};

Cola& cola()
{
    static Cola valor;
    return valor;
}

QCoro::Task<> vaciarCola()
{
    Cola& c = cola();
    c.corriendo = true;
    while (!c.pendientes.empty()) {
        auto operacion = std::move(c.pendientes.front());
        c.pendientes.pop_front();
        auto tarea = operacion();
        co_await std::move(tarea);
    }
    c.corriendo = false;
}

void encolar(std::function<QCoro::Task<>()> operacion)
{
    cola().pendientes.push_back(std::move(operacion));
    if (!cola().corriendo)
        vaciarCola();
}

// Where a queued read leaves its answer; `listo` fires once it is there.
class Lectura : public QObject {
    Q_OBJECT
public:
    std::optional<std::optional<QString>> valor;
signals:
    void listo();
};

} // namespace

Llavero& Llavero::actual()
{
    if (!instalado())
        instalado() = std::make_unique<LlaveroSistema>();
    return *instalado();
}

void Llavero::usar(std::unique_ptr<Llavero> llavero) { instalado() = std::move(llavero); }

QCoro::Task<std::optional<QString>> LlaveroSistema::leer(QString cuenta)
{
    auto trabajo = std::make_unique<QKeychain::ReadPasswordJob>(servicio);
    trabajo->setKey(cuenta);
    auto corrida = correr(trabajo);
    if (!co_await std::move(corrida) || trabajo->error() != QKeychain::NoError)
        co_return std::nullopt;
    const QByteArray datos = trabajo->binaryData();
    auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador(datos);
    if (decodificador.hasError())
        co_return std::nullopt;
    co_return texto;
}

QCoro::Task<> LlaveroSistema::guardar(QString valor, QString cuenta)
{
    auto borrado = borrar(cuenta);
    co_await std::move(borrado);
    auto trabajo = std::make_unique<QKeychain::WritePasswordJob>(servicio);
    trabajo->setKey(cuenta);
    trabajo->setBinaryData(valor.toUtf8());
    auto corrida = correr(trabajo);
    co_await std::move(corrida);
}

QCoro::Task<> LlaveroSistema::borrar(QString cuenta)
{
    auto trabajo = std::make_unique<QKeychain::DeletePasswordJob>(servicio);
    trabajo->setKey(cuenta);
    auto corrida = correr(trabajo);
    co_await std::move(corrida);
}

QCoro::Task<std::optional<QString>> LlaveroMemoria::leer(QString cuenta)
{
    if (const auto it = items_.constFind(cuenta); it != items_.constEnd())
        co_return it.value();
    co_return std::nullopt;
}

QCoro::Task<> LlaveroMemoria::guardar(QString valor, QString cuenta)
{
    items_.insert(cuenta, valor);
    co_return;
}

QCoro::Task<> LlaveroMemoria::borrar(QString cuenta)
{
    items_.remove(cuenta);
    co_return;
}

QCoro::Task<std::optional<QString>> leerLlavero(QString cuenta)
{
    // Owned by the coroutine; the queued read only writes to it while it is alive.
    auto lectura = std::make_unique<Lectura>();
    QPointer<Lectura> destino(lectura.get());
    encolar([cuenta, destino]() -> QCoro::Task<> {
        auto tarea = Llavero::actual().leer(cuenta);
        auto valor = co_await std::move(tarea);
        if (destino) {
            destino->valor = std::move(valor);
            emit destino->listo();
        }
    });
    if (!lectura->valor) {
        auto listo = proximaSenal(lectura.get(), &Lectura::listo);
        co_await listo;
    }
    co_return *lectura->valor;
}

void guardarLlavero(const QString& valor, const QString& cuenta)
{
    encolar([valor, cuenta] { return Llavero::actual().guardar(valor, cuenta); });
}

void borrarLlavero(const QString& cuenta)
{
    encolar([cuenta] { return Llavero::actual().borrar(cuenta); });
}

#include "Llavero.moc"
