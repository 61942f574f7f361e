/*
 * Carries requests on Qt's network library. A client made here sends the request, and its reply is
 * wrapped in a transfer that forwards the reply's signals and answers questions from the reply's
 * current state. The wrapper holds the reply weakly, because the client owns its replies and may
 * be deleted first; from then on the transfer counts as ended.
 */
#include "platform/red/RedQt.h"

#include "platform/Red.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// A jar that never keeps a cookie: the only cookie the service gets is the one header we set ourselves.
class JarQueNoGuarda : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

class TransferenciaQt final : public Transferencia {
public:
    explicit TransferenciaQt(QNetworkReply* respuesta) : respuesta_(respuesta)
    {
        connect(respuesta, &QNetworkReply::metaDataChanged, this, &Transferencia::cabecera);
        connect(respuesta, &QNetworkReply::readyRead, this, &Transferencia::datos);
        connect(respuesta, &QNetworkReply::finished, this, &Transferencia::terminada);
    }

    ~TransferenciaQt() override
    {
        // The reply may be inside one of its own signals: it goes from the event loop.
        if (respuesta_) {
            // Disconnected before the abort, because abort() emits finished() and this object is
            // already being destroyed.
            respuesta_->disconnect(this);
            if (respuesta_->isRunning())
                respuesta_->abort();
            respuesta_->deleteLater();
        }
    }

    QByteArray leerTodo() override { return respuesta_ && respuesta_->isOpen() ? respuesta_->readAll() : QByteArray(); }

    std::optional<int> estadoHttp() const override
    {
        // The attribute is invalid until a response head has arrived, which gives nullopt and not
        // a status of 0.
        const QVariant estado = respuesta_ ? respuesta_->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        return estado.isValid() ? std::optional(estado.toInt()) : std::nullopt;
    }

    QNetworkReply::NetworkError error() const override
    {
        // A reply whose client went first was cut off.
        return respuesta_ ? respuesta_->error() : QNetworkReply::OperationCanceledError;
    }

    QString textoError() const override { return respuesta_ ? respuesta_->errorString() : QString(); }

    QList<QNetworkReply::RawHeaderPair> cabeceras() const override
    {
        return respuesta_ ? respuesta_->rawHeaderPairs() : QList<QNetworkReply::RawHeaderPair>();
    }

    // A reply that is gone counts as ended, so that fin() does not wait for a signal that can no
    // longer come.
    bool acabada() const override { return !respuesta_ || respuesta_->isFinished(); }

    void abortar() override
    {
        if (respuesta_ && !respuesta_->isFinished())
            respuesta_->abort();
    }

private:
    QPointer<QNetworkReply> respuesta_;
};

class RedQt final : public Red {
public:
    QNetworkAccessManager* nuevoCliente(Clase clase, QObject* dueno) override
    {
        auto* cliente = new QNetworkAccessManager(dueno);
        // A local client returns before the cookie and redirect settings, so it keeps Qt's
        // defaults for both.
        if (clase == Clase::local) {
            cliente->setProxy(QNetworkProxy::NoProxy);
            return cliente;
        }
        cliente->setCookieJar(new JarQueNoGuarda(cliente));
        cliente->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        cliente->setAutoDeleteReplies(false);
        return cliente;
    }

    Transferencia* lanzar(QNetworkAccessManager* cliente, const Peticion& p) override
    {
        QNetworkRequest peticion(p.url);
        if (p.espera > 0)
            peticion.setTransferTimeout(p.espera);
        if (p.propia) {
            // Set on the request itself, so these limits hold even when it goes through a client
            // made for `local`.
            peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
            peticion.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            peticion.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        }
        // setRawHeader replaces, so a name given twice goes out with its last value.
        for (const auto& [nombre, valor] : p.cabeceras)
            peticion.setRawHeader(nombre, valor);
        // A body that is present but empty still takes the first form; only nullopt sends the
        // request without one.
        QNetworkReply* respuesta = p.cuerpo ? cliente->sendCustomRequest(peticion, p.metodo, *p.cuerpo)
                                            : cliente->sendCustomRequest(peticion, p.metodo);
        return new TransferenciaQt(respuesta);
    }

    bool esDeEsteEquipo(const QString& host) const override
    {
        // Only numeric addresses parse: a name such as localhost gives a null address and the
        // answer is false.
        const QHostAddress direccion(host);
        return !direccion.isNull() && direccion.isLoopback();
    }
};

} // namespace

Red* crearRedQt()
{
    return new RedQt;
}
