/*
 * Shows one content widget per tab, all filling the same area, with the tab bar, a click-catching
 * layer, the editing panel and the portal stacked above them. The tab model drives it through
 * signals: a changed tab list rebuilds the set of contents, a change of front tab switches which
 * one is visible, and an editing or frame change opens, moves or closes the panel. These paths end
 * in one layout pass that restores geometry and stacking. Only the instance marked as first saves
 * the tabs. Closing a tab or the whole window first asks the contents concerned.
 */
#include "app/VentanaPestanas.h"

#include "app/BarraPestanas.h"
#include "app/PanelPestana.h"
#include "app/PortalTavro.h"
#include "app/RegistroVentanas.h"
#include "design/Animacion.h"
#include "design/Velo.h"
#include "platform/CierrePestana.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// The bar's top, side margin and height are in this widget's coordinates. kAnchoPanel only
// positions the panel, whose real size comes from its sizeHint, so the two widths must agree for
// centring to hold.
constexpr int kArribaBarra = 54;
constexpr int kLadoBarra = 14;
constexpr int kAltoBarra = 40;
constexpr qreal kAnchoPanel = 420;
constexpr qreal kMargenPanel = 14;
constexpr qreal kBajoPestana = 8;

// Dynamic property holding the tab's id on its content; pestanaActiva reads it back while climbing
// from an inner widget.
const char* const kPropiedadPestana = "tavroPestana";

// An invisible layer over the whole window while the panel is open: one click closes it.
class CapaCierre final : public QWidget {
public:
    // The callback must hold a function, since a press calls it without testing.
    CapaCierre(std::function<void()> alPulsar, QWidget* padre) : QWidget(padre), alPulsar_(std::move(alPulsar)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        alPulsar_();
    }

private:
    std::function<void()> alPulsar_;
};

// The panel comes and goes with a fade combined with a scale from 0.96, anchored at its top, on
// the spring of the change that opened or closed it; with reduced motion it only fades. One
// transition per panel: a panel closed while still coming in leaves from where it stands. A
// leaving panel is deleted once it has faded out.
class TransicionPanel final : public QObject {
public:
    // Being a child of the panel, the transition dies with it and can be found again by `de`.
    TransicionPanel(QWidget* panel, std::optional<Pestanero::Muelle> muelle)
        : QObject(panel), panel_(panel), velo_(new Velo(panel, 2))
    {
        const bool quieto = sinMovimientoSistema();
        velo_->ponerPintor([this, quieto](QPainter& p, const QPixmap& foto, const QRectF& donde) {
            // The spring's value drives both effects: at 0.5 the scale is 0.98 and the opacity
            // factor 0.5. Only the opacity is clamped, so a spring that overshoots 1 may enlarge
            // the picture slightly.
            const qreal t = avance_.valor();
            if (!quieto) {
                const qreal s = 0.96 + 0.04 * t;
                const QPointF ancla(donde.center().x(), donde.top());
                // Moving the origin to the top centre before scaling, and back afterwards, keeps
                // the top edge in place.
                p.translate(ancla);
                p.scale(s, s);
                p.translate(-ancla);
            }
            p.setOpacity(p.opacity() * std::clamp(t, 0.0, 1.0));
            p.drawPixmap(donde.topLeft(), foto);
        });
        avance_.alCambiar([this] {
            if (avance_.corriendo()) {
                velo_->actualizar();
                return;
            }
            velo_->activar(false);
            // The target tells the two endings apart: an arrival at 1 leaves the panel in place,
            // an arrival at 0 deletes it.
            if (avance_.destino() <= 0 && panel_)
                panel_->deleteLater();
        });
        ir(1, muelle);
    }

    static TransicionPanel* de(QWidget* panel)
    {
        // A dynamic_cast, because the class has no Q_OBJECT for qobject_cast to work with.
        for (QObject* o : panel->children())
            if (auto* t = dynamic_cast<TransicionPanel*>(o))
                return t;
        return nullptr;
    }

    // No spring means no animation: the closing spring then merely fills the arguments, and a
    // panel sent to 0 is deleted here directly.
    void ir(double destino, std::optional<Pestanero::Muelle> muelle)
    {
        const bool animar = muelle.has_value();
        if (animar)
            velo_->activar(true);
        const Pestanero::Muelle m = muelle.value_or(Pestanero::kMuelleCerrarPanel);
        avance_.ir(destino, m.respuesta, m.amortiguacion, animar);
        if (!animar && destino <= 0 && panel_)
            panel_->deleteLater();
    }
    double avance() const { return avance_.valor(); }

private:
    QPointer<QWidget> panel_;
    Velo* velo_;
    Resorte avance_;
};

} // namespace

