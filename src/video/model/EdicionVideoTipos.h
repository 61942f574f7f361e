#pragma once

#include "video/model/Casos.h"
#include "video/model/ColorTramo.h"
#include "video/model/Geometria.h"
#include "video/model/Recorte.h"
#include "video/model/Transicion.h"

#include <QString>
#include <QUuid>

#include <optional>

// The value types nested in the video editing session. The session class derives from
// this one, so they are reached as `EdicionVideo::Pieza`, `EdicionVideo::Ajuste`, ...
struct EdicionVideoTipos {
    // A stretch of the source timeline shown in the finished video, with its own sound,
    // speed, transition and look. A default-made piece has the values of a new piece.
    struct Pieza {
        QUuid id = QUuid::createUuid();
        double inicio = 0;  // seconds on the source timeline
        double fin = 0;
        bool mudo = false;
        double velocidad = 1;
        bool corteAntes = false;
        double opacidad = 1;
        double volumen = 1;
        std::optional<Transicion> transicion;
        double duracionTransicion = 0.6;
        std::optional<Recorte> recorte;
        ColorTramo color;
        Geometria geometria;

        // Seconds on the edited timeline.
        double calcularDuracion() const { return (fin - inicio) / velocidad; }
        // Same sound, speed, opacity, background removal, grade and geometry.
        bool tenerMismoAspecto(const Pieza& otra) const;

        QJsonObject toJson() const;
        static Pieza fromJson(const QJsonValue& valor);
        friend bool operator==(const Pieza&, const Pieza&) = default;
    };

    // How a request for a little more or a little less moves the last cut.
    enum class Ajuste { mas, menos, antes, despues };

    // One recognised word, on the source clock.
    struct Palabra {
        QString texto;
        double inicio = 0;
        double fin = 0;

        friend bool operator==(const Palabra&, const Palabra&) = default;
    };

    // One spoken sentence or pause of the source.
    struct Parte {
        QString id;
        double inicio = 0;
        double fin = 0;
        QString texto;
        bool pausa = false;

        friend bool operator==(const Parte&, const Parte&) = default;
    };

    // The state of an editing session; `mensaje` belongs to `cargando` and `error`.
    struct Estado {
        enum class Caso { cargando, error, vacio, listo };

        Caso caso = Caso::vacio;
        QString mensaje;

        static Estado cargando(QString m) { return {Caso::cargando, std::move(m)}; }
        static Estado error(QString m) { return {Caso::error, std::move(m)}; }
        static Estado vacio() { return {Caso::vacio, {}}; }
        static Estado listo() { return {Caso::listo, {}}; }

        friend bool operator==(const Estado& a, const Estado& b);
    };
};

template <>
struct Casos<EdicionVideoTipos::Ajuste> {
    using A = EdicionVideoTipos::Ajuste;
    static constexpr std::array<std::pair<A, const char*>, 4> lista{{
        {A::mas, "mas"}, {A::menos, "menos"}, {A::antes, "antes"}, {A::despues, "despues"},
    }};
};

size_t qHash(const EdicionVideoTipos::Pieza& p, size_t semilla = 0) noexcept;
size_t qHash(const EdicionVideoTipos::Parte& p, size_t semilla = 0) noexcept;
