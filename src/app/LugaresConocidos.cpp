/*
 * Looks up the icon and description of a place by its key, in a fixed table.
 */
#include "app/LugaresConocidos.h"

#include <QHash>

std::optional<LugarConocido> lugaresConocidos(const QString& clave)
{
    // Built on the first call and kept for the life of the process; callers get a copy of the
    // entry. A new place needs a row here, or the tab panel shows it with a plain icon and no
    // description.
    static const QHash<QString, LugarConocido> tabla = {
        {QStringLiteral("entrenar"), {kIconoEntrenar, QStringLiteral("Dile a Tavro cuál es la respuesta correcta")}},
        {QStringLiteral("uso"), {QStringLiteral("stats-chart"), QStringLiteral("Lo que has usado este mes")}},
        {QStringLiteral("video"), {QStringLiteral("film"), QStringLiteral("Edita un vídeo pidiéndoselo a Tavro")}},
        {QStringLiteral("imagen"), {QStringLiteral("image"), QStringLiteral("Edita una foto: textos, filtros, fondo")}},
        {QStringLiteral("corrida"), {QStringLiteral("cube"), QStringLiteral("Los entrenamientos y los modelos")}},
        {QStringLiteral("presentacion"), {QStringLiteral("albums"), QStringLiteral("Una presentación, como en Tavro Show")}},
        {QStringLiteral("ixa"), {QStringLiteral("chatbubbles"), QStringLiteral("Habla con Ixa")}},
    };
    auto it = tabla.constFind(clave);
    if (it == tabla.constEnd())
        return std::nullopt;
    return *it;
}
