/*
 * Lists the ways into the account as rows, each of which pushes its own settings screen through
 * empujar_. Everything is drawn by construir, which runs once from the constructor and again on
 * each cuentaCambio, replacing the whole group instead of editing rows. Pointers obtained from
 * fila() therefore hold only until the next account change.
 */
#include "settings/AjusteAcceso.h"

#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"

#include <QVBoxLayout>

AjusteAcceso::AjusteAcceso(DatosCuenta* datos, std::function<void(const Ajuste&)> empujar, std::function<void()> volver,
                           QWidget* padre)
    : PantallaAjuste(QStringLiteral("Inicio de sesión y seguridad"),
                     QStringLiteral("Con qué entras a Tavro y cómo lo proteges."), std::move(volver), padre),
      datos_(datos), empujar_(std::move(empujar))
{
    // Without account data there is nothing to follow, yet the rows are still built below, with no
    // address shown.
    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, &AjusteAcceso::construir);
    construir();
}

// Empty both when there is no DatosCuenta, or it has been destroyed (datos_ is a QPointer), and
// when its account is not loaded yet.
std::optional<QString> AjusteAcceso::valorCorreo() const
{
    if (datos_ && datos_->cuenta())
        return datos_->cuenta()->correo;
    return std::nullopt;
}

void AjusteAcceso::construir()
{
    // The rows only draw their value, so a new address means new rows.
    if (grupo_) {
        // The old group leaves the layout and is hidden at once, because deleteLater frees it only
        // when control returns to the event loop. Until then it would still be visible beside its
        // replacement.
        cuerpo()->removeWidget(grupo_);
        grupo_->hide();
        grupo_->deleteLater();
    }
    // Cleared before the new rows go in, so that no entry keeps pointing at a row about to be
    // deleted.
    filas_.clear();
    grupo_ = new GrupoAjustes(std::nullopt, this);
    struct Fila {
        QString ico, titulo, desc;
        std::optional<QString> valor;
        Ajuste destino;
    };
    // The password value is a fixed string of bullets and says nothing about the length of the
    // real password.
    const Fila filas[] = {
        {QStringLiteral("mail"), QStringLiteral("Correo"), QStringLiteral("Donde te escribimos. También sirve para entrar."),
         valorCorreo(), Ajuste::de(Ajuste::Caso::correo)},
        {QStringLiteral("lock-closed"), QStringLiteral("Contraseña"),
         QStringLiteral("Cámbiala cuando quieras; cerramos las otras sesiones."), QString::fromUtf8(puntosClave),
         Ajuste::de(Ajuste::Caso::clave)},
    };
    for (const Fila& f : filas) {
        FilaAjuste::Datos d;
        d.ico = f.ico;
        d.titulo = f.titulo;
        d.desc = f.desc;
        d.valor = f.valor;
        auto* boton = new EstiloFila(new FilaAjuste(d), false, grupo_);
        boton->setAccessibleName(f.titulo);
        // The destination is copied into the lambda, since filas is a local array that ends with
        // this call.
        connect(boton, &BotonBase::pulsado, this, [this, destino = f.destino] {
            if (empujar_)
                empujar_(destino);
        });
        grupo_->agregar(boton);
        filas_.insert(f.titulo, boton);
    }
    agregar(grupo_);
}
