#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <functional>

class QPainter;
class QWidget;

// Draws a view with its children at an opacity, or through any drawing of its picture (moved,
// scaled, blurred, with a glow), without a graphics effect, so that veiled views can sit inside
// each other. While the veil is on, the view's own painting is held back and a layer stacked just
// above it draws a picture of it, taken again on each `actualizar` (each animation frame), on a
// resize, when the appearance changes, and where the view or a child repaints itself (only that part
// is taken again and the layer repaints only where it changed, so a repaint that changes nothing
// stops there). A veil inside
// a veiled view is drawn through its own layer in the outer picture. Input and focus stay with the
// view.
class Velo : public QObject {
    Q_OBJECT
public:
    // Draws `foto` on the layer; `donde` is where the view sits in the layer's coordinates.
    // The painter's opacity is already the veil's.
    using Pintor = std::function<void(QPainter& p, const QPixmap& foto, const QRectF& donde)>;

    // `margen`: the room around the view the drawing may reach (offsets, glows).
    explicit Velo(QWidget* vista, qreal margen = 0);
    ~Velo() override;

    // A plain veil: on below 1, off at 1.
    void ponerOpacidad(qreal opacidad);
    qreal opacidad() const { return opacidad_; }
    // A drawing of its own; the veil is then on while `activar(true)` says so.
    void ponerPintor(Pintor pintor);
    void activar(bool activo);
    bool activo() const { return activo_; }

    // Takes a fresh picture of the view and repaints the layer.
    void actualizar();

    QWidget* vista() const { return vista_; }
    // The layer that shows the view while the veil is on (none without a parent view).
    QWidget* capa() const;

    // A picture of `w` and its children as they hold, whatever veils `w` sits in; veils inside it
    // are drawn as they show (`QWidget::grab` of a veiled view is empty: its paints are held back).
    // Only `parte` of it (its own coordinates) when given.
    static QPixmap retratar(QWidget* w, const QRect& parte = QRect());
    // The part of `w` its parent can show (a list in a scroll area is much taller than its view).
    static QRect parteVisible(QWidget* w);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Capa;
    void aplicar();
    void vigilar(QWidget* w, bool vigilar);
    void colocarCapa();
    void pintar(QPainter& p);
    // Takes the picture again, whole or only `zona` (the view's coordinates) when not empty;
    // returns what changed in it.
    QRegion fotografiar(const QRegion& zona);
    // The part of the view the picture holds: with a plain veil only what its parent can show.
    QRect zonaFoto() const;
    void retomar(bool soloSiCambia);

    QPointer<QWidget> vista_;
    QPointer<Capa> capa_;
    qreal margen_;
    qreal opacidad_ = 1;
    bool forzado_ = false;
    bool activo_ = false;
    bool retomar_ = false;
    // What the view painted since its picture was taken.
    QRegion sucio_;
    Pintor pintor_;
    QPixmap foto_;
    // Where the picture's top left sits in the view.
    QPoint origen_;
};
