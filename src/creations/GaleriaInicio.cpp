/*
 * Builds the gallery screen and runs the actions that start from it: search, filter, create, open,
 * rename and delete. Store signals lead to actualizar (grid, counts, empty state) or
 * actualizarAvisos (notices), and both work everything out again from current state instead of
 * patching widgets. Showing the screen starts a load, first from disk and then from the cloud, and
 * a generation number lets a newer load or a hide retire an older one. Creating a presentation and
 * downloading a creation are coroutines that can outlive the screen, so they carry copied
 * callbacks and weak pointers. When such a job ends, aTiempo decides whether its result opens in
 * this tab or in a separate one.
 */
#include "creations/GaleriaInicio.h"

#include "creations/BuscarGaleria.h"
#include "creations/CajaCrear.h"
#include "creations/ConfirmarBorrado.h"
#include "creations/Galeria.h"
#include "creations/GenerarPresentacion.h"
#include "creations/HojaRenombrar.h"
#include "creations/MenuFiltro.h"
#include "creations/MostrarEnCarpeta.h"
#include "creations/Nube.h"
#include "creations/RejillaCreaciones.h"
#include "design/Rotulo.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "service/API.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString textoSinTitulo = QStringLiteral("Presentación sin título");
const QString textoEscribiendo = QStringLiteral("Ixa está escribiendo…");

constexpr int entreTitulo = 6;
constexpr int entreCabecera = 12;
constexpr int entreBusqueda = 8;
constexpr int rellenoVacio = 60;
constexpr int entreVacio = 10;
constexpr qreal ladoIconoVacio = 34;

BotonTavro::Estilo estiloBuscar(bool buscando)
{
    BotonTavro::Estilo e;
    e.tipo = buscando ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
    e.tamano = BotonTavro::Tamano::normal;
    e.soloIcono = true;
    return e;
}

BotonTavro::Estilo estiloFiltro(bool filtrado)
{
    BotonTavro::Estilo e;
    e.tipo = filtrado ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
    e.tamano = BotonTavro::Tamano::chico;
    return e;
}

EtiquetaBoton etiquetaFiltro(std::optional<Creacion::Tipo> filtro)
{
    return EtiquetaBoton{QStringLiteral("options"), BuscarGaleria::eleccion(filtro).boton, 16};
}

std::optional<QUrl> pedirConDialogo(bool imagen, QWidget* padre)
{
    const QString mensaje = imagen ? QStringLiteral("Elige la imagen para editar") : QStringLiteral("Elige el vídeo para editar");
    const QString filtro = imagen
        ? QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.heic *.heif *.webp *.gif *.bmp *.tif *.tiff)")
        : QStringLiteral("Vídeos (*.mp4 *.mov *.m4v *.mkv *.webm *.avi *.mpg *.mpeg *.3gp)");
    const QUrl url = QFileDialog::getOpenFileUrl(padre, mensaje, QUrl(), filtro);
    // Cancelling the dialog yields an empty URL, which becomes nothing here so that elegirArchivo
    // starts no job.
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The search field's frame: it comes in from the trailing edge while fading in, and leaves the
// same way before it hides.
class GaleriaInicio::Deslizante : public QWidget {
public:
    static constexpr qreal recorrido = 40;
    static constexpr double respuesta = 0.3;

    explicit Deslizante(QWidget* hijo) : hijo_(hijo)
    {
        hijo_->setParent(this);
        velo_ = new Velo(hijo_);
        // The frame keeps one fixed size and only the child inside it moves, so the slide is
        // clipped by the frame and does not push the search button around.
        setFixedSize(hijo_->sizeHint().expandedTo(QSize(anchoBusqueda, 0)));
        avance_.alCambiar([this] { colocar(); });
        hide();
    }

    void mostrar(bool visible)
    {
        // Showing comes first or the slide in would run unseen. Hiding is not done here: colocar
        // does it once the spring has come to rest at 0.
        if (visible)
            show();
        // The target is 1 for open and 0 for closed, and the direct colocar call afterwards places
        // the field without relying on the spring's change callback.
        avance_.ir(visible ? 1 : 0, respuesta, 1, !quieto());
        colocar();
    }

private:
    void colocar()
    {
        const double v = avance_.valor();
        // With a travel of 40, a value of 0 puts the field 40 pixels to the right, 0.5 puts it at
        // 20 and 1 at its resting place. The same value drives the opacity.
        hijo_->setGeometry(QRect(QPoint(qRound((1 - v) * recorrido), 0), QSize(anchoBusqueda, height())));
        velo_->ponerOpacidad(v);
        // Both conditions matter: a closing slide must finish before the frame hides, and a search
        // reopened halfway has its target back at 1, so the frame stays.
        if (!avance_.corriendo() && avance_.destino() == 0)
            hide();
    }

    QWidget* hijo_;
    Velo* velo_;
    Resorte avance_{0};
};

