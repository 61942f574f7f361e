#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/Imagen.h"
#include "presentations/slides/Video.h"
#include "presentations/slides/Vistas.h"
#include "support/MediosPrueba.h"
#include "support/RevisarCaptura.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Diapositivas;

namespace {

const QColor claroMarca(0xF8F8F8);
const QColor oscuroMarca(0x2E2D3A);
const QColor acentoMarca(0x445ED9);

Diapositiva seccion(std::optional<QString> fondo = std::nullopt)
{
    Diapositiva d;
    d.tipo = Tipo::seccion;
    d.fondo = fondo;
    return d;
}

// In a 1000 × 1000 stage, the accent bar of a bare section slide: 160 × 8 units at (140, 536).
const QPoint enLaBarra(110, 500);

QImage pintar(const EstadoEscenario& es, double ahora, QSize lado = QSize(1000, 1000))
{
    QImage img(lado, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    pintarEscenario(p, QSizeF(lado), es, ahora, nullptr, true);
    return img;
}

bool cerca(const QColor& a, const QColor& b, int tolerancia = 2)
{
    return std::abs(a.red() - b.red()) <= tolerancia && std::abs(a.green() - b.green()) <= tolerancia
        && std::abs(a.blue() - b.blue()) <= tolerancia;
}

QString nombreColor(const QColor& c)
{
    return c.name();
}

// How much two pictures differ, summed over every pixel and channel (so a blurred shape counts by its
// strength, not by how far it spreads), in hundreds.
int diferenciaTotal(const QImage& a, const QImage& b)
{
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor c = a.pixelColor(x, y), k = b.pixelColor(x, y);
            n += std::abs(c.red() - k.red()) + std::abs(c.green() - k.green()) + std::abs(c.blue() - k.blue());
        }
    return int(n / 100);
}

} // namespace

class PruebaEscenario : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;
    double t_ = 1000;

    std::shared_ptr<const Paquete> paquete(QList<Diapositiva> diapositivas, const QString& tema = QStringLiteral("claro"))
    {
        auto p = std::make_shared<Paquete>();
        p->carpeta = carpeta_.path();
        p->show.marca.tema = tema;
        p->show.diapositivas = std::move(diapositivas);
        return p;
    }

    // A step back on the stage: settled at `paso`, at the click back, 0.15 s into the spring and settled
    // again, and whether the stage ticked after the click.
    struct PasoAtras {
        QImage antes, alPulsar, aMedias, despues;
        bool moviendose = false;
    };
    PasoAtras volverUnPaso(Escenario& e, const std::shared_ptr<const Paquete>& p, int paso, double inicio)
    {
        PasoAtras r;
        e.mostrar(p, 0, paso, true, false);
        t_ = inicio + 10;
        r.antes = e.grab().toImage();
        e.mostrar(p, 0, paso - 1, false, false);
        r.moviendose = e.moviendose();
        r.alPulsar = e.grab().toImage();
        t_ = inicio + 10.15;
        r.aMedias = e.grab().toImage();
        t_ = inicio + 13;
        r.despues = e.grab().toImage();
        return r;
    }

    // A figures slide with one figure, «ideas».
    static Diapositiva unaCifra(double numero)
    {
        Diapositiva d;
        d.tipo = Tipo::cifras;
        d.titulo = QStringLiteral("En números");
        Cifra c;
        c.numero = numero;
        c.etiqueta = QStringLiteral("ideas");
        d.cifras = QList<Cifra>{c};
        return d;
    }

