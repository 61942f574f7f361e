/*
 * Lets the user pick the brush for the next stroke and writes each choice into the session, which
 * holds the actual settings. Its signals come back to revisar, which marks the current brush and
 * swatch, sets the thickness and hides the colour block for brushes without one. The rows are
 * matched to brushes by index, so filas_ and pinceles() must keep the same order. Callbacks carry
 * a weak pointer to the session instead of going through the panel, which matters most for the
 * colour chooser, as it can outlive the panel.
 */
#include "video/inspector/PanelDibujo.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/SelectorColor.h"
#include "design/Tokens.h"
#include "video/inspector/CaraPanel.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/FilaEleccion.h"
#include "video/inspector/MuestraColor.h"
#include "video/model/Casos.h"
#include "video/requests/EdicionVideo.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

using Pincel = Trazo::Pincel;

constexpr qreal kRellenoFila = 6;

struct Aspecto {
    QString icono;
    QString nombre;
    QString descripcion;
};

// The switch has no default, so compilers that check enum switches can warn when a new brush lacks
// its texts. The empty result after it covers values outside the enum.
Aspecto aspectoDe(Pincel pincel)
{
    switch (pincel) {
    case Pincel::lapiz: return {QStringLiteral("pencil"), QStringLiteral("Lápiz"), QStringLiteral("A mano alzada")};
    case Pincel::marcador:
        return {QStringLiteral("brush"), QStringLiteral("Marcador"), QStringLiteral("Ancho y transparente, para resaltar")};
    case Pincel::linea: return {QStringLiteral("remove"), QStringLiteral("Línea"), QStringLiteral("Recta, de un punto a otro")};
    case Pincel::flecha: return {QStringLiteral("arrow-forward"), QStringLiteral("Flecha"), QStringLiteral("Para señalar algo")};
    case Pincel::rectangulo: return {QStringLiteral("square"), QStringLiteral("Rectángulo"), QStringLiteral("Un recuadro")};
    case Pincel::elipse: return {QStringLiteral("ellipse"), QStringLiteral("Círculo"), QStringLiteral("Un círculo o un óvalo")};
    case Pincel::difuminar:
        return {QStringLiteral("eye-off"), QStringLiteral("Difuminar zona"),
                QStringLiteral("Pixela una parte: nombres, caras, datos")};
    case Pincel::borrador:
        return {QStringLiteral("close"), QStringLiteral("Borrador"),
                QStringLiteral("Pasa por encima de un trazo para quitarlo")};
    }
    return {};
}

// Decides whether the colour and thickness block is on show; both hide together.
bool tieneColor(Pincel pincel)
{
    return pincel != Pincel::difuminar && pincel != Pincel::borrador;
}

// Shows the thickness in thousandths as a whole number: 0.002 becomes "2" and 0.05 becomes "50",
// the two ends of the slider.
QString escribirGrosor(double grosor)
{
    return QString::number(qint64(std::round(grosor * 1000)));
}

} // namespace

const QList<Trazo::Pincel>& PanelDibujo::pinceles()
{
    // Built once, on first use, from the enum's case list and then kept for the whole run, so the
    // returned reference stays valid.
    static const QList<Pincel> lista = [] {
        QList<Pincel> l;
        for (const auto& caso : Casos<Pincel>::lista)
            l.append(caso.first);
        return l;
    }();
    return lista;
}

