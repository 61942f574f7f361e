/*
 * Drives the slide inspector, its fields, the room and brand panels, the slide-type dialog and the
 * JSON editor through Qt Test. A typical widget test writes a small show to a temporary folder,
 * builds a document over it, opens a panel on that document, acts as a user would with keys,
 * clicks or emitted signals, and then compares what the panel shows with what the document stores.
 * Animations run on a shared clock whose time comes from the test class, so they advance when a
 * test raises that time and beats the clock. The shared clock, thread pool and file picker are
 * process-wide, so whoever replaces one of them has to put it back.
 */
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonBase.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/SelectorColor.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/CampoFilas.h"
#include "presentations/editor/CampoImagen.h"
#include "presentations/editor/CampoNumero.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/EditorJSON.h"
#include "presentations/editor/Elegir.h"
#include "presentations/editor/InspectorPresentacion.h"
#include "presentations/editor/PanelMarca.h"
#include "presentations/editor/PanelSala.h"
#include "support/Capturas.h"
#include "support/RelojVirtual.h"
#include "support/RevisarCaptura.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

// The macro specialises a Qt template, so it has to stand at global scope, before the anonymous
// namespace opens.
Q_DECLARE_METATYPE(std::optional<Valor>)

namespace {

// A local presentation on disk and the document over it.
struct Escena {
    // Members die in reverse order: the document first, then the account and the clock it was
    // given by raw pointer, and last the folder with the files. Reordering them would leave the
    // document holding dangling pointers while it is destroyed.
    QTemporaryDir dir;
    // This clock goes to the account and the document. Animations do not read it: they follow the
    // shared clock that the test class feeds from `t_`.
    RelojVirtual reloj;
    std::unique_ptr<MiCuenta> cuenta;
    std::unique_ptr<ObraEditable> obra;

    // `show` is written byte for byte, so a test can store values of the wrong type and see how
    // the panels take them. The file must be complete on disk before the document is built,
    // because the document is given paths and not the text.
    explicit Escena(const QByteArray& show)
    {
        cuenta = std::make_unique<MiCuenta>(&reloj, dir.filePath(QStringLiteral("Presentaciones")));
        const QString carpeta = dir.filePath(QStringLiteral("p.tavroshow"));
        // QFile creates a file but not its parent folders, so the open below would fail without
        // this.
        QDir().mkpath(carpeta);
        QFile f(carpeta + QStringLiteral("/show.json"));
        f.open(QIODevice::WriteOnly);
        f.write(show);
        // Closing flushes the buffered bytes; a reader opening the path before this could find the
        // file empty or cut short.
        f.close();
        Paquete paquete;
        paquete.carpeta = carpeta;
        paquete.json = carpeta + QStringLiteral("/show.json");
        obra = std::make_unique<ObraEditable>(paquete, std::nullopt, 1, cuenta.get(), &reloj);
    }

    // Reads the slide from the document afresh at each call, so it reflects the latest edit. An
    // index out of range gives an empty object, which makes a test fail on a comparison and not
    // crash.
    Valor::Objeto diapositiva(int i) const { return obra->listarDiapositivas().value(i); }
};

// Holds the shared thread pool, where an import reads and copies its file: work handed to it
// meanwhile waits until `soltar`.
class Retencion {
public:
    // Cuts the pool to one thread and gives that thread a task that blocks on the semaphore, so
    // tasks started later queue behind it. With a pool of 8, the limit drops to 1, the blocker
    // takes that slot and an import started next does not begin. It expects an idle pool: a task
    // already running would delay the blocker itself.
    Retencion() : antes_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { puerta_.acquire(); });
    }
    // The gate opens first, or `waitForDone` would wait forever on the blocker. Waiting comes
    // before the members die, because the blocker uses `puerta_` through `this`. The old limit
    // returns last, also when a failed check leaves the test early.
    ~Retencion()
    {
        soltar();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(antes_);
    }
    // Releases one permit at most, however often it is called: a test calls it to let the import
    // run, and the destructor calls it again.
    void soltar()
    {
        if (!suelta_)
            puerta_.release();
        suelta_ = true;
    }

private:
    // Starts with no permits, so the blocker sleeps on its first acquire.
    QSemaphore puerta_;
    // The limit the pool had before, read in the initialiser list and so before the constructor
    // body lowers it.
    const int antes_;
    bool suelta_ = false;
};

// Tests rely on these positions: 0 join, 1 list, 2 chart, 3 picture. The last slide holds two
// values of the wrong type on purpose, a text in "tiempo" and a number in "revelar", and there is
// no "marca" or "publico" block, so panels for those start from their defaults.
const QByteArray kShow = R"({
  "titulo": "Viaje",
  "diapositivas": [
    {"tipo": "unirse", "titulo": "Únete"},
    {"tipo": "lista", "titulo": "Tres ideas", "items": ["Una", "Dos"], "numerada": true},
    {"tipo": "grafica", "titulo": "Ventas", "forma": "barras", "datos": [{"etiqueta": "Ene", "valor": 4}]},
    {"tipo": "imagen", "titulo": "Foto", "disposicion": "izquierda", "tiempo": "x", "revelar": 1}
  ]
})";

// What a field's control shows now, as text.
QString mostrado(QWidget* control)
{
    // `qobject_cast` gives null for a control of another class, so the chain falls through until
    // one matches. A null control passes every test and ends at the "?" below.
    if (auto* t = qobject_cast<CampoTexto*>(control))
        return t->editor()->text();
    if (auto* a = qobject_cast<CampoArea*>(control))
        return a->editor()->toPlainText();
    if (auto* l = qobject_cast<CampoLineas*>(control))
        return l->editor()->toPlainText();
    // Read from the button's label, which is the text the user sees and not the stored one: a
    // stored "oscuro" comes back as "Oscuro".
    if (auto* e = qobject_cast<Elegir*>(control))
        return e->boton()->texto();
    if (auto* n = qobject_cast<CampoNumero*>(control))
        return n->boton()->texto();
    if (auto* s = qobject_cast<FilaSwitch*>(control))
        return s->interruptor()->activo() ? QStringLiteral("sí") : QStringLiteral("no");
    if (auto* i = qobject_cast<CampoImagen*>(control))
        return i->hayRuta() ? QStringLiteral("imagen") : QStringLiteral("sin imagen");
    // A list of rows is summed up by its number of cards, so a value that is no list reads as "0".
    if (auto* f = qobject_cast<CampoFilas*>(control))
        return QString::number(f->tarjetas().size());
    // Matches none of the expected texts, so a kind of control not handled above fails its
    // comparison instead of passing unnoticed.
    return QStringLiteral("?");
}

// A show of a join slide and then `segunda`, as its file holds it.
QByteArray showConSegunda(const QJsonObject& segunda)
{
    // The join slide takes index 0, so `segunda` is at index 1, the one the tests select.
    const QJsonObject show{{QStringLiteral("diapositivas"), QJsonArray{QJsonObject{{QStringLiteral("tipo"), QStringLiteral("unirse")}}, segunda}}};
    return QJsonDocument(show).toJson();
}

// A bar chart of `puntos` points, point i labelled `etiqueta(i)` and valued i.
QJsonObject graficaDe(int puntos, const std::function<QString(int)>& etiqueta = [](int i) { return QStringLiteral("🚀 %1 🇪🇸").arg(i); })
{
    // Label and value both carry the index, so a row shown in the wrong place is noticed: with the
    // default labels, point 24 is "🚀 24 🇪🇸" with the value 24.
    QJsonArray datos;
    for (int i = 0; i < puntos; ++i)
        datos.append(QJsonObject{{QStringLiteral("etiqueta"), etiqueta(i)}, {QStringLiteral("valor"), i}});
    return {{QStringLiteral("tipo"), QStringLiteral("grafica")}, {QStringLiteral("forma"), QStringLiteral("barras")},
            {QStringLiteral("datos"), datos}};
}

// Shows the inspector `alto` pixels high; false when the window never shows.
bool mostrar(InspectorPresentacion& inspector, int alto)
{
    // The size is set before showing, as the height decides which rows are in view at first.
    // Waiting for exposure matters because visible regions and keyboard focus mean little until
    // the window is really on screen.
    inspector.resize(420, alto);
    inspector.show();
    return QTest::qWaitForWindowExposed(&inspector);
}

