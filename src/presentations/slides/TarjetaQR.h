#pragma once

// The room's card and address line on the join slide: a white card with the QR code of the
// presentation web service's address, and the service's host over a room-code placeholder. Both
// scale with `tamano` (reference units; the painter carries the stage's scale). Public API:
//   Diapositivas::crearImagenQR(texto, oscuro, claro)   level M, 8-bit; 12 × 12 pixels a module
//   Diapositivas::direccionSala()                       "https://…", no path, no query
//   Diapositivas::TarjetaQR{tamano}: medir(), radio(), pintar(p, origen, entorno)
//   Diapositivas::DireccionSala{tamano}: medir(entorno), pintar(p, origen, entorno), host()

#include "presentations/slides/Entorno.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace Diapositivas {

std::optional<QImage> crearImagenQR(const QString& texto, const QColor& oscuro, const QColor& claro);
QString direccionSala();

struct TarjetaQR {
    qreal tamano = 0;

    static constexpr int pixelesModulo = 12;

    qreal margen() const { return 0.07 * tamano; }
    qreal radio() const { return 0.08 * tamano; }
    QSizeF medir() const { return QSizeF(tamano + 2 * margen(), tamano + 2 * margen()); }
    // The card stays white and its modules dark whatever the theme.
    void pintar(QPainter& p, const QPointF& origen, const Entorno& e) const;
};

struct DireccionSala {
    qreal tamano = 0;

    static QString host();
    static QString marcador() { return QString(6, QChar(0x00B7)); }
    QSizeF medir(const Entorno& e) const;
    void pintar(QPainter& p, const QPointF& origen, const Entorno& e) const;
};

} // namespace Diapositivas
