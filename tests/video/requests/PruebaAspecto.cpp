/*
 * Checks edits to the look of a video: colour, geometry, and the cut-out with what stands behind
 * it. A table pairs an edit with a reader that turns a piece into text, so one test body serves
 * many methods. The scene's virtual clock moves when told to: pieces change at once, the preview
 * rebuild waits for a pause, and closely spaced edits with the same key join into one history
 * step. Further tests cover that grouping, a session without pieces, the limits of geometry and
 * the handler that applies a chosen filter.
 */
#include "SesionDePrueba.h"
#include "support/RelojVirtual.h"
#include "video/model/Casos.h"
#include "video/model/ColorTramo.h"
#include "video/model/Geometria.h"
#include "video/model/Herramienta.h"
#include "video/model/Recorte.h"
#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using Pieza = EdicionVideo::Pieza;
using Edicion = std::function<void(EdicionVideo&, bool soloElegida)>;
using Lectura = std::function<QString(const Pieza&)>;

// Both types hold functions; declaring them as metatypes lets a row store the edit and its reader
// as column values.
Q_DECLARE_METATYPE(Edicion)
Q_DECLARE_METATYPE(Lectura)

namespace {

// Six significant digits hide rounding noise, so 3.9 - 0.25 reads "3.65" and 1.0 reads "1", and
// the tables can compare plain text.
QString numero(double v)
{
    return QString::number(v, 'g', 6);
}

// A look with something to lose: bright, a red band shifted, turned once, zoomed.
Pieza piezaConAspecto(double inicio, double fin)
{
    Pieza p;
    p.inicio = inicio;
    p.fin = fin;
    // Several values sit close to a limit so that one edit reaches it: brightness 0.4 against a
    // top of 0.5, warmth 0.9 against 1, zoom 3.9 against 4.
    p.color.brillo = 0.4;
    p.color.contraste = 1;
    p.color.saturacion = 0.3;
    p.color.calidez = 0.9;
    p.color.filtro = ColorTramo::Filtro::sepia;
    p.color.intensidad = 0.5;
    // Band 0 is the witness for the others: edits to band 3 must leave this 0.2 alone, and a full
    // reset must clear it.
    p.color.hsl[0].tono = 0.2;
    p.geometria.giro = 1;
    p.geometria.zoom = 3.9;
    p.geometria.recorte = Geometria::Rect{0.1, 0.1, 0.5, 0.5};
    return p;
}

// Captures the member pointer by value, so the reader stays valid after this function returns and
// any double field of ColorTramo can be read the same way.
Lectura color(double ColorTramo::*campo)
{
    return [campo](const Pieza& p) { return numero(p.color.*campo); };
}

QString escribirRecorte(const Pieza& p)
{
    if (!p.recorte)
        return QStringLiteral("sin recorte");
    const Recorte& r = *p.recorte;
    // The background colour is added just when the background is a colour, and by its red channel
    // alone. Three digits are enough to read "0.97" even if the stored value is slightly off.
    return QStringLiteral("%1 clave(%2,%3,%4) %5")
        .arg(valorCrudo(r.modo), numero(r.clave.r), numero(r.clave.g), numero(r.clave.b),
             r.detras.obtenerNombre() + (r.detras.caso == Recorte::Detras::Caso::color
                                             ? QStringLiteral("(%1)").arg(QString::number(r.detras.color.r, 'g', 3))
                                             : QString()));
}

// Two sources of 10 seconds, with gaps between the pieces; the middle piece, 6-12, runs across the
// border between the sources. Three pieces let an edit of the middle one be checked against a
// neighbour on either side.
struct Escena : EscenaSesion {
    Escena() : EscenaSesion({10, 10}, QString())
    {
        sesion->ponerPiezas({piezaConAspecto(0, 4), piezaConAspecto(6, 12), piezaConAspecto(15, 20)});
    }
};

} // namespace

