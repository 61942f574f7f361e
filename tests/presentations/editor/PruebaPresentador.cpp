#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/editor/Presentador.h"
#include "presentations/slides/Escenario.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Diapositivas;

namespace {

// Four points revealed one by one.
Paquete lista(const QString& carpeta)
{
    Diapositiva d;
    d.tipo = Tipo::lista;
    d.titulo = QStringLiteral("Tres ideas");
    d.items = QList<Item>{Item{QStringLiteral("Vender más"), std::nullopt, std::nullopt},
                          Item{QStringLiteral("Gastar menos"), std::nullopt, std::nullopt},
                          Item{QStringLiteral("Dormir bien"), std::nullopt, std::nullopt},
                          Item{QStringLiteral("Leer más"), std::nullopt, std::nullopt}};
    d.revelar = true;
    Paquete p;
    p.carpeta = carpeta;
    p.show.marca.tema = QStringLiteral("claro");
    p.show.diapositivas = {d};
    return p;
}

// How much ink `img` has over `sin` inside `zona`, summed over pixels and channels: dark text on
// the light stage, so a blurred row counts by its strength, not by how far it spreads.
double tintaEnBanda(const QImage& img, const QImage& sin, const QRect& zona)
{
    double n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QColor a = img.pixelColor(x, y), b = sin.pixelColor(x, y);
            n += b.red() - a.red() + b.green() - a.green() + b.blue() - a.blue();
        }
    return n;
}

// The rows of pixels where two pictures differ.
std::pair<int, int> filasDistintas(const QImage& a, const QImage& b)
{
    int arriba = a.height(), abajo = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                arriba = std::min(arriba, y);
                abajo = std::max(abajo, y);
                break;
            }
    return {arriba, abajo};
}

constexpr double cuadro = 1.0 / 60;

} // namespace

class PruebaPresentador : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;
    double t_ = 1000;

private slots:
    void initTestCase()
    {
        registrarFuentes();
        QVERIFY(carpeta_.isValid());
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    // Two presenter keys within 0.2 s: the third point's ink, read frame by frame, carries on from
    // where the first key left it, never jumping by more than a frame of the visibility spring.
    void dosTeclasSeguidas_data()
    {
        QTest::addColumn<int>("desde");      // the step shown, settled, before the keys
        QTest::addColumn<int>("primera");
        QTest::addColumn<int>("segunda");
        QTest::addColumn<double>("entre");   // seconds between the keys
        QTest::addColumn<double>("final");   // the point's ink at the end, 0…1
        QTest::newRow("atrás y atrás: sigue saliendo") << 3 << int(Qt::Key_Left) << int(Qt::Key_Left) << 0.15 << 0.0;
        QTest::newRow("adelante y atrás: no se ve entera") << 2 << int(Qt::Key_Right) << int(Qt::Key_Left) << 0.1 << 0.0;
        QTest::newRow("atrás y adelante: vuelve desde donde iba") << 3 << int(Qt::Key_Left) << int(Qt::Key_Right) << 0.15 << 1.0;
        QTest::newRow("adelante y adelante") << 2 << int(Qt::Key_Right) << int(Qt::Key_Space) << 0.2 << 1.0;
    }
    void dosTeclasSeguidas()
    {
        QFETCH(int, desde);
        QFETCH(int, primera);
        QFETCH(int, segunda);
        QFETCH(double, entre);
        QFETCH(double, final);
        QWidget ventana;
        ventana.resize(960, 540);
        ventana.show();
        Presentador p(lista(carpeta_.path()), 0, [] {}, &ventana);
        p.resize(960, 540);
        Escenario* e = p.escenario();
        const auto foto = [&] { return e->grab().toImage(); };
        // Each point, settled: the pictures at steps 1 to 4.
        QList<QImage> fotos;
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(&p, Qt::Key_Right);
            t_ += 5;
            fotos << foto();
        }
        QCOMPARE(p.paso(), 4);
        // The third point's band: the whole width, halfway to the second and fourth points, so
        // that its blur and its slide in from the left stay inside.
        const auto [arribaDos, abajoDos] = filasDistintas(fotos[1], fotos[0]);
        const auto [arriba, abajo] = filasDistintas(fotos[2], fotos[1]);
        const auto [arribaCuatro, abajoCuatro] = filasDistintas(fotos[3], fotos[2]);
        QVERIFY(abajoDos < arriba && abajo < arribaCuatro);
        Q_UNUSED(arribaDos);
        Q_UNUSED(abajoCuatro);
        const int y0 = (abajoDos + arriba) / 2 + 1, y1 = (abajo + arribaCuatro) / 2;
        const QRect banda(0, y0, fotos[0].width(), y1 - y0 + 1);
        const double completa = tintaEnBanda(fotos[2], fotos[1], banda);
        QVERIFY(completa > 1000);
        while (p.paso() > desde) {
            QTest::keyClick(&p, Qt::Key_Left);
            t_ += 5;
        }
        QCOMPARE(p.paso(), desde);
        const auto tinta = [&] { return tintaEnBanda(foto(), fotos[1], banda) / completa; };

        // A frame of the spring at its fastest, with room for the scale the row grows by.
        double pasoMaximo = 0;
        for (double t = 0; t < 1; t += cuadro / 4)
            pasoMaximo = std::max(pasoMaximo, std::abs(avanceResorte(t + cuadro, 0.65, 0.75) - avanceResorte(t, 0.65, 0.75)));
        const double tolerado = pasoMaximo * 1.3 + 0.02;

        QList<double> vistas{tinta()};
        const double inicio = t_;
        QTest::keyClick(&p, Qt::Key(primera));
        bool segundaDada = false;
        for (int k = 1; k * cuadro < entre + 1.8; ++k) {
            t_ = inicio + k * cuadro;
            if (!segundaDada && k * cuadro >= entre) {
                // The frame just before the key, and the one it draws at once.
                vistas << tinta();
                QTest::keyClick(&p, Qt::Key(segunda));
                segundaDada = true;
            }
            vistas << tinta();
        }
        for (qsizetype k = 1; k < vistas.size(); ++k)
            QVERIFY2(std::abs(vistas[k] - vistas[k - 1]) < tolerado,
                     qPrintable(QStringLiteral("cuadro %1: %2 → %3").arg(k).arg(vistas[k - 1]).arg(vistas[k])));
        QVERIFY2(std::abs(vistas.last() - final) < 0.05, qPrintable(QString::number(vistas.last())));
        // Going back before the point is whole never shows it whole.
        if (desde == 2 && segunda == int(Qt::Key_Left))
            QVERIFY2(*std::max_element(vistas.begin(), vistas.end()) < 0.8,
                     qPrintable(QString::number(*std::max_element(vistas.begin(), vistas.end()))));
        t_ += 10;
    }
};

QTEST_MAIN(PruebaPresentador)
#include "PruebaPresentador.moc"
