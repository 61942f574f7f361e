#include "app/TavroConsoleApp.h"

#include "app/Ajustes.h"
#include "app/Comandos.h"
#include "app/Emerger.h"
#include "app/EntornoApp.h"
#include "app/Fundido.h"
#include "app/Medios.h"
#include "app/Principal.h"
#include "app/RegistroVentanas.h"
#include "app/base/CarpetaModelo.h"
#include "app/base/FondoVentana.h"
#include "chat/PantallaChatIxa.h"
#include "chat/ServidorIxa.h"
#include "design/Panel.h"
#include "creations/Galeria.h"
#include "creations/GaleriaInicio.h"
#include "design/Catalogo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "models/ColumnaModelos.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "service/Avisos.h"
#include "service/Entrar.h"
#include "service/Vigia.h"
#include "training/cards/Mazo.h"
#include "training/cards/VistaEntrenar.h"
#include "training/cards/VistaUso.h"
#include "training/records/Proyecto.h"
#include "training/records/Servidor.h"
#include "training/runs/Entreno.h"
#include "training/runs/FotoProyecto.h"
#include "training/runs/MenuEntreno.h"
#include "training/runs/VistaEntrenamiento.h"

#include <QAction>
#include <QApplication>
#include <QIconEngine>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize kTamanoPrincipal(1440, 900);
constexpr QSize kTamanoMonitor(1180, 760);
constexpr QSize kMinimoMonitor(960, 600);
const QString kProyectoActual = QStringLiteral("proyectoActual");
const QString kSinVideo = QStringLiteral("No se pudo cargar el editor de vídeo.");
const QString kSinPresentaciones = QStringLiteral("No se pudo cargar el editor de presentaciones.");

qint64 conteoVentanas = 0;
TavroConsoleApp* unica = nullptr;

QUrl carpetaDe(const QString& ruta)
{
    QString r = ruta;
    if (!r.endsWith(u'/'))
        r += u'/';
    return QUrl::fromLocalFile(r);
}

// A plain view on the window background naming what will show here.
class Provisional final : public FondoVentana {
public:
    Provisional(QString icono, QString texto, QWidget* padre = nullptr)
        : FondoVentana(padre), icono_(std::move(icono)), texto_(std::move(texto))
    {
        setAccessibleName(texto_);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        FondoVentana::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QPointF c = QRectF(rect()).center();
        constexpr qreal lado = 44;
        pintarIon(p, icono_, QRectF(c.x() - lado / 2, c.y() - lado - 8, lado, lado), tintaTerciaria().actual());
        p.setFont(lexend(22, QFont::DemiBold));
        p.setPen(tintaSecundaria().actual());
        p.drawText(QRectF(0, c.y() + 4, width(), 40), Qt::AlignHCenter | Qt::AlignTop, texto_);
    }

private:
    QString icono_;
    QString texto_;
};

// The menu bar's overflow chevron, drawn from the console's own icon when it is first painted: the
// button is made with every menu bar but shows only when the menus overflow, and the first window
// need not wait for the vector renderer.
class Chevron final : public QIconEngine {
public:
    explicit Chevron(QString nombre) : nombre_(std::move(nombre)) {}

    void paint(QPainter* p, const QRect& cuadro, QIcon::Mode, QIcon::State) override
    {
        const qreal lado = qMin(cuadro.width(), cuadro.height()) * 0.75;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        pintarIon(*p, nombre_, QRectF(QRectF(cuadro).center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado)),
                  tintaPrincipal().actual());
        p->restore();
    }

    QPixmap pixmap(const QSize& tamano, QIcon::Mode modo, QIcon::State estado) override
    {
        QPixmap dibujo(tamano);
        dibujo.fill(Qt::transparent);
        QPainter p(&dibujo);
        paint(&p, QRect(QPoint(), tamano), modo, estado);
        return dibujo;
    }

    QIconEngine* clone() const override { return new Chevron(nombre_); }

private:
    QString nombre_;
};

// Qt's stock chevron is a PNG file, and reading it loads every image format plugin (with libtiff,
// libwebp, libmng…) while the first window is being made.
class EstiloConsola final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icono, const QStyleOption* opcion, const QWidget* widget) const override
    {
        if (icono == SP_ToolBarHorizontalExtensionButton)
            return QIcon(new Chevron(QStringLiteral("chevron-forward")));
        if (icono == SP_ToolBarVerticalExtensionButton)
            return QIcon(new Chevron(QStringLiteral("chevron-down")));
        return QProxyStyle::standardIcon(icono, opcion, widget);
    }
};

