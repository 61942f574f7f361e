#include "training/records/ServidorLocal.h"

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
}