class PruebaAspecto : public QObject {
    Q_OBJECT
private slots:
    // `antes` and `despues` are what the reader returns for an edited piece, and `nombre` is the
    // key of the saved step: a family (color, geometria or recorte) followed by the name given,
    // "Uno". Plain lambdas are wrapped in Lectura because a row must hold exactly the type its
    // column declares.
    void ediciones_data()
    {
        QTest::addColumn<Edicion>("edicion");
        QTest::addColumn<Lectura>("lectura");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<QString>("nombre");

        const auto filtro = [](const Pieza& p) {
            return valorCrudo(p.color.filtro) + u' ' + numero(p.color.intensidad) + u' ' + numero(p.color.brillo)
                 + u' ' + numero(p.color.hsl[0].tono);
        };
        const auto geometria = [](const Pieza& p) {
            const auto& g = p.geometria;
            return QStringLiteral("giro %1 espejo %2%3 zoom %4 recorte %5")
                .arg(g.giro)
                .arg(int(g.espejoH))
                .arg(int(g.espejoV))
                .arg(numero(g.zoom))
                .arg(g.recorte ? numero(g.recorte->w) : QStringLiteral("-"));
        };
        // Reads band 3 together with the hue of band 0, so a change that spills into the other
        // band shows.
        const auto banda = [](const Pieza& p) {
            const auto& h = p.color.hsl[3];
            return numero(h.tono) + u' ' + numero(h.saturacion) + u' ' + numero(h.luz) + u' ' + numero(p.color.hsl[0].tono);
        };
        // Packs a method and its extra arguments into an Edicion. This relies on the methods
        // taking the name and the selected-only flag first; [=] copies the rest, so nothing
        // dangles when the test runs later.
        const auto paso = [](auto metodo, auto... args) {
            return Edicion([=](EdicionVideo& s, bool solo) { (s.*metodo)(QStringLiteral("Uno"), solo, args...); });
        };
        const QString g0 = QStringLiteral("giro 1 espejo 00 zoom 3.9 recorte 0.5");

        // 0.4 + 0.3 would be 0.7; brightness stops at 0.5.
        QTest::newRow("brillo hasta el tope") << paso(&EdicionVideo::moverBrillo, 0.3) << color(&ColorTramo::brillo)
                                              << "0.4" << "0.5" << "colorUno";
        // The argument is not the amount added: 1.0 moves contrast by 0.15, from 1 to 1.15.
        QTest::newRow("contraste por 0,15") << paso(&EdicionVideo::moverContraste, 1.0)
                                            << color(&ColorTramo::contraste) << "1" << "1.15" << "colorUno";
        QTest::newRow("saturación al suelo") << paso(&EdicionVideo::moverSaturacion, -5.0)
                                             << color(&ColorTramo::saturacion) << "0.3" << "0" << "colorUno";
        QTest::newRow("calidez al tope") << paso(&EdicionVideo::moverCalidez, 0.5) << color(&ColorTramo::calidez)
                                         << "0.9" << "1" << "colorUno";
        // The flag is false in this row and in the next, so the text makes the difference: this
        // one puts the vignette on at 0.6.
        QTest::newRow("viñeta") << paso(&EdicionVideo::ponerVineta, false, QStringLiteral("ponle vineta"))
                                << color(&ColorTramo::vineta) << "0" << "0.6" << "colorUno";
        // The value is 0 before and after, yet the edit must still leave a history step and a
        // pending rebuild, as the test body asks of every row.
        QTest::newRow("sin viñeta por el texto")
            << paso(&EdicionVideo::ponerVineta, false, QStringLiteral("sin vineta")) << color(&ColorTramo::vineta)
            << "0" << "0" << "colorUno";
        // Choosing no filter by this method clears more than the filter: intensity returns to 1,
        // and brightness and the band hue go to 0.
        QTest::newRow("sin filtro: todo neutro") << paso(&EdicionVideo::ponerFiltro, ColorTramo::Filtro::ninguno)
                                                 << Lectura(filtro) << "sepia 0.5 0.4 0.2" << "ninguno 1 0 0"
                                                 << "colorUno";
        QTest::newRow("filtro a toda intensidad") << paso(&EdicionVideo::ponerFiltro, ColorTramo::Filtro::vivo)
                                                  << Lectura(filtro) << "sepia 0.5 0.4 0.2" << "vivo 1 0.4 0.2"
                                                  << "colorUno";
        // Unlike ponerFiltro(), this takes off the filter and keeps brightness 0.4 and hue 0.2;
        // intensity still goes to 1.
        QTest::newRow("filtro elegido, también ninguno")
            << paso(&EdicionVideo::ponerFiltroElegido, ColorTramo::Filtro::ninguno) << Lectura(filtro)
            << "sepia 0.5 0.4 0.2" << "ninguno 1 0.4 0.2" << "colorUno";
        // Here the intensity of 0.5 stays as well, which is the difference from
        // ponerFiltroElegido().
        QTest::newRow("cambiar filtro guarda el resto")
            << paso(&EdicionVideo::cambiarFiltro, ColorTramo::Filtro::ninguno) << Lectura(filtro)
            << "sepia 0.5 0.4 0.2" << "ninguno 0.5 0.4 0.2" << "colorUno";
        // The 1.7 is stored as given: unlike the brightness and warmth edits, this method does not
        // clamp.
        QTest::newRow("intensidad sin límites") << paso(&EdicionVideo::cambiarIntensidadFiltro, 1.7) << Lectura(filtro)
                                                << "sepia 0.5 0.4 0.2" << "sepia 1.7 0.4 0.2" << "colorUno";
        QTest::newRow("tono de una banda") << paso(&EdicionVideo::cambiarTonoSelectivo, 3, 0.25) << Lectura(banda)
                                           << "0 0 0 0.2" << "0.25 0 0 0.2" << "colorUno";
        QTest::newRow("saturación de una banda") << paso(&EdicionVideo::cambiarSaturacionSelectiva, 3, -0.5)
                                                 << Lectura(banda) << "0 0 0 0.2" << "0 -0.5 0 0.2" << "colorUno";
        QTest::newRow("luz de una banda") << paso(&EdicionVideo::cambiarLuzSelectiva, 3, 0.1) << Lectura(banda)
                                          << "0 0 0 0.2" << "0 0 0.1 0.2" << "colorUno";
        // Clears band 0 too, which the single-band edits above leave alone.
        QTest::newRow("restablecer bandas") << paso(&EdicionVideo::restablecerColoresSelectivos) << Lectura(banda)
                                            << "0 0 0 0.2" << "0 0 0 0" << "colorUno";
        QTest::newRow("girar a la izquierda") << paso(&EdicionVideo::girar, true) << Lectura(geometria) << g0
                                              << "giro 0 espejo 00 zoom 3.9 recorte 0.5" << "geometriaUno";
        QTest::newRow("girar a la derecha") << paso(&EdicionVideo::girar, false) << Lectura(geometria) << g0
                                            << "giro 2 espejo 00 zoom 3.9 recorte 0.5" << "geometriaUno";
        QTest::newRow("espejo vertical") << paso(&EdicionVideo::voltear, true) << Lectura(geometria) << g0
                                         << "giro 1 espejo 01 zoom 3.9 recorte 0.5" << "geometriaUno";
        // With the step of 0.25 seen in the next row, 3.9 would become 4.15, so zoom stops at 4.
        QTest::newRow("acercar hasta 4") << paso(&EdicionVideo::acercar, false, QString()) << Lectura(geometria) << g0
                                         << "giro 1 espejo 00 zoom 4 recorte 0.5" << "geometriaUno";
        // The flag asks to zoom in, but the word "alejalo" turns it round: 3.9 - 0.25 = 3.65.
        QTest::newRow("alejar por el texto") << paso(&EdicionVideo::acercar, false, QStringLiteral("alejalo"))
                                             << Lectura(geometria) << g0 << "giro 1 espejo 00 zoom 3.65 recorte 0.5"
                                             << "geometriaUno";
        QTest::newRow("quitar el recorte del cuadro") << paso(&EdicionVideo::quitarRecorteGeometria)
                                                      << Lectura(geometria) << g0
                                                      << "giro 1 espejo 00 zoom 3.9 recorte -" << "geometriaUno";
        QTest::newRow("fijar un recorte del cuadro")
            << paso(&EdicionVideo::fijarRecorteGeometria, std::optional(Geometria::Rect{0, 0, 0.8, 1}))
            << Lectura(geometria) << g0 << "giro 1 espejo 00 zoom 3.9 recorte 0.8" << "geometriaUno";
        // The pieces have no cut-out yet, so setting a key colour creates one, with nothing behind
        // it by default.
        QTest::newRow("color clave con la quita por omisión")
            << paso(&EdicionVideo::cambiarColorClave, ColorRGB{0, 0.28, 0.9}) << Lectura(escribirRecorte)
            << "sin recorte" << "color clave(0,0.28,0.9) Nada" << "recorteUno";
        // The cut-out is created here as well, and it gets the default key colour because the edit
        // sets just the background.
        QTest::newRow("fondo blanco") << paso(&EdicionVideo::ponerFondoBlanco) << Lectura(escribirRecorte)
                                      << "sin recorte" << "color clave(0,0.78,0.25) Un color(0.97)" << "recorteUno";
        // There is no cut-out to undo and the edit must not create one, but its step is recorded
        // all the same.
        QTest::newRow("fondo original") << paso(&EdicionVideo::devolverFondo) << Lectura(escribirRecorte)
                                        << "sin recorte" << "sin recorte" << "recorteUno";
    }

