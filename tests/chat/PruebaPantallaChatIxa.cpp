/*
 * Drives the Ixa chat screen and its message bubbles with Qt Test while a fake service answers the
 * requests. Before a test runs, the service is emptied and Ana is signed in; the test then sets up
 * conversations, answers or refusals, shows a fresh screen, acts on it with clicks, keys or direct
 * calls, and waits for the outcome. Two clocks are under the tests' control: one handed to the
 * session object, and the design clock, which stands still until a test moves it. The bubble tests
 * need no screen: they grow a text piece by piece and compare the result with the same text
 * composed in one go. Replies can be held back and released out of order, which is how the
 * late-answer cases are staged, so what gets set up before the screen is shown matters.
 */
#include "chat/Burbuja.h"
#include "chat/ChatIxaNube.h"
#include "chat/IconoIxa.h"
#include "chat/PantallaChatIxa.h"
#include "creations/HojaRenombrar.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/Acceso.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The title is a QJsonValue rather than a string so that a conversation can have a null one; the
// tests expect the screen to name such a conversation «Conversación nueva».
QJsonObject conversacion(qint64 id, const QJsonValue& titulo, const QString& updated)
{
    return QJsonObject{{"id", id}, {"title", titulo}, {"updated", updated}};
}

// Times are relative to now and in UTC, cut to whole seconds by Qt::ISODate: haceMinutos(60 * 26)
// is 26 hours ago, whatever day the test runs.
QString haceMinutos(int m) { return QDateTime::currentDateTimeUtc().addSecs(-60 * m).toString(Qt::ISODate); }

} // namespace

class PruebaPantallaChatIxa : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    // Declared before `vigia`, which holds a plain pointer to it, and `vigia` before `pantalla`
    // for the same reason: members are destroyed in reverse order, so the one pointed at goes
    // last.
    std::unique_ptr<RelojVirtual> reloj;
    std::unique_ptr<Vigia> vigia;
    std::unique_ptr<PantallaChatIxa> pantalla;
    // The design clock's reading in seconds, handed out by the source set in initTestCase. It
    // carries on from one test to the next, so tests work with steps of time, not with its value.
    double t_ = 1000;

    // Moves the design clock on by `segundos` and runs one frame of every animation.
    void avanzar(double segundos)
    {
        // The time has to move before the frame runs: the frame reads this value through the
        // clock's source and would otherwise find that no time had passed.
        t_ += segundos;
        Reloj::compartido().latir();
        // Widgets let go with deleteLater stay children until this event is delivered. Delivering
        // it here lets a caller count the fading pictures right after the call, with no turn of
        // the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pictures are taken with every entrance and exit finished, and must show `elementos` whole,
    // in light and in dark.
    void revisar(QWidget* vista, const QString& nombre, const QList<QWidget*>& elementos)
    {
        // Five seconds is ten times the 0.5 s spring of the entrances, so nothing is still moving
        // when the picture is taken.
        avanzar(5);
        const QStringList faltas = revisarCaptura(vista, nombre, elementos);
        // A failed QVERIFY2 returns from this helper alone and the test goes on. A caller that
        // must stop there has to ask QTest::currentTestFailed() afterwards.
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
    }

    // The fading pictures left by rows and bubbles that went away.
    qsizetype rastros() const { return pantalla->findChildren<QWidget*>(QStringLiteral("rastro")).size(); }

    // `cuantas` counts from one over the replies the service has started since it was emptied: 2
    // waits for two and returns the one at index 1. Null when the wait runs out, so callers check
    // it before use.
    std::shared_ptr<ServicioFalso::Emision> esperarEmision(qsizetype cuantas)
    {
        if (!QTest::qWaitFor([&] { return servicio->emisiones().size() >= cuantas; }))
            return nullptr;
        return servicio->emisiones().at(cuantas - 1);
    }

    // Text the input method commits to the field, as an emoji picker does.
    void escribirConMetodo(const QString& texto)
    {
        // QTest::keyClicks types one key per UTF-16 unit, which would break an emoji such as 💡
        // into two halves. The commit string puts it in whole, and sendEvent returns once the
        // field has handled it.
        QInputMethodEvent evento;
        evento.setCommitString(texto);
        QApplication::sendEvent(pantalla->campo(), &evento);
    }

    // The sidebar row of conversation `id`.
    QWidget* fila(qint64 id) const
    {
        // Rows carry no id here, so the row is found by its place: row i is taken to show
        // conversation i. With the list 7, 6, 5, fila(6) is the row at index 1.
        const auto& lista = pantalla->chat()->conversaciones();
        // Bounded by both lists, as the rows may not have caught up with the conversations yet;
        // null then, as for an unknown id.
        for (qsizetype i = 0; i < lista.size() && i < pantalla->filas().size(); ++i)
            if (lista.at(i).id == id)
                return pantalla->filas().at(i);
        return nullptr;
    }

    // A right click on the row of `id` and a click on `entrada` in its menu.
    bool elegirEnMenu(qint64 id, const QString& entrada)
    {
        // Finds the row, arms a callback that will work the menu, and then sends the right click.
        // The result has three states: empty until the callback has run, false when there was no
        // menu or no such entry, true once the entry was clicked.
        QWidget* f = fila(id);
        if (!f)
            return false;
        // Run by the menu's own event loop once it is open, or after the click when none opened.
        auto elegida = std::make_shared<std::optional<bool>>();
        // Armed before the click is sent, because an open menu keeps sendEvent from returning
        // until it closes. The row is the timer's context: if it goes away first, the callback
        // never runs, the wait below runs out and the answer is false.
        QTimer::singleShot(0, f, [elegida, entrada] {
            *elegida = false;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->text() == entrada) {
                    // actionGeometry is in the menu's own coordinates, which is what mouseClick
                    // expects for the menu.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    *elegida = true;
                    return;
                }
            // Without the entry the menu must still be closed, or its event loop would keep the
            // test inside sendEvent.
            menu->close();
        });
        // What the window hands the row for a right click (QTest's clicks skip the window).
        const QPoint punto = f->rect().center();
        // The event takes the position twice, in the row's coordinates and in the screen's; the
        // second is mapped from the first so that the two agree.
        QContextMenuEvent clic(QContextMenuEvent::Mouse, punto, f->mapToGlobal(punto));
        QApplication::sendEvent(f, &clic);
        // When no menu opened, the callback has not run yet at this point; this wait gives it its
        // turn.
        QTest::qWaitFor([&] { return elegida->has_value(); });
        return elegida->value_or(false);
    }

    // The rename sheet of `id`, from its row's menu, with `nombre` typed over the old name and Return.
    bool renombrarConTeclas(qint64 id, const QString& nombre)
    {
        // The sheet has to be up as soon as the entry was chosen; if it is not, there is no field
        // to type in.
        if (!elegirEnMenu(id, QStringLiteral("Cambiar el nombre…")) || !pantalla->hoja())
            return false;
        QLineEdit* campo = pantalla->hoja()->campo();
        // Selects the old name, so that the first key typed replaces it instead of adding to it.
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, nombre);
        QTest::keyClick(campo, Qt::Key_Return);
        // True means that the sheet closed, not that the service took the name: in
        // rechazadoYLuegoTomado the first attempt returns true although its request is refused.
        return QTest::qWaitFor([&] { return !pantalla->hoja(); });
    }

    // The title as shown, not as stored: a null one comes back as «Conversación nueva». An empty
    // string means that the id is not in the list.
    QString titulo(qint64 id) const
    {
        for (const auto& c : pantalla->chat()->conversaciones())
            if (c.id == id)
                return ChatIxaNube::tituloDe(c);
        return {};
    }

    // A new screen on the current session, so what the service should answer, hold back or refuse
    // on first load has to be set before the call. The fixed size keeps pictures and scrolling the
    // same from run to run.
    void mostrar()
    {
        pantalla = std::make_unique<PantallaChatIxa>(vigia.get());
        pantalla->resize(1180, 760);
        pantalla->show();
        QVERIFY(QTest::qWaitForWindowExposed(pantalla.get()));
    }

    // Three conversations, newest first: 7 from five minutes ago, 6 without a title from 26 hours
    // ago, 5 from nine days ago. The screen opens 7 by itself, so tests wait for its two messages.
    void conversaciones()
    {
        servicio->ponerConversaciones(QJsonArray{conversacion(7, "Ideas para la charla", haceMinutos(5)),
                                                 conversacion(6, QJsonValue::Null, haceMinutos(60 * 26)),
                                                 conversacion(5, "Correo de agradecimiento", haceMinutos(60 * 24 * 9))});
        // Both messages carry Markdown marks, since conversacionAbierta checks that the user's
        // stay as typed and Ixa's are turned into formatting. Conversation 6 is given no messages,
        // so a first exchange there makes exactly two.
        servicio->ponerMensajes(7, QJsonArray{
            QJsonObject{{"role", "user"}, {"content", "¿Cómo empiezo una charla para estudiantes? *sin* nervios"}},
            QJsonObject{{"role", "assistant"},
                        {"content", "Empieza con **una pregunta** que les toque de cerca, luego cuenta una historia "
                                    "_corta_.\n\n1. Saluda.\n2. Usa `ejemplos` reales.\n\nMás en [tavro.ai](https://tavro.ai)."}},
        });
    }

    // With the first list held back, presses «Nueva conversación» and types `texto`; false when
    // the list is never asked for or the field never takes the keyboard.
    bool escribirEnNuevaConListaRetenida(const QString& texto)
    {
        conversaciones();
        // Held back before the screen is shown, or the first request would be answered before the
        // test could act.
        servicio->retenerRespuestas("GET", "/v1/ixa/conversations");
        mostrar();
        // Pressing the button only once the request is under way makes sure that the user's choice
        // comes between the question and its answer.
        if (!QTest::qWaitFor([&] { return servicio->respuestasRetenidas() == 1; }))
            return false;
        QTest::mouseClick(pantalla->botonNueva(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return pantalla->campo()->hasFocus(); }))
            return false;
        QTest::keyClicks(pantalla->campo(), texto);
        return true;
    }

    // With the list shown, clicks conversation 6 while its messages are held back; false when
    // the list never shows or the messages are never asked for.
    bool abrirConMensajesRetenidos()
    {
        conversaciones();
        mostrar();
        // Waiting for the two bubbles as well matters: the pattern set next also matches
        // conversation 7, whose own messages must have arrived or they would be the ones held.
        if (!QTest::qWaitFor([&] { return pantalla->filas().size() == 3 && pantalla->burbujas().size() == 2; }))
            return false;
        servicio->retenerRespuestas("GET", "/v1/ixa/conversations/*");
        QTest::mouseClick(fila(6), Qt::LeftButton);
        // One held reply means that the request for conversation 6 is out and unanswered, the
        // state the callers start from.
        return QTest::qWaitFor([&] { return servicio->respuestasRetenidas() == 1; });
    }