GaleriaInicio::GaleriaInicio(Galeria& galeria, Enlaces enlaces, QWidget* padre)
    : QWidget(padre), galeria_(&galeria), enlaces_(std::move(enlaces))
{
    // The widgets must exist before anything below runs, because actualizar and actualizarAvisos
    // use them without null checks. Both are called once at the end to show what the store already
    // held before these connections were made.
    construir();
    connect(&galeria, &Galeria::creacionesCambio, this, &GaleriaInicio::actualizar);
    connect(&galeria, &Galeria::presentacionesCambio, this, &GaleriaInicio::actualizar);
    connect(&galeria, &Galeria::fallaNubeCambio, this, &GaleriaInicio::actualizarAvisos);
    // Unsaved creations appear in two places, the warning text and the marks on their cards, so
    // both refreshes are needed.
    connect(&galeria, &Galeria::sinGuardarCambio, this, [this] {
        actualizarAvisos();
        actualizar();
    });
    connect(&galeria, &Galeria::fueraDeLaNubeCambio, this, &GaleriaInicio::actualizarAvisos);
    connect(&galeria, &Galeria::miniaturaCambio, this, [this](const QUuid& id) { rejilla_->olvidarMiniatura(id); });
    actualizar();
    actualizarAvisos();
}

GaleriaInicio::~GaleriaInicio() = default;

void GaleriaInicio::construir()
{
    // Header.
    titulo_ = new Rotulo(QStringLiteral("Tus creaciones"), lexend(30, QFont::Bold), tintaPrincipal());
    subtitulo_ = new Rotulo(QString(), lexend(14), tintaSecundaria());
    auto* titulos = new QVBoxLayout;
    titulos->setContentsMargins(0, 0, 0, 0);
    titulos->setSpacing(entreTitulo);
    titulos->addWidget(titulo_);
    titulos->addWidget(subtitulo_);

    lineaBusqueda_ = new QLineEdit;
    lineaBusqueda_->setPlaceholderText(QStringLiteral("Buscar en tus creaciones"));
    lineaBusqueda_->installEventFilter(this);
    campoBuscar_ = new Campo(std::nullopt, lineaBusqueda_);
    campoBuscar_->setFixedWidth(anchoBusqueda);
    deslizante_ = new Deslizante(campoBuscar_);
    botonBuscar_ = new BotonTavro(estiloBuscar(false), EtiquetaBoton{QStringLiteral("search"), std::nullopt, 18});
    botonBuscar_->setToolTip(QStringLiteral("Buscar"));
    auto* busqueda = new QHBoxLayout;
    busqueda->setContentsMargins(0, 0, 0, 0);
    busqueda->setSpacing(entreBusqueda);
    busqueda->addWidget(deslizante_, 0, Qt::AlignVCenter);
    busqueda->addWidget(botonBuscar_, 0, Qt::AlignVCenter);

    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->setSpacing(entreCabecera);
    cabecera->addLayout(titulos, 0);
    cabecera->addStretch(1);
    cabecera->addLayout(busqueda, 0);

    // Create box, ending with the filter button.
    botonFiltro_ = new BotonTavro(estiloFiltro(false), etiquetaFiltro(std::nullopt));
    caja_ = new CajaCrear(botonFiltro_);

    // Notices.
    avisoNota_ = new Aviso(QString(), Aviso::Tipo::nota, QStringLiteral("information-circle"));
    avisoNota_->hide();
    avisoNube_ = new Aviso(QStringLiteral("Sin conexión con la nube de Tavro: tus creaciones siguen guardadas en este equipo."),
                           Aviso::Tipo::nota, QStringLiteral("cloud-offline"));
    avisoNube_->hide();
    avisoCreaciones_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("warning"));
    avisoCreaciones_->hide();
    avisoTrabajo_ = new Aviso(QString(), Aviso::Tipo::nota, QStringLiteral("time"));
    avisoTrabajo_->hide();

    // Grid, or the empty state.
    rejilla_ = new RejillaCreaciones([g = galeria_](const QUuid& id) { return g ? g->rutaMiniatura(id) : QString(); });
    vacio_ = new QWidget;
    iconoVacio_ = new Ion(QStringLiteral("albums"), ladoIconoVacio, tintaTerciaria());
    textoVacio_ = new Rotulo(QString(), lexend(15), tintaSecundaria(), true, Qt::AlignCenter);
    auto* columnaVacia = new QVBoxLayout(vacio_);
    columnaVacia->setContentsMargins(0, rellenoVacio, 0, rellenoVacio);
    columnaVacia->setSpacing(entreVacio);
    columnaVacia->addWidget(iconoVacio_, 0, Qt::AlignHCenter);
    columnaVacia->addWidget(textoVacio_);

    auto* columna = new QWidget;
    columna->setMaximumWidth(anchoMaximo);
    auto* disposicion = new QVBoxLayout(columna);
    disposicion->setContentsMargins(margenLado, margenAlto, margenLado, margenAlto);
    disposicion->setSpacing(espacio);
    disposicion->addLayout(cabecera);
    disposicion->addWidget(caja_);
    disposicion->addWidget(avisoNota_);
    disposicion->addWidget(avisoNube_);
    disposicion->addWidget(avisoCreaciones_);
    disposicion->addWidget(avisoTrabajo_);
    disposicion->addWidget(rejilla_);
    disposicion->addWidget(vacio_);
    disposicion->addStretch(1);

    auto* contenido = new QWidget;
    contenido->setAutoFillBackground(false);
    auto* centro = new QHBoxLayout(contenido);
    centro->setContentsMargins(0, 0, 0, 0);
    // The column is the one item with a positive stretch, so it takes the width up to its maximum.
    // What is left beyond that goes to the two side spacers and keeps it centred.
    centro->addStretch(0);
    centro->addWidget(columna, 1);
    centro->addStretch(0);

    desplazable_ = new QScrollArea;
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->setWidgetResizable(true);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setAutoFillBackground(false);
    desplazable_->viewport()->setAutoFillBackground(false);
    desplazable_->setWidget(contenido);
    // The window's background shows through (setWidget turns filling on).
    contenido->setAutoFillBackground(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(desplazable_);

    // Behaviour.
    connect(botonBuscar_, &BotonTavro::pulsado, this, [this] { buscando_ ? cerrarBusqueda() : abrirBusqueda(); });
    // Wherever the focus is in the window: only the front tab's gallery is visible, so only it answers.
    auto* atajo = new QShortcut(QKeySequence::Find, this);
    atajo->setContext(Qt::WindowShortcut);
    connect(atajo, &QShortcut::activated, this, [this] { buscando_ ? cerrarBusqueda() : abrirBusqueda(); });
    connect(lineaBusqueda_, &QLineEdit::textChanged, this, &GaleriaInicio::actualizar);
    connect(botonFiltro_, &BotonTavro::pulsado, this, &GaleriaInicio::mostrarFiltro);
    connect(caja_, &CajaCrear::crear, this, &GaleriaInicio::interpretarIdea);
    // The flag of elegirArchivo is true for an image and false for a video.
    connect(caja_, &CajaCrear::nuevoVideo, this, [this] { elegirArchivo(false); });
    connect(caja_, &CajaCrear::nuevaImagen, this, [this] { elegirArchivo(true); });
    connect(caja_, &CajaCrear::nuevaPresentacion, this, [this] { pedirPresentacion(std::nullopt); });
    connect(rejilla_, &RejillaCreaciones::abrir, this, &GaleriaInicio::abrirCreacion);
    connect(rejilla_, &RejillaCreaciones::menu, this, [this](const Creacion& c, const QPoint& donde) {
        QMenu* menu = crearMenu(c, this);
        // popup returns at once, while the menu is still open, so the menu has to delete itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(donde);
    });
}

