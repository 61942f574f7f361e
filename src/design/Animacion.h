#pragma once

// One clock for every animation of the console. Public API:
//   CurvaTiempo                      a cubic Bézier timing curve: CurvaTiempo::bezier(x1, y1, x2, y2),
//                              CurvaTiempo::lineal(), CurvaTiempo::salida() (ease-out), CurvaTiempo::entradaSalida()
//   Reloj::compartido()        the one clock: ahora() in seconds since 2001-01-01 UTC;
//                              fijarFuente(fn) injects the time (tests), latir() runs one frame
//   ValorSuave                 an eased value: ir(destino, duracion, curva, animar, retraso),
//                              fijar(v), valor(), destino(), corriendo(); repaints through alCambiar
//   Resorte                    a spring (response, damping fraction) stepped by the clock:
//                              ir(destino, respuesta, amortiguacion, animar, retraso), valor()
//   EfectoPorCuadro            a per-frame effect tied to a widget: it repaints the widget every frame
//                              while the widget is visible and motion is allowed; tiempo() gives the
//                              clock's seconds for the frame being drawn; setDescanso() skips
//                              frames while nothing moves; setIntervalo() draws fewer a second
//   sinMovimientoSistema()     the desktop's reduce-motion wish (controls follow this alone)
//   quieto()                   `Quieto`: the desktop's wish or the stored setting "menosMovimiento"
//   avanceResorte(t, respuesta, amortiguacion)  a spring's travel from 0 to 1 after t seconds
//   idaYVuelta(t, medio)       an endless back and forth: 0 to 1 in `medio` seconds and back as long
//   marcarPrimeraAparicion(k)  true while the entrance keyed `k` may still play (2.5 s from first call)
// With `animar` false a value jumps to its end at once: callers pass !quieto() or
// !sinMovimientoSistema() as their part asks.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

class QWidget;

struct CurvaTiempo {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static CurvaTiempo bezier(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }
    static CurvaTiempo lineal() { return {0, 0, 1, 1}; }
    static CurvaTiempo salida() { return {0, 0, 0.58, 1}; }
    static CurvaTiempo entrada() { return {0.42, 0, 1, 1}; }
    static CurvaTiempo entradaSalida() { return {0.42, 0, 0.58, 1}; }

    // Progress (may overshoot 1 for springy curves) at time fraction t in 0…1.
    double evaluar(double t) const;
};

class Animacion;

class Reloj : public QObject {
    Q_OBJECT
public:
    static Reloj& compartido();

    double ahora() const;
    // Tests drive time by hand; an empty function restores the real clock.
    void fijarFuente(std::function<double()> fuente);
    // Runs one frame: steps every running animation whose next frame is due and lets it repaint.
    void latir();
    // The pace of its timer in milliseconds: the fastest running animation's; 0 once stopped.
    int intervaloMs() const { return timer_.isActive() ? timer_.interval() : 0; }

private:
    friend class Animacion;
    Reloj();
    void suscribir(Animacion* a);
    void desuscribir(Animacion* a);
    void ajustarPaso();

    QTimer timer_;
    QSet<Animacion*> activas_;
    std::function<double()> fuente_;
    double base_ = 0;
};

// Base of the clock-driven pieces: registered with the clock only while running.
class Animacion {
public:
    Animacion() = default;
    Animacion(const Animacion&) = delete;
    Animacion& operator=(const Animacion&) = delete;
    virtual ~Animacion();

    // Called on every frame the animation moves (usually a widget's update()).
    void alCambiar(std::function<void()> f) { alCambiar_ = std::move(f); }
    bool corriendo() const { return corriendo_; }

protected:
    friend class Reloj;
    void arrancar();
    void parar();
    // Advances to `ahora`; returns false once finished.
    virtual bool paso(double ahora) = 0;
    void avisar()
    {
        if (alCambiar_)
            alCambiar_();
    }

    // Seconds between its frames at clock time `ahora`; 0 draws one on every tick (60 a second).
    virtual double intervalo(double ahora) const
    {
        Q_UNUSED(ahora);
        return 0;
    }

private:
    bool corriendo_ = false;
    // When its last frame was drawn and its next is due, and its pace on the last one.
    double ultimo_ = 0;
    double siguiente_ = 0;
    double cadencia_ = 0;
    std::function<void()> alCambiar_;
};

class ValorSuave : public Animacion {
public:
    explicit ValorSuave(double inicial = 0) : desde_(inicial), hasta_(inicial) {}

    void ir(double destino, double duracion, CurvaTiempo curva = CurvaTiempo::salida(), bool animar = true,
            double retraso = 0);
    void fijar(double valor);
    double valor() const;
    double destino() const { return hasta_; }

protected:
    bool paso(double ahora) override;

private:
    double desde_;
    double hasta_;
    double inicio_ = 0;
    double duracion_ = 0;
    CurvaTiempo curva_;
};

class Resorte : public Animacion {
public:
    explicit Resorte(double inicial = 0) : x_(inicial), destino_(inicial), previo_(inicial) {}

    // `respuesta` is the period of the undamped spring in seconds; `amortiguacion` 1 settles
    // without overshoot, below 1 it bounces.
    void ir(double destino, double respuesta, double amortiguacion, bool animar = true, double retraso = 0);
    void fijar(double valor);
    double valor() const;
    double velocidad() const { return v_; }
    double destino() const { return destino_; }

protected:
    bool paso(double ahora) override;

private:
    void avanzar(double hasta) const;

    mutable double x_;
    mutable double v_ = 0;
    mutable double t_ = 0;
    double destino_;
    double previo_ = 0;
    double inicio_ = 0;
    double rigidez_ = 0;
    double friccion_ = 0;
    double umbral_ = 0.001;
};

class EfectoPorCuadro : public QObject, public Animacion {
    Q_OBJECT
public:
    // `quietoAhora` says, at each frame, whether to paint a still frame instead.
    EfectoPorCuadro(QWidget* dueno, std::function<bool()> quietoAhora);
    ~EfectoPorCuadro() override;

    bool quieto() const { return quietoAhora_ && quietoAhora_(); }
    // The clock's time for the frame being drawn, in seconds since 2001-01-01 UTC (at a slower
    // pace, that of its last frame until the next).
    double tiempo() const;
    // Re-checks whether frames should run (after a reduce-motion change, say).
    void revisar();
    // For effects that pause: given the clock's time, until when nothing moves (a time not
    // after `ahora` means it moves now). Frames stop during the pause and resume after it.
    void setDescanso(std::function<double(double ahora)> hasta);
    // For slow effects: seconds between frames at clock time `ahora` (a slow pulse looks the
    // same at 30 a second and wakes the process half as often); 0 keeps every tick.
    void setIntervalo(std::function<double(double ahora)> segundos);
    void setIntervalo(double segundos)
    {
        setIntervalo([segundos](double) { return segundos; });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool paso(double ahora) override;
    double intervalo(double ahora) const override { return intervalo_ ? intervalo_(ahora) : 0; }

private:
    bool descansando(double ahora);

    QPointer<QWidget> dueno_;
    std::function<bool()> quietoAhora_;
    std::function<double(double)> descanso_;
    std::function<double(double)> intervalo_;
    double cuadro_ = -1;
    QTimer despertador_;
};

double avanceResorte(double t, double respuesta, double amortiguacion);
double idaYVuelta(double t, double medio);
bool sinMovimientoSistema();
bool quieto();
bool marcarPrimeraAparicion(const QString& clave);
