#include "training/records/ServidorLocal.h"

#include "platform/ArchivoRegular.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include <climits>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const char* const propiedadGrupo = "tavroGrupo";

// How long a server let go may take to end once the console quits, before it is killed.
constexpr qint64 graciaAlSalir = 2000;
// How long what a gone console left running may take to obey SIGTERM, and then SIGKILL.
constexpr auto graciaHuerfanos = 2s;
// How often the groups whose started process is gone are looked at, until they end.
constexpr auto pausaRegistros = 200ms;
// A record is a few hundred bytes: a larger file is not one.
constexpr qint64 maximoRegistro = 64 * 1024;

// What /proc/<pid>/stat says of a process: its state letter, its group and its start time (clock
// ticks since boot, which with the pid names one process for good).
struct Ficha {
    char estado = 0;
    qint64 grupo = 0;
    qint64 inicio = 0;
};

std::optional<Ficha> fichaDe(qint64 pid)
{
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray linea = estado.readAll();
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses. The start time
    // is the 22nd field, the 20th from the state on.
    const qsizetype cierre = linea.lastIndexOf(')');
    const QList<QByteArray> campos = linea.mid(cierre + 2).split(' ');
    if (cierre < 0 || campos.size() < 20 || campos.at(0).isEmpty())
        return std::nullopt;
    return Ficha{campos.at(0).at(0), campos.at(2).toLongLong(), campos.at(19).toLongLong()};
}

// Neither gone nor a zombie waiting to be reaped.
bool enMarcha(const std::optional<Ficha>& f)
{
    return f && f->estado != 'Z' && f->estado != 'X';
}

// Pids and start times only mean something within one boot.
const QString& arranqueActual()
{
    static const QString id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
    }();
    return id;
}

qint64 inicioPropio()
{
    static const qint64 inicio = [] {
        const std::optional<Ficha> f = fichaDe(::getpid());
        return f ? f->inicio : 0;
    }();
    return inicio;
}

// The records this console wrote of the servers it started, by group, until each group is seen ended.
struct Registro {
    QString ruta;
    QPointer<QProcess> proceso;
};

QHash<qint64, Registro>& registros()
{
    static QHash<qint64, Registro> lista;
    return lista;
}

// On disk from the start on: should the console die without ending the server's group, the next
// one knows what it left running, and where.
void registrar(QProcess* p)
{
    const qint64 grupo = p->processId();
    const QString trabajo = p->workingDirectory().isEmpty() ? QDir::currentPath() : p->workingDirectory();
    // As /proc shows the process's folder: links resolved.
    const QString carpeta = QFileInfo(trabajo).canonicalFilePath();
    const QJsonObject registro{
        {QStringLiteral("grupo"), grupo},
        {QStringLiteral("programa"), p->program()},
        {QStringLiteral("argumentos"), QJsonArray::fromStringList(p->arguments())},
        {QStringLiteral("carpeta"), carpeta.isEmpty() ? trabajo : carpeta},
        {QStringLiteral("arranque"), arranqueActual()},
        {QStringLiteral("consola"), qint64(::getpid())},
        {QStringLiteral("inicioConsola"), inicioPropio()},
    };
    const QDir dir(carpetaRegistros());
    dir.mkpath(QStringLiteral("."));
    // Named after the console and the group: consoles side by side never write over each other's.
    const QString ruta = dir.filePath(QStringLiteral("%1-%2-%3.json").arg(::getpid()).arg(inicioPropio()).arg(grupo));
    if (escribirArchivoEntero(ruta, QJsonDocument(registro).toJson(QJsonDocument::Compact)))
        registros().insert(grupo, Registro{ruta, p});
}

// Drops the records of the groups seen ended. True while a group whose started process is gone
// still runs: nothing else will tell when it ends.
bool olvidarTerminados()
{
    bool pendientes = false;
    for (auto it = registros().begin(); it != registros().end();) {
        if (!servidorVivo(it.key())) {
            QFile::remove(it->ruta);
            it = registros().erase(it);
            continue;
        }
        if (!it->proceso || it->proceso->state() == QProcess::NotRunning)
            pendientes = true;
        ++it;
    }
    return pendientes;
}

void vigilarRegistros()
{
    static QPointer<QTimer> reloj;
    if (!olvidarTerminados()) {
        if (reloj)
            reloj->stop();
        return;
    }
    if (!reloj) {
        if (!QCoreApplication::instance())
            return;
        reloj = new QTimer(QCoreApplication::instance());
        reloj->setInterval(pausaRegistros);
        QObject::connect(reloj, &QTimer::timeout, reloj, [] { vigilarRegistros(); });
    }
    if (!reloj->isActive())
        reloj->start();
}

// Servers let go that may still be running, with their process groups: the group outlives the
// process the console started when that one is a wrapper.
struct Soltado {
    QPointer<QProcess> proceso;
    qint64 grupo = 0;
};

