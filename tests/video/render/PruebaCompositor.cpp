/*
 * Tests the frame compositor on small frames painted in memory: a red one, a blue one and a
 * pattern whose colour tells the position of each pixel. Progress and the interpolation of
 * transforms are checked first by themselves. Whole frames are then composed from an instruction,
 * a table of source frames by track and a time, and compared at chosen points and by MD5 sum. The
 * last tests measure the mosaic cells in the picture and check that splitting the work into slices
 * leaves every bit as it was.
 */
#include "video/render/CompositorTavro.h"

#include <QCryptographicHash>
#include <QTest>

#include <cstdlib>

namespace {

using ComposicionVideo::CapaTavro;
using ComposicionVideo::InstruccionTavro;

// One expected pixel of a composed frame. A short list of these says where a picture went wrong,
// which a checksum cannot.
struct Muestra {
    QPoint punto;
    QRgb color;  // premultiplied, as the output holds it
};

} // namespace

// Registers the column types for QTest. The macro has to be used at global scope, so the unnamed
// namespace closes before it and opens again after.
Q_DECLARE_METATYPE(ComposicionVideo::InstruccionTavro)
Q_DECLARE_METATYPE(Muestra)
Q_DECLARE_METATYPE(QList<Muestra>)

namespace {

// Tracks of the source frames every case may use; track 9 never has a frame.
constexpr qint32 pistaRoja = 1;
// The tracks are only keys: a layer names one and cuadros() maps it to a picture.
constexpr qint32 pistaAzul = 2;
constexpr qint32 pistaPatron = 3;
// cuadros() must not gain this key, or the case of the layer without a frame would test nothing.
constexpr qint32 pistaSinCuadro = 9;

// The default output and the size of the source frames from cuadros(). The sample points and the
// pixel counts in the zones below are written for 64 × 36.
const QSize salida(64, 36);
const QColor fondo(20, 40, 60);
const QColor rojo(220, 20, 20);
const QColor azul(20, 20, 220);

// Checksums of the composed frames (MD5 of the visible bytes of every row).
const QByteArray soloFondo = "df0ee0fdde213e2fecdc8358af9751c8";
const QByteArray soloRojo = "e1b30aa84673aa9007bbac7a954875da";
const QByteArray soloPatron = "81a40e04aa44fd004a46c8243f4a0c63";
// The three sums above are checked against plain pictures in sumasDeReferencia(). This one belongs
// to a resampled frame, and its use is that three different times must share it.
const QByteArray patronMovido = "7ed0e283c96b0e7c820d96e2068cf4a8";

QImage liso(QSize tamano, const QColor& color)
{
    QImage imagen(tamano, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(color);
    return imagen;
}

// Linear in x and y on the small frame, so a cell's average is the value at its centre.
QRgb patron(int x, int y)
{
    // The largest values on a 64 × 36 frame are 63 · 4 = 252, 35 · 7 = 245 and 98 · 2 = 196, so no
    // channel overflows.
    return qRgb(x * 4, y * 7, (x + y) * 2);
}

// Wraps around on big frames; neighbouring cells still differ.
QRgb patronGrande(int x, int y)
{
    return qRgb(x % 251, y % 241, (x / 3 + y / 5) % 256);
}

// color gives the value for each position and must return an opaque one, because setPixel() stores
// it in the premultiplied format without converting it.
QImage pintada(QSize tamano, QRgb (*color)(int, int))
{
    QImage imagen(tamano, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tamano.height(); ++y)
        for (int x = 0; x < tamano.width(); ++x)
            imagen.setPixel(x, y, color(x, y));
    return imagen;
}

// These frames stay at 64 × 36 whatever the size of the output, so the cases with a larger one
// scale them through the layer's transform.
QHash<qint32, QImage> cuadros()
{
    return {{pistaRoja, liso(salida, rojo)}, {pistaAzul, liso(salida, azul)}, {pistaPatron, pintada(salida, patron)}};
}

// Counts only the visible bytes, since rows may end in padding that is not part of the picture.
QByteArray suma(const QImage& imagen)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qsizetype visibles = qsizetype(imagen.width()) * 4;
    for (int y = 0; y < imagen.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(imagen.constScanLine(y)), visibles));
    return hash.result().toHex();
}

