/*
 * Places an answer list, a label and a button by hand, without a layout: the constructor creates
 * them and wires the button to its callback, and each resize stacks them from the bottom edge
 * upwards.
 */
#include "training/cards/ColumnaRespuestas.h"

#include "design/Aparecer.h"
#include "design/BotonTavro.h"
#include "training/cards/EtiquetaTavro.h"
#include "training/cards/ListaOpciones.h"

namespace {

constexpr int kSangria = 4;

} // namespace

ColumnaRespuestas::ColumnaRespuestas(const API::Tarjeta& t, bool compacto, std::function<void(const API::Respuesta&)> elegir,
                                     std::function<void()> nose, QWidget* padre)
    : QWidget(padre), compacto_(compacto)
{
    // With four answers the label gets position 6 and the button 7, both past the number of
    // answers.
    const int n = int(t.opciones.size());
    lista_ = new ListaOpciones(t, compacto, true, false, false, std::nullopt, std::move(elegir), this);
    etiqueta_ = new EtiquetaTavro(t, QStringLiteral("Tavro escogería"), true, this);
    Aparecer::aplicar(etiqueta_, std::nullopt, n + 2, true);
    nose_ = new BotonTavro({BotonTavro::Tipo::tonal, compacto ? BotonTavro::Tamano::normal : BotonTavro::Tamano::grande, false,
                            false, false, 1.0},
                           EtiquetaBoton{QStringLiteral("help"), QStringLiteral("No sé"), 20}, this);
    nose_->setFocusPolicy(Qt::NoFocus);
    nose_->setToolTip(QStringLiteral("No sé (↑)"));
    connect(nose_, &BotonBase::pulsado, this, [nose = std::move(nose)] {
        if (nose)
            nose();
    });
    Aparecer::aplicar(nose_, std::nullopt, n + 3, true);
}

void ColumnaRespuestas::resizeEvent(QResizeEvent*)
{
    const int espacio = compacto_ ? 12 : 16;
    const QSize b = nose_->sizeHint();
    const int altoEtiqueta = etiqueta_->sizeHint().height();
    // The room is offered before the list's height is read below. Compact, at height 500 with a
    // button of 40 and a label of 20, the offer is 500 - 40 - 20 - 24 = 416; if the list is then
    // 200 tall, the tops are 460, 428 and 216 from the bottom up.
    lista_->ofrecerAlto(height() - b.height() - altoEtiqueta - 2 * espacio);
    int y = height() - b.height();
    nose_->setGeometry(0, y, std::min(b.width(), width()), b.height());
    y -= espacio + altoEtiqueta;
    etiqueta_->setGeometry(kSangria, y, width() - kSangria, altoEtiqueta);
    y -= espacio + lista_->height();
    lista_->setGeometry(0, y, width(), lista_->height());
}
