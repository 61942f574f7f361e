/*
 * Runs an HTTP server on the loopback address that answers from a list of routes and keeps each
 * request it serves for the test to inspect. A request goes through handleRequest, which picks the
 * first route that fits; the route then either builds one reply, which can be refused, held or cut
 * short on the way out, or opens a chunked event stream that the test may keep feeding. Routes are
 * put at the front of the list, so one added by a test wins over the built-in one for the same
 * path. The built-in handlers read the members when a request arrives, so data set later still
 * counts. limpiar drops a test's routes as well as its data, so a test adds its own after that
 * call.
 */
#include "support/ServicioFalso.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtHttpServer/QHttpServerRequest>

#include <algorithm>
#include <utility>

namespace {

// The reason phrase of the status line. Clients go by the number, so a status not listed here
// still works: 503 goes out as "HTTP/1.1 503 Status".
QByteArray frase(int estado)
{
    switch (estado) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

// Routes are matched on this text, so a method given to responder must be spelled as here, in
// capitals. Methods outside the list share one name and fit only a route registered under that
// name.
QString metodoDe(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTRO");
    }
}

ServicioFalso::Respuesta noAutorizado()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Inicia sesión de nuevo.")}}, 401);
}

} // namespace

// Header names compare without regard to case, as HTTP requires, and the first of several equal
// names wins. An absent header and one with an empty value both give an empty result; tiene tells
// them apart.
QByteArray ServicioFalso::Peticion::cabecera(const QByteArray& nombre) const
{
    for (const auto& [clave, valor] : cabeceras)
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

bool ServicioFalso::Peticion::tiene(const QByteArray& nombre) const
{
    for (const auto& par : cabeceras)
        if (par.first.compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A body that is empty, malformed or not an object gives an empty object, so handlers read its
// fields as empty strings instead of failing.
QJsonObject ServicioFalso::Peticion::json() const { return QJsonDocument::fromJson(cuerpo).object(); }

QString ServicioFalso::Peticion::sesion() const
{
    // The session cookie has to be the whole header: everything after the 13 characters of the
    // prefix is taken as the session id, and a header that starts with another cookie counts as no
    // session.
    const QByteArray cookie = cabecera("cookie");
    return cookie.startsWith("tavro_sesion=") ? QString::fromUtf8(cookie.mid(13)) : QString();
}

QString ServicioFalso::Peticion::llave() const
{
    // The scheme is matched exactly, capital and space included, and its 7 characters are cut off.
    // Any other form counts as no key, which the handlers treat like a missing header.
    const QByteArray autorizacion = cabecera("authorization");
    return autorizacion.startsWith("Bearer ") ? QString::fromUtf8(autorizacion.mid(7)) : QString();
}

void ServicioFalso::Emision::enviar(const QByteArray& bytes)
{
    // An empty piece has to be dropped: in chunked encoding a chunk of size zero means the end of
    // the body, so writing it would finish the stream early.
    if (!abierta() || bytes.isEmpty())
        return;
    // One chunk: the size in hexadecimal, a line break, the bytes, a line break. A piece of 26
    // bytes is announced as "1a".
    socket_->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    socket_->flush();
}

void ServicioFalso::Emision::evento(const QJsonObject& detalle)
{
    // The blank line closes the event; without it a reader of the event stream would go on waiting
    // for more lines of the same event.
    enviar("data: " + QJsonDocument(detalle).toJson(QJsonDocument::Compact) + "\n\n");
}

void ServicioFalso::Emision::terminar()
{
    if (!abierta())
        return;
    // The zero-size chunk is the proper end of the body, so the client sees a complete reply.
    // disconnectFromHost then lets pending bytes go out before it closes, unlike the abort in
    // cortar.
    socket_->write("0\r\n\r\n");
    socket_->flush();
    terminada_ = true;
    socket_->disconnectFromHost();
}

void ServicioFalso::Emision::cortar()
{
    if (!abierta())
        return;
    // Marked before the abort, because abort changes the socket's state at once and code that
    // reacts to it should already find this stream closed. With no final chunk sent, the client
    // sees a broken transfer, not a finished one.
    terminada_ = true;
    socket_->abort();
}

bool ServicioFalso::Emision::abierta() const
{
    // The common guard of enviar, terminar and cortar. It turns them into no-ops once the stream
    // has ended or the client has gone, so a test may call them late or twice.
    return !terminada_ && socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

ServicioFalso::ServicioFalso(QObject* padre) : QAbstractHttpServer(padre)
{
    // The service bases are read once per process: a later fake takes the same port.
    const QUrl anterior(qEnvironmentVariable("TAVRO_SERVICIO"));
    puerto_ = listen(QHostAddress::LocalHost, anterior.isValid() && anterior.port() > 0 ? anterior.port() : 0);
    Q_ASSERT(puerto_ != 0);
    qputenv("TAVRO_SERVICIO", url().toString().toUtf8());
    instalarPropios();
}

ServicioFalso::ServicioFalso(EnPuerto enPuerto, QObject* padre) : QAbstractHttpServer(padre)
{
    // This constructor leaves the environment variable alone, so such a service can run beside the
    // main one without drawing the app's calls to itself. It is reached through its own url().
    puerto_ = listen(QHostAddress::LocalHost, enPuerto.puerto);
    Q_ASSERT(puerto_ != 0);
    instalarPropios();
}

ServicioFalso::~ServicioFalso()
{
    // Handlers and tests may hold a stream's shared pointer for longer than the service lives.
    // Cutting each one here leaves those copies closed, so later calls on them do nothing.
    for (const auto& emision : std::as_const(emisiones_))
        emision->cortar();
}

QUrl ServicioFalso::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(puerto_)); }

ServicioFalso::Respuesta ServicioFalso::json(const QJsonValue& cuerpo, int estado)
{
    // A QJsonDocument holds only an array or an object at its top level. Any other value, such as
    // a number or null, goes through toObject and is sent as {}.
    const QByteArray datos = cuerpo.isArray() ? QJsonDocument(cuerpo.toArray()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(cuerpo.toObject()).toJson(QJsonDocument::Compact);
    return Respuesta{estado, datos, {{"Content-Type", "application/json"}}, {}};
}

ServicioFalso::Respuesta ServicioFalso::texto(const QByteArray& cuerpo, int estado, const QByteArray& tipo)
{
    return Respuesta{estado, cuerpo, {{"Content-Type", tipo}}, {}};
}

ServicioFalso::Respuesta ServicioFalso::vacia(int estado) { return Respuesta{estado, {}, {}, {}}; }

void ServicioFalso::responder(const QString& metodo, const QString& ruta, Respuesta respuesta)
{
    // The reply is copied into the handler, so the same one is given on every match until a newer
    // route hides it. The empty last field marks the route as a plain reply, which is what
    // handleRequest tests to choose its path.
    rutas_.prepend(Ruta{metodo, ruta, [respuesta](const Peticion&) { return respuesta; }, {}});
}

void ServicioFalso::responder(const QString& metodo, const QString& ruta, Manejador manejador)
{
    rutas_.prepend(Ruta{metodo, ruta, std::move(manejador), {}});
}

void ServicioFalso::transmitir(const QString& ruta, ManejadorFlujo manejador, const QString& metodo)
{
    // Here the plain handler stays empty and the stream handler is set. A route carries one or the
    // other.
    rutas_.prepend(Ruta{metodo, ruta, {}, std::move(manejador)});
}

void ServicioFalso::ponerCuenta(const QString& identificador, const QString& clave, const QString& usuario,
                                const QString& nombre)
{
    cuentas_.insert(identificador, Cuenta{clave, usuario, nombre});
}

void ServicioFalso::ponerCorridas(const QJsonArray& corridas) { corridas_ = corridas; }

void ServicioFalso::ponerConversaciones(const QJsonArray& conversaciones) { conversacionesIxa_ = conversaciones; }

void ServicioFalso::ponerMensajes(qint64 id, const QJsonArray& mensajes) { mensajesIxa_.insert(id, mensajes); }

void ServicioFalso::ponerRespuestaIxa(const QStringList& piezas) { respuestaIxa_ = piezas; }

QByteArray ServicioFalso::piezaIxa(const QString& texto, const QByteArray& fin)
{
    const QJsonObject delta{{QStringLiteral("content"), texto}};
    const QJsonObject evento{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("delta"), delta}}}}};
    // The text "Hola" becomes data: {"choices":[{"delta":{"content":"Hola"}}]} followed by `fin`,
    // which lets a caller choose how the event ends.
    return "data: " + QJsonDocument(evento).toJson(QJsonDocument::Compact) + fin;
}

