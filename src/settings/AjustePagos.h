#pragma once

// The payments screen: the wallet's rows announced ahead of payments (methods soon, a balance of
// "0 créditos", no invoices) and a note that nothing is charged yet. Nothing is loaded or
// tappable. Public API:
//   AjustePagos(volver, padre), filas() (the wallet rows, in order)

#include "settings/PantallaAjuste.h"

#include <QList>

class FilaAjuste;

class AjustePagos : public PantallaAjuste {
    Q_OBJECT
public:
    explicit AjustePagos(std::function<void()> volver, QWidget* padre = nullptr);

    const QList<FilaAjuste*>& filas() const { return filas_; }

private:
    QList<FilaAjuste*> filas_;
};
