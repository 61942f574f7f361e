#pragma once

#include <QMap>
#include <QString>

// Guesses the language of a short text among Spanish, English, Portuguese and French.
class ReconocedorIdioma {
public:
    virtual ~ReconocedorIdioma() = default;
    // Probabilities by code ("es", "en", "pt", "fr") adding up to 1; languages without a guess are
    // left out, and a text it cannot place gives an empty map.
    virtual QMap<QString, double> reconocer(const QString& texto) const = 0;
};

// The engine of the app (CLD2), made once; safe to call from any thread.
const ReconocedorIdioma& reconocedorDelSistema();
