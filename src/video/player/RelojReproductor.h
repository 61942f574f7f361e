#pragma once

#include <QElapsedTimer>

// The clock the player times its frames by: seconds that only move forward while the sound plays.
// The sound output is the master clock; without a sound device the monotonic clock stands in,
// and tests give their own.
class RelojReproductor {
public:
    virtual ~RelojReproductor() = default;
    virtual double segundos() const = 0;
};

class RelojMonotono : public RelojReproductor {
public:
    RelojMonotono() { reloj_.start(); }
    double segundos() const override { return double(reloj_.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer reloj_;
};
