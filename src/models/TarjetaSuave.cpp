/*
 * Stacks an optional heading row and the content in one column, and paints its own translucent
 * rounded background. The constructor does all the layout work, so anything later added at the end
 * of columna() goes below what is already there.
 */
#include "models/TarjetaSuave.h"

#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kRelleno = 18;
constexpr int kEntre = 12;
constexpr qreal kRadio = 24;
constexpr qreal kTinte = 0.05;
} // namespace

TarjetaSuave::TarjetaSuave(const std::optional<QString>& titulo, const std::optional<QString>& detalle, QWidget* contenido,
                           QWidget* padre)
    : QWidget(padre)
{
    repintarConTema(this);
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    columna_->setSpacing(kEntre);
    if (titulo || detalle) {
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        if (titulo) {
            auto* t = new TextoAjuste(*titulo, lexend(15, QFont::Bold), tintaPrincipal());
            t->setLineas(1);
            fila->addWidget(t, 1, Qt::AlignBottom);
        } else {
            // With a figure and no title, the stretch takes the title's place, so the figure still
            // ends at the right edge.
            fila->addStretch(1);
        }
        if (detalle) {
            QFont f = conTracking(lexendZetta(17, QFont::DemiBold), -1.36);
            auto* d = new TextoAjuste(*detalle, f, tintaPrincipal());
            d->setLineas(1);
            d->setDerecha(true);
            fila->addWidget(d, 0, Qt::AlignBottom);
        }
        columna_->addLayout(fila);
    }
    // Without content the column holds at most the heading, ready for the caller to fill.
    if (contenido)
        columna_->addWidget(contenido);
}

void TarjetaSuave::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint is resolved at paint time, not stored in the card.
    p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), tintaPrincipal().actual(kTinte));
}
