#pragma once

// Where a look edit goes: the whole video, or the selected piece alone. Public API:
//   piezaMostrada(edicion)          the piece whose values a panel shows: the selected piece,
//                                   else the first; none with an empty cut list
//   aplicaSoloAlTramo(edicion, soloEste)  the scope flag every look edit receives
//   DondeEfecto(edicion, soloEste, alCambiar)
//                                   "Todo el vídeo" / "Este tramo", shown only while a piece is
//                                   selected; it follows the selection by itself
//   rotularRestablecer()            the label of a panel's reset button

#include "design/EtiquetaBoton.h"
#include "video/model/EdicionVideoTipos.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BotonTavro;
class EdicionVideo;

std::optional<EdicionVideoTipos::Pieza> piezaMostrada(const EdicionVideo& edicion);
bool aplicaSoloAlTramo(const EdicionVideo& edicion, bool soloEste);
EtiquetaBoton rotularRestablecer();

class DondeEfecto : public QWidget {
    Q_OBJECT
public:
    DondeEfecto(EdicionVideo& edicion, bool soloEste, std::function<void(bool)> alCambiar, QWidget* padre = nullptr);

    bool soloEste() const { return soloEste_; }
    void ponerSoloEste(bool soloEste);
    BotonTavro* todo() const { return todo_; }
    BotonTavro* tramo() const { return tramo_; }

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    bool soloEste_;
    std::function<void(bool)> alCambiar_;
    BotonTavro* todo_;
    BotonTavro* tramo_;
};
