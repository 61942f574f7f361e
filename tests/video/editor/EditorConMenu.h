#pragma once

// The whole editor as the console shows it, over a scripted player, for the tests that drive it
// through its keys, request box and answer rows.

#include "creations/Galeria.h"
#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "video/editor/ComandosDeshacer.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/VistaVideo.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReproductorFalso.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// An editor in a main window with the app's Edit menu, its request panel in the side slot, as
// the console shows it; keys go to the window as the platform delivers them.
struct EditorConMenu {
    QTemporaryDir carpeta;
    RelojVirtual reloj;
    Galeria galeria{carpeta.path()};
    ReproductorFalso* reproductor = new ReproductorFalso;
    QMainWindow ventana;
    VistaVideo* vista = nullptr;
    PanelTavro* panel = nullptr;

    // `llave`: the signed-in user's key the tab hands the editor; none: signed out.
    explicit EditorConMenu(std::optional<QString> llave = std::nullopt)
    {
        new ComandosDeshacer(ventana.menuBar()->addMenu(QStringLiteral("Edición")));
        VistaVideo::Entrada entrada;
        entrada.activa = [] { return true; };
        if (llave)
            entrada.llave = [llave] { return llave; };
        vista = new VistaVideo(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, reproductor});
        ventana.setCentralWidget(vista);
        panel = new PanelTavro(*vista);
        vista->ponerInspector(panel);
        ventana.resize(1300, 860);
    }
    EdicionVideo& sesion() { return *vista->edicion(); }
    // A ready video of one 10-second source with pieces "0-4 4-10", in the active window.
    void abrir()
    {
        sesion().ponerFuentes(crearFuentes({10}));
        sesion().ponerDuracion(10);
        sesion().ponerPiezas(leerPiezas(QStringLiteral("0-4 4-10")));
        sesion().ponerVisible(true);
        sesion().ponerEstado(EdicionVideo::Estado::listo());
        ventana.show();
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
    }
    QWindow* teclado() { return ventana.windowHandle(); }
};

