#pragma once

#include "service/API.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>

#include <QCoro/QCoroTask>

// Web calls whose JSON reply is read into a record, the service's snake-case keys matched to the
// record's camel-case fields.
namespace API {

// "total_bytes" -> "totalBytes", "TOTAL_BYTES" -> "totalBytes", "_total_bytes" -> "_totalBytes";
// a key without an inner underscore stays as it is.
QString convertirDesdeSerpiente(const QString& clave);
// Every key of every object in `valor`, converted.
QJsonValue convertirClaves(const QJsonValue& valor);

// How a result type is read: `T::fromJson(const QJsonValue&)` throwing `ErrorLectura` when the
// value does not fit; lists of such records are read element by element.
template<class T>
struct Decodificador {
    static T leer(const QJsonValue& valor) { return T::fromJson(valor); }
};

template<class T>
struct Decodificador<QList<T>> {
    static QList<T> leer(const QJsonValue& valor)
    {
        if (!valor.isArray())
            throw ErrorLectura();
        QList<T> lista;
        for (const QJsonValue& elemento : valor.toArray())
            lista.append(Decodificador<T>::leer(elemento));
        return lista;
    }
};

// Reads a reply body as a record of type T, after snake-case conversion. An empty or non-JSON body
// throws `ErrorLectura`.
template<class T>
T decodificarWeb(const QByteArray& datos)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError)
        throw ErrorLectura();
    const QJsonValue valor = documento.isArray() ? QJsonValue(documento.array()) : QJsonValue(documento.object());
    return Decodificador<T>::leer(convertirClaves(valor));
}

// `pedirWeb`, then the reply read as T. Errors of the call reach the caller unchanged.
template<class T>
QCoro::Task<T> pedirWebDecodificado(QString ruta, QString metodo, std::optional<QJsonObject> cuerpo = std::nullopt)
{
    const QByteArray datos = co_await pedirWeb(std::move(ruta), std::move(metodo), std::move(cuerpo));
    co_return decodificarWeb<T>(datos);
}

} // namespace API