// Qt's own menus and dialogs follow the appearance through the application palette.
void aplicarPaleta()
{
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, fondoVentana().actual());
    p.setColor(QPalette::WindowText, tintaPrincipal().actual());
    p.setColor(QPalette::Base, superficie().actual());
    p.setColor(QPalette::AlternateBase, rellenoNeutro().actual());
    p.setColor(QPalette::Text, tintaPrincipal().actual());
    p.setColor(QPalette::Button, superficie().actual());
    p.setColor(QPalette::ButtonText, tintaPrincipal().actual());
    p.setColor(QPalette::Highlight, azulMarca().actual());
    p.setColor(QPalette::HighlightedText, sobreAzul().actual());
    p.setColor(QPalette::ToolTipBase, superficie().actual());
    p.setColor(QPalette::ToolTipText, tintaPrincipal().actual());
    p.setColor(QPalette::PlaceholderText, tintaTerciaria().actual());
    p.setColor(QPalette::Disabled, QPalette::Text, tintaTerciaria().actual());
    p.setColor(QPalette::Disabled, QPalette::WindowText, tintaTerciaria().actual());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tintaTerciaria().actual());
    QApplication::setPalette(p);
}

// The saved tabs less those whose creation or presentation another window is editing now (the
// saving window closed, another opened it since), or an earlier saved tab edits already (saved by
// a version that let one open twice): a second editor would save over the first's work. A tab
// that had left that editor for another place stays, without it. `delante` follows the tab it
// named, or the one before it.
QList<Pestanero::Guardada> sinEditoresAbiertos(const QList<Pestanero::Guardada>& guardadas, int& delante)
{
    const qsizetype antes = std::clamp<qsizetype>(delante, 0, std::max<qsizetype>(guardadas.size() - 1, 0));
    QSet<QUuid> creaciones;
    QSet<qint64> presentaciones;
    QList<Pestanero::Guardada> quedan;
    delante = 0;
    for (qsizetype i = 0; i < guardadas.size(); ++i) {
        Pestanero::Guardada g = guardadas[i];
        const bool creacionFuera = g.creacion && Principal::editorDe(*g.creacion);
        const bool presentacionFuera = g.presentacion && Principal::editorDe(*g.presentacion);
        bool repetida = false;
        if (g.creacion && (g.lugar == u"video" || g.lugar == u"imagen")) {
            repetida = creacionFuera || creaciones.contains(*g.creacion);
            creaciones.insert(*g.creacion);
        } else if (creacionFuera) {
            g.creacion.reset();
        }
        if (g.presentacion && g.lugar == u"presentacion") {
            repetida = repetida || presentacionFuera || presentaciones.contains(*g.presentacion);
            presentaciones.insert(*g.presentacion);
        } else if (presentacionFuera) {
            g.presentacion.reset();
        }
        if (!repetida)
            quedan.append(std::move(g));
        if (i == antes)
            delante = std::max<int>(int(quedan.size()) - 1, 0);
    }
    return quedan;
}

} // namespace

TavroConsoleApp* TavroConsoleApp::instancia()
{
    return unica;
}

qint64 TavroConsoleApp::ventanasCreadas()
{
    return conteoVentanas;
}

