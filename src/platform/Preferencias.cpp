#include "platform/Preferencias.h"

#include "platform/ArchivoRegular.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringEncoder>
#include <QTimer>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 maximoAjustes = qint64(16) * 1024 * 1024;
// The window never waits for another console's turn: a change it cannot write at once is kept
// and tried again this often; the user hears of it once the turn has been refused this many
// times in a row (another console stopped or hung, not one writing at the same moment). At quit
// the wait is bounded.
constexpr std::chrono::milliseconds reintentoTurno{250};
constexpr int turnosAntesDeDecir = 8;
constexpr std::chrono::milliseconds esperaAlSalir{1000};

// The bytes just read, in memory under a name that QSettings has never seen with this time: a
// name reused with the same length and time (two writes in one instant) would give back the
// values it parsed the first time. The bytes parsed are also exactly those compared.
// A copy the process may not write (a file-size limit, as on a full disk) leaves the file itself
// under that name, once QSettings has seen the name empty: an empty file is one it keeps nothing of.
class CopiaParaLeer {
public:
    CopiaParaLeer(const std::optional<QByteArray>& bytes, const QString& archivo)
    {
        if (!bytes)
            return;
        fd_ = memfd_create("ajustes", MFD_CLOEXEC);
        if (fd_ < 0)
            return;
        static std::atomic<qint64> veces {0};
        const qint64 vez = ++veces;
        const timespec tiempo[2] = {{static_cast<time_t>(vez), 0}, {static_cast<time_t>(vez), 0}};
        if (escribirTodo(*bytes) && futimens(fd_, tiempo) == 0)
            return;
        if (ftruncate(fd_, 0) == 0) {
            QSettings {nombre(), QSettings::IniFormat}.allKeys();
            const int real = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_CLOEXEC);
            if (real >= 0 && dup3(real, fd_, O_CLOEXEC) == fd_) {
                ::close(real);
                return;
            }
            if (real >= 0)
                ::close(real);
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~CopiaParaLeer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CopiaParaLeer(const CopiaParaLeer&) = delete;
    CopiaParaLeer& operator=(const CopiaParaLeer&) = delete;

    bool valida() const { return fd_ >= 0; }
    QString nombre() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

private:
    bool escribirTodo(const QByteArray& bytes)
    {
        qsizetype hecho = 0;
        while (hecho < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + hecho, size_t(bytes.size() - hecho));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            hecho += n;
        }
        return true;
    }

    int fd_ = -1;
};

// The INI text below is what QSettings itself writes for a fresh file, so that QSettings, and
// the console of earlier versions, read these files as their own.

