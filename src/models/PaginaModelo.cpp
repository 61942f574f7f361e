/*
 * Shows one model as a scrolling page under a translucent bar: a header, an activation card for
 * administrators, a panel to try the model, and its results. Showing the page or asking for a
 * refresh starts an asynchronous load, which stores its outcome in the page's state and then has
 * the results area redrawn from that state. Activation is a separate path: it runs through a
 * shared change object and, on success, flips a local flag that the chip and the card follow.
 * Either task may end after the page is gone, so each checks a guarded pointer before touching it.
 */
#include "models/PaginaModelo.h"

#include "design/Aparecer.h"
#include "design/AvatarTavro.h"
#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "models/IcoVersion.h"
#include "models/ProbarModelo.h"
#include "models/ResultadosModelo.h"
#include "models/TarjetaSuave.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/Refrescar.h"
#include "settings/base/TextoAjuste.h"
#include "training/runs/NombreModelo.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximo = 760;
constexpr int kLados = 20;
constexpr int kArriba = 8;
constexpr int kAbajo = 40;
constexpr int kEntreSecciones = 18;

// The bar over the page's top: the window colour at 78 % over what scrolls under it.
class BarraPagina final : public QWidget {
public:
    explicit BarraPagina(QWidget* padre) : QWidget(padre) { repintarConTema(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fondoVentana().actual(0.78));
    }
};

} // namespace

// The username comes first, marked with "@"; the plain name is the fallback. The result is empty
// when the model has no owner or the owner has neither.
QString PaginaModelo::textoDueno(const API::Modelo& m)
{
    if (!m.owner)
        return QString();
    if (m.owner->username)
        return u'@' + *m.owner->username;
    return m.owner->name.value_or(QString());
}

// Also used by the library's rows, so a change here alters the date in both places. A birth date
// gets a prefix and day format; the creation date stands alone.
QString PaginaModelo::textoFecha(const API::Modelo& m)
{
    if (m.born)
        return QString::fromUtf8("Nació el ") + formatearDia(*m.born);
    return formatearFecha(m.created);
}

