/*
 * Builds the menu of effect tools, where each row names a tool and tells what it has changed so
 * far. calcularFilasEfecto derives all rows afresh from the session, and revisar copies their
 * detail texts into buttons that the constructor made once. Pressing a row only sets the session's
 * tool. The order of the rows is the link between the computed list and the widgets, so the row
 * that can be missing has to stay last.
 */
#include "video/inspector/PanelEfectos.h"

#include "design/BotonFila.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/AjusteColor.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>


namespace {

constexpr qreal radioFila = 20;
constexpr qreal rellenoFila = 8;

// The word agrees with the tool's Spanish name: "Luz" and "Geometría" take the feminine, "Color"
// and "Detalle" the masculine.
QString ajustada(bool femenino)
{
    return femenino ? QStringLiteral("Ajustada") : QStringLiteral("Ajustado");
}

// The selected piece; none for any other selection or an id no longer in the cut list.
std::optional<EdicionVideoTipos::Pieza> piezaElegida(const EdicionVideo& edicion)
{
    const auto& s = edicion.seleccion();
    if (!s || s->caso != Seleccion::Caso::pieza)
        return std::nullopt;
    return edicion.buscarPieza(s->id);
}

// One non-zero value in one band is enough to count as changed. The comparison is exact, so even a
// tiny shift shows as adjusted.
bool bandasCambiadas(const ColorTramo& grado)
{
    for (const ColorTramo::HSL& b : grado.hsl)
        if (b.tono != 0 || b.saturacion != 0 || b.luz != 0)
            return true;
    return false;
}

// The removal the menu tells about: the selected piece's, else the first piece's that has one.
std::optional<Recorte> recorteMostrado(const EdicionVideo& edicion)
{
    // A selected piece settles the answer even when it has no removal: the result is then empty
    // and the other pieces are not searched.
    if (const auto elegida = piezaElegida(edicion))
        return elegida->recorte;
    for (const auto& p : edicion.piezas())
        if (p.recorte)
            return p.recorte;
    return std::nullopt;
}

// Returns the row's content without a parent, for the button that receives it. The detail label is
// handed back through the reference because it is the one part that revisar changes later; it
// belongs to the content widget and goes with it.
QWidget* contenidoFila(const FilaEfecto& f, Rotulo*& detalle)
{
    auto* contenido = new QWidget;
    auto* fila = new QHBoxLayout(contenido);
    fila->setContentsMargins(14, 0, 14, 0);
    fila->setSpacing(12);
    auto* marco = new QWidget(contenido);
    // The fixed width gives every icon the same column, so the texts line up whatever the shape of
    // the icon.
    marco->setFixedWidth(22);
    auto* centro = new QHBoxLayout(marco);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(new Ion(f.icono, 18, azulMarca(), marco), 0, Qt::AlignCenter);
    fila->addWidget(marco, 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(new Rotulo(f.nombre, lexend(14, QFont::DemiBold), tintaPrincipal(), contenido));
    detalle = new Rotulo(f.detalle, lexend(11), tintaTerciaria(), contenido);
    textos->addWidget(detalle);
    fila->addLayout(textos, 1);
    fila->addWidget(new Ion(QStringLiteral("chevron-forward"), 14, tintaTerciaria(), contenido), 0, Qt::AlignVCenter);
    return contenido;
}

} // namespace

// Falls back step by step: a piece that is selected and can be placed gives its times, and
// anything else gives the text for the whole image or the whole video.
QString encabezadoEfectos(const EdicionVideo& edicion)
{
    // Where the piece itself plays: its source ends may be where a clip placed elsewhere starts.
    if (const auto p = piezaElegida(edicion))
        if (const auto lugar = edicion.ubicarPieza(p->id))
            return QStringLiteral("Tramo ") + formatearMinutosSegundos(lugar->first) + u'–'
                 + formatearMinutosSegundos(lugar->second);
    if (edicion.esImagen())
        return QStringLiteral("Toda la imagen");
    return QStringLiteral("Todo el vídeo (toca un tramo para cambiar solo ese)");
}

QString describirRecorte(const Recorte& recorte)
{
    return obtenerNombre(recorte.modo) + QStringLiteral(" · detrás: ") + recorte.detras.obtenerNombre();
}

QString describirVelocidad(const EdicionVideoTipos::Pieza& pieza)
{
    return rotularVelocidad(pieza.velocidad) + QStringLiteral(" · ") + formatearPorciento(pieza.opacidad);
}

// Neutral means equal to a default-built Geometria, so the defaults of that type decide when the
// menu calls a piece adjusted.
bool geometriaNeutra(const Geometria& geometria)
{
    return geometria == Geometria{};
}

// Gives nine rows for a video and eight for an image. Each detail is either the current state or,
// while nothing is changed, a hint of what the tool offers.
QList<FilaEfecto> calcularFilasEfecto(const EdicionVideo& edicion)
{
    using H = Herramienta;
    // The menu's piece: the selected one, else the first.
    std::optional<EdicionVideoTipos::Pieza> pieza = piezaElegida(edicion);
    if (!pieza && !edicion.piezas().isEmpty())
        pieza = edicion.piezas().first();
    // With no pieces at all a default grade stands in, so the colour rows show their hints.
    const ColorTramo grado = pieza ? pieza->color : ColorTramo{};
    // Both texts are built before the test picks one, so each must be valid to compute in either
    // case; the filter's name is also asked for when there is no filter.
    auto segun = [](bool prueba, QString si, QString no) { return prueba ? si : no; };

    QList<FilaEfecto> filas{
        {QStringLiteral("color-palette"), QStringLiteral("Filtros"),
         segun(grado.filtro != ColorTramo::Filtro::ninguno, obtenerNombre(grado.filtro),
               QStringLiteral("Looks listos: Drama, HDR, Retro, Película…")),
         H::filtros},
        {QStringLiteral("sunny"), QStringLiteral("Luz"),
         segun(tablaAjustada(AjusteColor::luz(), grado), ajustada(true),
               QStringLiteral("Exposición, luces, sombras, blancos, negros")),
         H::luz},
        {QStringLiteral("thermometer"), QStringLiteral("Color"),
         segun(tablaAjustada(AjusteColor::color(), grado), ajustada(false),
               QStringLiteral("Temperatura, tinte, vibración, saturación")),
         H::color},
        {QStringLiteral("eyedrop"), QStringLiteral("Color selectivo"),
         segun(bandasCambiadas(grado), ajustada(false),
               QStringLiteral("Cambia un solo color: el cielo, la piel, el pasto")),
         H::selectivo},
        {QStringLiteral("aperture"), QStringLiteral("Detalle"),
         segun(tablaAjustada(AjusteColor::detalle(), grado), ajustada(false),
               QStringLiteral("Nitidez, claridad, menos ruido")),
         H::detalle},
        {QStringLiteral("brush"), QStringLiteral("Acabado"),
         segun(tablaAjustada(AjusteColor::acabado(), grado), ajustada(false),
               QStringLiteral("Viñeta, grano, resplandor, drama")),
         H::acabado},
        {QStringLiteral("scan"), QStringLiteral("Geometría"),
         segun(pieza && !geometriaNeutra(pieza->geometria), ajustada(true),
               QStringLiteral("Girar, voltear, enderezar, recortar")),
         H::geometria},
    };
    const auto recorte = recorteMostrado(edicion);
    filas.append({QStringLiteral("person"), QStringLiteral("Quitar fondo"),
                  recorte ? describirRecorte(*recorte) : QStringLiteral("Pantalla verde, o la persona sola"),
                  H::recorte});
    if (!edicion.esImagen()) {
        // Looks at the selection again instead of using pieza, which may be just the first piece.
        // Speed and transparency belong to a chosen piece, so without one the row stays general.
        const auto elegida = piezaElegida(edicion);
        filas.append({QStringLiteral("options"), QStringLiteral("Velocidad y transparencia"),
                      elegida ? describirVelocidad(*elegida) : QStringLiteral("De un tramo"), H::ajustes});
    }
    return filas;
}

PanelEfectos::PanelEfectos(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);
    encabezado_ = new Rotulo(encabezadoEfectos(edicion), lexend(13), tintaSecundaria(), this);
    encabezado_->setVarias(true);
    columna->addWidget(encabezado_);
    columna->addSpacing(6);

