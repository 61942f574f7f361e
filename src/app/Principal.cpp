#include "app/Principal.h"

#include "app/BarraSuperior.h"
#include "app/Bienvenida.h"
#include "app/EntornoApp.h"
#include "app/LugaresConocidos.h"
#include "app/PildoraAviso.h"
#include "app/VentanaPestanas.h"
#include "app/base/FondoVentana.h"
#include "creations/Galeria.h"
#include "design/Aviso.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "platform/CierrePestana.h"
#include "platform/Preferencias.h"
#include "service/API.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr QSize kMinimo(1100, 700);
constexpr int kAjustarMs = 400;
constexpr int kAnchoSinGuardar = 720;
constexpr int kMargenSinGuardar = 24;
const QString kBienvenidaVista = QStringLiteral("bienvenidaVista");

QHash<int, Principal::Fabrica>& fabricas()
{
    static QHash<int, Principal::Fabrica> f;
    return f;
}

// Top padding of each screen under the top bar.
int rellenoDe(RutaPestana::Pantalla p)
{
    using P = RutaPestana::Pantalla;
    switch (p) {
    case P::tarjetas: return 48;
    case P::galeria:
    case P::chat: return 50;
    case P::editor:
    case P::presentacion:
    case P::uso: return 60;
    case P::modelos: return 64;
    default: return 0;
    }
}

// The plain view of a place whose screen is not built yet: its icon and its name.
class VistaLugar final : public QWidget {
public:
    VistaLugar(QString icono, QString nombre, QWidget* padre) : QWidget(padre), icono_(std::move(icono)), nombre_(std::move(nombre))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(nombre_);
        repintarConTema(this);
    }
    QString nombre() const { return nombre_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QPointF c = QRectF(rect()).center();
        constexpr qreal lado = 44;
        pintarIon(p, icono_, QRectF(c.x() - lado / 2, c.y() - lado - 8, lado, lado), tintaTerciaria().actual());
        const QFont f = lexend(22, QFont::DemiBold);
        p.setFont(f);
        p.setPen(tintaSecundaria().actual());
        p.drawText(QRectF(0, c.y() + 4, width(), 40), Qt::AlignHCenter | Qt::AlignTop, nombre_);
    }

private:
    QString icono_;
    QString nombre_;
};

} // namespace

void Principal::registrarPantalla(Pantalla pantalla, Fabrica fabrica)
{
    fabricas().insert(int(pantalla), std::move(fabrica));
}

Principal::Principal(EntornoApp* entorno, Pestanero* pestanero, Pestanero::PestanaPtr pestana, QWidget* padre)
    : QWidget(padre), entorno_(entorno), pestanero_(pestanero), pestana_(std::move(pestana))
{
    vista_ = pestana_->inicial().value_or(QStringLiteral("corrida"));
    setFont(lexend(14));
    setLocale(QLocale(QStringLiteral("es_PR")));
    setAutoFillBackground(false);

    fondo_ = new FondoVentana(this);
    barra_ = new BarraSuperior(this);
    pildora_ = new PildoraAviso(this);
    pildora_->ponerEntorno(entorno_);
    sinGuardar_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("warning"), this);
    sinGuardar_->hide();

    connect(entorno_, &EntornoApp::cambio, this, &Principal::evaluar);
    connect(entorno_, &EntornoApp::cambio, this, &Principal::alCambiarLlave);
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == kBienvenidaVista)
            evaluar();
    });
    connect(pestana_.get(), &Pestanero::Pestana::presentacionCambio, this, &Principal::evaluar);
    connect(pestana_.get(), &Pestanero::Pestana::creacionCambio, this, &Principal::actualizarSinGuardar);
    if (pestanero_)
        connect(pestanero_, &Pestanero::delanteCambio, this, [this] {
            if (activa() != activaAntes_) {
                sincronizarPestana();
                // The project menu shows only in the front tab.
                barra_->mostrar(ruta_, *this);
            }
        });
    repintarConTema(this);
    evaluar();
}

