#pragma once

#include "video/model/Casos.h"
#include "video/model/ColorRGB.h"
#include "video/model/ColorTexto.h"
#include "video/model/Trazo.h"

#include <QUrl>
#include <QUuid>

#include <optional>

// One overlay on the edited timeline: a text, a sticker, a picture or a drawing stroke.
struct Superpuesto {
    // Entrance or exit animation. Nested here: the design system's animation helper owns the
    // global name `Animacion`.
    enum class Animacion { ninguna, aparecer, deslizar, saltar, crecer };

    // What the overlay shows.
    struct Tipo {
        enum class Caso { texto, estampa, imagen, trazo };

        Caso caso = Caso::texto;
        QString texto;  // for `texto` and `estampa`
        QUrl url;       // for `imagen`
        Trazo trazo;    // for `trazo`

        static Tipo deTexto(QString t) { return {Caso::texto, std::move(t), {}, {}}; }
        static Tipo deEstampa(QString t) { return {Caso::estampa, std::move(t), {}, {}}; }
        static Tipo deImagen(QUrl u) { return {Caso::imagen, {}, std::move(u), {}}; }
        static Tipo deTrazo(Trazo t) { return {Caso::trazo, {}, {}, std::move(t)}; }

        QJsonObject toJson() const;
        static Tipo fromJson(const QJsonValue& valor);
        // The same case and an equal payload.
        friend bool operator==(const Tipo& a, const Tipo& b);
    };

    // How an overlay is drawn at one instant.
    struct Animado {
        double opacidad = 0;
        double desplazamiento = 0;  // fraction of the frame height; positive moves down
        double escala = 1;
    };

    QUuid id = QUuid::createUuid();
    Tipo tipo;
    double inicio = 0;
    double fin = 0;
    double x = 0.5;
    double y = 0.5;
    double escala = 0.08;
    double opacidad = 1;
    Animacion entrada = Animacion::aparecer;
    Animacion salida = Animacion::aparecer;
    ColorTexto color = ColorTexto::blanco;
    std::optional<ColorRGB> colorPropio;  // used instead of `color` when present
    bool fondo = true;
    bool negrita = true;
    bool aMano = false;

    Animado calcularAnimacion(double t) const;
    QString obtenerEtiqueta() const;

    QJsonObject toJson() const;
    static Superpuesto fromJson(const QJsonValue& valor);
    friend bool operator==(const Superpuesto&, const Superpuesto&) = default;
};

template <>
struct Casos<Superpuesto::Animacion> {
    using A = Superpuesto::Animacion;
    static constexpr std::array<std::pair<A, const char*>, 5> lista{{
        {A::ninguna, "ninguna"}, {A::aparecer, "aparecer"}, {A::deslizar, "deslizar"}, {A::saltar, "saltar"},
        {A::crecer, "crecer"},
    }};
};

size_t qHash(const Superpuesto::Tipo& t, size_t semilla = 0) noexcept;
size_t qHash(const Superpuesto& s, size_t semilla = 0) noexcept;
