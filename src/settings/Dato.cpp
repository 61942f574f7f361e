/*
 * Lays out a name and its value side by side and mirrors both into the widget's accessible name
 * and description. A later setValor updates the stored value, the description and the drawn text
 * together, so the three must be changed in one place.
 */
#include "settings/Dato.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>

namespace {

constexpr int kEspacio = 12;
constexpr int kHuecoMinimo = 8;

} // namespace

Dato::Dato(const QString& nombre, const QString& valor, QWidget* padre) : QWidget(padre), nombre_(nombre), valor_(valor)
{
    setAccessibleName(nombre_);
    setAccessibleDescription(valor_);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(kEspacio);
    auto* etiqueta = new TextoAjuste(nombre_, lexend(14), tintaSecundaria(), this);
    etiqueta->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    fila->addWidget(etiqueta, 0, Qt::AlignTop);
    fila->addSpacing(kHuecoMinimo);
    auto* texto = texto_ = new TextoAjuste(valor_, lexend(14, QFont::DemiBold), tintaPrincipal(), this);
    // The value takes the row's stretch, so its right alignment reaches the row's edge.
    texto->setLineas(2);
    texto->setDerecha(true);
    // Same size on both sides, so their tops line up their first baselines.
    fila->addWidget(texto, 1, Qt::AlignTop);
}

void Dato::setValor(const QString& valor)
{
    // An equal value returns before the description and the text are touched.
    if (valor == valor_)
        return;
    valor_ = valor;
    setAccessibleDescription(valor_);
    texto_->setTexto(valor_);
}
