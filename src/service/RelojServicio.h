#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

// The time the session object and the notifications live by: the wall clock for "how old is this
// report", and delayed main-thread steps on a monotonic clock for the refresh, the back-off and
// the notice timer. Tests hand in a virtual clock and step it.
class RelojServicio {
public:
    virtual ~RelojServicio() = default;
    virtual QDateTime ahora() const;
    // A monotonic reading for measuring spans (never goes back, unlike `ahora`).
    virtual std::chrono::milliseconds monotono() const;
    // The same clock to the nanosecond, for spans that keep fractions of a millisecond.
    virtual std::chrono::nanoseconds monotonoFino() const;
    // Runs `paso` on the main thread after `espera`, only while `contexto` lives.
    virtual void programar(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> paso);

    static RelojServicio& sistema();
};