private slots:
    void initTestCase()
    {
        // Comes before the tests build widgets, because text is measured with the fonts and
        // heights and pictures depend on them.
        registrarFuentes();
        servicio = new ServicioFalso(this);
        // From here on animations see the time in `t_`, so a slow machine does not move them along
        // between two checks.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }

    // The source captures this object, so it is taken off the shared clock before the object goes.
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    // Runs before each test and each data row, and takes the old objects down in order of use: the
    // screen points to the session and the session to the clock.
    void init()
    {
        pantalla.reset();
        vigia.reset();
        servicio->limpiar();
        // Comes after limpiar, which empties the service, and before the sign-in below, which
        // needs the account.
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        // Replaced only now that the old session, which pointed to the previous clock, is gone.
        reloj = std::make_unique<RelojVirtual>();
        vigia = std::make_unique<Vigia>(nullptr, reloj.get());
        // esperar waits for the service's answer, so the session is in place when a test begins.
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
    }

    void cleanup()
    {
        pantalla.reset();
        // The preference is shared by the whole process: left set by the «menos movimiento» row of
        // entradaYSalida, it would switch off motion in the tests after it.
        Preferencias::compartidas().quitar(QStringLiteral("menosMovimiento"));
    }

    void icono()
    {
        // Side 60: two capsules 7.8 by 15.6, 8.4 apart, centred.
        const QRectF a = IconoIxa::ojo(60, 0), b = IconoIxa::ojo(60, 1);
        QCOMPARE(a.size(), QSizeF(7.8, 15.6));
        QCOMPARE(b.left() - a.right(), 8.4);
        // Equal margins on both sides: the eyes and the gap take 7.8 + 8.4 + 7.8 = 24 of 60,
        // leaving 18 at each end, so the left edge at 18 and the right edge at 42 add up to 60.
        QCOMPARE(a.left() + b.right(), 60.0);
        QCOMPARE(a.center().y(), 30.0);
    }

    // A reply grown piece by piece reads exactly as the same text composed at once.
    void burbujaQueCrece_data()
    {
        QTest::addColumn<QString>("texto");
        // UTF-16 units per piece, not visible characters; at 1 an emoji arrives in two halves.
        QTest::addColumn<int>("pieza");
        QTest::newRow("párrafos") << QStringLiteral("Uno **dos** tres.\n\nCuatro *cinco*\n\n`seis` [siete](https://a.b) ~~ocho~~") << 3;
        // The closing marks come many pieces after the opening ones, so words already shown as
        // plain text have to turn bold afterwards.
        QTest::newRow("cierre tardío") << QStringLiteral("abre **y cierra mucho después** fin\n\notro *párrafo*") << 1;
        // Half of a surrogate pair that never gets its other half, followed by more text.
        QTest::newRow("roto") << QStringLiteral("a **b** ") + QChar(0xD83D) + QStringLiteral(" c\n\n*d*") << 2;
        QTest::newRow("sueltos que se cierran") << QStringLiteral("*a _b `c ~d [e](https://a.b) e* y_ z` ~ fin") << 1;
        QTest::newRow("emoji partido entre piezas") << QStringLiteral("ñandú 🐦 **vuela**\n\nsí 🐦") << 1;
        QTest::newRow("código que se alarga") << QStringLiteral("`` a ` b `` y **c**") << 2;
        QTest::newRow("salto de párrafo en dos piezas") << QStringLiteral("*a\n\nb* **c**\n\n~~d~~") << 1;
        // One unit at a time, a Windows line end is always cut in two: the text ends in a carriage
        // return at one piece and gets its line feed at the next, and must still count as one
        // break.
        QTest::newRow("finales de línea de Windows") << QStringLiteral("Uno\r\n**dos**\r\n\r\ntres *cuatro*\rcinco\r\n`seis`") << 1;
        // Pieces of 4 mix both cases: the first is «Uno» with its carriage return and the line
        // feed comes in the second, while the fourth is exactly the two line ends of the paragraph
        // break.
        QTest::newRow("finales de Windows en una pieza") << QStringLiteral("Uno\r\n**dos**\r\n\r\ntres *cuatro*\rcinco\r\n`seis`") << 4;
    }
    void burbujaQueCrece()
    {
        QFETCH(QString, texto);
        QFETCH(int, pieza);
        // The same message, id included, is handed over again with more text each time, as a
        // streamed reply would be.
        ChatIxaNube::Mensaje m{QUuid::createUuid(), true, QString()};
        Burbuja creciente(m);
        creciente.resize(400, 40);
        for (qsizetype i = 0; i < texto.size(); i += pieza) {
            // The bubble gets the text so far, not the piece alone. left() stops at the end, so a
            // last short piece is fine: 10 units in threes give texts of 3, 6, 9 and 10.
            m.texto = texto.left(i + pieza);
            creciente.ponerMensaje(m);
            // Laid out while growing, as the pane does after every piece.
            creciente.resize(400, creciente.heightForWidth(400));
        }
        Burbuja entera(m);
        entera.resize(400, entera.heightForWidth(400));
        // The HTML holds formats as well as text, so a word that reads right but lost its bold
        // also fails here.
        QCOMPARE(creciente.documento().toHtml(), entera.documento().toHtml());
        QCOMPARE(creciente.heightForWidth(400), entera.heightForWidth(400));
        QCOMPARE(creciente.globo(), entera.globo());
    }

    // A long paragraph whose earlier text reads the same after each piece: only the piece's own
    // text reaches the document, which lays out nothing before it again.
    void burbujaCambiaSoloLaCola()
    {
        QString texto;
        // The unit has 38 characters, so 53 of them make 2,014. Its marks open and never close, so
        // what was shown as plain text has no reason to change later.
        while (texto.size() < 2'000)
            texto += QStringLiteral("*uno _dos ~tres [cuatro 2 * 3 **cinco ");
        ChatIxaNube::Mensaje m{QUuid::createUuid(), true, QString()};
        Burbuja creciente(m);
        creciente.resize(400, 40);
        QList<int> desde;
        // Records where each change to the document starts; how much it takes away or adds is not
        // needed here.
        connect(&creciente.documento(), &QTextDocument::contentsChange, this, [&](int posicion, int, int) { desde << posicion; });
        for (qsizetype i = 0; i < texto.size(); i += 5) {
            // characterCount includes the final paragraph mark, so one less is the position where
            // new text goes: a document showing 5 characters counts 6, and the next one lands at
            // 5.
            const int antes = creciente.documento().characterCount() - 1;
            desde.clear();
            m.texto = texto.left(i + 5);
            creciente.ponerMensaje(m);
            // Kept within the watched stretch, so a layout that touched earlier text would be
            // caught as well.
            creciente.resize(400, creciente.heightForWidth(400));
            QVERIFY(!desde.isEmpty());
            // The lowest start counts, since one piece may cause several changes and a single one
            // reaching back is enough to fail.
            QVERIFY2(*std::min_element(desde.begin(), desde.end()) >= antes,
                     qPrintable(QStringLiteral("piece %1 changed the document from %2, not %3").arg(i / 5).arg(desde.first()).arg(antes)));
        }
        Burbuja entera(m);
        QCOMPARE(creciente.documento().toHtml(), entera.documento().toHtml());
    }

    // One long paragraph streamed in 5-character pieces: its reading costs steps linear in its
    // length, stray delimiters or not (4 times the text, at most 5 times the steps), and it
    // reads as the same text composed at once.
    void burbujaLineal_data()
    {
        QTest::addColumn<QString>("unidad");
        QTest::newRow("texto corriente") << QStringLiteral("Una frase con **negrita**, *cursiva*, `código` y [enlace](https://t.ai). ");
        // Openers without a closer pile up along the paragraph; a reader that looked again at the
        // pending ones for each new one would take steps growing with the square of the length.
        QTest::newRow("asteriscos sueltos") << QStringLiteral("*a ");
        QTest::newRow("guiones bajos sueltos") << QStringLiteral("_a ");
        QTest::newRow("virgulillas sueltas") << QStringLiteral("~a ");
        QTest::newRow("dobles y triples sueltos") << QStringLiteral("**a ***b __c ~~d ");
        QTest::newRow("comillas invertidas sueltas") << QStringLiteral("`a ``b ");
        QTest::newRow("corchetes sueltos") << QStringLiteral("[a ");
        QTest::newRow("énfasis anidado") << QStringLiteral("**a *b* c** ");
        QTest::newRow("escapes") << QStringLiteral("\\*a \\` ");
        QTest::newRow("de todo") << QStringLiteral("*uno _dos ~tres `cuatro [cinco **seis *siete* ocho** 2 * 3 ");
    }
    void burbujaLineal()
    {
        QFETCH(QString, unidad);
        // Streams `largo` characters of the repeated unit into a bubble and returns the steps it
        // counted over the whole stream.
        auto alimentar = [&](qsizetype largo) -> qint64 {
            // One repetition more than the division gives, then cut to size: for a unit of 3 and
            // 2,500 characters, 834 repetitions make 2,502, cut to 2,500.
            const QString texto = unidad.repeated(largo / unidad.size() + 1).left(largo);
            ChatIxaNube::Mensaje m{QUuid::createUuid(), true, QString()};
            Burbuja creciente(m);
            for (qsizetype i = 0; i < texto.size(); i += 5) {
                m.texto = texto.left(i + 5);
                creciente.ponerMensaje(m);
            }
            Burbuja entera(m);
            // A failed QCOMPARE does a plain return, which a function giving back a number cannot
            // hold, hence the inner lambda. It leaves only that lambda, so the caller checks for
            // failure after each run.
            [&] { QCOMPARE(creciente.documento().toHtml(), entera.documento().toHtml()); }();
            return creciente.pasos();
        };
        const qint64 corto = alimentar(2'500);
        QVERIFY(!QTest::currentTestFailed());
        const qint64 largo = alimentar(10'000);
        QVERIFY(!QTest::currentTestFailed());
        // Four times the text should take about four times the steps, while quadratic reading
        // would take about sixteen. The limit of 5 leaves room for fixed costs and still tells the
        // two apart.
        QVERIFY2(largo <= corto * 5, qPrintable(QStringLiteral("%1 steps for 2,500 characters in 500 pieces, %2 for 10,000 in 2,000").arg(corto).arg(largo)));
    }

    // The same paragraph laid out after each piece at the pane's width: a piece near the end of
    // 10,000 characters lays out again a few thousand of them, not the whole paragraph, and the
    // bubble looks exactly as the same text composed at once.
    void burbujaMaquetaLaCola_data()
    {
        QTest::addColumn<QString>("texto");
        // Repeats the unit past 10,000 characters and cuts there, so the rows have the same length
        // and the same number of pieces.
        auto repetir = [](const QString& unidad) { return unidad.repeated(10'000 / unidad.size() + 1).left(10'000); };
        QTest::newRow("texto corriente") << repetir(QStringLiteral("Una frase con **negrita**, *cursiva*, `código` y [enlace](https://t.ai). "));
        QTest::newRow("virgulillas sueltas") << repetir(QStringLiteral("~a "));
        QTest::newRow("de todo") << repetir(QStringLiteral("*uno _dos ~tres `cuatro [cinco **seis *siete* ocho** 2 * 3 "));
        // The closer of the first word arrives 8,000 characters later: everything reads anew.
        QTest::newRow("cierre lejano") << QStringLiteral("**") + repetir(QStringLiteral("palabra ")).left(8'000) + QStringLiteral("fin** y ")
                                              + repetir(QStringLiteral("otra ")).left(1'990);
    }
    void burbujaMaquetaLaCola()
    {
        QFETCH(QString, texto);
        ChatIxaNube::Mensaje m{QUuid::createUuid(), true, QString()};
        Burbuja creciente(m);
        creciente.resize(400, 40);
        // Every block a change touches is laid out again.
        QList<std::pair<int, int>> cambios;
        // Keeps the start of each change and how many characters it put in, enough to find the
        // blocks it reaches in the finished document.
        connect(&creciente.documento(), &QTextDocument::contentsChange, &creciente,
                [&](int posicion, int, int anadidos) { cambios.append({posicion, anadidos}); });
        qint64 maquetado = 0;
        // 2,000 for these texts. The row with the distant closer also comes to 10,000 characters:
        // 2 + 8,000 + 8 + 1,990.
        const qsizetype piezas = texto.size() / 5;
        for (qsizetype i = 0; i < texto.size(); i += 5) {
            cambios.clear();
            m.texto = texto.left(i + 5);
            creciente.ponerMensaje(m);
            creciente.resize(400, creciente.heightForWidth(400));
            // Blocks are kept by position in a set, so one touched by several changes of the same
            // piece is counted once.
            QSet<int> bloques;
            // The end of the range is included, so a block that starts just where the added text
            // ends counts as touched too.
            for (const auto& [posicion, anadidos] : cambios)
                for (QTextBlock b = creciente.documento().findBlock(posicion); b.isValid() && b.position() <= posicion + anadidos; b = b.next())
                    bloques.insert(b.position());
            // Only the last 500 pieces count, from number 1,500 on, when the text already has
            // 7,500 characters. The distant closer falls in this stretch, at piece 1,601: its one
            // full reading of some 8,000 characters adds about 16 to the average.
            if (i / 5 >= piezas - 500)
                for (int b : bloques)
                    maquetado += creciente.documento().findBlock(b).length();
        }
        // An average per piece, so a single expensive one may pass but not a steady relayout of
        // the paragraph.
        QVERIFY2(maquetado / 500 <= 2 * Burbuja::bloqueLargo,
                 qPrintable(QStringLiteral("each of the last 500 pieces laid out %1 characters again").arg(maquetado / 500)));

        // Also once the pane is narrowed.
        Burbuja entera(m);
        // The second width makes both bubbles break their lines afresh, which shows whether the
        // grown one kept anything tied to the width it grew at.
        for (int ancho : {400, 330}) {
            creciente.resize(ancho, creciente.heightForWidth(ancho));
            entera.resize(ancho, entera.heightForWidth(ancho));
            QCOMPARE(creciente.size(), entera.size());
            QCOMPARE(creciente.globo(), entera.globo());
            QImage a(creciente.size(), QImage::Format_ARGB32_Premultiplied), b(a.size(), a.format());
            // A new QImage holds whatever was in memory; without the fill, pixels the bubble does
            // not paint could differ between the two pictures.
            a.fill(Qt::transparent);
            b.fill(Qt::transparent);
            creciente.render(&a);
            entera.render(&b);
            QVERIFY2(a == b, qPrintable(QStringLiteral("at %1 points the grown bubble does not look as the one composed at once").arg(ancho)));
        }
    }

    void saludo()
    {
        mostrar();
        // The greeting could also show just because the list has not come yet, so the test first
        // sees the request reach the service and then lets the event loop run.
        QVERIFY(QTest::qWaitFor([&] { return servicio->ultima("GET", "/v1/ixa/conversations").has_value(); }));
        QTest::qWait(0);
        QVERIFY(pantalla->saludo()->isVisible());
        QCOMPARE(pantalla->sugerencias().size(), 4);
        QVERIFY(!pantalla->aviso()->isVisible());
        QVERIFY(!pantalla->botonEnviar()->isEnabled());
        QList<QWidget*> saludo{pantalla->saludo(), pantalla->campo(), pantalla->botonEnviar()};
        for (BotonTavro* b : pantalla->sugerencias())
            saludo << b;
        revisar(pantalla.get(), QStringLiteral("ixa-saludo"), saludo);
        if (QTest::currentTestFailed())
            return;

        // A suggestion is sent at once: a conversation is made and the greeting goes.
        servicio->ponerRespuestaIxa({"¡Claro! ", "Puedo **ayudarte**."});
        QTest::mouseClick(pantalla->sugerencias().first(), Qt::LeftButton);
        // Two bubbles, the question and the reply, and no more writing: the count alone could be
        // reached while the reply is still coming in.
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->escribiendo() && pantalla->burbujas().size() == 2; }));
        QVERIFY(!pantalla->saludo()->isVisible());
        QCOMPARE(pantalla->burbujas().first()->mensaje().texto, QStringLiteral("¿Qué puedes hacer por mí?"));
        QCOMPARE(pantalla->filas().size(), 1);
    }

    void conversacionAbierta()
    {
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 2; }));
        QCOMPARE(pantalla->filas().size(), 3);
        // Nobody clicked a row: the screen opens the first conversation of the list on its own.
        QCOMPARE(pantalla->chat()->abierta(), std::optional<qint64>(7));
        QVERIFY(!pantalla->saludo()->isVisible());
        // Markdown for Ixa only: the user's asterisks stay.
        QVERIFY(pantalla->burbujas().at(0)->documento().toPlainText().contains(u"*sin*"));
        QVERIFY(!pantalla->burbujas().at(1)->documento().toPlainText().contains(u"**"));
        // Ixa's bubble hugs the left edge and the user's the right one, within a point to allow
        // for rounding.
        QVERIFY(pantalla->burbujas().at(1)->globo().left() < 1);
        QVERIFY(pantalla->burbujas().at(0)->globo().right() > pantalla->burbujas().at(0)->width() - 1);
        revisar(pantalla.get(), QStringLiteral("ixa-conversacion"),
                {pantalla->burbujas().at(0), pantalla->burbujas().at(1), pantalla->filas().at(0), pantalla->filas().at(2)});
        if (QTest::currentTestFailed())
            return;

        // "Nueva conversación" empties the pane and puts the cursor in the field.
        QTest::mouseClick(pantalla->botonNueva(), Qt::LeftButton);
        QVERIFY(pantalla->saludo()->isVisible());
        QCOMPARE(pantalla->chat()->abierta(), std::nullopt);
        // The greeting is expected at once, but the focus is waited for, as it may need a turn of
        // the event loop.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->campo()->hasFocus(); }));
    }

    void respuestaEnCurso()
    {
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 2; }));
        // Set once the conversation is loaded; from here the reply goes out when the test sends
        // it, so the stage before the first word can be looked at.
        servicio->ponerIxaAMano(true);
        QTest::keyClicks(pantalla->campo(), QStringLiteral("Dame tres ideas"));
        QVERIFY(pantalla->botonEnviar()->isEnabled());
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        // The two loaded messages, the one just sent and the still empty reply.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 4; }));
        QVERIFY(pantalla->pensando()->isVisible());
        QVERIFY(!pantalla->botonEnviar()->isEnabled());
        QCOMPARE(pantalla->campo()->toPlainText(), QString());
        QString largo;
        // Thirty lines do not fit in a window 760 high, so the pane has something to scroll.
        for (int i = 0; i < 30; ++i)
            largo += QStringLiteral("Idea %1: **algo** que *enseñar*.\n").arg(i + 1);
        emision->enviar(ServicioFalso::piezaIxa(largo));
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->mensajes().last().texto.isEmpty(); }));
        QTest::qWait(0);
        QVERIFY(!pantalla->pensando()->isVisible());
        // The end of the growing bubble is in view.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->area()->verticalScrollBar()->maximum() > 0; }));
        // Means something only because a range above zero was waited for: with nothing to scroll,
        // value and maximum would both be 0 and agree wherever the pane stood.
        QCOMPARE(pantalla->area()->verticalScrollBar()->value(), pantalla->area()->verticalScrollBar()->maximum());
        revisar(pantalla.get(), QStringLiteral("ixa-escribiendo"), {pantalla->area()->viewport()});
        if (QTest::currentTestFailed())
            return;
        // The writing state lasts until the stream ends, not until text stops coming.
        emision->terminar();
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->escribiendo(); }));
    }

    void falla()
    {
        conversaciones();
        // Status 409 on a send is what the screen words as a full conversation; the body's detail
        // is not shown.
        servicio->responder("POST", "/v1/ixa/conversations/*/messages", ServicioFalso::json(QJsonObject{{"detail", "x"}}, 409));
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 2; }));
        pantalla->campo()->setPlainText(QStringLiteral("Una más"));
        QTest::mouseClick(pantalla->botonEnviar(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return pantalla->aviso()->isVisible(); }));
        QCOMPARE(pantalla->aviso()->texto(), QStringLiteral("Esta conversación está llena: empieza una nueva."));
        // The message that was refused stays in the pane as a third bubble, and no empty reply is
        // left under it.
        QCOMPARE(pantalla->burbujas().size(), 3);
        revisar(pantalla.get(), QStringLiteral("ixa-falla"), {pantalla->aviso(), pantalla->burbujas().at(2)});
    }

    // A delete the service refused leaves the row where it was and says so above the field.
    void borradoRechazado()
    {
        conversaciones();
        servicio->responder("DELETE", "/v1/ixa/conversations/*", ServicioFalso::json(QJsonObject{{"detail", "x"}}, 500));
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 2 && pantalla->filas().size() == 3; }));
        // Deletes through the model, without the row's menu; the menu's own path is covered by
        // rechazadoYLuegoTomado and borrarLaQueResponde.
        pantalla->chat()->borrar(pantalla->chat()->conversaciones().first());
        QVERIFY(QTest::qWaitFor([&] { return pantalla->aviso()->isVisible(); }));
        QCOMPARE(pantalla->aviso()->texto(), QStringLiteral("No se pudo borrar la conversación. Inténtalo de nuevo."));
        QCOMPARE(pantalla->filas().size(), 3);
        QCOMPARE(pantalla->burbujas().size(), 2);
        revisar(pantalla.get(), QStringLiteral("ixa-borrado-rechazado"), {pantalla->aviso(), pantalla->filas().first()});
    }

    void entradaYSalida_data()
    {
        QTest::addColumn<bool>("menosMovimiento");
        QTest::newRow("con movimiento") << false;
        QTest::newRow("menos movimiento") << true;
    }
    void entradaYSalida()
    {
        QFETCH(bool, menosMovimiento);
        // Set before the screen is shown, because the entrance starts as the bubbles are made.
        Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), menosMovimiento);
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 2; }));
        // Opened on screen, the messages come in on a 0.5 s spring; with less motion, at once.
        const Burbuja* b = pantalla->burbujas().first();
        // Exactly 0 with motion: the design clock has not moved since the bubble appeared, however
        // long the loading took.
        QCOMPARE(b->entrada(), menosMovimiento ? 1.0 : 0.0);
        avanzar(0.15);
        // 0.15 s into a 0.5 s spring the bubble is under way but not there; the wide bounds avoid
        // tying the test to the exact curve.
        QVERIFY(menosMovimiento ? b->entrada() == 1.0 : b->entrada() > 0.1 && b->entrada() < 0.99);
        avanzar(2);
        QCOMPARE(b->entrada(), 1.0);

        // Deleting the open conversation: its bubbles and its row leave fading pictures, gone once
        // the spring settles.
        pantalla->chat()->borrar(pantalla->chat()->conversaciones().first());
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().isEmpty() && pantalla->filas().size() == 2; }));
        // Two bubbles and one row left, so three pictures; with less motion they go without
        // leaving any.
        QCOMPARE(rastros(), menosMovimiento ? 0 : 3);
        avanzar(2);
        QCOMPARE(rastros(), 0);
    }

    void renombrar_data()
    {
        QTest::addColumn<int>("tecla");
        // Whether the key should lead to a request: Return sends the name, Escape drops it.
        QTest::addColumn<bool>("pide");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void renombrar()
    {
        QFETCH(int, tecla);
        QFETCH(bool, pide);
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 3; }));
        pantalla->renombrarFila(6);
        QVERIFY(pantalla->hoja());
        // The field starts empty for a conversation without a title, so the substitute
        // «Conversación nueva» is not offered as if it were a real name.
        QCOMPARE(pantalla->hoja()->campo()->text(), QString());
        pantalla->hoja()->campo()->setText(QStringLiteral("Notas"));
        if (tecla == Qt::Key_Return)
            revisar(pantalla->hoja(), QStringLiteral("ixa-renombrar"), {pantalla->hoja()->campo()});
        QTest::keyClick(pantalla->hoja()->campo(), Qt::Key(tecla));
        // Closing the sheet and finishing the request are separate steps, so both are waited for
        // before reading the title.
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->renombrando() && !pantalla->hoja(); }));
        const QString titulo = pide ? QStringLiteral("Notas") : QStringLiteral("Conversación nueva");
        QVERIFY(QTest::qWaitFor([&] { return ChatIxaNube::tituloDe(pantalla->chat()->conversaciones().at(1)) == titulo; }));
        // Counting the requests tells a dropped rename from one sent with the old name, which the
        // title alone would not show.
        QCOMPARE(servicio->peticiones("PATCH", "/v1/ixa/conversations/6").size(), pide ? 1 : 0);
    }

    // A slow first list: the user presses «Nueva conversación» and types; the list arrives and the
    // pane stays new; Return sends the text to a conversation of its own.
    void primeraListaLenta()
    {
        QVERIFY(escribirEnNuevaConListaRetenida(QStringLiteral("Una idea nueva")));
        // (Requests of earlier tests' screens may still reach the service: the pane is watched instead.)
        bool vioOtra = false;
        // The connection's context. Declared after `vioOtra`, it is destroyed first, which cuts
        // the connection before the variable the lambda writes to is gone.
        QObject guardia;
        // Watches for conversation 7 being open at any change, so opening it for a moment and
        // leaving it again also fails, which a check at the end would miss.
        connect(pantalla->chat(), &ChatIxaNube::cambio, &guardia, [&] { vioOtra |= pantalla->chat()->abierta() == 7; });
        servicio->dejarDeRetener();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 3; }));
        QTest::qWait(0);
        QCOMPARE(pantalla->chat()->abierta(), std::nullopt);
        QVERIFY(pantalla->saludo()->isVisible());
        QCOMPARE(pantalla->campo()->toPlainText(), QStringLiteral("Una idea nueva"));
        servicio->ponerRespuestaIxa({"Claro."});
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        // The three from the list and the one made by sending.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 4 && !pantalla->chat()->escribiendo(); }));
        const qint64 nueva = *pantalla->chat()->abierta();
        QVERIFY(nueva != 7);
        // Conversation 7 still has its two messages, so the text did not end up in the one the
        // screen would have opened by default.
        QCOMPARE(servicio->mensajes(7).size(), 2);
        QCOMPARE(servicio->mensajes(nueva).first().toObject().value("content").toString(), QStringLiteral("Una idea nueva"));
        QVERIFY(!vioOtra);
    }

    // A slow first list; the user sends from a new conversation, and the refresh after Ixa's answer
    // is refused once; the first list then arrives and shows every conversation with the new one.
    // A first list refused once is said, and showing the screen again loads it.
    void listaLentaYRecargaRechazada()
    {
        QVERIFY(escribirEnNuevaConListaRetenida(QStringLiteral("Una idea nueva ")));
        escribirConMetodo(QStringLiteral("💡"));
        servicio->ponerRespuestaIxa({"Claro."});
        // The first list request is already with the service, so this single refusal falls on the
        // next one, the refresh after Ixa's answer.
        servicio->rechazarUnaVez("GET", "/v1/ixa/conversations", ServicioFalso::json(QJsonObject{{"detail", "x"}}, 503));
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        // Held replies are numbered in order of arrival: 0 is the first list and 1 the refused
        // refresh. Releasing 1 before 0 makes the older request answer last.
        QTRY_COMPARE(servicio->respuestasRetenidas(), 2);
        servicio->soltarRespuesta(1);
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->escribiendo(); }));
        const qint64 nueva = *pantalla->chat()->abierta();
        servicio->soltarRespuesta(0);
        servicio->dejarDeRetener();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 4; }));
        // The new conversation comes first, above the three that the late list brings.
        QCOMPARE(pantalla->chat()->conversaciones().first().id, nueva);
        QCOMPARE(pantalla->chat()->abierta(), std::optional(nueva));
        QCOMPARE(pantalla->burbujas().size(), 2);
        QVERIFY(!pantalla->aviso()->isVisible());

        // Another screen: its first list is refused once.
        pantalla.reset();
        // The old screen is gone by now, so the refusal is left for the first request of the new
        // one.
        servicio->rechazarUnaVez("GET", "/v1/ixa/conversations", ServicioFalso::json(QJsonObject{{"detail", "x"}}, 503));
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->aviso()->isVisible(); }));
        QCOMPARE(pantalla->aviso()->texto(), QStringLiteral("Sin conexión con Ixa ahora mismo."));
        QVERIFY(pantalla->filas().isEmpty());
        // Hiding and showing is the user's way back to the screen, and it has to ask for the list
        // again without a new screen being made.
        pantalla->hide();
        pantalla->show();
        // Four again, as the service kept the conversation made with the earlier screen.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 4; }));
        QTest::qWait(0);
        QVERIFY(!pantalla->aviso()->isVisible());
    }

    // Ana's list is slow; she leaves and Bea signs in, whose own list is refused once: Ana's list,
    // answering last, never shows on Bea's screen, nor on a signed-out one.
    void listaTardiaDeOtraCuenta_data()
    {
        QTest::addColumn<bool>("otraCuenta");
        QTest::newRow("sin sesión") << false;
        QTest::newRow("otra cuenta") << true;
    }

    void listaTardiaDeOtraCuenta()
    {
        QFETCH(bool, otraCuenta);
        servicio->ponerCuenta(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"), QStringLiteral("bea"),
                              QStringLiteral("Bea Gil"));
        conversaciones();
        servicio->retenerRespuestas("GET", "/v1/ixa/conversations");
        mostrar();
        // Ana's request has to be out before she leaves, or there would be no late answer to test.
        QTRY_COMPARE(servicio->respuestasRetenidas(), 1);
        vigia->cerrarSesion();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->aviso()->isVisible(); }));
        if (otraCuenta) {
            servicio->rechazarUnaVez("GET", "/v1/ixa/conversations", ServicioFalso::json(QJsonObject{{"detail", "x"}}, 503));
            vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"), std::nullopt)));
            // Held reply 0 is Ana's list and 1 is Bea's refusal; Bea's goes first so that Ana's
            // comes last.
            QTRY_COMPARE(servicio->respuestasRetenidas(), 2);
            servicio->soltarRespuesta(1);
            // The text is compared too, because the signed-out notice was already visible and
            // visibility alone would prove nothing.
            QVERIFY(QTest::qWaitFor([&] {
                return pantalla->aviso()->isVisible() && pantalla->aviso()->texto() == QStringLiteral("Sin conexión con Ixa ahora mismo.");
            }));
        }
        servicio->soltarRespuesta(0);
        // A request sent after it was answered after it.
        QVERIFY(errorDe(API::leerYo(QStringLiteral("tv_ninguna"))));
        // The checks below expect nothing to have changed, so they would also pass too early; the
        // request above and this turn of the event loop give Ana's list time to do its damage
        // first.
        QTest::qWait(0);
        QVERIFY(pantalla->filas().isEmpty());
        QVERIFY(pantalla->chat()->conversaciones().isEmpty());
        QVERIFY(pantalla->aviso()->isVisible());
    }

    // A message sent while its conversation's messages load, and answered before their reply
    // comes: the late reply, read before the send, does not take the exchange off the pane.
    void mensajesTardiosTrasEnviar()
    {
        QVERIFY(abrirConMensajesRetenidos());
        QCOMPARE(pantalla->chat()->abierta(), std::optional<qint64>(6));
        servicio->ponerRespuestaIxa({"¡Hola, ", "Ana! 👋"});
        QTest::keyClicks(pantalla->campo(), QStringLiteral("Hola, Ixa "));
        escribirConMetodo(QStringLiteral("🇪🇸"));
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        // The send is answered while the messages are still held, since the hold covers GET
        // requests alone.
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->escribiendo(); }));
        QCOMPARE(servicio->mensajes(6).size(), 2);
        servicio->dejarDeRetener();
        // Read before the send, the reply is asked again.
        QTRY_COMPARE(servicio->peticiones("GET", "/v1/ixa/conversations/6").size(), 2);
        // Two messages and not four: the exchange known to the pane and the one read again from
        // the service are the same and must not appear twice.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->chat()->mensajes().size() == 2; }));
        QCOMPARE(pantalla->chat()->mensajes().at(0).texto, QStringLiteral("Hola, Ixa 🇪🇸"));
        QCOMPARE(pantalla->chat()->mensajes().at(1).texto, QStringLiteral("¡Hola, Ana! 👋"));
        QCOMPARE(pantalla->burbujas().size(), 2);
    }

    // The same, with a second message on its way when the late reply comes: the first exchange,
    // answered meanwhile, stays above it.
    void mensajesTardiosConOtroEnCurso()
    {
        QVERIFY(abrirConMensajesRetenidos());
        servicio->ponerRespuestaIxa({"¡Hola, ", "Ana! 👋"});
        QTest::keyClicks(pantalla->campo(), QStringLiteral("Hola, Ixa"));
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->escribiendo(); }));
        // Switched on after the first exchange, which was answered by itself, so that the second
        // reply stays open while the late messages arrive.
        servicio->ponerIxaAMano(true);
        QTest::keyClicks(pantalla->campo(), QStringLiteral("Otra cosa: "));
        escribirConMetodo(QStringLiteral("日本語"));
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        // Two, because the reply to the first message counts as well.
        auto emision = esperarEmision(2);
        QVERIFY(emision);
        servicio->dejarDeRetener();
        QTRY_VERIFY(servicio->peticiones("GET", "/v1/ixa/conversations/6").size() >= 2);
        // The first exchange, the second message and its reply, still empty.
        QVERIFY(QTest::qWaitFor([&] { return pantalla->chat()->mensajes().size() == 4; }));
        QTest::qWait(0);
        // Checked again after a turn of the event loop, in case another answer comes in and takes
        // messages off or repeats them.
        QCOMPARE(pantalla->chat()->mensajes().size(), 4);
        QCOMPARE(pantalla->chat()->mensajes().at(0).texto, QStringLiteral("Hola, Ixa"));
        QCOMPARE(pantalla->chat()->mensajes().at(1).texto, QStringLiteral("¡Hola, Ana! 👋"));
        QCOMPARE(pantalla->chat()->mensajes().at(2).texto, QStringLiteral("Otra cosa: 日本語"));
        emision->enviar(ServicioFalso::piezaIxa(QStringLiteral("Dime.")));
        emision->terminar();
        QVERIFY(QTest::qWaitFor([&] { return !pantalla->chat()->escribiendo(); }));
        QCOMPARE(pantalla->chat()->mensajes().size(), 4);
        QCOMPARE(pantalla->chat()->mensajes().at(3).texto, QStringLiteral("Dime."));
    }

    // A rename or a delete refused once says so; done again and taken, the notice goes.
    void rechazadoYLuegoTomado_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::newRow("renombrar") << QStringLiteral("renombrar");
        QTest::newRow("borrar") << QStringLiteral("borrar");
    }
    void rechazadoYLuegoTomado()
    {
        QFETCH(QString, accion);
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 3 && pantalla->burbujas().size() == 2; }));
        const bool borrar = accion == u"borrar";
        servicio->rechazarUnaVez(borrar ? QStringLiteral("DELETE") : QStringLiteral("PATCH"), "/v1/ixa/conversations/*",
                                 ServicioFalso::json(QJsonObject{{"detail", "x"}}, 500));
        // The same action through the row's menu, run twice: the first attempt meets the refusal
        // and the second is taken.
        auto actuar = [&] {
            return borrar ? elegirEnMenu(6, QStringLiteral("Borrar")) : renombrarConTeclas(6, QStringLiteral("Notas"));
        };
        QVERIFY(actuar());
        QVERIFY(QTest::qWaitFor([&] { return pantalla->aviso()->isVisible(); }));
        QCOMPARE(pantalla->aviso()->texto(), borrar ? QStringLiteral("No se pudo borrar la conversación. Inténtalo de nuevo.")
                                                    : QStringLiteral("No se pudo cambiar el nombre de la conversación. Inténtalo de nuevo."));
        // Holds for both actions: after a refused rename the old title is back, and after a
        // refused delete the row is still listed, as titulo would otherwise return an empty
        // string.
        QCOMPARE(titulo(6), QStringLiteral("Conversación nueva"));
        QVERIFY(actuar());
        QVERIFY(QTest::qWaitFor([&] { return borrar ? pantalla->filas().size() == 2 : titulo(6) == QStringLiteral("Notas"); }));
        QTest::qWait(0);
        QVERIFY(!pantalla->aviso()->isVisible());
        // Conversation 7 was open all along, and acting on 6 must not touch its bubbles.
        QCOMPARE(pantalla->burbujas().size(), 2);
    }

    // Deleting the conversation whose reply streams ends the reply: «send» works again at once.
    void borrarLaQueResponde()
    {
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 2; }));
        servicio->ponerIxaAMano(true);
        QTest::keyClicks(pantalla->campo(), QStringLiteral("Dame tres ideas"));
        QTest::keyClick(pantalla->campo(), Qt::Key_Return);
        auto emision = esperarEmision(1);
        QVERIFY(emision);
        // The delete comes in the middle of a reply, with some text shown and the stream still
        // open.
        emision->enviar(ServicioFalso::piezaIxa("Primera: "));
        QVERIFY(QTest::qWaitFor([&] { return pantalla->burbujas().size() == 4; }));
        QVERIFY(elegirEnMenu(7, QStringLiteral("Borrar")));
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 2; }));
        QVERIFY(pantalla->saludo()->isVisible());
        QTest::keyClicks(pantalla->campo(), QStringLiteral("Otra cosa"));
        QVERIFY(pantalla->botonEnviar()->isEnabled());
        // The screen has to close the stream itself, as the test never ends this reply.
        QVERIFY(QTest::qWaitFor([&] { return !emision->abierta(); }));
        QTest::qWait(0);
        // Cutting the reply off on purpose must not be reported as a lost connection.
        QVERIFY(!pantalla->aviso()->isVisible());
        QVERIFY(!pantalla->pensando()->isVisible());
    }

    void campoCrece()
    {
        mostrar();
        QPlainTextEdit* campo = pantalla->campo();
        const int uno = campo->height();
        // altoCampo gives the field's height for a number of lines; an empty field is one line
        // high.
        QCOMPARE(uno, pantalla->altoCampo(1));
        campo->setPlainText(QStringLiteral("a\nb\nc"));
        QCOMPARE(campo->height(), pantalla->altoCampo(3));
        campo->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
        // Eight lines of text but the height of five: growth stops there.
        QCOMPARE(campo->height(), pantalla->altoCampo(5));
        QVERIFY(pantalla->altoCampo(5) > uno);
    }

    void botonEnviar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("activo");
        QTest::newRow("vacío") << QString() << false;
        QTest::newRow("espacios") << QStringLiteral(" \t ") << false;
        // Breaks alone turn the button on, unlike spaces or a tab, so sending has to do its own
        // check for blank text.
        QTest::newRow("saltos") << QStringLiteral("\n\n") << true;
        QTest::newRow("texto") << QStringLiteral(" hola ") << true;
    }
    void botonEnviar()
    {
        QFETCH(QString, texto);
        QFETCH(bool, activo);
        mostrar();
        pantalla->campo()->setPlainText(texto);
        QCOMPARE(pantalla->botonEnviar()->isEnabled(), activo);
        // Line breaks alone enable the button and send nothing.
        const auto antes = servicio->peticiones().size();
        // Called directly, as a click on a disabled button would do nothing and leave the blank
        // cases untested.
        pantalla->enviarEscrito();
        QTest::qWait(0);
        if (texto.trimmed().isEmpty()) {
            // Sending posts (a new conversation, a message); the screen's own reads may still land.
            for (const auto& p : servicio->peticiones().mid(antes))
                QVERIFY2(p.metodo != u"POST", qPrintable(p.metodo + u' ' + p.ruta));
            // Blank text stays in the field, since nothing was sent.
            QCOMPARE(pantalla->campo()->toPlainText(), texto);
        }
    }

    void mayusculasReturn()
    {
        mostrar();
        QTest::keyClicks(pantalla->campo(), QStringLiteral("uno"));
        QTest::keyClick(pantalla->campo(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(pantalla->campo(), QStringLiteral("dos"));
        // Shift with Return breaks the line instead of sending, and the model holds the same text
        // as the field.
        QCOMPARE(pantalla->chat()->escrito(), QStringLiteral("uno\ndos"));
        QVERIFY(pantalla->burbujas().isEmpty());
    }

    void sinLlave()
    {
        conversaciones();
        mostrar();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->filas().size() == 3; }));
        vigia->cerrarSesion();
        QVERIFY(QTest::qWaitFor([&] { return pantalla->aviso()->isVisible(); }));
        QCOMPARE(pantalla->aviso()->texto(), QStringLiteral("Entra con tu TAVRO ID para hablar con Ixa."));
        // Signing out puts up the notice but leaves a list that was already loaded; in
        // listaTardiaDeOtraCuenta it had not arrived yet, and there the rows stay empty.
        QCOMPARE(pantalla->filas().size(), 3);
    }
};

// Makes a main with a QApplication and runs the private slots as tests; a slot ending in _data
// feeds rows to the one it is named after. The include below is needed because the Q_OBJECT class
// is defined in a .cpp.
QTEST_MAIN(PruebaPantallaChatIxa)
#include "PruebaPantallaChatIxa.moc"
