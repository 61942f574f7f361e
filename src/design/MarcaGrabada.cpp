#include "design/MarcaGrabada.h"

#include "design/Desenfoque.h"
#include "design/Dibujo.h"
#include "design/Tokens.h"
#include "design/TextoMagico.h"
#include "platform/Apariencia.h"

#include <QHash>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr double kRetraso = 4.0;
constexpr double kBarrido = 2.4;
constexpr qreal kBanda = 70;
constexpr qreal kViaje = 140;
constexpr double kCuadroLento = 1.0 / 30;

// The symbol's square, in the middle of the space.
QRectF cuadroSimbolo(QSize espacio, qreal tamano)
{
    return QRectF(espacio.width() / 2.0 - tamano / 2, espacio.height() / 2.0 - tamano / 2, tamano, tamano);
}

// The symbol in white, fitted and centred in a square of `px` device pixels.
QImage dibujarSimbolo(int px)
{
    static QSvgRenderer lector(QStringLiteral(":/datos/TavroS.svg"));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF s = lector.viewBoxF().size();
    s.scale(px, px, Qt::KeepAspectRatio);
    lector.render(&p, QRectF((px - s.width()) / 2, (px - s.height()) / 2, s.width(), s.height()));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), Qt::white);
    return img;
}

// The same, drawn once a size: the band of light needs it on every frame of its sweep.
QImage simbolo(int px)
{
    static QHash<int, QImage> hechos;
    auto it = hechos.constFind(px);
    if (it == hechos.constEnd())
        it = hechos.insert(px, dibujarSimbolo(px));
    return *it;
}

QImage tenida(const QImage& mascara, const QColor& c)
{
    QImage r = mascara;
    QPainter p(&r);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(r.rect(), c);
    return r;
}

} // namespace

MarcaGrabada::MarcaGrabada(std::optional<QString> texto, qreal tamano, qreal letra, QWidget* padre)
    : QWidget(padre)
    , texto_(std::move(texto))
    , tamano_(tamano)
    , letra_(letra)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Tavro. ") + texto_.value_or(QString()));
    if (texto_)
        leyenda_ = new TextoMagico(*texto_, letra_, this);
    efecto_ = new EfectoPorCuadro(this, [] { return sinMovimientoSistema(); });
    // The band rests for 4 s before each sweep: no frames then.
    efecto_->setDescanso([this](double ahora) {
        if (aparecio_ < 0)
            return ahora;
        const double t = ahora - aparecio_;
        const double vuelta = std::floor(t / (kRetraso + kBarrido));
        const double c = t - vuelta * (kRetraso + kBarrido);
        return c < kRetraso ? aparecio_ + vuelta * (kRetraso + kBarrido) + kRetraso : ahora;
    });
    // A soft band crossing in 2.4 s: 30 frames a second look the same as 60.
    efecto_->setIntervalo(kCuadroLento);
    // The band only crosses the symbol: the rest of the space (and the caption) is not drawn again.
    efecto_->alCambiar([this] { update(cuadroSimbolo(size(), tamano_).toAlignedRect()); });
    repintarConTema(this);
}

qreal MarcaGrabada::posicionBrillo(double t)
{
    // A 4 s pause, then one sweep from left to right; over and over.
    const double ciclo = std::fmod(std::max(0.0, t), kRetraso + kBarrido);
    if (ciclo < kRetraso)
        return -kViaje;
    return -kViaje + 2 * kViaje * CurvaTiempo::entradaSalida().evaluar((ciclo - kRetraso) / kBarrido);
}

void MarcaGrabada::showEvent(QShowEvent*)
{
    if (aparecio_ < 0)
        aparecio_ = Reloj::compartido().ahora();
    efecto_->revisar();
}

void MarcaGrabada::resizeEvent(QResizeEvent*)
{
    if (leyenda_) {
        const int alto = leyenda_->sizeHint().height();
        const int abajo = qRound(letra_ * 44 / 14);
        leyenda_->setGeometry(0, height() - abajo - alto, width(), alto);
    }
}

