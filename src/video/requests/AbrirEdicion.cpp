// Opening a video or photo into the session, reopening a saved creation and saving into it. The
// session's fields change here, on the window's thread; probing, decoding, the still clip and the
// analyses run on workers and are awaited.

#include "video/requests/EdicionVideo.h"

#include "creations/Creacion.h"
#include "creations/Galeria.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/CuadrosFuente.h"
#include "video/analysis/MirarVideo.h"
#include "video/analysis/MotorVision.h"
#include "video/analysis/Niveles.h"
#include "video/model/Casos.h"
#include "video/model/Json.h"
#include "video/render/ArchivoAgregado.h"
#include "video/render/CargarImagen.h"
#include "video/render/ClipDeFoto.h"
#include "video/render/SesionExportar.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <cmath>

#include <unistd.h>

namespace {

// A loading goes on from the next turn of the event loop: whatever comes of it, the caller of an
// opening sees the loading state first, even when a worker finishes before it would be awaited.
QCoro::Task<> despuesDeVolver()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// A later source's samples (anything timed by `t`), moved to its place on the source clock and
// added after `lista`.
template <typename T>
QList<T> anadirEnSuSitio(QList<T> lista, const QList<T>& nuevas, double desplazamiento)
{
    for (T m : nuevas) {
        m.t += desplazamiento;
        lista.append(m);
    }
    return lista;
}

const QString abriendoVideo = QStringLiteral("Abriendo el vídeo…");
const QString abriendoImagen = QStringLiteral("Abriendo la imagen…");
const QString escuchando = QStringLiteral("Escuchando lo que se dice…");
const QString mirando = QStringLiteral("Mirando lo que sale…");
const QString mirandoImagen = QStringLiteral("Mirando la imagen…");
const QString sinVideo = QStringLiteral("Ese archivo no tiene vídeo.");
const QString sinArchivos = QStringLiteral("Esta creación no tiene archivos.");

// The saved edit of a record, as compared between a session and the store; empty for none.
QByteArray huellaEdicion(const std::optional<Creacion::Edicion>& edicion)
{
    if (!edicion)
        return {};
    try {
        return Json::escribir(edicion->toJson(), false, true);
    } catch (const ErrorJson&) {
        // A number that is not finite: compared by what it can write.
        return QByteArrayLiteral("?");
    }
}

// The length of a photo's still clip.
constexpr double largoClip = 4.0;

// The cut list of a freshly opened source: one new piece over all of it.
QList<EdicionVideo::Pieza> piezaEntera(double duracion)
{
    EdicionVideo::Pieza pieza;
    pieza.inicio = 0;
    pieza.fin = duracion;
    return {pieza};
}

// The file name without its last extension: "Viaje a Lima.mov" is "Viaje a Lima".
QString sinExtension(const QString& ruta)
{
    return QFileInfo(ruta).completeBaseName();
}

// Copies `ruta` to `destino` through a part file beside it, renamed once whole: a copy cut short
// never takes the name. The part file is named as an export's is, within the file system's limit
// however long the picture's own name. Whether the copy is there.
bool copiarEntero(const QString& ruta, const QString& destino)
{
    QString parte;
    try {
        parte = SesionExportar::crearParte(destino);
    } catch (const SesionExportar::Falla&) {
        return false;
    }
    // Made empty and exclusively: the copy takes its place.
    QFile::remove(parte);
    if (QFile::copy(ruta, parte) && QFile::rename(parte, destino))
        return true;
    QFile::remove(parte);
    return false;
}

// Keeps `ruta` also at `destino`: a second name for the same file where the disk allows (instant
// whatever its size, and it outlives the first name's folder), else a copy. Whether it is there.
bool conservarTambien(const QString& ruta, const QString& destino)
{
    if (esArchivoNormal(destino))
        return true;
    if (!QDir().mkpath(QFileInfo(destino).path()))
        return false;
    if (::link(QFile::encodeName(ruta).constData(), QFile::encodeName(destino).constData()) == 0)
        return true;
    return copiarEntero(ruta, destino);
}

// The folder an opening made for its new creation goes when the opening ends without the creation
// in the gallery (the picture could not be read, another opening or the tab's closing overtook
// it): the gallery lists no folder without its record, and none is left hidden behind.
class CarpetaDeApertura {
public:
    CarpetaDeApertura(Galeria& galeria, QUuid id)
        : galeria_(&galeria), id_(id)
    {
    }
    ~CarpetaDeApertura()
    {
        if (galeria_ && !galeria_->buscarCreacion(id_))
            QDir(galeria_->carpeta(id_)).removeRecursively();
    }
    CarpetaDeApertura(const CarpetaDeApertura&) = delete;
    CarpetaDeApertura& operator=(const CarpetaDeApertura&) = delete;

private:
    QPointer<Galeria> galeria_;
    QUuid id_;
};

QString mensajeDe(const std::exception& falla)
{
    if (const auto* m = dynamic_cast<const MedioVideo::Falla*>(&falla))
        return m->mensaje();
    if (const auto* c = dynamic_cast<const ClipDeFoto::Falla*>(&falla))
        return c->mensaje();
    return QString::fromUtf8(falla.what());
}

} // namespace

