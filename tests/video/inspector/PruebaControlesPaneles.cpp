/*
 * Checks the wrapping of chips, the names of the animations and the undo steps of overlay,
 * transition and brush edits. The step rows call the session directly, without a panel. Each row's
 * action gets the ids of a text and a stamp overlay, and runs twice with 1 s of virtual time
 * between, so the expected names describe both runs together.
 */
#include "EscenaPaneles.h"
#include "video/inspector/ControlesInspector.h"

#include <QTest>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using Tipo = Superpuesto::Tipo;
using Anim = Superpuesto::Animacion;
using Accion = std::function<void(EdicionVideo&, const QUuid& texto, const QUuid& estampa)>;

Q_DECLARE_METATYPE(Accion)

class PruebaControlesPaneles : public QObject {
    Q_OBJECT
private slots:
    // Chips wrap when the next passes the row's end; one wider than the row sits alone at the
    // left, at its own width.
    void flowChips_data()
    {
        QTest::addColumn<QList<int>>("anchos");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<QList<QRect>>("cuadros");
        QTest::addColumn<int>("alto");
        // The gap between chips is 6, so the second starts at 80 + 6 = 86.
        QTest::newRow("una fila") << QList<int>{80, 80} << 200 << QList<QRect>{{0, 0, 80, 20}, {86, 0, 80, 20}} << 20;
        // The third chip would start at 172 and end at 252, past 200, so it drops to y = 20 + 6 =
        // 26, and the height becomes 26 + 20 = 46.
        QTest::newRow("dobla") << QList<int>{80, 80, 80} << 200
                               << QList<QRect>{{0, 0, 80, 20}, {86, 0, 80, 20}, {0, 26, 80, 20}} << 46;
        // 97 + 6 + 97 is exactly 200: a chip that ends on the row's edge does not wrap.
        QTest::newRow("justo cabe") << QList<int>{97, 97} << 200 << QList<QRect>{{0, 0, 97, 20}, {103, 0, 97, 20}} << 20;
        // The wide chip also pushes the next one down, which makes three rows: 3 × 20 + 2 × 6 =
        // 72.
        QTest::newRow("más ancho que la fila") << QList<int>{50, 250, 50} << 200
                                               << QList<QRect>{{0, 0, 50, 20}, {0, 26, 250, 20}, {0, 52, 50, 20}} << 72;
    }
    void flowChips()
    {
        QFETCH(QList<int>, anchos);
        QFETCH(int, ancho);
        QFETCH(QList<QRect>, cuadros);
        QFETCH(int, alto);
        QWidget w;
        auto* flujo = new FlowChips(&w);
        QList<QWidget*> hijos;
        for (int a : anchos) {
            auto* hijo = new QWidget;
            hijo->setFixedSize(a, 20);
            flujo->addWidget(hijo);
            hijos.append(hijo);
        }
        // Asked before any geometry is set, so the height must come from the chips and the width
        // alone.
        QCOMPARE(flujo->heightForWidth(ancho), alto);
        flujo->setGeometry(QRect(0, 0, ancho, alto));
        for (int i = 0; i < hijos.size(); ++i)
            QCOMPARE(hijos[i]->geometry(), cuadros[i]);
    }

    // The names are compared one by one, so an animation added to the enum is not covered until it
    // gets its own line here.
    void nombresDeAnimacion()
    {
        QCOMPARE(obtenerNombre(Anim::ninguna), QStringLiteral("Ninguna"));
        QCOMPARE(obtenerNombre(Anim::aparecer), QStringLiteral("Aparecer"));
        QCOMPARE(obtenerNombre(Anim::deslizar), QStringLiteral("Deslizar"));
        QCOMPARE(obtenerNombre(Anim::saltar), QStringLiteral("Saltar"));
        QCOMPARE(obtenerNombre(Anim::crecer), QStringLiteral("Crecer"));
    }

