#pragma once

// The one fake Tavro service for tests: an HTTP server on 127.0.0.1 that answers the service's
// endpoints, records every request and can misbehave on demand.
//
// Usage (one per test executable; make it before the first service call, e.g. in initTestCase):
//
//     ServicioFalso servicio;                         // listens and sets TAVRO_SERVICIO
//     servicio.ponerCuenta("ana@tavro.ai", "clave");  // lookup, sign-in, keys, v1/me work for ana
//     servicio.responder("GET", "/v1/me", ServicioFalso::json({{"detail", "No"}}, 403));
//     servicio.responder("POST", "/api/keys", [](const ServicioFalso::Peticion& p) { ... });
//     servicio.transmitir("/v1/training/*/stream", [](const auto& p, auto emision) {
//         emision->evento(QJsonObject{{"name", "ajuste"}});   // "data: {...}\n\n"
//         emision->enviar("garbage\n");  emision->cortar();  // or leave it open: a stall
//     });
//     ... run the code ...
//     QCOMPARE(servicio.ultima("POST", "/api/keys")->cabecera("cookie"), "tavro_sesion=...");
//     servicio.limpiar();                              // in init(): routes, requests and state reset
//
// Paths match exactly, or with "*" standing for one path segment. A route registered later wins
// over an earlier one and over the built-in endpoints. Replies are plain HTTP/1.1; streams are
// sent chunked, so `cortar()` is a broken transfer and `terminar()` a clean end.
//
// Built-in endpoints: POST /api/auth/lookup, /api/auth/signin (sets "tavro_sesion"), /api/keys,
// DELETE /api/keys/<id>, POST /api/auth/signout, GET /v1/me, /v1/training (see ponerCorridas),
// GET /v1/training/<run>/stream (sends ponerEventos' events and stays open; 401 with a revoked
// key, whatever route serves it), POST /v1/devices,
// DELETE /v1/devices/<token>; the training cards: GET /v1/cards/next (see ponerTarjetas),
// POST /v1/cards/<id>/vote (see ponerVotos), GET /v1/cards/me (see ponerAportes). The card
// endpoints take any bearer key but a revoked one (see revocarLlave) and record it; without a key,
// or with a revoked one, they answer 401. The web account (with a live web session, see
// abrirSesionWeb): GET and PATCH /api/account (see ponerCuentaWeb; a PATCH merges its body into
// the account, an empty "organizacion" becoming null, and answers the whole account), GET /api/account/sessions (see ponerSesionesWeb).
// They keep what they are told: POST /api/account/email {"correo", "clave"} answers the account
// with the new address; POST /api/account/password {"actual", "nueva"} changes the password and
// keeps only the sessions marked "actual"; POST /api/account/delete {"clave"} drops the account,
// its sessions and the caller's web session. A wrong password answers 400 with a "detail" (see
// ponerClaveWeb). DELETE /api/account/sessions/<id> removes that session (404 when unknown; the
// one marked "actual" also ends the caller's web session); POST
// /api/account/sessions/close-others keeps only the "actual" ones.
// Ixa in the cloud: GET and POST /v1/ixa/conversations, GET, PATCH and DELETE
// /v1/ixa/conversations/<id> (they keep the conversations of ponerConversaciones), and the
// streamed POST /v1/ixa/conversations/<id>/messages (see ponerRespuestaIxa). The Ixa routes take
// any bearer key and answer 401 without one.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <QtHttpServer/QAbstractHttpServer>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

class ServicioFalso : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Peticion {
        QString metodo;
        QString ruta; // decoded path, e.g. "/v1/training/mi ajuste/stream"
        QByteArray rutaCodificada; // as sent, e.g. "/v1/training/mi%20ajuste/stream"
        QUrlQuery consulta;
        QList<QPair<QByteArray, QByteArray>> cabeceras;
        QByteArray cuerpo;

