#include "chat/ChatIxaNube.h"

#include "chat/FechaRelativa.h"
#include "platform/Red.h"
#include "service/API.h"
#include "service/LectorLineas.h"
#include "service/Vigia.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <memory>

namespace {

const QString kRuta = QStringLiteral("v1/ixa/conversations");

// The reply stream waits this long for data before it gives up; a long reply is not cut by it.
constexpr int kEsperaSinDatosMs = 180'000;

API::ErrorRed errorDeRed(const Transferencia& r)
{
    // Nothing else cancels the stream: a cancel is the idle time-out.
    const auto codigo = r.error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError : r.error();
    return API::ErrorRed(codigo, API::mensajeDeRed(codigo, QStringLiteral("Se cortó la conexión con Ixa.")));
}

QString recortarEspacios(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && (s.at(a) == u' ' || s.at(a) == u'\t'))
        ++a;
    while (b > a && (s.at(b - 1) == u' ' || s.at(b - 1) == u'\t'))
        --b;
    return s.mid(a, b - a);
}

QUrl urlDe(qint64 id, const QString& cola = {})
{
    return API::unirRuta(API::baseAPI(), kRuta + u'/' + QString::number(id) + cola);
}

// Without the network module nothing reached Ixa: the module's sentence says why, not `texto`.
QString oSinRed(const QString& texto)
{
    return Red::sinModulo().value_or(texto);
}

} // namespace

ChatIxaNube::Conversacion ChatIxaNube::leerConversacion(const QJsonValue& valor)
{
    if (!valor.isObject())
        throw API::ErrorLectura();
    const QJsonObject o = valor.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue updated = o.value(QLatin1String("updated"));
    const QJsonValue title = o.value(QLatin1String("title"));
    // An integer id only: 3.5 or "3" does not name a conversation.
    if (!id.isDouble() || id.toDouble() != double(qint64(id.toDouble())) || !updated.isString())
        throw API::ErrorLectura();
    if (!title.isUndefined() && !title.isNull() && !title.isString())
        throw API::ErrorLectura();
    Conversacion c;
    c.id = qint64(id.toDouble());
    c.updated = updated.toString();
    if (title.isString())
        c.title = title.toString();
    return c;
}

QList<ChatIxaNube::Conversacion> ChatIxaNube::leerLista(const QByteArray& cuerpo)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw API::ErrorLectura();
    const QJsonValue lista = doc.object().value(QLatin1String("conversations"));
    if (!lista.isArray())
        throw API::ErrorLectura();
    QList<Conversacion> conversaciones;
    for (const QJsonValue& v : lista.toArray())
        conversaciones << leerConversacion(v);
    return conversaciones;
}

QList<ChatIxaNube::Mensaje> ChatIxaNube::leerMensajes(const QJsonObject& objeto)
{
    QList<Mensaje> mensajes;
    const QJsonValue lista = objeto.value(QLatin1String("messages"));
    if (!lista.isArray())
        return mensajes;
    const QJsonArray arreglo = lista.toArray();
    // An array with anything but objects in it counts as no messages at all.
    for (const QJsonValue& v : arreglo)
        if (!v.isObject())
            return mensajes;
    for (const QJsonValue& v : arreglo) {
        const QJsonObject m = v.toObject();
        const QJsonValue contenido = m.value(QLatin1String("content"));
        const QJsonValue rol = m.value(QLatin1String("role"));
        if (!contenido.isString() || !rol.isString() || rol.toString() == u"system")
            continue;
        mensajes << Mensaje{QUuid::createUuid(), rol.toString() == u"assistant", contenido.toString()};
    }
    return mensajes;
}

