#include "video/inspector/MuestraFiltro.h"

#include "design/Tokens.h"
#include "video/model/Casos.h"
#include "video/render/CadenaColor.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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
    componer();
    update();
}

void MuestraFiltro::componer()
{
    // The preview is cut and rounded once per frame, so a redraw only copies pixels.
    cuadro_ = QPixmap();
    if (!imagen_ || imagen_->isNull())
        return;
    const qreal dpr = devicePixelRatioF();
    QPixmap hecho(QSize(lado, lado) * dpr);
    hecho.setDevicePixelRatio(dpr);
    hecho.fill(Qt::transparent);
    QPainter p(&hecho);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath forma;
    forma.addRoundedRect(QRectF(0, 0, lado, lado), radio, radio);
    p.setClipPath(forma);
    // Fills the square, the longer side cut evenly.
    const QSizeF tam = imagen_->size();
    const qreal escala = std::max(lado / tam.width(), lado / tam.height());
    const QSizeF dibujo = tam * escala;
    p.drawImage(QRectF(QPointF((lado - dibujo.width()) / 2, (lado - dibujo.height()) / 2), dibujo), *imagen_);
    cuadro_ = hecho;
}

void MuestraFiltro::showEvent(QShowEvent*)
{
    if (!cuadro_.isNull() && cuadro_.devicePixelRatio() != devicePixelRatioF())
        componer();
}

void MuestraFiltro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!cuadro_.isNull()) {
        p.drawPixmap(0, 0, cuadro_);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    forma.addRoundedRect(QRectF(0, 0, lado, lado), radio, radio);
    p.fillPath(forma, carril().actual());
}