// Lists ------------------------------------------------------------------------------------------

QList<Creacion> GaleriaInicio::todas() const
{
    // Without a store the screen behaves as an empty gallery instead of failing.
    if (!galeria_)
        return {};
    return BuscarGaleria::todas(galeria_->creaciones(), galeria_->presentaciones());
}

QList<Creacion> GaleriaInicio::visibles() const { return BuscarGaleria::visibles(todas(), filtro_, buscar()); }

QList<int> GaleriaInicio::conteos() const
{
    // Counts cover the whole list, whatever the search text or the current filter, and come in the
    // order of BuscarGaleria::elecciones(), one number per choice.
    const QList<Creacion> lista = todas();
    QList<int> cuentas;
    for (const auto& e : BuscarGaleria::elecciones())
        cuentas << BuscarGaleria::contar(lista, e.filtro);
    return cuentas;
}

void GaleriaInicio::actualizar()
{
    // The subtitle gets the size of the full list, while the grid gets what filter and search let
    // through: with 12 creations and 3 matches, the subtitle is built from 12 and the grid shows
    // 3.
    const QList<Creacion> lista = todas();
    const QList<Creacion> vistas = BuscarGaleria::visibles(lista, filtro_, buscar());
    subtitulo_->setTexto(BuscarGaleria::subtitulo(int(lista.size())));
    if (menuFiltro_)
        menuFiltro_->ponerConteos(conteos());
    rejilla_->ponerCreaciones(vistas);
    if (galeria_) {
        // The keys are kept in a named list so that begin and end belong to the same container.
        // Calling keys() twice inside the set's constructor would pair iterators of two different
        // temporaries.
        const QList<QUuid> ids = galeria_->sinGuardar().keys();
        rejilla_->ponerSinGuardar(QSet<QUuid>(ids.begin(), ids.end()));
    }
    rejilla_->setVisible(!vistas.isEmpty());
    vacio_->setVisible(vistas.isEmpty());
    if (vistas.isEmpty()) {
        // The test for no filter comes first because the later ones dereference filtro_. No filter
        // and presentations share the albums icon, videos get film, and what remains gets image.
        iconoVacio_->setNombre(!filtro_ || *filtro_ == Creacion::Tipo::presentacion ? QStringLiteral("albums")
                               : *filtro_ == Creacion::Tipo::video                 ? QStringLiteral("film")
                                                                                    : QStringLiteral("image"));
        // The sentence depends on the search text alone. A filter without matches and with no
        // search still shows the first sentence, even if creations of other types exist.
        textoVacio_->setTexto(buscar().isEmpty() ? QStringLiteral("Aquí aparecerá todo lo que crees.")
                                                   : QStringLiteral("Nada se llama así."));
    }
}

