#pragma once

#include "video/model/Casos.h"
#include "video/model/ColorRGB.h"

#include <QUrl>

// Background removal of a piece. A default-made removal holds the defaults.
struct Recorte {
    enum class Modo { color, persona };

    // What is shown behind the kept subject.
    struct Detras {
        enum class Caso { nada, color, imagen, video, desenfocado };

        Caso caso = Caso::nada;
        ColorRGB color;  // for `color`
        QUrl url;        // for `imagen` and `video`

        static Detras nada() { return {}; }
        static Detras deColor(ColorRGB c) { return {Caso::color, c, {}}; }
        static Detras deImagen(QUrl u) { return {Caso::imagen, {}, std::move(u)}; }
        static Detras deVideo(QUrl u) { return {Caso::video, {}, std::move(u)}; }
        static Detras desenfocado() { return {Caso::desenfocado, {}, {}}; }

        QString obtenerNombre() const;

        QJsonObject toJson() const;
        static Detras fromJson(const QJsonValue& valor);
        // The same case and an equal payload.
        friend bool operator==(const Detras& a, const Detras& b);
    };

    Modo modo = Modo::color;
    ColorRGB clave{0, 0.78, 0.25};
    double intensidad = 0.4;
    double suavidad = 0.15;
    bool quitarReflejo = true;
    Detras detras;

    // A near-white backdrop behind the subject.
    void ponerDetrasBlanco();

    QJsonObject toJson() const;
    static Recorte fromJson(const QJsonValue& valor);
    friend bool operator==(const Recorte&, const Recorte&) = default;
};

template <>
struct Casos<Recorte::Modo> {
    static constexpr std::array<std::pair<Recorte::Modo, const char*>, 2> lista{{
        {Recorte::Modo::color, "color"}, {Recorte::Modo::persona, "persona"},
    }};
};

QString obtenerNombre(Recorte::Modo modo);
// The last path component of a URL without its extension ("clip.mov" -> "clip", "clip" -> "clip").
QString nombreSinExtension(const QUrl& url);

size_t qHash(const Recorte::Detras& d, size_t semilla = 0) noexcept;
size_t qHash(const Recorte& r, size_t semilla = 0) noexcept;
