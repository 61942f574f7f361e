#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The account's usage of the service, as GET /api/usage answers it after the snake-case key
// conversion. Read whole: a missing required key or a value of the wrong kind fails it all.
struct UsoWeb {
    struct Dia {
        QString dia; // "yyyy-MM-dd"
        qint64 tokens = 0;
        qint64 solicitudes = 0;
        bool operator==(const Dia&) const = default;
        static Dia fromJson(const QJsonValue& valor);
    };
    struct Origen {
        std::optional<qint64> id;
        QString nombre;
        qint64 tokens = 0;
        qint64 solicitudes = 0;
        bool operator==(const Origen&) const = default;
        static Origen fromJson(const QJsonValue& valor);
    };

    QList<Dia> porDia;
    QList<Origen> porLlave;
    qint64 solicitudes = 0;
    std::optional<double> msPromedio;
    qint64 tokensEsteMes = 0;
    qint64 cuotaMensual = 0;

    bool operator==(const UsoWeb&) const = default;
    // Throws `API::ErrorLectura` when the value does not fit.
    static UsoWeb fromJson(const QJsonValue& valor);
};
