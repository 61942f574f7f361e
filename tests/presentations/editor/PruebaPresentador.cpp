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
#include <memory>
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

// The list, then a section and a quote without steps.
Paquete tresDiapositivas(const QString& carpeta)
{
    Paquete p = lista(carpeta);
    Diapositiva seccion;
    seccion.tipo = Tipo::seccion;
    seccion.titulo = QStringLiteral("Segunda parte");
    Diapositiva frase;
    frase.tipo = Tipo::frase;
    frase.texto = QStringLiteral("Lo simple funciona mejor que lo perfecto");
    p.show.diapositivas << seccion << frase;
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

// A presenter filling a 960 × 540 window.
struct EnPantalla {
    QWidget ventana;
    std::unique_ptr<Presentador> presentador;

    explicit EnPantalla(Paquete paquete)
    {
        ventana.resize(960, 540);
        ventana.show();
        presentador = std::make_unique<Presentador>(std::move(paquete), 0, [] {}, &ventana);
        presentador->resize(960, 540);
    }
};

// Ink against the plain background, in cells of a grid over the stage: what each part of the
// picture shows, whichever slide draws it.
QList<double> tintaPorCelda(const QImage& img, const QColor& fondo, int columnas, int filas)
{
    QList<double> r(columnas * filas, 0.0);
    const int w = img.width() / columnas, h = img.height() / filas;
    for (int y = 0; y < h * filas; ++y) {
        const QRgb* linea = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w * columnas; ++x) {
            const QRgb c = linea[x];
            r[(y / h) * columnas + x / w] += std::abs(qRed(c) - fondo.red()) + std::abs(qGreen(c) - fondo.green())
                + std::abs(qBlue(c) - fondo.blue());
        }
    }
    return r;
}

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
        EnPantalla pantalla(lista(carpeta_.path()));
        Presentador& p = *pantalla.presentador;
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

    // Keys that change slide while the last change still moves: every part of the stage, read
    // frame by frame, carries on from where it stood (no slide or row drops out or jumps to whole).
    void cambiosDeDiapositivaSeguidos_data()
    {
        QTest::addColumn<int>("diapositiva"); // where the keys start, settled
        QTest::addColumn<int>("paso");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<double>("entre"); // seconds between the keys
        const int derecha = Qt::Key_Right, izquierda = Qt::Key_Left;
        QTest::newRow("fin de la lista: adelante y atrás") << 0 << 4 << QList<int>{derecha, izquierda} << 0.1;
        QTest::newRow("por una diapositiva sin pasos") << 0 << 4 << QList<int>{derecha, derecha} << 0.1;
        QTest::newRow("de vuelta a la lista y adelante") << 1 << 0 << QList<int>{izquierda, derecha} << 0.15;
        QTest::newRow("una fila entrando y adelante") << 0 << 3 << QList<int>{derecha, derecha} << 0.1;
        QTest::newRow("ida, vuelta e ida") << 0 << 4 << QList<int>{derecha, izquierda, derecha} << 0.08;
        QTest::newRow("atrás dos veces") << 2 << 0 << QList<int>{izquierda, izquierda} << 0.1;
    }
    void cambiosDeDiapositivaSeguidos()
    {
        QFETCH(int, diapositiva);
        QFETCH(int, paso);
        QFETCH(QList<int>, teclas);
        QFETCH(double, entre);
        EnPantalla pantalla(tresDiapositivas(carpeta_.path()));
        Presentador& p = *pantalla.presentador;
        Escenario* e = p.escenario();
        const auto foto = [&] { return e->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const QColor fondo = foto().pixelColor(1, 1);
        constexpr int columnas = 8, filas = 6;
        // Each part's whole ink: the most any settled slide and step puts there.
        QList<double> completa(columnas * filas, 0.0);
        while (p.indice() < 2) {
            QTest::keyClick(&p, Qt::Key_Right);
            t_ += 5;
            const QList<double> c = tintaPorCelda(foto(), fondo, columnas, filas);
            for (int k = 0; k < c.size(); ++k)
                completa[k] = std::max(completa[k], c[k]);
        }
        while (p.indice() > diapositiva || p.paso() > paso) {
            QTest::keyClick(&p, Qt::Key_Left);
            t_ += 5;
        }
        QCOMPARE(p.indice(), diapositiva);
        QCOMPARE(p.paso(), paso);

        QList<QList<double>> vistas{tintaPorCelda(foto(), fondo, columnas, filas)};
        const double inicio = t_;
        qsizetype dadas = 0;
        for (int k = 0; k * cuadro < entre * (teclas.size() - 1) + 1.8; ++k) {
            t_ = inicio + k * cuadro;
            if (dadas < teclas.size() && k * cuadro >= entre * dadas) {
                // The frame just before the key, and the one it draws at once.
                vistas << tintaPorCelda(foto(), fondo, columnas, filas);
                QTest::keyClick(&p, Qt::Key(teclas.at(dadas++)));
            }
            vistas << tintaPorCelda(foto(), fondo, columnas, filas);
        }
        // A fade of a quarter of a second at its fastest moves about an eighth of a slide's ink in a
        // frame, and the blur that starts with it a little more; a spring less.
        // Each part is judged against the stage's strongest part, so a faint edge that a blur
        // spreads into does not count as a jump.
        const double mayor = *std::max_element(completa.begin(), completa.end());
        for (int c = 0; c < completa.size(); ++c) {
            const double base = std::max(completa[c], mayor / 4);
            for (qsizetype k = 1; k < vistas.size(); ++k) {
                const double salto = std::abs(vistas[k][c] - vistas[k - 1][c]) / base;
                QVERIFY2(salto < 0.2, qPrintable(QStringLiteral("celda %1, cuadro %2: %3 → %4 de %5")
                                                     .arg(c)
                                                     .arg(k)
                                                     .arg(vistas[k - 1][c])
                                                     .arg(vistas[k][c])
                                                     .arg(base)));
            }
        }
        t_ += 10;
    }

    // An arrow key held down (about 25 presses a second) through the list and back: each row's
    // ink moves as smoothly as one spring does, however many changes are still moving.
    void teclaMantenida()
    {
        EnPantalla pantalla(lista(carpeta_.path()));
        Presentador& p = *pantalla.presentador;
        Escenario* e = p.escenario();
        const auto foto = [&] { return e->grab().toImage(); };
        t_ += 5;
        QList<QImage> fotos{foto()};
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(&p, Qt::Key_Right);
            t_ += 5;
            fotos << foto();
        }
        // Each row's band: from halfway to the row before to halfway to the next.
        QList<std::pair<int, int>> filas;
        for (int k = 1; k <= 4; ++k)
            filas << filasDistintas(fotos[k], fotos[k - 1]);
        QList<QRect> bandas;
        QList<double> completas;
        for (int k = 0; k < 4; ++k) {
            const int y0 = k == 0 ? filas[0].first - 20 : (filas[k - 1].second + filas[k].first) / 2 + 1;
            const int y1 = k == 3 ? filas[3].second + 20 : (filas[k].second + filas[k + 1].first) / 2;
            bandas << QRect(0, y0, fotos[0].width(), y1 - y0 + 1);
            completas << tintaEnBanda(fotos[4], fotos[0], bandas.last());
            QVERIFY(completas.last() > 1000);
        }
        while (p.paso() > 0) {
            QTest::keyClick(&p, Qt::Key_Left);
            t_ += 5;
        }
        const auto tintas = [&] {
            const QImage img = foto();
            QList<double> r;
            for (int k = 0; k < 4; ++k)
                r << tintaEnBanda(img, fotos[0], bandas[k]) / completas[k];
            return r;
        };
        // Four presses forward, then four back, 0.04 s apart.
        QList<QList<double>> vistas{tintas()};
        const double inicio = t_;
        int dadas = 0;
        for (int k = 0; k * cuadro < 8 * 0.04 + 1.8; ++k) {
            t_ = inicio + k * cuadro;
            while (dadas < 8 && k * cuadro >= 0.04 * dadas) {
                QTest::keyClick(&p, dadas < 4 ? Qt::Key_Right : Qt::Key_Left);
                ++dadas;
            }
            vistas << tintas();
        }
        QCOMPARE(p.paso(), 0);
        // A spring's speed changes little from one frame to the next; a row put back or forward
        // at once changes it by as much as it jumps.
        for (int f = 0; f < 4; ++f)
            for (qsizetype k = 2; k < vistas.size(); ++k) {
                const double cambio = (vistas[k][f] - vistas[k - 1][f]) - (vistas[k - 1][f] - vistas[k - 2][f]);
                QVERIFY2(std::abs(cambio) < 0.08, qPrintable(QStringLiteral("fila %1, cuadro %2: %3, %4, %5")
                                                                 .arg(f + 1)
                                                                 .arg(k)
                                                                 .arg(vistas[k - 2][f])
                                                                 .arg(vistas[k - 1][f])
                                                                 .arg(vistas[k][f])));
            }
        t_ += 10;
    }
};

QTEST_MAIN(PruebaPresentador)
#include "PruebaPresentador.moc"
