#pragma once

// "Inicio de sesión y seguridad": the e-mail row (the account's address as its value, none until
// loaded) and the password row (eight bullets), each leading to its screen. Public API:
//   AjusteAcceso(datos, empujar, volver, padre), fila(titulo), valorCorreo()

#include "settings/Ajuste.h"
#include "settings/PantallaAjuste.h"

#include <QHash>
#include <QPointer>

class DatosCuenta;
class GrupoAjustes;

class AjusteAcceso : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteAcceso(DatosCuenta* datos, std::function<void(const Ajuste&)> empujar, std::function<void()> volver,
                 QWidget* padre = nullptr);

    QWidget* fila(const QString& titulo) const { return filas_.value(titulo); }
    std::optional<QString> valorCorreo() const;

    static constexpr const char* puntosClave = "••••••••";

private:
    void construir();

    QPointer<DatosCuenta> datos_;
    std::function<void(const Ajuste&)> empujar_;
    GrupoAjustes* grupo_ = nullptr;
    QHash<QString, QWidget*> filas_;
};
