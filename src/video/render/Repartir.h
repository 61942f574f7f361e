#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Runs trabajo(0) … trabajo(n − 1) on the shared pool and on the calling thread. The caller
// takes slices too, so it finishes even when the pool is busy or the caller is one of its threads.
inline void repartir(int n, const std::function<void(int)>& trabajo)
{
    if (n <= 1) {
        trabajo(0);
        return;
    }
    struct Reparto {
        std::atomic<int> siguiente{0};
        QSemaphore hechas;
        std::function<void(int)> trabajo;
        int n = 0;
    };
    auto reparto = std::make_shared<Reparto>();
    reparto->trabajo = trabajo;
    reparto->n = n;
    // A helper that starts after every slice has been taken only drops its share of `reparto`.
    const auto tomar = [reparto] {
        for (int i = reparto->siguiente.fetch_add(1); i < reparto->n; i = reparto->siguiente.fetch_add(1)) {
            reparto->trabajo(i);
            reparto->hechas.release();
        }
    };
    for (int k = 1; k < n; ++k)
        QThreadPool::globalInstance()->start(tomar);
    tomar();
    reparto->hechas.acquire(n);
}
