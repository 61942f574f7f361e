#pragma once

#include "app/RelojTareas.h"

#include <QPointer>
#include <algorithm>
#include <vector>

// Virtual time for the shell's models: nothing runs until the test moves the clock.
class RelojVirtual final : public RelojTareas {
public:
    qint64 ahoraMs() const override { return ahora_; }
    void despues(qint64 ms, QObject* contexto, std::function<void()> paso) override
    {
        pendientes_.push_back({ahora_ + std::max<qint64>(ms, 0), orden_++, contexto, std::move(paso)});
    }

    // Moves time forward, running every step that falls due on the way, in time order.
    void avanzar(qint64 ms)
    {
        const qint64 fin = ahora_ + ms;
        for (;;) {
            auto it = std::min_element(pendientes_.begin(), pendientes_.end(), [](const auto& a, const auto& b) {
                return a.cuando != b.cuando ? a.cuando < b.cuando : a.orden < b.orden;
            });
            if (it == pendientes_.end() || it->cuando > fin)
                break;
            Pendiente p = std::move(*it);
            pendientes_.erase(it);
            ahora_ = p.cuando;
            if (p.contexto)
                p.paso();
        }
        ahora_ = fin;
    }

private:
    struct Pendiente {
        qint64 cuando;
        qint64 orden;
        QPointer<QObject> contexto;
        std::function<void()> paso;
    };
    qint64 ahora_ = 1000;
    qint64 orden_ = 0;
    std::vector<Pendiente> pendientes_;
};
