#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Entreno;
class Mazo;
class Servidor;
class ServidorIxa;
class Vigia;

// What every main window hands to the views below it: the app-wide objects, owned by the app
// for its whole life, and the few readings of them that the tab router follows. The readings
// are functions so a test can drive the router without a network or a training run.
class EntornoApp : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Entreno* entreno = nullptr;
    Servidor* servidor = nullptr;
    ServidorIxa* servidorIxa = nullptr;
    Vigia* vigia = nullptr;
    Mazo* mazo = nullptr;

    // The session's API key and web session (none when signed out; empty text counts as present).
    std::function<std::optional<QString>()> llave = [] { return std::nullopt; };
    std::function<std::optional<QString>()> sesion = [] { return std::nullopt; };
    // While the stored credentials are still being read, no place can be chosen yet.
    std::function<bool()> restaurando = [] { return false; };
    // Whether the account has training (the session's own answer).
    std::function<bool()> comprobarEntrenamiento = [] { return false; };
    // Whether the local run has progress, the open project's name, and whether the run source
    // shows an error or a stopped run (the window background glows red then).
    std::function<bool()> hayProgreso = [] { return false; };
    std::function<QString()> nombreProyecto = [] { return QString(); };
    std::function<bool()> fallaEntreno = [] { return false; };
    // The signed-in user once known: name and avatar id.
    struct Usuario {
        QString nombre;
        std::optional<QString> avatar;
    };
    std::function<std::optional<Usuario>()> usuario = [] { return std::nullopt; };
    // The title of the latest notice that arrived while the console was in front.
    std::function<std::optional<QString>()> avisoReciente = [] { return std::nullopt; };

signals:
    // Any of the readings above may have changed.
    void cambio();
};
