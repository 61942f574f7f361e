/*
 * Measures and paints a presentation's brand marks and its round icon badges. The symbol and the
 * wordmark use the package's own image when the brand names one; otherwise the symbol comes from a
 * bundled SVG and the wordmark is the brand's name set as text. Measuring and painting have to
 * take the same branch and the same font, or the room reserved would not match what is drawn. Font
 * lookups and the rendered symbol are kept in static variables without a lock, so calls must not
 * overlap across threads.
 */
#include "presentations/slides/Marcas.h"

#include "design/Ion.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Imagen.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace Diapositivas {

// Whether a family exists is asked once and remembered while the program runs, so a font has to be
// registered before its family is first used here. Sizes are rounded to whole pixels, at least 1,
// because Qt rejects a pixel size of 0.
QFont fuenteTema(const QString& familia, qreal tamano, QFont::Weight peso)
{
    static QHash<QString, bool> conocidas;
    auto it = conocidas.find(familia);
    if (it == conocidas.end())
        it = conocidas.insert(familia, QFontDatabase::hasFamily(familia));
    QFont f(it.value() ? familia : QStringLiteral("Lexend"));
    f.setPixelSize(std::max(1, qRound(tamano)));
    f.setWeight(peso);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

namespace {

// An invalid colour means the image keeps its own colours. Without a package, or with a word not
// handled here, the logo takes the ink colour.
QColor colorDeLogo(const Entorno& e)
{
    const QString modo = e.paquete ? e.paquete->show.marca.colorLogo : QStringLiteral("tinta");
    if (modo == u"original")
        return QColor();
    if (modo == u"acento")
        return e.tema.acento;
    return e.tema.tinta;
}

// The symbol "TavroS" drawn once per pixel size.
QImage simboloTavro(int lado)
{
    // Holds one size only: asking for another replaces it, so two sizes used in turn are rendered
    // each time.
    static QImage guardada;
    if (guardada.width() != lado) {
        QSvgRenderer svg(QStringLiteral(":/datos/TavroS.svg"));
        QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        const QSizeF propio = svg.defaultSize().isEmpty() ? QSizeF(lado, lado) : QSizeF(svg.defaultSize());
        svg.render(&q, ajustarEn(propio, QRectF(0, 0, lado, lado), true));
        q.end();
        guardada = img;
    }
    return guardada;
}

} // namespace

QSizeF ImagenDeMarca::medir(const Entorno& e) const
{
    // Nothing to draw takes no room.
    if (!e.paquete)
        return QSizeF(0, 0);
    const auto propio = CacheImagenes::compartida().tamano(e.paquete->resolverRuta(ruta));
    if (!propio)
        return QSizeF(0, 0);
    const QSizeF s(*propio);
    if (ancho && alto)
        return {*ancho, *alto};
    // A single given side sets the other by the file's proportions: a 400 × 200 image with `alto`
    // 50 measures 100 × 50.
    if (ancho)
        return {*ancho, *ancho * s.height() / s.width()};
    if (alto)
        return {*alto * s.width() / s.height(), *alto};
    return s;
}

void ImagenDeMarca::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    if (!e.paquete)
        return;
    const QString archivo = e.paquete->resolverRuta(ruta);
    CacheImagenes& cache = CacheImagenes::compartida();
    const auto propio = cache.tamano(archivo);
    if (!propio)
        return;
    // Only the frame decides the size here; `ancho` and `alto` count in medir() alone.
    const QRectF destino = ajustarEn(QSizeF(*propio), marco, true);
    const QSize lado = ladoEnPantalla(p, destino.size());
    const auto imagen = e.esperarImagenes ? cache.cargar(archivo, lado) : cache.pedir(archivo, lado);
    // With no picture at hand nothing is drawn in this pass, and the painter is left untouched.
    if (!imagen)
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor color = colorDeLogo(e);
    if (color.isValid())
        pintarConColor(p, *imagen, color, destino);
    else
        p.drawImage(destino, *imagen);
    p.restore();
}

QSizeF Isotipo::medir(const Entorno&) const
{
    return {tamano, tamano};
}

void Isotipo::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    if (e.paquete && e.paquete->show.marca.isotipo) {
        ImagenDeMarca{*e.paquete->show.marca.isotipo, tamano, tamano}.pintar(p, marco, e);
        return;
    }
    // The side is `tamano`, anchored at the frame's top left corner, even when the frame is
    // larger.
    const QRectF cuadro(marco.topLeft(), QSizeF(tamano, tamano));
    const int lado = std::max(1, ladoEnPantalla(p, cuadro.size()).width());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    pintarConColor(p, simboloTavro(lado), color.value_or(e.tema.acento), cuadro);
    p.restore();
}

