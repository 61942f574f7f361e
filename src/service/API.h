#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Everything the console says to the Tavro service goes through here.
namespace API {

// The error every service call throws: the sentence for the user, the HTTP status (0 when there
// was none or the client raised it itself) and the service's error type when it sent one.
class Falla : public std::exception {
public:
    explicit Falla(QString mensaje, int estado = 0, std::optional<QString> tipo = std::nullopt);
    const char* what() const noexcept override { return utf8_.constData(); }

    QString mensaje;
    int estado = 0;
    std::optional<QString> tipo;

private:
    QByteArray utf8_;
};

// A transfer that failed below HTTP: no connection, host not found, the idle time-out, a refused
// redirect. Never an `API::Falla`.
// The sentence for a transport failure; `porDefecto` for failures that have none of their own.
QString mensajeDeRed(QNetworkReply::NetworkError codigo, const QString& porDefecto);

class ErrorRed : public std::exception {
public:
    ErrorRed(QNetworkReply::NetworkError codigo, QString mensaje);
    const char* what() const noexcept override { return utf8_.constData(); }
    bool porTiempo() const { return codigo == QNetworkReply::TimeoutError; }

    QNetworkReply::NetworkError codigo;
    QString mensaje;

private:
    QByteArray utf8_;
};

// A successful reply whose body does not fit what the caller expected.
class ErrorLectura : public std::exception {
public:
    explicit ErrorLectura(QString mensaje = QStringLiteral("La respuesta del servicio no se pudo leer."));
    const char* what() const noexcept override { return utf8_.constData(); }

    QString mensaje;

private:
    QByteArray utf8_;
};

// The sentence to show for any error the client throws.
QString describir(const std::exception& error);
QString describir(std::exception_ptr error);

// The service's API origin and web origin. Fixed; the environment variable TAVRO_SERVICIO, read
// once on first use, points both at a test service (for example "http://127.0.0.1:41234").
QUrl baseAPI();
QUrl baseWeb();
// The presentation web service the audience's phones open (the room's QR card). Fixed: the test
// seam does not move it.
QUrl baseSala();
// Whether TAVRO_SERVICIO may hold this origin: https anywhere, plain http only to this computer.
// Any other value is ignored.
bool sePuedeProbarCon(const QUrl& url);
// The bare domain named to users ("Créala en tavro.ai.").
QString dominioWeb();

// `base` with `ruta` ("v1/me", "api/keys/42") appended as path components.
QUrl unirRuta(const QUrl& base, const QString& ruta);

// The HTTP clients. None of them stores or sends cookies of its own, and none follows a redirect
// to another origin.
QNetworkAccessManager* clienteCompartido(); // the service API
QNetworkAccessManager* sesionSinCookies();  // the web endpoints
// A fresh client for one call (the account lookup); the caller owns it.
QNetworkAccessManager* clienteEfimero(QObject* dueno);

// The current web session value (cookie "tavro_sesion"); written only by the session object.
std::optional<QString> sesionWeb();
void ponerSesionWeb(const std::optional<QString>& sesion);

// The session-expired action, run by `pedirWeb` on HTTP 401 while the session it sent with is
// still the current one. Installed by the session object.
void ponerAlExpirar(std::function<void()> accion);

// The process-wide copy of the API key that the cloud studio, the creations upload and the
// presentation save read. Empty while signed out.
std::optional<QString> llaveCompartida();
// A key whose session has ended is never put back.
void ponerLlaveCompartida(const std::optional<QString>& llave);
// The session of `llave` has ended (a sign-out, or the service refused the key): the shared key
// is cleared when it is that one, and no request goes out with it from now on; each throws
// `Falla(textoSesionTerminada())` instead.
void terminarLlave(const QString& llave);
bool llaveTerminada(const QString& llave);
QString textoSesionTerminada();

// What `alResponder` sees of an HTTP reply before its status is judged.
struct RespuestaHttp {
    int estado = 0;
    QList<QNetworkReply::RawHeaderPair> cabeceras;
    // The value of a header field (name compared without case); repeated fields joined as Qt
    // joins them. Empty when absent.
    QByteArray cabecera(const QByteArray& nombre) const;
    bool tiene(const QByteArray& nombre) const;
};

// The request core: sends one request with the service's fixed headers and returns the body of a
// 2xx reply; any other status throws `Falla` made from the body; transport failures throw `ErrorRed`.
QCoro::Task<QByteArray> pedirAPI(QUrl url, QString metodo, std::optional<QString> llave,
                                 std::optional<QJsonObject> cuerpo, std::optional<QString> cookie,
                                 QNetworkAccessManager* cliente,
                                 std::function<void(const RespuestaHttp&)> alResponder = {});

// The sign-out's own last request with the key it ends (the device's deletion): sent even though
// the key has ended.
QCoro::Task<QByteArray> pedirDespedida(QUrl url, QString metodo, QString llave, QNetworkAccessManager* cliente);

// A call to the web site with the current web session. `ruta` is relative to the web base
// ("/api/account/info"); a route that leaves the web origin is refused with "Ruta no válida".
QCoro::Task<QByteArray> pedirWeb(QString ruta, QString metodo, std::optional<QJsonObject> cuerpo = std::nullopt);

// Builds `Falla` from an error reply's status and body (the service's error shapes).
Falla fallaDeRespuesta(int estado, const QByteArray& cuerpo);

} // namespace API
