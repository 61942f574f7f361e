/*
 * Shows the user's avatar as a round button and opens the account settings in a sheet. Changes in
 * the app environment lead to actualizar, which refreshes the picture, its opacity and the
 * accessible name. A press and a release inside the circle lead to abrir, and hoja_ holds the one
 * open sheet.
 */
#include "app/MenuCuenta.h"

#include "app/EntornoApp.h"
#include "app/FuenteMazo.h"
#include "design/AvatarTavro.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "settings/VistaAjustes.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kOpacidadSinUsuario = 0.5;

} // namespace

MenuCuenta::MenuCuenta(qreal tamano, QWidget* padre) : QWidget(padre), tamano_(tamano)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("Ajustes"));
    avatar_ = new AvatarTavro(std::nullopt, tamano_, this);
    // Clicks must reach this widget, which does the circle test, and not stop at the avatar.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    velo_ = new Velo(avatar_);
    avatar_->setGeometry(0, 0, qCeil(tamano_), qCeil(tamano_));
    repintarConTema(this);
    actualizar();
}

QSize MenuCuenta::sizeHint() const
{
    const int lado = qCeil(tamano_);
    return QSize(lado, lado);
}

void MenuCuenta::ponerEntorno(EntornoApp* entorno)
{
    if (entorno_ == entorno)
        return;
    // The old environment's signals are dropped first, so only the current one refreshes the
    // button.
    if (entorno_)
        entorno_->disconnect(this);
    entorno_ = entorno;
    if (entorno_)
        connect(entorno_, &EntornoApp::cambio, this, &MenuCuenta::actualizar);
    actualizar();
}

void MenuCuenta::actualizar()
{
    const auto u = entorno_ ? entorno_->usuario() : std::nullopt;
    setAccessibleName(u ? QStringLiteral("Ajustes de ") + u->nombre : QStringLiteral("Ajustes"));
    avatar_->setId(u ? u->avatar : std::nullopt);
    velo_->ponerOpacidad(u ? 1.0 : kOpacidadSinUsuario);
    update();
}

// The corners of the square do not count: with a size of 32, a point 17 away from the centre is
// outside.
bool MenuCuenta::enCirculo(const QPointF& p) const
{
    return QLineF(QRectF(rect()).center(), p).length() <= tamano_ / 2;
}

void MenuCuenta::abrir()
{
    if (hoja_)
        return;
    // The sheet belongs to the window and may outlive this button, so its closing callback checks
    // that the button still exists.
    QPointer<MenuCuenta> yo(this);
    // A fresh sheet, with fresh account data and an empty path, at every opening.
    if (!fuente_ && entorno_ && entorno_->mazo)
        fuente_ = new FuenteMazo(entorno_->mazo, this);
    auto* hoja = new VistaAjustes(entorno_ ? entorno_->vigia : nullptr, fuente_, lugares_, [yo] {
        if (yo)
            yo->cerrar();
    }, window());
    // Closing deletes the sheet, which clears the hoja_ pointer and lets abrir work again, however
    // the sheet was closed.
    hoja->setAttribute(Qt::WA_DeleteOnClose);
    hoja_ = hoja;
    hoja->open();
}

void MenuCuenta::cerrar()
{
    if (hoja_)
        hoja_->close();
    hoja_ = nullptr;
}

void MenuCuenta::mousePressEvent(QMouseEvent* e)
{
    apretado_ = e->button() == Qt::LeftButton && enCirculo(e->position());
    update();
}

void MenuCuenta::mouseReleaseEvent(QMouseEvent* e)
{
    // Dragging out of the circle before letting go cancels the click.
    const bool pulsado = apretado_ && enCirculo(e->position());
    apretado_ = false;
    update();
    if (pulsado)
        abrir();
}

void MenuCuenta::paintEvent(QPaintEvent*)
{
    // The avatar draws itself; a press darkens the circle a little.
    if (!apretado_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(veloTinta().actual());
    p.drawEllipse(QRectF((width() - tamano_) / 2, (height() - tamano_) / 2, tamano_, tamano_));
}
