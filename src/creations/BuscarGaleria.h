#pragma once

#include "creations/Creacion.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// What the home gallery's grid shows: every record newest first, narrowed by the type filter and
// by a search over the names. Pure functions, computed afresh at each call.
namespace BuscarGaleria {

// The key the search compares: case and diacritics folded, lower case, the right single quotation
// mark as an apostrophe, white space runs as one space, none at the ends.
QString plegar(const QString& texto);
// The search text as typed, trimmed of spaces and tabs, then folded.
QString consulta(const QString& buscar);

// `creaciones` then `presentaciones`, stably sorted by `cambiada`, latest first.
QList<Creacion> todas(const QList<Creacion>& creaciones, const QList<Creacion>& presentaciones);
// Whether the record passes the filter and the folded query.
bool coincide(const Creacion& c, std::optional<Creacion::Tipo> filtro, const QString& consultaPlegada);
// The records of `todas` that pass, in its order.
QList<Creacion> visibles(const QList<Creacion>& todas, std::optional<Creacion::Tipo> filtro, const QString& buscar);

// One choice of the type filter.
struct Eleccion {
    std::optional<Creacion::Tipo> filtro;
    QString titulo;  // the popover row
    QString icono;
    QString boton;   // the filter button's text while chosen
};
// Every type, videos, images, presentations: in this order.
const std::array<Eleccion, 4>& elecciones();
const Eleccion& eleccion(std::optional<Creacion::Tipo> filtro);

// How many records of `todas` a choice lists (the search and the current filter play no part).
int contar(const QList<Creacion>& todas, std::optional<Creacion::Tipo> filtro);
// "1 creación", otherwise "<n> creaciones".
QString textoConteo(int n);
// The header's subtitle: "<n> en total", or the invitation when there is nothing.
QString subtitulo(int total);

} // namespace BuscarGaleria
