/*
 * Shows and edits how the background of the pieces is removed and what goes behind them. Each
 * change goes to the edit session, whose signals for pieces and selection come back to actualizar.
 * That compares the present Forma, the few facts that decide which controls exist, with the one
 * last built: construir remakes the body when they differ, and mostrarValores then writes the
 * current values into the controls. The scope is shared by reading and writing: with soloEste_ on
 * and a piece selected, both concern that piece, otherwise the whole video.
 */
#include "video/inspector/PanelRecorte.h"

#include "design/BotonTavro.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/SelectorColor.h"
#include "design/Tokens.h"
#include "settings/base/FilaInterruptor.h"
#include "video/editor/AvisoAgregar.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/CirculoMuestra.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/FilaOpcion.h"
#include "video/model/ColorTexto.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Caso = Recorte::Detras::Caso;

// Sets each field it names outright, so a button's look depends only on the type and scale passed
// in.
BotonTavro::Estilo estiloBoton(BotonTavro::Tipo tipo, qreal escala)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::chico;
    e.soloIcono = false;
    e.presionado = false;
    e.flexible = false;
    e.escala = escala;
    return e;
}

Rotulo* encabezado(const QString& texto, QWidget* padre)
{
    return new Rotulo(texto, lexend(13, QFont::DemiBold), tintaSecundaria(), padre);
}

} // namespace

// The two ready key colours. The swatches store these same constants and mostrarValores compares
// against them, so changing one here changes both the choice offered and the mark shown.
const ColorRGB PanelRecorte::verde{0, 0.78, 0.25};
const ColorRGB PanelRecorte::azul{0, 0.28, 0.9};

// columna_ has to exist before the first actualizar, because construir adds the body to it.
// Selection is listened to as well as pieces: selecting a piece can bring in the scope control and
// change which Recorte is shown.
PanelRecorte::PanelRecorte(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);
    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelRecorte::actualizar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelRecorte::actualizar);
    actualizar();
}

// Empty when nothing is selected, when the selection is something other than a piece, or when
// buscarPieza finds no piece with that id.
std::optional<EdicionVideoTipos::Pieza> PanelRecorte::piezaElegida(const EdicionVideo& edicion)
{
    const auto& s = edicion.seleccion();
    if (!s || s->caso != Seleccion::Caso::pieza)
        return std::nullopt;
    return edicion.buscarPieza(s->id);
}

// The switch alone is not enough: with soloEste on but no piece selected, the scope falls back to
// the whole video.
bool PanelRecorte::soloTramoRecorte(const EdicionVideo& edicion, bool soloEste)
{
    return soloEste && piezaElegida(edicion).has_value();
}

// For a single piece the answer is its own recorte, even when that is empty. For the whole video
// the first piece that has one speaks for all: with pieces none, A, B the panel shows A. Empty
// means no piece in scope has its background removed.
std::optional<Recorte> PanelRecorte::recorteMostrado(const EdicionVideo& edicion, bool soloEste)
{
    if (soloTramoRecorte(edicion, soloEste))
        return piezaElegida(edicion)->recorte;
    for (const auto& p : edicion.piezas())
        if (p.recorte)
            return p.recorte;
    return std::nullopt;
}

// The order matters: construir makes one swatch per entry and mostrarValores pairs them again by
// index, so both must read this same list.
QList<PanelRecorte::ColorDetras> PanelRecorte::coloresDetras()
{
    const QList<std::pair<ColorTexto, QString>> tabla{
        {ColorTexto::blanco, QStringLiteral("Blanco")},     {ColorTexto::negro, QStringLiteral("Negro")},
        {ColorTexto::azul, QStringLiteral("Azul Tavro")},   {ColorTexto::amarillo, QStringLiteral("Amarillo")},
        {ColorTexto::rojo, QStringLiteral("Rojo")},         {ColorTexto::verde, QStringLiteral("Verde")},
        {ColorTexto::naranja, QStringLiteral("Naranja")},   {ColorTexto::rosa, QStringLiteral("Rosa")},
        {ColorTexto::morado, QStringLiteral("Morado")},
    };
    QList<ColorDetras> colores;
    for (const auto& [color, nombre] : tabla)
        colores.append({nombre, ColorRGB::desdeColor(obtenerColor(color))});
    return colores;
}

