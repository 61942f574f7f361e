#include "app/BarraPestanas.h"

#include "app/VentanaPestanas.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "design/Velo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kEspacio = 8;
constexpr int kAlto = 40;
constexpr qreal kEscala = 0.82;
constexpr qreal kRellenoEtiqueta = 22;
constexpr qreal kIconoPestana = 15;
constexpr int kLadoCerrar = 22;
constexpr qreal kIconoCerrar = 13;
constexpr int kRellenoCerrar = 10;
// Springs (response, damping fraction): a new tab comes in, a closed one leaves, another tab
// comes to the front, the pointer comes or goes.
constexpr double kRespuestaEntrar = 0.45, kAmortiguacionEntrar = 0.78;
constexpr double kRespuestaSalir = 0.4, kAmortiguacionSalir = 0.85;
constexpr double kRespuestaDelante = Pestanero::kMuelleDelante.respuesta,
                 kAmortiguacionDelante = Pestanero::kMuelleDelante.amortiguacion;
// A click on the front tab opens or closes its panel with a little bounce.
constexpr Pestanero::Muelle kMuellePanel{0.3, 0.85};
constexpr double kRespuestaEncima = 0.15, kAmortiguacionEncima = 1.0;
// The size a button comes in from and leaves to.
constexpr double kEscalaFuera = 0.2;

BotonTavro::Estilo estiloPestana(bool delante)
{
    return {delante ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false,
            true, kEscala};
}

// The small close button of a tab: the "close" icon in a 22-point circle, no background. It
// comes and goes with a fade.
class BotonCerrar final : public BotonBase {
public:
    explicit BotonCerrar(QWidget* padre) : BotonBase(padre)
    {
        setFixedSize(kLadoCerrar, kLadoCerrar);
        setCursor(Qt::ArrowCursor);
        opacidad.alCambiar([this] {
            if (opacidad.destino() <= 0 && !opacidad.corriendo())
                hide();
            update();
        });
    }
    bool delante = false;
    Resorte opacidad;

    void ir(bool visible, double respuesta, double amortiguacion)
    {
        // Clicks go to the tab under a close button on its way out.
        setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
        if (visible)
            show();
        opacidad.ir(visible ? 1 : 0, respuesta, amortiguacion, isVisible() && !quieto());
        if (!visible && opacidad.valor() <= 0)
            hide();
    }

protected:
    bool dentro(const QPointF& punto) const override
    {
        const QPointF c = QRectF(rect()).center();
        return QLineF(c, punto).length() <= kLadoCerrar / 2.0;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(std::clamp(opacidad.valor(), 0.0, 1.0));
        // On the front tab's blue face the brand blue would vanish: use the ink drawn on blue.
        const QColor color = delante ? sobreAzul().actual() : tintaSecundaria().actual();
        const QRectF r = QRectF(rect());
        pintarIon(p, QStringLiteral("close"),
                  QRectF(r.center().x() - kIconoCerrar / 2, r.center().y() - kIconoCerrar / 2, kIconoCerrar, kIconoCerrar),
                  apretado() ? color.darker(130) : color);
    }
};

// For assistive technologies a tab button is a page tab, selected when its tab is in front.
class AccesiblePestana final : public QAccessibleWidget {
public:
    explicit AccesiblePestana(BarraPestanas::BotonPestana* b) : QAccessibleWidget(b, QAccessible::PageTab) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<const BarraPestanas::BotonPestana*>(widget())->delante();
        return s;
    }
};

QAccessibleInterface* accesibleDePestana(const QString&, QObject* o)
{
    if (auto* b = qobject_cast<BarraPestanas::BotonPestana*>(o))
        return new AccesiblePestana(b);
    return nullptr;
}

} // namespace

// ---- BotonPestana ----