bool EdicionVideo::esArchivoDeImagen(const QString& ruta)
{
    const QString nombre = QFileInfo(ruta).fileName().toLower();
    if (QFileInfo(nombre).suffix().isEmpty())
        return false;
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(nombre, QMimeDatabase::MatchExtension);
    if (!tipo.isValid() || tipo.isDefault())
        return false;
    if (tipo.name().startsWith(QLatin1String("image/")))
        return true;
    const QStringList padres = tipo.allAncestors();
    return std::any_of(padres.cbegin(), padres.cend(), [](const QString& p) { return p.startsWith(QLatin1String("image/")); });
}

QList<EdicionVideo::Parte> EdicionVideo::crearPartesFijas(double duracion)
{
    QList<Parte> partes;
    if (!(duracion > 0) || !std::isfinite(duracion))
        return partes;
    // Five seconds each, or longer by whole fives when a very long source would need too many.
    constexpr int maximoPartes = 2000;
    const double largo = 5.0 * std::max(1.0, std::ceil(duracion / (5.0 * maximoPartes)));
    for (int n = 1;; ++n) {
        Parte parte;
        parte.id = QStringLiteral("p%1").arg(n);
        parte.inicio = largo * (n - 1);
        parte.fin = std::min(largo * n, duracion);
        partes.append(parte);
        if (largo * n >= duracion)
            break;
    }
    return partes;
}

QCoro::Task<QList<EdicionVideo::Miniatura>> EdicionVideo::generarMiniaturas(QString ruta, double duracion,
                                                                            std::shared_ptr<const std::atomic<bool>> cancelar)
{
    auto futuro = QtConcurrent::run([ruta, duracion, cancelar] { return leerMiniaturas(ruta, duracion, cancelar.get()); });
    const QList<std::pair<double, QImage>> pares = co_await futuro;
    QList<Miniatura> miniaturas;
    miniaturas.reserve(pares.size());
    for (const auto& [t, imagen] : pares)
        miniaturas.append({t, imagen});
    co_return miniaturas;
}

std::optional<QString> EdicionVideo::obtenerAvisoArchivo() const
{
    QStringList frases;
    if (esImagen_ && fotoIncompleta_ && !fuentes_.isEmpty())
        frases.append(QStringLiteral("El archivo está incompleto: falta parte de la imagen."));
    for (const ComposicionVideo::Fuente& f : fuentes_) {
        if (!f.medio.finImagen)
            continue;
        const QString fin = formatearMinutosSegundos(*f.medio.finImagen);
        // With several sources the file is named; its time is on its own clock.
        if (fuentes_.size() == 1)
            frases.append(QStringLiteral("El archivo está incompleto: la imagen termina en %1.").arg(fin));
        else
            frases.append(QStringLiteral("El archivo «%1» está incompleto: su imagen termina en %2.")
                              .arg(QFileInfo(f.medio.ruta).fileName(), fin));
    }
    if (const QList<Faltante> faltan = buscarFaltantes(); !faltan.isEmpty())
        frases.append(describirFaltantes(faltan));
    if (frases.isEmpty())
        return std::nullopt;
    return frases.join(u' ');
}

QUrl EdicionVideo::conservarImagen(const QUrl& url) const
{
    if (!creacionID_ || !url.isLocalFile())
        return url;
    // A creation deleted from the gallery while open does not get its folder back.
    if (registroLeido_ && !galeria().buscarCreacion(*creacionID_))
        return url;
    const QString ruta = url.toLocalFile();
    const QString carpeta = QDir::cleanPath(galeria().carpeta(*creacionID_));
    if (!esArchivoNormal(ruta) || QDir::cleanPath(QFileInfo(ruta).absoluteFilePath()).startsWith(carpeta + u'/'))
        return url;
    QFile archivo(ruta);
    QCryptographicHash huella(QCryptographicHash::Sha256);
    if (!archivo.open(QIODevice::ReadOnly) || !huella.addData(&archivo))
        return url;
    archivo.close();
    // One folder per content keeps the file's own name (what the editor shows of it) and never
    // mixes two pictures of one name; the same picture added twice is kept once.
    const QString dir = carpeta + QStringLiteral("/imagenes/") + QString::fromLatin1(huella.result().toHex().left(16));
    const QString destino = dir + u'/' + QFileInfo(ruta).fileName();
    if (esArchivoNormal(destino))
        return QUrl::fromLocalFile(destino);
    if (!QDir().mkpath(dir) || !copiarEntero(ruta, destino))
        return url;
    return QUrl::fromLocalFile(destino);
}

