#include "design/Animacion.h"

#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSegundos1970a2001 = 978307200.0;
constexpr double kPasoResorte = 1.0 / 240.0;
// The clock's tick when something moves at full pace.
constexpr double kCuadro = 0.016;

QElapsedTimer& cronometro()
{
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

// Watches the window that holds an effect's widget: minimising it, or a modal sheet hiding the
// widget, stops the frames; the window brought back, the sheet closed, or the sheet or the window
// moved or resized looks again.
class VigiaVentana final : public QObject {
public:
    explicit VigiaVentana(EfectoPorCuadro* efecto) : QObject(efecto), efecto_(efecto) {}

    static VigiaVentana* de(const EfectoPorCuadro* efecto)
    {
        for (QObject* hijo : efecto->children())
            if (auto* v = dynamic_cast<VigiaVentana*>(hijo))
                return v;
        return nullptr;
    }

    // Whether the widget can be seen; the sheets are looked for only when `mirarHojas` (one came
    // or went, or moved), not on every frame.
    bool seVe(QWidget* dueno, bool mirarHojas)
    {
        if (!dueno || !dueno->isVisible())
            return false;
        QWidget* ventana = dueno->window();
        if (ventana != ventana_) {
            if (ventana_)
                ventana_->removeEventFilter(this);
            ventana_ = ventana;
            ventana_->installEventFilter(this);
        }
        if (ventana->isMinimized())
            return false;
        if (mirarHojas)
            tapado_ = tapadoPorHoja(dueno);
        return !tapado_;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const auto tipo = e->type();
        // A move or a resize matters only while a sheet of its window shows: without one it
        // covers nothing, and an effect at rest is not drawn again for each step of a drag.
        const bool movida = (tipo == QEvent::Move || tipo == QEvent::Resize) && !hojas_.isEmpty();
        const bool deVentana = o == ventana_
                               && (tipo == QEvent::WindowBlocked || tipo == QEvent::WindowUnblocked
                                   || tipo == QEvent::WindowStateChange || movida);
        const bool deHoja = o != ventana_ && movida;
        if ((deVentana || deHoja) && !pendiente_) {
            // Once for a run of them (a window dragged sends many).
            pendiente_ = true;
            QTimer::singleShot(0, this, [this] {
                pendiente_ = false;
                efecto_->revisar();
            });
        }
        return false;
    }

private:
    // A modal sheet of the widget's window (or of the whole application) over every pixel of it.
    // The sheets are watched while they show: one moved or resized may cover it or show it.
    bool tapadoPorHoja(const QWidget* dueno)
    {
        const QWidget* ventana = dueno->window();
        const QRect propio(dueno->mapToGlobal(QPoint(0, 0)), dueno->size());
        const QList<QWidget*> ventanas = QApplication::topLevelWidgets();
        QList<QPointer<QWidget>> hojas;
        bool tapado = false;
        for (QWidget* hoja : ventanas) {
            if (hoja == ventana || !hoja->isVisible() || hoja->isMinimized() || !hoja->isModal())
                continue;
            const bool deEsta = hoja->windowModality() == Qt::ApplicationModal
                                || (hoja->parentWidget() && hoja->parentWidget()->window() == ventana);
            if (!deEsta)
                continue;
            hojas.append(hoja);
            tapado = tapado || hoja->frameGeometry().contains(propio);
        }
        for (const QPointer<QWidget>& h : std::as_const(hojas_))
            if (h && !hojas.contains(h))
                h->removeEventFilter(this);
        for (const QPointer<QWidget>& h : std::as_const(hojas))
            if (!hojas_.contains(h))
                h->installEventFilter(this);
        hojas_ = hojas;
        return tapado;
    }

    EfectoPorCuadro* efecto_;
    QPointer<QWidget> ventana_;
    QList<QPointer<QWidget>> hojas_;
    bool tapado_ = false;
    bool pendiente_ = false;
};

} // namespace