// Takes ownership of the tab model by becoming its parent. The bar, layer and portal must exist
// before the first sync, which ends in `colocar` and uses all three. The signatures are recorded
// before connecting, so the initial tabs don't count as a change.
VentanaPestanas::VentanaPestanas(Pestanero* pestanero, Contenido contenido, bool esPrimera, QWidget* padre)
    : QWidget(padre), pestanero_(pestanero), contenido_(std::move(contenido)), esPrimera_(esPrimera)
{
    pestanero_->setParent(this);
    setAttribute(Qt::WA_NoSystemBackground);

    barra_ = new BarraPestanas(pestanero_, this);
    capaPanel_ = new CapaCierre([this] { pestanero_->ponerEditando(std::nullopt); }, this);
    capaPanel_->hide();
    portal_ = new PortalTavro(pestanero_, this);

    sincronizarContenidos();
    firmasAntes_ = firmas();
    // A tab's content is asked before its tab goes, as a window is before it closes: a screen
    // with unsaved work holds the close and lets it go on later.
    pestanero_->ponerGuardiaCierre([this](const QUuid& id, std::function<void()> seguir) {
        QWidget* c = contenidos_.value(id);
        // With no content there is nobody to ask, so the tab may go.
        if (!c)
            return true;
        CierrePestana cierre(std::move(seguir));
        QCoreApplication::sendEvent(c, &cierre);
        return cierre.isAccepted();
    });

    connect(pestanero_, &Pestanero::pestanasCambio, this, [this] {
        sincronizarContenidos();
        cambioDeFirmas();
    });
    connect(pestanero_, &Pestanero::delanteCambio, this, [this] {
        if (esPrimera_)
            pestanero_->guardar();
        // Another tab in front ends a working overlay at once; an opening one finishes alone.
        if (pestanero_->portal() == Pestanero::Portal::trabajando) {
            pestanero_->ponerPortal(std::nullopt);
            pestanero_->ponerPortalTexto(std::nullopt);
        }
        mostrarDelante();
    });
    connect(pestanero_, &Pestanero::conBarraCambio, this, &VentanaPestanas::colocar);
    connect(pestanero_, &Pestanero::editandoCambio, this, &VentanaPestanas::actualizarPanel);
    // Editing can start before the tab's frame is known, and no panel opens without one; a later
    // frame change therefore tries again. An open panel only needs moving.
    connect(pestanero_, &Pestanero::marcosCambio, this, [this] {
        if (panel_)
            colocar();
        else
            actualizarPanel();
    });
    colocar();
}

// Hidden tabs count too: contents of 600x300 and 400x500 give 600x500, so switching tabs never
// needs a larger minimum.
QSize VentanaPestanas::minimumSizeHint() const
{
    QSize s(0, 0);
    for (const auto& c : contenidos_)
        if (c)
            s = s.expandedTo(c->minimumSizeHint());
    return s;
}

// A tab's own name feeds both its signature and the window title, hence its place in both loops.
// The title signal alone doesn't lead to a save.
void VentanaPestanas::conectarPestana(const Pestanero::PestanaPtr& p)
{
    auto* tab = p.get();
    for (auto senal : {&Pestanero::Pestana::lugarCambio, &Pestanero::Pestana::nombrePropioCambio,
                       &Pestanero::Pestana::creacionCambio, &Pestanero::Pestana::presentacionCambio})
        connect(tab, senal, this, &VentanaPestanas::cambioDeFirmas);
    for (auto senal : {&Pestanero::Pestana::tituloCambio, &Pestanero::Pestana::nombrePropioCambio})
        connect(tab, senal, this, [this] {
            if (isWindow() || window())
                window()->setWindowTitle(tituloVentana());
        });
}

