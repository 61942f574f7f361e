#pragma once

// The region screen: the service's regions, the account's one marked, those not open yet dimmed
// with "Pronto"; a tap on another open region moves the account there, then the list and the
// sheet's account data are loaded again. A failed load stays silent.
// Public API:
//   nombrarRegion(id)                 {name, city}; an id outside the table: {id, ""}
//   AjusteRegion::Region              {id, disponible, actual}; Region::fromJson
//   AjusteRegion(datos, volver, padre)
//   regiones(), cambio(), cargarRegiones(), cambiarRegion(id) (throws), tocar(region)
//   AjusteRegion::cambiaAlTocar(region)   whether a tap sends anything
//   fila(id)                          the row of a region, or null

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonValue>
#include <QList>
#include <QPointer>

#include <utility>

class Cambio;
class DatosCuenta;
class EstiloFila;
class GrupoAjustes;

std::pair<QString, QString> nombrarRegion(const QString& id);

class AjusteRegion : public PantallaAjuste {
    Q_OBJECT
public:
    struct Region {
        QString id;
        bool disponible = false;
        bool actual = false;

        bool operator==(const Region&) const = default;
        static Region fromJson(const QJsonValue& valor);
    };

    AjusteRegion(DatosCuenta* datos, std::function<void()> volver, QWidget* padre = nullptr);

    const QList<Region>& regiones() const { return regiones_; }
    Cambio* cambio() const { return cambio_; }
    EstiloFila* fila(const QString& id) const;

    static bool cambiaAlTocar(const Region& region) { return region.disponible && !region.actual; }

    QCoro::Task<> cargarRegiones();
    static QCoro::Task<> cambiarRegion(QString id);
    // What a tap on the row does; the task ends once the reloads that follow a change are done.
    QCoro::Task<> tocar(Region region);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ponerRegiones(const QList<Region>& regiones);
    QCoro::Task<> cambiarYRecargar(std::function<QCoro::Task<>()> trabajo);

    QPointer<DatosCuenta> datos_;
    QList<Region> regiones_;
    Cambio* cambio_;
    GrupoAjustes* grupo_;
    // One row per region, in the list's order.
    QList<EstiloFila*> filas_;
    quint64 cargas_ = 0;
};
