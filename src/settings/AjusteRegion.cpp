/*
 * Lists the regions the service offers and lets the user move the account to another. Showing the
 * screen or refreshing it runs cargarRegiones(), whose reply goes to ponerRegiones() to rebuild
 * the rows. Pressing a row runs tocar(), which passes the change to Cambio through
 * cambiarYRecargar(); after a success both the list and the shared account are loaded again.
 * regiones_ and filas_ run in parallel, the same index meaning the same region.
 */
#include "settings/AjusteRegion.h"

#include "design/Aviso.h"
#include "design/Velo.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/MensajeCambio.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal kOpacidadPronto = 0.6;

} // namespace

// An unknown id is returned as its own name with no city, so a region added by the service still
// gets a readable row.
std::pair<QString, QString> nombrarRegion(const QString& id)
{
    if (id == u"us-este")
        return {QStringLiteral("Estados Unidos (este)"), QStringLiteral("Nueva York")};
    if (id == u"pr")
        return {QStringLiteral("Puerto Rico"), QStringLiteral("San Juan")};
    if (id == u"eu")
        return {QStringLiteral("Europa"), QStringLiteral("Fráncfort")};
    return {id, QString()};
}

AjusteRegion::Region AjusteRegion::Region::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    return Region{textoJson(o, "id"), logicoJson(o, "disponible"), logicoJson(o, "actual")};
}

AjusteRegion::AjusteRegion(DatosCuenta* datos, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Región"), QStringLiteral("Dónde se guardan y se procesan los datos de tu TAVRO ID."),
                     std::move(volver), padre),
      datos_(datos), cambio_(new Cambio(this))
{
    grupo_ = new GrupoAjustes(std::nullopt, this);
    agregar(grupo_);
    agregar(new MensajeCambio(cambio_, this));
    agregar(new Aviso(QStringLiteral("Hoy Tavro funciona en una sola región. Cuando abran las demás, podrás mover tu "
                                     "TAVRO ID desde aquí."),
                      Aviso::Tipo::nota, QStringLiteral("information-circle"), this));
    setRefrescar([this] { QCoro::connect(cargarRegiones(), this, [] {}); });
}

void AjusteRegion::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    if (!e->spontaneous())
        QCoro::connect(cargarRegiones(), this, [] {});
}

QCoro::Task<> AjusteRegion::cargarRegiones()
{
    QPointer<AjusteRegion> yo(this);
    // Only the last load asked is shown: one asked before a change may answer after it.
    const quint64 carga = ++cargas_;
    QList<Region> leidas;
    try {
        leidas = co_await API::pedirWebDecodificado<QList<Region>>(QStringLiteral("/api/regions"), QStringLiteral("GET"));
    } catch (...) {
        // A failed load keeps the list as it was, without a word.
        co_return;
    }
    // If load 1 answers after load 2 has begun, cargas_ is 2 and carga is 1, so the late list is
    // dropped. The pointer is tested first because the screen may have been destroyed during the
    // wait.
    if (yo && carga == yo->cargas_)
        yo->ponerRegiones(leidas);
}

QCoro::Task<> AjusteRegion::cambiarRegion(QString id)
{
    QJsonObject cuerpo;
    cuerpo.insert(QLatin1String("region"), id);
    co_await API::pedirWeb(QStringLiteral("/api/account"), QStringLiteral("PATCH"), cuerpo);
}

QCoro::Task<> AjusteRegion::tocar(Region region)
{
    // A row that changes nothing yields a task that finishes at once, so callers can wait on the
    // result either way.
    if (!cambiaAlTocar(region))
        return []() -> QCoro::Task<> { co_return; }();
    // The work is made here, outside any coroutine: GCC 12 frees a coroutine's by-value
    // parameter twice when a lambda in the coroutine's body captures it.
    return cambiarYRecargar([id = region.id] { return cambiarRegion(id); });
}

QCoro::Task<> AjusteRegion::cambiarYRecargar(std::function<QCoro::Task<>()> trabajo)
{
    QPointer<AjusteRegion> yo(this);
    // Copied before the wait, so the account can be reloaded after a successful change even if
    // this screen is gone.
    QPointer<DatosCuenta> datos = datos_;
    const bool hecho = co_await cambio_->realizar(QStringLiteral("Región cambiada."), std::move(trabajo));
    if (!hecho)
        co_return;
    if (yo)
        co_await yo->cargarRegiones();
    if (datos)
        co_await datos->cargar();
}

EstiloFila* AjusteRegion::fila(const QString& id) const
{
    // Bounded by both lists, so an index valid in one cannot overrun the other; an unknown id
    // gives null.
    for (qsizetype i = 0; i < regiones_.size() && i < filas_.size(); ++i)
        if (regiones_.at(i).id == id)
            return filas_.at(i);
    return nullptr;
}

void AjusteRegion::ponerRegiones(const QList<Region>& regiones)
{
    // An identical list keeps its rows, and with them the keyboard focus, instead of rebuilding
    // them on every showing.
    if (regiones == regiones_ && filas_.size() == regiones.size())
        return;
    // The focused region is remembered by id, not by index, because the new list may have another
    // order or length.
    QString idEnfocado;
    for (qsizetype i = 0; i < filas_.size(); ++i) {
        if (filas_.at(i)->hasFocus() && i < regiones_.size())
            idEnfocado = regiones_.at(i).id;
        grupo_->cuerpo()->removeWidget(filas_.at(i));
        // removeWidget() takes the row out of the layout without destroying it; deleteLater()
        // leaves that to the event loop, so a row still handling an event is not deleted under it.
        filas_.at(i)->deleteLater();
    }
    filas_.clear();
    regiones_ = regiones;
    for (const Region& r : regiones_) {
        const auto [nombre, ciudad] = nombrarRegion(r.id);
        FilaAjuste::Datos d;
        d.ico = QStringLiteral("earth");
        d.titulo = nombre;
        if (!ciudad.isEmpty())
            d.desc = ciudad;
        if (!r.disponible)
            d.valor = QStringLiteral("Pronto");
        d.flecha = true;
        // Only an available region gets its mark set; the others show "Pronto" and are dimmed
        // below.
        if (r.disponible)
            d.marcada = r.actual;
        auto* boton = new EstiloFila(new FilaAjuste(d), r.actual, grupo_);
        boton->setAccessibleName(nombre);
        if (!r.disponible) {
            (new Velo(boton))->ponerOpacidad(kOpacidadPronto);
        }
        // The region is captured by value: the loop's reference points into regiones_, which a
        // later load replaces.
        connect(boton, &BotonBase::pulsado, this, [this, r] { QCoro::connect(tocar(r), this, [] {}); });
        grupo_->agregar(boton);
        filas_.append(boton);
        // Focus returns once the new row is in the group. Clearing the id stops a repeated one
        // from taking focus again; if the region has vanished, no row is focused here.
        if (!idEnfocado.isEmpty() && r.id == idEnfocado) {
            boton->setFocus();
            idEnfocado.clear();
        }
    }
}
