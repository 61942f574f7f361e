/*
 * Checks how text, stickers, images and brush strokes laid over a video frame are measured, drawn,
 * placed, timed and painted. Most tests are table-driven: a `_data` function fills rows, and the
 * test of the same name runs once per row, fetching columns by name. Expected numbers are worked
 * out by hand from the frame size, so a changed ratio in the rendering code shows up here. Fonts
 * are registered once before the first test, because text measurements depend on the faces
 * available. Tests share no other state and each builds its own overlay.
 */
#include "design/Fuentes.h"
#include "video/render/DibujarSuperpuesto.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using Caso = Superpuesto::Tipo::Caso;

namespace {

// Any case other than `texto` becomes a sticker, so this helper cannot build an image overlay.
Superpuesto texto(Caso caso, const QString& t, double escala, bool fondo)
{
    Superpuesto s;
    s.tipo = caso == Caso::texto ? Superpuesto::Tipo::deTexto(t) : Superpuesto::Tipo::deEstampa(t);
    s.escala = escala;
    s.fondo = fondo;
    return s;
}

// Position, scale and type keep their defaults, since the timing tests depend only on the
// interval, the animations and the opacity.
Superpuesto conTiempos(double inicio, double fin, Superpuesto::Animacion entrada, Superpuesto::Animacion salida,
                       double opacidad = 1)
{
    Superpuesto s;
    s.inicio = inicio;
    s.fin = fin;
    s.entrada = entrada;
    s.salida = salida;
    s.opacidad = opacidad;
    return s;
}

} // namespace

class PruebaDibujarSuperpuesto : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once ahead of all the tests. Without it the family checks in `medidas`
    // could resolve to a substitute face.
    void initTestCase() { registrarFuentes(); }
    void medidas_data();
    void medidas();
    void palabraLargaEncoge();
    void pluma_data();
    void pluma();
    void trazoDifuminarNoSeDibuja();
    void situar_data();
    void situar();
    void estado_data();
    void estado();
    void pintarAMediaOpacidad();
    void imagenSoloDeArchivoLocal();
};

void PruebaDibujarSuperpuesto::medidas_data()
{
    // Enums travel through the tables as `int` and are cast back in the test.
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("fondo");
    QTest::addColumn<double>("tamano");
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("py");
    QTest::addColumn<bool>("caja");
    QTest::addColumn<QString>("familia");

    // The size is 0.07 of the frame height: 0.07 · 1080 = 75.6. With a box, the insets follow the
    // size: 0.45 · 75.6 = 34.02 at the sides and 0.22 · 75.6 = 16.632 above and below.
    QTest::newRow("texto con caja") << int(Caso::texto) << "Hola" << true << 75.6 << 34.02 << 16.632 << true << "Lexend";
    // Without a box the insets no longer scale with the text: 2 on each side.
    QTest::newRow("texto sin caja") << int(Caso::texto) << "Hola" << false << 75.6 << 2.0 << 2.0 << false << "Lexend";
    // A sticker is 1.2 times larger, in the emoji face, and never boxed.
    QTest::newRow("estampa") << int(Caso::estampa) << "🎉" << true << 90.72 << 2.0 << 2.0 << false << "Noto Color Emoji";
}

void PruebaDibujarSuperpuesto::medidas()
{
    QFETCH(int, caso);
    QFETCH(QString, texto);
    QFETCH(bool, fondo);
    QFETCH(double, tamano);
    QFETCH(double, px);
    QFETCH(double, py);
    QFETCH(bool, caja);
    QFETCH(QString, familia);

    // The fetched `texto` hides the helper of the same name, hence the `::`.
    const Superpuesto s = ::texto(Caso(caso), texto, 0.07, fondo);
    const auto m = medirTextoSuperpuesto(s, texto, 1920, 1080);
    QVERIFY(m);
    QCOMPARE(m->tamano, tamano);
    QCOMPARE(m->px, px);
    QCOMPARE(m->py, py);
    QCOMPARE(m->caja, caja);
    // `QFontInfo` reports the face really matched, not the one requested, so a missing font fails
    // here.
    QCOMPARE(QFontInfo(m->fuente).family(), familia);
    QCOMPARE(m->imagen.width(), std::ceil(m->bw + 2 * px));
    QCOMPARE(m->imagen.height(), std::ceil(m->bh + 2 * py));
    // The corner radius is 0.45 of the text size, 34.02 here, but never over half the height, so
    // the corners cannot overlap on a low box.
    QCOMPARE(m->radio, caja ? std::min(m->imagen.height() / 2, 34.02) : 0.0);

    // The drawing must keep the measured size as its logical size while holding twice as many
    // pixels each way.
    const auto dibujo = dibujarTextoSuperpuesto(s, texto, 1920, 1080);
    QVERIFY(dibujo);
    QCOMPARE(dibujo->tamano, m->imagen);
    QCOMPARE(dibujo->imagen.size(), (m->imagen * 2).toSize());
    // Something was drawn: the text, and the box in its corner row's middle.
    QVERIFY(qAlpha(dibujo->imagen.pixel(dibujo->imagen.width() / 2, 1)) > 0 || !caja);
}