QList<EdicionVideo::Faltante> EdicionVideo::buscarFaltantes() const
{
    QList<Faltante> faltan;
    const auto mirar = [&faltan](const QUrl& url, Faltante::Uso uso) {
        const QString ruta = url.isLocalFile() ? url.toLocalFile() : url.path();
        if (std::any_of(faltan.cbegin(), faltan.cend(), [&ruta](const Faltante& f) { return f.ruta == ruta; }))
            return;
        // Read whole, as when it was added: a file that is there but cut short or of another kind
        // would leave its place black or grey as surely as a missing one.
        const LecturaArchivo lectura =
            uso == Faltante::Uso::videoDetras ? revisarVideoAgregado(ruta) : revisarImagenAgregada(ruta);
        if (lectura != LecturaArchivo::entera)
            faltan.append({ruta, uso, lectura == LecturaArchivo::incompleta});
    };
    for (const Superpuesto& s : superpuestos_)
        if (s.tipo.caso == Superpuesto::Tipo::Caso::imagen)
            mirar(s.tipo.url, Faltante::Uso::encima);
    for (const Pieza& p : piezas_) {
        if (!p.recorte)
            continue;
        if (p.recorte->detras.caso == Recorte::Detras::Caso::imagen)
            mirar(p.recorte->detras.url, Faltante::Uso::imagenDetras);
        else if (p.recorte->detras.caso == Recorte::Detras::Caso::video)
            mirar(p.recorte->detras.url, Faltante::Uso::videoDetras);
    }
    return faltan;
}

QString EdicionVideo::describirFaltantes(const QList<Faltante>& faltantes)
{
    QStringList frases;
    for (const Faltante& f : faltantes) {
        const QFileInfo info(f.ruta);
        const QString que = f.uso == Faltante::Uso::encima         ? QStringLiteral("la imagen que pusiste encima")
                            : f.uso == Faltante::Uso::imagenDetras ? QStringLiteral("la imagen que pusiste detrás")
                                                                   : QStringLiteral("el vídeo que pusiste detrás");
        const QString donde = f.incompleto    ? QStringLiteral("El archivo «") + info.fileName() + QStringLiteral("» está incompleto")
                              : info.exists() ? QStringLiteral("No puedo leer «") + info.fileName() + u'»'
                                              : QStringLiteral("No encuentro «") + info.fileName() + QStringLiteral("» en ")
                                                    + QDir::cleanPath(info.absolutePath());
        frases.append(donde + QStringLiteral(": ") + que + QStringLiteral(" no saldrá al exportar."));
    }
    return frases.join(u' ');
}

std::optional<QString> EdicionVideo::revisarAgregado(const QUrl& url, TipoArchivo tipo)
{
    const QString ruta = url.isLocalFile() ? url.toLocalFile() : url.path();
    const LecturaArchivo lectura = tipo == TipoArchivo::video ? revisarVideoAgregado(ruta) : revisarImagenAgregada(ruta);
    if (lectura == LecturaArchivo::entera)
        return std::nullopt;
    if (lectura == LecturaArchivo::incompleta)
        return QStringLiteral("El archivo «") + QFileInfo(ruta).fileName()
             + QStringLiteral("» está incompleto: falta parte de la imagen.");
    return describirNoLeido(url, tipo);
}

std::variant<Recorte::Detras, QString> EdicionVideo::leerDetras(const QUrl& url, bool video) const
{
    if (std::optional<QString> motivo = revisarAgregado(url, video ? TipoArchivo::video : TipoArchivo::imagen))
        return *std::move(motivo);
    return video ? Recorte::Detras::deVideo(url) : Recorte::Detras::deImagen(conservarImagen(url));
}

void EdicionVideo::ponerGaleria(Galeria* galeria) { galeria_ = galeria; }

Galeria& EdicionVideo::galeria() const { return galeria_ ? *galeria_ : Galeria::compartida(); }

void EdicionVideo::ponerMotorVision(std::shared_ptr<MotorVision> motor) { motorVision_ = std::move(motor); }

std::shared_ptr<MotorVision> EdicionVideo::motorVision()
{
    if (!motorVision_)
        motorVision_ = MotorVision::predeterminado();
    return motorVision_;
}

QString EdicionVideo::rutaClipFoto() const { return clipFoto_ ? clipFoto_->ruta() : QString(); }

void EdicionVideo::abrirFoto(const QString& ruta)
{
    // Held open while the photo is edited: another console deleting its creation takes the name,
    // not the photo, which a copy made here can still keep.
    fotoAbierta_ = std::make_shared<QFile>(ruta);
    if (!esArchivoNormal(ruta) || !fotoAbierta_->open(QIODevice::ReadOnly))
        fotoAbierta_.reset();
}

void EdicionVideo::vaciarParaAbrir()
{
    ponerPartes({});
    ponerMiradas({});
    ponerNiveles({});
    ponerMusica({});
    ponerMiniaturas({});
    ponerFuentes({});
    ponerPiezas({});
    ponerSuperpuestos({});
    ponerPasos({});
    // The chat's bindings are by step index: a new first step must not find the old one's record.
    ponerRegistros({});
    ponerOperacionDe({});
    ponerAdjuntosDe({});
    ponerConfirmado({});
    vaciarHistorial();
    ponerUltimo(std::nullopt);
    ponerSeleccion(std::nullopt);
    ponerVisible(false);
    ponerAvisoAgregar(std::nullopt);
    ponerAvisoGuardado(std::nullopt);
    rechazadoPorCambio_ = false;
    edicionConocida_.clear();
    registroLeido_.reset();
    // The old edit's passes stop at their next wait and hold nothing of the new one: no turn for
    // its clips, no label on its status line, no hold on its requests for words.
    turnoClip_ = nullptr;
    trabajos_.clear();
    ponerTrabajando(std::nullopt);
    reescuchando_ = false;
    // The previous photo's clip is no longer needed; the player holds its own open readers.
    clipFoto_.reset();
    fotoAbierta_.reset();
    fotoIncompleta_ = false;
    // The loading of the previous file stops at its next wait.
    empezarApertura();
}

