#pragma once

#include <QDateTime>

#include <compare>

// A moment as creacion.json stores it: seconds since 2001-01-01 00:00:00 UTC. The number is kept
// exactly as read and written back unchanged, fraction and all; records compare on it.
struct Instante {
    double segundos = 0;

    Instante() = default;
    explicit Instante(double desde2001) : segundos(desde2001) {}
    // Clocks and views speak QDateTime; an invalid one is the reference date.
    Instante(const QDateTime& fecha);

    static Instante ahora();
    // The moment for views, to the millisecond; numbers beyond any calendar are clamped.
    QDateTime fecha() const;

    friend auto operator<=>(const Instante&, const Instante&) = default;
    friend bool operator==(const Instante&, const Instante&) = default;
};

size_t qHash(const Instante& i, size_t semilla = 0) noexcept;
