#pragma once

// Strict readers of the fields of a settings reply (after the web client's snake-case
// conversion). Each throws `API::ErrorLectura` when a required key is missing or null, or a value
// has another kind, so that one bad field fails the whole reply.
//   objetoJson(valor), textoJson(o, clave), enteroJson(o, clave), logicoJson(o, clave)
//   textoOpcionalJson(o, clave)   absent or null: none
//   listaJson(o, clave)           a required array

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

QJsonObject objetoJson(const QJsonValue& valor);
QString textoJson(const QJsonObject& o, const char* clave);
qint64 enteroJson(const QJsonObject& o, const char* clave);
bool logicoJson(const QJsonObject& o, const char* clave);
std::optional<QString> textoOpcionalJson(const QJsonObject& o, const char* clave);
QJsonArray listaJson(const QJsonObject& o, const char* clave);
