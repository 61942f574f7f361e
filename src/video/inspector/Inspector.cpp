/*
 * Keeps one tool panel on show for the session's current tool. The session's herramientaCambio
 * signal updates herramienta_, and mostrarPanel then rewrites the header, takes a picture of the
 * old panel, drops it and builds the new one. The back button only asks the session for another
 * tool, so its effect arrives through that same signal. The picture is a separate widget over the
 * body that fades and deletes itself, so the old panel need not outlive the change.
 */
#include "video/inspector/Inspector.h"

#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Panel.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/AjusteColor.h"
#include "video/inspector/PanelAjustes.h"
#include "video/inspector/PanelAjustesColor.h"
#include "video/inspector/PanelAudio.h"
#include "video/inspector/PanelDibujo.h"
#include "video/inspector/PanelEfectos.h"
#include "video/inspector/PanelEstampas.h"
#include "video/inspector/PanelFiltros.h"
#include "video/inspector/PanelFormato.h"
#include "video/inspector/PanelGeometria.h"
#include "video/inspector/PanelImagenes.h"
#include "video/inspector/PanelRecorte.h"
#include "video/inspector/PanelSelectivo.h"
#include "video/inspector/PanelTexto.h"
#include "video/inspector/PanelTransiciones.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The panel being left, as a still picture fading out over the new one.
class Saliente : public QWidget {
public:
    Saliente(QPixmap foto, QWidget* padre) : QWidget(padre), foto_(std::move(foto)), opacidad_(1)
    {
        // Clicks go through the fading picture to the new panel beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Set before ir() starts the fade, so no step is missed. The end is noticed from inside
        // opacidad_'s own callback, and deleting at once would destroy opacidad_ while it is still
        // running; deleteLater waits for the event loop.
        opacidad_.alCambiar([this] {
            update();
            if (!opacidad_.corriendo())
                deleteLater();
        });
        opacidad_.ir(0, 0.25, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Holds the painted opacity within 0 to 1 whatever the spring gives: -0.05 is drawn as 0.
        p.setOpacity(std::clamp(opacidad_.valor(), 0.0, 1.0));
        p.drawPixmap(0, 0, foto_);
    }

private:
    QPixmap foto_;
    Resorte opacidad_;
};

// Returned without a parent, like the panels crearPanel makes itself; mostrarPanel puts it in the
// body.
QWidget* provisional(Herramienta h)
{
    // Tools whose panel is not built show their name alone.
    auto* texto = new Rotulo(obtenerNombre(h), lexend(14), tintaTerciaria());
    return texto;
}

} // namespace

Inspector::Inspector(EdicionVideo& edicion, std::function<QWidget*()> crearPedido, QWidget* padre)
    : QWidget(padre), edicion_(&edicion), crearPedido_(std::move(crearPedido))
{
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    marco_ = new Panel(16, this);
    fuera->addWidget(marco_);
    auto* columna = marco_->disposicion();
    columna->setSpacing(14);

    auto* cabecera = new QWidget(marco_);
    auto* fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::tonal;
    estilo.tamano = BotonTavro::Tamano::chico;
    estilo.soloIcono = true;
    estilo.escala = 0.78;
    volver_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("chevron-back"), std::nullopt, 15}, cabecera);
    volver_->setToolTip(QStringLiteral("Volver a Efectos"));
    volver_->setAccessibleName(QStringLiteral("Volver a Efectos"));
    connect(volver_, &BotonTavro::pulsado, this, &Inspector::volverAEfectos);
    icono_ = new Ion(QString(), 18, azulMarca(), cabecera);
    nombre_ = new Rotulo(QString(), lexend(17, QFont::DemiBold), tintaPrincipal(), cabecera);
    fila->addWidget(volver_);
    fila->addWidget(icono_);
    fila->addWidget(nombre_, 1);
    columna->addWidget(cabecera);

    cuerpo_ = new QWidget(marco_);
    auto* cuerpo = new QVBoxLayout(cuerpo_);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(cuerpo_, 1);

    // Stored before the first mostrarPanel, which reads it. Later signals are compared with it, so
    // a repeated signal for the same tool does not rebuild the panel and lose its view state.
    herramienta_ = edicion.herramienta();
    connect(&edicion, &EdicionVideo::herramientaCambio, this, [this] {
        if (edicion_ && edicion_->herramienta() != herramienta_) {
            herramienta_ = edicion_->herramienta();
            mostrarPanel();
        }
    });
    // Has to come last: mostrarPanel uses the header widgets and cuerpo_, which have no value
    // until the lines above create them.
    mostrarPanel();
}

Inspector::~Inspector() = default;

// `efectos` is ruled out by name because it is where the back button leads, whatever group it
// reports for itself.
bool Inspector::esHerramientaDeAspecto(Herramienta h)
{
    return h != Herramienta::efectos && obtenerGrupo(h) == Herramienta::efectos;
}

// The tools listed get the body's space directly and must handle their own overflow; a tool not
// named here falls into the scroll area.
Inspector::Colocacion Inspector::colocacion(Herramienta h)
{
    switch (h) {
    case Herramienta::tavro:
    case Herramienta::texto:
    case Herramienta::estampas:
    case Herramienta::imagenes:
    case Herramienta::audio:
        return Colocacion::directa;
    default:
        return Colocacion::desplazada;
    }
}

