/*
 * Keeps one set of rules in memory in step with a JSON file. At start the file is read, completed
 * with the built-in table, written back and watched. After that, changes come from two sides: the
 * editing methods change a copy, hand it to ponerDatos and then call guardar, while a hand edit
 * reaches alCambiarArchivo through the watcher and ends in ponerDatos without a save. ponerDatos
 * drops rules equal to the current ones, which is also where the echo of the object's own save
 * ends. A failed write does not undo a change; it is only reported through ponerFallaEscritura.
 */
#include "video/requests/ReglasVideo.h"

#include "platform/ArchivoRegular.h"
#include "service/RelojServicio.h"
#include "video/model/ErrorJson.h"
#include "video/model/Json.h"
#include "video/requests/CarpetaVideo.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace {

using namespace std::chrono_literals;

// A hand edit saved by replacing the file leaves the watch on the old file; the new one is
// watched once the writer is surely done.
constexpr auto esperaReArme = 200ms;

// Device and inode of the file at `ruta`, zeros when there is none.
std::pair<quint64, quint64> identidadDe(const QString& ruta)
{
    struct stat info {};
    // The bytes from encodeName live until the end of the condition, so the pointer from constData
    // stays valid for the whole call.
    if (::stat(QFile::encodeName(ruta).constData(), &info) != 0)
        return {};
    // An inode number is unique only within its device, so telling two files apart takes both.
    return {quint64(info.st_dev), quint64(info.st_ino)};
}

// The rules in reglas.json, or none when it is missing or cannot be read or decoded.
std::optional<ReglasVideo::Datos> leerArchivo(const QString& ruta)
{
    // A missing file and a broken one give the same empty result; the constructor tells them apart
    // with isFile.
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Decoding is all or nothing: a file that lacks only seguroParte throws, and none of its words
    // are taken.
    try {
        return ReglasVideo::Datos::decodificar(archivo.readAll());
    } catch (const ErrorJson&) {
        return std::nullopt;
    }
}

} // namespace

QJsonObject ReglasVideo::Operacion::toJson() const
{
    return {{QStringLiteral("nombre"), nombre},
            {QStringLiteral("paraTavro"), paraTavro},
            {QStringLiteral("palabras"), QJsonArray::fromStringList(palabras)}};
}

ReglasVideo::Operacion ReglasVideo::Operacion::fromJson(const QJsonValue& valor, const QString& donde)
{
    const QJsonObject o = Json::objeto(valor, donde);
    Operacion operacion;
    operacion.nombre = Json::texto(o, QStringLiteral("nombre"));
    operacion.paraTavro = Json::texto(o, QStringLiteral("paraTavro"));
    // One entry that is not a string throws, so a list is never taken in part.
    for (const QJsonValue& palabra : Json::arreglo(o, QStringLiteral("palabras")))
        operacion.palabras.append(Json::texto(palabra, QStringLiteral("palabras")));
    return operacion;
}

