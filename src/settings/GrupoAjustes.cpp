/*
 * Two vertical containers that share a shape: an optional title placed first by the constructor,
 * then the widgets passed to agregar, in call order. The group is transparent, while the card
 * paints its own rounded background beneath its children.
 */
#include "settings/GrupoAjustes.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kEspacioGrupo = 10;
constexpr int kSangriaTitulo = 20;
constexpr int kEspacioTarjeta = 14;
constexpr int kRellenoTarjeta = 20;
constexpr qreal kRadioTarjeta = 26;
constexpr qreal kOpacidadTarjeta = 0.05;

} // namespace

GrupoAjustes::GrupoAjustes(const std::optional<QString>& titulo, QWidget* padre) : QWidget(padre)
{
    cuerpo_ = new QVBoxLayout(this);
    cuerpo_->setContentsMargins(0, 0, 0, 0);
    cuerpo_->setSpacing(kEspacioGrupo);
    if (titulo) {
        // The title gets a row of its own so that the indent of 20 applies to it and not to the
        // content below.
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(kSangriaTitulo, 0, 0, 0);
        fila->addWidget(new TextoAjuste(*titulo, lexend(14, QFont::Bold), tintaSecundaria(), this));
        cuerpo_->addLayout(fila);
        // Without a title the group has no accessible name from here.
        setAccessibleName(*titulo);
    }
}

void GrupoAjustes::agregar(QWidget* contenido)
{
    // Adding to the layout also makes this widget the parent, which then owns the content and
    // deletes it.
    cuerpo_->addWidget(contenido);
}

TarjetaAjuste::TarjetaAjuste(const std::optional<QString>& titulo, QWidget* padre) : QWidget(padre)
{
    cuerpo_ = new QVBoxLayout(this);
    // The padding of 20 on each side belongs to the layout, so the background painted below still
    // reaches the card's edges.
    cuerpo_->setContentsMargins(kRellenoTarjeta, kRellenoTarjeta, kRellenoTarjeta, kRellenoTarjeta);
    cuerpo_->setSpacing(kEspacioTarjeta);
    if (titulo)
        cuerpo_->addWidget(new TextoAjuste(*titulo, lexend(17, QFont::Bold), tintaPrincipal(), this));
    repintarConTema(this);
}

void TarjetaAjuste::agregar(QWidget* contenido)
{
    cuerpo_->addWidget(contenido);
}

void TarjetaAjuste::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tintaPrincipal().actual(kOpacidadTarjeta));
    p.drawPath(rectanguloRedondeado(QRectF(rect()), kRadioTarjeta));
}
