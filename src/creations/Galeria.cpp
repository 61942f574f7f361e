#include "creations/Galeria.h"

#include "platform/ArchivoRegular.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"
#include "video/model/Json.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cerrno>
#include <variant>

namespace {

constexpr qint64 mayorImagenSubida = 15728639;  // 15 MiB and more are not uploaded

std::optional<QByteArray> leerTodo(const QString& ruta, qint64 limite = -1)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (limite >= 0 && archivo.size() > limite)
        return std::nullopt;
    QByteArray bytes = limite >= 0 ? archivo.read(limite + 1) : archivo.readAll();
    if (limite >= 0 && bytes.size() > limite)
        return std::nullopt;
    return bytes;
}

// Newest change first; equal dates keep their order.
void ordenar(QList<Creacion>& lista)
{
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Creacion& a, const Creacion& b) { return a.cambiada > b.cambiada; });
}

QList<Creacion> leerRaiz(const QString& raiz)
{
    QDir().mkpath(raiz);
    QList<Creacion> lista;
    const QDir dir(raiz);
    const QStringList entradas =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entrada : entradas) {
        const auto bytes = leerTodo(dir.filePath(entrada) + QStringLiteral("/creacion.json"));
        if (!bytes)
            continue;
        try {
            lista.append(Creacion::decodificar(*bytes));
        } catch (const ErrorJson&) {
            // An unreadable record is left out of the list.
        }
    }
    ordenar(lista);
    return lista;
}

QByteArray jpeg(const QImage& imagen)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "jpeg");
    escritor.setQuality(80);
    if (!escritor.write(imagen.hasAlphaChannel() ? imagen.convertToFormat(QImage::Format_RGB32) : imagen))
        return {};
    return bytes;
}

// Unicode space separators and the tab; line breaks do not count.
bool soloBlancos(const QString& texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
}

// The extension of a downloaded image from its cloud reference: letters and digits only, so no
// reply can shape the file's path.
QString extensionSegura(const QString& referencia)
{
    static const QRegularExpression valida(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!referencia.contains(QLatin1Char('.')))
        return QStringLiteral("png");
    const QStringList piezas = referencia.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (piezas.isEmpty() || !valida.match(piezas.last()).hasMatch())
        return QStringLiteral("png");
    return piezas.last();
}

QString tipoNube(Creacion::Tipo tipo)
{
    return tipo == Creacion::Tipo::imagen ? QStringLiteral("imagen") : QStringLiteral("video");
}

// Why a file could not be written into `carpeta`, in words for the user; `error`, the errno of the
// failed write when known.
QString motivoEscritura(const QString& carpeta, qint64 bytes, int error = 0)
{
    // A file-size limit refuses a write as a full disk does.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return QStringLiteral("el disco está lleno.");
    const QFileInfo info(carpeta);
    // The creations folder names the place; the creation's own folder is only a long id.
    const QString donde = QDir::toNativeSeparators(info.path());
    if (!info.isDir())
        return QStringLiteral("no se pudo crear su carpeta en «%1».").arg(donde);
    if (!info.isWritable())
        return QStringLiteral("no hay permiso para escribir en su carpeta de «%1».").arg(donde);
    const QStorageInfo disco(carpeta);
    if (disco.isValid() && disco.bytesAvailable() <= bytes)
        return QStringLiteral("el disco está lleno.");
    return QStringLiteral("el sistema no dejó escribir en «%1».").arg(donde);
}

// The text with a full stop at its end.
QString conPunto(QString texto)
{
    texto = texto.trimmed();
    if (!texto.isEmpty() && !QStringLiteral(".!?…").contains(texto.back()))
        texto += QLatin1Char('.');
    return texto;
}

} // namespace

Galeria::Galeria(QString raiz, QObject* parent) : QObject(parent), raiz_(std::move(raiz))
{
    archivos_.setMaxThreadCount(1);
}

Galeria::~Galeria()
{
    archivos_.waitForDone();
}

Galeria& Galeria::compartida()
{
    static Galeria* galeria = [] {
        auto* g = new Galeria(raizDelProceso());
        g->cargar();
        // The store lives to the end of the process; files it is still writing are finished
        // before the event loop ends.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, g, [g] { g->esperarArchivos(); });
        return g;
    }();
    return *galeria;
}

QString Galeria::calcularRaiz(const std::optional<QString>& variable)
{
    // An empty value would make the working folder the root, where deleting removes folders.
    if (variable && !variable->trimmed().isEmpty())
        return QDir(*variable).absolutePath();
    return carpetaConsola() + QStringLiteral("/Creaciones");
}

QString Galeria::carpetaConsola()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavro Console");
}

QString Galeria::raizDelProceso()
{
    static const QString raiz = calcularRaiz(qEnvironmentVariableIsSet("TAVRO_CREACIONES")
                                                 ? std::optional<QString>(qEnvironmentVariable("TAVRO_CREACIONES"))
                                                 : std::nullopt);
    return raiz;
}

QString Galeria::carpeta(const QUuid& id) const
{
    return raiz_ + QLatin1Char('/') + Json::escribirUuid(id);
}

QString Galeria::rutaMiniatura(const QUuid& id) const
{
    return carpeta(id) + QStringLiteral("/miniatura.jpg");
}

void Galeria::ponerCreaciones(QList<Creacion> lista)
{
    if (lista == creaciones_)
        return;
    creaciones_ = std::move(lista);
    emit creacionesCambio();
}

void Galeria::ponerPresentaciones(QList<Creacion> lista)
{
    if (lista == presentaciones_)
        return;
    presentaciones_ = std::move(lista);
    emit presentacionesCambio();
}