// Going from tabs A, B to B, C keeps B's widget, makes one for C and deletes A's. The deletion is
// deferred, so a content whose own handler led here can still finish.
void VentanaPestanas::sincronizarContenidos()
{
    // A tab's content lives exactly as long as the tab.
    QHash<QUuid, QPointer<QWidget>> vivos;
    for (const auto& p : pestanero_->pestanas()) {
        QPointer<QWidget> c = contenidos_.value(p->id());
        if (!c) {
            // The factory must return a widget, as the result is used at once; without a factory
            // the tab gets an empty one.
            c = contenido_ ? contenido_(pestanero_, p) : new QWidget;
            c->setParent(this);
            c->setProperty(kPropiedadPestana, p->id());
            conectarPestana(p);
        }
        vivos.insert(p->id(), c);
    }
    for (auto it = contenidos_.begin(); it != contenidos_.end(); ++it)
        if (!vivos.contains(it.key()) && it.value())
            it.value()->deleteLater();
    contenidos_ = vivos;
    mostrarDelante();
}

void VentanaPestanas::mostrarDelante()
{
    for (auto it = contenidos_.begin(); it != contenidos_.end(); ++it) {
        QWidget* c = it.value();
        if (!c)
            continue;
        const bool activa = it.key() == pestanero_->delante();
        c->setGeometry(rect());
        c->setEnabled(activa);
        c->setVisible(activa);
    }
    if (window())
        window()->setWindowTitle(tituloVentana());
    colocar();
}

// The order of the raise calls is the stacking order: bar, layer, panel, portal. It has to be
// repeated because a newly parented content lands on top of its siblings.
void VentanaPestanas::colocar()
{
    for (const auto& c : contenidos_)
        if (c)
            c->setGeometry(rect());
    barra_->setVisible(pestanero_->conBarra());
    // A width of 1000 gives a bar of 972; below 28 the width stays at 0 instead of turning
    // negative.
    barra_->setGeometry(kLadoBarra, kArribaBarra, qMax(0, width() - 2 * kLadoBarra), kAltoBarra);
    barra_->raise();
    capaPanel_->setGeometry(rect());
    if (panel_) {
        capaPanel_->raise();
        const QRectF marco = pestanero_->marcos().value(panel_->pestana()->id());
        panel_->move(posicionPanel(marco, width()).toPoint());
        panel_->resize(panel_->sizeHint());
        panel_->raise();
    }
    portal_->setGeometry(rect());
    portal_->raise();
}

// Without a panel or a transition the answer is 1, fully present.
double VentanaPestanas::aparicion(QWidget* panel)
{
    auto* t = panel ? TransicionPanel::de(panel) : nullptr;
    return t ? t->avance() : 1.0;
}

QPointF VentanaPestanas::posicionPanel(const QRectF& boton, qreal ancho)
{
    // Centres the panel under the button, then keeps it inside the margins. At width 1000, a
    // button centred at 100 gives 14 rather than -110, and one at 900 gives 566 rather than 690.
    // The right limit is applied last, so at width 400 x becomes -34.
    const qreal x = std::min(std::max(boton.center().x() - kAnchoPanel / 2, kMargenPanel), ancho - kAnchoPanel - kMargenPanel);
    return {x, boton.bottom() + kBajoPestana};
}

// Retires the old panel before making a new one, so moving the edit from one tab to another has
// both on screen for a while. Clearing `panel_` is what stops `colocar` from moving the leaving
// one.
void VentanaPestanas::actualizarPanel()
{
    const auto editando = pestanero_->editando();
    Pestanero::PestanaPtr p = editando ? pestanero_->pestana(*editando) : nullptr;
    const bool hayMarco = p && pestanero_->marcos().contains(p->id());
    if (panel_ && (!hayMarco || panel_->pestana() != p)) {
        // It fades out where it stands; it takes no more input meanwhile.
        panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The attribute above stops only the mouse; dropping the focus keeps keystrokes out as
        // well.
        if (QWidget* foco = panel_->focusWidget())
            foco->clearFocus();
        if (auto* t = TransicionPanel::de(panel_))
            t->ir(0, pestanero_->muelleEditando());
        else
            panel_->deleteLater();
        panel_ = nullptr;
    }
    if (hayMarco && !panel_) {
        panel_ = new PanelPestana(pestanero_, p, [this] { pestanero_->ponerEditando(std::nullopt); }, this);
        panel_->show();
        panel_->empezar();
        // Not stored: the panel owns it, and closing looks it up through `de`.
        new TransicionPanel(panel_, pestanero_->muelleEditando());
    }
    // The layer goes as soon as closing starts, so clicks reach the content while the panel still
    // fades.
    capaPanel_->setVisible(panel_ != nullptr);
    colocar();
}

