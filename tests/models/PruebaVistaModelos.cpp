/*
 * Drives the model screens as a user would, with clicks, keys and searches, against a fake
 * service, and checks both what they show and what they send. Before each test init signs in
 * afresh and serves a six-model library; a test then replaces the replies it cares about before
 * opening a widget or repeating a request. Time comes from two sources: a virtual clock handed to
 * the Vigia, and the shared Reloj, which reads t_ and moves on through avanzar. Replies are
 * asynchronous, so tests wait for a signal or for the busy state to end before they compare.
 */
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonFila.h"
#include "design/BotonTavro.h"
#include "design/FilaBarra.h"
#include "design/Fuentes.h"
#include "design/PestanasGota.h"
#include "models/BotonIcono.h"
#include "models/ColumnaModelos.h"
#include "models/HojaModelo.h"
#include "models/PaginaModelo.h"
#include "models/ProbarModelo.h"
#include "models/RejillaModelos.h"
#include "models/ResultadosModelo.h"
#include "models/VistaModelos.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/Acceso.h"
#include "service/Cambio.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "service/WebTipada.h"
#include "settings/base/Cargando.h"
#include "settings/base/TextoAjuste.h"
#include "support/Capturas.h"
#include "support/Esperar.h"
#include "support/Fixtures.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Lista = QStringList;

namespace {

// Starts from the service's default model and lets the extra keys replace or extend it, so a case
// names just what makes it different.
QJsonObject modelo(const QString& nombre, QJsonObject extra = {})
{
    QJsonObject m = ServicioFalso::modeloWeb(nombre);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// A library of six models of different shapes.
QJsonObject bibliotecaDePrueba(bool admin)
{
    // Order matters: tests refer to models[0], the one in use, and models[1], "soporte_es".
    // "marzo-demo" was born in May and "ventas-norte-2" in March, so a search for the month has to
    // find one by name and the other by date.
    return QJsonObject{
        {"admin", admin},
        {"models",
         QJsonArray{
             modelo("ventas-norte-2", {{"version", "v2.1"}, {"born", "2025-03-05"}, {"in_use", true}, {"accounts", 1200},
                                        {"summary", QJsonObject{{"exactitud", 0.87}}},
                                        {"owner", QJsonObject{{"username", "ana"}, {"avatar", "forma-2"}}}}),
             modelo("soporte_es", {{"born", "2025-07-19"}, {"accounts", 1}, {"summary", QJsonObject{{"exactitud", 0.8}}},
                                   {"owner", QJsonObject{{"name", "Luis Peña"}}}}),
             modelo("clasificador", {{"created", "2025-01-02T08:00:00Z"}}),
             modelo("norte-ventas-3", {{"born", "2024-11-30"}, {"summary", QJsonObject{{"exactitud", 0.9}}}}),
             modelo("tickets-1", {{"summary", QJsonObject{{"exactitud", 0.7}}}}),
             modelo("marzo-demo", {{"born", "2025-05-01"}}),
         }}};
}

// Keeps the given order, so comparing the names checks the filter and the sequence together.
QStringList nombres(const QList<API::Modelo>& modelos)
{
    QStringList l;
    for (const auto& m : modelos)
        l << m.name;
    return l;
}

} // namespace

class PruebaVistaModelos : public QObject {
    Q_OBJECT

    ServicioFalso* servicio = nullptr;
    // Declared before vigia, which holds a raw pointer to this clock: members are destroyed in
    // reverse order, so the clock outlives its user.
    std::unique_ptr<RelojVirtual> reloj;
    std::unique_ptr<Vigia> vigia;
    // The time the shared Reloj reports, in seconds. It isn't reset between tests, so time doesn't
    // jump back for anything that still remembers it.
    double t_ = 1000;

