/*
 * Turns numbers into display text: decimals and percentages follow the default locale, while
 * lapses use fixed patterns with h, min and s.
 */
#include "design/Formatos.h"

#include <QLocale>

namespace {

const QString kRaya = QStringLiteral("\u2014");

// Locales that write the percent sign right after the digits; most others put a no-break space.
bool porcentajePegado(const QLocale& l)
{
    switch (l.language()) {
    case QLocale::English:
    case QLocale::Chinese:
    case QLocale::Japanese:
    case QLocale::Korean:
    case QLocale::C:
        return true;
    default:
        return false;
    }
}

} // namespace

QString formatearDecimal(double valor, int decimales)
{
    return QLocale().toString(valor, 'f', std::max(0, decimales));
}

QString formatearPorcentaje(std::optional<double> fraccion, int decimales)
{
    if (!fraccion)
        return kRaya;
    const QLocale l;
    // The input is a fraction, so 0.5 becomes 50; a negative decimal count is treated as zero.
    const QString numero = l.toString(*fraccion * 100, 'f', std::max(0, decimales));
    return porcentajePegado(l) ? numero + l.percent() : numero + QChar(0x00A0) + l.percent();
}

QString formatearLapso(std::optional<qint64> segundos)
{
    if (!segundos || *segundos < 0)
        return kRaya;
    const qint64 s = *segundos;
    // Seconds are dropped from an hour up: 3725 gives "1 h 2 min".
    if (s >= 3600)
        return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60);
    // Hours are already ruled out here. The seconds are padded to two digits, so 125 reads "2:05"
    // and not "2:5".
    if (s % 3600 >= 60)
        return QStringLiteral("%1:%2").arg((s % 3600) / 60).arg(s % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1 s").arg(s % 60);
}
