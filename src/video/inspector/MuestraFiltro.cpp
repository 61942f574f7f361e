#include "video/inspector/MuestraFiltro.h"

#include "design/Tokens.h"
#include "video/model/Casos.h"
#include "video/render/CadenaColor.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Bounded by emptying it whole: about fourteen frames' worth of presets.
constexpr int maximoMuestras = 200;

QHash<QString, QImage>& muestras()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace

std::optional<QImage> obtenerMuestraFiltro(const std::optional<QImage>& foto, ColorTramo::Filtro filtro)
{
    if (!foto)
        return std::nullopt;
    // cacheKey, not the object's address: an address can come back for another frame, a cache key
    // is never given twice in a run, and copies of one frame share it.
    const QString clave = QString::number(foto->cacheKey()) + u'|' + valorCrudo(filtro);
    auto& cache = muestras();
    if (auto it = cache.constFind(clave); it != cache.constEnd())
        return *it;
    ColorTramo grado;
    grado.filtro = filtro;
    grado.intensidad = 1;
    QImage hecha = aplicarColorTramo(*foto, grado);
    if (hecha.isNull())
        return std::nullopt;
    if (cache.size() > maximoMuestras)
        cache.clear();
    cache.insert(clave, hecha);
    return hecha;
}

int contarMuestrasFiltro()
{
    return int(muestras().size());
}

void vaciarMuestrasFiltro()
{
    muestras().clear();
}

MuestraFiltro::MuestraFiltro(const std::optional<QImage>& foto, ColorTramo::Filtro filtro, QWidget* padre)
    : QWidget(padre), filtro_(filtro)
{
    setFixedSize(lado, lado);
    repintarConTema(this);
    ponerFoto(foto);
}

void MuestraFiltro::ponerFoto(const std::optional<QImage>& foto)
{
    // The same frame again (every edit redraws the panel) changes nothing.
    const qint64 clave = foto ? qint64(foto->cacheKey()) : -1;
    if (clave == claveFoto_ && clave != -1 && imagen_)
        return;
    claveFoto_ = clave;
    imagen_ = obtenerMuestraFiltro(foto, filtro_);
    update();
}

void MuestraFiltro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF cuadro(0, 0, lado, lado);
    QPainterPath forma;
    forma.addRoundedRect(cuadro, radio, radio);
    if (!imagen_) {
        p.fillPath(forma, carril().actual());
        return;
    }
    p.setClipPath(forma);
    // Fills the square, the longer side cut evenly.
    const QSizeF tam = imagen_->size();
    const qreal escala = std::max(lado / tam.width(), lado / tam.height());
    const QSizeF dibujo = tam * escala;
    p.drawImage(QRectF(QPointF((lado - dibujo.width()) / 2, (lado - dibujo.height()) / 2), dibujo), *imagen_);
}
