/*
 * Paints one line made of the model's icon, a verb and, when asked, the model's answer, whose
 * wording comes from `ListaOpciones::etiqueta` so that it matches the answer buttons. The
 * constructor keeps the card and the verb and derives the accessible text from them. `sizeHint`
 * and `paintEvent` add up the same widths and gaps, so a change to one must be made in the other.
 */
#include "training/cards/EtiquetaTavro.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/MarcaModelo.h"
#include "design/Tokens.h"
#include "training/cards/ListaOpciones.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kIcono = 14;
constexpr qreal kEntre = 6;
constexpr qreal kLetra = 14;
constexpr qreal kEncoge = 0.7;

} // namespace

EtiquetaTavro::EtiquetaTavro(const API::Tarjeta& t, QString verbo, bool respuesta, QWidget* padre)
    : QWidget(padre), t_(t), verbo_(std::move(verbo)), respuesta_(respuesta)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(textoAccesible(t_, verbo_, respuesta_));
    repintarConTema(this);
}

QString EtiquetaTavro::textoAccesible(const API::Tarjeta& t, const QString& verbo, bool respuesta)
{
    // The blank is added even without the answer, so the text then ends in a space.
    return verbo + QLatin1Char(' ') + (respuesta ? ListaOpciones::etiqueta(t.tavro, t.lang) : QString());
}

QSize EtiquetaTavro::sizeHint() const
{
    const QFontMetricsF m(lexend(kLetra, QFont::DemiBold));
    qreal ancho = kIcono + kEntre + m.horizontalAdvance(verbo_);
    if (respuesta_)
        ancho += kEntre + QFontMetricsF(lexend(kLetra, QFont::Bold)).horizontalAdvance(ListaOpciones::etiqueta(t_.tavro, t_.lang));
    return QSize(int(std::ceil(ancho)), int(std::ceil(std::max(m.height(), kIcono))));
}

void EtiquetaTavro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal cy = height() / 2.0;
    pintarIon(p, iconoModelo(), QRectF(0, cy - kIcono / 2, kIcono, kIcono), azulMarca().actual());
    qreal x = kIcono + kEntre;
    const QFont fv = lexend(kLetra, QFont::DemiBold);
    p.setFont(fv);
    p.setPen(tintaTerciaria().actual());
    const qreal av = QFontMetricsF(fv).horizontalAdvance(verbo_);
    p.drawText(QRectF(x, 0, av + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, verbo_);
    if (!respuesta_)
        return;
    x += av + kEntre;
    const QString r = ListaOpciones::etiqueta(t_.tavro, t_.lang);
    // At least 1, so that a widget narrower than the icon and verb still leaves a positive width
    // to measure against.
    const qreal libre = std::max<qreal>(1, width() - x);
    // One line, shrinking to 70 % before it is cut.
    qreal s = kLetra;
    // The floor is ceil(14 × 0.7) = 10, so the sizes tried are 14, 13, 12, 11 and 10. At 10 the
    // loop stops even if the answer is still too wide, and `elidedText` cuts it.
    while (s > std::ceil(kLetra * kEncoge) && QFontMetricsF(lexend(s, QFont::Bold)).horizontalAdvance(r) > libre)
        s -= 1;
    const QFont fr = lexend(s, QFont::Bold);
    p.setFont(fr);
    p.setPen(tintaPrincipal().actual());
    p.drawText(QRectF(x, 0, libre, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(fr).elidedText(r, Qt::ElideRight, libre));
}
