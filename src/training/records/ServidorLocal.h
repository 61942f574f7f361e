#pragma once

// What the console's local model servers share: their port (a fixed one, or the one a test names
// in the environment), loopback URLs, requests that never go through a proxy, and how a server is
// let go.
//   puertoLocal(variable, fijo)   the port from `variable` when it holds a valid one, else `fijo`
//   urlLocal(puerto, ruta)        http://127.0.0.1:<puerto>/<ruta>
//   pedirLocal(peticion)          the request on a loopback client of its own (no proxy, no cookies, no key)
//                                 that goes with the transfer
//   prepararServidor(proceso)     before start: the server leads a process group of its own (a wrapper
//                                 script that does not exec leaves the server as its child, in that
//                                 group), and the kernel sends it SIGTERM when the console dies
//   grupoDe(proceso)              the group's id (the started process's id), known after it ended
//   senalarServidor(grupo, senal) the signal to every process of the server's group
//   servidorVivo(grupo)           some process of the group still runs
//   soltarServidor(proceso)       SIGTERM to its group; the object goes once the process ends. A group
//                                 still running when the console quits gets a short grace, then SIGKILL
//   despejarHuerfanos()           before a start: ends the servers a console no longer running left
//                                 behind (a wrapper's child outlives the console's death), each
//                                 process checked first as that server's own
//   carpetaRegistros()            where each server started is recorded (one JSON file each) until its
//                                 group is seen ended

#include "platform/Red.h"

#include <QProcess>
#include <QUrl>

#include <QCoro/QCoroTask>

quint16 puertoLocal(const char* variable, quint16 fijo);
QUrl urlLocal(quint16 puerto, const QString& ruta = {});
TransferenciaPropia pedirLocal(const Peticion& peticion);
void prepararServidor(QProcess* proceso);
void senalarServidor(qint64 grupo, int senal);
// The group of a server started after prepararServidor, kept once the process has ended.
qint64 grupoDe(const QProcess* proceso);
bool servidorVivo(qint64 grupo);
void soltarServidor(QProcess* proceso);
QCoro::Task<> despejarHuerfanos();
QString carpetaRegistros();