// An unchanged value stops here, with no refresh. A real change may show another Recorte, or none,
// so the controls are brought up to date at once.
void PanelRecorte::ponerSoloEste(bool soloEste)
{
    if (soloEste == soloEste_)
        return;
    soloEste_ = soloEste;
    actualizar();
}

bool PanelRecorte::soloTramo() const
{
    return edicion_ && soloTramoRecorte(*edicion_, soloEste_);
}

// Edits made through here take their scope from soloTramo() at the moment of the change, so they
// reach what the panel is showing. Nothing happens once the session is gone.
void PanelRecorte::editar(const QString& nombre, const std::function<void(Recorte&)>& cambio)
{
    if (edicion_)
        edicion_->editarRecorte(nombre, soloTramo(), cambio);
}

void PanelRecorte::elegirModo(Recorte::Modo modo, const QString& nombre)
{
    if (!edicion_)
        return;
    // Stays empty when a Recorte is already shown, so going from persona to color keeps the key
    // colour already stored. It is also empty when no estimate can be made, and then the change
    // sets only the mode.
    std::optional<ColorRGB> estimado;
    // A first green screen takes its colour from the video's borders.
    if (modo == Recorte::Modo::color && !recorteMostrado(*edicion_, soloEste_))
        estimado = edicion_->estimarColorFondo(piezaElegida(*edicion_));
    editar(nombre, [modo, estimado](Recorte& r) {
        r.modo = modo;
        if (estimado)
            r.clave = *estimado;
    });
}

// Asks for one file, has the session read it, and only then edits. A cancelled ask or an empty
// path leaves everything as it was, the notice included.
void PanelRecorte::elegirArchivoDetras(bool video)
{
    const PedidoArchivos pedido{video ? QStringLiteral("Elige el vídeo para poner detrás")
                                      : QStringLiteral("Elige la imagen para poner detrás"),
                                {video ? TipoArchivo::video : TipoArchivo::imagen}, false};
    const QStringList elegidos = elegirArchivos(pedido, window());
    if (elegidos.isEmpty() || elegidos.first().isEmpty())
        return;
    // The session may have gone while the ask was open, so it is tested after the answer and not
    // before.
    if (!edicion_)
        return;
    // Read whole before it goes in: one that cannot be is said, and the edit stays as it was.
    std::variant<Recorte::Detras, QString> leido = edicion_->leerDetras(QUrl::fromLocalFile(elegidos.first()), video);
    // The result holds either the background ready to use or the text of the reason it could not
    // be read.
    if (const QString* motivo = std::get_if<QString>(&leido)) {
        edicion_->ponerAvisoAgregar(*motivo);
        return;
    }
    // A file that was read clears the reason left by an earlier failed pick.
    edicion_->ponerAvisoAgregar(std::nullopt);
    editar(QStringLiteral("Detrás"), [detras = std::get<Recorte::Detras>(std::move(leido))](Recorte& r) { r.detras = detras; });
}

void PanelRecorte::abrirOtroColor()
{
    if (!edicion_)
        return;
    const auto recorte = recorteMostrado(*edicion_, soloEste_);
    // With no Recorte shown, the picker opens on the key colour a new Recorte starts with.
    const ColorRGB clave = recorte ? recorte->clave : Recorte{}.clave;
    // The picker is shared and can call back after this panel or its session has gone, hence the
    // guarded pointer. The scope is worked out at each callback, not when the picker opens.
    QPointer<PanelRecorte> panel(this);
    SelectorColor::compartido().abrir(clave.aColor(), [panel](QColor color) {
        if (!panel || !panel->edicion_)
            return;
        panel->edicion_->cambiarColorClave(QStringLiteral("Color que se quita"), panel->soloTramo(),
                                           ColorRGB::desdeColor(color));
    }, this);
}

// Gathers only what changes the set of controls: whether a piece is selected, whether a Recorte is
// shown, its mode, and whether a plain colour is behind. Without a session it gives the default
// Forma. A new control that comes and goes needs its condition here, or the panel won't be rebuilt
// for it.
PanelRecorte::Forma PanelRecorte::formaActual() const
{
    Forma f;
    if (!edicion_)
        return f;
    f.alcance = piezaElegida(*edicion_).has_value();
    const auto r = recorteMostrado(*edicion_, soloEste_);
    f.recorte = r.has_value();
    if (r) {
        f.modo = r->modo;
        f.detrasColor = r->detras.caso == Caso::color;
    }
    return f;
}