BarraPestanas::BotonPestana::BotonPestana(Pestanero* pestanero, Pestanero::PestanaPtr p, QWidget* padre)
    : BotonTavro(estiloPestana(false), EtiquetaBoton{}, padre), pestanero_(pestanero), p_(std::move(p))
{
    static const bool accesible = [] {
        QAccessible::installFactory(accesibleDePestana);
        return true;
    }();
    Q_UNUSED(accesible);
    setMouseTracking(true);
    // On its way in or out the button is drawn faded and scaled about its left edge (in) or its
    // centre (out), close button and all.
    velo_ = new Velo(this);
    velo_->ponerPintor([this](QPainter& p, const QPixmap& foto, const QRectF& donde) {
        const double v = std::clamp(presencia(), 0.0, 1.0);
        if (v <= 0.002)
            return;
        const double escala = kEscalaFuera + (1 - kEscalaFuera) * v;
        const QPointF ancla = saliendo_ ? donde.center() : QPointF(donde.left(), donde.center().y());
        p.setOpacity(p.opacity() * v);
        p.translate(ancla);
        p.scale(escala, escala);
        p.translate(-ancla);
        p.drawPixmap(donde.topLeft(), foto);
    });
    presencia_.fijar(1);
    presencia_.alCambiar([this] {
        velo_->activar(presencia_.corriendo() || presencia_.valor() < 1);
        velo_->actualizar();
        if (alMoverse)
            alMoverse();
    });
    cambio_.alCambiar([this] { update(); });
    auto* cerrar = new BotonCerrar(this);
    cerrar_ = cerrar;
    cerrar->hide();
    cerrar_->setToolTip(QStringLiteral("Cerrar pestaña (Ctrl+W)"));
    connect(cerrar_, &BotonBase::pulsado, this, [this] {
        const QUuid id = p_->id();
        pestanero_->cerrar(id);
    });
    connect(this, &BotonBase::pulsado, this, &BotonPestana::pulsar);
    for (auto senal : {&Pestanero::Pestana::tituloCambio, &Pestanero::Pestana::nombrePropioCambio,
                       &Pestanero::Pestana::iconoCambio})
        connect(p_.get(), senal, this, &BotonPestana::actualizar);
    repintarConTema(this);
    actualizar();
}

void BarraPestanas::BotonPestana::entrar(bool animar)
{
    saliendo_ = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (animar && presencia_.destino() >= 1 && !presencia_.corriendo())
        presencia_.fijar(0);
    presencia_.ir(1, kRespuestaEntrar, kAmortiguacionEntrar, animar);
}

void BarraPestanas::BotonPestana::salir(bool animar)
{
    saliendo_ = true;
    // A closed tab's button takes no more clicks, its close button included.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    static_cast<BotonCerrar*>(cerrar_)->setAttribute(Qt::WA_TransparentForMouseEvents);
    presencia_.ir(0, kRespuestaSalir, kAmortiguacionSalir, animar);
}

double BarraPestanas::BotonPestana::opacidadCierre() const
{
    return cerrar_->isVisible() ? std::clamp(static_cast<BotonCerrar*>(cerrar_)->opacidad.valor(), 0.0, 1.0) : 0.0;
}

void BarraPestanas::BotonPestana::ponerCierre(double respuesta, double amortiguacion)
{
    if (saliendo_)
        return;
    static_cast<BotonCerrar*>(cerrar_)->ir(cierreVisible(), respuesta, amortiguacion);
}

QSize BarraPestanas::BotonPestana::minimumSizeHint() const
{
    return QSize(kLadoCerrar * 2, BotonTavro::minimumSizeHint().height());
}

bool BarraPestanas::BotonPestana::cierreVisible() const
{
    return !sola_ && (delante_ || encima());
}

QString BarraPestanas::BotonPestana::textoMostrado() const
{
    return etiqueta().texto.value_or(QString());
}

void BarraPestanas::BotonPestana::ponerEstado(bool delante, bool sola)
{
    if (delante == delante_ && sola == sola_)
        return;
    const bool cambiaTipo = delante != delante_;
    if (cambiaTipo && isVisible() && !quieto() && !presencia_.corriendo() && width() > 0 && height() > 0) {
        // The look it shows now (mid-fade included) fades out over the new one.
        const qreal dpr = devicePixelRatioF();
        QPixmap foto(size() * dpr);
        foto.setDevicePixelRatio(dpr);
        foto.fill(Qt::transparent);
        render(&foto, QPoint(), QRegion(), QWidget::RenderFlags());
        antes_ = foto;
        cambio_.fijar(0);
        cambio_.ir(1, kRespuestaDelante, kAmortiguacionDelante);
    }
    delante_ = delante;
    sola_ = sola;
    if (cambiaTipo)
        setEstilo(estiloPestana(delante_));
    actualizar();
    ponerCierre(kRespuestaDelante, kAmortiguacionDelante);
}

