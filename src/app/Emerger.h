#pragma once

#include "design/Animacion.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class Pestanero;
class Velo;
class QWidget;

// Hides a piece of a screen while its tab's working overlay works, and brings it back when the
// overlay opens: at once at the window's centre, up to 0.4 s later towards the corners. Pieces of
// tabs that are not in front are never hidden. Use: `new Emerger(pieza, orden)`; it belongs to
// the piece and finds the window's tabs itself once the piece sits in a tab window.
class Emerger : public QObject {
    Q_OBJECT
public:
    Emerger(QWidget* pieza, int orden);

    int orden() const { return orden_; }
    // Whether the piece is hidden now (its tab is in front and the overlay works).
    bool oculto() const;
    double opacidad() const { return opacidad_.valor(); }

    // The delay before a piece with frame `marco` fades back in, in a window whose frame is
    // `ventana` (both in screen coordinates): (1 − q) × 0.4 s with q = (1 − min(d / R, 1))^(1/3).
    static double retraso(const QRectF& marco, const QRectF& ventana);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buscarVentana();
    void seguir();

    QPointer<QWidget> pieza_;
    int orden_;
    QPointer<Pestanero> pestanero_;
    Velo* velo_;
    ValorSuave opacidad_{1.0};
    QRectF marco_;
    bool ocultoAntes_ = false;
};
