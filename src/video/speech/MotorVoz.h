#pragma once

#include "video/model/EdicionVideoTipos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

// The speech analyser: timed words of a sound file in a given spoken language. Every call may load
// a model or read a file: call it from a worker, never from the window's thread. Implementations
// are safe to call from several threads.
class MotorVoz {
public:
    // What one transcription heard: the words in spoken order on the file's clock, and the mean of
    // the confidences the engine gave them (0 when it gave none).
    struct Transcripcion {
        QList<EdicionVideoTipos::Palabra> palabras;
        double confianza = 0;
    };

    // A run of the engine's text, with the time range and confidence it carries, when it does.
    struct Tramo {
        QString texto;
        std::optional<std::pair<double, double>> rango;
        std::optional<double> confianza;
    };
    // One result of the engine; only final ones count.
    struct Resultado {
        bool final = true;
        QList<Tramo> tramos;
    };

    virtual ~MotorVoz() = default;

    // The locale the engine serves for `locale` ("es-MX" → itself or a close one), none when it
    // serves none of its language.
    virtual std::optional<QString> buscarLocaleSoportado(const QString& locale) = 0;
    // The locales whose models are present, in the engine's order.
    virtual QStringList localesInstalados() = 0;
    // The words of `archivo` heard in `locale` (one the engine supports). Throws when the file
    // cannot be read or the analysis fails. `cancelar`, when given, ends it early (by a throw) and
    // keeps it from waiting behind another call.
    virtual Transcripcion transcribir(const QString& archivo, const QString& locale,
                                      const std::atomic<bool>* cancelar = nullptr) = 0;

    // Keeps what the engine loads (its model) between calls while the token lives; the last
    // token to go frees it, on whichever thread drops it. Without a token each call loads and
    // frees on its own.
    virtual std::shared_ptr<void> reservar() { return {}; }

    // The sentence for the user when the engine cannot work (no model, say); none when it can.
    virtual std::optional<QString> aviso() { return std::nullopt; }
    // Whether the engine has no model at all and would use the one the console can download.
    virtual bool faltaModeloDescargable() { return false; }

    // Words and mean confidence from the engine's results: final results only; runs without a time
    // range or with only blanks (spaces, tabs) are dropped, the rest trimmed.
    static Transcripcion recoger(const QList<Resultado>& resultados);
};
