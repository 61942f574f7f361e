#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// What a read found: the value, none when there is no such item, or that the store failed.
struct LecturaLlavero {
    std::optional<QString> valor;
    bool fallo = false;
};

// Where the credentials live between launches: the desktop's secret store in the app, memory in
// tests. Items are keyed by account name ("llave", "sesion", "llaveId"); nothing is ever written
// to a file in clear. The desktop's store answers over the session bus, so every operation is
// awaited rather than waited for, and tells whether the store did it.
class Llavero {
public:
    virtual ~Llavero() = default;
    virtual QCoro::Task<LecturaLlavero> leer(QString cuenta) = 0;
    // False when the store refused or did not answer. A save replaces; deleting an absent item is done.
    virtual QCoro::Task<bool> guardar(QString valor, QString cuenta) = 0;
    virtual QCoro::Task<bool> borrar(QString cuenta) = 0;

    // The store in use (the desktop's secret store unless another was installed).
    static Llavero& actual();
    // Installs another store, for tests.
    static void usar(std::unique_ptr<Llavero> llavero);
    // The store answers again after it failed: the deletes it left undone are queued again. The
    // desktop's store calls it when a call it left waiting ends; the queue, after any success.
    static void respondio();
    // Whether a delete of `cuenta` is still to be done (it then reads as absent).
    static bool pendienteDeBorrar(const QString& cuenta);
};

// The desktop's Secret Service through QtKeychain, service "com.tavro.console". An operation not
// answered within 3 s fails; from then on every operation fails at once, until the store answers
// one of those it left waiting (a stuck keyring would otherwise cost 3 s per item).
class LlaveroSistema : public Llavero {
public:
    QCoro::Task<LecturaLlavero> leer(QString cuenta) override;
    QCoro::Task<bool> guardar(QString valor, QString cuenta) override;
    QCoro::Task<bool> borrar(QString cuenta) override;
};

// Keeps the items in memory for the life of the process; answers at once.
class LlaveroMemoria : public Llavero {
public:
    QCoro::Task<LecturaLlavero> leer(QString cuenta) override;
    QCoro::Task<bool> guardar(QString valor, QString cuenta) override;
    QCoro::Task<bool> borrar(QString cuenta) override;

private:
    QHash<QString, QString> items_;
};

// The store's operations, carried out one at a time in the order they were asked for, so a read
// sees every write and delete asked before it. Writes and deletes return at once; `alTerminar`,
// when given, hears whether the store did it. A delete the store did not do is remembered in the
// settings ("llaveroPorBorrar") and done again when the store answers, or by the first read of
// that account, even in a later run, which then reads nothing.
QCoro::Task<std::optional<QString>> leerLlavero(QString cuenta); // a failure reads as nothing
// Reads the accounts side by side, in one turn of the queue.
QCoro::Task<QList<LecturaLlavero>> leerLlaveros(QStringList cuentas);
void guardarLlavero(const QString& valor, const QString& cuenta, std::function<void(bool)> alTerminar = {});
void borrarLlavero(const QString& cuenta, std::function<void(bool)> alTerminar = {});
// One account's part of a change: its new value, or nothing to delete it.
struct CambioLlavero {
    QString cuenta;
    std::optional<QString> valor;
};
// Reads `cuentas` and makes the changes `cambio` returns for them, all in one turn of the queue, so no
// other operation of this process comes between. An account `cambio` leaves out stays as it is; a
// failed read is handed on as such. `alTerminar` hears whether every change was done.
void cambiarLlaveros(QStringList cuentas, std::function<QList<CambioLlavero>(const QList<LecturaLlavero>&)> cambio,
                     std::function<void(bool)> alTerminar = {});
// Deletes `borradas` only while the stored credentials are those of `llave` or `sesion` (or none
// are stored): another console may have stored its own there since. Marked at once like any
// delete, with whose credentials they are: a console that quits first, or a store that cannot be
// read, leaves the delete for later, done on the same condition. `alTerminar` hears whether the
// store answered (leaving another's items is done too).
void borrarLlaverosSi(QStringList borradas, std::optional<QString> llave, std::optional<QString> sesion,
                      std::function<void(bool)> alTerminar = {});
