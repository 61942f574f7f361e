/*
 * Builds a fixed screen in one pass: a row for each provider name, then a card explaining why none
 * can be connected yet. The constructor does all the work and connects no signals, so the rows
 * stay as first drawn.
 */
#include "settings/AjusteConectadas.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/FilaAjuste.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/TextoAjuste.h"

namespace {

constexpr qreal kRadio = 26;
constexpr int kRellenoVertical = 8;

} // namespace

// This list alone decides which rows exist and their order; a name added here gets its row,
// description and accessible name from the loop below.
QStringList AjusteConectadas::proveedores()
{
    return {QStringLiteral("Google"), QStringLiteral("GitHub"), QStringLiteral("Apple")};
}

AjusteConectadas::AjusteConectadas(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Cuentas conectadas"),
                     QStringLiteral("Entra a Tavro con una cuenta que ya tienes, sin otra contraseña."), std::move(volver), padre)
{
    auto* grupo = new GrupoAjustes(QStringLiteral("Proveedores"), this);
    for (const QString& nombre : proveedores()) {
        FilaAjuste::Datos d;
        d.ico = QStringLiteral("link");
        d.titulo = nombre;
        d.desc = QStringLiteral("Entra a Tavro con tu cuenta de ") + nombre + QStringLiteral(".");
        d.valor = QStringLiteral("Pronto");
        // No arrow, as the row leads nowhere.
        d.flecha = false;
        auto* fila = new FilaAjuste(d);
        fila->setAccessibleName(nombre);
        // Only vertical padding is added around the row; the sides stay at 0.
        grupo->agregar(new FondoSuave(fila, kRadio, QMargins(0, kRellenoVertical, 0, kRellenoVertical), grupo));
        // Appended in loop order, so filas_ and proveedores share their indexes.
        filas_.append(fila);
    }
    agregar(grupo);

    auto* tarjeta = new TarjetaAjuste(QStringLiteral("Por qué todavía no"), this);
    tarjeta->agregar(new TextoAjuste(QStringLiteral("Tavro necesita registrarse como app en cada uno de estos servicios. "
                                                    "Cuando esté, podrás conectarlas aquí; tu contraseña seguirá funcionando."),
                                     lexend(14), tintaSecundaria(), tarjeta));
    agregar(tarjeta);
}
