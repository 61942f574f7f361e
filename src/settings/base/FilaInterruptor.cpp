/*
 * Lays out a title and description beside a switch and passes the switch's signal on as its own.
 * The row keeps no copy of the value or the description: activo() asks the switch, and desc() asks
 * the text widget.
 */
#include "settings/base/FilaInterruptor.h"

#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kEspacio = 16;
constexpr int kEspacioTextos = 3;
constexpr int kHueco = 8;
constexpr qreal kAlto = 46;
constexpr qreal kBola = 34;
constexpr qreal kBorde = 5;

} // namespace

FilaInterruptor::FilaInterruptor(const QString& titulo, const std::optional<QString>& desc, bool activo, QWidget* padre)
    : QWidget(padre)
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(kEspacio);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(kEspacioTextos);
    textos->addWidget(new TextoAjuste(titulo, lexend(16, QFont::DemiBold), tintaPrincipal(), this));
    // Built even without a description and just hidden, so setDesc() can show it later without
    // touching the layout.
    desc_ = new TextoAjuste(desc.value_or(QString()), lexend(13), tintaSecundaria(), this);
    desc_->setVisible(desc.has_value());
    textos->addWidget(desc_);
    fila->addLayout(textos, 1);
    fila->addSpacing(kHueco);
    interruptor_ = new Interruptor(activo, QStringLiteral("Sí"), QStringLiteral("No"), kAlto, kBola, kBorde, this);
    fila->addWidget(interruptor_, 0, Qt::AlignVCenter);
    connect(interruptor_, &Interruptor::cambiado, this, &FilaInterruptor::cambiado);
}

bool FilaInterruptor::activo() const
{
    return interruptor_->activo();
}

void FilaInterruptor::setActivo(bool activo)
{
    interruptor_->setActivo(activo);
}

void FilaInterruptor::setDesc(const std::optional<QString>& desc)
{
    desc_->setTexto(desc.value_or(QString()));
    desc_->setVisible(desc.has_value());
}

std::optional<QString> FilaInterruptor::desc() const
{
    // isHidden() reports the explicit hiding done by setVisible(false). isVisible() would also be
    // false while the row itself isn't on screen, and would lose an existing description.
    if (desc_->isHidden())
        return std::nullopt;
    return desc_->texto();
}
