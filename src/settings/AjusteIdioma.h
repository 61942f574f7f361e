#pragma once

// The language screen: the app follows the desktop's language ("Automático · Español"), and a
// button opens the desktop's own language and region settings; without a settings program to
// open, the button is disabled. Public API:
//   AjusteIdioma(volver, abrir, padre)   `abrir` opens the desktop's settings; empty: none here
//   botonSistema()

#include "settings/PantallaAjuste.h"

class BotonTavro;

class AjusteIdioma : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteIdioma(std::function<void()> volver, std::function<void()> abrir, QWidget* padre = nullptr);

    BotonTavro* botonSistema() const { return sistema_; }

private:
    BotonTavro* sistema_;
};
