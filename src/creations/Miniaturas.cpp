/*
 * Loads pictures on a small thread pool and keeps the results in a cache limited by bytes. `pedir`
 * answers from the cache or from the recorded state, and otherwise starts `cargar`, which tries
 * the local file, then the remote address, and finally emits `lista` for success and failure
 * alike. Cache and states are touched only by the object's own methods, while the worker jobs get
 * copies of what they need. A generation number makes loads begun before `olvidarTodo` end without
 * a trace.
 */
#include "creations/Miniaturas.h"

#include "platform/Promesa.h"
#include "platform/Red.h"
#include "service/API.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QPointer>

#include <QCoro/QCoroFuture>

#include <memory>

namespace {

// Counted in bytes, since each entry's cost is its pixel data: a 400 by 300 picture at 4 bytes per
// pixel costs 480000, so about 349 of them fit.
constexpr qsizetype memoriaMaxima = 160 * 1024 * 1024;

QImage leerDe(QImageReader& lector, QSize tamano)
{
    const QSize original = lector.size();
    if (original.isValid() && !original.isEmpty()) {
        // The larger ratio makes the picture cover the target on both sides. For 4000 by 3000 into
        // 400 by 400 the ratios are 0.1 and 0.133, so it scales to 533 by 400 and the clip starts
        // at x 66.
        const qreal escala = std::max(qreal(tamano.width()) / original.width(), qreal(tamano.height()) / original.height());
        const QSize escalado(std::max(1, qRound(original.width() * escala)), std::max(1, qRound(original.height() * escala)));
        lector.setScaledSize(escalado);
        lector.setScaledClipRect(QRect(QPoint((escalado.width() - tamano.width()) / 2, (escalado.height() - tamano.height()) / 2),
                                       tamano)
                                     .intersected(QRect(QPoint(), escalado)));
    }
    QImage imagen = lector.read();
    if (imagen.isNull())
        return {};
    // With no size known before decoding, the reader could not be told to scale, so the full
    // picture is scaled here.
    if (!original.isValid())
        imagen = imagen.scaled(tamano, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A read still queued when the pool is cleared answers an empty picture.
template<class F>
QFuture<QImage> enHilo(QThreadPool& hilos, F trabajo)
{
    auto promesa = std::make_shared<Promesa<QImage>>();
    QFuture<QImage> futuro = promesa->futuro();
    // The queued job holds the last reference to the promise, so clearing the pool also releases
    // the promise of a job that never ran.
    hilos.start([promesa, trabajo = std::move(trabajo)]() mutable { promesa->dar(trabajo()); });
    return futuro;
}

} // namespace

Miniaturas::Miniaturas(QSize tamano, QObject* padre) : QObject(padre), tamano_(tamano)
{
    cache_.setMaxCost(memoriaMaxima);
    // Leaves one core for the rest of the program and stays between 1 and 4: 8 cores give 4
    // threads, 2 give 1, and 1 still gives 1.
    hilos_.setMaxThreadCount(std::max(1, std::min(4, QThread::idealThreadCount() - 1)));
}

Miniaturas::~Miniaturas()
{
    // Dropping the queued reads first means the wait covers only those already running.
    hilos_.clear();
    hilos_.waitForDone();
}

QString Miniaturas::clave(const QUuid& id, qint64 cambiada)
{
    return id.toString(QUuid::WithoutBraces) + QLatin1Char('@') + QString::number(cambiada);
}

QImage Miniaturas::leerAjustada(const QString& ruta, QSize tamano)
{
    QImageReader lector(ruta);
    lector.setAutoTransform(true);
    if (!lector.canRead())
        return {};
    return leerDe(lector, tamano);
}

QImage Miniaturas::ajustarDatos(const QByteArray& datos, QSize tamano)
{
    QBuffer buffer;
    buffer.setData(datos);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    lector.setAutoTransform(true);
    if (!lector.canRead())
        return {};
    return leerDe(lector, tamano);
}

Miniaturas::Estado Miniaturas::pedir(const QString& clave, const QString& rutaLocal, const std::optional<QUrl>& remota,
                                     const QImage** imagen)
{
    // The pointer handed out belongs to the cache, so it is good only until the entry is evicted
    // or forgotten; use it at once and don't store it.
    if (QImage* hecha = cache_.object(clave)) {
        if (imagen)
            *imagen = hecha;
        return Estado::lista;
    }
    const auto it = estados_.constFind(clave);
    if (it != estados_.constEnd())
        return *it;
    // Recorded before the call because `cargar` runs at once up to its first suspension and may
    // even finish there; inserting afterwards could overwrite its result.
    estados_.insert(clave, Estado::cargando);
    cargar(clave, rutaLocal, remota, generacion_);
    return Estado::cargando;
}

void Miniaturas::olvidar(const QUuid& id)
{
    // The '@' closes the id, so the prefix matches every change time of this record and no other
    // record.
    const QString prefijo = id.toString(QUuid::WithoutBraces) + QLatin1Char('@');
    for (const QString& k : cache_.keys())
        if (k.startsWith(prefijo))
            cache_.remove(k);
    for (auto it = estados_.begin(); it != estados_.end();)
        it = it.key().startsWith(prefijo) ? estados_.erase(it) : std::next(it);
}

void Miniaturas::olvidarTodo()
{
    // Loads in flight still carry the old number and stop at their next check, so they cannot
    // refill the cache just cleared.
    ++generacion_;
    cache_.clear();
    estados_.clear();
}

// The parameters are taken by value because the coroutine outlives the call in `pedir`.
QCoro::Task<> Miniaturas::cargar(QString clave, QString ruta, std::optional<QUrl> remota, quint64 generacion)
{
    QPointer<Miniaturas> yo(this);
    const QSize tamano = tamano_;
    // Awaitables are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
    QFuture<QImage> lectura = enHilo(hilos_, [ruta, tamano] { return leerAjustada(ruta, tamano); });
    QImage imagen = co_await lectura;
    // The object may have been destroyed during the wait, so `yo` is tested before any member is
    // read. The same test follows each later wait.
    if (!yo || generacion != generacion_)
        co_return;
    if (imagen.isNull() && remota) {
        const TransferenciaPropia respuesta(Red::actual().enviar(API::clienteCompartido(), Peticion{*remota}));
        auto fin = respuesta->fin();
        co_await fin;
        if (!yo || generacion != generacion_)
            co_return;
        const int estado = respuesta->estadoHttp().value_or(0);
        if (respuesta->error() == QNetworkReply::NoError && estado >= 200 && estado <= 299) {
            const QByteArray datos = respuesta->leerTodo();
            QFuture<QImage> ajuste = enHilo(hilos_, [datos, tamano] { return ajustarDatos(datos, tamano); });
            imagen = co_await ajuste;
            if (!yo || generacion != generacion_)
                co_return;
        }
    }
    if (imagen.isNull()) {
        // The failure stays recorded, so repeated paints don't start the work again.
        estados_.insert(clave, Estado::ninguna);
    } else {
        // No state is kept for a loaded picture, so once the cache evicts it the next `pedir`
        // loads it afresh.
        estados_.remove(clave);
        // Read before the move below, which leaves `imagen` empty.
        const qsizetype coste = imagen.sizeInBytes();
        cache_.insert(clave, new QImage(std::move(imagen)), coste);
    }
    emit lista(clave);
}
