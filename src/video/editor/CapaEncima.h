#pragma once

#include "video/editor/ElementoEncima.h"
#include "video/editor/MarcoRecorte.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class EdicionVideo;
class EfectoPorCuadro;
class LienzoDibujo;
class QPainter;
class ReproductorVideo;

// The canvas over the video, laid exactly over the player's frames: it draws the overlays of the
// edit at the player's time with their entrance and exit animations (they are burnt in only at
// export), lets a click select a text, sticker or picture and a drag move it, and shows the
// outline of the output format. In drawing mode the drawing surface lies over the video
// rectangle; in crop mode only the crop frame shows; while comparing nothing does.
// It repaints on every display frame while shown and on every frame the player presents.
//
//   calcularMarco(lienzo, video)  the video fitted whole and centred; zero without a size
//   marco()                       that rectangle for this canvas and the session's video size
//   modo()                        what the canvas shows now, from the session
//   tiempo()                      the player's time (0 when not finite or negative)
//   elementos()                   the texts, stickers and pictures drawn now, bottom to top
//   pintar(p)                     draws one frame of the canvas (its paint event does this)
class CapaEncima : public QWidget {
    Q_OBJECT
public:
    enum class Modo { nada, recorte, superpuestos, dibujo };

    explicit CapaEncima(EdicionVideo* edicion, QWidget* padre = nullptr);
    ~CapaEncima() override;

    static QRectF calcularMarco(QSizeF lienzo, QSizeF video);
    QRectF marco() const;
    Modo modo() const;
    double tiempo() const;
    QList<ElementoEncima> elementos() const;
    void pintar(QPainter& p) const;

    const LienzoDibujo* lienzo() const { return lienzo_.get(); }
    const MarcoRecorte* marcoRecorte() const { return recorte_.get(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    struct Arrastre {
        enum class Tipo { elemento, dibujo, recorte };
        Tipo tipo = Tipo::elemento;
        QPointF presion;         // canvas points
        QPointF presionGlobal;   // screen points: the crop frame measures from the window
        QUuid id;
        std::optional<QPointF> desde;
        MarcoRecorte::Asa asa = MarcoRecorte::Asa::mover;
    };

    void revisarModo();
    void seguirReproductor();
    void revisarCursor(QPointF lugar);
    void moverElemento(QPointF lugar);

    QPointer<EdicionVideo> edicion_;
    Modo modoActual_ = Modo::nada;
    std::unique_ptr<LienzoDibujo> lienzo_;
    std::unique_ptr<MarcoRecorte> recorte_;
    std::optional<Arrastre> arrastre_;
    EfectoPorCuadro* cuadros_ = nullptr;
    // The session's player being followed (it may come after the canvas).
    QPointer<ReproductorVideo> reproductor_;
};
