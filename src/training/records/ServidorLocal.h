#pragma once

// What the console's local model servers share: their port (a fixed one, or the one a test names
// in the environment), loopback URLs, a network manager that never goes through a proxy, and how a
// server is let go.
//   puertoLocal(variable, fijo)   the port from `variable` when it holds a valid one, else `fijo`
//   urlLocal(puerto, ruta)        http://127.0.0.1:<puerto>/<ruta>
//   crearGestorLocal(dueno)       a manager for loopback calls, owned by `dueno`: no proxy, no cookies, no key
//   soltarServidor(proceso)       SIGTERM and nothing more; the object goes once the process ends

#include <QProcess>
#include <QUrl>

class QNetworkAccessManager;
class QObject;

quint16 puertoLocal(const char* variable, quint16 fijo);
QUrl urlLocal(quint16 puerto, const QString& ruta = {});
QNetworkAccessManager* crearGestorLocal(QObject* dueno);
void soltarServidor(QProcess* proceso);