double CurvaTiempo::evaluar(double t) const
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    auto bx = [&](double s) { return 3 * x1 * s * (1 - s) * (1 - s) + 3 * x2 * s * s * (1 - s) + s * s * s; };
    auto by = [&](double s) { return 3 * y1 * s * (1 - s) * (1 - s) + 3 * y2 * s * s * (1 - s) + s * s * s; };
    auto dx = [&](double s) {
        return 3 * x1 * (1 - s) * (1 - s) + 6 * (x2 - x1) * s * (1 - s) + 3 * (1 - x2) * s * s;
    };
    // Newton first, bisection when the slope is too flat.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double e = bx(s) - t;
        if (std::abs(e) < 1e-7)
            return by(s);
        const double d = dx(s);
        if (std::abs(d) < 1e-6)
            break;
        s -= e / d;
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bx(s);
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return by(s);
}

Reloj& Reloj::compartido()
{
    static auto* unico = new Reloj();
    return *unico;
}

Reloj::Reloj()
{
    cronometro();
    base_ = QDateTime::currentMSecsSinceEpoch() / 1000.0 - kSegundos1970a2001;
    timer_.setInterval(int(kCuadro * 1000));
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Reloj::latir);
}

double Reloj::ahora() const
{
    if (fuente_)
        return fuente_();
    return base_ + cronometro().nsecsElapsed() / 1e9;
}

void Reloj::fijarFuente(std::function<double()> fuente)
{
    fuente_ = std::move(fuente);
}

void Reloj::latir()
{
    const double t = ahora();
    const QList<Animacion*> lista = activas_.values();
    for (Animacion* a : lista) {
        if (!activas_.contains(a))
            continue; // stopped by an earlier one this frame
        // A slower one skips the ticks before its next frame (a quarter of its pace early is on
        // time: the timer's jitter costs no frame), a second tick at its last frame's time included;
        // time gone backwards starts it again.
        const double intervalo = std::max(0.0, a->intervalo(t));
        if (intervalo > 0 && t < a->siguiente_ - intervalo / 4 && t >= a->ultimo_)
            continue;
        a->cadencia_ = intervalo;
        a->ultimo_ = t;
        // Its frames stay on their own beat: on ticks of another pace a late frame makes the next
        // one sooner, so the pace holds on average. Far behind (or back in time), the beat starts again.
        const bool aTiempo = a->siguiente_ > 0 && t >= a->siguiente_ - intervalo / 4 && t < a->siguiente_ + intervalo;
        a->siguiente_ = aTiempo ? a->siguiente_ + intervalo : t + intervalo;
        const bool sigue = a->paso(t);
        if (!sigue)
            a->parar();
        a->avisar();
    }
    ajustarPaso();
}

// The timer ticks at the pace of the fastest running animation, and not at all without one.
void Reloj::ajustarPaso()
{
    if (activas_.isEmpty()) {
        timer_.stop();
        return;
    }
    double menor = 1e9;
    for (const Animacion* a : std::as_const(activas_))
        menor = std::min(menor, a->cadencia_ > 0 ? a->cadencia_ : kCuadro);
    const int ms = std::max(int(kCuadro * 1000), int(std::floor(menor * 1000)));
    if (timer_.interval() != ms)
        timer_.setInterval(ms);
    if (!timer_.isActive())
        timer_.start();
}

void Reloj::suscribir(Animacion* a)
{
    activas_.insert(a);
    // Its pace is known after its first frame: until then, every tick.
    a->siguiente_ = 0;
    a->ultimo_ = 0;
    a->cadencia_ = 0;
    ajustarPaso();
}

void Reloj::desuscribir(Animacion* a)
{
    activas_.remove(a);
}

Animacion::~Animacion()
{
    parar();
}

void Animacion::arrancar()
{
    if (corriendo_)
        return;
    corriendo_ = true;
    Reloj::compartido().suscribir(this);
}

