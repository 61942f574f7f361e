#pragma once

// The "imagen" slide: one picture or video, full-bleed with a caption card and a slow zoom, beside
// a text column, or centred under the heading. Public API:
//   Diapositivas::ImagenDiapositiva{d}: maquetar(entorno), disposicion(), url(entorno)
//   ImagenDiapositiva::escalaZoom(tiempo, estatico)   1 → 1.08 linearly over 18 s
//   Diapositivas::pintarRedondeada(p, url, ajuste, sala, radio, entorno)   a picture clipped to
//     a rounded rectangle of its own fitted frame

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

#include <optional>

namespace Diapositivas {

void pintarRedondeada(QPainter& p, const QString& url, const QString& ajuste, const QRectF& sala, qreal radio, const Entorno& e);

struct ImagenDiapositiva {
    enum class Disposicion { completa, lado, centrada };

    Diapositiva d;

    Disposicion disposicion() const;
    // Without a package there is no picture.
    std::optional<QString> url(const Entorno& e) const;
    static double escalaZoom(double tiempo, bool estatico);
    Maqueta maquetar(const Entorno& e) const;

    static constexpr double duracionZoom = 18;
    static constexpr double zoom = 1.08;
};

} // namespace Diapositivas
