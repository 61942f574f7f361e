#pragma once

// The "Tavro Support" screen: whether the account has the enterprise support line (a green dot
// and "Encendido desde el …", or a grey dot and how to get it) and what it includes. It follows
// the sheet's account data; before it loads, support shows as off. Public API:
//   AjusteSoporte(datos, volver, padre), encendido(), textoEstado(), textoExplicacion()
//   AjusteSoporte::estaEncendido(cuenta), estado(cuenta), explicacion(cuenta)

#include "settings/DatosCuenta.h"
#include "settings/PantallaAjuste.h"

#include <QPointer>

class TextoAjuste;

class AjusteSoporte : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteSoporte(DatosCuenta* datos, std::function<void()> volver, QWidget* padre = nullptr);

    static bool estaEncendido(const std::optional<CuentaWeb>& cuenta) { return cuenta && cuenta->soporte; }
    static QString estado(const std::optional<CuentaWeb>& cuenta);
    static QString explicacion(const std::optional<CuentaWeb>& cuenta);

    bool encendido() const { return encendido_; }
    QString textoEstado() const;
    QString textoExplicacion() const;

private:
    void seguir();

    QPointer<DatosCuenta> datos_;
    bool encendido_ = false;
    QWidget* punto_;
    TextoAjuste* estado_;
    TextoAjuste* explicacion_;
};
