#pragma once

#include "video/render/Composicion.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

// What the editor asks of its preview player: the transport row, the keys, the timeline and the
// session's rebuild. Times are seconds of the edited timeline. The real one plays a composition
// (`ReproductorComposicion`); the editor's tests script a fake.
class ReproductorVideo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // 0 paused, 1 playing. At the end of the edit the player stops by itself: rate 0, time at the end.
    virtual double tasa() const = 0;
    virtual void reproducir() = 0;
    virtual void pausar() = 0;

    virtual double tiempoActual() const = 0;
    virtual double duracion() const = 0;

    // Goes to exactly `segundos` (clamped to the edit); done once that frame is shown, or once a
    // later seek or replacement has been shown in its place.
    virtual QCoro::Task<> buscar(double segundos) = 0;

    virtual bool silenciado() const = 0;
    virtual void ponerSilenciado(bool silenciado) = 0;

    // Plays `resultado` from then on, at `segundos`, keeping the rate: the new composition is
    // prepared while the old one keeps showing and is swapped in at its first frame. A call
    // overtaken by a newer one is dropped; either way it is done once the newest is shown.
    virtual QCoro::Task<> reemplazar(ComposicionVideo::Resultado resultado, double segundos) = 0;

    // The frame on screen now; null before the first.
    virtual QImage cuadroActual() const = 0;

signals:
    void tasaCambio();
    void cuadroCambio();
};

// A view that reads the player on its signals moves to the session's player `nuevo`: it stops
// hearing the old one and hears the new one's rate changes and frames. False when it is the same.
template <class Vista>
bool seguirReproductor(QPointer<ReproductorVideo>& actual, ReproductorVideo* nuevo, Vista* vista,
                       void (Vista::*alCambiarTasa)(), void (Vista::*alCuadro)())
{
    if (nuevo == actual)
        return false;
    if (actual)
        QObject::disconnect(actual, nullptr, vista, nullptr);
    actual = nuevo;
    if (nuevo) {
        QObject::connect(nuevo, &ReproductorVideo::tasaCambio, vista, alCambiarTasa);
        QObject::connect(nuevo, &ReproductorVideo::cuadroCambio, vista, alCuadro);
    }
    return true;
}
