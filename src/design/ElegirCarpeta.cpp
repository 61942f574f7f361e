/*
 * Asks for one folder through a modal dialog, unless a process-wide replacement function is set,
 * which then answers instead and gets the request without the parent widget.
 */
#include "design/ElegirCarpeta.h"

#include <QFileDialog>

namespace {

ElectorCarpeta& electorActual()
{
    static ElectorCarpeta elector;
    return elector;
}

} // namespace

void ponerElectorCarpeta(ElectorCarpeta elector) { electorActual() = std::move(elector); }

std::optional<QString> elegirCarpeta(const PedidoCarpeta& pedido, QWidget* padre)
{
    if (electorActual())
        return electorActual()(pedido);

    QFileDialog dialogo(padre);
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly, true);
    dialogo.setOption(QFileDialog::ReadOnly, false);
    dialogo.setDirectory(pedido.inicio);
    if (!pedido.aceptar.isEmpty())
        dialogo.setLabelText(QFileDialog::Accept, pedido.aceptar);
    // Closing the dialog gives nullopt, which callers can tell apart from a path; the empty check
    // protects first().
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return std::nullopt;
    return dialogo.selectedFiles().first();
}
