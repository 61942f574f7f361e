#pragma once

#include <QObject>
#include <QSettings>
#include <QVariant>

#include <optional>

// The stored user settings, with one signal that tells which key changed.
// Writers go through `poner`/`quitar` so every listener hears the change.
class Preferencias : public QObject {
    Q_OBJECT
public:
    // The application's own settings (organisation "Tavro", application "Tavro Console").
    static Preferencias& compartidas();
    // A separate suite of settings (for example "com.tavro.console.pruebas").
    static Preferencias& suite(const QString& nombre);

    QVariant valor(const QString& clave, const QVariant& porDefecto = {}) const;
    bool booleano(const QString& clave, bool porDefecto = false) const;
    QString texto(const QString& clave, const QString& porDefecto = {}) const;
    QStringList lista(const QString& clave) const;
    bool contiene(const QString& clave) const;

    void poner(const QString& clave, const QVariant& valor);
    void quitar(const QString& clave);
    // Forgets every key; for tests.
    void borrarTodo();

    // The sentence said when a write could not reach the disk, once known.
    const std::optional<QString>& fallo() const { return fallo_; }

signals:
    void cambio(const QString& clave);
    // A write could not reach the disk: the settings hold for this run only. Said once.
    void noSeGuardaron(const QString& texto);

private:
    explicit Preferencias(QSettings* ajustes);
    void comprobar();

    QSettings* ajustes_;
    std::optional<QString> fallo_;
};