void PruebaDibujarSuperpuesto::palabraLargaEncoge()
{
    const QString palabra = QStringLiteral("Supercalifragilístico");
    // The word must be too wide at the nominal 75.6 for a 600-wide frame, where the limit is 0.9 ·
    // 600 = 540. The extra words are there to force a second line.
    const Superpuesto s = texto(Caso::texto, palabra + QStringLiteral(" y más"), 0.07, true);
    const double W = 600;
    const auto m = medirTextoSuperpuesto(s, s.tipo.texto, W, 1080);
    QVERIFY(m);
    QVERIFY(m->tamano < 75.6);
    // The word plus twice the new inset is exactly 0.9 · W.
    // Measured at a large size and scaled: the font engine rounds sizes to whole pixels.
    QImage regla(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 2835 dots per metre is about 72 per inch, so one point is one pixel and the 1000-point font
    // below measures as 1000 pixels.
    regla.setDotsPerMeterX(2835);
    regla.setDotsPerMeterY(2835);
    QFont grande = m->fuente;
    grande.setPointSizeF(1000);
    const double medido = QFontMetricsF(grande, &regla).horizontalAdvance(palabra) * m->tamano / 1000;
    // The tolerance is a thousandth of the limit, 0.54 pixels. The inset shrinks with the text, so
    // the size has to be solved for word and inset together.
    QVERIFY2(std::abs(medido + 2 * m->px - 0.9 * W) < 0.9 * W * 0.001, qPrintable(QString::number(medido + 2 * m->px)));
    QCOMPARE(m->px, 0.45 * m->tamano);
    // It wraps within 0.9 · W less twice the new inset: the rest goes to a second line.
    QVERIFY(m->bw <= std::ceil(0.9 * W - 2 * m->px));
    // More than one and a half line heights can only come from a second line.
    QVERIFY(m->bh > QFontMetricsF(grande, &regla).height() * m->tamano / 1000 * 1.5);
}

void PruebaDibujarSuperpuesto::pluma_data()
{
    QTest::addColumn<int>("pincel");
    QTest::addColumn<double>("grosor");
    QTest::addColumn<double>("ancho");
    QTest::addColumn<double>("alfa");
    QTest::addColumn<int>("extremo");

    using P = Trazo::Pincel;
    // Thickness is a fraction of the height: 0.01 · 1080 = 10.8. The marker is three times as
    // wide, 32.4, and translucent.
    QTest::newRow("lápiz") << int(P::lapiz) << 0.01 << 10.8 << 1.0 << int(Qt::RoundCap);
    QTest::newRow("marcador") << int(P::marcador) << 0.01 << 32.4 << 0.45 << int(Qt::SquareCap);
    // 0.0001 · 1080 = 0.108 is raised to a minimum of 1. For the marker the minimum applies before
    // tripling, giving 3 rather than 1.
    QTest::newRow("lápiz finísimo") << int(P::lapiz) << 0.0001 << 1.0 << 1.0 << int(Qt::RoundCap);
    QTest::newRow("marcador finísimo") << int(P::marcador) << 0.0001 << 3.0 << 0.45 << int(Qt::SquareCap);
}

void PruebaDibujarSuperpuesto::pluma()
{
    QFETCH(int, pincel);
    QFETCH(double, grosor);
    QFETCH(double, ancho);
    QFETCH(double, alfa);
    QFETCH(int, extremo);

    Trazo t;
    t.pincel = Trazo::Pincel(pincel);
    t.grosor = grosor;
    t.color = {1, 0, 0};
    // A horizontal line through mid-height, so the centre pixel sampled at the end lies on the
    // stroke.
    t.puntos = {{0.1, 0.5}, {0.9, 0.5}};
    const QPen pluma = plumaTrazo(t, 1920, 1080);
    QVERIFY(std::abs(pluma.widthF() - ancho) < 1e-9);
    QVERIFY(std::abs(pluma.color().alphaF() - alfa) < 0.003);
    QCOMPARE(int(pluma.capStyle()), extremo);
    QCOMPARE(pluma.joinStyle(), Qt::RoundJoin);

    const auto imagen = dibujarTrazoSuperpuesto(t, 320, 240);
    QVERIFY(imagen);
    QCOMPARE(imagen->size(), QSize(640, 480));
    // The middle of the stroke, at twice the resolution, has the brush's alpha.
    QVERIFY(std::abs(qAlpha(imagen->pixel(320, 240)) - alfa * 255) <= 2);
}

// A smudge stroke yields no image even with valid points, and neither does a pencil stroke on a
// frame of zero width.
void PruebaDibujarSuperpuesto::trazoDifuminarNoSeDibuja()
{
    Trazo t;
    t.pincel = Trazo::Pincel::difuminar;
    t.puntos = {{0.1, 0.1}, {0.5, 0.5}};
    QVERIFY(!dibujarTrazoSuperpuesto(t, 320, 240));
    t.pincel = Trazo::Pincel::lapiz;
    QVERIFY(!dibujarTrazoSuperpuesto(t, 0, 240));
}

void PruebaDibujarSuperpuesto::situar_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QSizeF>("tamano");
    QTest::addColumn<QPointF>("centro");

    // A 1000 × 500 frame: the margin is 50 on both axes.
    QTest::newRow("dentro") << 0.3 << 0.4 << QSizeF(100, 50) << QPointF(300, 200);
    // The centre stops at the margin plus half the size: 50 + 50 = 100 across, 50 + 25 = 75 down.
    // The opposite corner mirrors it: 1000 − 50 − 50 = 900 and 500 − 50 − 25 = 425.
    QTest::newRow("pegado arriba a la izquierda") << 0.0 << 0.0 << QSizeF(100, 50) << QPointF(100, 75);
    QTest::newRow("pegado abajo a la derecha") << 1.0 << 1.0 << QSizeF(100, 50) << QPointF(900, 425);
    // At 901 wide the lower limit, 500.5, passes the upper, 499.5. No position respects both
    // margins, so the overlay is centred on that axis. At 900 both limits meet at 500.
    QTest::newRow("más ancho que los márgenes") << 0.1 << 0.5 << QSizeF(901, 50) << QPointF(500, 250);
    QTest::newRow("justo el ancho de los márgenes") << 0.1 << 0.5 << QSizeF(900, 50) << QPointF(500, 250);
    QTest::newRow("más alto que los márgenes") << 0.5 << 0.1 << QSizeF(100, 400) << QPointF(500, 250);
}

