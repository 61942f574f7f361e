/*
 * Passes push registration callbacks on to the shared `Avisos` object.
 */
#include "service/DelegadoApp.h"

#include "service/Avisos.h"

void DelegadoApp::alRegistrar(const QByteArray& token) { Avisos::compartido().recibirToken(token); }

void DelegadoApp::alFallarRegistro() {}
