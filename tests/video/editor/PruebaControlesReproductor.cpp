#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "support/CortesEscritos.h"
#include "support/Pintadas.h"
#include "support/RelojVirtual.h"
#include "video/editor/ControlesReproductor.h"
#include "video/editor/TecladoReproductor.h"
#include "video/editor/TiempoConDecimas.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReproductorFalso.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Transport controls over a scripted player and a 10-second edit.
struct Escena {
    RelojVirtual reloj;
    EdicionVideo sesion{nullptr, &reloj};
    ReproductorFalso reproductor;
    bool activa = true;
    std::unique_ptr<ControlesReproductor> controles;

    explicit Escena(const QString& piezas = QStringLiteral("0-10"))
    {
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(piezas));
        sesion.ponerReproductor(&reproductor);
        controles = std::make_unique<ControlesReproductor>(&sesion, &reloj, [this] { return activa; });
    }
    void sondear() { reloj.avanzar(100ms); }
    // The row moved into `ventana`, which shows (as in a window whose tab may go to the back).
    ControlesReproductor* enVentana(QWidget& ventana)
    {
        ControlesReproductor* c = controles.release();
        c->setParent(&ventana);
        ventana.show();
        return QTest::qWaitForWindowExposed(&ventana) ? c : nullptr;
    }
    // In a window, playing with repeat on, both turned on by clicks.
    ControlesReproductor* repitiendo(QWidget& ventana)
    {
        ControlesReproductor* c = enVentana(ventana);
        if (c) {
            QTest::mouseClick(c->botonBucle(), Qt::LeftButton);
            QTest::mouseClick(c->botonReproducir(), Qt::LeftButton);
        }
        return c;
    }
};

} // namespace

class PruebaControlesReproductor : public QObject {
    Q_OBJECT

private slots:
    void tiempoConDecimas_data()
    {
        QTest::addColumn<double>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cero") << 0.0 << "0:00.0";
        QTest::newRow("uno y cuarto") << 75.3 << "1:15.3";
        QTest::newRow("uno con cinco") << 65.3 << "1:05.3";
        QTest::newRow("diez minutos") << 600.0 << "10:00.0";
        QTest::newRow("casi un minuto redondea arriba") << 59.96 << "1:00.0";
        QTest::newRow("casi diez segundos") << 9.95 << "0:10.0";
        QTest::newRow("bajo cero") << -3.0 << "0:00.0";
        QTest::newRow("no es número") << std::nan("") << "0:00.0";
        QTest::newRow("infinito") << std::numeric_limits<double>::infinity() << "0:00.0";
        QTest::newRow("una hora") << 3600.04 << "60:00.0";
    }
    void tiempoConDecimas()
    {
        QFETCH(double, segundos);
        QTEST(formatearTiempoConDecimas(segundos), "texto");
    }

    // Play from the last 0.1 s starts over; 0.2 s before the end plays on; the 5-second steps
    // count from the last poll and stay within the edit.
    void transporte_data()
    {
        QTest::addColumn<double>("tiempo");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<double>("despues");
        QTest::addColumn<double>("tasa");
        QTest::newRow("play al final empieza de 0") << 9.95 << "play" << 0.0 << 1.0;
        QTest::newRow("play pasado el final") << 10.0 << "play" << 0.0 << 1.0;
        QTest::newRow("play 0.2 antes sigue") << 9.8 << "play" << 9.8 << 1.0;
        QTest::newRow("5 s atrás en 3 va a 0") << 3.0 << "atras" << 0.0 << 0.0;
        QTest::newRow("5 s adelante 2 antes del final") << 8.0 << "adelante" << 10.0 << 0.0;
        QTest::newRow("5 s adelante en medio") << 2.5 << "adelante" << 7.5 << 0.0;
        QTest::newRow("al principio") << 6.0 << "inicio" << 0.0 << 0.0;
    }
    void transporte()
    {
        QFETCH(double, tiempo);
        QFETCH(QString, boton);
        Escena e;
        e.reproductor.ponerTiempo(tiempo);
        e.sondear();
        QCOMPARE(e.controles->ahora(), tiempo);
        if (boton == u"play")
            e.controles->reproducirPausar();
        else if (boton == u"atras")
            e.controles->atras();
        else if (boton == u"adelante")
            e.controles->adelante();
        else
            e.controles->alPrincipio();
        QTEST(e.reproductor.tiempo, "despues");
        QTEST(e.reproductor.rate, "tasa");
    }

    // The steps use the time read last, not a fresh reading.
    void pasosDesdeElUltimoSondeo()
    {
        Escena e;
        e.reproductor.ponerTiempo(4);
        e.sondear();
        // The player moves on without a frame the row has seen.
        e.reproductor.tiempo = 6;
        e.controles->adelante();
        QCOMPARE(e.reproductor.tiempo, 9.0);
    }

