/*
 * Decides whether a look edit reaches the whole video or one piece, and offers the two buttons
 * that switch between them. DondeEfecto holds the choice as a flag and reports changes through its
 * callback; aplicaSoloAlTramo combines such a flag with the selection of the moment. The button
 * row listens for selection changes and refreshes its look and visibility in revisar.
 */
#include "video/inspector/Alcance.h"

#include "design/BotonTavro.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>

std::optional<EdicionVideo::Pieza> piezaMostrada(const EdicionVideo& edicion)
{
    // With a piece selected, the result of the lookup is returned as it comes; the first piece
    // stands in only when the selection is not a piece.
    const auto& s = edicion.seleccion();
    if (s && s->caso == Seleccion::Caso::pieza)
        return edicion.buscarPieza(s->id);
    if (edicion.piezas().isEmpty())
        return std::nullopt;
    return edicion.piezas().first();
}

bool aplicaSoloAlTramo(const EdicionVideo& edicion, bool soloEste)
{
    // The flag may still be true after the selection has moved off a piece, so the selection is
    // tested again here and the answer is then false.
    const auto& s = edicion.seleccion();
    return soloEste && s && s->caso == Seleccion::Caso::pieza;
}

EtiquetaBoton rotularRestablecer()
{
    return EtiquetaBoton{QStringLiteral("arrow-undo"), QStringLiteral("Restablecer"), 15};
}

DondeEfecto::DondeEfecto(EdicionVideo& edicion, bool soloEste, std::function<void(bool)> alCambiar, QWidget* padre)
    : QWidget(padre), edicion_(&edicion), soloEste_(soloEste), alCambiar_(std::move(alCambiar))
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    BotonTavro::Estilo estilo;
    estilo.tamano = BotonTavro::Tamano::chico;
    estilo.escala = 0.85;
    todo_ = new BotonTavro(estilo, EtiquetaBoton{std::nullopt, QStringLiteral("Todo el vídeo")}, this);
    tramo_ = new BotonTavro(estilo, EtiquetaBoton{std::nullopt, QStringLiteral("Este tramo")}, this);
    fila->addWidget(todo_);
    fila->addWidget(tramo_);
    fila->addStretch(1);
    connect(todo_, &BotonTavro::pulsado, this, [this] { ponerSoloEste(false); });
    connect(tramo_, &BotonTavro::pulsado, this, [this] { ponerSoloEste(true); });
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &DondeEfecto::revisar);
    // The connection covers later changes only; this call matches the row to the selection that
    // already exists.
    revisar();
}

void DondeEfecto::ponerSoloEste(bool soloEste)
{
    // Compared before the field is overwritten, so pressing the button already in force does not
    // call alCambiar_. The callback runs last, when the field and both buttons show the new
    // choice.
    const bool cambia = soloEste != soloEste_;
    soloEste_ = soloEste;
    revisar();
    if (cambia && alCambiar_)
        alCambiar_(soloEste_);
}

void DondeEfecto::revisar()
{
    auto estilo = [](BotonTavro* b, bool enVigor) {
        // The current style is copied and only its type changed, which keeps the size and scale
        // given in the constructor.
        BotonTavro::Estilo e = b->estilo();
        e.tipo = enVigor ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
        b->setEstilo(e);
    };
    estilo(todo_, !soloEste_);
    estilo(tramo_, soloEste_);
    // edicion_ is a QPointer and turns null once the edit is destroyed; the row then hides as if
    // no piece were selected.
    const bool pieza = edicion_ && edicion_->seleccion() && edicion_->seleccion()->caso == Seleccion::Caso::pieza;
    // Shown only beside its panel: a parentless row must not turn into a window.
    if (!pieza)
        hide();
    else if (parentWidget())
        show();
}
