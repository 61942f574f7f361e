/*
 * Implements the clock with Qt timers, as one shared instance whose zero is the first call to
 * `real()`.
 */
#include "app/RelojTareas.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class RelojReal final : public RelojTareas {
public:
    RelojReal() { inicio_.start(); }
    qint64 ahoraMs() const override { return inicio_.elapsed(); }
    void despues(qint64 ms, QObject* contexto, std::function<void()> paso) override
    {
        // `contexto` is the timer's receiver: destroying it first cancels the step.
        QTimer::singleShot(std::chrono::milliseconds(qMax<qint64>(ms, 0)), Qt::PreciseTimer, contexto, std::move(paso));
    }

private:
    QElapsedTimer inicio_;
};

} // namespace

RelojTareas& RelojTareas::real()
{
    static RelojReal reloj;
    return reloj;
}