void GaleriaInicio::actualizarAvisos()
{
    // Each notice follows the same pattern: its visibility is set from whether it has something to
    // say, and its text is replaced only when it does.
    avisoNota_->setVisible(aviso_.has_value());
    if (aviso_)
        avisoNota_->setTexto(*aviso_);
    avisoNube_->setVisible(muestraAvisoNube());
    const auto creaciones = avisoCreaciones();
    avisoCreaciones_->setVisible(creaciones.has_value());
    if (creaciones)
        avisoCreaciones_->setTexto(*creaciones);
    const auto trabajo = avisoTrabajo();
    avisoTrabajo_->setVisible(trabajo.has_value());
    if (trabajo)
        avisoTrabajo_->setTexto(*trabajo);
}

std::optional<QString> GaleriaInicio::avisoCreaciones() const
{
    if (!galeria_)
        return std::nullopt;
    // Newest first, as the grid lists them.
    QStringList lineas;
    // Walking the creations rather than the two hashes gives the order and the names, and an entry
    // whose creation is not listed adds no line. One creation can add two lines, one for a failed
    // save and one for a cloud refusal.
    for (const Creacion& c : galeria_->creaciones()) {
        if (const auto motivo = galeria_->sinGuardar().find(c.id); motivo != galeria_->sinGuardar().end())
            lineas << Galeria::textoSinGuardar(c.nombre, *motivo);
        if (const auto motivo = galeria_->fueraDeLaNube().find(c.id); motivo != galeria_->fueraDeLaNube().end())
            lineas << *motivo;
    }
    if (lineas.isEmpty())
        return std::nullopt;
    return lineas.join(QLatin1Char('\n'));
}

std::optional<QString> GaleriaInicio::avisoTrabajo() const
{
    // While the overlay shows, it says the job runs.
    if (trabajos_.isEmpty() || !enlaces_.esperando || enlaces_.esperando())
        return std::nullopt;
    // Jobs are kept sorted by their growing number, so the last one is the newest still running.
    // With jobs 1 and 2 under way the text of 2 shows, and when 2 ends that of 1 comes back.
    return trabajos_.last();
}

quint64 GaleriaInicio::empezarTrabajoPropio(const QString& enCurso)
{
    // The number returned identifies this job in terminarTrabajoPropio, so several jobs can
    // overlap and end in any order.
    trabajos_.insert(++ultimoTrabajo_, enCurso);
    actualizarAvisos();
    return ultimoTrabajo_;
}

void GaleriaInicio::terminarTrabajoPropio(quint64 trabajo)
{
    trabajos_.remove(trabajo);
    actualizarAvisos();
}

bool GaleriaInicio::aTiempo(const Enlaces& e, const QPointer<GaleriaInicio>& vista)
{
    // A missing esperando callback counts as still waiting, which matches avisoTrabajo showing no
    // notice in that case. The callback is called before the view is checked, so it has to work
    // even when the view is gone. A destroyed view makes the answer false.
    const bool esperando = !e.esperando || e.esperando();
    return vista && esperando;
}

bool GaleriaInicio::muestraAvisoNube() const
{
    // Without a shared key, a failed cloud listing is not announced as a lost connection.
    return galeria_ && galeria_->fallaNube().has_value() && API::llaveCompartida().has_value();
}

void GaleriaInicio::ponerAviso(const QString& texto)
{
    aviso_ = texto;
    actualizarAvisos();
}

QString GaleriaInicio::subtitulo() const { return subtitulo_->texto(); }
bool GaleriaInicio::vacia() const { return !vacio_->isHidden(); }
QString GaleriaInicio::textoVacio() const { return textoVacio_->texto(); }
QString GaleriaInicio::iconoVacio() const { return iconoVacio_->nombre(); }

// Load -------------------------------------------------------------------------------------------

void GaleriaInicio::ponerLlave(std::optional<QString> llave)
{
    // An unchanged key must not restart a load that is already running.
    if (llave == llave_)
        return;
    llave_ = std::move(llave);
    // While the screen is hidden the key is only stored, and the next showEvent loads with it.
    if (mostrada_)
        refrescar();
}

void GaleriaInicio::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. The screen was not left in that case, so no new load starts.
    if (e->spontaneous())
        return;
    mostrada_ = true;
    refrescar();
}

