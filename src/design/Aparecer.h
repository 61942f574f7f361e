#pragma once

// The entrance of a block: it slides up 14 points, grows from 97 % and sharpens while it fades
// in, on a spring delayed by its place in the stagger (0.05 s each, at most 0.6 s). Under
// `quieto()` it is a plain 0.2 s fade. Drawn through a veil that lifts itself when done.
// Public API:
//   Aparecer::aplicar(vista, clave, orden, siempre)
//     siempre: the entrance plays every time; else without a key it never plays; else it plays
//     while marcarPrimeraAparicion(clave) answers true
//   Aparecer::retraso(orden), visible(), avance(), activo()

#include "design/Animacion.h"

#include <QImage>
#include <QObject>
#include <optional>

class QPainter;
class QPixmap;
class QRectF;
class Velo;
class QWidget;

class Aparecer : public QObject {
    Q_OBJECT
public:
    static Aparecer* aplicar(QWidget* vista, std::optional<QString> clave, int orden, bool siempre);

    static double retraso(int orden) { return std::min(orden, 12) * 0.05; }
    bool visible() const { return visible_; }
    // Progress of the entrance now, 0 (hidden) to 1 (in place).
    double avance() const;
    // Whether the entrance still draws the block (false once it has arrived).
    bool activo() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Aparecer(QWidget* vista, bool visible, int orden);
    void empezar();
    void seguir();
    void dibujar(QPainter& p, const QPixmap& foto, const QRectF& donde);

    QWidget* vista_;
    Velo* velo_;
    bool visible_;
    int orden_;
    bool quieto_ = false;
    Resorte resorte_;
    ValorSuave fundido_;
    QImage borroso_;
    qint64 claveBorroso_ = 0;
};