// The argument is moved into modelo_, and enUso_ is then read from modelo_. That works only while
// modelo_ is declared before enUso_, since members are initialised in declaration order.
PaginaModelo::PaginaModelo(API::Modelo modelo, bool admin, std::function<void()> cerrar, QWidget* padre)
    : QWidget(padre), modelo_(std::move(modelo)), admin_(admin), cerrar_(std::move(cerrar)), enUso_(modelo_.inUse),
      cambio_(new Cambio(this))
{
    setFont(lexend(15));
    const QString clave = QStringLiteral("modelo:") + modelo_.name;

    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    auto* lienzo = new QWidget;
    lienzo->setAutoFillBackground(false);
    auto* horizontal = new QHBoxLayout(lienzo);
    horizontal->setContentsMargins(kLados, 0, kLados, kAbajo);
    auto* columnaW = new QWidget;
    columnaW->setMaximumWidth(kAnchoMaximo);
    auto* columna = new QVBoxLayout(columnaW);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEntreSecciones);
    horizontal->addStretch(1);
    // The stretch of 1000 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum of 760; beyond that the two sides share the rest and keep it centred.
    horizontal->addWidget(columnaW, 1000);
    horizontal->addStretch(1);
    area_->setWidget(lienzo);
    // The scroll area paints its widget with the default palette; the window colour shows through instead.
    lienzo->setAutoFillBackground(false);

    // The header.
    cabecera_ = new QWidget;
    {
        auto* c = new QVBoxLayout(cabecera_);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(8);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(14);
        fila->addWidget(new IcoVersion(modelo_.version.value_or(modelo_.name), 56), 0, Qt::AlignVCenter);
        auto* titulo = new TextoAjuste(formatearNombreModelo(modelo_.name), lexend(32, QFont::Bold), tintaPrincipal());
        titulo->setObjectName(QStringLiteral("tituloModelo"));
        titulo->setLineas(1);
        titulo->setEncoger(0.6);
        fila->addWidget(titulo, 1, Qt::AlignVCenter);
        c->addLayout(fila);
        auto* datos = new QHBoxLayout;
        datos->setSpacing(8);
        // The avatar, the owner's text and the separating dot go in together, so a model without
        // an owner starts its line with the date.
        if (modelo_.owner) {
            datos->addWidget(new AvatarTavro(modelo_.owner->avatar, 20), 0, Qt::AlignVCenter);
            auto* dueno = new TextoAjuste(textoDueno(modelo_), lexend(14), tintaSecundaria());
            dueno->setObjectName(QStringLiteral("textoDueno"));
            dueno->setLineas(1);
            datos->addWidget(dueno, 0, Qt::AlignVCenter);
            datos->addWidget(new TextoAjuste(QString::fromUtf8("·"), lexend(15), tintaTerciaria()), 0, Qt::AlignVCenter);
        }
        auto* fecha = new TextoAjuste(textoFecha(modelo_), lexend(14), tintaSecundaria());
        fecha->setObjectName(QStringLiteral("textoFecha"));
        fecha->setLineas(1);
        datos->addWidget(fecha, 0, Qt::AlignVCenter);
        chipEnUso_ = new Chip(QStringLiteral("En uso"), false);
        chipEnUso_->setVisible(enUso_);
        datos->addWidget(chipEnUso_, 0, Qt::AlignVCenter);
        datos->addStretch(1);
        c->addLayout(datos);
    }
    columna->addWidget(cabecera_);
    Aparecer::aplicar(cabecera_, clave, 0, false);

    // The activation, for administrators.
    if (admin_) {
        // The card and its labels and button exist only for administrators. Code that touches them
        // later must first check activacion_, as ponerEnUso() does.
        auto* cuerpo = new QWidget;
        auto* c = new QVBoxLayout(cuerpo);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(12);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(12);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(3);
        // Both texts start empty because ponerEnUso() fills them at the end of the constructor and
        // again after an activation.
        tituloActivacion_ = new TextoAjuste(QString(), lexend(16, QFont::Bold), tintaPrincipal());
        explicacion_ = new TextoAjuste(QString(), lexend(13), tintaSecundaria());
        textos->addWidget(tituloActivacion_);
        textos->addWidget(explicacion_);
        fila->addLayout(textos, 1);
        fila->addSpacing(8);
        BotonTavro::Estilo estilo;
        estilo.tipo = BotonTavro::Tipo::primario;
        estilo.tamano = BotonTavro::Tamano::chico;
        usar_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Usar"), 18});
        connect(usar_, &BotonTavro::pulsado, this, &PaginaModelo::usar);
        fila->addWidget(usar_, 0, Qt::AlignVCenter);
        c->addLayout(fila);
        c->addWidget(new MensajeCambio(cambio_));
        activacion_ = new TarjetaSuave(std::nullopt, std::nullopt, cuerpo);
        activacion_->setObjectName(QStringLiteral("tarjetaActivacion"));
        columna->addWidget(activacion_);
        Aparecer::aplicar(activacion_, clave, 1, false);
        // The button is disabled while a change is running and enabled again when it ends, whether
        // or not it succeeded.
        connect(cambio_, &Cambio::cambio, this, [this] { usar_->setEnabled(!cambio_->ocupado()); });
    }

    probar_ = new ProbarModelo(modelo_.name);
    columna->addWidget(probar_);
    Aparecer::aplicar(probar_, clave, 2, false);

    // An initially empty holder that marks the place of the results. mostrarResultados() can swap
    // its content without disturbing the order of the sections around it.
    zona_ = new QWidget;
    auto* z = new QVBoxLayout(zona_);
    z->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(zona_);
    columna->addStretch(1);

    // The bar with the close button, over the scrolling content.
    barra_ = new BarraPagina(this);
    auto* filaBarra = new QHBoxLayout(barra_);
    filaBarra->setContentsMargins(16, 8, 16, 8);
    BotonTavro::Estilo estiloCerrar;
    estiloCerrar.tipo = BotonTavro::Tipo::tonal;
    estiloCerrar.tamano = BotonTavro::Tamano::chico;
    estiloCerrar.soloIcono = true;
    cerrarBoton_ = new BotonTavro(estiloCerrar, EtiquetaBoton{QStringLiteral("close"), std::nullopt, 20});
    cerrarBoton_->setAccessibleName(QStringLiteral("Cerrar"));
    filaBarra->addWidget(cerrarBoton_, 0, Qt::AlignVCenter);
    filaBarra->addStretch(1);
    // Shared by the button and Escape. The callback may be empty, in which case both do nothing.
    const auto alCerrar = [this] {
        if (cerrar_)
            cerrar_();
    };
    connect(cerrarBoton_, &BotonTavro::pulsado, this, alCerrar);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, alCerrar);
    // Replaces the margins set earlier, now that the bar exists and its height is known. The top
    // margin keeps the header clear of the bar before any scrolling.
    horizontal->setContentsMargins(kLados, barra_->sizeHint().height() + kArriba, kLados, kAbajo);

    instalarRefresco(this, [this] { QCoro::connect(cargar(), this, [] {}); });
    // These two calls need the widgets above to exist. With nothing read yet, the second one puts
    // up the spinner.
    ponerEnUso();
    mostrarResultados();
}

void PaginaModelo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Each show made by the program reloads the data. Spontaneous events come from the window
    // system, such as a window being restored, and do not.
    if (!e->spontaneous())
        QCoro::connect(cargar(), this, [] {});
}

void PaginaModelo::resizeEvent(QResizeEvent*)
{
    colocar();
}

