/*
 * Builds the settings sheet and moves through its screens. The constructor puts the root list at
 * index 0 of pila_, and empujar() adds one widget on top for each entry appended to ruta_, so the
 * stack holds one widget more than the path. Screens get no pointer to the sheet itself but a
 * Contexto of callbacks, through which they go back, push or replace. Every change of path ends in
 * rutaCambio, emitted once path and stack agree again. Both cerrarAjustes() and Escape at the root
 * end in reject(), which runs the presenter's action before the dialog's own dismissal.
 */
#include "settings/VistaAjustes.h"

#include "design/Tokens.h"
#include "platform/AjustesEscritorio.h"
#include "service/Vigia.h"
#include "settings/AjusteAccesibilidad.h"
#include "settings/AjusteAcceso.h"
#include "settings/AjusteAlmacenamiento.h"
#include "settings/AjusteAspecto.h"
#include "settings/AjusteAvatar.h"
#include "settings/AjusteBusqueda.h"
#include "settings/AjusteClave.h"
#include "settings/AjusteCompartir.h"
#include "settings/AjusteConectadas.h"
#include "settings/AjusteCorreo.h"
#include "settings/AjusteCuenta.h"
#include "settings/AjusteDispositivos.h"
#include "settings/AjusteEliminar.h"
#include "settings/AjusteEquipo.h"
#include "settings/AjusteEquipos.h"
#include "settings/AjusteGeneral.h"
#include "settings/AjusteIdioma.h"
#include "settings/AjusteInformacion.h"
#include "settings/AjusteNotificaciones.h"
#include "settings/AjusteNuevoEquipo.h"
#include "settings/AjustePagos.h"
#include "settings/AjustePersonal.h"
#include "settings/AjusteRegion.h"
#include "settings/AjusteSeguridad.h"
#include "settings/AjusteSoporte.h"
#include "settings/AjusteTiempo.h"
#include "settings/DatosCuenta.h"
#include "settings/PantallaAjuste.h"
#include "settings/RaizAjustes.h"
#include "settings/base/Refrescar.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

