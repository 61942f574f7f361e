/*
 * Chooses the transition and its duration for one cut or for all cuts together. The chips choose
 * the cut through the session's selection, the rows and the slider edit it, and the session's
 * signals bring the result back through revisar(). A transition is stored in the piece that
 * follows the cut, so cut k is the piece at index k and the first piece has none to show. With
 * fewer than two pieces a hint takes the place of the controls.
 */
#include "video/inspector/PanelTransiciones.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/CaraPanel.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/FilaEleccion.h"
#include "video/requests/EdicionVideo.h"

#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr qreal kRellenoFila = 7;
// Limits of the duration slider, in seconds.
constexpr double kDuracionMinima = 0.2;
constexpr double kDuracionMaxima = 2.0;

struct Aspecto {
    QString icono;
    QString titulo;
    QString descripcion;
};

// An empty optional is a choice of its own here, the direct cut, and not a missing value.
Aspecto aspectoDe(const std::optional<Transicion>& t)
{
    if (!t)
        return {QStringLiteral("close"), QStringLiteral("Corte directo"),
                QStringLiteral("Pasa de un tramo al otro sin efecto")};
    // With no default case, compilers can warn when a new Transicion has no text; the empty
    // Aspecto below is for values outside the enum.
    switch (*t) {
    case Transicion::disolver:
        return {QStringLiteral("layers"), QStringLiteral("Disolver"), QStringLiteral("Un tramo se funde en el siguiente")};
    case Transicion::negro:
        return {QStringLiteral("contrast"), QStringLiteral("Fundido a negro"), QStringLiteral("Baja a negro y vuelve")};
    case Transicion::deslizar:
        return {QStringLiteral("arrow-forward"), QStringLiteral("Deslizar"),
                QStringLiteral("El siguiente entra desde un lado")};
    }
    return {};
}

BotonTavro::Estilo estiloChip(bool actual)
{
    BotonTavro::Estilo e;
    e.tipo = actual ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
    e.tamano = BotonTavro::Tamano::chico;
    e.escala = 0.85;
    return e;
}

Rotulo* crearTitulo(const QString& texto, QWidget* padre)
{
    return new Rotulo(texto, lexend(13, QFont::DemiBold), tintaSecundaria(), padre);
}

} // namespace

const QList<std::optional<Transicion>>& PanelTransiciones::opciones()
{
    // The order matters: the constructor makes one row per entry and revisar() matches filas_ to
    // this list by index.
    static const QList<std::optional<Transicion>> lista{std::nullopt, Transicion::disolver, Transicion::negro,
                                                        Transicion::deslizar};
    return lista;
}

PanelTransiciones::PanelTransiciones(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    aviso_ = crearPista(QStringLiteral("Las transiciones van entre dos tramos. Divide el vídeo (Ctrl+B) o quita una parte "
                                       "para tener un corte."),
                        this);
    columna->addWidget(aviso_);

    secciones_ = new QWidget(this);
    auto* partes = new QVBoxLayout(secciones_);
    partes->setContentsMargins(0, 0, 0, 0);
    partes->setSpacing(14);

    auto* donde = new QVBoxLayout;
    donde->setSpacing(8);
    donde->addWidget(crearTitulo(QStringLiteral("Dónde"), secciones_));
    zonaChips_ = new QWidget(secciones_);
    flujo_ = new FlowChips(zonaChips_);
    donde->addWidget(zonaChips_);
    partes->addLayout(donde);

    auto* como = new QVBoxLayout;
    como->setSpacing(8);
    for (const auto& opcion : opciones()) {
        const Aspecto a = aspectoDe(opcion);
        auto* fila = new FilaEleccion(a.icono, a.titulo, a.descripcion, kRellenoFila, secciones_);
        // The option is captured by copy, so each row sends its own choice.
        connect(fila, &FilaEleccion::pulsado, this, [this, opcion] { elegir(opcion); });
        como->addWidget(fila);
        filas_.append(fila);
    }
    // The 0.6 is only a starting value; revisar() sets the real duration whenever the slider is
    // shown.
    duracion_ = new FilaDeslizador(QStringLiteral("Duración"), 0.6, kDuracionMinima, kDuracionMaxima,
                                   [](double v) { return formatearConFormato("%.1f s", v); },
                                   [this](double v) { cambiarDuracion(v); }, secciones_);
    como->addWidget(duracion_);
    partes->addLayout(como);
    columna->addWidget(secciones_);
    columna->addStretch(1);

    CaraPanel::seguirAltoParaAncho(this);
    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelTransiciones::revisar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelTransiciones::revisar);
    revisar();
}

// Gives the piece after the selected cut. A piece selected as such does not count, and an id that
// no longer exists gives none, which makes the edits apply to all cuts.
std::optional<EdicionVideoTipos::Pieza> PanelTransiciones::corteElegido() const
{
    if (!edicion_)
        return std::nullopt;
    const auto& sel = edicion_->seleccion();
    if (!sel || sel->caso != Seleccion::Caso::transicion)
        return std::nullopt;
    return edicion_->buscarPieza(sel->id);
}

