/*
 * Checks the layer drawn over the edited video: where it lies, what it shows at a given time, and
 * what presses and drags do to overlays, strokes and the crop. A scene joins a virtual clock, a
 * session, a fake player and a canvas; a test changes the session or sends pointer events to the
 * canvas, then reads the outcome back from the session, the canvas or its painted pixels. The
 * session is the shared state, so overlays, tool and draft crop go through it. Later tests put the
 * canvas in the real editor or over a generated picture and compare captures with and without it.
 */
#include "creations/Galeria.h"
#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "support/RevisarCaptura.h"
#include "support/Capturas.h"
#include "support/CortesEscritos.h"
#include "support/Pintadas.h"
#include "support/RelojVirtual.h"
#include "video/editor/CapaEncima.h"
#include "video/editor/CuerpoEncima.h"
#include "video/editor/LienzoDibujo.h"
#include "video/editor/MarcoRecorte.h"
#include "video/editor/Visor.h"
#include "video/editor/VistaVideo.h"
#include "video/player/ReproductorComposicion.h"
#include "video/player/SuperficieVideo.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReproductorFalso.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Asa = MarcoRecorte::Asa;
using Pincel = Trazo::Pincel;
using Puntos = QList<QPointF>;

// The data tables below use these types as columns, and QTest carries column values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(Asa)
Q_DECLARE_METATYPE(Pincel)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(Geometria::Rect)

namespace {

// A 10-second edit of a 1280 × 720 video under a 640 × 360 canvas: the video rectangle is the
// whole canvas, one point of the canvas is 1/640 of the picture across.
struct Escena {
    // The order of these members matters: the session takes the clock's address, so the clock
    // comes first, and the canvas comes last so that it is destroyed while the session it works on
    // still exists.
    RelojVirtual reloj;
    EdicionVideo sesion{nullptr, &reloj};
    ReproductorFalso reproductor;
    std::unique_ptr<CapaEncima> capa;

    // Both sizes can be changed per test: a video size of 0 × 0 gives a scene with no picture
    // rectangle, used to check that pointer input then changes nothing.
    explicit Escena(QSize lienzo = QSize(640, 360), QSizeF video = QSizeF(1280, 720))
    {
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-10")));
        sesion.ponerTamanoVideo(video);
        sesion.ponerReproductor(&reproductor);
        capa = std::make_unique<CapaEncima>(&sesion);
        capa->resize(lienzo);
    }

    // Appends on top, since a later overlay is drawn over an earlier one, and returns the id to
    // find it again. Writing the list straight to the session leaves the undo history empty, which
    // the tests that count undo steps rely on.
    QUuid agregar(Superpuesto s)
    {
        QList<Superpuesto> lista = sesion.superpuestos();
        lista.append(s);
        sesion.ponerSuperpuestos(lista);
        return s.id;
    }
    // Returns a copy taken now, so call it again after a drag to see new values. The id must
    // belong to an overlay still in the session, because the result is dereferenced unchecked.
    Superpuesto buscar(const QUuid& id) const { return *sesion.buscarSuperpuesto(id); }

