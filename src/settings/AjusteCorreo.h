#pragma once

// "Correo": the current address ("Ahora: …", only while the account is loaded), the new address
// and the password to confirm; "Cambiar correo" posts /api/account/email with the address trimmed
// of spaces and tabs and the password as typed. The reply replaces the sheet's account and both
// fields are emptied. Public API:
//   AjusteCorreo(datos, volver, padre)
//   cuerpoCorreo(nuevo, clave)        the POST body
//   puedeCambiar(nuevo, clave, ocupado)
//   cambiarCorreo()
//   lineaAhora() (null while the account is absent), campoNuevo(), campoClave(), botonCambiar(), cambio()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>
#include <QPointer>

class BotonTavro;
class CampoAjuste;
class Cambio;
class DatosCuenta;
class TarjetaAjuste;
class TextoAjuste;

class AjusteCorreo : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteCorreo(DatosCuenta* datos, std::function<void()> volver, QWidget* padre = nullptr);

    static QJsonObject cuerpoCorreo(const QString& nuevo, const QString& clave);
    static bool puedeCambiar(const QString& nuevo, const QString& clave, bool ocupado);
    QCoro::Task<bool> cambiarCorreo();

    QWidget* lineaAhora() const { return ahora_; }
    QString correoAhora() const;
    CampoAjuste* campoNuevo() const { return nuevo_; }
    CampoAjuste* campoClave() const { return clave_; }
    BotonTavro* botonCambiar() const { return cambiar_; }
    Cambio* cambio() const { return cambio_; }

private:
    void seguirCuenta();
    void seguir();

    QPointer<DatosCuenta> datos_;
    Cambio* cambio_;
    TarjetaAjuste* tarjeta_;
    QWidget* ahora_ = nullptr;
    TextoAjuste* correo_ = nullptr;
    CampoAjuste* nuevo_;
    CampoAjuste* clave_;
    BotonTavro* cambiar_;
};
