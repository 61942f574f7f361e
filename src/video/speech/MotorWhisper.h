#pragma once

#include "video/speech/MotorVoz.h"

#include <QMutex>
#include <QString>

#include <atomic>

#include <memory>
#include <optional>

struct whisper_context;

// The speech analyser on whisper.cpp. Its model is a ggml Whisper file in the models folder: one
// the user adds, or the `base` one the console downloads when asked (DescargaModelo); none ships.
// The model is read on first use and freed when the last reservation goes (or after the call,
// without one), so a session at rest holds none. Without a model that loads, every call hears
// nothing and `aviso` says how to add one. A model that lands later is used by the next call.
//
// A multilingual model serves the four spoken languages, installed as es-US, en-US, pt-BR and
// fr-FR; an English-only model serves en-US alone.
class MotorWhisper : public MotorVoz {
public:
    // `modelo`: the model file to use; when not given, the one `buscarModelo` finds.
    explicit MotorWhisper(std::optional<QString> modelo = std::nullopt);
    ~MotorWhisper() override;

    std::optional<QString> buscarLocaleSoportado(const QString& locale) override;
    QStringList localesInstalados() override;
    Transcripcion transcribir(const QString& archivo, const QString& locale,
                              const std::atomic<bool>* cancelar = nullptr) override;
    std::shared_ptr<void> reservar() override;
    std::optional<QString> aviso() override;
    bool faltaModeloDescargable() override;

    // The folder the user puts models in: "voz" in the console's data folder.
    static QString carpetaModelos();
    // The model file: TAVRO_MODELO_VOZ when set, else the first *.bin by name in `carpetaModelos`
    // other than the downloaded one, else the downloaded one: a model the user adds wins.
    static std::optional<QString> buscarModelo();
    // The sentence shown when there is no model that loads.
    static QString mensajeSinModelo();

private:
    // Loads the model when it is not loaded; false when it cannot be. Called under `cerrojo_`.
    bool cargar();
    // Takes `cerrojo_`, giving up (throwing) once `cancelar` is set.
    void tomar(const std::atomic<bool>* cancelar);
    // Frees the model when no reservation holds it. Called under `cerrojo_` at the end of every call.
    void soltarSiLibre();

    QMutex cerrojo_;
    std::optional<QString> modelo_;
    whisper_context* contexto_ = nullptr;
    std::optional<QString> fallo_;  // the model file that last failed to load
    // Counted without `cerrojo_`: taking or dropping a reservation never waits for a transcription.
    std::atomic<int> reservas_{0};
};
