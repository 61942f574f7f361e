#pragma once

// The "grafica" slide: the heading and a note in a left column and, on the right, a bar chart or a
// line chart of the slide's points. Public API:
//   Diapositivas::Grafica{d}: maquetar(entorno), esCurva(), maximo(puntos)
//   Grafica::puntosDe(datos, paquete)   the points; a CSV file's are kept until it changes
//   Grafica::Barras{d, puntos}: destacadas(), espacio(n), tamanoTexto(n), alto(valor, h, m), cuenta(i)
//   Grafica::Curva{d, puntos}: posiciones(ancho, alto), texto(i), alcanzado(i, f), llegada(i)
//   Grafica::Trazo{puntos}: camino(), recortar(fraccion)

#include "presentations/document/Show.h"
#include "presentations/slides/Cuenta.h"
#include "presentations/slides/Maqueta.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

struct Paquete;

namespace Diapositivas {

struct Grafica {
    struct Barras {
        Diapositiva d;
        QList<Punto> puntos;

        // Points marked `destacado`; with none, the last bar alone.
        QList<bool> destacadas() const;
        static qreal espacio(qsizetype n) { return n >= 9 ? 14 : 30; }
        static qreal tamanoTexto(qsizetype n) { return n >= 7 ? 22 : 28; }
        // A bar never goes below 10, so a zero or negative value still shows.
        static qreal alto(double valor, qreal h, double m);
        Cuenta cuenta(qsizetype i) const;
        void maquetar(Maqueta& m, const QRectF& area, const Entorno& e) const;
    };

    struct Trazo {
        QList<QPointF> puntos;

        // Cubics leaving and reaching every point horizontally, so the curve never overshoots.
        QPainterPath camino() const;
        // The first `fraccion` of the curve's length, as a polyline sampled along it.
        QPainterPath recortar(double fraccion) const;
        // The curve sampled densely: points and their running length.
        struct Muestras {
            QList<QPointF> puntos;
            QList<qreal> largos;
        };
        Muestras muestrear() const;
        static QPainterPath recortar(const Muestras& m, double fraccion);
    };

    struct Curva {
        Diapositiva d;
        QList<Punto> puntos;

        qsizetype pasos() const { return puntos.size() >= 2 ? puntos.size() - 1 : 1; }
        // Point i in an area `ancho` × `alto`: the top 60 free for values, the bottom 90 for labels.
        QList<QPointF> posiciones(qreal ancho, qreal alto) const;
        // prefijo + the value with `decimales` (0 when absent) + unidad
        QString texto(qsizetype i) const;
        bool alcanzado(qsizetype i, double fraccion) const { return fraccion >= double(i) / double(pasos()) - 0.001; }
        // The drawn fraction `tiempo` seconds after the chart is first shown.
        static double fraccion(double tiempo, bool estatico);
        // When the line reaches point i.
        double llegada(qsizetype i) const;
        void maquetar(Maqueta& m, const QRectF& area, const Entorno& e) const;
    };

    Diapositiva d;

    bool esCurva() const;
    static double maximo(const QList<Punto>& puntos);
    static QList<Punto> puntosDe(const std::optional<Datos>& datos, const Paquete* paquete);
    Maqueta maquetar(const Entorno& e) const;

    static constexpr qreal anchoColumna = 520;
    static constexpr qreal entreColumnas = 70;
};

} // namespace Diapositivas
