#pragma once

#include "video/model/EdicionVideoTipos.h"

#include <QList>
#include <QString>
#include <QStringList>

// One stretch of speech to cut, on the words' clock, with the reason shown to the user.
struct Equivocacion {
    double inicio = 0;
    double fin = 0;
    QString motivo;

    friend bool operator==(const Equivocacion&, const Equivocacion&) = default;
};

// The stumbles in recognised speech: a word said twice, a restart of two or three words, a filler
// and a self-correction with the words just before it. The vocabulary is the lexicon's speech
// lists, written in lower case without punctuation: `correcciones` entries holding a space are
// phrases, like each list of `corregirDiciendo`. Ranges come sorted, touching ones merged.
QList<Equivocacion> buscarEquivocaciones(const QList<EdicionVideoTipos::Palabra>& palabras,
                                         const QStringList& muletillas, const QStringList& correcciones,
                                         const QList<QStringList>& corregirDiciendo, const QStringList& enfasis);
