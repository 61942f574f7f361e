#pragma once

#include "video/model/Trazo.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class EdicionVideo;
class QPainter;

// The drawing surface over the video rectangle while the drawing tool is chosen: it gathers the
// points of the stroke being drawn with the session's brush, colour and width, and hands the
// finished stroke to the session; with the eraser it erases strokes at every move instead. The
// canvas owns one while the surface shows and feeds it the drag (locations in canvas points).
//
//   tocaArea(lugar, marco)   whether a press there starts a stroke (the whole video rectangle)
//   cambiar(lugar, marco)    one change of the drag; ignored while `marco` has no width
//   terminar()               the end of the drag: adds the stroke (not with the eraser); empties
//   trazoEnCurso()           the stroke being drawn, always from the session's current brush
class LienzoDibujo {
public:
    explicit LienzoDibujo(EdicionVideo* edicion);

    const QList<Trazo::Punto>& puntos() const { return puntos_; }
    Trazo trazoEnCurso() const;

    static bool tocaArea(QPointF lugar, const QRectF& marco);
    void cambiar(QPointF lugar, const QRectF& marco);
    void terminar();
    // Forgets the points without adding a stroke (the surface goes away mid-drag).
    void cancelar() { puntos_.clear(); }

    void pintar(QPainter& pintor, const QRectF& marco) const;

private:
    QPointer<EdicionVideo> edicion_;
    QList<Trazo::Punto> puntos_;
};
