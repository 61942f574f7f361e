/*
 * Paints a one-line save status for the followed document, with a reload button that shows only
 * during a conflict. Each `cambio` of the document runs `seguir()`, which refreshes the button,
 * the tooltip, the size hint and the painting. No copy of the state is kept here, so the text, the
 * width and the colour are read from the document each time. `sizeHint()`, `colocar()` and
 * `paintEvent()` all test the button's hidden flag and must agree on what takes room. The document
 * is held weakly: once it is gone the text is empty and nothing is painted.
 */
#include "presentations/editor/EstadoGuardado.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "service/Avisos.h"

#include <QCoro/QCoroTask>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kIcono = 15;
constexpr qreal kEspacio = 6;

QFont letraBadge() { return lexend(13, QFont::DemiBold); }

} // namespace

EstadoGuardado::EstadoGuardado(ObraEditable* obra, QWidget* padre) : QWidget(padre), obra_(obra)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    recargar_ = new BotonTavro({BotonTavro::Tipo::texto, BotonTavro::Tamano::chico, false, false, false, 1},
                               EtiquetaBoton{std::nullopt, QStringLiteral("Recargar"), 18}, this);
    connect(recargar_, &BotonTavro::pulsado, this, [this] {
        if (!obra_)
            return;
        // A full disk is said by the view already, as the watcher meets it too.
        QCoro::connect(obra_->recargar(), this, [](const std::optional<QString>& falla) {
            if (falla && *falla != MiCuenta::textoSinSitio())
                Avisos::compartido().alLlegarEnPrimerPlano(*falla, {});
        });
    });
    if (obra_)
        connect(obra_, &ObraEditable::cambio, this, &EstadoGuardado::seguir);
    // Run once by hand, as the document may already be in conflict before its first `cambio`;
    // `recargar_` must exist by now.
    seguir();
}

QString EstadoGuardado::texto() const
{
    if (!obra_)
        return {};
    using C = ObraEditable::Estado::Caso;
    switch (obra_->estado().caso) {
    case C::guardado: return QStringLiteral("Guardado");
    case C::guardando: return QStringLiteral("Guardando…");
    case C::sinGuardar: return QStringLiteral("Sin guardar");
    case C::conflicto: return QStringLiteral("Cambió en otro lugar");
    case C::error: return obra_->estado().mensaje;
    }
    return {};
}

void EstadoGuardado::seguir()
{
    const bool conflicto = obra_ && obra_->estado().caso == ObraEditable::Estado::Caso::conflicto;
    // Goes before `updateGeometry()` and `colocar()`: both depend on whether the button is hidden.
    recargar_->setVisible(conflicto);
    setToolTip(texto());
    updateGeometry();
    colocar();
    update();
}

qreal EstadoGuardado::anchoTexto() const
{
    // The width of the whole text, before any eliding; the saved state adds 15 + 6 = 21 for the
    // cloud icon and its gap.
    qreal ancho = QFontMetricsF(letraBadge()).horizontalAdvance(texto());
    if (obra_ && obra_->estado().caso == ObraEditable::Estado::Caso::guardado)
        ancho += kIcono + kEspacio;
    return ancho;
}

QSize EstadoGuardado::sizeHint() const
{
    qreal ancho = anchoTexto();
    qreal alto = QFontMetricsF(letraBadge()).height();
    // `isHidden()` tells the button's own flag, so the hint is right even while the parent is not
    // on screen yet.
    if (!recargar_->isHidden()) {
        ancho += kEspacio + recargar_->sizeHint().width();
        alto = std::max<qreal>(alto, recargar_->sizeHint().height());
    }
    // A 300-wide error message still asks for 240, and painting elides the rest.
    return QSize(std::min(qCeil(ancho), anchoMaximo), qCeil(alto));
}

// A width of 0 lets a tight layout squeeze the badge, which then elides its text; the height is
// kept.
QSize EstadoGuardado::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void EstadoGuardado::resizeEvent(QResizeEvent*) { colocar(); }

void EstadoGuardado::colocar()
{
    if (recargar_->isHidden())
        return;
    const QSize s = recargar_->sizeHint();
    recargar_->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void EstadoGuardado::paintEvent(QPaintEvent*)
{
    if (!obra_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    using C = ObraEditable::Estado::Caso;
    const C caso = obra_->estado().caso;
    const QColor color = caso == C::conflicto || caso == C::error ? rojoFalla().actual() : tintaSecundaria().actual();
    const QFont f = letraBadge();
    const QFontMetricsF fm(f);
    // Trailing-aligned: the row ends at the right edge (or at the reload button).
    qreal derecha = width();
    if (!recargar_->isHidden())
        derecha = recargar_->geometry().left() - kEspacio;
    // With no button, a saved badge 240 wide leaves 240 - 21 = 219 for the text. The floor of 0
    // covers a badge narrower than its icon.
    const qreal disponible = std::max<qreal>(0, derecha - (caso == C::guardado ? kIcono + kEspacio : 0));
    const QString t = fm.elidedText(texto(), Qt::ElideRight, disponible);
    const qreal anchoT = fm.horizontalAdvance(t);
    qreal x = derecha - anchoT;
    if (caso == C::guardado) {
        x -= kIcono + kEspacio;
        pintarIon(p, QStringLiteral("cloud-done"), QRectF(x, (height() - kIcono) / 2, kIcono, kIcono), color);
        x += kIcono + kEspacio;
    }
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(x, 0, anchoT + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, t);
}
