#pragma once

#include "app/EntornoApp.h"
#include "app/Principal.h"
#include "app/VentanaPestanas.h"

#include <memory>

// A window with one tab routed by `Principal` over a signed-in session, so that a tab's place
// shows its screen.
struct VentanaConSesion {
    EntornoApp entorno;
    std::unique_ptr<VentanaPestanas> vista;
    Pestanero* modelo = nullptr;

    explicit VentanaConSesion(const QString& inicial)
    {
        entorno.llave = [] { return std::optional(QStringLiteral("llave")); };
        entorno.sesion = [] { return std::optional(QStringLiteral("sesion")); };
        entorno.comprobarEntrenamiento = [] { return false; };
        entorno.hayProgreso = [] { return false; };
        entorno.nombreProyecto = [] { return QStringLiteral("model"); };
        modelo = new Pestanero(inicial);
        vista = std::make_unique<VentanaPestanas>(modelo, [this](Pestanero* m, const Pestanero::PestanaPtr& p) {
            return static_cast<QWidget*>(new Principal(&entorno, m, p));
        }, false);
        vista->resize(1200, 760);
        vista->show();
    }
    Principal* tab() const { return qobject_cast<Principal*>(vista->contenidoDe(modelo->pestanas()[0]->id())); }
};
