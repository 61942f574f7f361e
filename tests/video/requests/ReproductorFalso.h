#pragma once

// A scripted preview player for the session's tests: it keeps what it is given and plays nothing.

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

    double tasa() const override { return rate; }
    void reproducir() override { rate = 1; }
    void pausar() override { rate = 0; }
    double tiempoActual() const override { return tiempo; }
    double duracion() const override { return reemplazos.isEmpty() ? 0 : reemplazos.last().resultado.duracion; }
    QCoro::Task<> buscar(double segundos) override
    {
        tiempo = segundos;
        co_return;
    }
    bool silenciado() const override { return mudo; }
    void ponerSilenciado(bool v) override { mudo = v; }
    QCoro::Task<> reemplazar(ComposicionVideo::Resultado resultado, double segundos) override
    {
        reemplazos.append({std::move(resultado), segundos});
        tiempo = segundos;
        co_return;
    }
    QImage cuadroActual() const override { return {}; }
};