// Each pair holds the value at the start and at the end of the instruction. By default a layer is
// opaque and stays where it is.
CapaTavro capa(qint32 pista, std::pair<float, float> opacidad = {1, 1}, std::pair<QTransform, QTransform> transformacion = {})
{
    CapaTavro c;
    c.pista = pista;
    c.opacidad = opacidad;
    c.transformacion = transformacion;
    return c;
}

// With the default start of 0 and duration of 1 the time passed to the compositor is the progress
// itself. zonas are in fractions of the frame, not pixels. The background is the same for all
// cases.
InstruccionTavro instruccion(QList<CapaTavro> capas, QList<Geometria::Rect> zonas = {}, double inicio = 0, double duracion = 1,
                             QSize tamano = salida)
{
    InstruccionTavro i;
    i.inicio = inicio;
    i.duracion = duracion;
    i.capas = std::move(capas);
    i.tamano = tamano;
    i.fondo = fondo;
    i.zonas = std::move(zonas);
    return i;
}

// Only the flag that the compositor tests depend on is set; without it the zones have no effect.
ComposicionVideo::VideoComposicion video(bool propio)
{
    ComposicionVideo::VideoComposicion v;
    v.compositorPropio = propio;
    return v;
}

// The four corners and the centre of the 64 × 36 output, for frames of a single colour.
QList<Muestra> enTodo(QRgb color)
{
    return {{{0, 0}, color}, {{63, 0}, color}, {{32, 18}, color}, {{0, 35}, color}, {{63, 35}, color}};
}

// Used for the sample points, where blending may round either way. Exactness is left to the
// checksum.
bool parecidos(QRgb a, QRgb b, int tolerancia)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia
        && std::abs(qBlue(a) - qBlue(b)) <= tolerancia && std::abs(qAlpha(a) - qAlpha(b)) <= tolerancia;
}

// The length of the first two runs of equal pixels from the corner, along the top row and the left column.
std::pair<int, int> tramosIguales(const QImage& imagen, bool fila)
{
    // Starts at the corner, so the first cell has to begin there. Cells of 10 px give {10, 10}.
    // The length is tested before the pixel is read, so a line of one colour ends at {largo, 1}
    // without reading past the edge.
    const int largo = fila ? imagen.width() : imagen.height();
    const auto en = [&](int k) { return fila ? imagen.pixel(k, 0) : imagen.pixel(0, k); };
    int primero = 1;
    while (primero < largo && en(primero) == en(0))
        ++primero;
    int segundo = 1;
    while (primero + segundo < largo && en(primero + segundo) == en(primero))
        ++segundo;
    return {primero, segundo};
}

// Compares entry by entry, so a failure shows the two numbers that differ; for doubles QCOMPARE
// allows a small relative error. A failure returns only from this helper, so a caller should have
// nothing left to do after it.
void compararTransformaciones(const QTransform& real, const QTransform& esperada)
{
    const double r[] = {real.m11(), real.m12(), real.m13(), real.m21(), real.m22(), real.m23(), real.m31(), real.m32(), real.m33()};
    const double e[] = {esperada.m11(), esperada.m12(), esperada.m13(), esperada.m21(), esperada.m22(),
                        esperada.m23(), esperada.m31(), esperada.m32(), esperada.m33()};
    for (int k = 0; k < 9; ++k)
        QCOMPARE(r[k], e[k]);
}

} // namespace

