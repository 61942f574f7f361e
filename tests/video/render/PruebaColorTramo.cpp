/*
 * Tests the colour grading of images, from the selective-colour rule on one colour up to whole
 * graded pictures. Small helpers paint the inputs and build grades that differ from neutral in a
 * few fields, so that a data row fits in a line or two. Some tests compare with colours worked out
 * by hand; others compare with the ungraded input, a plain preset, or MD5 sums in a table. That
 * table is looked up by case name, so a case and its key must stay the same text. Two tests also
 * write contact sheets as PNG files to the temporary folder.
 */
#include "video/render/CadenaColor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

using F = ColorTramo::Filtro;
using Bandas = QList<ColorTramo::HSL>;

// A 160 × 90 card: six colour bars over a grey ramp, a skin patch and a green-screen patch.
QImage tarjeta()
{
    // The card is opaque everywhere, so the premultiplied value of a pixel is the colour itself
    // and setPixel() can store it as it stands.
    QImage imagen(160, 90, QImage::Format_ARGB32_Premultiplied);
    const QColor barras[] = {QColor(230, 30, 30), QColor(240, 150, 20), QColor(230, 220, 40),
                             QColor(40, 180, 60), QColor(40, 90, 220), QColor(150, 60, 200)};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            // In the top half x · 6 / 160 picks the bar: x = 26 gives 156 / 160 = 0, x = 27 gives
            // 162 / 160 = 1, and x = 159 gives 5. The ramp divides by 159, the last column, so it
            // reaches both 0 and 255. A change to any region alters the card's bytes and puts the
            // stored sums out of date.
            QRgb c;
            if (y < 45)
                c = barras[x * 6 / 160].rgb();
            else if (y < 65)
                c = qRgb(x * 255 / 159, x * 255 / 159, x * 255 / 159);
            else if (x < 80)
                c = qRgb(224, 172, 140);
            else
                c = qRgb(0, 199, 64);
            imagen.setPixel(x, y, c);
        }
    return imagen;
}

// A flat picture, so any neighbour that a spatial step reads has the same value and one pixel is
// enough to judge the grade. This fill() stores the raw value, so color has to be premultiplied
// already; callers pass opaque colours.
QImage liso(QRgb color)
{
    QImage imagen(8, 8, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(color);
    return imagen;
}

// Hashes width · 4 bytes of each row, so padding at the end of a scan line cannot alter the sum.
// The 4 holds only for 32-bit formats. The result is lower-case hex, the form in which the table
// keeps it.
QByteArray suma(const QImage& imagen)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < imagen.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(imagen.constScanLine(y)), imagen.width() * 4));
    return hash.result().toHex();
}

// tolerancia limits the gap of each channel by itself, not their total: with 1, a pixel that is
// off by one in all four channels still passes. Alpha is held to the same limit as the colours.
bool parecidos(QRgb a, QRgb b, int tolerancia)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia
        && std::abs(qBlue(a) - qBlue(b)) <= tolerancia && std::abs(qAlpha(a) - qAlpha(b)) <= tolerancia;
}

// Starts from a default grade, so whatever cambio leaves alone stays neutral. cambio runs before
// the return, which is why the lambdas passed here may capture a caller's loop variables by
// reference.
ColorTramo con(const std::function<void(ColorTramo&)>& cambio)
{
    ColorTramo g;
    cambio(g);
    return g;
}

// All eight bands keep their default values but one, so a result can be traced to that band alone.
// valor holds hue, saturation and lightness in that order, and indice must lie from 0 to 7. The
// cases use 0 for red, 1 for orange, 3 for green and 5 for blue.
Bandas banda(int indice, ColorTramo::HSL valor)
{
    Bandas b(8);
    b[indice] = valor;
    return b;
}