// Leaves the panel alone: the new tool comes back through herramientaCambio. When `efectos` is
// already current, nothing is sent.
void Inspector::volverAEfectos()
{
    if (edicion_ && edicion_->herramienta() != Herramienta::efectos)
        edicion_->ponerHerramienta(Herramienta::efectos);
}

// Dereferences edicion_ without a check, so it may run only while the session lives; the
// constructor and the signal handler both ensure that. With an empty crearPedido_, `tavro` breaks
// out of the switch and gets the name label.
QWidget* Inspector::crearPanel(Herramienta h)
{
    switch (h) {
    case Herramienta::tavro:
        if (crearPedido_)
            return crearPedido_();
        break;
    case Herramienta::geometria:
        return new PanelGeometria(*edicion_);
    case Herramienta::recorte:
        return new PanelRecorte(*edicion_);
    case Herramienta::formato:
        return new PanelFormato(*edicion_);
    case Herramienta::ajustes:
        return new PanelAjustes(*edicion_);
    case Herramienta::audio:
        return new PanelAudio(*edicion_);
    case Herramienta::texto:
        return new PanelTexto(*edicion_);
    case Herramienta::estampas:
        return new PanelEstampas(*edicion_);
    case Herramienta::imagenes:
        return new PanelImagenes(*edicion_);
    case Herramienta::dibujo:
        return new PanelDibujo(*edicion_);
    case Herramienta::transiciones:
        return new PanelTransiciones(*edicion_);
    case Herramienta::efectos:
        return new PanelEfectos(*edicion_);
    case Herramienta::filtros:
        return new PanelFiltros(*edicion_);
    // These four share one panel class and differ only in the table of adjustments passed to it.
    case Herramienta::luz:
    case Herramienta::color:
    case Herramienta::detalle:
    case Herramienta::acabado:
        return new PanelAjustesColor(*edicion_, AjusteColor::tablaDe(h));
    case Herramienta::selectivo:
        return new PanelSelectivo(*edicion_);
    default:
        break;
    }
    return provisional(h);
}

void Inspector::mostrarPanel()
{
    const Herramienta h = herramienta_;
    volver_->setVisible(esHerramientaDeAspecto(h));
    icono_->setNombre(obtenerIcono(h));
    nombre_->setTexto(obtenerNombre(h));

    // The scroll area owns the panel set in it, so when there is one it is the widget to picture
    // and delete, and the panel goes with it. On the first call both pointers are null and there
    // is nothing to fade. The picture must be taken here, while the old widget is still visible
    // and laid out.
    QWidget* viejo = desplazable_ ? static_cast<QWidget*>(desplazable_) : panel_;
    if (viejo && viejo->isVisible() && !quieto())
        fundirSalida(viejo);

    auto* disposicion = static_cast<QVBoxLayout*>(cuerpo_->layout());
    if (viejo) {
        // Deletion is deferred in case the tool change came from a control inside the old panel.
        // Until then the widget still exists, so it is taken out of the layout and hidden to keep
        // it from sharing the body with the new one.
        disposicion->removeWidget(viejo);
        viejo->deleteLater();
        viejo->hide();
    }
    panel_ = crearPanel(h);
    // Stays null for a directly placed panel; a stale pointer would make the next call treat the
    // deleted scroll area as the old widget.
    desplazable_ = nullptr;
    if (colocacion(h) == Colocacion::desplazada) {
        desplazable_ = new QScrollArea(cuerpo_);
        desplazable_->setFrameShape(QFrame::NoFrame);
        desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The panel follows the viewport's width. Hiding the bars does not stop the wheel from
        // scrolling.
        desplazable_->setWidgetResizable(true);
        desplazable_->viewport()->setAutoFillBackground(false);
        desplazable_->setAutoFillBackground(false);
        desplazable_->setWidget(panel_);
        // setWidget turns the background on; the panel sits on the card.
        panel_->setAutoFillBackground(false);
        disposicion->addWidget(desplazable_);
    } else {
        panel_->setParent(cuerpo_);
        // A panel that does not grow sits at the top instead of the middle.
        const bool crece = panel_->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag;
        // An empty alignment lets the panel fill its cell. Preferred and Expanding policies carry
        // GrowFlag and fill it; Fixed and Maximum do not, and keep their own height.
        disposicion->addWidget(panel_, 1, crece ? Qt::Alignment() : Qt::AlignTop);
    }
    // The new panel was added after the picture and would cover it, so the picture is brought back
    // to the front.
    if (auto* saliente = cuerpo_->findChild<QWidget*>(QStringLiteral("saliente"), Qt::FindDirectChildrenOnly))
        saliente->raise();
}

// The picture is a child of cuerpo_ but not of its layout, so it keeps the old panel's place while
// the new one is arranged below.
void Inspector::fundirSalida(QWidget* viejo)
{
    if (viejo->size().isEmpty())
        return;
    // Without the window background: the card shows through, as behind the live panel.
    const qreal dpr = viejo->devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 300 by 500 panel at ratio 2 gives 600 by 1000
    // pixels, and the ratio set next makes it draw at 300 by 500 again.
    QPixmap foto(viejo->size() * dpr);
    foto.setDevicePixelRatio(dpr);
    foto.fill(Qt::transparent);
    viejo->render(&foto, QPoint(), QRegion(), QWidget::DrawChildren);
    auto* saliente = new Saliente(std::move(foto), cuerpo_);
    saliente->setObjectName(QStringLiteral("saliente"));
    saliente->setGeometry(viejo->geometry());
    saliente->show();
    saliente->raise();
}