class PruebaCompositor : public QObject {
    Q_OBJECT
private slots:
    // Progress is (tiempo - inicio) / duracion held between 0 and 1: (4 - 2) / 4 = 0.5, while 7.5
    // would give 1.375 and stops at 1. A duration of zero or less gives 0 at any time, even after
    // the start, so nothing is divided by zero and the frame stays at its first state.
    void progreso_data()
    {
        QTest::addColumn<double>("inicio");
        QTest::addColumn<double>("duracion");
        QTest::addColumn<double>("tiempo");
        QTest::addColumn<double>("t");

        QTest::newRow("a mitad") << 2.0 << 4.0 << 4.0 << 0.5;
        QTest::newRow("en el inicio") << 2.0 << 4.0 << 2.0 << 0.0;
        QTest::newRow("antes del inicio") << 2.0 << 4.0 << 1.0 << 0.0;
        QTest::newRow("en el fin") << 2.0 << 4.0 << 6.0 << 1.0;
        QTest::newRow("después del fin") << 2.0 << 4.0 << 7.5 << 1.0;
        QTest::newRow("duración cero, después") << 2.0 << 0.0 << 5.0 << 0.0;
        QTest::newRow("duración cero, antes") << 2.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("duración negativa") << 2.0 << -1.0 << 3.0 << 0.0;
    }

    void progreso()
    {
        QFETCH(double, inicio);
        QFETCH(double, duracion);
        QFETCH(double, tiempo);
        QFETCH(double, t);
        QCOMPARE(CompositorTavro::progreso(instruccion({}, {}, inicio, duracion), tiempo), t);
    }

    // Two rules are at work. Equal ends come back as they are, perspective included, whatever t
    // is. Ends that differ are mixed entry by entry, and the result is affine: in the last
    // perspective case both ends have 0.5 in m13, yet the expected transform has 0 there.
    void interpolar_data()
    {
        QTest::addColumn<QTransform>("desde");
        QTest::addColumn<QTransform>("hasta");
        QTest::addColumn<double>("t");
        QTest::addColumn<QTransform>("esperada");

        const QTransform perspectiva(0.3, 0.1, 0.0007, 0.2, 0.7, 0.0013, 3.3, 4.4, 1.1);
        QTest::newRow("iguales con perspectiva") << perspectiva << perspectiva << 0.37 << perspectiva;
        const QTransform girada = QTransform::fromTranslate(0.1, 0.2).rotate(33).scale(0.3, 0.7);
        QTest::newRow("iguales giradas") << girada << girada << 0.71 << girada;
        QTest::newRow("traslación por W a mitad") << QTransform() << QTransform::fromTranslate(64, 0) << 0.5
                                                  << QTransform::fromTranslate(32, 0);
        // From 1 to 3 a quarter of the way is 1.5, and from 1 to 5 it is 2.
        QTest::newRow("escala a un cuarto") << QTransform() << QTransform::fromScale(3, 5) << 0.25 << QTransform::fromScale(1.5, 2);
        // Each entry moves by a different amount, and two of them go down, so swapped entries
        // would show: 6 to -10 gives -2, and 4 to 0 gives 2.
        QTest::newRow("los seis componentes") << QTransform(1, 2, 3, 4, 5, 6) << QTransform(3, 6, 7, 0, 9, -10) << 0.5
                                              << QTransform(2, 4, 5, 2, 7, -2);
        // Only the affine part is interpolated; the projective row is left out when they differ.
        QTest::newRow("distintas con perspectiva") << QTransform(1, 0, 0.5, 0, 1, 0, 0, 0, 1) << QTransform(3, 0, 0.5, 0, 1, 0, 0, 0, 1)
                                                   << 0.5 << QTransform(2, 0, 0, 1, 0, 0);
        QTest::newRow("t = 0") << QTransform(1, 2, 3, 4, 5, 6) << QTransform(3, 6, 7, 0, 9, -10) << 0.0 << QTransform(1, 2, 3, 4, 5, 6);
        QTest::newRow("t = 1") << QTransform(1, 2, 3, 4, 5, 6) << QTransform(3, 6, 7, 0, 9, -10) << 1.0 << QTransform(3, 6, 7, 0, 9, -10);
    }

    void interpolar()
    {
        QFETCH(QTransform, desde);
        QFETCH(QTransform, hasta);
        QFETCH(double, t);
        QFETCH(QTransform, esperada);
        compararTransformaciones(CompositorTavro::interpolarTransformacion(desde, hasta, t), esperada);
    }

