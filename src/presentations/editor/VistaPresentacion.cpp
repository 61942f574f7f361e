/*
 * Hosts the editor of one presentation: it opens the package, builds the tool bar, canvas, side
 * panel and slide strip around the document, and shows a sentence with a retry button when opening
 * fails. cargar is the centre of it: it waits for the account store, swaps the document in, and
 * has construirEditor make fresh widgets for it. Afterwards the document's signals refresh the bar
 * through seguirObra and the store's signals pass new cloud versions on. Code that resumes after a
 * wait first checks that the view still exists, and the destructor lets the document live on until
 * its edits are saved.
 */
#include "presentations/editor/VistaPresentacion.h"

#include "presentations/editor/EditorJSON.h"
#include "presentations/editor/InspectorPresentacion.h"

#include "creations/Nube.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Panel.h"
#include "design/Tokens.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/BotonColumna.h"
#include "presentations/editor/ChatPresentacion.h"
#include "presentations/editor/ColumnaLienzo.h"
#include "presentations/editor/EstadoGuardado.h"
#include "presentations/editor/EsperaGuardados.h"
#include "presentations/editor/PanelTavroPresentacion.h"
#include "presentations/editor/Presentador.h"
#include "design/Rotulo.h"
#include "presentations/editor/TiraDiapositivas.h"
#include "service/API.h"
#include "service/Avisos.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

struct Variante {
    bool conEtiqueta;
    qreal escala;
};
// Numbered from 1 by the selector, so variant k is entry k - 1. They are tried in this order: two
// sizes with labels, then icons alone.
constexpr Variante kVariantes[] = {{true, 0.9}, {true, 0.76}, {false, 0.92}};
constexpr int kAltoSelector = 60;

BotonTavro::Estilo estiloHerramienta(const Variante& v, bool actual)
{
    return {actual ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal,
            v.conEtiqueta ? BotonTavro::Tamano::grande : BotonTavro::Tamano::normal, !v.conEtiqueta, false, false, v.escala};
}

BotonColumna::Columna columnaHerramienta(const Variante& v, HerramientaPresentacion h)
{
    return {iconoHerramienta(h), v.conEtiqueta ? etiquetaHerramienta(h) : QString(), 20 * v.escala, 13 * v.escala, 3 * v.escala};
}

// Works out a button's width without building it, so resizeEvent can compare variants cheaply. An
// icon button is as wide as it is tall; a labelled one takes the wider of icon and text plus both
// paddings. The 20 and 13 must stay equal to those in columnaHerramienta, or the measured and the
// real widths would part.
int anchoBoton(const Variante& v, HerramientaPresentacion h)
{
    const BotonTavro::Medidas m = BotonTavro::medidas(estiloHerramienta(v, false));
    if (!v.conEtiqueta)
        return qCeil(m.alto);
    const qreal texto = QFontMetricsF(lexend(13 * v.escala, QFont::DemiBold)).horizontalAdvance(etiquetaHerramienta(h));
    return qCeil(std::max(20 * v.escala, texto) + 2 * m.relleno + 2 * m.profundidad);
}

// An editable text view has the keyboard: its own undo wins.
bool textoEditable(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLineEdit*>(w))
        return !l->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

BotonTavro* botonBarra(const QString& icono, BotonTavro::Tipo tipo, const QString& ayuda, QWidget* padre)
{
    auto* b = new BotonTavro({tipo, BotonTavro::Tamano::normal, true, false, false, 0.9}, EtiquetaBoton{icono, std::nullopt, 18}, padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    return b;
}

} // namespace

// ---- SelectorHerramientas

SelectorHerramientas::SelectorHerramientas(QWidget* padre) : QWidget(padre)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The buttons follow the order of todasLasHerramientas; aplicar pairs the two by index.
    for (HerramientaPresentacion h : todasLasHerramientas()) {
        auto* b = new BotonColumna(estiloHerramienta(kVariantes[0], h == actual_), columnaHerramienta(kVariantes[0], h), this);
        b->setToolTip(etiquetaHerramienta(h));
        b->setAccessibleName(etiquetaHerramienta(h));
        connect(b, &BotonTavro::pulsado, this, [this, h] { emit elegida(h); });
        botones_.append(b);
    }
    aplicar(1);
}

