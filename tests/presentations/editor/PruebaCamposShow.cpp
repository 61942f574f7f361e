/*
 * Drives the editor's form controls as live widgets, mostly through key and mouse events, and ends
 * with checks on rendered sheets of them. The test plays the owner: a control reports a new value
 * through its callback, and the owner may hand it back with a setter, which must not cause another
 * report. Two shared services are replaced: the animation clock reads a time held by the test, and
 * the file picker returns fixed paths. Both are restored at the end, and widget tests that depend
 * on focus or visibility first wait for their window.
 */
#include "design/Animacion.h"
#include "design/BotonBase.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "platform/Apariencia.h"
#include "platform/ProximaSenal.h"
#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/editor/CampoFilas.h"
#include "presentations/editor/CampoImagen.h"
#include "presentations/editor/CampoNumero.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/ControlesShow.h"
#include "presentations/editor/Elegir.h"
#include "support/RevisarCaptura.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

// Holds an import until the test opens it.
class Compuerta : public QObject {
    Q_OBJECT
public:
    // The result is stored before the signal goes out, because the signal is what lets the waiting
    // coroutine go on and read it. An empty result stands for a failed import.
    void abrir(std::optional<QString> ruta)
    {
        ruta_ = std::move(ruta);
        emit abierta();
    }
    // Each call waits for the next abierta, so opening the gate before anyone waits does not count
    // for a later call. The result is read after waking, which lets one gate serve several imports
    // with different outcomes.
    QCoro::Task<std::optional<QString>> esperar()
    {
        auto abierta = proximaSenal(this, &Compuerta::abierta);
        co_await abierta;
        co_return ruta_;
    }
signals:
    void abierta();

private:
    std::optional<QString> ruta_;
};

class PruebaCamposShow : public QObject {
    Q_OBJECT

    double t_ = 1000;

    // Moves the fake time and makes the clock tick once, so an animation jumps to its state at the
    // new time without real waiting. The time has to change before the tick, since the tick reads
    // it through the source set in initTestCase.
    void pasar(double segundos)
    {
        t_ += segundos;
        Reloj::compartido().latir();
    }

private slots:
    // Qt Test runs this before the first test, so the fonts are in place before any widget is
    // measured or drawn.
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    // The clock is shared and its source captures this object, so it must be removed before the
    // object goes away. The empty picker likewise undoes the fake one left by imagenYSusEstados.
    void cleanupTestCase()
    {
        Reloj::compartido().fijarFuente({});
        ponerElector({});
    }

    void alturasDeCaja()
    {
        CajaCampo sinEtiqueta(QString(), new QLineEdit);
        sinEtiqueta.resize(300, sinEtiqueta.sizeHint().height());
        QCOMPARE(sinEtiqueta.caja().height(), 46.0);
        // Without a label the box starts right after the halo margin; the labelled box below
        // starts more than 10 further down.
        QCOMPARE(sinEtiqueta.caja().top(), Campo::halo);
        CajaCampo alta(QStringLiteral("Notas"), new QPlainTextEdit);
        // The height set here is that of the box alone; the label takes its space above it.
        alta.setAlto(260);
        QCOMPARE(alta.caja().height(), 260.0);
        QVERIFY(alta.caja().top() > Campo::halo + 10);
    }

    // Each edit the user makes reaches the owner once; the owner's own redraw never comes back.
    void textoUnaLlamadaPorCambio()
    {
        QStringList recibidos;
        CampoTexto campo(QStringLiteral("Título"), QString(), QString(), [&](QString t) { recibidos.append(t); });
        QTest::keyClicks(campo.editor(), QStringLiteral("Hola"));
        // Each keystroke reports the whole text so far and not just the new letter.
        QCOMPARE(recibidos, (QStringList{"H", "Ho", "Hol", "Hola"}));
        campo.ponerValor(QStringLiteral("Otra"));
        QCOMPARE(recibidos.size(), 4);
        QCOMPARE(campo.editor()->text(), QStringLiteral("Otra"));

        QStringList area;
        CampoArea parrafo(QString(), QStringLiteral("a"), 64, false, [&](QString t) { area.append(t); });
        parrafo.ponerValor(QStringLiteral("b"));
        QVERIFY(area.isEmpty());
        // Typing must land after the "b" wherever the setter left the caret, otherwise the result
        // could be "cb".
        parrafo.editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(parrafo.editor(), QStringLiteral("c"));
        QCOMPARE(area, QStringList{"bc"});
    }

