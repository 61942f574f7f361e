#pragma once

// The growing entrance of a bar: its view is scaled up from its bottom edge, on a spring
// delayed by its place in the stagger (0.02 s each), while the entrance of its key plays;
// otherwise, and under `quieto()`, it is drawn at full size. The view paints through it.
// Public API:
//   new Crecer(vista, orden, clave)   owned by `vista`; starts when `vista` is first shown
//   escala()                          0 … 1, the height drawn now
//   aplicar(p, rect)                  scales the painter about the bottom edge of `rect`

#include "design/Animacion.h"

#include <QObject>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

class Crecer : public QObject {
    Q_OBJECT
public:
    Crecer(QWidget* vista, int orden, const QString& clave);

    static double retraso(int orden) { return orden * 0.02; }
    double escala() const { return resorte_.valor(); }
    void aplicar(QPainter& p, const QRectF& rect) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* vista_;
    int orden_;
    bool crece_;
    bool empezado_ = false;
    Resorte resorte_;
};