int SelectorHerramientas::anchoVariante(int variante)
{
    const Variante& v = kVariantes[variante - 1];
    int ancho = 0;
    for (HerramientaPresentacion h : todasLasHerramientas())
        ancho += anchoBoton(v, h);
    // Gaps lie only between buttons, so there is one fewer than there are tools.
    return ancho + qCeil(6 * v.escala * (todasLasHerramientas().size() - 1));
}

// Prefers the large labelled variant but lets the layout squeeze the row down to the icons.
QSize SelectorHerramientas::sizeHint() const { return QSize(anchoVariante(1), kAltoSelector); }
QSize SelectorHerramientas::minimumSizeHint() const { return QSize(anchoVariante(3), kAltoSelector); }

void SelectorHerramientas::ponerActual(HerramientaPresentacion h)
{
    if (h == actual_)
        return;
    actual_ = h;
    const int v = variante_;
    // No variant has the number 0, so aplicar sees a change and restyles the buttons with the new
    // current tool, though their size stays the same.
    variante_ = 0;
    aplicar(v);
}

void SelectorHerramientas::resizeEvent(QResizeEvent*)
{
    // The icon variant is the fallback even when the width is too small for it; otherwise the
    // first variant that fits wins.
    int v = 3;
    for (int k = 1; k <= 3; ++k)
        if (anchoVariante(k) <= width()) {
            v = k;
            break;
        }
    aplicar(v);
}

void SelectorHerramientas::aplicar(int variante)
{
    const Variante& v = kVariantes[variante - 1];
    // Restyling is limited to a change of variant, while the positions below are computed each
    // time because the height may have changed too.
    if (variante != variante_) {
        variante_ = variante;
        for (int i = 0; i < botones_.size(); ++i) {
            const HerramientaPresentacion h = todasLasHerramientas().at(i);
            botones_[i]->ponerColumna(estiloHerramienta(v, h == actual_), columnaHerramienta(v, h));
        }
    }
    int x = 0;
    const int espacio = qCeil(6 * v.escala);
    for (int i = 0; i < botones_.size(); ++i) {
        const QSize s = botones_[i]->sizeHint();
        botones_[i]->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
        x += s.width() + espacio;
    }
}

// ---- VistaPresentacion

VistaPresentacion::VistaPresentacion(qint64 id, Enlaces enlaces, MiCuenta* cuenta, QWidget* padre)
    : QWidget(padre), id_(id), enlaces_(std::move(enlaces)), cuenta_(cuenta ? cuenta : &MiCuenta::compartida())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
    // Owned by the view and not by the editor widget, so the conversation object survives a reload
    // that rebuilds the panels.
    chat_ = new ChatPresentacion(this);

    // The failure view: icon, sentence, retry.
    vistaFalla_ = new QWidget(this);
    auto* columna = new QVBoxLayout(vistaFalla_);
    columna->setSpacing(14);
    columna->addStretch(1);
    auto* icono = new Ion(QStringLiteral("albums"), 34, tintaTerciaria(), vistaFalla_);
    columna->addWidget(icono, 0, Qt::AlignHCenter);
    textoFalla_ = new Rotulo(QString(), lexend(15), tintaSecundaria(), vistaFalla_);
    textoFalla_->setVarias(true, Qt::AlignHCenter);
    columna->addWidget(textoFalla_);
    reintentar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1},
                                 EtiquetaBoton{QStringLiteral("refresh"), QStringLiteral("Intentar de nuevo"), 17}, vistaFalla_);
    columna->addWidget(reintentar_, 0, Qt::AlignHCenter);
    columna->addStretch(1);
    vistaFalla_->hide();
    connect(reintentar_, &BotonTavro::pulsado, this, [this] { cargar(); });

    // These signals concern whatever presentation the store is handling, so the handlers compare
    // ids before acting.
    connect(cuenta_, &MiCuenta::abiertaCambio, this, &VistaPresentacion::seguirCuenta);
    connect(cuenta_, &MiCuenta::sinPonerAlDia, this, [this](qint64 id, const QString& texto) {
        if (id == id_)
            Avisos::compartido().alLlegarEnPrimerPlano(texto, {});
    });
    connect(cuenta_, &MiCuenta::imagenesSinTraer, this, [this](qint64 id, const QString& texto) {
        if (id == id_)
            Avisos::compartido().alLlegarEnPrimerPlano(texto, {});
    });
    // Paired with the cerrar calls that the destructor makes for the same id.
    cuenta_->tomar(id_);
    // Pictures brought late are drawn from their files as they land.
    connect(cuenta_, &MiCuenta::imagenesTraidas, this, [this](qint64 id) {
        if (id == id_)
            update();
    });
    cargar();
}

