#pragma once

#include "service/Llavero.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <coroutine>
#include <vector>

// A secret store for tests, told how to answer: at once, refusing every call (no secret service,
// or a keyring that stopped answering and timed out), or not at all until told otherwise (a
// stopped keyring: calls wait, then go on as the new mode says). Keeps its items like the
// desktop's. Leave it answering at the end of a test, so that no call stays held.
class LlaveroGuion : public Llavero {
public:
    enum class Modo { responde, falla, callado };

    LlaveroGuion() { enUso() = this; }
    ~LlaveroGuion() override
    {
        if (enUso() == this)
            enUso() = nullptr;
    }
    // The scripted store installed last, while it lives.
    static LlaveroGuion*& enUso()
    {
        static LlaveroGuion* guion = nullptr;
        return guion;
    }
    // For a test's cleanup: the calls still held are answered, so that the store's queue, which
    // the whole process shares, goes on.
    static void soltarTodo()
    {
        if (LlaveroGuion* guion = enUso()) {
            guion->poner(Modo::responde);
            QCoreApplication::processEvents();
        }
    }

    QHash<QString, QString> items;
    int llamadas = 0;  // calls that reached the store and were answered
    QStringList lecturasQueFallan;  // accounts whose next read fails, once each

    void poner(Modo modo)
    {
        modo_ = modo;
        if (modo == Modo::callado)
            return;
        const auto esperando = std::exchange(esperando_, {});
        for (std::coroutine_handle<> h : esperando)
            QTimer::singleShot(0, [h] { h.resume(); });
    }
    // Calls held now.
    int retenidas() const { return int(esperando_.size()); }

    QCoro::Task<LecturaLlavero> leer(QString cuenta) override
    {
        co_await Paso{this};
        ++llamadas;
        if (modo_ == Modo::falla || lecturasQueFallan.removeOne(cuenta))
            co_return LecturaLlavero{std::nullopt, true};
        co_return LecturaLlavero{items.contains(cuenta) ? std::optional(items.value(cuenta)) : std::nullopt};
    }
    QCoro::Task<bool> guardar(QString valor, QString cuenta) override
    {
        co_await Paso{this};
        ++llamadas;
        if (modo_ == Modo::falla)
            co_return false;
        items.insert(cuenta, valor);
        co_return true;
    }
    QCoro::Task<bool> borrar(QString cuenta) override
    {
        co_await Paso{this};
        ++llamadas;
        if (modo_ == Modo::falla)
            co_return false;
        items.remove(cuenta);
        co_return true;
    }

private:
    struct Paso {
        LlaveroGuion* llavero;
        bool await_ready() const noexcept { return llavero->modo_ != Modo::callado; }
        void await_suspend(std::coroutine_handle<> h) { llavero->esperando_.push_back(h); }
        void await_resume() const noexcept {}
    };
    Modo modo_ = Modo::responde;
    std::vector<std::coroutine_handle<>> esperando_;
};

// Installs a scripted store and hands it back (the store owns it from then on).
inline LlaveroGuion* usarGuion(LlaveroGuion::Modo modo = LlaveroGuion::Modo::responde)
{
    auto guion = std::make_unique<LlaveroGuion>();
    LlaveroGuion* llavero = guion.get();
    llavero->poner(modo);
    Llavero::usar(std::move(guion));
    return llavero;
}
