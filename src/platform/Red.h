#pragma once

// The console's HTTP. Qt's network library, with the proxy and Kerberos libraries it brings, is in
// a module of its own (libtavro_red.so next to the executable) that loads on the first request:
// the first window does not wait for it. Only its error codes are named here.
//   Red::actual().nuevoCliente(clase, dueno)   a client for the service or for this computer
//   Red::actual().enviar(cliente, peticion)     a request under way: a `Transferencia`
//   co_await transferencia->fin()               until it is over
//   Red::enCurso("Bearer …")                    whether a request with that credential is under way

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

struct Peticion {
    explicit Peticion(QUrl direccion, QByteArray verbo = "GET") : url(std::move(direccion)), metodo(std::move(verbo)) { }

    QUrl url;
    QByteArray metodo;
    QList<std::pair<QByteArray, QByteArray>> cabeceras;
    std::optional<QByteArray> cuerpo;
    // Milliseconds without a byte before the transfer ends as timed out; 0 keeps the library's own.
    int espera = 0;
    // A call of the service's own: redirects within its origin only, and the library neither
    // sends nor keeps a cookie (the session cookie goes as a header of its own).
    bool propia = false;
};

// A request under way. Deleting it ends the transfer; it emits nothing after that.
class Transferencia : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The body bytes that arrived and were not taken yet.
    virtual QByteArray leerTodo() = 0;
    // The HTTP status, once a response head arrived (a redirect's too).
    virtual std::optional<int> estadoHttp() const = 0;
    virtual QNetworkReply::NetworkError error() const = 0;
    virtual QString textoError() const = 0;
    virtual QList<QNetworkReply::RawHeaderPair> cabeceras() const = 0;
    virtual bool acabada() const = 0;
    // Ends the transfer with OperationCanceledError.
    virtual void abortar() = 0;

    // Resumes once the transfer is over; at once when it already is.
    QCoro::Task<> fin();

signals:
    // A response head arrived.
    void cabecera();
    // More of the body arrived.
    void datos();
    void terminada();
};

// Owns a transfer. Letting it go silences it and ends it if still under way; the object goes from
// the event loop, since its owner may have been resumed from inside one of its signals.
struct SoltarTransferencia {
    void operator()(Transferencia* t) const;
};
using TransferenciaPropia = std::unique_ptr<Transferencia, SoltarTransferencia>;

class Red {
public:
    enum class Clase {
        // The service: no cookie jar of its own, redirects within the origin only, replies deleted
        // by whoever asked.
        servicio,
        // This computer's model servers: never through a proxy.
        local,
    };

    // The one network, loading the module on the first call. When it cannot be loaded, every
    // request ends at once with UnknownNetworkError and the reason, and no client is made.
    static Red& actual();
    // Why the module could not be loaded, as a sentence for the user; nothing when it was.
    static std::optional<QString> sinModulo();
    // A build that links the network in (the tests) installs its maker before the first `actual()`.
    using Fabrica = Red* (*)();
    static void instalar(Fabrica fabrica);
    // The name of the module's one entry point, a `Fabrica`.
    static constexpr const char* kEntrada = "tavro_red";

    // Owned by `dueno`; with none, by the caller, who lets it go as a QObject.
    virtual QNetworkAccessManager* nuevoCliente(Clase clase, QObject* dueno) = 0;
    // The transfer is the caller's; it outlives neither the client nor the application.
    Transferencia* enviar(QNetworkAccessManager* cliente, const Peticion& peticion);
    // Whether a request sent with this Authorization value ("Bearer …") has not ended yet.
    static bool enCurso(const QByteArray& autorizacion);
    // Whether `host` is a numeric address of this computer (127.0.0.1, ::1).
    virtual bool esDeEsteEquipo(const QString& host) const = 0;

protected:
    ~Red() = default;
    virtual Transferencia* lanzar(QNetworkAccessManager* cliente, const Peticion& peticion) = 0;
};
