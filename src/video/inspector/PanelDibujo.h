#pragma once

// The panel of the tool `dibujo`: the brush the next stroke is drawn with (eight kinds), its
// colour and thickness, which are the session's own settings (no undo step, finished strokes
// untouched), and "Quitar el último trazo". Blur and eraser have no colour or thickness.
// Public API:
//   PanelDibujo(edicion, padre)
//   pinceles()                 the eight brushes in order
//   filas(), muestras(), grosor(), quitar(), filasColor()   the parts on show (tests)

#include "video/model/Trazo.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BotonTavro;
class EdicionVideo;
class FilaDeslizador;
class FilaEleccion;
class MuestrasColor;

class PanelDibujo : public QWidget {
    Q_OBJECT
public:
    explicit PanelDibujo(EdicionVideo& edicion, QWidget* padre = nullptr);

    static const QList<Trazo::Pincel>& pinceles();

    QList<FilaEleccion*> filas() const { return filas_; }
    MuestrasColor* muestras() const { return muestras_; }
    FilaDeslizador* grosor() const { return grosor_; }
    BotonTavro* quitar() const { return quitar_; }
    QWidget* filasColor() const { return filasColor_; }

private:
    void revisar();
    void abrirOtroColor();

    QPointer<EdicionVideo> edicion_;
    QList<FilaEleccion*> filas_;
    QWidget* filasColor_;
    MuestrasColor* muestras_;
    FilaDeslizador* grosor_;
    BotonTavro* quitar_;
};
