/*
 * Lays out a one-row bar by hand and points its controls at one tab at a time. mostrar() is the
 * entry: it picks the account or sign-in button from the route, ties their callbacks to the given
 * tab, makes the project selector when first needed and ends in colocar(). Resizing runs only
 * colocar(), so the tab binding lasts until the next mostrar().
 */
#include "app/BarraSuperior.h"

#include "app/EntornoApp.h"
#include "app/LugaresConocidos.h"
#include "app/MenuCuenta.h"
#include "app/Principal.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/LogoTavro.h"
#include "design/Tokens.h"
#include "training/runs/Entreno.h"
#include "training/runs/SelectorProyecto.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kRelleno = 14;
constexpr int kAltoFila = 52;
constexpr int kEspacio = 2;
constexpr int kFranja = 40;
constexpr qreal kMarca = 22;
constexpr qreal kAvatar = 28;

} // namespace

BarraSuperior::BarraSuperior(QWidget* padre) : QWidget(padre)
{
    setAttribute(Qt::WA_TranslucentBackground);
    logo_ = new LogoTavro(kMarca, this);
    cuenta_ = new MenuCuenta(kAvatar, this);
    entrar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                             EtiquetaBoton{QStringLiteral("person"), std::nullopt, 16}, this);
    entrar_->setToolTip(QStringLiteral("Entrar con tu TAVRO ID"));
    entrar_->setAccessibleName(QStringLiteral("Entrar con tu TAVRO ID"));
    repintarConTema(this);
}

// Only the height is fixed: 52 + 2 + 40 = 94. colocar() centres everything in the first 52 and
// leaves the rest empty.
QSize BarraSuperior::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), kAltoFila + kEspacio + kFranja);
}

void BarraSuperior::mostrar(const RutaPestana& ruta, Principal& tab)
{
    cuenta_->setVisible(ruta.dentro);
    entrar_->setVisible(!ruta.dentro);
    // Without this, each call would add one more connection and a click would also reach the tabs
    // shown before.
    entrar_->disconnect(this);
    // The callbacks below can outlive the tab; the pointer turns null when it is deleted and they
    // then do nothing.
    QPointer<Principal> t(&tab);
    connect(entrar_, &BotonBase::pulsado, this, [t] {
        if (t)
            t->ponerEntrando(true);
    });
    QList<MenuCuenta::Lugar> lugares;
    // A place without a known entry still gets a row, with a plain icon and an empty description.
    for (const auto& l : ruta.lugaresCuenta) {
        const auto info = lugaresConocidos(l.id);
        lugares.append({l.id, info ? info->icono : QStringLiteral("ellipse"), l.nombre,
                        info ? info->descripcion : QString(), [t, id = l.id] {
                            if (t)
                                t->irA(id);
                        }});
    }
    cuenta_->ponerLugares(lugares);
    cuenta_->ponerEntorno(tab.entorno());
    Entreno* entreno = tab.entorno() ? tab.entorno()->entreno : nullptr;
    if (entreno && !proyecto_)
        proyecto_ = new SelectorProyecto(entreno, {}, this);
    if (proyecto_)
        proyecto_->setVisible(tab.activa() && QFileInfo(entreno->proyecto().carpeta().toLocalFile()).isDir());
    // Must follow the visibility changes, since a hidden selector is not placed.
    colocar();
}

void BarraSuperior::colocar()
{
    const int cy = kAltoFila / 2;
    // The wordmark stays centred in the window.
    const QSize l = logo_->sizeHint();
    logo_->setGeometry((width() - l.width()) / 2, cy - l.height() / 2, l.width(), l.height());
    const QSize c = cuenta_->sizeHint();
    cuenta_->setGeometry(width() - kRelleno - c.width(), cy - c.height() / 2, c.width(), c.height());
    const QSize e = entrar_->sizeHint();
    entrar_->setGeometry(width() - kRelleno - e.width(), cy - e.height() / 2, e.width(), e.height());
    // A hidden selector is placed when it shows (mostrar() places the bar again).
    if (proyecto_ && !proyecto_->isHidden()) {
        const QSize s = proyecto_->sizeHint();
        // Never over the wordmark.
        const int ancho = std::min(s.width(), std::max(0, logo_->x() - 2 * kRelleno));
        // With the wordmark at x = 400 the width is at most 372, so the selector ends at 386, 14
        // short of it. Below x = 28 the width falls to 0.
        proyecto_->setGeometry(kRelleno, cy - s.height() / 2, ancho, s.height());
    }
}

void BarraSuperior::resizeEvent(QResizeEvent*)
{
    colocar();
}