void EdicionVideo::abrir(const QUrl& url)
{
    vaciarParaAbrir();
    const quint64 generacion = generacionApertura_;
    const QString ruta = url.isLocalFile() ? url.toLocalFile() : url.path();
    ponerEsImagen(esArchivoDeImagen(ruta));
    ponerNombre(sinExtension(ruta));
    ponerCreacionID(QUuid::createUuid());
    ponerUrl(url);
    if (esImagen_) {
        abrirImagen(ruta, generacion);
        return;
    }
    if (herramienta_ != Herramienta::tavro)
        ponerHerramienta(Herramienta::tavro);
    ponerEstado(Estado::cargando(abriendoVideo));
    cargarVideo(ruta, generacion);
}

void EdicionVideo::abrirImagen(const QString& ruta, quint64 generacion)
{
    ponerEstado(Estado::cargando(abriendoImagen));
    if (herramienta_ != Herramienta::tavro)
        ponerHerramienta(Herramienta::tavro);
    cargarImagen(ruta, generacion);
}

QCoro::Task<> EdicionVideo::cargarVideo(QString ruta, quint64 generacion)
{
    QPointer<EdicionVideo> yo(this);
    auto vigente = [&yo, generacion] { return yo && yo->generacionApertura_ == generacion; };
    co_await despuesDeVolver();
    if (!vigente())
        co_return;
    // Pictures added while it loads are kept in its folder before the first save makes its record.
    std::optional<CarpetaDeApertura> carpeta;
    if (creacionID_)
        carpeta.emplace(galeria(), *creacionID_);

    MedioVideo medio;
    try {
        medio = co_await MedioVideo::abrir(ruta);
    } catch (const std::exception& falla) {
        if (vigente())
            ponerEstado(Estado::error(mensajeDe(falla)));
        co_return;
    }
    if (!vigente())
        co_return;
    if (!medio.tieneVideo) {
        ponerEstado(Estado::error(sinVideo));
        co_return;
    }
    const double d = medio.duracion;
    ponerFuentes({{medio, 0, d}});
    ponerDuracion(d);
    ponerAjustes(AjustesVideo());
    ponerPiezas(piezaEntera(d));

    co_await reconstruir(0.0);
    if (!vigente())
        co_return;
    ponerVisible(true);
    ponerEstado(Estado::cargando(escuchando));
    ponerVoz({});

    QList<Parte> partes;
    try {
        partes = co_await escuchar(medio, d, 0);
    } catch (...) {
        partes.clear();
    }
    if (!vigente())
        co_return;
    if (partes.isEmpty())
        partes = crearPartesFijas(d);
    ponerPartes(partes);

    // The three analyses read the file on workers at once; their results land in the usual order.
    // The readers stop at their next frame once another opening replaces this one or the tab closes.
    const std::shared_ptr<const std::atomic<bool>> cancelar = cancelarApertura_.bandera;
    QCoro::Task<QList<float>> tareaNiveles = medirNiveles(ruta, cancelar);
    QCoro::Task<QList<Miniatura>> tareaMiniaturas = generarMiniaturas(ruta, d, cancelar);
    QCoro::Task<QList<Mirada>> tareaMiradas = mirarVideo(ruta, d, 0.5, motorVision(), cancelar);

    QList<float> niveles = co_await std::move(tareaNiveles);
    if (!vigente())
        co_return;
    ponerNiveles(niveles);

    QCoro::Task<> fin = terminarApertura(std::move(tareaMiniaturas), std::move(tareaMiradas), generacion);
    co_await std::move(fin);
}

// The last two analyses of a video or photo opening land in order, then the creation is saved.
QCoro::Task<> EdicionVideo::terminarApertura(QCoro::Task<QList<Miniatura>> tareaMiniaturas,
                                             QCoro::Task<QList<Mirada>> tareaMiradas, quint64 generacion)
{
    QPointer<EdicionVideo> yo(this);
    auto vigente = [&yo, generacion] { return yo && yo->generacionApertura_ == generacion; };
    QList<Miniatura> miniaturas = co_await std::move(tareaMiniaturas);
    if (!vigente())
        co_return;
    ponerMiniaturas(miniaturas);

    ponerEstado(Estado::cargando(mirando));
    QList<Mirada> miradas = co_await std::move(tareaMiradas);
    if (!vigente())
        co_return;
    ponerMiradas(miradas);
    ponerEstado(Estado::listo());
    guardar();
}

