#pragma once

// "Datos personales": name, user name and organisation, filled from the sheet's account each time
// the screen shows (when it is loaded), saved with "Guardar perfil" (PATCH /api/account with the
// three fields trimmed of spaces and tabs, the organisation always sent); the reply replaces the
// sheet's account. Public API:
//   AjustePersonal(datos, volver, padre)
//   cuerpoPerfil(nombre, usuario, organizacion)   the PATCH body
//   puedeGuardar(nombre, ocupado)                 whether "Guardar perfil" is enabled
//   guardarPerfil()
//   campoNombre(), campoUsuario(), campoOrganizacion(), botonGuardar(), cambio()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>
#include <QPointer>

class BotonTavro;
class CampoAjuste;
class Cambio;
class DatosCuenta;

class AjustePersonal : public PantallaAjuste {
    Q_OBJECT
public:
    AjustePersonal(DatosCuenta* datos, std::function<void()> volver, QWidget* padre = nullptr);

    static QJsonObject cuerpoPerfil(const QString& nombre, const QString& usuario, const QString& organizacion);
    static bool puedeGuardar(const QString& nombre, bool ocupado);
    QCoro::Task<bool> guardarPerfil();

    CampoAjuste* campoNombre() const { return nombre_; }
    CampoAjuste* campoUsuario() const { return usuario_; }
    CampoAjuste* campoOrganizacion() const { return organizacion_; }
    BotonTavro* botonGuardar() const { return guardar_; }
    Cambio* cambio() const { return cambio_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void seguir();

    QPointer<DatosCuenta> datos_;
    Cambio* cambio_;
    CampoAjuste* nombre_;
    CampoAjuste* usuario_;
    CampoAjuste* organizacion_;
    BotonTavro* guardar_;
};
