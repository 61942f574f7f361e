#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Readers of the time words of a Spanish request: plain functions of the text (and the video's
// length, in seconds), stateless; a reading they cannot make is nothing, never an error. Each
// lowercases the text itself. Ranges are (start, end) in seconds, not clipped unless said.

// A stretch of the video named by words, with the label the reply and the log show.
struct Porcion {
    QString etiqueta;
    double inicio = 0;
    double fin = 0;

    bool operator==(const Porcion&) const = default;
};

// «del 1:05 al 1:30», «entre 3 y 7 segundos», «10-20»: only when the end is after the start.
std::optional<std::pair<double, double>> leerRangoExplicito(const QString& texto);
// An explicit range, else «hasta 12» (0 to the smaller of 12 and the length), else «desde 8»
// (8 to the length, when that is later).
std::optional<std::pair<double, double>> leerRangoDeTiempo(const QString& texto, double duracion);
// «en el 1:07», «segundo 3,5».
std::optional<double> leerMomento(const QString& texto);
// «durante 5 segundos», «medio minuto», «2 min»: a length above zero. Compared folded.
std::optional<double> leerDuracion(const QString& texto);
// «3/4», «25 %», «tres cuartos»: strictly between 0 and 1.
std::optional<double> leerFraccion(const QString& texto);
// «los primeros 10 segundos», «la última mitad», «la mitad» (both halves); empty when none.
QList<Porcion> leerPorcionesDelVideo(const QString& texto, double duracion);
// A trim «a la mitad» that says neither which half nor that it divides.
bool detectarMitadSinDecirCual(const QString& texto);

// The building blocks. The text form compiles the pattern (case-sensitive) on each call; the
// others take one compiled once by the caller. Nothing when the pattern is invalid or misses.
// Group 1 read as m:ss, else as a number with a point or a comma.
std::optional<double> leerTiempoConPatron(const QString& patron, const QString& texto);
std::optional<double> leerTiempoConPatron(const QRegularExpression& patron, const QString& texto);
// The captured texts of the first match, groups that took no part left out.
std::optional<QStringList> leerCapturas(const QString& patron, const QString& texto);
std::optional<QStringList> leerCapturas(const QRegularExpression& patron, const QString& texto);