VistaPresentacion::~VistaPresentacion()
{
    if (teclas_)
        qApp->removeEventFilter(this);
    // The presenter is a child of the top window, not of this view, so it would outlive the view
    // if it were not deleted here.
    if (presentador_)
        delete presentador_;
    if (!obra_) {
        if (cuenta_)
            cuenta_->cerrar(id_);
        return;
    }
    // The document outlives the editor until its pending edits, pictures on their way included,
    // are saved; then the cloud copy is no longer followed.
    ObraEditable* obra = obra_;
    QPointer<MiCuenta> cuenta = cuenta_;
    const qint64 id = id_;
    // Left without saving by the user's choice: nothing of it goes to the cloud later.
    if (EsperaGuardados::compartida().dejada(obra)) {
        if (cuenta)
            cuenta->cerrar(id);
        // The document is still a child of this view on this path and is destroyed along with it.
        return;
    }
    // Detached before the base destructor runs, which would otherwise delete it as a child while
    // its save is under way.
    obra->setParent(nullptr);
    EsperaGuardados::compartida().soltarVista(obra);
    // The callback captures copies and is tied to the document, not to this view, which is gone by
    // the time the save ends.
    QCoro::connect(obra->guardarTrasImportar(), obra, [obra, cuenta, id] {
        if (cuenta)
            cuenta->cerrar(id);
        obra->deleteLater();
    });
}

// A view given no such callback counts as active.
bool VistaPresentacion::activa() const { return !enlaces_.activa || enlaces_.activa(); }

int VistaPresentacion::indiceMostrado() const
{
    if (!obra_)
        return 0;
    const int n = int(obra_->listarDiapositivas().size());
    return std::min(obra_->seleccion(), std::max(n - 1, 0));
}

