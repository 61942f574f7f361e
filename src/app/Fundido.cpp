/*
 * Fades a widget in the first time it is shown, using a helper object that belongs to the widget
 * and deletes itself when done.
 */
#include "app/Fundido.h"

#include "design/Animacion.h"
#include "design/Velo.h"

#include <QEvent>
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
        // The flag makes this a one-time entrance: hiding and showing the widget again does not
        // replay it.
        if (o == vista_ && e->type() == QEvent::Show && !empezado_) {
            empezado_ = true;
            if (quieto()) {
                deleteLater();
            } else {
                velo_ = new Velo(vista_);
                velo_->ponerOpacidad(0);
                valor_.ir(1, kDuracion, CurvaTiempo::entradaSalida());
            }
        }
        return false;
    }

private:
    void seguir()
    {
        if (!velo_)
            return;
        velo_->ponerOpacidad(valor_.valor());
        if (valor_.valor() >= 1) {
            // The veil can go at once, but this object waits for the event loop because its own
            // valor_ is still running this callback.
            delete velo_.data();
            deleteLater();
        }
    }

    QPointer<QWidget> vista_;
    QPointer<Velo> velo_;
    ValorSuave valor_;
    bool empezado_ = false;
};

} // namespace

void entrarConFundido(QWidget* vista)
{
    if (vista)
        new Fundido(vista);
}
