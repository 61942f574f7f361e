#include "video/analysis/CuadrosFuente.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MotorVisionOpenCV.h"
#include "video/render/CompositorTavro.h"
#include "video/render/QuitarFondo.h"
#include "video/render/SegmentadorOpenCV.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using ComposicionVideo::CapaTavro;
using ComposicionVideo::InstruccionTavro;
using Detras = Recorte::Detras;

constexpr qint32 pistaFrente = 1;
constexpr qint32 pistaOtra = 2;
const QSize salida(64, 36);
const QColor fondoInstruccion(20, 40, 60);
const QColor verdeClave = QColor::fromRgbF(0, 0.78f, 0.25f);
const QColor rojo(220, 20, 20);
const QColor violeta(120, 30, 160);

QImage liso(QSize tamano, const QColor& color)
{
    QImage imagen(tamano, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(color);
    return imagen;
}

// Green screen on the left half, a red subject on the right half.
QImage plato()
{
    QImage imagen = liso(salida, verdeClave);
    QPainter(&imagen).fillRect(QRect(32, 0, 32, 36), rojo);
    return imagen;
}

bool parecidos(QRgb a, QRgb b, int tolerancia)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia
        && std::abs(qBlue(a) - qBlue(b)) <= tolerancia && std::abs(qAlpha(a) - qAlpha(b)) <= tolerancia;
}

QByteArray suma(const QImage& imagen)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < imagen.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(imagen.constScanLine(y)), imagen.width() * 4));
    return hash.result().toHex();
}

// Finds one person at the right half of any frame and keeps that half.
class MitadDerecha : public SegmentadorPersona {
public:
    QList<Personas::Vista> personas(const QImage& cuadro) override
    {
        return {{QRect(cuadro.width() / 2, 0, cuadro.width() - cuadro.width() / 2, cuadro.height()), 2.0, true}};
    }
    std::optional<QImage> mascara(const QImage& cuadro, const QList<QRect>& personas) override
    {
        ++mascaras;
        if (personas.isEmpty())
            return std::nullopt;
        QImage m = liso(cuadro.size(), Qt::transparent);
        QPainter pintor(&m);
        for (const QRect& r : personas)
            pintor.fillRect(r, Qt::white);
        return m;
    }
    int mascaras = 0;
};

// Finds the right half's person on the looks its script says, in call order ('s' sure, 'd'
// doubtful, anything else nobody); each look is noted with its time.
class MitadAVeces : public MitadDerecha {
public:
    explicit MitadAVeces(QString guion) : guion_(std::move(guion)) {}

    QList<Personas::Vista> personas(const QImage& cuadro) override
    {
        ++busquedas;
        const QChar c = guion_.isEmpty() ? u'-' : guion_.front();
        if (!guion_.isEmpty())
            guion_.remove(0, 1);
        if (c != u's' && c != u'd')
            return {};
        QList<Personas::Vista> vistas = MitadDerecha::personas(cuadro);
        vistas.front().segura = c == u's';
        return vistas;
    }
    int busquedas = 0;

private:
    QString guion_;
};

// One layer of piece `pieza` on the first track keeping only the person, yellow behind.
InstruccionTavro instruccionPersona(qint32 pieza)
{
    CapaTavro capa;
    capa.pista = pistaFrente;
    capa.pieza = pieza;
    Recorte r;
    r.modo = Recorte::Modo::persona;
    r.detras = Detras::deColor({1, 1, 0});
    capa.recorte = r;
    InstruccionTavro i;
    i.duracion = 10;
    i.capas = {capa};
    i.tamano = salida;
    i.fondo = fondoInstruccion;
    return i;
}

// 'r' when the composed `plato` was cut out (yellow behind on the left), 'e' when it is whole.
QChar cortado(const QImage& hecho)
{
    // The right half is the subject either way.
    if (!parecidos(hecho.pixel(50, 18), rojo.rgb(), 1))
        return u'?';
    const QRgb izquierda = hecho.pixel(5, 18);
    if (parecidos(izquierda, qRgb(255, 255, 0), 1))
        return u'r';
    return parecidos(izquierda, verdeClave.rgb(), 1) ? u'e' : u'?';
}