        QByteArray cabecera(const QByteArray& nombre) const; // case-insensitive; empty when absent
        bool tiene(const QByteArray& nombre) const;
        QJsonObject json() const;
        // The value of the "tavro_sesion" cookie, or empty.
        QString sesion() const;
        // The bearer key, or empty.
        QString llave() const;
    };

    struct Respuesta {
        int estado = 200;
        QByteArray cuerpo;
        QList<QPair<QByteArray, QByteArray>> cabeceras;
        // When set, only this many bytes of the body go out (its Content-Length still counts
        // the whole) before the connection drops: a transfer cut mid-body.
        std::optional<qsizetype> cortarTras;
    };

    // One open event stream.
    class Emision : public QObject {
    public:
        void enviar(const QByteArray& bytes);      // raw bytes, as they are
        void evento(const QJsonObject& detalle);   // "data: <json>\n\n"
        void terminar();                           // clean end of the response
        void cortar();                             // drops the connection mid-body
        bool abierta() const;                      // false once either side closed it

    private:
        friend class ServicioFalso;
        QPointer<QTcpSocket> socket_;
        bool terminada_ = false;
    };

    using Manejador = std::function<Respuesta(const Peticion&)>;
    using ManejadorFlujo = std::function<void(const Peticion&, std::shared_ptr<Emision>)>;

    explicit ServicioFalso(QObject* padre = nullptr);

    // A further fake on a port of its own (0: any free one) that leaves TAVRO_SERVICIO alone, to
    // stand in for another server, such as the local decision server:
    //     ServicioFalso local(ServicioFalso::EnPuerto{});
    //     qputenv("TAVRO_SERVIDOR_PUERTO", QByteArray::number(local.url().port()));
    struct EnPuerto {
        quint16 puerto = 0;
    };
    explicit ServicioFalso(EnPuerto enPuerto, QObject* padre = nullptr);
    ~ServicioFalso() override;

    QUrl url() const;

    static Respuesta json(const QJsonValue& cuerpo, int estado = 200);
    static Respuesta texto(const QByteArray& cuerpo, int estado = 200, const QByteArray& tipo = "text/plain");
    static Respuesta vacia(int estado = 204);
    // A file as a download server sends it: whole (200), or from the first byte of a
    // "Range: bytes=N-" request (206 with its Content-Range; 416 past the end) when `rangos`.
    static Respuesta archivo(const Peticion& peticion, const QByteArray& contenido, bool rangos = true);
    // While set, replies send only this many bytes of their body and keep the rest, on an open
    // connection, until `soltarCuerpos`: a download seen half-way.
    void retenerCuerpos(std::optional<qsizetype> tras) { retenerTras_ = tras; }
    // Sends the rest of every body held so far.
    void soltarCuerpos();
    // Replies out of order: while set for a method and path ("*" for one segment), each matching
    // request is answered at once inside the service (what it changes is kept) but its whole reply
    // waits until soltarRespuesta(i) sends the i-th of those still held, oldest first.
    void retenerRespuestas(const QString& metodo, const QString& ruta);
    void soltarRespuesta(qsizetype i);
    qsizetype respuestasRetenidas() const { return respuestasRetenidas_.size(); }
    // The same for the replies held by one retenerRespuestas(metodo, ruta), as it was given:
    // sends the oldest of them (false when none is held), counts them, holds no more new ones
    // (those held stay until sent).
    bool soltarRespuesta(const QString& metodo, const QString& ruta);
    qsizetype respuestasRetenidas(const QString& metodo, const QString& ruta) const;
    void dejarDeRetener(const QString& metodo, const QString& ruta);
    // Holds no more, and sends every reply still held.
    void dejarDeRetener();
    // Refused once: the next matching request (a stream's too) gets `respuesta` and changes
    // nothing; later ones are answered as before.
    void rechazarUnaVez(const QString& metodo, const QString& ruta, Respuesta respuesta);

    void responder(const QString& metodo, const QString& ruta, Respuesta respuesta);
    void responder(const QString& metodo, const QString& ruta, Manejador manejador);
    // A request on `ruta` opens an event stream (status 200, text/event-stream) handed to
    // `manejador`; one that is never written to is a reply that never comes.
    void transmitir(const QString& ruta, ManejadorFlujo manejador, const QString& metodo = QStringLiteral("GET"));

    // Accounts known to lookup and sign-in. `usuario` is what v1/me calls "username".
    void ponerCuenta(const QString& identificador, const QString& clave, const QString& usuario = QStringLiteral("ana"),
                     const QString& nombre = QStringLiteral("Ana Ruiz"));
    // The "runs" of GET v1/training.
    void ponerCorridas(const QJsonArray& corridas);
    // The events the built-in stream of a run sends when it opens.
    void ponerEventos(const QString& corrida, const QList<QJsonObject>& eventos);

    // The cards GET v1/cards/next serves for a "lang": the first "n" of them, every time.
    void ponerTarjetas(const QString& lang, const QJsonArray& tarjetas);
    // A reply that stands in for the cards of one "lang" (an error, a body that is not JSON…).
    void ponerRespuestaTarjetas(const QString& lang, Respuesta respuesta);
    // While held, card requests wait for `soltarTarjetas` to be answered.
    void retenerTarjetas() { retenidas_ = true; }
    void soltarTarjetas();
    // The card requests held so far.
    QList<Peticion> tarjetasRetenidas() const;
    // The replies to the next votes sent with `llave` (with any key when empty), one each, in
    // order; once used up, votes get 204.
    void ponerVotos(const QList<Respuesta>& respuestas, const QString& llave = {});
    // A vote refused with a status and, when given, the error type of the service.
    static Respuesta fallaVoto(int estado, const QString& tipo = {});
    struct Voto {
        qint64 id = 0;
        QJsonObject cuerpo;
        QString llave;
    };
    // Every vote received, in order, whatever it was answered.
    QList<Voto> votos() const;
    // A key the service no longer takes, as after a sign-out; DELETE /api/keys/<id> revokes too.
    void revocarLlave(const QString& llave) { revocadas_.insert(llave); }
    // The body of GET v1/cards/me (by default all counters 0 and no models).
    void ponerAportes(const QJsonObject& aportes) { aportes_ = aportes; }
    // A live web session, as sign-in would hand out, for tests that start signed in.
    QString abrirSesionWeb();
    // The account record of GET /api/account, as it is sent: camel-case or snake-case keys as the
    // test writes them. Without one the endpoint answers 404.
    void ponerCuentaWeb(const QJsonObject& cuenta) { cuentaWeb_ = cuenta; }
    QJsonObject cuentaWeb() const { return cuentaWeb_.value_or(QJsonObject()); }
    // The body of GET /api/account/sessions (an array of sessions by default, empty).
    void ponerSesionesWeb(const QJsonValue& sesiones) { sesionesWeb_ = sesiones; }
    // The account's data screens, as the service sends them (either key case): GET
    // /api/account/info, /api/account/storage and /api/account/sharing (404 while unset), and
    // GET /api/regions, whose "actual" follows the region of ponerCuentaWeb when there is one.
    // POST /api/account/sharing/leave drops "compartidoPor"; DELETE /api/account/sharing/<user>
    // drops that member (404 when there is none).
    void ponerInfoWeb(const QJsonObject& info) { infoWeb_ = info; }
    void ponerAlmacenWeb(const QJsonObject& almacen) { almacenWeb_ = almacen; }
    void ponerCompartirWeb(const QJsonObject& grupo) { compartirWeb_ = grupo; }
    std::optional<QJsonObject> compartirWeb() const { return compartirWeb_; }
    void ponerRegionesWeb(const QJsonArray& regiones) { regionesWeb_ = regiones; }
    QJsonValue sesionesWeb() const { return sesionesWeb_; }
    // The usage screen and the doubts (401 without a web session): GET /api/usage answers
    // ponerUsoWeb's body as it is (404 while unset); GET /api/doubts answers ponerDudasWeb's
    // object ({} by default), PATCH /api/doubts {"guardar"} sets its "save", POST
    // /api/doubts/<id> drops that doubt, counting it answered (404 when unknown).
    void ponerUsoWeb(const QJsonObject& uso) { usoWeb_ = uso; }
    void ponerDudasWeb(const QJsonObject& dudas) { dudasWeb_ = dudas; }
    QJsonObject dudasWeb() const { return dudasWeb_; }
    // Notifications: GET and PATCH /api/account/notifications (the raw body; a PATCH merges its
    // "tipos" into the stored object's), GET /api/account/notices (an array; [] by default) and
    // POST /api/account/notices/read, which marks every stored notice read.
    void ponerNotificacionesWeb(const QByteArray& cuerpo) { notificacionesWeb_ = cuerpo; }
    QByteArray notificacionesWeb() const { return notificacionesWeb_; }
    void ponerAvisosWeb(const QJsonArray& avisos) { avisosWeb_ = avisos; }
    // GET and PATCH /api/account/usage-time (404 while unset); a PATCH stores its "medir".
    void ponerTiempoWeb(const QJsonObject& tiempo) { tiempoWeb_ = tiempo; }
    // GET /api/account/security (404 while unset).
    void ponerSeguridadWeb(const QJsonObject& seguridad) { seguridadWeb_ = seguridad; }
    // Teams, each {id, nombre, rol (the user's), estado (the user's), creada, miembros: [people]}:
    // GET /api/teams lists them with "miembros" as a count; GET /api/teams/<id> gives one whole;
    // POST /api/teams creates one owned by the user and answers {"id": n}; POST .../accept makes
    // the user a member, .../decline and .../leave drop the team, DELETE drops it (owner only);
    // POST .../invite adds an invited person (owners and admins only).
    void ponerEquiposWeb(const QJsonArray& equipos) { equiposWeb_ = equipos; }
    QJsonArray equiposWeb() const { return equiposWeb_; }
    // The web account's password, for a web session opened by abrirSesionWeb ("secreta" by
    // default); a session from sign-in uses the password of the account that signed in.
    void ponerClaveWeb(const QString& clave) { claveWeb_ = clave; }
    QString claveWeb(const QString& sesion) const;
    // Ixa's conversations, newest first: objects {"id", "title", "updated"}; and one's messages
    // {"role", "content"}.
    void ponerConversaciones(const QJsonArray& conversaciones);
    void ponerMensajes(qint64 id, const QJsonArray& mensajes);
    QJsonArray conversaciones() const { return conversacionesIxa_; }
    QJsonArray mensajes(qint64 id) const { return mensajesIxa_.value(id); }
    // What a message stream answers: each piece as its own "data:" event, then "data: [DONE]" and
    // the end; the exchange is kept in the conversation. With `aMano` the stream stays open and
    // silent, for the test to write through emisiones().last().
    void ponerRespuestaIxa(const QStringList& piezas);
    void ponerIxaAMano(bool aMano) { ixaAMano_ = aMano; }
    // The title the service gives an untitled conversation after an exchange (none: it stays untitled).
    void ponerTituloTrasRespuesta(const std::optional<QString>& titulo) { tituloTrasRespuesta_ = titulo; }
    // One "data:" line of a reply stream carrying `texto`, and its line end.
    static QByteArray piezaIxa(const QString& texto, const QByteArray& fin = "\n\n");

    // The model library (401 without a web session). GET /api/models answers ponerModelosWeb's
    // object as it is ({"models": [], "admin": false} by default); GET /api/models/<name> answers
    // the reply set for that name with ponerDetalleModelo (404 while unset); POST
    // /api/models/<name>/decide answers ponerDecisionModelo's reply (a "choice" answer over
    // facturación, envíos and ventas by default); PUT /api/models/active {"nombre"} answers 403
    // unless the library's "admin" is true, else marks that model in use (and no other).
    void ponerModelosWeb(const QJsonObject& biblioteca) { modelosWeb_ = biblioteca; }
    QJsonObject modelosWeb() const { return modelosWeb_; }
    void ponerDetalleModelo(const QString& nombre, Respuesta respuesta) { detallesModelo_.insert(nombre, std::move(respuesta)); }
    void ponerDecisionModelo(Respuesta respuesta) { decisionModelo_ = std::move(respuesta); }
    static QJsonObject modeloWeb(const QString& nombre, bool enUso = false);

    // Sessions and keys the service has handed out and not yet revoked.
    QSet<QString> sesionesVivas() const { return sesiones_; }
    // A web session the service ends on its own (closed from another device, a password change).
    void terminarSesionWeb(const QString& sesion) { sesiones_.remove(sesion); }
    QSet<QString> llavesVivas() const { return llaves_; }

    QList<Peticion> peticiones() const { return peticiones_; }
    QList<Peticion> peticiones(const QString& metodo, const QString& ruta) const;
    std::optional<Peticion> ultima(const QString& metodo, const QString& ruta) const;
    // The streams opened so far, oldest first.
    QList<std::shared_ptr<Emision>> emisiones() const { return emisiones_; }

    // Forgets routes, requests, streams, accounts, sessions and keys.
    void limpiar();

    // Keys and sign-out. Whether the service still takes `llave`: handed out by POST /api/keys
    // and neither deleted nor revoked (the API answers 401 to any other). The next `veces`
    // DELETE /api/keys/<id> answer 500 and delete nothing, as a service that cannot be reached.
    // An account deletes only its own keys: DELETE /api/keys/<id> of another account's key
    // answers 404, as for an unknown one. POST /api/account/delete revokes the account's keys.
    bool llaveVale(const QString& llave) const { return llaves_.contains(llave) && !revocadas_.contains(llave); }
    // A key it handed out and then revoked: every route refuses it.
    bool llaveRevocada(const QString& llave) const { return revocadas_.contains(llave); }
    void fallarBorradoDeLlaves(int veces) { borradosQueFallan_ = veces; }
    // While set, the service cannot be reached: every connection closes with no reply and no
    // request is recorded; they are only counted.
    void ponerSinRed(bool sinRed) { sinRed_ = sinRed; }
    int cortadasSinRed() const { return cortadasSinRed_; }
    // Those of one method and route pattern.
    int cortadasSinRed(const QString& metodo, const QString& ruta) const;

