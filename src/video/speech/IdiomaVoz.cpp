/*
 * Reduces locales to their language codes, so that en-US and en-GB count as one language, and uses
 * those codes to choose and score the trial languages.
 */
#include "video/speech/IdiomaVoz.h"

#include <QLocale>

namespace IdiomaVoz {

QString predeterminado() { return QStringLiteral("es-US"); }

std::optional<QString> codigo(const QString& locale)
{
    const QLocale::Language idioma = QLocale(locale).language();
    // Qt turns a name it cannot read into the C locale, which names no spoken language.
    if (idioma == QLocale::C || idioma == QLocale::AnyLanguage)
        return std::nullopt;
    return QLocale::languageToCode(idioma);
}

bool servido(const QString& locale)
{
    static const QStringList servidos{QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("fr")};
    const std::optional<QString> c = codigo(locale);
    return c && servidos.contains(*c);
}

QStringList elegirCandidatos(const QStringList& preferidos, const QStringList& instalados)
{
    QStringList candidatos{predeterminado()};
    QStringList codigos{*codigo(predeterminado())};
    QStringList codigosInstalados;
    for (const QString& locale : instalados) {
        if (const std::optional<QString> c = codigo(locale))
            codigosInstalados.append(*c);
    }
    const std::optional<QString> primero = preferidos.isEmpty() ? std::nullopt : codigo(preferidos.first());

    for (const QString& locale : preferidos + instalados) {
        const std::optional<QString> c = codigo(locale);
        if (!c || !servido(locale) || codigos.contains(*c))
            continue;
        // With en-GB, de-DE and fr-FR preferred and pt-BR installed, the result is es-US, en-GB,
        // pt-BR: German is not served, and French is neither first nor installed.
        if (codigosInstalados.contains(*c) || (primero && *primero == *c)) {
            candidatos.append(locale);
            codigos.append(*c);
        }
    }
    return candidatos;
}

double puntuar(qsizetype palabras, double confianza)
{
    // Two words at confidence 0.8 score 0.4; from four words on the confidence stands as it is.
    const double factor = double(palabras) * 0.25;
    return factor < 1 ? confianza * factor : confianza;
}

} // namespace IdiomaVoz
