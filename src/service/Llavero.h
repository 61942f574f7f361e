#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Where the credentials live between launches: the desktop's secret store in the app, memory in
// tests. Items are keyed by account name ("llave", "sesion", "llaveId"); nothing is ever written
// to a file in clear, and no operation reports an error. The desktop's store answers over the
// session bus, so every operation is awaited rather than waited for.
class Llavero {
public:
    virtual ~Llavero() = default;
    virtual QCoro::Task<std::optional<QString>> leer(QString cuenta) = 0;
    virtual QCoro::Task<> guardar(QString valor, QString cuenta) = 0; // replaces
    virtual QCoro::Task<> borrar(QString cuenta) = 0;

    // The store in use (the desktop's secret store unless another was installed).
    static Llavero& actual();
    // Installs another store, for tests.
    static void usar(std::unique_ptr<Llavero> llavero);
};

// The desktop's Secret Service through QtKeychain, service "com.tavro.console". An answer that
// takes over 30 s counts as absent.
class LlaveroSistema : public Llavero {
public:
    QCoro::Task<std::optional<QString>> leer(QString cuenta) override;
    QCoro::Task<> guardar(QString valor, QString cuenta) override;
    QCoro::Task<> borrar(QString cuenta) override;
};

// Keeps the items in memory for the life of the process; answers at once.
class LlaveroMemoria : public Llavero {
public:
    QCoro::Task<std::optional<QString>> leer(QString cuenta) override;
    QCoro::Task<> guardar(QString valor, QString cuenta) override;
    QCoro::Task<> borrar(QString cuenta) override;

private:
    QHash<QString, QString> items_;
};

// The store's operations, carried out one at a time in the order they were asked for, so a read
// sees every write and delete asked before it. Writes and deletes return at once.
QCoro::Task<std::optional<QString>> leerLlavero(QString cuenta);
void guardarLlavero(const QString& valor, const QString& cuenta);
void borrarLlavero(const QString& cuenta);
