#pragma once

// The "codigo" slide: a dark editor window with a title bar in which the slide's code types itself
// in, character by character (grapheme clusters), coloured by token, with a block cursor while
// typing. Public API:
//   Diapositivas::colorearCodigo(texto, lenguaje, cursor)   one colour range per token (+ cursor)
//   Diapositivas::palabrasClave()
//   Diapositivas::Codigo{d}: maquetar(entorno), tamano(), etiqueta()
//   Codigo::Escritura{largo}: paso(), ticks(), escritos(tiempo, estatico)
//   Diapositivas::CodigoColoreado{codigo, lenguaje}.prefijo(n, cursor)   the whole coloured once

#include "presentations/document/Show.h"
#include "presentations/slides/Maqueta.h"
#include "presentations/slides/Tema.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace Diapositivas {

const QSet<QString>& palabrasClave();
TextoResaltado colorearCodigo(const QString& texto, const std::optional<QString>& lenguaje, bool cursor);

// The code coloured once, and any typed prefix of it: the tokens that end inside the prefix keep
// their colour, and only the last, unfinished one is coloured again (a half-typed keyword or tag
// is not yet one). Same result as colouring the prefix afresh.
class CodigoColoreado {
public:
    CodigoColoreado(const QString& codigo, const std::optional<QString>& lenguaje);
    qsizetype largo() const { return limites_.size() - 1; } // characters
    TextoResaltado prefijo(qsizetype caracteres, bool cursor) const;

private:
    QString codigo_;
    std::optional<QString> lenguaje_;
    QList<qsizetype> limites_; // code unit offset of each character boundary
    TextoResaltado entero_;
};

struct Codigo {
    struct Escritura {
        qsizetype largo = 0;

        // Characters added per tick of 1/60 s, and how many ticks the typing takes.
        qsizetype paso() const;
        qsizetype ticks() const;
        // Characters typed `tiempo` seconds after the slide is shown: nothing during the first
        // 0.7 s, then one step per tick.
        qsizetype escritos(double tiempo, bool estatico) const;
        double fin() const { return largo == 0 ? 0 : espera + double(ticks()) / 60.0; }

        static constexpr double espera = 0.7;
    };

    Diapositiva d;

    // 470 / (1.5 × lines), between 14 and 44.
    static qreal tamano(const QString& codigo);
    QString etiqueta() const;
    Maqueta maquetar(const Entorno& e) const;
};

} // namespace Diapositivas
