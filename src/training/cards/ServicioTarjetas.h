#pragma once

#include "training/cards/Tarjeta.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace API {

// The user's contribution counters as GET v1/cards/me reports them.
struct Aportes {
    qint64 answered = 0;
    qint64 today = 0;
    qint64 streakDays = 0;
    std::optional<double> accuracyOnGold;
    QStringList contributedTo;

    bool operator==(const Aportes&) const = default;

    // The whole reply or nothing: a missing key, or a key of the wrong kind, refuses it.
    static std::optional<Aportes> desdeJson(const QJsonObject& o);
};

// The cards of a GET v1/cards/next reply body. Throws `ErrorLectura` when the body is not JSON
// or its top level is neither an object nor an array; a reply without a readable "cards" array
// of objects has no cards.
QList<Tarjeta> leerTarjetas(const QByteArray& cuerpo);

// The JSON body of a vote: "verdict" and, only with an answer, "answer".
QJsonObject cuerpoVoto(const QString& veredicto, const std::optional<Respuesta>& respuesta);

// The three card calls, with `llave` as bearer key on the shared client. They throw what the
// request core throws (`Falla`, `ErrorRed`), and `ErrorLectura` for a reply they cannot read.
QCoro::Task<QList<Tarjeta>> pedirTarjetas(QString idioma, int cuantas, QString llave);
QCoro::Task<> votarTarjeta(qint64 id, QString veredicto, std::optional<Respuesta> respuesta, QString llave);
QCoro::Task<Aportes> pedirAportes(QString llave);

} // namespace API