// Frames of a street clip with people walking, every half second, at its own size (768 × 576).
QList<std::pair<double, QImage>> cuadrosDePaseo()
{
    const MedioVideo medio = MedioVideo::sondear(qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/video/gente/paseo.mp4"));
    QList<double> tiempos;
    for (int k = 0; k < 20; ++k)
        tiempos.append(k * 0.5);
    QList<std::pair<double, QImage>> cuadros;
    leerCuadrosDerechos(medio, tiempos, QSize(4096, 4096), 0.25,
                        [&](int i, QImage imagen) { cuadros.append({tiempos.at(i), std::move(imagen)}); });
    return cuadros;
}

QString rutaPng(const QTemporaryDir& dir, const QString& nombre, const QImage& imagen)
{
    const QString ruta = dir.filePath(nombre);
    imagen.save(ruta, "PNG");
    return ruta;
}

// A 160 × 90 green-screen card: key green with a skin-toned subject, a pale green patch
// (spill) and a red bar.
QImage tarjeta()
{
    QImage imagen = liso(QSize(160, 90), verdeClave);
    QPainter pintor(&imagen);
    pintor.fillRect(QRect(60, 20, 40, 70), QColor(224, 172, 140));
    pintor.fillRect(QRect(105, 30, 30, 30), QColor::fromRgbF(0.5f, 0.8f, 0.5f));
    pintor.fillRect(QRect(10, 60, 40, 20), rojo);
    return imagen;
}

// Something to put behind: a diagonal ramp.
QImage rampa(QSize tamano)
{
    QImage imagen(tamano, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tamano.height(); ++y)
        for (int x = 0; x < tamano.width(); ++x)
            imagen.setPixel(x, y, qRgb(x * 255 / tamano.width(), 80, y * 255 / tamano.height()));
    return imagen;
}

// The card keyed and composed at 160 × 90 over the instruction's colour.
QImage compuesta(const Recorte& recorte, const QImage& otra = {})
{
    CapaTavro capa;
    capa.pista = pistaFrente;
    capa.recorte = recorte;
    if (!otra.isNull())
        capa.pistaDetras = pistaOtra;
    InstruccionTavro i;
    i.duracion = 1;
    i.capas = {capa};
    i.tamano = QSize(160, 90);
    i.fondo = fondoInstruccion;
    ComposicionVideo::VideoComposicion v;
    v.compositorPropio = true;
    return CompositorTavro(v).componerCuadro(i, {{pistaFrente, tarjeta()}, {pistaOtra, otra}}, 0);
}

} // namespace

Q_DECLARE_METATYPE(Recorte)
Q_DECLARE_METATYPE(Detras)

class PruebaQuitarFondo : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QImage imagenDeReferencia(const QByteArray& caso)
    {
        Recorte r;
        if (caso == "croma con reflejo" || caso == "croma sin reflejo") {
            r.quitarReflejo = caso == "croma con reflejo";
            return aplicarCroma(tarjeta(), r);
        }
        if (caso == "detras color")
            r.detras = Detras::deColor({0.95, 0.95, 0.9});
        else if (caso == "detras imagen")
            r.detras = Detras::deImagen(QUrl::fromLocalFile(rutaPng(dir, QStringLiteral("rampa.png"), rampa(QSize(90, 90)))));
        else if (caso == "detras video")
            r.detras = Detras::deVideo(QUrl::fromLocalFile(QStringLiteral("/v.mov")));
        else if (caso == "detras desenfocado")
            r.detras = Detras::desenfocado();
        return compuesta(r, caso == "detras video" ? rampa(QSize(320, 100)) : QImage());
    }

