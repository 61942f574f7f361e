#pragma once

// A segmented control: equal tabs over which a soft drop slides to the selected tab and lands
// with a squash. The selection belongs to the caller: a click emits `elegida(valor)` and moves
// the drop; the caller may also call setSeleccion (the drop then slides without landing).
// Public API:
//   PestanasGota(opciones, seleccion, iconos, alto, plano, padre)
//     opciones: QList<Opcion{valor, texto}>; iconos: optional icon names by position
//   setSeleccion(QVariant), seleccion(), indiceActual(), anchoPestana(), franja()
//   PestanasGota::calcularAnchoPestana(W, n)   (W − 12) / max(n, 1), never below 0
//   signal elegida(QVariant)
// The strip is exactly `alto` high; the raised one's shadow is drawn by a layer of its own under
// it, outside the layout.

#include "design/Animacion.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>

class PestanasGota : public QWidget {
    Q_OBJECT
public:
    struct Opcion {
        QVariant valor;
        QString texto;
    };

    PestanasGota(const QList<Opcion>& opciones, const QVariant& seleccion, std::optional<QStringList> iconos, qreal alto,
                 bool plano, QWidget* padre = nullptr);
    ~PestanasGota() override;

    void setSeleccion(const QVariant& valor);
    QVariant seleccion() const { return seleccion_; }
    int indiceActual() const;
    int aterrizajes() const { return aterriza_; }
    QRectF franja() const;
    qreal anchoPestana() const;
    // Where the drop is drawn now.
    QRectF gota() const;

    static qreal calcularAnchoPestana(qreal ancho, int n);

    QSize sizeHint() const override;

signals:
    void elegida(const QVariant& valor);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* e) override;

private:
    class Sombra;
    void seguirSombra();
    int pestanaEn(const QPointF& punto) const;
    void ponerEncima(int k);
    void ponerApretada(int k);
    void animarPestana(int k);
    const QImage& sombra(qreal dpr, bool oscuro);

    QList<Opcion> opciones_;
    QVariant seleccion_;
    std::optional<QStringList> iconos_;
    qreal alto_;
    bool plano_;
    int aterriza_ = 0;
    int encima_ = -1;
    int apretada_ = -1;
    ValorSuave posicion_;
    ValorSuave aplaste_;
    std::vector<std::unique_ptr<ValorSuave>> crecer_;
    QPointer<Sombra> capaSombra_;
    QImage sombra_;
    QString claveSombra_;
};
