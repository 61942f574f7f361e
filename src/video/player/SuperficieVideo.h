#pragma once

#include <QPointer>
#include <QWidget>

class ReproductorComposicion;

// Where the preview plays: paints the player's newest frame fitted and centred, at the screen's
// pixel ratio, and tells the player the pixel size to compose at. Outside the picture it paints
// nothing, so the player area shows through.
class SuperficieVideo : public QWidget {
    Q_OBJECT
public:
    explicit SuperficieVideo(QWidget* padre = nullptr);

    void ponerReproductor(ReproductorComposicion* reproductor);
    ReproductorComposicion* reproductor() const { return reproductor_; }

    // Where a picture of `tamano` pixels lands in a widget of `caja`, fitted and centred.
    static QRectF encajar(QSizeF tamano, QSizeF caja);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void avisarTamano();

    QPointer<ReproductorComposicion> reproductor_;
};