void ServicioFalso::ponerEventos(const QString& corrida, const QList<QJsonObject>& eventos) { eventos_.insert(corrida, eventos); }

QList<ServicioFalso::Peticion> ServicioFalso::peticiones(const QString& metodo, const QString& ruta) const
{
    QList<Peticion> lista;
    // In order of arrival, and whatever became of the request: held, refused and unmatched ones
    // are here too. Those cut while sinRed_ was on are not; they are counted by cortadasSinRed
    // instead.
    for (const Peticion& p : peticiones_)
        if (p.metodo == metodo && encaja(ruta, p.rutaCodificada))
            lista << p;
    return lista;
}

int ServicioFalso::cortadasSinRed(const QString& metodo, const QString& ruta) const
{
    return int(std::count_if(cortadas_.cbegin(), cortadas_.cend(),
                             [&](const auto& c) { return c.first == metodo && encaja(ruta, c.second); }));
}

std::optional<ServicioFalso::Peticion> ServicioFalso::ultima(const QString& metodo, const QString& ruta) const
{
    const auto lista = peticiones(metodo, ruta);
    if (lista.isEmpty())
        return std::nullopt;
    return lista.last();
}

void ServicioFalso::limpiar()
{
    // Back to the state of a fresh service, on the same port. Replies and card requests still held
    // are dropped unanswered, while open streams are cut. The counters siguiente_ and
    // siguienteConversacion_ are not set back, so an id from before this call is not given out
    // again to a new session, key or conversation. A new member that a test can change needs its
    // reset here, or it leaks into the next test.
    retenerTras_.reset();
    cuerposRetenidos_.clear();
    rutasRetenidas_.clear();
    respuestasRetenidas_.clear();
    patronesRetenidos_.clear();
    rechazos_.clear();
    // Cut before the list is cleared: a test may still own one of these streams, and clearing
    // alone would leave it open with nobody here to close it.
    for (const auto& emision : std::as_const(emisiones_))
        emision->cortar();
    emisiones_.clear();
    rutas_.clear();
    peticiones_.clear();
    cuentas_.clear();
    usuarioDeSesion_.clear();
    usuarioDeLlave_.clear();
    llavePorId_.clear();
    sesiones_.clear();
    llaves_.clear();
    revocadas_.clear();
    borradosQueFallan_ = 0;
    sinRed_ = false;
    cortadasSinRed_ = 0;
    cortadas_.clear();
    corridas_ = {};
    cuentaWeb_.reset();
    sesionesWeb_ = QJsonArray();
    claveWeb_ = QStringLiteral("secreta");
    eventos_.clear();
    tarjetas_.clear();
    respuestasTarjetas_.clear();
    retenidas_ = false;
    esperando_.clear();
    votosGuion_.clear();
    aportes_ = aportesIniciales();
    conversacionesIxa_ = {};
    mensajesIxa_.clear();
    respuestaIxa_.clear();
    ixaAMano_ = false;
    tituloTrasRespuesta_.reset();
    infoWeb_.reset();
    almacenWeb_.reset();
    compartirWeb_.reset();
    regionesWeb_.reset();
    usoWeb_.reset();
    dudasWeb_ = {};
    notificacionesWeb_ = "{}";
    avisosWeb_ = {};
    tiempoWeb_.reset();
    seguridadWeb_.reset();
    equiposWeb_ = {};
    modelosWeb_ = {};
    detallesModelo_.clear();
    decisionModelo_.reset();
    // Comes after rutas_.clear(), which took the built-in routes away too. Without it each request
    // would get a 404.
    instalarPropios();
}

