#pragma once

#include "creations/Creacion.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// The words and references a creation card shows, apart from its painting.
namespace TextosTarjeta {

// "Vídeo", "Imagen", "Presentación".
QString palabra(Creacion::Tipo tipo);
// The badge and placeholder icon: "film", "image", "albums".
QString icono(Creacion::Tipo tipo);
// How long ago `fecha` was, seen from `ahora`, in named Spanish words: "ahora", "hace 5 minutos",
// "hace 1 hora", "ayer", "anteayer", "hace 3 días", "la semana pasada", "el mes pasado",
// "hace 2 años"; a future date reads "dentro de …", "mañana".
QString haceCuanto(const QDateTime& fecha, const QDateTime& ahora);
// The card's second line: the kind's word, " · ", and how long ago it changed; "Sin guardar" in
// its place while the creation is not on disk.
QString segundaLinea(const Creacion& c, const QDateTime& ahora, bool sinGuardar = false);
// Where a record known only from the cloud keeps its thumbnail: the API base with the reference
// appended as a path after dropping one leading "/"; nothing without a reference.
std::optional<QUrl> urlMiniaturaRemota(const Creacion& c);

} // namespace TextosTarjeta
