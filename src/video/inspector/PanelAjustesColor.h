#pragma once

// The light, colour, detail and finish tools: one slider per row of the tool's table and a reset
// of those rows. Edits go to the whole video or the selected piece; the values shown are the
// shown piece's. Public API:
//   PanelAjustesColor(edicion, ajustes)   ajustes: AjusteColor::luz() and the like
//   deslizadores()                        the slider rows, in table order (tests)
//   restablecer(), donde()                the reset button and the scope chooser
//   restablecerAjustes(grado, ajustes)    the grade with the table's fields back to neutral

#include "video/inspector/AjusteColor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BotonTavro;
class DondeEfecto;
class EdicionVideo;
class FilaDeslizador;

void restablecerAjustes(ColorTramo& grado, const QList<AjusteColor>& ajustes);

class PanelAjustesColor : public QWidget {
    Q_OBJECT
public:
    PanelAjustesColor(EdicionVideo& edicion, QList<AjusteColor> ajustes, QWidget* padre = nullptr);

    QList<FilaDeslizador*> deslizadores() const { return deslizadores_; }
    BotonTavro* restablecer() const { return restablecer_; }
    DondeEfecto* donde() const { return donde_; }

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    QList<AjusteColor> ajustes_;
    bool soloEste_ = false;
    DondeEfecto* donde_;
    QList<FilaDeslizador*> deslizadores_;
    BotonTavro* restablecer_;
};
