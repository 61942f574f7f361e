#pragma once

// Sensory feedback (a tap felt through the trackpad). The desktop has none, so the Linux form
// does nothing but count what was asked, which the tests read. Public API:
//   Sensaciones::Tipo          impacto (medium, at full intensity), exito
//   Sensaciones::delSistema()  the process-wide performer
//   pedir(tipo)                asks for one feedback
//   cuantas(tipo)              how many of that kind were asked for so far

#include <QHash>

class Sensaciones {
public:
    enum class Tipo { impacto, exito };

    virtual ~Sensaciones() = default;
    virtual void pedir(Tipo tipo) { ++cuentas_[tipo]; }
    int cuantas(Tipo tipo) const { return cuentas_.value(tipo); }

    static Sensaciones& delSistema();

private:
    QHash<Tipo, int> cuentas_;
};
