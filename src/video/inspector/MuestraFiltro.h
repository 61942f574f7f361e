#pragma once

// The small previews of the filter presets: the video's own frame in each look, from one cache
// for the whole run. Public API:
//   obtenerMuestraFiltro(foto, filtro)   the frame in the preset's look; none without a frame or
//                                        when it cannot be rendered. Main thread only.
//   contarMuestrasFiltro(), vaciarMuestrasFiltro()   the cache's size and emptying it (tests)
//   MuestraFiltro(foto, filtro)          a 40-point rounded square showing that preview, or the
//                                        fill colour while there is none

#include "video/model/ColorTramo.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

std::optional<QImage> obtenerMuestraFiltro(const std::optional<QImage>& foto, ColorTramo::Filtro filtro);
int contarMuestrasFiltro();
void vaciarMuestrasFiltro();

class MuestraFiltro : public QWidget {
    Q_OBJECT
public:
    static constexpr int lado = 40;
    static constexpr qreal radio = 10;

    MuestraFiltro(const std::optional<QImage>& foto, ColorTramo::Filtro filtro, QWidget* padre = nullptr);

    void ponerFoto(const std::optional<QImage>& foto);
    ColorTramo::Filtro filtro() const { return filtro_; }
    // What is drawn: the preview, or none for the placeholder.
    const std::optional<QImage>& imagen() const { return imagen_; }

    QSize sizeHint() const override { return QSize(lado, lado); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void componer();

    ColorTramo::Filtro filtro_;
    std::optional<QImage> imagen_;
    qint64 claveFoto_ = -1;
    QPixmap cuadro_;
};
