// A frame an export takes straight from the decoded planes is the frame it made through the RGB
// frame before (composed, graded with the table, converted by swscale): each level of Y, U and V
// within 2, with or without a look. Frames that need the compositor are not taken straight.
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/Ffmpeg.h"
#include "video/analysis/Medio.h"
#include "video/model/AjustesVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/ConversorYuv.h"
#include "video/render/ProductorCuadros.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace ComposicionVideo;
using Pieza = EdicionVideoTipos::Pieza;

Q_DECLARE_METATYPE(ColorTramo)

namespace {

ffmpeg::Cuadro nuevoYuv(QSize tamano)
{
    ffmpeg::Cuadro yuv = ffmpeg::nuevoCuadro();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = tamano.width();
    yuv->height = tamano.height();
    if (av_frame_get_buffer(yuv.get(), 0) < 0)
        return {};
    return yuv;
}

// The way every frame was made before: composed into premultiplied RGB, then swscale to BT.709
// limited-range 4:2:0 with the export's settings.
ffmpeg::Cuadro porRgb(ProductorCuadros& productor, double t, QSize tamano)
{
    QImage imagen = productor.cuadroEn(t);
    if (imagen.isNull() || imagen.size() != tamano) {
        QImage base(tamano, QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::black);
        if (!imagen.isNull()) {
            QPainter p(&base);
            p.drawImage(QRect(QPoint(), tamano), imagen);
        }
        imagen = std::move(base);
    }
    ffmpeg::Escalador escalador(sws_getContext(tamano.width(), tamano.height(), AV_PIX_FMT_RGB32, tamano.width(),
                                               tamano.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(escalador.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    ffmpeg::Cuadro yuv = nuevoYuv(tamano);
    const uint8_t* origen[4] = {imagen.constBits(), nullptr, nullptr, nullptr};
    const int pasos[4] = {int(imagen.bytesPerLine()), 0, 0, 0};
    sws_scale(escalador.get(), origen, pasos, 0, tamano.height(), yuv->data, yuv->linesize);
    return yuv;
}

// The largest difference of a level between two frames, plane by plane.
int diferencia(const AVFrame& a, const AVFrame& b)
{
    int mayor = 0;
    for (int plano = 0; plano < 3; ++plano) {
        const int w = plano ? a.width / 2 : a.width, h = plano ? a.height / 2 : a.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mayor = std::max(mayor, std::abs(a.data[plano][y * a.linesize[plano] + x] - b.data[plano][y * b.linesize[plano] + x]));
    }
    return mayor;
}

ColorTramo contrasteYSaturacion()
{
    ColorTramo c;
    c.contraste = 1.2;
    c.saturacion = 1.3;
    return c;
}

ColorTramo luzYDesvanecido()
{
    ColorTramo c;
    c.brillo = 0.3;
    c.contraste = 1.5;
    c.desvanecido = 0.6;
    return c;
}

ColorTramo vibracionYBanda()
{
    ColorTramo c;
    c.vibracion = 0.7;
    c.exposicion = 0.4;
    c.hsl[0].tono = 0.5;
    c.hsl[4].saturacion = -0.6;
    return c;
}

ColorTramo preset(ColorTramo::Filtro filtro, double intensidad = 1)
{
    ColorTramo c;
    c.filtro = filtro;
    c.intensidad = intensidad;
    return c;
}

} // namespace

class PruebaCuadroDirecto : public QObject {
    Q_OBJECT
private slots:
    void comoPorRgb_data();
    void comoPorRgb();
};

void PruebaCuadroDirecto::comoPorRgb_data()
{
    QTest::addColumn<int>("variante");
    QTest::addColumn<ColorTramo>("color");
    QTest::addColumn<int>("giro");
    QTest::addColumn<double>("opacidad");
    QTest::addColumn<bool>("directo");  // taken straight from the planes

    const int sencillo = int(MedioPrueba::Variante::sencillo);
    QTest::newRow("sin look") << sencillo << ColorTramo() << 0 << 1.0 << true;
    QTest::newRow("contraste y saturación") << sencillo << contrasteYSaturacion() << 0 << 1.0 << true;
    QTest::newRow("luz, contraste y desvanecido") << sencillo << luzYDesvanecido() << 0 << 1.0 << true;
    QTest::newRow("vibración, exposición y bandas") << sencillo << vibracionYBanda() << 0 << 1.0 << true;
    QTest::newRow("preset vivo a medias") << sencillo << preset(ColorTramo::Filtro::vivo, 0.6) << 0 << 1.0 << true;
    QTest::newRow("preset blanco y negro") << sencillo << preset(ColorTramo::Filtro::blancoNegro) << 0 << 1.0 << true;
    QTest::newRow("alta definición con look") << int(MedioPrueba::Variante::altaDefinicion) << contrasteYSaturacion() << 0
                                              << 1.0 << true;
    // What needs the compositor keeps its way.
    ColorTramo nitida;
    nitida.nitidez = 0.5;
    QTest::newRow("nitidez") << sencillo << nitida << 0 << 1.0 << false;
    QTest::newRow("preset drama") << sencillo << preset(ColorTramo::Filtro::drama) << 0 << 1.0 << false;
    QTest::newRow("girada") << sencillo << contrasteYSaturacion() << 1 << 1.0 << false;
    QTest::newRow("media opacidad") << sencillo << ColorTramo() << 0 << 0.5 << false;
}

void PruebaCuadroDirecto::comoPorRgb()
{
    QFETCH(int, variante);
    QFETCH(ColorTramo, color);
    QFETCH(int, giro);
    QFETCH(double, opacidad);
    QFETCH(bool, directo);

    const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante(variante)));
    Pieza p = pieza(0, 2, {}, 1, 1, opacidad);
    p.color = color;
    p.geometria.giro = giro;
    AjustesVideo ajustes;
    ajustes.fps = 25;
    const Resultado resultado = esperar(construir({Fuente{medio, 0, medio.duracion}}, {p}, {}, ajustes, {}));
    const QSize tamano = resultado.tamano;
    QVERIFY(tamano.width() % 2 == 0 && tamano.height() % 2 == 0);
    ProductorCuadros viejo(resultado.composicion, resultado.video);
    ProductorCuadros nuevo(resultado.composicion, resultado.video);
    ConversorYuv conversor;
    ffmpeg::Cuadro yuv = nuevoYuv(tamano);
    QVERIFY(yuv);

    // The first frame, a keyframe's neighbours and a B-frame, read in order as an export reads.
    for (const double t : {0.0, 0.52, 1.0, 1.48}) {
        const std::optional<ProductorCuadros::Directo> d = nuevo.directoEn(t);
        QCOMPARE(d.has_value(), directo);
        if (!d)
            continue;
        conversor.convertir(*d->cuadro, d->espacio, d->completo, d->grado.get(), *yuv);
        const ffmpeg::Cuadro referencia = porRgb(viejo, t, tamano);
        QVERIFY2(diferencia(*referencia, *yuv) <= 2, qPrintable(QStringLiteral("a %1 s: %2 niveles").arg(t).arg(diferencia(*referencia, *yuv))));
    }
}

QTEST_MAIN(PruebaCuadroDirecto)
#include "PruebaCuadroDirecto.moc"
