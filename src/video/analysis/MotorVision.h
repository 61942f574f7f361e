#pragma once

#include "video/analysis/Mirada.h"

#include <QImage>
#include <QLatin1String>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// What an image-analysis engine sees in one frame, before the thresholds of `Mirada` are applied.
// Boxes and joints are in fractions of the frame (0 to 1 on both axes), origin at the bottom left.
// Engines are called from several workers at once.
class MotorVision {
public:
    struct Etiqueta {
        QString identificador;
        float confianza = 0;
    };
    struct Animal {
        QRectF caja;
        QList<Etiqueta> etiquetas;
    };
    struct Articulacion {
        QPointF punto;
        float confianza = 0;
    };
    // The joints of one hand; none when they could not be read.
    using Mano = std::optional<QList<Articulacion>>;

    struct Observaciones {
        QList<Etiqueta> clasificaciones;  // scene labels over the engine's vocabulary
        QList<Animal> animales;
        int humanos = 0;                  // people found, whatever their confidence
        // People the engine is not sure of: they count only when a neighbouring sample has a
        // person it is sure of (`confirmarPersonas`).
        int humanosDudosos = 0;
        QList<Mano> manos;                // at most 4
    };

    // The kinds of thing a request can ask an engine to look for.
    static constexpr QLatin1String tipoPersona{"persona"};
    static constexpr QLatin1String tipoGato{"gato"};
    static constexpr QLatin1String tipoPerro{"perro"};
    static constexpr QLatin1String tipoEscena{"escena"};
    static constexpr QLatin1String tipoMano{"mano"};
    static constexpr std::array<QLatin1String, 5> tipos{tipoPersona, tipoGato, tipoPerro, tipoEscena, tipoMano};

    virtual ~MotorVision() = default;
    // May throw: the frame then counts as one where nothing was seen.
    virtual Observaciones observar(const QImage& cuadro) = 0;
    // Whether this engine looks for that kind at all: when it does not, a frame without it says
    // nothing about whether it was there. An engine made for a test sees every kind.
    virtual bool puedeVer(const QString& tipo) const;

    // The engine of this build: the people of `Personas` and OpenCV's cat-face detector (nothing
    // for scene labels, dogs or hands); it sees nothing when OpenCV is not in the build.
    static std::shared_ptr<MotorVision> predeterminado();
};

// The record of one frame: scene labels above 0.1, animal labels above 0.3 with their boxes in
// observation order, every person, one box per hand that has a joint above 0.1; `t` as given.
Mirada construirMirada(double t, const MotorVision::Observaciones& observaciones);

// The box around a hand's joints above 0.1, at least 0.01 on each side; none without such a joint.
std::optional<QRectF> encuadrarMano(const MotorVision::Mano& mano);
