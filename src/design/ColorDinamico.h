#pragma once

// A colour with a light and a dark value (and optionally a value of each for "masContraste"),
// resolved when painted. Public API:
//   ColorDinamico(claro, oscuro)                        plain light/dark pair
//   ColorDinamico(claro, oscuro, claroMas, oscuroMas)   also follows "masContraste"
//   QColor resolver(bool oscuro) const                  the value for an appearance (reads
//                                                       "masContraste" at this moment)
//   QColor actual(qreal opacidad = 1) const             the value for Apariencia::actual(),
//                                                       alpha multiplied by `opacidad`
//   crearColorDinamico(0xRRGGBB, 0xRRGGBB)              light first, then dark
//   crearColorConContraste(claro, oscuro, claroMas, oscuroMas)
//   repintarConTema(QWidget*)                           repaints the widget whenever the appearance
//                                                       or "masContraste" changes

#include <QColor>
#include <optional>

class QWidget;

class ColorDinamico {
public:
    ColorDinamico(const QColor& claro, const QColor& oscuro);
    ColorDinamico(const QColor& claro, const QColor& oscuro, const QColor& claroContraste,
                  const QColor& oscuroContraste);

    QColor resolver(bool oscuro) const;
    QColor actual(qreal opacidad = 1.0) const;

    bool sigueContraste() const { return contraste_.has_value(); }

private:
    QColor claro_;
    QColor oscuro_;
    std::optional<std::pair<QColor, QColor>> contraste_;
};

ColorDinamico crearColorDinamico(quint32 claro, quint32 oscuro);
ColorDinamico crearColorConContraste(quint32 claro, quint32 oscuro, quint32 claroContraste,
                                     quint32 oscuroContraste);

// Keeps a widget's paint in step with the theme: one update() per appearance or contrast change.
void repintarConTema(QWidget* vista);