// The rows of the field `clave`, or null when the inspector shows no such list.
CampoFilas* filasDe(InspectorPresentacion& inspector, QStringView clave)
{
    // Null also covers a field that exists under that key but is edited by another kind of
    // control, since the cast then fails.
    CampoFilas* filas = nullptr;
    for (CampoDe* c : inspector.campos())
        if (c->campo().clave == clave)
            filas = qobject_cast<CampoFilas*>(c->control());
    return filas;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in `_data`
// supplies the rows for its namesake. `t_` is the time in seconds that the shared animation clock
// reads; it is not reset between tests, it just keeps growing, so tests add to it and never assume
// its value.
class PruebaInspector : public QObject {
    Q_OBJECT

    double t_ = 1000;

private slots:
    // Fonts are registered once, before any widget measures text.
    void initTestCase()
    {
        registrarFuentes();
        // The lambda reads `t_` at each call, so raising `t_` is enough to change the time.
        // Animations take notice at the next `latir()`, which is why tests do both.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    // The clock outlives this object and its source holds `this`, so the source is taken away
    // before the object goes.
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    void colorHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("marca") << QColor(0x44, 0x5E, 0xD9) << "#445ED9";
        // Half of 255 is 127.5, which has to round up to 128, hex 80; cutting it off would give
        // 7F.
        QTest::newRow("medio hacia arriba") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << "#808080";
        QTest::newRow("minusculas no") << QColor(0xab, 0xcd, 0xef) << "#ABCDEF";
        QTest::newRow("hsv") << QColor::fromHsv(0, 255, 255) << "#FF0000";
        // Each channel is clamped by itself: 1.2 becomes FF and -0.1 becomes 00.
        QTest::newRow("fuera de gama") << QColor::fromRgbF(1.2f, -0.1f, 0.0f) << "#FF0000";
        // A colour that is not valid still has to give writable text, the same one as in the first
        // row.
        QTest::newRow("invalido") << QColor() << "#445ED9";
    }
    void colorHex()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        QCOMPARE(escribirColorHex(color), hex);
    }

    void colorLeido_data()
    {
        QTest::addColumn<Valor>("guardado");
        QTest::addColumn<QString>("mostrado");
        // Spaces around the text are tolerated. The expected values are in lower case because
        // `QColor::name()` writes them so, unlike `escribirColorHex`.
        QTest::newRow("valido") << Valor::deTexto(QStringLiteral(" #12ab34 ")) << "#12ab34";
        // Five digits make no colour, so the reader returns the default for "acento", as it does
        // for a number or a missing key.
        QTest::newRow("cinco cifras") << Valor::deTexto(QStringLiteral("#12345")) << "#445ed9";
        QTest::newRow("numero") << Valor::deNumero(4) << "#445ed9";
        QTest::newRow("ausente") << Valor() << "#445ed9";
    }
    void colorLeido()
    {
        QFETCH(Valor, guardado);
        QFETCH(QString, mostrado);
        Valor::Objeto marca;
        // The null row leaves the key out altogether, so it tests an absent key and not one that
        // holds null.
        if (guardado.caso() != Valor::Caso::nulo)
            marca.insert(QStringLiteral("acento"), guardado);
        QCOMPARE(leerColorMarca(marca, QStringLiteral("acento")).name(), mostrado);
        // Defaults belong to the key: with an empty brand, "claro" gives its own colour and not
        // that of "acento".
        QCOMPARE(leerColorMarca({}, QStringLiteral("claro")).name(), QStringLiteral("#f8f8f8"));
    }

    void duracion()
    {
        // A duration has to be above zero. Zero, a negative number and no number all give an empty
        // optional, so callers have one case to handle and not three.
        QCOMPARE(valorDuracion(45), std::optional<Valor>(Valor::deNumero(45)));
        QCOMPARE(valorDuracion(0), std::optional<Valor>());
        QCOMPARE(valorDuracion(-2), std::optional<Valor>());
        QCOMPARE(valorDuracion(std::nullopt), std::optional<Valor>());
    }

    // Each kind of field shows a value of its own type, and a value of another type as absent.
    void despacho_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<Valor>("valor");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("texto") << "titulo" << Valor::deTexto(QStringLiteral("Hola")) << "Hola";
        // Text fields are the lenient kind: a number is shown by its digits. The rows below show
        // that other kinds do not convert.
        QTest::newRow("texto de un numero") << "titulo" << Valor::deNumero(12) << "12";
        QTest::newRow("numero") << "tiempo" << Valor::deNumero(8) << "8";
        // The text "8" is not read as the number 8; the field shows the dash it uses for no value.
        QTest::newRow("numero de un texto") << "tiempo" << Valor::deTexto(QStringLiteral("8")) << "—";
        QTest::newRow("interruptor") << "revelar" << Valor::deBooleano(true) << "sí";
        // Just a stored boolean turns a switch on, so 1 reads as off.
        QTest::newRow("interruptor de un uno") << "revelar" << Valor::deNumero(1) << "no";
        QTest::newRow("lista") << "resaltar" << Valor::deLista({Valor::deTexto("a"), Valor::deTexto("b")}) << "a\nb";
        QTest::newRow("lista de un texto") << "resaltar" << Valor::deTexto(QStringLiteral("a")) << "";
        QTest::newRow("opcion") << "fondo" << Valor::deTexto(QStringLiteral("oscuro")) << "Oscuro";
        // A value that is no text falls back to the automatic option, the same as an absent key.
        QTest::newRow("opcion de un numero") << "fondo" << Valor::deNumero(2) << "Automático";
        QTest::newRow("imagen") << "imagen" << Valor::deTexto(QStringLiteral("a.png")) << "imagen";
        QTest::newRow("imagen de un numero") << "imagen" << Valor::deNumero(1) << "sin imagen";
        // A text where a list is expected gives no cards, and not one card made from the text.
        QTest::newRow("filas de un texto") << "items" << Valor::deTexto(QStringLiteral("x")) << "0";
    }
    void despacho()
    {
        QFETCH(QString, clave);
        QFETCH(Valor, valor);
        QFETCH(QString, mostrado);
        // The fields come from the same schema functions the program offers, so the test follows
        // the real kind of each key. If a key appeared in both lists, the later one, from the
        // picture slide, would win.
        QList<CampoEsquema> todos = camposComunes();
        todos += listarCamposDeTipo(QStringLiteral("imagen"));
        CampoEsquema campo;
        for (const CampoEsquema& c : todos)
            if (c.clave == clave)
                campo = c;
        // Fails when the key is in neither list; otherwise the row would go on with a default-made
        // field and test nothing of interest.
        QCOMPARE(campo.clave, clave);
        CampoDe vista(campo, valor, nullptr, {});
        // The leading `::` is needed: the local `mostrado` made by QFETCH hides the function of
        // the same name.
        QCOMPARE(::mostrado(vista.control()), mostrado);
    }

    // Writes: "Automático" and a cleared text or list remove the key, a switch off writes false,
    // every keystroke is one undo step and the field keeps its focus.
    void escrituras()
    {
        Escena e(kShow);
        e.obra->ponerSeleccion(3);
        InspectorPresentacion inspector(e.obra.get());
        inspector.resize(420, 900);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        QCOMPARE(inspector.identidad(), QStringLiteral("diapositiva-3"));
        // Looks the field up again at each call, so it would return a new widget if the inspector
        // had rebuilt its content. Comparing its result with a pointer kept from before shows
        // whether the field stayed in place.
        const auto campo = [&](const QString& clave) -> QWidget* {
            for (CampoDe* c : inspector.campos())
                if (c->campo().clave == clave)
                    return c->control();
            return nullptr;
        };
        auto* titulo = qobject_cast<CampoTexto*>(campo(QStringLiteral("titulo")));
        QVERIFY(titulo);
        // Undo steps are counted against this starting number, so steps made while opening do not
        // matter.
        const qsizetype pasos = e.obra->atras().size();
        titulo->editor()->setFocus();
        // Puts the cursor at the end with nothing selected, so typing appends: "Foto" plus "sito"
        // gives "Fotosito", in four keys and four undo steps.
        titulo->editor()->end(false);
        QTest::keyClicks(titulo->editor(), QStringLiteral("sito"));
        QCOMPARE(e.obra->atras().size(), pasos + 4);
        QCOMPARE(e.diapositiva(3).value(QStringLiteral("titulo")).texto(), QStringLiteral("Fotosito"));
        QCOMPARE(qobject_cast<CampoTexto*>(campo(QStringLiteral("titulo"))), titulo);
        // A field rebuilt after a keystroke would lose the focus and the user could not go on
        // typing.
        QVERIFY(titulo->editor()->hasFocus());

        titulo->editor()->selectAll();
        QTest::keyClick(titulo->editor(), Qt::Key_Delete);
        // An emptied text takes its key out; an empty string is not stored.
        QVERIFY(!e.diapositiva(3).contains(QStringLiteral("titulo")));

        // A switch holding 1 shows off; turning it on and off writes true, then false.
        auto* revelar = qobject_cast<FilaSwitch*>(campo(QStringLiteral("revelar")));
        // The signal is emitted directly, so the test does not depend on where the switch lies in
        // the scrolled panel.
        emit revelar->interruptor()->pulsado();
        QCOMPARE(e.diapositiva(3).value(QStringLiteral("revelar")), Valor::deBooleano(true));
        emit revelar->interruptor()->pulsado();
        QCOMPARE(e.diapositiva(3).value(QStringLiteral("revelar")), Valor::deBooleano(false));

        auto* disposicion = qobject_cast<Elegir*>(campo(QStringLiteral("disposicion")));
        // "izquierda" is what the file stores; the button shows the wording meant for people.
        QCOMPARE(disposicion->boton()->texto(), QStringLiteral("Imagen a la izquierda"));
        auto* fondo = qobject_cast<Elegir*>(campo(QStringLiteral("fondo")));
        // Each opening is followed by a wait, since the dialog need not exist as soon as `abrir`
        // returns. Buttons follow the order of the options: index 2 writes "oscuro", and index 0
        // is the automatic one, which removes the key.
        fondo->abrir();
        QTRY_VERIFY(fondo->dialogo());
        emit fondo->dialogo()->botones().at(2)->pulsado();
        QCOMPARE(e.diapositiva(3).value(QStringLiteral("fondo")), Valor::deTexto(QStringLiteral("oscuro")));
        fondo->abrir();
        QTRY_VERIFY(fondo->dialogo());
        emit fondo->dialogo()->botones().at(0)->pulsado();
        QVERIFY(!e.diapositiva(3).contains(QStringLiteral("fondo")));

        // An undo shows in place: the same field, the old value.
        e.obra->deshacer();
        // The last step removed the key, so undoing it brings back "oscuro". The lookup after it
        // returns the same widget, so the field was updated and not replaced.
        QCOMPARE(fondo->boton()->texto(), QStringLiteral("Oscuro"));
        QCOMPARE(qobject_cast<Elegir*>(campo(QStringLiteral("fondo"))), fondo);
    }

    // The slide and mode decide the content; the join slide carries its hint.
    // A figure typed key by key keeps what the user sees; only the stored value is a number.
    void cifraTecleada_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<double>("guardado");
        // Typing this goes through "0", "0." and "0.0", all worth zero. If the field rewrote its
        // text from the stored number after each key, the point and the zeros would vanish and the
        // result would be another figure.
        QTest::newRow("0.05") << QStringLiteral("0.05") << 0.05;
        QTest::newRow("1.05") << QStringLiteral("1.05") << 1.05;
        // Begins with a lone minus, which is not a number yet; the editor has to keep it for the
        // rest to make sense.
        QTest::newRow("-0.5") << QStringLiteral("-0.5") << -0.5;
        // The stored number is 2, yet the editor must still read "2.0".
        QTest::newRow("2.0") << QStringLiteral("2.0") << 2.0;
    }
    void cifraTecleada()
    {
        QFETCH(QString, tecleado);
        QFETCH(double, guardado);
        Escena e(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "cifras", "cifras": [{"valor": 3, "etiqueta": "ideas"}]}]})");
        e.obra->ponerSeleccion(1);
        InspectorPresentacion inspector(e.obra.get());
        QVERIFY(mostrar(inspector, 900));
        CampoFilas* cifras = filasDe(inspector, u"cifras");
        QVERIFY(cifras);
        // Arguments are row and column: the first column of the single row, which holds "valor".
        auto* valor = qobject_cast<CampoTexto*>(cifras->columnaDe(0, 0)->control());
        QVERIFY(valor);
        valor->editor()->setFocus();
        valor->editor()->selectAll();
        // Deletes the old "3" first, so typing starts from an empty editor and passes through the
        // state with no number at all.
        QTest::keyClick(valor->editor(), Qt::Key_Backspace);
        QTest::keyClicks(valor->editor(), tecleado);
        QCOMPARE(valor->editor()->text(), tecleado);
        const Valor::Objeto fila = e.diapositiva(1).value(QStringLiteral("cifras")).lista().value(0).objeto();
        QCOMPARE(fila.value(QStringLiteral("valor")), Valor::deNumero(guardado));
        // Writing one column has to keep the other keys of the row.
        QCOMPARE(fila.value(QStringLiteral("etiqueta")).texto(), QStringLiteral("ideas"));
        QVERIFY(valor->editor()->hasFocus());
    }

    // A chart of 60 points whose labels carry emoji, a flag and a combining accent: a row far below
    // the view, reached with the wheel, shows its label, takes typed emoji into that row only, and
    // Tab goes on from it to the next row's label.
    void filasLejanas()
    {
        // The last letter is an "e" followed by a separate combining accent. The labels are
        // compared exactly, so text that was normalised or cut on its way through the editor would
        // be noticed.
        const auto etiqueta = [](int i) { return QStringLiteral("🚀 Día %1 🇪🇸 cafe\u0301").arg(i); };
        Escena e(showConSegunda(graficaDe(60, etiqueta)));
        e.obra->ponerSeleccion(1);
        InspectorPresentacion inspector(e.obra.get());
        QVERIFY(mostrar(inspector, 900));
        CampoFilas* filas = filasDe(inspector, u"datos");
        QVERIFY(filas);
        // A card exists for each point from the start, on screen or not; what may be missing in a
        // far one is its editors.
        QCOMPARE(filas->tarjetas().size(), 60);
        QWidget* tarjeta = filas->tarjetas().value(50);
        // Makes sure that row 50 starts out of view, or the scrolling below would prove nothing.
        QVERIFY(tarjeta->visibleRegion().isEmpty());
        // Turns the wheel until the whole card is in view and not just its edge. Events are
        // processed after each notch, so rows coming into view can be built and laid out before
        // the next measure. The limit of 400 turns a panel that will not scroll into a failed
        // check below instead of an endless loop.
        for (int i = 0; i < 400 && tarjeta->visibleRegion().boundingRect().height() < tarjeta->height(); ++i) {
            const QPointF punto(200, 400);
            // An angle delta of -120 is one notch of an ordinary wheel, downwards; the pixel delta
            // stays empty, as with a mouse that reports none.
            QWheelEvent rueda(punto, inspector.viewport()->mapToGlobal(punto), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(inspector.viewport(), &rueda);
            QCoreApplication::processEvents();
        }
        QCOMPARE(tarjeta->visibleRegion().boundingRect().height(), tarjeta->height());
        const QList<CampoTexto*> textos = tarjeta->findChildren<CampoTexto*>();
        QCOMPARE(textos.size(), 1);
        QLineEdit* editor = textos.first()->editor();
        QVERIFY(editor->isVisible());
        // Being visible in Qt's sense is not enough, since a widget scrolled away also counts as
        // visible; the region shows that it is really in view.
        QVERIFY(!editor->visibleRegion().isEmpty());
        QCOMPARE(editor->text(), etiqueta(50));
        capturarAmbos(&inspector, QStringLiteral("inspector-filas-lejanas"));

        QTest::mouseClick(editor, Qt::LeftButton);
        QVERIFY(editor->hasFocus());
        // Selects the old label, so the first symbol typed replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Each string goes in one key event, the way an input method delivers it. A flag is two
        // code points and four UTF-16 units, so `QTest::keyClicks`, which works character by
        // character, cannot type it.
        for (const QString& letra : {QStringLiteral("🎉"), QStringLiteral(" "), QStringLiteral("F"), QStringLiteral("i"),
                                     QStringLiteral("n"), QStringLiteral(" "), QStringLiteral("🇲🇽")})
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, letra, Qt::NoModifier);
        QCOMPARE(editor->text(), QStringLiteral("🎉 Fin 🇲🇽"));
        const Valor::Lista guardadas = e.diapositiva(1).value(QStringLiteral("datos")).lista();
        QCOMPARE(guardadas.size(), 60);
        // Goes over all 60 stored rows: row 50 has the new label and the others keep theirs, which
        // shows that the text did not reach a neighbour.
        for (int i = 0; i < 60; ++i)
            QCOMPARE(guardadas[i].objeto().value(QStringLiteral("etiqueta")).texto(), i == 50 ? QStringLiteral("🎉 Fin 🇲🇽") : etiqueta(i));

        // Tab walks the row's editors and buttons, then the next row's label.
        QWidget* siguiente = filas->tarjetas().value(51);
        // The number of stops inside a row is left open, up to 12; what counts is that the focus
        // enters row 51 next and lands on its label.
        for (int i = 0; i < 12 && !siguiente->isAncestorOf(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QList<CampoTexto*> textosSiguiente = siguiente->findChildren<CampoTexto*>();
        QCOMPARE(textosSiguiente.size(), 1);
        QCOMPARE(QApplication::focusWidget(), textosSiguiente.first()->editor());
        QCOMPARE(textosSiguiente.first()->editor()->text(), etiqueta(51));

        // A taller window shows rows that neither moved nor changed size: each shows its label too.
        inspector.resize(420, 2000);
        QCoreApplication::processEvents();
        // Counts the rows really checked, so the loop cannot pass by skipping them all; the final
        // check asks for at least seven.
        int enPantalla = 0;
        for (int i = 0; i < 60; ++i) {
            QWidget* t = filas->tarjetas().value(i);
            if (t->visibleRegion().isEmpty())
                continue;
            ++enPantalla;
            const QList<CampoTexto*> campos = t->findChildren<CampoTexto*>();
            QCOMPARE(campos.size(), 1);
            QVERIFY(campos.first()->editor()->isVisible());
            QCOMPARE(campos.first()->editor()->text(), i == 50 ? QStringLiteral("🎉 Fin 🇲🇽") : etiqueta(i));
        }
        QVERIFY(enPantalla > 6);
    }

    // End on the scroll bar shows the list's very end though its rows hold lists of different lengths.
    void filasLejanasTeclado()
    {
        // Column i gets (i % 5) * 2 + 1 items, so 1, 3, 5, 7 or 9, and the cards differ in height.
        // A height guessed for a card not built yet will therefore often be wrong, which is the
        // case under test.
        QJsonArray columnas;
        for (int i = 0; i < 30; ++i) {
            QJsonArray items;
            for (int j = 0; j <= (i % 5) * 2; ++j)
                items.append(QStringLiteral("👩🏽‍💻 punto %1.%2").arg(i).arg(j));
            columnas.append(QJsonObject{{QStringLiteral("titulo"), QStringLiteral("🚀 %1").arg(i)}, {QStringLiteral("items"), items}});
        }
        const QJsonObject comparacion{{QStringLiteral("tipo"), QStringLiteral("comparacion")}, {QStringLiteral("columnas"), columnas}};
        Escena e(showConSegunda(comparacion));
        e.obra->ponerSeleccion(1);
        InspectorPresentacion inspector(e.obra.get());
        QVERIFY(mostrar(inspector, 1400));
        CampoFilas* filas = filasDe(inspector, u"columnas");
        QVERIFY(filas);
        QCOMPARE(filas->tarjetas().size(), 30);

        // End on the scroll bar: the view stays at the very end once the rows it shows are built.
        QScrollBar* barra = inspector.verticalScrollBar();
        // The bar jumps to the maximum it knows now. Showing the last rows can change their
        // heights and with them the maximum, so the value is compared after the events have run.
        QTest::keyClick(barra, Qt::Key_End);
        QCoreApplication::processEvents();
        QCOMPARE(barra->value(), barra->maximum());
        QWidget* ultima = filas->tarjetas().constLast();
        QVERIFY(!ultima->visibleRegion().isEmpty());
        QCOMPARE(ultima->findChildren<CampoLineas*>().size(), 1);
        // The last column is 29, and 29 % 5 is 4, so it has 9 items: 9 lines with 8 breaks between
        // them.
        QCOMPARE(ultima->findChildren<CampoLineas*>().first()->editor()->toPlainText().count(QLatin1Char('\n')), (29 % 5) * 2);

    }

    // Shift+Tab from the field after a 30-point chart walks back through rows the view never showed,
    // each one built and shown as it takes the focus.
    void filasLejanasAtras()
    {
        Escena e(showConSegunda(graficaDe(30)));
        e.obra->ponerSeleccion(1);
        InspectorPresentacion inspector(e.obra.get());
        QVERIFY(mostrar(inspector, 500));
        CampoFilas* filas = filasDe(inspector, u"datos");
        QVERIFY(filas);
        QWidget* ultima = filas->tarjetas().constLast();
        QScrollBar* barra = inspector.verticalScrollBar();
        // The field right after the list takes the focus.
        QTest::keyClick(barra, Qt::Key_Home);
        QCoreApplication::processEvents();
        // Follows the focus chain from the last card to the first visible widget outside the list
        // that Tab can reach. The chain is a ring, so coming back to the start means that there is
        // none, and the check after the loop fails.
        QWidget* despues = ultima;
        do
            despues = despues->nextInFocusChain();
        while (despues != ultima && (filas->isAncestorOf(despues) || !despues->isVisible() || !(despues->focusPolicy() & Qt::TabFocus)));
        QVERIFY(despues != ultima);
        despues->setFocus(Qt::TabFocusReason);
        inspector.ensureWidgetVisible(despues);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), despues);
        // A view just 120 pixels high keeps the rows above the field out of sight, so walking back
        // has to build them. The field is scrolled into view again because the resize may have
        // moved it out.
        inspector.resize(420, 120);
        QCoreApplication::processEvents();
        inspector.ensureWidgetVisible(despues);
        QCoreApplication::processEvents();
        // Rows the view never showed have no editors yet.
        QVERIFY(filas->tarjetas().value(26)->findChildren<CampoTexto*>().isEmpty());
        // One past the last index. The first Shift+Tab therefore has to land on row 29, as the
        // check in the loop accepts the same row or the one before.
        int fila = 30;
        // Forty steps are the ceiling for getting from row 29 to row 24; a focus that is stuck in
        // one row ends the loop and fails the check after it.
        for (int paso = 0; paso < 40 && fila > 24; ++paso) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            QWidget* foco = QApplication::focusWidget();
            QVERIFY(foco);
            // Stays -1 when the focus lies outside the list, which the next check rejects.
            int donde = -1;
            for (int i = 0; i < 30; ++i)
                if (filas->tarjetas().value(i)->isAncestorOf(foco))
                    donde = i;
            // A row takes several stops, so staying in it is fine; jumping over a row is not, as
            // it would mean that a row without editors was skipped.
            QVERIFY2(donde == fila || donde == fila - 1, qPrintable(QStringLiteral("paso %1: fila %2 tras %3").arg(paso).arg(donde).arg(fila)));
            fila = donde;
            QVERIFY(foco->isVisible());
            // Taking the focus must also scroll the row into view: focus on something out of sight
            // would leave the user typing blind.
            QVERIFY2(!foco->visibleRegion().isEmpty(), qPrintable(QStringLiteral("paso %1, fila %2").arg(paso).arg(fila)));
        }
        QCOMPARE(fila, 24);
        const QList<CampoTexto*> textos = filas->tarjetas().value(24)->findChildren<CampoTexto*>();
        QCOMPARE(textos.size(), 1);
        QCOMPARE(textos.first()->editor()->text(), QStringLiteral("🚀 24 🇪🇸"));
    }

    // At the end of a 30-point chart, «Añadir» adds a row that shows its editors at once, and that
    // row's «Quitar» takes it away again, the rows before it kept.
    void filasLejanasAnadir()
    {
        Escena e(showConSegunda(graficaDe(30)));
        e.obra->ponerSeleccion(1);
        InspectorPresentacion inspector(e.obra.get());
        QVERIFY(mostrar(inspector, 600));
        CampoFilas* filas = filasDe(inspector, u"datos");
        QVERIFY(filas);
        // A mouse click needs the button on screen, and 30 rows push it far below the view.
        inspector.ensureWidgetVisible(filas->botonAnadir());
        QCoreApplication::processEvents();
        QTest::mouseClick(filas->botonAnadir(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(filas->tarjetas().size(), 31);
        QWidget* nueva = filas->tarjetas().constLast();
        QVERIFY(!nueva->visibleRegion().isEmpty());
        const QList<CampoTexto*> textos = nueva->findChildren<CampoTexto*>();
        QCOMPARE(textos.size(), 1);
        QVERIFY(textos.first()->editor()->isVisible());
        // The new row starts with an empty label, not a copy of the row above.
        QCOMPARE(textos.first()->editor()->text(), QString());
        // The height may settle some events later, hence the retry. A built row from before gives
        // the right height to reach.
        QTRY_COMPARE(nueva->height(), filas->tarjetas().value(28)->height());

        // The button is found by the name a user or a screen reader gets, so the test does not
        // depend on its place in the row.
        QWidget* quitar = nullptr;
        for (auto* b : nueva->findChildren<QWidget*>())
            if (b->accessibleName() == u"Quitar" || b->toolTip() == u"Quitar")
                quitar = b;
        QVERIFY(quitar);
        QTest::mouseClick(quitar, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(filas->tarjetas().size(), 30);
        // Checks the document as well as the cards: a card could vanish while its point stayed
        // stored.
        QCOMPARE(e.diapositiva(1).value(QStringLiteral("datos")).lista().size(), 30);
        QWidget* ultima = filas->tarjetas().constLast();
        QVERIFY(!ultima->visibleRegion().isEmpty());
        QCOMPARE(ultima->findChildren<CampoTexto*>().value(0)->editor()->text(), QStringLiteral("🚀 29 🇪🇸"));
    }

    // A screen reader reaches every row's label and value, on screen or not.
    void filasLejanasLector()
    {
        Escena e(showConSegunda(graficaDe(40)));
        e.obra->ponerSeleccion(1);
        InspectorPresentacion inspector(e.obra.get());
        QVERIFY(mostrar(inspector, 500));
        CampoFilas* filas = filasDe(inspector, u"datos");
        QVERIFY(filas);
        QWidget* lejana = filas->tarjetas().value(35);
        // Row 35 has to be out of view, or reading it would say nothing about rows off screen.
        QVERIFY(lejana->visibleRegion().isEmpty());
        // The reader walks down from the list, as it does from the window.
        QStringList leidos;
        // Collects value and name of each node, then goes down through its children. A null child
        // is skipped, since an accessible parent may have no interface to give for one.
        std::function<void(QAccessibleInterface*)> leer = [&](QAccessibleInterface* i) {
            if (!i)
                return;
            leidos << i->text(QAccessible::Value) << i->text(QAccessible::Name);
            for (int k = 0; k < i->childCount(); ++k)
                leer(i->child(k));
        };
        // Asking for the list's interface is the one entry point; whatever is not reachable from
        // there through children is not found.
        leer(QAccessible::queryAccessibleInterface(filas));
        for (const QString& buscado : {QStringLiteral("🚀 35 🇪🇸"), QStringLiteral("🚀 39 🇪🇸"), QLocale().toString(39.0)}) {
            bool hallado = false;
            for (const QString& leido : std::as_const(leidos))
                hallado = hallado || leido.contains(buscado);
            QVERIFY2(hallado, qPrintable(buscado));
        }
    }

    void identidadYPestanas()
    {
        Escena e(kShow);
        InspectorPresentacion inspector(e.obra.get());
        QCOMPARE(inspector.identidad(), QStringLiteral("diapositiva-0"));
        QCOMPARE(inspector.campos().first()->campo().clave, QStringLiteral("titulo"));
        // Seven fields for the join slide against nine for the list slide below: the content
        // follows the slide's type.
        QCOMPARE(inspector.campos().size(), 2 + 5);

        e.obra->ponerSeleccion(1);
        QCOMPARE(inspector.identidad(), QStringLiteral("diapositiva-1"));
        QStringList claves;
        for (CampoDe* c : inspector.campos())
            claves.append(c->campo().clave);
        // Compared as an ordered list, so a field that moves fails as much as one that is missing.
        // "subtitulo" is there although the slide does not store it: the schema decides, not the
        // data.
        QCOMPARE(claves, (QStringList{"titulo", "subtitulo", "items", "numerada", "fondo", "marca", "resaltar", "revelar", "tiempo"}));

        e.obra->ponerModo(ObraEditable::Modo::notas);
        // The identity joins the mode and the slide, so changing either one gives another name and
        // other content.
        QCOMPARE(inspector.identidad(), QStringLiteral("notas-1"));
        // Searches the scroll area's current content, not the whole inspector, because content on
        // its way out may still be around for a moment.
        auto* notas = inspector.widget()->findChild<CampoArea*>();
        QVERIFY(notas);
        QTest::keyClicks(notas->editor(), QStringLiteral("Ojo"));
        QCOMPARE(e.diapositiva(1).value(QStringLiteral("notas")).texto(), QStringLiteral("Ojo"));

        e.obra->ponerModo(ObraEditable::Modo::publico);
        auto* extra = inspector.widget()->findChild<CampoMarkdown*>();
        QVERIFY(extra);
        QTest::keyClicks(extra->area()->editor(), QStringLiteral("Hola"));
        QCOMPARE(e.diapositiva(1).value(QStringLiteral("extra")).texto(), QStringLiteral("Hola"));

        // Past the last slide the last one is edited; a kind alias reads as the join slide.
        e.obra->ponerModo(ObraEditable::Modo::diapositiva);
        e.obra->ponerSeleccion(40);
        // The show has four slides, so a selection of 40 comes down to index 3.
        QCOMPARE(inspector.identidad(), QStringLiteral("diapositiva-3"));
        QCOMPARE(InspectorPresentacion::tipoElegido(*e.obra), QStringLiteral("imagen"));
    }

    // A picture picked in a field lands on the slide and the row it was picked for, wherever they
    // are when its import ends; when they are gone nothing is stored and the notice shows. The
    // import is held by the event loop: the edits below happen before it can end.
    void imagenTardia_data()
    {
        // Expected places are written in two ways. Gallery rows read title/caption, which names
        // the row wherever it moves. A slide's own picture reads title#index, because a copy
        // shares its title with the original and the index alone tells them apart.
        QTest::addColumn<QString>("clave");     // the gallery's "imagenes" or «Foto»'s "imagen"
        QTest::addColumn<int>("fila");          // the gallery row picked for
        QTest::addColumn<QString>("mientras");  // what the user does during the import
        QTest::addColumn<QStringList>("llega"); // where a picture is stored then: "título/pie"
        QTest::newRow("galería, otra diapositiva elegida") << "imagenes" << 0 << "elegir" << QStringList{"Fotos/uno"};
        QTest::newRow("galería movida al final") << "imagenes" << 0 << "mover" << QStringList{"Fotos/uno"};
        // With the first row gone, the one picked for slides from index 1 to 0. The picture must
        // follow the caption "dos"; writing to the old index 1 would miss it.
        QTest::newRow("fila de encima quitada") << "imagenes" << 1 << "quitarPrimera" << QStringList{"Fotos/dos"};
        QTest::newRow("su fila quitada") << "imagenes" << 0 << "quitarPrimera" << QStringList{};
        // The slide goes from index 3 to 1, so it is looked for there under its new index.
        QTest::newRow("«Foto» movida delante") << "imagen" << -1 << "mover" << QStringList{"Foto#1"};
        QTest::newRow("«Foto» borrada") << "imagen" << -1 << "borrar" << QStringList{};
        // The failure is said on the slide the user went to.
        QTest::newRow("falla con otra diapositiva elegida") << "imagen" << -1 << "elegirYFalla" << QStringList{};
        // A copy of «Foto» (at 4) gets the picture: it follows the copy, not its twin.
        QTest::newRow("copia subida") << "imagen" << -1 << "copiaSubida" << QStringList{"Foto#1"};
        // The copy sits at 4 and drops to 3 when the original before it is deleted.
        QTest::newRow("original de la copia borrado") << "imagen" << -1 << "copiaSinOriginal" << QStringList{"Foto#3"};
        // Undo and redo put the slide back at 4 and then at 1 again; the pending import still has
        // to recognise it after both.
        QTest::newRow("copia subida, deshecho y rehecho") << "imagen" << -1 << "copiaSubidaDeshecha" << QStringList{"Foto#1"};
        // A whole new text: only the slide edited alone where it stands is still the same one;
        // after a rewrite its index holds another slide, and the picture is not written there.
        QTest::newRow("«Foto» retitulada en el JSON") << "imagen" << -1 << "jsonTitulo" << QStringList{"Foto 📷#3"};
        QTest::newRow("todo reescrito en el JSON") << "imagen" << -1 << "jsonReescrito" << QStringList{};
    }
    void imagenTardia()
    {
        QFETCH(QString, clave);
        QFETCH(int, fila);
        QFETCH(QString, mientras);
        QFETCH(QStringList, llega);
        Escena e(R"({"diapositivas": [
            {"tipo": "unirse", "titulo": "Únete"},
            {"tipo": "galeria", "titulo": "Fotos", "imagenes": [{"pie": "uno"}, {"pie": "dos"}]},
            {"tipo": "grafica", "titulo": "Ventas", "datos": [{"etiqueta": "Ene", "valor": 4}]},
            {"tipo": "imagen", "titulo": "Foto"}]})");
        // A real picture file, since the import reads it; any small size will do.
        QImage png(8, 8, QImage::Format_RGB32);
        png.fill(Qt::red);
        const QString archivo = e.dir.filePath(QStringLiteral("playa.png"));
        QVERIFY(png.save(archivo));
        // Replaces the file dialog with an answer given at once. The path is captured by value, so
        // the function does not lean on this test's local variables.
        ponerElector([archivo](const PedidoArchivos&) { return QStringList{archivo}; });
        const bool galeria = clave == u"imagenes";
        e.obra->ponerSeleccion(galeria ? 1 : 3);
        // The copy has to exist and be selected before the inspector opens, so that the field
        // pressed below belongs to the copy at index 4 and not to the original at 3.
        const bool copia = mientras.startsWith(u"copia");
        if (copia)
            e.obra->duplicarDiapositivaElegida();
        InspectorPresentacion inspector(e.obra.get());
        inspector.resize(420, 900);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));

        QWidget* control = nullptr;
        for (CampoDe* c : inspector.campos())
            if (c->campo().clave == clave)
                control = c->control();
        QVERIFY(control);
        auto* filas = galeria ? qobject_cast<CampoFilas*>(control) : nullptr;
        // The edits below can destroy this field while its import is pending. A QPointer turns
        // null then, and the later checks use that to know where a failure should show.
        QPointer<CampoImagen> campo = galeria ? qobject_cast<CampoImagen*>(filas->columnaDe(fila, 0)->control())
                                              : qobject_cast<CampoImagen*>(control);
        QVERIFY(campo);
        // Must come before the press: once the only thread is blocked, the import stays in the
        // queue and the edits are sure to happen first. Declared after the inspector, it also lets
        // the pool finish before the inspector goes.
        Retencion retencion;
        emit campo->botonSubir()->pulsado();
        // The field reports the upload from the moment of the press, though no thread has touched
        // the file yet.
        QVERIFY(campo->subiendo());

        // One branch per row of the table, each an edit made while the import waits. Slide 2 is a
        // chart, so selecting it leaves the inspector without the field that asked. Moves take the
        // old and the new index, and the third button of a gallery row is the one that removes it.
        if (mientras == u"elegir")
            e.obra->ponerSeleccion(2);
        else if (mientras == u"mover")
            e.obra->moverDiapositiva(galeria ? 1 : 3, galeria ? 3 : 1);
        else if (mientras == u"quitarPrimera")
            emit filas->botonDe(0, 2)->pulsado();
        else if (mientras == u"borrar")
            e.obra->borrarDiapositivaElegida();
        else if (mientras == u"elegirYFalla") {
            // The file goes first: a view replaced while the pool is held may let the queued import run.
            QVERIFY(QFile::remove(archivo));
            e.obra->ponerSeleccion(2);
        } else if (mientras == u"copiaSubida")
            e.obra->moverDiapositiva(4, 1);
        else if (mientras == u"copiaSubidaDeshecha") {
            // Moves the copy, takes the move back and makes it again, so the document passes
            // through its history while the import still refers to the slide.
            e.obra->moverDiapositiva(4, 1);
            e.obra->deshacer();
            e.obra->rehacer();
        } else if (mientras.startsWith(u"json")) {
            // Goes the way of the JSON editor: the whole document becomes a tree, is changed there
            // and comes back as text. The document then gets all its slides anew, with nothing but
            // their content to tell which is which.
            QJsonObject arbol = Valor::deObjeto(e.obra->contenido()).convertirEnJSON().toObject();
            QJsonArray diapositivas = arbol.value(QStringLiteral("diapositivas")).toArray();
            for (qsizetype k = 0; k < diapositivas.size(); ++k) {
                QJsonObject d = diapositivas.at(k).toObject();
                const QString titulo = d.value(QStringLiteral("titulo")).toString();
                if (mientras == u"jsonReescrito")
                    d.insert(QStringLiteral("titulo"), titulo + QStringLiteral(" (formal)"));
                else if (titulo == u"Foto")
                    d.insert(QStringLiteral("titulo"), QStringLiteral("Foto 📷"));
                diapositivas[k] = d;
            }
            // With a slide inserted at 1, the chart moves to index 3, where «Foto» was, and «Foto»
            // goes to 4. As the titles have changed too, index 3 would be the wrong place to
            // write.
            if (mientras == u"jsonReescrito")
                diapositivas.insert(1, QJsonObject{{QStringLiteral("tipo"), QStringLiteral("portada")}, {QStringLiteral("titulo"), QStringLiteral("Nueva")}});
            arbol.insert(QStringLiteral("diapositivas"), diapositivas);
            // A false result means that the text was accepted; a refused one would leave the old
            // slides and make the row meaningless.
            QVERIFY(!e.obra->aplicarTextoJSON(QString::fromUtf8(QJsonDocument(arbol).toJson())));
        } else if (mientras == u"copiaSinOriginal") {
            // The duplicate is the one selected at this point, so the original at 3 is chosen
            // first and then deleted.
            e.obra->ponerSeleccion(3);
            e.obra->borrarDiapositivaElegida();
        }
        // What the inspector no longer shows goes now, before the import ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        retencion.soltar();

        // Lists where pictures are stored now, reading the document at each call so that a retry
        // sees new results. Paths starting with "imagenes/" count as imported; both a slide's own
        // picture and its gallery rows are looked at.
        const auto conImagen = [&] {
            QStringList donde;
            const QList<Valor::Objeto> diapositivas = e.obra->listarDiapositivas();
            for (int i = 0; i < diapositivas.size(); ++i) {
                const Valor::Objeto& d = diapositivas.at(i);
                const QString titulo = d.value(QStringLiteral("titulo")).texto();
                if (d.value(QStringLiteral("imagen")).texto().startsWith(QStringLiteral("imagenes/")))
                    donde.append(titulo + u'#' + QString::number(i));
                for (const Valor& f : d.value(QStringLiteral("imagenes")).lista())
                    if (f.objeto().value(QStringLiteral("imagen")).texto().startsWith(QStringLiteral("imagenes/")))
                        donde.append(titulo + u'/' + f.objeto().value(QStringLiteral("pie")).texto());
            }
            return donde;
        };
        if (llega.isEmpty()) {
            // A failure can show in two places: in the field itself if it still exists, or in the
            // inspector's notice if the field is gone.
            QTRY_VERIFY(inspector.avisoImagen() || (campo && campo->error()));
            if (campo)
                QCOMPARE(campo->error(), std::optional<QString>(QStringLiteral("No se pudo subir la imagen.")));
            else {
                // The notice may exist before it is shown, so its visibility gets a wait of its
                // own.
                QTRY_VERIFY(inspector.avisoImagen()->isVisible());
                // The new slide's fade ends.
                t_ += 5;
                Reloj::compartido().latir();
                QCoreApplication::processEvents();
                verificarTextos(&inspector, QStringLiteral("inspector-imagen-perdida"), {inspector.avisoImagen()});
            }
        } else {
            QTRY_COMPARE(conImagen(), llega);
            QVERIFY(!inspector.avisoImagen());
        }
        // For the rows that expect nothing, this is the check that no picture was written
        // anywhere; above, they waited just for the message.
        QCOMPARE(conImagen(), llega);
        // Whatever the outcome, a field that is still there must leave its uploading state.
        if (campo)
            QTRY_VERIFY(!campo->subiendo());
        // The picker is shared by the whole program, so the replacement is removed before the
        // temporary folder it points to disappears.
        ponerElector({});
    }

    void dialogoDeTipos()
    {
        // The order is part of the check, since the button index used below depends on it:
        // "portada" is 0 and "cifras" is 3. "unirse" is not among the types offered.
        QCOMPARE(DialogoTipos::tiposOfrecidos(),
                 (QStringList{"portada", "seccion", "frase", "cifras", "lista", "comparacion", "linea", "grafica", "imagen",
                              "galeria", "codigo", "chat", "pregunta", "cierre"}));
        Escena e(kShow);
        e.obra->ponerSeleccion(1);
        e.obra->ponerModo(ObraEditable::Modo::notas);
        DialogoTipos dialogo(e.obra.get());
        emit dialogo.botones().at(3)->pulsado();
        // The new slide goes right after the selected one, from 1 to 2, and becomes the selection.
        // The mode also leaves the notes, so the user sees the slide just made.
        QCOMPARE(e.obra->seleccion(), 2);
        QCOMPARE(e.diapositiva(2).value(QStringLiteral("tipo")).texto(), QStringLiteral("cifras"));
        QCOMPARE(e.obra->modo(), ObraEditable::Modo::diapositiva);
    }

    void listaPublico()
    {
        // Mixes both accepted forms, a bare text and an object, here an empty one.
        Valor::Objeto publico{{QStringLiteral("preguntas"),
                               Valor::deLista({Valor::deTexto(QStringLiteral("¿Quién?")), Valor::deObjeto({})})}};
        // The last argument is the key under which a bare text is wrapped, so callers deal with
        // objects alone. Saving then writes the object form: "¿Quién?" comes back as an object
        // with "pregunta".
        const QList<Valor::Objeto> filas = leerListaPublico(publico, QStringLiteral("preguntas"), QStringLiteral("pregunta"));
        QCOMPARE(filas.size(), 2);
        QCOMPARE(guardarListaPublico(filas),
                 Valor::deLista({Valor::deObjeto({{QStringLiteral("pregunta"), Valor::deTexto(QStringLiteral("¿Quién?"))}}),
                                 Valor::deObjeto({})}));
        // No rows give an empty list and not a null value, so a caller that wants the key removed
        // has to do that itself.
        QCOMPARE(guardarListaPublico({}), Valor::deLista({}));
        QVERIFY(leerListaPublico({}, QStringLiteral("enlaces"), QStringLiteral("url")).isEmpty());
    }

    void panelSala()
    {
        Escena e(kShow);
        PanelSala panel(e.obra.get());
        // The panel is refreshed through this signal, which the test connects by hand as no
        // inspector is around to do it.
        connect(e.obra.get(), &ObraEditable::cambio, &panel, &PanelSala::actualizar);
        QVERIFY(panel.preguntas().isEmpty());
        QTest::mouseClick(panel.anadirPregunta(), Qt::LeftButton);
        // A new question is stored at once as an empty object, so its card exists before anything
        // is typed.
        QCOMPARE(e.obra->leerPublico().value(QStringLiteral("preguntas")), Valor::deLista({Valor::deObjeto({})}));
        QCOMPARE(panel.preguntas().size(), 1);
        auto* pregunta = panel.preguntas().first()->findChild<CampoTexto*>();
        const qsizetype pasos = e.obra->atras().size();
        QTest::keyClicks(pregunta->editor(), QStringLiteral("Como?"));
        // Five characters make five undo steps, the same rule as in the slide fields.
        QCOMPARE(e.obra->atras().size(), pasos + 5);
        QTest::mouseClick(panel.anadirPregunta(), Qt::LeftButton);
        QTest::mouseClick(panel.anadirPregunta(), Qt::LeftButton);
        QCOMPARE(panel.preguntas().size(), 3);
        // Three questions are the most the panel takes; the button hides at the limit.
        QVERIFY(panel.anadirPregunta()->isHidden());
        QTest::mouseClick(panel.anadirEnlace(), Qt::LeftButton);
        // A new link starts with the scheme already typed. The editor is found by its object name
        // because the card may hold more than one text.
        QCOMPARE(panel.enlaces().first()->findChild<CampoTexto*>(QStringLiteral("url"))->editor()->text(),
                 QStringLiteral("https://"));
        // Removing every question removes the key; the block stays.
        for (int i = 0; i < 3; ++i) {
            // Looks up the first card again in each turn, as removing one changes the list, and
            // lets events run so that the panel has settled before the next press.
            auto* quitar = panel.preguntas().first()->findChild<BotonRedondo*>();
            emit quitar->pulsado();
            QCoreApplication::processEvents();
        }
        QVERIFY(!e.obra->leerPublico().contains(QStringLiteral("preguntas")));
        QVERIFY(e.obra->contenido().contains(QStringLiteral("publico")));
        // Back under the limit, the button has to return.
        QVERIFY(!panel.anadirPregunta()->isHidden());
    }

    void panelMarca()
    {
        Escena e(kShow);
        PanelMarca panel(e.obra.get());
        // As with the room panel, the test makes the connection that keeps the panel up to date.
        connect(e.obra.get(), &ObraEditable::cambio, &panel, &PanelMarca::actualizar);
        // The show has no brand block, so the well displays the default for its key.
        QCOMPARE(panel.pozo(QStringLiteral("casco"))->color().name(), QStringLiteral("#203dc4"));
        auto* nombre = panel.findChild<CampoTexto*>();
        // The default name is a placeholder and not text, so typing "Mi" stores just "Mi".
        QCOMPARE(nombre->editor()->placeholderText(), QStringLiteral("Tavro"));
        QTest::keyClicks(nombre->editor(), QStringLiteral("Mi"));
        QCOMPARE(e.obra->leerMarca().value(QStringLiteral("nombre")).texto(), QStringLiteral("Mi"));
        nombre->editor()->selectAll();
        QTest::keyClick(nombre->editor(), Qt::Key_Delete);
        QVERIFY(!e.obra->leerMarca().contains(QStringLiteral("nombre")));
        // Clearing the last key leaves the block in place, empty.
        QVERIFY(e.obra->contenido().contains(QStringLiteral("marca")));

        // A colour picked in the panel is stored as its hex text; the same text again is no step.
        emit panel.pozo(QStringLiteral("acento"))->pulsado();
        // One colour dialog serves all the wells; the press on a well is what ties it to "acento".
        auto* dialogo = SelectorColor::compartido().dialogo();
        // The change is stored as soon as the dialog's current colour moves, with no need to
        // accept. The channels come to 80, 40 and FF: 0.25 of 255 is 63.75, which rounds to 64,
        // hex 40.
        dialogo->setCurrentColor(QColor::fromRgbF(0.5f, 0.25f, 1.0f));
        QCOMPARE(e.obra->leerMarca().value(QStringLiteral("acento")).texto(), QStringLiteral("#8040FF"));
        const qsizetype pasos = e.obra->atras().size();
        // For the dialog this is another colour, since 0x80 is 128/255 and not exactly 0.5, so it
        // may report a change. The hex text is the same, and comparing that is what avoids an
        // empty undo step.
        dialogo->setCurrentColor(QColor(0x80, 0x40, 0xFF));
        QCOMPARE(e.obra->atras().size(), pasos);
        QCOMPARE(panel.pozo(QStringLiteral("acento"))->color(), QColor(0x80, 0x40, 0xFF));
        // The dialog is shared and would stay open into the next tests.
        dialogo->close();
    }

    void editorJSON()
    {
        Escena e(kShow);
        EditorJSON editor(e.obra.get());
        editor.show();
        QVERIFY(editor.texto().contains(QStringLiteral("\"diapositivas\"")));
        QCOMPARE(editor.area()->editor()->toPlainText(), editor.texto());
        // Cut off inside the list, so that the parser can say what is missing.
        editor.area()->editor()->setPlainText(QStringLiteral("{\"diapositivas\": ["));
        editor.aplicar();
        QVERIFY(editor.error());
        // Just the beginning is compared, because the message goes on with the position.
        QVERIFY2(editor.error()->startsWith(QStringLiteral("El JSON no es válido. Falta cerrar una lista (carácter ")),
                 qPrintable(*editor.error()));
        // A refused text stays as the user left it, ready to be corrected.
        QCOMPARE(editor.texto(), QStringLiteral("{\"diapositivas\": ["));
        // Valid JSON but not a show: this reaches the second check, on the document's shape, which
        // has a message of its own.
        editor.area()->editor()->setPlainText(QStringLiteral("[]"));
        editor.aplicar();
        QCOMPARE(editor.error(), std::optional<QString>(QStringLiteral("Le falta la lista «diapositivas», y cada una necesita su «tipo».")));
        editor.area()->editor()->setPlainText(QStringLiteral(R"({"diapositivas": [{"tipo": "frase", "texto": "Hola"}]})"));
        editor.aplicar();
        // A successful apply must clear the error left by the one before.
        QVERIFY(!editor.error());
        QCOMPARE(e.obra->seleccion(), 0);
    }

    // Text typed but not applied survives the window coming back from minimised.
    void editorJSONMinimizado()
    {
        Escena e(kShow);
        QWidget ventana;
        // The window owns the editor through its parent, so it is not deleted by hand.
        auto* editor = new EditorJSON(e.obra.get(), &ventana);
        auto* capa = new QVBoxLayout(&ventana);
        capa->addWidget(editor);
        ventana.resize(420, 700);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        // The document's own text, kept to show at the end that typing changed the editor alone.
        const QString documento = editor->texto();
        editor->area()->editor()->setFocus();
        editor->area()->editor()->selectAll();
        QTest::keyClicks(editor->area()->editor(), QStringLiteral("{\"diapositivas\": []}"));
        const QString escrito = QStringLiteral("{\"diapositivas\": []}");
        QCOMPARE(editor->texto(), escrito);
        // An editor that reloaded the document whenever its window returned would lose the typed
        // text here.
        ventana.setWindowState(Qt::WindowMinimized);
        ventana.setWindowState(Qt::WindowNoState);
        QCOMPARE(editor->texto(), escrito);
        QCOMPARE(editor->area()->editor()->toPlainText(), escrito);
        // Kept as typed, not applied: the document is as it was.
        QCOMPARE(e.obra->exportarTextoJSON(), documento);
    }

    // A new slide or mode replaces the panel's content: the old one fades out 6 points lower from
    // where it stands while the new one comes in, also when it was itself still coming in. Read
    // every 1/60 s on the animation clock, the panel's ink never falls away in one frame.
    void contenidoQueSeVa()
    {
        Escena e(kShow);
        InspectorPresentacion inspector(e.obra.get());
        inspector.resize(420, 900);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        // One frame: the time moves first, then the clock beats so that animations read it, and
        // then events run so that the widgets repaint. Called with 5, it jumps past whatever is
        // still moving.
        const auto cuadro = [this](double s = 1.0 / 60) {
            t_ += s;
            Reloj::compartido().latir();
            QCoreApplication::processEvents();
        };
        // Ink: how far the pixels stand from the panel's backdrop.
        std::optional<QRgb> fondo;
        // Adds up how far the sampled pixels are from the backdrop, taken once from the bottom
        // right corner of the first picture so that all readings share it. Every second pixel in
        // both directions is enough. Dividing by 255 makes one full channel count as 1, so a black
        // pixel on white adds 3.
        const auto tinta = [&inspector, &fondo] {
            const QImage foto = inspector.grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (!fondo)
                fondo = foto.pixel(foto.width() - 1, foto.height() - 1);
            qint64 n = 0;
            for (int y = 0; y < foto.height(); y += 2)
                for (int x = 0; x < foto.width(); x += 2) {
                    const QRgb p = foto.pixel(x, y);
                    n += std::abs(qRed(p) - qRed(*fondo)) + std::abs(qGreen(p) - qGreen(*fondo)) + std::abs(qBlue(p) - qBlue(*fondo));
                }
            return int(n / 255);
        };
        // Lets the first content settle, so the series starts from a panel at rest.
        cuadro(5);
        QList<int> serie{tinta()};
        // Takes one reading right after the change, before the clock moves, and then one per
        // frame. The first one catches content that vanishes at the very moment of the change.
        const auto seguir = [&](int cuadros) {
            QCoreApplication::processEvents();
            serie << tinta();
            for (int i = 0; i < cuadros; ++i) {
                cuadro();
                serie << tinta();
            }
        };
        // Counts the old contents still fading, known by their object name. Pending deletions run
        // first, so one that has finished is not counted.
        const auto quedan = [&inspector] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return inspector.viewport()->findChildren<QWidget*>(QStringLiteral("rastro"), Qt::FindDirectChildrenOnly).size();
        };
        e.obra->ponerSeleccion(1); // from rest
        QCOMPARE(quedan(), 1);
        // Thirty frames are half a second, enough for the old content to fade and be removed.
        seguir(30);
        QCOMPARE(quedan(), 0);
        e.obra->ponerSeleccion(2);
        QCOMPARE(quedan(), 1);
        // Five frames are about 0.08 s, so the next change arrives while this one is still under
        // way.
        seguir(5);
        e.obra->ponerSeleccion(3); // while the slide before comes in
        seguir(5);
        e.obra->ponerModo(ObraEditable::Modo::notas); // and a mode while that one comes in
        seguir(30);
        QCOMPARE(quedan(), 0);
        int mayor = 0;
        for (int v : std::as_const(serie))
            mayor = std::max(mayor, v);
        // Asks for a panel with plenty on it; with hardly any ink, a limit of a quarter of the
        // maximum would mean little.
        QVERIFY(mayor > 2000);
        QStringList leida;
        for (int v : std::as_const(serie))
            leida << QString::number(v);
        // Just falls are limited, as new content may add ink freely. With a maximum of 8000, a
        // drop of 2000 or more between two readings fails, and the message carries the whole
        // series to show where.
        for (qsizetype i = 1; i < serie.size(); ++i)
            QVERIFY2(serie[i - 1] - serie[i] < mayor / 4, qPrintable(QStringLiteral("cuadro %1: ").arg(i) + leida.join(u' ')));
        capturarAmbos(&inspector, QStringLiteral("inspector-tras-cambios"));
    }

    // Five changes of slide within a tenth of a second: each old content leaves its trace, and once
    // they have faded the panel holds only the last content, with nothing left over.
    void cambiosSeguidos()
    {
        Escena e(kShow);
        InspectorPresentacion inspector(e.obra.get());
        inspector.resize(420, 900);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        // Unlike the frame in the test above, this one also runs pending deletions, so a finished
        // trace goes in the frame that ends it.
        const auto cuadro = [this] {
            t_ += 1.0 / 60;
            Reloj::compartido().latir();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        t_ += 5;
        Reloj::compartido().latir();
        QCoreApplication::processEvents();
        const auto hijos = [&inspector] {
            return inspector.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
        };
        // The number of direct children at rest, taken after the opening animation; the count at
        // the end must come back to it.
        const qsizetype enReposo = hijos();
        const auto rastros = [&inspector] {
            return inspector.viewport()->findChildren<QWidget*>(QStringLiteral("rastro"), Qt::FindDirectChildrenOnly).size();
        };
        // Begins at slide 0, and each index differs from the one before, so all five are real
        // changes. With one frame each they take 5/60 s, less than a fade, and all five traces are
        // still there afterwards.
        for (int i : {1, 2, 3, 0, 1}) {
            e.obra->ponerSeleccion(i);
            cuadro();
        }
        QCOMPARE(rastros(), 5);
        // Two seconds of frames, well past the last fade.
        for (int i = 0; i < 120; ++i)
            cuadro();
        QCOMPARE(rastros(), 0);
        QCOMPARE(hijos(), enReposo);
        // Also counts nested widgets. What is under the viewport must be the current content's
        // descendants plus the direct children at rest, so a leftover hidden deeper down would
        // show.
        QCOMPARE(inspector.viewport()->findChildren<QWidget*>().size(), inspector.widget()->findChildren<QWidget*>().size() + enReposo);
    }

    // Long work holds every thread of the shared pool (a video analysis on a machine whose pool is as
    // wide as the analysis): a change of slide still leaves the old content fading out, and the
    // window is not held until that work ends.
    void contenidoQueSeVaConElPoolOcupado_data()
    {
        // `enCola` is the number of tasks waiting beyond those that fill the pool, and `quedan`
        // the number of traces expected right after the change.
        QTest::addColumn<int>("enCola");
        QTest::addColumn<int>("quedan");
        QTest::newRow("todos los hilos") << 0 << 1;
        // Work waiting for a thread would take the one lent: the view just goes, the window not held.
        QTest::newRow("y trabajo esperando") << 1 << 0;
    }
    void contenidoQueSeVaConElPoolOcupado()
    {
        QFETCH(int, enCola);
        QFETCH(int, quedan);
        Escena e(kShow);
        InspectorPresentacion inspector(e.obra.get());
        inspector.resize(420, 900);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        t_ += 5;
        Reloj::compartido().latir();
        QCoreApplication::processEvents();
        QThreadPool* pool = QThreadPool::globalInstance();
        const int hilos = pool->maxThreadCount();
        // `puerta` holds the tasks back and `dentro` counts those that have started. Both are
        // locals captured by reference, so the pool must be empty before this function returns.
        QSemaphore puerta, dentro;
        for (int i = 0; i < hilos; ++i)
            pool->start([&] {
                dentro.release();
                puerta.acquire();
            });
        // Blocks until each thread has reported from inside its task. Without it, the change of
        // slide could come while a thread was still free.
        dentro.acquire(hilos);
        for (int i = 0; i < enCola; ++i)
            pool->start([&] { puerta.acquire(); });
        // If this call waited for the pool to empty, the test would hang here, as the gate opens
        // further down.
        e.obra->ponerSeleccion(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Counted while the threads are still held and compared later, so that the number tells of
        // the moment of the change.
        const qsizetype rastros =
            inspector.viewport()->findChildren<QWidget*>(QStringLiteral("rastro"), Qt::FindDirectChildrenOnly).size();
        // One permit per task, running or queued. With 8 threads and 1 waiting that makes 9; one
        // fewer would leave `waitForDone` stuck.
        puerta.release(hilos + enCola);
        pool->waitForDone();
        // A thread lent for the fade must have been given back, so the limit is the one from
        // before. The comparisons wait until the pool is empty, because a failed one returns at
        // once and would destroy semaphores still in use.
        QCOMPARE(pool->maxThreadCount(), hilos);
        QCOMPARE(rastros, quedan);
    }

    // Each panel as a person sees it, light and dark: every label and every box with a text in
    // view shows it whole and inked, and follows the appearance.
    void capturas()
    {
        Escena e(kShow);
        InspectorPresentacion inspector(e.obra.get());
        inspector.resize(420, 1500);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        // Moves the clock past any transition before the capture, so texts are judged at full ink
        // and not halfway through a fade.
        const auto grabar = [&](const QString& nombre) {
            t_ += 5;
            Reloj::compartido().latir();
            QCoreApplication::processEvents();
            verificarTextos(&inspector, nombre, lecturasEnVista(&inspector));
        };
        grabar(QStringLiteral("inspector-unirse"));
        for (int i : {1, 2, 3}) {
            // The capture is named after the slide's type, so each of the three gets a file of its
            // own.
            e.obra->ponerSeleccion(i);
            grabar(QStringLiteral("inspector-") + InspectorPresentacion::tipoElegido(*e.obra));
        }
        e.obra->ponerModo(ObraEditable::Modo::notas);
        inspector.resize(420, 500);
        grabar(QStringLiteral("inspector-notas"));
        e.obra->ponerModo(ObraEditable::Modo::publico);
        grabar(QStringLiteral("inspector-publico"));
        e.obra->ponerModo(ObraEditable::Modo::marca);
        inspector.resize(420, 1500);
        grabar(QStringLiteral("inspector-marca"));
        e.obra->ponerModo(ObraEditable::Modo::sala);
        // The show has no public block, so the room panel would be nearly bare; a question with
        // options and a link give it texts to check.
        e.obra->cambiarCampoDeGrupo(QStringLiteral("publico"), QStringLiteral("preguntas"),
                                    Valor::deLista({Valor::deObjeto({{QStringLiteral("pregunta"), Valor::deTexto(QStringLiteral("¿De dónde eres?"))},
                                                                     {QStringLiteral("opciones"), Valor::deLista({Valor::deTexto(QStringLiteral("Norte")), Valor::deTexto(QStringLiteral("Sur"))})}})}));
        e.obra->cambiarCampoDeGrupo(QStringLiteral("publico"), QStringLiteral("enlaces"),
                                    Valor::deLista({Valor::deObjeto({{QStringLiteral("url"), Valor::deTexto(QStringLiteral("https://tavro.app"))}})}));
        grabar(QStringLiteral("inspector-sala"));

        // Declared before the dialog, so it is destroyed after it. The other way round, the parent
        // would try to delete a child that lives on the stack.
        QWidget dueno;
        dueno.show();
        DialogoTipos tipos(e.obra.get(), &dueno);
        tipos.show();
        QList<QWidget*> botones;
        // A list of BotonBase pointers does not convert to a list of QWidget pointers, so they are
        // copied one by one.
        for (BotonBase* b : tipos.botones())
            botones << b;
        verificarTextos(&tipos, QStringLiteral("inspector-tipos"), botones + lecturasEnVista(&tipos));

        // The broken text stays in the box and the reason shows under it.
        EditorJSON editor(e.obra.get());
        editor.resize(420, 760);
        editor.show();
        editor.area()->editor()->setPlainText(QStringLiteral("{ \"diapositivas\": ["));
        editor.aplicar();
        QVERIFY(editor.error());
        auto* aviso = editor.findChild<Aviso*>();
        QVERIFY(aviso);
        // The notice must carry the very message the editor reports, not a wording of its own.
        QCOMPARE(aviso->texto(), *editor.error());
        // The text box is checked through its viewport, the widget on which a QPlainTextEdit
        // paints its text.
        verificarTextos(&editor, QStringLiteral("inspector-json"),
                        QList<QWidget*>{aviso, editor.area()->editor()->viewport()} + lecturasEnVista(&editor));
    }

};

// Supplies `main` with the application object that widgets need, then runs the slots. The
// generated meta-object code is included after it because a class with Q_OBJECT defined in a
// source file needs that code in the same unit, below the class.
QTEST_MAIN(PruebaInspector)
#include "PruebaInspector.moc"
