/*
 * Checks the overlays of a video edit (texts, stickers, images and strokes): how they are added,
 * placed, edited, grouped into undo steps and deleted, plus the lookups and target choices of the
 * same session. The tests drive an EdicionVideo through a scene that supplies its pieces, playhead
 * and virtual clock, and write each overlay as a short text to compare with the expected one. They
 * also follow three side effects of a change: the names in the undo history, the selection, and
 * whether a rebuild of the video is requested. Helpers that add an overlay leave it selected,
 * which later checks depend on.
 */
#include "SesionDePrueba.h"
#include "support/RelojVirtual.h"
#include "video/model/Casos.h"
#include "video/model/Superpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>

using namespace std::chrono_literals;
using Tipo = Superpuesto::Tipo;
using Cambio = std::function<void(EdicionVideo&, const QUuid&)>;

// The data tables below carry overlay kinds, callable edits and optional start times as columns,
// and these types have to be known to Qt's meta-type system for that.
Q_DECLARE_METATYPE(Tipo)
Q_DECLARE_METATYPE(Cambio)
Q_DECLARE_METATYPE(std::optional<double>)

template <>
struct Casos<Superpuesto::Tipo::Caso> {
    using C = Superpuesto::Tipo::Caso;
    // Names of the overlay kinds as the expected strings of the tests spell them.
    static constexpr std::array<std::pair<C, const char*>, 4> lista{{
        {C::texto, "texto"}, {C::estampa, "estampa"}, {C::imagen, "imagen"}, {C::trazo, "trazo"},
    }};
};

namespace {

// Comparisons with NaN are false, so a value like this can slip through a range check written with
// < or >; it is used as a playhead position.
constexpr double noNumero = std::numeric_limits<double>::quiet_NaN();

// "texto 11.5-12 (0.5,0.8) x0.07 aparecer/aparecer": what a test needs to see of an overlay.
QString escribir(const Superpuesto& s)
{
    // Times are written with up to 12 significant digits and the rest with Qt's default of 6.
    // Trailing zeros are dropped, so 12.0 gives "12", and tiny rounding errors do not reach the
    // text.
    return valorCrudo(s.tipo.caso) + u' ' + QString::number(s.inicio, 'g', 12) + u'-'
         + QString::number(s.fin, 'g', 12) + QStringLiteral(" (") + QString::number(s.x) + u',' + QString::number(s.y)
         + QStringLiteral(") x") + QString::number(s.escala) + u' ' + valorCrudo(s.entrada) + u'/'
         + valorCrudo(s.salida);
}

// Builds points 0.1 apart on one horizontal line: for 3, x is 0, 0.1 and 0.2 with y at 0.2. With 0
// the stroke is empty, a case the tests use.
Trazo trazo(Trazo::Pincel pincel, int puntos)
{
    Trazo t;
    t.pincel = pincel;
    for (int i = 0; i < puntos; ++i)
        t.puntos.append({0.1 * i, 0.2});
    return t;
}

// A session whose edit lasts `duracion` edited seconds, one piece, the playhead at `cabezal`.
struct Escena : EscenaSesion {
    // Read each time the session asks for the playhead, so a test may change it after building the
    // scene.
    double cabezal = 0;

    // The source gets at least 0.001 s even for a duration of 0. In that case no piece is set,
    // which gives an empty edit over a source that still has a length.
    explicit Escena(double duracion) : EscenaSesion({std::max(duracion, 0.001)}, QString())
    {
        if (duracion > 0)
            sesion->ponerPiezas(leerPiezas(QStringLiteral("0-") + QString::number(duracion, 'g', 12)));
        // The function holds a pointer to this scene, so the scene must stay where it was built
        // and outlive the session's use of the playhead.
        sesion->ponerReproductor([this] { return cabezal; });
    }

    // Clears the history after adding, so that a test counts only its own steps. The new text
    // stays selected.
    QUuid agregarTexto(double inicio, double fin)
    {
        const QUuid id = sesion->agregarSuperpuesto(Tipo::deTexto(QStringLiteral("Hola")), inicio, fin - inicio);
        sesion->vaciarHistorial();
        return id;
    }
};

} // namespace

