#pragma once

// The service's ISO 8601 texts written as Spanish dates (locale es_PR, the current time zone).
//   formatearFecha(texto)      "2025-03-05T10:20:30Z" -> "5 de marzo de 2025"; absent or unreadable: "—"
//   formatearDia(texto)        "2025-03-05" -> "5 de marzo de 2025"; unreadable: the text unchanged
//   formatearFechaHora(texto)  "2025-03-05T22:20:30Z" -> "5 mar, 10:20 p. m."; absent or unreadable: "—"
// Date-times are internet date-times: full date, "T", full time, "Z" or an offset, no fraction.

#include <QDateTime>
#include <QString>

#include <optional>

QString formatearFecha(const std::optional<QString>& texto);
QString formatearDia(const QString& texto);
QString formatearFechaHora(const std::optional<QString>& texto);

// The moment an internet date-time names, or none when the text is not one.
std::optional<QDateTime> leerFechaInternet(const QString& texto);
