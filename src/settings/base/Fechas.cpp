/*
 * Turns service date texts into Spanish ones in two steps: a strict pattern checks the shape, then
 * QDate, QTime and QDateTime check the values. Date-times pass through leerFechaInternet() and are
 * moved to local time before writing, while bare days skip any zone conversion.
 */
#include "settings/base/Fechas.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QString kSinFecha = QStringLiteral("—");

QLocale localeFechas()
{
    return QLocale(QStringLiteral("es_PR"));
}

QString escribirDia(const QDate& dia)
{
    // The quotes keep "de" as literal text; unquoted, the d would be read as a day field.
    return localeFechas().toString(dia, QStringLiteral("d 'de' MMMM 'de' yyyy"));
}

} // namespace

std::optional<QDateTime> leerFechaInternet(const QString& texto)
{
    // Strict on purpose: a fraction of a second, a missing zone or a bare date is not accepted.
    static const QRegularExpression forma(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:([Zz])|([+-])(\d{2}):?(\d{2}))$)"));
    const auto m = forma.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern only counts digits, so 2025-02-30 or 25:00:00 get this far and are refused here.
    if (!dia.isValid() || !hora.isValid())
        return std::nullopt;
    int desfase = 0;
    // Group 7 holds the Z; when it is empty, groups 8 to 10 hold sign, hours and minutes. "-04:00"
    // gives -(4 * 3600) = -14400 seconds.
    if (m.captured(7).isEmpty()) {
        const int horas = m.captured(9).toInt();
        const int minutos = m.captured(10).toInt();
        if (horas > 23 || minutos > 59)
            return std::nullopt;
        desfase = (horas * 3600 + minutos * 60) * (m.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime momento(dia, hora, QTimeZone(desfase));
    // Catches an offset that passed the check above but lies outside the range QTimeZone accepts.
    if (!momento.isValid())
        return std::nullopt;
    return momento;
}

QString formatearFecha(const std::optional<QString>& texto)
{
    const auto momento = texto ? leerFechaInternet(*texto) : std::nullopt;
    if (!momento)
        return kSinFecha;
    // Converted before the date is taken, since the day can change: 02:00 Z on 5 March is still 4
    // March at four hours behind UTC.
    return escribirDia(momento->toLocalTime().date());
}

QString formatearDia(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const auto m = forma.match(texto);
    if (!m.hasMatch())
        return texto;
    // A bare day is that day in the local zone, whatever the zone: only the date is written.
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!dia.isValid())
        return texto;
    return escribirDia(dia);
}

QString formatearFechaHora(const std::optional<QString>& texto)
{
    const auto momento = texto ? leerFechaInternet(*texto) : std::nullopt;
    if (!momento)
        return kSinFecha;
    return localeFechas().toString(momento->toLocalTime(), QStringLiteral("d MMM, h:mm ap"));
}
