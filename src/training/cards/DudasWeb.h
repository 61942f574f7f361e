#pragma once

#include "training/cards/Tarjeta.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <optional>

#include <QCoro/QCoroTask>

// The questions the model doubted in the user's own apps, as GET /api/doubts answers them. Read
// by hand: what is missing or of another kind takes its default.
struct DudasWeb {
    bool guardar = true;
    qint64 pendientes = 0;
    qint64 respondidas = 0;
    QList<API::Tarjeta> cartas;

    bool operator==(const DudasWeb&) const = default;

    // Reads the doubts from the service; its errors reach the caller.
    static QCoro::Task<DudasWeb> cargar();
    // A reply body read (an empty body is an empty object); throws `API::ErrorLectura` when it
    // is not JSON.
    static DudasWeb leer(const QByteArray& cuerpo);
    // The card's description for the doubts as last read (none: not read).
    static QString descripcion(const std::optional<DudasWeb>& dudas);
    // The body that answers `carta`: the option chosen, or none for "No sé".
    static QJsonObject cuerpoRespuesta(const API::Tarjeta& carta, const std::optional<API::Respuesta>& elegida);
};
