#include "design/Rastro.h"

#include "design/Animacion.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

class RastroVista : public QWidget {
public:
    RastroVista(QWidget* padre, const QRect& lugar, QPixmap imagen) : QWidget(padre), imagen_(std::move(imagen)), salida_(1)
    {
        setObjectName(QStringLiteral("rastro"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(lugar);
        salida_.alCambiar([this] {
            update();
            if (!salida_.corriendo())
                deleteLater();
        });
        salida_.ir(0, 0.5, 1);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double v = std::clamp(salida_.valor(), 0.0, 1.0);
        QPainter p(this);
        p.setOpacity(v);
        p.drawPixmap(QPointF(0, (1 - v) * height()), imagen_);
    }

private:
    QPixmap imagen_;
    Resorte salida_;
};

} // namespace

void dejarRastro(QWidget* vista)
{
    if (!vista || !vista->parentWidget() || !vista->isVisible() || vista->size().isEmpty() || quieto())
        return;
    new RastroVista(vista->parentWidget(), vista->geometry(), vista->grab());
}