    // Each edit on the selected piece alone, then on every piece; undo and redo after each.
    void ediciones()
    {
        QFETCH(Edicion, edicion);
        QFETCH(Lectura, lectura);
        QFETCH(QString, antes);
        QFETCH(QString, despues);
        QFETCH(QString, nombre);

        const auto leer = [&lectura](const EdicionVideo& s) {
            QStringList r;
            for (const Pieza& p : s.piezas())
                r.append(lectura(p));
            return r;
        };
        Escena e;
        const QUuid elegida = e.sesion->piezas().at(1).id;
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, elegida});
        QCOMPARE(leer(*e.sesion), (QStringList{antes, antes, antes}));

        edicion(*e.sesion, true);
        QCOMPARE(leer(*e.sesion), (QStringList{antes, despues, antes}));
        QCOMPARE(e.sesion->nombres(), QStringList{"Uno"});
        QCOMPARE(e.sesion->ultimoGuardado()->clave, nombre);
        // The pieces have already changed while the rebuild still waits; it comes once 250 ms have
        // passed on the virtual clock.
        QVERIFY(e.sesion->reconstruccionPendiente());
        QVERIFY(e.reconstrucciones->isEmpty());
        e.reloj.avanzar(250ms);
        QCOMPARE(e.reconstrucciones->size(), 1);

        QVERIFY(e.sesion->deshacer());
        vaciarCola();
        QCOMPARE(leer(*e.sesion), (QStringList{antes, antes, antes}));
        e.sesion->rehacer();
        vaciarCola();
        QCOMPARE(leer(*e.sesion), (QStringList{antes, despues, antes}));

        // A pause long enough to close the group. Without it the second edit, which has the same
        // key, could join the first step, and two names are expected below.
        e.reloj.avanzar(3s);
        edicion(*e.sesion, false);
        // The middle piece is left out because it has now been edited twice: a turn to the right
        // would leave it at 3, not at 2.
        QCOMPARE(leer(*e.sesion)[0], despues);
        QCOMPARE(leer(*e.sesion)[2], despues);
        QCOMPARE(e.sesion->nombres(), (QStringList{"Uno", "Uno"}));
    }

    // A script is a list of orders parted by spaces: I, B and C edit the colour, T adds a text,
    // "deshacer" undoes, and a number lets that many milliseconds pass.
    void agrupar_data()
    {
        QTest::addColumn<QString>("guion");
        QTest::addColumn<QStringList>("nombres");

        const QString i = QStringLiteral("Intensidad del filtro");
        // Pauses of 500 ms keep the first three edits together; after 2500 ms the fourth gets its
        // own step.
        QTest::newRow("tres seguidas y una tarde") << "I 500 I 500 I 2500 I" << QStringList{i, i};
        QTest::newRow("brillo y contraste") << "B 100 C" << QStringList{"Brillo", "Contraste"};
        QTest::newRow("un cambio de otra cosa corta el grupo") << "I 100 T 100 I" << QStringList{i, "Añadir texto", i};
        QTest::newRow("deshacer corta el grupo") << "I 100 B 100 deshacer 100 I" << QStringList{i, i};
    }

    void agrupar()
    {
        QFETCH(QString, guion);
        QFETCH(QStringList, nombres);

        Escena e;
        double valor = 0;
        for (const QString& orden : guion.split(u' ')) {
            if (orden == u"I")
                e.sesion->cambiarIntensidadFiltro(QStringLiteral("Intensidad del filtro"), false, valor += 0.1);
            else if (orden == u"B")
                e.sesion->moverBrillo(QStringLiteral("Brillo"), false, 0.05);
            else if (orden == u"C")
                e.sesion->moverContraste(QStringLiteral("Contraste"), false, 1);
            else if (orden == u"T")
                e.sesion->agregarSuperpuesto(Superpuesto::Tipo::deTexto(QStringLiteral("Hola")), 0, 3);
            else if (orden == u"deshacer")
                QVERIFY(e.sesion->deshacer());
            else
                e.reloj.avanzar(std::chrono::milliseconds(orden.toInt()));
        }
        QCOMPARE(e.sesion->nombres(), nombres);

        // The newest step holds the state before its group began.
        const QString antes = numero(e.sesion->historial().back().piezas.at(0).color.intensidad);
        QVERIFY(e.sesion->deshacer());
        QCOMPARE(numero(e.sesion->piezas().at(0).color.intensidad), antes);
    }

    // Without pieces an edit has nothing to change, yet it still leaves its step and asks for a
    // rebuild.
    void sinPiezas()
    {
        EscenaSesion e({10}, QString());
        e.sesion->girar(QStringLiteral("Girar"), true, false);
        QCOMPARE(e.sesion->nombres(), QStringList{"Girar"});
        QVERIFY(e.sesion->piezas().isEmpty());
        // Each edit restarts the wait: five of them, 100 ms apart, span half a second with no
        // rebuild, and they share one "Brillo" step.
        for (int i = 0; i < 5; ++i) {
            e.sesion->moverBrillo(QStringLiteral("Brillo"), false, 0.1);
            e.reloj.avanzar(100ms);
        }
        QCOMPARE(e.sesion->nombres(), (QStringList{"Girar", "Brillo"}));
        // The loop ended 100 ms after the last edit, so 149 more make 249, still too soon. One
        // more reaches 250 and gives a single rebuild.
        e.reloj.avanzar(149ms);
        QVERIFY(e.reconstrucciones->isEmpty());
        e.reloj.avanzar(1ms);
        QCOMPARE(e.reconstrucciones->size(), 1);
    }

    // Turns wrap round: four to the left from 1 pass through 0 and end at 1 again. Each mirror is
    // toggled twice. The whole geometry is compared, so zoom and frame crop must be untouched too.
    void vueltasCompletas()
    {
        Escena e;
        const Geometria antes = e.sesion->piezas().at(0).geometria;
        for (int i = 0; i < 4; ++i)
            e.sesion->girar(QStringLiteral("Girar"), false, true);
        for (bool vertical : {false, true, false, true})
            e.sesion->voltear(QStringLiteral("Espejo"), false, vertical);
        QCOMPARE(e.sesion->piezas().at(0).geometria, antes);

        // 1.1 - 0.25 would be 0.85; zoom stops at 1.
        Pieza p = e.sesion->piezas().at(0);
        p.geometria.zoom = 1.1;
        e.sesion->ponerPiezas({p});
        e.sesion->acercar(QStringLiteral("Acercar"), false, true, QString());
        QCOMPARE(e.sesion->piezas().at(0).geometria.zoom, 1.0);
    }

    void editarRecorte()
    {
        Escena e;
        // The pieces have no cut-out yet, so one with default values is made before the lambda
        // receives it. That is where the intensity of 0.4 checked below comes from.
        e.sesion->editarRecorte(QStringLiteral("Suavidad"), false, [](Recorte& r) { r.suavidad = 0.5; });
        for (const Pieza& p : e.sesion->piezas()) {
            QVERIFY(p.recorte);
            QCOMPARE(p.recorte->suavidad, 0.5);
            QCOMPARE(p.recorte->intensidad, 0.4);
        }
        // This variant hands over the optional itself, and the lambda dereferences it without a
        // test. It relies on the cut-out that the first call created.
        e.sesion->editarRecorteOpcional(QStringLiteral("Detrás"), false, [](std::optional<Recorte>& r) {
            r->detras = Recorte::Detras::desenfocado();
        });
        QCOMPARE(e.sesion->piezas().at(2).recorte->detras, Recorte::Detras::desenfocado());
        QCOMPARE(e.sesion->nombres(), (QStringList{"Suavidad", "Detrás"}));
    }

    void responderFiltro_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("reemplazarPaso");
        QTest::addColumn<bool>("cambia");

        QTest::newRow("un filtro") << "blancoNegro" << false << true;
        QTest::newRow("una clave que no es filtro") << "azulado" << false << false;
        // Uses a key that does name a filter, so the replaced step is the one reason for the
        // refusal.
        QTest::newRow("el paso fue reemplazado") << "vivo" << true << false;
    }

    void responderFiltro()
    {
        QFETCH(QString, clave);
        QFETCH(bool, reemplazarPaso);
        QFETCH(bool, cambia);

        Escena e;
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion->piezas().at(0).id});
        // The first argument limits the change to the selected piece, here the first one; the
        // second piece must keep its sepia.
        const auto responder = e.sesion->responderFiltro(true, 1, EdicionVideo::Operacion::efecto);
        // There is still a step at index 1 after this, so the handler cannot go by the index
        // alone: it has to notice that the step is a different one.
        if (reemplazarPaso) {
            auto pasos = e.sesion->pasos();
            pasos[1] = EdicionVideo::Paso{};
            e.sesion->ponerPasos(pasos);
        }
        const auto piezas = e.sesion->piezas();
        responder(clave);
        vaciarCola();

        // A refusal is silent: pieces, tool and history stay the same, and the step goes on as
        // pending with no reply.
        if (!cambia) {
            QCOMPARE(e.sesion->piezas(), piezas);
            QCOMPARE(e.sesion->herramienta(), Herramienta::tavro);
            QCOMPARE(e.paso().tipo, EdicionVideo::Paso::Tipo::pensando);
            QVERIFY(e.sesion->nombres().isEmpty());
            return;
        }
        QCOMPARE(valorCrudo(e.sesion->piezas().at(0).color.filtro), clave);
        // The filter goes on at full intensity, not at the 0.5 the piece had before.
        QCOMPARE(e.sesion->piezas().at(0).color.intensidad, 1.0);
        QCOMPARE(e.sesion->piezas().at(1).color.filtro, ColorTramo::Filtro::sepia);
        QCOMPARE(e.sesion->nombres(), QStringList{"Filtro"});
        QCOMPARE(e.sesion->herramienta(), Herramienta::filtros);
        QCOMPARE(e.paso().tipo, EdicionVideo::Paso::Tipo::hecho);
        QCOMPARE(e.paso().texto, QStringLiteral("Puse el filtro Blanco y negro."));
        QCOMPARE(e.paso().icono, std::optional<QString>(darIcono(EdicionVideo::Operacion::efecto)));
    }

    void responderSinSesion()
    {
        auto e = std::make_unique<Escena>();
        const auto responder = e->sesion->responderFiltro(false, 1, EdicionVideo::Operacion::efecto);
        // The handler outlives its session and must neither touch the destroyed object nor queue
        // work that does. Nothing is compared: reaching the end without a crash is the check.
        e->sesion.reset();
        responder(QStringLiteral("vivo"));
        vaciarCola();
    }

    void fondoBlanco()
    {
        Recorte r;
        r.ponerDetrasBlanco();
        QCOMPARE(r.detras.caso, Recorte::Detras::Caso::color);
        // The tolerance allows for rounding in the stored value; equal channels mean that the
        // white has no tint.
        QVERIFY(qAbs(r.detras.color.r - 0.97) < 1e-4);
        QCOMPARE(r.detras.color.r, r.detras.color.g);
        QCOMPARE(r.detras.color.g, r.detras.color.b);
    }
};

QTEST_GUILESS_MAIN(PruebaAspecto)
#include "PruebaAspecto.moc"
