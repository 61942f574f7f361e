#pragma once

// Sensory feedback (a tap felt through the trackpad). A Linux desktop has no haptic engine, so
// here it can do nothing, says so through puede(), and no control for it is offered. Public API:
//   Sensaciones::Tipo          impacto (medium, at full intensity), exito
//   Sensaciones::delSistema()  the process-wide performer
//   puede()                    whether this computer can give any feedback
//   pedir(tipo)                asks for one feedback

class Sensaciones {
public:
    enum class Tipo { impacto, exito };

    virtual ~Sensaciones() = default;
    virtual bool puede() const { return false; }
    virtual void pedir(Tipo) {}

    static Sensaciones& delSistema();
};
