/*
 * Plays a timeline counted from the first show: letters spring in, a light crosses them, then the
 * opacity swings for as long as motion is allowed. The constructor splits and measures the text
 * once, and EfectoPorCuadro asks for frames that paintEvent draws purely from the elapsed time.
 * `asentado_` marks the moment when only the opacity still moves; from there frames come slower
 * and those that would look the same are skipped. The check relies on paintEvent recording in
 * `nivelPintado_` the step it really drew.
 */
#include "design/TextoMagico.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr double kRespuesta = 0.9;
constexpr double kAmortiguacion = 0.85;
constexpr double kRetrasoLetra = 0.25;
constexpr double kPasoLetra = 0.035;
constexpr double kFundidoQuieto = 0.6;
constexpr double kRetrasoBrillo = 1.3;
constexpr double kDuracionBrillo = 1.6;
constexpr double kRetrasoRespiro = 3.0;
constexpr double kDuracionRespiro = 2.8;
constexpr double kCuadroRespiro = 1.0 / 20;
// A letter's spring is within a five-hundredth of its end this long after it starts.
constexpr double kAsientoLetra = 1.2;

// Splits by grapheme, so an accent made of several code points or a joined emoji moves as one
// letter. An empty text gives an empty list.
QStringList letras(const QString& texto)
{
    QStringList r;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    qsizetype a = 0;
    for (qsizetype b = f.toNextBoundary(); b != -1; b = f.toNextBoundary()) {
        r << texto.mid(a, b - a);
        a = b;
    }
    return r;
}

} // namespace

