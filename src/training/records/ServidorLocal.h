#pragma once

// What the console's local model servers share: their port (a fixed one, or the one a test names
// in the environment), loopback URLs, requests that never go through a proxy, and how a server is
// let go.
//   puertoLocal(variable, fijo)   the port from `variable` when it holds a valid one, else `fijo`
//   urlLocal(puerto, ruta)        http://127.0.0.1:<puerto>/<ruta>
//   pedirLocal(peticion)          the request on a loopback client of its own (no proxy, no cookies, no key)
//                                 that goes with the transfer
//   soltarServidor(proceso)       SIGTERM; the object goes once the process ends. One still running when
//                                 the console quits gets a short grace, then SIGKILL

#include "platform/Red.h"

#include <QProcess>
#include <QUrl>

quint16 puertoLocal(const char* variable, quint16 fijo);
QUrl urlLocal(quint16 puerto, const QString& ruta = {});
TransferenciaPropia pedirLocal(const Peticion& peticion);
void soltarServidor(QProcess* proceso);
