#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The results block of a language-model run: the base model, the system message, the training
// data per source, before/after measures and before/after example answers.
struct ResultadosLenguaje {
    struct Medida {
        QString nombre;
        std::optional<double> antes;
        std::optional<double> despues;
        bool porcentaje = true;
        bool mayorEsMejor = true;
        bool operator==(const Medida&) const = default;
    };

    struct Ejemplo {
        qint64 id = 0;
        QString tipo = QStringLiteral("general");
        QString idioma;
        QString pregunta;
        QString antes;
        QString despues;
        bool operator==(const Ejemplo&) const = default;
    };

    std::optional<QString> modeloBase;
    std::optional<QString> sistema;
    QList<QPair<QString, qint64>> datos; // largest count first
    QList<Medida> medidas;
    QList<Ejemplo> ejemplos;

    bool operator==(const ResultadosLenguaje&) const = default;

    // From the value under "resultados" of a progress object; nothing when the key is absent
    // (`valor` undefined) or the value is not an object with a "medidas" list.
    static std::optional<ResultadosLenguaje> initDesdeValor(const QJsonValue& valor);
    // From the bytes of a whole progress document.
    static std::optional<ResultadosLenguaje> initDesdeDatos(const QByteArray& datos);
};

// The label of a data-source, example-type or language key: "es" → "Español", "tavro" →
// "Tavro"; a key outside the table gets its first character upper-cased.
QString rotularClave(const QString& clave);