QString Logotipo::texto(const Entorno& e) const
{
    return e.paquete ? e.paquete->show.marca.nombre.toUpper() : QString();
}

QSizeF Logotipo::medir(const Entorno& e) const
{
    if (e.paquete && e.paquete->show.marca.logotipo)
        return ImagenDeMarca{*e.paquete->show.marca.logotipo, std::nullopt, tamano}.medir(e);
    QFont f = fuenteTema(e.tema.fuenteNumeros, tamano, QFont::Black);
    // Tightens the letters in proportion to the size: at 50 each advance loses 4 pixels. pintar()
    // repeats this font and spacing, so change both together.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * tamano);
    const QFontMetricsF m(f);
    return {m.horizontalAdvance(texto(e)), m.height()};
}

void Logotipo::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    if (e.paquete && e.paquete->show.marca.logotipo) {
        ImagenDeMarca{*e.paquete->show.marca.logotipo, std::nullopt, tamano}.pintar(p, marco, e);
        return;
    }
    QFont f = fuenteTema(e.tema.fuenteNumeros, tamano, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * tamano);
    p.save();
    p.setFont(f);
    p.setPen(e.tema.tinta);
    // Drawing at a point places the baseline, so the ascent is added to put the text's top at the
    // frame's top.
    p.drawText(QPointF(marco.left(), marco.top() + QFontMetricsF(f).ascent()), texto(e));
    p.restore();
}

QString Icono::recurso() const
{
    return existeIon(nombre) ? nombre : QStringLiteral("checkmark");
}

void Icono::pintar(QPainter& p, const QRectF& marco, const QColor& color) const
{
    const QRectF cuadro(marco.center() - QPointF(tamano / 2, tamano / 2), QSizeF(tamano, tamano));
    pintarIon(p, recurso(), cuadro, color);
}

IconoTavro::Colores IconoTavro::colores(Tipo tipo, const Tema& t)
{
    switch (tipo) {
    case Tipo::primario:
        return {t.casco, t.cara, t.sobreCara};
    case Tipo::tonal:
        return {t.cascoTonal, t.caraTonal, t.sobreTonal};
    case Tipo::inverso:
        return {t.suave, t.sobreRelleno, t.relleno};
    }
    return {};
}

void IconoTavro::pintar(QPainter& p, const QRectF& marco, const Entorno& e) const
{
    const Colores c = colores(tipo, e.tema);
    const QRectF cuadro(marco.topLeft(), QSizeF(tamano, tamano));
    // The rim is 0.045 of the size, but no less than 2 units, so small badges still show one.
    const qreal m = std::max(0.045 * tamano, 2.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.base);
    p.drawEllipse(cuadro);
    p.setBrush(c.cara);
    // The face is inset twice as much at the bottom, leaving a thicker edge there, which moves its
    // centre up by m / 2. The symbol is shifted by the same amount: at size 76, m is 3.42 and both
    // centres lie at 36.29 instead of 38.
    p.drawEllipse(cuadro.adjusted(m, m, -m, -2 * m));
    const QRectF simbolo = cuadro.translated(0, -m / 2);
    // The icon wins when both are set; with neither, the badge stays blank.
    if (icono) {
        Icono{*icono, 0.44 * tamano}.pintar(p, simbolo, c.simbolo);
    } else if (texto) {
        // One line, shrinking down to half its size when it does not fit inside the face.
        qreal lado = 0.36 * tamano;
        const qreal disponible = tamano - 2 * m;
        QFont f = fuenteTema(e.tema.fuenteNumeros, lado, QFont::Black);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * lado);
        const qreal ancho = QFontMetricsF(f).horizontalAdvance(*texto);
        if (ancho > disponible && ancho > 0) {
            // At size 100 the text starts at 36 with 91 available: a width of 130 brings it to
            // 25.2, while 200 would need 16.4 and stops at 18, still wider than the face. The
            // spacing is set again because it depends on the size.
            lado = std::max(lado / 2, lado * disponible / ancho);
            f = fuenteTema(e.tema.fuenteNumeros, lado, QFont::Black);
            f.setLetterSpacing(QFont::AbsoluteSpacing, -0.08 * lado);
        }
        p.setFont(f);
        p.setPen(c.simbolo);
        p.drawText(simbolo, Qt::AlignCenter | Qt::TextSingleLine, *texto);
    }
    p.restore();
}

} // namespace Diapositivas