void Animacion::parar()
{
    if (!corriendo_)
        return;
    corriendo_ = false;
    Reloj::compartido().desuscribir(this);
}

void ValorSuave::ir(double destino, double duracion, CurvaTiempo curva, bool animar, double retraso)
{
    if (!animar || duracion <= 0) {
        fijar(destino);
        return;
    }
    if (destino == hasta_ && (corriendo() || valor() == destino))
        return;
    const double ahora = Reloj::compartido().ahora();
    desde_ = valor();
    hasta_ = destino;
    inicio_ = ahora + std::max(0.0, retraso);
    duracion_ = duracion;
    curva_ = curva;
    arrancar();
    avisar();
}

void ValorSuave::fijar(double v)
{
    const bool cambia = v != valor();
    parar();
    desde_ = hasta_ = v;
    if (cambia)
        avisar();
}

double ValorSuave::valor() const
{
    if (!corriendo())
        return hasta_;
    const double t = (Reloj::compartido().ahora() - inicio_) / duracion_;
    if (t <= 0)
        return desde_;
    if (t >= 1)
        return hasta_;
    return desde_ + (hasta_ - desde_) * curva_.evaluar(t);
}

bool ValorSuave::paso(double ahora)
{
    return ahora < inicio_ + duracion_;
}

void Resorte::ir(double destino, double respuesta, double amortiguacion, bool animar, double retraso)
{
    if (!animar || respuesta <= 0) {
        fijar(destino);
        return;
    }
    const double ahora = Reloj::compartido().ahora();
    if (corriendo())
        avanzar(ahora);
    else
        t_ = ahora;
    if (destino == destino_ && corriendo())
        return;
    if (destino == x_ && v_ == 0 && !corriendo()) {
        destino_ = destino;
        return;
    }
    const double w = 2 * M_PI / respuesta;
    rigidez_ = w * w;
    friccion_ = 2 * std::max(0.0, amortiguacion) * w;
    umbral_ = std::max(1e-5, std::abs(destino - x_) * 0.0005);
    previo_ = corriendo() ? destino_ : x_;
    destino_ = destino;
    inicio_ = ahora + std::max(0.0, retraso);
    arrancar();
    avisar();
}

void Resorte::fijar(double v)
{
    const bool cambia = v != x_;
    parar();
    x_ = destino_ = previo_ = v;
    v_ = 0;
    if (cambia)
        avisar();
}

double Resorte::valor() const
{
    if (corriendo())
        avanzar(Reloj::compartido().ahora());
    return x_;
}

void Resorte::avanzar(double hasta) const
{
    if (hasta - t_ > 30) { // a long jump in time (a test, a sleeping laptop): settle at once
        x_ = destino_;
        v_ = 0;
        t_ = hasta;
        return;
    }
    while (t_ < hasta) {
        const double dt = std::min(kPasoResorte, hasta - t_);
        const double objetivo = t_ >= inicio_ ? destino_ : previo_;
        const double a = -rigidez_ * (x_ - objetivo) - friccion_ * v_;
        v_ += a * dt;
        x_ += v_ * dt;
        t_ += dt;
    }
}

bool Resorte::paso(double ahora)
{
    avanzar(ahora);
    if (ahora >= inicio_ && std::abs(x_ - destino_) < umbral_ && std::abs(v_) < umbral_ * 10) {
        x_ = destino_;
        v_ = 0;
        return false;
    }
    return true;
}

EfectoPorCuadro::EfectoPorCuadro(QWidget* dueno, std::function<bool()> quietoAhora)
    : QObject(dueno)
    , dueno_(dueno)
    , quietoAhora_(std::move(quietoAhora))
{
    alCambiar([this] {
        if (dueno_)
            dueno_->update();
    });
    dueno->installEventFilter(this);
    despertador_.setSingleShot(true);
    connect(&despertador_, &QTimer::timeout, this, &EfectoPorCuadro::revisar);
    new VigiaVentana(this);
    // Reduce-motion turned off again (here, in another window's settings or on the desktop)
    // brings the frames back; nothing else would look again.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, &EfectoPorCuadro::revisar);
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == u"menosMovimiento")
            revisar();
    });
    revisar();
}

