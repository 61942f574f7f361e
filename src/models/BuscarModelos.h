#pragma once

// The library's search: texts folded without case or accents, every word of the search found
// somewhere in the joined texts of a candidate, in any order.
//   plegarBusqueda(texto)             NFD, combining marks dropped, case-folded
//   palabrasBusqueda(busqueda)        the folded search split at white space
//   coincide(palabras, textos)        every word occurs in the present texts joined by spaces
//   textosModelo(m)                   the eight texts a model is searched over
//   textosCorrida(c)                  the two texts a run is searched over
//   corridaViva(c)                    live, or a phase other than "listo" and "error"
//   corridasVivas(corridas, busqueda) the runs shown under "Entrenando ahora", in order
//   IndiceModelos                     each model's joined folded text, made once per library,
//                                     so a keystroke only searches substrings

#include "models/Biblioteca.h"
#include "service/Registros.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

QString plegarBusqueda(const QString& texto);
QStringList palabrasBusqueda(const QString& busqueda);
bool coincide(const QStringList& palabras, const QList<std::optional<QString>>& textos);
bool coincide(const QString& busqueda, const QList<std::optional<QString>>& textos);

QList<std::optional<QString>> textosModelo(const API::Modelo& m);
QList<std::optional<QString>> textosCorrida(const API::Corrida& c);
bool corridaViva(const API::Corrida& c);
QList<API::Corrida> corridasVivas(const QList<API::Corrida>& corridas, const QString& busqueda);

class IndiceModelos {
public:
    IndiceModelos() = default;
    explicit IndiceModelos(const QList<API::Modelo>& modelos);
    // The positions of the models that match, in the library's order.
    QList<int> filtrar(const QString& busqueda) const;

private:
    QStringList textos_;
};