void GaleriaInicio::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous())
        return;
    // Leaving the screen ends the load it started.
    mostrada_ = false;
    // Any cargar still waiting now holds an old number and stops at its next check. Work the store
    // has already begun is not interrupted.
    ++generacion_;
}

void GaleriaInicio::refrescar()
{
    // Each call replaces the load before it. If load 4 is waiting when this starts load 5, load 4
    // wakes up, finds that 4 is not 5 and returns without emitting cargaTerminada.
    cargar(++generacion_);
}

QCoro::Task<> GaleriaInicio::cargar(quint64 generacion)
{
    // The screen can be destroyed during either wait, so a weak pointer is tested before any
    // member is touched, generacion_ included.
    QPointer<GaleriaInicio> yo(this);
    // The key is set before synchronising, and the notices are worked out again right after it
    // because muestraAvisoNube depends on it.
    API::ponerLlaveCompartida(llave_);
    actualizarAvisos();
    if (!galeria_)
        co_return;
    // Tasks are named before they are awaited: GCC 12 mishandles temporaries inside co_await.
    auto lectura = galeria_->recargar();
    co_await lectura;
    // The disk is read first so local creations can appear without waiting for the network. A load
    // that has become stale ends here and does not go on to the cloud.
    if (!yo || generacion != generacion_ || !galeria_)
        co_return;
    auto sincronia = galeria_->sincronizar();
    co_await sincronia;
    if (!yo || generacion != generacion_)
        co_return;
    emit cargaTerminada();
}

// Search and filter ------------------------------------------------------------------------------

QString GaleriaInicio::buscar() const { return lineaBusqueda_->text(); }

void GaleriaInicio::ponerBuscar(const QString& texto)
{
    // Setting a line edit's text moves its cursor to the end, so text that is already there is
    // left alone.
    if (lineaBusqueda_->text() != texto)
        lineaBusqueda_->setText(texto);
}

void GaleriaInicio::abrirBusqueda()
{
    buscando_ = true;
    deslizante_->mostrar(true);
    botonBuscar_->setEstilo(estiloBuscar(true));
    botonBuscar_->setEtiqueta(EtiquetaBoton{QStringLiteral("close"), std::nullopt, 18});
    botonBuscar_->setToolTip(QStringLiteral("Cerrar la búsqueda"));
    // Focus comes last, when mostrar has already made the frame visible.
    lineaBusqueda_->setFocus(Qt::ShortcutFocusReason);
}

void GaleriaInicio::cerrarBusqueda()
{
    buscando_ = false;
    deslizante_->mostrar(false);
    botonBuscar_->setEstilo(estiloBuscar(false));
    botonBuscar_->setEtiqueta(EtiquetaBoton{QStringLiteral("search"), std::nullopt, 18});
    botonBuscar_->setToolTip(QStringLiteral("Buscar"));
    // Clearing emits textChanged, which runs actualizar, so closing the search also brings back
    // the creations it had hidden. The type filter stays as it was.
    lineaBusqueda_->clear();
}

void GaleriaInicio::mostrarFiltro()
{
    // filtrando_ falls back to false by two routes: the menu's cerrado signal, or elegirFiltro
    // when a choice is made.
    filtrando_ = true;
    menuFiltro_ = new MenuFiltro(filtro_, conteos(), this);
    connect(menuFiltro_, &MenuFiltro::elegido, this, &GaleriaInicio::elegirFiltro);
    connect(menuFiltro_, &MenuFiltro::cerrado, this, [this] { filtrando_ = false; });
    menuFiltro_->mostrarSobre(botonFiltro_);
}

void GaleriaInicio::elegirFiltro(std::optional<Creacion::Tipo> filtro)
{
    // An empty filter means all types. It is stored before actualizar, which reads it, and the
    // menu is closed only if there is one, so this also works when called without the menu.
    filtro_ = filtro;
    botonFiltro_->setEstilo(estiloFiltro(filtro.has_value()));
    botonFiltro_->setEtiqueta(etiquetaFiltro(filtro));
    filtrando_ = false;
    if (menuFiltro_)
        menuFiltro_->close();
    actualizar();
}

bool GaleriaInicio::eventFilter(QObject* o, QEvent* e)
{
    if (o == lineaBusqueda_) {
        // Escape is consumed here: it closes the search and neither the line edit nor its parents
        // receive it.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            cerrarBusqueda();
            return true;
        }
        // Focus events are only observed to draw the field's frame. They go on to the line edit,
        // which needs them for its cursor.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            campoBuscar_->setEnfocado(e->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(o, e);
}

// Create box -------------------------------------------------------------------------------------

QString GaleriaInicio::idea() const { return caja_->idea(); }
void GaleriaInicio::ponerIdea(const QString& texto) { caja_->ponerIdea(texto); }