QList<Soltado>& soltados()
{
    static QList<Soltado> lista;
    return lista;
}

// When the console quits: a short grace for every server let go, then SIGKILL for the groups still
// there. A server slow to obey SIGTERM (or deaf to it) would otherwise outlive the console.
void rematarSoltados()
{
    QElapsedTimer reloj;
    reloj.start();
    const QList<Soltado> lista = std::exchange(soltados(), {});
    // The started process is reaped first: until then it keeps its group alive.
    for (const Soltado& s : lista)
        if (s.proceso && s.proceso->state() != QProcess::NotRunning)
            s.proceso->waitForFinished(int(std::max<qint64>(1, graciaAlSalir - reloj.elapsed())));
    const auto alguno = [&lista] {
        return std::any_of(lista.begin(), lista.end(), [](const Soltado& s) { return servidorVivo(s.grupo); });
    };
    while (reloj.elapsed() < graciaAlSalir && alguno())
        QThread::msleep(10);
    for (const Soltado& s : lista) {
        if (servidorVivo(s.grupo))
            senalarServidor(s.grupo, SIGKILL);
        if (s.proceso && s.proceso->state() != QProcess::NotRunning)
            s.proceso->waitForFinished(1000);
    }
    // A group still there now is left in its record, for the next console to end.
    olvidarTerminados();
}

} // namespace

quint16 puertoLocal(const char* variable, quint16 fijo)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(variable, &ok);
    return ok && n > 0 && n < 65536 ? quint16(n) : fijo;
}

QUrl urlLocal(quint16 puerto, const QString& ruta)
{
    QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(puerto));
    if (!ruta.isEmpty())
        url.setPath(QLatin1Char('/') + ruta);
    return url;
}

TransferenciaPropia pedirLocal(const Peticion& peticion)
{
    // The client's owner becomes the transfer's child: the client, and so the reply, go with it.
    auto* dueno = new QObject;
    TransferenciaPropia transferencia(Red::actual().enviar(Red::actual().nuevoCliente(Red::Clase::local, dueno), peticion));
    dueno->setParent(transferencia.get());
    return transferencia;
}

void prepararServidor(QProcess* p)
{
    const pid_t padre = getpid();
    p->setChildProcessModifier([padre] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != padre)
            ::_exit(127);
    });
    // Kept past the process's own end, which the rest of its group may outlive.
    QObject::connect(p, &QProcess::started, p, [p] {
        p->setProperty(propiedadGrupo, p->processId());
        registrar(p);
    });
    QObject::connect(p, &QProcess::finished, p, [] { vigilarRegistros(); });
}

qint64 grupoDe(const QProcess* proceso)
{
    const QVariant grupo = proceso->property(propiedadGrupo);
    return grupo.isValid() ? grupo.toLongLong() : proceso->processId();
}

namespace {

// Whether group `grupo` is still the one a server of this console leads. While its leader's pid
// names a process, that must be this console's child leading the group (not yet reaped). Once
// reaped, the pid is not handed out again while any member of the group lives, so a process
// holding it then is another program's, leading a group of its own.
bool grupoNuestro(qint64 grupo)
{
    if (grupo <= 1)
        return false;
    QFile estado(QStringLiteral("/proc/%1/stat").arg(grupo));
    if (!estado.open(QIODevice::ReadOnly))
        return true;
    const QByteArray linea = estado.readAll();
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 3)
        return false;
    return campos.at(1).toLongLong() == ::getpid() && campos.at(2).toLongLong() == grupo;
}

} // namespace

void senalarServidor(qint64 grupo, int senal)
{
    if (grupoNuestro(grupo))
        ::kill(-pid_t(grupo), senal);
}

bool servidorVivo(qint64 grupo) { return grupoNuestro(grupo) && ::kill(-pid_t(grupo), 0) == 0; }

void soltarServidor(QProcess* p)
{
    // The group the server leads: its id is the started process's.
    const qint64 grupo = grupoDe(p);
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        p = nullptr;
        if (!servidorVivo(grupo)) {
            vigilarRegistros();
            return;
        }
    } else {
        // Let it shut down on its own terms. Detached from its controller, so releasing the controller
        // does not kill it outright.
        p->setParent(nullptr);
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    }
    senalarServidor(grupo, SIGTERM);
    soltados().removeIf([](const Soltado& s) { return !s.proceso && !servidorVivo(s.grupo); });
    soltados().append(Soltado{p, grupo});
    vigilarRegistros();
    if (!QCoreApplication::instance()) {
        rematarSoltados();
        return;
    }
    static const bool alSalir = [] {
        qAddPostRoutine(rematarSoltados);
        return true;
    }();
    Q_UNUSED(alSalir);
}

QString carpetaRegistros()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavro Console/servidores");
}

