#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The assistant's steps of one presentation editor: each request and its answer, in the order
// sent. Steps are only appended and completed, never removed. Main thread only.
class ChatPresentacion : public QObject {
    Q_OBJECT
public:
    struct Paso {
        QUuid id;
        QString pedido;
        std::optional<QString> respuesta; // absent while waiting
        QString icono = QStringLiteral("checkmark");
        bool nada = false;
        friend bool operator==(const Paso&, const Paso&) = default;
    };

    using QObject::QObject;

    const QList<Paso>& pasos() const { return pasos_; }
    // The last step still waits for its answer.
    bool pensando() const { return !pasos_.isEmpty() && !pasos_.last().respuesta; }

    // Appends a waiting step; its index.
    int agregar(const QString& pedido);
    void completar(int indice, const QString& respuesta, const QString& icono, bool nada);

    // The answer after the service rewrote the presentation.
    static QString textoMejora(qint64 anadidas, qint64 quitadas);
    // The answer of a refusal of the improve call with HTTP status `estado` (0 when none).
    static QString textoFalla(int estado, const QString& mensaje);
    static QString iconoFalla(int estado);

signals:
    void cambio();

private:
    QList<Paso> pasos_;
};
