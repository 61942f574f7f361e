#pragma once

#include "video/model/Casos.h"
#include "video/model/ErrorJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>

#include <optional>

// Reading and writing the JSON form of stored records: field names as keys, optional
// fields left out when absent (a missing key and null both read as absent), required
// keys with no defaults, enumerations with payloads as {"caso": {"_0": carga}}.
namespace Json {

// Readers of required keys; each throws ErrorJson when the key is missing or mistyped.
QJsonValue requerido(const QJsonObject& objeto, const QString& clave);
double numero(const QJsonObject& objeto, const QString& clave);
qint64 entero(const QJsonObject& objeto, const QString& clave);
bool booleano(const QJsonObject& objeto, const QString& clave);
QString texto(const QJsonObject& objeto, const QString& clave);
QJsonObject objeto(const QJsonObject& objeto, const QString& clave);
QJsonArray arreglo(const QJsonObject& objeto, const QString& clave);
QUuid uuid(const QJsonObject& objeto, const QString& clave);
QUrl url(const QJsonObject& objeto, const QString& clave);

// The same checks on a bare value; `donde` names it in the error.
double numero(const QJsonValue& valor, const QString& donde);
qint64 entero(const QJsonValue& valor, const QString& donde);
QString texto(const QJsonValue& valor, const QString& donde);
QJsonObject objeto(const QJsonValue& valor, const QString& donde);
QUuid uuid(const QJsonValue& valor, const QString& donde);
QUrl url(const QJsonValue& valor, const QString& donde);

// Optional keys: nothing when missing or null, an error when present with another type.
bool presente(const QJsonObject& objeto, const QString& clave);
std::optional<double> numeroOpcional(const QJsonObject& objeto, const QString& clave);
std::optional<qint64> enteroOpcional(const QJsonObject& objeto, const QString& clave);
std::optional<QString> textoOpcional(const QJsonObject& objeto, const QString& clave);

// A raw value of an enumeration; a text that names no case fails.
template <class E>
E caso(const QJsonValue& valor, const QString& donde)
{
    const QString crudo = texto(valor, donde);
    if (auto e = desdeValorCrudo<E>(crudo))
        return *e;
    throw ErrorJson(ErrorJson::Clase::valorInvalido,
                    QStringLiteral("«%1» no es un valor válido para «%2».").arg(crudo, donde), donde);
}
template <class E>
E caso(const QJsonObject& objeto, const QString& clave)
{
    return caso<E>(requerido(objeto, clave), clave);
}

// A list whose elements are records with `fromJson`.
template <class T>
QList<T> lista(const QJsonObject& objeto, const QString& clave)
{
    QList<T> elementos;
    for (const QJsonValue& v : arreglo(objeto, clave))
        elementos.append(T::fromJson(v));
    return elementos;
}
template <class T>
QJsonArray escribirLista(const QList<T>& elementos)
{
    QJsonArray arreglo;
    for (const T& e : elementos)
        arreglo.append(e.toJson());
    return arreglo;
}

// Enumerations with payloads. Only keys in `casos` are looked at; unless exactly one is
// present this throws "Invalid number of keys found, expected one.". Returns the case
// and its object value.
std::pair<QString, QJsonObject> leerCaso(const QJsonValue& valor, const QStringList& casos,
                                         const QString& donde);
// The payload `_0` of a case's object.
QJsonValue carga(const QJsonObject& valorDelCaso, const QString& caso);
QJsonObject escribirCaso(const QString& caso);
QJsonObject escribirCaso(const QString& caso, const QJsonValue& carga);

QString escribirUuid(const QUuid& id);
QString escribirUrl(const QUrl& url);
// A 32-bit float as the shortest decimal that reads back as the same float.
double desdeFloat(float valor);

// Serialisation with keys sorted at every level. `bonito`: two-space indentation and
// " : " between key and value; `escaparBarras`: "/" written as "\/". Throws ErrorJson for a
// number that is not finite.
QByteArray escribir(const QJsonValue& valor, bool bonito = false, bool escaparBarras = false);
// Parses an object or an array; anything else throws ErrorJson (sintaxis).
QJsonValue leer(const QByteArray& bytes);

} // namespace Json