void PanelRecorte::actualizar()
{
    const Forma forma = formaActual();
    // The first call finds forma_ empty and builds. Later, moving intensidad from 0.3 to 0.5
    // leaves the Forma equal, so the slider in use survives and only values are refreshed; going
    // from color to persona differs and rebuilds.
    if (!forma_ || !(*forma_ == forma)) {
        forma_ = forma;
        construir();
    }
    mostrarValores();
}

// Makes the whole body again from forma_, which actualizar must have set just before. Controls are
// created without their final state, and mostrarValores fills it in right after.
void PanelRecorte::construir()
{
    if (cuerpo_) {
        // The body may go from inside one of its own buttons' signals.
        cuerpo_->hide();
        cuerpo_->deleteLater();
    }
    // These pointed into the old body. Controls the new Forma leaves out must stay null or their
    // lists empty, because mostrarValores tests clave_ and desenfocado_ to know what exists.
    todo_ = tramo_ = delVideo_ = nullptr;
    filasComo_.clear();
    filasDetras_.clear();
    clave_.clear();
    muestrasDetras_.clear();
    intensidad_ = suavidad_ = nullptr;
    reflejo_ = nullptr;
    nada_ = unColor_ = imagen_ = video_ = desenfocado_ = nullptr;
    avisoAgregar_ = nullptr;

    const Forma& forma = *forma_;
    cuerpo_ = new QWidget(this);
    auto* pila = new QVBoxLayout(cuerpo_);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(16);

    // alcance is true only if formaActual had a session, which is what makes using *edicion_ here
    // valid. With no piece selected there is no scope to choose.
    if (forma.alcance) {
        auto* donde = new DondeEfecto(*edicion_, soloEste_, [this](bool v) { ponerSoloEste(v); }, cuerpo_);
        todo_ = donde->todo();
        tramo_ = donde->tramo();
        pila->addWidget(donde);
    }

    // A heading sits 6 closer to its rows than the sections sit to each other.
    auto seccion = [&](const QString& titulo) {
        auto* bloque = new QWidget(cuerpo_);
        auto* v = new QVBoxLayout(bloque);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(10);
        v->addWidget(encabezado(titulo, bloque));
        auto* filas = new QVBoxLayout;
        filas->setSpacing(8);
        v->addLayout(filas);
        pila->addWidget(bloque);
        return std::make_pair(bloque, filas);
    };

    auto [como, filasComo] = seccion(QStringLiteral("Cómo"));
    // Adds an unmarked row and returns it, so the caller can keep it for mostrarValores to mark.
    auto fila = [this](QWidget* padre, QVBoxLayout* filas, const QString& icono, const QString& titulo,
                       const QString& desc, std::function<void()> accion) {
        auto* f = new FilaOpcion(icono, titulo, desc, false, padre);
        connect(f, &FilaOpcion::pulsado, this, std::move(accion));
        filas->addWidget(f);
        return f;
    };
    // The order of these three is fixed: mostrarValores marks them by index, 0 for no Recorte, 1
    // for color, 2 for persona. This one goes through devolverFondo, since a change passed to
    // editar only receives a Recorte to alter and has no way to take it away.
    filasComo_.append(fila(como, filasComo, QStringLiteral("close"), QStringLiteral("Ninguno"),
                           QStringLiteral("El fondo como se grabó"), [this] {
                               if (edicion_)
                                   edicion_->devolverFondo(QStringLiteral("Fondo original"), soloTramo());
                           }));
    filasComo_.append(fila(como, filasComo, QStringLiteral("color-fill"), QStringLiteral("Pantalla verde"),
                           QStringLiteral("Quita el verde o el azul de la pantalla"),
                           [this] { elegirModo(Recorte::Modo::color, QStringLiteral("Pantalla verde")); }));
    filasComo_.append(fila(como, filasComo, QStringLiteral("person"), QStringLiteral("Automático"),
                           QStringLiteral("Separa a la persona, sin pantalla verde"),
                           [this] { elegirModo(Recorte::Modo::persona, QStringLiteral("Automático")); }));

    // Without a Recorte the body ends after "Cómo", and the pointers of the controls below stay
    // null.
    if (forma.recorte) {
        if (forma.modo == Recorte::Modo::color) {
            auto* claves = new QWidget;
            auto* filaClave = new QHBoxLayout(claves);
            filaClave->setContentsMargins(0, 0, 0, 0);
            filaClave->setSpacing(8);
            const QString nombreClave = QStringLiteral("Color que se quita");
            auto muestra = [&](const ColorRGB& color, const QString& nombre) {
                auto* m = new CirculoMuestra(color.aColor(), nombre, claves);
                // The colour and the name are captured by value because the slot runs long after
                // construir has returned.
                connect(m, &CirculoMuestra::pulsado, this, [this, color, nombreClave] {
                    if (edicion_)
                        edicion_->cambiarColorClave(nombreClave, soloTramo(), color);
                });
                filaClave->addWidget(m, 0, Qt::AlignVCenter);
                clave_.append(m);
            };
            // Appended as 0 and 1, with "Otro color" following as 2; mostrarValores relies on
            // these positions.
            muestra(verde, QStringLiteral("Verde"));
            muestra(azul, QStringLiteral("Azul"));
            delVideo_ = new BotonTavro(estiloBoton(BotonTavro::Tipo::tonal, 0.8),
                                       EtiquetaBoton{QStringLiteral("eyedrop"), QStringLiteral("Del vídeo"), 15},
                                       claves);
            delVideo_->setToolTip(QStringLiteral("El color de los bordes del vídeo (donde se ve la pantalla)"));
            connect(delVideo_, &BotonTavro::pulsado, this, [this, nombreClave] {
                if (!edicion_)
                    return;
                // Without thumbnails there is no estimate, and nothing changes.
                if (const auto estimado = edicion_->estimarColorFondo(piezaElegida(*edicion_)))
                    edicion_->cambiarColorClave(nombreClave, soloTramo(), *estimado);
            });
            filaClave->addWidget(delVideo_, 0, Qt::AlignVCenter);
            // Starts with the default key colour; mostrarValores then paints it with the key in
            // use, so it also shows a colour that is neither of the two ready ones.
            auto* otro = new CirculoMuestra(Recorte{}.clave.aColor(), QStringLiteral("Otro color"), claves);
            otro->ponerMas();
            connect(otro, &CirculoMuestra::pulsado, this, &PanelRecorte::abrirOtroColor);
            filaClave->addWidget(otro, 0, Qt::AlignVCenter);
            clave_.append(otro);
            filaClave->addStretch(1);
            pila->addWidget(new Propiedad(nombreClave, claves, cuerpo_));

            // The starting value is overwritten by mostrarValores as soon as the body is built;
            // the same holds for the softness slider and the reflection switch.
            intensidad_ = new FilaDeslizador(QStringLiteral("Intensidad"), 0, 0, 1, formatearPorciento,
                                             [this](double v) {
                                                 editar(QStringLiteral("Intensidad"),
                                                        [v](Recorte& r) { r.intensidad = v; });
                                             },
                                             cuerpo_);
            pila->addWidget(intensidad_);
            suavidad_ = new FilaDeslizador(QStringLiteral("Bordes suaves"), 0, 0, 1, formatearPorciento,
                                           [this](double v) {
                                               editar(QStringLiteral("Bordes suaves"),
                                                      [v](Recorte& r) { r.suavidad = v; });
                                           },
                                           cuerpo_);
            pila->addWidget(suavidad_);
            reflejo_ = new FilaInterruptor(QStringLiteral("Quitar el reflejo"),
                                           QStringLiteral("El tono de la pantalla en el pelo y los bordes"), true,
                                           cuerpo_);
            connect(reflejo_, &FilaInterruptor::cambiado, this, [this](bool v) {
                editar(QStringLiteral("Quitar el reflejo"), [v](Recorte& r) { r.quitarReflejo = v; });
            });
            pila->addWidget(reflejo_);
        }

        auto [detras, filasDetras] = seccion(QStringLiteral("Detrás"));
        const QString nombreDetras = QStringLiteral("Detrás");
        nada_ = fila(detras, filasDetras, QStringLiteral("close"), QStringLiteral("Nada"),
                     QStringLiteral("El color de fondo del vídeo (en Formato)"), [this, nombreDetras] {
                         editar(nombreDetras, [](Recorte& r) { r.detras = Recorte::Detras::nada(); });
                     });
        unColor_ = fila(detras, filasDetras, QStringLiteral("color-palette"), QStringLiteral("Un color"),
                        QStringLiteral("Liso, detrás de la persona"), [this, nombreDetras] {
                            if (edicion_)
                                edicion_->ponerFondoBlanco(nombreDetras, soloTramo());
                        });
        filasDetras_ << nada_ << unColor_;
        // The swatches appear only while a plain colour is behind. Picking one of the other kinds
        // changes detrasColor in the Forma, and the rebuild takes them away.
        if (forma.detrasColor) {
            auto* muestras = new QWidget(detras);
            muestras->setContentsMargins(8, 0, 0, 0);
            auto* flujo = new FlowChips(muestras);
            flujo->setContentsMargins(0, 0, 0, 0);
            for (const auto& c : coloresDetras()) {
                auto* m = new CirculoMuestra(c.color.aColor(), c.nombre, muestras);
                // Copied because c refers to an element of a list that lives only as long as this
                // loop.
                const ColorRGB color = c.color;
                connect(m, &CirculoMuestra::pulsado, this, [this, color] {
                    editar(QStringLiteral("Color detrás"),
                           [color](Recorte& r) { r.detras = Recorte::Detras::deColor(color); });
                });
                flujo->addWidget(m);
                muestrasDetras_.append(m);
            }
            filasDetras->addWidget(muestras);
        }
        imagen_ = fila(detras, filasDetras, QStringLiteral("image"), QStringLiteral("Una imagen…"), QString(),
                       [this] { elegirArchivoDetras(false); });
        video_ = fila(detras, filasDetras, QStringLiteral("videocam"), QStringLiteral("Un vídeo…"), QString(),
                      [this] { elegirArchivoDetras(true); });
        filasDetras_ << imagen_ << video_;
        // Why the picture or video just picked did not go in, under the rows it was picked from.
        avisoAgregar_ = new AvisoAgregar(*edicion_, detras);
        filasDetras->addWidget(avisoAgregar_);
        // Blur is offered in persona mode only, so desenfocado_ is null in color mode.
        if (forma.modo == Recorte::Modo::persona) {
            desenfocado_ = fila(detras, filasDetras, QStringLiteral("contrast"), QStringLiteral("Desenfocado"),
                                QStringLiteral("El mismo fondo, borroso"), [this, nombreDetras] {
                                    editar(nombreDetras, [](Recorte& r) { r.detras = Recorte::Detras::desenfocado(); });
                                });
            filasDetras_ << desenfocado_;
        }
    }
    pila->addStretch(1);
    columna_->addWidget(cuerpo_);
}