TavroConsoleApp::TavroConsoleApp()
{
    unica = this;
    Preferencias& ajustes = Preferencias::compartidas();

    // 1. Push delivery has no counterpart on this desktop: there is no device token to receive.
    // 2. The open project's setting, with its default computed now.
    const QString& porDefecto = carpetaModeloPorDefecto();
    // 3-4. Fonts, on a worker thread while the rest is made; the first window waits for them.
    empezarRegistroFuentes();
    // The desktop's appearance, asked on the session bus meanwhile.
    Apariencia::empezarLectura();
    // 5. Windows are never grouped into system tabs here: tabs are our own.
    // 6. The snapshot hook.
    fotografiarProyecto();
    // 7. The update command: no updater exists on this desktop, so it cannot check.
    actualizaciones_ = new QAction(QStringLiteral("Buscar actualizaciones…"), this);
    actualizaciones_->setEnabled(false);
    // 8. The training project: "proyecto" (read only here), else "proyectoActual", else the default.
    QString ruta = porDefecto;
    if (ajustes.contiene(QStringLiteral("proyecto")))
        ruta = ajustes.texto(QStringLiteral("proyecto"));
    else if (ajustes.contiene(kProyectoActual))
        ruta = ajustes.texto(kProyectoActual);
    // 9. Remember it.
    Proyecto::recordarCarpeta(ruta);
    // 10. The watcher of that project; it starts polling when a window first shows.
    entreno_ = new Entreno(Proyecto(carpetaDe(ruta)), this);

    // The app-wide objects, in their order, kept for the app's life.
    servidor_ = new Servidor(this);
    servidorIxa_ = new ServidorIxa(this);
    vigia_ = new Vigia(this);
    mazo_ = new Mazo(this);

    entorno_ = new EntornoApp(this);
    entorno_->entreno = entreno_;
    entorno_->servidor = servidor_;
    entorno_->servidorIxa = servidorIxa_;
    entorno_->vigia = vigia_;
    entorno_->mazo = mazo_;
    entorno_->hayProgreso = [this] { return entreno_->progreso().has_value(); };
    entorno_->nombreProyecto = [this] { return entreno_->proyecto().nombre; };
    entorno_->fallaEntreno = [this] {
        if (const auto& p = entreno_->progreso(); p && p->fase == Fase::error)
            return true;
        return entreno_->detenido();
    };
    for (auto senal : {&Entreno::progresoCambio, &Entreno::proyectoCambio, &Entreno::vivoCambio})
        connect(entreno_, senal, entorno_, &EntornoApp::cambio);
    entorno_->llave = [this] { return vigia_->llave(); };
    entorno_->sesion = [this] { return vigia_->sesion(); };
    entorno_->restaurando = [this] { return vigia_->restaurando(); };
    entorno_->comprobarEntrenamiento = [this] { return vigia_->comprobarEntrenamiento(); };
    entorno_->usuario = [this]() -> std::optional<EntornoApp::Usuario> {
        if (!vigia_->yo())
            return std::nullopt;
        return EntornoApp::Usuario{vigia_->yo()->name, vigia_->yo()->avatar};
    };
    entorno_->avisoReciente = [] { return Avisos::compartido().reciente(); };
    connect(vigia_, &Vigia::cambio, entorno_, &EntornoApp::cambio);
    connect(&Avisos::compartido(), &Avisos::recienteCambio, entorno_, &EntornoApp::cambio);
    // Settings that cannot reach the disk are said once, in the pill; a failure met before this
    // point (the project remembered above) is said as the first window comes up.
    QList<Preferencias*> almacenes{&ajustes};
    if (&Pestanero::defaultsPestanas() != &ajustes)
        almacenes.append(&Pestanero::defaultsPestanas());
    for (Preferencias* almacen : almacenes) {
        connect(almacen, &Preferencias::noSeGuardaron, this, [](const QString& texto) {
            Avisos::compartido().alLlegarEnPrimerPlano(texto, {});
        });
        if (const std::optional<QString> fallo = almacen->fallo())
            QTimer::singleShot(0, this, [texto = *fallo] { Avisos::compartido().alLlegarEnPrimerPlano(texto, {}); });
        // A damaged file set aside is said once, with where it went.
        connect(almacen, &Preferencias::archivoApartado, this, [](const QString& texto) {
            Avisos::compartido().alLlegarEnPrimerPlano(texto, {});
        });
        if (const std::optional<QString> apartado = almacen->apartado())
            QTimer::singleShot(0, this, [texto = *apartado] { Avisos::compartido().alLlegarEnPrimerPlano(texto, {}); });
    }

    // The project change, not run for the initial value.
    connect(&ajustes, &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == kProyectoActual)
            cambiarProyecto(Preferencias::compartidas().texto(kProyectoActual, carpetaModeloPorDefecto()));
    });

    QApplication::setStyle(new EstiloConsola);
    // "aspecto" changes every window at once: the tokens resolve against one appearance.
    aplicarPaleta();
    // Made while the font thread fills the font database where that database finds the bundled
    // faces by itself: text measured meanwhile waits for it inside Qt.
    esperarFuentesParaMedir();
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [] {
        aplicarPaleta();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->update();
    });

    abridorDeVentanas() = [this](const QString& escena) { abrirVentana(escena); };
    // The sign-in screen; it closes only when the user asked to sign in from the top bar.
    Principal::registrarPantalla(Principal::Pantalla::entrar, [](Principal& tab) -> QWidget* {
        Vigia* vigia = tab.entorno() ? tab.entorno()->vigia : nullptr;
        if (!vigia)
            return nullptr;
        std::function<void()> cerrar;
        if (tab.entrando()) {
            QPointer<Principal> t(&tab);
            cerrar = [t] {
                if (t)
                    t->ponerEntrando(false);
            };
        }
        return new Entrar(vigia, cerrar);
    });

    // The home gallery; its jobs hold copies of the tab's actions so they finish after the view is gone.
    Principal::registrarPantalla(Principal::Pantalla::galeria, [](Principal& tab) -> QWidget* {
        QPointer<Principal> t(&tab);
        QPointer<Pestanero> p(tab.pestanero());
        GaleriaInicio::Enlaces e;
        e.abrir = [t](const Creacion& c) {
            if (t)
                t->abrirCreacion(c.id, c.nombre, c.tipo == Creacion::Tipo::imagen);
        };
        e.nuevo = [t](Creacion::Tipo tipo, const QUrl& archivo) {
            if (t)
                t->nuevo(tipo == Creacion::Tipo::imagen, archivo);
        };
        e.abrirPresentacion = [t](qint64 id, const QString& titulo) {
            if (t)
                t->abrirPresentacion(id, titulo);
        };
        e.empezarTrabajo = [p] {
            if (p)
                p->empezarTrabajo(true);
        };
        // An idea typed in English, Portuguese or French is read through the video lexicon.
        e.traducir = [](const QString& idea) {
            Medios* medios = CargaMedios::medios();
            return medios ? medios->traducir(idea) : idea;
        };
        e.portalTexto = [p] { return p ? p->portalTexto() : std::nullopt; };
        e.ponerPortalTexto = [p](std::optional<QString> texto) {
            if (p)
                p->ponerPortalTexto(std::move(texto));
        };
        e.quitarPortal = [p] {
            if (p)
                p->ponerPortal(std::nullopt);
        };
        e.esperando = [p] { return p && p->portal() == Pestanero::Portal::trabajando; };
        // A late result gets a tab of its own, behind the one the user is on.
        e.abrirAparte = [p](const Creacion& c) {
            return Principal::abrirDetras(p.data(), c.id, c.tipo == Creacion::Tipo::imagen);
        };
        e.abrirPresentacionAparte = [p](qint64 id, const QString&) {
            if (!p || Principal::editorDe(id))
                return;
            auto nueva = Pestanero::Pestana::crear(QStringLiteral("presentacion"));
            nueva->ponerPresentacion(id);
            p->agregar(nueva, false);
        };
        auto* galeria = new GaleriaInicio(Galeria::compartida(), std::move(e));
        if (p)
            QObject::connect(p.data(), &Pestanero::portalCambio, galeria, &GaleriaInicio::alCambiarPortal);
        // The key must be there before the first show: the load reads it.
        if (EntornoApp* entorno = tab.entorno()) {
            galeria->ponerLlave(entorno->llave());
            QObject::connect(entorno, &EntornoApp::cambio, galeria, [galeria, t] {
                if (t && t->entorno())
                    galeria->ponerLlave(t->entorno()->llave());
            });
        }
        return galeria;
    });

    // The run: the local run or the followed cloud run, whichever the run source picks; the
    // model button goes to the tab's list of runs.
    Principal::registrarPantalla(Principal::Pantalla::entrenamiento, [](Principal& tab) -> QWidget* {
        EntornoApp* entorno = tab.entorno();
        if (!entorno || !entorno->entreno)
            return nullptr;
        auto* vista = new VistaEntrenamiento(entorno->entreno);
        vista->ponerServidores(entorno->servidor, entorno->servidorIxa);
        QPointer<Principal> t(&tab);
        vista->ponerVerEntrenamientos([t] {
            if (t)
                t->ponerViendoLista(true);
        });
        vista->seguir(entorno->entreno, entorno->vigia);
        return vista;
    });

    // The model library under its back button; choosing a running training follows it and
    // returns the tab to the run view.
    Principal::registrarPantalla(Principal::Pantalla::modelos, [](Principal& tab) -> QWidget* {
        EntornoApp* entorno = tab.entorno();
        QPointer<Principal> t(&tab);
        QPointer<Vigia> vigia(entorno ? entorno->vigia : nullptr);
        auto* columna = new ColumnaModelos(
            vigia,
            [t] {
                if (t)
                    t->ponerViendoLista(false);
            },
            [t, vigia](const API::Eleccion& eleccion) {
                if (vigia)
                    vigia->elegir(eleccion);
                if (t)
                    t->ponerViendoLista(false);
            });
        entrarConFundido(columna);
        return columna;
    });

    // The training cards; the session's key follows the deck while the screen lives.
    Principal::registrarPantalla(Principal::Pantalla::tarjetas, [](Principal& tab) -> QWidget* {
        EntornoApp* entorno = tab.entorno();
        if (!entorno || !entorno->mazo)
            return nullptr;
        QPointer<Vigia> vigia(entorno->vigia);
        auto* vista = new VistaEntrenar(entorno->mazo, [vigia] { return vigia ? vigia->llave() : std::nullopt; }, false, true);
        if (vigia)
            QObject::connect(vigia, &Vigia::llaveCambio, vista, &VistaEntrenar::alCambiarLlave);
        entrarConFundido(vista);
        return vista;
    });

    // The account's usage; its cards enter on their own, keyed "uso".
    Principal::registrarPantalla(Principal::Pantalla::uso, [](Principal&) -> QWidget* {
        return new VistaUso(QStringLiteral("uso"), false);
    });

    // The presentation and video editors come with the media engines, loaded on first use.
    Principal::registrarPantalla(Principal::Pantalla::presentacion, [](Principal& tab) -> QWidget* {
        if (Medios* medios = CargaMedios::medios())
            return medios->presentacion(tab);
        return new Provisional(QStringLiteral("alert-circle-outline"), kSinPresentaciones);
    });
    Principal::registrarPantalla(Principal::Pantalla::editor, [](Principal& tab) -> QWidget* {
        if (Medios* medios = CargaMedios::medios())
            return medios->editor(tab);
        return new Provisional(QStringLiteral("alert-circle-outline"), kSinVideo);
    });

    // The chat with Ixa in the cloud; its sidebar comes in first, its pane after.
    Principal::registrarPantalla(Principal::Pantalla::chat, [](Principal& tab) -> QWidget* {
        auto* chat = new PantallaChatIxa(tab.entorno() ? tab.entorno()->vigia : nullptr);
        new Emerger(chat->lateral(), 0);
        new Emerger(chat->panel(), 2);
        return chat;
    });
}