const ReglasVideo::Datos& ReglasVideo::Datos::fabrica()
{
    static const Datos datos = [] {
        // The list in `palabras` does not own its array, which lasts only as long as `tabla`; all
        // strings are copied into QString before the lambda returns.
        struct Entrada {
            const char16_t* clave;
            const char16_t* nombre;
            const char16_t* paraTavro;
            std::initializer_list<const char16_t*> palabras;
        };
        // Row order has no effect, since the map sorts by key, but word order is kept. Write new
        // words in lowercase: agregarPalabra lowercases before it compares. Nothing here folds
        // accents, so "quítale" and "quitale" are separate entries. A key that is renamed here
        // does not rename the one in a user's file: completarConFabrica adds the new key and the
        // old one stays beside it.
        const Entrada tabla[] = {
            {u"quitar", u"Quitar",
             u"quitar, borrar, cortar o eliminar",
             {u"quita", u"quítale", u"quitale", u"borra", u"elimina", u"saca"}},
            {u"dejar", u"Dejar solo eso",
             u"dejar solo, quedarse solo con, recortar a",
             {u"déjame solo", u"deja solo", u"dejar solo", u"quédate solo", u"quedate solo", u"quedarme solo",
              u"solo deja"}},
            {u"silenciar", u"Silenciar",
             u"silenciar, quitar el sonido, mutear",
             {u"silencia", u"silenciar", u"sin sonido", u"el sonido", u"mutea", u"mute"}},
            {u"acelerar", u"Acelerar",
             u"acelerar, más rápido",
             {u"aceler", u"más rápid", u"mas rapid"}},
            {u"dividir", u"Dividir",
             u"dividir, partir en dos, separar en partes",
             {u"divid", u"divíd", u"parte en dos", u"pártelo", u"partelo", u"partir en dos", u"en dos partes",
              u"sepára", u"separa"}},
            {u"silencios", u"Quitar las pausas",
             u"quitar las pausas o silencios",
             {u"pausas", u"silencios", u"en silencio", u"silencio", u"sin hablar", u"no se habla", u"no hablo",
              u"nadie habla", u"sin voz"}},
            {u"deshacer", u"Deshacer",
             u"deshacer, volver atrás",
             {u"deshaz", u"deshacer", u"deshace", u"vuelve atrás", u"vuelve atras", u"volver atrás",
              u"volver atras"}},
            {u"ajustar", u"Ajustar el último corte",
             u"un poco más o un poco menos",
             {u"un poco más", u"un poco menos", u"un poquito", u"un poco mas"}},
            {u"texto", u"Texto",
             u"poner un texto, un título o un letrero",
             {u"texto", u"título", u"titulo", u"que diga", u"escribe", u"subtítulo", u"subtitulo", u"subtitula",
              u"subtitúla", u"transcrib", u"letrero", u"rótulo"}},
            {u"estampa", u"Estampa",
             u"poner una estampa, un sticker o un emoji",
             {u"estampa", u"sticker", u"emoji", u"pegatina"}},
            {u"transicion", u"Transición",
             u"poner una transición entre las partes",
             {u"transici", u"fundido", u"disolv"}},
            {u"clip", u"Clip",
             u"añadir otro vídeo o clip al proyecto",
             {u"clip", u"otro vídeo", u"otro video", u"junta los", u"une los", u"pega el"}},
            {u"musica", u"Música",
             u"poner, subir, bajar o quitar la música de fondo",
             {u"música", u"musica", u"canción", u"cancion", u"de fondo", u"soundtrack", u"melodía", u"melodia"}},
            {u"imagen", u"Imagen",
             u"poner una imagen, una foto o un logo encima",
             {u"imagen", u"imágen", u"imágenes", u"foto", u"logo", u"logotipo", u"captura"}},
            {u"formato", u"Formato",
             u"cambiar la forma del vídeo: vertical, horizontal o cuadrado",
             {u"vertical", u"horizontal", u"cuadrado", u"9:16", u"16:9", u"1:1", u"4:5", u"formato",
              u"relación de aspecto", u"proporción", u"ratio", u"barras negras", u"con barras", u"sin barras",
              u"llena el cuadro", u"llena la pantalla", u"fps", u"cuadros por segundo", u"como estaba",
              u"sin recorte", u"quita el recorte", u"forma original", u"tamaño original", u"cuadrada",
              u"desde arriba", u"desde abajo"}},
            {u"dibujar", u"Dibujar",
             u"dibujar a mano sobre la imagen: una forma o unas palabras",
             {u"dibuja", u"dibújale", u"dibujale", u"dibujar", u"dibújame", u"dibujame", u"escribe a mano",
              u"a mano"}},
            {u"efecto", u"Filtro o color",
             u"poner un filtro o cambiar el color: brillo, contraste, saturación",
             {u"filtro", u"blanco y negro", u"sepia", u"vintage", u"retro", u"noir", u"cinematográfico",
              u"cinematografico", u"más brillo", u"mas brillo", u"menos brillo", u"más oscuro", u"mas oscuro",
              u"más claro", u"mas claro", u"contraste", u"saturación", u"saturacion", u"satura", u"desatura",
              u"más cálido", u"mas calido", u"más frío", u"mas frio", u"viñeta", u"vineta", u"colores vivos",
              u"polaroid", u"exposición", u"exposicion", u"sombras", u"nitidez", u"enfoca", u"claridad", u"grano",
              u"resplandor", u"drama", u"hdr", u"glamour", u"desvanec", u"gíralo", u"giralo", u"gira la",
              u"rota la", u"rótalo", u"rotalo", u"voltéalo", u"voltealo", u"voltea", u"en espejo", u"endereza",
              u"acércalo", u"acercalo", u"vibración", u"vibracion", u"reduce el ruido", u"quita el ruido"}},
            {u"fondo", u"Quitar fondo",
             u"quitar el fondo (pantalla verde) y poner otra cosa detrás de la persona",
             {u"pantalla verde", u"fondo verde", u"pantalla azul", u"chroma", u"croma", u"quita el fondo",
              u"quítale el fondo", u"quitale el fondo", u"borra el fondo", u"elimina el fondo", u"sin fondo",
              u"detrás de mí", u"detras de mi", u"detrás de la persona", u"detras de la persona", u"pon detrás",
              u"pon detras", u"desenfoca el fondo", u"fondo desenfocado", u"fondo borroso", u"fondo original",
              u"cambia el fondo", u"cambiar el fondo"}},
        };
        // The version and both thresholds keep the defaults given in the struct.
        Datos d;
        for (const Entrada& e : tabla) {
            // Filled by position, so it depends on the field order of Operacion; swapping its two
            // QString fields would still compile and mix up name and description.
            Operacion operacion{QString::fromUtf16(e.nombre), QString::fromUtf16(e.paraTavro), {}};
            for (const char16_t* palabra : e.palabras)
                operacion.palabras.append(QString::fromUtf16(palabra));
            // A key repeated in the table would silently replace the earlier row.
            d.operaciones.insert(QString::fromUtf16(e.clave), operacion);
        }
        return d;
    }();
    return datos;
}

