#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <deque>

class QNetworkReply;

// Splits a streamed reply into lines ("\n", "\r" or "\r\n") as its bytes arrive, for a coroutine
// that awaits `hay` and then takes what is queued. The last unterminated line counts at the end.
class LectorLineas : public QObject {
    Q_OBJECT
public:
    explicit LectorLineas(QNetworkReply* respuesta, QObject* padre = nullptr);

    std::deque<QByteArray> lineas;
    bool terminada = false;

signals:
    // Something new: a line, the response head, or the end.
    void hay();

private:
    void leer();

    QPointer<QNetworkReply> respuesta_;
    QByteArray pendiente_;
};
