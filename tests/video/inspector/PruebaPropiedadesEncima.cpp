/*
 * Checks the properties panel of a single overlay: size, transparency, position, animations, start
 * time and deletion. A test adds an overlay to the scene's session, builds PropiedadesEncima from
 * a copy of it, works the controls, and reads the result from the session rather than from the
 * panel. The panel must therefore be built after the overlay has its starting values. Where the
 * panel's own text matters after an edit, the test first hands it the updated overlay with
 * ponerSuperpuesto.
 */
#include "EscenaPaneles.h"
#include "support/Capturas.h"
#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/Rotulo.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/PropiedadesEncima.h"

#include <QTest>

#include <chrono>
#include <limits>

using namespace std::chrono_literals;
using Tipo = Superpuesto::Tipo;

namespace {

void clic(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Presses the slider at a fraction of its width and lets go.
void tocar(Deslizador* d, double fraccion)
{
    // Pixels run from 0 to width - 1, so fraction 1 must land on the last one: a slider 200 wide
    // is pressed at x = 199. At x = 200 the press would fall outside.
    const QPoint p(qRound((d->width() - 1) * fraccion), d->height() / 2);
    QTest::mousePress(d, Qt::LeftButton, {}, p);
    QTest::mouseRelease(d, Qt::LeftButton, {}, p);
}

// The marked position is told apart only by its button style, so posicion() reads the style.
BotonTavro::Tipo tipoDe(BotonTavro* b)
{
    return b->estilo().tipo;
}

Tipo tipoPorNombre(const QString& nombre)
{
    if (nombre == u"texto")
        return Tipo::deTexto(QStringLiteral("Hola"));
    if (nombre == u"estampa")
        return Tipo::deEstampa(QStringLiteral("🎉"));
    // Any other name ends here, so "imagen" works through this fallback and a misspelt kind in a
    // table would silently test a picture.
    return Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/tmp/logo.png")));
}

} // namespace

class PruebaPropiedadesEncima : public QObject {
    Q_OBJECT
private slots:
    // The sliders' ends: a text stops at 0.25, a sticker or picture at 1; transparency at 0.9.
    void deslizadores_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("fraccion");
        QTest::addColumn<double>("escala");
        QTest::addColumn<QString>("textoEscala");
        QTest::addColumn<double>("opacidad");
        QTest::addColumn<QString>("textoTransparencia");
        // One fraction drives both sliders. At the right end a text has scale 0.25, shown as 25,
        // and transparency 0.9, which is stored as opacity 0.1 and shown as 90 %.
        QTest::newRow("texto a la derecha") << "texto" << 1.0 << 0.25 << "25" << 0.1 << "90 %";
        QTest::newRow("texto a la izquierda") << "texto" << 0.0 << 0.02 << "2" << 1.0 << "0 %";
        QTest::newRow("estampa a la derecha") << "estampa" << 1.0 << 1.0 << "100" << 0.1 << "90 %";
        // The lower end also depends on the kind: 0.03 for a picture, against 0.02 for a text.
        QTest::newRow("imagen a la izquierda") << "imagen" << 0.0 << 0.03 << "3" << 1.0 << "0 %";
    }
    void deslizadores()
    {
        QFETCH(QString, tipo);
        QFETCH(double, fraccion);
        QFETCH(double, escala);
        QFETCH(QString, textoEscala);
        QFETCH(double, opacidad);
        QFETCH(QString, textoTransparencia);
        EscenaPaneles e;
        const QUuid id = e.agregar(tipoPorNombre(tipo));
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        tocar(p->tamano()->deslizador(), fraccion);
        tocar(p->transparencia()->deslizador(), fraccion);
        QCOMPARE(e.superpuesto().escala, escala);
        // Opacity is the complement of the slider's value, and 1 - 0.9 is not exactly 0.1 in
        // doubles, so the match is relative. That kind of match is useless around zero, but the
        // rows expect only 0.1 and 1.
        QVERIFY(qFuzzyCompare(e.superpuesto().opacidad, opacidad));
        // The panel was built from a copy taken before the edits. It gets the current overlay
        // here, so the texts below are checked against the stored values. The pointer can be
        // dereferenced because this id was added above and not deleted.
        p->ponerSuperpuesto(*e.sesion->buscarSuperpuesto(id));
        QCOMPARE(p->tamano()->textoValor(), textoEscala);
        QCOMPARE(p->transparencia()->textoValor(), textoTransparencia);
    }