    void avanzar(double segundos)
    {
        // Entrances start from the event loop.
        QCoreApplication::processEvents();
        // Time moves after the pending events have run: an entrance that had not started yet would
        // otherwise begin at the new time and still be at its first frame.
        t_ += segundos;
        Reloj::compartido().latir();
        // Outside a running event loop processEvents leaves deleteLater objects alive, so they are
        // flushed explicitly and replaced widgets don't linger.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Moves animation time on by five seconds first, so the picture isn't taken at the start of an
    // entrance.
    void capturar(QWidget* vista, const QString& nombre)
    {
        avanzar(5);
        capturarAmbos(vista, nombre);
    }

    // Takes JSON with the service's own key style, such as in_use, and converts the keys before
    // building the model, so pages can be tested without loading a library.
    API::Modelo leerModelo(const QJsonObject& o)
    {
        return API::Modelo::fromJson(API::convertirClaves(o));
    }

    // A library screen, shown and loaded.
    std::unique_ptr<VistaModelos> abrirBiblioteca(QSize tamano, std::function<void(const API::Eleccion&)> abrir = {})
    {
        auto vista = std::make_unique<VistaModelos>(vigia.get(), std::move(abrir));
        vista->resize(tamano);
        // The spy exists before show, so the first load can't finish unnoticed. The signal also
        // arrives after a failed load, which fallaDeCarga relies on.
        QSignalSpy cargado(vista.get(), &VistaModelos::cargado);
        vista->show();
        // Gives null when no load ends within five seconds; callers must check the pointer before
        // using it.
        if (!cargado.wait(5000))
            return nullptr;
        return vista;
    }

private slots:
    void initTestCase()
    {
        registrarFuentes();
        servicio = new ServicioFalso(this);
        // The source captures this object, while the shared Reloj lives on after it;
        // cleanupTestCase therefore puts an empty source back.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }

    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    // Runs before every test function and every data row, so session, key store, clock and replies
    // start fresh each time.
    void init()
    {
        // The old Vigia goes first because it points to the clock that is replaced below.
        vigia.reset();
        servicio->limpiar();
        // The account must exist before the sign-in further down, which uses the same name and
        // password.
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // A new in-memory key store keeps credentials of an earlier test, and those of the
        // machine, out of this one.
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        reloj = std::make_unique<RelojVirtual>();
        vigia = std::make_unique<Vigia>(nullptr, reloj.get());
        // esperar blocks until the sign-in has ended, so a test body starts with a session in
        // place.
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        // The default library is served for a non-administrator; a test that needs the rights
        // replaces it before opening the screen.
        servicio->ponerModelosWeb(bibliotecaDePrueba(false));
    }

    // The option editor: trimmed, no repeats (canonically equal texts included), empties the field.
    void opciones_data()
    {
        QTest::addColumn<QString>("nueva");
        QTest::addColumn<Lista>("opciones");
        const QString f = QString::fromUtf8("facturación"), e = QString::fromUtf8("envíos");
        // A new ProbarModelo starts with three options, facturación, envíos and ventas; spaces and
        // tabs around the new text are cut before it is added.
        QTest::newRow("nueva") << " reembolsos\t" << Lista{f, e, "ventas", "reembolsos"};
        QTest::newRow("repetida con espacios") << QString::fromUtf8("  envíos  ") << Lista{f, e, "ventas"};
        // Here the accent is a separate combining character. The text differs in code units from
        // the stored "envíos" but is canonically equal, so it counts as a repeat.
        QTest::newRow("repetida descompuesta") << QString::fromUtf8("envi\u0301os") << Lista{f, e, "ventas"};
        QTest::newRow("otra caja cuenta") << "Ventas" << Lista{f, e, "ventas", "Ventas"};
        QTest::newRow("solo espacios") << " \t " << Lista{f, e, "ventas"};
        // The trimming stops at spaces and tabs: a trailing line break stays and makes the option
        // a different text.
        QTest::newRow("salto de línea no se recorta") << "a\n" << Lista{f, e, "ventas", "a\n"};
    }

    void opciones()
    {
        QFETCH(QString, nueva);
        QFETCH(Lista, opciones);
        ProbarModelo probar(QStringLiteral("m"));
        probar.setNueva(nueva);
        probar.agregarOpcion();
        QCOMPARE(probar.opciones(), opciones);
        // The field is emptied even when the text was refused as blank or repeated, and there is
        // still one chip per option.
        QCOMPARE(probar.nueva(), QString());
        QCOMPARE(probar.campoNueva()->text(), QString());
        QCOMPARE(probar.chips().size(), opciones.size());
    }

    void quitarOpcion()
    {
        ProbarModelo probar(QStringLiteral("m"));
        probar.show();
        // Chip 1 is the second option, "envíos"; its remove button is found by object name and
        // clicked, so the wiring is tested as well as the list.
        auto* quitar = probar.chips().at(1)->findChild<QWidget*>(QStringLiteral("quitar"));
        QTest::mouseClick(quitar, Qt::LeftButton);
        QCOMPARE(probar.opciones(), (Lista{QString::fromUtf8("facturación"), "ventas"}));
    }

    // When "Decidir" can be pressed.
    void habilitar_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("opciones");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("activo");
        // Yes/no needs no options, while a scale with one level is too short. The state must not
        // be empty, but it isn't trimmed: two spaces are enough.
        QTest::newRow("inicio") << "choice" << 3 << "x" << true;
        QTest::newRow("sí o no sin opciones") << "binary" << 0 << "x" << true;
        QTest::newRow("escala con un nivel") << "scale" << 1 << "x" << false;
        QTest::newRow("sin estado") << "choice" << 3 << "" << false;
        QTest::newRow("estado de espacios") << "choice" << 3 << "  " << true;
    }

    void habilitar()
    {
        QFETCH(QString, tipo);
        QFETCH(int, opciones);
        QFETCH(QString, estado);
        QFETCH(bool, activo);
        ProbarModelo probar(QStringLiteral("m"));
        probar.setTipo(tipo);
        // Options can only be removed here, from the three initial ones, so a row can ask for
        // three at most.
        while (probar.opciones().size() > opciones)
            probar.quitarOpcion(0);
        probar.setEstado(estado);
        QCOMPARE(probar.puedeDecidir(), activo);
        // The button must follow the rule after each change, not just at construction.
        QCOMPARE(probar.botonDecidir()->isEnabled(), activo);
    }

    void tipos()
    {
        ProbarModelo probar(QStringLiteral("m"));
        probar.show();
        QVERIFY(probar.puedeDecidir());
        // The request nests its single question under the key "q", inside "questions".
        const QJsonObject inicial = probar.pedido().value("questions").toObject().value("q").toObject();
        QCOMPARE(inicial.value("options").toObject().keys().size(), 3);
        probar.setTipo(QStringLiteral("binary"));
        QVERIFY(probar.editorOpciones()->isHidden());
        // A yes/no question is sent without an "options" key. QJsonObject returns keys sorted, so
        // "ask" comes before "type" regardless of insertion order.
        QCOMPARE(probar.pedido().value("questions").toObject().value("q").toObject().keys(), (QStringList{"ask", "type"}));
        probar.setTipo(QStringLiteral("scale"));
        QVERIFY(!probar.editorOpciones()->isHidden());
        QCOMPARE(probar.campoNueva()->placeholderText(), QStringLiteral("+ nivel"));
        // The options survive the trip through the yes/no kind: hiding the editor doesn't clear
        // them.
        QCOMPARE(probar.chips().size(), 3);
    }

    // The answer: the reading, the bars, the chip, the time; failures keep the last answer.
    void decidir()
    {
        ProbarModelo probar(QStringLiteral("mi modelo"));
        probar.resize(700, 700);
        probar.show();
        QSignalSpy respondido(&probar, &ProbarModelo::respondido);
        probar.decidir();
        QVERIFY(respondido.wait(5000));
        // Keeps only the POSTs under the models path, so the sign-in from init doesn't count. The
        // space in the model's name must travel as %20.
        QByteArrayList rutas;
        for (const auto& p : servicio->peticiones())
            if (p.metodo == u"POST" && p.rutaCodificada.startsWith("/api/models"))
                rutas << p.rutaCodificada;
        QCOMPARE(rutas, QByteArrayList{"/api/models/mi%20modelo/decide"});
        QCOMPARE(probar.respuesta()->texto, QString::fromUtf8("facturación"));
        QCOMPARE(probar.areaRespuesta()->findChildren<FilaBarra*>().size(), 3);
        QVERIFY(!probar.areaRespuesta()->findChild<QWidget*>(QStringLiteral("chipAbstiene")));

        // Eight probabilities: the five highest, highest first; abstaining shows the chip.
        QJsonObject probs;
        // Gives o0 to o7 the values 0.01 to 0.08, so the five highest run from o7 (0.08) down to
        // o3 (0.04).
        for (int i = 0; i < 8; ++i)
            probs.insert(QStringLiteral("o%1").arg(i), 0.01 * (i + 1));
        servicio->ponerDecisionModelo(ServicioFalso::json(QJsonObject{
            {"answers", QJsonObject{{"q", QJsonObject{{"answer", "o7"}, {"probabilities", probs}, {"abstain", true}, {"confidence", 0.08}}}}},
            {"ms", 1234.5}}));
        probar.decidir();
        QVERIFY(respondido.wait(5000));
        // Bars of the previous answer may still be waiting for deletion, and findChildren would
        // count them along with the new five.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto barras = probar.areaRespuesta()->findChildren<FilaBarra*>();
        QCOMPARE(barras.size(), 5);
        QCOMPARE(barras.first()->nombre(), QStringLiteral("o7"));
        QCOMPARE(barras.last()->nombre(), QStringLiteral("o3"));
        QVERIFY(probar.areaRespuesta()->findChild<QWidget*>(QStringLiteral("chipAbstiene")));
        // 1234.5 ms is rounded up to a whole 1235.
        QVERIFY(probar.areaRespuesta()->findChild<TextoAjuste*>(QStringLiteral("textoMeta"))->texto().endsWith("1235 ms"));

        // A failure shows its text and keeps the answer; an empty body changes nothing.
        servicio->ponerDecisionModelo(ServicioFalso::json(QJsonObject{{"detail", "El modelo no responde."}}, 503));
        probar.decidir();
        // A failed request is awaited through the busy flag, not the respondido signal, which
        // stands for an answer.
        QTRY_VERIFY(!probar.cambio()->ocupado());
        QCOMPARE(probar.cambio()->falla(), std::optional<QString>("El modelo no responde."));
        QCOMPARE(probar.respuesta()->texto, QStringLiteral("o7"));
        servicio->ponerDecisionModelo(ServicioFalso::vacia(200));
        probar.decidir();
        QTRY_VERIFY(!probar.cambio()->ocupado());
        // The empty reply doesn't count as a failure, and the message of the earlier one is gone,
        // while the answer "o7" remains.
        QVERIFY(!probar.cambio()->falla());
        QCOMPARE(probar.respuesta()->texto, QStringLiteral("o7"));
    }

    // «Decidir», then the kind and the question change while it decides: the late answer is not shown
    // under the new question; asked again, the answer is the new question's.
    void respuestaDeOtraPregunta()
    {
        ProbarModelo probar(QStringLiteral("m"));
        probar.resize(700, 700);
        probar.show();
        // Holds back reply bodies, which leaves the request pending while the question is edited.
        servicio->retenerCuerpos(0);
        QTest::mouseClick(probar.botonDecidir(), Qt::LeftButton);
        QVERIFY(probar.cambio()->ocupado());
        // Waits until the service has the request; otherwise the edits below could happen before
        // the old question was sent.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/api/models/m/decide")).size(), 1);

        PestanasGota* pestanas = probar.pestanas();
        // Two and a half tab widths from the strip's left edge is the middle of the third tab,
        // yes/no.
        const QPoint siONo(int(pestanas->franja().left() + pestanas->anchoPestana() * 2.5), int(pestanas->franja().center().y()));
        QTest::mouseClick(pestanas, Qt::LeftButton, {}, siONo);
        QCOMPARE(probar.tipo(), QStringLiteral("binary"));
        QPlainTextEdit* pregunta = nullptr;
        // The widget holds several text fields, so the question's is recognised by its current
        // text.
        for (QPlainTextEdit* campo : probar.findChildren<QPlainTextEdit*>())
            if (campo->toPlainText() == probar.pregunta())
                pregunta = campo;
        QVERIFY(pregunta);
        // Selects the old text first, so typing replaces it instead of adding to it.
        QTest::keyClick(pregunta, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pregunta, QString::fromUtf8("¿Es urgente?"));
        QCOMPARE(probar.pregunta(), QString::fromUtf8("¿Es urgente?"));

        // Lets the late answer through and then stops holding, or the second request below would
        // hang too.
        servicio->soltarCuerpos();
        servicio->retenerCuerpos(std::nullopt);
        QTRY_VERIFY(!probar.cambio()->ocupado());
        QVERIFY(!probar.cambio()->falla());
        // The late reply is dropped quietly: no answer, no failure, and the answer area stays
        // hidden.
        QVERIFY(!probar.respuesta());
        QVERIFY(probar.areaRespuesta()->isHidden());

        servicio->ponerDecisionModelo(ServicioFalso::json(QJsonObject{
            {"answers", QJsonObject{{"q", QJsonObject{{"type", "binary"}, {"answer", true}, {"probability", 0.8}}}}}}));
        QTest::mouseClick(probar.botonDecidir(), Qt::LeftButton);
        QTRY_VERIFY(!probar.cambio()->ocupado());
        QVERIFY(probar.respuesta());
        QCOMPARE(probar.respuesta()->texto, QString::fromUtf8("Sí"));
        // Reads the last request to prove that the new answer belongs to the new wording, not just
        // that the text on screen changed.
        const QJsonObject enviado = servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/models/m/decide"))->json();
        QCOMPARE(enviado["questions"]["q"]["ask"].toString(), QString::fromUtf8("¿Es urgente?"));
    }

    // A load held by the service ends after a later one (F5): the older library never replaces the newer.
    void cargaTardia()
    {
        auto vista = abrirBiblioteca(QSize(1100, 800));
        QVERIFY(vista);
        QCOMPARE(vista->modelosMostrados().size(), 6);
        // The reply to the next F5 is held, so that load stays open while a later one overtakes
        // it.
        servicio->retenerCuerpos(0);
        QTest::keyClick(vista.get(), Qt::Key_F5);
        // Two requests: the load on opening and the held one. Waiting here makes sure the held
        // request got in before the library is swapped.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/models")).size(), 2);
        // Later replies flow again, but the one already held stays held until soltarCuerpos.
        servicio->retenerCuerpos(std::nullopt);
        servicio->ponerModelosWeb(QJsonObject{{"admin", false}, {"models", QJsonArray{modelo("ventas-norte-3")}}});
        QSignalSpy cargado(vista.get(), &VistaModelos::cargado);
        QTest::keyClick(vista.get(), Qt::Key_F5);
        QVERIFY(cargado.wait(5000));
        QCOMPARE(nombres(vista->modelosMostrados()), QStringList{"ventas-norte-3"});
        // The overtaken load still emits cargado when it ends. That signal proves the old reply
        // was handled, so the unchanged list isn't just a matter of timing.
        servicio->soltarCuerpos();
        QVERIFY(cargado.wait(5000));
        QCOMPARE(nombres(vista->modelosMostrados()), QStringList{"ventas-norte-3"});
    }

    // The library: search, no match, columns.
    void biblioteca()
    {
        auto vista = abrirBiblioteca(QSize(1100, 800));
        QVERIFY(vista);
        QCOMPARE(vista->modelosMostrados().size(), 6);
        QCOMPARE(vista->rejilla()->columnas(), 2);
        QVERIFY(!vista->rejilla()->celdas().isEmpty());
        // The first cell is "ventas-norte-2", the model in use, which the grid marks.
        QVERIFY(vista->rejilla()->celdas().first()->marcada());
        capturar(vista.get(), QStringLiteral("modelos-dos-columnas"));

        vista->setBusqueda(QStringLiteral("en uso"));
        QCOMPARE(nombres(vista->modelosMostrados()), QStringList{"ventas-norte-2"});
        vista->setBusqueda(QStringLiteral("MARZO"));
        // One match comes from the birth date written in words, the other from the name; the
        // results keep the library's order.
        QCOMPARE(nombres(vista->modelosMostrados()), (QStringList{"ventas-norte-2", "marzo-demo"}));
        vista->setBusqueda(QStringLiteral("norte ventas"));
        QCOMPARE(nombres(vista->modelosMostrados()), (QStringList{"ventas-norte-2", "norte-ventas-3"}));
        vista->setBusqueda(QStringLiteral("pena"));
        // Typed without the tilde, it finds the model through its owner's name, Peña.
        QCOMPARE(nombres(vista->modelosMostrados()), QStringList{"soporte_es"});
        QVERIFY(vista->mensajeModelos()->isHidden());

        vista->setBusqueda(QStringLiteral("  zzz \t"));
        QVERIFY(vista->modelosMostrados().isEmpty());
        QVERIFY(!vista->mensajeModelos()->isHidden());
        // The message quotes the search without the blanks around it.
        QCOMPARE(vista->mensajeModelos()->texto(), QString::fromUtf8("Ningún modelo coincide con «zzz»."));
        QVERIFY(!vista->botonBorrar()->isHidden());
        capturar(vista.get(), QStringLiteral("modelos-sin-coincidencias"));
        QTest::mouseClick(vista->botonBorrar(), Qt::LeftButton, {}, vista->botonBorrar()->rect().center());
        QCOMPARE(vista->busqueda(), QString());
        QCOMPARE(vista->modelosMostrados().size(), 6);

        // Checks both sides of the limit: 761 wide still has two columns, 760 has one.
        vista->resize(761, 800);
        QCOMPARE(vista->rejilla()->columnas(), 2);
        vista->resize(760, 800);
        QCOMPARE(vista->rejilla()->columnas(), 1);
        capturar(vista.get(), QStringLiteral("modelos-una-columna"));
    }

    void bibliotecaVacia()
    {
        servicio->ponerModelosWeb(QJsonObject{{"models", QJsonArray()}, {"admin", false}});
        auto vista = abrirBiblioteca(QSize(800, 600));
        QVERIFY(vista);
        // With no models at all the search text doesn't matter: the empty-library message takes
        // the place of the no-match one.
        vista->setBusqueda(QStringLiteral("algo"));
        QCOMPARE(vista->mensajeModelos()->texto(), VistaModelos::textoSinModelos());
    }

    // A failed read shows only while nothing has been read.
    void fallaDeCarga()
    {
        // Set before opening, so the very first read fails and its text appears in the loading
        // area.
        servicio->responder("GET", "/api/models", ServicioFalso::json(QJsonObject{{"detail", "Servicio en mantenimiento."}}, 503));
        auto vista = abrirBiblioteca(QSize(800, 600));
        QVERIFY(vista);
        QVERIFY(vista->cargando());
        QCOMPARE(vista->cargando()->falla(), std::optional<QString>("Servicio en mantenimiento."));
        servicio->responder("GET", "/api/models", ServicioFalso::json(bibliotecaDePrueba(false)));
        esperar(vista->cargar());
        QVERIFY(!vista->cargando());
        // Once a library has been read, a failed reload brings back neither the loading area nor
        // an empty list: the six models stay.
        servicio->responder("GET", "/api/models", ServicioFalso::json(QJsonObject{{"detail", "Otra vez no."}}, 503));
        esperar(vista->cargar());
        QVERIFY(!vista->cargando());
        QCOMPARE(vista->modelosMostrados().size(), 6);
    }

    // The runs going on now, and choosing one.
    void vivas()
    {
        servicio->ponerCorridas(QJsonArray{
            QJsonObject{{"name", "ajuste-fino"}, {"updated", "2025-03-05T10:20:30Z"}, {"live", true}, {"phase", "train"}, {"step", 3},
                        {"total", 4}, {"owner", QJsonObject{{"username", "ana"}}}},
            QJsonObject{{"name", "viejo"}, {"updated", "2025-03-05T10:20:30Z"}, {"live", false}, {"phase", "listo"}}});
        // The runs reach the screen through the Vigia, so it must have both before the view opens;
        // the stopped, finished one is then filtered out by the view.
        QTRY_COMPARE(vigia->corridas().size(), 2);
        // Declared before the view, whose callback refers to it, so it is still there when the
        // view is destroyed.
        std::optional<API::Eleccion> elegida;
        auto vista = abrirBiblioteca(QSize(1100, 800), [&](const API::Eleccion& e) { elegida = e; });
        QVERIFY(vista);
        QCOMPARE(vista->filasVivas().size(), 1);
        QVERIFY(!vista->bloqueVivos()->isHidden());
        capturar(vista.get(), QStringLiteral("modelos-entrenando"));
        QTest::mouseClick(vista->filasVivas().first(), Qt::LeftButton, {}, vista->filasVivas().first()->rect().center());
        QVERIFY(elegida);
        // The choice carries the owner's user name as well as the run's name.
        QCOMPARE(*elegida, (API::Eleccion{QStringLiteral("ajuste-fino"), QStringLiteral("ana")}));
        // The search applies to the runs too, and the block disappears when none is left.
        vista->setBusqueda(QStringLiteral("otro"));
        QVERIFY(vista->bloqueVivos()->isHidden());
    }

    // The run place's list: Escape or the back button returns to the run view.
    void volver()
    {
        int vueltas = 0;
        ColumnaModelos columna(vigia.get(), [&] { ++vueltas; }, {});
        columna.resize(1100, 700);
        columna.show();
        columna.activateWindow();
        // A widget gets keyboard focus only in an active window, so the test waits for that before
        // focusing the search field.
        QVERIFY(QTest::qWaitForWindowActive(&columna));
        columna.vista()->campoBusqueda()->setFocus();
        QTest::keyClick(columna.vista()->campoBusqueda(), Qt::Key_Escape);
        QCOMPARE(vueltas, 1);
        QTest::mouseClick(columna.botonVolver(), Qt::LeftButton, {}, columna.botonVolver()->rect().center());
        QCOMPARE(vueltas, 2);
    }

    // A model's page: header, activation for administrators only, results.
    void pagina()
    {
        servicio->ponerModelosWeb(bibliotecaDePrueba(true));
        // The fixture is joined in as raw text under "progress", so the page parses the file's
        // contents without a round trip through another JSON document.
        servicio->ponerDetalleModelo(QStringLiteral("soporte_es"),
                                     ServicioFalso::texto("{\"progress\": " + leerFixture("runs/terminado-tavro/artefactos/progreso.json") + "}",
                                                          200, "application/json"));
        auto vista = abrirBiblioteca(QSize(1100, 800));
        QVERIFY(vista);
        vista->abrirModelo(vista->biblioteca()->models[1]);
        // Closing the sheet deletes it, and the QPointer then turns null, which is what the wait
        // after Escape looks for.
        QPointer<HojaModelo> hoja = vista->hoja();
        QVERIFY(hoja);
        PaginaModelo* pagina = hoja->pagina();
        QSignalSpy cargado(pagina, &PaginaModelo::cargado);
        QVERIFY(cargado.wait(5000));
        QVERIFY(pagina->resultados());
        QVERIFY(pagina->tarjetaActivacion());
        // This owner has a name but no user name, so the name is what appears.
        QCOMPARE(pagina->findChild<TextoAjuste*>(QStringLiteral("textoDueno"))->texto(), QString::fromUtf8("Luis Peña"));
        QVERIFY(pagina->findChild<TextoAjuste*>(QStringLiteral("textoFecha"))->texto().startsWith(QString::fromUtf8("Nació el ")));
        QSignalSpy respondido(pagina->probar(), &ProbarModelo::respondido);
        pagina->probar()->decidir();
        QVERIFY(respondido.wait(5000));
        capturar(hoja, QStringLiteral("pagina-modelo"));
        // Captures the widget inside the scroll area, so parts outside the visible frame are
        // included.
        capturar(pagina->area()->widget(), QStringLiteral("pagina-modelo-completa"));

        // "Usar" makes it the platform's model; closing the page reloads the library.
        QSignalSpy enUso(pagina, &PaginaModelo::enUsoCambio);
        QTest::mouseClick(pagina->botonUsar(), Qt::LeftButton, {}, pagina->botonUsar()->rect().center());
        QVERIFY(enUso.wait(5000));
        QVERIFY(pagina->enUso());
        QVERIFY(pagina->botonUsar()->isHidden());
        QVERIFY(!pagina->cambio()->falla());
        QCOMPARE(servicio->ultima("PUT", "/api/models/active")->json(), (QJsonObject{{"nombre", "soporte_es"}}));
        // Created before the page is closed, so the reload that closing sets off can't be missed.
        QSignalSpy recargado(vista.get(), &VistaModelos::cargado);
        QTest::keyClick(pagina, Qt::Key_Escape);
        QTRY_VERIFY(!hoja);
        QVERIFY(!vista->abierto());
        QVERIFY(recargado.wait(5000));
        // Activation moves the mark: soporte_es gains it and the first model, which had it, loses
        // it.
        QVERIFY(vista->biblioteca()->models[1].inUse);
        QVERIFY(!vista->biblioteca()->models[0].inUse);
        // The cells may be rebuilt after the data has arrived, so this retries; the size test
        // comes first because at(1) needs two cells.
        QTRY_VERIFY(vista->rejilla()->celdas().size() > 1 && vista->rejilla()->celdas().at(1)->marcada());
    }

    void paginaSinAdministrador()
    {
        PaginaModelo pagina(leerModelo(modelo("tickets-1")), false, {});
        pagina.resize(900, 760);
        // A null progress is a successful reply with nothing to draw, unlike the unknown model in
        // activacionRechazada, which leaves its failure on screen.
        servicio->ponerDetalleModelo(QStringLiteral("tickets-1"), ServicioFalso::json(QJsonObject{{"progress", QJsonValue::Null}}));
        QSignalSpy cargado(&pagina, &PaginaModelo::cargado);
        pagina.show();
        QVERIFY(cargado.wait(5000));
        // Without the rights the activation card isn't built, but the model can still be tried.
        QVERIFY(!pagina.tarjetaActivacion());
        QVERIFY(pagina.probar());
        // No progress: nothing in the results area, no spinner for ever.
        QVERIFY(!pagina.cargando());
        QVERIFY(!pagina.resultados());
    }

    void activacionRechazada()
    {
        // The page was opened as administrator, but the service refuses.
        PaginaModelo pagina(leerModelo(modelo("tickets-1")), true, {});
        pagina.resize(900, 760);
        pagina.show();
        QSignalSpy cargado(&pagina, &PaginaModelo::cargado);
        QVERIFY(cargado.wait(5000));
        QVERIFY(pagina.cargando());
        // No detail was set for this model, so the service answers that it doesn't exist.
        // Activation is still attempted, since it doesn't depend on the results.
        QCOMPARE(pagina.cargando()->falla(), std::optional<QString>("No existe ese modelo."));
        pagina.usar();
        QTRY_VERIFY(!pagina.cambio()->ocupado());
        QCOMPARE(pagina.cambio()->falla(), std::optional<QString>("Solo un administrador puede elegir el modelo."));
        // A refusal must leave things as they were: not in use, with the button visible and
        // enabled for another attempt.
        QVERIFY(!pagina.enUso());
        QVERIFY(!pagina.botonUsar()->isHidden());
        QVERIFY(pagina.botonUsar()->isEnabled());
        capturar(&pagina, QStringLiteral("pagina-activacion-rechazada"));
    }

    void resultados()
    {
        const auto p = Progreso::initDesdeDatos(leerFixture("runs/terminado-tavro/artefactos/progreso.json"));
        // Stops the test if the fixture can't be parsed, before p is dereferenced.
        QVERIFY(p);
        ResultadosModelo r(*p, std::nullopt);
        QVERIFY(r.findChild<QWidget*>(QStringLiteral("pildoraGanancia")));
        QVERIFY(r.findChild<QWidget*>(QStringLiteral("tarjetaPerdida")));
        QVERIFY(r.findChild<QWidget*>(QStringLiteral("tarjetaIdiomas")));
        // A copy with pieces taken out, to see each part vanish: without a "before" there is no
        // gain pill or earlier figure, a single loss value makes no chart card, and an empty
        // abstention list makes no card.
        Progreso sinAntes = *p;
        sinAntes.antes.reset();
        sinAntes.perdidas = {0.5};
        sinAntes.abstencion.clear();
        // The "after" measure itself stays and just its accuracy is cleared, so the figure is
        // still drawn, as a dash.
        sinAntes.despues->exactitud.reset();
        ResultadosModelo r2(sinAntes, std::nullopt);
        QVERIFY(!r2.findChild<QWidget*>(QStringLiteral("pildoraGanancia")));
        QVERIFY(!r2.findChild<QWidget*>(QStringLiteral("textoAntes")));
        QVERIFY(!r2.findChild<QWidget*>(QStringLiteral("tarjetaPerdida")));
        QVERIFY(!r2.findChild<QWidget*>(QStringLiteral("tarjetaAbstencion")));
        QCOMPARE(r2.findChild<TextoAjuste*>(QStringLiteral("cifraExactitud"))->texto(), QString::fromUtf8("—"));
    }
};

// Unlike the guiless variant, this creates an application that can show widgets, which the tests
// above need for clicks, focus and captures.
QTEST_MAIN(PruebaVistaModelos)
#include "PruebaVistaModelos.moc"
