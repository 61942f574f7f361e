#include "training/records/ServidorLocal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const char* const propiedadGrupo = "tavroGrupo";

// How long a server let go may take to end once the console quits, before it is killed.
constexpr qint64 graciaAlSalir = 2000;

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
    QObject::connect(p, &QProcess::started, p, [p] { p->setProperty(propiedadGrupo, p->processId()); });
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
        if (!servidorVivo(grupo))
            return;
    } else {
        // Let it shut down on its own terms. Detached from its controller, so releasing the controller
        // does not kill it outright.
        p->setParent(nullptr);
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    }
    senalarServidor(grupo, SIGTERM);
    soltados().removeIf([](const Soltado& s) { return !s.proceso && !servidorVivo(s.grupo); });
    soltados().append(Soltado{p, grupo});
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
