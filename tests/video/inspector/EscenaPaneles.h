#pragma once

// A session for the panel tests: one source cut into pieces, a playhead the test moves, the
// virtual clock that times the grouping of undo steps, and a window that holds the panel at
// the inspector's width.

#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "video/inspector/Inspector.h"
#include "video/requests/EdicionVideo.h"

#include <QApplication>
#include <QTest>
#include <QPointer>
#include <QWidget>

#include <memory>

struct EscenaPaneles {
    RelojVirtual reloj;
    std::unique_ptr<EdicionVideo> sesion = std::make_unique<EdicionVideo>(nullptr, &reloj);
    double cabezal = 0;
    std::unique_ptr<QWidget> ventana;

    explicit EscenaPaneles(const QString& piezas = QStringLiteral("0-10"), double duracion = 60)
    {
        sesion->ponerFuentes(crearFuentes({duracion}));
        sesion->ponerDuracion(duracion);
        sesion->ponerPiezas(leerPiezas(piezas));
        sesion->ponerReproductor([this] { return cabezal; });
    }

    // Shows `panel` at the inspector's inner width.
    template <class P>
    P* mostrar(P* panel, int alto = 760)
    {
        ventana = std::make_unique<QWidget>();
        panel->setParent(ventana.get());
        panel->setGeometry(0, 0, 298, alto);
        ventana->resize(298, alto);
        ventana->show();
        QApplication::processEvents();
        return panel;
    }

    // The whole side panel on `herramienta`, once the panel before it has faded out. Inside a
    // window of fixed size, so the panel's growing does not resize a window.
    Inspector* mostrarInspector(Herramienta herramienta, int alto)
    {
        ventana = std::make_unique<QWidget>();
        ventana->setFixedSize(330, alto);
        auto* inspector = new Inspector(*sesion, {}, ventana.get());
        inspector->setGeometry(0, 0, 330, alto);
        ventana->show();
        sesion->ponerHerramienta(herramienta);
        if (!QTest::qWaitFor([inspector] { return !inspector->findChild<QWidget*>(QStringLiteral("saliente")); }, 5000))
            QTest::qFail("el panel anterior no se fue", __FILE__, __LINE__);
        return inspector;
    }

    QUuid agregar(const Superpuesto::Tipo& tipo, double inicio = 1, double largo = 3)
    {
        const QUuid id = sesion->agregarSuperpuesto(tipo, inicio, largo);
        return id;
    }

    Superpuesto superpuesto(int i = 0) const { return sesion->superpuestos().at(i); }
};
