#pragma once

// The connected-accounts screen: the providers the console will offer for signing in, each
// marked "Pronto", and why they are not there yet. Nothing on it is loaded or tappable.
// Public API:
//   AjusteConectadas::proveedores()   "Google", "GitHub", "Apple", in that order
//   AjusteConectadas(volver, padre), filas() (the provider rows, in order)

#include "settings/PantallaAjuste.h"

#include <QList>
#include <QStringList>

class FilaAjuste;

class AjusteConectadas : public PantallaAjuste {
    Q_OBJECT
public:
    explicit AjusteConectadas(std::function<void()> volver, QWidget* padre = nullptr);

    static QStringList proveedores();
    const QList<FilaAjuste*>& filas() const { return filas_; }

private:
    QList<FilaAjuste*> filas_;
};