void GaleriaInicio::interpretarIdea()
{
    // The idea is read in full before any branch empties the box, so the topic handed to
    // pedirPresentacion survives the clearing. When there is nothing to do, the text stays in the
    // box.
    const LeerIdea lectura = LeerIdea::leer(idea(), enlaces_.traducir);
    switch (lectura.accion) {
    case LeerIdea::Accion::nada:
        return;
    case LeerIdea::Accion::elegirVideo:
        ponerIdea(QString());
        elegirArchivo(false);
        return;
    case LeerIdea::Accion::elegirImagen:
        ponerIdea(QString());
        elegirArchivo(true);
        return;
    case LeerIdea::Accion::presentacion:
        ponerIdea(QString());
        pedirPresentacion(lectura.tema);
        return;
    }
}

void GaleriaInicio::elegirArchivo(bool imagen)
{
    const std::optional<QUrl> url = enlaces_.pedirArchivo ? enlaces_.pedirArchivo(imagen, this) : pedirConDialogo(imagen, this);
    if (!url || url->isEmpty())
        return;
    // The job is announced only once a file has been chosen, so a cancelled dialog leaves the tab
    // as it was.
    if (enlaces_.empezarTrabajo)
        enlaces_.empezarTrabajo();
    if (enlaces_.nuevo)
        enlaces_.nuevo(imagen ? Creacion::Tipo::imagen : Creacion::Tipo::video, *url);
}

void GaleriaInicio::pedirPresentacion(std::optional<QString> tema)
{
    // Presentations are made in the cloud and need a key. The check comes before empezarTrabajo so
    // that a refusal leaves no job begun.
    if (!API::llaveCompartida()) {
        ponerAviso(QStringLiteral("Entra con tu TAVRO ID para crear presentaciones."));
        return;
    }
    if (enlaces_.empezarTrabajo)
        enlaces_.empezarTrabajo();
    // Only a presentation with a topic shows the writing text, as a blank one has nothing to
    // generate. Passing nothing also clears any text already there.
    if (enlaces_.ponerPortalTexto)
        enlaces_.ponerPortalTexto(tema ? std::optional(textoEscribiendo) : std::nullopt);
    // This must follow the callbacks above: the coroutine runs straight away up to its first wait
    // and registers its notice, whose visibility depends on what esperando() says by then.
    crearPresentacion(std::move(tema), enlaces_, galeria_, this);
}