Principal::~Principal()
{
    // The screen goes while the tab is whole, and nothing reaches the tab as it goes: its work was
    // kept at the way out.
    yendose_ = true;
    if (escuchaGaleria_)
        disconnect(&Galeria::compartida(), nullptr, this, nullptr);
    delete pantalla_.data();
}

QSize Principal::minimumSizeHint() const
{
    return kMinimo;
}

bool Principal::activa() const
{
    return pestanero_ && pestanero_->delante() == pestana_->id();
}

void Principal::irA(const QString& lugar)
{
    // The screen shown is asked before it goes, as when its tab closes: an editor with work the
    // cloud has not taken holds the move and lets it go on once saved or left.
    if (pantalla_ && lugar != vista_) {
        QPointer<Principal> yo(this);
        CierrePestana cierre([yo, lugar] {
            if (yo)
                yo->irAYa(lugar);
        });
        QCoreApplication::sendEvent(pantalla_, &cierre);
        if (!cierre.isAccepted())
            return;
    }
    irAYa(lugar);
}

void Principal::irAYa(const QString& lugar)
{
    // The creation this tab left may be edited in another tab now: that one comes forward and this
    // tab lets it go, since a second editor would save over the first one's work.
    if (const auto creacion = pestana_->creacion(); creacion && (lugar == u"video" || lugar == u"imagen")) {
        if (Principal* abierta = editorDe(*creacion); abierta && abierta != this) {
            pestana_->ponerCreacion(std::nullopt);
            abierta->traerAlFrente();
            return;
        }
    }
    viendoLista_ = false;
    vista_ = lugar;
    evaluar();
}

void Principal::ponerEntrando(bool v)
{
    if (entrando_ == v)
        return;
    entrando_ = v;
    evaluar();
}

void Principal::ponerViendoLista(bool v)
{
    if (viendoLista_ == v)
        return;
    viendoLista_ = v;
    evaluar();
}

// A tab at an editor's place counts while it shows the sign-in too (signed out, or before the
// keyring answers): signed in, it shows that editor again.
Principal* Principal::editorDe(const QUuid& creacion)
{
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        for (Principal* tab : ventana->findChildren<Principal*>()) {
            if ((tab->vista_ == u"video" || tab->vista_ == u"imagen") && tab->pestana_->creacion() == creacion)
                return tab;
        }
    }
    return nullptr;
}

Principal* Principal::editorDe(qint64 presentacion)
{
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        for (Principal* tab : ventana->findChildren<Principal*>()) {
            if (tab->vista_ == u"presentacion" && tab->pestana_->presentacion() == presentacion)
                return tab;
        }
    }
    return nullptr;
}

void Principal::dejarTrabajo()
{
    // The overlay the gallery raised for an opening that is not needed.
    if (pestanero_ && pestanero_->portal() == Pestanero::Portal::trabajando) {
        pestanero_->ponerPortal(std::nullopt);
        pestanero_->ponerPortalTexto(std::nullopt);
    }
}

void Principal::traerAlFrente()
{
    if (pestanero_)
        pestanero_->ponerDelante(pestana_->id());
    QWidget* ventana = window();
    if (ventana->isMinimized())
        ventana->showNormal();
    ventana->raise();
    ventana->activateWindow();
}

bool Principal::abrirDetras(Pestanero* pestanero, const QUuid& id, bool esImagen)
{
    // Already open (a second open of the same card): no second editor.
    if (Principal* abierta = editorDe(id)) {
        abierta->traerAlFrente();
        return false;
    }
    if (!pestanero)
        return false;
    auto nueva = Pestanero::Pestana::crear(esImagen ? QStringLiteral("imagen") : QStringLiteral("video"));
    nueva->ponerCreacion(id);
    pestanero->agregar(nueva, false);
    return true;
}

void Principal::abrirCreacion(const QUuid& id, const QString& nombre, bool esImagen)
{
    // One editor per creation: a second would save over the first one's work.
    if (Principal* abierta = editorDe(id); abierta && abierta != this) {
        dejarTrabajo();
        abierta->traerAlFrente();
        return;
    }
    pestana_->ponerArchivoPendiente(std::nullopt);
    pestana_->ponerCreacion(id);
    videoAbierto_ = nombre;
    vista_ = esImagen ? QStringLiteral("imagen") : QStringLiteral("video");
    evaluar();
}

