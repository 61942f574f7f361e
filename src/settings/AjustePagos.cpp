/*
 * Fills the payments screen once, in its constructor, from a fixed table: each entry becomes a
 * FilaAjuste wrapped in a FondoSuave inside one group, with a notice below.
 */
#include "settings/AjustePagos.h"

#include "design/Aviso.h"
#include "settings/FilaAjuste.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"

namespace {

constexpr qreal kRadio = 26;
constexpr int kRellenoVertical = 8;

struct Renglon {
    const char* ico;
    const char* titulo;
    const char* desc;
    const char* valor; // null: the row shows no value
};

const Renglon kBilletera[] = {
    {"card", "Métodos de pago", "Tarjetas y otras formas de pagar.", "Pronto"},
    {"wallet", "Saldo", "Créditos para usar en Tavro.", "0 créditos"},
    {"receipt", "Facturas", "Todavía no hay facturas.", nullptr},
};

} // namespace

AjustePagos::AjustePagos(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Pagos y billetera"), QStringLiteral("Cuando lleguen, tus métodos de pago, saldo y facturas."),
                     std::move(volver), padre)
{
    auto* grupo = new GrupoAjustes(QStringLiteral("Billetera"), this);
    for (const Renglon& r : kBilletera) {
        FilaAjuste::Datos d;
        d.ico = QString::fromUtf8(r.ico);
        d.titulo = QString::fromUtf8(r.titulo);
        d.desc = QString::fromUtf8(r.desc);
        // The "Facturas" entry has a null valor, so its field keeps the default of Datos.
        if (r.valor)
            d.valor = QString::fromUtf8(r.valor);
        // No row here is connected to an action, so the arrow is turned off.
        d.flecha = false;
        auto* fila = new FilaAjuste(d);
        fila->setAccessibleName(d.titulo);
        grupo->agregar(new FondoSuave(fila, kRadio, QMargins(0, kRellenoVertical, 0, kRellenoVertical), grupo));
        // Keeps the row itself, not the FondoSuave around it, so filas() follows the order of
        // kBilletera.
        filas_.append(fila);
    }
    agregar(grupo);

    agregar(new Aviso(QStringLiteral("Todavía no hay cobros en Tavro. Cuando lleguen los pagos, los verás aquí."), Aviso::Tipo::nota,
                      QStringLiteral("information-circle"), this));
}
