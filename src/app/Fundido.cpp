#include "app/Fundido.h"

#include "design/Animacion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

namespace {

constexpr double kDuracion = 0.35;

class Fundido final : public QObject {
public:
    explicit Fundido(QWidget* vista) : QObject(vista), vista_(vista), valor_(0)
    {
        valor_.alCambiar([this] { seguir(); });
        vista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == vista_ && e->type() == QEvent::Show && !empezado_) {
            empezado_ = true;
            if (quieto()) {
                deleteLater();
            } else {
                efecto_ = new QGraphicsOpacityEffect(vista_);
                efecto_->setOpacity(0);
                vista_->setGraphicsEffect(efecto_);
                valor_.ir(1, kDuracion, CurvaTiempo::entradaSalida());
            }
        }
        return false;
    }

private:
    void seguir()
    {
        if (!efecto_)
            return;
        efecto_->setOpacity(valor_.valor());
        if (valor_.valor() >= 1 && vista_) {
            vista_->setGraphicsEffect(nullptr);
            deleteLater();
        }
    }

    QPointer<QWidget> vista_;
    QPointer<QGraphicsOpacityEffect> efecto_;
    ValorSuave valor_;
    bool empezado_ = false;
};

} // namespace

void entrarConFundido(QWidget* vista)
{
    if (vista)
        new Fundido(vista);
}
