/*
 * Keeps a local package folder for a cloud presentation and holds it in step with the service.
 * Opening downloads the record and its resources, writes show.json and starts a polling loop that
 * fetches again when the service reports another version. abierta_ holds the id and version this
 * computer knows; opening, saving, downloading again and the loop all move it, so the code looks
 * at it afresh after a wait. vigia_ numbers the loops, and a loop whose number is no longer
 * current ends by itself.
 */
#include "presentations/document/MiCuenta.h"

#include "creations/Galeria.h"
#include "creations/Nube.h"
#include "service/API.h"
#include "service/RelojServicio.h"
#include "video/model/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <limits>

namespace {

// Accepts only whole numbers: 7 gives 7, while 7.5 and the text "7" give nothing. toInteger
// returns its default when the number has no exact qint64, so the lowest qint64 marks failure and
// would itself read as nothing.
std::optional<qint64> enteroJson(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const qint64 sentinela = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(sentinela);
    if (i == sentinela)
        return std::nullopt;
    return i;
}

} // namespace

const QList<std::pair<QString, QString>>& tiposDeRecurso()
{
    static const QList<std::pair<QString, QString>> tabla{
        {QStringLiteral("png"), QStringLiteral("image/png")},       {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},     {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},       {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},     {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")}, {QStringLiteral("m4v"), QStringLiteral("video/mp4")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    return tabla;
}

// The comparison is exact, so the extension must come in lower case and without its dot: "png" is
// found, "PNG" is not.
std::optional<QString> tipoDeRecurso(const QString& extension)
{
    for (const auto& [ext, tipo] : tiposDeRecurso())
        if (ext == extension)
            return tipo;
    return std::nullopt;
}

// Resolves a package-relative path one folder at a time, and gives nothing if a step leaves the
// package. The package folder must already exist, because canonicalFilePath is empty otherwise.
// With `crearCarpetas` the missing folders on the way are made; the last segment is neither made
// nor required to exist.
std::optional<QString> destinoEnPaquete(const QString& carpeta, const QString& ruta, bool crearCarpetas)
{
    if (ruta.isEmpty() || ruta.startsWith(QLatin1Char('/')) || ruta.startsWith(QLatin1Char('~'))
        || ruta.contains(QLatin1Char('\\')) || ruta.contains(QChar(0)))
        return std::nullopt;
    const QStringList segmentos = ruta.split(QLatin1Char('/'));
    // Empty segments cover "a//b" and a trailing slash as in "a/".
    for (const QString& s : segmentos)
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            return std::nullopt;
    const QString base = QFileInfo(carpeta).canonicalFilePath();
    if (base.isEmpty())
        return std::nullopt;
    QString actual = base;
    for (qsizetype k = 0; k + 1 < segmentos.size(); ++k) {
        const QString siguiente = actual + QLatin1Char('/') + segmentos.at(k);
        const QFileInfo info(siguiente);
        // exists() follows links, so a dangling link looks missing; isSymLink keeps it out of
        // mkdir, and its empty canonical path refuses it below.
        if (!info.exists() && !info.isSymLink()) {
            if (!crearCarpetas || !QDir().mkdir(siguiente))
                return std::nullopt;
        }
        // A new QFileInfo, since the earlier one may have cached the state from before mkdir.
        const QFileInfo creada(siguiente);
        const QString canonica = creada.canonicalFilePath();
        // The slash after the base matters: without it a sibling such as "7.tavroshow-2" would
        // pass as being inside "7.tavroshow".
        if (!creada.isDir() || canonica.isEmpty() || !canonica.startsWith(base + QLatin1Char('/')))
            return std::nullopt;
        actual = canonica;
    }
    const QString destino = actual + QLatin1Char('/') + segmentos.last();
    // A link at the target would send the bytes wherever it points.
    if (QFileInfo(destino).isSymLink())
        return std::nullopt;
    return destino;
}

MiCuenta::MiCuenta(RelojServicio* reloj, QString carpeta, QObject* parent)
    : QObject(parent), reloj_(reloj ? reloj : &RelojServicio::sistema()), carpeta_(std::move(carpeta))
{
}

MiCuenta::~MiCuenta() = default;

// Created on first use and never deleted, so it is not torn down with the other statics at exit.
MiCuenta& MiCuenta::compartida()
{
    static auto* unica = new MiCuenta();
    return *unica;
}

QString MiCuenta::carpetaPresentaciones()
{
    static const QString carpeta = Galeria::carpetaConsola() + QStringLiteral("/Presentaciones");
    return carpeta;
}

// A local folder path, not a web address: id 7 gives "7.tavroshow" under carpeta_.
QString MiCuenta::urlPaquete(qint64 id) const { return carpeta_ + QLatin1Char('/') + QString::number(id) + QStringLiteral(".tavroshow"); }

// Setting the same id and version again is silent. The new value is stored before the signal, so a
// directly connected slot already reads it.
void MiCuenta::ponerAbierta(std::optional<Abierta> nueva)
{
    if (nueva == abierta_)
        return;
    abierta_ = nueva;
    emit abiertaCambio();
}

QString MiCuenta::textoAbrirSinSitio()
{
    return QStringLiteral("No pude abrir la presentación: el disco de este equipo no aceptó el archivo; quizá está lleno.");
}

QString MiCuenta::textoSinSitio()
{
    return QStringLiteral("No se pudo poner al día la presentación en este equipo: el disco no aceptó la versión nueva; "
                          "quizá está lleno.");
}

QString MiCuenta::textoSinImagenes()
{
    return QStringLiteral("Algunas imágenes de la presentación no se pudieron traer; lo intento de nuevo mientras la "
                          "tengas abierta.");
}

// Three outcomes: an empty Bajada when the record is unusable or the result is out of date,
// `sinSitio` when show.json cannot be written, or the version with the count of resources that
// failed. Missing resources do not fail the download. No member is touched between the first wait
// and the check of `yo`, as the object may be gone by then.
QCoro::Task<MiCuenta::Bajada> MiCuenta::descargarPaquete(qint64 id, std::optional<qint64> conocida)
{
    QPointer<MiCuenta> yo(this);
    const QString paquete = urlPaquete(id);
    QJsonObject registro;
    try {
        auto llamada = Nube::traer(id);
        registro = co_await llamada;
    } catch (...) {
        co_return Bajada{};
    }
    const QJsonValue contenido = registro.value(QStringLiteral("contenido"));
    const auto version = enteroJson(registro.value(QStringLiteral("version")));
    if (contenido.isUndefined() || !version)
        co_return Bajada{};
    QDir().mkpath(paquete + QStringLiteral("/recursos"));

    const QJsonValue recursos = registro.value(QStringLiteral("recursos"));
    QJsonArray lista;
    if (recursos.isArray()) {
        lista = recursos.toArray();
        // One entry that is not an object discards the whole list; the content is still written.
        for (const QJsonValue& r : std::as_const(lista))
            if (!r.isObject()) {
                lista = {};
                break;
            }
    }
    int sinTraer = 0;
    for (const QJsonValue& r : std::as_const(lista)) {
        const QJsonValue ruta = r.toObject().value(QStringLiteral("ruta"));
        const QJsonValue url = r.toObject().value(QStringLiteral("url"));
        if (!ruta.isString() || !url.isString())
            continue;
        // The service names the place; only a plain path inside the package is taken.
        const auto destino = destinoEnPaquete(paquete, ruta.toString(), false);
        // A file already there is kept without comparing its bytes, so a repeated download fetches
        // only what is absent.
        if (!destino || QFileInfo::exists(*destino))
            continue;
        QByteArray bytes;
        try {
            auto bajada = Nube::descargar(url.toString());
            bytes = co_await bajada;
        } catch (...) {
            ++sinTraer;
            continue;
        }
        // Checked again: the folders may have changed while the bytes came.
        const auto otraVez = destinoEnPaquete(paquete, ruta.toString(), false);
        // A copy that cannot be written whole is left out: the next opening downloads it again.
        if (otraVez && !QFileInfo::exists(*otraVez) && !escribirArchivoEntero(*otraVez, bytes))
            ++sinTraer;
    }

    if (!contenido.isObject() && !contenido.isArray())
        co_return Bajada{};
    QByteArray texto;
    try {
        texto = Json::escribir(contenido, true, true);
    } catch (...) {
        co_return Bajada{};
    }
    // The version belongs to this text: one that cannot be written whole leaves the old show.json,
    // and the package keeps the version it had. The same text already there needs no room.
    // A save of this computer that landed while the watcher's bytes came is newer than they are.
    if (!yo)
        co_return Bajada{};
    // For example, the watcher started from version 5 and a save has since moved abierta_ to 6:
    // what came down is dropped. Without `conocida` this check does not apply and show.json is
    // replaced.
    if (conocida && abierta_ && abierta_->id == id && abierta_->version != *conocida)
        co_return Bajada{};
    const QString show = paquete + QStringLiteral("/show.json");
    if (leerArchivoRegular(show, texto.size()) != texto && !escribirArchivoEntero(show, texto))
        co_return Bajada{std::nullopt, textoSinSitio(), 0};
    co_return Bajada{version, std::nullopt, sinTraer};
}

// Failures leave as ErrorShow, including the object being destroyed during the download. abierta_
// is set before vigilar, because the loop does nothing useful without it.
QCoro::Task<Paquete> MiCuenta::abrir(qint64 id)
{
    QPointer<MiCuenta> yo(this);
    auto bajada = descargarPaquete(id);
    const Bajada b = co_await bajada;
    if (!yo)
        throw ErrorShow(QStringLiteral("No pude abrir la presentación."));
    if (b.sinSitio)
        throw ErrorShow(textoAbrirSinSitio());
    if (!b.version)
        throw ErrorShow(QStringLiteral("No pude abrir la presentación."));
    ponerAbierta(Abierta{id, *b.version});
    faltanImagenes_ = b.sinTraer > 0;
    if (faltanImagenes_)
        emit imagenesSinTraer(id, textoSinImagenes());
    vigilar();
    co_return Paquete::cargar(urlPaquete(id));
}

// Counts one more editor on this id; each call is to be matched by one to cerrar.
void MiCuenta::tomar(qint64 id)
{
    ++editores_[id];
}

// With two editors on an id, the first call lowers the count to 1 and returns; the second removes
// the entry and stops the watcher. Closing an id other than the open one leaves the watcher
// running.
void MiCuenta::cerrar(qint64 id)
{
    // The same presentation opened again while an earlier editor's last save ran keeps its watcher.
    if (const auto it = editores_.find(id); it != editores_.end()) {
        if (--*it > 0)
            return;
        editores_.erase(it);
    }
    if (!abierta_ || abierta_->id != id)
        return;
    // No timer is cancelled: a pending turn, or a check still waiting on the network, finds its
    // number out of date and gives up.
    ++vigia_;
    vigilando_ = false;
    ponerAbierta(std::nullopt);
}

// The new number retires any earlier loop, so opening again does not leave two of them polling.
void MiCuenta::vigilar()
{
    ++vigia_;
    vigilando_ = true;
    dormir(vigia_);
}

// The four seconds run from the end of one check to the start of the next, so a slow download does
// not pile up checks within a loop.
void MiCuenta::dormir(quint64 vuelta)
{
    reloj_->programar(std::chrono::seconds(4), this, [this, vuelta] {
        if (vuelta == vigia_)
            mirar(vuelta);
    });
}

// One turn of the loop. With version 5 known, an answer of 6 downloads the package; an answer of 5
// downloads only if pictures are still missing. A failed call changes nothing and waits for the
// next turn.
QCoro::Task<> MiCuenta::mirar(quint64 vuelta)
{
    QPointer<MiCuenta> yo(this);
    if (abierta_) {
        const Abierta conocida = *abierta_;
        std::optional<qint64> enNube;
        try {
            auto llamada = Nube::traer(conocida.id);
            const QJsonObject registro = co_await llamada;
            enNube = enteroJson(registro.value(QStringLiteral("version")));
        } catch (...) {
            // Tried again at the next turn.
        }
        // Leaves without calling dormir, which is what ends a retired loop.
        if (!yo || vuelta != vigia_)
            co_return;
        // A save that landed while the check ran already moved the known version: its answer is old.
        if (enNube && *enNube != conocida.version && abierta_ == conocida) {
            auto bajada = descargarPaquete(conocida.id, conocida.version);
            const Bajada b = co_await bajada;
            if (!yo || vuelta != vigia_)
                co_return;
            // Compared once more, since a save may have moved the version during the download and
            // must not be set back.
            if (b.version && abierta_ == conocida)
                ponerAbierta(Abierta{conocida.id, *b.version});
            // Tried again at every turn until it fits; said once per version.
            if (b.sinSitio && sinSitioDicho_ != Abierta{conocida.id, *enNube}) {
                sinSitioDicho_ = Abierta{conocida.id, *enNube};
                emit sinPonerAlDia(conocida.id, *b.sinSitio);
            }
            if (b.version)
                alTraerImagenes(conocida.id, b.sinTraer);
        } else if (enNube && faltanImagenes_) {
            // The same version, but pictures a failed download left out: fetched again.
            auto bajada = descargarPaquete(conocida.id, conocida.version);
            const Bajada b = co_await bajada;
            if (!yo || vuelta != vigia_)
                co_return;
            // The version is not stored here: if the service moved on in between, the next turn
            // sees the difference and takes it.
            if (b.version)
                alTraerImagenes(conocida.id, b.sinTraer);
        }
    }
    dormir(vuelta);
}

// Signals only the step from some missing to none: going from 2 to 1 is silent, from 1 to 0 emits.
void MiCuenta::alTraerImagenes(qint64 id, int sinTraer)
{
    const bool faltaban = faltanImagenes_;
    faltanImagenes_ = sinTraer > 0;
    if (faltaban && !faltanImagenes_)
        emit imagenesTraidas(id);
}

// Sends the content with the version it was based on; a 409 reply becomes `conflicto`, other
// errors `fallo` with a message. It writes nothing to the local package.
QCoro::Task<MiCuenta::Guardado> MiCuenta::guardarEnNube(qint64 id, QJsonObject contenido, qint64 version)
{
    const auto llave = API::llaveCompartida();
    if (!llave)
        co_return Guardado{Guardado::Caso::fallo, 0, QStringLiteral("Entra con tu TAVRO ID para guardar.")};
    QPointer<MiCuenta> yo(this);
    const QUrl url = API::unirRuta(API::baseAPI(), QStringLiteral("v1/estudio/%1").arg(id));
    const QJsonObject cuerpo{{QStringLiteral("contenido"), contenido}, {QStringLiteral("version"), version}};
    QByteArray bytes;
    try {
        auto llamada = API::pedirAPI(url, QStringLiteral("PUT"), llave, cuerpo, std::nullopt, API::clienteCompartido());
        bytes = co_await llamada;
    } catch (const API::Falla& f) {
        if (f.estado == 409)
            co_return Guardado{Guardado::Caso::conflicto, 0, {}};
        co_return Guardado{Guardado::Caso::fallo, 0, f.mensaje};
    } catch (const std::exception& e) {
        co_return Guardado{Guardado::Caso::fallo, 0, API::describir(e)};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // A reply without a whole-number version counts as a failure, since there would be no version
    // to base the next save on.
    const auto nueva = doc.isObject() ? enteroJson(doc.object().value(QStringLiteral("version"))) : std::nullopt;
    if (!nueva)
        co_return Guardado{Guardado::Caso::fallo, 0, QStringLiteral("Tavro no respondió.")};
    // Recording the new version keeps the watcher from taking this save for a foreign change. The
    // caller gets its result even if the object is gone or another presentation is open.
    if (yo && abierta_ && abierta_->id == id)
        ponerAbierta(Abierta{id, *nueva});
    co_return Guardado{Guardado::Caso::guardado, *nueva, {}};
}

// Passes no known version, so the service's copy replaces show.json even if abierta_ moved
// meanwhile. Failure is returned in the Bajada, not thrown as in abrir.
QCoro::Task<MiCuenta::Bajada> MiCuenta::volverADescargar(qint64 id)
{
    QPointer<MiCuenta> yo(this);
    auto bajada = descargarPaquete(id);
    const Bajada b = co_await bajada;
    if (!yo)
        co_return b;
    if (b.sinSitio)
        emit sinPonerAlDia(id, *b.sinSitio);
    if (b.version && abierta_ && abierta_->id == id)
        ponerAbierta(Abierta{id, *b.version});
    co_return b;
}
