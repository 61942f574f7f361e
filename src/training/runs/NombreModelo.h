#pragma once

// Display forms of stored names, shared by the run views, the cards, the model library and the
// account settings. Public API:
//   formatearNombreModelo(nombre)   «modelo_base-final» → «Modelo Base Final»
//   conInicialMayuscula(texto)      the first user-perceived character upper-cased (full mapping),
//                                   the rest unchanged

#include <QString>

QString formatearNombreModelo(const QString& nombre);
QString conInicialMayuscula(const QString& texto);