// Each row builds a fresh scene, so history, selection and clock do not pass from one row to the
// next.
class PruebaSuperpuestos : public QObject {
    Q_OBJECT
private slots:
    void agregar_data()
    {
        QTest::addColumn<double>("duracion");
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<bool>("esImagen");
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<std::optional<double>>("inicio");
        QTest::addColumn<bool>("variante");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("nombre");

        const Tipo texto = Tipo::deTexto(QStringLiteral("Hola"));
        const Tipo estampa = Tipo::deEstampa(QStringLiteral("🎉"));
        const Tipo imagen = Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/fotos/playa.final.png")));
        // An absent start, which makes the session use the playhead instead.
        const std::optional<double> cabezal;

        // The overlay asks for 3 s. From a playhead at 11.8 the start is pulled back to 11.5, half
        // a second before the end, and the end is cut at 12.
        QTest::newRow("texto al final") << 12.0 << 11.8 << false << texto << cabezal << false
                                        << "texto 11.5-12 (0.5,0.8) x0.07 aparecer/aparecer" << "Añadir texto";
        // Here half a second before the end would be negative, so the start is 0 and the overlay
        // fills the 0.3 s.
        QTest::newRow("edición más corta que medio segundo")
            << 0.3 << 0.2 << false << estampa << cabezal << false << "estampa 0-0.3 (0.8,0.22) x0.12 saltar/aparecer"
            << "Añadir 🎉";
        QTest::newRow("edición vacía") << 0.0 << 5.0 << false << imagen << cabezal << false
                                       << "imagen 0-0 (0.5,0.5) x0.35 crecer/aparecer" << "Añadir playa.final";
        QTest::newRow("cabezal no numérico") << 12.0 << noNumero << false << texto << cabezal << false
                                             << "texto 0-3 (0.5,0.8) x0.07 aparecer/aparecer" << "Añadir texto";
        QTest::newRow("inicio dado negativo") << 12.0 << 4.0 << false << estampa << std::optional(-2.0) << false
                                              << "estampa 0-3 (0.8,0.22) x0.12 saltar/aparecer" << "Añadir 🎉";
        // A given start wins over the playhead at 4. The image's step name drops only the last
        // extension: "playa.final.png" gives "playa.final".
        QTest::newRow("inicio dado en medio") << 12.0 << 4.0 << false << imagen << std::optional(6.0) << false
                                              << "imagen 6-9 (0.5,0.5) x0.35 crecer/aparecer" << "Añadir playa.final";
        // On a photo there is no moment to choose: the playhead at 2 and the 3 s requested are
        // ignored, the overlay covers 0 to 5 and the animations are off.
        QTest::newRow("foto: toda la duración y sin animar")
            << 5.0 << 2.0 << true << estampa << cabezal << false << "estampa 0-5 (0.8,0.22) x0.12 ninguna/ninguna"
            << "Añadir 🎉";
        // The variant keeps the sticker's x and animations but uses the height and scale of a
        // text: 0.8 and 0.07 in place of 0.22 and 0.12.
        QTest::newRow("título de la línea de tiempo")
            << 12.0 << 2.0 << false << estampa << cabezal << true << "estampa 2-5 (0.8,0.8) x0.07 saltar/aparecer"
            << "Añadir 🎉";
    }

