#pragma once

#include <QByteArray>

// Where the desktop's push registration would call back. It only hands the token to `Avisos`;
// a failed registration is ignored.
class DelegadoApp {
public:
    static void alRegistrar(const QByteArray& token);
    static void alFallarRegistro();
};