private slots:
    void medidas_data()
    {
        QTest::addColumn<Recorte>("recorte");
        QTest::addColumn<double>("interior");
        QTest::addColumn<double>("exterior");
        QTest::addColumn<double>("reflejo");
        QTest::addColumn<bool>("verde");
        QTest::newRow("por defecto") << Recorte{} << 0.184 << 0.239 << 0.439 << true;
        Recorte igual;
        igual.clave = {0.1, 0.7, 0.7};
        QTest::newRow("verde y azul iguales cuentan como verde") << igual << 0.184 << 0.239 << 0.439 << true;
        Recorte azul;
        azul.clave = {0.1, 0.3, 0.9};
        azul.intensidad = 0;
        azul.suavidad = 0;
        QTest::newRow("azul sin intensidad ni suavidad") << azul << 0.04 << 0.05 << 0.25 << false;
    }

    void medidas()
    {
        QFETCH(Recorte, recorte);
        QFETCH(double, interior);
        QFETCH(double, exterior);
        QFETCH(double, reflejo);
        QFETCH(bool, verde);
        const MedidasCroma m = medidasCroma(recorte);
        QCOMPARE(std::round(m.interior * 1000) / 1000, interior);
        QCOMPARE(std::round(m.exterior * 1000) / 1000, exterior);
        QCOMPARE(std::round(m.radioReflejo * 1000) / 1000, reflejo);
        QCOMPARE(m.verde, verde);
    }

    // One colour through the key rule: colour as kept (unpremultiplied) and alpha.
    void colorClave_data()
    {
        QTest::addColumn<bool>("reflejo");
        QTest::addColumn<QList<double>>("entrada");
        QTest::addColumn<QList<double>>("color");
        QTest::addColumn<double>("alfaMin");
        QTest::addColumn<double>("alfaMax");
        QTest::newRow("la clave desaparece") << true << QList<double>{0, 0.78, 0.25} << QList<double>{} << 0.0 << 0.0;
        QTest::newRow("cerca con reflejo pierde el verde") << true << QList<double>{0.5, 0.8, 0.5} << QList<double>{0.5, 0.5, 0.5} << 0.01 << 0.99;
        QTest::newRow("cerca sin reflejo guarda el verde") << false << QList<double>{0.5, 0.8, 0.5} << QList<double>{0.5, 0.8, 0.5} << 0.01 << 0.99;
        QTest::newRow("lejos queda entero") << true << QList<double>{0.9, 0.1, 0.1} << QList<double>{0.9, 0.1, 0.1} << 1.0 << 1.0;
    }

    void colorClave()
    {
        QFETCH(bool, reflejo);
        QFETCH(QList<double>, entrada);
        QFETCH(QList<double>, color);
        QFETCH(double, alfaMin);
        QFETCH(double, alfaMax);
        Recorte r;
        r.quitarReflejo = reflejo;
        const auto c = colorCroma(r, entrada[0], entrada[1], entrada[2]);
        QVERIFY2(c[3] >= alfaMin && c[3] <= alfaMax, qPrintable(QString::number(c[3])));
        for (int k = 0; k < color.size(); ++k)
            QVERIFY(std::abs(c[k] / c[3] - color[k]) < 1e-9);
    }

    void unCuboPorClave()
    {
        Recorte a;
        a.detras = Detras::deColor({1, 1, 1});
        Recorte b = a;
        b.detras = Detras::desenfocado();
        QCOMPARE(crearCuboCroma(b).get(), crearCuboCroma(a).get());
        b.suavidad = 0.5;
        QVERIFY(crearCuboCroma(b).get() != crearCuboCroma(a).get());
    }

    void croma()
    {
        const QImage hecho = aplicarCroma(plato(), Recorte{});
        QCOMPARE(qAlpha(hecho.pixel(5, 5)), 0);
        QVERIFY(parecidos(hecho.pixel(50, 5), rojo.rgb(), 1));
    }

    void persona()
    {
        MitadDerecha mitad;
        const QImage hecho = recortarPersona(plato(), mitad);
        QCOMPARE(qAlpha(hecho.pixel(5, 5)), 0);
        QCOMPARE(hecho.pixel(50, 5), rojo.rgb());
        // Nobody found: the frame whole.
        QCOMPARE(suma(recortarPersona(plato(), SegmentadorPersona::predeterminado())), suma(plato()));
    }

    // People are looked for every half second of the timeline and their boxes carried between
    // looks; over a miss the last ones stay for a second either way, so the background does not
    // show and vanish; past that the frame is whole. A doubtful person counts beside a sure one in
    // the look before. 'r' a frame cut out, 'e' a frame whole.
    void mascaraEntreFallos_data()
    {
        QTest::addColumn<QList<double>>("tiempos");
        QTest::addColumn<QString>("guion");  // what each look finds
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("busquedas");

        const double f = 1 / 30.0;
        QTest::newRow("entre miradas se llevan las cajas") << QList<double>{0, f, 2 * f, 3 * f} << "s" << "rrrr" << 1;
        QTest::newRow("cada medio segundo se vuelve a mirar") << QList<double>{0, 0.25, 0.5, 0.75, 1.0} << "s--" << "rrrrr" << 3;
        QTest::newRow("pasado el segundo") << QList<double>{0, 0.5, 1.0, 1.1} << "s---" << "rrre" << 3;
        QTest::newRow("nadie desde el principio") << QList<double>{0, f} << "" << "ee" << 1;
        QTest::newRow("salto atras lejos") << QList<double>{5, 0.5} << "s-" << "re" << 2;
        QTest::newRow("salto atras cerca") << QList<double>{5, 4.5} << "s-" << "rr" << 2;
        QTest::newRow("vuelve a encontrar") << QList<double>{0, 2, 2.5} << "s-s" << "rer" << 3;
        QTest::newRow("dudosa junto a una segura") << QList<double>{0, 0.5, 1.4} << "sd-" << "rrr" << 3;
        QTest::newRow("dudosa sin segura cerca") << QList<double>{0, 0.5, 1.0} << "dd" << "eee" << 3;
    }

    void mascaraEntreFallos()
    {
        QFETCH(QList<double>, tiempos);
        QFETCH(QString, guion);
        QFETCH(QString, esperado);
        QFETCH(int, busquedas);

        const InstruccionTavro i = instruccionPersona(0);
        ComposicionVideo::VideoComposicion v;
        v.compositorPropio = true;
        CompositorTavro compositor(v);
        MitadAVeces segmentador(guion);
        compositor.ponerSegmentador(segmentador);
        QString visto;
        for (double t : tiempos)
            visto += cortado(compositor.componerCuadro(i, {{pistaFrente, plato()}}, t));
        QCOMPARE(visto, esperado);
        QCOMPARE(segmentador.busquedas, busquedas);
    }

    // What is kept over a miss belongs to its piece: the next piece on the same track, right after
    // a cut, starts afresh and never shows the other moment's silhouette.
    void mascaraNoCruzaElCorte()
    {
        ComposicionVideo::VideoComposicion v;
        v.compositorPropio = true;
        CompositorTavro compositor(v);
        MitadAVeces segmentador(QStringLiteral("s-s"));
        compositor.ponerSegmentador(segmentador);
        QString visto;
        visto += cortado(compositor.componerCuadro(instruccionPersona(0), {{pistaFrente, plato()}}, 1.9));
        // Piece 2, also on the first track, from 2.2 s: nobody in its first frames.
        visto += cortado(compositor.componerCuadro(instruccionPersona(2), {{pistaFrente, plato()}}, 2.2));
        visto += cortado(compositor.componerCuadro(instruccionPersona(2), {{pistaFrente, plato()}}, 2.2 + 1 / 30.0));
        // Back to piece 0 (a seek): its own people are still its own.
        visto += cortado(compositor.componerCuadro(instruccionPersona(0), {{pistaFrente, plato()}}, 1.95));
        QCOMPARE(visto, QStringLiteral("reer"));
    }

    // What is kept belongs to the frame size it was found on: another source of another size on
    // the same layer gets nothing of the old one.
    void mascaraDeOtroTamano()
    {
        MemoriaPersona memoria;
        MitadAVeces segmentador(QStringLiteral("s--"));
        QVERIFY(qAlpha(memoria.recortar(pistaFrente, 0, 0, plato(), segmentador).pixel(5, 5)) == 0);
        const QImage grande = liso(QSize(128, 72), rojo);
        QCOMPARE(memoria.recortar(pistaFrente, 0, 0.1, grande, segmentador), grande);
        // Another layer keeps nothing of this one's.
        QCOMPARE(memoria.recortar(pistaOtra, 1, 0.2, plato(), segmentador), plato());
    }

    void llenar_data()
    {
        QTest::addColumn<QSize>("fuente");
        QTest::addColumn<QSize>("marco");
        QTest::addColumn<QRectF>("visible");  // part of the source that fills the frame
        QTest::newRow("ancha en cuadrado") << QSize(100, 50) << QSize(60, 60) << QRectF(25, 0, 50, 50);
        QTest::newRow("alta en ancho") << QSize(40, 80) << QSize(80, 40) << QRectF(0, 30, 40, 20);
        QTest::newRow("igual proporcion") << QSize(32, 18) << QSize(64, 36) << QRectF(0, 0, 32, 18);
    }

    void llenar()
    {
        QFETCH(QSize, fuente);
        QFETCH(QSize, marco);
        QFETCH(QRectF, visible);
        // Each source pixel encodes where it is.
        QImage imagen(fuente, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < fuente.height(); ++y)
            for (int x = 0; x < fuente.width(); ++x)
                imagen.setPixel(x, y, qRgb(x * 2, y * 2, 0));
        const QImage hecho = llenarMarco(imagen, marco);
        QCOMPARE(hecho.size(), marco);
        for (const QPoint p : {QPoint(0, 0), QPoint(marco.width() - 1, marco.height() - 1), QPoint(marco.width() / 2, marco.height() / 2)}) {
            const double sx = visible.left() + (p.x() + 0.5) * visible.width() / marco.width();
            const double sy = visible.top() + (p.y() + 0.5) * visible.height() / marco.height();
            const QRgb c = hecho.pixel(p);
            QVERIFY2(std::abs(qRed(c) / 2.0 - sx) <= 1.5 && std::abs(qGreen(c) / 2.0 - sy) <= 1.5,
                     qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(p.x()).arg(p.y()).arg(qRed(c) / 2.0).arg(qGreen(c) / 2.0)));
        }
        QVERIFY(llenarMarco(QImage(), marco).isNull());
    }

    void cargarFondo()
    {
        QVERIFY(dir.isValid());
        const QString ruta = rutaPng(dir, QStringLiteral("fondo.png"), liso(QSize(4, 4), rojo));
        const auto primera = cargarImagenFondo(QUrl::fromLocalFile(ruta));
        QVERIFY(primera);
        QCOMPARE(primera->pixel(0, 0), rojo.rgb());
        // Rewritten at the same path with another size: the new picture shows.
        rutaPng(dir, QStringLiteral("fondo.png"), liso(QSize(6, 6), violeta));
        const auto segunda = cargarImagenFondo(QUrl::fromLocalFile(ruta));
        QVERIFY(segunda);
        QCOMPARE(segunda->pixel(0, 0), violeta.rgb());
        QVERIFY(!cargarImagenFondo(QUrl(QStringLiteral("https://ejemplo.invalid/fondo.png"))));
        QVERIFY(!cargarImagenFondo(QUrl::fromLocalFile(dir.path())));
        QVERIFY(!cargarImagenFondo(QUrl::fromLocalFile(dir.filePath(QStringLiteral("no-esta.png")))));
        QFile roto(dir.filePath(QStringLiteral("roto.png")));
        QVERIFY(roto.open(QIODevice::WriteOnly));
        roto.write("no es una imagen");
        roto.close();
        QVERIFY(!cargarImagenFondo(QUrl::fromLocalFile(roto.fileName())));
    }

    // The keyed half of a layer shows what `detras` asks for; the kept half stays red.
    void detras_data()
    {
        QTest::addColumn<Detras>("detras");
        QTest::addColumn<bool>("conPista");
        QTest::addColumn<float>("opacidad");
        QTest::addColumn<QColor>("esperado");  // composed, at the keyed half
        const QString imagen = rutaPng(dir, QStringLiteral("detras.png"), liso(QSize(10, 30), violeta));
        QTest::newRow("nada") << Detras::nada() << false << 1.0f << fondoInstruccion;
        QTest::newRow("color") << Detras::deColor({1, 1, 0}) << false << 1.0f << QColor(255, 255, 0);
        QTest::newRow("imagen") << Detras::deImagen(QUrl::fromLocalFile(imagen)) << false << 1.0f << violeta;
        QTest::newRow("imagen que no carga") << Detras::deImagen(QUrl::fromLocalFile(dir.filePath(QStringLiteral("x.png")))) << false << 1.0f << fondoInstruccion;
        QTest::newRow("video sin pista") << Detras::deVideo(QUrl::fromLocalFile(QStringLiteral("/v.mov"))) << false << 1.0f << fondoInstruccion;
        QTest::newRow("video") << Detras::deVideo(QUrl::fromLocalFile(QStringLiteral("/v.mov"))) << true << 1.0f << violeta;
        QTest::newRow("desenfocado del propio cuadro") << Detras::desenfocado() << false << 1.0f << QColor();
        // Half opacity halves the background too: half colour, half the instruction's.
        QTest::newRow("color a media opacidad") << Detras::deColor({1, 1, 0}) << false << 0.5f << QColor(138, 148, 30);
    }

    void detras()
    {
        QFETCH(Detras, detras);
        QFETCH(bool, conPista);
        QFETCH(float, opacidad);
        QFETCH(QColor, esperado);
        CapaTavro capa;
        capa.pista = pistaFrente;
        capa.opacidad = {opacidad, opacidad};
        Recorte r;
        r.detras = detras;
        capa.recorte = r;
        if (conPista)
            capa.pistaDetras = pistaOtra;
        InstruccionTavro i;
        i.duracion = 1;
        i.capas = {capa};
        i.tamano = salida;
        i.fondo = fondoInstruccion;
        ComposicionVideo::VideoComposicion v;
        v.compositorPropio = true;
        const QImage hecho = CompositorTavro(v).componerCuadro(i, {{pistaFrente, plato()}, {pistaOtra, liso(QSize(20, 20), violeta)}}, 0);
        const QRgb derecha = qRgb(qRound(rojo.red() * opacidad + fondoInstruccion.red() * (1 - opacidad)),
                                  qRound(rojo.green() * opacidad + fondoInstruccion.green() * (1 - opacidad)),
                                  qRound(rojo.blue() * opacidad + fondoInstruccion.blue() * (1 - opacidad)));
        QVERIFY2(parecidos(hecho.pixel(60, 18), derecha, 2), qPrintable(QColor(hecho.pixel(60, 18)).name()));
        if (!esperado.isValid()) {
            // The blur mixes the green screen with the red subject: neither of the two, nor the instruction's colour.
            const QRgb p = hecho.pixel(2, 18);
            QVERIFY2(qRed(p) > 10 && qGreen(p) > 100, qPrintable(QColor(p).name()));
            return;
        }
        QVERIFY2(parecidos(hecho.pixel(5, 18), esperado.rgb(), 2), qPrintable(QColor(hecho.pixel(5, 18)).name()));
    }

    // Checksums made once from this code after the images were looked at on a contact sheet.
    void referencias_data()
    {
        QTest::addColumn<QByteArray>("caso");
        QTest::addColumn<QByteArray>("md5");
        const QHash<QByteArray, QByteArray> sumas{
            {"croma con reflejo", "68c6603b216a569de888862b56f1973a"},
            {"croma sin reflejo", "e65603997ffd3020d1274894f83fa398"},
            {"detras nada", "038860cfe1c734e399b26fbc5cf04973"},
            {"detras color", "368b7baa0137a1fe70bb5066c89e7fe9"},
            {"detras imagen", "a0420bcfc61bbbe35e319a78df20ec82"},
            {"detras video", "580e8815d591fccb59531695c0a85fa2"},
            {"detras desenfocado", "894f8b8ca8853031956476b1b47aff81"},
        };
        for (const char* caso : {"croma con reflejo", "croma sin reflejo", "detras nada", "detras color", "detras imagen",
                                 "detras video", "detras desenfocado"})
            QTest::newRow(caso) << QByteArray(caso) << sumas.value(caso);
    }

    void referencias()
    {
        QFETCH(QByteArray, caso);
        QFETCH(QByteArray, md5);
        const QByteArray real = suma(imagenDeReferencia(caso));
        if (md5.isEmpty())
            qInfo("{\"%s\", \"%s\"},", caso.constData(), real.constData());
        QCOMPARE(real, md5);
    }

    // The five kinds of background side by side, for a person to look at.
    void hojaDeFondos()
    {
        QImage hoja(160 * 5, 90, QImage::Format_ARGB32_Premultiplied);
        QPainter pintor(&hoja);
        int k = 0;
        for (const char* caso : {"detras nada", "detras color", "detras imagen", "detras video", "detras desenfocado"})
            pintor.drawImage(160 * k++, 0, imagenDeReferencia(caso));
        pintor.end();
        QVERIFY(hoja.save(QDir(QDir::tempPath()).filePath(QStringLiteral("tavro-hoja-fondos.png"))));
    }

    // Someone on a busy background, seeded by their face box as the face detector would give it.
    void grabCutDesdeUnaCara()
    {
        QImage cuadro(640, 360, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                cuadro.setPixel(x, y, ((x / 20 + y / 20) % 2) ? qRgb(70, 150, 90) : qRgb(110, 190, 130));
        {
            QPainter pintor(&cuadro);
            pintor.setRenderHint(QPainter::Antialiasing);
            pintor.setPen(Qt::NoPen);
            pintor.setBrush(QColor(150, 30, 40));
            pintor.drawRoundedRect(QRectF(240, 170, 160, 200), 30, 30);
            pintor.setBrush(QColor(224, 172, 140));
            pintor.drawEllipse(QPointF(320, 120), 40, 50);
        }
        const auto mascara = SegmentadorOpenCV::mascaraDesdeSemillas(cuadro, {}, {QRect(280, 70, 80, 100)});
        if (!mascara)
            QSKIP("sin OpenCV en esta compilación");
        QCOMPARE(mascara->size(), cuadro.size());
        const auto alfa = [&](int x, int y) { return qAlpha(mascara->pixel(x, y)); };
        QVERIFY2(alfa(320, 120) > 200, "cara");
        QVERIFY2(alfa(320, 290) > 200, "cuerpo");
        QCOMPARE(alfa(20, 20), 0);
        QCOMPARE(alfa(600, 330), 0);
        QCOMPARE(alfa(200, 300), 0);
        // A frame where nobody is: no mask, and the cut-out leaves the frame whole.
        QVERIFY(!SegmentadorOpenCV::mascaraDesdeSemillas(cuadro, {}, {}));
    }

    // On real street footage the cut-out keeps people wherever the frame analysis counts them,
    // at the footage's own size and as a 1080p frame: each sample's frame has its background
    // removed, and every sure person the analysis sees there is kept.
    void gentePorLaCalle_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("768x576") << QSize(768, 576);
        QTest::newRow("1080p") << QSize(1920, 1080);
    }

    void gentePorLaCalle()
    {
        QFETCH(QSize, tamano);
        MotorVisionOpenCV motor;
        if (!motor.puedeVer(MotorVision::tipoPersona))
            QSKIP("sin OpenCV en esta compilación");
        const auto cuadros = cuadrosDePaseo();
        QCOMPARE(cuadros.size(), 20);
        MemoriaPersona memoria;
        QString vistos, recortados;
        for (const auto& [t, original] : cuadros) {
            const QImage cuadro = original.size() == tamano
                ? original
                : original.scaled(tamano, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QList<Personas::Vista> personas = Personas::buscar(cuadro);
            vistos += std::any_of(personas.cbegin(), personas.cend(), [](const auto& p) { return p.segura; }) ? u'x' : u'.';
            const QImage hecho = memoria.recortar(pistaFrente, 0, t, cuadro, SegmentadorPersona::predeterminado());
            // Background gone at the frame's corners, each sure person kept at the middle of their box.
            bool bien = qAlpha(hecho.pixel(2, 2)) == 0 && qAlpha(hecho.pixel(hecho.width() - 3, hecho.height() - 3)) == 0;
            for (const Personas::Vista& p : personas)
                if (p.segura)
                    bien = bien && qAlpha(hecho.pixel(p.caja.center())) > 128;
            recortados += bien ? u'x' : u'.';
        }
        // The analysis counts someone on every sample of this clip (PruebaMirarVideo); here too.
        QCOMPARE(recortados, QString(20, u'x'));
        QVERIFY(vistos.contains(u'x'));
    }

    void nadieEnElCuadro()
    {
        SegmentadorOpenCV segmentador;
        QVERIFY(segmentador.personas(plato()).isEmpty());
        QVERIFY(!segmentador.mascara(plato(), {}));
        QCOMPARE(suma(recortarPersona(plato(), segmentador)), suma(plato()));
    }

    // A grade touches the subject only, never the background.
    void gradoSoloAlSujeto()
    {
        CapaTavro capa;
        capa.pista = pistaFrente;
        Recorte r;
        r.detras = Detras::deColor({1, 1, 0});
        capa.recorte = r;
        capa.color.filtro = ColorTramo::Filtro::blancoNegro;
        InstruccionTavro i;
        i.duracion = 1;
        i.capas = {capa};
        i.tamano = salida;
        i.fondo = fondoInstruccion;
        ComposicionVideo::VideoComposicion v;
        v.compositorPropio = true;
        const QImage hecho = CompositorTavro(v).componerCuadro(i, {{pistaFrente, plato()}}, 0);
        QVERIFY(parecidos(hecho.pixel(5, 18), qRgb(255, 255, 0), 1));
        const QRgb sujeto = hecho.pixel(50, 18);
        QVERIFY(qRed(sujeto) == qGreen(sujeto) && qGreen(sujeto) == qBlue(sujeto));
    }
};

QTEST_MAIN(PruebaQuitarFondo)
#include "PruebaQuitarFondo.moc"
