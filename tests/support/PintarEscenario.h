#pragma once

#include "presentations/slides/Escenario.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>

#include <memory>

// One 1920 × 1080 frame of the stage on a transparent picture, for the slide tests: the package's
// slide at reveal step `paso`, `ahora` seconds on the stage's clock, with the steps' arrival times.
inline QImage pintarEscenarioPrueba(const std::shared_ptr<const Paquete>& paquete, qint64 paso, bool estatico, double ahora,
                                    QList<double> llegadas = {})
{
    Diapositivas::EstadoEscenario es;
    es.paquete = paquete;
    es.paso = paso;
    es.estatico = estatico;
    es.llegadas = std::move(llegadas);
    QImage img(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Diapositivas::pintarEscenario(p, QSizeF(img.size()), es, ahora, nullptr, true);
    return img;
}

// Checks for the slide captures: what a frame shows, not only that it was saved.
struct TintaCaptura {
    int pixeles = 0;        // pixels that differ from the background
    double luminancia = 0;  // their mean luminance, 0…1
};

// The pixels of `zona` that differ from `fondo` by more than `tolerancia` in some channel.
inline TintaCaptura tintaEn(const QImage& img, const QRect& zona, const QColor& fondo, int tolerancia = 40)
{
    TintaCaptura t;
    double suma = 0;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    const QRect r = zona.intersected(rgb.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = fila[x];
            if (std::abs(qRed(c) - fondo.red()) > tolerancia || std::abs(qGreen(c) - fondo.green()) > tolerancia
                || std::abs(qBlue(c) - fondo.blue()) > tolerancia) {
                ++t.pixeles;
                suma += (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0;
            }
        }
    }
    t.luminancia = t.pixeles ? suma / t.pixeles : 0;
    return t;
}

// A settled 1920 × 1080 capture of a slide: the theme's background in the corners, the title
// band inked in the theme's ink (darker than a light background, lighter than a dark one), and
// ink below it. Empty when it holds, else what is wrong.
inline QString revisarCaptura(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice = 0)
{
    const QColor fondo = Diapositivas::temaDeEscenario(paquete.get(), indice, 1).fondo;
    for (const QPoint& esquina : {QPoint(3, 3), QPoint(1916, 3), QPoint(3, 1076), QPoint(1916, 1076)}) {
        const QColor c = img.pixelColor(esquina);
        if (std::abs(c.red() - fondo.red()) > 3 || std::abs(c.green() - fondo.green()) > 3 || std::abs(c.blue() - fondo.blue()) > 3)
            return QStringLiteral("esquina (%1, %2): %3, fondo %4").arg(esquina.x()).arg(esquina.y()).arg(c.name(), fondo.name());
    }
    const TintaCaptura titulo = tintaEn(img, QRect(0, 40, 1920, 300), fondo);
    if (titulo.pixeles < 800)
        return QStringLiteral("sin título: %1 píxeles de tinta").arg(titulo.pixeles);
    const double luzFondo = (0.2126 * fondo.red() + 0.7152 * fondo.green() + 0.0722 * fondo.blue()) / 255.0;
    if ((luzFondo > 0.5) != (titulo.luminancia < luzFondo))
        return QStringLiteral("la tinta del título (%1) no contrasta con el fondo (%2)").arg(titulo.luminancia).arg(luzFondo);
    const TintaCaptura cuerpo = tintaEn(img, QRect(0, 340, 1920, 700), fondo);
    if (cuerpo.pixeles < 2000)
        return QStringLiteral("cuerpo vacío: %1 píxeles de tinta").arg(cuerpo.pixeles);
    return {};
}

// Every pixel of a capture that differs from its slide's background.
inline int tintaTotal(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice = 0)
{
    return tintaEn(img, img.rect(), Diapositivas::temaDeEscenario(paquete.get(), indice, 1).fondo).pixeles;
}
