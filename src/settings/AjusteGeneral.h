#pragma once

// The "General" screen: six rows to the account's data screens; "Tavro Support", "Región" and
// "Dispositivos" carry the state the sheet's account data holds, once it is loaded.
// Public API:
//   AjusteGeneral(datos, empujar, volver, padre), fila(titulo) (the tappable row by its title)
//   valorSoporte(cuenta)      "Encendido" / "Apagado"; none before the account loads
//   valorRegion(cuenta)       the region's name (an unknown id as it is); none before
//   valorSesiones(n)          "1 abierta", "N abiertas"; none while unknown

#include "settings/Ajuste.h"
#include "settings/DatosCuenta.h"
#include "settings/PantallaAjuste.h"

#include <QHash>
#include <QPointer>

class FilaAjuste;
class GrupoAjustes;

class AjusteGeneral : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteGeneral(DatosCuenta* datos, std::function<void(const Ajuste&)> empujar, std::function<void()> volver,
                  QWidget* padre = nullptr);

    QWidget* fila(const QString& titulo) const { return filas_.value(titulo); }
    // The value a row shows now, none when it shows no value.
    std::optional<QString> valor(const QString& titulo) const;

    static std::optional<QString> valorSoporte(const std::optional<CuentaWeb>& cuenta);
    static std::optional<QString> valorRegion(const std::optional<CuentaWeb>& cuenta);
    static std::optional<QString> valorSesiones(std::optional<int> sesiones);

private:
    void seguirDatos();
    void ponerFila(int indice, const std::optional<QString>& valor);

    QPointer<DatosCuenta> datos_;
    std::function<void(const Ajuste&)> empujar_;
    GrupoAjustes* grupo_;
    QList<QWidget*> botones_;
    QList<std::optional<QString>> valores_;
    QHash<QString, QWidget*> filas_;
};