QCoro::Task<> VistaPresentacion::cargar()
{
    QPointer<VistaPresentacion> yo(this);
    // Marks this call as the latest. If a retry raises turno_ from 1 to 2 while the first open is
    // still waiting, the first one resumes, finds 1 != 2 and gives up without touching the view.
    const quint64 turno = ++turno_;
    API::ponerLlaveCompartida(enlaces_.llave ? enlaces_.llave() : std::nullopt);
    // Clearing the failure before colocar hides the sentence and its button while the new attempt
    // runs.
    falla_.reset();
    colocar();
    if (activa() && enlaces_.empezarTrabajo)
        enlaces_.empezarTrabajo(obra_ != nullptr);

    // The new document is built apart, and the one on view is replaced only after the opening has
    // succeeded.
    std::unique_ptr<ObraEditable> nueva;
    try {
        auto apertura = cuenta_->abrir(id_);
        Paquete paquete;
        try {
            paquete = co_await apertura;
        } catch (const ErrorShow& e) {
            // The service answered and the package is here, but a slide of it does not decode (a
            // kind from an older writer, a number written as text): the editor holds the tree with
            // its notice naming that slide, and the JSON editor can mend it.
            // Only the package reader's word on show.json is that; a download that failed is not.
            if (!yo || !versionAbierta() || !e.mensaje.startsWith(QStringLiteral("show.json")))
                throw;
            // The failed wait assigned nothing, so a package is made by hand that points to the
            // folder and show.json already on disk.
            paquete = Paquete{};
            paquete.carpeta = cuenta_->urlPaquete(id_);
            paquete.json = paquete.carpeta + QStringLiteral("/show.json");
            paquete.show.normalizar();
        }
        if (!yo || turno != turno_)
            co_return;
        const qint64 version = versionAbierta().value_or(0);
        nueva = std::make_unique<ObraEditable>(paquete, id_, version, cuenta_);
    } catch (...) {
        // A package this computer could not write is the disk's doing, not the connection's.
        bool disco = false;
        try {
            // Rethrows the exception in hand just to learn its type, because the outer handler
            // takes every kind.
            throw;
        } catch (const ErrorShow& e) {
            disco = e.mensaje == MiCuenta::textoAbrirSinSitio();
        } catch (...) {
        }
        if (!yo || turno != turno_)
            co_return;
        if (enlaces_.quitarPortal)
            enlaces_.quitarPortal();
        if (disco)
            falla_ = MiCuenta::textoAbrirSinSitio();
        else
            falla_ = API::llaveCompartida() ? QStringLiteral("No pude abrir la presentación. Revisa tu conexión.")
                                            : QStringLiteral("Entra con tu TAVRO ID para abrir tus presentaciones.");
        colocar();
        co_return;
    }

    // On the first opening the selection skips the join slide at index 0 when another slide
    // follows. It is set before the editor is built, so the strip and the canvas start on it.
    if (!obra_ && nueva->listarDiapositivas().size() >= 2)
        nueva->ponerSeleccion(1);
    if (obra_) {
        // The editor goes first because its widgets work on the old document. Clearing the pointer
        // makes seguirObra and colocar leave the editor alone until construirEditor has made a new
        // one.
        delete editor_;
        editor_ = nullptr;
        EsperaGuardados::compartida().soltarVista(obra_);
        obra_->deleteLater();
    }
    obra_ = nueva.release();
    obra_->setParent(this);
    QPointer<VistaPresentacion> vista(this);
    // The view is held weakly because saving can go on after the tab is closed; a late report then
    // does nothing.
    EsperaGuardados::compartida().seguir(obra_, this, [vista](bool trabajando) {
        if (!vista)
            return;
        if (trabajando && vista->enlaces_.empezarTrabajo)
            vista->enlaces_.empezarTrabajo(true);
        else if (!trabajando && vista->enlaces_.terminarTrabajo)
            vista->enlaces_.terminarTrabajo();
    });
    // Records the version the document was built with, so seguirCuenta does not report it back as
    // a new one.
    versionAntes_ = versionAbierta();
    tituloAntes_ = obra_->leerTitulo();
    construirEditor();
    if (enlaces_.alNombrar)
        enlaces_.alNombrar(tituloAntes_);
    // A reload passes here again, and the flag keeps the filter from being installed twice. The
    // destructor removes it by the same flag.
    if (!teclas_) {
        qApp->installEventFilter(this);
        teclas_ = true;
    }
    if (enlaces_.terminarTrabajo)
        enlaces_.terminarTrabajo();
}

