#pragma once

#include "video/player/ReproductorVideo.h"

#include <QImage>
#include <QSize>
#include <QTimer>

#include <memory>
#include <optional>

class RelojReproductor;
class SalidaAudio;

// The editor's preview player: plays a composition with its sound. Each composition gets a
// pipeline (a video renderer thread and a sound mixer) started at a time; the window thread shows,
// on a short precise timer, the newest composed frame whose time has come on the clock, and keeps
// the last one otherwise. Seeks and replacements bump a series number, so nothing of an older one
// is shown. Main thread only.
//
//   reproducir() / pausar()      rate 1 / 0; the clock freezes on pause
//   buscar(t)                    exactly t; done when its frame is shown. A seek that comes while
//                                the one before is still on its way (a fast scrub) shows the
//                                nearest keyframes first
//   reemplazar(resultado, t)     the new composition is prepared at t while the old one keeps
//                                showing, and swapped in at its first frame
//   ponerTamanoSuperficie(px)    composes at that size, never above the output's
class ReproductorComposicion : public ReproductorVideo {
    Q_OBJECT
public:
    // `reloj`: the clock to time frames by, for tests; none: the sound device's, or the monotonic
    // clock without a device. `conSonido` off never opens a sound device.
    explicit ReproductorComposicion(QObject* padre = nullptr, RelojReproductor* reloj = nullptr, bool conSonido = true);
    ~ReproductorComposicion() override;

    double tasa() const override { return tasa_; }
    void reproducir() override;
    void pausar() override;
    double tiempoActual() const override;
    double duracion() const override;
    QCoro::Task<> buscar(double segundos) override;
    bool silenciado() const override { return silenciado_; }
    void ponerSilenciado(bool silenciado) override;
    QCoro::Task<> reemplazar(ComposicionVideo::Resultado resultado, double segundos) override;
    QImage cuadroActual() const override { return cuadro_; }

    // The pixel size the picture is shown at; the preview is composed at the output size fitted
    // into it, never larger than the output.
    void ponerTamanoSuperficie(QSize pixeles);
    // The size frames are composed at now.
    QSize tamanoCompuesto() const;
    // The time of the frame on screen; none before the first.
    std::optional<double> tiempoCuadro() const { return tiempoCuadro_; }
    // Whether sound goes out to a device (else the monotonic clock times the frames).
    bool conDispositivo() const;

signals:
    // A frame of series `serie` has just been shown.
    void mostrado(quint64 serie);

private:
    struct Tuberia;

    // Starts a pipeline for `resultado` at `segundos` in place of any other being prepared; the
    // series its first frame will show.
    quint64 preparar(const ComposicionVideo::Resultado& resultado, double segundos);
    std::unique_ptr<Tuberia> crearTuberia(const ComposicionVideo::Resultado& resultado);
    // Hands a pipeline to a worker to be torn down.
    static void retirar(std::unique_ptr<Tuberia> tuberia);
    QCoro::Task<> esperarSerie(quint64 serie);
    double ahora() const;
    void revisar();
    void mostrar(const QImage& imagen, double pts, quint64 serie, bool aproximado = false);
    void ajustarTemporizador();
    double escalaPara(QSize tamano) const;

    RelojReproductor* reloj_;
    std::unique_ptr<RelojReproductor> relojPropio_;
    std::unique_ptr<SalidaAudio> salida_;
    std::unique_ptr<Tuberia> actual_;
    std::unique_ptr<Tuberia> preparando_;
    QTimer temporizador_;
    QImage cuadro_;
    std::optional<double> tiempoCuadro_;
    QSize superficie_;
    quint64 serie_ = 0;
    quint64 serieMostrada_ = 0;
    double tasa_ = 0;
    double destinoPreparando_ = 0;
    double base_ = 0;   // edited seconds at `ancla_`
    double ancla_ = 0;  // clock seconds
    bool silenciado_ = false;
    bool cerrando_ = false;
};
