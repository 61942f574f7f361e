#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace API {

// A training card: a situation, a question, the answers offered and the model's answer.
struct Tarjeta {
    enum class Tipo { binaria, opciones, escala };

    qint64 id = 0;
    QString lang = QStringLiteral("es");
    QString situacion;
    QString pregunta;
    Tipo tipo = Tipo::opciones;
    QStringList opciones; // in display order
    QString tavro;        // the model's answer
    std::optional<double> confianza;

    // Nothing when "id" or "question" is missing or of the wrong type. A choice question's
    // options are ordered by the model's probability, highest first (none counts 0), ties by text.
    static std::optional<Tarjeta> initDesdeDiccionario(const QJsonObject& o);
    // The options other than the model's answer, in order.
    QStringList listarOtrasOpciones() const;
};

} // namespace API
