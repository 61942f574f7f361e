#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <list>
#include <optional>
#include <utility>

// A map shared between threads that keeps at most `limite` bytes, forgetting the least recently
// used entries first. Values are handed out by copy: keep them cheap to copy (shared pointers,
// implicitly shared Qt types).
template <class Clave, class Valor>
class CacheAcotado {
public:
    CacheAcotado(qsizetype limite, std::function<qsizetype(const Valor&)> medir)
        : limite_(limite)
        , medir_(std::move(medir))
    {
    }

    std::optional<Valor> buscar(const Clave& clave)
    {
        QMutexLocker candado(&mutex_);
        const auto it = indice_.constFind(clave);
        if (it == indice_.cend())
            return std::nullopt;
        orden_.splice(orden_.begin(), orden_, it.value());
        return orden_.front().second;
    }

    void guardar(const Clave& clave, const Valor& valor)
    {
        QMutexLocker candado(&mutex_);
        if (const auto it = indice_.constFind(clave); it != indice_.cend()) {
            usados_ -= medir_(it.value()->second);
            orden_.erase(it.value());
        }
        orden_.emplace_front(clave, valor);
        indice_.insert(clave, orden_.begin());
        usados_ += medir_(valor);
        // The newest entry stays even when it alone is over the limit.
        while (usados_ > limite_ && orden_.size() > 1) {
            usados_ -= medir_(orden_.back().second);
            indice_.remove(orden_.back().first);
            orden_.pop_back();
        }
    }

    qsizetype usados() const
    {
        QMutexLocker candado(&mutex_);
        return usados_;
    }

private:
    using Entrada = std::pair<Clave, Valor>;

    mutable QMutex mutex_;
    std::list<Entrada> orden_;  // most recently used first
    QHash<Clave, typename std::list<Entrada>::iterator> indice_;
    qsizetype usados_ = 0;
    qsizetype limite_;
    std::function<qsizetype(const Valor&)> medir_;
};