// The page has no layout of its own, so every resize must come through here. The scroll area fills
// the page, and the bar lies across its top and is raised above it.
void PaginaModelo::colocar()
{
    area_->setGeometry(rect());
    barra_->setGeometry(0, 0, width(), barra_->sizeHint().height());
    barra_->raise();
}

QCoro::Task<> PaginaModelo::cargar()
{
    // The page can be destroyed while the request is pending. After the co_await no member may be
    // touched until this pointer has been tested.
    QPointer<PaginaModelo> yo(this);
    // Each load takes the next number, and only the holder of the latest may store its outcome. If
    // load 1 ends after load 2 has started, it finds carga_ at 2 and is dropped, even if load 2
    // later fails.
    const quint64 carga = ++carga_;
    // A local copy lives in the coroutine's frame, so the name outlasts the page during the
    // request.
    const QString nombre = modelo_.name;
    std::optional<Progreso> leido;
    std::optional<QString> falla;
    try {
        leido = co_await API::pedirProgresoModelo(nombre);
    } catch (...) {
        // The error becomes text inside the handler, while the exception is still current.
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    // A load that ends after a later one would put older data over newer.
    if (carga_ == carga) {
        // A failure leaves p_ and leido_ alone, so results already read stay on screen. A success
        // clears the earlier failure.
        if (falla) {
            falla_ = falla;
        } else {
            p_ = std::move(leido);
            falla_.reset();
            // Needed besides p_ because a successful read may hold no progress at all; without it
            // the spinner would never go away for such a model.
            leido_ = true;
        }
        mostrarResultados();
    }
    // Sent for every load that ends while the page lives, including failed and outdated ones, so
    // it signals an end and not fresh data.
    emit cargado();
}

void PaginaModelo::mostrarResultados()
{
    // The results area: the spinner or the failure until a read succeeds; then the results, or
    // nothing when the run left no after-training measure (or no progress at all).
    auto* z = static_cast<QVBoxLayout*>(zona_->layout());
    // True until the first successful read. A failure before that is shown by the same widget as
    // the spinner, and a failure after it changes nothing here.
    const bool quiereCargando = !p_ && !leido_;
    const bool quiereResultados = p_ && p_->despues;
    if (!quiereCargando && cargando_) {
        delete cargando_;
    }
    if (quiereCargando) {
        if (!cargando_) {
            cargando_ = new Cargando(falla_);
            z->addWidget(cargando_);
        }
        // Also run on an existing widget, so a retry that fails differently updates the message,
        // and one that is still waiting keeps the old one.
        cargando_->setFalla(falla_);
    }
    // Results are rebuilt only when the data differs from what is displayed, so a refresh that
    // brings equal data leaves the widget and its state untouched. The block below relies on
    // resultados_ reading as null after the delete.
    if (resultados_ && (!quiereResultados || enPantalla_ != p_)) {
        delete resultados_;
        enPantalla_.reset();
    }
    if (quiereResultados && !resultados_) {
        resultados_ = new ResultadosModelo(*p_, QStringLiteral("modelo:") + modelo_.name);
        // Records what the widget was built from, for the comparison above on the next load.
        enPantalla_ = p_;
        z->addWidget(resultados_);
    }
}

void PaginaModelo::usar()
{
    // Refuses a second activation while one is running and does nothing for a model already in
    // use, whatever the state of the button.
    if (cambio_->ocupado() || enUso_)
        return;
    QPointer<PaginaModelo> yo(this);
    const QString nombre = modelo_.name;
    // The name is captured by value because the action may run without the page. The flag changes
    // only on success, and the signal goes out last, so listeners find the page already updated.
    QCoro::connect(cambio_->realizar(QString(), [nombre] { return activar(nombre); }), this, [yo](bool hecho) {
        if (yo && hecho) {
            yo->enUso_ = true;
            yo->ponerEnUso();
            emit yo->enUsoCambio();
        }
    });
}

// Takes the name by value on purpose: the coroutine keeps its own copy while suspended, whereas a
// reference could outlive the lambda that supplied it.
QCoro::Task<> PaginaModelo::activar(QString nombre)
{
    co_await API::activarModelo(nombre);
}

// Brings the chip and the card in line with enUso_, so it has to be called after each change of
// that flag. The chip is shown to everyone; the rest stops here for those without the card.
void PaginaModelo::ponerEnUso()
{
    chipEnUso_->setVisible(enUso_);
    if (!activacion_)
        return;
    tituloActivacion_->setTexto(enUso_ ? QStringLiteral("En uso en la plataforma") : QStringLiteral("Usar en la plataforma"));
    explicacion_->setTexto(enUso_ ? QStringLiteral("Todas las cuentas responden con este modelo (salvo sus excepciones).")
                                  : QString::fromUtf8("Todas las cuentas pasarán a responder con este modelo, salvo sus excepciones."));
    usar_->setVisible(!enUso_);
}