void ServicioFalso::ponerTarjetas(const QString& lang, const QJsonArray& tarjetas) { tarjetas_.insert(lang, tarjetas); }

void ServicioFalso::ponerRespuestaTarjetas(const QString& lang, Respuesta respuesta)
{
    respuestasTarjetas_.insert(lang, std::move(respuesta));
}

void ServicioFalso::soltarTarjetas()
{
    // Turned off first, so card requests that arrive from now on are answered at once. The waiting
    // list is then swapped for an empty one, so the loop works on a list that nothing else
    // changes. Each reply is worked out now, not when the request came: a deck changed or a key
    // revoked in the meantime shows in it.
    retenidas_ = false;
    const auto esperando = std::exchange(esperando_, {});
    for (const auto& [socket, peticion] : esperando)
        if (socket)
            enviar(socket, respuestaTarjetas(peticion));
}

bool ServicioFalso::llaveDeTarjetas(const Peticion& p) const
{
    // Any key that has not been revoked will do, even one this service did not issue, so card
    // tests need not sign in first. The device routes are stricter and want a key from llaves_.
    return !p.llave().isEmpty() && !revocadas_.contains(p.llave());
}

ServicioFalso::Respuesta ServicioFalso::respuestaTarjetas(const Peticion& p) const
{
    if (!llaveDeTarjetas(p))
        return noAutorizado();
    const QString lang = p.consulta.queryItemValue(QStringLiteral("lang"));
    // A reply scripted for the language replaces the deck altogether, but only once the key has
    // passed: a revoked key gets its 401 either way.
    if (respuestasTarjetas_.contains(lang))
        return respuestasTarjetas_.value(lang);
    const QJsonArray todas = tarjetas_.value(lang);
    const int n = p.consulta.queryItemValue(QStringLiteral("n")).toInt();
    QJsonArray servidas;
    // Serves the first n cards, or fewer when the deck is shorter: n = 5 on a deck of 3 gives 3. A
    // missing, unreadable or negative n gives an empty list. Cards are not used up, so asking
    // again returns the same ones.
    for (qsizetype i = 0; i < std::min<qsizetype>(n, todas.size()); ++i)
        servidas.append(todas.at(i));
    return json(QJsonObject{{QStringLiteral("cards"), servidas}});
}

QList<ServicioFalso::Peticion> ServicioFalso::tarjetasRetenidas() const
{
    QList<Peticion> lista;
    for (const auto& par : esperando_)
        lista << par.second;
    return lista;
}

void ServicioFalso::ponerVotos(const QList<Respuesta>& respuestas, const QString& llave)
{
    for (const Respuesta& r : respuestas)
        votosGuion_.append({llave, r});
}

ServicioFalso::Respuesta ServicioFalso::fallaVoto(int estado, const QString& tipo)
{
    QJsonObject error{{QStringLiteral("message"), QStringLiteral("No se pudo votar.")}};
    if (!tipo.isEmpty())
        error.insert(QStringLiteral("type"), tipo);
    return json(QJsonObject{{QStringLiteral("error"), error}}, estado);
}

QList<ServicioFalso::Voto> ServicioFalso::votos() const
{
    QList<Voto> lista;
    for (const Peticion& p : peticiones(QStringLiteral("POST"), QStringLiteral("/v1/cards/*/vote")))
        lista << Voto{QUrl::fromPercentEncoding(p.rutaCodificada.split('/').value(3)).toLongLong(), p.json(), p.llave()};
    return lista;
}

QJsonObject ServicioFalso::aportesIniciales()
{
    return QJsonObject{{QStringLiteral("answered"), 0}, {QStringLiteral("today"), 0}, {QStringLiteral("streak_days"), 0},
                       {QStringLiteral("contributed_to"), QJsonArray{}}};
}

QString ServicioFalso::abrirSesionWeb()
{
    // A session with no sign-in behind it: nothing goes into usuarioDeSesion_, so claveWeb falls
    // back to claveWeb_ for it. The counter is shared with signed-in sessions and keys, so their
    // numbers do not collide.
    const QString sesion = QStringLiteral("ses-%1").arg(siguiente_++);
    sesiones_.insert(sesion);
    return sesion;
}

bool ServicioFalso::encaja(const QString& patron, const QByteArray& rutaCodificada)
{
    // Segments are split before decoding, so an encoded "/" stays inside its segment.
    const QStringList a = patron.split(QLatin1Char('/'));
    const QList<QByteArray> b = rutaCodificada.split('/');
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != QLatin1String("*") && a.at(i) != QUrl::fromPercentEncoding(b.at(i)))
            return false;
    return true;
}