void Galeria::ponerFallaNube(std::optional<QString> falla)
{
    if (falla == fallaNube_)
        return;
    fallaNube_ = std::move(falla);
    emit fallaNubeCambio();
}

namespace {

// Enters or removes the creation's reason; whether anything changed.
bool ponerMotivo(QHash<QUuid, QString>& motivos, const QUuid& id, const std::optional<QString>& motivo)
{
    const auto it = motivos.constFind(id);
    if (motivo ? it != motivos.constEnd() && *it == *motivo : it == motivos.constEnd())
        return false;
    if (motivo)
        motivos.insert(id, *motivo);
    else
        motivos.remove(id);
    return true;
}

} // namespace

void Galeria::ponerSinGuardar(const QUuid& id, std::optional<QString> motivo)
{
    if (ponerMotivo(sinGuardar_, id, motivo))
        emit sinGuardarCambio();
}

void Galeria::ponerFueraDeLaNube(const QUuid& id, std::optional<QString> motivo)
{
    if (ponerMotivo(fueraDeLaNube_, id, motivo))
        emit fueraDeLaNubeCambio();
}

QString Galeria::textoSinGuardar(const QString& nombre, const QString& motivo)
{
    return QStringLiteral("No pude guardar «%1» en este equipo: %2 Sigue abierta; lo intento de nuevo en el próximo guardado.")
        .arg(nombre, conPunto(motivo));
}

QString Galeria::textoSinTraer(const QString& nombre, const QString& motivo)
{
    return QStringLiteral("No pude traer «%1» de la nube a este equipo: %2").arg(nombre, conPunto(motivo));
}

QString Galeria::textoFueraDeLaNube(const QString& nombre, const QString& motivo)
{
    return QStringLiteral("La nube de Tavro no aceptó «%1» (%2): queda solo en este equipo.").arg(nombre, motivo.trimmed());
}

QList<Creacion> Galeria::conSinGuardar(QList<Creacion> leidas) const
{
    if (sinGuardar_.isEmpty())
        return leidas;
    // What the disk holds of an unsaved creation is older than the work in memory.
    for (const Creacion& c : creaciones_) {
        if (!sinGuardar_.contains(c.id))
            continue;
        leidas.removeIf([&](const Creacion& l) { return l.id == c.id; });
        leidas.append(c);
    }
    ordenar(leidas);
    return leidas;
}

void Galeria::cargar()
{
    leerBorradas();
    ponerLeidas(leerRaiz(raiz_));
}

void Galeria::ponerLeidas(QList<Creacion> leidas)
{
    QSet<QUuid> ids;
    for (const Creacion& c : std::as_const(leidas)) {
        enDisco_.insert(c.id);
        ids.insert(c.id);
    }
    // Listed before and gone from the disk: another console deleted them.
    for (const Creacion& c : QList<Creacion>(creaciones_))
        if (!ids.contains(c.id))
            borradaFuera(c.id);
    ponerCreaciones(conSinGuardar(std::move(leidas)));
}

QCoro::Task<> Galeria::recargar()
{
    QPointer<Galeria> yo(this);
    const QList<Creacion> creacionesAntes = creaciones_;
    const QString raiz = raiz_;
    // Tasks and futures are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
    auto futuro = QtConcurrent::run(&archivos_, [raiz] { return leerRaiz(raiz); });
    QList<Creacion> leidas = co_await futuro;
    if (!yo)
        co_return;
    // A save or delete landed while reading: read again here so none of it is lost.
    if (creaciones_ != creacionesAntes)
        leidas = leerRaiz(raiz_);
    ponerLeidas(std::move(leidas));
}

