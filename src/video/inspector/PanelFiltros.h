#pragma once

// The "Filtros" tool: the fourteen looks, each previewed on the video's own frame, the chosen one
// marked, and the strength of the chosen look. Edits go to the whole video or the selected piece.
// Public API:
//   PanelFiltros(edicion)        follows the session's pieces, selection and thumbnails
//   filas(), muestras()          the preset rows and their previews, in preset order (tests)
//   intensidad()                 the "Intensidad" row, hidden without a preset
//   donde()                      the scope chooser
//   fotoDeMuestras(edicion)      the frame the previews show: the shown piece's thumbnail at its
//                                start + 0.2 s; none without a piece or thumbnails

#include "video/model/ColorTramo.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class BotonFila;
class DondeEfecto;
class EdicionVideo;
class FilaDeslizador;
class MuestraFiltro;

std::optional<QImage> fotoDeMuestras(const EdicionVideo& edicion);

class PanelFiltros : public QWidget {
    Q_OBJECT
public:
    explicit PanelFiltros(EdicionVideo& edicion, QWidget* padre = nullptr);

    QList<BotonFila*> filas() const { return filas_; }
    QList<MuestraFiltro*> muestras() const { return muestras_; }
    FilaDeslizador* intensidad() const { return intensidad_; }
    DondeEfecto* donde() const { return donde_; }

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    bool soloEste_ = false;
    DondeEfecto* donde_;
    QList<BotonFila*> filas_;
    QList<MuestraFiltro*> muestras_;
    QList<QWidget*> contenidos_;
    FilaDeslizador* intensidad_;
};
