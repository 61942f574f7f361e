/*
 * Draws a slide through the stage's own painter into an off-screen picture, and judges such
 * pictures against the background of the slide's theme with the ink checks of the shared header.
 */
#include "presentations/slides/Escenario.h"
#include "support/RevisarCaptura.h"

#include <QPainter>

QImage pintarEscenarioPrueba(const std::shared_ptr<const Paquete>& paquete, qint64 paso, bool estatico, double ahora,
                             QList<double> llegadas)
{
    Diapositivas::EstadoEscenario es;
    es.paquete = paquete;
    es.paso = paso;
    es.estatico = estatico;
    es.llegadas = std::move(llegadas);
    QImage img(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels; without this fill, whatever the stage leaves
    // unpainted would show random colours.
    img.fill(Qt::transparent);
    QPainter p(&img);
    Diapositivas::pintarEscenario(p, QSizeF(img.size()), es, ahora, nullptr, true);
    return img;
}

QString revisarCaptura(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice)
{
    return revisarDiapositiva(img, Diapositivas::temaDeEscenario(paquete.get(), indice, 1).fondo);
}

int tintaTotal(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice)
{
    return tintaEn(img, img.rect(), Diapositivas::temaDeEscenario(paquete.get(), indice, 1).fondo).pixeles;
}