void TavroConsoleApp::ponerBandeja()
{
    if (bandeja_)
        return;
    // The tray item: the run's label drawn into the icon, its menu.
    menuEntreno_ = new MenuEntreno(entreno_, vigia_, actualizaciones_, [this] {
        if (QWidget* w = abrirVentana(QStringLiteral("principal")))
            w->activateWindow();
    }, this);
    bandeja_ = new QSystemTrayIcon(this);
    bandeja_->setContextMenu(menuEntreno_->menu());
    connect(menuEntreno_, &MenuEntreno::cambio, this, &TavroConsoleApp::actualizarBandeja);
    actualizarBandeja();
    // With a tray item the console lives on after its last window closes; the tray reopens it.
    const bool hayBandeja = QSystemTrayIcon::isSystemTrayAvailable();
    QApplication::setQuitOnLastWindowClosed(!hayBandeja);
    if (hayBandeja)
        bandeja_->show();
}

TavroConsoleApp::~TavroConsoleApp()
{
    terminarRegistroFuentes();
    abridorDeVentanas() = nullptr;
    if (unica == this)
        unica = nullptr;
}

void TavroConsoleApp::actualizarBandeja()
{
    bandeja_->setIcon(menuEntreno_->iconoEtiqueta());
    bandeja_->setToolTip(menuEntreno_->textoEtiqueta().value_or(QStringLiteral("Tavro Console")));
}

