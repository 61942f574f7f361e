#pragma once

// The console's general-purpose button. Three raised kinds (a coloured face on a darker base
// that is pushed down when pressed) and a flat text kind. Public API:
//   BotonTavro::Tipo     primario, tonal, peligro, texto
//   BotonTavro::Tamano   chico (42 high), normal (54), grande (66)
//   BotonTavro::Estilo   {tipo, tamano, soloIcono, presionado, flexible, escala}
//   BotonTavro(estilo, etiqueta, padre)    etiqueta is an EtiquetaBoton (icon and/or text)
//   setEstilo / estilo, setEtiqueta / etiqueta
//   BotonTavro::medidas(estilo)  -> Medidas{alto, radio, relleno, letra, profundidad}
//   cara()                        the face's rectangle as drawn now (raised kinds)
//   signal pulsado()              (from BotonBase), disabled with setEnabled(false)

#include "design/Animacion.h"
#include "design/BotonBase.h"
#include "design/EtiquetaBoton.h"

class QPainter;

class BotonTavro : public BotonBase {
    Q_OBJECT
public:
    enum class Tipo { primario, tonal, peligro, texto };
    enum class Tamano { chico, normal, grande };

    struct Estilo {
        Tipo tipo = Tipo::primario;
        Tamano tamano = Tamano::normal;
        bool soloIcono = false;
        bool presionado = false;
        bool flexible = false;
        qreal escala = 1;
    };

    struct Medidas {
        qreal alto;
        qreal radio;
        qreal relleno;
        qreal letra;
        qreal profundidad;
    };

    static Medidas medidas(const Estilo& estilo);

    BotonTavro(const Estilo& estilo, const EtiquetaBoton& etiqueta, QWidget* padre = nullptr);

    const Estilo& estilo() const { return estilo_; }
    void setEstilo(const Estilo& estilo);
    const EtiquetaBoton& etiqueta() const { return etiqueta_; }
    void setEtiqueta(const EtiquetaBoton& etiqueta);

    // Where the face is drawn at this moment (the raised kinds), and the base.
    QRectF cara() const;
    QRectF base() const;
    bool pareceHundido() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Draws the label in `zona` (the face less its padding); buttons with a label of their own
    // (a round icon before the text) paint it here.
    virtual void pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const;

    bool dentro(const QPointF& punto) const override;
    void alCambiarEstado() override;
    void paintEvent(QPaintEvent*) override;

private:
    void ajustarTamano();
    QFont fuente() const;

    Estilo estilo_;
    EtiquetaBoton etiqueta_;
    ValorSuave hundido_;
};