std::optional<QString> GaleriaInicio::ultimoEncabezado(const QString& acumulado)
{
    // Searches from the end for the newest line starting with #. For "# Mar", "texto", "## Las
    // olas" the result is "Las olas". A line with a space before its # does not count.
    const QStringList lineas = acumulado.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lineas.crbegin(); it != lineas.crend(); ++it) {
        if (!it->startsWith(QLatin1Char('#')))
            continue;
        QString linea = *it;
        // Trims both ends while the given test holds. The bounds keep a at or below b, so a line
        // made only of border characters becomes empty.
        auto fuera = [&](auto esBorde) {
            qsizetype a = 0, b = linea.size();
            while (a < b && esBorde(linea.at(a)))
                ++a;
            while (b > a && esBorde(linea.at(b - 1)))
                --b;
            linea = linea.mid(a, b - a);
        };
        fuera([](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char(' '); });
        // The second pass removes tabs left by the first: "#", a tab and "Olas" loses the # first
        // and then the tab, giving "Olas".
        fuera([](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
        // A bare "##", as can arrive halfway through a heading, yields nothing rather than falling
        // back to an earlier heading.
        if (linea.isEmpty())
            return std::nullopt;
        return linea;
    }
    return std::nullopt;
}

void GaleriaInicio::cerrarPortal(const Enlaces& e)
{
    if (e.quitarPortal)
        e.quitarPortal();
    // The text is cleared when some is showing, or when there is no portalTexto callback to ask.
    if (e.ponerPortalTexto && (!e.portalTexto || e.portalTexto()))
        e.ponerPortalTexto(std::nullopt);
}

// The callbacks are copied and both pointers are weak because the tab can change or close while
// the cloud works. Each use of the view or the store is therefore preceded by its own check. The
// job's number is 0 when there is no view to register it with.
QCoro::Task<> GaleriaInicio::crearPresentacion(std::optional<QString> tema, Enlaces enlaces, QPointer<Galeria> galeria,
                                               QPointer<GaleriaInicio> vista)
{
    const quint64 trabajo = vista ? vista->empezarTrabajoPropio(QStringLiteral(
                                        "Tu presentación sigue preparándose: se abrirá en una pestaña nueva cuando esté lista."))
                                  : 0;
    qint64 id = 0;
    QString respaldo;
    std::exception_ptr error;
    try {
        if (tema) {
            // Pieces can split a heading, so it is searched for in all the text so far: "## La"
            // followed by "s olas" shows "La" and then "Las olas". The shared pointer keeps that
            // text alive for as long as the callback exists.
            auto acumulado = std::make_shared<QString>();
            std::function<void(const QString&)> avance = [acumulado, enlaces, vista](const QString& pieza) {
                *acumulado += pieza;
                const auto encabezado = ultimoEncabezado(*acumulado);
                // Headings belong to this job's overlay, not to whatever the tab shows now.
                if (!encabezado || !enlaces.ponerPortalTexto || !aTiempo(enlaces, vista))
                    return;
                // The same heading is found again with every piece of body text, and this avoids
                // setting it each time.
                if (enlaces.portalTexto && enlaces.portalTexto() == encabezado)
                    return;
                enlaces.ponerPortalTexto(encabezado);
            };
            auto generacion = Nube::generarPresentacion(*tema, std::move(avance));
            id = co_await generacion;
            respaldo = *tema;
        } else {
            auto creacion = Nube::crear(QStringLiteral("presentacion"), textoSinTitulo, std::nullopt);
            const Nube::Creado creado = co_await creacion;
            id = creado.id;
            respaldo = textoSinTitulo;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The overlay is closed only while it still belongs to this job, but the failure notice is
        // given whenever the view exists.
        if (aTiempo(enlaces, vista))
            cerrarPortal(enlaces);
        if (vista) {
            vista->terminarTrabajoPropio(trabajo);
            vista->ponerAviso(QStringLiteral("No pude crear la presentación: ") + API::describir(error));
        }
        co_return;
    }

    // The topic, or the untitled text for a blank presentation, serves as the title when the item
    // cannot be fetched or its title is not a string. Failing to read a title does not fail the
    // creation.
    QString titulo = respaldo;
    try {
        auto lectura = Nube::traer(id);
        const QJsonObject item = co_await lectura;
        const QJsonValue valor = item.value(QStringLiteral("titulo"));
        if (valor.isString())
            titulo = valor.toString();
    } catch (...) {
        // The presentation opens under its fallback title.
    }
    // Asked again after the title was fetched, because the user may have moved on during that wait
    // too.
    if (aTiempo(enlaces, vista)) {
        if (enlaces.abrirPresentacion)
            enlaces.abrirPresentacion(id, titulo);
    } else {
        // The user moved on: the screen they are on stays theirs.
        if (enlaces.abrirPresentacionAparte)
            enlaces.abrirPresentacionAparte(id, titulo);
        if (vista)
            vista->ponerAviso(QStringLiteral("Tu presentación «%1» está lista: la abrí en una pestaña nueva.").arg(titulo));
    }
    // The job ends before the synchronisation below, so its notice does not linger while the cloud
    // is listed.
    if (vista)
        vista->terminarTrabajoPropio(trabajo);
    // Synchronising rebuilds the list of cloud records, which is how the new presentation reaches
    // the grid.
    if (galeria) {
        auto sincronia = galeria->sincronizar();
        co_await sincronia;
    }
}

QCoro::Task<> GaleriaInicio::abrirDeLaNube(Creacion c, Enlaces enlaces, QPointer<Galeria> galeria,
                                           QPointer<GaleriaInicio> vista)
{
    const quint64 trabajo =
        vista ? vista->empezarTrabajoPropio(
                    QStringLiteral("«%1» sigue bajando de la nube: se abrirá en una pestaña nueva cuando esté lista.").arg(c.nombre))
              : 0;
    std::optional<Creacion> local;
    if (galeria) {
        // No try block is needed around this wait, since failures come back as an empty result.
        auto traida = galeria->traerDeLaNube(c);
        local = co_await traida;
    }
    // Decided once, right after the download, and used for both the success and the failure paths
    // below.
    const bool aTiempoAhora = aTiempo(enlaces, vista);
    if (vista)
        vista->terminarTrabajoPropio(trabajo);
    if (local) {
        if (aTiempoAhora) {
            if (enlaces.abrir)
                enlaces.abrir(*local);
        } else {
            // The notice about a new tab is given only when abrirAparte exists and returns true.
            const bool nueva = enlaces.abrirAparte && enlaces.abrirAparte(*local);
            if (vista && nueva)
                vista->ponerAviso(QStringLiteral("«%1» ya bajó de la nube: la abrí en una pestaña nueva.").arg(local->nombre));
        }
        co_return;
    }
    // An overlay that is no longer this job's is left alone.
    if (aTiempoAhora && enlaces.quitarPortal)
        enlaces.quitarPortal();
    if (!vista)
        co_return;
    // Reasons go from specific to general: a video whose files are elsewhere, then a download that
    // could not be written here, then any other failure. The cloud id is tested before it is
    // dereferenced.
    if (c.tipo == Creacion::Tipo::video)
        vista->ponerAviso(QStringLiteral("«") + c.nombre + QStringLiteral("» se editó en otro equipo: sus archivos de vídeo están allí."));
    else if (const auto motivo = galeria && c.nube ? galeria->motivoSinTraer(*c.nube) : std::nullopt)
        vista->ponerAviso(Galeria::textoSinTraer(c.nombre, *motivo));
    else
        vista->ponerAviso(QStringLiteral("No pude traer esa imagen de la nube."));
}

// Cards ------------------------------------------------------------------------------------------

void GaleriaInicio::abrirCreacion(const Creacion& c)
{
    // Presentations open by their cloud id. One without an id does nothing, and it returns before
    // empezarTrabajo so no overlay is left waiting.
    if (c.tipo == Creacion::Tipo::presentacion) {
        if (!c.nube)
            return;
        if (enlaces_.empezarTrabajo)
            enlaces_.empezarTrabajo();
        if (enlaces_.abrirPresentacion)
            enlaces_.abrirPresentacion(*c.nube, c.nombre);
        return;
    }
    if (enlaces_.empezarTrabajo)
        enlaces_.empezarTrabajo();
    // A creation known only from the cloud has to be downloaded first. The job was announced just
    // above, so the overlay already covers the download.
    if (c.soloEnLaNube) {
        abrirDeLaNube(c, enlaces_, galeria_, this);
        return;
    }
    if (enlaces_.abrir)
        enlaces_.abrir(c);
}

QMenu* GaleriaInicio::crearMenu(const Creacion& c, QWidget* padre)
{
    auto* menu = new QMenu(padre);
    menu->setFont(lexend(14));
    // The actions capture the creation by value because they run later, when the reference
    // received here may no longer be valid.
    menu->addAction(QStringLiteral("Abrir"), this, [this, c] { abrirCreacion(c); });
    // Renaming works on a record of this computer, so a creation known only from the cloud does
    // not offer it.
    if (!c.soloEnLaNube)
        menu->addAction(QStringLiteral("Cambiar el nombre…"), this, [this, c] { empezarRenombrar(c); });
    if (c.tipo == Creacion::Tipo::imagen && !c.soloEnLaNube)
        menu->addAction(QStringLiteral("Mostrar en la carpeta"), this, [this, c] { mostrarEnLaCarpeta(c); });
    if (c.tipo == Creacion::Tipo::video && !c.archivos.isEmpty())
        menu->addAction(QStringLiteral("Mostrar el vídeo en la carpeta"), this, [this, c] { mostrarVideoEnLaCarpeta(c); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Borrar…"), this, [this, c] { empezarBorrado(c); });
    return menu;
}

void GaleriaInicio::empezarRenombrar(const Creacion& c)
{
    // An open sheet is closed before renombrando_ is replaced: its finished handler clears the
    // creation it belonged to, and in the reverse order it could wipe the new one when both are
    // the same creation.
    if (hoja_)
        hoja_->close();
    renombrando_ = c;
    hoja_ = new HojaRenombrar(c.nombre, this);
    connect(hoja_, &HojaRenombrar::guardar, this, &GaleriaInicio::guardarNombre);
    connect(hoja_, &QDialog::finished, this, [this, id = c.id] {
        if (renombrando_ && renombrando_->id == id)
            renombrando_.reset();
    });
    hoja_->open();
}

void GaleriaInicio::guardarNombre(const QString& nombre)
{
    if (!renombrando_)
        return;
    const QUuid id = renombrando_->id;
    // The id is copied and the state cleared first, so a second call for the same sheet finds
    // nothing to save.
    renombrando_.reset();
    if (galeria_) {
        galeria_->renombrar(id, nombre);
        // The upload is scheduled after the rename so that it carries the new name.
        galeria_->programarSubida(id);
    }
    // The sheet is accepted only if it is still on screen, as it may already have closed.
    if (hoja_ && hoja_->isVisible())
        hoja_->accept();
}

void GaleriaInicio::mostrarEnLaCarpeta(const Creacion& c)
{
    if (galeria_)
        mostrarEnCarpeta(galeria_->carpeta(c.id));
}

void GaleriaInicio::mostrarVideoEnLaCarpeta(const Creacion& c)
{
    // A video can have several files, and the first one decides which folder is shown.
    if (!c.archivos.isEmpty())
        mostrarEnCarpeta(c.archivos.first().ruta);
}

void GaleriaInicio::empezarBorrado(const Creacion& c)
{
    // Same order as in empezarRenombrar: the old dialog finishes before borrando_ takes the new
    // creation, and the id check in the finished handler protects a different one.
    if (dialogo_)
        dialogo_->close();
    borrando_ = c;
    dialogo_ = new ConfirmarBorrado(c, this);
    connect(dialogo_, &QDialog::accepted, this, &GaleriaInicio::confirmarBorrado);
    connect(dialogo_, &QDialog::finished, this, [this, id = c.id] {
        if (borrando_ && borrando_->id == id)
            borrando_.reset();
    });
    dialogo_->open();
}

void GaleriaInicio::confirmarBorrado()
{
    if (!borrando_)
        return;
    const QUuid id = borrando_->id;
    // The dialog emits accepted before finished, so borrando_ is still set on arrival. Clearing it
    // before the delete means that the accept below, if it triggers this method again, returns at
    // the first check and nothing is deleted twice.
    borrando_.reset();
    if (galeria_)
        galeria_->borrar(id);
    if (dialogo_ && dialogo_->isVisible())
        dialogo_->accept();
}
