#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The spoken languages the editor serves (Spanish, English, Portuguese, French) and the reckoning
// that picks one for a source.
namespace IdiomaVoz {

// The locale used when nothing else is possible, and the winner of every tie.
QString predeterminado();
// Sources longer than this many seconds are judged on their first this many seconds.
constexpr double largoMuestra = 30;

// The language code of a locale identifier ("es-MX" → "es"); none when it names no language.
std::optional<QString> codigo(const QString& locale);
// Whether the language of the locale is one of the four served.
bool servido(const QString& locale);

// The locales worth a trial transcription: the default first, then those of the preferred languages
// (in the user's order) and of the installed models, at most one per language, among the four served.
// A language qualifies when a model of it is installed or it is the user's first preferred language.
QStringList elegirCandidatos(const QStringList& preferidos, const QStringList& instalados);

// How well a trial went: the mean confidence, scaled down when fewer than four words were heard.
double puntuar(qsizetype palabras, double confianza);

} // namespace IdiomaVoz
