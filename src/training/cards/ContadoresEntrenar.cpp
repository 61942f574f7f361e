/*
 * Draws a row of counters fed by the deck: two pills with a number each and a capsule for the
 * offline state. The deck signals it listens to end in actualizar(), which reads the values again,
 * sets texts and visibility and calls colocar() to place whatever isn't hidden. The streak pill
 * comes and goes on a spring whose callback passes the presence on and hides the pill at the end.
 * Pressing a pill goes through explicar(), which closes the earlier sheet before opening the next.
 */
#include "training/cards/ContadoresEntrenar.h"

#include "design/Aparecer.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/PulsoContador.h"
#include "design/Tokens.h"
#include "platform/Red.h"
#include "training/cards/Mazo.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kAlto = 30;
constexpr qreal kRelleno = 12;
constexpr qreal kEntre = 6;
constexpr qreal kIcono = 15;
constexpr int kEspacioFila = 8;
constexpr qreal kVelo = 0.05;
const QString kClave = QStringLiteral("entrenar");

QFont fuenteNumero()
{
    return lexend(14, QFont::Bold);
}

QFont fuentePalabra()
{
    return lexend(13, QFont::Medium);
}

// "Sin conexión" in a soft capsule; no button. Without the network module it says why instead,
// cut short with an ellipsis where the row has no room for all of it; its tooltip and its
// accessible name hold all of it.
class SinConexion final : public QWidget {
public:
    explicit SinConexion(QWidget* padre) : QWidget(padre)
    {
        ponerTexto(QStringLiteral("Sin conexión"));
        repintarConTema(this);
    }
    const QString& texto() const { return texto_; }
    void ponerTexto(const QString& texto)
    {
        // texto_ starts empty, so the constructor's call gets past this test and sets the
        // accessible name too.
        if (texto == texto_)
            return;
        texto_ = texto;
        setAccessibleName(texto_);
        setToolTip(texto_ == QLatin1String("Sin conexión") ? QString() : texto_);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const qreal w = QFontMetricsF(fuente()).horizontalAdvance(texto_);
        return QSize(int(std::ceil(2 * kRelleno + kIcono + kEntre + w)), int(kAlto));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF r(rect());
        p.fillPath(rectanguloRedondeado(r, r.height() / 2), tintaPrincipal().actual(kVelo));
        const QColor color = tintaTerciaria().actual();
        pintarIon(p, QStringLiteral("cloud-offline"), QRectF(kRelleno, (height() - kIcono) / 2, kIcono, kIcono), color);
        p.setFont(fuente());
        p.setPen(color);
        const QRectF zona = r.adjusted(kRelleno + kIcono + kEntre, 0, -kRelleno, 0);
        // The extra point absorbs rounding in the measured width, so a text that just fits isn't
        // given an ellipsis.
        p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(fuente()).elidedText(texto_, Qt::ElideRight, zona.width() + 1));
    }

private:
    static QFont fuente() { return lexend(13, QFont::DemiBold); }
    QString texto_;
};

} // namespace

Pildora::Pildora(QString icono, ColorDinamico color, QString palabra, QWidget* padre)
    : BotonBase(padre), icono_(std::move(icono)), color_(std::move(color)), palabra_(std::move(palabra)), apretado_(0)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(QStringLiteral("Qué es"));
    apretado_.alCambiar([this] { update(); });
    pulso_ = PulsoContador::aplicar(this, 0, color_);
    repintarConTema(this);
}

QString Pildora::formatear(qint64 numero)
{
    return QLocale::system().toString(numero);
}

// Presence changes only opacity and scale in the painting, not the size hint: a fading pill keeps
// its place in the row until it is hidden.
void Pildora::ponerPresencia(qreal presencia)
{
    if (presencia == presencia_)
        return;
    presencia_ = presencia;
    update();
}

