#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Where the credentials live between launches: the desktop's secret store in the app, memory in
// tests. Items are keyed by account name ("llave", "sesion", "llaveId"); nothing is ever written
// to a file in clear, and no operation reports an error.
class Llavero {
public:
    virtual ~Llavero() = default;
    virtual std::optional<QString> leer(const QString& cuenta) = 0;
    virtual void guardar(const QString& valor, const QString& cuenta) = 0; // replaces
    virtual void borrar(const QString& cuenta) = 0;

    // The store in use (the desktop's secret store unless another was installed).
    static Llavero& actual();
    // Installs another store, for tests.
    static void usar(std::unique_ptr<Llavero> llavero);
};

// The desktop's Secret Service through QtKeychain, service "com.tavro.console".
class LlaveroSistema : public Llavero {
public:
    std::optional<QString> leer(const QString& cuenta) override;
    void guardar(const QString& valor, const QString& cuenta) override;
    void borrar(const QString& cuenta) override;
};

// Keeps the items in memory for the life of the process.
class LlaveroMemoria : public Llavero {
public:
    std::optional<QString> leer(const QString& cuenta) override;
    void guardar(const QString& valor, const QString& cuenta) override;
    void borrar(const QString& cuenta) override;

private:
    QHash<QString, QString> items_;
};

std::optional<QString> leerLlavero(const QString& cuenta);
void guardarLlavero(const QString& valor, const QString& cuenta);
void borrarLlavero(const QString& cuenta);
