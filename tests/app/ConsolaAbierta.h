#pragma once

#include "app/BarraPestanas.h"
#include "app/EntornoApp.h"
#include "app/Principal.h"
#include "app/TavroConsoleApp.h"
#include "app/VentanaPestanas.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/VistaPresentacion.h"
#include "support/EstudioFalso.h"
#include "support/ServicioFalso.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>

// The console's windows as a test reaches them: the tab model and tabs of a main window.
inline VentanaPestanas* pestanasDe(QWidget* w)
{
    auto* v = qobject_cast<QMainWindow*>(w);
    return v ? qobject_cast<VentanaPestanas*>(v->centralWidget()) : nullptr;
}

inline Pestanero* modeloDe(QWidget* w)
{
    VentanaPestanas* p = pestanasDe(w);
    return p ? p->pestanero() : nullptr;
}

inline Principal* tabDe(QWidget* ventana, int i)
{
    VentanaPestanas* pestanas = pestanasDe(ventana);
    return qobject_cast<Principal*>(pestanas->contenidoDe(pestanas->pestanero()->pestanas()[i]->id()));
}

inline void cerrarTodo()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens a main window, active and done restoring its tabs, and tells it the sign-in changed;
// null when it never gets there.
inline QWidget* abrirPrincipal(TavroConsoleApp& app)
{
    QWidget* v = app.abrirVentana(QStringLiteral("principal"));
    if (!QTest::qWaitForWindowActive(v) || !QTest::qWaitFor([&] { return !app.entorno()->restaurando(); }))
        return nullptr;
    emit app.entorno()->cambio();
    return v;
}

// «Ventas», a presentation of the fake studio, with the service and the studio emptied first.
inline qint64 agregarVentas(ServicioFalso& servicio, EstudioFalso& estudio)
{
    servicio.limpiar();
    estudio.limpiar();
    EstudioFalso::Item item;
    item.tipo = QStringLiteral("presentacion");
    item.titulo = QStringLiteral("Ventas");
    item.contenido = QJsonDocument::fromJson(R"({"titulo": "Ventas", "diapositivas": [
        {"tipo": "unirse", "titulo": "Únete"}, {"tipo": "portada", "titulo": "Ventas 2025 📈"}]})").object();
    return estudio.agregar(item);
}

// Opens presentation `id` in `tab` and leaves an edit of its title there that the studio refuses.
inline QPointer<VistaPresentacion> editarSinNube(Principal* tab, EstudioFalso& estudio, qint64 id, const QString& titulo)
{
    tab->abrirPresentacion(id, QStringLiteral("Ventas"));
    QPointer<VistaPresentacion> vista = qobject_cast<VistaPresentacion*>(tab->pantalla());
    [&] {
        QVERIFY2(vista, tab->pantalla()->metaObject()->className());
        QTRY_VERIFY(vista->obra() || vista->falla());
        QVERIFY2(vista->obra(), qPrintable(vista->falla().value_or(QString())));
        estudio.estadoGuardar = 503;
        vista->obra()->cambiarCampoGeneral(QStringLiteral("titulo"), Valor::deTexto(titulo));
        QTRY_COMPARE(vista->obra()->estado().caso, ObraEditable::Estado::Caso::error);
    }();
    return vista;
}

// The console signed in as far as its tabs know; with `dentro`, while it holds true (the test
// flips it and emits the environment's change).
inline void dentroSinVigia(TavroConsoleApp& app, const bool* dentro = nullptr)
{
    app.entorno()->llave = [dentro] { return !dentro || *dentro ? std::optional(QStringLiteral("llave-ana")) : std::nullopt; };
    app.entorno()->sesion = [dentro] { return !dentro || *dentro ? std::optional(QStringLiteral("s")) : std::nullopt; };
}

// Leaves the front tab of window `v` as the user does: "teclas" (Ctrl+W), "boton" (the tab's close
// button), "menu" (Archivo › Cerrar pestaña) or "ir" (the Ir menu's key for «Tu uso»: the tab
// stays, its screen goes).
inline void dejarPestana(QWidget* v, const QString& como)
{
    Pestanero* m = modeloDe(v);
    if (como == u"teclas") {
        QTest::keyClick(v, Qt::Key_W, Qt::ControlModifier);
    } else if (como == u"boton") {
        BarraPestanas::BotonPestana* b = pestanasDe(v)->barra()->boton(m->delante());
        QVERIFY(b && b->cierreVisible());
        QTest::mouseClick(b->botonCerrar(), Qt::LeftButton);
    } else if (como == u"ir") {
        const auto lugares = m->pestanaDelante()->lugares();
        const auto uso = std::ranges::find(lugares, QStringLiteral("uso"), &Pestanero::Lugar::id);
        QVERIFY(uso != lugares.end());
        const int i = int(uso - lugares.begin()) + 1;
        QTest::keyClick(v, Qt::Key(Qt::Key_0 + i), Qt::ControlModifier | Qt::AltModifier);
    } else {
        QVERIFY(como == u"menu");
        QMenu* archivo = nullptr;
        for (QAction* a : qobject_cast<QMainWindow*>(v)->menuBar()->actions())
            if (a->text() == u"Archivo")
                archivo = a->menu();
        QVERIFY(archivo);
        QAction* fila = nullptr;
        for (QAction* a : archivo->actions())
            if (a->text() == u"Cerrar pestaña")
                fila = a;
        QVERIFY(fila);
        archivo->popup(v->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(archivo));
        QTest::mouseClick(archivo, Qt::LeftButton, {}, archivo->actionGeometry(fila).center());
    }
}