// Writes the four keys that fromJson requires. A key required there and not written here would
// make the next start reject the file this one saved.
QJsonObject ReglasVideo::Datos::toJson() const
{
    QJsonObject ops;
    for (auto it = operaciones.cbegin(); it != operaciones.cend(); ++it)
        ops.insert(it.key(), it.value().toJson());
    return {{QStringLiteral("version"), version},
            {QStringLiteral("seguroOperacion"), seguroOperacion},
            {QStringLiteral("seguroParte"), seguroParte},
            {QStringLiteral("operaciones"), ops}};
}

// Fills a local value, so an exception part way leaves no half-read rules behind. Requiring one
// more key here makes files saved without it unreadable, and the constructor would then move them
// aside.
ReglasVideo::Datos ReglasVideo::Datos::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("reglas"));
    Datos datos;
    datos.version = Json::entero(o, QStringLiteral("version"));
    datos.seguroOperacion = Json::numero(o, QStringLiteral("seguroOperacion"));
    datos.seguroParte = Json::numero(o, QStringLiteral("seguroParte"));
    const QJsonObject ops = Json::objeto(o, QStringLiteral("operaciones"));
    for (auto it = ops.constBegin(); it != ops.constEnd(); ++it)
        datos.operaciones.insert(it.key(), Operacion::fromJson(it.value(), it.key()));
    return datos;
}

ReglasVideo::Datos ReglasVideo::Datos::decodificar(const QByteArray& bytes)
{
    return fromJson(Json::leer(bytes));
}

QByteArray ReglasVideo::Datos::codificar() const
{
    return Json::escribir(toJson(), true, false);
}

ReglasVideo::ReglasVideo(RelojServicio& reloj, QObject* parent) : QObject(parent), reloj_(&reloj)
{
    const std::optional<Datos> leidos = leerArchivo(rutaArchivo());
    // One typo must not cost the user's words: an unreadable file goes aside before the
    // factory rules take its place, and stays when it cannot be moved.
    bool escribir = true;
    // A path with no regular file, be it missing or a folder, skips this and goes on to guardar,
    // which creates the file or reports why it could not.
    if (!leidos && QFileInfo(rutaArchivo()).isFile())
        escribir = apartarIlegible();
    datos_ = completarConFabrica(leidos.value_or(Datos::fabrica()));
    // When the unreadable file could not be moved, saving would overwrite it. It would also clear
    // the failure that apartarIlegible has just set, as a successful guardar does.
    if (escribir)
        guardar();
    // Also needed when nothing was saved: the file left in place is watched, so repairing it by
    // hand brings its rules into force without a restart.
    vigilar();
}

// Defined here because the header only declares QFileSystemWatcher, and the unique_ptr needs the
// full type to delete it.
ReglasVideo::~ReglasVideo() = default;

ReglasVideo& ReglasVideo::compartida()
{
    static ReglasVideo* reglas = new ReglasVideo(RelojServicio::sistema());
    return *reglas;
}

QString ReglasVideo::rutaArchivo()
{
    return carpetaVideo() + QStringLiteral("/reglas.json");
}