void ServicioFalso::instalarPropios()
{
    const QString post = QStringLiteral("POST");
    responder(post, QStringLiteral("/api/auth/lookup"), [this](const Peticion& p) {
        return json(QJsonObject{{QStringLiteral("existe"), cuentas_.contains(p.json().value(QLatin1String("identificador")).toString())}});
    });
    responder(post, QStringLiteral("/api/auth/signin"), [this](const Peticion& p) {
        const QString id = p.json().value(QLatin1String("identificador")).toString();
        const auto cuenta = cuentas_.constFind(id);
        // An unknown identifier and a wrong password get the same answer; only the lookup route
        // tells whether an account exists.
        if (cuenta == cuentas_.constEnd() || cuenta->clave != p.json().value(QLatin1String("clave")).toString())
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("La contraseña no es correcta.")}}, 401);
        const QString sesion = QStringLiteral("ses-%1").arg(siguiente_++);
        sesiones_.insert(sesion);
        // Ties the session to its account. The keys it creates, the password it must give and the
        // keys it may delete are all found through this entry.
        usuarioDeSesion_.insert(sesion, id);
        Respuesta r = json(QJsonObject{{QStringLiteral("ok"), true}});
        r.cabeceras.append({"Set-Cookie", "tavro_sesion=" + sesion.toUtf8() + "; Path=/; HttpOnly; Secure"});
        return r;
    });
    responder(post, QStringLiteral("/api/keys"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        const int id = siguiente_++;
        const QString llave = QStringLiteral("tv_llave_%1").arg(id);
        // A key lives in three places: llaves_ for those in force, usuarioDeLlave_ for the owner
        // and llavePorId_ for finding it by the id that the client keeps. With the counter at 4
        // the key is "tv_llave_4" and its id 4. A session without an account gives its key an
        // empty owner.
        llaves_.insert(llave);
        usuarioDeLlave_.insert(llave, usuarioDeSesion_.value(p.sesion()));
        llavePorId_.insert(QString::number(id), llave);
        return json(QJsonObject{{QStringLiteral("llave"), llave}, {QStringLiteral("id"), id},
                                {QStringLiteral("nombre"), p.json().value(QLatin1String("nombre"))}});
    });
    responder(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*"), [this](const Peticion& p) {
        // Comes before the session check, so even a call without a valid session uses up one
        // failure. With the counter at 2, two deletions get a 500 and change nothing, and the
        // third goes through.
        if (borradosQueFallan_ > 0) {
            --borradosQueFallan_;
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No disponible.")}}, 500);
        }
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        const QString id = QUrl::fromPercentEncoding(p.rutaCodificada.split('/').last());
        // An account deletes only its own keys: another's is as unknown to it as a deleted one.
        if (!llavePorId_.contains(id) || usuarioDeLlave_.value(llavePorId_.value(id)) != usuarioDeSesion_.value(p.sesion()))
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe esa key.")}}, 404);
        const QString llave = llavePorId_.take(id);
        llaves_.remove(llave);
        // Removing the key from llaves_ is not enough: the card routes and the training stream
        // accept keys they do not know and turn away only those listed here.
        revocadas_.insert(llave);
        return vacia();
    });
    responder(post, QStringLiteral("/api/auth/signout"), [this](const Peticion& p) {
        // Ends only the session. Keys created through it stay in force until they are deleted or
        // their account is.
        sesiones_.remove(p.sesion());
        return vacia();
    });
    responder(QStringLiteral("GET"), QStringLiteral("/v1/me"), [this](const Peticion& p) {
        if (!llaveVale(p.llave()))
            return noAutorizado();
        // A key with no known account behind it still gets a 200, with blank names.
        const Cuenta cuenta = cuentas_.value(usuarioDeLlave_.value(p.llave()));
        return json(QJsonObject{{QStringLiteral("name"), cuenta.nombre}, {QStringLiteral("username"), cuenta.usuario},
                                {QStringLiteral("admin"), false}});
    });
    responder(QStringLiteral("GET"), QStringLiteral("/v1/training"), [this](const Peticion& p) {
        if (!llaveVale(p.llave()))
            return noAutorizado();
        return json(QJsonObject{{QStringLiteral("runs"), corridas_}});
    });
    transmitir(QStringLiteral("/v1/training/*/stream"), [this](const Peticion& p, std::shared_ptr<Emision> emision) {
        // Sends what is scripted for the run and returns without ending the stream, so the client
        // sees a run that is still live. It closes when the test ends or cuts it, or when limpiar
        // runs.
        for (const QJsonObject& evento : eventos_.value(QUrl::fromPercentEncoding(p.rutaCodificada.split('/').value(3))))
            emision->evento(evento);
    });
    responder(post, QStringLiteral("/v1/devices"), [this](const Peticion& p) {
        return llaves_.contains(p.llave()) ? vacia(201) : noAutorizado();
    });
    responder(QStringLiteral("DELETE"), QStringLiteral("/v1/devices/*"), [this](const Peticion& p) {
        return llaves_.contains(p.llave()) ? vacia() : noAutorizado();
    });
    responder(QStringLiteral("GET"), QStringLiteral("/v1/cards/next"), [this](const Peticion& p) { return respuestaTarjetas(p); });
    responder(post, QStringLiteral("/v1/cards/*/vote"), [this](const Peticion& p) {
        if (!llaveDeTarjetas(p))
            return noAutorizado();
        // Takes the first scripted reply meant for this key or for any key, and removes it. With
        // replies for "A" and for any key waiting in that order, a vote from "B" skips the first
        // and gets the second; the one for "A" stays. With nothing left that fits, the vote is
        // accepted.
        for (qsizetype i = 0; i < votosGuion_.size(); ++i)
            if (votosGuion_.at(i).first.isEmpty() || votosGuion_.at(i).first == p.llave())
                return votosGuion_.takeAt(i).second;
        return vacia();
    });
    responder(QStringLiteral("GET"), QStringLiteral("/v1/cards/me"), [this](const Peticion& p) {
        return llaveDeTarjetas(p) ? json(aportes_) : noAutorizado();
    });
    responder(QStringLiteral("GET"), QStringLiteral("/api/account"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        if (!cuentaWeb_)
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe esa cuenta.")}}, 404);
        return json(*cuentaWeb_);
    });
    responder(QStringLiteral("PATCH"), QStringLiteral("/api/account"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        if (!cuentaWeb_)
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe esa cuenta.")}}, 404);
        const QJsonObject cambios = p.json();
        // A partial update: only the fields sent are written, and the others keep their value.
        // Names are not checked, so an unknown field is stored and comes back in the reply.
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            cuentaWeb_->insert(it.key(), it.value());
        // An emptied organisation is no organisation.
        if (cuentaWeb_->value(QLatin1String("organizacion")).toString().isEmpty())
            cuentaWeb_->insert(QStringLiteral("organizacion"), QJsonValue::Null);
        return json(*cuentaWeb_);
    });
    responder(QStringLiteral("GET"), QStringLiteral("/api/account/sessions"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        // The session list may be set to something other than a list, to see how the client takes
        // it. An object is sent as it is, and a string goes out as raw bytes labelled JSON, which
        // allows a body that does not parse.
        if (sesionesWeb_.isArray())
            return json(sesionesWeb_.toArray());
        if (sesionesWeb_.isObject())
            return json(sesionesWeb_.toObject());
        return texto(sesionesWeb_.toString().toUtf8(), 200, "application/json");
    });
    instalarCuentaWeb();
    instalarIxa();
    instalarGeneral();
    instalarUso();
    instalarAjustes();
    instalarModelos();
}