    // A blank line stays on screen while typing, is never sent, and goes with the focus.
    void lineasMientrasSeEscribe()
    {
        QWidget ventana;
        auto* columna = new QVBoxLayout(&ventana);
        QStringList ultimo{QStringLiteral("uno"), QStringLiteral("dos")};
        int llamadas = 0;
        // Declared ahead and captured by reference because the callback calls back into the very
        // field it belongs to. The pointer is filled once the constructor returns, before any key
        // is typed.
        CampoLineas* campo = nullptr;
        campo = new CampoLineas(QStringLiteral("Puntos"), ultimo, std::nullopt, [&](QStringList l) {
            ++llamadas;
            // This owner hands the clean list straight back after each change, the hardest case
            // for the field: it must not replace the text under the caret with the tidied version.
            ultimo = l;
            campo->ponerLineas(l);
        });
        auto* otro = new QLineEdit;
        columna->addWidget(campo);
        columna->addWidget(otro);
        ventana.show();
        // Focus only moves reliably once the window is on screen, and the clean-up below depends
        // on losing it.
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QCOMPARE(campo->caja()->caja().height(), 90.0);
        campo->editor()->setFocus();
        campo->editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(campo->editor(), Qt::Key_Return);
        QTest::keyClick(campo->editor(), Qt::Key_Return);
        QTest::keyClicks(campo->editor(), QStringLiteral("  tres "));
        // The owner gets the lines trimmed and without the blank one, while the editor keeps "
        // tres " and the gap exactly as typed.
        QCOMPARE(ultimo, (QStringList{"uno", "dos", "tres"}));
        QCOMPARE(campo->editor()->toPlainText(), QStringLiteral("uno\ndos\n\n  tres "));
        otro->setFocus();
        // Leaving the field rewrites the text from the clean list. The check retries because the
        // focus change may need the event loop.
        QTRY_COMPARE(campo->editor()->toPlainText(), QStringLiteral("uno\ndos\ntres"));
        // Counted after the clean-up, so the difference below belongs to the deletion alone.
        const int antes = llamadas;
        campo->editor()->selectAll();
        campo->editor()->setFocus();
        QTest::keyClick(campo->editor(), Qt::Key_Delete);
        QCOMPARE(llamadas, antes + 1);
        // Clearing the text gives an empty list, not a list holding one empty line.
        QCOMPARE(ultimo, QStringList{});
    }

    // The switch shows the owner's value: an owner that ignores the flip leaves it as it was.
    void interruptorDelDueno()
    {
        QList<bool> recibidos;
        FilaSwitch fila(QStringLiteral("Numerada"), false, [&](bool b) { recibidos.append(b); });
        // Emitting the inner switch's signal stands in for a click. The callback receives the
        // flipped value, true, yet the switch stays off because this owner never sets it.
        emit fila.interruptor()->pulsado();
        QCOMPARE(recibidos, QList<bool>{true});
        QCOMPARE(fila.interruptor()->activo(), false);
    }

