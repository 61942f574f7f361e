#include "presentations/editor/EsperaGuardados.h"

#include "design/Confirmacion.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "platform/CierrePestana.h"
#include "platform/PuertaSalida.h"
#include "presentations/document/ObraEditable.h"
#include "service/API.h"
#include "service/Avisos.h"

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
    // A sign-out waits for every document as a quit does: it tries once more while the session
    // lives, and asks before the key goes.
    PuertaSalida::poner(this, [this](std::function<void(bool)> responder) { pasarPuerta(std::move(responder)); });
}

void EsperaGuardados::pasarPuerta(std::function<void(bool)> responder)
{
    if (esperando_ > 0) {
        enCola_.append([this, responder] { pasarPuerta(responder); });
        return;
    }
    if (!hayPendientes(nullptr)) {
        responder(true);
        return;
    }
    esperarY(nullptr, std::move(responder));
}

void EsperaGuardados::salirTrasEsperar()
{
    esperarY(nullptr, [this](bool ir) {
        esperaSalida_ = false;
        if (ir)
            salirYa();
    });
    esperaSalida_ = esperando_ > 0;
}

void EsperaGuardados::salirYa()
{
    saliendo_ = true;
    salir_();
    saliendo_ = false;
}

void EsperaGuardados::seguirCola()
{
    // One that starts a wait of its own leaves the rest for when that one ends.
    while (esperando_ == 0 && !enCola_.isEmpty())
        enCola_.takeFirst()();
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
        // What the user chose to leave without saving holds no way out again.
        if (!s.obra || !porGuardar(*s.obra) || dejadas_.contains(s.obra))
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

bool EsperaGuardados::dejada(const ObraEditable* obra) const
{
    for (const auto& d : dejadas_)
        if (d == obra)
            return true;
    return false;
}

void EsperaGuardados::esperarY(const QWidget* ventana, std::function<void(bool)> luego)
{
    const QList<Seguida> lista = pendientes(ventana);
    ++esperando_;
    esperaDe_ = ventana;
    esperaTodo_ = !ventana;
    esperaSalida_ = false;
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
            luego(true);
            if (yo)
                yo->seguirCola();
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

void EsperaGuardados::preguntarY(const QList<Seguida>& lista, std::function<void(bool)> luego)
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
    connect(pregunta_, &QDialog::finished, this, [yo, luego, lista](int resultado) {
        if (!yo)
            return;
        // Left without saving by the user's choice: not said lost again on the way out.
        if (resultado == QDialog::Accepted) {
            yo->dejadas_.removeAll(nullptr);
            for (const Seguida& s : lista)
                yo->dejadas_.append(s.obra);
        }
        --yo->esperando_;
        emit yo->esperaTerminada();
        luego(resultado == QDialog::Accepted);
        if (yo)
            yo->seguirCola();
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
                salirTrasEsperar();
            else if (!esperaSalida_)
                // Another close or a sign-out waits or asks: the quit comes once it has its answer.
                enCola_.append([this] {
                    if (hayPendientes(nullptr))
                        salirTrasEsperar();
                    else
                        salirYa();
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
        // A screen replaced because its session ended cannot stay, nor save without the session:
        // what it held is said lost.
        if (pestana && pestana->forzado()) {
            // With the key still at hand its last try may yet go through.
            if (API::llaveCompartida())
                return false;
            for (const Seguida& s : pendientes(ventana))
                Avisos::compartido().alLlegarEnPrimerPlano(
                    QStringLiteral("Tu sesión terminó antes de que Tavro guardara en la nube tus últimos cambios de \"%1\".")
                        .arg(s.obra->leerTitulo()),
                    {});
            return false;
        }
        // The window's close, let go after its wait, passes its tabs' closes too.
        for (const auto& c : cerrando_)
            if (c == ventana || (c && c->isAncestorOf(ventana)))
                return false;
        if (!hayPendientes(ventana))
            return false;
        e->ignore();
        if (esperando_ > 0) {
            // A second close of what is waiting is the same close; any other comes once this one
            // has its answer, through this door again.
            if (esperaSalida_ || (!esperaTodo_ && esperaDe_ == ventana))
                return true;
            QPointer<QWidget> v(ventana);
            if (pestana)
                enCola_.append([v, seguir = pestana->seguir()] {
                    if (!v)
                        return;
                    CierrePestana otra(seguir);
                    QCoreApplication::sendEvent(v, &otra);
                    if (otra.isAccepted())
                        seguir();
                });
            else
                enCola_.append([v] {
                    if (v)
                        v->close();
                });
            return true;
        }
        // A tab's content: its tab goes once the wait lets it.
        if (pestana) {
            esperarY(ventana, [seguir = pestana->seguir()](bool ir) {
                if (ir)
                    seguir();
            });
            return true;
        }
        QPointer<QWidget> v(ventana);
        esperarY(ventana, [this, v](bool ir) {
            if (!ir || !v)
                return;
            cerrando_.append(v);
            v->close();
            cerrando_.removeAll(v);
        });
        return true;
    }
    return false;
}