QString ServicioFalso::claveWeb(const QString& sesion) const
{
    const auto id = usuarioDeSesion_.constFind(sesion);
    // A signed-in session answers to the password of its account in cuentas_; any other session,
    // or one whose account is not there, answers to the shared claveWeb_.
    if (id != usuarioDeSesion_.constEnd() && cuentas_.contains(*id))
        return cuentas_.value(*id).clave;
    return claveWeb_;
}

void ServicioFalso::ponerClaveWebDe(const QString& sesion, const QString& clave)
{
    const auto id = usuarioDeSesion_.constFind(sesion);
    // The same condition as in claveWeb, and the two must stay alike: otherwise a changed password
    // would be written in one place and checked in the other.
    if (id != usuarioDeSesion_.constEnd() && cuentas_.contains(*id))
        cuentas_[*id].clave = clave;
    else
        claveWeb_ = clave;
}

void ServicioFalso::instalarCuentaWeb()
{
    const QString post = QStringLiteral("POST");
    auto claveMal = [] {
        // A 400, not a 401: the 401 on these routes means the session is no longer good, and the
        // client has to tell the two apart. The handlers check session, account and password in
        // that order before they change anything.
        return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("La contraseña no es correcta.")}}, 400);
    };
    auto sinCuenta = [] {
        return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe esa cuenta.")}}, 404);
    };
    // The sessions kept: those marked as the caller's own.
    auto soloActuales = [this] {
        // Works on the list that the client is shown; the ids in sesiones_ stay as they are. When
        // sesionesWeb_ is not an array, toArray gives an empty one and the list ends up empty.
        QJsonArray quedan;
        for (const QJsonValue& v : sesionesWeb_.toArray())
            if (v.toObject().value(QLatin1String("actual")).toBool())
                quedan.append(v);
        sesionesWeb_ = quedan;
    };
    responder(post, QStringLiteral("/api/account/email"), [this, claveMal, sinCuenta](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        if (!cuentaWeb_)
            return sinCuenta();
        if (p.json().value(QLatin1String("clave")).toString() != claveWeb(p.sesion()))
            return claveMal();
        cuentaWeb_->insert(QStringLiteral("correo"), p.json().value(QLatin1String("correo")).toString());
        return json(*cuentaWeb_);
    });
    responder(post, QStringLiteral("/api/account/password"), [this, claveMal, sinCuenta, soloActuales](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        if (!cuentaWeb_)
            return sinCuenta();
        if (p.json().value(QLatin1String("actual")).toString() != claveWeb(p.sesion()))
            return claveMal();
        // Must follow the check against claveWeb above, which still needs the old password. From
        // here on only the new one is accepted, also at sign-in when the session belongs to an
        // account in cuentas_.
        ponerClaveWebDe(p.sesion(), p.json().value(QLatin1String("nueva")).toString());
        soloActuales();
        return json(QJsonObject{{QStringLiteral("ok"), true}});
    });
    responder(post, QStringLiteral("/api/account/delete"), [this, claveMal, sinCuenta](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        if (!cuentaWeb_)
            return sinCuenta();
        if (p.json().value(QLatin1String("clave")).toString() != claveWeb(p.sesion()))
            return claveMal();
        cuentaWeb_.reset();
        sesionesWeb_ = QJsonArray();
        // The account's keys go with it.
        const QString dueno = usuarioDeSesion_.value(p.sesion());
        // The iterator moves on by itself only for a key that is kept; for a removed one the next
        // position comes from erase, since the old iterator is no longer valid. A session without
        // an account has an empty owner, so it revokes the keys made by such sessions.
        for (auto it = llavePorId_.begin(); it != llavePorId_.end();) {
            if (usuarioDeLlave_.value(it.value()) != dueno) {
                ++it;
                continue;
            }
            llaves_.remove(it.value());
            revocadas_.insert(it.value());
            it = llavePorId_.erase(it);
        }
        sesiones_.remove(p.sesion());
        return json(QJsonObject{{QStringLiteral("ok"), true}});
    });
    responder(QStringLiteral("DELETE"), QStringLiteral("/api/account/sessions/*"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        const qint64 id = p.rutaCodificada.split('/').value(4).toLongLong();
        // toArray returns a copy, so the shortened list has to be stored back for the removal to
        // count.
        QJsonArray lista = sesionesWeb_.toArray();
        for (qsizetype i = 0; i < lista.size(); ++i) {
            const QJsonObject s = lista.at(i).toObject();
            if (s.value(QLatin1String("id")).toInteger() != id)
                continue;
            lista.removeAt(i);
            sesionesWeb_ = lista;
            // Closing the session in use also invalidates the caller's cookie: this call still
            // succeeds and the next one gets a 401.
            if (s.value(QLatin1String("actual")).toBool())
                sesiones_.remove(p.sesion());
            return vacia();
        }
        return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe esa sesión.")}}, 404);
    });
    responder(post, QStringLiteral("/api/account/sessions/close-others"), [this, soloActuales](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return noAutorizado();
        soloActuales();
        return vacia();
    });
}

