/*
 * Builds the words, icon names and remote thumbnail address that a card needs. segundaLinea joins
 * palabra with either a fixed unsaved notice or the result of haceCuanto, which reduces two
 * moments to one unit and lets decir word it. The functions keep no state; the current moment is
 * passed in.
 */
#include "creations/TextosTarjeta.h"

#include "service/API.h"

namespace TextosTarjeta {

QString palabra(Creacion::Tipo tipo)
{
    switch (tipo) {
    case Creacion::Tipo::video: return QStringLiteral("Vídeo");
    case Creacion::Tipo::imagen: return QStringLiteral("Imagen");
    case Creacion::Tipo::presentacion: return QStringLiteral("Presentación");
    }
    // Reached only by a value outside the enumerators, which gives an empty string.
    return {};
}

QString icono(Creacion::Tipo tipo)
{
    switch (tipo) {
    case Creacion::Tipo::video: return QStringLiteral("film");
    case Creacion::Tipo::imagen: return QStringLiteral("image");
    case Creacion::Tipo::presentacion: return QStringLiteral("albums");
    }
    return {};
}

namespace {

struct Unidad {
    const char* uno;
    const char* varios;
    // Named forms for one and two units back and forward; null when the unit has none.
    const char* uno_atras;
    const char* dos_atras;
    const char* uno_adelante;
    const char* dos_adelante;
};

QString decir(qint64 n, bool pasado, const Unidad& u)
{
    // A named form wins when the unit has one: 1 day back is "ayer", while 1 hour has none and
    // falls through to "hace 1 hora".
    if (n == 1 && (pasado ? u.uno_atras : u.uno_adelante))
        return QString::fromUtf8(pasado ? u.uno_atras : u.uno_adelante);
    if (n == 2 && (pasado ? u.dos_atras : u.dos_adelante))
        return QString::fromUtf8(pasado ? u.dos_atras : u.dos_adelante);
    const QString cantidad = QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? u.uno : u.varios));
    return pasado ? QStringLiteral("hace ") + cantidad : QStringLiteral("dentro de ") + cantidad;
}

} // namespace

QString haceCuanto(const QDateTime& fecha, const QDateTime& ahora)
{
    // Equal moments count as past. Ordering the two keeps the differences below from going
    // negative, and pasado only picks the wording.
    const bool pasado = fecha <= ahora;
    // Calendar differences from the earlier to the later moment, in local time, largest unit first.
    const QDateTime desde = (pasado ? fecha : ahora).toLocalTime();
    const QDateTime hasta = (pasado ? ahora : fecha).toLocalTime();

    // Counts calendar months, then drops one if the last isn't complete. From 31 January to 1
    // March gives 2, but two months on is 31 March, so it becomes 1.
    int meses = (hasta.date().year() - desde.date().year()) * 12 + (hasta.date().month() - desde.date().month());
    if (meses > 0 && desde.addMonths(meses) > hasta)
        --meses;
    const QDateTime trasMeses = desde.addMonths(meses);
    // daysTo counts dates, not 24 hour spans. From 22:00 to 09:00 the next morning it gives 1,
    // which is taken back, so the text is "hace 11 horas" and not "ayer".
    qint64 dias = trasMeses.daysTo(hasta);
    if (dias > 0 && trasMeses.addDays(dias) > hasta)
        --dias;
    const qint64 segundos = trasMeses.addDays(dias).secsTo(hasta);

    // Each entry follows the field order of Unidad: one, several, one and two back, one and two
    // forward.
    static const Unidad anio{"año", "años", "el año pasado", nullptr, "el próximo año", nullptr};
    static const Unidad mes{"mes", "meses", "el mes pasado", nullptr, "el próximo mes", nullptr};
    static const Unidad semana{"semana", "semanas", "la semana pasada", nullptr, "la próxima semana", nullptr};
    static const Unidad dia{"día", "días", "ayer", "anteayer", "mañana", "pasado mañana"};
    static const Unidad hora{"hora", "horas", nullptr, nullptr, nullptr, nullptr};
    static const Unidad minuto{"minuto", "minutos", nullptr, nullptr, nullptr, nullptr};
    static const Unidad segundo{"segundo", "segundos", nullptr, nullptr, nullptr, nullptr};

    // Only the largest unit is said and the division drops the rest: 14 months read "el año
    // pasado" and 10 days "la semana pasada".
    if (meses >= 12)
        return decir(meses / 12, pasado, anio);
    if (meses > 0)
        return decir(meses, pasado, mes);
    if (dias >= 7)
        return decir(dias / 7, pasado, semana);
    if (dias > 0)
        return decir(dias, pasado, dia);
    if (segundos >= 3600)
        return decir(segundos / 3600, pasado, hora);
    if (segundos >= 60)
        return decir(segundos / 60, pasado, minuto);
    if (segundos > 0)
        return decir(segundos, pasado, segundo);
    // Less than a whole second apart, in either direction.
    return QStringLiteral("ahora");
}

QString segundaLinea(const Creacion& c, const QDateTime& ahora, bool sinGuardar)
{
    // An unsaved creation shows the notice instead of its age, so its date isn't used.
    return palabra(c.tipo) + QStringLiteral(" \u00B7 ")
         + (sinGuardar ? QStringLiteral("Sin guardar") : haceCuanto(c.cambiada.fecha(), ahora));
}

std::optional<QUrl> urlMiniaturaRemota(const Creacion& c)
{
    if (!c.miniaturaRemota)
        return std::nullopt;
    // A copy, so the record keeps its reference as it came.
    QString ruta = *c.miniaturaRemota;
    if (ruta.startsWith(QLatin1Char('/')))
        ruta.remove(0, 1);
    return API::unirRuta(API::baseAPI(), ruta);
}

} // namespace TextosTarjeta