    // The pointer, as it would press, move with the button held and release.
    void enviar(QEvent::Type tipo, QPointF p, Qt::MouseButton boton, Qt::MouseButtons botones)
    {
        // sendEvent delivers before it returns, so the session can be checked on the next line
        // without running an event loop. The event carries the canvas position and its matching
        // global one.
        QMouseEvent e(tipo, p, capa->mapToGlobal(p), boton, botones, Qt::NoModifier);
        QApplication::sendEvent(capa.get(), &e);
    }
    void presionar(QPointF p) { enviar(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports a move with no causing button, only the ones held; the release below is the
    // reverse, naming the left button while none is held any more.
    void mover(QPointF p) { enviar(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void soltar(QPointF p) { enviar(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // The first point is the press and the last one is both a move and the release. A path of one
    // point is therefore a click without any move; an empty path is not allowed.
    void arrastrar(const Puntos& camino)
    {
        presionar(camino.first());
        for (qsizetype i = 1; i < camino.size(); ++i)
            mover(camino.at(i));
        soltar(camino.last());
    }

    // What the canvas paints, on nothing.
    QImage pintar()
    {
        // DrawChildren alone leaves out the window background that render() paints by default, so
        // pixels the canvas does not touch stay transparent and two results can be compared as
        // whole images.
        QImage imagen(capa->size(), QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        capa->render(&imagen, QPoint(), QRegion(), QWidget::DrawChildren);
        return imagen;
    }
};

// Position, entrance and exit keep the defaults of Superpuesto; tests that depend on one of them
// set it themselves.
Superpuesto texto(const QString& t, double inicio = 2, double fin = 6)
{
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deTexto(t);
    s.inicio = inicio;
    s.fin = fin;
    s.escala = 0.07;
    return s;
}

// Points are fractions of the picture, so {0.5, 0.5} is its centre whatever the canvas size.
// Entrance and exit are switched off so that no animation changes how the stroke looks near its
// ends.
Superpuesto trazo(Pincel pincel, QList<Trazo::Punto> puntos, double inicio = 0, double fin = 10)
{
    Trazo t;
    t.pincel = pincel;
    t.puntos = std::move(puntos);
    t.color = ColorRGB{0.9, 0.2, 0.2};
    t.grosor = 0.012;
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deTrazo(t);
    s.inicio = inicio;
    s.fin = fin;
    s.entrada = s.salida = Superpuesto::Animacion::ninguna;
    return s;
}

// Four significant digits hide the rounding left by dividing canvas points by the picture size,
// and the 'g' format drops trailing zeros: 64 / 640 is written "0.1" and a clamped edge "1".
QString escribirPuntos(const QList<Trazo::Punto>& puntos)
{
    QStringList partes;
    for (const Trazo::Punto& p : puntos)
        partes.append(QString::number(p.x, 'g', 4) + u',' + QString::number(p.y, 'g', 4));
    return partes.join(u' ');
}

// Each stroke of the session: its brush and points.
QString escribirTrazos(const EdicionVideo& sesion)
{
    // Overlays that are not strokes are skipped. The order is that of the session, and no strokes
    // at all gives an empty string, which is what the erasing row of the drawing test expects.
    QStringList partes;
    for (const Superpuesto& s : sesion.superpuestos())
        if (s.tipo.caso == Superpuesto::Tipo::Caso::trazo)
            partes.append(valorCrudo(s.tipo.trazo.pincel) + u':' + escribirPuntos(s.tipo.trazo.puntos));
    return partes.join(QStringLiteral(" | "));
}

// A generated picture: a sunset over the sea.
void pintarAtardecer(QPainter& p, const QRect& r)
{
    // The stops at 0.55 and 0.56 lie almost together, which makes a sharp horizon instead of a
    // fade. The sun is placed from the width and height alone, so the rectangle must start at 0,0,
    // as both callers' do.
    QLinearGradient cielo(0, r.top(), 0, r.bottom());
    cielo.setColorAt(0, QColor(0x2B, 0x4C, 0x8C));
    cielo.setColorAt(0.55, QColor(0xF2, 0x9E, 0x5C));
    cielo.setColorAt(0.56, QColor(0x1E, 0x5F, 0x74));
    cielo.setColorAt(1, QColor(0x0E, 0x2E, 0x3A));
    p.fillRect(r, cielo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD1, 0x6B));
    p.drawEllipse(QPointF(r.width() * 0.62, r.height() * 0.55), r.height() / 9.0, r.height() / 9.0);
}

QString escribirRect(const Geometria::Rect& r)
{
    // Values that are zero but for rounding are written as plain 0; a tiny negative one would
    // otherwise print as "-0.0000" and fail the text comparison.
    const auto n = [](double v) { return QString::number(std::abs(v) < 5e-7 ? 0.0 : v, 'f', 4); };
    return n(r.x) + u' ' + n(r.y) + u' ' + n(r.w) + u' ' + n(r.h);
}

// Ten ticks of the animation clock, each painted.
void diezCuadros()
{
    // Events are processed after every tick because Qt merges pending repaints: ten ticks in a row
    // would end in a single paint. The tests only ask whether there were paints or none, not how
    // many.
    for (int i = 0; i < 10; ++i) {
        Reloj::compartido().latir();
        QCoreApplication::processEvents();
    }
}

} // namespace

// The test functions build their own scene or window, so they can run alone and in any order.
// Those with a partner ending in _data run once per row of its table.
class PruebaCapaEncima : public QObject {
    Q_OBJECT

private slots:
    // Over no session, or a session with no player yet, the overlays stand still: no frames on
    // the animation clock. Once the session has a player that plays they follow it frame by
    // frame, and stop again when it pauses.
    void sinReproductorNoLate()
    {
        // Two canvases share one window, the left one without a session and the right one with a
        // session that has no player, so a single counter on the window covers both idle cases.
        QWidget ventana;
        ventana.resize(400, 300);
        RelojVirtual reloj;
        EdicionVideo sesion(nullptr, &reloj);
        auto* sinSesion = new CapaEncima(nullptr, &ventana);
        sinSesion->setGeometry(0, 0, 200, 300);
        auto* capa = new CapaEncima(&sesion, &ventana);
        capa->setGeometry(200, 0, 200, 300);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        // Showing the window causes paints of its own. These ticks let them pass before counting
        // starts, or the zero below would fail for the wrong reason.
        diezCuadros();
        {
            Pintadas pintadas(&ventana);
            diezCuadros();
            QCOMPARE(pintadas.veces(), 0);
        }

        ReproductorFalso reproductor;
        sesion.ponerReproductor(&reproductor);
        sesion.ponerEstado(EdicionVideo::Estado::listo());
        reproductor.reproducir();
        // The rate change is announced by hand, and the events are processed so that the canvas
        // has reacted before the counter is created.
        emit reproductor.tasaCambio();
        QCoreApplication::processEvents();
        {
            Pintadas pintadas(capa);
            diezCuadros();
            QVERIFY(pintadas.veces() > 0);
        }
        reproductor.pausar();
        emit reproductor.tasaCambio();
        QCoreApplication::processEvents();
        // Paints already asked for when the player paused are used up here; only what comes after
        // the next line has to be zero.
        diezCuadros();
        Pintadas pintadas(&ventana);
        diezCuadros();
        QCOMPARE(pintadas.veces(), 0);
    }

    // A player handed in with nothing else changing in the session: the overlays follow its
    // frames and its rate at once.
    void sigueAlReproductorNuevo()
    {
        // Unlike the test above, the session's state is left alone and no rate signal is emitted
        // by hand, so handing over the player is the only cue the canvas gets.
        QWidget ventana;
        ventana.resize(400, 300);
        RelojVirtual reloj;
        EdicionVideo sesion(nullptr, &reloj);
        auto* capa = new CapaEncima(&sesion, &ventana);
        capa->setGeometry(0, 0, 400, 300);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        ReproductorFalso reproductor;
        sesion.ponerReproductor(&reproductor);
        diezCuadros();
        Pintadas pintadas(capa);
        // A jump in time while paused must repaint too. No clock tick happens between the counter
        // and the check, so the paint can only come from the player's change of time.
        reproductor.ponerTiempo(4);
        QCoreApplication::processEvents();
        QVERIFY(pintadas.veces() > 0);
        reproductor.reproducir();
        diezCuadros();
        // Paints from the change to playing are dropped, so the next check needs paints that come
        // from continued playback. The same is done after the pause, where the count must then
        // stay at zero.
        pintadas.borrar();
        diezCuadros();
        QVERIFY(pintadas.veces() > 0);
        reproductor.pausar();
        diezCuadros();
        pintadas.borrar();
        diezCuadros();
        QCOMPARE(pintadas.veces(), 0);
    }

    // QTest calls this once before the first test, wherever it is declared. Text boxes depend on
    // font metrics, so the fonts are registered before any canvas measures a text.
    void initTestCase() { registrarFuentes(); }

    // The video is fitted whole and centred. With a 700 × 360 canvas the height decides: scale 360
    // / 720 = 0.5 gives 640 × 360, and the spare 60 points are split into 30 on either side. The
    // upright video scales by 400 / 1920 to 225 × 400, leaving 87.5 on the left.
    void marco_data()
    {
        QTest::addColumn<QSizeF>("lienzo");
        QTest::addColumn<QSizeF>("video");
        QTest::addColumn<QRectF>("esperado");
        QTest::newRow("mismo formato") << QSizeF(640, 360) << QSizeF(1280, 720) << QRectF(0, 0, 640, 360);
        QTest::newRow("barras a los lados") << QSizeF(700, 360) << QSizeF(1280, 720) << QRectF(30, 0, 640, 360);
        QTest::newRow("barras arriba y abajo") << QSizeF(640, 400) << QSizeF(1280, 720) << QRectF(0, 20, 640, 360);
        QTest::newRow("vertical en cuadrado") << QSizeF(400, 400) << QSizeF(1080, 1920) << QRectF(87.5, 0, 225, 400);
        QTest::newRow("vídeo sin tamaño") << QSizeF(640, 360) << QSizeF(0, 0) << QRectF();
        QTest::newRow("vídeo sin alto") << QSizeF(640, 360) << QSizeF(1280, 0) << QRectF();
        QTest::newRow("lienzo sin ancho") << QSizeF(0, 360) << QSizeF(1280, 720) << QRectF();
        // Two negative sizes still have a positive ratio, so a check of the ratio alone would let
        // this row through; an empty rectangle is expected as for a missing size.
        QTest::newRow("tamaño negativo") << QSizeF(640, 360) << QSizeF(-1280, -720) << QRectF();
    }
    void marco()
    {
        QFETCH(QSizeF, lienzo);
        QFETCH(QSizeF, video);
        // The same expectation is checked twice, on the bare calculation and on a canvas that
        // takes its own size and the session's video size.
        QTEST(CapaEncima::calcularMarco(lienzo, video), "esperado");
        Escena e(lienzo.toSize(), video);
        QTEST(e.capa->marco(), "esperado");
    }

    // A text from 2 s to 6 s: drawn at the player's time with its animation, held at 35 % while
    // selected, and never outside its time.
    void visibilidad_data()
    {
        // A hidden element is missing from the list, not present with opacity 0; the 0.0 in those
        // rows is not compared.
        QTest::addColumn<Superpuesto::Animacion>("entrada");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("elegido");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("opacidad");
        using A = Superpuesto::Animacion;
        QTest::newRow("entrada en su inicio oculta") << A::aparecer << 2.0 << false << false << 0.0;
        QTest::newRow("elegido en su inicio al 35 %") << A::aparecer << 2.0 << true << true << 0.35;
        QTest::newRow("sin entrada en su inicio") << A::ninguna << 2.0 << false << true << 1.0;
        QTest::newRow("en medio") << A::aparecer << 4.0 << false << true << 1.0;
        // At 0.01 s into its entrance the text is still fainter than 0.35, and being selected
        // raises it to that value so that it can be seen while edited.
        QTest::newRow("entrando, elegido, sube a 35 %") << A::aparecer << 2.01 << true << true << 0.35;
        QTest::newRow("antes de su inicio") << A::ninguna << 1.9 << false << false << 0.0;
        QTest::newRow("elegido antes de su inicio") << A::ninguna << 1.9 << true << false << 0.0;
        QTest::newRow("elegido pasado su fin") << A::ninguna << 6.1 << true << false << 0.0;
        // The end still counts as inside: at 6.0 the exit has faded the text out and selection
        // brings it back to 0.35, while at 6.1 even a selected text is gone.
        QTest::newRow("elegido en su fin") << A::ninguna << 6.0 << true << true << 0.35;
        // The background text runs from 0 to 10 and is still expected in the list here, which
        // shows that the time is read as 0 and not as outside everything.
        QTest::newRow("tiempo no finito cuenta 0") << A::ninguna << qQNaN() << false << false << 0.0;
    }
    void visibilidad()
    {
        QFETCH(Superpuesto::Animacion, entrada);
        QFETCH(double, t);
        QFETCH(bool, elegido);
        QFETCH(bool, visible);
        QFETCH(double, opacidad);
        Escena e;
        Superpuesto s = texto(QStringLiteral("Hola"));
        s.entrada = entrada;
        const QUuid id = e.agregar(s);
        // A text that is always there stays drawn below it.
        Superpuesto fondo = texto(QStringLiteral("Fondo"), 0, 10);
        // Without an entrance it is already drawn at 0 s, so it is counted in every row, the one
        // with time 0 included.
        fondo.entrada = Superpuesto::Animacion::ninguna;
        e.agregar(fondo);
        if (elegido)
            e.sesion.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, id});
        e.reproductor.ponerTiempo(t);

        const QList<ElementoEncima> lista = e.capa->elementos();
        // The iterator is dereferenced further down only when the row expects the text, after its
        // presence has been checked here.
        const auto it = std::find_if(lista.cbegin(), lista.cend(), [&](const ElementoEncima& x) { return x.s.id == id; });
        QCOMPARE(it != lista.cend(), visible);
        QCOMPARE(int(lista.size()), visible ? 2 : 1);
        if (visible) {
            QVERIFY(qAbs(it->opacidad - opacidad) < 1e-6);
            QCOMPARE(it->elegido, elegido);
        }
    }

    // A press that moves less than 2 points selects and chooses the panel; a longer one drags
    // from where the overlay was, clamped to the picture, as one undo step.
    void clicYArrastre_data()
    {
        // The movements are offsets in canvas points from the centre of the text, not positions.
        // On the 640 × 360 canvas (64, 36) is a tenth of the picture each way, so 0.5 becomes 0.6.
        QTest::addColumn<Puntos>("movimiento");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("pasos");
        QTest::newRow("clic quieto") << Puntos{{0, 0}} << 0.5 << 0.5 << 0;
        QTest::newRow("1.5 puntos es clic") << Puntos{{1.5, 0}} << 0.5 << 0.5 << 0;
        QTest::newRow("arrastre") << Puntos{{10, 0}, {40, 20}, {64, 36}} << 0.6 << 0.6 << 1;
        // The drag ends where it began, yet one undo step is expected: having passed the 2-point
        // threshold it counts as a drag, whatever its final position.
        QTest::newRow("ida y vuelta") << Puntos{{64, 36}, {0, 0}} << 0.5 << 0.5 << 1;
        // Clamping applies to the final place: 0.5 + 1000 / 640 is above 1 and becomes 1.0, and
        // 0.5 - 900 / 360 is -2 and becomes 0.0.
        QTest::newRow("más allá del borde") << Puntos{{200, 100}, {1000, -900}} << 1.0 << 0.0 << 1;
    }
    void clicYArrastre()
    {
        QFETCH(Puntos, movimiento);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, pasos);
        Escena e;
        e.reproductor.ponerTiempo(4);
        // Starting from another tool makes the change to the text panel below visible.
        e.sesion.ponerHerramienta(Herramienta::efectos);
        Superpuesto s = texto(QStringLiteral("Hola"));
        // The expected values are counted from 0.5 on both axes; x already has that value by
        // default.
        s.y = 0.5;
        const QUuid id = e.agregar(s);
        // The centre is asked from the canvas rather than computed, so the press hits the text
        // whatever its font size or box.
        const QPointF centro = e.capa->elementos().first().centro;
        Puntos camino{centro};
        for (const QPointF& d : movimiento)
            camino.append(centro + d);
        e.arrastrar(camino);

        QVERIFY(e.sesion.seleccion() == (Seleccion{Seleccion::Caso::superpuesto, id}));
        QCOMPARE(e.sesion.herramienta(), Herramienta::texto);
        QVERIFY2(qAbs(e.buscar(id).x - x) < 1e-9, qPrintable(QString::number(e.buscar(id).x)));
        QVERIFY2(qAbs(e.buscar(id).y - y) < 1e-9, qPrintable(QString::number(e.buscar(id).y)));
        QCOMPARE(int(e.sesion.historial().size()), pasos);
        if (pasos == 0)
            return;
        QCOMPARE(e.sesion.obtenerNombreDeshacer().value_or(QString()), QStringLiteral("Editar texto"));
        // A single undo returns to the start even when the drag had several moves, so the moves
        // must not record steps of their own.
        QVERIFY(e.sesion.deshacer());
        QCOMPARE(e.buscar(id).x, 0.5);
        QCOMPARE(e.buscar(id).y, 0.5);
    }

    // The topmost drawn element takes the press; strokes never do; a sticker opens its panel.
    void clicEligeElDeArriba()
    {
        Escena e;
        e.reproductor.ponerTiempo(4);
        const QUuid abajo = e.agregar(texto(QStringLiteral("Hola")));
        Superpuesto estampa;
        estampa.tipo = Superpuesto::Tipo::deEstampa(QStringLiteral("⭐"));
        estampa.inicio = 0;
        estampa.fin = 10;
        estampa.x = 0.5;
        estampa.y = 0.5;
        const QUuid arriba = e.agregar(estampa);
        e.agregar(trazo(Pincel::rectangulo, {{0, 0}, {1, 1}}));
        // Three overlays were added but two are listed: strokes are not among the elements that
        // can be pressed, although this one is on top and spans the whole picture.
        const QList<ElementoEncima> lista = e.capa->elementos();
        QCOMPARE(int(lista.size()), 2);
        QVERIFY(lista.at(0).caja().intersects(lista.at(1).caja()));
        // The centre of the overlap lies in both boxes, so only the stacking order can decide who
        // takes the press. The line above makes sure there is an overlap at all.
        const QPointF medio = (lista.at(0).caja() & lista.at(1).caja()).center();
        e.arrastrar({medio});
        QVERIFY(e.sesion.seleccion() == (Seleccion{Seleccion::Caso::superpuesto, arriba}));
        QCOMPARE(e.sesion.herramienta(), Herramienta::estampas);

        // Away from both, on the stroke only: nothing is taken.
        e.sesion.ponerSeleccion(std::nullopt);
        e.arrastrar({QPointF(20, 20), QPointF(60, 60)});
        QVERIFY(!e.sesion.seleccion());
        QVERIFY(e.sesion.historial().isEmpty());
        Q_UNUSED(abajo);
    }

    // Each change of a drag on the drawing surface: freehand brushes gather every point, shapes
    // keep the first and the last, the eraser erases and adds nothing. A stroke sits at the
    // bottom right from the start; only the eraser row crosses it.
    void dibujo_data()
    {
        // The expected text lists all strokes left in the session, the one placed beforehand
        // first. Canvas points become fractions: (64, 36) on 640 × 360 is 0.1,0.1.
        QTest::addColumn<Pincel>("pincel");
        QTest::addColumn<Puntos>("camino");
        QTest::addColumn<QString>("trazos");
        const QString previo = QStringLiteral("linea:0.8,0.8 0.95,0.8");
        const Puntos tres{{64, 36}, {128, 72}, {192, 108}};
        QTest::newRow("lápiz") << Pincel::lapiz << tres << previo + " | lapiz:0.1,0.1 0.2,0.2 0.3,0.3";
        QTest::newRow("marcador") << Pincel::marcador << tres << previo + " | marcador:0.1,0.1 0.2,0.2 0.3,0.3";
        // For shapes every move replaces the second point, so the middle 0.2,0.2 of the path is
        // lost and the start and end remain.
        QTest::newRow("línea") << Pincel::linea << tres << previo + " | linea:0.1,0.1 0.3,0.3";
        QTest::newRow("flecha") << Pincel::flecha << tres << previo + " | flecha:0.1,0.1 0.3,0.3";
        QTest::newRow("rectángulo") << Pincel::rectangulo << tres << previo + " | rectangulo:0.1,0.1 0.3,0.3";
        QTest::newRow("elipse") << Pincel::elipse << tres << previo + " | elipse:0.1,0.1 0.3,0.3";
        QTest::newRow("zona difuminada") << Pincel::difuminar << tres << previo + " | difuminar:0.1,0.1 0.3,0.3";
        QTest::newRow("clic de lápiz es un punto") << Pincel::lapiz << Puntos{{64, 36}} << previo + " | lapiz:0.1,0.1";
        QTest::newRow("clic de figura son dos puntos iguales")
            << Pincel::elipse << Puntos{{64, 36}} << previo + " | elipse:0.1,0.1 0.1,0.1";
        // Points outside are clamped on each axis by itself: -50 becomes 0 while its y stays at 72
        // / 360 = 0.2, and (700, 400) becomes the corner 1,1.
        QTest::newRow("fuera del vídeo sigue el borde")
            << Pincel::lapiz << Puntos{{64, 36}, {-50, 72}, {700, 400}} << previo + " | lapiz:0.1,0.1 0,0.2 1,1";
        // The second point is 560 / 640 = 0.875 across and 288 / 360 = 0.8 down, right on the
        // stroke that runs from 0.8 to 0.95 at height 0.8. That removes the whole stroke, not a
        // part of it.
        QTest::newRow("borrador borra y no añade")
            << Pincel::borrador << Puntos{{500, 250}, {560, 288}, {600, 300}} << QString();
        QTest::newRow("borrador lejos no borra") << Pincel::borrador << tres << previo;
    }
    void dibujo()
    {
        QFETCH(Pincel, pincel);
        QFETCH(Puntos, camino);
        Escena e;
        e.reproductor.ponerTiempo(4);
        e.agregar(trazo(Pincel::linea, {{0.8, 0.8}, {0.95, 0.8}}));
        e.sesion.ponerHerramienta(Herramienta::dibujo);
        e.sesion.ponerPincel(pincel);
        QCOMPARE(e.capa->modo(), CapaEncima::Modo::dibujo);
        e.arrastrar(camino);
        QTEST(escribirTrazos(e.sesion), "trazos");
        // The points gathered during the drag are cleared on release, otherwise the next stroke
        // would start with the old ones.
        QVERIFY(e.capa->lienzo()->puntos().isEmpty());
    }

    // While a stroke is drawn it takes the session's current colour; without a video size
    // nothing is drawn.
    void dibujoEnCurso()
    {
        Escena e;
        e.sesion.ponerHerramienta(Herramienta::dibujo);
        e.presionar(QPointF(64, 36));
        e.mover(QPointF(128, 72));
        QCOMPARE(int(e.capa->lienzo()->puntos().size()), 2);
        // The colour changes in the middle of the stroke: the one in progress shows it at once,
        // and the finished one is stored with it and not with the colour at the press.
        e.sesion.ponerColorPincel(ColorRGB{0, 0, 1});
        QVERIFY(e.capa->lienzo()->trazoEnCurso().color == (ColorRGB{0, 0, 1}));
        e.soltar(QPointF(128, 72));
        QCOMPARE(int(e.sesion.superpuestos().size()), 1);
        QVERIFY(e.sesion.superpuestos().first().tipo.trazo.color == (ColorRGB{0, 0, 1}));

        // With no picture rectangle there is nothing to turn canvas points into fractions of, so
        // neither a stroke nor an undo step may appear.
        Escena sinTamano(QSize(640, 360), QSizeF(0, 0));
        sinTamano.sesion.ponerHerramienta(Herramienta::dibujo);
        sinTamano.arrastrar({QPointF(64, 36), QPointF(128, 72)});
        QVERIFY(sinTamano.sesion.superpuestos().isEmpty());
        QVERIFY(sinTamano.sesion.historial().isEmpty());
    }

    // Rectangles are x, y, width and height as fractions of the picture, and dx, dy are the total
    // drag in the same unit. The ratio is width over height of those fractions, not of pixels.
    void calcularRecorte_data()
    {
        QTest::addColumn<Asa>("asa");
        QTest::addColumn<std::optional<double>>("a");
        QTest::addColumn<Geometria::Rect>("r0");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QString>("esperado");
        const std::optional<double> libre;
        const Geometria::Rect medio{0.2, 0.2, 0.5, 0.5};
        const Geometria::Rect chico{0.2, 0.2, 0.4, 0.4};
        QTest::newRow("mover") << Asa::mover << libre << medio << 0.1 << 0.05 << "0.3000 0.2500 0.5000 0.5000";
        // The size is kept and the position limited: x would be 0.8, but with a width of 0.5 it
        // can be at most 0.5.
        QTest::newRow("mover pasado el borde") << Asa::mover << libre << medio << 0.6 << -0.5
                                               << "0.5000 0.0000 0.5000 0.5000";
        QTest::newRow("mover no mira la proporción") << Asa::mover << std::optional<double>(3) << medio << 0.0 << 0.0
                                                     << "0.2000 0.2000 0.5000 0.5000";
        QTest::newRow("esquina libre") << Asa::abajoDer << libre << medio << 0.1 << -0.1 << "0.2000 0.2000 0.6000 0.4000";
        // The opposite corner stays at 0.7, so the dragged one stops at 0.65, which leaves the
        // minimum side of 0.05 instead of turning the crop inside out.
        QTest::newRow("esquina cruza la opuesta") << Asa::arribaIzq << libre << medio << 0.7 << 0.7
                                                  << "0.6500 0.6500 0.0500 0.0500";
        // The dragged edges would land at 0.2 + 0.5 - 0.8 = -0.1, outside the picture. The result
        // expected is the minimum size at the origin, not one next to the old corner at 0.2.
        QTest::newRow("esquina cruza hasta salir del cuadro") << Asa::abajoDer << libre << medio << -0.8 << -0.8
                                                              << "0.0000 0.0000 0.0500 0.0500";
        // A side grip ignores the other axis: dy has no effect, and the right edge stays at 0.7
        // while the left one stops at 0.
        QTest::newRow("izquierda pasa el borde") << Asa::izquierda << libre << medio << -0.5 << 0.3
                                                 << "0.0000 0.2000 0.7000 0.5000";
        QTest::newRow("arriba solo mueve arriba") << Asa::arriba << libre << medio << 0.3 << -0.1
                                                  << "0.2000 0.1000 0.5000 0.6000";
        // The dragged side rules and the other follows around its centre: width 0.4 + 0.2 = 0.6,
        // height 0.6 / 2 = 0.3, and y = 0.4 - 0.15 = 0.25 keeps the middle at 0.4.
        QTest::newRow("derecha con proporción") << Asa::derecha << std::optional<double>(2) << chico << 0.2 << 0.0
                                                << "0.2000 0.2500 0.6000 0.3000";
        QTest::newRow("abajo con proporción") << Asa::abajo << std::optional<double>(0.5) << chico << 0.0 << 0.2
                                              << "0.2500 0.2000 0.3000 0.6000";
        // With a corner the opposite corner is the fixed point, not the centre: the width grows to
        // 0.5, the height follows, and the bottom right stays at 0.6,0.6.
        QTest::newRow("esquina con proporción") << Asa::arribaIzq << std::optional<double>(1) << chico << -0.1 << 0.0
                                                << "0.1000 0.1000 0.5000 0.5000";
        // A width of 1 would need a height of 1 / 0.8 = 1.25, so the height is held at 1 and the
        // width goes back to 0.8. Limiting the height alone would break the ratio.
        QTest::newRow("alto mayor que el cuadro") << Asa::abajoDer << std::optional<double>(0.8)
                                                  << Geometria::Rect{0, 0, 0.5, 0.5} << 0.5 << 0.0
                                                  << "0.0000 0.0000 0.8000 1.0000";
        // The width is held at 1 and the height becomes 1 / 1.5 = 0.6667. Centred on 0.4 the crop
        // would start at -0.1, so it is moved in to 0.
        QTest::newRow("ancho mayor que el cuadro") << Asa::abajo << std::optional<double>(1.5) << chico << 0.0 << 0.9
                                                   << "0.0000 0.2000 1.0000 0.6667";
        // The width stops at 0.05 and the height follows to 0.05 / 4 = 0.0125, under the minimum:
        // the ratio goes before the limit on the side that was not dragged. The middle stays at
        // 0.4, hence y near 0.3938.
        QTest::newRow("mínimo solo del lado que manda") << Asa::derecha << std::optional<double>(4) << chico << -0.5
                                                        << 0.0 << "0.0500 0.3938 0.0500 0.0125";
    }
    void calcularRecorte()
    {
        QFETCH(Asa, asa);
        QFETCH(std::optional<double>, a);
        QFETCH(Geometria::Rect, r0);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QTEST(escribirRect(MarcoRecorte::calcularRecorte(asa, a, r0, dx, dy)), "esperado");
    }

    // A drag keeps the grip taken at the press to its end, recomputes from the crop at its start
    // and writes the session only when the crop changes; without a video size nothing changes.
    void arrastrarMarco()
    {
        Escena e;
        e.sesion.empezarRecorte();
        QCOMPARE(e.capa->modo(), CapaEncima::Modo::recorte);
        e.sesion.ponerBorradorRecorte(Geometria::Rect{0.25, 0.25, 0.5, 0.5});
        // Created after the draft crop is set, so that only the changes written by the drag are
        // counted.
        QSignalSpy avisos(&e.sesion, &EdicionVideo::borradorRecorteCambio);
        // In canvas points the crop is 160, 90 with a size of 320 × 180, which puts its bottom
        // right grip at (480, 270).
        const QRectF R = MarcoRecorte::calcularR(e.capa->marco(), e.sesion.borradorRecorte());
        const QPointF esquina = MarcoRecorte::puntoDeAsa(Asa::abajoDer, R);
        // Out of the grip at once, over the middle of the frame, then back: still the corner.
        e.arrastrar({esquina, esquina + QPointF(-160, -90), esquina + QPointF(64, 36)});
        // Only the last offset counts: (64, 36) is 0.1 of the picture each way, added to the 0.5
        // the crop had at the press. The detour over the middle leaves no trace.
        QCOMPARE(escribirRect(e.sesion.borradorRecorte()), QStringLiteral("0.2500 0.2500 0.6000 0.6000"));
        // The two moves each changed the crop; the release repeats the last point and must not
        // announce anything.
        QCOMPARE(int(avisos.size()), 2);
        QVERIFY(!e.capa->marcoRecorte()->desde());

        // Inside the frame moves it; a press on the shade does nothing.
        e.arrastrar({R.center(), R.center() + QPointF(-640, 0)});
        // A shift of a whole picture width stops at the left edge, with size and y unchanged.
        QCOMPARE(escribirRect(e.sesion.borradorRecorte()), QStringLiteral("0.0000 0.2500 0.6000 0.6000"));
        // The frame now ends at 0.6 × 640 = 384 across and starts at 90 down, so (630, 10) is on
        // the shade, and moving into the frame afterwards does not pick it up.
        e.arrastrar({QPointF(630, 10), QPointF(400, 200)});
        QCOMPARE(escribirRect(e.sesion.borradorRecorte()), QStringLiteral("0.0000 0.2500 0.6000 0.6000"));

        Escena sinTamano(QSize(640, 360), QSizeF(0, 0));
        sinTamano.sesion.empezarRecorte();
        sinTamano.sesion.ponerBorradorRecorte(Geometria::Rect{0.25, 0.25, 0.5, 0.5});
        sinTamano.arrastrar({QPointF(0, 0), QPointF(100, 100)});
        QCOMPARE(escribirRect(sinTamano.sesion.borradorRecorte()), QStringLiteral("0.2500 0.2500 0.5000 0.5000"));
    }

    // While comparing nothing is drawn over the video; in crop mode only the frame.
    void modos()
    {
        Escena e;
        e.reproductor.ponerTiempo(4);
        // The reference is taken before any overlay exists, for an exact comparison of pixels
        // later on.
        const QImage vacia = e.pintar();
        e.agregar(texto(QStringLiteral("Hola")));
        e.agregar(trazo(Pincel::lapiz, {{0.1, 0.1}, {0.9, 0.9}}));
        const QImage conTodo = e.pintar();
        QVERIFY(conTodo != vacia);

        e.sesion.ponerComparando(true);
        QCOMPARE(e.capa->modo(), CapaEncima::Modo::nada);
        QCOMPARE(e.pintar(), vacia);
        e.sesion.ponerComparando(false);

        e.sesion.empezarRecorte();
        const QImage recorte = e.pintar();
        QVERIFY(recorte != vacia);
        // A second scene that never had overlays gives the crop frame by itself. Equal images
        // prove that the text and the stroke are left out, not merely covered.
        Escena soloMarco;
        soloMarco.sesion.empezarRecorte();
        QCOMPARE(recorte, soloMarco.pintar());
    }

    // Put in the editor, the canvas lies exactly over the preview and takes the pointer there.
    void enElEditor()
    {
        QTemporaryDir carpeta;
        // Clock and gallery are declared before the view that gets their addresses, so they
        // outlive it.
        RelojVirtual reloj;
        Galeria galeria(carpeta.path());
        auto* reproductor = new ReproductorFalso;
        VistaVideo vista(VistaVideo::Entrada{}, VistaVideo::Opciones{&reloj, &galeria, reproductor});
        vista.resize(1300, 860);
        EdicionVideo& sesion = *vista.edicion();
        sesion.ponerFuentes(crearFuentes({10}));
        sesion.ponerDuracion(10);
        sesion.ponerPiezas(leerPiezas(QStringLiteral("0-10")));
        sesion.ponerTamanoVideo(QSizeF(1280, 720));
        sesion.ponerVisible(true);
        sesion.ponerEstado(EdicionVideo::Estado::listo());
        auto* capa = new CapaEncima(&sesion);
        vista.ponerCapa(capa);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        // The geometry is waited for, since layout may need some passes of the event loop after
        // the window is shown.
        QTRY_COMPARE(capa->geometry(), vista.visor()->superficie()->geometry());
        QVERIFY(capa->isVisible());

        reproductor->ponerTiempo(4);
        Superpuesto s = texto(QStringLiteral("Hola"));
        sesion.ponerSuperpuestos({s});
        const QPointF centro = capa->elementos().first().centro;
        QTest::mouseClick(capa, Qt::LeftButton, {}, centro.toPoint());
        QTRY_VERIFY(sesion.seleccion() == (Seleccion{Seleccion::Caso::superpuesto, s.id}));
        QCOMPARE(sesion.herramienta(), Herramienta::texto);
    }

    // In the editor over a photo the preview really shows: a text, selected, and a sticker.
    void capturaEnElEditor()
    {
        QTemporaryDir carpeta;
        const QString foto = carpeta.filePath(QStringLiteral("atardecer.png"));
        QImage imagen(1280, 720, QImage::Format_RGB32);
        {
            QPainter p(&imagen);
            pintarAtardecer(p, imagen.rect());
        }
        QVERIFY(imagen.save(foto));
        RelojVirtual reloj;
        Galeria galeria(carpeta.filePath(QStringLiteral("creaciones")));
        VistaVideo::Entrada entrada;
        entrada.paraImagen = true;
        // No player is handed in, unlike the test above: the photo has to come through the
        // session's own loading.
        VistaVideo vista(std::move(entrada), VistaVideo::Opciones{&reloj, &galeria, nullptr});
        vista.resize(1300, 760);
        EdicionVideo& sesion = *vista.edicion();
        auto* capa = new CapaEncima(&sesion);
        vista.ponerCapa(capa);
        vista.show();
        sesion.abrir(QUrl::fromLocalFile(foto));
        // Loading runs through the event loop. The state is awaited first and the player is asked
        // for its frame only afterwards; being ready does not yet mean that a frame is there to
        // show.
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.reproductor()->cuadroActual().isNull(), 30000);

        // The edited length is known only once the photo is loaded. Lasting all of it and having
        // no animations, both overlays show in full at whatever time the player stands.
        Superpuesto titulo = texto(QStringLiteral("Atardecer en la playa"), 0, sesion.obtenerDuracionEditada());
        titulo.y = 0.2;
        titulo.entrada = titulo.salida = Superpuesto::Animacion::ninguna;
        Superpuesto estampa;
        estampa.tipo = Superpuesto::Tipo::deEstampa(QStringLiteral("🌅"));
        estampa.fin = sesion.obtenerDuracionEditada();
        estampa.x = 0.85;
        estampa.y = 0.25;
        estampa.escala = 0.12;
        estampa.entrada = estampa.salida = Superpuesto::Animacion::ninguna;
        sesion.ponerSuperpuestos({titulo, estampa});
        sesion.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, titulo.id});
        QCOMPARE(int(capa->elementos().size()), 2);
        QCoreApplication::processEvents();
        // The photo fills the frame, and the text and the sticker are drawn over it, light and dark.
        mirarAmbos(&vista, QStringLiteral("capa-encima-editor"), [&](const QImage& foto, bool) {
            capa->hide();
            QImage sinCapa = vista.grab().toImage();
            // Both images need the same pixel ratio so that a rectangle in points means the same
            // pixels in each.
            sinCapa.setDevicePixelRatio(foto.devicePixelRatio());
            capa->show();
            // The picture rectangle is in canvas coordinates but the capture is of the whole
            // editor, so its corner is mapped to the view first; the element boxes below are
            // treated the same way.
            const QRectF marco(capa->mapTo(&vista, capa->marco().topLeft().toPoint()), capa->marco().size());
            QVERIFY2(tintaSobre(sinCapa, marco.adjusted(20, 20, -20, -20), fondoVentana().actual()) > marco.width() * marco.height() / 2,
                     "la foto no se ve en el visor");
            // QVERIFY2 returns only from this lambda when it fails, so the failure ends this look
            // and not the test function itself.
            for (const ElementoEncima& el : capa->elementos()) {
                const QRectF caja(capa->mapTo(&vista, el.caja().topLeft().toPoint()), el.caja().size());
                QVERIFY2(pixelesDistintos(foto, sinCapa, caja) > 40, qPrintable(el.s.id.toString()));
            }
        });
    }

