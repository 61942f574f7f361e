#pragma once

#include <QDBusVariant>
#include <QObject>
#include <optional>

// The one app-wide appearance (light or dark) that every colour token resolves against,
// and the desktop's reduce-motion wish. "aspecto" picks it: "claro", "oscuro", or anything
// else follows the desktop's colour scheme from the freedesktop settings portal.
class Apariencia : public QObject {
    Q_OBJECT
public:
    static Apariencia& actual();
    // Starts asking the desktop, and opening Qt's session bus connection, on worker threads, so
    // that neither the first `actual()` nor the first window waits on the bus. May be called
    // before the QApplication exists.
    static void empezarLectura();
    // Waits for those workers, and for the one that subscribes to the desktop's changes (made by the
    // first `actual()`): a process that ends while one is still inside Qt's bus code tears Qt's
    // statics down under it.
    static void esperarLectura();

    bool oscuro() const { return oscuro_; }
    // The desktop asks for less animation (the system's reduce-motion setting).
    bool sistemaReduceMovimiento() const { return sistemaQuieto_; }

    // Pins the appearance whatever "aspecto" says (tests, screenshots); nullopt releases it.
    void forzar(std::optional<bool> oscuro);

signals:
    void cambio();

private:
    Apariencia();
    void recalcular();
    void leerEscritorio();
    Q_SLOT void ajusteEscritorio(const QString& espacio, const QString& clave, const QDBusVariant& valor);
    Q_SLOT void portalLlega(const QString& nombre, const QString& antes, const QString& ahora);

    bool oscuro_ = false;
    bool escritorioOscuro_ = false;
    bool sistemaQuieto_ = false;
    std::optional<bool> forzado_;
};
