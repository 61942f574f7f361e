#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

class RelojServicio;
#include "service/Vigia.h"

// The console's notifications. A notice that arrives while the console is in front is kept in
// `reciente` for 5 s (the shell shows it in a pill); one that arrives while another is shown waits
// its turn, so none hides another and may switch the followed run; a clicked
// notice follows the run it names ("run", "owner"). Notices shown while the console is in the
// background go to the desktop (org.freedesktop.Notifications); clicking one comes back here.
// This desktop has no remote push service: registering for it yields no device token, so
// `recibirToken` is only reached by tests.
//
//   Avisos::compartido()                 the one instance
//   conectarVigia(vigia)                 keeps the session weakly
//   pedirPermiso()                       at every sign-in (the desktop asks no permission)
//   recibirToken(bytes)                  a push token: given to the session as hex text
//   leerCorrida(datos)                   the texts under "run" and "owner"
//   notificar(titulo, cuerpo, datos)     a local notice: in front, the foreground path; else the desktop
//   alLlegarEnPrimerPlano(titulo, datos) the foreground path
//   alPulsar(datos)                      the clicked path
class Avisos : public QObject {
    Q_OBJECT
public:
    struct Corrida {
        std::optional<QString> run;
        std::optional<QString> owner;
    };

    static Avisos& compartido();

    void conectarVigia(Vigia* vigia);
    Vigia* vigia() const { return vigia_; }
    void pedirPermiso();
    void recibirToken(const QByteArray& token);
    static Corrida leerCorrida(const QVariantMap& datos);

    const std::optional<QString>& reciente() const { return reciente_; }

    void notificar(const QString& titulo, const QString& cuerpo, const QVariantMap& datos = {});
    void alLlegarEnPrimerPlano(const QString& titulo, const QVariantMap& datos);
    void alPulsar(const QVariantMap& datos);
    // A notice for the next time a window of the console is on screen (this one's next, or the
    // next start): the way out that made it left none to show it in.
    static void guardarParaLuego(const QString& titulo);
    // Shows the notices kept for later, each in its turn, and forgets them.
    static void decirGuardados();

    // Tests step the 5 s notice timer in virtual time; the notices shown or waiting are dropped.
    void usarReloj(RelojServicio* reloj);

signals:
    void recienteCambio();

private slots:
    void accionInvocada(uint id, const QString& accion);
    void avisoCerrado(uint id, uint razon);

private:
    Avisos();
    void ponerReciente(const std::optional<QString>& valor);
    // Shows `titulo` now, or after the notices before it, each for 5 s.
    void mostrar(const QString& titulo);
    void programarTurno();
    void pasarTurno();
    void registrarRemotas();
    void mostrarEnEscritorio(const QString& titulo, const QString& cuerpo, const QVariantMap& datos);

    QPointer<Vigia> vigia_;
    std::optional<QString> reciente_;
    QStringList cola_;
    quint64 turno_ = 0;
    RelojServicio* reloj_;
    bool escuchando_ = false;
    QHash<uint, QVariantMap> enEscritorio_;
};
