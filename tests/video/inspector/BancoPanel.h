#pragma once

// A session with three pieces on a virtual clock, and a window that holds one inspector panel,
// for the tests of the tool panels.

#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

struct BancoPanel {
    RelojVirtual reloj;
    std::unique_ptr<EdicionVideo> sesion = std::make_unique<EdicionVideo>(nullptr, &reloj);
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();

    explicit BancoPanel(const QString& piezas = QStringLiteral("0-10 20-30 40-50"))
    {
        sesion->ponerFuentes(crearFuentes({60}));
        sesion->ponerDuracion(60);
        sesion->ponerPiezas(leerPiezas(piezas));
        ventana->resize(330, 900);
        auto* columna = new QVBoxLayout(ventana.get());
        // The window keeps its size; the offscreen platform cannot take size hints.
        columna->setSizeConstraint(QLayout::SetNoConstraint);
    }

    // Puts the panel in the window and shows it.
    template <class P>
    P* poner(P* panel)
    {
        ventana->layout()->addWidget(panel);
        ventana->show();
        return panel;
    }

    const EdicionVideo::Pieza& pieza(int i) const { return sesion->piezas().at(i); }
    void elegirPieza(int i) { sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, pieza(i).id}); }
    void avanzar(double segundos)
    {
        reloj.avanzar(std::chrono::milliseconds(qint64(segundos * 1000)));
        QCoreApplication::sendPostedEvents();
    }
};

inline void pulsar(QWidget* boton)
{
    QVERIFY(boton);
    emit static_cast<BotonBase*>(boton)->pulsado();
}

inline void mover(FilaDeslizador* fila, double valor)
{
    QVERIFY(fila);
    emit fila->deslizador()->movido(valor);
}

inline BotonTavro::Tipo tipoDe(BotonTavro* b)
{
    return b->estilo().tipo;
}
