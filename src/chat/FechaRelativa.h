#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A row's "hace 5 minutos": Spanish relative dates, with the day, week, month and year just past
// or to come named ("ayer", "la semana pasada", "el próximo mes") and whole words for units.
namespace FechaRelativa {

// An internet date-time as "2026-03-04T10:20:30Z" or with an offset "+02:00"; no fraction of a
// second, no other form. Nothing when the text is anything else or names no real instant.
std::optional<QDateTime> leerFechaInternet(const QString& texto);

// `fecha` as seen from `ahora`: the largest whole calendar unit between them.
QString formatear(const QDateTime& fecha, const QDateTime& ahora);

} // namespace FechaRelativa
