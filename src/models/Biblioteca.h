#pragma once

// The service's model library: its wire records and the web calls that read it and change it.
//   API::Biblioteca, API::Modelo, API::Modelo::Resumen   decoded whole, after snake-case conversion
//   API::rutaModelo(nombre, sufijo)     "/api/models/<name><sufijo>", the name as one encoded segment;
//                                       throws "Ruta no válida" for an empty name, "." or ".."
//   API::pedirBiblioteca()              GET /api/models
//   API::leerProgresoModelo(bytes)      the "progress" of a detail reply (none without one)
//   API::pedirProgresoModelo(nombre)    GET /api/models/<name>, read as above
//   API::cuerpoActivar(nombre)          {"nombre": name or null}
//   API::activarModelo(nombre)          PUT /api/models/active; the reply is not read

#include "service/Registros.h"
#include "training/records/Progreso.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace API {

struct Modelo {
    struct Resumen {
        std::optional<double> exactitud;
        std::optional<double> ece;
        std::optional<double> antes;
        std::optional<qint64> segundos;

        bool operator==(const Resumen&) const = default;
        static Resumen fromJson(const QJsonValue& valor);
    };

    QString name;
    std::optional<QString> version;
    qint64 bytes = 0;
    QString created;
    std::optional<QString> born;
    std::optional<Dueno> owner;
    Resumen summary;
    bool inUse = false;
    qint64 accounts = 0;

    bool operator==(const Modelo&) const = default;
    // Throws `ErrorLectura` when a required key is missing or null, or any value has another kind.
    static Modelo fromJson(const QJsonValue& valor);
};

struct Biblioteca {
    QList<Modelo> models;
    std::optional<QString> inUse;
    std::optional<QString> base;
    bool admin = false;

    static Biblioteca fromJson(const QJsonValue& valor);
};

QString rutaModelo(const QString& nombre, const QString& sufijo = QString());

QCoro::Task<Biblioteca> pedirBiblioteca();

std::optional<Progreso> leerProgresoModelo(const QByteArray& datos);
QCoro::Task<std::optional<Progreso>> pedirProgresoModelo(QString nombre);

QJsonObject cuerpoActivar(const std::optional<QString>& nombre);
QCoro::Task<> activarModelo(std::optional<QString> nombre);

} // namespace API

size_t qHash(const API::Modelo::Resumen& r, size_t semilla = 0);
size_t qHash(const API::Modelo& m, size_t semilla = 0);