std::optional<Creacion> Galeria::buscarCreacion(const QUuid& id) const
{
    for (const Creacion& c : creaciones_) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

std::optional<Creacion> Galeria::leerDelDisco(const QUuid& id) const
{
    const auto bytes = leerTodo(carpeta(id) + QStringLiteral("/creacion.json"));
    if (!bytes)
        return std::nullopt;
    try {
        return Creacion::decodificar(*bytes);
    } catch (const ErrorJson&) {
        return std::nullopt;
    }
}

std::optional<Creacion> Galeria::registroVigente(const QUuid& id) const
{
    auto registro = buscarCreacion(id);
    // A save of this console that is still unwritten is newer than the file.
    if (!registro || sinGuardar_.contains(id))
        return registro;
    if (auto enDisco = leerDelDisco(id); enDisco && enDisco->id == id)
        return enDisco;
    return registro;
}

std::optional<QString> Galeria::escribirRegistro(const Creacion& creacion) const
{
    QByteArray bytes;
    try {
        bytes = creacion.codificar();
    } catch (const ErrorJson&) {
        return QStringLiteral("su edición tiene un número que no se puede guardar.");
    }
    const QString dir = carpeta(creacion.id);
    if (!escribirArchivoEntero(dir + QStringLiteral("/creacion.json"), bytes))
        return motivoEscritura(dir, bytes.size());
    enDisco_.insert(creacion.id);
    return std::nullopt;
}

void Galeria::guardar(Creacion creacion, std::optional<QImage> miniatura)
{
    creacion.cambiada = reloj_ ? reloj_() : Instante::ahora();
    {
        // Saved again after a delete: its files are wanted again.
        QMutexLocker cerrojo(&escrituras_);
        borradas_.remove(creacion.id);
    }
    QDir().mkpath(carpeta(creacion.id));
    const std::optional<QString> falla = escribirRegistro(creacion);
    const QUuid id = creacion.id;
    const QString nombre = creacion.nombre;

    if (miniatura && !miniatura->isNull()) {
        const QString ruta = rutaMiniatura(creacion.id);
        const QUuid id = creacion.id;
        const QImage imagen = *miniatura;
        archivos_.start([this, ruta, id, imagen] {
            // Deleted meanwhile: the write would bring its folder back.
            if (borrada(id))
                return;
            const QByteArray bytes = jpeg(imagen);
            if (!bytes.isEmpty() && escribirArchivoEntero(ruta, bytes))
                QMetaObject::invokeMethod(this, [this, id] { emit miniaturaCambio(id); }, Qt::QueuedConnection);
        });
    }

    // The saved one goes first, then the stable sort: among records stamped on the same clock
    // tick, the one just saved still leads.
    QList<Creacion> lista = creaciones_;
    lista.removeIf([&](const Creacion& c) { return c.id == creacion.id; });
    lista.prepend(std::move(creacion));
    ordenar(lista);
    ponerCreaciones(std::move(lista));
    // Not written: it stays listed from memory, marked, and the next save tries again.
    ponerSinGuardar(id, falla);
    if (falla)
        emit guardadoFallido(id, textoSinGuardar(nombre, *falla));
}

QCoro::Task<std::optional<QString>> Galeria::importarOriginal(QString fuente, QUuid id)
{
    auto futuro = QtConcurrent::run(&archivos_, [this, fuente, id] { return copiarOriginal(fuente, id); });
    std::optional<QString> copia = co_await futuro;
    co_return copia;
}

std::optional<QString> Galeria::copiarOriginal(const QString& fuente, const QUuid& id, const QString& comoArchivo)
{
    QString extension = QFileInfo(comoArchivo.isEmpty() ? fuente : comoArchivo).suffix().toLower();
    if (extension.isEmpty())
        extension = QStringLiteral("png");
    const QString dir = carpeta(id);
    const QString destino = dir + QStringLiteral("/original.") + extension;
    // A creation deleted since the copy was asked for does not get its folder back.
    if (borrada(id))
        return std::nullopt;
    QDir().mkpath(dir);
    if (QFileInfo::exists(destino))
        return destino;
    if (!QFile::copy(fuente, destino))
        return std::nullopt;
    return destino;
}

void Galeria::borrar(QUuid id)
{
    enDisco_.remove(id);
    std::optional<qint64> nube;
    if (const auto c = buscarCreacion(id))
        nube = c->nube;
    if (!nube) {
        for (const Creacion& c : presentaciones_) {
            if (c.id == id) {
                nube = c.nube;
                break;
            }
        }
    }
    if (!raiz_.isEmpty()) {
        {
            // File work queued for it writes nothing from now on.
            QMutexLocker cerrojo(&escrituras_);
            borradas_.insert(id);
        }
        const QString dir = carpeta(id);
        QDir(dir).removeRecursively();
        // A write under way on the worker may have put a file back meanwhile: removed again after it,
        // unless the creation was saved again since.
        archivos_.start([this, id, dir] {
            if (borrada(id))
                QDir(dir).removeRecursively();
        });
    }

    const auto sinEste = [&](QList<Creacion> lista) {
        lista.removeIf([&](const Creacion& c) { return c.id == id; });
        return lista;
    };
    ponerCreaciones(sinEste(creaciones_));
    ponerPresentaciones(sinEste(presentaciones_));
    ponerSinGuardar(id, std::nullopt);
    ponerFueraDeLaNube(id, std::nullopt);
    if (nube) {
        olvidarEnLaNube(*nube);
    }
}

bool Galeria::borrada(const QUuid& id) const
{
    QMutexLocker cerrojo(&escrituras_);
    return borradas_.contains(id);
}

bool Galeria::borradaFuera(const QUuid& id)
{
    // Once its record was on the disk, only a delete takes the file away; a root that is itself
    // gone (a disk not mounted) deleted nothing.
    const std::optional<Creacion> c = buscarCreacion(id);
    if (raiz_.isEmpty() || !c || !enDisco_.contains(id) || !QFileInfo(raiz_).isDir() ||
        QFileInfo::exists(carpeta(id) + QStringLiteral("/creacion.json")))
        return false;
    enDisco_.remove(id);
    QList<Creacion> lista = creaciones_;
    lista.removeIf([&](const Creacion& k) { return k.id == id; });
    ponerCreaciones(std::move(lista));
    ponerSinGuardar(id, std::nullopt);
    ponerFueraDeLaNube(id, std::nullopt);
    // The deleting console may have read its record before this one gave it a cloud item.
    if (c->nube)
        olvidarEnLaNube(*c->nube);
    return true;
}

bool Galeria::borradaAqui(const QUuid& id) const { return borrada(id); }

void Galeria::renombrar(const QUuid& id, const QString& nombre)
{
    if (borradaFuera(id))
        return;
    auto c = registroVigente(id);
    if (!c || soloBlancos(nombre))
        return;
    c->nombre = nombre;
    guardar(*c);
}

void Galeria::programarSubida(const QUuid& id)
{
    // Remembered on disk before the wait: quitting meanwhile leaves the upload to the next synchronisation.
    marcarSubidaPendiente(id);
    const quint64 generacion = ++subidas_[id];
    // A timer of the gallery's own: a gallery gone before the wait ends keeps no waiting upload behind.
    QTimer::singleShot(demora_, this, [this, id, generacion] {
        if (subidas_.value(id) == generacion)
            subir(id);
    });
}

QCoro::Task<> Galeria::subir(QUuid id)
{
    QPointer<Galeria> yo(this);
    // One upload of a creation at a time, so a second one sees the cloud id the first stored.
    while (subiendo_.contains(id)) {
        auto fin = proximaSenal(this, &Galeria::subidaTerminada);
        co_await fin;
        if (!yo)
            co_return;
    }
    subiendo_.insert(id);
    auto subida = subirAhora(id);
    co_await subida;
    if (!yo)
        co_return;
    subiendo_.remove(id);
    emit subidaTerminada(id);
}

namespace {

// Creations whose create call was sent and not answered (a proxy's 504, a dropped connection, a
// quit while it travelled): the service may have made the item. Kept in a file of the root so that
// the next upload, in this run or the next, looks for that item before it makes another.
QString rutaCreando(const QString& raiz)
{
    return raiz + QStringLiteral("/.creando-en-la-nube.json");
}

QStringList leerCreando(const QString& raiz)
{
    const auto bytes = leerArchivoRegular(rutaCreando(raiz), 1024 * 1024);
    if (!bytes)
        return {};
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(*bytes).array())
        if (v.isString())
            ids.append(v.toString());
    return ids;
}

void marcarCreando(const QString& raiz, const QString& local, bool creando)
{
    QStringList ids = leerCreando(raiz);
    if (ids.contains(local) == creando)
        return;
    if (creando)
        ids.append(local);
    else
        ids.removeAll(local);
    if (ids.isEmpty()) {
        QFile::remove(rutaCreando(raiz));
        return;
    }
    // Not written (a full disk), the next upload makes the item again, as before.
    escribirArchivoEntero(rutaCreando(raiz), QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
}

// The item a create for `local` made, told by the local id its content carries: one never updated
// since (version 1).
QCoro::Task<std::optional<Nube::Resumen>> buscarCreada(QString tipo, QString local)
{
    auto listado = Nube::listar(tipo);
    const QList<Nube::Resumen> lista = co_await listado;
    for (const Nube::Resumen& r : lista) {
        if (r.version > 1 || r.tipo != tipo)
            continue;
        auto traida = Nube::traer(r.id);
        const QJsonObject item = co_await traida;
        if (item.value(QStringLiteral("contenido")).toObject().value(QStringLiteral("local")).toString() == local)
            co_return r;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<> Galeria::subirAhora(QUuid id)
{
    QPointer<Galeria> yo(this);
    if (!API::llaveCompartida())
        co_return;
    // Whether the creation is still here: one deleted during its upload, here or by another
    // console, is left alone.
    const auto sigue = [&yo, id] { return yo && yo->buscarCreacion(id).has_value() && !yo->borradaFuera(id); };
    // A second round only when the cloud item was found gone: it is made again.
    for (int ronda = 0; ronda < 2; ++ronda) {
        if (!sigue())
            co_return;
        auto encontrada = buscarCreacion(id);
        if (!encontrada || encontrada->tipo == Creacion::Tipo::presentacion || !encontrada->edicion)
            co_return;
        Creacion c = *encontrada;
        if (c.tipo == Creacion::Tipo::imagen && !Nube::guardarImagenes())
            co_return;
        if (c.nube && !c.subidaPendiente) {
            // Until the update goes through, the record says its item lacks this content.
            c.subidaPendiente = true;
            anotarNube(c);
        }

        std::optional<API::Falla> rechazo;
        bool otraFalla = false;
        bool subida = false;
        try {
            if (!c.nube) {
                const QString local = id.toString(QUuid::WithoutBraces);
                // A create sent before that was never answered may have made the item: it is
                // adopted, not made twice.
                if (leerCreando(raiz_).contains(local)) {
                    auto busqueda = buscarCreada(tipoNube(c.tipo), local);
                    const std::optional<Nube::Resumen> hallada = co_await busqueda;
                    if (!yo)
                        co_return;
                    if (hallada && !sigue()) {
                        olvidarEnLaNube(hallada->id);
                        marcarCreando(raiz_, local, false);
                        co_return;
                    }
                    if (!sigue())
                        co_return;
                    if (hallada) {
                        c.nube = hallada->id;
                        c.versionNube = hallada->version;
                    }
                }
                if (!c.nube) {
                    // The item carries the local id, by which a lost answer is found again.
                    const QJsonObject inicial{{QStringLiteral("edicion"), QJsonObject{}}, {QStringLiteral("titulo"), c.nombre},
                                              {QStringLiteral("local"), local}};
                    marcarCreando(raiz_, local, true);
                    auto crear = Nube::crear(tipoNube(c.tipo), c.nombre, inicial);
                    const Nube::Creado creado = co_await crear;
                    if (!yo)
                        co_return;
                    if (!sigue()) {
                        // Deleted while the item was being made: the item goes too.
                        olvidarEnLaNube(creado.id);
                        marcarCreando(raiz_, local, false);
                        co_return;
                    }
                    c.nube = creado.id;
                    c.versionNube = creado.version;
                }
                marcarCreando(raiz_, local, false);
                // The item is still empty: the next synchronisation finishes it if this upload does not.
                c.subidaPendiente = true;
                // Remembered at once, so a later failure does not leave an orphan item in the cloud.
                anotarNube(c);
            }

            if (!c.miniaturaNube) {
                const QString ruta = rutaMiniatura(id);
                auto lectura = QtConcurrent::run(&archivos_, [ruta] { return leerTodo(ruta); });
                const auto bytes = co_await lectura;
                if (!sigue())
                    co_return;
                if (bytes) {
                    auto envio = Nube::subirRecurso(*c.nube, *bytes, QStringLiteral("image/jpeg"),
                                                    QStringLiteral("miniatura.jpg"));
                    const Nube::Recurso r = co_await envio;
                    if (!sigue())
                        co_return;
                    c.miniaturaNube = r.ruta;
                }
            }

            if (c.tipo == Creacion::Tipo::imagen && !c.originalNube && !c.archivos.isEmpty()) {
                const QString ruta = c.archivos.first().ruta;
                auto lectura = QtConcurrent::run(&archivos_, [ruta] { return leerTodo(ruta, mayorImagenSubida); });
                const auto bytes = co_await lectura;
                if (!sigue())
                    co_return;
                if (bytes) {
                    auto envio = Nube::subirRecurso(*c.nube, *bytes, tipoDeImagen(ruta), QFileInfo(ruta).fileName());
                    const Nube::Recurso r = co_await envio;
                    if (!sigue())
                        co_return;
                    c.originalNube = r.ruta;
                }
            }

            QJsonObject edicion;
            try {
                edicion = Json::leer(Json::escribir(c.edicion->toJson())).toObject();
            } catch (const ErrorJson&) {
                // A number that is not finite: the edit travels empty.
            }
            QJsonObject contenido{{QStringLiteral("titulo"), c.nombre}, {QStringLiteral("edicion"), edicion}};
            if (c.miniaturaNube)
                contenido.insert(QStringLiteral("miniatura"), *c.miniaturaNube);
            if (c.originalNube)
                contenido.insert(QStringLiteral("original"), *c.originalNube);
            if (c.tipo == Creacion::Tipo::video) {
                QJsonArray archivos;
                for (const Creacion::Archivo& a : c.archivos)
                    archivos.append(archivoParaNube(a));
                contenido.insert(QStringLiteral("archivos"), archivos);
                contenido.insert(QStringLiteral("mac"), QSysInfo::machineHostName());
            }

            auto actualizar = Nube::actualizar(*c.nube, contenido, c.versionNube.value_or(1));
            const qint64 version = co_await actualizar;
            if (!sigue())
                co_return;
            c.versionNube = version;
            // A save made while it travelled, here or by another console, is still to go up.
            const auto ahora = registroVigente(id);
            c.subidaPendiente = ahora && (ahora->nombre != c.nombre || ahora->edicion != c.edicion || ahora->archivos != c.archivos);
            anotarNube(c);
            subida = true;
        } catch (const API::Falla& falla) {
            rechazo = falla;
        } catch (...) {
            // No connection, an unreadable reply: the next upload tries again.
            otraFalla = true;
        }
        if (!sigue())
            co_return;
        if (subida) {
            ponerFueraDeLaNube(id, std::nullopt);
            co_return;
        }
        if (otraFalla || !rechazo)
            co_return;
        if (rechazo->estado == 404 && c.nube && ronda == 0) {
            // Its cloud item is gone (deleted elsewhere): forget it, and make it again.
            c.nube.reset();
            c.versionNube.reset();
            c.miniaturaNube.reset();
            c.originalNube.reset();
            c.subidaPendiente = false;
            anotarNube(c);
            continue;
        }
        // A refusal of this creation's content concerns this creation alone.
        if (rechazo->estado == 400 || rechazo->estado == 404 || rechazo->estado == 422)
            ponerFueraDeLaNube(id, textoFueraDeLaNube(c.nombre, rechazo->mensaje));
        co_return;
    }
}

void Galeria::anotarNube(const Creacion& creacion)
{
    const auto it = std::find_if(creaciones_.begin(), creaciones_.end(),
                                 [&](const Creacion& c) { return c.id == creacion.id; });
    // Deleted by another console meanwhile: writing it would bring it back.
    if (borradaFuera(creacion.id))
        return;
    // Only the cloud fields: a save made while the upload ran, here or by another console, must stand.
    const auto vigente = registroVigente(creacion.id);
    Creacion registro = vigente ? *vigente : creacion;
    registro.nube = creacion.nube;
    registro.versionNube = creacion.versionNube;
    registro.miniaturaNube = creacion.miniaturaNube;
    registro.originalNube = creacion.originalNube;
    registro.subidaPendiente = creacion.subidaPendiente;
    if (it == creaciones_.end()) {
        if (QFileInfo(carpeta(registro.id)).isDir())
            escribirRegistro(registro);
        return;
    }
    const std::optional<QString> falla = QFileInfo(carpeta(registro.id)).isDir()
                                             ? escribirRegistro(registro)
                                             : std::optional<QString>(motivoEscritura(carpeta(registro.id), 0));
    if (!(*it == registro)) {
        *it = registro;
        emit creacionesCambio();
    }
    // Not written, a relaunch would not know the cloud item: marked, and written at the next save
    // or synchronisation. Written, the whole record went to disk with it.
    ponerSinGuardar(registro.id, falla);
}

void Galeria::marcarSubidaPendiente(const QUuid& id)
{
    auto c = buscarCreacion(id);
    if (!c || !c->nube || c->subidaPendiente || !c->edicion || c->tipo == Creacion::Tipo::presentacion)
        return;
    c->subidaPendiente = true;
    anotarNube(*c);
}

void Galeria::escribirSinGuardar()
{
    for (const QUuid& id : sinGuardar_.keys()) {
        const auto c = buscarCreacion(id);
        if (!c || borradaFuera(id))
            continue;
        QDir().mkpath(carpeta(id));
        ponerSinGuardar(id, escribirRegistro(*c));
    }
}

QCoro::Task<> Galeria::sincronizar()
{
    QPointer<Galeria> yo(this);
    if (!API::llaveCompartida())
        co_return;

    // What another console deleted is neither written back nor uploaded, and its item goes.
    for (const Creacion& c : QList<Creacion>(creaciones_))
        borradaFuera(c.id);
    // Records a full disk kept in memory only (a cloud id above all) are written first.
    escribirSinGuardar();
    if (borradasSinEscribir_)
        escribirBorradas();

    // Deletes that did not go through go first, so the listing no longer holds their items.
    leerBorradas();
    for (const qint64 nube : QSet<qint64>(pendientesNube_)) {
        auto borrado = borrarEnLaNube(nube);
        co_await borrado;
        if (!yo)
            co_return;
    }

    // A create whose answer was lost, for a creation deleted since: the item the service may have
    // made goes too, or it would come back as a cloud-only card. A record another console on this
    // root still has is not deleted.
    for (const QString& local : leerCreando(raiz_)) {
        const QUuid id = QUuid::fromString(local);
        if (buscarCreacion(id) || leerDelDisco(id))
            continue;
        bool buscado = true;
        for (const Creacion::Tipo tipo : {Creacion::Tipo::video, Creacion::Tipo::imagen}) {
            std::optional<Nube::Resumen> hallada;
            try {
                auto busqueda = buscarCreada(tipoNube(tipo), local);
                hallada = co_await busqueda;
            } catch (...) {
                // No answer: looked for again at the next synchronisation.
                buscado = false;
            }
            if (!yo)
                co_return;
            if (hallada)
                olvidarEnLaNube(hallada->id);
        }
        if (buscado)
            marcarCreando(raiz_, local, false);
    }

    const QList<Creacion> alEmpezar = creaciones_;
    for (const Creacion& c : alEmpezar) {
        if ((!c.nube || c.subidaPendiente) && c.edicion && (c.tipo == Creacion::Tipo::video || Nube::guardarImagenes())) {
            auto subida = subir(c.id);
            co_await subida;
            if (!yo)
                co_return;
        }
    }

    QList<Nube::Resumen> lista;
    std::optional<QString> falla;
    try {
        auto listado = Nube::listar(QStringLiteral("todo"));
        lista = co_await listado;
    } catch (const API::Falla& f) {
        falla = f.mensaje;
    } catch (const ErrorJson& e) {
        falla = e.mensaje();
    } catch (const std::exception& e) {
        falla = API::describir(e);
    }
    if (!yo)
        co_return;
    if (falla) {
        ponerFallaNube(falla);
        co_return;
    }
    ponerFallaNube(std::nullopt);

    QSet<qint64> conocidos;
    for (const Creacion& c : creaciones_) {
        if (c.nube)
            conocidos.insert(*c.nube);
    }
    QList<Creacion> soloNube;
    for (const Nube::Resumen& r : lista) {
        // A creation deleted here whose cloud delete has not gone through yet stays deleted.
        if (borradasEnLaNube_.contains(r.id))
            continue;
        if (r.tipo != QLatin1String("presentacion") && !conocidos.contains(r.id)) {
            auto gemela = esGemela(r);
            const bool es = co_await gemela;
            if (!yo)
                co_return;
            if (es)
                continue;
        }
        // An upload that ended during those reads made its item known since.
        const bool conocida = conocidos.contains(r.id) ||
                              std::any_of(creaciones_.cbegin(), creaciones_.cend(), [&](const Creacion& c) { return c.nube == r.id; });
        if (r.tipo == QLatin1String("presentacion") || !conocida)
            soloNube.append(creacionDeNube(r));
    }
    ponerPresentaciones(std::move(soloNube));
}

QCoro::Task<bool> Galeria::esGemela(Nube::Resumen r)
{
    QPointer<Galeria> yo(this);
    // Only a create of this computer's makes a video or photo item that no later save touched.
    if (r.version != 1 || (r.tipo != tipoNube(Creacion::Tipo::video) && r.tipo != tipoNube(Creacion::Tipo::imagen)) ||
        revisadasNube_.contains(r.id))
        co_return false;
    QJsonObject item;
    try {
        auto traida = Nube::traer(r.id);
        item = co_await traida;
    } catch (...) {
        // Not known yet: no card until the next listing looks again.
        co_return true;
    }
    if (!yo)
        co_return false;
    const QJsonObject contenido = item.value(QStringLiteral("contenido")).toObject();
    const QString local = contenido.value(QStringLiteral("local")).toString();
    // A create that was never filled (its edit still empty) is no creation to open: an orphan
    // of a lost answer, or one another console is still filling.
    const bool vacio = !local.isEmpty() && contenido.value(QStringLiteral("edicion")).toObject().isEmpty();
    const QUuid id = QUuid::fromString(local);
    std::optional<Creacion> c = id.isNull() ? std::nullopt : buscarCreacion(id);
    if (!c) {
        if (!vacio)
            revisadasNube_.insert(r.id);
        co_return vacio;
    }
    // A create whose answer never came made it, after the item this creation holds: it goes.
    if (c->nube) {
        if (*c->nube != r.id)
            olvidarEnLaNube(r.id);
        co_return *c->nube != r.id;
    }
    // Its create is still unanswered here: the next upload finds the item by the local id and
    // takes it. Until then it is no card of its own.
    co_return true;
}

static QString rutaBorradas(const QString& raiz)
{
    return raiz + QStringLiteral("/.borradas-en-la-nube.json");
}

void Galeria::olvidarEnLaNube(qint64 nube)
{
    borradasEnLaNube_.insert(nube);
    pendientesNube_.insert(nube);
    escribirBorradas();
    borrarEnLaNube(nube);
}

QCoro::Task<> Galeria::borrarEnLaNube(qint64 nube)
{
    QPointer<Galeria> yo(this);
    bool hecho = false;
    try {
        auto tarea = Nube::borrar(nube);
        co_await tarea;
        hecho = true;
    } catch (const API::Falla& falla) {
        hecho = falla.estado == 404;  // already gone
    } catch (...) {
        // No connection: tried again at the next synchronisation.
    }
    if (yo && hecho && yo->pendientesNube_.remove(nube))
        yo->escribirBorradas({nube});
}

void Galeria::leerBorradas()
{
    const auto bytes = leerTodo(rutaBorradas(raiz_));
    if (!bytes)
        return;
    for (const QJsonValue& v : QJsonDocument::fromJson(*bytes).array()) {
        if (v.isDouble()) {
            borradasEnLaNube_.insert(v.toInteger());
            pendientesNube_.insert(v.toInteger());
        }
    }
}

void Galeria::escribirBorradas(const QSet<qint64>& hechos)
{
    const QString ruta = rutaBorradas(raiz_);
    // Another console on this root may have put deletes of its own in the file since this one
    // read it: they stay.
    QSet<qint64> todos = pendientesNube_;
    if (const auto bytes = leerTodo(ruta)) {
        for (const QJsonValue& v : QJsonDocument::fromJson(*bytes).array())
            if (v.isDouble() && !hechos.contains(v.toInteger()))
                todos.insert(v.toInteger());
    }
    if (todos.isEmpty()) {
        borradasSinEscribir_ = QFile::exists(ruta) && !QFile::remove(ruta);
        return;
    }
    QList<qint64> lista(todos.begin(), todos.end());
    std::sort(lista.begin(), lista.end());
    QJsonArray arreglo;
    for (const qint64 nube : lista)
        arreglo.append(nube);
    // A root that cannot be written keeps them in memory; the next synchronisation writes them.
    borradasSinEscribir_ = !escribirArchivoEntero(ruta, QJsonDocument(arreglo).toJson(QJsonDocument::Compact));
}

void Galeria::quitarDePresentaciones(qint64 nube)
{
    QList<Creacion> lista = presentaciones_;
    lista.removeIf([&](const Creacion& c) { return c.nube == nube; });
    ponerPresentaciones(std::move(lista));
}

std::optional<Creacion> Galeria::buscarPorNube(qint64 nube) const
{
    for (const Creacion& c : creaciones_) {
        if (c.nube == nube)
            return c;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<Creacion>> Galeria::traerDeLaNube(Creacion c)
{
    QPointer<Galeria> yo(this);
    if (!c.nube || c.tipo == Creacion::Tipo::presentacion)
        co_return std::nullopt;
    const qint64 nube = *c.nube;
    // One download per cloud item: a second open waits for it and gets the same creation.
    while (trayendo_.contains(nube)) {
        auto fin = proximaSenal(this, &Galeria::descargaTerminada);
        co_await fin;
        if (!yo)
            co_return std::nullopt;
    }
    if (auto aqui = buscarPorNube(nube))
        co_return aqui;
    trayendo_.insert(nube);
    sinTraer_.remove(nube);
    auto paso = traerAhora(c);
    std::optional<Creacion> traida = co_await paso;
    if (!yo)
        co_return std::nullopt;
    trayendo_.remove(nube);
    emit descargaTerminada(nube);
    co_return traida;
}

QCoro::Task<std::optional<Creacion>> Galeria::traerAhora(Creacion c)
{
    QPointer<Galeria> yo(this);
    QJsonObject item;
    try {
        auto traer = Nube::traer(*c.nube);
        item = co_await traer;
    } catch (...) {
        co_return std::nullopt;
    }
    // Deleted here while it was being fetched: it does not come back.
    if (!yo || borradasEnLaNube_.contains(*c.nube) || !item.value(QStringLiteral("contenido")).isObject())
        co_return std::nullopt;
    const QJsonObject contenido = item.value(QStringLiteral("contenido")).toObject();
    auto paso = c.tipo == Creacion::Tipo::imagen ? traerImagen(c, item, contenido) : traerVideo(c, item, contenido);
    std::optional<Creacion> traida = co_await paso;
    co_return traida;
}

namespace {

std::optional<qint64> enteroSuelto(const QJsonValue& v)
{
    try {
        return Json::entero(v, QStringLiteral("version"));
    } catch (const ErrorJson&) {
        return std::nullopt;
    }
}

std::optional<QString> textoSuelto(const QJsonValue& v)
{
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<Creacion::Edicion> edicionSuelta(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    try {
        return Creacion::Edicion::fromJson(v);
    } catch (const ErrorJson&) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<Creacion>> Galeria::traerImagen(Creacion c, QJsonObject item, QJsonObject contenido)
{
    QPointer<Galeria> yo(this);
    const auto referencia = textoSuelto(contenido.value(QStringLiteral("original")));
    if (!referencia)
        co_return std::nullopt;
    std::optional<QString> url;
    for (const QJsonValue& r : item.value(QStringLiteral("recursos")).toArray()) {
        if (r.toObject().value(QStringLiteral("ruta")) == QJsonValue(*referencia)) {
            url = textoSuelto(r.toObject().value(QStringLiteral("url")));
            break;
        }
    }
    if (!url)
        co_return std::nullopt;
    QByteArray bytes;
    try {
        auto descarga = Nube::descargar(*url);
        bytes = co_await descarga;
    } catch (...) {
        co_return std::nullopt;
    }
    if (!yo || borradasEnLaNube_.contains(*c.nube))
        co_return std::nullopt;

    Creacion nueva = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::imagen, c.nombre);
    nueva.nube = c.nube;
    nueva.versionNube = enteroSuelto(item.value(QStringLiteral("version")));
    nueva.originalNube = referencia;
    nueva.miniaturaNube = textoSuelto(contenido.value(QStringLiteral("miniatura")));
    const QString dir = carpeta(nueva.id);
    const QString ruta = dir + QStringLiteral("/original.") + extensionSegura(*referencia);
    nueva.archivos = {Creacion::Archivo{ruta, 0, 4}};
    nueva.edicion = edicionSuelta(contenido.value(QStringLiteral("edicion")));

    // The image, or why it could not be written.
    auto escritura = QtConcurrent::run(&archivos_, [dir, ruta, bytes]() -> std::variant<QImage, QString> {
        QDir().mkpath(dir);
        if (!escribirArchivoEntero(ruta, bytes))
            return motivoEscritura(dir, bytes.size(), errno);
        return QImage::fromData(bytes);
    });
    const std::variant<QImage, QString> escrita = co_await escritura;
    if (!yo)
        co_return std::nullopt;
    if (const QString* motivo = std::get_if<QString>(&escrita))
        sinTraer_.insert(*c.nube, *motivo);
    // The image could not be written here, or the creation was deleted meanwhile: nothing is made.
    if (!std::holds_alternative<QImage>(escrita) || borradasEnLaNube_.contains(*c.nube)) {
        QDir(dir).removeRecursively();
        co_return std::nullopt;
    }
    const QImage imagen = std::get<QImage>(escrita);
    guardar(nueva, imagen.isNull() ? std::nullopt : std::optional<QImage>(imagen));
    quitarDePresentaciones(*c.nube);
    co_return buscarCreacion(nueva.id);
}

QCoro::Task<std::optional<Creacion>> Galeria::traerVideo(Creacion c, QJsonObject item, QJsonObject contenido)
{
    QList<Creacion::Archivo> archivos;
    for (const QJsonValue& entrada : contenido.value(QStringLiteral("archivos")).toArray()) {
        if (auto a = archivoDeNube(entrada))
            archivos.append(*a);
    }
    if (archivos.isEmpty())
        co_return std::nullopt;
    for (const Creacion::Archivo& a : archivos) {
        // The cloud names these paths: use them only when they are plain files here.
        const QFileInfo info(a.ruta);
        if (!info.isAbsolute() || !info.isFile())
            co_return std::nullopt;
    }
    const auto edicion = edicionSuelta(contenido.value(QStringLiteral("edicion")));
    if (!edicion)
        co_return std::nullopt;

    Creacion nueva = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, c.nombre);
    nueva.archivos = archivos;
    nueva.edicion = edicion;
    nueva.nube = c.nube;
    nueva.versionNube = enteroSuelto(item.value(QStringLiteral("version")));
    nueva.miniaturaNube = textoSuelto(contenido.value(QStringLiteral("miniatura")));
    guardar(nueva);
    quitarDePresentaciones(*c.nube);
    co_return buscarCreacion(nueva.id);
}

Creacion Galeria::creacionDeNube(const Nube::Resumen& r)
{
    static const QRegularExpression internet(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    Creacion c;
    c.id = idDeNube(r.id);
    c.tipo = r.tipo == QLatin1String("video")    ? Creacion::Tipo::video
           : r.tipo == QLatin1String("imagen") ? Creacion::Tipo::imagen
                                                 : Creacion::Tipo::presentacion;
    c.nombre = r.titulo;
    c.creada = QDateTime::currentDateTimeUtc();
    QDateTime cambiada;
    if (internet.match(r.actualizada).hasMatch())
        cambiada = QDateTime::fromString(r.actualizada, Qt::ISODate);
    c.cambiada = cambiada.isValid() ? cambiada.toUTC() : QDateTime::currentDateTimeUtc();
    c.nube = r.id;
    c.versionNube = r.version;
    c.miniaturaRemota = r.miniatura;
    c.soloEnLaNube = true;
    return c;
}

QUuid Galeria::idDeNube(qint64 id)
{
    if (id < 0 || id > 999999999999LL)
        return QUuid::createUuid();
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(id, 12, 10, QLatin1Char('0')));
}

std::optional<Creacion::Archivo> Galeria::archivoDeNube(const QJsonValue& entrada)
{
    const QJsonObject o = entrada.toObject();
    const QJsonValue ruta = o.value(QStringLiteral("ruta"));
    if (!ruta.isString())
        return std::nullopt;
    const QJsonValue desde = o.value(QStringLiteral("desde"));
    const QJsonValue duracion = o.value(QStringLiteral("duracion"));
    return Creacion::Archivo{ruta.toString(), desde.isDouble() ? desde.toDouble() : 0,
                             duracion.isDouble() ? duracion.toDouble() : 0};
}

QJsonObject Galeria::archivoParaNube(const Creacion::Archivo& a)
{
    return {
        {QStringLiteral("ruta"), a.ruta},
        {QStringLiteral("nombre"), QFileInfo(a.ruta).fileName()},
        {QStringLiteral("desde"), a.desde},
        {QStringLiteral("duracion"), a.duracion},
    };
}

QString Galeria::tipoDeImagen(const QString& ruta)
{
    const QString ext = QFileInfo(ruta).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("heic"))
        return QStringLiteral("image/heic");
    if (ext == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (ext == QLatin1String("svg"))
        return QStringLiteral("image/svg+xml");
    return QStringLiteral("image/png");
}

void Galeria::esperarArchivos()
{
    archivos_.waitForDone();
}
