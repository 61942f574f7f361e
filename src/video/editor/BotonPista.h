#pragma once

#include "design/BotonTavro.h"

#include <QString>

#include <functional>

// The small tonal button of the timeline's header and tracks: an icon, its name only when
// `conNombre`, the help text as tooltip and the name for accessibility. A click runs `accion`.
class BotonPista : public BotonTavro {
    Q_OBJECT
public:
    BotonPista(const QString& icono, const QString& nombre, const QString& ayuda, bool conNombre,
               std::function<void()> accion, QWidget* padre = nullptr);

    const QString& nombre() const { return nombre_; }
    // The header's buttons are drawn smaller so the header fits above the tracks.
    void ponerEscala(double escala);

private:
    QString nombre_;
};
