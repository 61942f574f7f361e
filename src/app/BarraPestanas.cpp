#include "app/BarraPestanas.h"

#include "app/VentanaPestanas.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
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

BotonTavro::Estilo estiloPestana(bool delante)
{
    return {delante ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false,
            true, kEscala};
}

// The small close button of a tab: the "close" icon in a 22-point circle, no background.
class BotonCerrar final : public BotonBase {
public:
    explicit BotonCerrar(QWidget* padre) : BotonBase(padre)
    {
        setFixedSize(kLadoCerrar, kLadoCerrar);
        setCursor(Qt::ArrowCursor);
    }
    bool delante = false;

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
        // On the front tab's blue face the brand blue would vanish: use the ink drawn on blue.
        const QColor color = delante ? sobreAzul().actual() : tintaSecundaria().actual();
        const QRectF r = QRectF(rect());
        pintarIon(p, QStringLiteral("close"),
                  QRectF(r.center().x() - kIconoCerrar / 2, r.center().y() - kIconoCerrar / 2, kIconoCerrar, kIconoCerrar),
                  apretado() ? color.darker(130) : color);
    }
};

} // namespace

// ---- BotonPestana ----

BarraPestanas::BotonPestana::BotonPestana(Pestanero* pestanero, Pestanero::PestanaPtr p, QWidget* padre)
    : BotonTavro(estiloPestana(false), EtiquetaBoton{}, padre), pestanero_(pestanero), p_(std::move(p))
{
    setMouseTracking(true);
    auto* cerrar = new BotonCerrar(this);
    cerrar_ = cerrar;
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
    delante_ = delante;
    sola_ = sola;
    if (cambiaTipo)
        setEstilo(estiloPestana(delante_));
    actualizar();
}

void BarraPestanas::BotonPestana::pulsar()
{
    if (!delante_) {
        pestanero_->ponerEditando(std::nullopt);
        pestanero_->ponerDelante(p_->id());
    } else if (pestanero_->editando() == p_->id()) {
        pestanero_->ponerEditando(std::nullopt);
    } else {
        pestanero_->ponerEditando(p_->id());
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
    setAccessibleDescription(delante_ ? QStringLiteral("seleccionada") : QString());
    auto* cerrar = static_cast<BotonCerrar*>(cerrar_);
    cerrar->delante = delante_;
    cerrar_->setAccessibleName(QStringLiteral("Cerrar ") + nombre);
    cerrar_->move(width() - kRellenoCerrar - kLadoCerrar, (height() - kLadoCerrar) / 2);
    cerrar_->setVisible(cierreVisible());
    cerrar_->update();
}

void BarraPestanas::BotonPestana::alCambiarEstado()
{
    BotonTavro::alCambiarEstado();
    cerrar_->setVisible(cierreVisible());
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
    VentanaPestanas* v = VentanaPestanas::de(this);
    QWidget* espacio = v ? static_cast<QWidget*>(v) : window();
    pestanero_->ponerMarco(p_->id(), QRectF(mapTo(espacio, QPoint(0, 0)), QSizeF(size())));
}

// ---- BarraPestanas ----

BarraPestanas::BarraPestanas(Pestanero* pestanero, QWidget* padre) : QWidget(padre), pestanero_(pestanero)
{
    setAttribute(Qt::WA_TranslucentBackground);
    fila_ = new QHBoxLayout(this);
    fila_->setContentsMargins(0, 0, 0, 0);
    fila_->setSpacing(kEspacio);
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

QSize BarraPestanas::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), kAlto);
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
    pendiente_ = false;
    // Buttons are kept per tab id, so a button's hover state lives as long as its tab.
    QHash<QUuid, QPointer<BotonPestana>> vivos;
    while (fila_->count() > 0)
        fila_->takeAt(0);
    const bool sola = pestanero_->pestanas().size() == 1;
    for (const auto& p : pestanero_->pestanas()) {
        QPointer<BotonPestana> b = botones_.value(p->id());
        if (!b) {
            b = new BotonPestana(pestanero_, p, this);
            b->show();
        }
        b->ponerEstado(p->id() == pestanero_->delante(), sola);
        fila_->addWidget(b, 1);
        vivos.insert(p->id(), b);
    }
    // A closed tab's button goes from the bar at once, not when it is deleted.
    for (auto it = botones_.begin(); it != botones_.end(); ++it)
        if (!vivos.contains(it.key()) && it.value()) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    botones_ = vivos;
    fila_->addWidget(nueva_, 0);
    fila_->activate();
    for (const auto& b : std::as_const(botones_))
        if (b)
            b->informarMarco();
}
