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
#include <vector>

namespace {

const QString servicio = QStringLiteral("com.tavro.console");

std::unique_ptr<Llavero>& instalado()
{
    static std::unique_ptr<Llavero> llavero;
    return llavero;
}

// Set when an operation went unanswered; cleared when the store answers one of those.
bool mudo = false;

// Runs a QtKeychain job to its end; false when the store does not answer it within 3 s (or has
// left one unanswered already), in which case the job is left to delete itself whenever it ends.
template<class Trabajo>
QCoro::Task<bool> correr(std::unique_ptr<Trabajo>& trabajo)
{
    if (mudo)
        co_return false;
    trabajo->setAutoDelete(false);
    trabajo->setInsecureFallback(false);
    auto fin = qCoro(trabajo.get(), &QKeychain::Job::finished, std::chrono::seconds(3));
    trabajo->start();
    const auto terminado = co_await std::move(fin);
    if (!terminado) {
        mudo = true;
        Trabajo* suelto = trabajo.release();
        QObject::connect(suelto, &QKeychain::Job::finished, suelto, [suelto] {
            mudo = false;
            suelto->deleteLater();
        });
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
    std::optional<QList<LecturaLlavero>> valores;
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

QCoro::Task<LecturaLlavero> LlaveroSistema::leer(QString cuenta)
{
    auto trabajo = std::make_unique<QKeychain::ReadPasswordJob>(servicio);
    trabajo->setKey(cuenta);
    auto corrida = correr(trabajo);
    if (!co_await std::move(corrida))
        co_return LecturaLlavero{std::nullopt, true};
    if (trabajo->error() == QKeychain::EntryNotFound)
        co_return LecturaLlavero{};
    if (trabajo->error() != QKeychain::NoError)
        co_return LecturaLlavero{std::nullopt, true};
    const QByteArray datos = trabajo->binaryData();
    auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador(datos);
    // Bytes that are not UTF-8 are not an item of ours.
    if (decodificador.hasError())
        co_return LecturaLlavero{};
    co_return LecturaLlavero{texto};
}

QCoro::Task<bool> LlaveroSistema::guardar(QString valor, QString cuenta)
{
    auto borrado = borrar(cuenta);
    if (!co_await std::move(borrado))
        co_return false;
    auto trabajo = std::make_unique<QKeychain::WritePasswordJob>(servicio);
    trabajo->setKey(cuenta);
    trabajo->setBinaryData(valor.toUtf8());
    auto corrida = correr(trabajo);
    co_return co_await std::move(corrida) && trabajo->error() == QKeychain::NoError;
}

QCoro::Task<bool> LlaveroSistema::borrar(QString cuenta)
{
    auto trabajo = std::make_unique<QKeychain::DeletePasswordJob>(servicio);
    trabajo->setKey(cuenta);
    auto corrida = correr(trabajo);
    if (!co_await std::move(corrida))
        co_return false;
    co_return trabajo->error() == QKeychain::NoError || trabajo->error() == QKeychain::EntryNotFound;
}

QCoro::Task<LecturaLlavero> LlaveroMemoria::leer(QString cuenta)
{
    if (const auto it = items_.constFind(cuenta); it != items_.constEnd())
        co_return LecturaLlavero{it.value()};
    co_return LecturaLlavero{};
}

QCoro::Task<bool> LlaveroMemoria::guardar(QString valor, QString cuenta)
{
    items_.insert(cuenta, valor);
    co_return true;
}

QCoro::Task<bool> LlaveroMemoria::borrar(QString cuenta)
{
    items_.remove(cuenta);
    co_return true;
}

namespace {

// Every read is started before any is awaited: a slow store costs its wait once.
QCoro::Task<> leerJuntas(QStringList cuentas, QPointer<Lectura> destino)
{
    std::vector<QCoro::Task<LecturaLlavero>> tareas;
    for (const QString& cuenta : cuentas)
        tareas.push_back(Llavero::actual().leer(cuenta));
    QList<LecturaLlavero> valores;
    for (auto& tarea : tareas)
        valores.append(co_await std::move(tarea));
    if (destino) {
        destino->valores = std::move(valores);
        emit destino->listo();
    }
}

// Runs a write or delete and tells `alTerminar`, if any, how it went.
QCoro::Task<> cambiar(std::function<QCoro::Task<bool>()> operacion, std::function<void(bool)> alTerminar)
{
    auto tarea = operacion();
    const bool hecho = co_await std::move(tarea);
    if (alTerminar)
        alTerminar(hecho);
}

} // namespace

QCoro::Task<QList<LecturaLlavero>> leerLlaveros(QStringList cuentas)
{
    // Owned by the coroutine; the queued read only writes to it while it is alive.
    auto lectura = std::make_unique<Lectura>();
    QPointer<Lectura> destino(lectura.get());
    encolar([cuentas, destino] { return leerJuntas(cuentas, destino); });
    if (!lectura->valores) {
        auto listo = proximaSenal(lectura.get(), &Lectura::listo);
        co_await listo;
    }
    co_return *lectura->valores;
}

QCoro::Task<std::optional<QString>> leerLlavero(QString cuenta)
{
    auto lectura = leerLlaveros({cuenta});
    const QList<LecturaLlavero> valores = co_await std::move(lectura);
    co_return valores.first().valor;
}

void guardarLlavero(const QString& valor, const QString& cuenta, std::function<void(bool)> alTerminar)
{
    auto operacion = [valor, cuenta] { return Llavero::actual().guardar(valor, cuenta); };
    encolar([operacion, alTerminar] { return cambiar(operacion, alTerminar); });
}

void borrarLlavero(const QString& cuenta, std::function<void(bool)> alTerminar)
{
    auto operacion = [cuenta] { return Llavero::actual().borrar(cuenta); };
    encolar([operacion, alTerminar] { return cambiar(operacion, alTerminar); });
}

#include "Llavero.moc"
