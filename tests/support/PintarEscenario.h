#pragma once

#include "presentations/slides/Escenario.h"
#include "support/RevisarCaptura.h"

#include <QImage>
#include <QPainter>
#include <QString>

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

// The slide checks of support/RevisarCaptura.h, on the background of the package's theme.

// A settled 1920 × 1080 capture of slide `indice` (see revisarDiapositiva). Empty when it holds,
// else what is wrong.
inline QString revisarCaptura(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice = 0)
{
    return revisarDiapositiva(img, Diapositivas::temaDeEscenario(paquete.get(), indice, 1).fondo);
}

// Every pixel of a capture that differs from its slide's background.
inline int tintaTotal(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice = 0)
{
    return tintaEn(img, img.rect(), Diapositivas::temaDeEscenario(paquete.get(), indice, 1).fondo).pixeles;
}
