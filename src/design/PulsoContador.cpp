/*
 * Runs a short pulse over a counter each time its value changes, unless motion is stilled. A
 * change records the start time and starts a timer value; that value's ticks switch the veil on or
 * off and refresh it, and the veil calls back to draw the counter's snapshot scaled over a blurred
 * halo. A rise of exactly one also launches a separate floating mark that removes itself.
 */
#include "design/PulsoContador.h"

#include "design/Desenfoque.h"
#include "design/Fuentes.h"
#include "design/Velo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

constexpr double kSubida = 0.16;
constexpr double kBajada = 0.5;
constexpr qreal kCrecer = 0.14;
constexpr qreal kHalo = 14;

// The floating "+1": rises 24 points, grows, blurs and fades out over 0.9 s.
class MasUno : public QWidget {
public:
    MasUno(QWidget* padre, const ColorDinamico& color)
        : QWidget(padre)
        , color_(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        arriba_.alCambiar([this] { update(); });
        arriba_.ir(1, 0.9, CurvaTiempo::salida());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double a = arriba_.valor();
        const QFont f = lexend(13, QFont::Bold);
        const QFontMetricsF m(f);
        const QString t = QStringLiteral("+1");
        const qreal s = 0.8 + (1.15 - 0.8) * a;
        // The centre starts near the bottom of the widget and climbs 24 as the progress goes from
        // 0 to 1.
        const QPointF centro(width() / 2.0, height() - m.height() / 2 - 4 - 24 * a);
        p.setOpacity(1 - a);
        p.translate(centro);
        p.scale(s, s);
        p.setFont(f);
        p.setPen(color_.actual());
        // The painter's origin is now the mark's centre, so the text is offset by half its size to
        // grow evenly around it.
        p.drawText(QPointF(-m.horizontalAdvance(t) / 2, (m.ascent() - m.descent()) / 2), t);
    }

private:
    ColorDinamico color_;
    ValorSuave arriba_;
};

} // namespace

PulsoContador* PulsoContador::aplicar(QWidget* contador, int valor, const ColorDinamico& color)
{
    return new PulsoContador(contador, valor, color);
}

PulsoContador::PulsoContador(QWidget* contador, int valor, const ColorDinamico& color)
    : QObject(contador)
    , contador_(contador)
    , valor_(valor)
    , color_(color)
    , velo_(new Velo(contador, 2 * kHalo))
{
    velo_->ponerPintor([this](QPainter& p, const QPixmap& foto, const QRectF& donde) { dibujar(p, foto, donde); });
    reloj_.alCambiar([this] {
        // The veil is on only while a pulse runs.
        velo_->activar(reloj_.corriendo());
        velo_->actualizar();
    });
}

// Rises for 0.16 s, then falls for 0.5 s. The fall starts from the height the rise actually
// reached, not from 1, so there is no jump between the two. From 0.66 s on it is 0.
double PulsoContador::intensidad(double t)
{
    if (t <= 0 || t >= kSubida + kBajada)
        return 0;
    if (t <= kSubida)
        return avanceResorte(t, 0.5, 1.0);
    const double cima = avanceResorte(kSubida, 0.5, 1.0);
    return cima * (1 - avanceResorte(t - kSubida, 0.5, 0.7));
}

void PulsoContador::setValor(int valor)
{
    if (valor == valor_)
        return;
    const int antes = valor_;
    valor_ = valor;
    // The value is stored even when motion is off; only the pulse and the mark are skipped.
    if (quieto())
        return;
    // The strength is computed from this start time; `reloj_` only keeps the repaints coming and
    // tells when the pulse has ended. A change during a pulse restarts it.
    inicio_ = Reloj::compartido().ahora();
    reloj_.fijar(0);
    reloj_.ir(1, kSubida + kBajada, CurvaTiempo::lineal());
    // 4 to 5 throws a mark; 4 to 7 or 5 to 4 only pulses.
    if (valor == antes + 1)
        lanzarMasUno();
}

void PulsoContador::lanzarMasUno()
{
    if (!contador_ || !contador_->parentWidget())
        return;
    QWidget* padre = contador_->parentWidget();
    const QRect c = contador_->geometry();
    // Created in the counter's parent, because a child of the counter would be clipped to its
    // rectangle.
    auto* marca = new MasUno(padre, color_);
    marca->setGeometry(c.center().x() - 30, c.top() - 36, 60, 40);
    marca->show();
    marca->raise();
    ++marcas_;
    // The counter may be gone when the timer fires, so the count is touched only through this
    // guarded pointer. The timer's 1000 ms outlast the 0.9 s animation, and it is cancelled if the
    // mark is destroyed first.
    QPointer<PulsoContador> yo(this);
    QTimer::singleShot(1000, marca, [marca, yo] {
        if (yo)
            --yo->marcas_;
        marca->deleteLater();
    });
}

void PulsoContador::dibujar(QPainter& p, const QPixmap& foto, const QRectF& donde)
{
    const double v = intensidad(Reloj::compartido().ahora() - inicio_);
    if (v > 0.001) {
        const QColor c = color_.actual();
        // The halo is rebuilt only when the snapshot changes, which spares a blur on every frame.
        if (foto.cacheKey() != claveHalo_) {
            // The glow needs room around the counter to spread into.
            const qreal dpr = foto.devicePixelRatio();
            // A 40 x 20 snapshot at ratio 2 is 80 x 40 pixels; a border of 56 on each side makes
            // the halo 192 x 152.
            const int borde = static_cast<int>(std::ceil(2 * kHalo * dpr));
            halo_ = QImage(foto.size() + QSize(2 * borde, 2 * borde), QImage::Format_ARGB32_Premultiplied);
            halo_.setDevicePixelRatio(dpr);
            halo_.fill(Qt::transparent);
            {
                QPainter q(&halo_);
                q.drawPixmap(QPointF(2 * kHalo, 2 * kHalo), foto);
                // SourceIn keeps the snapshot's alpha and replaces its colours, leaving a
                // silhouette in the pulse's colour.
                q.setCompositionMode(QPainter::CompositionMode_SourceIn);
                q.fillRect(QRectF(QPointF(), halo_.deviceIndependentSize()), c);
            }
            desenfocar(halo_, kHalo * dpr);
            claveHalo_ = foto.cacheKey();
        }
        const qreal opacidad = p.opacity();
        const qreal s = 1 + kCrecer * v;
        p.translate(donde.center());
        p.scale(s, s);
        p.translate(-donde.center());
        p.setOpacity(opacidad * 0.55 * v);
        p.drawImage(donde.adjusted(-2 * kHalo, -2 * kHalo, 2 * kHalo, 2 * kHalo), halo_);
        p.setOpacity(opacidad);
    }
    // Drawn over the halo and still under the pulse's scale; with no pulse it is the plain
    // snapshot.
    p.drawPixmap(donde.topLeft(), foto);
}
