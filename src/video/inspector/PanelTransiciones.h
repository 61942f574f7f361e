#pragma once

// The panel of the tool `transiciones`: how the video passes from one piece to the next, for
// every cut or for the cut selected ("Dónde"), and how long that lasts ("Cómo"). The scope is the
// session's selection: a transition selection of a piece that exists means that cut, anything
// else every cut. Mixed cuts mark no row and hide the slider. Public API:
//   PanelTransiciones(edicion, padre)
//   opciones()            none ("Corte directo"), disolver, negro, deslizar, in the rows' order
//   corteElegido()        the piece after the selected cut, if any
//   actual()              the current choice: none when the cuts are mixed, else the choice
//                         (itself optional: a direct cut)
//   aviso(), chips(), filas(), duracion()   the parts on show (tests)

#include "video/model/EdicionVideoTipos.h"
#include "video/model/Transicion.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class BotonTavro;
class EdicionVideo;
class FilaDeslizador;
class FilaEleccion;
class FlowChips;
class Rotulo;

class PanelTransiciones : public QWidget {
    Q_OBJECT
public:
    explicit PanelTransiciones(EdicionVideo& edicion, QWidget* padre = nullptr);

    static const QList<std::optional<Transicion>>& opciones();

    std::optional<EdicionVideoTipos::Pieza> corteElegido() const;
    std::optional<std::optional<Transicion>> actual() const;

    Rotulo* aviso() const { return aviso_; }
    QList<BotonTavro*> chips() const { return chips_; }
    QList<FilaEleccion*> filas() const { return filas_; }
    FilaDeslizador* duracion() const { return duracion_; }

private:
    void revisar();
    void rehacerChips(const QStringList& etiquetas, const QStringList& ayudas);
    void elegir(const std::optional<Transicion>& transicion);
    void cambiarDuracion(double segundos);

    QPointer<EdicionVideo> edicion_;
    Rotulo* aviso_;
    QWidget* secciones_;
    QWidget* zonaChips_;
    FlowChips* flujo_;
    QList<BotonTavro*> chips_;
    QStringList etiquetas_;
    QList<FilaEleccion*> filas_;
    FilaDeslizador* duracion_;
};
