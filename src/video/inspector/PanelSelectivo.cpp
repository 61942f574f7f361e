/*
 * Shows one piece's colour grade as a row of hue swatches and three sliders for the chosen band,
 * and sends each slider move to the session as an edit of a single value. The widgets are only a
 * view: a change of pieces or selection, or a click on another swatch, runs revisar(), which reads
 * the grade again and refreshes them. A band's enum value is also its index, both in the table of
 * names and hues and in the stored list, so the table must keep the order of ColorHSL.
 */
#include "video/inspector/PanelSelectivo.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/AjusteColor.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

struct Banda {
    // A raw UTF-16 pointer lets the table be constexpr; nombreBanda() builds the QString on each
    // call.
    const char16_t* nombre;
    double tono;
};

// In band order: the label and the hue of the swatch.
constexpr Banda bandas[] = {
    {u"Rojo", 0}, {u"Naranja", 30}, {u"Amarillo", 60}, {u"Verde", 120},
    {u"Aguamarina", 180}, {u"Azul", 225}, {u"Morado", 270}, {u"Magenta", 315},
};

ColorTramo gradoMostrado(const EdicionVideo& edicion)
{
    // With no piece to show, a default grade stands in, so revisar() always has values to put in
    // the controls.
    const auto pieza = piezaMostrada(edicion);
    return pieza ? pieza->color : ColorTramo{};
}

bool algunaCambiada(const ColorTramo& grado)
{
    for (ColorHSL b : todosLosColoresHSL())
        if (bandaCambiada(grado, b))
            return true;
    return false;
}

} // namespace

QString nombreBanda(ColorHSL banda)
{
    // The index is not checked: each ColorHSL value needs its own row in bandas.
    return QString::fromUtf16(bandas[int(banda)].nombre);
}

double tonoBanda(ColorHSL banda)
{
    return bandas[int(banda)].tono;
}

ColorTramo::HSL leerBanda(const ColorTramo& grado, ColorHSL banda)
{
    // QList::value() returns a default HSL when the index is past the end, so a shorter stored
    // list can be read without a size test.
    return grado.hsl.value(int(banda));
}

bool bandaCambiada(const ColorTramo& grado, ColorHSL banda)
{
    const ColorTramo::HSL b = leerBanda(grado, banda);
    // The comparison with zero is exact, so even 0.01 on one slider counts as a change.
    return b.tono != 0 || b.saturacion != 0 || b.luz != 0;
}

MuestraBanda::MuestraBanda(ColorHSL banda, QWidget* padre) : BotonBase(padre), banda_(banda)
{
    setFixedSize(int(lado), int(lado));
    setToolTip(nombreBanda(banda));
    setAccessibleName(nombreBanda(banda));
    repintarConTema(this);
}

void MuestraBanda::ponerEstado(bool elegida, bool cambiada)
{
    // revisar() calls this for every swatch on each refresh; equal states skip the repaint.
    if (elegida == elegida_ && cambiada == cambiada_)
        return;
    elegida_ = elegida;
    cambiada_ = cambiada;
    update();
}

bool MuestraBanda::dentro(const QPointF& p) const
{
    const QPointF centro(lado / 2, lado / 2);
    const QPointF d = p - centro;
    // Compares squared distances. With a side of 26 the limit is 169, so the point (1, 1), at 144
    // + 144 = 288, lies outside although it is within the square widget.
    return d.x() * d.x() + d.y() * d.y() <= lado * lado / 4;
}

void MuestraBanda::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(0, 0, lado, lado);
    p.setPen(Qt::NoPen);
    // Qt takes the hue as a fraction of a turn: 225 degrees becomes 0.625.
    p.setBrush(QColor::fromHsvF(float(tonoBanda(banda_) / 360), 0.75f, 0.9f));
    p.drawEllipse(circulo);
    // The ring lies inside the circle.
    const qreal ancho = anchoBorde();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(elegida_ ? azulMarca().actual() : separador().actual(), ancho));
    // A pen straddles its path, so the path moves in by half the width: a ring of 3 runs along 1.5
    // to 24.5 and its outer edge meets the circle at 0 and 26.
    p.drawEllipse(circulo.adjusted(ancho / 2, ancho / 2, -ancho / 2, -ancho / 2));
    if (cambiada_) {
        p.setPen(Qt::NoPen);
        p.setBrush(tintaPrincipal().actual());
        p.drawEllipse(QRectF(lado - punto, 0, punto, punto));
    }
}