void BarraPestanas::BotonPestana::pulsar()
{
    if (!delante_) {
        pestanero_->ponerEditando(std::nullopt, Pestanero::kMuelleDelante);
        pestanero_->ponerDelante(p_->id());
    } else if (pestanero_->editando() == p_->id()) {
        pestanero_->ponerEditando(std::nullopt, kMuellePanel);
    } else {
        pestanero_->ponerEditando(p_->id(), kMuellePanel);
    }
}

void BarraPestanas::BotonPestana::actualizar()
{
    const QString nombre = p_->nombreVisible();
    const Medidas m = medidas(estilo());
    const QFont f = lexend(m.letra, QFont::DemiBold);
    qreal ancho = width() - 2 * m.profundidad - 2 * m.relleno - (sola_ ? 0 : 2 * kRellenoEtiqueta);
    if (p_->icono())
        ancho -= kIconoPestana + EtiquetaBoton::espacio;
    const QString corto = QFontMetricsF(f).elidedText(nombre, Qt::ElideMiddle, std::max<qreal>(ancho, 0));
    EtiquetaBoton e{p_->icono(), corto, kIconoPestana};
    if (e.texto != etiqueta().texto || e.icono != etiqueta().icono)
        setEtiqueta(e);
    setToolTip(delante_ ? QStringLiteral("Cambiar el nombre o ir a otro lugar") : nombre);
    setAccessibleName(nombre);
    auto* cerrar = static_cast<BotonCerrar*>(cerrar_);
    cerrar->delante = delante_;
    cerrar_->setAccessibleName(QStringLiteral("Cerrar ") + nombre);
    cerrar_->move(width() - kRellenoCerrar - kLadoCerrar, (height() - kLadoCerrar) / 2);
    cerrar_->update();
}

void BarraPestanas::BotonPestana::alCambiarEstado()
{
    BotonTavro::alCambiarEstado();
    ponerCierre(kRespuestaEncima, kAmortiguacionEncima);
}

void BarraPestanas::BotonPestana::paintEvent(QPaintEvent* e)
{
    BotonTavro::paintEvent(e);
    const double v = cambio_.valor();
    if (antes_.isNull() || v >= 1) {
        antes_ = QPixmap();
        return;
    }
    QPainter p(this);
    p.setOpacity(std::clamp(1 - v, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // At its own size, centred: the label stays in place while a neighbour's motion resizes the button.
    const QSizeF lado = QSizeF(antes_.size()) / antes_.devicePixelRatio();
    p.drawPixmap(QPointF((width() - lado.width()) / 2, (height() - lado.height()) / 2), antes_);
}

void BarraPestanas::BotonPestana::resizeEvent(QResizeEvent* e)
{
    BotonTavro::resizeEvent(e);
    actualizar();
    informarMarco();
}

void BarraPestanas::BotonPestana::moveEvent(QMoveEvent* e)
{
    BotonTavro::moveEvent(e);
    informarMarco();
}

void BarraPestanas::BotonPestana::informarMarco()
{
    if (saliendo_)
        return;
    VentanaPestanas* v = VentanaPestanas::de(this);
    QWidget* espacio = v ? static_cast<QWidget*>(v) : window();
    pestanero_->ponerMarco(p_->id(), QRectF(mapTo(espacio, QPoint(0, 0)), QSizeF(size())));
}

// ---- BarraPestanas ----

BarraPestanas::BarraPestanas(Pestanero* pestanero, QWidget* padre) : QWidget(padre), pestanero_(pestanero)
{
    setAttribute(Qt::WA_TranslucentBackground);
    nueva_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, kEscala},
                            EtiquetaBoton{QStringLiteral("add"), std::nullopt, 16}, this);
    nueva_->setToolTip(QStringLiteral("Nueva pestaña (Ctrl+T)"));
    nueva_->setAccessibleName(QStringLiteral("Nueva pestaña"));
    connect(nueva_, &BotonBase::pulsado, this,
            [this] { pestanero_->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio"))); });
    connect(pestanero_, &Pestanero::pestanasCambio, this, &BarraPestanas::reconstruir);
    connect(pestanero_, &Pestanero::delanteCambio, this, &BarraPestanas::reconstruir);
}

void BarraPestanas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (pendiente_)
        construir();
}

void BarraPestanas::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    colocar();
}

QSize BarraPestanas::sizeHint() const
{
    int ancho = nueva_->sizeHint().width();
    for (const auto& b : fila_)
        if (b)
            ancho += b->minimumSizeHint().width() + kEspacio;
    return QSize(ancho, kAlto);
}

