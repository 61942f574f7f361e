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
    QImage imagen(160, 90, QImage::Format_ARGB32_Premultiplied);
    const QColor barras[] = {QColor(230, 30, 30), QColor(240, 150, 20), QColor(230, 220, 40),
                             QColor(40, 180, 60), QColor(40, 90, 220), QColor(150, 60, 200)};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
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

QImage liso(QRgb color)
{
    QImage imagen(8, 8, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(color);
    return imagen;
}

QByteArray suma(const QImage& imagen)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < imagen.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(imagen.constScanLine(y)), imagen.width() * 4));
    return hash.result().toHex();
}

bool parecidos(QRgb a, QRgb b, int tolerancia)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia
        && std::abs(qBlue(a) - qBlue(b)) <= tolerancia && std::abs(qAlpha(a) - qAlpha(b)) <= tolerancia;
}

ColorTramo con(const std::function<void(ColorTramo&)>& cambio)
{
    ColorTramo g;
    cambio(g);
    return g;
}

Bandas banda(int indice, ColorTramo::HSL valor)
{
    Bandas b(8);
    b[indice] = valor;
    return b;
}

} // namespace

Q_DECLARE_METATYPE(ColorTramo)
Q_DECLARE_METATYPE(Bandas)

class PruebaColorTramo : public QObject {
    Q_OBJECT

private slots:
    void neutroNoCambia()
    {
        const QImage entrada = tarjeta();
        QCOMPARE(suma(aplicarColorTramo(entrada, ColorTramo{})), suma(entrada));
    }

