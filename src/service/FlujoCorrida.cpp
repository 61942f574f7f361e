/*
 * Builds the URLs of a training run and reads the run's event stream over one HTTP request. The
 * constructor sends the request; arriving bytes collect in `pendiente_`, `leer` cuts them into
 * lines, and `leerLinea` turns the data lines into `llego` signals. Every ending except deletion,
 * be it a refused start, a bad status, a transport error or a normal close, goes through
 * `terminar`, which records the outcome and emits `termino` once.
 */
#include "service/FlujoCorrida.h"

#include "service/API.h"

#include "platform/Red.h"

namespace API {

QUrl urlDeCorrida(const QString& nombre, const std::optional<QString>& dueno, const QString& sufijo)
{
    // "." and ".." would be resolved as path steps (URLs keep no encoded dot): no such run.
    if (nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return {};
    const QByteArray segmento = QUrl::toPercentEncoding(nombre);
    QUrl url = baseAPI();
    QByteArray camino = url.path(QUrl::FullyEncoded).toUtf8();
    if (!camino.endsWith('/'))
        camino += '/';
    // With base path "/api", name "a/b" and suffix "/stream" the path becomes
    // "/api/v1/training/a%2Fb/stream".
    camino += "v1/training/" + segmento;
    for (const QString& parte : sufijo.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        camino += '/' + QUrl::toPercentEncoding(parte);
    // The path is already encoded: QUrl's decoded mode would turn "%2F" into "%252F".
    url.setPath(QString::fromLatin1(camino), QUrl::TolerantMode);
    if (dueno)
        url.setQuery(QStringLiteral("owner=") + QString::fromLatin1(QUrl::toPercentEncoding(*dueno)), QUrl::TolerantMode);
    return url;
}

FlujoCorrida::FlujoCorrida(QString nombre, std::optional<QString> dueno, QString llave, QObject* padre,
                           std::chrono::milliseconds silencioMaximo)
    : QObject(padre)
{
    const QUrl url = urlDeCorrida(nombre, dueno, QStringLiteral("/stream"));
    if (!url.isValid() || llaveTerminada(llave)) {
        const QString motivo = url.isValid() ? textoSesionTerminada() : QStringLiteral("Ruta no válida");
        // Queued because nobody can be connected to `termino` while the constructor runs; the call
        // is dropped if the object is deleted first.
        QMetaObject::invokeMethod(this, [this, motivo] { terminar(std::make_exception_ptr(Falla(motivo))); },
                                  Qt::QueuedConnection);
        return;
    }
    Peticion peticion{url};
    peticion.espera = static_cast<int>(silencioMaximo.count());
    peticion.propia = true;
    peticion.cabeceras = {{"Authorization", "Bearer " + llave.toUtf8()}, {"Accept", "text/event-stream"}};
    respuesta_ = Red::actual().enviar(clienteCompartido(), peticion);

    connect(respuesta_, &Transferencia::cabecera, this, [this] {
        // A redirect's headers arrive here too; the final reply is judged when it comes, or at
        // the end when the redirect was not followed.
        const std::optional<int> estado = respuesta_->estadoHttp();
        if (estado && *estado != 200 && *estado / 100 != 3)
            terminar(std::make_exception_ptr(Falla(QStringLiteral("Error %1").arg(*estado), *estado)));
    });
    connect(respuesta_, &Transferencia::datos, this, &FlujoCorrida::leer);
    connect(respuesta_, &Transferencia::terminada, this, [this] {
        const std::optional<int> estado = respuesta_->estadoHttp();
        if (estado && *estado != 200) {
            terminar(std::make_exception_ptr(Falla(QStringLiteral("Error %1").arg(*estado), *estado)));
            return;
        }
        // Takes the last bytes before the error is looked at, so complete lines that came before a
        // cut are still delivered.
        leer();
        if (respuesta_->error() != QNetworkReply::NoError) {
            // Nothing but the idle time-out cancels a live stream; deleting it emits nothing.
            const auto codigo = respuesta_->error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError
                                                                                                : respuesta_->error();
            const std::optional<QString> sinModulo =
                codigo == QNetworkReply::UnknownNetworkError ? Red::sinModulo() : std::nullopt;
            const QString mensaje = codigo == QNetworkReply::TimeoutError ? QStringLiteral("Tavro tardó demasiado en responder.")
                                                                         : sinModulo.value_or(QStringLiteral("Se cortó la conexión con Tavro."));
            terminar(std::make_exception_ptr(ErrorRed(codigo, mensaje)));
            return;
        }
        // What is left here is a line without its terminator: it counts after a clean close, while
        // the error path above drops it as possibly cut short.
        if (!pendiente_.isEmpty()) {
            const QByteArray ultima = std::exchange(pendiente_, {});
            leerLinea(ultima);
        }
        terminar(nullptr);
    });
}

FlujoCorrida::~FlujoCorrida()
{
    // Does not go through `terminar`, which would emit `termino` from an object being destroyed.
    SoltarTransferencia()(respuesta_);
}

void FlujoCorrida::leer()
{
    if (terminado_ || !respuesta_)
        return;
    pendiente_ += respuesta_->leerTodo();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < pendiente_.size() && !terminado_; ++i) {
        const char c = pendiente_.at(i);
        // A "\r" at the end of the buffer closes its line at once; a "\n" that follows in later
        // bytes reads as an empty line, which `leerLinea` skips.
        if (c != '\n' && c != '\r')
            continue;
        const QByteArray linea = pendiente_.mid(inicio, i - inicio);
        // "\r\n" ends one line.
        if (c == '\r' && i + 1 < pendiente_.size() && pendiente_.at(i + 1) == '\n')
            ++i;
        inicio = i + 1;
        // A slot on `llego` may delete this object, and then no member can be touched again.
        QPointer<FlujoCorrida> vivo(this);
        leerLinea(linea);
        if (!vivo)
            return;
    }
    // Cut once, after the loop, so the indices stay valid: "abc\nde" leaves "de" for the next
    // bytes to complete.
    pendiente_.remove(0, inicio);
}

void FlujoCorrida::leerLinea(const QByteArray& linea)
{
    // Other fields, blank lines and "data:" without the space are skipped; a detail that cannot be
    // read is dropped and the stream goes on.
    if (!linea.startsWith("data: "))
        return;
    if (auto detalle = Detalle::initDesdeDatos(linea.mid(6)))
        emit llego(*detalle);
}

void FlujoCorrida::terminar(std::exception_ptr falla)
{
    // The first ending wins: a later one cannot replace `falla_` or emit again.
    if (terminado_)
        return;
    terminado_ = true;
    falla_ = falla;
    SoltarTransferencia()(std::exchange(respuesta_, nullptr));
    // Last, with the state already final: a slot may read `falla()` or delete this object.
    emit termino();
}

} // namespace API