PanelDibujo::PanelDibujo(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    columna->addWidget(crearPista(QStringLiteral("Arrastra sobre la imagen para dibujar."), this));

    auto* lista = new QVBoxLayout;
    lista->setSpacing(8);
    const QPointer<EdicionVideo> sesion = &edicion;
    for (Pincel pincel : pinceles()) {
        const Aspecto a = aspectoDe(pincel);
        auto* fila = new FilaEleccion(a.icono, a.nombre, a.descripcion, kRellenoFila, this);
        // The brush is copied into the callback. The row does not mark itself; the mark follows
        // when the session reports pincelCambio.
        connect(fila, &FilaEleccion::pulsado, this, [sesion, pincel] {
            if (sesion)
                sesion->ponerPincel(pincel);
        });
        lista->addWidget(fila);
        filas_.append(fila);
    }
    columna->addLayout(lista);

    filasColor_ = new QWidget(this);
    auto* color = new QVBoxLayout(filasColor_);
    color->setContentsMargins(0, 0, 0, 0);
    color->setSpacing(14);
    // A swatch stands for a named text colour, while the brush stores components, so the choice is
    // converted before it reaches the session. revisar uses the same conversion to find the swatch
    // to mark.
    muestras_ = new MuestrasColor(
        [sesion](ColorTexto c) {
            if (sesion)
                sesion->ponerColorPincel(EdicionVideo::convertirColorTexto(c));
        },
        false);
    connect(muestras_->otro(), &BotonBase::pulsado, this, &PanelDibujo::abrirOtroColor);
    color->addWidget(new Propiedad(QStringLiteral("Color"), muestras_));
    grosor_ = new FilaDeslizador(QStringLiteral("Grosor"), edicion.grosorPincel(), 0.002, 0.05, escribirGrosor,
                                 [sesion](double v) {
                                     if (sesion)
                                         sesion->ponerGrosorPincel(v);
                                 });
    color->addWidget(grosor_);
    columna->addWidget(filasColor_);

    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::texto;
    estilo.tamano = BotonTavro::Tamano::normal;
    quitar_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("arrow-undo"), QStringLiteral("Quitar el último trazo"), 15},
                             this);
    connect(quitar_, &BotonTavro::pulsado, this, [sesion] {
        if (sesion)
            sesion->borrarUltimoTrazo();
    });
    columna->addWidget(quitar_, 0, Qt::AlignLeft);
    columna->addStretch(1);

    CaraPanel::seguirAltoParaAncho(this);
    connect(&edicion, &EdicionVideo::pincelCambio, this, &PanelDibujo::revisar);
    connect(&edicion, &EdicionVideo::colorPincelCambio, this, &PanelDibujo::revisar);
    connect(&edicion, &EdicionVideo::grosorPincelCambio, this, &PanelDibujo::revisar);
    connect(&edicion, &EdicionVideo::superpuestosCambio, this, &PanelDibujo::revisar);
    // Must come after all the parts exist, since revisar uses the rows, swatches, slider and
    // button without null checks.
    revisar();
}

void PanelDibujo::revisar()
{
    if (!edicion_)
        return;
    const Pincel actual = edicion_->pincel();
    for (int i = 0; i < filas_.size(); ++i)
        filas_[i]->ponerActual(pinceles().at(i) == actual);
    filasColor_->setVisible(tieneColor(actual));
    // Only a swatch whose components are exactly the brush's is marked.
    std::optional<ColorTexto> elegida;
    // If no named colour matches, for example after a free pick in the colour chooser, elegida
    // stays empty and no swatch is passed as chosen.
    for (const auto& caso : Casos<ColorTexto>::lista)
        if (EdicionVideo::convertirColorTexto(caso.first) == edicion_->colorPincel())
            elegida = caso.first;
    muestras_->ponerElegida(elegida);
    grosor_->ponerValor(edicion_->grosorPincel());
    // Only strokes count: with just other kinds of overlay in the video there is nothing for the
    // button to remove, so it is disabled.
    bool hayTrazo = false;
    for (const Superpuesto& s : edicion_->superpuestos())
        hayTrazo = hayTrazo || s.tipo.caso == Superpuesto::Tipo::Caso::trazo;
    quitar_->setEnabled(hayTrazo);
}

void PanelDibujo::abrirOtroColor()
{
    if (!edicion_)
        return;
    // A copy of the weak pointer goes into the callback, so it needs neither the panel nor a live
    // session when a colour is picked.
    const QPointer<EdicionVideo> sesion = edicion_;
    // From now on the colour panel's picks go to the brush, even after this panel is gone.
    SelectorColor::compartido().abrir(
        edicion_->colorPincel().aColor(),
        [sesion](QColor color) {
            if (sesion)
                sesion->ponerColorPincel(ColorRGB::desdeColor(color));
        },
        this);
}