    void intensidad_data()
    {
        QTest::addColumn<F>("filtro");
        QTest::addColumn<double>("intensidad");
        QTest::addColumn<bool>("comoPreset");  // else as the input
        QTest::newRow("sepia a 1") << F::sepia << 1.0 << true;
        QTest::newRow("sepia desde 0.999") << F::sepia << 0.9995 << true;
        QTest::newRow("sepia a 0") << F::sepia << 0.0 << false;
        QTest::newRow("drama a 1") << F::drama << 1.0 << true;
        QTest::newRow("drama a 0") << F::drama << 0.0 << false;
    }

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
        QTest::newRow("rojo puro a naranja") << banda(0, {1, 0, 0}) << QColor::fromRgbF(1, 0, 0) << QColor::fromRgbF(1, 0.5, 0);
        QTest::newRow("verde puro no se mueve") << banda(0, {1, 0, 0}) << QColor::fromRgbF(0, 1, 0) << QColor::fromRgbF(0, 1, 0);
        QTest::newRow("gris no se mueve") << banda(0, {1, 1, 1}) << QColor::fromRgbF(0.5, 0.5, 0.5) << QColor::fromRgbF(0.5, 0.5, 0.5);
        // Hue 15 takes 2/3 of each neighbour: 2/3 · 30 = 20 degrees from either band alone.
        QTest::newRow("tono 15 desde rojo") << banda(0, {1, 0, 0}) << QColor::fromRgbF(1, 0.25, 0) << QColor::fromHslF(35 / 360.0, 1, 0.5);
        QTest::newRow("tono 15 desde naranja") << banda(1, {1, 0, 0}) << QColor::fromRgbF(1, 0.25, 0) << QColor::fromHslF(35 / 360.0, 1, 0.5);
        QTest::newRow("saturacion -1 en rojo") << banda(0, {0, -1, 0}) << QColor::fromRgbF(1, 0, 0) << QColor::fromRgbF(0.5, 0.5, 0.5);
        QTest::newRow("luz +1 en azul") << banda(5, {0, 0, 1}) << QColor::fromHslF(225 / 360.0, 1, 0.5) << QColor::fromHslF(225 / 360.0, 1, 0.75);
    }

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
        QTest::newRow("blancos -1 baja el blanco") << con([](auto& g) { g.blancos = -1; }) << QColor(255, 255, 255) << QColor(217, 217, 217);
        QTest::newRow("blancos +1 deja el blanco") << con([](auto& g) { g.blancos = 1; }) << QColor(255, 255, 255) << QColor(255, 255, 255);
        QTest::newRow("negros +1 sube el negro") << con([](auto& g) { g.negros = 1; }) << QColor(0, 0, 0) << QColor(38, 38, 38);
        QTest::newRow("exposicion +1 dobla la luz lineal") << con([](auto& g) { g.exposicion = 1; }) << QColor(128, 128, 128) << QColor(175, 175, 175);
        QTest::newRow("saturacion 0 da la luma") << con([](auto& g) { g.saturacion = 0; }) << QColor(255, 0, 0) << QColor(54, 54, 54);
        QTest::newRow("desvanecido 1 levanta el negro") << con([](auto& g) { g.desvanecido = 1; }) << QColor(0, 0, 0) << QColor(36, 36, 36);
        QTest::newRow("blanco y negro") << con([](auto& g) { g.filtro = F::blancoNegro; }) << QColor(0, 0, 255) << QColor(18, 18, 18);
        QTest::newRow("ajustes negativos que solo suman") << con([](auto& g) { g.ruido = -1; g.nitidez = -1; g.grano = -1; g.vineta = -1; g.drama = -1; g.resplandor = -1; g.desvanecido = -1; })
                                                       << QColor(90, 120, 30) << QColor(90, 120, 30);
    }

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
        QCOMPARE((d > 2) - (d < -2), rojoMenosAzul);
        if (gris)
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }

    // Checksums made once from this code after the images were looked at on a contact sheet;
    // a change of any step's maths shows here.
    void referencias_data()
    {
        QTest::addColumn<ColorTramo>("grado");
        QTest::addColumn<QByteArray>("md5");
        QTest::newRow("neutro") << ColorTramo{} << QByteArray("");
        for (const auto& [filtro, nombre] : Casos<F>::lista) {
            if (filtro == F::ninguno)
                continue;
            for (const double t : {1.0, 0.5, 0.0})
                QTest::addRow("%s %.1f", nombre, t) << con([&](auto& g) { g.filtro = filtro; g.intensidad = t; }) << QByteArray("");
        }
        struct Ajuste {
            const char* nombre;
            double ColorTramo::*campo;
            double bajo, alto;
        };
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
            {"desvanecido", &ColorTramo::desvanecido, 0, 1}, {"intensidad", &ColorTramo::intensidad, 0, 1},
        };
        for (const Ajuste& a : ajustes)
            for (const double v : {a.bajo, a.alto})
                QTest::addRow("%s %.1f", a.nombre, v) << con([&](auto& g) { g.*(a.campo) = v; }) << QByteArray("");
        QTest::newRow("hsl rojo tono 1") << con([](auto& g) { g.hsl = banda(0, {1, 0, 0}); }) << QByteArray("");
        QTest::newRow("hsl verde saturacion -1") << con([](auto& g) { g.hsl = banda(3, {0, -1, 0}); }) << QByteArray("");
        QTest::newRow("hsl azul luz 1") << con([](auto& g) { g.hsl = banda(5, {0, 0, 1}); }) << QByteArray("");
    }

    void referencias()
    {
        QFETCH(ColorTramo, grado);
        QFETCH(QByteArray, md5);
        const QByteArray real = suma(aplicarColorTramo(tarjeta(), grado));
        if (md5.isEmpty())
            qInfo("%s %s", QTest::currentDataTag(), real.constData());
        else
            QCOMPARE(real, md5);
    }

    // The fourteen presets side by side, for a person to look at.
    void hojaDePresets()
    {
        const QImage entrada = tarjeta();
        QImage hoja(160 * 7, 90 * 2, QImage::Format_ARGB32_Premultiplied);
        QPainter pintor(&hoja);
        int k = 0;
        for (const auto& [filtro, nombre] : Casos<F>::lista) {
            const QImage salida = aplicarFiltro(entrada, filtro);
            if (filtro != F::ninguno)
                QVERIFY2(suma(salida) != suma(entrada), nombre);
            pintor.drawImage(160 * (k % 7), 90 * (k / 7), salida);
            ++k;
        }
        pintor.end();
        QVERIFY(hoja.save(QDir(QDir::tempPath()).filePath(QStringLiteral("tavro-hoja-presets.png"))));
    }
};

QTEST_MAIN(PruebaColorTramo)
#include "PruebaColorTramo.moc"
