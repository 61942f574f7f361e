#pragma once

#include "platform/Apariencia.h"
#include "support/Capturas.h"

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>

// A capture that is looked at, not only saved: in light and in dark the view is grabbed as
// `capturar` saves it for a person, and `mirar` checks what the picture shows. Zones handed to
// the helpers below are in the view's points.
inline void mirarAmbos(QWidget* vista, const QString& nombre, const std::function<void(const QImage&, bool oscuro)>& mirar)
{
    for (bool oscuro : {false, true}) {
        Apariencia::actual().forzar(oscuro);
        vista->update();
        QApplication::processEvents();
        QImage foto(capturar(vista, nombre));
        foto.setDevicePixelRatio(qreal(foto.width()) / std::max(1, vista->width()));
        mirar(foto, oscuro);
        if (QTest::currentTestFailed())
            break;
    }
    Apariencia::actual().forzar(std::nullopt);
}

inline bool colorDistinto(const QColor& a, const QColor& b, int umbral = 48)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > umbral;
}

// The pixels of `zona` (points) whose colour is far from `fondo`.
inline int tintaSobre(const QImage& foto, const QRectF& zona, const QColor& fondo, int umbral = 48)
{
    const qreal e = foto.devicePixelRatio();
    const QRect r = QRectF(zona.topLeft() * e, zona.size() * e).toAlignedRect().intersected(foto.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colorDistinto(foto.pixelColor(x, y), fondo, umbral);
    return n;
}

// The pixels of `zona` (points) that differ between two pictures of the same view.
inline int pixelesDistintos(const QImage& a, const QImage& b, const QRectF& zona, int umbral = 48)
{
    const qreal e = a.devicePixelRatio();
    const QRect r = QRectF(zona.topLeft() * e, zona.size() * e).toAlignedRect().intersected(a.rect()).intersected(b.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colorDistinto(a.pixelColor(x, y), b.pixelColor(x, y), umbral);
    return n;
}

// The colour at a point (points) of the picture.
inline QColor colorEn(const QImage& foto, QPointF punto)
{
    return foto.pixelColor((punto * foto.devicePixelRatio()).toPoint());
}
