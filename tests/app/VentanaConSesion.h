#pragma once

#include "app/EntornoApp.h"
#include "app/Principal.h"
#include "app/VentanaPestanas.h"

#include <memory>
#include <optional>

// What the window's session answers; the test may change it and then emit `entorno.cambio()`.
struct SesionPrueba {
    std::optional<QString> llave;
    std::optional<QString> sesion;
    bool entrenamiento = false;
    bool progreso = false;

    static SesionPrueba dentro() { return {QStringLiteral("llave"), QStringLiteral("sesion")}; }
};

// A window with one tab routed by `Principal` over a session the test controls, so that a tab's
// place shows its screen.
struct VentanaConSesion {
    SesionPrueba s;
    EntornoApp entorno;
    std::unique_ptr<VentanaPestanas> vista;
    Pestanero* modelo = nullptr;

    explicit VentanaConSesion(std::optional<QString> inicial, SesionPrueba sesion = SesionPrueba::dentro())
        : s(std::move(sesion))
    {
        entorno.llave = [this] { return s.llave; };
        entorno.sesion = [this] { return s.sesion; };
        entorno.comprobarEntrenamiento = [this] { return s.entrenamiento; };
        entorno.hayProgreso = [this] { return s.progreso; };
        entorno.nombreProyecto = [] { return QStringLiteral("model"); };
        modelo = new Pestanero(inicial);
        vista = std::make_unique<VentanaPestanas>(modelo, [this](Pestanero* m, const Pestanero::PestanaPtr& p) {
            return static_cast<QWidget*>(new Principal(&entorno, m, p));
        }, false);
        vista->resize(1200, 760);
        vista->show();
    }
    Principal* tab(int i = 0) const
    {
        return qobject_cast<Principal*>(vista->contenidoDe(modelo->pestanas()[i]->id()));
    }
    void entrar()
    {
        s = SesionPrueba::dentro();
        emit entorno.cambio();
    }
};
