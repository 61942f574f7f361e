/*
 * Fetches the speech model over HTTP into a ".part" file, going on from what an earlier attempt
 * left there, checks its SHA-1 and renames it into place. `descargar` starts a worker on a thread
 * of its own, whose event loop drives the request; the worker answers through queued calls to
 * `alAvanzar`, `alComprobar` and `alTerminar`, so it never touches the owner's phase, progress or
 * result itself. What both threads share is the atomic cancel flag, set by the owner and polled by
 * the worker. An attempt counts as running until `alTerminar` arrives, and `descargar` ignores
 * requests until then.
 */
#include "video/speech/DescargaModelo.h"

#include "video/speech/MotorWhisper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <unistd.h>

namespace {

// The multilingual `base` model, as the vendored engine's download script names it, and the SHA-1
// its models list gives for that file.
const char* const urlModelo = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.bin";
const char* const sha1Modelo = "465707469ff3a37a2b9b8d8f89f2f99de7299dac";
// Its length: 141 MiB, which people read as 148 MB.
constexpr qint64 bytesModelo = 147'951'465;

// Bytes taken per read, from the network and from the file being checked; a cancel during the
// checksum is noticed within one such block.
constexpr qint64 trozo = 1 << 20;
// A transfer that sends nothing for this long is given up.
constexpr int esperaMaxima = 60'000;

// This text, `cortada` and `parada` promise to resume, which holds because `terminar` keeps a
// ".part" that has any bytes.
QString cancelada()
{
    return QStringLiteral("Descarga del modelo de voz cancelada. Si la reanudas, seguirá donde quedó.");
}
QString sinConexion()
{
    return QStringLiteral("No se pudo descargar el modelo de voz: no hay conexión con el servidor. Revisa tu conexión "
                          "a internet y vuelve a intentarlo.");
}
QString cortada()
{
    return QStringLiteral("La descarga del modelo de voz se cortó. Vuelve a intentarlo: seguirá donde quedó.");
}
QString parada()
{
    return QStringLiteral("La descarga del modelo de voz se quedó parada. Vuelve a intentarlo: seguirá donde quedó.");
}
QString noEsta() { return QStringLiteral("No se pudo descargar el modelo de voz: el servidor ya no lo tiene (error 404)."); }
QString errorServidor(int estado)
{
    return QStringLiteral("No se pudo descargar el modelo de voz: el servidor respondió con el error %1.").arg(estado);
}
QString conexionInsegura()
{
    return QStringLiteral("No se pudo descargar el modelo de voz: la conexión segura con el servidor falló.");
}
QString discoLleno()
{
    return QStringLiteral("No se pudo guardar el modelo de voz: no queda espacio en el disco. Libera espacio y vuelve "
                          "a intentarlo.");
}
QString noSeGuarda(const QString& carpeta)
{
    return QStringLiteral("No se pudo guardar el modelo de voz en la carpeta %1.").arg(QDir::toNativeSeparators(carpeta));
}
QString sumaDistinta()
{
    return QStringLiteral("El modelo de voz descargado no es el que debía llegar (su suma SHA-1 no coincide) y lo he "
                          "borrado. Vuelve a intentarlo.");
}

// Judges the host as written, with no name lookup: a name other than localhost gives a null
// QHostAddress, which is not loopback.
bool alEquipo(const QUrl& url)
{
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// The first byte of a "bytes A-B/T" content range, and its total when given.
std::optional<std::pair<qint64, qint64>> leerRango(const QByteArray& cabecera)
{
    static const QRegularExpression forma(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch m = forma.match(QString::fromLatin1(cabecera.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 total = m.captured(3) == u"*" ? -1 : m.captured(3).toLongLong();
    return std::pair(m.captured(1).toLongLong(), total);
}

} // namespace

// The download itself, on its own thread: the request, the ".part" file, the checksum, the rename.
// It tells its owner through queued calls; the owner outlives it (it waits for the thread).
class DescargaModelo::Trabajo : public QObject {
public:
    Trabajo(DescargaModelo* dueno, Origen origen, QString carpeta, std::shared_ptr<std::atomic<bool>> cancelado)
        : dueno_(dueno), origen_(std::move(origen)), carpeta_(std::move(carpeta)), cancelado_(std::move(cancelado))
    {
    }

    void empezar()
    {
        // A final name that exists is taken as a finished model, so bytes go to the ".part" name
        // until the checksum has passed.
        final_ = QDir(carpeta_).filePath(nombreArchivo());
        parte_ = final_ + QStringLiteral(".part");
        if (!QDir().mkpath(carpeta_))
            return terminar(noSeGuarda(carpeta_));
        // A model already in place ends the attempt well, with no request and without checking its
        // sum.
        if (QFileInfo(final_).isFile())
            return terminar(std::nullopt);
        archivo_.setFileName(parte_);
        // ReadWrite keeps the bytes already there, which is what makes resuming possible.
        // Unbuffered, because `leer` writes straight to the descriptor and a QFile buffer would
        // not know of it.
        if (!archivo_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return terminar(noSeGuarda(carpeta_));
        // Made here and not in the constructor, which runs on the owner's thread: the manager must
        // belong to the thread that uses it.
        red_ = new QNetworkAccessManager(this);
        red_->setAutoDeleteReplies(false);
        // The size left by the last attempt is the first byte to ask for; a new file gives 0 and
        // so a request for everything.
        pedir(archivo_.size());
    }

    // Runs on the worker's thread. The abort leads to `alTerminarRespuesta`, which sees the flag
    // and ends the attempt; with no reply under way, the flag alone does the work.
    void abortar()
    {
        if (respuesta_)
            respuesta_->abort();
    }

private:
    bool cancelado() const { return cancelado_->load(); }

    void pedir(qint64 desde)
    {
        // Clears what belongs to one request. `yaDesdeCero_` is left as it is, since it must
        // outlast the second request to keep the restart from repeating.
        desde_ = desde;
        escritos_ = 0;
        total_ = -1;
        decidido_ = false;
        aceptada_ = false;
        agotado_ = false;
        desdeCero_ = false;
        ultimoPorCiento_ = -1;
        QNetworkRequest pedido(origen_.url);
        // Mirrors may answer, but never over a less safe connection than the one asked.
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        pedido.setMaximumRedirectsAllowed(5);
        pedido.setTransferTimeout(esperaMaxima);
        if (desde > 0)
            pedido.setRawHeader("Range", "bytes=" + QByteArray::number(desde) + '-');
        QNetworkReply* r = red_->get(pedido);
        respuesta_ = r;
        // The comparison drops signals from a reply already let go, for instance the one replaced
        // by a restart from zero.
        connect(r, &QNetworkReply::readyRead, this, [this, r] {
            if (r == respuesta_)
                leer();
        });
        connect(r, &QNetworkReply::finished, this, [this, r] {
            if (r == respuesta_)
                alTerminarRespuesta();
        });
    }

    // What to do with the body of `r`, once its final status is known. An abort here may end the
    // reply at once.
    void decidir(QNetworkReply* r)
    {
        // Set before anything else: an abort below can bring `alTerminarRespuesta` in at once, and
        // it would decide a second time.
        decidido_ = true;
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant largoDicho = r->header(QNetworkRequest::ContentLengthHeader);
        const qint64 largo = largoDicho.isValid() ? largoDicho.toLongLong() : -1;
        if (estado == 206) {
            const auto rango = leerRango(r->rawHeader("Content-Range"));
            // Bytes from another offset would corrupt the file: asked from 1000, an answer
            // starting at 0 is refused.
            if (!rango || rango->first != desde_) {
                // Not the part asked for: start again from the first byte.
                desdeCero_ = true;
                r->abort();
                return;
            }
            // The length of a partial answer covers only what is left, so the offset is added:
            // from 1000 with 4000 to come, the total is 5000.
            total_ = rango->second >= 0 ? rango->second : (largo >= 0 ? desde_ + largo : -1);
        } else if (estado == 200) {
            // The server sends the whole file: what the ".part" held is dropped.
            if (desde_ > 0 && !archivo_.resize(0)) {
                fallaEscritura_ = noSeGuarda(carpeta_);
                r->abort();
                return;
            }
            desde_ = 0;
            total_ = largo;
        } else {
            // 416: the ".part" already holds all there is; other statuses are answered at the end.
            agotado_ = estado == 416;
            // `aceptada_` stays false, so `leer` throws the body of an error page away instead of
            // writing it to the model.
            return;
        }
        // The descriptor's own position decides where `write` puts bytes; it starts at 0 on
        // opening, and cutting the file does not move it.
        if (::lseek(archivo_.handle(), desde_, SEEK_SET) < 0) {
            fallaEscritura_ = noSeGuarda(carpeta_);
            r->abort();
            return;
        }
        const QStorageInfo disco(carpeta_);
        // Only the missing bytes need room: 5000 in total with 1000 held asks for 4000. With an
        // unknown total this is skipped, and a full disk shows up when `write` fails.
        if (total_ > 0 && disco.isValid() && disco.bytesAvailable() >= 0 && disco.bytesAvailable() < total_ - desde_) {
            fallaEscritura_ = discoLleno();
            r->abort();
            return;
        }
        aceptada_ = true;
        // Shows the resumed share at once, before any new byte is written.
        avanzar();
    }

    void leer()
    {
        if (!respuesta_)
            return;
        if (cancelado()) {
            respuesta_->abort();
            return;
        }
        if (!decidido_)
            decidir(respuesta_);
        // `decidir` may have aborted, and the finished signal then leaves `respuesta_` null.
        if (!respuesta_)
            return;
        if (!aceptada_) {
            respuesta_->readAll();
            return;
        }
        while (respuesta_->bytesAvailable() > 0) {
            const QByteArray datos = respuesta_->read(trozo);
            const char* p = datos.constData();
            qint64 falta = datos.size();
            // `write` may take fewer bytes than offered, so the rest is offered again from where
            // it stopped.
            while (falta > 0) {
                const ssize_t n = ::write(archivo_.handle(), p, size_t(falta));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    fallaEscritura_ = (errno == ENOSPC || errno == EDQUOT) ? discoLleno() : noSeGuarda(carpeta_);
                    respuesta_->abort();
                    return;
                }
                p += n;
                falta -= n;
                // Counts bytes that reached the file, not those received, so the final length
                // check speaks of the file.
                escritos_ += n;
            }
        }
        avanzar();
    }

    void avanzar()
    {
        const qint64 hechos = desde_ + escritos_;
        // With 1000 held, 500 written and 5000 in total this is 30. An unknown total gives -1,
        // equal to the starting value of `ultimoPorCiento_`, so nothing is reported.
        const int porCiento = total_ > 0 ? int(hechos * 100 / total_) : -1;
        // One call per whole percent keeps the owner's event queue from filling with a call per
        // block.
        if (porCiento == ultimoPorCiento_)
            return;
        ultimoPorCiento_ = porCiento;
        const qint64 total = total_;
        QMetaObject::invokeMethod(dueno_, [d = dueno_, hechos, total] { d->alAvanzar(hechos, total); }, Qt::QueuedConnection);
    }

    // The order of the checks matters: a cancel and a failed write both abort the reply, so they
    // are told first, before its network error can be mistaken for the cause.
    void alTerminarRespuesta()
    {
        // Taken first: an abort inside `decidir` must not end it twice.
        QNetworkReply* r = std::exchange(respuesta_, nullptr);
        if (!r)
            return;
        // Deleted later because this runs inside the reply's own signal.
        r->deleteLater();
        // A reply with no body never went through `leer`, so its status is judged here; an empty
        // 416 is one case.
        if (!decidido_ && !cancelado())
            decidir(r);
        if (cancelado())
            return terminar(cancelada());
        if (fallaEscritura_)
            return terminar(*fallaEscritura_);
        // Only one restart per attempt: a server that keeps sending the wrong range would
        // otherwise be asked forever.
        if (desdeCero_ && !yaDesdeCero_) {
            yaDesdeCero_ = true;
            if (!archivo_.resize(0))
                return terminar(noSeGuarda(carpeta_));
            return pedir(0);
        }
        // Must come before the check for 400 and above, which would report 416 as a server error.
        // The checksum tells whether the held bytes are the model.
        if (agotado_)
            return comprobar();
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (estado == 404)
            return terminar(noEsta());
        // Status 0 means no HTTP answer came; the network error below explains it.
        if (estado >= 400 || (estado != 0 && estado != 200 && estado != 206))
            return terminar(errorServidor(estado));
        switch (r->error()) {
        case QNetworkReply::NoError: break;
        // The transfer timeout also ends a reply with this code; cancels and failed writes have
        // returned by now.
        case QNetworkReply::OperationCanceledError: return terminar(parada());
        case QNetworkReply::TimeoutError: return terminar(parada());
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError: return terminar(conexionInsegura());
        case QNetworkReply::RemoteHostClosedError: return terminar(aceptada_ ? cortada() : sinConexion());
        default: return terminar(aceptada_ && escritos_ > 0 ? cortada() : sinConexion());
        }
        // 1000 held plus 4000 written must make the 5000 announced. With no announced total, the
        // checksum is left to judge.
        if (!aceptada_ || (total_ >= 0 && desde_ + escritos_ != total_))
            return terminar(cortada());
        comprobar();
    }

    // The whole ".part" against the checksum, then into its name.
    void comprobar()
    {
        QMetaObject::invokeMethod(dueno_, [d = dueno_] { d->alComprobar(); }, Qt::QueuedConnection);
        ::fsync(archivo_.handle());
        archivo_.close();
        QFile lectura(parte_);
        if (!lectura.open(QIODevice::ReadOnly))
            return terminar(noSeGuarda(carpeta_));
        QCryptographicHash suma(QCryptographicHash::Sha1);
        while (!lectura.atEnd()) {
            // This loop keeps the event loop busy, so a queued `abortar` cannot get in and the
            // flag has to be polled. The ".part" stays for the next attempt.
            if (cancelado())
                return terminar(cancelada());
            const QByteArray datos = lectura.read(trozo);
            // A failed read also gives no bytes; without this the loop could spin short of the
            // end.
            if (datos.isEmpty())
                break;
            suma.addData(datos);
        }
        lectura.close();
        // `toHex` writes lower case, which is why `origen` lowers the sum it reads.
        if (suma.result().toHex() != origen_.sha1) {
            // If kept, the next attempt would resume from these same bytes and fail again.
            QFile::remove(parte_);
            return terminar(sumaDistinta());
        }
        // Never over a file already there: a model the user put there meanwhile stays.
        if (!QFile::rename(parte_, final_)) {
            // QFile::rename refuses an existing target. If a file now has the final name, the
            // attempt still counts as done and only the ".part" goes.
            if (!QFileInfo(final_).isFile())
                return terminar(noSeGuarda(carpeta_));
            QFile::remove(parte_);
        }
        terminar(std::nullopt);
    }

    // The single way out of an attempt; nullopt means success. Callers return right after it,
    // since a second call would tell the owner twice.
    void terminar(const std::optional<QString>& falla)
    {
        if (archivo_.isOpen())
            archivo_.close();
        // An attempt that got no byte leaves nothing behind.
        if (falla && !parte_.isEmpty() && QFileInfo(parte_).size() == 0)
            QFile::remove(parte_);
        const QString ruta = falla ? QString() : final_;
        QMetaObject::invokeMethod(dueno_, [d = dueno_, ruta, falla] { d->alTerminar(ruta, falla); }, Qt::QueuedConnection);
    }

    // Not owned, and used only as the target of queued calls.
    DescargaModelo* dueno_;
    const Origen origen_;
    const QString carpeta_;
    const std::shared_ptr<std::atomic<bool>> cancelado_;
    QString final_;
    QString parte_;
    QFile archivo_;
    QNetworkAccessManager* red_ = nullptr;
    QNetworkReply* respuesta_ = nullptr;
    // `desde_` is where this reply's first byte goes, `escritos_` what it has added since, and
    // `total_` the size of the whole file, or -1 when unknown.
    qint64 desde_ = 0;
    qint64 escritos_ = 0;
    qint64 total_ = -1;
    int ultimoPorCiento_ = -1;
    // `decidido_` says the status was judged, `aceptada_` that the body is to be written; a
    // refused reply has the first without the second.
    bool decidido_ = false;
    bool aceptada_ = false;
    bool agotado_ = false;
    bool desdeCero_ = false;
    bool yaDesdeCero_ = false;
    // Holds the reason across the abort that follows it, until `alTerminarRespuesta` can tell it.
    std::optional<QString> fallaEscritura_;
};

DescargaModelo& DescargaModelo::compartida()
{
    // The application owns the object, and the QPointer turns null when it is destroyed, so no
    // dangling pointer is kept.
    static QPointer<DescargaModelo> unica;
    if (!unica)
        unica = new DescargaModelo(QCoreApplication::instance());
    return *unica;
}

DescargaModelo::DescargaModelo(QObject* padre) : QObject(padre) {}

DescargaModelo::~DescargaModelo()
{
    if (hilo_) {
        // The flag stops a checksum under way; `quit` alone would wait for it to finish. The wait
        // then keeps this object alive for as long as the worker can post to it.
        cancelado_->store(true);
        hilo_->quit();
        hilo_->wait();
    }
}

QString DescargaModelo::nombreArchivo() { return QStringLiteral("ggml-base.bin"); }

DescargaModelo::Origen DescargaModelo::origen()
{
    const QUrl url(qEnvironmentVariable("TAVRO_MODELO_VOZ_URL"));
    const QByteArray sha1 = qgetenv("TAVRO_MODELO_VOZ_SHA1").trimmed().toLower();
    // The two variables go together: setting just one fails the check below, and the built-in pair
    // is used after a warning.
    if (!url.isEmpty() || !sha1.isEmpty()) {
        static const QRegularExpression hexadecimal(QStringLiteral("^[0-9a-f]{40}$"));
        // Plain http is accepted only for this same machine.
        const bool seguro = url.scheme() == u"https" || (url.scheme() == u"http" && alEquipo(url));
        if (url.isValid() && seguro && hexadecimal.match(QString::fromLatin1(sha1)).hasMatch())
            return {url, sha1};
        qWarning("TAVRO_MODELO_VOZ_URL o TAVRO_MODELO_VOZ_SHA1 no valen: se usa el modelo de siempre.");
    }
    return {QUrl(QString::fromLatin1(urlModelo)), QByteArray(sha1Modelo)};
}

QString DescargaModelo::tamanoModelo()
{
    // Decimal megabytes, as the desktop's file manager counts them.
    return QStringLiteral("%1 MB").arg(qRound64(double(bytesModelo) / 1'000'000));
}

QString DescargaModelo::textoOferta() { return QStringLiteral("Descargar (%1)").arg(tamanoModelo()); }

void DescargaModelo::descargar(const QString& carpeta)
{
    if (fase_ == Fase::descargando || fase_ == Fase::comprobando)
        return;
    // The thread of the last attempt is already on its way out.
    if (hilo_)
        hilo_->wait();
    // A new flag for each attempt, so clearing it cannot revive a worker that still holds the old
    // one.
    cancelado_ = std::make_shared<std::atomic<bool>>(false);
    falla_.reset();
    progreso_.reset();
    ruta_.clear();
    fase_ = Fase::descargando;

    auto* hilo = new QThread(this);
    hilo->setObjectName(QStringLiteral("descarga del modelo de voz"));
    // Given no parent, because Qt does not move an object with a parent to another thread.
    auto* trabajo = new Trabajo(this, origen(), carpeta.isEmpty() ? MotorWhisper::carpetaModelos() : carpeta, cancelado_);
    trabajo->moveToThread(hilo);
    // With `trabajo` as context, the call runs on the new thread and not on the one that starts
    // it.
    connect(hilo, &QThread::started, trabajo, [trabajo] { trabajo->empezar(); });
    // Qt still carries out deferred deletions as a thread finishes, so the worker dies on its own
    // thread.
    connect(hilo, &QThread::finished, trabajo, &QObject::deleteLater);
    connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
    hilo_ = hilo;
    trabajo_ = trabajo;
    hilo->start();
    emit cambio();
}

// Only asks: the phase stays until `alTerminar` comes, and an attempt that was already ending may
// still succeed.
void DescargaModelo::cancelar()
{
    if (fase_ != Fase::descargando && fase_ != Fase::comprobando)
        return;
    // Before the abort, since the flag is what makes the ending read as cancelled and not as
    // stalled.
    cancelado_->store(true);
    if (Trabajo* t = trabajo_)
        QMetaObject::invokeMethod(t, [t] { t->abortar(); }, Qt::QueuedConnection);
}

void DescargaModelo::alAvanzar(qint64 hechos, qint64 total)
{
    if (fase_ != Fase::descargando)
        return;
    // 1500 of 5000 gives 0.3; with no known total there is no fraction to show.
    progreso_ = total > 0 ? std::optional(std::clamp(double(hechos) / double(total), 0.0, 1.0)) : std::nullopt;
    emit cambio();
}

void DescargaModelo::alComprobar()
{
    if (fase_ != Fase::descargando)
        return;
    progreso_ = 1.0;
    ponerFase(Fase::comprobando);
}

void DescargaModelo::alTerminar(const QString& ruta, const std::optional<QString>& falla)
{
    // Forgotten before the thread is told to quit, because the worker is deleted when that thread
    // finishes.
    trabajo_ = nullptr;
    if (hilo_)
        hilo_->quit();
    // Stored before `ponerFase`, whose signal may make listeners read them at once.
    falla_ = falla;
    ruta_ = ruta;
    ponerFase(falla ? Fase::fallida : Fase::lista);
    if (!falla)
        emit lista(ruta);
}

void DescargaModelo::ponerFase(Fase fase)
{
    fase_ = fase;
    emit cambio();
}
