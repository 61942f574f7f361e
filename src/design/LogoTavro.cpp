#include "design/LogoTavro.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kEspera = 0.06;
constexpr double kPrimerBarrido = 1.96; // 0.06 + 1.9
constexpr double kCadaBarrido = 7.0;
constexpr double kBarrido = 1.3;
constexpr double kCuadroLento = 1.0 / 30;
const CurvaTiempo kCurvaLetra = CurvaTiempo::bezier(0.2, 1.4, 0.3, 1.0);
const CurvaTiempo kCurvaMarca = CurvaTiempo::bezier(0.2, 1.2, 0.3, 1.0);

// The part of a sweep, in seconds from its start, when the band lies over the letters.
std::pair<double, double> tramoVisible()
{
    static const std::pair<double, double> tramo = [] {
        const auto brillo = [](double k) { return LogoTavro::cuadroEn(kPrimerBarrido + k, false, 1).brillo; };
        // The band moves one way only: where it first shows and where it last shows.
        double entra = kBarrido, sale = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double k = kBarrido * i / 1000;
            if (LogoTavro::brilloVisible(brillo(k))) {
                entra = std::min(entra, k);
                sale = std::max(sale, k);
            }
        }
        // A step either side: the frame where it comes in, and the clean one after it leaves.
        return std::pair(std::max(0.0, entra - kBarrido / 1000), sale + 0.05);
    }();
    return tramo;
}

} // namespace

LogoTavro::LogoTavro(qreal tamano, QWidget* padre)
    : QWidget(padre)
    , tamano_(tamano)
{
    setAccessibleName(QStringLiteral("Tavro"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fuente_ = conTracking(lexendZetta(tamano_, QFont::ExtraBold), -0.08 * tamano_);
    efecto_ = new EfectoPorCuadro(this, [this] { return quietoAlEntrar_; });
    // Between sweeps, and while the band has not reached the letters or has left them, nothing
    // moves: no frames until it is over them again.
    efecto_->setDescanso([this](double ahora) {
        const double t = ahora - aparecio_;
        if (aparecio_ < 0 || t < kPrimerBarrido - 0.5)
            return ahora;
        const auto [entra, sale] = tramoVisible();
        if (t < kPrimerBarrido + entra)
            return aparecio_ + kPrimerBarrido + entra;
        const double vuelta = std::floor((t - kPrimerBarrido) / kCadaBarrido);
        const double k = t - kPrimerBarrido - vuelta * kCadaBarrido;
        const double inicio = aparecio_ + kPrimerBarrido + vuelta * kCadaBarrido;
        if (k < entra)
            return inicio + entra;
        return k < sale ? ahora : inicio + kCadaBarrido + entra;
    });
    // A soft band crossing in about a second: 30 frames a second look the same as 60; the
    // letters' entrance keeps every tick.
    efecto_->setIntervalo([this](double ahora) {
        return aparecio_ >= 0 && ahora - aparecio_ >= kPrimerBarrido ? kCuadroLento : 0.0;
    });
    repintarConTema(this);
}

LogoTavro::Cuadro LogoTavro::cuadroEn(double t, bool quieto, qreal tamano)
{
    Cuadro c{};
    if (quieto) {
        c.escala = 1;
        for (Letra& l : c.letras)
            l = {1, 0, 1};
        c.brillo = -1;
        return c;
    }
    c.escala = t < kEspera ? 0.35 : 0.35 + 0.65 * kCurvaMarca.evaluar((t - kEspera) / 1.4);
    for (int i = 0; i < 5; ++i) {
        const double u = (t - kEspera - (0.25 + 0.09 * i)) / 0.8;
        const double a = u <= 0 ? 0 : kCurvaLetra.evaluar(u);
        c.letras[i] = {std::clamp(a, 0.0, 1.0), (1 - a) * 0.45 * tamano, 0.9 + 0.1 * a};
    }
    c.brillo = -1;
    if (t >= kPrimerBarrido) {
        const double k = std::fmod(t - kPrimerBarrido, kCadaBarrido);
        c.brillo = k < kBarrido ? -0.6 + 1.6 * CurvaTiempo::entradaSalida().evaluar(k / kBarrido) : 1.0;
    }
    return c;
}

QFont LogoTavro::fuente() const
{
    return fuente_;
}

QSize LogoTavro::sizeHint() const
{
    const QFontMetricsF m(fuente());
    return QSizeF(m.horizontalAdvance(letras()) + 1, m.height()).toSize();
}

void LogoTavro::showEvent(QShowEvent*)
{
    aparecio_ = Reloj::compartido().ahora();
    // Checked once as it appears: turning reduce-motion on later does not stop the sweeps.
    quietoAlEntrar_ = quieto();
    efecto_->revisar();
}

void LogoTavro::hideEvent(QHideEvent*)
{
    efecto_->revisar();
}

void LogoTavro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double t = aparecio_ < 0 ? 0 : efecto_->tiempo() - aparecio_;
    const Cuadro c = cuadroEn(t, quietoAlEntrar_ || (quieto() && aparecio_ < 0), tamano_);
    const QFont f = fuente();
    const QFontMetricsF m(f);
    const QString ls = letras();
    const qreal ancho = m.horizontalAdvance(ls);
    const QPointF origen((width() - ancho) / 2, (height() + m.ascent() - m.descent()) / 2);
    const QPointF centro = QRectF(rect()).center();
    p.translate(centro);
    p.scale(c.escala, c.escala);
    p.translate(-centro);
    p.setFont(f);
    const QColor azul = azulMarca().actual();
    for (int i = 0; i < 5; ++i) {
        const qreal x = origen.x() + m.horizontalAdvance(ls.left(i));
        const qreal w = m.horizontalAdvance(ls.mid(i, 1));
        const Letra& l = c.letras[i];
        if (l.opacidad <= 0)
            continue;
        p.save();
        p.setOpacity(l.opacidad);
        const QPointF medio(x + w / 2, origen.y() - m.ascent() / 2 + l.caida);
        p.translate(medio);
        p.scale(l.escala, l.escala);
        p.translate(-medio);
        p.setPen(azul);
        p.drawText(QPointF(x, origen.y() + l.caida), ls.mid(i, 1));
        p.restore();
    }
    // The band of light, seen only inside the letters at rest.
    const qreal w = width();
    const qreal banda = 0.45 * w;
    const qreal x0 = w * c.brillo * 1.5;
    if (!brilloVisible(c.brillo) || x0 + banda <= 0 || x0 >= w)
        return;
    const qreal dpr = devicePixelRatioF();
    QImage capa(QSize(qCeil(width() * dpr), qCeil(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    capa.setDevicePixelRatio(dpr);
    capa.fill(Qt::transparent);
    {
        QPainter q(&capa);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.setFont(f);
        q.setPen(Qt::white);
        q.drawText(origen, ls);
        q.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient g(x0, 0, x0 + banda, 0);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55f));
        g.setColorAt(1, Qt::transparent);
        q.fillRect(QRectF(0, 0, width(), height()), g);
    }
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(QPointF(0, 0), capa);
}