    // The undo steps of the overlay, transition and brush controls: their names, and whether the
    // same touches again 1 s later fold into them (a change to the same value records nothing).
    void pasos_data()
    {
        QTest::addColumn<Accion>("accion");
        QTest::addColumn<QStringList>("nombres");
        QTest::newRow("texto") << Accion([](EdicionVideo& s, const QUuid& t, const QUuid&) {
            s.cambiarTextoSuperpuesto(t, "Ho");
        }) << QStringList{"Editar texto"};
        // Three different controls share one name, so they fold into one step; the second run sets
        // the same values and adds nothing.
        QTest::newRow("a mano, negrita y fondo") << Accion([](EdicionVideo& s, const QUuid& t, const QUuid&) {
            s.cambiarAManoSuperpuesto(t, true);
            s.cambiarNegritaSuperpuesto(t, false);
            s.cambiarFondoSuperpuesto(t, false);
        }) << QStringList{"Editar texto"};
        // Relies on the values a new text overlay starts with: bold, and entering with aparecer.
        // If those defaults change, this row has to change too.
        QTest::newRow("mismo valor: nada") << Accion([](EdicionVideo& s, const QUuid& t, const QUuid&) {
            s.cambiarNegritaSuperpuesto(t, true);
            s.cambiarEntradaSuperpuesto(t, Anim::aparecer);
        }) << QStringList{};
        QTest::newRow("estampa: tamaño y transparencia") << Accion([](EdicionVideo& s, const QUuid&, const QUuid& e) {
            s.cambiarEscalaSuperpuesto(e, 0.3);
            s.cambiarTransparenciaSuperpuesto(e, 0.5);
        }) << QStringList{"Editar 🔥"};
        QTest::newRow("dos superpuestos") << Accion([](EdicionVideo& s, const QUuid& t, const QUuid& e) {
            s.cambiarSalidaSuperpuesto(t, Anim::crecer);
            s.cambiarEntradaSuperpuesto(e, Anim::ninguna);
        }) << QStringList{"Editar texto", "Editar 🔥"};
        // Here the second run does change things, and its steps stay apart although only 1 s has
        // passed, because each one follows a step with another name.
        QTest::newRow("transiciones en todos") << Accion([](EdicionVideo& s, const QUuid&, const QUuid&) {
            s.ponerTransiciones(Transicion::disolver);
            s.ponerTransiciones(std::nullopt);
        }) << QStringList{"Transiciones", "Quitar transiciones", "Transiciones", "Quitar transiciones"};
        // The second run goes back to 1 and up to 1.5 again; these are real changes, but they
        // share the name and fall within the window.
        QTest::newRow("duración de todas") << Accion([](EdicionVideo& s, const QUuid&, const QUuid&) {
            s.cambiarDuracionTransiciones(1);
            s.cambiarDuracionTransiciones(1.5);
        }) << QStringList{"Duración de las transiciones"};
        // The id is looked up inside the action because the pieces do not exist until the test has
        // built its scene.
        QTest::newRow("un corte") << Accion([](EdicionVideo& s, const QUuid&, const QUuid&) {
            const QUuid id = s.piezas().at(1).id;
            s.cambiarTransicionPieza(id, "Transición", Transicion::negro);
            s.cambiarDuracionTransicionPieza(id, "Duración de la transición", 1.2);
        }) << QStringList{"Transición", "Duración de la transición"};
        QTest::newRow("pincel, color y grosor") << Accion([](EdicionVideo& s, const QUuid&, const QUuid&) {
            s.ponerPincel(Trazo::Pincel::flecha);
            s.ponerColorPincel({0, 0, 1});
            s.ponerGrosorPincel(0.03);
        }) << QStringList{};
        QTest::newRow("elegir desde el inspector") << Accion([](EdicionVideo& s, const QUuid&, const QUuid&) {
            elegirDesdeInspector(s, s.piezas().at(1).id, Seleccion::Caso::transicion);
        }) << QStringList{};
    }
    void pasos()
    {
        QFETCH(Accion, accion);
        QFETCH(QStringList, nombres);
        EscenaPaneles e(QStringLiteral("0-10 20-30"));
        const QUuid texto = e.agregar(Tipo::deTexto("Hola"));
        const QUuid estampa = e.agregar(Tipo::deEstampa("🔥"));
        // Clears what adding the two overlays recorded, so that the names compared below come from
        // the action alone.
        e.sesion->vaciarHistorial();
        accion(*e.sesion, texto, estampa);
        e.reloj.avanzar(1s);
        accion(*e.sesion, texto, estampa);
        QCOMPARE(e.sesion->nombres(), nombres);
    }
};

QTEST_MAIN(PruebaControlesPaneles)
#include "PruebaControlesPaneles.moc"
