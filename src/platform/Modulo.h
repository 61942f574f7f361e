#pragma once

#include <QString>

// Loads a module next to the executable and finds its one entry point. The module is never
// unloaded: what it makes may live until the process ends. Every symbol is bound at load, so a
// module that does not fit this executable fails here and not mid-use. Null on failure, with the
// reason in `error` and in the log.
void* entradaDeModulo(const QString& archivo, const char* entrada, QString& error);
