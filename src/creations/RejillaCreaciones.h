#pragma once

#include "creations/Creacion.h"
#include "design/Animacion.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class Miniaturas;

// The gallery's grid of cards: one widget that paints only the cards in view, so thousands of
// creations cost no widgets and only the visible cards read their pictures. Columns are adaptive
// (220 to 320 wide, 18 apart, centred), rows 22 apart. A click opens a card, the context menu
// asks the gallery for a card's menu, the tooltip is the card's name, and the card under the
// pointer grows a little.
class RejillaCreaciones : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal anchoMinimo = 220;
    static constexpr qreal anchoMaximo = 320;
    static constexpr qreal entreColumnas = 18;
    static constexpr qreal entreFilas = 22;
    static constexpr qreal escalaEntrada = 0.92;

    // `rutaMiniatura` gives the local thumbnail file of a creation id.
    RejillaCreaciones(std::function<QString(const QUuid&)> rutaMiniatura, QWidget* padre = nullptr);
    ~RejillaCreaciones() override;

    // The records shown, in order. Cards whose id is new come in with a fade and a scale.
    void ponerCreaciones(const QList<Creacion>& lista);
    const QList<Creacion>& creaciones() const { return creaciones_; }
    // The creations whose cards say they are not saved.
    void ponerSinGuardar(const QSet<QUuid>& ids);
    const QSet<QUuid>& sinGuardar() const { return sinGuardar_; }
    // The card rectangle of the i-th record at the current width.
    QRectF cuadro(int indice) const;
    int indiceEn(const QPointF& punto) const;
    int columnas() const;
    // The thumbnail file of an id changed.
    void olvidarMiniatura(const QUuid& id);
    Miniaturas& miniaturas() const { return *miniaturas_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void abrir(const Creacion& c);
    void menu(const Creacion& c, const QPoint& global);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Medidas {
        int columnas = 1;
        qreal ancho = anchoMinimo;
        qreal alto = 0;
        qreal izquierda = 0;
    };
    Medidas medir(qreal ancho) const;
    void ponerEncima(int indice);

    std::function<QString(const QUuid&)> rutaMiniatura_;
    std::unique_ptr<Miniaturas> miniaturas_;
    QList<Creacion> creaciones_;
    QSet<QUuid> sinGuardar_;
    QHash<QUuid, int> indices_;
    QSet<QUuid> nuevas_;  // ids that are coming in
    ValorSuave entrada_{1};
    QUuid encima_;
    QUuid saliendo_;
    Resorte crece_{1};
    Resorte encoge_{1};
    int apretada_ = -1;
};