// Only writes into controls that construir made. Called from actualizar, after the Forma has been
// compared, so a Recorte found here means the "Detrás" rows exist.
void PanelRecorte::mostrarValores()
{
    if (!edicion_)
        return;
    const auto r = recorteMostrado(*edicion_, soloEste_);
    filasComo_[0]->marcar(!r);
    filasComo_[1]->marcar(r && r->modo == Recorte::Modo::color);
    filasComo_[2]->marcar(r && r->modo == Recorte::Modo::persona);
    if (!r)
        return;
    // clave_ is filled only in color mode, together with both sliders and the switch, so this one
    // test covers them all.
    if (!clave_.isEmpty()) {
        clave_[0]->ponerElegida(r->clave == verde);
        clave_[1]->ponerElegida(r->clave == azul);
        clave_[2]->ponerColor(r->clave.aColor());
        intensidad_->ponerValor(r->intensidad);
        suavidad_->ponerValor(r->suavidad);
        reflejo_->setActivo(r->quitarReflejo);
    }
    const Caso caso = r->detras.caso;
    nada_->marcar(caso == Caso::nada);
    unColor_->marcar(caso == Caso::color);
    imagen_->marcar(caso == Caso::imagen);
    video_->marcar(caso == Caso::video);
    if (desenfocado_)
        desenfocado_->marcar(caso == Caso::desenfocado);
    // The row names the file in use, and goes back to its hint when something else is behind.
    imagen_->ponerDescripcion(caso == Caso::imagen ? r->detras.url.fileName()
                                                   : QStringLiteral("Una foto, un paisaje, tu marca"));
    video_->ponerDescripcion(caso == Caso::video ? r->detras.url.fileName()
                                                 : QStringLiteral("Se repite si es más corto"));
    const auto colores = coloresDetras();
    // Does nothing when no swatches are shown, as the list is then empty. Otherwise index i is the
    // same colour in both lists, and a stored colour outside the palette leaves every swatch
    // unmarked.
    for (int i = 0; i < muestrasDetras_.size(); ++i)
        muestrasDetras_[i]->ponerElegida(caso == Caso::color && r->detras.color == colores[i].color);
}
