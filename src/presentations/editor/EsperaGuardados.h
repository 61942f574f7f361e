#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class Confirmacion;

class ObraEditable;

// Quitting, signing out, closing a window or closing a tab no longer cuts a presentation's save short: while an
// open document has unsaved edits, a picture on its way, a save on its way or a save that failed,
// the quit or the close is held and the documents of that window or tab (all of them for a quit)
// save now under the tab's working overlay. When they are all saved the quit or close goes on;
// when one is still not (the save failed again, or `limite` passed) the user is asked whether to
// leave without saving or stay.
// One filter on the application, made on first use.
class EsperaGuardados : public QObject {
    Q_OBJECT
public:
    static constexpr int limiteMs = 10'000;

    static EsperaGuardados& compartida();

    // Follows `obra` while it lives. `vista` places it in a window (absent once its editor is
    // gone: it then counts for every window); `portal` shows and hides its tab's working overlay.
    void seguir(ObraEditable* obra, QWidget* vista, std::function<void(bool)> portal = {});
    void soltarVista(ObraEditable* obra);

    // Whether a document of `ventana` (a window, or a tab's content; any window when null) has
    // something to save.
    bool hayPendientes(const QWidget* ventana) const;
    bool esperando() const { return esperando_ > 0; }
    // The user chose to leave `obra` without saving: nothing tries to save it any more.
    bool dejada(const ObraEditable* obra) const;

    // What happens once a held quit may go on (the application's quit by default).
    void ponerSalir(std::function<void()> salir) { salir_ = std::move(salir); }
    void ponerLimite(int ms) { limite_ = ms; }
    // The question shown while a held quit or close waits for the user's answer.
    Confirmacion* pregunta() const;

signals:
    void esperaTerminada();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Seguida {
        QPointer<ObraEditable> obra;
        QPointer<QWidget> vista;
        bool conVista = false;
        std::function<void(bool)> portal;
    };

    EsperaGuardados();
    QList<Seguida> pendientes(const QWidget* ventana) const;
    // `luego` hears whether the way out goes on: false when the user chose to stay.
    void esperarY(const QWidget* ventana, std::function<void(bool)> luego);
    void preguntarY(const QList<Seguida>& lista, std::function<void(bool)> luego);
    void pasarPuerta(std::function<void(bool)> responder);
    void salirTrasEsperar();
    void salirYa();
    void seguirCola();

    QList<Seguida> seguidas_;
    int esperando_ = 0;
    bool saliendo_ = false;
    QList<QPointer<QWidget>> cerrando_;
    // What the running wait is for: a window or a tab's content, or everything (a quit, a sign-out).
    QPointer<const QWidget> esperaDe_;
    bool esperaTodo_ = false;
    // The running wait is a quit's.
    bool esperaSalida_ = false;
    // Ways out that came while a wait ran, each tried again once it has ended.
    QList<std::function<void()>> enCola_;
    // Documents the user chose to leave without saving.
    QList<QPointer<ObraEditable>> dejadas_;
    std::function<void()> salir_;
    int limite_ = limiteMs;
    QPointer<Confirmacion> pregunta_;
};