PanelSelectivo::PanelSelectivo(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    // The callback only stores the scope; sliders and reset read soloEste_ at the moment of each
    // edit.
    donde_ = new DondeEfecto(edicion, soloEste_, [this](bool v) { soloEste_ = v; }, this);
    columna->addWidget(donde_);

    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    for (ColorHSL b : todosLosColoresHSL()) {
        auto* m = new MuestraBanda(b, this);
        connect(m, &BotonBase::pulsado, this, [this, b] { elegir(b); });
        fila->addWidget(m, 0, Qt::AlignVCenter);
        muestras_.append(m);
    }
    fila->addStretch(1);
    columna->addLayout(fila);

    rotulo_ = new Rotulo(nombreBanda(elegido_), lexend(14, QFont::DemiBold), tintaPrincipal(), this);
    columna->addWidget(rotulo_);

    // Each slider writes one value of the band chosen now; the band's name is in the step's name,
    // so two bands never fold into one undo step.
    using Cambio = void (EdicionVideo::*)(const QString&, bool, int, double);
    // The row order is fixed by revisar(), which fills deslizadores_ by position: hue, saturation,
    // luminance.
    const struct {
        QString titulo;
        QString paso;
        Cambio cambio;
    } filas[] = {
        {QStringLiteral("Tono"), QStringLiteral("Tono del "), &EdicionVideo::cambiarTonoSelectivo},
        {QStringLiteral("Saturación"), QStringLiteral("Saturación del "), &EdicionVideo::cambiarSaturacionSelectiva},
        {QStringLiteral("Luminancia"), QStringLiteral("Luminancia del "), &EdicionVideo::cambiarLuzSelectiva},
    };
    for (const auto& f : filas) {
        // The step prefix and the member pointer are captured by copy because filas dies with the
        // constructor. For the blue band the first slider's step is named "Tono del azul".
        auto* d = new FilaDeslizador(f.titulo, 0, -1, 1, formatoConSigno,
                                     [this, paso = f.paso, cambio = f.cambio](double v) {
                                         if (!edicion_)
                                             return;
                                         (edicion_->*cambio)(paso + nombreBanda(elegido_).toLower(),
                                                             aplicaSoloAlTramo(*edicion_, soloEste_), int(elegido_), v);
                                     },
                                     this);
        columna->addWidget(d);
        deslizadores_.append(d);
    }

    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::texto;
    restablecer_ = new BotonTavro(
        estilo, EtiquetaBoton{QStringLiteral("arrow-undo"), QStringLiteral("Restablecer todos los colores"), 15}, this);
    connect(restablecer_, &BotonTavro::pulsado, this, [this] {
        if (edicion_)
            edicion_->restablecerColoresSelectivos(QStringLiteral("Restablecer colores"),
                                                   aplicaSoloAlTramo(*edicion_, soloEste_));
    });
    columna->addWidget(restablecer_, 0, Qt::AlignLeft);
    columna->addStretch(1);

    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelSelectivo::revisar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelSelectivo::revisar);
    // Comes last because revisar() uses the swatches, label, sliders and button without null
    // checks.
    revisar();
}

void PanelSelectivo::elegir(ColorHSL banda)
{
    if (banda == elegido_)
        return;
    // The chosen band lives only in this panel, so no session signal announces it and the refresh
    // is called directly.
    elegido_ = banda;
    revisar();
}

void PanelSelectivo::revisar()
{
    if (!edicion_)
        return;
    const ColorTramo grado = gradoMostrado(*edicion_);
    for (MuestraBanda* m : muestras_)
        m->ponerEstado(m->banda() == elegido_, bandaCambiada(grado, m->banda()));
    rotulo_->setTexto(nombreBanda(elegido_));
    const ColorTramo::HSL b = leerBanda(grado, elegido_);
    deslizadores_[0]->ponerValor(b.tono);
    deslizadores_[1]->ponerValor(b.saturacion);
    deslizadores_[2]->ponerValor(b.luz);
    restablecer_->setEnabled(algunaCambiada(grado));
}