void Pildora::ponerNumero(qint64 numero, const QString& palabra)
{
    if (numero == numero_ && palabra == palabra_)
        return;
    numero_ = numero;
    palabra_ = palabra;
    // The pulse gets the number as an int; the text shown is formatted from the 64-bit numero_.
    pulso_->setValor(int(numero));
    updateGeometry();
    update();
}

QSize Pildora::sizeHint() const
{
    const qreal n = QFontMetricsF(fuenteNumero()).horizontalAdvance(formatear(numero_));
    const qreal w = QFontMetricsF(fuentePalabra()).horizontalAdvance(palabra_);
    return QSize(int(std::ceil(2 * kRelleno + kIcono + kEntre + n + kEntre + w)), int(kAlto));
}

void Pildora::alCambiarEstado()
{
    apretado_.ir(apretado() ? 1 : 0, 0.2, 1.0, !sinMovimientoSistema());
    update();
}

void Pildora::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal a = apretado_.valor();
    const qreal presencia = std::clamp(presencia_, 0.0, 1.0);
    // Press and presence multiply: fully pressed at half presence gives a scale of 0.94 * 0.9 =
    // 0.846 and an opacity of 0.7 * 0.5 = 0.35.
    const qreal escala = (1 - 0.06 * a) * (0.8 + 0.2 * presencia);
    p.setOpacity((1 - 0.3 * a) * presencia);
    const QPointF c = QRectF(rect()).center();
    // Moves the origin to the centre and back around the scaling, so the pill shrinks towards its
    // middle while the drawing below keeps widget coordinates.
    p.translate(c);
    p.scale(escala, escala);
    p.translate(-c);
    const QRectF r(rect());
    p.fillPath(rectanguloRedondeado(r, r.height() / 2), tintaPrincipal().actual(kVelo));
    qreal x = kRelleno;
    pintarIon(p, icono_, QRectF(x, (height() - kIcono) / 2, kIcono, kIcono), color_.actual());
    x += kIcono + kEntre;
    const QString numero = formatear(numero_);
    p.setFont(fuenteNumero());
    p.setPen(tintaPrincipal().actual());
    const qreal an = QFontMetricsF(fuenteNumero()).horizontalAdvance(numero);
    // One point of slack for the number's box; x still advances by the measured width, to match
    // the sum in sizeHint().
    p.drawText(QRectF(x, 0, an + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, numero);
    x += an + kEntre;
    p.setFont(fuentePalabra());
    p.setPen(tintaTerciaria().actual());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, palabra_);
}

ContadoresEntrenar::ContadoresEntrenar(Mazo* mazo, QWidget* padre) : QWidget(padre), mazo_(mazo), presenciaRacha_(0)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hoy_ = new Pildora(QStringLiteral("flash"), azulMarca(), QStringLiteral("hoy"), this);
    racha_ = new Pildora(QStringLiteral("flame"), naranjaAviso(), QStringLiteral("días"), this);
    sinConexion_ = new SinConexion(this);
    Aparecer::aplicar(hoy_, kClave, 0, false);
    Aparecer::aplicar(racha_, kClave, 1, false);
    connect(hoy_, &BotonBase::pulsado, this, [this] { explicar(ExplicacionContador::hoy); });
    connect(racha_, &BotonBase::pulsado, this, [this] { explicar(ExplicacionContador::racha); });
    // conRacha_ tells a fade-out from an entry here, so actualizar() sets it before starting the
    // spring. Hiding the pill calls for colocar() because the badge after it moves left.
    presenciaRacha_.alCambiar([this] {
        racha_->ponerPresencia(presenciaRacha_.valor());
        // Gone once it has faded out.
        if (!conRacha_ && !presenciaRacha_.corriendo() && !racha_->isHidden()) {
            racha_->hide();
            colocar();
        }
    });
    if (mazo_) {
        connect(mazo_, &Mazo::hoyCambiado, this, &ContadoresEntrenar::actualizar);
        connect(mazo_, &Mazo::aportesCambiados, this, &ContadoresEntrenar::actualizar);
        connect(mazo_, &Mazo::estadoCambiado, this, &ContadoresEntrenar::actualizar);
    }
    actualizar();
}