QString ReglasVideo::rutaIlegible()
{
    return carpetaVideo() + QStringLiteral("/reglas-ilegible.json");
}

// After construction this is the one place that changes datos_. Equality covers the order of the
// words too, so a mere reordering counts as a change.
void ReglasVideo::ponerDatos(Datos datos)
{
    if (datos == datos_)
        return;
    // Stored before the signal, so that a slot calling datos() already sees the new rules.
    datos_ = std::move(datos);
    emit datosCambio();
}

// Returns a copy, which stays valid when a reload replaces datos_.
std::optional<ReglasVideo::Operacion> ReglasVideo::buscarOperacion(const QString& nombre) const
{
    const auto it = datos_.operaciones.constFind(nombre);
    if (it == datos_.operaciones.constEnd())
        return std::nullopt;
    return *it;
}

void ReglasVideo::guardar()
{
    QByteArray bytes;
    try {
        // Encoded before the file is touched: if a threshold is infinite, the previous reglas.json
        // stays as it was.
        bytes = datos_.codificar();
    } catch (const ErrorJson&) {
        ponerFallaEscritura(QStringLiteral("No pude guardar las reglas: un umbral no es un número finito."));
        return;
    }
    const QString ruta = rutaArchivo();
    std::optional<QString> motivo;
    QFileDevice::FileError clase = QFileDevice::NoError;
    // A successful save replaces the watched file, so it comes back through alCambiarArchivo. The
    // rules read there equal datos_, so no change is signalled and only the re-arm is left to do.
    if (!escribirArchivoEntero(ruta, bytes, nullptr, &clase)) {
        // Checked before the error class, so that a folder in the way is named as such whichever
        // step failed.
        if (QFileInfo(ruta).isDir())
            motivo = QStringLiteral("hay una carpeta con ese nombre");
        else if (clase == QFileDevice::OpenError)
            motivo = QStringLiteral("no se pudo crear el archivo en su carpeta");
        else if (clase == QFileDevice::RenameError)
            motivo = QStringLiteral("no se pudo poner el archivo nuevo en lugar del anterior");
        else
            motivo = QStringLiteral("la escritura no terminó (¿disco lleno?)");
    }
    if (motivo) {
        ponerFallaEscritura(QStringLiteral("No pude guardar las reglas en reglas.json: %1.").arg(*motivo));
        return;
    }
    // Clears whatever failure was kept, including one from apartarIlegible.
    ponerFallaEscritura(std::nullopt);
    // After the file was deleted nothing re-arms the watch but a save.
    if (!vigilando())
        vigilar();
}

void ReglasVideo::vigilar()
{
    // Dropping the old watcher first means there is at most one, and that an early return below
    // leaves vigia_ null and identidad_ at zeros.
    cancelarVigia();
    const QString ruta = rutaArchivo();
    if (!QFileInfo(ruta).isFile())
        return;
    auto vigia = std::make_unique<QFileSystemWatcher>();
    if (!vigia->addPath(ruta))
        return;
    // Remembers which file the watch is on; alCambiarArchivo compares this with what is at the
    // path later.
    identidad_ = identidadDe(ruta);
    connect(vigia.get(), &QFileSystemWatcher::fileChanged, this, &ReglasVideo::alCambiarArchivo);
    vigia_ = std::move(vigia);
}

bool ReglasVideo::vigilando() const
{
    // Having a watcher object is not enough: it remains after its file was dropped, with an empty
    // list.
    return vigia_ && !vigia_->files().isEmpty();
}

void ReglasVideo::cancelarVigia()
{
    identidad_ = {};
    if (!vigia_)
        return;
    // The watch may be cancelled from a slot its own signal reached: it goes once that returns.
    vigia_->disconnect(this);
    // Qt prints a warning when removePaths gets an empty list, which is the usual state after a
    // replacement.
    if (!vigia_->files().isEmpty())
        vigia_->removePaths(vigia_->files());
    // After release vigia_ is null at once, while the watcher itself lives on until the event loop
    // deletes it.
    vigia_.release()->deleteLater();
}