QString VentanaPestanas::tituloVentana() const
{
    if (auto p = pestanero_->pestanaDelante())
        return p->nombreVisible();
    return QStringLiteral("Tavro Console");
}

// One string per tab, in tab order, so adding, removing or reordering tabs also changes the list.
// Missing values become an empty string or 0, which makes an absent `presentacion` equal to 0.
QStringList VentanaPestanas::firmas() const
{
    QStringList l;
    for (const auto& p : pestanero_->pestanas())
        l << QStringList{p->lugar(), p->nombrePropio().value_or(QString()),
                         p->creacion() ? p->creacion()->toString(QUuid::WithoutBraces).toUpper() : QString(),
                         QString::number(p->presentacion().value_or(0))}
                 .join(u'|');
    return l;
}

// Several signals may report the same change; comparing with the last list lets only the first one
// save.
void VentanaPestanas::cambioDeFirmas()
{
    const QStringList ahora = firmas();
    if (ahora == firmasAntes_)
        return;
    firmasAntes_ = ahora;
    if (esPrimera_)
        pestanero_->guardar();
}

// Reports the area in global coordinates, which go stale when the top-level window moves even
// though this widget stays put inside it. That is why `eventFilter` calls it too.
void VentanaPestanas::informarVentana()
{
    if (!isVisible())
        return;
    pestanero_->ponerVentana(QRectF(mapToGlobal(QPoint(0, 0)), QSizeF(size())));
}

void VentanaPestanas::resizeEvent(QResizeEvent*)
{
    colocar();
    informarVentana();
}

void VentanaPestanas::moveEvent(QMoveEvent*)
{
    informarVentana();
}

bool VentanaPestanas::event(QEvent* e)
{
    // The first show is when the top-level window is taken as settled, so the filter and the
    // registration are bound to it once. Registration waits for the event loop, and the guarded
    // pointer covers this widget going away before then.
    if (e->type() == QEvent::Show && !registrada_) {
        registrada_ = true;
        window()->installEventFilter(this);
        window()->setWindowTitle(tituloVentana());
        QPointer<VentanaPestanas> yo(this);
        QTimer::singleShot(0, this, [yo] {
            if (yo)
                registrarVentana(yo->pestanero_, yo->window());
        });
        informarVentana();
    }
    return QWidget::event(e);
}

bool VentanaPestanas::eventFilter(QObject* o, QEvent* e)
{
    if (o == window() && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        informarVentana();
    // The window goes with all its tabs: each one's screen leaves as it would with its tab, while
    // the window is still whole. One that holds its work holds the window too, and closes it again
    // once it may go.
    if (o == window() && e->type() == QEvent::Close && e->isAccepted() && !CierrePestana::de(e)) {
        QPointer<QWidget> ventana = window();
        bool sigue = true;
        // Iterates over a copy, since a content's answer may change the tabs and with them
        // `contenidos_`.
        const auto contenidos = contenidos_;
        for (const auto& c : contenidos) {
            if (!c)
                continue;
            // Closing again sends a new close event, so every content is asked afresh. The window
            // may be gone by then, hence the guarded pointer.
            CierrePestana cierre([ventana] {
                if (ventana)
                    ventana->close();
            });
            QCoreApplication::sendEvent(c, &cierre);
            // There is no early exit: after one content holds, the rest are still asked.
            sigue = sigue && cierre.isAccepted();
        }
        if (!sigue) {
            e->ignore();
            // Filtering the event out keeps it from the window's own close handler.
            return true;
        }
    }
    return false;
}

// The search starts at `w` itself and follows parents across window borders, so a dialog parented
// to a content finds its tab window too. Null gives null.
VentanaPestanas* VentanaPestanas::de(const QWidget* w)
{
    for (const QWidget* x = w; x; x = x->parentWidget())
        if (auto* v = qobject_cast<VentanaPestanas*>(const_cast<QWidget*>(x)))
            return v;
    return nullptr;
}

// The nearest ancestor carrying a tab id decides. Widgets outside every content, such as those of
// the bar, have none and give false.
bool VentanaPestanas::pestanaActiva(const QWidget* w)
{
    VentanaPestanas* v = de(w);
    if (!v)
        return false;
    for (const QWidget* x = w; x && x != v; x = x->parentWidget()) {
        const QVariant id = x->property(kPropiedadPestana);
        if (id.isValid())
            return id.toUuid() == v->pestanero_->delante();
    }
    return false;
}
