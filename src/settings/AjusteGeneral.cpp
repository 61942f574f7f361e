/*
 * Shows a fixed table of destinations as tappable rows and keeps the values on three of them in
 * step with the account data. The constructor first builds each row without a value, then
 * `seguirDatos` fills in support, region and open sessions, and does so again on each `cambio`
 * signal. `ponerFila` creates and swaps the rows and updates the button, value and title lookups
 * together. A tap passes the row's destination to `empujar`.
 */
#include "settings/AjusteGeneral.h"

#include "settings/AjusteRegion.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"

#include <QVBoxLayout>

namespace {

using C = Ajuste::Caso;

struct FilaGeneral {
    const char* ico;
    const char* titulo;
    const char* desc;
    C destino;
};

// The order here is the order on screen, and `kSoporte`, `kRegion` and `kDispositivos` are
// positions in it, so moving a row means changing them too. Titles are also lookup keys, so they
// must stay distinct.
const FilaGeneral kFilas[] = {
    {"information-circle", "Información", "Todos los datos de tu TAVRO ID.", C::informacion},
    {"server", "Almacenamiento", "Cuántos datos guarda tu TAVRO ID.", C::almacenamiento},
    {"headset", "Tavro Support", "Una línea directa con el equipo de Tavro.", C::soporte},
    {"people", "Compartir", "Con quién compartes tu TAVRO ID.", C::compartir},
    {"earth", "Región", "Dónde se guardan y procesan tus datos.", C::region},
    {"laptop", "Dispositivos", "Los dispositivos conectados a tu TAVRO ID.", C::dispositivos},
};
constexpr int kNumeroFilas = 6;
constexpr int kSoporte = 2;
constexpr int kRegion = 4;
constexpr int kDispositivos = 5;

} // namespace

AjusteGeneral::AjusteGeneral(DatosCuenta* datos, std::function<void(const Ajuste&)> empujar,
                             std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("General"), QStringLiteral("Todo sobre los datos de tu TAVRO ID y cómo funciona."),
                     std::move(volver), padre),
      datos_(datos), empujar_(std::move(empujar))
{
    grupo_ = new GrupoAjustes(std::nullopt, this);
    agregar(grupo_);
    // Both lists need an entry before `ponerFila` reads them. The null button is what forces the
    // first build, since the value already equals the empty one.
    for (int i = 0; i < kNumeroFilas; ++i) {
        botones_.append(nullptr);
        valores_.append(std::nullopt);
        ponerFila(i, std::nullopt);
    }
    if (datos_)
        connect(datos_, &DatosCuenta::cambio, this, &AjusteGeneral::seguirDatos);
    seguirDatos();
}

// An unknown title and a row without a value both give none.
std::optional<QString> AjusteGeneral::valor(const QString& titulo) const
{
    for (int i = 0; i < kNumeroFilas; ++i)
        if (QString::fromUtf8(kFilas[i].titulo) == titulo)
            return valores_.at(i);
    return std::nullopt;
}

std::optional<QString> AjusteGeneral::valorSoporte(const std::optional<CuentaWeb>& cuenta)
{
    if (!cuenta)
        return std::nullopt;
    return cuenta->soporte ? QStringLiteral("Encendido") : QStringLiteral("Apagado");
}

std::optional<QString> AjusteGeneral::valorRegion(const std::optional<CuentaWeb>& cuenta)
{
    if (!cuenta)
        return std::nullopt;
    return nombrarRegion(cuenta->region).first;
}

std::optional<QString> AjusteGeneral::valorSesiones(std::optional<int> sesiones)
{
    if (!sesiones)
        return std::nullopt;
    // Only 1 takes the singular: 0 gives "0 abiertas" and 3 gives "3 abiertas".
    if (*sesiones == 1)
        return QStringLiteral("1 abierta");
    return QString::number(*sesiones) + QStringLiteral(" abiertas");
}

void AjusteGeneral::seguirDatos()
{
    const std::optional<CuentaWeb> cuenta = datos_ ? datos_->cuenta() : std::nullopt;
    ponerFila(kSoporte, valorSoporte(cuenta));
    ponerFila(kRegion, valorRegion(cuenta));
    ponerFila(kDispositivos, valorSesiones(datos_ ? datos_->sesionesAbiertas() : std::nullopt));
}

void AjusteGeneral::ponerFila(int indice, const std::optional<QString>& valor)
{
    // A row's value is fixed when it is built, so a new value means a new row in the same place.
    if (botones_.at(indice) && valores_.at(indice) == valor)
        return;
    const FilaGeneral& f = kFilas[indice];
    FilaAjuste::Datos d;
    d.ico = QString::fromUtf8(f.ico);
    d.titulo = QString::fromUtf8(f.titulo);
    d.desc = QString::fromUtf8(f.desc);
    d.valor = valor;
    d.flecha = true;
    auto* boton = new EstiloFila(new FilaAjuste(d), false, grupo_);
    boton->setAccessibleName(d.titulo);
    const Ajuste destino = Ajuste::de(f.destino);
    connect(boton, &BotonBase::pulsado, this, [this, destino] {
        if (empujar_)
            empujar_(destino);
    });
    QWidget* viejo = botones_.at(indice);
    if (viejo) {
        // Read before the old row is hidden, because hiding a widget takes its focus away;
        // keyboard users then stay on the same row.
        const bool enfocado = viejo->hasFocus();
        // `replaceWidget` hands back the old layout item, which the caller must delete; the old
        // widget itself is untouched and goes separately.
        delete grupo_->cuerpo()->replaceWidget(viejo, boton);
        viejo->deleteLater();
        viejo->hide();
        if (enfocado)
            boton->setFocus();
    } else {
        grupo_->agregar(boton);
    }
    botones_[indice] = boton;
    valores_[indice] = valor;
    // Overwrites the entry of the same title, so `fila` doesn't return the row being deleted.
    filas_.insert(d.titulo, boton);
}