bool letraOCifra(uint c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool cifraHex(uint c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char hexMayuscula(uint c) { return "0123456789ABCDEF"[c & 0xF]; }

void escaparClave(const QString& clave, QByteArray& salida)
{
    for (const QChar q : clave) {
        uint c = q.unicode();
        if (c == '/') {
            salida += '\\';
        } else if (letraOCifra(c) || c == '_' || c == '-' || c == '.') {
            salida += char(c);
        } else if (c <= 0xFF) {
            salida += '%';
            salida += hexMayuscula(c >> 4);
            salida += hexMayuscula(c);
        } else {
            salida += "%U";
            for (int k = 3; k >= 0; --k)
                salida += hexMayuscula(c >> (4 * k));
        }
    }
}

QString comoTexto(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QLatin1StringView(v.toByteArray()) + u')';
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize t = v.toSize();
        return QString::asprintf("@Size(%d %d)", t.width(), t.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString s = v.toString();
        if (s.contains(QChar::Null))
            return QStringLiteral("@String(") + s + u')';
        if (s.startsWith(u'@'))
            s.prepend(u'@');
        return s;
    }
    default: {
        const bool fecha = v.userType() == QMetaType::QDateTime;
        QByteArray datos;
        {
            QDataStream flujo(&datos, QIODevice::WriteOnly);
            flujo.setVersion(fecha ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            flujo << v;
        }
        return (fecha ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) + QLatin1StringView(datos) + u')';
    }
    }
}

void escaparTexto(const QString& texto, QByteArray& salida)
{
    bool comillas = false;
    bool escaparCifra = false;
    // Encoded binary stays in Latin-1 escapes; any other text is written as UTF-8.
    const bool utf8 = !(texto.startsWith(QLatin1StringView("@ByteArray(")) || texto.startsWith(QLatin1StringView("@Variant("))
                        || texto.startsWith(QLatin1StringView("@DateTime(")));
    const qsizetype inicio = salida.size();
    // One encoder for the whole text: the two halves of a character outside the BMP (an emoji, a
    // flag) come in two units and make one UTF-8 sequence.
    QStringEncoder aUtf8(QStringEncoder::Utf8);
    for (const QChar q : texto) {
        const uint c = q.unicode();
        if (c == ';' || c == ',' || c == '=')
            comillas = true;
        if (escaparCifra && cifraHex(c)) {
            salida += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escaparCifra = false;
        switch (c) {
        case '\0': salida += "\\0"; escaparCifra = true; break;
        case '\a': salida += "\\a"; break;
        case '\b': salida += "\\b"; break;
        case '\f': salida += "\\f"; break;
        case '\n': salida += "\\n"; break;
        case '\r': salida += "\\r"; break;
        case '\t': salida += "\\t"; break;
        case '\v': salida += "\\v"; break;
        case '"':
        case '\\':
            salida += '\\';
            salida += char(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && !utf8)) {
                salida += "\\x" + QByteArray::number(c, 16);
                escaparCifra = true;
            } else if (utf8) {
                salida += QByteArray(aUtf8.encode(QStringView(&q, 1)));
            } else {
                salida += char(c);
            }
        }
    }
    if (comillas || (inicio < salida.size() && (salida.at(inicio) == ' ' || salida.back() == ' '))) {
        salida.insert(inicio, '"');
        salida += '"';
    }
}

} // namespace

QByteArray textoAjustes(const QVariantMap& valores)
{
    // Section (before the first slash) → key within it → value; both in name order.
    QMap<QString, QMap<QString, QVariant>> secciones;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        const qsizetype barra = it.key().indexOf(u'/');
        if (barra < 0)
            secciones[QString()].insert(it.key(), it.value());
        else
            secciones[it.key().left(barra)].insert(it.key().mid(barra + 1), it.value());
    }
    QByteArray salida;
    bool primera = true;
    for (auto s = secciones.cbegin(); s != secciones.cend(); ++s) {
        QByteArray nombre;
        escaparClave(s.key(), nombre);
        if (nombre.isEmpty())
            nombre = "[General]";
        else if (nombre.compare("general", Qt::CaseInsensitive) == 0)
            nombre = "[%General]";
        else
            nombre = '[' + nombre + ']';
        if (!primera)
            salida += '\n';
        primera = false;
        salida += nombre + '\n';
        for (auto k = s.value().cbegin(); k != s.value().cend(); ++k) {
            escaparClave(k.key(), salida);
            salida += '=';
            const QVariant& v = k.value();
            if (v.metaType().id() == QMetaType::QStringList
                || (v.metaType().id() == QMetaType::QVariantList && v.toList().size() != 1)) {
                const QVariantList lista = v.toList();
                if (lista.isEmpty())
                    salida += "@Invalid()";
                for (qsizetype i = 0; i < lista.size(); ++i) {
                    if (i != 0)
                        salida += ", ";
                    escaparTexto(comoTexto(lista.at(i)), salida);
                }
            } else {
                escaparTexto(comoTexto(v), salida);
            }
            salida += '\n';
        }
    }
    return salida;
}

Preferencias::Preferencias(QString archivo) : archivo_(std::move(archivo)), reintento_(new QTimer(this))
{
    reintento_->setInterval(reintentoTurno);
    reintento_->setSingleShot(true);
    connect(reintento_, &QTimer::timeout, this, [this] {
        if (!pendientes_.isEmpty())
            guardar();
    });
    // What still waits for its turn at quit is written if the turn comes within a moment.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (!reintento_->isActive())
                return;
            reintento_->stop();
            esperaAlSalir_ = true;
            guardar();
            esperaAlSalir_ = false;
        });
    leer();
}

Preferencias& Preferencias::compartidas()
{
    static auto* unica = new Preferencias(
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavro"), QStringLiteral("Tavro Console"))
            .fileName());
    return *unica;
}

Preferencias& Preferencias::suite(const QString& nombre)
{
    static QHash<QString, Preferencias*> suites;
    auto*& p = suites[nombre];
    if (!p)
        p = new Preferencias(QSettings(QSettings::NativeFormat, QSettings::UserScope, nombre, nombre).fileName());
    return *p;
}

