/*
 * Stacks the preview, the empty-state mark, the canvas and a hairline inside one rounded frame,
 * with a footer row below. `MarcoVisor::colocar` gives the layers the frame's size and rounded
 * mask and puts the hairline back on top, so it has to run after a layer is added or restacked.
 * `Visor` listens to the session: a change between video and photo rebuilds the footer in
 * `armarPie`, and changes of pieces or state go to `revisarVacio`, which swaps the picture for the
 * mark.
 */
#include "video/editor/Visor.h"

#include "design/ColorDinamico.h"
#include "design/MarcaGrabada.h"
#include "design/Tokens.h"
#include "video/editor/BotonOriginal.h"
#include "video/editor/ControlesReproductor.h"
#include "video/player/ReproductorComposicion.h"
#include "video/player/SuperficieVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadio = 16;
constexpr qreal kLinea = 0.5;
constexpr int kEspacio = 8;
// The empty edit's mark in the frame.
constexpr qreal kMarcaVacio = 96;
constexpr qreal kLetraVacio = 14;

QPainterPath redondeado(const QRectF& r)
{
    QPainterPath camino;
    camino.addRoundedRect(r, kRadio, kRadio);
    return camino;
}

// The rounded frame: the preview and the canvas fill it, the corners are cut, the hairline is
// drawn over the picture by a child on top.
class MarcoVisor final : public QWidget {
public:
    explicit MarcoVisor(QWidget* padre) : QWidget(padre)
    {
        setMinimumSize(160, 90);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        borde_ = new Borde(this);
        repintarConTema(this);
    }
    // Layers that fill the frame, held as plain pointers: one must leave this list before it is
    // destroyed, as `ponerCapa` does.
    QList<QWidget*> llenos;

    // The mask is what cuts the corners of child widgets, since the frame's own rounded painting
    // does not clip them. The hairline is raised last, because a child added later would otherwise
    // cover it.
    void colocar()
    {
        const QRegion mascara(redondeado(QRectF(rect())).toFillPolygon().toPolygon());
        for (QWidget* w : llenos)
            if (w) {
                w->setGeometry(rect());
                w->setMask(mascara);
            }
        borde_->setGeometry(rect());
        borde_->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override { colocar(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(redondeado(QRectF(rect())), carril().actual());
    }

private:
    class Borde final : public QWidget {
    public:
        explicit Borde(QWidget* padre) : QWidget(padre)
        {
            // The hairline widget covers the whole frame, so without this it would swallow the
            // clicks meant for the canvas.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_TranslucentBackground);
            repintarConTema(this);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(separador().actual(), kLinea));
            p.setBrush(Qt::NoBrush);
            // The pen straddles the path: moved in by 0.25, the whole 0.5 line falls inside the
            // widget instead of being half cut off.
            const qreal m = kLinea / 2;
            p.drawPath(redondeado(QRectF(rect()).adjusted(m, m, -m, -m)));
        }
    };
    Borde* borde_;
};

} // namespace

Visor::Visor(EdicionVideo* edicion, RelojServicio* reloj, std::function<bool()> activa, QWidget* padre)
    : QWidget(padre), edicion_(edicion), reloj_(reloj), activa_(std::move(activa))
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEspacio);

    auto* marco = new MarcoVisor(this);
    marco_ = marco;
    superficie_ = new SuperficieVideo(marco);
    // Another kind of player, or no session, gives null here, and the surface is left without a
    // player.
    if (auto* r = qobject_cast<ReproductorComposicion*>(edicion ? edicion->reproductor() : nullptr))
        superficie_->ponerReproductor(r);
    marco->llenos.append(superficie_);
    columna->addWidget(marco, 1);

    pie_ = new QWidget(this);
    auto* filaPie = new QHBoxLayout(pie_);
    filaPie->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(pie_, 0);

    // An empty canvas that lets the mouse through, so the layer order is the same before the real
    // one arrives.
    auto* vacia = new QWidget;
    vacia->setAttribute(Qt::WA_TranslucentBackground);
    vacia->setAttribute(Qt::WA_TransparentForMouseEvents);
    ponerCapa(vacia);

    // An edit left without pieces has nothing to play: the frame says so instead of keeping the
    // last picture the player drew.
    vacio_ = new MarcaGrabada(QStringLiteral("No hay vídeo."), kMarcaVacio, kLetraVacio, marco);
    vacio_->setAttribute(Qt::WA_TransparentForMouseEvents);
    marco->llenos.append(vacio_);

    armarPie();
    revisarVacio();
    if (edicion) {
        connect(edicion, &EdicionVideo::esImagenCambio, this, &Visor::armarPie);
        for (auto senal : {&EdicionVideo::piezasCambio, &EdicionVideo::esImagenCambio, &EdicionVideo::estadoCambio})
            connect(edicion, senal, this, &Visor::revisarVacio);
    }
}

// True just for a loaded video with no pieces; a session still loading, in error or holding a
// photo is not called empty.
bool Visor::vacio() const
{
    return edicion_ && !edicion_->esImagen() && edicion_->estado().caso == EdicionVideo::Estado::Caso::listo
        && edicion_->piezas().isEmpty();
}

void Visor::revisarVacio()
{
    const bool v = vacio();
    vacio_->setVisible(v);
    superficie_->setVisible(!v);
    if (v) {
        // Above the picture, under the canvas and the hairline.
        vacio_->stackUnder(capa_ ? capa_.data() : superficie_);
        // With no canvas to sit under, the mark goes to the top; `colocar` then lifts the hairline
        // over it again.
        if (!capa_)
            vacio_->raise();
    }
    static_cast<MarcoVisor*>(marco_)->colocar();
}

void Visor::ponerCapa(QWidget* capa)
{
    auto* marco = static_cast<MarcoVisor*>(marco_);
    // The old canvas leaves the list at once but is destroyed later, so a resize in between does
    // not reach it through the frame.
    if (capa_) {
        marco->llenos.removeAll(capa_.data());
        capa_->deleteLater();
    }
    capa_ = capa;
    if (capa) {
        // Reparenting hides a widget in Qt, hence the explicit `show`.
        capa->setParent(marco);
        marco->llenos.append(capa);
        capa->show();
    }
    marco->colocar();
}

// Builds the footer the first time and afterwards only when the session changes between video and
// photo, so repeated signals keep the existing controls and their state.
void Visor::armarPie()
{
    const bool esImagen = edicion_ && edicion_->esImagen();
    if ((controles_ || original_) && esImagen == esImagenPie_)
        return;
    esImagenPie_ = esImagen;
    delete controles_;
    controles_ = nullptr;
    delete original_;
    original_ = nullptr;
    auto* fila = static_cast<QHBoxLayout*>(pie_->layout());
    // The deleted widgets take their layout items with them; what may remain is the stretch of a
    // photo footer, which would push the transport row aside.
    while (QLayoutItem* item = fila->takeAt(0))
        delete item;
    if (esImagen) {
        fila->addStretch(1);
        original_ = new BotonOriginal(edicion_, false, pie_);
        fila->addWidget(original_);
    } else {
        controles_ = new ControlesReproductor(edicion_, reloj_, activa_, pie_);
        fila->addWidget(controles_, 1);
    }
}

void Visor::revisarActiva()
{
    if (controles_)
        controles_->revisarActiva();
}