    // Every row is made once; a photo hides the last one.
    QList<FilaEfecto> todas = calcularFilasEfecto(edicion);
    // An image yields eight rows, so the ninth is added by hand with an empty detail. It gets its
    // text from revisar if the session later stops being an image.
    if (todas.size() < 9)
        todas.append({QStringLiteral("options"), QStringLiteral("Velocidad y transparencia"), QString(),
                      Herramienta::ajustes});
    for (const FilaEfecto& f : todas) {
        Rotulo* detalle = nullptr;
        auto* boton = new BotonFila(contenidoFila(f, detalle), false, std::nullopt, radioFila, rellenoFila, this);
        boton->setAccessibleName(f.nombre);
        // The tool is copied because todas is a local list that ends with the constructor.
        connect(boton, &BotonFila::pulsado, this, [this, h = f.herramienta] {
            if (edicion_)
                edicion_->ponerHerramienta(h);
        });
        columna->addWidget(boton);
        // These three lists grow together, so one index gives the button, label and tool of the
        // same row.
        filas_.append(boton);
        detalles_.append(detalle);
        herramientas_.append(f.herramienta);
    }
    columna->addStretch(1);

    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelEfectos::revisar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelEfectos::revisar);
    connect(&edicion, &EdicionVideo::esImagenCambio, this, &PanelEfectos::revisar);
    connect(&edicion, &EdicionVideo::fuentesCambio, this, &PanelEfectos::revisar);
    revisar();
}

QStringList PanelEfectos::detalles() const
{
    QStringList textos;
    // isHidden reports only an explicit hide, so the texts are right even before the panel itself
    // is on screen, when isVisible would be false for every row.
    for (int i = 0; i < filas_.size(); ++i)
        if (!filas_[i]->isHidden())
            textos.append(detalles_[i]->texto());
    return textos;
}

void PanelEfectos::revisar()
{
    if (!edicion_)
        return;
    encabezado_->setTexto(encabezadoEfectos(*edicion_));
    const QList<FilaEfecto> filas = calcularFilasEfecto(*edicion_);
    for (int i = 0; i < filas_.size(); ++i) {
        // Rows past the end of the computed list are hidden. For an image the size is 8, so the
        // row at index 8 goes and the other eight get new texts.
        const bool hay = i < filas.size();
        filas_[i]->setHidden(!hay);
        if (hay)
            detalles_[i]->setTexto(filas[i].detalle);
    }
}