namespace {

// What a record says of a server a console started.
struct Huella {
    qint64 grupo = 0;
    QStringList argumentos;
    QString carpeta;
    QString arranque;
    qint64 consola = 0;
    qint64 inicioConsola = 0;
};

std::optional<Huella> leerHuella(const QString& ruta)
{
    const std::optional<QByteArray> bytes = leerArchivoRegular(ruta, maximoRegistro);
    if (!bytes)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
    Huella h;
    h.grupo = o.value(QStringLiteral("grupo")).toInteger();
    for (const QJsonValue& a : o.value(QStringLiteral("argumentos")).toArray())
        h.argumentos << a.toString();
    h.carpeta = o.value(QStringLiteral("carpeta")).toString();
    h.arranque = o.value(QStringLiteral("arranque")).toString();
    h.consola = o.value(QStringLiteral("consola")).toInteger();
    h.inicioConsola = o.value(QStringLiteral("inicioConsola")).toInteger();
    if (h.grupo <= 1 || h.consola <= 0)
        return std::nullopt;
    return h;
}

// The recording console still runs: its pid names the same process, started at the same time.
bool consolaViva(const Huella& h)
{
    const std::optional<Ficha> f = fichaDe(h.consola);
    return enMarcha(f) && f->inicio == h.inicioConsola;
}

// The process still runs as the recorded server: in the recorded folder, with the recorded arguments
// in its command line (the wrapper's, or the server's after its interpreter and options). Anything
// else holding a pid of the group is another program's.
bool esDelRegistro(qint64 pid, const Huella& h)
{
    char destino[PATH_MAX];
    const QByteArray enlace = QFile::encodeName(QStringLiteral("/proc/%1/cwd").arg(pid));
    const ssize_t largo = ::readlink(enlace.constData(), destino, sizeof destino);
    if (largo <= 0 || largo >= ssize_t(sizeof destino) || QFile::decodeName(QByteArray(destino, largo)) != h.carpeta)
        return false;
    QFile orden(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (h.argumentos.isEmpty() || !orden.open(QIODevice::ReadOnly))
        return false;
    // Each argument ends in a NUL.
    QList<QByteArray> partes = orden.readAll().split('\0');
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    QList<QByteArray> buscadas;
    for (const QString& a : h.argumentos)
        buscadas << QFile::encodeName(a);
    return std::search(partes.begin(), partes.end(), buscadas.begin(), buscadas.end()) != partes.end();
}

// A process by its pid and start time.
using Miembro = std::pair<qint64, qint64>;

QList<Miembro> miembros(qint64 grupo)
{
    QList<Miembro> lista;
    for (const QString& nombre : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = nombre.toLongLong(&ok);
        if (!ok)
            continue;
        const std::optional<Ficha> f = fichaDe(pid);
        if (enMarcha(f) && f->grupo == grupo)
            lista.append({pid, f->inicio});
    }
    return lista;
}

bool sigue(const Miembro& m)
{
    const std::optional<Ficha> f = fichaDe(m.first);
    return enMarcha(f) && f->inicio == m.second;
}

// Ends the processes of the recorded group checked as the server's own: SIGTERM, a short grace,
// then SIGKILL. True once none of them is left.
QCoro::Task<bool> terminarHuerfano(Huella h)
{
    QList<Miembro> suyos = miembros(h.grupo);
    suyos.removeIf([&h](const Miembro& m) { return !esDelRegistro(m.first, h); });
    for (const int senal : {SIGTERM, SIGKILL}) {
        // Only the processes checked, still themselves: a pid may have been handed out again since.
        suyos.removeIf([](const Miembro& m) { return !sigue(m); });
        if (suyos.isEmpty())
            co_return true;
        for (const Miembro& m : suyos)
            ::kill(pid_t(m.first), senal);
        const auto hasta = std::chrono::steady_clock::now() + graciaHuerfanos;
        while (std::any_of(suyos.begin(), suyos.end(), sigue) && std::chrono::steady_clock::now() < hasta)
            co_await QCoro::sleepFor(20ms);
    }
    suyos.removeIf([](const Miembro& m) { return !sigue(m); });
    co_return suyos.isEmpty();
}

} // namespace

QCoro::Task<> despejarHuerfanos()
{
    const QFileInfoList archivos = QDir(carpetaRegistros()).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    for (const QFileInfo& archivo : archivos) {
        const QString ruta = archivo.filePath();
        const std::optional<Huella> h = leerHuella(ruta);
        const bool deEsteArranque = h && h->arranque == arranqueActual();
        // A running console's servers are its own to end (this console's too).
        if (deEsteArranque && consolaViva(*h))
            continue;
        // A record from before a reboot, or unreadable, names nothing that can still run. One whose
        // server is still there after SIGKILL is kept for the next start.
        if (!deEsteArranque || co_await terminarHuerfano(*h))
            QFile::remove(ruta);
    }
}
