#pragma once

// The "pregunta" slide: a question with lettered options; the right option is marked from the
// reveal step on. Public API:
//   Diapositivas::Pregunta{d, paso}.maquetar(entorno)
//   Pregunta::texto(), columnas(n), letra(i), marcada(i)

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"

namespace Diapositivas {

struct Pregunta {
    Diapositiva d;
    qint64 paso = 0;

    // `pregunta`, else `titulo`, else empty.
    QString texto() const;
    static int columnas(qsizetype n) { return n < 4 ? int(n) : 2; }
    // A, B, C … by character code, so the 27th option is "[".
    static QString letra(qsizetype i) { return QString(QChar(char16_t(65 + i))); }
    bool marcada(qsizetype i) const { return d.respuesta && paso > 0 && *d.respuesta == i; }
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