VentanaPestanas* TavroConsoleApp::nuevaVentanaPestanas(VentanaPestanas::Contenido contenido)
{
    // The first window, and the next one whenever the saving one has closed (the tray keeps the
    // console running without windows), restores the saved tabs and saves them from then on.
    static QPointer<VentanaPestanas> queGuarda;
    const bool primera = !queGuarda;
    auto* modelo = new Pestanero(primera ? std::nullopt : std::optional(QStringLiteral("inicio")));
    if (primera && !qEnvironmentVariableIsSet("TAVRO_VISTA"))
        if (auto guardadas = Pestanero::cargarPestanasGuardadas()) {
            int delante = guardadas->delante;
            const QList<Pestanero::Guardada> quedan = sinEditoresAbiertos(guardadas->guardadas, delante);
            modelo->restaurar(quedan, delante);
        }
    ++conteoVentanas;
    auto* ventana = new VentanaPestanas(modelo, std::move(contenido), primera);
    if (primera)
        queGuarda = ventana;
    return ventana;
}

QMainWindow* TavroConsoleApp::crearVentanaPrincipal()
{
    auto* ventana = new QMainWindow;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->setProperty("tavroPrincipal", true);
    ventana->setWindowTitle(QStringLiteral("Tavro Console"));
    Pestanero* modelo = nullptr;
    if (Preferencias::compartidas().booleano(QStringLiteral("componentes"))) {
        // The component catalogue in place of the tabs: nothing is counted, restored or saved.
        auto* fondo = new FondoVentana;
        auto* capa = new QVBoxLayout(fondo);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(new Catalogo);
        ventana->setCentralWidget(fondo);
    } else {
        QPointer<EntornoApp> entorno(entorno_);
        VentanaPestanas* pestanas = nuevaVentanaPestanas([entorno](Pestanero* m, const Pestanero::PestanaPtr& p) {
            return static_cast<QWidget*>(new Principal(entorno, m, p));
        });
        modelo = pestanas->pestanero();
        ventana->setCentralWidget(pestanas);
    }
    auto* comandos = new Comandos(ventana, modelo, actualizaciones_);
    connect(comandos, &Comandos::pideAjustes, this, &TavroConsoleApp::abrirAjustes);
    ventana->setMinimumSize(ventana->centralWidget()->minimumSizeHint());
    ventana->resize(kTamanoPrincipal);

    // The first show of each window (re)starts the polling and the session's refresh.
    struct Filtro : QObject {
        std::function<void()> alMostrar;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Started from the event loop, once the window is on screen.
            if (e->type() == QEvent::Show && alMostrar) {
                QTimer::singleShot(0, this, std::move(alMostrar));
                alMostrar = nullptr;
            }
            return false;
        }
    };
    auto* filtro = new Filtro;
    filtro->setParent(ventana);
    filtro->alMostrar = [this] { primeraVista(); };
    ventana->installEventFilter(filtro);
    return ventana;
}