void ServicioFalso::instalarIxa()
{
    const QString lista = QStringLiteral("/v1/ixa/conversations");
    const QString una = QStringLiteral("/v1/ixa/conversations/*");
    // Part 4 of the path, after the empty part before the first slash: 7 in
    // "/v1/ixa/conversations/7", and also when "/messages" follows.
    auto idDe = [](const Peticion& p) { return p.rutaCodificada.split('/').value(4).toLongLong(); };
    auto indiceDe = [this](qint64 id) {
        for (qsizetype i = 0; i < conversacionesIxa_.size(); ++i)
            if (conversacionesIxa_.at(i).toObject().value(QLatin1String("id")).toInteger() == id)
                return i;
        // Spelled as qsizetype because a lambda's return statements must all have the same type,
        // and the loop returns an index of that type.
        return qsizetype(-1);
    };
    auto ahora = [] { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); };
    responder(QStringLiteral("GET"), lista, [this](const Peticion& p) {
        if (p.llave().isEmpty())
            return noAutorizado();
        return json(QJsonObject{{QStringLiteral("conversations"), conversacionesIxa_}});
    });
    responder(QStringLiteral("POST"), lista, [this, ahora](const Peticion& p) {
        if (p.llave().isEmpty())
            return noAutorizado();
        // A new conversation has a null title until a PATCH names it or the first reply gives it
        // tituloTrasRespuesta_. It goes to the front of the list, so the newest come first.
        const QJsonObject c{{QStringLiteral("id"), siguienteConversacion_++}, {QStringLiteral("title"), QJsonValue::Null},
                            {QStringLiteral("updated"), ahora()}};
        conversacionesIxa_.prepend(c);
        return json(c, 201);
    });
    responder(QStringLiteral("GET"), una, [this, idDe, indiceDe](const Peticion& p) {
        if (p.llave().isEmpty())
            return noAutorizado();
        const qint64 id = idDe(p);
        if (indiceDe(id) < 0)
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
        return json(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("messages"), mensajesIxa_.value(id)}});
    });
    responder(QStringLiteral("PATCH"), una, [this, idDe, indiceDe, ahora](const Peticion& p) {
        if (p.llave().isEmpty())
            return noAutorizado();
        const qsizetype i = indiceDe(idDe(p));
        if (i < 0)
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
        // A changed copy, put back with replace below. The conversation keeps its place in the
        // list even though its date is new.
        QJsonObject c = conversacionesIxa_.at(i).toObject();
        c.insert(QStringLiteral("title"), p.json().value(QLatin1String("title")));
        c.insert(QStringLiteral("updated"), ahora());
        conversacionesIxa_.replace(i, c);
        return json(c);
    });
    responder(QStringLiteral("DELETE"), una, [this, idDe, indiceDe](const Peticion& p) {
        if (p.llave().isEmpty())
            return noAutorizado();
        const qsizetype i = indiceDe(idDe(p));
        if (i < 0)
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
        conversacionesIxa_.removeAt(i);
        // The messages are kept apart from the list, so they have to be removed as well or they
        // would stay behind under the deleted id.
        mensajesIxa_.remove(idDe(p));
        return vacia();
    });
    transmitir(QStringLiteral("/v1/ixa/conversations/*/messages"), [this, idDe, indiceDe](const Peticion& p, std::shared_ptr<Emision> emision) {
        const qint64 id = idDe(p);
        // The index operator creates an empty history for an id without one, so a message to an id
        // that is not in the list is also stored and answered.
        QJsonArray& mensajes = mensajesIxa_[id];
        mensajes.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("content"), p.json().value(QLatin1String("content"))}});
        // In manual mode the stream stays open with only the user's message stored. The test sends
        // the pieces and ends the stream itself, and no assistant message is added here.
        if (ixaAMano_)
            return;
        for (const QString& pieza : std::as_const(respuestaIxa_))
            emision->enviar(piezaIxa(pieza));
        // The pieces travel one by one but are stored as a single message: "Ho" and "la" go out as
        // two events and are kept as "Hola".
        mensajes.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                    {QStringLiteral("content"), respuestaIxa_.join(QString())}});
        const qsizetype i = indiceDe(id);
        // The title is set before the closing event, so a client that reads the list again when
        // the reply ends already finds it. A conversation that has a title keeps it.
        if (i >= 0 && tituloTrasRespuesta_) {
            QJsonObject c = conversacionesIxa_.at(i).toObject();
            if (c.value(QLatin1String("title")).toString().isEmpty()) {
                c.insert(QStringLiteral("title"), *tituloTrasRespuesta_);
                conversacionesIxa_.replace(i, c);
            }
        }
        emision->enviar("data: [DONE]\n\n");
        emision->terminar();
    }, QStringLiteral("POST"));
}