    void agregar()
    {
        QFETCH(double, duracion);
        QFETCH(double, cabezal);
        QFETCH(bool, esImagen);
        QFETCH(Tipo, tipo);
        QFETCH(std::optional<double>, inicio);
        QFETCH(bool, variante);
        QFETCH(QString, esperado);
        QFETCH(QString, nombre);

        Escena e(duracion);
        e.cabezal = cabezal;
        e.sesion->ponerEsImagen(esImagen);
        // An overlay that is already there shows that the new one goes to the end of the list and
        // that undo removes only the new one.
        const QUuid otro = e.agregarTexto(0, 0.2);
        const auto antes = e.sesion->superpuestos();

        const QUuid id = variante ? e.sesion->agregarSuperpuestoVariante(tipo, inicio, 3)
                                  : e.sesion->agregarSuperpuesto(tipo, inicio, 3);

        QCOMPARE(e.sesion->superpuestos().size(), 2);
        QCOMPARE(e.sesion->superpuestos().at(0).id, otro);
        QCOMPARE(e.sesion->superpuestos().at(1).id, id);
        QCOMPARE(escribir(e.sesion->superpuestos().at(1)), esperado);
        QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::superpuesto, id}));
        QCOMPARE(e.sesion->nombres(), QStringList{nombre});
        // Adding an overlay must not ask for a rebuild, neither at once nor later on the clock.
        QVERIFY(e.reconstrucciones->isEmpty());
        QVERIFY(!e.sesion->reconstruccionPendiente());

        QVERIFY(e.sesion->deshacer());
        QCOMPARE(e.sesion->superpuestos(), antes);
        e.sesion->rehacer();
        QCOMPARE(e.sesion->superpuestos().size(), 2);
        // Redo must bring back the clamped times and the placement, not just the number of
        // overlays.
        QCOMPARE(escribir(e.sesion->superpuestos().at(1)), esperado);
    }

    void colocarSegunPalabras_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");

        // Without a known word the overlay stays as it was. In the other rows, too, a part of the
        // placement that no word mentions keeps its starting value.
        QTest::newRow("nada") << "pon la foto" << "(0.1,0.9) x0.3";
        QTest::newRow("centro y arriba") << "en el centro arriba" << "(0.5,0.2) x0.3";
        QTest::newRow("abajo a la derecha") << "abajo a la derecha" << "(0.75,0.8) x0.3";
        // When both sides are named, x is 0.25 and not the 0.75 of the right.
        QTest::newRow("izquierda gana a derecha") << "izquierda o derecha" << "(0.25,0.9) x0.3";
        QTest::newRow("esquina grande") << "en la esquina grande" << "(0.82,0.15) x0.9";
        // These words set the scale only; the overlay is not moved to the centre.
        QTest::newRow("toda la pantalla") << "que ocupe toda la pantalla" << "(0.1,0.9) x0.9";
        QTest::newRow("chiquita") << "chiquitita en medio" << "(0.5,0.5) x0.18";
        // The match is case-sensitive, so a caller has to lower the text first if capitals should
        // count.
        QTest::newRow("mayúsculas no cuentan") << "ARRIBA" << "(0.1,0.9) x0.3";
    }

    void colocarSegunPalabras()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        Superpuesto s;
        // The starting values differ from those the words set for x, y and scale, so an untouched
        // one can be recognised.
        s.x = 0.1;
        s.y = 0.9;
        s.escala = 0.3;
        EdicionVideo::colocarSegunPalabras(s, texto);
        QCOMPARE(QStringLiteral("(%1,%2) x%3").arg(s.x).arg(s.y).arg(s.escala), esperado);
    }

    void agregarTrazo_data()
    {
        QTest::addColumn<Trazo>("trazo");
        QTest::addColumn<int>("cuantos");
        QTest::addColumn<QStringList>("nombres");
        QTest::addColumn<bool>("reconstruye");

        QTest::newRow("sin puntos") << trazo(Trazo::Pincel::lapiz, 0) << 0 << QStringList{} << false;
        QTest::newRow("lápiz") << trazo(Trazo::Pincel::lapiz, 3) << 1 << QStringList{"Añadir Lápiz"} << false;
        // Of the strokes tried here, only the blurring one asks for a rebuild of the video.
        QTest::newRow("difuminar") << trazo(Trazo::Pincel::difuminar, 2) << 1 << QStringList{"Añadir Difuminar zona"}
                                   << true;
    }

    void agregarTrazo()
    {
        QFETCH(Trazo, trazo);
        QFETCH(int, cuantos);
        QFETCH(QStringList, nombres);
        QFETCH(bool, reconstruye);

        Escena e(10);
        e.cabezal = 4;
        const QUuid otro = e.agregarTexto(1, 2);
        e.sesion->agregarTrazo(trazo);

        QCOMPARE(e.sesion->superpuestos().size(), 1 + cuantos);
        QCOMPARE(e.sesion->nombres(), nombres);
        if (cuantos) {
            const Superpuesto& s = e.sesion->superpuestos().back();
            // The stroke starts at the playhead, 4, lasts 3 s and has no animation.
            QCOMPARE(escribir(s), QStringLiteral("trazo 4-7 (0.5,0.5) x0.08 ninguna/ninguna"));
            QCOMPARE(s.tipo.trazo, trazo);
            // Drawing ends with nothing selected, unlike the other overlays, which are selected
            // when added. An empty stroke changes nothing, so the earlier text remains selected.
            QCOMPARE(e.sesion->seleccion(), std::nullopt);
        } else {
            QCOMPARE(e.sesion->seleccion(), (Seleccion{Seleccion::Caso::superpuesto, otro}));
        }
        QCOMPARE(e.sesion->reconstruccionPendiente(), reconstruye);
        // The request is pending at once but is sent later; after 300 ms there is exactly one for
        // the blurring stroke and none for the others.
        e.reloj.avanzar(300ms);
        QCOMPARE(e.reconstrucciones->size(), reconstruye ? 1 : 0);
    }

    void marcasYTextos()
    {
        Escena e(100);
        // Moves the clock away from its starting time, so that marcadoEn() has to hold the moment
        // of the marking.
        e.reloj.avanzar(5s);
        e.sesion->marcarTramos({{8, 5}, {1, 2}});
        // A range that ends before it starts is closed at its start: 8 to 5 becomes 8-8. The order
        // given is kept, without sorting. A second call replaces the marks instead of adding to
        // them.
        QCOMPARE(escribirTramos(e.sesion->marcas()), QStringLiteral("8-8 1-2"));
        QCOMPARE(e.sesion->marcadoEn(), e.reloj.ahora());
        e.sesion->marcarTramos({{3, 4}});
        QCOMPARE(escribirTramos(e.sesion->marcas()), QStringLiteral("3-4"));

        // The arguments are a start and a length: 65 s is 1:05, and 10 s later is 1:15. The
        // leading space lets the text be joined to a sentence; for an image there is no time to
        // describe and the result is empty.
        QCOMPARE(e.sesion->describirTramo(65, 10), QStringLiteral(" de 1:05 a 1:15"));
        e.sesion->ponerEsImagen(true);
        QCOMPARE(e.sesion->describirTramo(65, 10), QString());

        const ColorRGB rojo = EdicionVideo::convertirColorTexto(ColorTexto::rojo);
        QVERIFY(qAbs(rojo.r - 0.9) < 1e-4 && qAbs(rojo.g - 0.22) < 1e-4 && qAbs(rojo.b - 0.2) < 1e-4);
    }

    void editar_data()
    {
        QTest::addColumn<double>("duracion");
        QTest::addColumn<Cambio>("cambio");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QStringList>("nombres");

        // Wraps a move as a table value; a and b are the shifts of the start and the end.
        auto mover = [](double a, double b) {
            return Cambio([a, b](EdicionVideo& s, const QUuid& id) { s.moverSuperpuestoEnTiempo(id, a, b); });
        };
        const QStringList editar{QStringLiteral("Editar texto")};

        // The text is at 4-7, so shifting by 5 gives 9-12 and the end is cut at 10. Each end is
        // limited on its own, so the length shrinks from 3 s to 1 s.
        QTest::newRow("mover más allá del final") << 10.0 << mover(5, 5) << "texto 9-10 (0.5,0.8) x0.07" << editar;
        QTest::newRow("mover antes del principio") << 10.0 << mover(-6, -6) << "texto 0-1 (0.5,0.8) x0.07" << editar;
        // An overlay keeps at least 0.2 s: with the end at 10, a start of 9.95 is moved back to
        // 9.8.
        QTest::newRow("inicio casi al final")
            << 10.0 << Cambio([](EdicionVideo& s, const QUuid& id) { s.editarSuperpuesto(id, [](Superpuesto& x) {
                   x.inicio = 9.95;
                   x.fin = 10;
               }); })
            << "texto 9.8-10 (0.5,0.8) x0.07" << editar;
        // The minimum length wins over the end of the edit, so the text reaches 0.2 in an edit of
        // 0.1. The shift of 0 still counts as a change because the limits alter the times.
        QTest::newRow("edición de una décima") << 0.1 << mover(0, 0) << "texto 0-0.2 (0.5,0.8) x0.07" << editar;
        // An edit that leaves the overlay equal adds no undo step.
        QTest::newRow("mismo texto: nada") << 10.0
                                           << Cambio([](EdicionVideo& s, const QUuid& id) {
                                                  s.cambiarTextoSuperpuesto(id, QStringLiteral("Hola"));
                                              })
                                           << "texto 4-7 (0.5,0.8) x0.07" << QStringList{};
        QTest::newRow("altura") << 10.0
                                << Cambio([](EdicionVideo& s, const QUuid& id) {
                                       s.colocarSuperpuestoEnAltura(id, 0.3);
                                   })
                                << "texto 4-7 (0.5,0.3) x0.07" << editar;
        QTest::newRow("id desconocido") << 10.0
                                        << Cambio([](EdicionVideo& s, const QUuid&) {
                                               s.moverSuperpuestoEnTiempo(QUuid::createUuid(), 1, 1);
                                           })
                                        << "texto 4-7 (0.5,0.8) x0.07" << QStringList{};
    }

    void editar()
    {
        QFETCH(double, duracion);
        QFETCH(Cambio, cambio);
        QFETCH(QString, esperado);
        QFETCH(QStringList, nombres);

        Escena e(duracion);
        const QUuid id = e.agregarTexto(4, 7);
        const auto antes = e.sesion->superpuestos();
        cambio(*e.sesion, id);
        // Keeps the first four parts (kind, times, position and scale) and leaves out the
        // animations, which these edits do not touch.
        QCOMPARE(escribir(e.sesion->superpuestos().at(0)).section(u' ', 0, 3), esperado);
        QCOMPARE(e.sesion->nombres(), nombres);
        if (!nombres.isEmpty()) {
            QVERIFY(e.sesion->deshacer());
            QCOMPARE(e.sesion->superpuestos(), antes);
        }
        QVERIFY(e.reconstrucciones->isEmpty());
        QVERIFY(!e.sesion->reconstruccionPendiente());
    }

    void camposDelInspector()
    {
        Escena e(10);
        const QUuid id = e.sesion->agregarSuperpuesto(Tipo::deEstampa(QStringLiteral("⭐")), 1, 3);
        e.sesion->editarSuperpuesto(id, [](Superpuesto& s) { s.opacidad = 1 - 0.25; });
        QCOMPARE(e.sesion->superpuestos().at(0).opacidad, 0.75);
        QCOMPARE(e.sesion->nombres().back(), QStringLiteral("Editar ⭐"));

        // Channels of 0 to 255 are stored as 0 to 1, so 255 becomes 1. Choosing a named colour
        // afterwards clears this custom one.
        e.sesion->cambiarColorPropioSuperpuesto(id, QColor(255, 0, 0));
        QCOMPARE(e.sesion->superpuestos().at(0).colorPropio, (ColorRGB{1, 0, 0}));
        e.sesion->cambiarColorSuperpuesto(id, ColorTexto::rojo);
        QCOMPARE(e.sesion->superpuestos().at(0).color, ColorTexto::rojo);
        QCOMPARE(e.sesion->superpuestos().at(0).colorPropio, std::nullopt);

        // Changing the text of a sticker turns it into a text overlay.
        e.sesion->cambiarTextoSuperpuesto(id, QStringLiteral("Fin"));
        QCOMPARE(e.sesion->superpuestos().at(0).tipo, Tipo::deTexto(QStringLiteral("Fin")));
        // All within 2 s of each other on one overlay: one step, named after the first change.
        QCOMPARE(e.sesion->nombres(), (QStringList{"Añadir ⭐", "Editar ⭐"}));
        // Exactly 2 s is already too long to join the previous step. The new step says "texto"
        // because the overlay is no longer a sticker.
        e.reloj.avanzar(2s);
        e.sesion->cambiarTextoSuperpuesto(id, QStringLiteral("Fin."));
        QCOMPARE(e.sesion->nombres().back(), QStringLiteral("Editar texto"));
    }

    // Each script is a row of orders: A and B move an overlay, "borrar" deletes a third one,
    // "deshacer" undoes, and a number advances the clock by that many milliseconds.
    void agrupar_data()
    {
        QTest::addColumn<QString>("guion");
        QTest::addColumn<int>("pasos");

        QTest::newRow("1,5 s entre dos ediciones") << "A 1500 A" << 1;
        QTest::newRow("2,5 s entre dos ediciones") << "A 2500 A" << 2;
        // The four edits span 4.5 s, but each comes 1.5 s after the one before, so they remain one
        // step.
        QTest::newRow("cada una renueva los 2 s") << "A 1500 A 1500 A 1500 A" << 1;
        // Edits join only when they follow each other on the same overlay; going back to A opens a
        // third step.
        QTest::newRow("A, B y A") << "A 100 B 100 A" << 3;
        QTest::newRow("un borrado en medio") << "A 100 borrar 100 A" << 3;
        // The undone step leaves the history and the next edit starts its own, which leaves one.
        QTest::newRow("deshacer en medio") << "A 100 deshacer 100 A" << 1;
    }

    void agrupar()
    {
        QFETCH(QString, guion);
        QFETCH(int, pasos);

        Escena e(30);
        const QUuid a = e.agregarTexto(1, 4);
        const QUuid b = e.agregarTexto(5, 8);
        const QUuid c = e.agregarTexto(9, 12);
        double paso = 0;
        for (const QString& orden : guion.split(u' ')) {
            if (orden == u"A" || orden == u"B") {
                // The shift grows with every order, so each move really changes the overlay; one
                // that changed nothing would add no step and spoil the count.
                paso += 0.1;
                e.sesion->moverSuperpuestoEnTiempo(orden == u"A" ? a : b, paso, paso);
            }
            else if (orden == u"borrar")
                e.sesion->borrarSuperpuesto(c);
            else if (orden == u"deshacer")
                QVERIFY(e.sesion->deshacer());
            else
                e.reloj.avanzar(std::chrono::milliseconds(orden.toInt()));
        }
        QCOMPARE(e.sesion->historial().size(), pasos);
    }

    void borrar_data()
    {
        // Both numbers index the list of ids in the test: 0 is the text, 1 the photo and 2 a piece
        // of video.
        QTest::addColumn<int>("elegido");  // -1: nothing, 2: a piece
        QTest::addColumn<int>("borrado");
        QTest::addColumn<bool>("seQueda");
        QTest::addColumn<QString>("nombre");

        QTest::newRow("el elegido") << 0 << 0 << false << "Borrar texto";
        QTest::newRow("otro") << 0 << 1 << true << "Borrar foto";
        QTest::newRow("con una pieza elegida") << 2 << 1 << true << "Borrar foto";
        QTest::newRow("sin elección") << -1 << 1 << false << "Borrar foto";
    }

    void borrar()
    {
        QFETCH(int, elegido);
        QFETCH(int, borrado);
        QFETCH(bool, seQueda);
        QFETCH(QString, nombre);

        Escena e(30);
        // A braced list is evaluated from left to right, so the text is added before the photo and
        // the indexes match the order of the overlays.
        const QList<QUuid> ids{e.agregarTexto(1, 4),
                               e.sesion->agregarSuperpuesto(Tipo::deImagen(QUrl(QStringLiteral("file:///a/foto.jpg"))),
                                                            5, 3),
                               e.sesion->piezas().at(0).id};
        const QUuid tercero = e.agregarTexto(9, 12);
        e.sesion->vaciarHistorial();
        std::optional<Seleccion> seleccion;
        if (elegido >= 0)
            seleccion = Seleccion{elegido == 2 ? Seleccion::Caso::pieza : Seleccion::Caso::superpuesto, ids.at(elegido)};
        // Set explicitly because adding the overlays has left the last one selected.
        e.sesion->ponerSeleccion(seleccion);

        e.sesion->borrarSuperpuesto(ids.at(borrado));
        // An unknown id must do nothing; the single name expected in the history below covers this
        // call too.
        e.sesion->borrarSuperpuesto(QUuid::createUuid());

        QList<QUuid> quedan;
        for (const Superpuesto& s : e.sesion->superpuestos())
            quedan.append(s.id);
        // With "borrado" at 0 or 1, 1 - borrado is the other of the first two overlays.
        QCOMPARE(quedan, (QList<QUuid>{ids.at(1 - borrado), tercero}));
        QCOMPARE(e.sesion->seleccion(), seQueda ? seleccion : std::nullopt);
        QCOMPARE(e.sesion->nombres(), QStringList{nombre});
        QVERIFY(e.sesion->deshacer());
        QCOMPARE(e.sesion->superpuestos().size(), 3);
    }

    // Which pieces and songs an action applies to. Only a selected piece with "soloElegida"
    // narrows the pieces to one, and only a selected song narrows the songs; anything else means
    // all of them.
    void destinos_data()
    {
        QTest::addColumn<int>("caso");  // -1: nothing selected, else a Seleccion::Caso
        QTest::addColumn<bool>("soloElegida");
        QTest::addColumn<int>("piezas");
        QTest::addColumn<int>("musicas");

        using C = Seleccion::Caso;
        QTest::newRow("pieza, solo ella") << int(C::pieza) << true << 1 << 2;
        QTest::newRow("pieza, todas") << int(C::pieza) << false << 3 << 2;
        QTest::newRow("superpuesto") << int(C::superpuesto) << true << 3 << 2;
        QTest::newRow("transición") << int(C::transicion) << true << 3 << 2;
        QTest::newRow("canción") << int(C::musica) << true << 3 << 1;
        QTest::newRow("nada") << -1 << true << 3 << 2;
    }

    void destinos()
    {
        QFETCH(int, caso);
        QFETCH(bool, soloElegida);
        QFETCH(int, piezas);
        QFETCH(int, musicas);

        EscenaSesion e({10, 10}, QStringLiteral("0-4 6-12 15-20"));
        e.sesion->ponerMusica({Musica{}, Musica{}});
        const QUuid pieza = e.sesion->piezas().at(1).id;
        const QUuid cancion = e.sesion->musica().at(1).id;
        if (caso >= 0) {
            const auto c = Seleccion::Caso(caso);
            // The overlay and transition rows carry the id of a real piece on purpose: the kind of
            // the selection has to decide, not whether the id is found among the pieces.
            e.sesion->ponerSeleccion(Seleccion{c, c == Seleccion::Caso::musica ? cancion : pieza});
        }
        const QSet<QUuid> destino = e.sesion->elegirPiezasDestino(soloElegida);
        QCOMPARE(destino.size(), piezas);
        QVERIFY(destino.contains(pieza));
        const QList<QUuid> canciones = e.sesion->elegirMusicasDestino();
        QCOMPARE(canciones.size(), musicas);
        // The second song is the last of the full list and also the selected one, so this holds
        // whether one or two are returned.
        QCOMPARE(canciones.back(), cancion);
        QCOMPARE(e.sesion->hayPiezaElegida(), caso == int(Seleccion::Caso::pieza));

        e.sesion->ponerMusica({});
        // With a song selected the list still has an entry after the songs are gone, so an id from
        // it need not belong to a song that exists.
        QCOMPARE(e.sesion->elegirMusicasDestino().isEmpty(), caso != int(Seleccion::Caso::musica));
    }

    void buscar()
    {
        // The two sources meet at 30 s. A piece starting at 29.9995 counts as part of the second,
        // which absorbs small rounding errors, while one starting at 29.99 still belongs to the
        // first.
        EscenaSesion e({30, 30}, QStringLiteral("0-10 29.9995-40 29.99-30"));
        const auto& p = e.sesion->piezas();
        QCOMPARE(e.sesion->obtenerIndiceFuente(p.at(0)), 0);
        QCOMPARE(e.sesion->obtenerIndiceFuente(p.at(1)), 1);
        QCOMPARE(e.sesion->obtenerIndiceFuente(p.at(2)), 0);
        e.sesion->ponerFuentes({});
        // Without sources the index is 0, so a caller must check that the list has entries before
        // using it.
        QCOMPARE(e.sesion->obtenerIndiceFuente(p.at(1)), 0);

        QCOMPARE(e.sesion->buscarPieza(p.at(1).id), p.at(1));
        QCOMPARE(e.sesion->buscarPieza(QUuid::createUuid()), std::nullopt);
        // Each search looks only among its own kind: the id of a piece finds neither an overlay
        // nor a song.
        QCOMPARE(e.sesion->buscarSuperpuesto(p.at(1).id), std::nullopt);
        QCOMPARE(e.sesion->buscarMusica(p.at(1).id), std::nullopt);
    }
};

// Runs with a core application and no window system, which is enough for the session and its
// virtual clock.
QTEST_GUILESS_MAIN(PruebaSuperpuestos)
#include "PruebaSuperpuestos.moc"