void Principal::nuevo(bool esImagen, const QUrl& archivo)
{
    pestana_->ponerCreacion(std::nullopt);
    pestana_->ponerArchivoPendiente(archivo);
    vista_ = esImagen ? QStringLiteral("imagen") : QStringLiteral("video");
    evaluar();
}

void Principal::abrirPresentacion(qint64 id, const QString& titulo)
{
    // One editor per presentation: a second would download it again over the first one's
    // show.json and take over the account's one open presentation.
    if (Principal* abierta = editorDe(id)) {
        dejarTrabajo();
        abierta->traerAlFrente();
        return;
    }
    pestana_->ponerPresentacion(id);
    videoAbierto_ = titulo;
    vista_ = QStringLiteral("presentacion");
    evaluar();
}

void Principal::alCrear(std::optional<QUuid> creacion)
{
    pestana_->ponerCreacion(creacion);
    if (creacion)
        pestana_->ponerArchivoPendiente(std::nullopt);
}

void Principal::alNombrar(std::optional<QString> nombre)
{
    if (videoAbierto_ == nombre)
        return;
    videoAbierto_ = std::move(nombre);
    evaluar();
}

void Principal::terminarBienvenida()
{
    Preferencias::compartidas().poner(kBienvenidaVista, true);
}

QString Principal::identidad(const RutaPestana& r) const
{
    // The editor is made anew for another kind, the presentation editor for another id.
    switch (r.pantalla) {
    case Pantalla::entrar: return entrando_ ? QStringLiteral("entrar:cerrable") : QStringLiteral("entrar");
    case Pantalla::editor: return QStringLiteral("editor:") + vista_;
    case Pantalla::presentacion:
        return QStringLiteral("presentacion:") + QString::number(pestana_->presentacion().value_or(0));
    default: return QString::number(int(r.pantalla));
    }
}

QWidget* Principal::crearPantalla(Pantalla p)
{
    // Nothing to show yet: the tab's own background shows through.
    if (p == Pantalla::espera)
        return new QWidget(this);
    if (auto f = fabricas().value(int(p)))
        if (QWidget* w = f(*this))
            return w;
    if (p == Pantalla::bienvenida) {
        QPointer<Principal> yo(this);
        return new Bienvenida({QStringLiteral("Si Tavro acierta, toca su respuesta"), QStringLiteral("Si no, toca la correcta"),
                               QStringLiteral("Si no sabes, toca No sé")},
                              [yo] {
                                  if (yo)
                                      yo->terminarBienvenida();
                              });
    }
    QString nombre;
    QString icono;
    switch (p) {
    case Pantalla::espera: break;
    case Pantalla::entrar: nombre = QStringLiteral("Entrar con tu TAVRO ID"); icono = QStringLiteral("person"); break;
    case Pantalla::bienvenida:
    case Pantalla::tarjetas: nombre = QStringLiteral("Entrenar"); icono = kIconoEntrenar; break;
    case Pantalla::galeria: nombre = QStringLiteral("Tus creaciones"); icono = QStringLiteral("grid"); break;
    case Pantalla::editor:
        nombre = vista_ == u"imagen" ? QStringLiteral("Imagen") : QStringLiteral("Vídeo");
        icono = vista_ == u"imagen" ? QStringLiteral("image") : QStringLiteral("film");
        break;
    case Pantalla::presentacion: nombre = QStringLiteral("Presentación"); icono = QStringLiteral("albums"); break;
    case Pantalla::chat: nombre = QStringLiteral("Ixa"); icono = QStringLiteral("chatbubbles"); break;
    case Pantalla::uso: nombre = QStringLiteral("Tu uso"); icono = QStringLiteral("stats-chart"); break;
    case Pantalla::modelos: nombre = QStringLiteral("Modelos"); icono = QStringLiteral("cube"); break;
    case Pantalla::entrenamiento: nombre = QStringLiteral("Entrenamiento"); icono = QStringLiteral("cube"); break;
    }
    return new VistaLugar(icono, nombre, this);
}