// Builds the widgets for the document in obra_, which must be set already. It runs again after a
// reload, so whatever has to survive, such as the chosen tool, lives in the view.
void VistaPresentacion::construirEditor()
{
    editor_ = new QWidget(this);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    auto* columna = new QVBoxLayout(editor_);
    columna->setContentsMargins(20, 0, 20, 16);
    columna->setSpacing(12);

    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(6);
    selector_ = new SelectorHerramientas(editor_);
    selector_->ponerActual(herramienta_);
    connect(selector_, &SelectorHerramientas::elegida, this, &VistaPresentacion::elegirHerramienta);
    arriba->addWidget(selector_, 1);
    arriba->addSpacing(12);
    estado_ = new EstadoGuardado(obra_, editor_);
    arriba->addWidget(estado_, 0, Qt::AlignVCenter | Qt::AlignRight);
    barra_ = new QWidget(editor_);
    auto* barra = new QHBoxLayout(barra_);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->setSpacing(6);
    deshacer_ = botonBarra(QStringLiteral("arrow-undo"), BotonTavro::Tipo::tonal, QStringLiteral("Deshacer (Ctrl+Z)"), barra_);
    rehacer_ = botonBarra(QStringLiteral("arrow-redo"), BotonTavro::Tipo::tonal, QStringLiteral("Rehacer (Ctrl+Mayús+Z)"), barra_);
    web_ = botonBarra(QStringLiteral("globe"), BotonTavro::Tipo::tonal, QStringLiteral("Abrir en la web"), barra_);
    presentar_ = botonBarra(QStringLiteral("play"), BotonTavro::Tipo::primario, QStringLiteral("Presentar desde esta diapositiva"), barra_);
    for (BotonTavro* b : {deshacer_, rehacer_, web_, presentar_})
        barra->addWidget(b);
    arriba->addWidget(barra_);
    columna->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    medio->setSpacing(14);
    columna_ = new ColumnaLienzo(obra_, editor_);
    medio->addWidget(columna_, 1);
    lateral_ = new Panel(16, editor_);
    lateral_->setFixedWidth(anchoLateral);
    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(8);
    iconoCabecera_ = new Ion(iconoHerramienta(herramienta_), 18, azulMarca(), lateral_);
    tituloCabecera_ = new Rotulo(etiquetaHerramienta(herramienta_), lexend(17, QFont::DemiBold), tintaPrincipal(), lateral_);
    cabecera->addWidget(iconoCabecera_);
    cabecera->addWidget(tituloCabecera_);
    cabecera->addStretch(1);
    lateral_->disposicion()->setSpacing(14);
    lateral_->disposicion()->addLayout(cabecera);
    paneles_ = new QStackedWidget(lateral_);
    panelTavro_ = new PanelTavroPresentacion(obra_, id_, chat_, cuenta_, paneles_);
    paneles_->addWidget(panelTavro_);
    // The stack takes ownership of the pages added to it, which is why this one and the JSON
    // scroller are created without a parent.
    inspector_ = new InspectorPresentacion(obra_);
    paneles_->addWidget(inspector_);
    auto* json = new EditorJSON(obra_);
    json_ = json;
    auto* desplazaJSON = new QScrollArea;
    desplazaJSON->setFrameShape(QFrame::NoFrame);
    desplazaJSON->setWidgetResizable(true);
    desplazaJSON->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazaJSON->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazaJSON->viewport()->setAutoFillBackground(false);
    desplazaJSON->setWidget(json);
    json->setAutoFillBackground(false);
    // Two pointers to one page: editorJSON_ is the scroller that the stack switches and
    // ponerOcupada disables, while json_ is the editor inside it that gets refilled.
    editorJSON_ = desplazaJSON;
    paneles_->addWidget(editorJSON_);
    lateral_->disposicion()->addWidget(paneles_, 1);
    medio->addWidget(lateral_, 0, Qt::AlignTop);
    lateral_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Clears the top alignment given above. An aligned item is kept at its preferred height, while
    // without alignment the panel fills the row.
    medio->setAlignment(lateral_, Qt::Alignment());
    columna->addLayout(medio, 1);

    tira_ = new TiraDiapositivas(obra_, [this] { anadir(); }, editor_);
    tira_->setFixedHeight(altoTira);
    columna->addWidget(tira_);

    // Wired straight to the document, so these connections end with it, and a reload wires the new
    // buttons to the new one.
    connect(deshacer_, &BotonTavro::pulsado, obra_, &ObraEditable::deshacer);
    connect(rehacer_, &BotonTavro::pulsado, obra_, &ObraEditable::rehacer);
    connect(web_, &BotonTavro::pulsado, this, [this] { QDesktopServices::openUrl(Nube::crearEnlaceEditor(id_)); });
    connect(presentar_, &BotonTavro::pulsado, this, [this] { presentar(); });
    connect(obra_, &ObraEditable::cambio, this, &VistaPresentacion::seguirObra);
    connect(panelTavro_, &PanelTavroPresentacion::remotoCambio, this, &VistaPresentacion::ponerOcupada);

    // The signals connected above report later changes, so the starting state of the panel, the
    // buttons and the geometry is set by hand.
    mostrarPanelHerramienta();
    seguirObra();
    colocar();
    editor_->show();
    emit editorListo();
}

