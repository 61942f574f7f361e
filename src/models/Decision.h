#pragma once

// The decision request and reply that both model tests send and read: one typed question "q"
// about a state. Pure functions, no I/O.
//   TipoPregunta: "choice", "scale", "binary" (see Utilidades.h for their labels)
//   pedidoDecision(estado, tipo, pregunta, opciones)
//       {"state", "questions": {"q": {"type", "ask", "options" (choice) | "levels" (scale)}}};
//       `opciones` are (name, description) pairs: a choice's options map each name to its
//       description or null; a scale's levels are the names in order; binary carries neither
//   leerDecision(respuesta, siNo)
//       the reading of "answers"."q" and the top-level "ms"; none when the reply has no such
//       objects. `siNo` chooses the yes/no reading; absent: the answer's own "type" chooses
//   textoTiempoMs(ms)   the milliseconds rounded (halves away from zero); "—" beyond 64 bits

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct LecturaDecision {
    QString texto;
    double confianza = 0;
    bool abstiene = false;
    QList<QPair<QString, double>> probs;
    double ms = 0;

    bool operator==(const LecturaDecision&) const = default;
};

QJsonObject pedidoDecision(const QString& estado, const QString& tipo, const QString& pregunta,
                           const QList<QPair<QString, std::optional<QString>>>& opciones);
std::optional<LecturaDecision> leerDecision(const QJsonValue& respuesta, std::optional<bool> siNo = std::nullopt);
QString textoTiempoMs(double ms);
