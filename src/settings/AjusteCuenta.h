#pragma once

// The TAVRO ID screen: who is signed in (avatar with its edit badge, "TAVRO ID", name, "@user ·
// mail", the chips, "Desde el …") and the rows to the avatar, the personal data, the sign-in
// screens, "Salir" (signs this console out at once) and the deletion. Until the sheet's account
// is loaded it shows only the spinner or the load failure. Follows `DatosCuenta::cuenta`.
// Public API:
//   AjusteCuenta(datos, vigia, empujar, volver, padre)
//   chipsDe(cuenta)      the chips' texts: "Administración" when admin, then the organisation
//   lineaUsuario(cuenta) "@usuario · correo";  lineaDesde(cuenta) "Desde el <fecha>"
//   fila(titulo)         a tappable row by title ("Cambiar tu avatar" for the avatar), or null
//   chips(), cargando()  what shows now (cargando() is null once the account is there)

#include "settings/Ajuste.h"
#include "settings/PantallaAjuste.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

struct CuentaWeb;
class Cargando;
class DatosCuenta;
class Vigia;

class AjusteCuenta : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteCuenta(DatosCuenta* datos, Vigia* vigia, std::function<void(const Ajuste&)> empujar,
                 std::function<void()> volver, QWidget* padre = nullptr);

    static QStringList chipsDe(const CuentaWeb& cuenta);
    static QString lineaUsuario(const CuentaWeb& cuenta);
    static QString lineaDesde(const CuentaWeb& cuenta);

    QWidget* fila(const QString& titulo) const { return filas_.value(titulo); }
    QStringList chips() const { return chips_; }
    Cargando* cargando() const { return cargando_; }

private:
    void construir();
    QWidget* cabecera(const CuentaWeb& cuenta, QWidget* padre);
    QWidget* filaNavegar(QWidget* padre, const QString& ico, const QString& titulo, const QString& desc,
                         const std::optional<QString>& valor, bool peligro, const Ajuste& destino);

    QPointer<DatosCuenta> datos_;
    QPointer<Vigia> vigia_;
    std::function<void(const Ajuste&)> empujar_;
    QWidget* contenido_ = nullptr;
    Cargando* cargando_ = nullptr;
    QHash<QString, QWidget*> filas_;
    QStringList chips_;
};