// Neutral; every preset at intensidad 1, 0.5 and 0; each slider at its two ends; the HSL cases.
QList<std::pair<QByteArray, ColorTramo>> casosDeReferencia()
{
    // The first member of each pair is both the row's tag and the key into sumasDeReferencia(), so
    // renaming a case means renaming its key.
    QList<std::pair<QByteArray, ColorTramo>> casos{{"neutro", ColorTramo{}}};
    for (const auto& [filtro, nombre] : Casos<F>::lista) {
        // The table has no key for ninguno; the neutral entry above stands for the picture without
        // a preset.
        if (filtro == F::ninguno)
            continue;
        // One decimal in the name gives keys such as "vivo 0.5". At 0 a preset must vanish
        // altogether: each 0.0 key holds the same sum as neutro.
        for (const double t : {1.0, 0.5, 0.0})
            casos.append({QByteArray(nombre) + ' ' + QByteArray::number(t, 'f', 1), con([&](auto& g) { g.filtro = filtro; g.intensidad = t; })});
    }
    // The pointer to member lets one loop set any slider by name, each on a fresh grade, so two
    // sliders are never combined in these cases.
    struct Ajuste {
        const char* nombre;
        double ColorTramo::*campo;
        double bajo, alto;
    };
    // The sliders that run from 0 to 1 do nothing at their low end, so their 0.0 keys repeat the
    // neutral sum. So does "negros -1.0", since that end leaves this card as it was. Contraste and
    // saturacion are centred on 1 instead of 0. A new slider needs a line here and two keys in the
    // table.
    const Ajuste ajustes[] = {
        {"brillo", &ColorTramo::brillo, -1, 1}, {"contraste", &ColorTramo::contraste, 0.5, 1.5},
        {"saturacion", &ColorTramo::saturacion, 0, 2}, {"calidez", &ColorTramo::calidez, -1, 1},
        {"vineta", &ColorTramo::vineta, 0, 1}, {"exposicion", &ColorTramo::exposicion, -1, 1},
        {"luces", &ColorTramo::luces, -1, 1}, {"sombras", &ColorTramo::sombras, -1, 1},
        {"blancos", &ColorTramo::blancos, -1, 1}, {"negros", &ColorTramo::negros, -1, 1},
        {"tinte", &ColorTramo::tinte, -1, 1}, {"vibracion", &ColorTramo::vibracion, -1, 1},
        {"nitidez", &ColorTramo::nitidez, 0, 1}, {"claridad", &ColorTramo::claridad, -1, 1},
        {"ruido", &ColorTramo::ruido, 0, 1}, {"grano", &ColorTramo::grano, 0, 1},
        {"resplandor", &ColorTramo::resplandor, 0, 1}, {"drama", &ColorTramo::drama, 0, 1},
        {"desvanecido", &ColorTramo::desvanecido, 0, 1},
    };
    for (const Ajuste& a : ajustes)
        for (const double v : {a.bajo, a.alto})
            casos.append({QByteArray("ajuste ") + a.nombre + ' ' + QByteArray::number(v, 'f', 1), con([&](auto& g) { g.*(a.campo) = v; })});
    // One case for each component of a band: a hue shift in red, no saturation in green and full
    // lightness in blue.
    casos.append({"hsl rojo tono 1", con([](auto& g) { g.hsl = banda(0, {1, 0, 0}); })});
    casos.append({"hsl verde saturacion -1", con([](auto& g) { g.hsl = banda(3, {0, -1, 0}); })});
    casos.append({"hsl azul luz 1", con([](auto& g) { g.hsl = banda(5, {0, 0, 1}); })});
    return casos;
}

