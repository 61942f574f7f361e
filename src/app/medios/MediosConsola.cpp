/*
 * Builds the presentation, video, photo and monitor screens on demand, behind the `Medios`
 * interface. For a tab, a method first fills a struct of callbacks, then moves it into the new
 * view, which reaches the tab and its `Pestanero` through them. The callbacks tied to a tab hold
 * guarded pointers, so one called after its target is gone does nothing or gives a neutral answer.
 * Making the object also installs the lookup that names request operations.
 */
#include "app/medios/MediosConsola.h"

#include "app/Emerger.h"
#include "app/EntornoApp.h"
#include "app/Medios.h"
#include "app/Principal.h"
#include "app/RegistroVentanas.h"
#include "presentations/editor/BotonColumna.h"
#include "presentations/editor/ColumnaLienzo.h"
#include "presentations/editor/TiraDiapositivas.h"
#include "presentations/editor/VistaPresentacion.h"
#include "video/editor/ComandosDeshacer.h"
#include "video/editor/HojaExportar.h"
#include "video/editor/Visor.h"
#include "video/editor/VistaVideo.h"
#include "video/inspector/ArmarEditor.h"
#include "video/requests/Bitacora.h"
#include "video/requests/Lexico.h"
#include "video/requests/ReglasVideo.h"
#include "video/requests/VistaMonitor.h"

namespace {

class MediosConsola final : public Medios {
public:
    // The lookup captures nothing, so it does not depend on this object staying alive.
    MediosConsola()
    {
        // The request operations are shown by the names of the rules (the user's, else the built-in).
        usarNombresDeReglas([](const QString& crudo) -> std::optional<QString> {
            if (const auto regla = ReglasVideo::compartida().buscarOperacion(crudo))
                return regla->nombre;
            const auto& fabrica = ReglasVideo::Datos::fabrica().operaciones;
            if (const auto it = fabrica.constFind(crudo); it != fabrica.cend())
                return it->nombre;
            // An operation in neither table gets no name, rather than its raw one.
            return std::nullopt;
        });
    }

    // The presentation editor of the tab's cloud presentation; its pieces come in by the
    // editor's orders once the presentation has opened.
    QWidget* presentacion(Principal& tab) override
    {
        // The dereference that makes the view below relies on this check; the caller gets null for
        // a tab without a presentation.
        if (!tab.pestana()->presentacion())
            return nullptr;
        QPointer<Principal> t(&tab);
        QPointer<Pestanero> p(tab.pestanero());
        VistaPresentacion::Enlaces e;
        e.alNombrar = [t](const QString& titulo) {
            if (t)
                t->alNombrar(titulo);
        };
        // Asked afresh on each call: a tab that is gone counts as not active.
        e.activa = [t] { return t && t->activa(); };
        e.empezarTrabajo = [p](bool animado) {
            if (p)
                p->empezarTrabajo(animado);
        };
        e.terminarTrabajo = [p] {
            if (p)
                p->terminarTrabajo();
        };
        e.quitarPortal = [p] {
            if (p)
                p->ponerPortal(std::nullopt);
        };
        e.ponerPortalTexto = [p](std::optional<QString> texto) {
            if (p)
                p->ponerPortalTexto(std::move(texto));
        };
        // No key is given when the tab is gone or has no environment.
        e.llave = [t]() -> std::optional<QString> { return t && t->entorno() ? t->entorno()->llave() : std::nullopt; };
        auto* vista = new VistaPresentacion(*tab.pestana()->presentacion(), std::move(e));
        QObject::connect(vista, &VistaPresentacion::editorListo, vista, [vista] {
            const auto& botones = vista->selector()->botones();
            // Each button takes its index as its order: three buttons use 0, 1 and 2, and the bar
            // follows with 3. A fourth button would share 3 with the bar.
            for (int i = 0; i < botones.size(); ++i)
                new Emerger(botones.at(i), i);
            new Emerger(vista->barra(), 3);
            new Emerger(vista->columna()->lienzo(), 4);
            new Emerger(vista->columna()->fila(), 6);
            new Emerger(vista->lateral(), 8);
            new Emerger(vista->tira(), 10);
        });
        return vista;
    }

    // The video and photo editor of "video" and "imagen" tabs: the tab's file or creation, its
    // title and creation reported back, the working overlay, the front flag and the key.
    QWidget* editor(Principal& tab) override
    {
        QPointer<Principal> t(&tab);
        QPointer<Pestanero> p(tab.pestanero());
        VistaVideo::Entrada e;
        // Only "imagen" selects the photo editor; any other view name gets the video one.
        e.paraImagen = tab.vista() == u"imagen";
        e.creacion = tab.pestana()->creacion();
        e.archivo = tab.pestana()->archivoPendiente();
        e.alCrear = [t](std::optional<QUuid> id) {
            if (t)
                t->alCrear(id);
        };
        e.alNombrar = [t](std::optional<QString> nombre) {
            if (t)
                t->alNombrar(std::move(nombre));
        };
        e.empezarTrabajo = [p](bool animado) {
            if (p)
                p->empezarTrabajo(animado);
        };
        e.terminarTrabajo = [p] {
            if (p)
                p->terminarTrabajo();
        };
        e.quitarPortal = [p] {
            // Unlike the presentation's link, this one leaves the `Pestanero` alone when no portal
            // is up.
            if (p && p->portal())
                p->ponerPortal(std::nullopt);
        };
        e.activa = [t] { return t && t->activa(); };
        e.llave = [t] { return t && t->entorno() ? t->entorno()->llave() : std::nullopt; };
        e.abrirMonitor = [] { ::abrirVentana(QStringLiteral("monitor")); };
        e.exportar = [](EdicionVideo& edicion) { HojaExportar::presentar(edicion); };
        auto* vista = new VistaVideo(std::move(e));
        armarEditor(*vista);
        // `activa` and `llave` answer only when asked, so these two signals prompt the view when
        // the front tab or the environment changes. Qt drops each connection when either end is
        // destroyed.
        if (p)
            QObject::connect(p, &Pestanero::delanteCambio, vista, &VistaVideo::revisarActiva);
        if (EntornoApp* entorno = tab.entorno())
            QObject::connect(entorno, &EntornoApp::cambio, vista, &VistaVideo::revisarLlave);
        // The pieces are taken right after `armarEditor`, with no signal to wait for as in the
        // presentation.
        new Emerger(vista->visor(), 4);
        new Emerger(vista->marcoInspector(), 7);
        new Emerger(vista->marcoLinea(), 10);
        return vista;
    }

    QWidget* monitor() override
    {
        // Each monitor is given the same shared log and rules, so several of them work on one set
        // of data.
        return new VistaMonitor(Bitacora::compartida(), ReglasVideo::compartida());
    }

    QString traducir(const QString& idea) override
    {
        return Lexico::traducir(idea).texto;
    }

    void armarDeshacer(QMenu* edicion) override
    {
        new ComandosDeshacer(edicion);
    }
};

} // namespace

Medios* crearMediosConsola()
{
    // Each call makes a new object and hands it over as a bare pointer; nothing here keeps it.
    return new MediosConsola;
}
