#pragma once

// Small helpers of the model page and the results.
//   extraerVersion(texto)          "modelo-2-1" -> "2.1", "modelo-3" -> "3.0", no digits -> none
//   rotularTipoPregunta(tipo)      "choice" -> "Elegir", "scale" -> "Escala", "binary" -> "Sí o no"
//   OrdenFamilias                  debiles, fuertes, nombre, preguntas (raw values as the names)
//   ordenFamiliasDesde(texto)      the case of that exact raw value, or none
//   ordenFamiliasGuardado()        the stored setting "orden-familias", `debiles` by default
//   ordenarFamilias(grupos, orden) stable sort in place
//   tiposPregunta()                the three kinds with their labels, in picker order

#include "training/records/Progreso.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

std::optional<QString> extraerVersion(const QString& texto);
QString rotularTipoPregunta(const QString& tipo);
QList<QPair<QString, QString>> tiposPregunta();

enum class OrdenFamilias { debiles, fuertes, nombre, preguntas };

std::optional<OrdenFamilias> ordenFamiliasDesde(const QString& texto);
OrdenFamilias ordenFamiliasGuardado();
void ordenarFamilias(QList<Grupo>& grupos, OrdenFamilias orden);