    // The keypad takes keyboard digits (0–9 only), the point and erase; Return confirms and
    // Escape leaves the field as it was.
    void tecladoConTeclas()
    {
        QWidget ventana;
        // The outer optional tells whether the callback ran at all, and the inner one is the value
        // it passed. Escape is checked through the outer one.
        std::optional<std::optional<double>> recibido;
        auto* campo = new CampoNumero(QStringLiteral("Segundos"), 7.0, 4, false, [&](std::optional<double> v) { recibido = v; });
        (new QVBoxLayout(&ventana))->addWidget(campo);
        ventana.show();
        QCOMPARE(campo->boton()->texto(), QStringLiteral("7"));

        campo->abrir();
        QTRY_VERIFY(campo->teclado() && campo->teclado()->isVisible());
        Teclado* teclado = campo->teclado();
        QCOMPARE(teclado->escrito(), QStringLiteral("7"));
        QTest::keyClicks(teclado, QStringLiteral("3"));
        // Unicode counts these as numbers, and QChar::isNumber accepts all three, so a loose test
        // would let them in. They are sent as hand-made events that carry the character as their
        // text.
        for (const QString& raro : {QStringLiteral("²"), QStringLiteral("½"), QStringLiteral("٣")}) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, raro);
            QApplication::sendEvent(teclado, &e);
        }
        // The point and the comma do nothing because this field was built with false as its fourth
        // argument; the field in capturas passes true and accepts "5.2".
        QTest::keyClicks(teclado, QStringLiteral(".,"));
        QCOMPARE(teclado->escrito(), QStringLiteral("73"));
        // Backspace and Delete both erase the last digit: 73 becomes 7 and then nothing, so typing
        // 42 leaves exactly "42".
        QTest::keyClick(teclado, Qt::Key_Backspace);
        QTest::keyClick(teclado, Qt::Key_Delete);
        QTest::keyClicks(teclado, QStringLiteral("42"));
        QCOMPARE(teclado->escrito(), QStringLiteral("42"));
        QTest::keyClick(teclado, Qt::Key_Return);
        QCOMPARE(recibido, std::optional<std::optional<double>>(42.0));
        // The dialog may close over several turns of the event loop, so its end is waited for
        // before it is opened again.
        QTRY_VERIFY(!campo->dialogo());

        recibido.reset();
        campo->abrir();
        QTRY_VERIFY(campo->teclado() && campo->teclado()->isVisible());
        QTest::keyClicks(campo->teclado(), QStringLiteral("9"));
        QTest::keyClick(campo->teclado(), Qt::Key_Escape);
        QTRY_VERIFY(!campo->dialogo());
        // The callback was not called at all, which differs from being called with an empty value.
        QVERIFY(!recibido);
    }

    // Picking an option hands its value over and closes; the same option again still does.
    void elegirDesdeLaHoja()
    {
        QWidget ventana;
        QStringList recibidos;
        auto* elegir = new Elegir(QStringLiteral("Fondo"), QStringLiteral("claro"),
                                  {{"", "Automático", "sparkles"}, {"claro", "Claro", "sunny"}, {"oscuro", "Oscuro", "moon"}},
                                  false, [&](QString v) { recibidos.append(v); });
        (new QVBoxLayout(&ventana))->addWidget(elegir);
        ventana.show();
        // The button shows the label of the current option and not its stored value.
        QCOMPARE(elegir->boton()->texto(), QStringLiteral("Claro"));
        // The option picked is the current one in both rounds, so reports are not filtered by
        // change. The second round also shows that the chooser opens again after closing.
        for (int vez = 0; vez < 2; ++vez) {
            elegir->abrir();
            QTRY_VERIFY(elegir->dialogo() && elegir->dialogo()->isVisible());
            // Buttons follow the order of the options, so index 1 is claro.
            emit elegir->dialogo()->botones().at(1)->pulsado();
            QTRY_VERIFY(!elegir->dialogo());
        }
        QCOMPARE(recibidos, (QStringList{"claro", "claro"}));
        elegir->abrir();
        QTRY_VERIFY(elegir->dialogo() && elegir->dialogo()->isVisible());
        QTest::keyClick(elegir->dialogo(), Qt::Key_Escape);
        QTRY_VERIFY(!elegir->dialogo());
        QCOMPARE(recibidos.size(), 2);
    }

    // Empty, uploading, with a picture; a failed import keeps the path and shows the notice.
    void imagenYSusEstados()
    {
        // The fake picker answers at once with one path, so no system dialog appears.
        ponerElector([](const PedidoArchivos&) { return QStringList{QStringLiteral("/tmp/foto.png")}; });
        Compuerta compuerta;
        // As in the keypad test, the outer optional records that the callback ran and the inner
        // one holds what it passed.
        std::optional<std::optional<QString>> recibido;
        CampoImagen* campo = nullptr;
        QWidget ventana;
        campo = new CampoImagen(
            QStringLiteral("Imagen"), std::nullopt, nullptr,
            [&](std::optional<QString> r) {
                recibido = r;
                campo->ponerRuta(r);
            },
            [&](QString) { return compuerta.esperar(); });
        (new QVBoxLayout(&ventana))->addWidget(campo);
        ventana.show();
        QCOMPARE(campo->botonSubir()->etiqueta().texto, std::optional<QString>(QStringLiteral("Subir imagen")));
        QVERIFY(campo->botonQuitar()->isHidden());

        // The import stops at the gate, which holds the uploading state still for the checks that
        // follow.
        campo->elegir();
        QVERIFY(campo->subiendo());
        QCOMPARE(campo->botonSubir()->etiqueta().texto, std::optional<QString>(QStringLiteral("Subiendo…")));
        QVERIFY(!campo->botonSubir()->isEnabled());
        compuerta.abrir(QStringLiteral("imagenes/foto.png"));
        QTRY_VERIFY(!campo->subiendo());
        // The owner receives the path returned by the import, not the /tmp path that was picked.
        QCOMPARE(recibido, std::optional<std::optional<QString>>(QStringLiteral("imagenes/foto.png")));
        QCOMPARE(campo->botonSubir()->etiqueta().texto, std::optional<QString>(QStringLiteral("Cambiar")));
        QVERIFY(!campo->botonQuitar()->isHidden());

        // Cleared so that a call during the failing import would be noticed.
        recibido.reset();
        campo->elegir();
        compuerta.abrir(std::nullopt);
        QTRY_VERIFY(!campo->subiendo());
        // A failed import does not reach the owner, so the earlier picture stays in place while
        // the notice is shown.
        QVERIFY(!recibido);
        QCOMPARE(campo->error(), std::optional<QString>(QStringLiteral("No se pudo subir la imagen.")));
        QVERIFY(campo->hayRuta());

        // A closed picker starts nothing.
        ponerElector([](const PedidoArchivos&) { return QStringList{}; });
        campo->elegir();
        QVERIFY(!campo->subiendo());
        // Closing the picker also leaves the notice of the earlier failure on screen.
        QVERIFY(campo->error());
    }

    // The rows are the value's: plain texts come back as objects, the last row removed takes
    // the field away, and the move buttons stop at the ends.
    void filasDeUnValor()
    {
        QWidget ventana;
        // An inner empty value means that the field is gone from the slide, which is not the same
        // as holding an empty list.
        std::optional<std::optional<Valor>> ultimo;
        CampoFilas* campo = nullptr;
        const QList<ColumnaEsquema> columnas{{QStringLiteral("titulo"), ColumnaEsquema::Tipo::texto}};
        campo = new CampoFilas(QStringLiteral("Puntos"), columnas,
                               Valor::deLista({Valor::deTexto(QStringLiteral("a")), Valor::deTexto(QStringLiteral("b"))}),
                               nullptr, [&](std::optional<Valor> v) {
                                   ultimo = v;
                                   campo->ponerValor(v);
                               });
        (new QVBoxLayout(&ventana))->addWidget(campo);
        ventana.show();
        QCOMPARE(campo->tarjetas().size(), 2);
        // The first index is the row and the second the button: 0 moves up, 1 moves down and 2
        // removes. With two rows, the first cannot go up and the second cannot go down.
        QVERIFY(!campo->botonDe(0, 0)->isEnabled());
        QVERIFY(campo->botonDe(0, 1)->isEnabled());
        QVERIFY(!campo->botonDe(1, 1)->isEnabled());

        // The cast holds because the only column is of the texto type, whose control is a
        // CampoTexto.
        auto* texto = static_cast<CampoTexto*>(campo->columnaDe(1, 0)->control());
        QTest::keyClicks(texto->editor(), QStringLiteral("x"));
        const auto objeto = [](const char* t) {
            return Valor::deObjeto({{QStringLiteral("titulo"), Valor::deTexto(QString::fromUtf8(t))}});
        };
        // One edit in the second row turns the whole list into objects, including "a", which
        // nobody touched.
        QCOMPARE(*ultimo, std::optional<Valor>(Valor::deLista({objeto("a"), objeto("bx")})));

        emit campo->botonDe(1, 0)->pulsado();
        QCOMPARE(*ultimo, std::optional<Valor>(Valor::deLista({objeto("bx"), objeto("a")})));
        // The controls are checked too, since the value could be reordered while the cards still
        // showed the old order.
        QCOMPARE(static_cast<CampoTexto*>(campo->columnaDe(0, 0)->control())->editor()->text(), QStringLiteral("bx"));

        // The later row goes first, so index 0 still names an existing row for the second removal.
        emit campo->botonDe(1, 2)->pulsado();
        emit campo->botonDe(0, 2)->pulsado();
        QCOMPARE(*ultimo, std::optional<Valor>());
        // The value changes at once, but the cards may leave later, hence the retry.
        QTRY_COMPARE(campo->tarjetas().size(), 0);

        QTest::mouseClick(campo->botonAnadir(), Qt::LeftButton);
        // A new row is an object without keys; titulo is not filled in with an empty text.
        QCOMPARE(*ultimo, std::optional<Valor>(Valor::deLista({Valor::deObjeto({})})));
    }

    void pestanas()
    {
        QString elegida;
        // The initial value matches none of the tabs, so nothing is highlighted until the first
        // click.
        PestanasShow tabs({{"diapositiva", "Diapositiva"}, {"notas", "Notas"}, {"publico", "Público"}}, QStringLiteral("rosa"));
        connect(&tabs, &PestanasShow::elegida, this, [&](const QString& v) { elegida = v; });
        tabs.resize(360, tabs.sizeHint().height());
        QVERIFY(tabs.resaltado().isEmpty());
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.cuadroPestana(1).center().toPoint());
        // The signal carries the tab's key and not its visible label.
        QCOMPARE(elegida, QStringLiteral("notas"));
        // Two seconds are more than enough for the highlight to settle, so its rectangle can be
        // compared exactly.
        pasar(2);
        QCOMPARE(tabs.resaltado(), tabs.cuadroPestana(1));
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.cuadroPestana(2).center().toPoint());
        // A short step catches the highlight on its way: strictly past the second tab and strictly
        // before the third, which a jump would fail.
        pasar(0.05);
        QVERIFY(tabs.resaltado().left() > tabs.cuadroPestana(1).left());
        QVERIFY(tabs.resaltado().left() < tabs.cuadroPestana(2).left());
        pasar(2);
        QCOMPARE(tabs.resaltado(), tabs.cuadroPestana(2));
    }

    void botonesElevados()
    {
        // With a size of 42 and a face of 36, the centred position is (42 - 36) / 2 = 3 on both
        // axes. A depth of 2 shifts the face by 1: up to 2 at rest, down to 4 when pressed, and 3
        // when disabled.
        BotonRedondo redondo(BotonTavro::Tipo::tonal, 42, 2);
        // Face of 36, half a depth above the middle at rest, below it pressed, centred disabled.
        QCOMPARE(redondo.cara(), QRectF(3, 2, 36, 36));
        QTest::mousePress(&redondo, Qt::LeftButton, {}, QPoint(21, 21));
        pasar(1);
        QCOMPARE(redondo.cara(), QRectF(3, 4, 36, 36));
        QTest::mouseRelease(&redondo, Qt::LeftButton, {}, QPoint(21, 21));
        // Lets the release settle first, so the centred face measured below comes from disabling
        // and not from a movement still running.
        pasar(1);
        redondo.setEnabled(false);
        QCOMPARE(redondo.cara(), QRectF(3, 3, 36, 36));
    }

    // The fields as a person sees them, light and dark: every label, every box with a text and
    // every button in view is shown whole, inked, and follows the appearance.
    void capturas()
    {
        // Joins the texts found in a view with the given buttons into one list to verify. The
        // second parameter is generic because the callers pass lists of different button types.
        const auto conBotones = [](QWidget* vista, const auto& botones) {
            QList<QWidget*> r = lecturasEnVista(vista);
            for (QWidget* b : botones)
                r << b;
            return r;
        };
        QWidget hoja;
        hoja.resize(560, 1500);
        auto* columna = new QVBoxLayout(&hoja);
        columna->setContentsMargins(24, 24, 24, 24);
        columna->setSpacing(16);
        auto* enfocado = new CampoTexto(QStringLiteral("Título"), QStringLiteral("Mi viaje"), QString(), {});
        // Sets the focused look directly, so the sheet does not depend on which widget holds the
        // real focus.
        enfocado->caja()->setEnfocado(true);
        columna->addWidget(enfocado);
        columna->addWidget(new CampoTexto(QStringLiteral("Subtítulo"), QString(), QStringLiteral("Escribe un subtítulo"), {}));
        columna->addWidget(new PestanasShow({{"a", "Diapositiva"}, {"b", "Notas"}, {"c", "Público"}}, QStringLiteral("b")));
        auto* md = new CampoMarkdown(QStringLiteral("Texto"), QStringLiteral("Se ve en la diapositiva."),
                                     QStringLiteral("# Un título\n\nUn párrafo con **negrita**, *cursiva*, `código` y [un enlace](https://tavro.app)."), {});
        md->ponerViendo(true);
        columna->addWidget(md);
        columna->addWidget(new CampoLineas(QStringLiteral("Palabras resaltadas"), {"Tavro", "idea"}, QStringLiteral("Una por línea."), {}));
        columna->addWidget(new FilaSwitch(QStringLiteral("Un clic por pieza"), true, {}));
        columna->addWidget(new CampoNumero(QStringLiteral("Segundos"), 12, 4, false, {}));
        columna->addWidget(new Elegir(QStringLiteral("Fondo"), QStringLiteral("oscuro"), {{"oscuro", "Oscuro", "moon"}}, false, {}));
        columna->addWidget(new CampoImagen(QStringLiteral("Imagen"), std::nullopt, nullptr, {}));
        // Nothing calls elegir on this field, so its import never runs; it is drawn at rest with a
        // path, beside the empty one above.
        auto* subiendo = new CampoImagen(QStringLiteral("Isotipo"), QStringLiteral("logo.png"), nullptr, {},
                                         [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        columna->addWidget(subiendo);
        auto* botones = new QHBoxLayout;
        auto* apretado = new BotonRedondo(BotonTavro::Tipo::tonal, 76, 4);
        apretado->ponerTexto(QStringLiteral("7"), conTracking(lexendZetta(26, QFont::Bold), -2));
        auto* primario = new BotonRedondo(BotonTavro::Tipo::primario, 42, 2);
        primario->ponerIcono(QStringLiteral("arrow-up"), 20);
        auto* apagado = crearBotonIcono(QStringLiteral("arrow-down"), QStringLiteral("Bajar"), {});
        apagado->setEnabled(false);
        botones->addWidget(apretado);
        botones->addWidget(primario);
        botones->addWidget(apagado);
        botones->addWidget(new BotonAlto(BotonTavro::Tipo::primario, QStringLiteral("trophy"), QStringLiteral("Trofeo")));
        botones->addWidget(new BotonAlto(BotonTavro::Tipo::tonal, QString(), QStringLiteral("Una etiqueta bastante larga que no cabe")));
        columna->addLayout(botones);
        columna->addStretch(1);
        hoja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoja));
        // The press lands in the middle of the 76 wide button and is held through the check, so
        // the sheet includes one pressed button. The step after it completes the movement.
        QTest::mousePress(apretado, Qt::LeftButton, {}, QPoint(38, 38));
        pasar(1);
        verificarTextos(&hoja, QStringLiteral("campos-show"), conBotones(&hoja, enVista<BotonBase>(&hoja)));
        QTest::mouseRelease(apretado, Qt::LeftButton, {}, QPoint(38, 38));

        // The rows of a figures slide.
        QWidget filas;
        filas.resize(480, 900);
        QList<ColumnaEsquema> columnas;
        // The columns come from the schema itself, so this sheet follows changes to the cifras
        // type without a copy to maintain.
        for (const CampoEsquema& c : listarCamposDeTipo(QStringLiteral("cifras")))
            if (c.tipo.caso == TipoCampo::Caso::filas)
                columnas = c.tipo.columnas;
        const auto cifra = [](double v, const char* etiqueta) {
            return Valor::deObjeto({{QStringLiteral("valor"), Valor::deNumero(v)},
                                    {QStringLiteral("etiqueta"), Valor::deTexto(QString::fromUtf8(etiqueta))}});
        };
        (new QVBoxLayout(&filas))->addWidget(new CampoFilas(QStringLiteral("Cifras"), columnas,
                                                            Valor::deLista({cifra(12, "Países"), cifra(3.5, "Millones de usuarios")}),
                                                            nullptr, {}));
        filas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&filas));
        verificarTextos(&filas, QStringLiteral("campos-filas"), conBotones(&filas, enVista<BotonBase>(&filas)));

        // The keypad mid-entry, an options list and an icon grid.
        QWidget dueno;
        // Owner window for the dialogs below, shown first so that they open over a visible parent.
        dueno.show();
        auto* numero = new CampoNumero(QStringLiteral("Cuántos segundos dura la diapositiva en pantalla"), 3, 4, true, {}, &dueno);
        numero->abrir();
        QTRY_VERIFY(numero->teclado() && numero->teclado()->isVisible());
        QTest::keyClicks(numero->teclado(), QStringLiteral("5.2"));
        pasar(1);
        // The dialog takes the size of its content again after the typing, before it is drawn.
        numero->dialogo()->adjustSize();
        QCOMPARE(numero->teclado()->escrito(), QStringLiteral("35.2")); // typed after the 3 it opened with
        verificarTextos(numero->dialogo(), QStringLiteral("campos-teclado"),
                        conBotones(numero->dialogo(), numero->teclado()->teclas()) << numero->teclado()->botonListo());
        // Closed before the next dialogs are shown over the same owner.
        numero->dialogo()->cerrar();

        QList<OpcionElegir> opciones;
        for (const QString& v : {QString(), QStringLiteral("claro"), QStringLiteral("oscuro"), QStringLiteral("acento")})
            opciones.append({v, v.isEmpty() ? QStringLiteral("Automático") : v, iconoDeOpcion(v)});
        // Built directly and not through an Elegir, as only its looks matter here; the empty
        // callback receives nothing.
        DialogoOpciones lista(QStringLiteral("Fondo"), QStringLiteral("oscuro"), opciones, false, {}, &dueno);
        lista.show();
        lista.adjustSize();
        verificarTextos(&lista, QStringLiteral("campos-opciones"), conBotones(&lista, lista.botones()));
        QList<OpcionElegir> iconos;
        for (const QString& n : {QString(), QStringLiteral("checkmark"), QStringLiteral("flash"), QStringLiteral("hourglass"),
                                 QStringLiteral("people"), QStringLiteral("happy"), QStringLiteral("school")})
            iconos.append({n, n.isEmpty() ? QStringLiteral("Ninguna") : n, n.isEmpty() ? QStringLiteral("close") : n});
        // The fourth argument selects the grid in place of the list, and the long title forces a
        // wrap that the layout has to make room for.
        DialogoOpciones rejilla(QStringLiteral("Un título de diálogo bastante largo que ocupa más de una línea"),
                                QStringLiteral("flash"), iconos, true, {}, &dueno);
        rejilla.show();
        rejilla.adjustSize();
        verificarTextos(&rejilla, QStringLiteral("campos-iconos"), conBotones(&rejilla, rejilla.botones()));
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(PruebaCamposShow)
#include "PruebaCamposShow.moc"
