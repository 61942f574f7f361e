#pragma once

// "Eliminar tu TAVRO ID": the warning, the password to confirm and "Eliminar mi TAVRO ID", which
// only asks (`ConfirmarEliminar`). "Sí, eliminarlo para siempre" posts /api/account/delete with
// the password as typed; when the service accepts, this console signs out. A refusal keeps the
// user signed in and shows the service's message. Public API:
//   AjusteEliminar(vigia, volver, padre)
//   cuerpoEliminar(clave), puedeEliminar(clave, ocupado)
//   pedirConfirmacion()   what the button does: shows the dialog
//   eliminarCuenta()      the call and, on success, the sign-out
//   confirmando(), dialogo() (the open confirmation, or null)
//   campoClave(), botonEliminar(), cambio()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>
#include <QPointer>

class BotonTavro;
class CampoAjuste;
class Cambio;
class ConfirmarEliminar;
class Vigia;

class AjusteEliminar : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteEliminar(Vigia* vigia, std::function<void()> volver, QWidget* padre = nullptr);

    static QJsonObject cuerpoEliminar(const QString& clave);
    static bool puedeEliminar(const QString& clave, bool ocupado);
    void pedirConfirmacion();
    QCoro::Task<bool> eliminarCuenta();

    bool confirmando() const;
    ConfirmarEliminar* dialogo() const;
    CampoAjuste* campoClave() const { return clave_; }
    BotonTavro* botonEliminar() const { return eliminar_; }
    Cambio* cambio() const { return cambio_; }

private:
    void seguir();

    QPointer<Vigia> vigia_;
    Cambio* cambio_;
    CampoAjuste* clave_;
    BotonTavro* eliminar_;
    QPointer<ConfirmarEliminar> dialogo_;
};
