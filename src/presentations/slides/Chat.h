#pragma once

// The "chat" slide: a conversation of bubbles, one more per reveal step, each first showing three
// hopping typing dots and then typing its text in. The user's own messages stand on the right in
// the fill colour; the others on the left with an avatar. Public API:
//   Diapositivas::Chat{d, paso}: maquetar(entorno), ultimo(), retraso(i)
//   Chat::nombresDeUsuario(), Chat::propio(mensaje), Chat::deMarca(mensaje, entorno)
//   Chat::Burbuja{m, retraso}: escribe(estatico), finPuntos()
//   Chat::Puntos::alto(i, segundos)   how far dot i is lifted

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

#include <QStringList>

namespace Diapositivas {

struct Chat {
    struct Burbuja {
        Mensaje m;
        double retraso = 0;

        // Whether the bubble shows its dots before its text.
        bool escribe(bool estatico) const { return !propio(m) && !estatico; }
        // Seconds after the bubble comes in when its dots give way to its text.
        double finPuntos() const { return retraso + 0.9; }
    };

    struct Puntos {
        static constexpr qreal lado = 14;
        static constexpr qreal espacio = 10;
        static constexpr qreal salto = 8;
        static qreal alto(int i, double segundos);
    };

    Diapositiva d;
    qint64 paso = 0;

    static const QStringList& nombresDeUsuario();
    static bool propio(const Mensaje& m);
    static bool deMarca(const Mensaje& m, const Entorno& e);
    // The last message shown: the step, or the last one when the slide does not reveal.
    qint64 ultimo() const;
    static double retraso(qsizetype i) { return i == 0 ? 0.5 : 0.05; }
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
