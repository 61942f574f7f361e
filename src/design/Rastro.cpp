#include "design/Rastro.h"

#include "design/Animacion.h"
#include "design/Velo.h"

#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

class RastroVista : public QWidget {
public:
    RastroVista(QWidget* padre, const QRect& lugar, QPixmap imagen, std::optional<SalidaRastro> salida)
        : QWidget(padre), imagen_(std::move(imagen)), salida_(salida), resorte_(1), suave_(1)
    {
        setObjectName(QStringLiteral("rastro"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room below for the slide.
        setGeometry(lugar.adjusted(0, 0, 0, salida_ ? int(std::ceil(salida_->bajada)) : 0));
        Animacion& a = salida_ ? static_cast<Animacion&>(suave_) : static_cast<Animacion&>(resorte_);
        a.alCambiar([this, &a] {
            update();
            if (!a.corriendo())
                deleteLater();
        });
        if (salida_)
            suave_.ir(0, salida_->duracion, CurvaTiempo::salida());
        else
            resorte_.ir(0, 0.5, 1);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double v = std::clamp(salida_ ? suave_.valor() : resorte_.valor(), 0.0, 1.0);
        QPainter p(this);
        p.setOpacity(v);
        const double bajada = salida_ ? salida_->bajada : imagen_.deviceIndependentSize().height();
        p.drawPixmap(QPointF(0, (1 - v) * bajada), imagen_);
    }

private:
    QPixmap imagen_;
    std::optional<SalidaRastro> salida_;
    Resorte resorte_;
    ValorSuave suave_;
};

} // namespace

void dejarRastro(QWidget* vista, std::optional<SalidaRastro> salida)
{
    if (!vista || !vista->parentWidget() || !vista->isVisible() || vista->size().isEmpty() || quieto())
        return;
    // Qt's raster fills share the global pool and wait for it: with every thread of it busy (an
    // import, an analysis), the picture taken now would hold the window until that work ends. The
    // pool lends one more thread while it is taken, so the view still leaves its trace (unless more
    // work waits there for its turn).
    QThreadPool* pool = QThreadPool::globalInstance();
    const int hilos = pool->maxThreadCount();
    const bool prestar = pool->activeThreadCount() >= hilos;
    if (prestar) {
        pool->setMaxThreadCount(hilos + 1);
        // Work already waiting in the pool took that thread: the picture would still wait.
        if (pool->activeThreadCount() > hilos) {
            pool->setMaxThreadCount(hilos);
            return;
        }
    }
    // A veiled view shows through its veil's layer: the trace starts from what that layer draws.
    QWidget* fuente = vista;
    for (Velo* velo : vista->findChildren<Velo*>(Qt::FindDirectChildrenOnly)) {
        QWidget* capa = velo->capa();
        if (velo->activo() && capa && capa->parentWidget() == vista->parentWidget() && capa->isVisible()) {
            fuente = capa;
            break;
        }
    }
    // Only what its parent can show: a long list in a scroll area is far taller than its view.
    const QRect parte = Velo::parteVisible(fuente);
    QPixmap foto = Velo::retratar(fuente, parte);
    if (prestar)
        pool->setMaxThreadCount(hilos);
    if (foto.isNull())
        return;
    new RastroVista(vista->parentWidget(), parte.translated(fuente->pos()), std::move(foto), salida);
}