// The outer optional says whether there is one answer, the inner one which transition it is. Two
// direct cuts give a filled outer with an empty inner; one dissolve and one fade to black give an
// empty outer.
std::optional<std::optional<Transicion>> PanelTransiciones::actual() const
{
    if (!edicion_ || edicion_->piezas().size() < 2)
        return std::nullopt;
    if (const auto pieza = corteElegido())
        return pieza->transicion;
    // Every cut alike gives that choice; mixed cuts give none.
    const auto& piezas = edicion_->piezas();
    // Compares every later cut with the first, at index 1; with only two pieces the loop does not
    // run.
    for (qsizetype i = 2; i < piezas.size(); ++i)
        if (piezas.at(i).transicion != piezas.at(1).transicion)
            return std::nullopt;
    return piezas.at(1).transicion;
}

void PanelTransiciones::revisar()
{
    if (!edicion_)
        return;
    const auto& piezas = edicion_->piezas();
    const bool hayCortes = piezas.size() >= 2;
    aviso_->setVisible(!hayCortes);
    secciones_->setVisible(hayCortes);
    // The hidden controls keep their old content until there is a cut again.
    if (!hayCortes)
        return;

    QStringList etiquetas{QStringLiteral("Todos los cortes")};
    QStringList ayudas{QString()};
    // Starts at 1 because no cut comes before the first piece; the entry for all cuts already
    // holds index 0, so chip k matches piece k.
    for (qsizetype k = 1; k < piezas.size(); ++k) {
        const auto lugar = edicion_->ubicarPieza(piezas.at(k).id);
        const QString tiempo = formatearMinutosSegundos(lugar ? lugar->first : 0);
        etiquetas.append(QString::asprintf("%lld", qint64(k)) + QStringLiteral(" · ") + tiempo);
        ayudas.append(QStringLiteral("El corte de las ") + tiempo);
    }
    // Chips are rebuilt only when a number or time differs. A change of selection alone just
    // restyles them, so the chip being clicked stays in place.
    if (etiquetas != etiquetas_)
        rehacerChips(etiquetas, ayudas);

    const auto corte = corteElegido();
    for (qsizetype k = 0; k < chips_.size(); ++k) {
        // With three pieces and the cut before the last one selected, chip 2 is lit. With no cut
        // selected, chip 0 is.
        const bool enVigor = k == 0 ? !corte : corte && k < piezas.size() && piezas.at(k).id == corte->id;
        BotonTavro::Estilo e = chips_[k]->estilo();
        e.tipo = enVigor ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
        chips_[k]->setEstilo(e);
    }

    const auto eleccion = actual();
    // Two empty optionals compare equal, so the direct cut row is marked too. Mixed cuts leave
    // every row unmarked.
    for (int i = 0; i < filas_.size(); ++i)
        filas_[i]->ponerActual(eleccion && *eleccion == opciones().at(i));
    // A direct cut has no duration, and mixed cuts have no common transition, so both hide the
    // slider. When all cuts share an effect, the slider takes the first cut's duration.
    const bool conDuracion = eleccion && eleccion->has_value();
    duracion_->setVisible(conDuracion);
    if (conDuracion)
        duracion_->ponerValor(corte ? corte->duracionTransicion : piezas.at(1).duracionTransicion);
}

// Both lists must have the same length, as they are read with one index; an empty help text means
// no tooltip.
void PanelTransiciones::rehacerChips(const QStringList& etiquetas, const QStringList& ayudas)
{
    for (BotonTavro* chip : chips_)
        CaraPanel::retirar(chip);
    chips_.clear();
    // Kept so that the next revisar() can tell whether the labels changed.
    etiquetas_ = etiquetas;
    for (qsizetype k = 0; k < etiquetas.size(); ++k) {
        auto* chip = new BotonTavro(estiloChip(false), EtiquetaBoton{std::nullopt, etiquetas.at(k)}, zonaChips_);
        if (!ayudas.at(k).isEmpty())
            chip->setToolTip(ayudas.at(k));
        connect(chip, &BotonTavro::pulsado, this, [this, k] {
            if (!edicion_)
                return;
            // Clearing the selection is what makes later edits apply to every cut. The other chips
            // look up their piece at the time of the click, hence the bounds test.
            if (k == 0)
                edicion_->ponerSeleccion(std::nullopt);
            else if (k < edicion_->piezas().size())
                elegirDesdeInspector(*edicion_, edicion_->piezas().at(k).id, Seleccion::Caso::transicion);
        });
        flujo_->addWidget(chip);
        // Qt leaves a child hidden when it is added to a parent already on screen, so it has to be
        // shown explicitly.
        chip->show();
        chips_.append(chip);
    }
}

void PanelTransiciones::elegir(const std::optional<Transicion>& transicion)
{
    if (!edicion_)
        return;
    // The same rule as in cambiarDuracion(): a selected cut is edited alone, otherwise the session
    // changes them all.
    if (const auto corte = corteElegido())
        edicion_->cambiarTransicionPieza(corte->id, QStringLiteral("Transición"), transicion);
    else
        edicion_->ponerTransiciones(transicion);
}

void PanelTransiciones::cambiarDuracion(double segundos)
{
    if (!edicion_)
        return;
    if (const auto corte = corteElegido())
        edicion_->cambiarDuracionTransicionPieza(corte->id, QStringLiteral("Duración de la transición"), segundos);
    else
        edicion_->cambiarDuracionTransiciones(segundos);
}