void Principal::evaluar()
{
    if (yendose_)
        return;
    RutaPestana::Entrada e;
    e.restaurando = entorno_->restaurando();
    e.hayLlave = entorno_->llave().has_value();
    e.haySesion = entorno_->sesion().has_value();
    e.hayProgreso = entorno_->hayProgreso();
    e.compruebaEntrenamiento = e.hayLlave && entorno_->comprobarEntrenamiento();
    e.vista = vista_;
    e.hayPresentacion = pestana_->presentacion().has_value();
    e.entrando = entrando_;
    e.viendoLista = viendoLista_;
    e.bienvenidaVista = Preferencias::compartidas().booleano(kBienvenidaVista);
    e.pideBienvenida = qEnvironmentVariableIsSet("TAVRO_BIENVENIDA");
    e.videoAbierto = videoAbierto_;
    e.nombreProyecto = entorno_->nombreProyecto();
    const bool dentroAntes = ruta_.dentro;
    ruta_ = RutaPestana::calcular(e);
    // Becoming signed in ends a sign-in asked from the top bar.
    if (ruta_.dentro && !dentroAntes && entrando_) {
        entrando_ = false;
        e.entrando = false;
        ruta_ = RutaPestana::calcular(e);
    }

    const QString id = identidad(ruta_);
    if (id != identidadPantalla_ || !pantalla_) {
        // The keyboard goes to the new screen, never on to the next button in the window (a
        // Return meant for the welcome would open a tab).
        QWidget* foco = QApplication::focusWidget();
        const bool teniaFoco = pantalla_ && foco && pantalla_->isAncestorOf(foco);
        QPointer<QWidget> saliente = pantalla_.data();
        if (saliente) {
            if (teniaFoco)
                foco->clearFocus();
            saliente->hide();
        }
        identidadPantalla_ = id;
        pantalla_ = crearPantalla(ruta_.pantalla);
        pantalla_->setParent(this);
        pantalla_->show();
        if (pantalla_->focusPolicy() & Qt::TabFocus && (teniaFoco || !foco || isAncestorOf(foco)))
            pantalla_->setFocus();
        // The screen replaced leaves as it would with its tab, though it cannot stay: with the
        // new one in place, what it tells the tab on its way out finds the tab whole.
        if (saliente) {
            CierrePestana cierre({});
            QCoreApplication::sendEvent(saliente, &cierre);
            if (saliente)
                saliente->deleteLater();
        }
    }
    barra_->mostrar(ruta_, *this);
    if (ruta_.muestraEditor && !escuchaGaleria_) {
        // The editor saves into the shared store: a save it could not write is told over the editor.
        escuchaGaleria_ = true;
        connect(&Galeria::compartida(), &Galeria::sinGuardarCambio, this, &Principal::actualizarSinGuardar);
    }
    actualizarSinGuardar();
    // The background glows red while the run shows an error or stopped, except over the screens
    // that are not about the run.
    fondo_->setError(!(ruta_.muestraTarjetas || ruta_.muestraUso || ruta_.muestraEditor || ruta_.muestraGaleria) &&
                     entorno_->fallaEntreno());
    colocar();
    sincronizarPestana();
    alCambiarLlave();
    update();
    emit rutaCambio();
}

void Principal::alCambiarLlave()
{
    // While the home gallery shows, the process-wide key follows the session.
    if (!ruta_.muestraGaleria)
        return;
    const auto llave = entorno_->llave();
    if (llave != API::llaveCompartida())
        API::ponerLlaveCompartida(llave);
}

void Principal::actualizarSinGuardar()
{
    std::optional<QString> texto;
    const auto creacion = pestana_->creacion();
    if (escuchaGaleria_ && ruta_.muestraEditor && creacion) {
        const Galeria& g = Galeria::compartida();
        if (const auto motivo = g.sinGuardar().constFind(*creacion); motivo != g.sinGuardar().constEnd()) {
            const auto c = g.buscarCreacion(*creacion);
            texto = Galeria::textoSinGuardar(c ? c->nombre : videoAbierto_.value_or(QString()), *motivo);
        }
    }
    if (texto)
        sinGuardar_->setTexto(*texto);
    sinGuardar_->setVisible(texto.has_value());
    colocar();
}

