#pragma once

// One settings row: the raised icon, the title (red in the danger look) with an optional
// description of at most two lines, an optional value (one line, cut in the middle, at most 150
// wide), and at the end the round mark when `marcada` is given, else the chevron when `flecha`.
// It only draws; a screen wraps it in `EstiloFila` to make it a button. Public API:
//   FilaAjuste::Datos{ico, titulo, desc, valor, peligro, flecha, marcada, sinValor}
//   FilaAjuste(datos, padre), datos(), setMarcada(optional<bool>)
//   muestraValor(), muestraMarca(), muestraFlecha()   what the row shows now

#include "settings/EstiloFila.h"

#include <QWidget>

#include <optional>

class IcoTactil;
class TextoAjuste;

class FilaAjuste : public CuerpoFila {
    Q_OBJECT
public:
    struct Datos {
        QString ico;
        QString titulo;
        std::optional<QString> desc;
        std::optional<QString> valor;
        bool peligro = false;
        bool flecha = true;
        std::optional<bool> marcada;
        bool sinValor = false;
    };

    explicit FilaAjuste(const Datos& datos, QWidget* padre = nullptr);

    const Datos& datos() const { return datos_; }
    void setMarcada(std::optional<bool> marcada);

    bool muestraValor() const { return datos_.valor && !datos_.sinValor; }
    bool muestraMarca() const { return datos_.marcada.has_value(); }
    bool muestraFlecha() const { return !datos_.marcada && datos_.flecha; }
    TextoAjuste* textoValor() const { return valor_; }
    TextoAjuste* textoDesc() const { return desc_; }

    static constexpr int altoMinimo = 66;

private:
    void ponerFinal();

    Datos datos_;
    TextoAjuste* desc_ = nullptr;
    TextoAjuste* valor_ = nullptr;
    QWidget* final_ = nullptr;
};