void PruebaDibujarSuperpuesto::situar()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QSizeF, tamano);
    QFETCH(QPointF, centro);
    Superpuesto s;
    s.x = x;
    s.y = y;
    QCOMPARE(situarSuperpuesto(s, tamano.width(), tamano.height(), 1000, 500), centro);
}

void PruebaDibujarSuperpuesto::estado_data()
{
    using A = Superpuesto::Animacion;
    QTest::addColumn<Superpuesto>("s");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("duracion");
    QTest::addColumn<double>("opacidad");
    QTest::addColumn<double>("desplazamiento");

    // Visible from 1 s to 3 s at half opacity, with no animation, so any change in the rows below
    // comes from the interval's edges.
    const Superpuesto medio = conTiempos(1, 3, A::ninguna, A::ninguna, 0.5);
    QTest::newRow("antes de empezar, oculto") << medio << 0.99 << 10.0 << 0.0 << 0.0;
    QTest::newRow("al empezar, ya visible") << medio << 1.0 << 10.0 << 0.5 << 0.0;
    QTest::newRow("media opacidad todo el tramo") << medio << 2.37 << 10.0 << 0.5 << 0.0;
    QTest::newRow("al terminar") << medio << 3.0 << 10.0 << 0.5 << 0.0;
    // The end fades over 0.05 s: at 3.025 half of it has passed, leaving 0.25. The start has no
    // such ramp and is at full value at 1.0 exactly.
    QTest::newRow("apagándose tras el final") << medio << 3.025 << 10.0 << 0.25 << 0.0;
    QTest::newRow("después, oculto") << medio << 3.06 << 10.0 << 0.0 << 0.0;
    QTest::newRow("empieza tras el final del vídeo") << medio << 2.0 << 1.0 << 0.0 << 0.0;
    // The end instant normally still shows, but an interval that finishes at 0 shows nothing, even
    // at time 0.
    QTest::newRow("termina antes de empezar el vídeo") << conTiempos(-2, 0, A::ninguna, A::ninguna) << 0.0 << 10.0
                                                         << 0.0 << 0.0;
    // The video's end cuts the interval at 3 s, and that last instant keeps full opacity.
    QTest::newRow("sigue tras el final del vídeo") << conTiempos(1, 5, A::ninguna, A::ninguna) << 3.0 << 3.0 << 1.0
                                                     << 0.0;
    // The entrance is sampled every 0.05 s from the start and joined linearly between samples.
    const Superpuesto desliza = conTiempos(0, 3, A::deslizar, A::ninguna);
    // Expected values come from the animation's own curve, so these rows check the sampling and
    // joining, not the curve's shape. 0.125 is midway between the samples at 0.10 and 0.15, hence
    // the plain average.
    const auto a = desliza.calcularAnimacion(0.10);
    const auto b = desliza.calcularAnimacion(0.15);
    QTest::newRow("en una muestra") << desliza << 0.10 << 10.0 << a.opacidad << a.desplazamiento;
    QTest::newRow("entre muestras") << desliza << 0.125 << 10.0 << (a.opacidad + b.opacidad) / 2
                                    << (a.desplazamiento + b.desplazamiento) / 2;
}