// MD5 of the graded card's visible bytes.
const QHash<QByteArray, QByteArray>& sumasDeReferencia()
{
    // Built once, on the first call, and then shared by reference. Equal values are meaningful:
    // "ajuste saturacion 0.0" and "blancoNegro 1.0" have one sum, so taking away all saturation
    // and the black and white preset must give the same bits.
    static const QHash<QByteArray, QByteArray> sumas{
        {"neutro", "0c2569796312f78854c733e784fa3a39"},
        {"vivo 1.0", "8c069d71228fbfbb30f4d1ceedaa4233"},
        {"vivo 0.5", "2bf0558c1f78bc9eba011b748d82b99d"},
        {"vivo 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"calido 1.0", "ae8ba244b96ecff8cecec93da1b8caef"},
        {"calido 0.5", "9df3602fc7c4602b43fa4f46edaf9259"},
        {"calido 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"frio 1.0", "f7a30278831cd389acc4c894bf22b091"},
        {"frio 0.5", "fac9b3eeec4c3409afd81bdb5568d9c4"},
        {"frio 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"cine 1.0", "e3a82c1b2924c1f01ed07b1bd375b39a"},
        {"cine 0.5", "1dbf7caed5efb81fdcaf6594bb7fc8bb"},
        {"cine 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"retro 1.0", "e200827aa55aa881ea878fa5234aa522"},
        {"retro 0.5", "b41a34a9773b340bc134f70aa4c3e740"},
        {"retro 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"instantanea 1.0", "3df0a8f3ce664b1ebbdc6592b3caf6b9"},
        {"instantanea 0.5", "859eae18ef785efde8afbac37da7ab45"},
        {"instantanea 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"blancoNegro 1.0", "0b2c2cf05791ccc256718f2d44e5db29"},
        {"blancoNegro 0.5", "2f6818c398f29a2ce10724ef01fd2bd5"},
        {"blancoNegro 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"noir 1.0", "f5ce2ce1d082f441b909998fb0a7f004"},
        {"noir 0.5", "6d6b1f180da1a03e8f5021caeaa896ee"},
        {"noir 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"sepia 1.0", "805796fe79718453aad2b91552b8113f"},
        {"sepia 0.5", "bcd1e87313eb72c6f323f0875aae28a4"},
        {"sepia 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"drama 1.0", "a42ffe3fd95bddc21573f6ac8cfd18dc"},
        {"drama 0.5", "957d024981cbf83a639ea90479659fa1"},
        {"drama 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"hdr 1.0", "3e2325ebba27e1f2468576dc4f07db93"},
        {"hdr 0.5", "8248fb82fc6910e4d885833c85c1d3f4"},
        {"hdr 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"glamour 1.0", "59b6143a20044265cf90dbfa8a08b43b"},
        {"glamour 0.5", "ada5ce326234c046c0be339514f5cc26"},
        {"glamour 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"pelicula 1.0", "bf9cc8e91ad2e66b7fd83eb9d8d612aa"},
        {"pelicula 0.5", "b2756f846cf1833cc6d692cd066c9c36"},
        {"pelicula 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste brillo -1.0", "861fac3f62cd8d765175636537f3ea1d"},
        {"ajuste brillo 1.0", "b521e1412931a2ee73f6168d2eff103a"},
        {"ajuste contraste 0.5", "a3e94521fdc778ec8962ad4b94caacd8"},
        {"ajuste contraste 1.5", "a7721b6a5421d682a465e9a6325b6804"},
        {"ajuste saturacion 0.0", "0b2c2cf05791ccc256718f2d44e5db29"},
        {"ajuste saturacion 2.0", "70b8ef20ffe4f513aafccb99a2430b22"},
        {"ajuste calidez -1.0", "a9976f767271e4c847eb71faf78a3f19"},
        {"ajuste calidez 1.0", "d690a1543c1727531a6c3a88c8b45016"},
        {"ajuste vineta 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste vineta 1.0", "46ff202e5f5bec80aee958ac50884802"},
        {"ajuste exposicion -1.0", "30a432d6e2589d4335b1f6fd63c7828f"},
        {"ajuste exposicion 1.0", "e396f55c8da43ccc18c9c53db84b248b"},
        {"ajuste luces -1.0", "de3cf323184c9c04f6157ce4354bf03b"},
        {"ajuste luces 1.0", "2c33a86768ca79e1fbc77a5139c790a0"},
        {"ajuste sombras -1.0", "4f0414d75bb0589c0ca084345ded4f10"},
        {"ajuste sombras 1.0", "7754450abf170efe8b676c66dd019d6e"},
        {"ajuste blancos -1.0", "a0a8c2fb3efbb5d4634052f691b75c0c"},
        {"ajuste blancos 1.0", "75874e99e4edc00be13f6e120c46a6b0"},
        {"ajuste negros -1.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste negros 1.0", "f95af3ef043cb918d46c83637b9b313a"},
        {"ajuste tinte -1.0", "4e8d5bdf182fa793a0e33cb5302bbea0"},
        {"ajuste tinte 1.0", "012725483262a0d5da316b48dd4a3235"},
        {"ajuste vibracion -1.0", "89b1329d14d638643f75d02742c6ac71"},
        {"ajuste vibracion 1.0", "488c3344842ed31817f64a36c1ba7366"},
        {"ajuste nitidez 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste nitidez 1.0", "1a356d75e15ccd098039b4c1e5665d5d"},
        {"ajuste claridad -1.0", "5ba8d13a7069bfcdfd8b21d8183c13ce"},
        {"ajuste claridad 1.0", "8b4c904be656a2c049514265d3830ff1"},
        {"ajuste ruido 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste ruido 1.0", "e6f8cb2b1a66b3b958e8543cbccfcb06"},
        {"ajuste grano 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste grano 1.0", "301733c6a2d8c1bbc9e8a32d5c72426d"},
        {"ajuste resplandor 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste resplandor 1.0", "a9f108a603405c28f6b43d2ad4140e06"},
        {"ajuste drama 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste drama 1.0", "784e29326ccd11ac9166ae81d5b78c92"},
        {"ajuste desvanecido 0.0", "0c2569796312f78854c733e784fa3a39"},
        {"ajuste desvanecido 1.0", "91d75613a585e06bb8da34c1703baebc"},
        {"hsl rojo tono 1", "669e35630ada9b44707a2b0861af9841"},
        {"hsl verde saturacion -1", "8c31c198ef5402e7c71c397801b72fc6"},
        {"hsl azul luz 1", "922565cdd89e927b10c8e30e289d7dd6"},
    };
    return sumas;
}

} // namespace

// QTest keeps column values in QVariant-like storage, which needs these types registered. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ColorTramo)
Q_DECLARE_METATYPE(Bandas)

class PruebaColorTramo : public QObject {
    Q_OBJECT

private slots:
    // A default grade must hand back the very same bytes, not merely close ones. Together with the
    // "neutro" key this ties the repeated neutral sum in the table to the untouched card.
    void neutroNoCambia()
    {
        const QImage entrada = tarjeta();
        QCOMPARE(suma(aplicarColorTramo(entrada, ColorTramo{})), suma(entrada));
    }

    // A translucent pixel takes the grade of its colour, scaled by its alpha; a clear one stays
    // clear. Point-wise grades and those with a spatial step both keep to it.
    void translucidosConservanSuAlfa_data()
    {
        // The rows only choose the grade; the expected colours are derived in the test from its
        // own opaque pixel.
        QTest::addColumn<ColorTramo>("grado");
        QTest::newRow("contraste y saturacion") << con([](auto& g) { g.contraste = 1.3; g.saturacion = 1.4; });
        QTest::newRow("exposicion y calidez") << con([](auto& g) { g.exposicion = 0.5; g.calidez = 0.6; });
        QTest::newRow("sepia") << con([](auto& g) { g.filtro = ColorTramo::Filtro::sepia; });
    }

    // Grades one colour three times in a single row of pixels: opaque, at alpha 102 and fully
    // clear. The opaque result is then multiplied by 102 / 255 = 0.4 to get what the translucent
    // pixel should hold, so no graded colour has to be written down.
    void translucidosConservanSuAlfa()
    {
        QFETCH(ColorTramo, grado);
        const QColor color(180, 90, 40);
        QImage entrada(3, 1, QImage::Format_ARGB32_Premultiplied);
        entrada.setPixel(0, 0, color.rgba());
        // setPixel() and pixel() pass the stored value through unchanged in this format, so the
        // test premultiplies by itself. Here (180, 90, 40) is stored as (72, 36, 16).
        entrada.setPixel(1, 0, qPremultiply(qRgba(color.red(), color.green(), color.blue(), 102)));
        entrada.setPixel(2, 0, 0);
        const QImage salida = aplicarColorTramo(entrada, grado);
        const QRgb opaco = salida.pixel(0, 0);
        // Without this a grade that did nothing would pass the checks below.
        QVERIFY(opaco != color.rgba());
        const QRgb medio = salida.pixel(1, 0);
        QCOMPARE(qAlpha(medio), 102);
        // A tolerance of 2 leaves room for rounding: at alpha 102 one stored step stands for 2.5
        // steps of the full colour.
        QVERIFY2(parecidos(medio, qPremultiply(qRgba(qRed(opaco), qGreen(opaco), qBlue(opaco), 102)), 2),
                 qPrintable(QString::number(medio, 16)));
        // A clear premultiplied pixel must be zero in its colour channels too, or drawing it would
        // add light to what lies beneath.
        QCOMPARE(salida.pixel(2, 0), QRgb(0));
    }

    void intensidad_data()
    {
        QTest::addColumn<F>("filtro");
        QTest::addColumn<double>("intensidad");
        QTest::addColumn<bool>("comoPreset");  // else as the input
        QTest::newRow("sepia a 1") << F::sepia << 1.0 << true;
        // Just below 1 the result must still match the whole preset. A plain mix with 0.05% of the
        // input would shift a channel by at most 255 · 0.0005 = 0.13, so the tolerance covers both
        // ways of getting there.
        QTest::newRow("sepia desde 0.999") << F::sepia << 0.9995 << true;
        QTest::newRow("sepia a 0") << F::sepia << 0.0 << false;
        QTest::newRow("drama a 1") << F::drama << 1.0 << true;
        QTest::newRow("drama a 0") << F::drama << 0.0 << false;
    }

    // Checks the two ends of the blend: near 1 the grade must match aplicarFiltro() called
    // directly, and at 0 it must match the input.
    void intensidad()
    {
        QFETCH(F, filtro);
        QFETCH(double, intensidad);
        QFETCH(bool, comoPreset);
        const QImage entrada = tarjeta();
        ColorTramo g;
        g.filtro = filtro;
        g.intensidad = intensidad;
        const QImage salida = aplicarColorTramo(entrada, g);
        const QImage esperada = comoPreset ? aplicarFiltro(entrada, filtro) : entrada;
        // The steps of 7 and 5 give 13 · 32 = 416 points, which fall in the bars, the ramp and
        // both lower patches.
        for (int y = 0; y < 90; y += 7)
            for (int x = 0; x < 160; x += 5)
                QVERIFY2(parecidos(salida.pixel(x, y), esperada.pixel(x, y), 1), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // One colour through the selective-colour rule (no table in between).
    void ajusteHSL_data()
    {
        QTest::addColumn<Bandas>("bandas");
        QTest::addColumn<QColor>("entrada");
        QTest::addColumn<QColor>("esperado");
        // A full hue shift in one band is 30 degrees, so pure red at hue 0 lands on hue 30, which
        // is (1, 0.5, 0).
        QTest::newRow("rojo puro a naranja") << banda(0, {1, 0, 0}) << QColor::fromRgbF(1, 0, 0) << QColor::fromRgbF(1, 0.5, 0);
        // Hue 120 lies outside the red band, so the same setting must not reach it.
        QTest::newRow("verde puro no se mueve") << banda(0, {1, 0, 0}) << QColor::fromRgbF(0, 1, 0) << QColor::fromRgbF(0, 1, 0);
        // A grey has no hue to place it in a band. All three components are at full here, so the
        // lightness setting must leave it alone as well.
        QTest::newRow("gris no se mueve") << banda(0, {1, 1, 1}) << QColor::fromRgbF(0.5, 0.5, 0.5) << QColor::fromRgbF(0.5, 0.5, 0.5);
        // Hue 15 takes 2/3 of each neighbour: 2/3 · 30 = 20 degrees from either band alone.
        QTest::newRow("tono 15 desde rojo") << banda(0, {1, 0, 0}) << QColor::fromRgbF(1, 0.25, 0) << QColor::fromHslF(35 / 360.0, 1, 0.5);
        QTest::newRow("tono 15 desde naranja") << banda(1, {1, 0, 0}) << QColor::fromRgbF(1, 0.25, 0) << QColor::fromHslF(35 / 360.0, 1, 0.5);
        // Saturation falls from 1 to 0 while lightness stays at 0.5, which leaves a mid grey.
        QTest::newRow("saturacion -1 en rojo") << banda(0, {0, -1, 0}) << QColor::fromRgbF(1, 0, 0) << QColor::fromRgbF(0.5, 0.5, 0.5);
        // Lightness goes from 0.5 to 0.75 while hue and saturation stay put.
        QTest::newRow("luz +1 en azul") << banda(5, {0, 0, 1}) << QColor::fromHslF(225 / 360.0, 1, 0.5) << QColor::fromHslF(225 / 360.0, 1, 0.75);
    }

    // ajustarHSL() changes r, g and b in place. QColor keeps 16 bits per channel, steps of about
    // 0.000015, so the comparison needs a small margin rather than equality.
    void ajusteHSL()
    {
        QFETCH(Bandas, bandas);
        QFETCH(QColor, entrada);
        QFETCH(QColor, esperado);
        double r = entrada.redF(), g = entrada.greenF(), b = entrada.blueF();
        ajustarHSL(bandas, r, g, b);
        QVERIFY2(std::abs(r - esperado.redF()) < 1e-4 && std::abs(g - esperado.greenF()) < 1e-4 && std::abs(b - esperado.blueF()) < 1e-4,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b)));
    }

    // Compares the tables by address, not by content: an equal list must get the table already
    // made, and a different list another one. primero is held through both checks, so its table is
    // still there to be shared.
    void unCuboPorLista()
    {
        const Bandas a = banda(3, {0.5, 0, 0});
        const auto primero = crearCuboHSL(a);
        QCOMPARE(crearCuboHSL(Bandas(a)).get(), primero.get());
        QVERIFY(crearCuboHSL(banda(3, {0.25, 0, 0})).get() != primero.get());
    }

    // Single colours through the whole chain; a table reads them, so ±1.
    void puntos_data()
    {
        QTest::addColumn<ColorTramo>("grado");
        QTest::addColumn<QColor>("entrada");
        QTest::addColumn<QColor>("esperado");
        QTest::newRow("negros -1 deja el negro") << con([](auto& g) { g.negros = -1; }) << QColor(0, 0, 0) << QColor(0, 0, 0);
        // The two ends mirror each other: 0.85 · 255 = 216.75 rounds to 217 here, and 0.15 · 255 =
        // 38.25 gives the 38 of the raised black below.
        QTest::newRow("blancos -1 baja el blanco") << con([](auto& g) { g.blancos = -1; }) << QColor(255, 255, 255) << QColor(217, 217, 217);
        QTest::newRow("blancos +1 deja el blanco") << con([](auto& g) { g.blancos = 1; }) << QColor(255, 255, 255) << QColor(255, 255, 255);
        QTest::newRow("negros +1 sube el negro") << con([](auto& g) { g.negros = 1; }) << QColor(0, 0, 0) << QColor(38, 38, 38);
        // Doubling linear light under a gamma of 2.2 gives 128 · 2^(1/2.2) = 175.4, well short of
        // the 255 that doubling the stored value would give.
        QTest::newRow("exposicion +1 dobla la luz lineal") << con([](auto& g) { g.exposicion = 1; }) << QColor(128, 128, 128) << QColor(175, 175, 175);
        // Pure red keeps its Rec. 709 weight, 0.2126 · 255 = 54.2. The blue of the black and white
        // row below gives 0.0722 · 255 = 18.4 in the same way.
        QTest::newRow("saturacion 0 da la luma") << con([](auto& g) { g.saturacion = 0; }) << QColor(255, 0, 0) << QColor(54, 54, 54);
        QTest::newRow("desvanecido 1 levanta el negro") << con([](auto& g) { g.desvanecido = 1; }) << QColor(0, 0, 0) << QColor(36, 36, 36);
        QTest::newRow("blanco y negro") << con([](auto& g) { g.filtro = F::blancoNegro; }) << QColor(0, 0, 255) << QColor(18, 18, 18);
        // These seven sliders have 0 as their lower end, so a negative value must count as none.
        // All are set at once, since any one of them acting would move the colour.
        QTest::newRow("ajustes negativos que solo suman") << con([](auto& g) { g.ruido = -1; g.nitidez = -1; g.grano = -1; g.vineta = -1; g.drama = -1; g.resplandor = -1; g.desvanecido = -1; })
                                                       << QColor(90, 120, 30) << QColor(90, 120, 30);
    }

    // Reads the middle of the 8 × 8 picture, away from its borders.
    void puntos()
    {
        QFETCH(ColorTramo, grado);
        QFETCH(QColor, entrada);
        QFETCH(QColor, esperado);
        const QRgb real = aplicarColorTramo(liso(entrada.rgb()), grado).pixel(4, 4);
        QVERIFY2(parecidos(real, esperado.rgb(), 1), qPrintable(QColor(real).name()));
    }

    // What a person sees: each preset on a mid grey or a pale colour leans as its name says.
    void caracter_data()
    {
        QTest::addColumn<F>("filtro");
        QTest::addColumn<QColor>("entrada");
        QTest::addColumn<int>("rojoMenosAzul");  // sign expected
        QTest::addColumn<bool>("gris");
        QTest::newRow("calido") << F::calido << QColor(128, 128, 128) << 1 << false;
        QTest::newRow("frio") << F::frio << QColor(128, 128, 128) << -1 << false;
        // The input leans to blue by 100 levels, so sepia has to reverse the cast, and the two
        // grey presets below have to remove it.
        QTest::newRow("sepia") << F::sepia << QColor(100, 140, 200) << 1 << false;
        QTest::newRow("blanco y negro") << F::blancoNegro << QColor(100, 140, 200) << 0 << true;
        QTest::newRow("noir") << F::noir << QColor(100, 140, 200) << 0 << true;
        QTest::newRow("retro") << F::retro << QColor(128, 128, 128) << 1 << false;
        QTest::newRow("instantanea") << F::instantanea << QColor(128, 128, 128) << 1 << false;
    }

    void caracter()
    {
        QFETCH(F, filtro);
        QFETCH(QColor, entrada);
        QFETCH(int, rojoMenosAzul);
        QFETCH(bool, gris);
        const QRgb p = aplicarFiltro(liso(entrada.rgb()), filtro).pixel(4, 4);
        const int d = qRed(p) - qBlue(p);
        // Gives the sign of d with a dead zone: 5 gives 1, -5 gives -1, and anything from -2 to 2
        // gives 0. A faint cast thus does not count as warm or cold.
        QCOMPARE((d > 2) - (d < -2), rojoMenosAzul);
        // The dead zone would let a slight tint through, so the grey presets must also have three
        // equal channels.
        if (gris)
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }

    // Checksums made once from this code after the images were looked at on contact sheets;
    // a change of any step's maths shows here.
    void referencias_data()
    {
        QTest::addColumn<ColorTramo>("grado");
        QTest::addColumn<QByteArray>("md5");
        // value() returns an empty array for a name without a key, which referencias() takes as
        // the sign of a case not yet recorded.
        for (const auto& [nombre, grado] : casosDeReferencia())
            QTest::newRow(nombre.constData()) << grado << sumasDeReferencia().value(nombre);
    }

    void referencias()
    {
        QFETCH(ColorTramo, grado);
        QFETCH(QByteArray, md5);
        const QByteArray real = suma(aplicarColorTramo(tarjeta(), grado));
        // For a case without a sum, prints the line in the table's own syntax, ready to paste. The
        // comparison that follows still fails, so such a case cannot pass unnoticed.
        if (md5.isEmpty())
            qInfo("{\"%s\", \"%s\"},", QTest::currentDataTag(), real.constData());
        QCOMPARE(real, md5);
    }

    // Every reference case side by side, ten to a row, for a person to look at.
    void hojaDeReferencias()
    {
        const QImage entrada = tarjeta();
        const auto casos = casosDeReferencia();
        // Adding 9 before dividing rounds the rows up: 81 cases give 90 / 10 = 9 rows. The cells
        // left over in the last row keep the black fill.
        QImage hoja(160 * 10, 90 * int((casos.size() + 9) / 10), QImage::Format_ARGB32_Premultiplied);
        hoja.fill(Qt::black);
        QPainter pintor(&hoja);
        for (int k = 0; k < casos.size(); ++k)
            pintor.drawImage(160 * (k % 10), 90 * (k / 10), aplicarColorTramo(entrada, casos[k].second));
        // The painter must let go of the image before save() reads it.
        pintor.end();
        QVERIFY(hoja.save(QDir(QDir::tempPath()).filePath(QStringLiteral("tavro-hoja-grados.png"))));
    }

    // The fourteen presets side by side, for a person to look at.
    void hojaDePresets()
    {
        const QImage entrada = tarjeta();
        // Fourteen cells of 160 × 90 cover the sheet exactly, so it needs no fill first. One more
        // preset would need a third row.
        QImage hoja(160 * 7, 90 * 2, QImage::Format_ARGB32_Premultiplied);
        QPainter pintor(&hoja);
        int k = 0;
        for (const auto& [filtro, nombre] : Casos<F>::lista) {
            const QImage salida = aplicarFiltro(entrada, filtro);
            // Beyond drawing the sheet, makes sure that each preset changes the card at all; only
            // ninguno may leave it alone.
            if (filtro != F::ninguno)
                QVERIFY2(suma(salida) != suma(entrada), nombre);
            // Entry 9 goes to column 2 of row 1, at (320, 90).
            pintor.drawImage(160 * (k % 7), 90 * (k / 7), salida);
            ++k;
        }
        pintor.end();
        QVERIFY(hoja.save(QDir(QDir::tempPath()).filePath(QStringLiteral("tavro-hoja-presets.png"))));
    }
};

// The class is declared in a .cpp file, so the code that moc generates for its slots has to be
// included after it.
QTEST_MAIN(PruebaColorTramo)
#include "PruebaColorTramo.moc"
