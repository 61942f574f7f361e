/*
 * Holds colours as light and dark pairs and picks the value only when asked. Painting code calls
 * actual(), which takes the current appearance and passes through resolver(); since no result is
 * kept, a repaint is enough to follow a change, and repintarConTema() supplies that repaint.
 */
#include "design/ColorDinamico.h"

#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QWidget>

namespace {

QColor desdeRgb(quint32 rgb)
{
    // Red sits in the top byte of the three: 0xFF8000 gives 255, 128, 0.
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

ColorDinamico::ColorDinamico(const QColor& claro, const QColor& oscuro)
    : claro_(claro)
    , oscuro_(oscuro)
{
}

ColorDinamico::ColorDinamico(const QColor& claro, const QColor& oscuro, const QColor& claroContraste,
                             const QColor& oscuroContraste)
    : claro_(claro)
    , oscuro_(oscuro)
    , contraste_(std::make_pair(claroContraste, oscuroContraste))
{
}

// A colour built without contrast values skips the preference lookup altogether.
QColor ColorDinamico::resolver(bool oscuro) const
{
    // The contrast wish is read on every resolution, so a change shows at the next repaint.
    if (contraste_ && Preferencias::compartidas().booleano(QStringLiteral("masContraste")))
        return oscuro ? contraste_->second : contraste_->first;
    return oscuro ? oscuro_ : claro_;
}

QColor ColorDinamico::actual(qreal opacidad) const
{
    QColor c = resolver(Apariencia::actual().oscuro());
    // Multiplies the colour's own alpha instead of replacing it: 0.5 at opacity 0.4 ends at 0.2.
    // Opacities outside 0 to 1 are clamped.
    if (opacidad != 1.0)
        c.setAlphaF(float(c.alphaF() * std::clamp(opacidad, 0.0, 1.0)));
    return c;
}

ColorDinamico crearColorDinamico(quint32 claro, quint32 oscuro)
{
    return ColorDinamico(desdeRgb(claro), desdeRgb(oscuro));
}

ColorDinamico crearColorConContraste(quint32 claro, quint32 oscuro, quint32 claroContraste,
                                     quint32 oscuroContraste)
{
    return ColorDinamico(desdeRgb(claro), desdeRgb(oscuro), desdeRgb(claroContraste), desdeRgb(oscuroContraste));
}

void repintarConTema(QWidget* vista)
{
    // The widget is the context of both connections, so Qt drops them when it is destroyed and the
    // captured pointer is not used afterwards. Each call adds new connections, so one call per
    // widget is enough.
    QObject::connect(&Apariencia::actual(), &Apariencia::cambio, vista, [vista] { vista->update(); });
    QObject::connect(&Preferencias::compartidas(), &Preferencias::cambio, vista, [vista](const QString& clave) {
        if (clave == u"masContraste")
            vista->update();
    });
}