    // The solid and plain constants are the bits of the same pictures made without the compositor.
    void sumasDeReferencia()
    {
        // Guards the other tests: if a helper or a colour changes, this fails and points to the
        // fixture instead of the compositor.
        QCOMPARE(suma(liso(salida, fondo)), soloFondo);
        QCOMPARE(suma(liso(salida, rojo)), soloRojo);
        QCOMPARE(suma(pintada(salida, patron)), soloPatron);
    }

    // Each row fixes a frame in two ways, by sample points worked out by hand and by the sum of
    // all its bytes. An empty list of samples leaves the judgement to the sum, which suits the
    // rows that must equal a known picture.
    void componer_data()
    {
        QTest::addColumn<InstruccionTavro>("instr");
        QTest::addColumn<double>("tiempo");
        QTest::addColumn<bool>("propio");
        QTest::addColumn<QByteArray>("checksum");
        QTest::addColumn<QList<Muestra>>("muestras");

        const QRgb f = fondo.rgb(), r = rojo.rgb();
        // On the 64 × 36 frame this covers columns 16 to 55 and rows 9 to 26. The pattern is
        // linear, so a cell takes its value at the centre: the first, centred on (20.5, 13.5),
        // gives 82, 94.5 and 68, and the next one down to the right, centred on (30.5, 22.5),
        // gives 122, 157.5 and 106.
        const Geometria::Rect zona40{0.25, 0.25, 40.0 / 64, 0.5};

        QTest::newRow("solo fondo") << instruccion({}) << 0.5 << true << soloFondo << enTodo(f);
        QTest::newRow("solo fondo con zona: sin cambio")
            << instruccion({}, {{0.1, 0.1, 0.5, 0.5}}) << 0.5 << true << soloFondo << enTodo(f);
        QTest::newRow("rojo opaco") << instruccion({capa(pistaRoja)}) << 0.5 << true << soloRojo << enTodo(r);
        // So close to 1 the layer must count as opaque: the sum is that of the pure red frame,
        // with no trace of the background.
        QTest::newRow("opacidad 0.9995: opaca")
            << instruccion({capa(pistaRoja, {0.9995f, 0.9995f})}) << 0.5 << true << soloRojo << enTodo(r);
        // Halfway between red and background: (220 + 20) / 2 = 120, (20 + 40) / 2 = 30 and (20 +
        // 60) / 2 = 40.
        QTest::newRow("opacidad 0.5") << instruccion({capa(pistaRoja, {0.5f, 0.5f})}) << 0.5 << true
                                      << QByteArray("ce0a5dde3f69329206eb8b17abd35a53") << enTodo(qRgb(120, 30, 40));
        // Layers are drawn in list order, each over the result so far. Red at 0.5 leaves (120, 30,
        // 40), and blue at 0.5 over that gives (70, 25, 130). A quarter of the background still
        // shows, so this is not an even mix of the two frames.
        QTest::newRow("disolución a mitad")
            << instruccion({capa(pistaRoja, {1, 0}), capa(pistaAzul, {0, 1})}, {}, 2, 1) << 2.5 << true
            << QByteArray("e9a3333dcaf4ab5b5ab0d22aa757e979") << enTodo(qRgb(70, 25, 130));
        // The layer without a frame is skipped and the one after it is still drawn, at half
        // opacity over the background: (20, 30, 140).
        QTest::newRow("capa sin cuadro: solo ella falta")
            << instruccion({capa(pistaSinCuadro), capa(pistaAzul, {0.5f, 0.5f})}) << 0.5 << true
            << QByteArray("0e805b192abc97177b7dcd2ac32fddf3") << enTodo(qRgb(20, 30, 140));

        // The red frame slides out to the left while the pattern slides in from the right.
        const auto deslizamiento = [](double inicio, double duracion) {
            return instruccion({capa(pistaRoja, {1, 1}, {QTransform(), QTransform::fromTranslate(-64, 0)}),
                                capa(pistaPatron, {1, 1}, {QTransform::fromTranslate(64, 0), QTransform()})},
                               {}, inicio, duracion);
        };
        // At t = 0.5 red has moved 32 px to the left and covers columns 0 to 31. The pattern
        // begins at column 32, so x = 40 shows its column 8.
        QTest::newRow("deslizamiento a mitad")
            << deslizamiento(1, 2) << 2.0 << true << QByteArray("3a224745c4cb7ff41ad47f8627f08283")
            << QList<Muestra>{{{0, 0}, r}, {{31, 35}, r}, {{32, 0}, patron(0, 0)}, {{40, 10}, patron(8, 10)}, {{63, 35}, patron(31, 35)}};
        QTest::newRow("deslizamiento antes del inicio: t = 0") << deslizamiento(1, 2) << 0.5 << true << soloRojo << enTodo(r);
        QTest::newRow("deslizamiento después del fin: t = 1")
            << deslizamiento(1, 2) << 4.0 << true << soloPatron
            << QList<Muestra>{{{0, 0}, patron(0, 0)}, {{40, 10}, patron(40, 10)}, {{63, 35}, patron(63, 35)}};
        // With no duration the progress stays at 0, so the frame shows the starting positions
        // however late the time is.
        QTest::newRow("duración cero: t = 0") << deslizamiento(1, 0) << 5.0 << true << soloRojo << enTodo(r);

        QTest::newRow("patrón") << instruccion({capa(pistaPatron)}) << 0.5 << true << soloPatron
                                << QList<Muestra>{{{0, 0}, patron(0, 0)}, {{63, 35}, patron(63, 35)}};
        // A zone needs more than one pixel in each direction to have any effect; this row and the
        // next try the width and the height apart.
        QTest::newRow("zona de 1 px de ancho: ignorada")
            << instruccion({capa(pistaPatron)}, {{0.25, 0.25, 1.0 / 64, 0.5}}) << 0.5 << true << soloPatron << QList<Muestra>{};
        QTest::newRow("zona de 1 px de alto: ignorada")
            << instruccion({capa(pistaPatron)}, {{0.25, 0.25, 0.5, 1.0 / 36}}) << 0.5 << true << soloPatron << QList<Muestra>{};
        // Cells of 10 px from (16, 9); the bottom row of cells is cut to 8 rows by the zone.
        QTest::newRow("zona de 40 px") << instruccion({capa(pistaPatron)}, {zona40}) << 0.5 << true
                                       << QByteArray("e6c243df3bb7974d95ed2a9618f88ff4")
                                       << QList<Muestra>{{{16, 9}, qRgb(82, 95, 68)},
                                                         {{25, 18}, qRgb(82, 95, 68)},
                                                         {{26, 19}, qRgb(122, 158, 106)},
                                                         {{35, 26}, qRgb(122, 158, 106)},
                                                         {{55, 9}, qRgb(202, 95, 128)},
                                                         {{15, 9}, patron(15, 9)},
                                                         {{56, 9}, patron(56, 9)},
                                                         {{16, 8}, patron(16, 8)},
                                                         {{16, 27}, patron(16, 27)}};
        // Red on the left, blue from x = 32. The first zone's one cell mixes both halves; the
        // second, shifted 5 px right, mixes that purple with blue, not the blue alone.
        const QTransform mitad = QTransform::fromTranslate(32, 0);
        // Zones are applied in order, each on the picture the one before it left. The first covers
        // columns 27 to 36, five red and five blue, which average to (120, 20, 120). The second
        // covers 32 to 41, five of that purple and five blue, so it gives (70, 20, 170).
        QTest::newRow("la segunda zona ve la primera")
            << instruccion({capa(pistaRoja), capa(pistaAzul, {1, 1}, {mitad, mitad})},
                           {{27.0 / 64, 0, 10.0 / 64, 10.0 / 36}, {32.0 / 64, 0, 10.0 / 64, 10.0 / 36}})
            << 0.5 << true << QByteArray("8d8d8839725fd95011840665b8a8fe83")
            << QList<Muestra>{{{27, 0}, qRgb(120, 20, 120)}, {{31, 9}, qRgb(120, 20, 120)}, {{32, 0}, qRgb(70, 20, 170)},
                              {{41, 9}, qRgb(70, 20, 170)}, {{42, 0}, azul.rgb()}, {{27, 10}, r}, {{26, 0}, r}};
        // The sample lies just to the left of the first zone and must be untouched; the sum covers
        // the overlap.
        QTest::newRow("zonas que se solapan") << instruccion({capa(pistaPatron)}, {zona40, {0.3, 0.3, 0.5, 0.5}}) << 0.5 << true
                                              << QByteArray("d235fa2b1de5d67764247f8bc9a73e83")
                                              << QList<Muestra>{{{15, 9}, patron(15, 9)}};
        // The same zone as above, yet the frame must be the plain pattern.
        QTest::newRow("sin compositor propio no hay zonas")
            << instruccion({capa(pistaPatron)}, {zona40}) << 0.5 << false << soloPatron << QList<Muestra>{};

        // Equal ends at a fractional place: every t gives the frame of t = 0.
        const QTransform quieta = QTransform::fromTranslate(10.25, 3.5).scale(0.5, 0.75);
        // Moved by a quarter and a half pixel, the frame has to be resampled, so the slightest
        // drift in the transform between two times could change the bytes. The sample at (5, 1)
        // lies outside the moved frame and shows the background.
        const auto fija = instruccion({capa(pistaPatron, {1, 1}, {quieta, quieta})});
        QTest::newRow("transformaciones iguales, t = 0") << fija << 0.0 << true << patronMovido << QList<Muestra>{{{5, 1}, f}};
        QTest::newRow("transformaciones iguales, t = 0.3") << fija << 0.3 << true << patronMovido << QList<Muestra>{{{5, 1}, f}};
        QTest::newRow("transformaciones iguales, t = 1") << fija << 1.0 << true << patronMovido << QList<Muestra>{{{5, 1}, f}};
    }

