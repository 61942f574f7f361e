#include "presentations/editor/EsperaGuardados.h"

#include "design/Confirmacion.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "platform/CierrePestana.h"
#include "presentations/document/ObraEditable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Anything the cloud has not taken: a failed save or a refused one holds edits too, and a picture
// on its way is an edit still to come.
bool porGuardar(const ObraEditable& obra)
{
    return obra.hayGuardadoPendiente() || obra.estado().caso != ObraEditable::Estado::Caso::guardado
           || obra.importando() > 0;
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
        // A document whose editor is gone belongs to no window: every window's close waits for
        // it, a tab's close only for the editors it holds.
        const bool sinVista = !s.conVista || !s.vista;
        bool dentro = !ventana;
        if (ventana && ventana->isWindow())
            dentro = sinVista || s.vista->window() == ventana;
        else if (ventana)
            dentro = !sinVista && (s.vista == ventana || ventana->isAncestorOf(s.vista));
        if (dentro)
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
        QList<Seguida> sinGuardar;
        for (const Seguida& s : lista)
            if (s.obra && porGuardar(*s.obra))
                sinGuardar.append(s);
        if (sinGuardar.isEmpty()) {
            --yo->esperando_;
            emit yo->esperaTerminada();
            luego();
            return;
        }
        yo->preguntarY(sinGuardar, luego);
    };
    for (const Seguida& s : lista) {
        if (s.portal)
            s.portal(true);
        QCoro::connect(s.obra->guardarTrasImportar(), this, [quedan, fin] {
            if (--*quedan == 0)
                fin();
        });
    }
    QTimer::singleShot(limite_, this, fin);
}

Confirmacion* EsperaGuardados::pregunta() const { return pregunta_.data(); }

void EsperaGuardados::preguntarY(const QList<Seguida>& lista, std::function<void()> luego)
{
    QWidget* padre = nullptr;
    for (const Seguida& s : lista)
        if (s.conVista && s.vista) {
            padre = s.vista->window();
            break;
        }
    pregunta_ = new Confirmacion(
        QStringLiteral("Cambios sin guardar"),
        {new Rotulo(QStringLiteral("¿Salir sin guardar?"), lexend(17, QFont::Bold), tintaPrincipal(), true),
         new Rotulo(QStringLiteral("Tavro no pudo guardar tus últimos cambios en la nube. Si sales ahora, se perderán."),
                    lexend(14), tintaSecundaria(), true)},
        QStringLiteral("Salir sin guardar"), padre);
    pregunta_->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EsperaGuardados> yo(this);
    // Either answer ends the wait; only leaving goes on with the quit or the close.
    connect(pregunta_, &QDialog::finished, this, [yo, luego](int resultado) {
        if (!yo)
            return;
        --yo->esperando_;
        emit yo->esperaTerminada();
        if (resultado == QDialog::Accepted)
            luego();
    });
    pregunta_->open();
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
        const CierrePestana* pestana = CierrePestana::de(e);
        if (!ventana || !(ventana->isWindow() || pestana) || saliendo_)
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
        // A tab's content: its tab goes once the wait lets it.
        if (pestana) {
            esperarY(ventana, pestana->seguir());
            return true;
        }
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
