#pragma once

#include "service/Registros.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>

class Transferencia;

namespace API {

// baseAPI + "v1/training/<nombre><sufijo>", with "?owner=<dueno>" when there is an owner. The run's
// name is one path segment however it is spelt ("/" included), so it cannot move the request; the
// names "." and ".." give an empty URL.
QUrl urlDeCorrida(const QString& nombre, const std::optional<QString>& dueno, const QString& sufijo);

// One run's live event stream: each "data: " line that holds a usable detail is delivered, in
// order. The stream ends normally when the service closes it, and with an error for a status
// other than 200, a transport failure or `silencioMaximo` without a byte. Deleting the object
// closes the connection; nothing is emitted after that.
class FlujoCorrida : public QObject {
    Q_OBJECT
public:
    FlujoCorrida(QString nombre, std::optional<QString> dueno, QString llave, QObject* padre = nullptr,
                 std::chrono::milliseconds silencioMaximo = std::chrono::seconds(60));
    ~FlujoCorrida() override;

    bool terminado() const { return terminado_; }
    // The error the stream ended with; empty while it runs and after a normal end.
    std::exception_ptr falla() const { return falla_; }

signals:
    void llego(const API::Detalle& detalle);
    // The stream is over; `falla()` tells how.
    void termino();

private:
    void leer();
    void leerLinea(const QByteArray& linea);
    void terminar(std::exception_ptr falla);

    QPointer<Transferencia> respuesta_;
    QByteArray pendiente_;
    bool terminado_ = false;
    std::exception_ptr falla_;
};

} // namespace API