    // With repeat on, playback seen stopping at the end restarts from 0 on that tick only.
    void repetir_data()
    {
        QTest::addColumn<bool>("bucle");
        QTest::addColumn<double>("paraEn");
        QTest::addColumn<bool>("reinicia");
        QTest::newRow("al final con repetir") << true << 10.0 << true;
        QTest::newRow("casi al final con repetir") << true << 9.95 << true;
        QTest::newRow("al final sin repetir") << false << 10.0 << false;
        QTest::newRow("pausa en medio con repetir") << true << 5.0 << false;
    }
    void repetir()
    {
        QFETCH(bool, bucle);
        QFETCH(double, paraEn);
        QFETCH(bool, reinicia);
        Escena e;
        if (bucle)
            e.controles->alternarBucle();
        e.controles->reproducirPausar();
        e.reproductor.ponerTiempo(3);
        e.sondear();
        QVERIFY(e.controles->andando());
        // The player stops by itself.
        e.reproductor.ponerTiempo(paraEn);
        e.reproductor.ponerTasa(0);
        e.sondear();
        QCOMPARE(e.reproductor.rate, reinicia ? 1.0 : 0.0);
        QCOMPARE(e.reproductor.tiempo, reinicia ? 0.0 : paraEn);
        QCOMPARE(e.controles->andando(), reinicia);
        QCOMPARE(e.controles->botonReproducir()->toolTip(),
                 reinicia ? QStringLiteral("Pausa (espacio)") : QStringLiteral("Reproducir (espacio)"));
        // Repeat switched on after a stop at the end does nothing until it runs to the end again.
        if (!reinicia) {
            if (!bucle)
                e.controles->alternarBucle();
            e.sondear();
            QCOMPARE(e.reproductor.rate, 0.0);
        }
    }

    // In a window that shows, the row hidden (its tab at the back) reads nothing and keeps no
    // timer waiting; shown again, it reads the player at once and goes on.
    void ocultaNoSondea()
    {
        Escena e;
        QWidget ventana;
        ControlesReproductor* controles = e.enVentana(ventana);
        QVERIFY(controles);
        e.reproductor.ponerTiempo(2);
        e.sondear();
        QCOMPARE(controles->ahora(), 2.0);
        controles->hide();
        e.sondear();
        e.reproductor.ponerTiempo(5);
        e.sondear();
        e.sondear();
        QCOMPARE(controles->ahora(), 2.0);
        QVERIFY(!e.reloj.proximo());
        controles->show();
        QCOMPARE(controles->ahora(), 5.0);
        e.reproductor.ponerTiempo(6);
        e.sondear();
        QCOMPARE(controles->ahora(), 6.0);
    }

    // Playing with repeat on in a tab at the back (the row hidden, the window shown): the video
    // still starts over when it reaches the end, as it does in sight.
    void repiteConLaPestanaDetras()
    {
        Escena e;
        QWidget ventana;
        ControlesReproductor* controles = e.enVentana(ventana);
        QVERIFY(controles);
        controles->alternarBucle();
        controles->reproducirPausar();
        e.reproductor.ponerTiempo(3);
        e.sondear();
        QVERIFY(controles->andando());
        controles->hide();
        e.sondear();
        e.reproductor.ponerTiempo(10);
        e.reproductor.ponerTasa(0);
        e.sondear();
        QCOMPARE(e.reproductor.rate, 1.0);
        QCOMPARE(e.reproductor.tiempo, 0.0);
        // Paused in the back, nothing is read until it shows.
        e.reproductor.ponerTasa(0);
        e.reproductor.ponerTiempo(4);
        e.sondear();
        e.sondear();
        QVERIFY(!e.reloj.proximo());
        controles->show();
        QCOMPARE(controles->ahora(), 4.0);
        QVERIFY(!controles->andando());
    }