bool ServicioFalso::handleRequest(const QHttpServerRequest& solicitud, QTcpSocket* socket)
{
    // Simulates the lack of a network: the connection drops with no reply, and the request goes to
    // its own list, not to peticiones_. True is returned here and below because it tells the base
    // class that the request has been dealt with.
    if (sinRed_) {
        ++cortadasSinRed_;
        cortadas_.append({metodoDe(solicitud.method()), solicitud.url().path(QUrl::FullyEncoded).toUtf8()});
        socket->abort();
        return true;
    }
    Peticion p;
    p.metodo = metodoDe(solicitud.method());
    p.ruta = solicitud.url().path(QUrl::FullyDecoded);
    p.rutaCodificada = solicitud.url().path(QUrl::FullyEncoded).toUtf8();
    p.consulta = solicitud.query();
    p.cabeceras = solicitud.headers();
    p.cuerpo = solicitud.body();
    // Recorded before any reply is made, and before the signal, so whoever listens to it already
    // finds the request in peticiones. It also means that a held request can be seen while it
    // waits.
    peticiones_.append(p);
    emit peticionRecibida(p.metodo, p.ruta);

    // Held card requests get their reply later, on the same connection.
    if (retenidas_ && p.metodo == u"GET" && p.ruta == u"/v1/cards/next") {
        esperando_.append({QPointer<QTcpSocket>(socket), p});
        return true;
    }
    // The running handler is an element of this list, so a handler must not add routes or call
    // limpiar. Matching uses the encoded path, where a slash inside a segment is still "%2F".
    for (const Ruta& ruta : std::as_const(rutas_)) {
        if (ruta.metodo != p.metodo || !encaja(ruta.patron, p.rutaCodificada))
            continue;
        if (ruta.flujo) {
            // A refusal has to be decided before the stream opens: abrirFlujo sends a 200 at once,
            // and after that the status can no longer change.
            if (auto rechazo = tomarRechazo(p))
                enviar(socket, *rechazo);
            // A run's stream is a read with the key: a revoked one is refused.
            else if (ruta.patron == u"/v1/training/*/stream" && revocadas_.contains(p.llave()))
                enviar(socket, noAutorizado());
            else
                abrirFlujo(socket, p, ruta.flujo);
        } else {
            responderRuta(socket, p, ruta.manejador);
        }
        return true;
    }
    enviar(socket, json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No encontrado.")}}, 404));
    return true;
}

void ServicioFalso::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    enviar(socket, json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No encontrado.")}}, 404));
}

void ServicioFalso::enviar(QTcpSocket* socket, const Respuesta& respuesta)
{
    QByteArray datos = "HTTP/1.1 " + QByteArray::number(respuesta.estado) + ' ' + frase(respuesta.estado) + "\r\n";
    for (const auto& [clave, valor] : respuesta.cabeceras)
        datos += clave + ": " + valor + "\r\n";
    // The length is that of the whole body even when only part of it is sent below; this is how a
    // client notices a short reply. With 10 bytes and cortarTras at 4, it reads "Content-Length:
    // 10", gets 4 bytes and then the end of the connection.
    datos += "Content-Length: " + QByteArray::number(respuesta.cuerpo.size()) + "\r\n\r\n";
    if (respuesta.cortarTras) {
        datos += respuesta.cuerpo.left(*respuesta.cortarTras);
        socket->write(datos);
        // Closes once the bytes are out: the reader sees the end of the stream short of the length.
        socket->disconnectFromHost();
        return;
    }
    // Unlike cortarTras, which belongs to one reply and is looked at first, this holds for every
    // reply while it is set. The headers and the first bytes go out, and the rest waits on the
    // open connection for soltarCuerpos.
    if (retenerTras_) {
        datos += respuesta.cuerpo.left(*retenerTras_);
        cuerposRetenidos_.append({QPointer<QTcpSocket>(socket), respuesta.cuerpo.mid(*retenerTras_)});
        socket->write(datos);
        socket->flush();
        return;
    }
    datos += respuesta.cuerpo;
    socket->write(datos);
    socket->flush();
}

void ServicioFalso::soltarCuerpos()
{
    // Sends the held remainders in the order they were kept and skips clients that have left.
    // retenerTras_ is not touched, so later replies are still held part-way.
    const auto retenidos = std::exchange(cuerposRetenidos_, {});
    for (const auto& [socket, resto] : retenidos) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        socket->write(resto);
        socket->flush();
    }
}