QCoro::Task<> EdicionVideo::cargarImagen(QString ruta, quint64 generacion)
{
    QPointer<EdicionVideo> yo(this);
    auto vigente = [&yo, generacion] { return yo && yo->generacionApertura_ == generacion; };
    co_await despuesDeVolver();
    if (!vigente())
        co_return;

    // The photo is kept with its creation; a pipe or a folder is never copied (it would block the
    // gallery's file worker), and a failed copy leaves the session on the original.
    std::optional<CarpetaDeApertura> carpeta;
    if (creacionID_)
        carpeta.emplace(galeria(), *creacionID_);
    std::optional<QString> copia;
    if (esArchivoNormal(ruta) && creacionID_)
        copia = co_await galeria().importarOriginal(ruta, *creacionID_);
    if (!vigente())
        co_return;
    QString origen = ruta;
    if (copia) {
        origen = *copia;
        ponerUrl(QUrl::fromLocalFile(origen));
    }

    std::shared_ptr<ArchivoTemporal> clip;
    try {
        clip = co_await crearClipDeFoto(origen, largoClip);
    } catch (const std::exception& falla) {
        if (vigente())
            ponerEstado(Estado::error(mensajeDe(falla)));
        co_return;
    }
    if (!vigente())
        co_return;
    clipFoto_ = clip;
    abrirFoto(origen);
    const QString rutaClip = clip->ruta();

    MedioVideo medio;
    try {
        medio = co_await MedioVideo::abrir(rutaClip);
    } catch (const std::exception& falla) {
        if (vigente())
            ponerEstado(Estado::error(mensajeDe(falla)));
        co_return;
    }
    if (!vigente())
        co_return;
    const double s = medio.duracion;
    fotoIncompleta_ = imagenIncompleta(origen);
    ponerFuentes({{medio, 0, s}});
    ponerDuracion(s);
    ponerAjustes(AjustesVideo());
    ponerPiezas(piezaEntera(s));
    ponerVoz({});
    ponerPartes(crearPartesFijas(s));

    co_await reconstruir(s * 0.5);
    if (!vigente())
        co_return;
    ponerVisible(true);

    const std::shared_ptr<const std::atomic<bool>> cancelar = cancelarApertura_.bandera;
    QCoro::Task<QList<Miniatura>> tareaMiniaturas = generarMiniaturas(rutaClip, s, cancelar);
    QCoro::Task<QList<Mirada>> tareaMiradas = mirarVideo(rutaClip, s, s * 0.5, motorVision(), cancelar);
    QCoro::Task<> fin = terminarApertura(std::move(tareaMiniaturas), std::move(tareaMiradas), generacion);
    co_await std::move(fin);
}

namespace {

// The edit each creation was last saved with by an editor of this process: a record that holds
// another one was saved by another console.
QHash<QUuid, QByteArray>& guardadasAqui()
{
    static QHash<QUuid, QByteArray> valor;
    return valor;
}

} // namespace

void EdicionVideo::guardar()
{
    if (!creacionID_ || fuentes_.isEmpty())
        return;
    Galeria& g = galeria();
    const std::optional<QString> nombre = nombre_ && !nombre_->isEmpty() ? nombre_ : std::nullopt;
    // Deleted by another console: said once, and this work is offered as a copy.
    if (borradaFuera_)
        return;
    // Gone from this gallery too (it read the folder again) without a delete made here: the same.
    const bool fueraSinLista = !g.buscarCreacion(*creacionID_) && registroLeido_ && registroLeido_->id == *creacionID_ &&
                               !g.borradaAqui(*creacionID_) && !g.leerDelDisco(*creacionID_);
    if (fueraSinLista || g.borradaFuera(*creacionID_)) {
        borradaFuera_ = true;
        rechazadoPorCambio_ = true;
        const QString nombreLeido = registroLeido_ && registroLeido_->id == *creacionID_ ? registroLeido_->nombre
                                                                                           : nombre.value_or(QStringLiteral("Sin título"));
        ponerAvisoGuardado(QStringLiteral("\"%1\" se borró en otra consola de este equipo: no la guardé de nuevo. "
                                          "Puedes guardar lo de aquí como una copia.")
                               .arg(nombreLeido));
        return;
    }
    std::optional<Creacion> registro = g.buscarCreacion(*creacionID_);
    // Another console on this computer may have saved it since this one read the store: its file
    // is the record, unless this console's last save of it is still waiting to be written.
    if (registro && !g.sinGuardar().contains(*creacionID_)) {
        if (auto enDisco = g.leerDelDisco(*creacionID_); enDisco && enDisco->id == *creacionID_)
            registro = std::move(enDisco);
    }
    if (!registro && registroLeido_ && registroLeido_->id == *creacionID_) {
        // Its record was there and is gone: deleted in the gallery, it is not made again.
        ponerAvisoGuardado(QStringLiteral("\"%1\" se borró de la galería: no la guardé de nuevo.").arg(registroLeido_->nombre));
        return;
    }
    if (registro && huellaEdicion(registro->edicion) != edicionConocida_) {
        // Saved from elsewhere since this session read it: its work stays, and this one's is
        // offered as a copy.
        rechazadoPorCambio_ = true;
        ponerAvisoGuardado(QStringLiteral("\"%1\" cambió en %2: no guardé lo de aquí para no borrar lo de allí. "
                                          "Puedes guardar lo de aquí como una copia.")
                               .arg(registro->nombre,
                                    guardadasAqui().value(registro->id) == huellaEdicion(registro->edicion)
                                        ? QStringLiteral("otra pestaña o ventana")
                                        : QStringLiteral("otra consola de este equipo")));
        return;
    }
    const Creacion creacion = registroParaGuardar(
        registro.value_or(Creacion::nueva(*creacionID_, esImagen_ ? Creacion::Tipo::imagen : Creacion::Tipo::video,
                                          nombre.value_or(QStringLiteral("Sin título")))));
    // The thumbnail taken at the start: the last at or before 0.11 s, else the first.
    const std::optional<QImage> miniatura = buscarMiniatura(0.10);
    g.guardar(creacion, miniatura);
    edicionConocida_ = huellaEdicion(creacion.edicion);
    guardadasAqui().insert(creacion.id, edicionConocida_);
    registroLeido_ = RegistroLeido{creacion.id, creacion.nombre};
    rechazadoPorCambio_ = false;
    ponerAvisoGuardado(std::nullopt);
    g.programarSubida(*creacionID_);
}

