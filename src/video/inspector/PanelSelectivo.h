#pragma once

// The "Color selectivo" tool: eight colour bands as swatches; the chosen band's hue, saturation
// and luminance sliders, and a reset of every band. Edits go to the whole video or the selected
// piece; a grade stored with fewer than eight bands reads the missing ones as zero. Public API:
//   PanelSelectivo(edicion)               opens on "Azul"
//   elegido(), elegir(banda)              the chosen band
//   muestras(), deslizadores(), restablecer(), donde(), rotuloBanda()   its parts (tests)
//   nombreBanda(banda), tonoBanda(banda)  the band's label and hue in degrees
//   leerBanda(grado, banda)               the band's values, zero when the grade lacks it
//   bandaCambiada(grado, banda)           any of its three values is not zero

#include "design/BotonBase.h"
#include "video/model/ColorTramo.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BotonTavro;
class DondeEfecto;
class EdicionVideo;
class FilaDeslizador;
class Rotulo;

QString nombreBanda(ColorHSL banda);
double tonoBanda(ColorHSL banda);
ColorTramo::HSL leerBanda(const ColorTramo& grado, ColorHSL banda);
bool bandaCambiada(const ColorTramo& grado, ColorHSL banda);

// One band's swatch: a filled circle, ringed wider when chosen, with a dot when changed.
class MuestraBanda : public BotonBase {
    Q_OBJECT
public:
    static constexpr qreal lado = 26;
    static constexpr qreal punto = 7;

    explicit MuestraBanda(ColorHSL banda, QWidget* padre = nullptr);

    ColorHSL banda() const { return banda_; }
    void ponerEstado(bool elegida, bool cambiada);
    bool elegida() const { return elegida_; }
    bool cambiada() const { return cambiada_; }
    qreal anchoBorde() const { return elegida_ ? 3 : 1; }

    QSize sizeHint() const override { return QSize(int(lado), int(lado)); }

protected:
    bool dentro(const QPointF& punto) const override;
    void paintEvent(QPaintEvent*) override;

private:
    ColorHSL banda_;
    bool elegida_ = false;
    bool cambiada_ = false;
};

class PanelSelectivo : public QWidget {
    Q_OBJECT
public:
    explicit PanelSelectivo(EdicionVideo& edicion, QWidget* padre = nullptr);

    ColorHSL elegido() const { return elegido_; }
    void elegir(ColorHSL banda);

    QList<MuestraBanda*> muestras() const { return muestras_; }
    QList<FilaDeslizador*> deslizadores() const { return deslizadores_; }
    BotonTavro* restablecer() const { return restablecer_; }
    DondeEfecto* donde() const { return donde_; }
    Rotulo* rotuloBanda() const { return rotulo_; }

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    bool soloEste_ = false;
    ColorHSL elegido_ = ColorHSL::azul;
    DondeEfecto* donde_;
    QList<MuestraBanda*> muestras_;
    Rotulo* rotulo_;
    QList<FilaDeslizador*> deslizadores_;
    BotonTavro* restablecer_;
};