void PruebaDibujarSuperpuesto::estado()
{
    QFETCH(Superpuesto, s);
    QFETCH(double, t);
    QFETCH(double, duracion);
    QFETCH(double, opacidad);
    QFETCH(double, desplazamiento);
    const Superpuesto::Animado e = estadoSuperpuesto(s, t, duracion);
    // An absolute tolerance, because many expected values are zero, where a relative comparison is
    // of no use.
    QVERIFY2(std::abs(e.opacidad - opacidad) < 1e-6, qPrintable(QString::number(e.opacidad)));
    QVERIFY(std::abs(e.desplazamiento - desplazamiento) < 1e-6);
}

void PruebaDibujarSuperpuesto::pintarAMediaOpacidad()
{
    // 40 × 20 pixels standing for a logical 20 × 10, the same double resolution the drawing
    // functions produce.
    ImagenSuperpuesto blanco{QImage(40, 20, QImage::Format_ARGB32_Premultiplied), QSizeF(20, 10)};
    blanco.imagen.fill(Qt::white);
    QImage cuadro(100, 100, QImage::Format_ARGB32_Premultiplied);
    cuadro.fill(Qt::black);
    QPainter pintor(&cuadro);
    // Twice as large, moved down by a tenth of the height, at half opacity.
    pintarSuperpuesto(pintor, blanco, QPointF(50, 50), {0.5, 0.1, 2}, 100);
    // Painting has to be finished before the pixels are read.
    pintor.end();
    // Doubled to 40 × 20 and moved down 0.1 · 100 = 10, the image covers x 30 to 70 and y 50 to
    // 70. White at half opacity over black gives about 128 inside. Column 28 and row 48 fall just
    // outside, and row 48 would be painted if the shift were lost.
    QVERIFY(std::abs(qRed(cuadro.pixel(50, 60)) - 128) <= 1);
    QVERIFY(std::abs(qRed(cuadro.pixel(31, 60)) - 128) <= 1);
    QCOMPARE(qRed(cuadro.pixel(28, 60)), 0);
    QCOMPARE(qRed(cuadro.pixel(50, 48)), 0);
}

void PruebaDibujarSuperpuesto::imagenSoloDeArchivoLocal()
{
    QTemporaryDir carpeta;
    QImage imagen(200, 100, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    const QString ruta = carpeta.filePath(QStringLiteral("foto.png"));
    QVERIFY(imagen.save(ruta));
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(ruta));
    s.escala = 0.25;
    // Width is 0.25 · 1920 = 480, and the 200 × 100 picture keeps its proportions, giving 240.
    const auto local = cargarImagenSuperpuesto(s, 1920);
    QVERIFY(local);
    QCOMPARE(local->tamano, QSizeF(480, 240));
    s.tipo = Superpuesto::Tipo::deImagen(QUrl(QStringLiteral("https://ejemplo.com/foto.png")));
    QVERIFY(!cargarImagenSuperpuesto(s, 1920));
    // A local URL is not enough: a folder cannot be decoded as a picture, so the result is empty.
    s.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(carpeta.path()));
    QVERIFY(!crearImagenSuperpuesto(s, 1920, 1080));
}

QTEST_MAIN(PruebaDibujarSuperpuesto)
#include "PruebaDibujarSuperpuesto.moc"
