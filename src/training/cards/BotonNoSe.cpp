#include "training/cards/BotonNoSe.h"

BotonNoSe::BotonNoSe(bool compacto, std::function<void()> accion, QWidget* padre)
    : BotonTavro({BotonTavro::Tipo::tonal, compacto ? BotonTavro::Tamano::chico : BotonTavro::Tamano::normal, false, false,
                  true, 1.0},
                 EtiquetaBoton{QStringLiteral("help-circle"), QStringLiteral("No sé"), 18}, padre)
{
    connect(this, &BotonBase::pulsado, this, [accion = std::move(accion)] {
        if (accion)
            accion();
    });
}