    // The checks go from coarse to fine: format and size, then the samples, then the sum. A wrong
    // picture therefore tends to fail with a point and two colours, and a bare checksum mismatch
    // means a difference too small for the samples or away from them.
    void componer()
    {
        QFETCH(InstruccionTavro, instr);
        QFETCH(double, tiempo);
        QFETCH(bool, propio);
        QFETCH(QByteArray, checksum);
        QFETCH(QList<Muestra>, muestras);

        const QImage cuadro = CompositorTavro(video(propio)).componerCuadro(instr, cuadros(), tiempo);
        QCOMPARE(cuadro.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(cuadro.size(), salida);
        for (const Muestra& m : muestras) {
            const QRgb real = cuadro.pixel(m.punto);
            // QFAIL is called directly so that the message can give the point and both values as
            // eight hex digits, alpha first.
            if (!parecidos(real, m.color, 2))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 en vez de %4")
                                     .arg(m.punto.x())
                                     .arg(m.punto.y())
                                     .arg(real, 8, 16, QLatin1Char('0'))
                                     .arg(m.color, 8, 16, QLatin1Char('0'))));
        }
        QCOMPARE(suma(cuadro), checksum);
    }

    // The side follows the shorter edge of the frame: 280, 560 and 840 give 10, 20 and 30, one
    // part in 28. For 36 that would be about 1, so 10 acts as the lower limit. Each of the sizes
    // 280 and 560 comes in both orientations to show that the shorter edge counts, be it the width
    // or the height.
    void ladoCelda_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<int>("lado");

        QTest::newRow("64×36") << QSize(64, 36) << 10;
        QTest::newRow("280×300: lado corto 280") << QSize(280, 300) << 10;
        QTest::newRow("300×280: lado corto 280") << QSize(300, 280) << 10;
        QTest::newRow("560×600") << QSize(560, 600) << 20;
        QTest::newRow("600×560") << QSize(600, 560) << 20;
        QTest::newRow("840×900") << QSize(840, 900) << 30;
    }

    // The cell size seen in the picture: a zone over the whole frame.
    void ladoCelda()
    {
        // Measures two cells along each axis, which shows that they are square and that the first
        // one is not cut short. The pattern is painted at the output size, so no scaling blurs the
        // borders between cells.
        QFETCH(QSize, tamano);
        QFETCH(int, lado);

        const QHash<qint32, QImage> fuentes{{pistaPatron, pintada(tamano, patronGrande)}};
        const QImage cuadro =
            CompositorTavro(video(true)).componerCuadro(instruccion({capa(pistaPatron)}, {{0, 0, 1, 1}}, 0, 1, tamano), fuentes, 0);
        QCOMPARE(tramosIguales(cuadro, true), std::make_pair(lado, lado));
        QCOMPARE(tramosIguales(cuadro, false), std::make_pair(lado, lado));
    }

    // The cases are picked to make the borders between slices matter: rotation, shear, partial
    // opacity, places between pixels, and zones whose cells span many rows. The heights 360 and
    // 217 do not divide evenly by all the slice counts tried, so slices of unequal height occur
    // too.
    void franjas_data()
    {
        QTest::addColumn<InstruccionTavro>("instr");
        QTest::addColumn<double>("tiempo");

        const QSize grande(640, 360);
        // The first case runs at t = 1.3 / 2 = 0.65, so the red layer is partway between no
        // transform and this one, with opacity 0.2 + 0.7 · 0.65 = 0.655.
        const QTransform giro = QTransform::fromTranslate(320, 20).rotate(17.5).scale(1.7, 1.3);
        QTest::newRow("girada y escalada, a media opacidad, con zonas")
            << instruccion({capa(pistaPatron, {1, 1}, {QTransform::fromScale(10, 10), QTransform::fromScale(10, 10)}),
                            capa(pistaRoja, {0.2f, 0.9f}, {QTransform(), giro})},
                           {{0.1, 0.05, 0.8, 0.3}, {0.37, 0.2, 0.4, 0.61}}, 0, 2, grande)
            << 1.3;
        // At t = 0.37 both layers are shifted by 236.8 px, so their meeting edge falls inside a
        // pixel.
        QTest::newRow("deslizamiento por W")
            << instruccion({capa(pistaPatron, {1, 1}, {QTransform::fromScale(10, 10), QTransform::fromTranslate(-640, 0).scale(10, 10)}),
                            capa(pistaAzul, {1, 1}, {QTransform::fromTranslate(640, 0).scale(10, 10), QTransform::fromScale(10, 10)})},
                           {}, 0, 1, grande)
            << 0.37;
        QTest::newRow("alto impar, reducida")
            << instruccion({capa(pistaPatron, {0.6f, 0.6f}, {QTransform::fromTranslate(33.3, 71.9).scale(4.37, 2.91).shear(0.1, 0),
                                                               QTransform::fromTranslate(33.3, 71.9).scale(4.37, 2.91).shear(0.1, 0)})},
                           {{0, 0.5, 1, 0.5}}, 0, 1, QSize(333, 217))
            << 0.5;
    }

    // Slices only split the work: any number of them gives the single pass's bits.
    void franjas()
    {
        // The reference is a single pass made in the same run, not a stored sum, so the test
        // speaks only of the splitting.
        QFETCH(InstruccionTavro, instr);
        QFETCH(double, tiempo);

        const QByteArray unaPasada = suma(CompositorTavro(video(true), 1).componerCuadro(instr, cuadros(), tiempo));
        // Covers 0, which must be accepted and give the same picture, counts that leave unequal
        // slices, and one slice for each row of the output.
        for (int n : {0, 2, 3, 7, 16, instr.tamano.height()}) {
            const QImage cuadro = CompositorTavro(video(true), n).componerCuadro(instr, cuadros(), tiempo);
            QVERIFY2(suma(cuadro) == unaPasada, qPrintable(QStringLiteral("%1 franjas").arg(n)));
        }
    }
};

// Supplies main() and runs the private slots as tests, pairing each with its _data slot. The moc
// output has to follow the class because it is declared in this .cpp.
QTEST_MAIN(PruebaCompositor)
#include "PruebaCompositor.moc"
