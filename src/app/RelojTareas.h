#pragma once

#include <QObject>
#include <functional>

// Monotonic time and delayed main-thread steps for the shell's models.
// The app uses the real clock; tests hand in a virtual one and step it.
class RelojTareas {
public:
    virtual ~RelojTareas() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 ahoraMs() const = 0;
    // Runs `paso` on the main thread after `ms` (at once when ms <= 0 is not promised:
    // it still runs from the event loop), only while `contexto` lives.
    virtual void despues(qint64 ms, QObject* contexto, std::function<void()> paso) = 0;

    static RelojTareas& real();
};