Creacion EdicionVideo::registroParaGuardar(Creacion creacion) const
{
    if (esImagen_) {
        // A photo's file is written once: later saves keep the copy it was opened from.
        if (creacion.archivos.isEmpty() && url_)
            creacion.archivos = {{url_->isLocalFile() ? url_->toLocalFile() : url_->path(), 0, duracion_}};
    } else {
        QList<Creacion::Archivo> archivos;
        archivos.reserve(fuentes_.size());
        for (const ComposicionVideo::Fuente& f : std::as_const(fuentes_))
            archivos.append({f.medio.ruta, f.desde, f.duracion});
        creacion.archivos = archivos;
    }
    creacion.edicion = Creacion::Edicion{piezas_, superpuestos_, musica_, ajustes_};
    return creacion;
}

std::optional<QString> EdicionVideo::guardarComoCopia()
{
    if (!creacionID_ || fuentes_.isEmpty())
        return std::nullopt;
    Galeria& g = galeria();
    // The pictures added to the edit are kept in the copy's own folder, for the edit and each undo
    // step: deleting the original in the gallery takes its folder.
    const QUuid idCopia = QUuid::createUuid();
    {
        const QString desde = QDir::cleanPath(g.carpeta(*creacionID_)) + QStringLiteral("/imagenes/");
        const QString hasta = QDir::cleanPath(g.carpeta(idCopia)) + QStringLiteral("/imagenes/");
        QHash<QString, QUrl> llevadas;
        const auto llevar = [&](QUrl& url) {
            if (!url.isLocalFile())
                return;
            const QString ruta = QDir::cleanPath(url.toLocalFile());
            if (!ruta.startsWith(desde))
                return;
            auto hecha = llevadas.constFind(ruta);
            if (hecha == llevadas.cend()) {
                const QString destino = hasta + ruta.mid(desde.size());
                hecha = llevadas.insert(ruta, conservarTambien(ruta, destino) ? QUrl::fromLocalFile(destino) : url);
            }
            url = *hecha;
        };
        const auto llevarEdicion = [&llevar](QList<Pieza>& piezas, QList<Superpuesto>& superpuestos) {
            for (Superpuesto& s : superpuestos)
                if (s.tipo.caso == Superpuesto::Tipo::Caso::imagen)
                    llevar(s.tipo.url);
            for (Pieza& p : piezas)
                if (p.recorte && p.recorte->detras.caso == Recorte::Detras::Caso::imagen)
                    llevar(p.recorte->detras.url);
        };
        for (Instantanea& i : historial_)
            llevarEdicion(i.piezas, i.superpuestos);
        for (auto& [i, nombreRehecho] : rehechos_)
            llevarEdicion(i.piezas, i.superpuestos);
        QList<Pieza> piezas = piezas_;
        QList<Superpuesto> superpuestos = superpuestos_;
        llevarEdicion(piezas, superpuestos);
        ponerPiezas(piezas);
        ponerSuperpuestos(superpuestos);
    }
    const QString base = registroLeido_ && registroLeido_->id == *creacionID_
                             ? registroLeido_->nombre
                             : (nombre_ && !nombre_->isEmpty() ? *nombre_ : QStringLiteral("Sin título"));
    const QString nombre = QStringLiteral("%1 (copia)").arg(base);
    Creacion copia = Creacion::nueva(idCopia, esImagen_ ? Creacion::Tipo::imagen : Creacion::Tipo::video, nombre);
    // The photo the original was opened from, as that one holds it, copied into the copy's own
    // folder: deleting the original takes its folder. A copy the disk refuses points at the
    // original's file, as the session does.
    if (esImagen_) {
        if (const std::optional<Creacion> original = g.buscarCreacion(*creacionID_))
            copia.archivos = original->archivos;
        else if (url_)
            copia.archivos = {{url_->isLocalFile() ? url_->toLocalFile() : url_->path(), 0, duracion_}};
        for (Creacion::Archivo& a : copia.archivos) {
            std::optional<QString> propia;
            if (esArchivoNormal(a.ruta))
                propia = g.copiarOriginal(a.ruta, copia.id);
            else if (fotoAbierta_ && fotoAbierta_->isOpen() && fotoAbierta_->fileName() == a.ruta && !QFileInfo::exists(a.ruta))
                // Deleted with its creation by another console: still readable through the file held open.
                propia = g.copiarOriginal(QStringLiteral("/proc/self/fd/%1").arg(fotoAbierta_->handle()), copia.id, a.ruta);
            if (propia)
                a.ruta = *propia;
        }
        if (!copia.archivos.isEmpty())
            ponerUrl(QUrl::fromLocalFile(copia.archivos.first().ruta));
    }
    copia = registroParaGuardar(std::move(copia));
    g.guardar(copia, buscarMiniatura(0.10));
    ponerCreacionID(copia.id);
    ponerNombre(nombre);
    edicionConocida_ = huellaEdicion(copia.edicion);
    guardadasAqui().insert(copia.id, edicionConocida_);
    registroLeido_ = RegistroLeido{copia.id, nombre};
    rechazadoPorCambio_ = false;
    borradaFuera_ = false;
    ponerAvisoGuardado(std::nullopt);
    g.programarSubida(copia.id);
    return nombre;
}

