/*
 * Turns presses on preset rows and moves of a strength slider into filter edits on the session,
 * then shows what the session holds. The edit handlers touch no marks themselves: revisar() sets
 * marks, previews and slider whenever pieces, selection or thumbnails change. What is displayed
 * comes from the piece given by piezaMostrada, while the target of an edit is worked out by
 * aplicaSoloAlTramo from soloEste_ at the moment of the edit.
 */
#include "video/inspector/PanelFiltros.h"

#include "design/BotonFila.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/MuestraFiltro.h"
#include "video/model/Casos.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal radioFila = 20;
constexpr qreal rellenoFila = 6;

// A preset row's inside: preview, name and description, and the check of the chosen one.
class ContenidoFiltro : public QWidget {
public:
    ContenidoFiltro(MuestraFiltro* muestra, ColorTramo::Filtro filtro)
    {
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(12, 0, 12, 0);
        fila->setSpacing(12);
        fila->addWidget(muestra, 0, Qt::AlignVCenter);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        // The name is semibold only on the chosen row: two faces, one shown.
        normal_ = new Rotulo(obtenerNombre(filtro), lexend(14), tintaPrincipal(), this);
        marcado_ = new Rotulo(obtenerNombre(filtro), lexend(14, QFont::DemiBold), tintaPrincipal(), this);
        textos->addWidget(normal_);
        textos->addWidget(marcado_);
        textos->addWidget(new Rotulo(obtenerDescripcion(filtro), lexend(11), tintaTerciaria(), this));
        fila->addLayout(textos, 1);
        visto_ = new Ion(QStringLiteral("checkmark"), 16, azulMarca(), this);
        fila->addWidget(visto_, 0, Qt::AlignVCenter);
        // Both names start out in the layout, so this first call is what leaves just one of them
        // visible and hides the check.
        ponerElegido(false);
    }

    void ponerElegido(bool elegido)
    {
        normal_->setVisible(!elegido);
        marcado_->setVisible(elegido);
        visto_->setVisible(elegido);
    }

private:
    Rotulo* normal_;
    Rotulo* marcado_;
    Ion* visto_;
};

// Without a piece to show, a default ColorTramo stands in, so callers always have a filter and a
// strength to read.
ColorTramo gradoMostrado(const EdicionVideo& edicion)
{
    const auto pieza = piezaMostrada(edicion);
    return pieza ? pieza->color : ColorTramo{};
}

} // namespace

std::optional<QImage> fotoDeMuestras(const EdicionVideo& edicion)
{
    const auto pieza = piezaMostrada(edicion);
    if (!pieza)
        return std::nullopt;
    // The lookup is relative to the piece's own start: a piece starting at 4 s asks for the
    // thumbnail at 4.2 s.
    return edicion.buscarMiniatura(pieza->inicio + 0.2);
}

PanelFiltros::PanelFiltros(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    // The chooser receives the current scope and reports changes through the callback; soloEste_
    // is read again at each edit.
    donde_ = new DondeEfecto(edicion, soloEste_, [this](bool v) { soloEste_ = v; }, this);
    columna->addWidget(donde_);

    auto* lista = new QVBoxLayout;
    lista->setSpacing(8);
    const std::optional<QImage> foto = fotoDeMuestras(edicion);
    // Each pass appends once to filas_, muestras_ and contenidos_, so one index means the same
    // preset in all three. revisar() depends on that.
    for (ColorTramo::Filtro filtro : todosLosCasos<ColorTramo::Filtro>()) {
        auto* muestra = new MuestraFiltro(foto, filtro);
        auto* contenido = new ContenidoFiltro(muestra, filtro);
        auto* boton = new BotonFila(contenido, false, std::nullopt, radioFila, rellenoFila, this);
        boton->setAccessibleName(obtenerNombre(filtro));
        connect(boton, &BotonFila::pulsado, this, [this, filtro] {
            // The scope is computed on the press, not when the row is built, because selection and
            // chooser may have changed since.
            if (edicion_)
                edicion_->cambiarFiltro(QStringLiteral("Filtro"), aplicaSoloAlTramo(*edicion_, soloEste_), filtro);
        });
        lista->addWidget(boton);
        filas_.append(boton);
        muestras_.append(muestra);
        contenidos_.append(contenido);
    }
    columna->addLayout(lista);

    const ColorTramo grado = gradoMostrado(edicion);
    intensidad_ = new FilaDeslizador(QStringLiteral("Intensidad"), grado.intensidad, 0, 1, formatearPorciento,
                                     [this](double v) {
                                         if (edicion_)
                                             edicion_->cambiarIntensidadFiltro(QStringLiteral("Intensidad del filtro"),
                                                                               aplicaSoloAlTramo(*edicion_, soloEste_), v);
                                     },
                                     this);
    columna->addWidget(intensidad_);
    columna->addStretch(1);

    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelFiltros::revisar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelFiltros::revisar);
    connect(&edicion, &EdicionVideo::miniaturasCambio, this, &PanelFiltros::revisar);
    revisar();
}

void PanelFiltros::revisar()
{
    if (!edicion_)
        return;
    const ColorTramo grado = gradoMostrado(*edicion_);
    const std::optional<QImage> foto = fotoDeMuestras(*edicion_);
    for (int i = 0; i < filas_.size(); ++i) {
        // The preview doubles as the record of which preset its row stands for, so no separate
        // list of filters is needed.
        const bool elegida = muestras_[i]->filtro() == grado.filtro;
        filas_[i]->setMarcada(elegida);
        filas_[i]->setAccessibleDescription(elegida ? QStringLiteral("Elegido") : QString());
        // The cast holds because the constructor puts nothing but ContenidoFiltro in this list.
        // The header stores QWidget pointers since the class is local to this source file.
        static_cast<ContenidoFiltro*>(contenidos_[i])->ponerElegido(elegida);
        muestras_[i]->ponerFoto(foto);
    }
    // The strength row is hidden while no preset is chosen, yet its value is still updated below,
    // so it is already right when the row appears.
    intensidad_->setHidden(grado.filtro == ColorTramo::Filtro::ninguno);
    intensidad_->ponerValor(grado.intensidad);
}
