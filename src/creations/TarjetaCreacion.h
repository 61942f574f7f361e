#pragma once

#include "creations/Creacion.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>

class QPainter;

// The card of one creation in the gallery's grid: its picture (the thumbnail, the blue block of a
// presentation or the kind's icon), the kind's badge, the name, and a line with the kind, how long
// ago it changed and, once it reached the cloud, a cloud mark. The grid paints many of them and
// handles the pointer; this is the painting and the measures.
struct TarjetaCreacion {
    // Measures of the card.
    static constexpr qreal aspecto = 1.6;        // picture width to height
    static constexpr qreal radio = 18;
    static constexpr qreal separacion = 10;      // picture to caption
    static constexpr qreal margenTexto = 4;      // caption, left and right
    static constexpr qreal entreLineas = 3;
    static constexpr qreal iconoVacio = 28;
    static constexpr qreal iconoInsignia = 13;
    static constexpr qreal rellenoInsignia = 7;
    static constexpr qreal margenInsignia = 10;
    static constexpr qreal opacidadInsignia = 0.45;
    static constexpr qreal rellenoPresentacion = 16;
    static constexpr int lineasPresentacion = 3;
    static constexpr qreal iconoNube = 12;
    static constexpr qreal entreIconoNube = 5;
    static constexpr qreal escalaEncima = 1.02;

    // What the picture shows now.
    enum class Imagen { cargando, lista, ninguna };

    // Height of a card of the given width.
    static qreal alto(qreal ancho);
    static QRectF cuadroImagen(const QRectF& tarjeta);

    // Paints the card in `tarjeta` at `escala` about its centre, with `opacidad`. `imagen` is the
    // decoded thumbnail when `estado` is `lista`. A creation not on disk says so in red.
    static void pintar(QPainter& p, const QRectF& tarjeta, const Creacion& c, Imagen estado, const QImage* imagen,
                       const QDateTime& ahora, qreal escala = 1, qreal opacidad = 1, bool sinGuardar = false);
};
