#pragma once

#include "video/editor/BarraEncima.h"
#include "video/editor/BarraMusica.h"
#include "video/editor/ClipVideo.h"
#include "video/editor/LineaTiempo.h"
#include "video/render/ComposicionVideo.h"

#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <optional>

class BotonPista;

// The timeline's track area, one painted widget: every redraw lays out the ruler, lanes, clips,
// junction markers, song rows and the playhead from the timeline's measures, and pointer input
// is hit-tested against the same rectangles, front to back. It holds the one drag under way.
class PistasLinea : public QWidget {
    Q_OBJECT
public:
    // What lies under a point and which part of it was taken.
    enum class Tipo { fondo, regla, superpuesto, clip, rombo, cancion };
    enum class Agarre { cuerpo, inicio, fin };
    struct Objeto {
        Tipo tipo = Tipo::fondo;
        QUuid id;
        Agarre agarre = Agarre::cuerpo;

        friend bool operator==(const Objeto&, const Objeto&) = default;
    };

    // A junction marker: the piece it leads into, its centre and that piece's transition.
    struct Rombo {
        QUuid id;
        QPointF centro;
        std::optional<Transicion> transicion;

        QRectF rect() const;
        QString ayuda() const;
    };

    PistasLinea(LineaTiempo* linea, EdicionVideo* edicion, QWidget* padre = nullptr);

    // The layout of this redraw, from the timeline's measures and the session.
    static QList<ClipVideo> ubicarClips(const QList<EdicionVideo::Pieza>& piezas, const LineaTiempo::Medidas& medidas,
                                        double ahora);
    static QList<Rombo> ubicarRombos(const QList<EdicionVideo::Pieza>& piezas, const LineaTiempo::Medidas& medidas);
    // The same from places already laid out by `ubicarPiezas`.
    static QList<ClipVideo> ubicarClips(const QList<EdicionVideo::Pieza>& piezas,
                                        const QList<ComposicionVideo::Ubicacion>& lugares,
                                        const LineaTiempo::Medidas& medidas, double ahora);
    static QList<Rombo> ubicarRombos(const QList<EdicionVideo::Pieza>& piezas,
                                     const QList<ComposicionVideo::Ubicacion>& lugares, const LineaTiempo::Medidas& medidas);
    QList<BarraEncima> ubicarBarrasEncima() const;
    QList<BarraMusica> ubicarBarrasMusica() const;
    // The mark glows' rectangles.
    static QList<QRectF> ubicarBrillos(const QList<std::pair<double, double>>& marcas,
                                       const LineaTiempo::Medidas& medidas);

    Objeto objetoEn(QPointF punto) const;
    QString ayudaEn(QPointF punto) const;
    BotonPista* botonClip() const { return botonClip_; }
    // Places the "Clip" button after a change of the measures.
    void ajustar();
    // The playhead moved: repaints only its old and new strips, unless a clip or an overlay
    // starts or stops sounding, which changes how it is drawn.
    void moverCabezal(double antes, double ahora);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Arrastre {
        Objeto objeto;
        QPointF inicioGlobal;
        bool empezado = false;
        // The stored item at the start: a piece's in and out points, a song, an overlay.
        std::optional<EdicionVideo::Pieza> pieza;
        std::optional<Musica> musica;
        std::optional<Superpuesto> superpuesto;
        // The working copy of a song, the shifts of an overlay.
        std::optional<Musica> copia;
        std::pair<double, double> mover{0, 0};
    };

    void elegir(const Objeto& objeto);
    void moverArrastre(double traslacion);
    void terminarArrastre();
    void pintarRegla(QPainter& p, const LineaTiempo::Medidas& m, const QRectF& visible) const;
    void pintarCajaVacia(QPainter& p, const LineaTiempo::Medidas& m) const;
    void pintarCabezal(QPainter& p, const LineaTiempo::Medidas& m) const;
    bool elegido(Seleccion::Caso caso, const QUuid& id) const;
    static QPixmap dibujarRombo(bool conTransicion, bool marcado, qreal dpr);

    LineaTiempo* linea_;
    QPointer<EdicionVideo> edicion_;
    BotonPista* botonClip_;
    std::optional<Arrastre> arrastre_;
    bool cursorCambiado_ = false;
    // The empty music box's dashed outline for the width it was made at.
    mutable QPainterPath bordeCaja_;
    mutable double anchoCajaHecha_ = -1;
};
