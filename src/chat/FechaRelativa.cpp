/*
 * Turns the distance between two instants into a Spanish phrase, and hands date parsing to a
 * global function of the same name. The formatter orders the instants, takes off whole years, then
 * whole months, and splits the seconds left into weeks, days, hours and minutes. The largest unit
 * that is not zero picks the phrase, and the smaller ones are dropped.
 */
#include "chat/FechaRelativa.h"

#include "settings/base/Fechas.h"

#include <QLocale>

namespace FechaRelativa {

std::optional<QDateTime> leerFechaInternet(const QString& texto)
{
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::leerFechaInternet(texto);
}

namespace {

struct Unidad {
    const char* una;
    const char* varias;
};

QString conNumero(qint64 n, const Unidad& u, bool pasado)
{
    // The singular serves only hours, minutes and seconds: one of a larger unit has already
    // returned its fixed phrase.
    const QString cuenta = QLocale(QStringLiteral("es_PR")).toString(n) + u' '
                           + QString::fromUtf8(n == 1 ? u.una : u.varias);
    return pasado ? QStringLiteral("hace ") + cuenta : QStringLiteral("dentro de ") + cuenta;
}

} // namespace

QString formatear(const QDateTime& fechaDada, const QDateTime& ahoraDado)
{
    const QDateTime fecha = fechaDada.toUTC();
    const QDateTime ahora = ahoraDado.toUTC();
    const bool pasado = fecha <= ahora;
    const QDateTime desde = pasado ? fecha : ahora;
    const QDateTime hasta = pasado ? ahora : fecha;

    // Whole calendar units from the earlier to the later instant, largest first.
    qint64 anos = hasta.date().year() - desde.date().year();
    // The plain difference also counts a year not yet complete: 2025-11-20 to 2026-03-04 gives 1,
    // taken back to 0, and the months then start at 4 and drop to 3.
    if (anos > 0 && desde.addYears(int(anos)) > hasta)
        --anos;
    const QDateTime trasAnos = desde.addYears(int(anos));
    qint64 meses = (hasta.date().year() - trasAnos.date().year()) * 12 + hasta.date().month() - trasAnos.date().month();
    if (meses > 0 && trasAnos.addMonths(int(meses)) > hasta)
        --meses;
    const QDateTime trasMeses = trasAnos.addMonths(int(meses));
    const qint64 segundos = trasMeses.secsTo(hasta);
    // Days are spans of 86400 seconds, not changes of date: 23 hours across midnight still read as
    // hours.
    const qint64 dias = segundos / 86400;
    const qint64 semanas = dias / 7;

    if (anos > 0) {
        if (anos == 1)
            return pasado ? QStringLiteral("el año pasado") : QStringLiteral("el próximo año");
        return conNumero(anos, {"año", "años"}, pasado);
    }
    if (meses > 0) {
        if (meses == 1)
            return pasado ? QStringLiteral("el mes pasado") : QStringLiteral("el próximo mes");
        return conNumero(meses, {"mes", "meses"}, pasado);
    }
    if (semanas > 0) {
        if (semanas == 1)
            return pasado ? QStringLiteral("la semana pasada") : QStringLiteral("la próxima semana");
        return conNumero(semanas, {"semana", "semanas"}, pasado);
    }
    if (dias > 0) {
        if (dias == 1)
            return pasado ? QStringLiteral("ayer") : QStringLiteral("mañana");
        if (dias == 2)
            return pasado ? QStringLiteral("anteayer") : QStringLiteral("pasado mañana");
        return conNumero(dias, {"día", "días"}, pasado);
    }
    if (segundos >= 3600)
        return conNumero(segundos / 3600, {"hora", "horas"}, pasado);
    if (segundos >= 60)
        return conNumero(segundos / 60, {"minuto", "minutos"}, pasado);
    if (segundos > 0)
        return conNumero(segundos, {"segundo", "segundos"}, pasado);
    return QStringLiteral("ahora");
}

} // namespace FechaRelativa