QImage MarcaGrabada::grabado(qreal dpr, bool oscuro)
{
    const int px = qMax(1, qRound(tamano_ * dpr));
    const QColor primario = tintaPrincipal().actual();
    const QString clave = QStringLiteral("%1:%2:%3").arg(px).arg(oscuro).arg(primario.rgba());
    if (clave == claveCache_)
        return cache_;
    const int borde = qCeil(4 * dpr);
    const QImage m = simbolo(px);
    // The engraving: a faint fill with a shadow cast inwards from the top edge.
    QImage capa(px, px, QImage::Format_ARGB32_Premultiplied);
    capa.fill(Qt::transparent);
    {
        QPainter p(&capa);
        p.drawImage(0, 0, tenida(m, conOpacidad(primario, oscuro ? 0.09 : 0.08)));
        QImage fuera(px + 2 * borde, px + 2 * borde, QImage::Format_ARGB32_Premultiplied);
        fuera.fill(Qt::black);
        {
            QPainter q(&fuera);
            q.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            q.drawImage(QPointF(borde, borde + 1.4 * dpr), m);
        }
        desenfocar(fuera, 1.6 * dpr);
        QImage sombra(px, px, QImage::Format_ARGB32_Premultiplied);
        sombra.fill(Qt::transparent);
        {
            QPainter q(&sombra);
            q.setOpacity(oscuro ? 0.55 : 0.22);
            q.drawImage(-borde, -borde, fuera);
            q.setOpacity(1);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(0, 0, m);
        }
        p.drawImage(0, 0, sombra);
    }
    // A one-point highlight under the engraved edges.
    QImage r(px, px + qCeil(dpr), QImage::Format_ARGB32_Premultiplied);
    r.fill(Qt::transparent);
    {
        QPainter p(&r);
        p.setOpacity(oscuro ? 0.07 : 0.6);
        p.drawImage(QPointF(0, dpr), tenida(capa, Qt::white));
        p.setOpacity(1);
        p.drawImage(0, 0, capa);
    }
    r.setDevicePixelRatio(dpr);
    cache_ = r;
    claveCache_ = clave;
    return cache_;
}

void MarcaGrabada::paintEvent(QPaintEvent* e)
{
    const QRectF cuadro = cuadroSimbolo(size(), tamano_);
    // The caption's own frames repaint only what lies under it.
    if (!e->rect().intersects(cuadro.adjusted(0, 0, 0, 2).toAlignedRect())) // the highlight sits a point lower
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool oscuro = Apariencia::actual().oscuro();
    const qreal dpr = devicePixelRatioF();
    const QImage g = grabado(dpr, oscuro);
    p.drawImage(cuadro.topLeft(), g);
    if (sinMovimientoSistema() || aparecio_ < 0)
        return;
    const qreal x = posicionBrillo(efecto_->tiempo() - aparecio_);
    if (std::abs(x) >= kViaje - 1e-6)
        return;
    // The band of light, only where it crosses the symbol.
    const int px = qMax(1, qRound(tamano_ * dpr));
    QImage brillo(px, px, QImage::Format_ARGB32_Premultiplied);
    brillo.fill(Qt::transparent);
    {
        QPainter q(&brillo);
        const qreal cx = (tamano_ / 2 + x) * dpr;
        QLinearGradient gr(cx - kBanda / 2 * dpr, 0, cx + kBanda / 2 * dpr, 0);
        const QColor blanco = QColor::fromRgbF(1, 1, 1, oscuro ? 0.1f : 0.35f);
        gr.setColorAt(0, Qt::transparent);
        gr.setColorAt(0.5, blanco);
        gr.setColorAt(1, Qt::transparent);
        q.fillRect(brillo.rect(), gr);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(0, 0, simbolo(px));
    }
    brillo.setDevicePixelRatio(dpr);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(cuadro.topLeft(), brillo);
}