TextoMagico::TextoMagico(const QString& texto, qreal letra, QWidget* padre)
    : QWidget(padre)
    , texto_(texto)
    , letra_(letra)
{
    setAccessibleName(texto);
    asentado_ = asentado();
    letras_ = letras(texto_);
    const QFontMetricsF m(lexend(letra_, QFont::Medium));
    QString hecho;
    for (const QString& l : std::as_const(letras_)) {
        // Each letter starts at the width of all the text before it, not at a sum of single
        // widths, so kerning is kept and the letters match the whole text drawn by the sweep.
        posiciones_.append(m.horizontalAdvance(hecho));
        hecho += l;
    }
    ancho_ = m.horizontalAdvance(texto_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Frames run while something still moves: the breathing never ends unless motion is reduced.
    efecto_ = new EfectoPorCuadro(this, [this] {
        return sinMovimientoSistema() && aparecio_ >= 0 && Reloj::compartido().ahora() - aparecio_ > kFundidoQuieto;
    });
    // Settled, it only breathes over 2.8 s: 20 frames a second look the same as 60.
    efecto_->setIntervalo([this](double ahora) {
        return aparecio_ >= 0 && ahora - aparecio_ >= asentado_ ? kCuadroRespiro : 0.0;
    });
    // Only the letters change: the room beside them is not drawn again. Once they have settled
    // only the breathing moves, and a frame whose opacity the painter would round to the one
    // already shown changes no pixel, so it is not drawn.
    efecto_->alCambiar([this] {
        // Before settling the level is -1, so those frames are always drawn.
        const int nivel = nivelRespiro();
        if (nivel >= 0 && nivel == nivelPintado_)
            return;
        update(QRectF((width() - ancho_) / 2 - 2, 0, ancho_ + 4, height()).toAlignedRect());
    });
    repintarConTema(this);
}

void TextoMagico::showEvent(QShowEvent*)
{
    // Only the first show starts the clock; hiding and showing again does not replay the entrance.
    if (aparecio_ < 0)
        aparecio_ = Reloj::compartido().ahora();
    efecto_->revisar();
}

double TextoMagico::asentado() const
{
    // Splits the text itself because the constructor calls this before filling `letras_`. Ten
    // letters settle at 0.25 + 0.315 + 1.2 = 1.765 s, so the 3 s before breathing decides; from 46
    // letters on (3.025 s) the last letter does.
    const double ultimaLetra = kRetrasoLetra + kPasoLetra * std::max<qsizetype>(0, letras(texto_).size() - 1);
    return std::max({kRetrasoRespiro, kRetrasoBrillo + kDuracionBrillo, ultimaLetra + kAsientoLetra});
}

int TextoMagico::nivelRespiro() const
{
    if (aparecio_ < 0)
        return -1;
    const double t = efecto_->tiempo() - aparecio_;
    if (t < asentado_)
        return -1;
    // The raster painter keeps opacity in 256 steps.
    return qRound(opacidadRespiro(t, sinMovimientoSistema()) * 256);
}

qreal TextoMagico::opacidadRespiro(double t, bool quieto)
{
    if (quieto || t <= kRetrasoRespiro)
        return 0.9;
    const double ida = idaYVuelta(t - kRetrasoRespiro, kDuracionRespiro);
    // Goes from 0.9 at an eased value of 0 to 0.55 at 1; halfway, 0.5 gives 0.725.
    return 0.9 + (0.55 - 0.9) * CurvaTiempo::entradaSalida().evaluar(ida);
}

QSize TextoMagico::sizeHint() const
{
    const QFontMetricsF m(lexend(letra_, QFont::Medium));
    return QSizeF(m.horizontalAdvance(texto_) + 2, m.height()).toSize();
}

void TextoMagico::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool quieto = sinMovimientoSistema();
    const double t = aparecio_ < 0 ? 0 : efecto_->tiempo() - aparecio_;
    // Recorded on every paint, also those the window system asks for, so the frame callback
    // compares with what is on screen.
    nivelPintado_ = nivelRespiro();
    const bool enReposo = nivelPintado_ >= 0;
    const QFont f = lexend(letra_, QFont::Medium);
    const QFontMetricsF m(f);
    const qreal x0 = (width() - ancho_) / 2;
    const qreal base = (height() + m.ascent() - m.descent()) / 2;
    // At rest it uses the rounded step itself, so equal levels really mean equal pixels.
    p.setOpacity(enReposo ? nivelPintado_ / 256.0 : opacidadRespiro(t, quieto));
    p.setFont(f);
    const QStringList& ls = letras_;
    for (int i = 0; i < ls.size(); ++i) {
        // Each letter waits 0.035 s more than the one before: the fourth starts at 0.25 + 0.105 =
        // 0.355 s. With reduced motion all fade together.
        const double a = enReposo ? 1.0
                         : quieto ? CurvaTiempo::salida().evaluar(t / kFundidoQuieto)
                                  : avanceResorte(t - (kRetrasoLetra + kPasoLetra * i), kRespuesta, kAmortiguacion);
        // A letter starts 7 points low and is 3.5 low at half its way.
        const qreal dy = quieto ? 0 : (1 - a) * 7;
        // The clamp keeps the alpha valid if the spring passes its end; the offset is left free to
        // follow it.
        p.setPen(tintaSecundaria().actual(std::clamp(a, 0.0, 1.0)));
        p.drawText(QPointF(x0 + posiciones_.at(i), base + dy), ls.at(i));
    }
    // One sweep of light, seen only inside the glyphs.
    if (!quieto && t > kRetrasoBrillo && t < kRetrasoBrillo + kDuracionBrillo && width() > 0 && height() > 0) {
        const double avance = CurvaTiempo::entradaSalida().evaluar((t - kRetrasoBrillo) / kDuracionBrillo);
        const qreal banda = letra_ * 60 / 14;
        const qreal viaje = letra_ * 170 / 14;
        // The band's centre travels from `viaje` left of the middle to `viaje` right of it. With
        // letters of 14 in a width of 200 it goes from -70 to 270.
        const qreal cx = width() / 2.0 - viaje + 2 * viaje * avance;
        const qreal dpr = devicePixelRatioF();
        // Sized in device pixels so the light is as sharp as the text: 200 by 20 at a ratio of 1.5
        // needs 300 by 30.
        QImage capa(QSize(qCeil(width() * dpr), qCeil(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        capa.setDevicePixelRatio(dpr);
        capa.fill(Qt::transparent);
        QPainter q(&capa);
        q.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient g(cx - banda / 2, 0, cx + banda / 2, 0);
        const QColor blanco = QColor::fromRgbF(1, 1, 1, Apariencia::actual().oscuro() ? 0.7f : 0.95f);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.5, blanco);
        g.setColorAt(1, Qt::transparent);
        q.setFont(f);
        q.setPen(Qt::white);
        q.drawText(QPointF(x0, base), texto_);
        // Keeps the gradient only where the glyphs have already been drawn, so the text must come
        // before the fill.
        q.setCompositionMode(QPainter::CompositionMode_SourceIn);
        q.fillRect(QRectF(0, 0, width(), height()), g);
        q.end();
        // Adds the light to the letters below instead of covering them.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(QPointF(0, 0), capa);
    }
}