// Without a deck, or once it has been destroyed and the QPointer is null, both counts read 0 and
// the badge stays hidden.
void ContadoresEntrenar::actualizar()
{
    const int hoy = mazo_ ? mazo_->hoy() : 0;
    const qint64 racha = mazo_ ? mazo_->calcularRacha() : 0;
    hoy_->ponerNumero(hoy, QStringLiteral("hoy"));
    hoy_->setAccessibleName(QStringLiteral("%1 respondidas hoy").arg(hoy));
    racha_->ponerNumero(racha, racha == 1 ? QStringLiteral("día") : QStringLiteral("días"));
    racha_->setAccessibleName(QStringLiteral("Racha de %1 días").arg(racha));
    if ((racha >= 1) != conRacha_) {
        conRacha_ = racha >= 1;
        // The first reading sets it at once; later ones come and go with a spring.
        const bool animar = isVisible() && !quieto();
        if (conRacha_)
            racha_->show();
        presenciaRacha_.ir(conRacha_ ? 1 : 0, 0.4, 0.7, animar);
        // Copied by hand so that the pill has its presence at once, without relying on a callback
        // from the spring.
        racha_->ponerPresencia(presenciaRacha_.valor());
        if (!conRacha_ && !animar)
            racha_->hide();
    } else if (!conRacha_ && !presenciaRacha_.corriendo()) {
        // conRacha_ starts false, so a first reading without a streak lands here and hides the
        // pill the constructor made. During a fade-out the pill is left for the callback to hide.
        racha_->hide();
    }
    const bool sinConexion = mazo_ && mazo_->estado() == Mazo::Estado::sinConexion;
    if (sinConexion)
        static_cast<SinConexion*>(sinConexion_)->ponerTexto(Red::sinModulo().value_or(QStringLiteral("Sin conexión")));
    sinConexion_->setVisible(sinConexion);
    colocar();
}

void ContadoresEntrenar::explicar(ExplicacionContador cual)
{
    // The old sheet goes first: its finished signal, if sent while closing, still finds itself in
    // hoja_ and clears explicando_, so the new choice must be stored after this.
    if (hoja_)
        hoja_->close();
    explicando_ = cual;
    hoja_ = new HojaContador(mazo_, cual, this);
    connect(hoja_, &QDialog::finished, this, [this, h = hoja_] {
        // Only the sheet still open clears the choice.
        if (hoja_ == h)
            explicando_.reset();
    });
    hoja_->open();
}

QSize ContadoresEntrenar::sizeHint() const
{
    int w = hoy_->sizeHint().width();
    // isHidden() rather than isVisible(): the latter is also false while the row itself isn't on
    // screen yet, which would leave the pill out of the width.
    if (!racha_->isHidden())
        w += kEspacioFila + racha_->sizeHint().width();
    if (!sinConexion_->isHidden())
        w += kEspacioFila + sinConexion_->sizeHint().width();
    return QSize(w, int(kAlto));
}

void ContadoresEntrenar::resizeEvent(QResizeEvent*)
{
    colocar();
}

void ContadoresEntrenar::colocar()
{
    int x = 0;
    for (QWidget* w : {static_cast<QWidget*>(hoy_), static_cast<QWidget*>(racha_), sinConexion_}) {
        if (w->isHidden())
            continue;
        const QSize s = w->sizeHint();
        // The badge comes last and takes no more than the room left.
        const int ancho = w == sinConexion_ && width() > 0 ? std::min(s.width(), std::max(0, width() - x)) : s.width();
        // Pills of 90 and 100 put the badge at 98 + 108 = 206, so in a 260-wide row it gets 54 at
        // most. If the pills already pass the edge, the room left counts as 0; at width 0 the
        // badge keeps its full width.
        w->setGeometry(x, (height() - s.height()) / 2, ancho, s.height());
        x += s.width() + kEspacioFila;
    }
}