    void capturas()
    {
        Escena e(QSize(640, 360));
        e.reproductor.ponerTiempo(4);
        Superpuesto titulo = texto(QStringLiteral("Atardecer en la playa"));
        titulo.y = 0.2;
        const QUuid id = e.agregar(titulo);
        Superpuesto pie = texto(QStringLiteral("Julio de 2026"), 0, 10);
        pie.escala = 0.05;
        pie.color = ColorTexto::amarillo;
        pie.fondo = false;
        e.agregar(pie);
        Superpuesto estampa;
        estampa.tipo = Superpuesto::Tipo::deEstampa(QStringLiteral("🌅"));
        estampa.inicio = 0;
        estampa.fin = 10;
        estampa.x = 0.85;
        estampa.y = 0.25;
        estampa.escala = 0.12;
        e.agregar(estampa);
        e.sesion.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, id});

        // Declared after the scene, so it is destroyed first and gives the canvas back before the
        // scene deletes it. It also hides the canvas by reparenting it, which is why show() is
        // called further down.
        Fondo fondo(e.capa.get());
        // The bare picture, to tell what the canvas adds.
        e.capa->hide();
        const QImage base = fondo.grab().toImage();
        e.capa->show();
        QCOMPARE(int(e.capa->elementos().size()), 3);
        mirarAmbos(&fondo, QStringLiteral("capa-encima-superpuestos"), [&](const QImage& foto, bool) {
            for (const ElementoEncima& el : e.capa->elementos())
                QVERIFY2(pixelesDistintos(foto, base, el.caja()) > 40, qPrintable(el.s.id.toString()));
            // Away from them the picture shows as it is.
            QCOMPARE(pixelesDistintos(foto, base, QRectF(0, 300, 120, 50)), 0);
        });

        e.sesion.ponerHerramienta(Herramienta::dibujo);
        const QList<Pincel> pinceles{Pincel::lapiz, Pincel::marcador, Pincel::linea, Pincel::flecha,
                                     Pincel::rectangulo, Pincel::elipse, Pincel::difuminar};
        // Texts and sticker are removed so that any difference from the bare picture comes from
        // the strokes.
        e.sesion.ponerSuperpuestos({});
        const QList<ColorRGB> colores{{0.95, 0.25, 0.25}, {1, 0.85, 0.1}, {1, 1, 1}, {0.3, 0.9, 0.5},
                                      {0.35, 0.6, 1}, {0.9, 0.4, 0.9}, {1, 1, 1}};
        for (qsizetype i = 0; i < pinceles.size(); ++i) {
            // The seven strokes stand in columns 0.1 wide with gaps of 0.03; the last starts at
            // 0.06 + 6 × 0.13 = 0.84 and ends at 0.94, still inside the picture.
            const double x = 0.06 + i * 0.13;
            e.sesion.ponerPincel(pinceles.at(i));
            e.sesion.ponerColorPincel(colores.at(i));
            const QPointF a(x * 640, 0.5 * 360), b((x + 0.1) * 640, 0.8 * 360);
            // The middle point is pushed 12 points to the left to give the freehand brushes a
            // bend; the shapes keep only a and b.
            e.arrastrar({a, (a + b) / 2 + QPointF(-12, 0), b});
        }
        // Every brush but the blur leaves ink along its stroke; the blur over a smooth sky may not.
        mirarAmbos(&fondo, QStringLiteral("capa-encima-pinceles"), [&](const QImage& foto, bool) {
            for (qsizetype i = 0; i + 1 < pinceles.size(); ++i) {
                const double x = 0.06 + i * 0.13;
                // Six points are added around the stroke for its thickness. The gap between
                // columns is 0.03 × 640 = 19.2 points, so neighbouring areas do not touch and a
                // missing stroke cannot be hidden by the next one.
                const QRectF trazo = QRectF(QPointF(x * 640, 0.5 * 360), QPointF((x + 0.1) * 640, 0.8 * 360)).adjusted(-6, -6, 6, 6);
                QVERIFY2(pixelesDistintos(foto, base, trazo) > 30, qPrintable(QStringLiteral("pincel %1").arg(i)));
            }
        });

        e.sesion.ponerHerramienta(Herramienta::recorte);
        e.sesion.empezarRecorte();
        // On the canvas this crop covers 128 to 448 across and 54 to 306 down. The sample at about
        // (51, 22) is therefore outside, and the small area starting at (268.8, 162) inside.
        e.sesion.ponerBorradorRecorte(Geometria::Rect{0.2, 0.15, 0.5, 0.7});
        // Outside the crop the picture is dimmed; well inside it, between the guides, it is not.
        e.capa->hide();
        // The reference is the picture without the canvas, so the strokes still in the session
        // would show up as differences if crop mode drew them.
        const QImage sinRecorte = fondo.grab().toImage();
        e.capa->show();
        mirarAmbos(&fondo, QStringLiteral("capa-encima-recorte"), [&](const QImage& foto, bool) {
            const QColor fuera = colorEn(foto, {0.08 * 640, 0.06 * 360});
            const QColor antes = colorEn(sinRecorte, {0.08 * 640, 0.06 * 360});
            QVERIFY2(fuera.lightness() < antes.lightness() - 20, qPrintable(fuera.name() + u' ' + antes.name()));
            QCOMPARE(pixelesDistintos(foto, sinRecorte, QRectF(0.42 * 640, 0.45 * 360, 0.05 * 640, 0.08 * 360)), 0);
        });
    }

private:
    // A generated picture under the canvas, as the player shows a frame.
    class Fondo : public QWidget {
    public:
        // The canvas keeps its size and is moved to 0,0, so canvas points and picture points are
        // the same and element boxes can be used directly on the capture.
        explicit Fondo(QWidget* capa) : capa_(capa)
        {
            resize(capa->size());
            capa->setParent(this);
            capa->move(0, 0);
        }
        // The scene owns the canvas.
        ~Fondo() override { capa_->setParent(nullptr); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            pintarAtardecer(p, rect());
        }

    private:
        // Not owned, although it is a Qt child for now: the destructor detaches it, because
        // deleting a parent deletes its children and the scene would then delete the canvas a
        // second time.
        QWidget* capa_;
    };
};

// Supplies main(), which creates the application object and runs the private slots. The .moc is
// included after it because a class with Q_OBJECT defined in a .cpp needs its generated code in
// the same unit.
QTEST_MAIN(PruebaCapaEncima)
#include "PruebaCapaEncima.moc"