void ReglasVideo::alCambiarArchivo()
{
    // Whether the file was replaced is settled before ponerDatos runs, because a slot of
    // datosCambio may save and so change the watch and identidad_.
    const QString ruta = rutaArchivo();
    // The watcher drops a file that was deleted or moved; one replaced while another process
    // still holds the old one open shows up as another inode at the path.
    const bool reemplazado = !vigilando() || identidadDe(ruta) != identidad_;
    // A file that is gone or cannot be decoded, such as one half written, leaves the current rules
    // in force. A good one is taken as typed: it is neither completed with the factory words nor
    // written back.
    if (std::optional<Datos> leidos = leerArchivo(ruta))
        ponerDatos(std::move(*leidos));
    // A write into the same file keeps the watch alive, so there is nothing to re-arm.
    if (reemplazado)
        reloj_->programar(esperaReArme, this, [this] { vigilar(); });
}

void ReglasVideo::agregarPalabra(const QString& palabra, const QString& operacion)
{
    // " Clip " becomes "clip", the form in which the factory words are stored.
    const QString limpia = palabra.toLower().trimmed();
    if (limpia.isEmpty())
        return;
    // Working on a copy allows one comparison and one signal for the whole move. With the factory
    // rules, adding "clip" to "musica" takes it out of the "clip" operation, leaving five words
    // there, and appends it as the ninth word of "musica".
    Datos copia = datos_;
    for (auto it = copia.operaciones.begin(); it != copia.operaciones.end(); ++it)
        if (it.key() != operacion)
            it->palabras.removeAll(limpia);
    const auto destino = copia.operaciones.find(operacion);
    if (destino != copia.operaciones.end() && !destino->palabras.contains(limpia))
        destino->palabras.append(limpia);
    // The word was already there and nowhere else: no signal and no write.
    if (copia == datos_)
        return;
    // This order matters, since guardar writes datos_. If the write fails, the word still counts
    // until the process ends or the rules are replaced.
    ponerDatos(std::move(copia));
    guardar();
}

void ReglasVideo::quitarPalabra(const QString& palabra, const QString& operacion)
{
    Datos copia = datos_;
    const auto it = copia.operaciones.find(operacion);
    // removeAll also takes out repeats left by a hand edit; a count of zero means nothing changed,
    // so the file is left alone.
    if (it == copia.operaciones.end() || it->palabras.removeAll(palabra) == 0)
        return;
    ponerDatos(std::move(copia));
    guardar();
}

void ReglasVideo::restablecer()
{
    // Compares everything, version and word order included, so a file that differs only there is
    // still reset.
    if (datos_ == Datos::fabrica())
        return;
    ponerDatos(Datos::fabrica());
    guardar();
}

ReglasVideo::Datos ReglasVideo::completarConFabrica(Datos datos)
{
    const Datos& fabrica = Datos::fabrica();
    for (auto it = fabrica.operaciones.cbegin(); it != fabrica.operaciones.cend(); ++it) {
        const auto propia = datos.operaciones.find(it.key());
        // An operation the file lacks comes in whole, with name, description and words.
        if (propia == datos.operaciones.end()) {
            datos.operaciones.insert(it.key(), it.value());
            continue;
        }
        // The user's words stay in front: "quitar" with "tira", "quita" becomes "tira", "quita",
        // "quítale", "quitale", "borra", "elimina", "saca". The comparison is exact, so a
        // hand-typed "Quita" does not count as "quita".
        for (const QString& palabra : it->palabras)
            if (!propia->palabras.contains(palabra))
                propia->palabras.append(palabra);
    }
    return datos;
}

void ReglasVideo::ponerFallaEscritura(std::optional<QString> falla)
{
    // The same failure twice in a row, or success after success, signals nothing.
    if (falla == fallaEscritura_)
        return;
    fallaEscritura_ = std::move(falla);
    emit fallaEscrituraCambio();
}

bool ReglasVideo::apartarIlegible()
{
    // Replaces an older unreadable copy: the newer one holds the more recent words.
    std::error_code error;
    // The overload with error_code reports a failure through `error` instead of throwing, so the
    // constructor can go on with the factory rules.
    std::filesystem::rename(QFile::encodeName(rutaArchivo()).toStdString(),
                            QFile::encodeName(rutaIlegible()).toStdString(), error);
    if (!error)
        return true;
    // Runs during construction, before anyone can be connected to the signal; whoever shows
    // failures has to read fallaEscritura once as well.
    ponerFallaEscritura(QStringLiteral("No pude leer reglas.json ni apartarlo como reglas-ilegible.json: "
                                       "lo dejé como estaba y uso las reglas de fábrica."));
    return false;
}
