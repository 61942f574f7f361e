#pragma once

// How a stored value reaches a field control and how the control's result is stored. A value
// of the wrong JSON type reads as absent (a text field shows any value's text).
//   leerTexto(v)     the value's text, empty when absent
//   leerNombre(v)    the text when the value is one, else empty (choices, icons)
//   leerRuta(v)      the text when the value is one, else none (pictures)
//   leerNumero(v)    the number when the value is one
//   leerActivo(v)    true only for the boolean true
//   leerLineas(v)    each element's text when the value is a list
//   guardarNombre(t) empty: none (the key goes); else the text
//   guardarNumero(n), guardarRuta(r)   none stays none
//   guardarLineas(l) a list of texts
//   leerMiembro(objeto, clave)   the member, none when missing

#include "presentations/document/Valor.h"

#include <QStringList>

#include <optional>

std::optional<Valor> leerMiembro(const Valor::Objeto& objeto, const QString& clave);
QString leerTexto(const std::optional<Valor>& valor);
QString leerNombre(const std::optional<Valor>& valor);
std::optional<QString> leerRuta(const std::optional<Valor>& valor);
std::optional<double> leerNumero(const std::optional<Valor>& valor);
bool leerActivo(const std::optional<Valor>& valor);
QStringList leerLineas(const std::optional<Valor>& valor);

std::optional<Valor> guardarNombre(const QString& nombre);
std::optional<Valor> guardarNumero(std::optional<double> numero);
std::optional<Valor> guardarRuta(const std::optional<QString>& ruta);
Valor guardarLineas(const QStringList& lineas);
