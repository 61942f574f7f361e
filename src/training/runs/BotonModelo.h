#pragma once

// The run header's model button: the owner's avatar, the model's display name and a chevron,
// on a small tonal button that runs its caller's action. Public API:
//   BotonModelo(nombre, dueno, compacto, accion, padre)
//   nombreMostrado()   formatearNombreModelo(nombre)
//   ladoAvatar(), ladoChevron()
// The accessible name is "<display name>: ver todos los entrenamientos".

#include "design/BotonTavro.h"
#include "service/Registros.h"

#include <functional>
#include <optional>

class BotonModelo : public BotonTavro {
    Q_OBJECT
public:
    BotonModelo(const QString& nombre, const std::optional<API::Dueno>& dueno, bool compacto, std::function<void()> accion,
                QWidget* padre = nullptr);

    QString nombre() const { return nombre_; }
    QString nombreMostrado() const { return mostrado_; }
    std::optional<QString> avatar() const;
    qreal ladoAvatar() const;
    qreal ladoChevron() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont fuenteNombre() const;

    QString nombre_;
    QString mostrado_;
    std::optional<API::Dueno> dueno_;
    bool compacto_;
};