void EdicionVideo::ponerAvisoGuardado(const std::optional<QString>& v)
{
    if (avisoGuardado_ == v)
        return;
    avisoGuardado_ = v;
    emit avisoGuardadoCambio();
}

size_t EdicionVideo::calcularHuella() const
{
    // Qt's hash of a double treats −0 as +0. Seeded per process: compared within one run only.
    size_t h = qGlobalQHashSeed();
    h = qHashMulti(h, piezas_.size());
    for (const Pieza& p : piezas_)
        h = qHash(p, h);
    h = qHashMulti(h, superpuestos_.size());
    for (const Superpuesto& s : superpuestos_)
        h = qHash(s, h);
    h = qHashMulti(h, valorCrudo(ajustes_.formato), valorCrudo(ajustes_.encaje), valorCrudo(ajustes_.fondo), ajustes_.fps);
    h = ajustes_.ladoMaximo ? qHashMulti(h, 1, *ajustes_.ladoMaximo) : qHashMulti(h, 0);
    h = qHashMulti(h, fuentes_.size());
    // A song's file and fades are part of the edit too: a changed fade must be saved.
    for (const Musica& m : musica_)
        h = qHashMulti(h, m.id, m.inicio, m.duracion, m.desde, m.volumen, m.url, m.entrada, m.salida);
    return h;
}

void EdicionVideo::abrirCreacion(const Creacion& guardada)
{
    vaciarParaAbrir();
    // A file no piece plays (a clip added and undone, its piece deleted) is not needed: when it is
    // gone, the creation opens without it rather than not at all.
    Creacion creacion = guardada;
    if (creacion.tipo == Creacion::Tipo::video && creacion.edicion && !creacion.edicion->piezas.isEmpty()) {
        const QList<Pieza>& piezas = creacion.edicion->piezas;
        creacion.archivos.removeIf([&piezas](const Creacion::Archivo& archivo) {
            const bool usado = std::any_of(piezas.cbegin(), piezas.cend(), [&archivo](const Pieza& p) {
                return p.fin > archivo.desde + 0.01 && p.inicio < archivo.desde + archivo.duracion - 0.01;
            });
            return !usado && !QFileInfo::exists(archivo.ruta);
        });
    }
    const quint64 generacion = generacionApertura_;
    edicionConocida_ = huellaEdicion(guardada.edicion);
    if (const auto registro = galeria().buscarCreacion(guardada.id))
        registroLeido_ = RegistroLeido{registro->id, registro->nombre};
    ponerCreacionID(creacion.id);
    ponerNombre(creacion.nombre);
    ponerEsImagen(creacion.tipo == Creacion::Tipo::imagen);
    if (creacion.archivos.isEmpty()) {
        ponerEstado(Estado::error(sinArchivos));
        return;
    }
    for (const Creacion::Archivo& archivo : creacion.archivos) {
        const QFileInfo info(archivo.ruta);
        if (!info.exists()) {
            ponerUrl(QUrl::fromLocalFile(archivo.ruta));
            ponerEstado(Estado::error(QStringLiteral("No encuentro «") + info.fileName() + QStringLiteral("» en ")
                                      + QDir::cleanPath(info.absolutePath())
                                      + QStringLiteral(". ¿Lo moviste? Ábrelo de nuevo desde donde esté.")));
            return;
        }
    }
    ponerUrl(QUrl::fromLocalFile(creacion.archivos.first().ruta));
    ponerEstado(Estado::cargando(esImagen_ ? abriendoImagen : abriendoVideo));
    cargarCreacion(creacion, generacion);
}

