/*
 * Builds a small tile from an icon, a one-line label and a one-line value, and paints a faint
 * rounded background behind them.
 */
#include "models/CuadroDato.h"

#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kRelleno = 14;
constexpr qreal kRadio = 20;
} // namespace

// The value goes two ways: valor_ keeps the text for valor(), and a label receives it for display.
// Nothing links the two afterwards, so a tile shows the value it was built with.
CuadroDato::CuadroDato(const QString& icono, const QString& nombre, const QString& valor, QWidget* padre)
    : QWidget(padre), valor_(valor)
{
    repintarConTema(this);
    // Expanding across lets tiles in one row share its width, while the height follows the
    // content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    columna->setSpacing(8);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(6);
    fila->addWidget(new Ion(icono, 14, azulMarca()), 0, Qt::AlignVCenter);
    auto* etiqueta = new TextoAjuste(nombre, lexend(12, QFont::Medium), tintaTerciaria());
    etiqueta->setLineas(1);
    fila->addWidget(etiqueta, 1, Qt::AlignVCenter);
    columna->addLayout(fila);
    QFont f = lexend(19, QFont::Bold);
    auto* cifra = new TextoAjuste(valor, f, tintaPrincipal());
    cifra->setLineas(1);
    cifra->setEncoger(0.6);
    columna->addWidget(cifra);
}

void CuadroDato::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour is asked for at each paint instead of being stored, so a repaint is enough to
    // pick up a changed one.
    p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), tintaPrincipal().actual(0.05));
}