QList<BarraPestanas::BotonPestana*> BarraPestanas::botones()
{
    if (pendiente_)
        construir();
    QList<BotonPestana*> l;
    for (const auto& p : pestanero_->pestanas())
        if (auto b = botones_.value(p->id()))
            l << b;
    return l;
}

BarraPestanas::BotonPestana* BarraPestanas::boton(const QUuid& id)
{
    if (pendiente_)
        construir();
    return botones_.value(id);
}

void BarraPestanas::reconstruir()
{
    if (isVisible())
        construir();
    else
        pendiente_ = true;
}

void BarraPestanas::construir()
{
    // Changes made while the bar was hidden show as they are, without motion.
    const bool animar = !pendiente_ && isVisible() && !quieto();
    pendiente_ = false;
    // Buttons are kept per tab id, so a button's hover state lives as long as its tab.
    QHash<QUuid, QPointer<BotonPestana>> vivos;
    const bool sola = pestanero_->pestanas().size() == 1;
    QList<QPointer<BotonPestana>> orden;
    for (const auto& p : pestanero_->pestanas()) {
        QPointer<BotonPestana> b = botones_.value(p->id());
        if (!b) {
            b = new BotonPestana(pestanero_, p, this);
            b->alMoverse = [this, b = b.data()] { seMueve(b); };
            b->show();
            b->entrar(animar);
        }
        b->ponerEstado(p->id() == pestanero_->delante(), sola);
        orden << b;
        vivos.insert(p->id(), b);
    }
    // A closed tab's button leaves from where it stands, in its place in the row; the others keep
    // their order around it.
    QList<QPointer<BotonPestana>> fila;
    qsizetype siguiente = 0;
    for (const auto& b : std::as_const(fila_)) {
        if (!b)
            continue;
        if (vivos.contains(b->pestana()->id())) {
            // Up to this button, the tabs in the model's order.
            while (!fila.contains(b) && siguiente < orden.size()) {
                const auto x = orden.at(siguiente++);
                if (!fila.contains(x))
                    fila << x;
            }
            continue;
        }
        if (!b->saliendo())
            b->salir(animar);
        if (b->presencia() <= 0.002 && !b->moviendose()) {
            b->hide();
            b->deleteLater();
            continue;
        }
        fila << b;
    }
    for (qsizetype k = siguiente; k < orden.size(); ++k)
        if (!fila.contains(orden.at(k)))
            fila << orden.at(k);
    fila_ = fila;
    botones_ = vivos;
    colocar();
    for (const auto& b : std::as_const(botones_))
        if (b)
            b->informarMarco();
}

void BarraPestanas::seMueve(BotonPestana* b)
{
    if (b->saliendo() && !b->moviendose() && b->presencia() <= 0.002) {
        fila_.removeAll(b);
        b->hide();
        b->deleteLater();
    }
    colocar();
}

void BarraPestanas::colocar()
{
    const qreal W = width(), H = height();
    const QSize tamNueva = nueva_->sizeHint();
    // The tabs share what the new-tab button and the gaps leave, each by its share (1 at rest).
    double suma = 0;
    for (const auto& b : std::as_const(fila_))
        if (b)
            suma += std::max(0.0, b->presencia());
    const qreal libre = std::max<qreal>(0, W - tamNueva.width() - kEspacio * suma);
    const qreal entero = suma > 0 ? libre / std::max(1.0, suma) : 0;
    qreal x = 0;
    for (const auto& b : std::as_const(fila_)) {
        if (!b)
            continue;
        const double share = std::max(0.0, b->presencia());
        const qreal alto = std::min<qreal>(H, b->sizeHint().height());
        const qreal y = (H - alto) / 2;
        if (b->saliendo()) {
            // It keeps its width, centred on the place that closes around it.
            const qreal w = b->width();
            b->setGeometry(QRectF(x + entero * share / 2 - w / 2, y, w, alto).toRect());
        } else {
            b->setGeometry(QRectF(x, y, entero, alto).toRect());
        }
        x += (entero + kEspacio) * share;
    }
    const qreal altoNueva = std::min<qreal>(H, tamNueva.height());
    nueva_->setGeometry(QRectF(std::min(x, W - tamNueva.width()), (H - altoNueva) / 2, tamNueva.width(), altoNueva).toRect());
    nueva_->raise();
    // The bar is see-through: what a moving button drew last frame is cleared with the whole row.
    update();
}
