#pragma once

// Scripted speech engines for the tests: a speech analyser that answers per locale and records
// every call, and an older recogniser whose script is played from a thread of its own.

#include "video/speech/MotorVoz.h"
#include "video/speech/Reconocedor.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The analyser. Every call runs on a worker; the test reads the records after the task ends.
class MotorVozFalso : public MotorVoz {
public:
    // What one transcription call saw.
    struct Llamada {
        QString archivo;
        QString locale;
        bool existia = false;        // the file was there while it was transcribed
        bool carpetaPrivada = false; // its folder had mode 0700
        double largo = 0;            // seconds of sound in it; 0 when it could not be probed
        bool cancelada = false;      // its cancel flag was set while it ran
    };

    // Locales served; empty: every locale is served as itself.
    QStringList soportados;
    // Installed models.
    QStringList instalados;
    // The answer per locale; a locale without one hears nothing.
    QHash<QString, Transcripcion> respuestas;
    // Locales whose transcription throws.
    QStringList fallan;
    // Called on the worker at the start of each transcription.
    std::function<void()> alTranscribir;
    // While set, a transcription given a cancel flag runs until the flag is set (at most 30 s),
    // as a long file would; `enCurso` counts those running.
    std::atomic<bool> hastaCancelar{false};
    std::atomic<int> enCurso{0};

    // The engine's notice while it cannot work (no model, say); none: it works. `descargable`:
    // the model the console offers to download would mend it.
    std::optional<QString> sinModelo;
    bool descargable = false;

    std::optional<QString> buscarLocaleSoportado(const QString& locale) override;
    QStringList localesInstalados() override;
    std::optional<QString> aviso() override;
    bool faltaModeloDescargable() override;
    Transcripcion transcribir(const QString& archivo, const QString& locale, const std::atomic<bool>* cancelar) override;

    QList<Llamada> llamadas() const;

private:
    mutable QMutex cerrojo_;
    QList<Llamada> llamadas_;
};

// One recogniser; `guion` is played in order on a new thread when recognition starts.
class ReconocedorFalso : public Reconocedor {
public:
    struct Llamada {
        std::optional<Resultado> resultado;
        std::optional<Error> error;
    };

    ReconocedorFalso(QList<Llamada> guion, bool disponible = true) : guion_(std::move(guion)), disponible_(disponible) {}
    ~ReconocedorFalso() override;

    bool disponible() const override { return disponible_; }
    bool reconoceEnDispositivo() const override { return true; }
    void iniciar(const Solicitud& solicitud, Manejador manejador) override;

    QList<Solicitud> solicitudes() const;

private:
    QList<Llamada> guion_;
    bool disponible_;
    mutable QMutex cerrojo_;
    QList<Solicitud> solicitudes_;
    std::vector<std::thread> hilos_;
};

// The platform side: the permission answered from another thread, recognisers per locale.
class ReconocimientoFalso : public ServicioReconocimiento {
public:
    Permiso respuesta = Permiso::autorizado;
    QHash<QString, std::shared_ptr<ReconocedorFalso>> porLocale;
    std::shared_ptr<ReconocedorFalso> predeterminado;

    void pedirAutorizacion(std::function<void(Permiso)> respuesta) override;
    std::shared_ptr<Reconocedor> crear(const QString& locale) override;
    std::shared_ptr<Reconocedor> crearPredeterminado() override;

    int permisosPedidos() const;
    QStringList creados() const;  // the locales asked for, "*" for the default one

    ~ReconocimientoFalso() override;

private:
    mutable QMutex cerrojo_;
    int permisos_ = 0;
    QStringList creados_;
    std::vector<std::thread> hilos_;
};