    // At rest nothing is read or drawn: paused, the row keeps no timer and draws nothing while
    // time passes; a seek from elsewhere (the timeline) still moves the time at once.
    void reposo_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::newRow("en pausa") << QString();
        QTest::newRow("tras reproducir y pausar") << QStringLiteral("pausa");
        QTest::newRow("parado al final") << QStringLiteral("final");
    }
    void reposo()
    {
        QFETCH(QString, antes);
        Escena e;
        QWidget ventana;
        ControlesReproductor* controles = e.enVentana(ventana);
        QVERIFY(controles);
        if (!antes.isEmpty()) {
            QTest::mouseClick(controles->botonReproducir(), Qt::LeftButton);
            QCOMPARE(e.reproductor.rate, 1.0);
            // Playing, the time follows the player's clock between frames.
            e.reproductor.tiempo = 3;
            e.sondear();
            QCOMPARE(controles->textoTiempo(), QStringLiteral("0:03.0 / 0:10"));
            if (antes == u"final") {
                e.reproductor.ponerTiempo(10);
                e.reproductor.ponerTasa(0);
            } else {
                QTest::mouseClick(controles->botonReproducir(), Qt::LeftButton);
            }
            QCOMPARE(e.reproductor.rate, 0.0);
            QCOMPARE(controles->botonReproducir()->toolTip(), QStringLiteral("Reproducir (espacio)"));
        }
        // A tick already on its way is the last.
        e.sondear();
        QVERIFY(!e.reloj.proximo());
        // The clicked button springs back on the animation clock; at rest means after that.
        QTRY_COMPARE(Reloj::compartido().intervaloMs(), 0);
        Pintadas pintadas(&ventana);
        QCoreApplication::processEvents();
        pintadas.borrar();
        e.reloj.avanzar(5s);
        QCoreApplication::processEvents();
        QCOMPARE(pintadas.veces(), 0);
        auto busqueda = e.reproductor.buscar(7);
        Q_UNUSED(busqueda);
        QCOMPARE(controles->textoTiempo(), QStringLiteral("0:07.0 / 0:10"));
        QCoreApplication::processEvents();
        QVERIFY(pintadas.veces() > 0);
        QVERIFY(!e.reloj.proximo());
    }

    // Playing with repeat on, the stop at the end starts over from 0 without waiting for a tick.
    void repiteAlInstante()
    {
        Escena e;
        QWidget ventana;
        ControlesReproductor* controles = e.repitiendo(ventana);
        QVERIFY(controles);
        e.reproductor.ponerTiempo(10);
        e.reproductor.ponerTasa(0);
        QCOMPARE(e.reproductor.rate, 1.0);
        QCOMPARE(e.reproductor.tiempo, 0.0);
        QCOMPARE(controles->textoTiempo(), QStringLiteral("0:00.0 / 0:10"));
        QCOMPARE(controles->botonReproducir()->toolTip(), QStringLiteral("Pausa (espacio)"));
    }

    // Paused by the user in the last moment with repeat on: the pause holds, it does not start over.
    void pausaEnElUltimoMomento()
    {
        Escena e;
        QWidget ventana;
        ControlesReproductor* controles = e.repitiendo(ventana);
        QVERIFY(controles);
        e.reproductor.ponerTiempo(9.95);
        e.sondear();
        QTest::mouseClick(controles->botonReproducir(), Qt::LeftButton);
        e.sondear();
        QCOMPARE(e.reproductor.rate, 0.0);
        QCOMPARE(e.reproductor.tiempo, 9.95);
        QVERIFY(!controles->andando());
        QCOMPARE(controles->botonReproducir()->toolTip(), QStringLiteral("Reproducir (espacio)"));
    }

    // The session hands in another player: the row reads that one at once and from then on.
    void sigueAlReproductorNuevo()
    {
        Escena e;
        ReproductorFalso otro;
        otro.tiempo = 6;
        e.sesion.ponerReproductor(&otro);
        QCOMPARE(e.controles->ahora(), 6.0);
        e.reproductor.ponerTiempo(2);
        QCOMPARE(e.controles->ahora(), 6.0);
        otro.ponerTiempo(8);
        QCOMPARE(e.controles->ahora(), 8.0);
        e.controles->reproducirPausar();
        QCOMPARE(otro.rate, 1.0);
        QCOMPARE(e.reproductor.rate, 0.0);
        otro.tiempo = 9;
        e.sondear();
        QCOMPARE(e.controles->ahora(), 9.0);
        otro.ponerTasa(0);
        e.sondear();
        QVERIFY(!e.reloj.proximo());
    }

    void etiquetaYSinPiezas()
    {
        Escena e{QString()};
        QCOMPARE(e.controles->textoTiempo(), QStringLiteral("0:00.0 / 0:00"));
        e.reproductor.ponerTiempo(0);
        e.controles->reproducirPausar();
        QCOMPARE(e.reproductor.rate, 1.0);
        Escena f;
        f.reproductor.ponerTiempo(65.3);
        f.sondear();
        QCOMPARE(f.controles->textoTiempo(), QStringLiteral("1:05.3 / 0:10"));
    }

    // Mute belongs to the row: a new row starts unmuted and touches the player only when pressed.
    void silencio()
    {
        Escena e;
        e.reproductor.mudo = true;
        QVERIFY(!e.controles->mudo());
        QCOMPARE(e.controles->botonMudo()->toolTip(), QStringLiteral("Sin sonido"));
        e.controles->alternarMudo();
        QVERIFY(e.controles->mudo());
        QVERIFY(e.reproductor.mudo);
        QCOMPARE(e.controles->botonMudo()->toolTip(), QStringLiteral("Con sonido"));
        e.controles->alternarMudo();
        QVERIFY(!e.reproductor.mudo);
    }

    // The row points the keys at its session while its tab is in front, and frees them only
    // when they are still its own.
    void teclado()
    {
        Escena a;
        Escena b;
        a.controles->show();
        QCOMPARE(edicionTeclado(), &a.sesion);
        b.controles->show();
        QCOMPARE(edicionTeclado(), &b.sesion);
        a.activa = false;
        a.controles->revisarActiva();
        QCOMPARE(edicionTeclado(), &b.sesion);
        b.activa = false;
        b.controles->revisarActiva();
        QCOMPARE(edicionTeclado(), nullptr);
        a.activa = true;
        a.controles->revisarActiva();
        QCOMPARE(edicionTeclado(), &a.sesion);
        a.controles.reset();
        QCOMPARE(edicionTeclado(), nullptr);
    }
};

QTEST_MAIN(PruebaControlesReproductor)
#include "PruebaControlesReproductor.moc"
