#include "service/Llavero.h"

#include "platform/Preferencias.h"
#include "platform/ProximaSenal.h"

#include <QCryptographicHash>
#include <QHash>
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
            Llavero::respondio();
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

// Deletes asked for and not yet done, kept in the settings so that the next start deletes them
// before it reads anything: a keyring that did not answer at sign-out must not sign the next
// person in. An account's mark goes once a delete or a save of it asked after the mark is done.
// A mark is the account's name, or the name, "|" and whose credentials it deletes: the SHA-256 of
// the key and of the session (never the values), so that what another console stored since stays.
const QString clavePorBorrar = QStringLiteral("llaveroPorBorrar");

// Read from the file as it is now: another console may have added or cleared a mark since.
QStringList marcas()
{
    Preferencias& ajustes = Preferencias::compartidas();
    ajustes.alDia();
    return ajustes.lista(clavePorBorrar);
}

QString cuentaDe(const QString& marca) { return marca.section(QLatin1Char('|'), 0, 0); }

// The marked accounts.
QStringList porBorrar()
{
    QStringList cuentas;
    for (const QString& marca : marcas())
        cuentas.append(cuentaDe(marca));
    return cuentas;
}

// The account's mark: empty when unmarked.
QString marcaDe(const QString& cuenta)
{
    for (const QString& marca : marcas())
        if (cuentaDe(marca) == cuenta)
            return marca;
    return {};
}

QString huella(const std::optional<QString>& valor)
{
    return valor ? QString::fromLatin1(QCryptographicHash::hash(valor->toUtf8(), QCryptographicHash::Sha256).toHex())
                 : QString();
}

void ponerMarcas(const QStringList& lista)
{
    if (lista.isEmpty())
        Preferencias::compartidas().quitar(clavePorBorrar);
    else
        Preferencias::compartidas().poner(clavePorBorrar, lista);
}

// `condicion`: whose credentials it deletes; empty: whatever is there.
void marcar(const QString& cuenta, const QString& condicion = {})
{
    const QString nueva = condicion.isEmpty() ? cuenta : cuenta + QLatin1Char('|') + condicion;
    QStringList lista = marcas();
    if (lista.contains(nueva))
        return;
    lista.removeIf([&cuenta](const QString& m) { return cuentaDe(m) == cuenta; });
    lista.append(nueva);
    ponerMarcas(lista);
}

void desmarcar(const QString& cuenta)
{
    QStringList cuentas = marcas();
    if (!cuentas.removeIf([&cuenta](const QString& m) { return cuentaDe(m) == cuenta; }))
        return;
    if (cuentas.isEmpty())
        Preferencias::compartidas().quitar(clavePorBorrar);
    else
        Preferencias::compartidas().poner(clavePorBorrar, cuentas);
}

// Each save or delete asked of an account takes the next number: a done operation clears the
// mark only when nothing was asked of that account after it.
QHash<QString, quint64>& pedidos()
{
    static QHash<QString, quint64> valor;
    return valor;
}

quint64 pedir(const QString& cuenta) { return ++pedidos()[cuenta]; }

void hecho(const QString& cuenta, quint64 pedido, bool bien)
{
    if (bien && pedidos().value(cuenta) == pedido)
        desmarcar(cuenta);
}

// A retry of the marked deletes is in the queue.
bool reintentoEnCola = false;

void reintentar();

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

void Llavero::respondio()
{
    if (!porBorrar().isEmpty())
        reintentar();
}

bool Llavero::pendienteDeBorrar(const QString& cuenta) { return !marcaDe(cuenta).isEmpty(); }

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
    // The store replaces the item in place: a write that fails leaves the old one, never none.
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

// Whether the stored credentials are those `condicion` names (or none are left); nothing when the
// store could not be read.
QCoro::Task<std::optional<bool>> sonSuyas(QString condicion)
{
    auto llave = Llavero::actual().leer(QStringLiteral("llave"));
    auto sesion = Llavero::actual().leer(QStringLiteral("sesion"));
    const LecturaLlavero l = co_await std::move(llave);
    const LecturaLlavero s = co_await std::move(sesion);
    if (l.fallo || s.fallo)
        co_return std::nullopt;
    const QString deLlave = condicion.section(QLatin1Char('|'), 0, 0);
    const QString deSesion = condicion.section(QLatin1Char('|'), 1, 1);
    co_return (!l.valor && !s.valor) || (l.valor && !deLlave.isEmpty() && huella(l.valor) == deLlave)
        || (s.valor && !deSesion.isEmpty() && huella(s.valor) == deSesion);
}

// Does the account's marked delete, when the mark's credentials are still the stored ones; false
// when the store did not answer (the mark stays).
QCoro::Task<bool> borrarMarcada(QString cuenta)
{
    const QString marca = marcaDe(cuenta);
    if (marca.isEmpty())
        co_return true;
    const quint64 pedido = pedidos().value(cuenta);
    if (marca.contains(QLatin1Char('|'))) {
        auto decision = sonSuyas(marca.section(QLatin1Char('|'), 1));
        const std::optional<bool> suyas = co_await std::move(decision);
        if (!suyas)
            co_return false;
        if (!*suyas) {
            hecho(cuenta, pedido, true);
            co_return true;
        }
    }
    auto borrado = Llavero::actual().borrar(cuenta);
    const bool bien = co_await std::move(borrado);
    hecho(cuenta, pedido, bien);
    co_return bien;
}