QCoro::Task<> EdicionVideo::cargarCreacion(Creacion creacion, quint64 generacion)
{
    QPointer<EdicionVideo> yo(this);
    auto vigente = [&yo, generacion] { return yo && yo->generacionApertura_ == generacion; };
    co_await despuesDeVolver();
    if (!vigente())
        co_return;
    const bool foto = esImagen_;

    QList<ComposicionVideo::Fuente> fuentes;
    std::shared_ptr<ArchivoTemporal> clip;
    try {
        if (foto) {
            clip = co_await crearClipDeFoto(creacion.archivos.first().ruta, largoClip);
            if (!vigente())
                co_return;
            const MedioVideo medio = co_await MedioVideo::abrir(clip->ruta());
            fuentes.append({medio, 0, medio.duracion});
        } else {
            for (const Creacion::Archivo& archivo : std::as_const(creacion.archivos)) {
                const MedioVideo medio = co_await MedioVideo::abrir(archivo.ruta);
                if (!vigente())
                    co_return;
                if (!medio.tieneVideo) {
                    ponerEstado(Estado::error(sinVideo));
                    co_return;
                }
                fuentes.append({medio, archivo.desde, medio.duracion});
            }
        }
    } catch (const std::exception& falla) {
        if (vigente())
            ponerEstado(Estado::error(mensajeDe(falla)));
        co_return;
    }
    if (!vigente())
        co_return;
    clipFoto_ = clip;
    if (foto)
        abrirFoto(creacion.archivos.first().ruta);
    fotoIncompleta_ = foto && imagenIncompleta(creacion.archivos.first().ruta);
    ponerFuentes(fuentes);
    const double total = fuentes.last().desde + fuentes.last().duracion;
    ponerDuracion(total);

    if (creacion.edicion && !creacion.edicion->piezas.isEmpty())
        ponerPiezas(creacion.edicion->piezas);
    else
        ponerPiezas(piezaEntera(total));
    if (creacion.edicion) {
        ponerSuperpuestos(creacion.edicion->superpuestos);
        ponerMusica(creacion.edicion->musica);
        ponerAjustes(creacion.edicion->ajustes);
    } else {
        ponerSuperpuestos({});
        ponerMusica({});
        ponerAjustes(AjustesVideo());
    }

    co_await reconstruir(foto ? total * 0.5 : 0.0);
    if (!vigente())
        co_return;
    ponerVisible(true);
    ponerVoz({});

    for (qsizetype i = 0; i < fuentes.size(); ++i) {
        const ComposicionVideo::Fuente fuente = fuentes.at(i);
        const QString u = fuente.medio.ruta;
        const double o = fuente.desde;
        const double d = fuente.duracion;
        const QString prefijo = QStringLiteral("c%1").arg(i);
        ponerEstado(Estado::cargando(foto ? mirandoImagen
                                          : QStringLiteral("Escuchando y mirando «") + sinExtension(u) + QStringLiteral("»…")));

        QList<Parte> partes;
        if (foto) {
            partes = crearPartesFijas(d);
        } else {
            try {
                partes = co_await escuchar(fuente.medio, d, o);
            } catch (...) {
                partes.clear();
            }
            if (!vigente())
                co_return;
            for (qsizetype n = 0; n < partes.size(); ++n)
                partes[n].id = QStringLiteral("p%1").arg(n + 1);
            if (partes.isEmpty())
                partes = crearPartesFijas(d);
        }
        QList<Parte> todas = partes_;
        for (Parte parte : std::as_const(partes)) {
            parte.id = prefijo + parte.id;
            parte.inicio += o;
            parte.fin += o;
            todas.append(parte);
        }
        ponerPartes(todas);

        // The analyses of this source read it on workers at once; results land in the usual order.
        const std::shared_ptr<const std::atomic<bool>> cancelar = cancelarApertura_.bandera;
        std::optional<QCoro::Task<QList<float>>> tareaNiveles;
        if (!foto)
            tareaNiveles.emplace(medirNiveles(u, cancelar));
        QCoro::Task<QList<Miniatura>> tareaMiniaturas = generarMiniaturas(u, d, cancelar);
        QCoro::Task<QList<Mirada>> tareaMiradas = mirarVideo(u, d, foto ? d * 0.5 : 0.5, motorVision(), cancelar);

        if (tareaNiveles) {
            const QList<float> medidos = co_await std::move(*tareaNiveles);
            if (!vigente())
                co_return;
            QList<float> niveles = niveles_;
            // Ten values a second on the source clock: a later source's curve starts at its place.
            const qsizetype k = std::lround(o * 10);
            if (k > niveles.size())
                niveles.append(QList<float>(k - niveles.size(), -100.0f));
            niveles.append(medidos);
            ponerNiveles(niveles);
        }

        const QList<Miniatura> nuevas = co_await std::move(tareaMiniaturas);
        if (!vigente())
            co_return;
        ponerMiniaturas(anadirEnSuSitio(miniaturas_, nuevas, o));

        const QList<Mirada> vistas = co_await std::move(tareaMiradas);
        if (!vigente())
            co_return;
        ponerMiradas(anadirEnSuSitio(miradas_, vistas, o));
    }
    ponerEstado(Estado::listo());
}