signals:
    void peticionRecibida(const QString& metodo, const QString& ruta);

protected:
    bool handleRequest(const QHttpServerRequest& peticion, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& peticion, QTcpSocket* socket) override;

private:
    struct Ruta {
        QString metodo;
        QString patron;
        Manejador manejador;
        ManejadorFlujo flujo;
    };
    struct Cuenta {
        QString clave;
        QString usuario;
        QString nombre;
    };

    static bool encaja(const QString& patron, const QByteArray& rutaCodificada);
    void instalarPropios();
    void instalarIxa();
    void instalarGeneral();
    void instalarUso();
    void instalarAjustes();
    void enviar(QTcpSocket* socket, const Respuesta& respuesta);
    // A route's reply, unless refused once or held (see retenerRespuestas, rechazarUnaVez).
    void responderRuta(QTcpSocket* socket, const Peticion& p, const Manejador& manejador);
    std::optional<Respuesta> tomarRechazo(const Peticion& p);
    struct Rechazo {
        QString metodo;
        QString ruta;
        Respuesta respuesta;
    };
    QList<QPair<QString, QString>> rutasRetenidas_;
    QList<QPair<QPointer<QTcpSocket>, Respuesta>> respuestasRetenidas_;
    QList<QPair<QString, QString>> patronesRetenidos_; // the held route of each, in the same order
    QList<Rechazo> rechazos_;
    void abrirFlujo(QTcpSocket* socket, const Peticion& peticion, const ManejadorFlujo& manejador);

    quint16 puerto_ = 0;
    QList<Ruta> rutas_;
    std::optional<qsizetype> retenerTras_;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> cuerposRetenidos_;
    QList<Peticion> peticiones_;
    QList<std::shared_ptr<Emision>> emisiones_;
    QHash<QString, Cuenta> cuentas_;
    QHash<QString, QString> usuarioDeSesion_;
    QHash<QString, QString> usuarioDeLlave_;
    QHash<QString, QString> llavePorId_;
    QSet<QString> sesiones_;
    QSet<QString> llaves_;
    Respuesta respuestaTarjetas(const Peticion& p) const;
    bool llaveDeTarjetas(const Peticion& p) const;
    QSet<QString> revocadas_;
    static QJsonObject aportesIniciales();

    QHash<QString, QJsonArray> tarjetas_;
    QHash<QString, Respuesta> respuestasTarjetas_;
    bool retenidas_ = false;
    QList<QPair<QPointer<QTcpSocket>, Peticion>> esperando_;
    QList<QPair<QString, Respuesta>> votosGuion_;
    QJsonObject aportes_ = aportesIniciales();
    QJsonArray corridas_;
    std::optional<QJsonObject> cuentaWeb_;
    QJsonValue sesionesWeb_ = QJsonArray();
    QString claveWeb_ = QStringLiteral("secreta");
    void ponerClaveWebDe(const QString& sesion, const QString& clave);
    void instalarCuentaWeb();
    QHash<QString, QList<QJsonObject>> eventos_;
    // Keys and sessions of every fake in the process differ, as a real service's do: the console
    // refuses for good a key whose session ended.
    static int primerNumero()
    {
        static int instancias = 0;
        return 1 + 100000 * instancias++;
    }
    int siguiente_ = primerNumero();
    QJsonArray conversacionesIxa_;
    QHash<qint64, QJsonArray> mensajesIxa_;
    QStringList respuestaIxa_;
    bool ixaAMano_ = false;
    std::optional<QString> tituloTrasRespuesta_;
    std::optional<QJsonObject> infoWeb_;
    std::optional<QJsonObject> almacenWeb_;
    std::optional<QJsonObject> compartirWeb_;
    std::optional<QJsonArray> regionesWeb_;
    std::optional<QJsonObject> usoWeb_;
    QJsonObject dudasWeb_;
    QByteArray notificacionesWeb_ = "{}";
    QJsonArray avisosWeb_;
    std::optional<QJsonObject> tiempoWeb_;
    std::optional<QJsonObject> seguridadWeb_;
    QJsonArray equiposWeb_;
    qint64 siguienteEquipo_ = 500;
    void instalarEquipos();
    void instalarModelos();
    QJsonObject modelosWeb_;
    QHash<QString, Respuesta> detallesModelo_;
    std::optional<Respuesta> decisionModelo_;
    qint64 siguienteConversacion_ = 100;
    int borradosQueFallan_ = 0;
    bool sinRed_ = false;
    int cortadasSinRed_ = 0;
    QList<std::pair<QString, QByteArray>> cortadas_; // method and encoded path of each
};