private slots:
    void initTestCase()
    {
        registrarFuentes();
        QVERIFY(carpeta_.isValid());
        Reloj::compartido().fijarFuente([this] { return t_; });
    }

    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    void escalaYCentrado()
    {
        EstadoEscenario es;
        es.paquete = paquete({seccion()});
        es.estatico = true;
        const QImage img = pintar(es, 0);
        // u = 1000 / 1920: the slide is 1000 × 562.5, centred; the bands show the background.
        QCOMPARE(img.pixelColor(500, 50), claroMarca);
        QCOMPARE(img.pixelColor(500, 950), claroMarca);
        QCOMPARE(img.pixelColor(enLaBarra), acentoMarca);
        QCOMPARE(img.pixelColor(60, 500), claroMarca);  // 140u = 72.9
        QCOMPARE(img.pixelColor(165, 500), claroMarca); // 300u = 156.25
        QCOMPARE(img.pixelColor(110, 495), claroMarca); // 536u + 218.75 = 497.9
        QCOMPARE(img.pixelColor(110, 505), claroMarca);
    }

    void fueraDeLaLista()
    {
        EstadoEscenario es;
        es.paquete = paquete({seccion(QStringLiteral("oscuro"))}, QStringLiteral("acento"));
        es.indice = 3;
        es.estatico = true;
        const QImage img = pintar(es, 0);
        // Only the brand's own background: no slide, not the slide's dark look.
        QCOMPARE(img.pixelColor(enLaBarra), acentoMarca);
        QCOMPARE(img.pixelColor(5, 5), acentoMarca);
    }

    void veloSobreImagen()
    {
        QImage rojo(64, 36, QImage::Format_RGB32);
        rojo.fill(QColor(255, 0, 0));
        QVERIFY(rojo.save(carpeta_.filePath(QStringLiteral("fondo.png"))));
        EstadoEscenario es;
        es.paquete = paquete({seccion(QStringLiteral("fondo.png"))});
        es.estatico = true;
        const QImage img = pintar(es, 0);
        // The picture covers the whole square (bands too) under 55 % of the dark background.
        const QColor esperado(qRound(255 * 0.45 + 0x2E * 0.55), qRound(0x2D * 0.55), qRound(0x3A * 0.55));
        QVERIFY2(cerca(img.pixelColor(500, 20), esperado), qPrintable(nombreColor(img.pixelColor(500, 20))));
        // The slide is drawn in the dark look: its bar takes the soft accent.
        QCOMPARE(img.pixelColor(enLaBarra), QColor(0xB9C3FF));
    }

    void marcadorSiLaImagenFalla()
    {
        QFile roto(carpeta_.filePath(QStringLiteral("rota.png")));
        QVERIFY(roto.open(QIODevice::WriteOnly));
        roto.write("no es una imagen");
        roto.close();
        EstadoEscenario es;
        es.paquete = paquete({seccion(QStringLiteral("rota.png"))});
        es.estatico = true;
        const QImage img = pintar(es, 0);
        // The grey placeholder under the veil: lighter than the bare dark background.
        const QColor c = img.pixelColor(500, 20);
        QVERIFY2(c != oscuroMarca && c.red() > 0x2E, qPrintable(nombreColor(c)));
    }

    // A dark slide in a light presentation: drawn dark, and the move to it springs the colour.
    void diapositivaOscuraEnMarcaClara()
    {
        Escenario e;
        e.resize(320, 180);
        const auto p = paquete({seccion(), seccion(QStringLiteral("oscuro"))});
        e.mostrar(p, 0, 0, true, false);
        t_ += 10;
        QCOMPARE(e.grab().toImage().pixelColor(2, 2), claroMarca);
        e.mostrar(p, 1, 0, true, false);
        QVERIFY(e.moviendose());
        t_ += 0.1;
        const QColor medio = e.grab().toImage().pixelColor(2, 2);
        const double s = avanceResorte(0.1, 0.8, 1);
        const QColor esperado(qRound(0xF8 + (0x2E - 0xF8) * s), qRound(0xF8 + (0x2D - 0xF8) * s), qRound(0xF8 + (0x3A - 0xF8) * s));
        QVERIFY2(cerca(medio, esperado), qPrintable(nombreColor(medio) + QStringLiteral(" ≠ ") + nombreColor(esperado)));
        t_ += 3;
        QCOMPARE(e.grab().toImage().pixelColor(2, 2), oscuroMarca);
        Reloj::compartido().latir();
        QVERIFY(!e.moviendose());
    }

    // The leaving slide and the entering one at fixed times after the move.
    void transiciones_data()
    {
        QTest::addColumn<bool>("adelante");
        QTest::addColumn<bool>("estatico");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("saliente");  // the old slide still shows
        QTest::addColumn<bool>("completa");  // the new slide's bar is in place, opaque
        QTest::newRow("adelante, al empezar") << true << false << 0.05 << true << false;
        QTest::newRow("adelante, fundido hecho, la barra aún entra") << true << false << 0.3 << false << false;
        QTest::newRow("adelante, todo en su sitio") << true << false << 3.0 << false << true;
        QTest::newRow("atrás, a medio fundido") << false << false << 0.3 << true << false;
        QTest::newRow("atrás, 0,4 s: completa sin entradas") << false << false << 0.45 << false << true;
        QTest::newRow("quieta: sin transición") << true << true << 0.0 << false << true;
    }

    void transiciones()
    {
        QFETCH(bool, adelante);
        QFETCH(bool, estatico);
        QFETCH(double, t);
        QFETCH(bool, saliente);
        QFETCH(bool, completa);
        Diapositiva vieja;
        vieja.tipo = Tipo::frase;
        vieja.texto = QStringLiteral("Una cita que ocupa buena parte del escenario");
        // Forward from the quote before, or back from the one after.
        const auto p = paquete({vieja, seccion(), vieja});
        Escenario e;
        e.resize(1000, 1000);
        e.mostrar(p, adelante ? 0 : 2, 0, true, true);
        t_ += 10;
        e.mostrar(p, 1, 0, adelante, estatico);
        const double inicio = t_;
        t_ = inicio + t;
        const QImage img = e.grab().toImage();

        // The same moment without the old slide.
        EstadoEscenario sinVieja = e.estado();
        sinVieja.salientes.clear();
        QImage solo(img.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter q(&solo);
            pintarEscenario(q, QSizeF(img.size()), sinVieja, t_);
        }
        QCOMPARE(img.convertToFormat(QImage::Format_ARGB32_Premultiplied) != solo, saliente);
        QCOMPARE(img.pixelColor(enLaBarra) == acentoMarca, completa);
        t_ = inicio;
    }

    void salida_data()
    {
        QTest::addColumn<bool>("atras");
        QTest::addColumn<bool>("fuera");
        QTest::addColumn<double>("escala");
        QTest::addColumn<double>("desenfoque");
        QTest::addColumn<double>("opacidad");
        QTest::newRow("adelante: crece") << false << true << 1.06 << 12.0 << 0.0;
        QTest::newRow("atrás: encoge") << true << true << 0.94 << 12.0 << 0.0;
        QTest::newRow("dentro") << true << false << 1.0 << 0.0 << 1.0;
    }

    void salida()
    {
        QFETCH(bool, atras);
        QFETCH(bool, fuera);
        QFETCH(double, escala);
        QFETCH(double, desenfoque);
        QFETCH(double, opacidad);
        const Salida s{0.5, atras, fuera};
        QCOMPARE(s.escala(), escala);
        QCOMPARE(s.desenfoque(), desenfoque);
        QCOMPARE(s.opacidad(), opacidad);
    }

    // Entrances at stepped clock times: the section's bar enters 0.2 s after the slide shows.
    void entradaConElReloj()
    {
        const auto p = paquete({seccion()});
        Escenario e;
        e.resize(1000, 1000);
        e.mostrar(p, 0, 0, true, false);
        const double inicio = t_;
        QList<QColor> vistos;
        for (double paso : {0.0, 0.2, 0.4, 3.0}) {
            t_ = inicio + paso;
            vistos.append(e.grab().toImage().pixelColor(enLaBarra));
        }
        QCOMPARE(vistos.at(0), claroMarca);
        QCOMPARE(vistos.at(1), claroMarca);
        QVERIFY(vistos.at(2) != claroMarca && vistos.at(2) != acentoMarca);
        QCOMPARE(vistos.at(3), acentoMarca);
        // Replaying the slide plays its entrance again.
        e.repetir();
        QCOMPARE(e.grab().toImage().pixelColor(enLaBarra), claroMarca);
        t_ = inicio + 10;
    }

    // A list revealed row by row on the presenter's stage: a step back fades the last row out
    // with the visibility spring, a step forward brings it in with the same spring, both on the
    // stage's clock.
    void pasosAtrasYAdelante()
    {
        Diapositiva d;
        d.tipo = Tipo::lista;
        d.titulo = QStringLiteral("Tres ideas");
        d.items = QList<Item>{Item{QStringLiteral("Vender más"), std::nullopt, std::nullopt},
                              Item{QStringLiteral("Gastar menos"), std::nullopt, std::nullopt},
                              Item{QStringLiteral("Dormir bien"), std::nullopt, std::nullopt}};
        d.revelar = true;
        QCOMPARE(d.contarPasos(), 3);
        const auto p = paquete({d});
        Escenario e;
        e.resize(960, 540);
        const double inicio = t_;
        const auto [tres, atras0, atrasMedio, dos, moviendose] = volverUnPaso(e, p, 3, inicio);
        // The stage ticks while the row leaves.
        QVERIFY(moviendose);
        // The third row's ink: how much differs from the list at step 2 (summed, so a blurred
        // row counts by its strength, not by how far it spreads).
        const auto diferencia = [&](const QImage& img) { return diferenciaTotal(img, dos); };
        const int completa = diferencia(tres);
        QVERIFY2(completa > 500, qPrintable(QString::number(completa)));
        QVERIFY2(diferencia(atras0) > completa * 9 / 10, qPrintable(QString::number(diferencia(atras0))));
        const int medio = diferencia(atrasMedio);
        QVERIFY2(medio > 0 && medio < completa, qPrintable(QString::number(medio)));

        // Forward again: in from nothing, through the spring, to the whole row.
        t_ = inicio + 20;
        e.mostrar(p, 0, 3, true, false);
        QVERIFY2(diferencia(e.grab().toImage()) < completa / 10, qPrintable(QString::number(diferencia(e.grab().toImage()))));
        t_ = inicio + 20.15;
        const int entrando = diferencia(e.grab().toImage());
        QVERIFY2(entrando > 0 && entrando < completa, qPrintable(QString::number(entrando)));
        t_ = inicio + 23;
        QVERIFY2(diferencia(e.grab().toImage()) > completa * 95 / 100, qPrintable(QString::number(diferencia(e.grab().toImage()))));
        t_ = inicio + 30;
    }

    // A figure edited while its slide is shown (the canvas after a replay) springs from the value
    // it showed to the new one; it does not jump, nor count again from zero.
    void cifraEditadaSeMueve()
    {
        Diapositiva d = unaCifra(10);
        const auto antes = paquete({d});
        (*d.cifras)[0].numero = 90;
        const auto despues = paquete({d});
        Escenario e;
        e.resize(960, 540);
        const double inicio = t_;
        e.mostrar(antes, 0, 0, true, false);
        t_ = inicio + 10;
        const QImage conDiez = e.grab().toImage();
        e.mostrar(despues, 0, 0, true, false);
        QVERIFY(e.moviendose());
        const QImage alEditar = e.grab().toImage();
        t_ = inicio + 10.2;
        const QImage aMedias = e.grab().toImage();
        t_ = inicio + 13;
        const QImage conNoventa = e.grab().toImage();
        QVERIFY(conDiez != conNoventa);
        // At the edit the old value still shows: the figure has not jumped.
        QVERIFY(alEditar != conNoventa);
        QVERIFY(aMedias != conDiez && aMedias != conNoventa);
        Escenario quieto;
        quieto.resize(960, 540);
        quieto.mostrar(despues, 0, 0, true, true);
        QVERIFY(quieto.grab().toImage() == conNoventa);
        t_ = inicio + 20;
    }

    // A figure edited again while it still springs to the value of the first edit carries on from
    // what it shows: at the second edit the picture is the one of a moment before.
    void cifraEditadaDosVeces()
    {
        Diapositiva d = unaCifra(10);
        const auto diez = paquete({d});
        (*d.cifras)[0].numero = 90;
        const auto noventa = paquete({d});
        (*d.cifras)[0].numero = 30;
        const auto treinta = paquete({d});
        Escenario e;
        e.resize(960, 540);
        const double inicio = t_;
        e.mostrar(diez, 0, 0, true, false);
        t_ = inicio + 10;
        e.mostrar(noventa, 0, 0, true, false);
        t_ = inicio + 10.15;
        const QImage antes = e.grab().toImage();
        e.mostrar(treinta, 0, 0, true, false);
        const QImage alEditar = e.grab().toImage();
        QVERIFY2(diferenciaTotal(antes, alEditar) == 0, qPrintable(QString::number(diferenciaTotal(antes, alEditar))));
        t_ = inicio + 13;
        Escenario quieto;
        quieto.resize(960, 540);
        quieto.mostrar(treinta, 0, 0, true, true);
        QVERIFY(e.grab().toImage() == quieto.grab().toImage());
        QVERIFY(alEditar != quieto.grab().toImage());
        t_ = inicio + 20;
    }

    // The visibility spring read off the stage: how much of a list row's ink shows (its summed
    // difference from the list without it) follows the 0.65 s / 0.75 spring from the click, with
    // no delay, forward and back. Opacity scales the ink and the scale its area; blur and offset
    // keep its sum.
    void resorteDeVisibilidad_data()
    {
        QTest::addColumn<bool>("adelante");
        QTest::addColumn<double>("hace");
        for (bool adelante : {true, false})
            for (double hace : {0.0, 0.1, 0.2, 0.35, 3.0})
                QTest::addRow("%s, %.2f s", adelante ? "adelante" : "atrás", hace) << adelante << hace;
    }

    void resorteDeVisibilidad()
    {
        QFETCH(bool, adelante);
        QFETCH(double, hace);
        Diapositiva d;
        d.tipo = Tipo::lista;
        d.titulo = QStringLiteral("Dos ideas");
        d.items = QList<Item>{Item{QStringLiteral("Vender más"), std::nullopt, std::nullopt},
                              Item{QStringLiteral("Gastar menos en lo que no se usa"), std::nullopt, std::nullopt}};
        const auto p = paquete({d});
        Escenario e;
        e.resize(960, 540);
        const double inicio = t_;
        e.mostrar(p, 0, adelante ? 1 : 2, true, false);
        t_ = inicio + 10;
        const QImage desde = e.grab().toImage();
        e.mostrar(p, 0, adelante ? 2 : 1, adelante, false);
        t_ = inicio + 10 + hace;
        const QImage ahora = e.grab().toImage();
        t_ = inicio + 20;
        const QImage hasta = e.grab().toImage();
        const QImage& sinFila = adelante ? desde : hasta;
        const auto tinta = [&](const QImage& img) {
            double n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor a = img.pixelColor(x, y), b = sinFila.pixelColor(x, y);
                    n += a.red() - b.red() + a.green() - b.green() + a.blue() - b.blue();
                }
            return n;
        };
        const double completa = tinta(adelante ? hasta : desde);
        QVERIFY(std::abs(completa) > 1000);
        const double r = avanceResorte(hace, 0.65, 0.75);
        const double s = adelante ? r : 1 - r;
        const double esperado = std::clamp(s, 0.0, 1.0) * std::pow(0.94 + 0.06 * s, 2);
        const double visto = tinta(ahora) / completa;
        QVERIFY2(std::abs(visto - esperado) < 0.06, qPrintable(QStringLiteral("%1 ≠ %2").arg(visto).arg(esperado)));
        t_ = inicio + 30;
    }

    // A timeline revealed milestone by milestone: a click carries the accent line to the new
    // milestone on its 0.9 s spring from where it stood, forward and back.
    void acentoDeLaLinea()
    {
        Diapositiva d;
        d.tipo = Tipo::linea;
        d.titulo = QStringLiteral("Cómo llegamos aquí");
        for (const char* anio : {"2021", "2022", "2023", "2024"})
            d.hitos = d.hitos.value_or(QList<Hito>()) << Hito{QString::fromLatin1(anio), QStringLiteral("Un paso"), {}, {}, {}};
        const auto p = paquete({d});
        Entorno en;
        en.tema = temaDeEscenario(p.get(), 0, 1);
        en.paquete = p.get();
        const Maqueta m = VistaDiapositiva{d, 1}.maquetar(en);
        const auto pista = std::find_if(m.elementos.begin(), m.elementos.end(), [](const Elemento& el) { return el.muelle.has_value(); });
        QVERIFY(pista != m.elementos.end());
        const int y = qRound(pista->caja.center().y());
        const qreal izquierda = pista->caja.left(), w = pista->caja.width() / 4;
        // Short of the third milestone's badge and date, which enter and leave with it.
        const int tope = qRound(izquierda + 2.5 * w - 45);
        // The rightmost accent pixel on the track, in stage units (the stage is 1920 × 1080).
        const auto fin = [&](const QImage& img) {
            for (int x = tope; x > izquierda; --x)
                if (cerca(img.pixelColor(x, y), en.tema.acento, 30))
                    return x;
            return 0;
        };
        Escenario e;
        e.resize(1920, 1080);
        const double inicio = t_;
        e.mostrar(p, 0, 1, true, false);
        t_ = inicio + 10;
        const int enElSegundo = fin(e.grab().toImage());
        QVERIFY2(enElSegundo > izquierda + w && enElSegundo < izquierda + 1.5 * w, qPrintable(QString::number(enElSegundo)));
        const double s = avanceResorte(0.15, 0.9, 1);

        e.mostrar(p, 0, 2, true, false);
        QCOMPARE(fin(e.grab().toImage()), enElSegundo);
        t_ = inicio + 10.15;
        int visto = fin(e.grab().toImage());
        QVERIFY2(std::abs(visto - (izquierda + (1.5 + s) * w)) < 4, qPrintable(QString::number(visto)));
        t_ = inicio + 13;
        QCOMPARE(fin(e.grab().toImage()), tope);

        t_ = inicio + 20;
        e.mostrar(p, 0, 1, false, false);
        QCOMPARE(fin(e.grab().toImage()), tope);
        t_ = inicio + 20.15;
        visto = fin(e.grab().toImage());
        QVERIFY2(std::abs(visto - (izquierda + (2.5 - s) * w)) < 4, qPrintable(QString::number(visto)));
        t_ = inicio + 23;
        QCOMPARE(fin(e.grab().toImage()), enElSegundo);

        // Sent back while it still moves: it turns from where it stands.
        t_ = inicio + 30;
        e.mostrar(p, 0, 2, true, false);
        t_ = inicio + 30.15;
        visto = fin(e.grab().toImage());
        e.mostrar(p, 0, 1, false, false);
        QCOMPARE(fin(e.grab().toImage()), visto);
        t_ = inicio + 33;
        QCOMPARE(fin(e.grab().toImage()), enElSegundo);
        t_ = inicio + 40;
    }

    // A question's answer is marked at its step and unmarked going back, both on the 0.6 s /
    // 0.65 spring: the option's fill moves from the veil to the fill colour as the spring goes.
    void respuestaConSuResorte()
    {
        Diapositiva d;
        d.tipo = Tipo::pregunta;
        d.pregunta = QStringLiteral("¿Tavro escribe la presentación?");
        d.opciones = QStringList{QStringLiteral("No"), QStringLiteral("Sí")};
        d.respuesta = 1;
        QCOMPARE(d.contarPasos(), 1);
        const auto p = paquete({d});
        Entorno en;
        en.tema = temaDeEscenario(p.get(), 0, 1);
        en.paquete = p.get();
        const Maqueta m = VistaDiapositiva{d, 1}.maquetar(en);
        QList<QRectF> celdas;
        for (const Elemento& el : m.elementos)
            if (el.muelle)
                celdas.append(el.caja);
        QCOMPARE(celdas.size(), 2);
        // The marked option's fill, clear of its letter and text.
        const QPoint punto(qRound(celdas[1].right() - 25), qRound(celdas[1].center().y()));
        Escenario e;
        e.resize(1920, 1080);
        const double inicio = t_;
        e.mostrar(p, 0, 0, true, false);
        t_ = inicio + 10;
        const QColor sin = e.grab().toImage().pixelColor(punto);
        // How far the fill has gone from unmarked (0) to marked (1), on its most changing channel.
        const auto marca = [&](const QColor& con, const QImage& img) {
            const QColor c = img.pixelColor(punto);
            const int canales[3][2] = {{sin.red(), con.red()}, {sin.green(), con.green()}, {sin.blue(), con.blue()}};
            const int vistos[3] = {c.red(), c.green(), c.blue()};
            int k = 0;
            for (int i = 1; i < 3; ++i)
                if (std::abs(canales[i][1] - canales[i][0]) > std::abs(canales[k][1] - canales[k][0]))
                    k = i;
            return double(vistos[k] - canales[k][0]) / (canales[k][1] - canales[k][0]);
        };
        e.mostrar(p, 0, 1, true, false);
        const QImage alClic = e.grab().toImage();
        t_ = inicio + 10.1;
        const QImage aMedias = e.grab().toImage();
        t_ = inicio + 13;
        const QImage marcada = e.grab().toImage();
        const QColor con = marcada.pixelColor(punto);
        QVERIFY2(std::abs(con.blue() - sin.blue()) + std::abs(con.red() - sin.red()) > 60, qPrintable(con.name() + sin.name()));
        const double s = avanceResorte(0.1, 0.6, 0.65);
        QVERIFY2(std::abs(marca(con, alClic)) < 0.03, qPrintable(QString::number(marca(con, alClic))));
        QVERIFY2(std::abs(marca(con, aMedias) - s) < 0.06, qPrintable(QStringLiteral("%1 ≠ %2").arg(marca(con, aMedias)).arg(s)));

        t_ = inicio + 20;
        e.mostrar(p, 0, 0, false, false);
        QVERIFY2(std::abs(marca(con, e.grab().toImage()) - 1) < 0.03, qPrintable(QString::number(marca(con, e.grab().toImage()))));
        t_ = inicio + 20.1;
        const double atras = marca(con, e.grab().toImage());
        QVERIFY2(std::abs(atras - (1 - s)) < 0.06, qPrintable(QStringLiteral("%1 ≠ %2").arg(atras).arg(1 - s)));
        t_ = inicio + 23;
        QCOMPARE(e.grab().toImage().pixelColor(punto), sin);
        t_ = inicio + 30;
    }

    // A chat stepped back: the last bubble fades out where it stood while the others settle
    // down; stepped forward again it comes back in and pushes them up.
    void chatAtrasYAdelante()
    {
        Diapositiva d;
        d.tipo = Tipo::chat;
        d.titulo = QStringLiteral("Pregúntale a Tavro");
        d.mensajes = QList<Mensaje>{Mensaje{QStringLiteral("Yo"), QStringLiteral("¿Puedes resumir la reunión de ayer?")},
                                    Mensaje{QStringLiteral("Tavro"), QStringLiteral("Se aprobó el presupuesto y el lanzamiento pasa a marzo.")},
                                    Mensaje{QStringLiteral("Ana"), QStringLiteral("¡Perfecto, gracias!")}};
        const auto p = paquete({d});
        Escenario e;
        e.resize(960, 540);
        const double inicio = t_;
        const auto [tres, atras0, atrasMedio, dos, moviendose] = volverUnPaso(e, p, 2, inicio);
        QVERIFY(moviendose);
        const auto diferencia = diferenciaTotal;
        const int completa = diferencia(tres, dos);
        QVERIFY2(completa > 500, qPrintable(QString::number(completa)));
        // Nothing jumps at the click: the frame is still the one of three messages.
        QVERIFY2(diferencia(atras0, tres) < completa / 50, qPrintable(QString::number(diferencia(atras0, tres))));
        const int medio = diferencia(atrasMedio, dos);
        QVERIFY2(medio > completa / 10 && diferencia(atrasMedio, tres) > completa / 10,
                 qPrintable(QStringLiteral("%1, %2").arg(medio).arg(diferencia(atrasMedio, tres))));
        // The earlier bubbles are on their way down: the first one's top edge, mid-way.
        const auto arriba = [](const QImage& img) {
            const QColor fondo = img.pixelColor(img.width() - 3, 3);
            for (int y = 0; y < img.height(); ++y)
                for (int x = img.width() / 2; x < img.width(); ++x)
                    if (!cerca(img.pixelColor(x, y), fondo, 12))
                        return y;
            return -1;
        };
        QVERIFY2(arriba(atrasMedio) > arriba(tres) && arriba(atrasMedio) < arriba(dos),
                 qPrintable(QStringLiteral("%1 < %2 < %3").arg(arriba(tres)).arg(arriba(atrasMedio)).arg(arriba(dos))));

        // Forward again: in from below, through the spring, to the three messages.
        t_ = inicio + 20;
        e.mostrar(p, 0, 2, true, false);
        QVERIFY2(diferencia(e.grab().toImage(), dos) < completa / 50, qPrintable(QString::number(diferencia(e.grab().toImage(), dos))));
        t_ = inicio + 20.15;
        const QImage adelanteMedio = e.grab().toImage();
        QVERIFY(diferencia(adelanteMedio, dos) > completa / 10 && diferencia(adelanteMedio, tres) > completa / 10);
        t_ = inicio + 23;
        QVERIFY2(diferencia(e.grab().toImage(), tres) < completa / 50, qPrintable(QString::number(diferencia(e.grab().toImage(), tres))));
        t_ = inicio + 30;
    }

    // A bar's value edited while its chart is shown counts on from the value shown to the new one
    // on the 0.6 s spring, and back again when the edit is undone. The bars stay at their least
    // height, so only the value moves.
    void barraEditadaCuenta()
    {
        Diapositiva d;
        d.tipo = Tipo::grafica;
        d.titulo = QStringLiteral("Ventas");
        d.datos = Datos(QList<Punto>{Punto{QStringLiteral("Ene"), 2, {}}, Punto{QStringLiteral("Feb"), 1000, {}}});
        const auto dos = paquete({d});
        std::get<QList<Punto>>(*d.datos)[0].valor = 12;
        const auto doce = paquete({d});
        // The chart standing still at a value.
        const auto quieta = [&](double valor) {
            Diapositiva q = d;
            std::get<QList<Punto>>(*q.datos)[0].valor = valor;
            Escenario quieto;
            quieto.resize(960, 540);
            quieto.mostrar(paquete({q}), 0, 0, true, true);
            return quieto.grab().toImage();
        };
        const QImage conDoceQuieto = quieta(12);
        // 0.2 s into the spring (0.62 of the way): 2 + 10 × 0.62 shows 8, and 12 − 10 × 0.62 shows 6.

        Escenario e;
        e.resize(960, 540);
        const double inicio = t_;
        e.mostrar(dos, 0, 0, true, false);
        t_ = inicio + 10;
        const QImage conDos = e.grab().toImage();
        e.mostrar(doce, 0, 0, true, false);
        QVERIFY(e.moviendose());
        QVERIFY(e.grab().toImage() == conDos);
        t_ = inicio + 10.2;
        const QImage aMedias = e.grab().toImage();
        QVERIFY(aMedias != conDos && aMedias != conDoceQuieto);
        QVERIFY(aMedias == quieta(8));
        t_ = inicio + 13;
        const QImage conDoce = e.grab().toImage();
        QVERIFY(conDoce == conDoceQuieto);

        // Undone: back from twelve.
        t_ = inicio + 20;
        e.mostrar(dos, 0, 0, true, false);
        QVERIFY(e.grab().toImage() == conDoce);
        t_ = inicio + 20.2;
        const QImage deVuelta = e.grab().toImage();
        QVERIFY(deVuelta != conDos && deVuelta != conDoce);
        QVERIFY(deVuelta == quieta(6));
        t_ = inicio + 23;
        QVERIFY(e.grab().toImage() == conDos);
        t_ = inicio + 30;
    }

    // Strip pictures are kept by slide content, brand and size.
    void miniaturas()
    {
        Diapositiva d = seccion();
        d.titulo = QStringLiteral("Uno");
        Paquete p = *paquete({d});
        const QImage primera = Escenario::miniatura(p, 0, QSize(164, 92));
        QCOMPARE(primera.size(), QSize(164, 92));
        QCOMPARE(primera.pixelColor(enLaBarra / 6), claroMarca);
        QCOMPARE(Escenario::miniatura(p, 0, QSize(164, 92)).cacheKey(), primera.cacheKey());
        QVERIFY(Escenario::miniatura(p, 0, QSize(328, 184)).cacheKey() != primera.cacheKey());
        p.show.diapositivas[0].titulo = QStringLiteral("Dos");
        QVERIFY(Escenario::miniatura(p, 0, QSize(164, 92)).cacheKey() != primera.cacheKey());
        p.show.marca.tema = QStringLiteral("oscuro");
        QCOMPARE(Escenario::miniatura(p, 0, QSize(164, 92)).pixelColor(2, 2), oscuroMarca);
    }

    // A strip picture follows what the slide reads beyond itself: the show's author on a cover,
    // a chart's CSV file replaced at the same path.
    void miniaturasSiguenShowYArchivos()
    {
        Diapositiva portada;
        portada.tipo = Tipo::portada;
        portada.titulo = QStringLiteral("Plan");
        Paquete p = *paquete({portada});
        p.show.autor = QStringLiteral("Ana");
        const QImage conAna = Escenario::miniatura(p, 0, QSize(328, 184));
        p.show.autor = QStringLiteral("Bartolomé Fernández de la Cueva");
        const QImage conOtro = Escenario::miniatura(p, 0, QSize(328, 184));
        QVERIFY(conOtro != conAna);
        p.show.autor = QStringLiteral("Ana");
        QCOMPARE(Escenario::miniatura(p, 0, QSize(328, 184)), conAna);

        const QString csv = carpeta_.filePath(QStringLiteral("ventas.csv"));
        const QDateTime ya = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        const auto escribirCSV = [&](const QByteArray& texto, int segundos) {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(texto);
            // Written out first: closing with data still buffered would stamp the time anew.
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(ya.addSecs(segundos), QFileDevice::FileModificationTime));
        };
        escribirCSV("Ene,1\nFeb,2\nMar,3\n", 0);
        Diapositiva grafica;
        grafica.tipo = Tipo::grafica;
        grafica.datos = Datos(QStringLiteral("ventas.csv"));
        Paquete g = *paquete({grafica});
        const QImage antes = Escenario::miniatura(g, 0, QSize(328, 184));
        escribirCSV("Ene,9\nFeb,1\nMar,9\nAbr,1\n", 60);
        const QImage despues = Escenario::miniatura(g, 0, QSize(328, 184));
        QVERIFY(despues != antes);
        // Rewritten within the same tick of the file system's clock: told apart by its size.
        escribirCSV("Ene,1\nFeb,9\n", 60);
        QVERIFY(Escenario::miniatura(g, 0, QSize(328, 184)) != despues);
    }

    void unaDecodificacionPorVersion()
    {
        const QString ruta = carpeta_.filePath(QStringLiteral("foto.png"));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::green);
        QVERIFY(img.save(ruta));
        CacheImagenes cache;
        QSignalSpy lista(&cache, &CacheImagenes::lista);
        QVERIFY(!cache.pedir(ruta, QSize(40, 30)));
        QVERIFY(lista.wait(10000));
        QCOMPARE(cache.pedir(ruta, QSize(40, 30))->pixelColor(0, 0), QColor(Qt::green));
        QVERIFY(cache.cargar(ruta, QSize(40, 30)));
        QCOMPARE(cache.decodificaciones(), 1);

        // A new version on disk is decoded again, once.
        img.fill(Qt::blue);
        QVERIFY(img.save(ruta));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(cache.cargar(ruta, QSize(40, 30))->pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(cache.cargar(ruta, QSize(40, 30)));
        QCOMPARE(cache.decodificaciones(), 2);
    }

    void soloArchivosRegulares()
    {
        CacheImagenes cache;
        QVERIFY(!cache.cargar(carpeta_.path()));
        QVERIFY(cache.fallo(carpeta_.path()));
        QVERIFY(!cache.cargar(carpeta_.filePath(QStringLiteral("no-existe.png"))));
    }

    void esVideo_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<bool>("video");
        QTest::newRow("MOV en mayúsculas") << "clip.MOV" << true;
        QTest::newRow("m4v") << "a/b.m4v" << true;
        QTest::newRow("png") << "a.png" << false;
    }

    void esVideo()
    {
        QFETCH(QString, ruta);
        QFETCH(bool, video);
        QCOMPARE(Diapositivas::esVideo(ruta), video);
    }

    // The player follows the path it is given: another file shows at the next paint.
    void videoSigueLaRuta()
    {
        const QString a = medioPrueba(MedioPrueba::Variante::sencillo);
        const QString b = medioPrueba(MedioPrueba::Variante::ntsc);
        QImage img(160, 90, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        Video{a, true}.pintar(p, QRectF(0, 0, 160, 90), Entorno{});
        auto bucleA = BucleVideo::para(a);
        QSignalSpy cuadroA(bucleA.get(), &BucleVideo::cuadroNuevo);
        QVERIFY(cuadroA.wait(20000) || !bucleA->cuadro().isNull());
        QVERIFY(!bucleA->cuadro().isNull());
        Video{b, true}.pintar(p, QRectF(0, 0, 160, 90), Entorno{});
        auto bucleB = BucleVideo::para(b);
        QVERIFY(bucleB != bucleA);
        QSignalSpy cuadroB(bucleB.get(), &BucleVideo::cuadroNuevo);
        QVERIFY(cuadroB.wait(20000) || !bucleB->cuadro().isNull());
        // One decoder per file: asking again gives the same one.
        QVERIFY(BucleVideo::para(a) == bucleA);
    }

    // PNGs of the stage to look at: cover, section and quote, in the three looks, still and
    // half-way through their entrances.
    void capturas()
    {
        Diapositiva portada;
        portada.tipo = Tipo::portada;
        portada.titulo = QStringLiteral("Presentaciones que se escriben solas");
        portada.subtitulo = QStringLiteral("Cómo Tavro convierte una idea en diapositivas");
        portada.autor = QStringLiteral("Ana Ruiz");
        portada.fecha = QStringLiteral("14 de diciembre de 2026");
        portada.resaltar = QStringList{QStringLiteral("solas")};
        Diapositiva capitulo;
        capitulo.tipo = Tipo::seccion;
        capitulo.numero = QStringLiteral("02");
        capitulo.titulo = QStringLiteral("Lo que aprendimos este año");
        capitulo.subtitulo = QStringLiteral("Tres ideas para el próximo trimestre");
        capitulo.resaltar = QStringList{QStringLiteral("aprendimos")};
        Diapositiva frase;
        frase.tipo = Tipo::frase;
        frase.texto = QStringLiteral("La mejor manera de predecir el futuro es inventarlo, una diapositiva a la vez.");
        frase.autor = QStringLiteral("Alan Kay, más o menos");
        frase.resaltar = QStringList{QStringLiteral("inventarlo")};
        const QList<std::pair<QString, Diapositiva>> diapositivas{
            {QStringLiteral("portada"), portada}, {QStringLiteral("seccion"), capitulo}, {QStringLiteral("frase"), frase}};
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        for (const QString& tema : {QStringLiteral("claro"), QStringLiteral("oscuro"), QStringLiteral("acento")}) {
            for (const auto& [nombre, d] : diapositivas) {
                int tintaQuieta = 0;
                for (double t : {100.0, 0.6}) {
                    EstadoEscenario es;
                    es.paquete = paquete({d}, tema);
                    es.estatico = t > 50;
                    const QImage img = pintar(es, t, QSize(1920, 1080));
                    const QString caso = nombre + u'-' + tema;
                    if (es.estatico) {
                        // The theme's background in the corners, the text inked in contrast.
                        const QString falla = revisarCaptura(img, es.paquete);
                        QVERIFY2(falla.isEmpty(), qPrintable(caso + QStringLiteral(": ") + falla));
                        tintaQuieta = tintaTotal(img, es.paquete);
                    } else {
                        // Entering: part of the ink is there already.
                        const int tinta = tintaTotal(img, es.paquete);
                        QVERIFY2(tinta > 0 && tinta < tintaQuieta, qPrintable(QStringLiteral("%1: %2 / %3").arg(caso).arg(tinta).arg(tintaQuieta)));
                    }
                    const QString ruta = QStringLiteral(TAVRO_CAPTURAS "/escenario-%1-%2-%3.png")
                                             .arg(nombre, tema, es.estatico ? QStringLiteral("quieta") : QStringLiteral("entrando"));
                    QVERIFY(img.save(ruta));
                }
            }
        }
        // Half-way through a move: the section leaves (growing forward, shrinking back) while
        // the cover fades in.
        for (bool adelante : {true, false}) {
            EstadoEscenario es;
            es.paquete = paquete({capitulo, portada, capitulo});
            es.indice = 1;
            es.adelante = adelante;
            es.inicio = 10;
            es.salientes = {EstadoEscenario::Saliente{adelante ? 0 : 2, 0, false, 0, {0}, {}, Aspecto{}, 10,
                                                      es.duracionTransicion(), !adelante}};
            const QImage img = pintar(es, 10 + es.duracionTransicion() / 3, QSize(1920, 1080));
            // Both slides show at once: the frame is neither the leaving section nor the cover.
            EstadoEscenario sola = es;
            sola.salientes.clear();
            sola.estatico = true;
            const QImage portadaSola = pintar(sola, 100, QSize(1920, 1080));
            sola.indice = es.salientes.first().indice;
            const QImage seccionSola = pintar(sola, 100, QSize(1920, 1080));
            QVERIFY(img != portadaSola);
            QVERIFY(img != seccionSola);
            QVERIFY(tintaTotal(img, es.paquete, 1) > 0);
            QVERIFY(img.save(QStringLiteral(TAVRO_CAPTURAS "/escenario-transicion-%1.png")
                                 .arg(adelante ? QStringLiteral("adelante") : QStringLiteral("atras"))));
        }
    }
};

QTEST_MAIN(PruebaEscenario)
#include "PruebaEscenario.moc"