void Principal::sincronizarPestana()
{
    pestana_->ponerTitulo(ruta_.titulo);
    pestana_->ponerIcono(ruta_.icono);
    // Signed out (or before the keyring answers) every tab shows the sign-in: it keeps the place
    // it had, so the tabs saved meanwhile are still those the user left.
    if (ruta_.dentro)
        pestana_->ponerLugar(ruta_.lugar);
    else if (pestana_->lugar().isEmpty())
        pestana_->ponerLugar(pestana_->inicial().value_or(ruta_.lugar));
    pestana_->ponerLugares(ruta_.lugares);
    QPointer<Principal> yo(this);
    pestana_->ponerIr([yo](const QString& lugar) {
        if (yo)
            yo->irA(lugar);
    });
    activaAntes_ = activa();
    if (activaAntes_ && pestanero_)
        pestanero_->ponerConBarra(ruta_.conBarra);
}

void Principal::colocar()
{
    fondo_->setGeometry(rect());
    fondo_->lower();
    if (pantalla_) {
        // Every routed screen starts below the router's top padding, clear of the bars above it.
        const int arriba = ruta_.rellenoSuperior + rellenoDe(ruta_.pantalla);
        pantalla_->setGeometry(0, arriba, width(), qMax(0, height() - arriba));
    }
    barra_->setVisible(ruta_.barraSuperior);
    barra_->setGeometry(0, 0, width(), barra_->sizeHint().height());
    barra_->raise();
    pildora_->colocar();
    pildora_->raise();
    if (!sinGuardar_->isHidden()) {
        const int arriba = ruta_.rellenoSuperior + rellenoDe(ruta_.pantalla);
        const int ancho = qMax(0, qMin(width() - 2 * kMargenSinGuardar, kAnchoSinGuardar));
        sinGuardar_->setGeometry((width() - ancho) / 2, arriba, ancho, sinGuardar_->heightForWidth(ancho));
        sinGuardar_->raise();
    }
}

void Principal::resizeEvent(QResizeEvent*)
{
    colocar();
}

bool Principal::event(QEvent* e)
{
    if (e->type() == QEvent::Show && !mostrada_) {
        mostrada_ = true;
        sincronizarPestana();
        QTimer::singleShot(kAjustarMs, qApp, &Principal::ajustarVentana);
    }
    // Closing the tab asks the screen it shows: an editor may hold it for its unsaved work.
    if (CierrePestana::de(e) && pantalla_) {
        QCoreApplication::sendEvent(pantalla_, e);
        return true;
    }
    return QWidget::event(e);
}

std::optional<QRectF> Principal::marcoPedido(const QString& tamano, const QRect& visible)
{
    QList<double> numeros;
    for (const QString& pieza : tamano.split(u'x', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = pieza.toDouble(&ok);
        if (ok)
            numeros << v;
    }
    if (numeros.size() != 2)
        return std::nullopt;
    const double w = numeros[0], h = numeros[1];
    const QPointF c = QRectF(visible).center();
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

void Principal::ajustarVentana()
{
    QWidget* ventana = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->property("tavroPrincipal").toBool()) {
            ventana = w;
            break;
        }
    if (!ventana)
        return;
    Preferencias& ajustes = Preferencias::compartidas();
    if (ajustes.contiene(QStringLiteral("tamano"))) {
        QScreen* pantalla = ventana->screen();
        if (pantalla)
            if (auto marco = marcoPedido(ajustes.texto(QStringLiteral("tamano")), pantalla->availableGeometry()))
                ventana->setGeometry(marco->toRect());
    }
    if (ajustes.booleano(QStringLiteral("pantallaCompleta")) && !ventana->isFullScreen())
        ventana->showFullScreen();
}
