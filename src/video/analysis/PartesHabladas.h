#pragma once

#include "video/model/EdicionVideoTipos.h"

#include <QList>

// The sentences and pauses of one source, cut from its recognised words (in spoken order, on the
// source's own clock) and its duration. Ids run p1, p2, … over sentences and pauses alike.
QList<EdicionVideoTipos::Parte> crearPartes(const QList<EdicionVideoTipos::Palabra>& palabras, double duracion);