    // A drag back and forth within a second is one step named after the overlay.
    void unPasoPorArrastre()
    {
        EscenaPaneles e;
        e.agregar(Tipo::deEstampa(QStringLiteral("🎉")));
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        Deslizador* d = p->tamano()->deslizador();
        QTest::mousePress(d, Qt::LeftButton, {}, QPoint(5, d->height() / 2));
        for (int x = 10; x < d->width(); x += 20) {
            // Moves the scene's clock on before each mouse move, so the edits carry different
            // times without a real wait.
            e.reloj.avanzar(100ms);
            QTest::mouseMove(d, QPoint(x, d->height() / 2));
        }
        // Returns almost to the starting point before letting go, so the drag changes direction
        // and still has to count as one edit.
        QTest::mouseMove(d, QPoint(8, d->height() / 2));
        QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(8, d->height() / 2));
        // The moves changed the size many times, yet the list holds just the addition and one
        // edit.
        QCOMPARE(e.sesion->nombres(), (QStringList{"Añadir 🎉", "Editar 🎉"}));
    }

    // Which height is marked, and where a click puts the overlay.
    void posicion_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("marcada");
        // The match has a tolerance: x = 0.51 still counts as centred, while 0.6 in a later row
        // does not.
        QTest::newRow("centro casi") << 0.51 << 0.5 << 1;
        QTest::newRow("arriba") << 0.5 << 0.16 << 0;
        QTest::newRow("abajo") << 0.49 << 0.85 << 2;
        // -1 equals no button index, so the loop in posicion() then expects all three buttons to
        // be tonal.
        QTest::newRow("a un lado") << 0.6 << 0.5 << -1;
        QTest::newRow("entre dos") << 0.5 << 0.3 << -1;
    }
    void posicion()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, marcada);
        EscenaPaneles e;
        const QUuid id = e.agregar(Tipo::deTexto(QStringLiteral("Hola")));
        // Moves the overlay through the session before the panel exists, so the marks checked
        // below come from the panel's initial state.
        e.sesion->editarSuperpuesto(id, [x, y](Superpuesto& s) {
            s.x = x;
            s.y = y;
        });
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tipoDe(p->posiciones().at(i)), i == marcada ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
        // The middle button sets both coordinates: in the "a un lado" row x also goes from 0.6
        // back to 0.5.
        clic(p->posiciones().at(1));
        QCOMPARE(e.superpuesto().x, 0.5);
        QCOMPARE(e.superpuesto().y, 0.5);
    }

    // A photo's overlays have no entrance, exit or time.
    void foto_data()
    {
        QTest::addColumn<bool>("foto");
        QTest::newRow("vídeo") << false;
        QTest::newRow("foto") << true;
    }
    void foto()
    {
        QFETCH(bool, foto);
        EscenaPaneles e;
        e.sesion->ponerEsImagen(foto);
        e.agregar(Tipo::deTexto(QStringLiteral("Hola")));
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        // isVisible() is true only if the parents are shown too, so these checks need the panel on
        // screen and not just built.
        QCOMPARE(p->entrada()->isVisible(), !foto);
        QCOMPARE(p->salida()->isVisible(), !foto);
        QCOMPARE(p->tiempo()->isVisible(), !foto);
        QVERIFY(p->tamano()->isVisible());
        QVERIFY(p->transparencia()->isVisible());
        QVERIFY(p->empezarAqui()->isVisible());
        QVERIFY(p->borrar()->isVisible());
    }

    // Entrance and exit chips, and the time line.
    void animacionesYTiempo()
    {
        EscenaPaneles e;
        // The last two arguments are start and length, not start and end: 3 and 3 give 0:03 to
        // 0:06.
        e.agregar(Tipo::deEstampa(QStringLiteral("🎉")), 3, 3);
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        QCOMPARE(p->tiempo()->texto(), QStringLiteral("0:03 – 0:06 · 3.0 s"));
        // The chips are indexed by the value of the Animacion enum, so reordering the enum or the
        // chips breaks this match. A new sticker starts with saltar.
        QCOMPARE(p->entrada()->elegida(), int(Superpuesto::Animacion::saltar));
        QCOMPARE(p->entrada()->botones().at(4)->etiqueta().texto.value(), QStringLiteral("Crecer"));
        // Emits the signal directly instead of clicking, so only the link from chip to session is
        // tested. Entrance and exit are changed one after the other, and neither may undo the
        // other.
        emit p->entrada()->botones().at(4)->pulsado();
        emit p->salida()->botones().at(0)->pulsado();
        QCOMPARE(e.superpuesto().entrada, Superpuesto::Animacion::crecer);
        QCOMPARE(e.superpuesto().salida, Superpuesto::Animacion::ninguna);
    }

    // "Que empiece aquí" keeps the length from the playhead, within the edit.
    void empezarAqui_data()
    {
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<QString>("tramo");
        // The overlay lasts 3 s. From 9 it would end at 12, so the end is cut at 10 and the start
        // stays at the playhead.
        QTest::newRow("cerca del final") << 9.0 << "9-10";
        QTest::newRow("al principio") << 0.0 << "0-3";
        QTest::newRow("en medio") << 4.5 << "4.5-7.5";
        // Comparisons with NaN are false, so it can slip through a plain range check. The expected
        // result is a start at 0 with the length kept.
        QTest::newRow("no numérico") << std::numeric_limits<double>::quiet_NaN() << "0-3";
    }
    void empezarAqui()
    {
        QFETCH(double, cabezal);
        QFETCH(QString, tramo);
        EscenaPaneles e;
        e.agregar(Tipo::deTexto(QStringLiteral("Hola")), 2, 3);
        e.cabezal = cabezal;
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        clic(p->empezarAqui());
        QCOMPARE(QString::number(e.superpuesto().inicio) + u'-' + QString::number(e.superpuesto().fin), tramo);
    }

    // Deleting records "Borrar" and the label; undo brings the overlay back.
    void borrar()
    {
        EscenaPaneles e;
        e.agregar(Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/tmp/vacaciones.jpg"))));
        // A copy taken before the deletion, so undo is compared with the full earlier list and not
        // just its size.
        const auto antes = e.sesion->superpuestos();
        auto* p = e.mostrar(new PropiedadesEncima(*e.sesion, e.superpuesto()));
        QCOMPARE(p->borrar()->toolTip(), QStringLiteral("Borrar (Supr)"));
        clic(p->borrar());
        QVERIFY(e.sesion->superpuestos().isEmpty());
        // The deleted overlay was the selected one, so no selection may be left pointing at its
        // id.
        QCOMPARE(e.sesion->seleccion(), std::nullopt);
        QCOMPARE(e.sesion->nombres().last(), QStringLiteral("Borrar vacaciones"));
        QVERIFY(e.sesion->deshacer());
        QCOMPARE(e.sesion->superpuestos(), antes);
    }
};

// Supplies main() for this test program; the class above needs the .moc include that follows.
QTEST_MAIN(PruebaPropiedadesEncima)
#include "PruebaPropiedadesEncima.moc"
