#include "support/MediosPrueba.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/ProductorCuadros.h"

#include <QTest>

using namespace ComposicionVideo;

namespace {

// Two pieces of the same file on the A and B tracks, the second at double speed, 1 s of nothing
// between them, each placed as it is in a frame of the file's own size.
struct Edicion {
    QString ruta = medioPrueba(MedioPrueba::Variante::sencillo);
    Composicion composicion;
    VideoComposicion video;

    Edicion()
    {
        composicion.pistas = {
            Pista{1, Pista::Tipo::video, {Tramo{ruta, 0, 2, 1, 2}}},
            Pista{2, Pista::Tipo::video, {Tramo{ruta, 3, 2, 4, 4}}},
        };
        video.tamano = QSize(320, 240);
        video.fps = 25;
        auto instruccion = [this](double inicio, double duracion, QList<qint32> pistas) {
            InstruccionTavro i;
            i.inicio = inicio;
            i.duracion = duracion;
            i.tamano = video.tamano;
            i.fondo = Qt::black;
            for (qint32 p : pistas)
                i.capas << CapaTavro{p, {}, {1.0f, 1.0f}, {}, {}, {}, {}, {}};
            return i;
        };
        video.instrucciones = {instruccion(0, 2, {1}), instruccion(2, 1, {}), instruccion(3, 2, {2})};
    }
};

QImage cuadroDirecto(const QString& ruta, double t)
{
    LectorFuente lector(MedioVideo::sondear(ruta));
    return lector.cuadroEn(t, QSize(320, 240)).value_or(QImage());
}

} // namespace

class PruebaProductorCuadros : public QObject {
    Q_OBJECT
private slots:
    // Which second of which file each track plays, including at the boundaries and in the gap.
    void fuenteEn_data()
    {
        QTest::addColumn<int>("pista");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("segundo"); // −1: nothing plays
        QTest::newRow("A al empezar") << 1 << 0.0 << 1.0;
        QTest::newRow("A a mitad") << 1 << 1.5 << 2.5;
        QTest::newRow("A en su fin") << 1 << 2.0 << -1.0;
        QTest::newRow("B antes de empezar") << 2 << 2.9 << -1.0;
        QTest::newRow("B al empezar, a doble velocidad") << 2 << 3.0 << 4.0;
        QTest::newRow("B a mitad") << 2 << 4.0 << 6.0;
        QTest::newRow("pista que no hay") << 7 << 1.0 << -1.0;
    }

    void fuenteEn()
    {
        QFETCH(int, pista);
        QFETCH(double, t);
        QFETCH(double, segundo);
        Edicion e;
        ProductorCuadros productor(e.composicion, e.video);
        const auto fuente = productor.fuenteEn(pista, t);
        if (segundo < 0) {
            QVERIFY(!fuente);
            return;
        }
        QVERIFY(fuente);
        QCOMPARE(fuente->first, e.ruta);
        QCOMPARE(fuente->second, segundo);
    }

    // A frame of the edit is the file's own frame at the matching second, in any order of asking.
    void cuadrosExactos()
    {
        Edicion e;
        ProductorCuadros productor(e.composicion, e.video);
        for (const auto& [t, segundo] : QList<std::pair<double, double>>{{4.5, 7.0}, {0.52, 1.52}, {3.0, 4.0}, {1.96, 2.96}}) {
            const QImage compuesto = productor.cuadroEn(t);
            QCOMPARE(compuesto.size(), QSize(320, 240));
            QVERIFY2(compuesto == cuadroDirecto(e.ruta, segundo).convertToFormat(compuesto.format()),
                     qPrintable(QStringLiteral("t = %1").arg(t)));
        }
        // Buffers are reused only once let go: a frame held by its caller never changes.
        const QImage guardado = productor.cuadroEn(4.5);
        productor.cuadroEn(0.52);
        QVERIFY(guardado == cuadroDirecto(e.ruta, 7.0).convertToFormat(guardado.format()));

        // Between the pieces only the background shows.
        const QImage hueco = productor.cuadroEn(2.5);
        QCOMPARE(hueco.pixelColor(160, 120), QColor(Qt::black));
    }

    // A file that cannot be read drops its layer and nothing else.
    void archivoIlegible()
    {
        Edicion e;
        e.composicion.pistas[0].tramos[0].ruta = QStringLiteral("/no/existe.mp4");
        ProductorCuadros productor(e.composicion, e.video);
        QCOMPARE(productor.cuadroEn(1.0).pixelColor(160, 120), QColor(Qt::black));
        QVERIFY(productor.cuadroEn(4.0) == cuadroDirecto(e.ruta, 6.0).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

QTEST_GUILESS_MAIN(PruebaProductorCuadros)
#include "PruebaProductorCuadros.moc"