void EfectoPorCuadro::setIntervalo(std::function<double(double)> segundos)
{
    intervalo_ = std::move(segundos);
}

void EfectoPorCuadro::setDescanso(std::function<double(double)> hasta)
{
    descanso_ = std::move(hasta);
    revisar();
}

bool EfectoPorCuadro::descansando(double ahora)
{
    if (!descanso_)
        return false;
    const double hasta = descanso_(ahora);
    if (hasta <= ahora)
        return false;
    despertador_.start(int(std::ceil((hasta - ahora) * 1000)));
    return true;
}

EfectoPorCuadro::~EfectoPorCuadro()
{
    parar();
}

double EfectoPorCuadro::tiempo() const
{
    // At a slower pace, a paint between two frames shows the last frame, as the window does.
    if (corriendo() && cuadro_ >= 0 && intervalo_ && intervalo_(cuadro_) > 0)
        return cuadro_;
    return Reloj::compartido().ahora();
}

void EfectoPorCuadro::revisar()
{
    if (VigiaVentana::de(this)->seVe(dueno_, true) && !quieto() && !descansando(tiempo())) {
        // Back after a stop: until its first frame it shows now, not the frame it stopped on.
        if (!corriendo())
            cuadro_ = -1;
        arrancar();
    } else {
        parar();
        // The still frame: an effect may keep what it draws in its frame callback (a swelling
        // option's size, a hint's opacity), so that runs once at rest too.
        avisar();
        if (dueno_)
            dueno_->update();
    }
}

bool EfectoPorCuadro::eventFilter(QObject* o, QEvent* e)
{
    if (o == dueno_ && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        QTimer::singleShot(0, this, &EfectoPorCuadro::revisar);
    return false;
}

bool EfectoPorCuadro::paso(double ahora)
{
    cuadro_ = ahora;
    if (!VigiaVentana::de(this)->seVe(dueno_, false) || quieto()) {
        despertador_.stop();
        return false;
    }
    return !descansando(ahora);
}

double idaYVuelta(double t, double medio)
{
    const double fase = std::fmod(t, 2 * medio) / medio;
    return fase < 0 ? std::min(-fase, 2 + fase) : std::min(fase, 2 - fase);
}

double avanceResorte(double t, double respuesta, double amortiguacion)
{
    if (t <= 0)
        return 0;
    if (respuesta <= 0)
        return 1;
    const double w0 = 2 * M_PI / respuesta;
    const double z = std::max(0.0, amortiguacion);
    if (std::abs(z - 1) < 1e-6)
        return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    if (z < 1) {
        const double wd = w0 * std::sqrt(1 - z * z);
        return 1 - std::exp(-z * w0 * t) * (std::cos(wd * t) + z * w0 / wd * std::sin(wd * t));
    }
    const double r = w0 * std::sqrt(z * z - 1);
    const double a = -z * w0 + r, b = -z * w0 - r;
    return 1 - (b * std::exp(a * t) - a * std::exp(b * t)) / (b - a);
}

bool sinMovimientoSistema()
{
    return Apariencia::actual().sistemaReduceMovimiento();
}

bool quieto()
{
    return sinMovimientoSistema() || Preferencias::compartidas().booleano(QStringLiteral("menosMovimiento"));
}

bool marcarPrimeraAparicion(const QString& clave)
{
    static QHash<QString, double> vistas;
    const double ahora = Reloj::compartido().ahora();
    auto it = vistas.constFind(clave);
    if (it != vistas.constEnd())
        return ahora - *it < 2.5;
    vistas.insert(clave, ahora);
    return true;
}
