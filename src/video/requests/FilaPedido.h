#pragma once

#include "design/BotonBase.h"
#include "design/ColorDinamico.h"
#include "video/requests/Bitacora.h"

#include <optional>

// One request in the monitor's list: the request on one line, its result (or "…") below, and
// the verdict's icon at the end; filled with the accent when it is the chosen one. A click
// emits `pulsado`.
class FilaPedido : public BotonBase {
    Q_OBJECT
public:
    // The icon at the end of a row.
    struct Icono {
        QString nombre;
        qreal tamano;
        ColorDinamico color;
        QString ayuda;  // hover help; empty for none
    };
    // The verdict's icon; the question mark when the request asked and has no verdict; none else.
    static std::optional<Icono> iconoDe(const Bitacora::Registro& r);

    FilaPedido(const Bitacora::Registro& r, bool elegido, QWidget* padre = nullptr);

    const Bitacora::Registro& registro() const { return r_; }
    bool elegido() const { return elegido_; }
    // Repaints only when something shown changed.
    void ponerRegistro(const Bitacora::Registro& r);
    void ponerElegido(bool elegido);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QRectF cuadroIcono() const;

    Bitacora::Registro r_;
    bool elegido_;
};
