#pragma once

// A scripted preview player for the session's tests: it keeps what it is given and plays nothing.
// It signals as the real one does: a rate change (a play, a pause, the stop at the end) with
// `tasaCambio`, a frame shown (the playhead moving on, a seek, a replacement) with `cuadroCambio`.
// Setting `tiempo` or `rate` directly moves the player without telling anyone, as the clock
// moves on between two frames.

#include "video/player/ReproductorVideo.h"

#include <QList>

class ReproductorFalso : public ReproductorVideo {
public:
    struct Reemplazo {
        ComposicionVideo::Resultado resultado;
        double segundos = 0;
    };

    double tiempo = 0;
    double rate = 0;
    bool mudo = false;
    QList<Reemplazo> reemplazos;

    // A frame of time `t` is shown.
    void ponerTiempo(double t)
    {
        tiempo = t;
        emit cuadroCambio();
    }
    // The rate changes by itself (0 at the end of the edit).
    void ponerTasa(double r)
    {
        if (rate == r)
            return;
        rate = r;
        emit tasaCambio();
    }

    double tasa() const override { return rate; }
    void reproducir() override { ponerTasa(1); }
    void pausar() override { ponerTasa(0); }
    double tiempoActual() const override { return tiempo; }
    double duracion() const override { return reemplazos.isEmpty() ? 0 : reemplazos.last().resultado.duracion; }
    QCoro::Task<> buscar(double segundos) override
    {
        ponerTiempo(segundos);
        co_return;
    }
    bool silenciado() const override { return mudo; }
    void ponerSilenciado(bool v) override { mudo = v; }
    QCoro::Task<> reemplazar(ComposicionVideo::Resultado resultado, double segundos) override
    {
        reemplazos.append({std::move(resultado), segundos});
        ponerTiempo(segundos);
        co_return;
    }
    QImage cuadroActual() const override { return {}; }
};