// Reads the file as it is now into `valores_`, the changes not yet written laid over it.
void Preferencias::leer()
{
    const bool existe = QFileInfo::exists(archivo_);
    const auto bytes = existe ? leerArchivoRegular(archivo_, maximoAjustes) : std::optional(QByteArray());
    // The same bytes keep the values and the verdict they had.
    if (leido_ && bytes && !ilegible_ && *bytes == enDisco_)
        return;
    leido_ = true;
    danado_ = false;
    ilegible_ = false;
    if (!existe) {
        enDisco_.clear();
        valores_.clear();
    } else {
        // Parsed under a name of its own: QSettings keeps a file it parsed under its name and
        // parses it again only when its size or time changed, and then no longer reports it
        // damaged (the first QSettings made for the file, the one that names it, parsed it).
        CopiaParaLeer copia(bytes, archivo_);
        QFile abierto(archivo_);
        const bool propio = copia.valida() || abierto.open(QIODevice::ReadOnly);
        QSettings lector(copia.valida() ? copia.nombre()
                             : propio   ? QStringLiteral("/proc/self/fd/%1").arg(abierto.handle())
                                        : archivo_,
                         QSettings::IniFormat);
        const QStringList claves = lector.allKeys();
        ilegible_ = !bytes || lector.status() == QSettings::AccessError;
        danado_ = lector.status() == QSettings::FormatError;
        enDisco_ = bytes.value_or(QByteArray());
        valores_.clear();
        for (const QString& c : claves)
            valores_.insert(c, lector.value(c));
    }
    for (auto it = pendientes_.cbegin(); it != pendientes_.cend(); ++it) {
        if (it.value())
            valores_.insert(it.key(), *it.value());
        else
            valores_.remove(it.key());
    }
}

void Preferencias::alDia() { leer(); }

QVariant Preferencias::valor(const QString& clave, const QVariant& porDefecto) const { return valores_.value(clave, porDefecto); }

bool Preferencias::booleano(const QString& clave, bool porDefecto) const
{
    const QVariant v = valores_.value(clave);
    if (!v.isValid())
        return porDefecto;
    // The INI file gives back "true"/"false" strings.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        if (s == u"true" || s == u"1")
            return true;
        if (s == u"false" || s == u"0")
            return false;
        return porDefecto;
    }
    return v.toBool();
}

QString Preferencias::texto(const QString& clave, const QString& porDefecto) const
{
    const QVariant v = valores_.value(clave);
    return v.isValid() ? v.toString() : porDefecto;
}

QStringList Preferencias::lista(const QString& clave) const { return valores_.value(clave).toStringList(); }

bool Preferencias::contiene(const QString& clave) const { return valores_.contains(clave); }

bool Preferencias::esperaTurno() const { return reintento_->isActive(); }

void Preferencias::poner(const QString& clave, const QVariant& valor)
{
    // Against the file as it is now: another console may have changed or removed the key since.
    leer();
    if (valores_.contains(clave) && valores_.value(clave) == valor)
        return;
    valores_.insert(clave, valor);
    pendientes_.insert(clave, valor);
    guardar();
    emit cambio(clave);
}

void Preferencias::quitar(const QString& clave)
{
    leer();
    if (!valores_.contains(clave))
        return;
    valores_.remove(clave);
    pendientes_.insert(clave, std::nullopt);
    guardar();
    emit cambio(clave);
}

void Preferencias::borrarTodo()
{
    leer();
    const QStringList claves = valores_.keys();
    for (const QString& c : claves)
        pendientes_.insert(c, std::nullopt);
    valores_.clear();
    guardar();
    for (const QString& c : claves)
        emit cambio(c);
}

void Preferencias::guardar()
{
    bool apartado = false;
    const std::optional<QString> falla = escribir(apartado);
    // Said once the lock is let go: what hears it may change a setting.
    if (falla)
        decir(*falla);
    else if (apartado)
        emit archivoApartado(*apartado_);
}

