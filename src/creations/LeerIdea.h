#pragma once

#include <QString>

#include <functional>
#include <optional>

// How the create box reads a request in plain words: a video or an image to edit, or a
// presentation on the topic written.
struct LeerIdea {
    enum class Accion {
        nada,         // nothing readable: the box keeps its text
        elegirVideo,  // the movie picker
        elegirImagen, // the image picker
        presentacion, // a presentation on `tema` (untitled when there is none)
    };

    Accion accion = Accion::nada;
    std::optional<QString> tema;

    // Rewrites a request into Spanish; the text itself when it already is.
    using Traducir = std::function<QString(const QString&)>;

    // `traducir` sees the text first (keywords are looked for in its answer); the topic is
    // taken from the text as typed.
    static LeerIdea leer(const QString& idea, const Traducir& traducir = {});
    // The idea with the leading "una presentación sobre" (and the like) removed, first letter in
    // capitals; nothing when no text is left.
    static std::optional<QString> temaDe(const QString& idea);
    // Whether "Crear" can act: the text with spaces and tabs trimmed is not empty.
    static bool puedeCrear(const QString& idea);
};