// A marked account's delete is done before it is read: what it deleted reads as absent.
QCoro::Task<LecturaLlavero> leerOBorrar(QString cuenta)
{
    if (!marcaDe(cuenta).isEmpty()) {
        auto borrado = borrarMarcada(cuenta);
        if (!co_await std::move(borrado))
            co_return LecturaLlavero{std::nullopt, true};
    }
    auto lectura = Llavero::actual().leer(cuenta);
    co_return co_await std::move(lectura);
}

// Every read is started before any is awaited: a slow store costs its wait once.
QCoro::Task<> leerJuntas(QStringList cuentas, QPointer<Lectura> destino)
{
    std::vector<QCoro::Task<LecturaLlavero>> tareas;
    for (const QString& cuenta : cuentas)
        tareas.push_back(leerOBorrar(cuenta));
    QList<LecturaLlavero> valores;
    bool respondio = false;
    for (auto& tarea : tareas) {
        valores.append(co_await std::move(tarea));
        respondio = respondio || !valores.last().fallo;
    }
    if (respondio)
        Llavero::respondio();
    if (destino) {
        destino->valores = std::move(valores);
        emit destino->listo();
    }
}

// Runs a write or delete and tells `alTerminar`, if any, how it went.
QCoro::Task<> cambiar(std::function<QCoro::Task<bool>()> operacion, QString cuenta, quint64 pedido,
                      std::function<void(bool)> alTerminar)
{
    auto tarea = operacion();
    const bool bien = co_await std::move(tarea);
    hecho(cuenta, pedido, bien);
    if (alTerminar)
        alTerminar(bien);
    // The store answers: what it left undone before is tried again.
    if (bien)
        Llavero::respondio();
}

// Deletes every marked account, in the queue's order.
QCoro::Task<> borrarMarcadas()
{
    reintentoEnCola = false;
    for (const QString& cuenta : porBorrar()) {
        auto borrado = borrarMarcada(cuenta);
        // A store that fails again is left until it answers again.
        if (!co_await std::move(borrado))
            break;
    }
}

QCoro::Task<> cambiarLeyendo(QStringList cuentas, QHash<QString, quint64> pedidosDe,
                             std::function<QList<CambioLlavero>(const QList<LecturaLlavero>&)> cambio,
                             std::function<void(bool)> alTerminar)
{
    // Started side by side: a slow store costs its wait once.
    std::vector<QCoro::Task<LecturaLlavero>> lecturas;
    for (const QString& cuenta : cuentas)
        lecturas.push_back(leerOBorrar(cuenta));
    QList<LecturaLlavero> leidas;
    for (auto& lectura : lecturas)
        leidas.append(co_await std::move(lectura));
    bool todo = true;
    for (const CambioLlavero& c : cambio(leidas)) {
        auto tarea = c.valor ? Llavero::actual().guardar(*c.valor, c.cuenta) : Llavero::actual().borrar(c.cuenta);
        const bool bien = co_await std::move(tarea);
        hecho(c.cuenta, pedidosDe.value(c.cuenta), bien);
        todo = todo && bien;
    }
    if (alTerminar)
        alTerminar(todo);
    if (todo)
        Llavero::respondio();
}

QCoro::Task<> borrarSiNuestras(QStringList borradas, std::function<void(bool)> alTerminar)
{
    bool bien = true;
    for (const QString& cuenta : borradas) {
        auto borrado = borrarMarcada(cuenta);
        if (!co_await std::move(borrado)) {
            bien = false;
            break;
        }
    }
    if (alTerminar)
        alTerminar(bien);
    if (bien)
        Llavero::respondio();
}

void reintentar()
{
    if (std::exchange(reintentoEnCola, true))
        return;
    encolar([] { return borrarMarcadas(); });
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
    const quint64 pedido = pedir(cuenta);
    encolar([operacion, cuenta, pedido, alTerminar] { return cambiar(operacion, cuenta, pedido, alTerminar); });
}

void borrarLlavero(const QString& cuenta, std::function<void(bool)> alTerminar)
{
    // Marked before it is queued: a console that quits before the store answers still knows.
    marcar(cuenta);
    auto operacion = [cuenta] { return Llavero::actual().borrar(cuenta); };
    const quint64 pedido = pedir(cuenta);
    encolar([operacion, cuenta, pedido, alTerminar] { return cambiar(operacion, cuenta, pedido, alTerminar); });
}

void cambiarLlaveros(QStringList cuentas, std::function<QList<CambioLlavero>(const QList<LecturaLlavero>&)> cambio,
                     std::function<void(bool)> alTerminar)
{
    QHash<QString, quint64> pedidosDe;
    for (const QString& cuenta : cuentas)
        pedidosDe.insert(cuenta, pedir(cuenta));
    // Changes only to accounts it read.
    auto soloLeidas = [cuentas, cambio](const QList<LecturaLlavero>& leidas) {
        QList<CambioLlavero> cambios = cambio(leidas);
        cambios.removeIf([&cuentas](const CambioLlavero& c) { return !cuentas.contains(c.cuenta); });
        return cambios;
    };
    encolar([cuentas, pedidosDe, soloLeidas, alTerminar] { return cambiarLeyendo(cuentas, pedidosDe, soloLeidas, alTerminar); });
}

void borrarLlaverosSi(QStringList borradas, std::optional<QString> llave, std::optional<QString> sesion,
                      std::function<void(bool)> alTerminar)
{
    const QString condicion = huella(llave) + QLatin1Char('|') + huella(sesion);
    for (const QString& cuenta : borradas) {
        marcar(cuenta, condicion);
        pedir(cuenta);
    }
    encolar([borradas, alTerminar] { return borrarSiNuestras(borradas, alTerminar); });
}

#include "Llavero.moc"
