#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The modal folder chooser, so tests can answer it.
//
//   PedidoCarpeta{inicio, aceptar}   the folder it opens in and its confirm button's text
//   elegirCarpeta(pedido, padre)     folders only, new folders allowed; the chosen local path,
//                                    none when the user closed it without choosing
//   ponerElectorCarpeta(elector)     answers every later ask with `elector`; an empty one brings
//                                    the dialog back
struct PedidoCarpeta {
    QString inicio;
    QString aceptar;
};

using ElectorCarpeta = std::function<std::optional<QString>(const PedidoCarpeta&)>;

std::optional<QString> elegirCarpeta(const PedidoCarpeta& pedido, QWidget* padre = nullptr);
void ponerElectorCarpeta(ElectorCarpeta elector);