void TavroConsoleApp::primeraVista()
{
    entreno_->vigilar();
    vigia_->empezarRefresco();
    Avisos::compartido().conectarVigia(vigia_);
    // What the last way out kept had no window to be said in (a quit, the last window closed).
    Avisos::decirGuardados();
}

void TavroConsoleApp::cambiarProyecto(const QString& ruta)
{
    entreno_->cambiarProyecto(Proyecto(carpetaDe(ruta)));
    entreno_->vigilar();
}

QWidget* TavroConsoleApp::abrirVentana(const QString& escena)
{
    esperarFuentesParaMedir();
    if (escena == u"monitor") {
        if (!monitor_) {
            monitor_ = new QMainWindow;
            monitor_->setAttribute(Qt::WA_DeleteOnClose);
            monitor_->setWindowTitle(QStringLiteral("Monitor de Vídeo"));
            Medios* medios = CargaMedios::medios();
            monitor_->setCentralWidget(medios ? medios->monitor()
                                              : new Provisional(QStringLiteral("alert-circle-outline"), kSinVideo));
            monitor_->setMinimumSize(kMinimoMonitor);
            monitor_->resize(kTamanoMonitor);
            auto* comandos = new Comandos(monitor_, nullptr, actualizaciones_);
            connect(comandos, &Comandos::pideAjustes, this, &TavroConsoleApp::abrirAjustes);
        }
        registrarFuentes();
        monitor_->show();
        monitor_->raise();
        monitor_->activateWindow();
        return monitor_;
    }
    if (escena != u"principal")
        return nullptr;
    QMainWindow* ventana = crearVentanaPrincipal();
    // Whatever the font thread still registers is in before the window is laid out.
    registrarFuentes();
    ventana->show();
    ventana->activateWindow();
    return ventana;
}

QWidget* TavroConsoleApp::abrirAjustes()
{
    if (!ajustes_) {
        auto* ventana = new QMainWindow;
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->setWindowTitle(QStringLiteral("Ajustes"));
        ventana->setCentralWidget(new Ajustes);
        // The window takes the fixed size of its content.
        ventana->layout()->setSizeConstraint(QLayout::SetFixedSize);
        // The app's commands answer here as in every window: Ctrl+W closes it.
        auto* comandos = new Comandos(ventana, nullptr, actualizaciones_);
        connect(comandos, &Comandos::pideAjustes, this, &TavroConsoleApp::abrirAjustes);
        ajustes_ = ventana;
    }
    ajustes_->show();
    ajustes_->raise();
    ajustes_->activateWindow();
    return ajustes_;
}
