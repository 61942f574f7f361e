/*
 * Follows one project's run by reading its progress file and its log again and again, and
 * publishes what it finds as properties with change signals. vigilar starts a round in which
 * sondear waits for refrescar and then sets the timer for the next read. The files are read on a
 * pool thread, while parsing and state stay on the object's own. leerAhora reads the same files at
 * once, blocking its caller. Both go through publicar, which parses, and asignar, which stores.
 */
#include "training/runs/Entreno.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cerrno>
#include <utility>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPeriodoMs = 1000;
constexpr int kLineasLog = 200;
constexpr qint64 kColaBytes = 64000;

// Opens a regular file only: consola.json may name a FIFO or a device, whose read would wait
// for a writer or never end. Non-blocking, so even opening a FIFO returns at once.
bool abrirRegular(const QString& ruta, QFile& f)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    struct stat st {};
    if (ruta.isEmpty() || ::stat(nombre.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The descriptor belongs to this function until QFile takes it with AutoCloseHandle, so the
    // failure path below closes it by hand. O_CLOEXEC keeps it out of started programs.
    const int fd = ::open(nombre.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The path may have been replaced between the two looks.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// A file that can't be opened and an empty one both give no bytes, which publicar takes as no
// progress.
QByteArray leerTodo(const QString& ruta)
{
    QFile f;
    if (!abrirRegular(ruta, f))
        return {};
    return f.readAll();
}

struct Lectura {
    QByteArray datos;
    QStringList lineas;
};

Lectura leerArchivos(const QString& rutaProgreso, const QString& rutaLog)
{
    return {leerTodo(rutaProgreso), Entreno::leerColaLog(rutaLog, kLineasLog)};
}

} // namespace

Entreno::Entreno(Proyecto proyecto, QObject* padre) : QObject(padre), proyecto_(std::move(proyecto)) {}

// A record that claims an unfinished phase while its process is gone. Without a record, or with
// one that ended in listo or error, this is false.
bool Entreno::detenido() const
{
    return progreso_ && progreso_->fase != Fase::listo && progreso_->fase != Fase::error && !vivo_;
}

// Swaps the project and keeps the run's state; cambiarProyecto is the one that clears it.
void Entreno::ponerProyecto(const Proyecto& p)
{
    if (p == proyecto_)
        return;
    proyecto_ = p;
    emit proyectoCambio();
}

void Entreno::cambiarProyecto(const Proyecto& p)
{
    if (p == proyecto_)
        return;
    // No listener sees the new project with the old run.
    proyecto_ = p;
    // Cleared before asignar sends its signals, so their listeners don't find the old run's last
    // step. Whether there was one is remembered for the signal at the end.
    const bool otroPaso = std::exchange(ultimoPaso_, std::nullopt).has_value();
    asignar(std::nullopt, std::nullopt, {}, false);
    emit proyectoCambio();
    if (otroPaso)
        emit ultimoPasoCambio();
}

void Entreno::ponerProgreso(const std::optional<Progreso>& p)
{
    if (p == progreso_)
        return;
    progreso_ = p;
    emit progresoCambio();
}

void Entreno::ponerVivo(bool v)
{
    if (v == vivo_)
        return;
    vivo_ = v;
    emit vivoCambio();
}

void Entreno::ponerUltimoPaso(const std::optional<QDateTime>& t)
{
    if (t == ultimoPaso_)
        return;
    ultimoPaso_ = t;
    emit ultimoPasoCambio();
}

void Entreno::ponerLog(const QStringList& l)
{
    if (l == log_)
        return;
    log_ = l;
    emit logCambio();
}

void Entreno::ponerResultados(const std::optional<ResultadosLenguaje>& r)
{
    if (r == resultados_)
        return;
    resultados_ = r;
    emit resultadosCambio();
}

bool Entreno::procesoVivo(std::optional<qint32> pid)
{
    // To kill, 0 means the caller's own process group and a negative number a group or everyone,
    // so such a pid would pass for a living process.
    if (!pid || *pid <= 0)
        return false;
    // Signal 0 delivers nothing; EPERM means the process exists under another user.
    return ::kill(pid_t(*pid), 0) == 0 || errno == EPERM;
}

void Entreno::vigilar()
{
    // A new number retires the earlier round: if round 1 has a timer pending when round 2 starts,
    // it fires, sees 2 and stops.
    sondear(++ronda_);
}

void Entreno::sondear(quint64 ronda)
{
    if (ronda != ronda_)
        return;
    // The timer starts once the read has ended, so reads of one round never overlap, however slow
    // the disk; the second is counted from the end of each.
    QCoro::connect(refrescar(), this, [this, ronda] {
        if (ronda == ronda_)
            QTimer::singleShot(kPeriodoMs, this, [this, ronda] { sondear(ronda); });
    });
}

QCoro::Task<> Entreno::refrescar()
{
    // A copy, since the project may change while the read is under way; the object itself may be
    // destroyed, hence the QPointer checked before any member is touched.
    const Proyecto leido = proyecto_;
    const QString rutaProgreso = leido.resolverRuta(leido.progreso).toLocalFile();
    const QString rutaLog = leido.resolverRuta(leido.log).toLocalFile();
    QPointer<Entreno> yo(this);
    const Lectura l = co_await QtConcurrent::run(leerArchivos, rutaProgreso, rutaLog);
    // The files of a project the user has left say nothing about the one now watched.
    if (!yo || yo->proyecto_ != leido)
        co_return;
    publicar(l.datos, l.lineas, false);
}

void Entreno::leerAhora()
{
    const Lectura l = leerArchivos(proyecto_.resolverRuta(proyecto_.progreso).toLocalFile(),
                                   proyecto_.resolverRuta(proyecto_.log).toLocalFile());
    publicar(l.datos, l.lineas, true);
}

void Entreno::publicar(const QByteArray& datos, const QStringList& lineas, bool resultadosSiempre)
{
    const std::optional<Progreso> nuevo = datos.isEmpty() ? std::nullopt : Progreso::initDesdeDatos(datos);
    std::optional<ResultadosLenguaje> resultados;
    // While polling, results are parsed only once the phase is listo; leerAhora asks for them in
    // any phase. Other project types never get them.
    if (proyecto_.tipo == Proyecto::Tipo::lenguaje && !datos.isEmpty()
        && (resultadosSiempre || (nuevo && nuevo->fase == Fase::listo)))
        resultados = ResultadosLenguaje::initDesdeDatos(datos);
    asignar(nuevo, resultados, lineas, procesoVivo(nuevo ? nuevo->pid : std::nullopt));
}

void Entreno::asignar(const std::optional<Progreso>& progreso, const std::optional<ResultadosLenguaje>& resultados,
                      const QStringList& lineas, bool vivo)
{
    // Everything is assigned before anyone is told, so no listener sees a new record with the
    // old liveness.
    const bool otroProgreso = progreso != progreso_;
    // The comparisons need the old values, so they come before the assignments.
    const bool otrosResultados = resultados != resultados_;
    const bool otroLog = lineas != log_;
    const bool otraVida = vivo != vivo_;
    progreso_ = progreso;
    resultados_ = resultados;
    log_ = lineas;
    vivo_ = vivo;
    if (otroProgreso)
        emit progresoCambio();
    if (otrosResultados)
        emit resultadosCambio();
    if (otroLog)
        emit logCambio();
    if (otraVida)
        emit vivoCambio();
}

QStringList Entreno::leerColaLog(const QString& ruta, int n)
{
    QFile f;
    if (!abrirRegular(ruta, f))
        return {};
    const qint64 fin = f.size();
    // A file of 100000 bytes is read from 36000 on; one of up to 64000 is read whole.
    const qint64 inicio = fin >= kColaBytes ? fin - kColaBytes : 0;
    f.seek(inicio);
    QByteArray bytes = f.readAll();
    // A tail cut inside a character starts with up to three continuation bytes; without them
    // the rest decodes, instead of the whole log going blank.
    if (inicio > 0) {
        qsizetype sobran = 0;
        // Continuation bytes have the form 10xxxxxx. A three-byte character cut after its first
        // byte leaves two of them, and both are dropped.
        while (sobran < 3 && sobran < bytes.size() && (quint8(bytes[sobran]) & 0xC0) == 0x80)
            ++sobran;
        bytes.remove(0, sobran);
    }
    if (bytes.isEmpty())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    // Invalid UTF-8 gives an empty list, not text with replacement characters.
    if (utf8.hasError())
        return {};
    QStringList piezas = texto.split(u'\n');
    for (QString& pieza : piezas) {
        if (!pieza.contains(u'\r'))
            continue;
        // A progress bar rewrites its line with carriage returns, and only its last state is kept:
        // "10%\r50%\r90%" becomes "90%". Skipping empty parts keeps the text of a line that ends
        // in one.
        const QStringList segmentos = pieza.split(u'\r', Qt::SkipEmptyParts);
        pieza = segmentos.isEmpty() ? QString() : segmentos.last();
    }
    // Cut to n before the blank lines go, so the result may hold fewer than n.
    if (piezas.size() > n)
        piezas = piezas.mid(piezas.size() - n);
    piezas.removeAll(QString());
    return piezas;
}
