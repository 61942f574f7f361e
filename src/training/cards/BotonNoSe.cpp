/*
 * Paints one "No sé" answer row and reports its press: a private label draws the icon and the
 * words, and the row button that holds it emits the press, which is passed on to the caller's
 * callback.
 */
#include "training/cards/BotonNoSe.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "training/cards/EstiloOpcion.h"

#include <QPainter>

namespace {

constexpr qreal kRelleno = 14;
constexpr qreal kEntre = 12;
constexpr qreal kIcono = 18;
constexpr qreal kRanura = 20;

class EtiquetaNoSe final : public QWidget {
public:
    explicit EtiquetaNoSe(bool compacto) : compacto_(compacto) { repintarConTema(this); }
    QSize sizeHint() const override { return QSize(int(2 * kRelleno + kRanura + kEntre + 60), 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor color = tintaSecundaria().actual();
        const qreal cy = height() / 2.0;
        pintarIon(p, QStringLiteral("help"), QRectF(kRelleno + 1, cy - kIcono / 2, kIcono, kIcono), color);
        p.setFont(lexend(compacto_ ? 15 : 17, QFont::DemiBold));
        p.setPen(color);
        // The words start at 14 + 20 + 12 = 46; the 18-wide icon sits 1 further in than the
        // padding, which centres it in its 20-wide slot.
        const qreal x = kRelleno + kRanura + kEntre;
        p.drawText(QRectF(x, 0, width() - x - kRelleno, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("No sé"));
    }

private:
    bool compacto_;
};

} // namespace

BotonNoSe::BotonNoSe(bool compacto, std::function<void()> accion, QWidget* padre)
    : BotonFila(new EtiquetaNoSe(compacto), false, alto(compacto), EstiloOpcion{alto(compacto)}.radio(), 0, padre)
{
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("No sé (↑)"));
    setAccessibleName(QStringLiteral("No sé"));
    // An empty std::function throws when called, so a missing callback has to be tested for; the
    // press then does nothing.
    connect(this, &BotonBase::pulsado, this, [accion = std::move(accion)] {
        if (accion)
            accion();
    });
}