// Writes the values under the file's lock: why it could not, or nothing. `seAparto` tells that a
// damaged file was set aside (`apartado_` says where).
std::optional<QString> Preferencias::escribir(bool& seAparto)
{
    const QFileInfo info(archivo_);
    const QString carpeta = info.absolutePath();
    // Consoles writing at the same moment take turns on the lock QSettings takes for this file (so
    // earlier versions take turns too): each reads the file under it, and none writes over keys
    // another wrote meanwhile. The lock of a console gone is taken over. One held by a console
    // that is stopped or hung is waited for only briefly, on the window's thread: the changes
    // stay here and are written when it is let go.
    std::optional<QLockFile> turno;
    if (QDir().mkpath(carpeta) && QFileInfo(carpeta).isWritable()) {
        turno.emplace(archivo_ + QStringLiteral(".lock"));
        if (!turno->tryLock(esperaAlSalir_ ? esperaAlSalir : std::chrono::milliseconds(0)) &&
            turno->error() == QLockFile::LockFailedError) {
            if (!esperaAlSalir_)
                reintento_->start();
            if (++turnosPerdidos_ < turnosAntesDeDecir)
                return std::nullopt;
            return QStringLiteral("No pude guardar tus ajustes todavía: otra consola de este equipo tiene el archivo "
                                  "ocupado. Los guardo en cuanto lo suelte.");
        }
    }
    reintento_->stop();
    turnosPerdidos_ = 0;
    // Another console may have written the file since: its keys stay, the changes made here win.
    const QByteArray ahora = info.exists() ? leerArchivoRegular(archivo_, maximoAjustes).value_or(QByteArray()) : QByteArray();
    if (ahora != enDisco_ || danado_ || ilegible_)
        leer();
    if (ilegible_ && info.exists())
        return QStringLiteral("No se pudieron leer tus ajustes en %1, y no los escribo encima: los cambios se perderán al "
                              "cerrar la consola.")
            .arg(carpetaDicha());
    if (ilegible_ || !QDir().mkpath(carpeta) || !QFileInfo(carpeta).isWritable())
        return QStringLiteral("No se pueden escribir tus ajustes en %1: se perderán al cerrar la consola.").arg(carpetaDicha());
    const QString lleno = QStringLiteral("No se pudieron guardar tus ajustes en %1: el disco no aceptó el archivo; quizá está "
                                         "lleno. Valen hasta que cierres la consola; lo intento de nuevo con el próximo cambio.")
                              .arg(carpetaDicha());
    // A damaged file (cut mid-line, as a full disk leaves it) stays whole beside the new one: what
    // could be read of it is written again with the changes, as QSettings did.
    std::optional<QString> apartado;
    if (danado_) {
        apartado = nombreApartado();
        if (!escribirArchivoEntero(*apartado, enDisco_))
            return lleno;
    }
    const QByteArray texto = textoAjustes(valores_);
    if (!escribirArchivoEntero(archivo_, texto)) {
        // The damaged file is still whole under its own name; the next try sets it aside again.
        if (apartado)
            QFile::remove(*apartado);
        return lleno;
    }
    enDisco_ = texto;
    danado_ = false;
    pendientes_.clear();
    fallo_.reset();
    if (apartado) {
        QString dicho = *apartado;
        if (const QString casa = QDir::homePath(); dicho.startsWith(casa + u'/'))
            dicho = u'~' + dicho.mid(casa.size());
        apartado_ = QStringLiteral("Tus ajustes estaban dañados: guardé lo que se pudo leer de ellos y dejé el archivo "
                                   "anterior, entero, en %1.")
                        .arg(dicho);
        seAparto = true;
    }
    return std::nullopt;
}

// Beside the file, under a name that says what it is and that no earlier copy holds.
QString Preferencias::nombreApartado() const
{
    const QString base = archivo_ + QStringLiteral(".dañado");
    QString nombre = base;
    for (int n = 2; QFileInfo::exists(nombre); ++n)
        nombre = base + QStringLiteral("-%1").arg(n);
    return nombre;
}

QString Preferencias::carpetaDicha() const
{
    QString carpeta = QFileInfo(archivo_).absolutePath();
    if (const QString casa = QDir::homePath(); carpeta.startsWith(casa + u'/'))
        carpeta = u'~' + carpeta.mid(casa.size());
    return carpeta;
}

void Preferencias::decir(const QString& texto)
{
    // Each reason once until a write gets through: a full disk after a long wait is news too.
    if (fallo_ == texto)
        return;
    fallo_ = texto;
    emit noSeGuardaron(texto);
}
