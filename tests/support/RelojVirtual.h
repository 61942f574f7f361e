#pragma once

#include "service/RelojServicio.h"

#include <QList>
#include <QPointer>

#include <optional>

// A clock for tests: time moves only when `avanzar` is called, and the steps that fall due run
// in order of their deadline.
class RelojVirtual : public RelojServicio {
public:
    explicit RelojVirtual(QDateTime inicio = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)) : ahora_(inicio) {}

    QDateTime ahora() const override { return ahora_; }
    std::chrono::milliseconds monotono() const override { return std::chrono::milliseconds(transcurrido_); }
    std::chrono::nanoseconds monotonoFino() const override { return monotono(); }
    void programar(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> paso) override
    {
        pendientes_.append({transcurrido_ + espera.count(), secuencia_++, contexto, std::move(paso)});
    }

    // Moves time forward, running every step that falls due (also steps scheduled meanwhile).
    void avanzar(std::chrono::milliseconds cuanto)
    {
        const qint64 fin = transcurrido_ + cuanto.count();
        while (true) {
            auto siguiente = pendientes_.end();
            for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it)
                if (it->cuando <= fin && (siguiente == pendientes_.end() || it->cuando < siguiente->cuando
                                          || (it->cuando == siguiente->cuando && it->orden < siguiente->orden)))
                    siguiente = it;
            if (siguiente == pendientes_.end())
                break;
            Pendiente paso = *siguiente;
            pendientes_.erase(siguiente);
            ahora_ = ahora_.addMSecs(paso.cuando - transcurrido_);
            transcurrido_ = paso.cuando;
            if (paso.contexto)
                paso.paso();
        }
        ahora_ = ahora_.addMSecs(fin - transcurrido_);
        transcurrido_ = fin;
    }

    // How long until the next step that still has its owner, if any.
    std::optional<qint64> proximo() const
    {
        std::optional<qint64> menor;
        for (const Pendiente& p : pendientes_)
            if (p.contexto && (!menor || p.cuando - transcurrido_ < *menor))
                menor = p.cuando - transcurrido_;
        return menor;
    }

    // Whether a step that still has its owner falls due exactly `ms` from now: a sleep that has
    // begun, for tests to wait on instead of on the wall clock.
    bool hayPasoEn(qint64 ms) const
    {
        for (const Pendiente& p : pendientes_)
            if (p.contexto && p.cuando - transcurrido_ == ms)
                return true;
        return false;
    }

    void ponerAhora(const QDateTime& ahora) { ahora_ = ahora; }

private:
    struct Pendiente {
        qint64 cuando;
        quint64 orden;
        QPointer<QObject> contexto;
        std::function<void()> paso;
    };
    QDateTime ahora_;
    qint64 transcurrido_ = 0;
    quint64 secuencia_ = 0;
    QList<Pendiente> pendientes_;
};
