/*
 * Draws a button whose face is one centred group: the owner's avatar, the model's display name and
 * a chevron. The base class is given an empty label, so it paints only the button itself, and
 * paintEvent lays the group over it. sizeHint and paintEvent add up the same sides, gaps and font,
 * so a change to one must be made in the other.
 */
#include "training/runs/BotonModelo.h"

#include "design/AvatarTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "training/runs/NombreModelo.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kEspacio = 8;
constexpr qreal kOpacidadChevron = 0.7;
constexpr qreal kOpacidadApagado = 0.6;
const QString kChevron = QStringLiteral("chevron-forward");

BotonTavro::Estilo estiloModelo()
{
    return {BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1.0};
}

} // namespace

BotonModelo::BotonModelo(const QString& nombre, const std::optional<API::Dueno>& dueno, bool compacto,
                         std::function<void()> accion, QWidget* padre)
    : BotonTavro(estiloModelo(), EtiquetaBoton{}, padre)
    , nombre_(nombre)
    , mostrado_(formatearNombreModelo(nombre))
    , dueno_(dueno)
    , compacto_(compacto)
{
    setAccessibleName(mostrado_ + QStringLiteral(": ver todos los entrenamientos"));
    // The action is moved into the connection and checked on each press, because calling an empty
    // std::function throws.
    connect(this, &BotonBase::pulsado, this, [accion = std::move(accion)] {
        if (accion)
            accion();
    });
    repintarConTema(this);
    updateGeometry();
}

std::optional<QString> BotonModelo::avatar() const
{
    return dueno_ ? dueno_->avatar : std::nullopt;
}

qreal BotonModelo::ladoAvatar() const
{
    return compacto_ ? 20 : 22;
}

qreal BotonModelo::ladoChevron() const
{
    return compacto_ ? 11 : 12;
}

QFont BotonModelo::fuenteNombre() const
{
    return lexend(medidas(estilo()).letra, QFont::DemiBold);
}

// With the non-compact sides the group measures 22 + 8 + name + 8 + 12, so the name plus 50; the
// padding and the depth are then added on both sides.
QSize BotonModelo::sizeHint() const
{
    const Medidas m = medidas(estilo());
    const qreal etiqueta = ladoAvatar() + kEspacio + QFontMetricsF(fuenteNombre()).horizontalAdvance(mostrado_) + kEspacio + ladoChevron();
    return QSize(qCeil(etiqueta + 2 * m.relleno + 2 * m.profundidad), qCeil(m.alto));
}

QSize BotonModelo::minimumSizeHint() const
{
    return sizeHint();
}

void BotonModelo::paintEvent(QPaintEvent* e)
{
    BotonTavro::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(kOpacidadApagado);
    const Medidas m = medidas(estilo());
    const QRectF zona = cara().adjusted(m.relleno, 0, -m.relleno, 0);
    const QFont f = fuenteNombre();
    const QFontMetricsF mf(f);
    // What the name may take once the fixed parts are out: a zone 150 wide, not compact, leaves
    // 150 - 22 - 12 - 16 = 100. The floor of 0 keeps a very narrow button from asking for a
    // negative width.
    const qreal textoMax = std::max<qreal>(0, zona.width() - ladoAvatar() - ladoChevron() - 2 * kEspacio);
    const QString texto = mf.elidedText(mostrado_, Qt::ElideRight, textoMax);
    const qreal ancho = ladoAvatar() + kEspacio + mf.horizontalAdvance(texto) + kEspacio + ladoChevron();
    // A group wider than the zone starts at its left edge instead of before it.
    qreal x = zona.left() + std::max<qreal>(0, (zona.width() - ancho) / 2);
    const qreal centro = zona.center().y();

    pintarAvatar(p, avatar(), QRectF(x, centro - ladoAvatar() / 2, ladoAvatar(), ladoAvatar()));
    x += ladoAvatar() + kEspacio;
    const QColor tinta = tintaPrincipal().actual();
    dibujarTexto(p, QPointF(x, centro + (mf.ascent() - mf.descent()) / 2), texto, f, tinta);
    x += mf.horizontalAdvance(texto) + kEspacio;
    pintarIon(p, kChevron, QRectF(x, centro - ladoChevron() / 2, ladoChevron(), ladoChevron()), conOpacidad(tinta, kOpacidadChevron));
}
