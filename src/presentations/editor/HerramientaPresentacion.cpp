/*
 * Maps each editor tool to its value, icon, label and document mode through plain switches, and
 * lists the tools in picker order. The switches name every tool and have no default, so a compiler
 * that warns about unhandled enum values can point at one left out. The return after each switch
 * serves only a value outside the enum.
 */
#include "presentations/editor/HerramientaPresentacion.h"

#include "presentations/document/Rotulos.h"

const QList<HerramientaPresentacion>& todasLasHerramientas()
{
    using H = HerramientaPresentacion;
    // Written by hand: a new tool missing from this list compiles without a warning. The list is
    // built on the first call, and callers share it by reference.
    static const QList<H> todas{H::tavro, H::diapositiva, H::marca, H::sala, H::publico, H::notas, H::json};
    return todas;
}

// Values are plain identifiers without accents, unlike the labels: `publico` gives "publico" here
// and "Público" in `etiquetaHerramienta()`.
QString valorHerramienta(HerramientaPresentacion h)
{
    switch (h) {
    case HerramientaPresentacion::tavro: return QStringLiteral("tavro");
    case HerramientaPresentacion::diapositiva: return QStringLiteral("diapositiva");
    case HerramientaPresentacion::marca: return QStringLiteral("marca");
    case HerramientaPresentacion::sala: return QStringLiteral("sala");
    case HerramientaPresentacion::publico: return QStringLiteral("publico");
    case HerramientaPresentacion::notas: return QStringLiteral("notas");
    case HerramientaPresentacion::json: return QStringLiteral("json");
    }
    return {};
}

QString iconoHerramienta(HerramientaPresentacion h)
{
    switch (h) {
    case HerramientaPresentacion::tavro: return iconoDestellos;
    case HerramientaPresentacion::diapositiva: return QStringLiteral("create");
    case HerramientaPresentacion::marca: return QStringLiteral("color-palette");
    case HerramientaPresentacion::sala: return QStringLiteral("qr-code");
    case HerramientaPresentacion::publico: return QStringLiteral("phone-portrait");
    case HerramientaPresentacion::notas: return QStringLiteral("document-text");
    case HerramientaPresentacion::json: return QStringLiteral("code-slash");
    }
    return {};
}

QString etiquetaHerramienta(HerramientaPresentacion h)
{
    switch (h) {
    case HerramientaPresentacion::tavro: return QStringLiteral("Tavro");
    case HerramientaPresentacion::diapositiva: return QStringLiteral("Diapositiva");
    case HerramientaPresentacion::marca: return QStringLiteral("Marca");
    case HerramientaPresentacion::sala: return QStringLiteral("Sala");
    case HerramientaPresentacion::publico: return QStringLiteral("Público");
    case HerramientaPresentacion::notas: return QStringLiteral("Notas");
    case HerramientaPresentacion::json: return QStringLiteral("JSON");
    }
    return {};
}

ObraEditable::Modo modoHerramienta(HerramientaPresentacion h)
{
    using M = ObraEditable::Modo;
    switch (h) {
    // Two tools share this mode, so seven tools map to six modes and the mode alone cannot tell
    // which of the two is chosen.
    case HerramientaPresentacion::tavro:
    case HerramientaPresentacion::diapositiva: return M::diapositiva;
    case HerramientaPresentacion::marca: return M::marca;
    case HerramientaPresentacion::sala: return M::sala;
    case HerramientaPresentacion::publico: return M::publico;
    case HerramientaPresentacion::notas: return M::notas;
    case HerramientaPresentacion::json: return M::json;
    }
    return M::diapositiva;
}
