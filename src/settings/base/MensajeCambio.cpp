/*
 * Mirrors a Cambio in at most one notice. Each signal runs seguir(), which reads the current
 * outcome afresh, so no earlier state has to be tracked besides the notice itself.
 */
#include "settings/base/MensajeCambio.h"

#include "design/Aviso.h"
#include "service/Cambio.h"

#include <QVBoxLayout>

MensajeCambio::MensajeCambio(Cambio* cambio, QWidget* padre) : QWidget(padre), cambio_(cambio)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    if (cambio_)
        connect(cambio_, &Cambio::cambio, this, &MensajeCambio::seguir);
    // Picks up an outcome that was already there before the connection.
    seguir();
}

void MensajeCambio::seguir()
{
    std::optional<QString> texto;
    Aviso::Tipo tipo = Aviso::Tipo::aviso;
    QString icono;
    if (cambio_ && cambio_->falla()) {
        texto = cambio_->falla();
        icono = QStringLiteral("alert-circle");
    } else if (cambio_ && cambio_->hecho()) {
        texto = cambio_->hecho();
        tipo = Aviso::Tipo::nota;
        icono = QStringLiteral("checkmark");
    }
    // The type is given at construction, so going from failure to success replaces the notice; a
    // new text of the same type is set in place below.
    if (aviso_ && (!texto || aviso_->tipo() != tipo)) {
        delete aviso_;
        aviso_ = nullptr;
    }
    if (texto && !aviso_) {
        aviso_ = new Aviso(*texto, tipo, icono, this);
        layout()->addWidget(aviso_);
    } else if (texto) {
        aviso_->setTexto(*texto);
    }
    setVisible(texto.has_value());
    updateGeometry();
}