void VistaPresentacion::seguirObra()
{
    if (!obra_ || !editor_)
        return;
    // Undo and redo need a step in their history and no service request under way; ponerOcupada
    // calls back here for the second condition.
    deshacer_->setEnabled(!obra_->atras().isEmpty() && !ocupada_);
    rehacer_->setEnabled(!obra_->adelante().isEmpty() && !ocupada_);
    const QString titulo = obra_->leerTitulo();
    if (titulo != tituloAntes_) {
        // An empty title is remembered but not announced. Going from A to empty and back to A
        // therefore announces A again.
        tituloAntes_ = titulo;
        if (!titulo.isEmpty() && enlaces_.alNombrar)
            enlaces_.alNombrar(titulo);
    }
}

std::optional<qint64> VistaPresentacion::versionAbierta() const
{
    // The store follows the presentation opened last; another tab's version is not this one's.
    if (!cuenta_ || !cuenta_->abierta() || cuenta_->abierta()->id != id_)
        return std::nullopt;
    return cuenta_->abierta()->version;
}

void VistaPresentacion::seguirCuenta()
{
    const std::optional<qint64> version = versionAbierta();
    // The store's signal also comes for other changes, so only a different version goes further.
    // When the store turns to another presentation the version becomes none, which is remembered
    // but not passed on.
    if (version == versionAntes_)
        return;
    versionAntes_ = version;
    if (version && obra_)
        obra_->recibirVersionNube(id_, *version, false);
}

void VistaPresentacion::ponerOcupada(bool ocupada)
{
    if (ocupada == ocupada_)
        return;
    ocupada_ = ocupada;
    // While the service rewrites the presentation, nothing here may change it: its reload would
    // drop those edits. The assistant stays in view and shows its own waiting row.
    if (columna_)
        columna_->setEnabled(!ocupada);
    if (tira_)
        tira_->setEnabled(!ocupada);
    if (inspector_)
        inspector_->setEnabled(!ocupada);
    if (editorJSON_)
        editorJSON_->setEnabled(!ocupada);
    // Refreshes the undo and redo buttons, whose state depends on ocupada_ as well.
    seguirObra();
}

// Before the editor exists the choice is simply remembered in herramienta_, and construirEditor
// shows it later.
void VistaPresentacion::elegirHerramienta(HerramientaPresentacion h)
{
    herramienta_ = h;
    if (obra_ && obra_->modo() != modoHerramienta(h))
        obra_->ponerModo(modoHerramienta(h));
    if (selector_)
        selector_->ponerActual(h);
    mostrarPanelHerramienta();
}

void VistaPresentacion::mostrarPanelHerramienta()
{
    if (!paneles_)
        return;
    static_cast<Ion*>(iconoCabecera_)->setNombre(iconoHerramienta(herramienta_));
    tituloCabecera_->setTexto(etiquetaHerramienta(herramienta_));
    // A rebuilt stack starts on its first page, the assistant. If the JSON tool was kept through a
    // reload, its page is not the current one and so gets filled with the new document's text.
    if (herramienta_ == HerramientaPresentacion::tavro) {
        paneles_->setCurrentWidget(panelTavro_);
    } else if (herramienta_ == HerramientaPresentacion::json) {
        // Choosing the tool takes the document's text; its tab coming back to front does not.
        if (paneles_->currentWidget() != editorJSON_)
            json_->rellenar();
        paneles_->setCurrentWidget(editorJSON_);
    } else {
        paneles_->setCurrentWidget(inspector_);
    }
}