QStringList ChatIxaNube::leerLinea(const QByteArray& linea)
{
    QStringList piezas;
    if (!linea.startsWith("data:"))
        return piezas;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(linea.mid(5), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return piezas;
    const QJsonValue elecciones = doc.object().value(QLatin1String("choices"));
    if (!elecciones.isArray())
        return piezas;
    const QJsonArray arreglo = elecciones.toArray();
    for (const QJsonValue& e : arreglo)
        if (!e.isObject())
            return piezas;
    for (const QJsonValue& e : arreglo) {
        const QJsonValue delta = e.toObject().value(QLatin1String("delta"));
        if (!delta.isObject())
            continue;
        const QJsonValue contenido = delta.toObject().value(QLatin1String("content"));
        if (contenido.isString())
            piezas << contenido.toString();
    }
    return piezas;
}

QString ChatIxaNube::textoEstado(int estado)
{
    if (estado == 409)
        return QStringLiteral("Esta conversación está llena: empieza una nueva.");
    if (estado == 429)
        return QStringLiteral("Se acabaron tus tokens de este mes.");
    return QStringLiteral("Ixa no está disponible ahora.");
}

QString ChatIxaNube::tituloDe(const Conversacion& c)
{
    return c.title && !c.title->isEmpty() ? *c.title : QStringLiteral("Conversación nueva");
}

QString ChatIxaNube::horaDe(const Conversacion& c, const QDateTime& ahora)
{
    const auto fecha = FechaRelativa::leerFechaInternet(c.updated);
    return fecha ? FechaRelativa::formatear(*fecha, ahora) : QString();
}

ChatIxaNube::ChatIxaNube(Vigia* vigia, QObject* padre) : QObject(padre), vigia_(vigia) {}

std::optional<QString> ChatIxaNube::llave() const { return vigia_ ? vigia_->llave() : std::nullopt; }

qsizetype ChatIxaNube::indiceDe(const QUuid& id) const
{
    for (qsizetype i = mensajes_.size() - 1; i >= 0; --i)
        if (mensajes_.at(i).id == id)
            return i;
    return -1;
}

bool ChatIxaNube::puedeEnviar() const
{
    return !escribiendo_ && !creando_ && !recortarEspacios(escrito_).isEmpty();
}

void ChatIxaNube::ponerEscrito(const QString& texto)
{
    if (texto == escrito_)
        return;
    escrito_ = texto;
    ++toques_;
    emit cambio();
}

void ChatIxaNube::ponerFoco(bool foco)
{
    if (foco == foco_)
        return;
    foco_ = foco;
    emit cambio();
}

void ChatIxaNube::ponerNombreNuevo(const QString& nombre)
{
    if (nombre == nombreNuevo_)
        return;
    nombreNuevo_ = nombre;
    emit cambio();
}

void ChatIxaNube::empezarRenombrar(const Conversacion& c)
{
    nombreNuevo_ = c.title.value_or(QString());
    renombrando_ = c;
    emit cambio();
}

void ChatIxaNube::cancelarRenombrar()
{
    if (!renombrando_)
        return;
    renombrando_.reset();
    emit cambio();
}

void ChatIxaNube::pasarFallaA(std::optional<qint64> id)
{
    if (fallaDe_ && falla_)
        fallasGuardadas_.insert(*fallaDe_, *falla_);
    if (fallaDe_)
        falla_.reset();
    fallaDe_.reset();
    if (id && fallasGuardadas_.contains(*id)) {
        falla_ = fallasGuardadas_.take(*id);
        fallaDe_ = id;
    }
}

void ChatIxaNube::ponerFallaDe(qint64 id, const QString& texto)
{
    if (abierta_ == id) {
        falla_ = texto;
        fallaDe_ = id;
    } else {
        fallasGuardadas_.insert(id, texto);
    }
}

void ChatIxaNube::nuevaConversacion()
{
    ++toques_;
    pasarFallaA(std::nullopt);
    abierta_.reset();
    mensajes_.clear();
    falla_.reset();
    foco_ = true;
    emit cambio();
}

void ChatIxaNube::anotar(Hecho::Tipo tipo, const Conversacion& c)
{
    hechos_.append(Hecho{tipo, c, ++secuencia_});
}

void ChatIxaNube::tomarLista(QList<Conversacion> lista, quint64 inicio)
{
    // The service may have read the list before it took these.
    for (const Hecho& h : std::as_const(hechos_)) {
        if (h.en < inicio)
            continue;
        const qint64 id = h.conversacion.id;
        auto mismo = [id](const Conversacion& e) { return e.id == id; };
        switch (h.tipo) {
        case Hecho::Tipo::creada:
            if (std::none_of(lista.cbegin(), lista.cend(), mismo))
                lista.prepend(h.conversacion);
            break;
        case Hecho::Tipo::renombrada:
            for (Conversacion& e : lista)
                if (e.id == id)
                    e.title = h.conversacion.title;
            break;
        case Hecho::Tipo::borrada:
            lista.removeIf(mismo);
            break;
        }
    }
    conversaciones_ = lista;
    listaDe_ = inicio;
    // Older changes are in what this list holds, and in any list read after it.
    hechos_.removeIf([inicio](const Hecho& h) { return h.en < inicio; });
}

void ChatIxaNube::ponerFallaDeAccion(Accion accion, qint64 id, const QString& texto)
{
    falla_ = texto;
    fallaDe_.reset();
    fallaAccion_ = accion;
    fallaAccionDe_ = id;
}

void ChatIxaNube::quitarFallaDeAccion(Accion accion, qint64 id)
{
    // Only while the notice on show is still that one.
    if (fallaAccion_ != accion || fallaAccionDe_ != id)
        return;
    const QString texto = accion == Accion::renombrar
                              ? oSinRed(QStringLiteral("No se pudo cambiar el nombre de la conversación. Inténtalo de nuevo."))
                              : oSinRed(QStringLiteral("No se pudo borrar la conversación. Inténtalo de nuevo."));
    if (falla_ == texto && !fallaDe_)
        falla_.reset();
    fallaAccion_ = Accion::ninguna;
}

QCoro::Task<> ChatIxaNube::cargar()
{
    QPointer<ChatIxaNube> yo(this);
    const quint64 carga = ++carga_;
    const quint64 inicio = ++secuencia_;
    const quint64 toques = toques_;
    const auto llave = this->llave();
    API::ponerLlaveCompartida(llave);
    if (!llave) {
        falla_ = QStringLiteral("Entra con tu TAVRO ID para hablar con Ixa.");
        emit cambio();
        co_return;
    }
    QList<Conversacion> lista;
    try {
        auto pedido = API::pedirAPI(API::unirRuta(API::baseAPI(), kRuta), QStringLiteral("GET"), llave, std::nullopt,
                                    std::nullopt, API::clienteCompartido());
        const QByteArray cuerpo = co_await std::move(pedido);
        // A list read after this one began is already on show; one read with a key no longer
        // in use is another account's, or no one's.
        if (!yo || inicio <= listaDe_ || yo->llave() != llave)
            co_return;
        lista = leerLista(cuerpo);
    } catch (...) {
        // Said unless a later list is on show, or a later load (of another key, say) is on its way.
        if (!yo || inicio <= listaDe_ || carga != carga_)
            co_return;
        falla_ = oSinRed(QStringLiteral("Sin conexión con Ixa ahora mismo."));
        fallaDe_.reset();
        emit cambio();
        co_return;
    }
    tomarLista(lista, inicio);
    falla_.reset();
    fallaDe_.reset();
    emit cambio();
    // Only on a pane the user has not touched since the load began.
    if (toques == toques_ && !abierta_ && mensajes_.isEmpty() && !conversaciones_.isEmpty()) {
        auto abrirPrimera = abrir(conversaciones_.first().id);
        co_await std::move(abrirPrimera);
    }
}

QCoro::Task<> ChatIxaNube::abrir(qint64 id)
{
    QPointer<ChatIxaNube> yo(this);
    const auto llave = this->llave();
    if (!llave)
        co_return;
    if (abierta_ == id && !mensajes_.isEmpty())
        co_return;
    ++toques_;
    if (abierta_ != id)
        pasarFallaA(id);
    abierta_ = id;
    mensajes_.clear();
    emit cambio();
    for (;;) {
        const bool conRespuesta = enCurso_ && enCurso_->conversacion == id;
        const quint64 envioAlPedir = envioA_.value(id);
        QByteArray cuerpo;
        try {
            auto pedido = API::pedirAPI(urlDe(id), QStringLiteral("GET"), llave, std::nullopt, std::nullopt,
                                        API::clienteCompartido());
            cuerpo = co_await std::move(pedido);
        } catch (...) {
            co_return;
        }
        // A late reply for a conversation the user has left, or read with a key no longer in
        // use, is dropped.
        if (!yo || abierta_ != id || yo->llave() != llave)
            co_return;
        // Its reply ended while this was asked, or a message was sent meanwhile (answered or
        // still being answered): what the service sent may lack them.
        const bool respondiendo = enCurso_ && enCurso_->conversacion == id;
        if ((conRespuesta && !respondiendo) || envioA_.value(id) != envioAlPedir)
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(cuerpo);
        if (!doc.isObject())
            co_return;
        mensajes_ = conRespuestaEnCurso(id, leerMensajes(doc.object()));
        emit cambio();
        co_return;
    }
}

QList<ChatIxaNube::Mensaje> ChatIxaNube::conRespuestaEnCurso(qint64 id, QList<Mensaje> leidos) const
{
    if (!enCurso_ || enCurso_->conversacion != id)
        return leidos;
    // The service may already hold the question, and part of the reply.
    const qsizetype n = leidos.size();
    if (n >= 2 && leidos.at(n - 1).deIxa && !leidos.at(n - 2).deIxa && leidos.at(n - 2).texto == enCurso_->pregunta)
        leidos.resize(n - 2);
    else if (n >= 1 && !leidos.at(n - 1).deIxa && leidos.at(n - 1).texto == enCurso_->pregunta)
        leidos.resize(n - 1);
    leidos << Mensaje{QUuid::createUuid(), false, enCurso_->pregunta} << Mensaje{enCurso_->burbuja, true, enCurso_->texto};
    return leidos;
}

QCoro::Task<> ChatIxaNube::renombrar(Conversacion c)
{
    QPointer<ChatIxaNube> yo(this);
    renombrando_.reset();
    emit cambio();
    const auto llave = this->llave();
    if (!llave)
        co_return;
    // The name is sent as typed; the trim only decides whether to send.
    const QString nombre = nombreNuevo_;
    if (recortarEspacios(nombre).isEmpty())
        co_return;
    const quint64 renombre = ++renombres_;
    renombreEnviado_.insert(c.id, renombre);
    try {
        auto pedido = API::pedirAPI(urlDe(c.id), QStringLiteral("PATCH"), llave,
                                    QJsonObject{{QStringLiteral("title"), nombre}}, std::nullopt, API::clienteCompartido());
        co_await std::move(pedido);
    } catch (...) {
        // The row keeps the name the service still has; a newer rename of it speaks for itself.
        if (yo && yo->renombreEnviado_.value(c.id) == renombre) {
            yo->ponerFallaDeAccion(Accion::renombrar, c.id,
                                   oSinRed(QStringLiteral("No se pudo cambiar el nombre de la conversación. Inténtalo de nuevo.")));
            emit yo->cambio();
        }
        co_return;
    }
    if (!yo)
        co_return;
    // An older rename answering after a newer one the service took changes nothing.
    if (renombreTomado_.value(c.id) > renombre)
        co_return;
    renombreTomado_.insert(c.id, renombre);
    for (Conversacion& e : conversaciones_)
        if (e.id == c.id) {
            e.title = nombre;
            break;
        }
    anotar(Hecho::Tipo::renombrada, Conversacion{c.id, nombre, c.updated});
    if (renombreEnviado_.value(c.id) == renombre)
        quitarFallaDeAccion(Accion::renombrar, c.id);
    emit cambio();
}

QCoro::Task<> ChatIxaNube::borrar(Conversacion c)
{
    QPointer<ChatIxaNube> yo(this);
    const auto llave = this->llave();
    if (!llave)
        co_return;
    bool borrada = true;
    try {
        auto pedido = API::pedirAPI(urlDe(c.id), QStringLiteral("DELETE"), llave, std::nullopt, std::nullopt,
                                    API::clienteCompartido());
        co_await std::move(pedido);
    } catch (const API::Falla& f) {
        // One the service no longer has is gone all the same.
        borrada = f.estado == 404;
    } catch (...) {
        borrada = false;
    }
    if (!yo)
        co_return;
    if (!borrada) {
        ponerFallaDeAccion(Accion::borrar, c.id, oSinRed(QStringLiteral("No se pudo borrar la conversación. Inténtalo de nuevo.")));
        emit cambio();
        co_return;
    }
    conversaciones_.removeIf([&](const Conversacion& e) { return e.id == c.id; });
    anotar(Hecho::Tipo::borrada, c);
    fallasGuardadas_.remove(c.id);
    quitarFallaDeAccion(Accion::borrar, c.id);
    // Its reply has nowhere to go: the stream ends, and sending is open again.
    if (enCurso_ && enCurso_->conversacion == c.id) {
        const QPointer<Transferencia> flujo = enCurso_->flujo;
        enCurso_.reset();
        escribiendo_ = false;
        if (flujo)
            flujo->abortar();
    }
    if (abierta_ == c.id) {
        if (fallaDe_) {
            falla_.reset();
            fallaDe_.reset();
        }
        abierta_.reset();
        mensajes_.clear();
    }
    emit cambio();
}

QCoro::Task<std::optional<qint64>> ChatIxaNube::crearConversacion()
{
    QPointer<ChatIxaNube> yo(this);
    const auto llave = this->llave();
    if (!llave)
        co_return std::nullopt;
    Conversacion c;
    try {
        auto pedido = API::pedirAPI(API::unirRuta(API::baseAPI(), kRuta), QStringLiteral("POST"), llave, std::nullopt,
                                    std::nullopt, API::clienteCompartido());
        const QByteArray cuerpo = co_await std::move(pedido);
        c = leerConversacion(QJsonDocument::fromJson(cuerpo).object());
    } catch (...) {
        co_return std::nullopt;
    }
    if (!yo)
        co_return std::nullopt;
    conversaciones_.prepend(c);
    anotar(Hecho::Tipo::creada, c);
    // It opens only on the empty pane it was asked from: a conversation the user opened meanwhile stays.
    if (!abierta_) {
        abierta_ = c.id;
        mensajes_.clear();
        foco_ = true;
    }
    emit cambio();
    co_return c.id;
}

QCoro::Task<> ChatIxaNube::recargarLista()
{
    QPointer<ChatIxaNube> yo(this);
    const quint64 inicio = ++secuencia_;
    const auto llave = this->llave();
    QList<Conversacion> lista;
    try {
        auto pedido = API::pedirAPI(API::unirRuta(API::baseAPI(), kRuta), QStringLiteral("GET"), llave, std::nullopt,
                                    std::nullopt, API::clienteCompartido());
        const QByteArray cuerpo = co_await std::move(pedido);
        lista = leerLista(cuerpo);
    } catch (...) {
        // A refresh after a change: what is on show stays, and an earlier load still on its way
        // may still show its list.
        co_return;
    }
    if (!yo || inicio <= listaDe_ || yo->llave() != llave)
        co_return;
    tomarLista(lista, inicio);
    emit cambio();
}

QCoro::Task<> ChatIxaNube::enviar(QString texto)
{
    QPointer<ChatIxaNube> yo(this);
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty() || escribiendo_ || creando_)
        co_return;
    const auto llave = this->llave();
    if (!llave)
        co_return;
    std::optional<qint64> destino = abierta_;
    if (!destino) {
        // A second send while this one creates the conversation is refused, as during a reply.
        creando_ = true;
        emit cambio();
        auto crear = crearConversacion();
        destino = co_await std::move(crear);
        if (!yo)
            co_return;
        creando_ = false;
        if (!destino) {
            // Said only where it was asked: the text stays in the field either way.
            if (!abierta_) {
                falla_ = oSinRed(QStringLiteral("No pude empezar la conversación."));
                fallaDe_.reset();
            }
            emit cambio();
            co_return;
        }
    }
    // The message goes to its own conversation, shown or not; the pane may be elsewhere by now.
    const qint64 id = *destino;
    const bool aqui = abierta_ == id;
    const bool conPrevios = aqui && !mensajes_.isEmpty();
    if (escrito_ == texto)
        escrito_.clear();
    if (aqui) {
        falla_.reset();
        fallaDe_.reset();
    }
    fallasGuardadas_.remove(id);
    escribiendo_ = true;
    const Mensaje respuestaIxa{QUuid::createUuid(), true, QString()};
    const quint64 envio = ++envios_;
    envioA_.insert(id, envio);
    enCurso_ = EnCurso{id, limpio, respuestaIxa.id, QString(), envio, {}};
    // A delete of its conversation ends this send: after that it touches nothing.
    auto vigente = [this, envio] { return enCurso_ && enCurso_->envio == envio; };
    if (aqui)
        mensajes_ << Mensaje{QUuid::createUuid(), false, limpio} << respuestaIxa;
    emit cambio();

    try {
        // The key was taken before the conversation was made: a sign-out since has ended it.
        if (API::llaveTerminada(*llave))
            throw API::Falla(API::textoSesionTerminada());
        Peticion peticion{urlDe(id, QStringLiteral("/messages")), "POST"};
        peticion.espera = kEsperaSinDatosMs;
        peticion.propia = true;
        peticion.cabeceras = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + llave->toUtf8()}};
        peticion.cuerpo = QJsonDocument(QJsonObject{{QStringLiteral("content"), limpio}, {QStringLiteral("stream"), true}})
                              .toJson(QJsonDocument::Compact);
        const TransferenciaPropia respuesta(Red::actual().enviar(API::clienteCompartido(), peticion));
        enCurso_->flujo = respuesta.get();
        auto lector = std::make_unique<LectorLineas>(respuesta.get());

        // Awaitables are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
        while (!lector->terminada && !respuesta->estadoHttp()) {
            auto algo = lector->esperar();
            co_await algo;
            if (!yo || !vigente())
                co_return;
        }
        const std::optional<int> estadoHttp = respuesta->estadoHttp();
        if (!estadoHttp) {
            if (respuesta->error() != QNetworkReply::NoError)
                throw errorDeRed(*respuesta);
            throw API::Falla(textoEstado(0), 0);
        }
        const int estado = *estadoHttp;
        if (estado < 200 || estado > 299)
            throw API::Falla(textoEstado(estado), estado);

        for (;;) {
            while (!lector->lineas.empty()) {
                const QByteArray linea = std::move(lector->lineas.front());
                lector->lineas.pop_front();
                for (const QString& pieza : leerLinea(linea)) {
                    // Kept whole for when its conversation is opened again; shown while it is open.
                    enCurso_->texto += pieza;
                    const qsizetype i = indiceDe(respuestaIxa.id);
                    if (i < 0)
                        continue;
                    mensajes_[i].texto += pieza;
                    emit respuestaCrecio(i);
                }
            }
            if (lector->terminada)
                break;
            auto algo = lector->esperar();
            co_await algo;
            if (!yo || !vigente())
                co_return;
        }
        if (respuesta->error() != QNetworkReply::NoError)
            throw errorDeRed(*respuesta);
    } catch (...) {
        if (!yo || !vigente())
            co_return;
        const qsizetype i = indiceDe(respuestaIxa.id);
        if (i >= 0 && mensajes_.at(i).texto.isEmpty())
            mensajes_.removeAt(i);
        enCurso_.reset();
        // The notice belongs to the conversation that asked, wherever the pane is now.
        ponerFallaDe(id, API::describir(std::current_exception()));
        escribiendo_ = false;
        emit cambio();
        co_return;
    }
    enCurso_.reset();

    bool recargar = true;
    for (const Conversacion& c : std::as_const(conversaciones_))
        if (c.id == id) {
            recargar = !(c.title && !c.title->isEmpty() && conPrevios);
            break;
        }
    if (recargar) {
        auto recarga = recargarLista();
        co_await std::move(recarga);
        if (!yo)
            co_return;
    }
    escribiendo_ = false;
    emit cambio();
}
