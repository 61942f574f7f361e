#pragma once

#include "training/records/Progreso.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The records the service sends: the signed-in user, the account's runs and one run's live detail.
namespace API {

// The signed-in user (GET v1/me).
struct Yo {
    QString name;
    std::optional<QString> username;
    std::optional<QString> avatar;
    bool admin = false;
    std::optional<QString> training;

    bool operator==(const Yo&) const = default;
    // Throws `ErrorLectura` when a required member is missing or a member has the wrong kind.
    static Yo fromJson(const QJsonValue& valor);
};

// The owner of a run.
struct Dueno {
    std::optional<QString> username;
    std::optional<QString> name;
    std::optional<QString> avatar;

    bool operator==(const Dueno&) const = default;
    static Dueno fromJson(const QJsonValue& valor);
    // Tolerant: takes each member only when it is text.
    static Dueno initDesdeDiccionario(const QJsonObject& objeto);
};

// One run of the account's run list.
struct Corrida {
    QString name;
    QString updated; // as the service sent it
    std::optional<QString> phase;
    std::optional<qint64> step;
    std::optional<qint64> total;
    bool live = false;
    std::optional<QString> kind;
    std::optional<Dueno> owner;

    // "<owner's username>/<name>", "/<name>" without an owner's username.
    QString id() const;
    bool operator==(const Corrida&) const = default;
    static Corrida fromJson(const QJsonValue& valor);
};

// The reply of GET v1/training.
struct Lista {
    QList<Corrida> runs;
    static Lista fromJson(const QJsonValue& valor);
};

// The run the user chose to follow.
struct Eleccion {
    QString nombre;
    std::optional<QString> dueno;
    bool operator==(const Eleccion&) const = default;
};

// The live detail of one run, from one event of its stream.
struct Detalle {
    QString nombre;
    qint64 version = 0;
    std::optional<QDateTime> actualizado;
    std::optional<Dueno> dueno;
    std::optional<Progreso> progreso;
    QStringList log; // newest line first

    bool operator==(const Detalle&) const = default;
    // Nothing when the bytes are not a JSON object with a text "name".
    static std::optional<Detalle> initDesdeDatos(const QByteArray& datos);
};

// GET v1/me and GET v1/training with the API key.
QCoro::Task<Yo> leerYo(QString llave);
QCoro::Task<QList<Corrida>> leerCorridas(QString llave);

} // namespace API

size_t qHash(const API::Eleccion& eleccion, size_t semilla = 0);
