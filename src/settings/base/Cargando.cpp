/*
 * Shows either a turning ring or a failure notice, and aviso_ decides which: while it exists it
 * supplies the size, fills the widget and stops both the painting and the animation. setFalla() is
 * the one place that creates or deletes it, then has the animation, the layout and the painting
 * catch up.
 */
#include "settings/base/Cargando.h"

#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr int kRelleno = 40;
constexpr qreal kLado = 22;
constexpr qreal kGrosor = 2.5;
constexpr qreal kVuelta = 0.9; // seconds per turn
constexpr int kArco = 90; // degrees of the moving arc

} // namespace

Cargando::Cargando(const std::optional<QString>& falla, QWidget* padre) : QWidget(padre)
{
    QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    // giro_ must exist before setFalla() below, which uses it.
    setSizePolicy(politica);
    // The ring stops while the failure's notice covers it.
    giro_ = new EfectoPorCuadro(this, [this] { return quieto() || aviso_ != nullptr; });
    setAccessibleName(QStringLiteral("Cargando"));
    repintarConTema(this);
    setFalla(falla);
}

void Cargando::setFalla(const std::optional<QString>& falla)
{
    if (falla == falla_ && (falla_.has_value() == (aviso_ != nullptr)))
        return;
    falla_ = falla;
    if (falla_) {
        if (!aviso_) {
            aviso_ = new Aviso(*falla_, Aviso::Tipo::aviso, QStringLiteral("alert-circle"), this);
            // A child created after its parent is already on screen stays hidden until shown
            // explicitly.
            aviso_->show();
        }
        aviso_->setTexto(*falla_);
        aviso_->setGeometry(rect());
    } else if (aviso_) {
        delete aviso_;
        aviso_ = nullptr;
    }
    // Comes after aviso_ has settled, because the stop condition given to giro_ reads it.
    giro_->revisar();
    updateGeometry();
    update();
}

QSize Cargando::sizeHint() const
{
    if (aviso_)
        return aviso_->sizeHint();
    return QSize(qCeil(kLado), qCeil(kLado) + 2 * kRelleno);
}

int Cargando::heightForWidth(int ancho) const
{
    if (aviso_)
        return aviso_->heightForWidth(ancho);
    return qCeil(kLado) + 2 * kRelleno;
}

void Cargando::resizeEvent(QResizeEvent*)
{
    if (aviso_)
        aviso_->setGeometry(rect());
}

void Cargando::paintEvent(QPaintEvent*)
{
    if (aviso_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(width() / 2.0 - kLado / 2, height() / 2.0 - kLado / 2, kLado, kLado);
    const qreal inset = kGrosor / 2;
    // The pen is centred on its path, so half its width is taken off each side: a ring 19.5 across
    // keeps the 2.5 stroke inside the 22 square.
    const QRectF aro = circulo.adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(carril().actual(), kGrosor));
    p.drawEllipse(aro);
    // Fraction of the current turn: at 2.25 s, 2.25 mod 0.9 is 0.45, so the phase is 0.5 and the
    // arc starts at -180 degrees. drawArc counts in sixteenths of a degree, counterclockwise when
    // positive, so the minus sign makes it turn clockwise.
    const double fase = giro_->quieto() ? 0 : std::fmod(giro_->tiempo(), kVuelta) / kVuelta;
    QPen pluma(tintaTerciaria().actual(), kGrosor, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pluma);
    p.drawArc(aro, qRound(-fase * 360 * 16), kArco * 16);
}
