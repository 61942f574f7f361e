#include "training/records/ServidorLocal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// How long a server let go may take to end once the console quits, before it is killed.
constexpr qint64 graciaAlSalir = 2000;

// Servers let go that may still be running.
QList<QPointer<QProcess>>& soltados()
{
    static QList<QPointer<QProcess>> lista;
    return lista;
}

// When the console quits: a short grace for every server let go, then SIGKILL for those still
// there. A server slow to obey SIGTERM (or deaf to it) would otherwise outlive the console.
void rematarSoltados()
{
    QElapsedTimer reloj;
    reloj.start();
    const QList<QPointer<QProcess>> lista = std::exchange(soltados(), {});
    for (const QPointer<QProcess>& p : lista)
        if (p && p->state() != QProcess::NotRunning)
            p->waitForFinished(int(std::max<qint64>(1, graciaAlSalir - reloj.elapsed())));
    for (const QPointer<QProcess>& p : lista) {
        if (p && p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(1000);
        }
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

void soltarServidor(QProcess* p)
{
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    // Let it shut down on its own terms. Detached from its controller, so releasing the controller
    // does not kill it outright.
    p->setParent(nullptr);
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->terminate();
    soltados().removeAll(nullptr);
    soltados().append(p);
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