ServicioFalso::Respuesta ServicioFalso::archivo(const Peticion& peticion, const QByteArray& contenido, bool rangos)
{
    const QByteArray rango = peticion.cabecera("range").trimmed();
    // Only the open form "bytes=N-", used to resume a download, is honoured. Others, such as
    // "bytes=0-99", get the whole content with a 200, as HTTP allows. With `rangos` off the header
    // is ignored and ranges are not announced.
    if (!rangos || !rango.startsWith("bytes=") || !rango.endsWith('-')) {
        Respuesta r = texto(contenido, 200, "application/octet-stream");
        if (rangos)
            r.cabeceras.emplaceBack("Accept-Ranges", "bytes");
        return r;
    }
    const qsizetype desde = rango.mid(6, rango.size() - 7).toLongLong();
    const QByteArray total = QByteArray::number(contenido.size());
    if (desde >= contenido.size()) {
        Respuesta r = vacia(416);
        r.cabeceras.emplaceBack("Content-Range", "bytes */" + total);
        return r;
    }
    Respuesta r = texto(contenido.mid(desde), 206, "application/octet-stream");
    r.cabeceras.emplaceBack("Accept-Ranges", "bytes");
    r.cabeceras.emplaceBack("Content-Range", "bytes " + QByteArray::number(desde) + '-'
                                                 + QByteArray::number(contenido.size() - 1) + '/' + total);
    return r;
}

void ServicioFalso::abrirFlujo(QTcpSocket* socket, const Peticion& peticion, const ManejadorFlujo& manejador)
{
    // The headers go out before the handler runs, so the client knows the stream is open even if
    // no event follows. Chunked encoding is needed because the total length is not known yet.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n");
    socket->flush();
    auto emision = std::make_shared<Emision>();
    emision->socket_ = socket;
    // Kept here before the handler is called, so limpiar and the destructor can cut the stream
    // even when the handler lets go of its pointer.
    emisiones_.append(emision);
    manejador(peticion, emision);
}

// Replies held whole and answered out of order; a refusal once.

void ServicioFalso::retenerRespuestas(const QString& metodo, const QString& ruta)
{
    // Applies to replies made from now on. The requests still run their handlers; only the sending
    // waits.
    rutasRetenidas_.append({metodo, ruta});
}

void ServicioFalso::soltarRespuesta(qsizetype i)
{
    if (i < 0 || i >= respuestasRetenidas_.size())
        return;
    // The two lists run in parallel, so the same index leaves both. Positions follow the order of
    // arrival and close up after each removal: once 0 is released, the former 1 is the new 0.
    // Releasing 1 before 0 gives the client its replies out of order.
    const auto [socket, respuesta] = respuestasRetenidas_.takeAt(i);
    patronesRetenidos_.removeAt(i);
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        enviar(socket, respuesta);
}

bool ServicioFalso::soltarRespuesta(const QString& metodo, const QString& ruta)
{
    // Looks for the pattern exactly as it was given to retenerRespuestas, not for a path that
    // would fit it. Among several replies held under one pattern, the oldest goes first.
    const qsizetype i = patronesRetenidos_.indexOf(QPair<QString, QString>{metodo, ruta});
    if (i < 0)
        return false;
    soltarRespuesta(i);
    return true;
}

qsizetype ServicioFalso::respuestasRetenidas(const QString& metodo, const QString& ruta) const
{
    return patronesRetenidos_.count(QPair<QString, QString>{metodo, ruta});
}

void ServicioFalso::dejarDeRetener(const QString& metodo, const QString& ruta)
{
    // Only new replies pass freely from here on; those already held still wait for
    // soltarRespuesta. removeAll also covers a pattern that was registered twice.
    rutasRetenidas_.removeAll(QPair<QString, QString>{metodo, ruta});
}

void ServicioFalso::dejarDeRetener()
{
    rutasRetenidas_.clear();
    // Index 0 each time, because every release shortens the list. The patterns are cleared first,
    // so a request that comes in meanwhile is not held again.
    while (!respuestasRetenidas_.isEmpty())
        soltarRespuesta(0);
}

void ServicioFalso::rechazarUnaVez(const QString& metodo, const QString& ruta, Respuesta respuesta)
{
    rechazos_.append(Rechazo{metodo, ruta, std::move(respuesta)});
}

std::optional<ServicioFalso::Respuesta> ServicioFalso::tomarRechazo(const Peticion& p)
{
    // The oldest refusal that fits is used up, so two for the same route turn away two requests
    // and the third reaches its handler. It is consulted only after a route has matched: a refusal
    // for a path without a route stays unused, and the request gets the 404.
    for (qsizetype i = 0; i < rechazos_.size(); ++i)
        if (rechazos_.at(i).metodo == p.metodo && encaja(rechazos_.at(i).ruta, p.rutaCodificada))
            return rechazos_.takeAt(i).respuesta;
    return std::nullopt;
}

void ServicioFalso::responderRuta(QTcpSocket* socket, const Peticion& p, const Manejador& manejador)
{
    std::optional<Respuesta> respuesta = tomarRechazo(p);
    // The handler does not run for a refused request, so nothing it would have changed is changed:
    // a refused sign-in opens no session.
    if (!respuesta)
        respuesta = manejador(p);
    for (const auto& [metodo, ruta] : std::as_const(rutasRetenidas_))
        if (metodo == p.metodo && encaja(ruta, p.rutaCodificada)) {
            // The reply is already made, so it shows the state at the time of the request,
            // whatever changes before its release; held card requests work the other way round. A
            // refusal is held like any other reply.
            respuestasRetenidas_.append({QPointer<QTcpSocket>(socket), *respuesta});
            // Stores the pattern and not the path of the request, because that is what the release
            // by route looks up. When several held patterns fit, the one registered first is used.
            patronesRetenidos_.append({metodo, ruta});
            return;
        }
    enviar(socket, *respuesta);
}
