#pragma once

// The sheet that holds a model's page: 900 × 760 over the library, modal to its window, on the
// window colour. Escape or the page's close button closes it. Public API:
//   HojaModelo(modelo, admin, padre), pagina()

#include "models/Biblioteca.h"

#include <QDialog>

class PaginaModelo;

class HojaModelo : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 900;
    static constexpr int alto = 760;

    HojaModelo(const API::Modelo& modelo, bool admin, QWidget* padre = nullptr);

    PaginaModelo* pagina() const { return pagina_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PaginaModelo* pagina_;
};
