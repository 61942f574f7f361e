/*
 * Builds one slider per row of a colour table and turns each move into an edit of that single
 * grade field through the session. The panel keeps no values of its own: piezasCambio and
 * seleccionCambio lead to revisar, which reads the shown piece's grade back into the sliders and
 * the reset button. The scope flag soloEste_ is shared by the sliders and the reset, and is read
 * at the moment of each edit.
 */
#include "video/inspector/PanelAjustesColor.h"

#include "design/BotonTavro.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QVBoxLayout>

namespace {

ColorTramo gradoMostrado(const EdicionVideo& edicion)
{
    const auto pieza = piezaMostrada(edicion);
    return pieza ? pieza->color : ColorTramo{};
}

} // namespace

void restablecerAjustes(ColorTramo& grado, const QList<AjusteColor>& ajustes)
{
    // Neutral means the value in a default-built grade. Fields outside the table are left as they
    // are, so resetting one tool keeps the work of the others.
    static const ColorTramo neutro;
    for (const AjusteColor& a : ajustes)
        grado.*a.campo = neutro.*a.campo;
}

PanelAjustesColor::PanelAjustesColor(EdicionVideo& edicion, QList<AjusteColor> ajustes, QWidget* padre)
    : QWidget(padre), edicion_(&edicion), ajustes_(std::move(ajustes))
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    donde_ = new DondeEfecto(edicion, soloEste_, [this](bool v) { soloEste_ = v; }, this);
    columna->addWidget(donde_);

    const ColorTramo grado = gradoMostrado(edicion);
    for (const AjusteColor& a : ajustes_) {
        // The callback copies the name and the field pointer, so it does not depend on the loop
        // variable when the slider moves later.
        auto* fila = new FilaDeslizador(a.nombre, grado.*a.campo, a.minimo, a.maximo, a.formato,
                                        [this, nombre = a.nombre, campo = a.campo](double v) {
                                            if (edicion_)
                                                edicion_->fijarAjusteColor(nombre, aplicaSoloAlTramo(*edicion_, soloEste_),
                                                                           campo, v);
                                        },
                                        this);
        fila->setObjectName(a.nombre);
        columna->addWidget(fila);
        deslizadores_.append(fila);
    }

    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::texto;
    restablecer_ = new BotonTavro(estilo, rotularRestablecer(), this);
    connect(restablecer_, &BotonTavro::pulsado, this, [this] {
        if (!edicion_)
            return;
        edicion_->editarColor(QStringLiteral("Restablecer"), aplicaSoloAlTramo(*edicion_, soloEste_),
                              [ajustes = ajustes_](ColorTramo& c) { restablecerAjustes(c, ajustes); });
    });
    columna->addWidget(restablecer_, 0, Qt::AlignLeft);
    columna->addStretch(1);

    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelAjustesColor::revisar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelAjustesColor::revisar);
    revisar();
}

void PanelAjustesColor::revisar()
{
    if (!edicion_)
        return;
    const ColorTramo grado = gradoMostrado(*edicion_);
    // Both lists were filled in table order by the constructor, so index i means the same field in
    // each.
    for (int i = 0; i < ajustes_.size(); ++i)
        deslizadores_[i]->ponerValor(grado.*ajustes_[i].campo);
    restablecer_->setEnabled(tablaAjustada(ajustes_, grado));
}