void VistaPresentacion::anadir()
{
    // One dialog at a time, and none while the service is rewriting the presentation.
    if (!obra_ || ocupada_ || dialogo_)
        return;
    eligiendoTipo_ = true;
    auto* dialogo = new DialogoTipos(obra_, window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo_ = dialogo;
    QPointer<VistaPresentacion> yo(this);
    connect(dialogo, &QDialog::finished, this, [yo] {
        if (yo)
            yo->eligiendoTipo_ = false;
    });
    // open returns at once, so the flag is reset by the finished signal and not here.
    dialogo->open();
}

QCoro::Task<> VistaPresentacion::presentar()
{
    QPointer<VistaPresentacion> yo(this);
    if (!obra_ || presentando_)
        co_return;
    // Pending edits are saved before the show starts, since the presenter receives its own copy of
    // the package and follows no later edits.
    auto guardado = obra_->guardarYa();
    co_await guardado;
    // Checked again after the wait: the view may be gone, or a second press may have been waiting
    // too. The first to resume sets presentando_ and the other stops here.
    if (!yo || !obra_ || presentando_)
        co_return;
    // The presenter starts from a slide of the checked show.
    const int m = int(obra_->paquete().show.diapositivas.size());
    // The checked show may hold fewer slides than the document lists: index 4 with 3 checked
    // slides starts at 2, and an empty show starts at 0.
    presentando_ = std::min(indiceMostrado(), std::max(m - 1, 0));
    presentador_ = new Presentador(obra_->paquete(), *presentando_, [yo] {
        if (yo)
            yo->cerrarPresentador();
    }, window());
    emit presentandoCambio();
}

void VistaPresentacion::cerrarPresentador()
{
    presentando_.reset();
    // The keyboard comes back to the editor, not to whatever button follows in the window.
    setFocus(Qt::OtherFocusReason);
    if (presentador_) {
        // Hidden at once but deleted later, because this call comes from inside the presenter's
        // own key or mouse handler, which must still return.
        presentador_->hide();
        presentador_->deleteLater();
    }
    emit presentandoCambio();
}

// Returns true when the key belongs to undo or redo and must go no further. Both the
// ShortcutOverride and the KeyPress are claimed, but just the second one acts, so one stroke
// undoes one step.
bool VistaPresentacion::atenderTecla(QKeyEvent* e, QObject* receptor)
{
    if (!activa() || presentando_ || !obra_ || ocupada_)
        return false;
    // Shift is left out of the mask so that Ctrl+Shift+Z passes as redo, while Ctrl+Alt+Z does not
    // match.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::ControlModifier || e->key() != Qt::Key_Z)
        return false;
    // Only the keys of this editor's window.
    auto* w = qobject_cast<QWidget*>(receptor);
    if (!w || w->window() != window())
        return false;
    if (textoEditable(QApplication::focusWidget()))
        return false;
    if (e->type() == QEvent::KeyPress) {
        const bool rehacer = e->modifiers() & Qt::ShiftModifier;
        // When the document gives a reason why the step cannot be taken, that text is shown as a
        // notice and the history is left alone.
        if (const auto porque = rehacer ? obra_->sinRehacer() : obra_->sinDeshacer())
            Avisos::compartido().alLlegarEnPrimerPlano(*porque, {});
        else if (rehacer)
            obra_->rehacer();
        else
            obra_->deshacer();
    }
    return true;
}

bool VistaPresentacion::eventFilter(QObject* o, QEvent* e)
{
    // Installed on the application, so it sees the keys of every widget; atenderTecla narrows them
    // down to this window.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        if (atenderTecla(static_cast<QKeyEvent*>(e), o)) {
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void VistaPresentacion::resizeEvent(QResizeEvent*) { colocar(); }

void VistaPresentacion::colocar()
{
    // Failure and editor exclude each other. After a failed reload the old document and its editor
    // are still there, so they stay on view and the sentence remains hidden.
    const bool conObra = obra_ && editor_;
    if (editor_) {
        editor_->setGeometry(rect());
        editor_->setVisible(conObra);
    }
    vistaFalla_->setVisible(!conObra && falla_.has_value());
    if (falla_)
        textoFalla_->setTexto(*falla_);
    vistaFalla_->setGeometry(rect().adjusted(40, 0, -40, 0));
}
