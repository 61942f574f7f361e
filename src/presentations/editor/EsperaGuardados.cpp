#include "presentations/editor/EsperaGuardados.h"

#include "presentations/document/ObraEditable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

bool porGuardar(const ObraEditable& obra)
{
    using C = ObraEditable::Estado::Caso;
    return obra.hayGuardadoPendiente() || obra.estado().caso == C::sinGuardar || obra.estado().caso == C::guardando;
}

} // namespace

EsperaGuardados::EsperaGuardados()
{
    salir_ = [] { QCoreApplication::quit(); };
    if (qApp)
        qApp->installEventFilter(this);
}

EsperaGuardados& EsperaGuardados::compartida()
{
    static auto* unica = new EsperaGuardados;
    return *unica;
}

void EsperaGuardados::seguir(ObraEditable* obra, QWidget* vista, std::function<void(bool)> portal)
{
    seguidas_.removeIf([](const Seguida& s) { return !s.obra; });
    for (Seguida& s : seguidas_)
        if (s.obra == obra) {
            s.vista = vista;
            s.conVista = vista != nullptr;
            s.portal = std::move(portal);
            return;
        }
    seguidas_.append(Seguida{obra, vista, vista != nullptr, std::move(portal)});
}

void EsperaGuardados::soltarVista(ObraEditable* obra)
{
    for (Seguida& s : seguidas_)
        if (s.obra == obra) {
            s.vista = nullptr;
            s.conVista = false;
            s.portal = nullptr;
        }
}

QList<EsperaGuardados::Seguida> EsperaGuardados::pendientes(const QWidget* ventana) const
{
    QList<Seguida> lista;
    for (const Seguida& s : seguidas_) {
        if (!s.obra || !porGuardar(*s.obra))
            continue;
        // A document whose editor is gone belongs to no window: every close waits for it.
        const bool deLaVentana = !ventana || !s.conVista || !s.vista || s.vista->window() == ventana;
        if (deLaVentana)
            lista.append(s);
    }
    return lista;
}

bool EsperaGuardados::hayPendientes(const QWidget* ventana) const { return !pendientes(ventana).isEmpty(); }

void EsperaGuardados::esperarY(const QWidget* ventana, std::function<void()> luego)
{
    const QList<Seguida> lista = pendientes(ventana);
    ++esperando_;
    auto quedan = std::make_shared<int>(int(lista.size()));
    auto hecho = std::make_shared<bool>(false);
    QPointer<EsperaGuardados> yo(this);
    auto fin = [yo, lista, hecho, luego] {
        if (*hecho || !yo)
            return;
        *hecho = true;
        for (const Seguida& s : lista)
            if (s.portal)
                s.portal(false);
        --yo->esperando_;
        emit yo->esperaTerminada();
        luego();
    };
    for (const Seguida& s : lista) {
        if (s.portal)
            s.portal(true);
        QCoro::connect(s.obra->guardarYa(), this, [quedan, fin] {
            if (--*quedan == 0)
                fin();
        });
    }
    QTimer::singleShot(limite_, this, fin);
}

bool EsperaGuardados::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Quit && o == qApp) {
        if (saliendo_)
            return false;
        if (esperando_ > 0 || hayPendientes(nullptr)) {
            e->ignore();
            if (esperando_ == 0)
                esperarY(nullptr, [this] {
                    saliendo_ = true;
                    salir_();
                    saliendo_ = false;
                });
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::Close) {
        auto* ventana = qobject_cast<QWidget*>(o);
        if (!ventana || !ventana->isWindow() || saliendo_)
            return false;
        for (const auto& c : cerrando_)
            if (c == ventana)
                return false;
        if (!hayPendientes(ventana))
            return false;
        e->ignore();
        // A second close while the first one waits is the same close.
        if (esperando_ > 0)
            return true;
        QPointer<QWidget> v(ventana);
        esperarY(ventana, [this, v] {
            if (!v)
                return;
            cerrando_.append(v);
            v->close();
            cerrando_.removeAll(v);
        });
        return true;
    }
    return false;
}