VistaAjustes::VistaAjustes(Vigia* vigia, FuenteEntrenar* fuente, const QList<LugarCuenta>& lugares,
                           std::function<void()> cerrar, QWidget* padre)
    : QDialog(padre), vigia_(vigia), cerrar_(std::move(cerrar))
{
    setWindowTitle(QStringLiteral("Ajustes"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(ancho, alto);
    // Created before the root list, which takes the pointer in its constructor; the screens pushed
    // later share this same object.
    datos_ = new DatosCuenta(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    pila_ = new QStackedWidget(this);
    col->addWidget(pila_);

    RaizAjustes::Acciones acciones;
    acciones.empujar = [this](const Ajuste& a) { empujar(a); };
    acciones.cerrar = [this] { cerrarAjustes(); };
    acciones.abrir = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The guarded pointer turns signing out into a no-op if the Vigia is destroyed while the sheet
    // is open.
    acciones.salir = [v = QPointer<Vigia>(vigia)] {
        if (v)
            v->salir();
    };
    raiz_ = new RaizAjustes(vigia, datos_, fuente, lugares, std::move(acciones), pila_);
    pila_->addWidget(raiz_);
    // The shortcuts hang from the root list, so they do nothing while a pushed screen hides it.
    instalarRefresco(raiz_, [this] { cargar(); });
    repintarConTema(this);
}

void VistaAjustes::cargar()
{
    // The load runs as a coroutine tied to this sheet. Its end needs no handling here, hence the
    // empty continuation.
    QCoro::connect(datos_->cargar(), this, [] {});
}

void VistaAjustes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can receive several show events; the flag keeps the automatic load to the first
    // one.
    if (!cargada_) {
        cargada_ = true;
        cargar();
    }
}

QWidget* VistaAjustes::pantallaActual() const
{
    return pila_->currentWidget();
}

void VistaAjustes::empujar(const Ajuste& ajuste)
{
    // The callbacks hold a QPointer, not a bare this, so a screen that keeps one and calls it
    // after the sheet is gone does nothing, or gets an empty path from ruta.
    Contexto c;
    c.datos = datos_;
    c.vigia = vigia_;
    c.atras = [yo = QPointer<VistaAjustes>(this)] {
        if (yo)
            yo->atrasAjustes();
    };
    c.empujar = [yo = QPointer<VistaAjustes>(this)](const Ajuste& a) {
        if (yo)
            yo->empujar(a);
    };
    c.ruta = [yo = QPointer<VistaAjustes>(this)] { return yo ? yo->ruta() : QList<Ajuste>(); };
    c.reemplazar = [yo = QPointer<VistaAjustes>(this)](const Ajuste& a) {
        if (yo)
            yo->reemplazarUltima(a);
    };
    // Built before the path grows: a screen that calls c.ruta() inside its constructor sees the
    // path without its own entry, and later calls include it.
    QWidget* pantalla = construirPantalla(ajuste, c);
    ruta_.append(ajuste);
    pila_->addWidget(pantalla);
    pila_->setCurrentWidget(pantalla);
    emit rutaCambio();
}

void VistaAjustes::atrasAjustes()
{
    // With an empty path the only widget left is the root list, which must stay in the stack.
    if (ruta_.isEmpty())
        return;
    ruta_.removeLast();
    QWidget* arriba = pila_->widget(pila_->count() - 1);
    // The screen below is selected before the top one is removed, so the stack doesn't choose the
    // next screen itself. With a path of two there are three widgets: index 1 becomes current and
    // index 2 goes.
    pila_->setCurrentIndex(pila_->count() - 2);
    pila_->removeWidget(arriba);
    // Deferred deletion, because the call may come from this very screen through its atras
    // callback and its code is still running.
    arriba->deleteLater();
    emit rutaCambio();
}

void VistaAjustes::reemplazarUltima(const Ajuste& ajuste)
{
    // Replacing nuevoEquipo by equipo on the path equipos, nuevoEquipo leaves equipos, equipo, so
    // going back lands on equipos. The signal is left to empujar(), which makes it a single
    // notification for the swap.
    if (!ruta_.isEmpty()) {
        ruta_.removeLast();
        QWidget* arriba = pila_->widget(pila_->count() - 1);
        pila_->removeWidget(arriba);
        arriba->deleteLater();
    }
    empujar(ajuste);
}

void VistaAjustes::cerrarAjustes()
{
    reject();
}

void VistaAjustes::reject()
{
    // The presenter's close action first (once), then the sheet's own dismissal if still shown.
    if (!cerrando_) {
        // Set before cerrar_ runs, since that action may close the dialog and re-enter here: the
        // nested call skips this block and dismisses, and the outer one then finds the sheet
        // hidden. It is not reset, so cerrar_ runs once per sheet object.
        cerrando_ = true;
        if (cerrar_)
            cerrar_();
    }
    if (isVisible())
        QDialog::reject();
}

void VistaAjustes::keyPressEvent(QKeyEvent* e)
{
    // The dialog's own Escape must not take the whole sheet away from a pushed screen.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !ruta_.isEmpty()) {
        atrasAjustes();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void VistaAjustes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}

QWidget* VistaAjustes::construirPantalla(const Ajuste& ajuste, const Contexto& c)
{
    using C = Ajuste::Caso;
    // Every case has its screen here.
    switch (ajuste.caso) {
    // Each screen gets just the parts of the context it uses, and no parent: the caller owns the
    // result until it places it, as empujar() does with addWidget().
    case C::cuenta: return new AjusteCuenta(c.datos, c.vigia, c.empujar, c.atras);
    case C::avatar: return new AjusteAvatar(c.datos, c.atras);
    case C::personal: return new AjustePersonal(c.datos, c.atras);
    case C::acceso: return new AjusteAcceso(c.datos, c.empujar, c.atras);
    case C::correo: return new AjusteCorreo(c.datos, c.atras);
    case C::clave: return new AjusteClave(c.atras);
    case C::eliminar: return new AjusteEliminar(c.vigia, c.atras);
    case C::dispositivos: return new AjusteDispositivos(c.datos, c.vigia, c.atras);
    case C::notificaciones: return new AjusteNotificaciones(c.atras);
    case C::conectadas: return new AjusteConectadas(c.atras);
    case C::pagos: return new AjustePagos(c.atras);
    case C::tiempo: return new AjusteTiempo(c.atras);
    case C::seguridad: return new AjusteSeguridad(c.empujar, c.atras);
    case C::equipos: return new AjusteEquipos(c.datos, c.empujar, c.atras);
    case C::equipo: return new AjusteEquipo(ajuste.equipoId, c.datos, c.ruta, c.atras);
    case C::nuevoEquipo: return new AjusteNuevoEquipo(c.ruta, c.reemplazar, c.atras);
    case C::general:
        return new AjusteGeneral(c.datos, c.empujar, c.atras);
    case C::informacion:
        return new AjusteInformacion(c.atras);
    case C::almacenamiento:
        return new AjusteAlmacenamiento(c.atras);
    case C::soporte:
        return new AjusteSoporte(c.datos, c.atras);
    case C::compartir:
        return new AjusteCompartir(c.atras);
    case C::region:
        return new AjusteRegion(c.datos, c.atras);
    case C::accesibilidad:
        return new AjusteAccesibilidad(c.atras);
    case C::aspecto:
        return new AjusteAspecto(c.atras);
    case C::idioma:
        // An empty function takes the place of the action when programaIdiomaEscritorio() finds
        // nothing to open.
        return new AjusteIdioma(c.atras, programaIdiomaEscritorio() ? std::function<void()>([] { abrirIdiomaEscritorio(); })
                                                                    : std::function<void()>());
    case C::busqueda:
        return new AjusteBusqueda(c.atras);
    }
    // Reached by a value that matches no case above, so that callers still get a widget with a
    // title and a way back.
    return new PantallaAjuste(tituloAjuste(ajuste), std::nullopt, c.atras);
}
