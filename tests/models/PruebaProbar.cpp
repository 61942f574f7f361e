/*
 * Exercises the panel that asks a trained decision model a question: first its parsing of options,
 * requests and replies, then the panel itself. Most panel tests build a temporary project whose
 * uvicorn script runs a fake decision server, load it as an Entreno, hand it with a Servidor to
 * Probar, and wait until the server is ready before asking. They share one port, chosen once for
 * the class and passed through the environment, so a test that starts a server process ends it and
 * waits for it to be gone. One test puts a ServicioFalso on that port instead, to hold a reply
 * back.
 */
#include "models/Probar.h"

#include "platform/Apariencia.h"

#include "design/Aviso.h"
#include "design/BotonEspera.h"
#include "design/BotonTavro.h"
#include "design/PestanasGota.h"
#include "design/PuntoEstado.h"
#include "settings/base/TextoAjuste.h"
#include "training/runs/Entreno.h"
#include "training/runs/VistaEntrenamiento.h"

#include "support/Capturas.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Tipo = Probar::Tipo;

// Lets an expected answer be a data column, since columns are stored in QVariant.
Q_DECLARE_METATYPE(Probar::Respuesta)

namespace {

const QString kSinDecision = QStringLiteral("La respuesta no trae una decisión.");

// A file that can't be opened reads as empty text. The callers depend on that: a process that is
// gone has no stat file, and a missing log makes its check fail.
QString leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A finished run of the built-in decision project on this computer, whose ".venv/bin/uvicorn" runs the
// fake decision server with `opciones`.
QString crearProyecto(const QTemporaryDir& raiz, const QStringList& opciones)
{
    const QString carpeta = raiz.filePath(QStringLiteral("proyecto"));
    QDir().mkpath(carpeta + QStringLiteral("/.venv/bin"));
    QDir().mkpath(carpeta + QStringLiteral("/artefactos"));
    QDir().mkpath(carpeta + QStringLiteral("/tavro"));
    // The fixture folder is found through TAVRO_FUENTES, which has to be set for the tests that
    // build a project.
    const QString fixture = qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/runs/terminado-tavro/");
    QFile::copy(fixture + QStringLiteral("tavro/entrenar.py"), carpeta + QStringLiteral("/tavro/entrenar.py"));
    QFile::copy(fixture + QStringLiteral("artefactos/progreso.json"), carpeta + QStringLiteral("/artefactos/progreso.json"));
    QStringList citadas;
    // Each option is wrapped in single quotes, with a quote inside written as '\'' so that it's
    // becomes 'it'\''s'. The JSON passed to --decision holds spaces and double quotes, which the
    // shell would otherwise split and strip.
    for (const QString& o : opciones)
        citadas << QLatin1Char('\'') + QString(o).replace(u'\'', QStringLiteral("'\\''")) + QLatin1Char('\'');
    QFile guion(carpeta + QStringLiteral("/.venv/bin/uvicorn"));
    if (!guion.open(QIODevice::WriteOnly))
        return {};
    // exec replaces the shell with the fake server, so the process id that Servidor holds is the
    // server's own and ending it leaves no child behind. "$@" adds the arguments the script is
    // called with after the test's options.
    guion.write(QStringLiteral("#!/bin/sh\nexec '%1' %2 \"$@\"\n")
                    .arg(QStringLiteral(SERVIDOR_DE_PRUEBA), citadas.join(u' '))
                    .toUtf8());
    // Closing writes out the buffered text, so the script is complete before anything runs it.
    guion.close();
    guion.setPermissions(guion.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return carpeta;
}

// Alive means not gone and not a zombie waiting to be reaped.
bool vivo(qint64 pid)
{
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or a parenthesis, hence the search for the last one. In "1234 (uvicorn) S 1" it is at
    // 13 and the state at 15. For a process that is gone the text is empty, the search gives -1
    // and the result is false.
    const QString stat = leer(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype cierre = stat.lastIndexOf(u')');
    return cierre >= 0 && cierre + 2 < stat.size() && stat.at(cierre + 2) != u'Z' && stat.at(cierre + 2) != u'X';
}

// The run is read once here, so its progress and checkpoint are already known when the panel is
// built on it.
std::unique_ptr<Entreno> entrenoDe(const QString& carpeta)
{
    auto e = std::make_unique<Entreno>(Proyecto(QUrl::fromLocalFile(carpeta + u'/')));
    e->leerAhora();
    return e;
}

// Gives the bars in the order of the area's child widgets, which the tests compare with the order
// expected on screen. The prefix "barra:" is six characters, so "barra:No" gives "No".
QStringList nombresDeBarras(const Probar& p)
{
    QStringList nombres;
    for (QWidget* w : p.areaRespuesta()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->objectName().startsWith(u"barra:"))
            nombres << w->objectName().mid(6);
    return nombres;
}

} // namespace

class PruebaProbar : public QObject {
    Q_OBJECT

    // The decision server is ended with its controller; the next test needs the port free.
    void apagar(std::unique_ptr<Servidor>& servidor)
    {
        // The id is read before the controller is destroyed, as the process can't be asked for
        // afterwards. It stays 0 when no process was started, and then there is nothing to wait
        // for.
        const qint64 pid = servidor->proceso() ? servidor->proceso()->processId() : 0;
        servidor.reset();
        if (pid)
            QTRY_VERIFY(!vivo(pid));
    }

private slots:
    void initTestCase()
    {
        // Listening on port 0 makes the system pick a free port. It is read and then closed, so
        // the decision server can take it.
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        const quint16 puerto = libre.serverPort();
        libre.close();
        // Set before any test creates a Servidor, so that controller and panel tests agree on the
        // port.
        qputenv("TAVRO_SERVIDOR_PUERTO", QByteArray::number(puerto));
        // A short pause between health checks, set for the class as a whole, lets the tests see a
        // ready server soon.
        Servidor::fijarPausaSondeo(20ms);
    }

    void leerLinea_data()
    {
        QTest::addColumn<QString>("linea");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<std::optional<QString>>("descripcion");
        using D = std::optional<QString>;
        QTest::newRow("nombre y descripción") << "facturación: Cobros, cargos y pagos" << true << "facturación"
                                              << D("Cobros, cargos y pagos");
        QTest::newRow("sin dos puntos") << "tren" << true << "tren" << D();
        // Only the first separating colon counts; later ones stay in the description.
        QTest::newRow("dos veces dos puntos") << "a: b: c" << true << "a" << D("b: c");
        QTest::newRow("termina en dos puntos") << "tren:" << true << "tren" << D();
        // With nothing before the colon, the text after it becomes the name, not a description.
        QTest::newRow("empieza con dos puntos") << ":taxi" << true << "taxi" << D();
        QTest::newRow("dos puntos dobles") << "a::b" << true << "a" << D(":b");
        QTest::newRow("espacios alrededor") << "a \t:  b" << true << "a" << D("b");
        // Colons alone leave no name, so the line gives no option at all.
        QTest::newRow("solo dos puntos") << ":::" << false << "" << D();
    }
    void leerLinea()
    {
        QFETCH(QString, linea);
        QFETCH(bool, valida);
        QFETCH(QString, nombre);
        QFETCH(std::optional<QString>, descripcion);
        const auto l = Probar::leerLinea(linea);
        QCOMPARE(l.has_value(), valida);
        // An invalid line gives an empty optional, which must not be dereferenced.
        if (valida)
            QCOMPARE(*l, (Probar::Linea{nombre, descripcion}));
    }

    void pedido_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("opciones");
        QTest::addColumn<QJsonObject>("pregunta");
        const QString ask = QStringLiteral("¿Qué tomo?");
        QTest::newRow("comparar") << Tipo::choice << "tren\ntaxi"
                                  << QJsonObject{{"type", "choice"}, {"ask", ask},
                                                 {"options", QJsonObject{{"tren", QJsonValue::Null}, {"taxi", QJsonValue::Null}}}};
        // Blank lines and ":::" are skipped. The second "a" replaces the first, leaving "dos", and
        // "b" has only spaces after its colon, so its description is null.
        QTest::newRow("líneas vacías y nombre repetido")
            << Tipo::choice << "a: uno\n \t\n\n  a: dos  \n:::\nb:   "
            << QJsonObject{{"type", "choice"}, {"ask", ask}, {"options", QJsonObject{{"a", "dos"}, {"b", QJsonValue::Null}}}};
        // No options still sends "options" as an empty object; the key is not dropped.
        QTest::newRow("sin opciones") << Tipo::choice << ""
                                      << QJsonObject{{"type", "choice"}, {"ask", ask}, {"options", QJsonObject{}}};
        // A level is the whole line, colon included, and is only trimmed; it is not split into
        // name and description as a choice is.
        QTest::newRow("niveles enteros") << Tipo::scale << "Baja: puede esperar\n\n Alta: ya "
                                         << QJsonObject{{"type", "scale"}, {"ask", ask},
                                                        {"levels", QJsonArray{"Baja: puede esperar", "Alta: ya"}}};
        // Options left in the field from another kind are not sent with a yes or no question.
        QTest::newRow("sí o no con opciones de antes") << Tipo::binary << "tren\ntaxi"
                                                       << QJsonObject{{"type", "binary"}, {"ask", ask}};
    }
    void pedido()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QString, opciones);
        QFETCH(QJsonObject, pregunta);
        // The state and the question go exactly as typed.
        const QString estado = QStringLiteral("  Tren: 45 min\n");
        QCOMPARE(Probar::pedido(estado, tipo, QStringLiteral("¿Qué tomo?"), opciones),
                 (QJsonObject{{"state", estado}, {"questions", QJsonObject{{"q", pregunta}}}}));
    }

    void leerRespuesta_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("opciones");
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<Probar::Respuesta>("esperada");
        QTest::addColumn<QString>("falla");
        using R = Probar::Respuesta;
        // Bars go by falling probability, and equal ones keep the order typed: b at 0.5, then a
        // before c, both at 0.2. The option "b: la buena" is matched by its name alone.
        QTest::newRow("empates en el orden escrito")
            << Tipo::choice << "a\nb: la buena\nc"
            << R"({"answers": {"q": {"answer": "b", "probabilities": {"a": 0.2, "b": 0.5, "c": 0.2}, "confidence": 0.5}}, "ms": 12.6})"
            << R{12.6, "b", {{"b", 0.5}, {"a", 0.2}, {"c", 0.2}}, 0.5, false} << "";
        // A scale keeps its levels in the order typed whatever their probabilities. "Media" is
        // missing from the reply and holds its place with 0.
        QTest::newRow("nivel sin probabilidad en su sitio")
            << Tipo::scale << "Baja\nMedia\nAlta"
            << R"({"answers": {"q": {"answer": "Alta", "probabilities": {"Baja": 0.1, "Alta": 0.9}, "abstain": true}}})"
            << R{0, "Alta", {{"Baja", 0.1}, {"Media", 0}, {"Alta", 0.9}}, 0, true} << "";
        // Names come from the options typed, not from the reply: "bus" is dropped and the repeated
        // "tren" gives one bar. Values of the wrong type count as absent, so the texts "0.3" and
        // "9" become 0 and "true" does not abstain.
        QTest::newRow("nombres ajenos y sin respuesta")
            << Tipo::choice << "tren\ntaxi\ntren: otra vez\n:::"
            << R"({"answers": {"q": {"probabilities": {"bus": 0.7, "taxi": "0.3", "tren": 0.3}, "abstain": "true"}}, "ms": "9"})"
            << R{0, "—", {{"tren", 0.3}, {"taxi", 0}}, 0, false} << "";
        // In doubles 1 - 0.8 is 0.19999999999999996, not 0.2, and the lists are compared without
        // tolerance, so the row repeats the subtraction.
        QTest::newRow("sí con probabilidad") << Tipo::binary << "tren"
                                             << R"({"answers": {"q": {"answer": true, "probability": 0.8}}, "ms": 3})"
                                             << R{3, "Sí", {{"Sí", 0.8}, {"No", 1 - 0.8}}, 0, false} << "";
        // A yes or no question ignores "probabilities" and looks for "probability"; without it
        // "Sí" gets 0 and "No" gets 1. The text "Sí" is not the value true, so the answer is "No".
        QTest::newRow("sí o no sin probabilidad ni respuesta")
            << Tipo::binary << "" << R"({"answers": {"q": {"answer": "Sí", "probabilities": {"Sí": 1}}}})"
            << R{0, "No", {{"Sí", 0}, {"No", 1}}, 0, false} << "";
        // In the failing rows the empty answer is a placeholder; only the message is compared.
        QTest::newRow("sin answers") << Tipo::choice << "a" << R"({"ms": 4})" << R{} << kSinDecision;
        QTest::newRow("q que no es objeto") << Tipo::binary << "" << R"({"answers": {"q": true}})" << R{} << kSinDecision;
    }
    void leerRespuesta()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QString, opciones);
        QFETCH(QString, respuesta);
        QFETCH(Probar::Respuesta, esperada);
        QFETCH(QString, falla);
        const QJsonObject objeto = QJsonDocument::fromJson(respuesta.toUtf8()).object();
        try {
            const Probar::Respuesta r = Probar::leerRespuesta(objeto, tipo, opciones);
            // A row that names a failure must not get this far. The single fields are compared
            // before the whole so that a mismatch shows which one differs.
            QVERIFY2(falla.isEmpty(), "the reading should have failed");
            QCOMPARE(r.respuesta, esperada.respuesta);
            QCOMPARE(r.probabilidades, esperada.probabilidades);
            QCOMPARE(r, esperada);
        } catch (const Servidor::Falla& f) {
            QCOMPARE(f.descripcion(), falla);
            QCOMPARE(f.dominio(), QStringLiteral("Tavro"));
            QCOMPARE(f.codigo(), 0);
        }
    }

    // The button waits for the green dot, whatever the fields hold.
    void esperaAlPuntoVerde()
    {
        // Declared before the server and the panel, so the folder is removed only after both are
        // destroyed.
        QTemporaryDir raiz;
        // The 400 ms delay keeps the server loading long enough for the orange state to be seen.
        const QString carpeta = crearProyecto(raiz, {"--retraso-ms", "400", "--modelo", "tavro-7"});
        auto entreno = entrenoDe(carpeta);
        auto servidor = std::make_unique<Servidor>();
        Probar probar(entreno.get(), servidor.get(), 700);
        // The fields are filled before the server is ready, so the button can be disabled only
        // because of the server.
        probar.elegirEjemplo(Probar::ejemplos().at(0));
        QCOMPARE(probar.punto()->toolTip(), QStringLiteral("…"));
        probar.show();
        QTRY_COMPARE(servidor->estado(), Servidor::Estado::arrancando());
        QCOMPARE(probar.punto()->toolTip(), QStringLiteral("Cargando el modelo…"));
        QCOMPARE(probar.punto()->color(), PuntoEstado::Color::naranja);
        QVERIFY(!probar.botonProbar()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(servidor->estado(), Servidor::Estado::listo(QStringLiteral("tavro-7")), kArranque);
        QCOMPARE(probar.punto()->toolTip(), QStringLiteral("tavro-7, local"));
        QCOMPARE(probar.punto()->color(), PuntoEstado::Color::verde);
        QVERIFY(probar.botonProbar()->isEnabled());
        // The checkpoint the run left is what the server was started with.
        QVERIFY(entreno->checkpoint());
        const QString salida = leer(carpeta + QStringLiteral("/artefactos/servidor-consola.log"));
        // The line break after the path makes the whole value match; a longer path that merely
        // begins the same would not pass.
        QVERIFY2(salida.contains(QStringLiteral("TAVRO_CHECKPOINT=") + *entreno->checkpoint() + u'\n'), qPrintable(salida));
        apagar(servidor);
    }

    void habilitar_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<bool>("habilitado");
        // The two fields have different rules. A state of spaces and tabs counts as empty but one
        // of line breaks does not, while the question only needs some character, even a space.
        QTest::newRow("lleno") << "hola" << "¿sí?" << true;
        QTest::newRow("estado de espacios") << " \t " << "¿sí?" << false;
        QTest::newRow("estado de saltos de línea") << "\n\n" << "¿sí?" << true;
        QTest::newRow("pregunta de espacios") << "hola" << "  " << true;
        QTest::newRow("sin pregunta") << "hola" << "" << false;
    }
    void habilitar()
    {
        QFETCH(QString, estado);
        QFETCH(QString, pregunta);
        QFETCH(bool, habilitado);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, {});
        auto entreno = entrenoDe(carpeta);
        auto servidor = std::make_unique<Servidor>();
        Probar probar(entreno.get(), servidor.get(), 700);
        probar.show();
        // The server has to be ready first, or the button would be disabled in every row and the
        // fields would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(servidor->estado().caso(), Servidor::Estado::Caso::listo, kArranque);
        probar.ponerEstado(estado);
        probar.ponerPregunta(pregunta);
        QCOMPARE(probar.botonProbar()->isEnabled(), habilitado);
        apagar(servidor);
    }

    // The examples open under their button; one fills the fields, clears the answer and closes them.
    void ejemplos()
    {
        QTemporaryDir raiz;
        auto entreno = entrenoDe(crearProyecto(raiz, {}));
        // No server is given: choosing examples and changing the kind must work without one.
        Probar probar(entreno.get(), nullptr, 700);
        probar.resize(400, 700);
        probar.show();
        QTest::mouseClick(probar.botonEjemplos(), Qt::LeftButton);
        QVERIFY(probar.verEjemplos());
        QTRY_VERIFY(probar.globoEjemplos()->isVisible());
        QCOMPARE(probar.botonEjemplos()->toolTip(), QStringLiteral("Ejemplos"));
        const auto botones = probar.globoEjemplos()->findChildren<BotonTavro*>();
        QCOMPARE(botones.size(), 4);
        // The third of the four examples is the yes or no question checked below.
        QTest::mouseClick(botones.at(2), Qt::LeftButton);
        QVERIFY(!probar.verEjemplos());
        // The flag changes at once but the popover may take a moment to hide, so its visibility is
        // polled.
        QTRY_VERIFY(!probar.globoEjemplos()->isVisible());
        QCOMPARE(probar.tipo(), Tipo::binary);
        QCOMPARE(probar.pestanas()->seleccion().toString(), QStringLiteral("binary"));
        QCOMPARE(probar.pregunta(), QStringLiteral("¿Está abierta el domingo?"));
        QCOMPARE(probar.campoEstado()->toPlainText(), Probar::ejemplos().at(2).estado);
        // A yes or no question has no options to type, so the field is hidden until a kind that
        // uses it is chosen.
        QVERIFY(!probar.campoOpciones()->isVisible());
        probar.ponerTipo(Tipo::scale);
        QVERIFY(probar.campoOpciones()->isVisible());
        QCOMPARE(probar.campoOpciones()->placeholderText(), QStringLiteral("Niveles, del más bajo al más alto"));
    }

    // A run against the local decision server: the request it sends and what it shows.
    void probarContraElServidor_data()
    {
        QTest::addColumn<int>("ejemplo");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("texto");  // the answer shown, or the failure
        QTest::addColumn<QStringList>("barras");
        QTest::addColumn<QString>("tiempo");
        // The bars come out as 0.86, 0.1 and 0.04, so "soporte" moves ahead of "envíos". The time
        // of 1234.4 is rounded and grouped as "1,234 ms".
        QTest::newRow("elegir") << 0
                                << QStringList{"--decision", R"({"answers": {"q": {"answer": "facturación", "probabilities": {"facturación": 0.86, "envíos": 0.04, "soporte": 0.1}, "confidence": 0.86}}, "ms": 1234.4})"}
                                << "facturación" << QStringList{"facturación", "soporte", "envíos"} << "1,234 ms";
        // The reply gives a probability for one level only, yet all three bars are expected, in
        // the order of the scale.
        QTest::newRow("escala") << 1
                                << QStringList{"--decision", R"({"answers": {"q": {"answer": "Alta: la vida puede estar en riesgo", "probabilities": {"Alta: la vida puede estar en riesgo": 0.93}, "confidence": 0.93}}, "ms": 8})"}
                                << "Alta: la vida puede estar en riesgo"
                                << QStringList{"Baja: puede esperar días", "Media: hoy, pero no es grave",
                                               "Alta: la vida puede estar en riesgo"}
                                << "8 ms";
        // Without --decision the fake server gives its own reply, a yes with no time to show.
        QTest::newRow("sí o no") << 2 << QStringList{} << "Sí" << QStringList{"Sí", "No"} << "0 ms";
        // An error status shows the reply's "detail" as the failure.
        QTest::newRow("error del servidor") << 3
                                            << QStringList{"--decision", R"({"detail": "falta el modelo"})",
                                                           "--decision-estado", "422"}
                                            << "falta el modelo" << QStringList{} << "";
        // The request succeeds but the reply has no "answers", so the failure comes from reading
        // it.
        QTest::newRow("sin decisión") << 3 << QStringList{"--decision", R"({"ms": 3})"} << kSinDecision << QStringList{}
                                      << "";
    }
    void probarContraElServidor()
    {
        QFETCH(int, ejemplo);
        QFETCH(QStringList, opciones);
        QFETCH(QString, texto);
        QFETCH(QStringList, barras);
        QFETCH(QString, tiempo);
        // The expected "1,234 ms" needs a comma as thousands separator, so the result can't depend
        // on the machine's locale. The system locale is put back once the checks are done.
        QLocale::setDefault(QLocale(QLocale::English));
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, opciones);
        auto entreno = entrenoDe(carpeta);
        auto servidor = std::make_unique<Servidor>();
        auto probar = std::make_unique<Probar>(entreno.get(), servidor.get(), 700);
        probar->resize(400, 700);
        probar->show();
        QTRY_VERIFY_WITH_TIMEOUT(probar->botonProbar()->isEnabled() || servidor->estado().caso() == Servidor::Estado::Caso::listo, kArranque);
        // Filled after the server is ready, so the button must become enabled at once from the
        // fields alone.
        probar->elegirEjemplo(Probar::ejemplos().at(ejemplo));
        QVERIFY(probar->botonProbar()->isEnabled());
        // Control and Return in the question field asks, the same as pressing the button.
        QTest::keyClick(probar->campoPregunta(), Qt::Key_Return, Qt::ControlModifier);
        // Checked without waiting: the panel must be thinking, with its button disabled, before
        // the event loop can deliver a reply.
        QVERIFY(probar->pensando());
        QVERIFY(!probar->botonProbar()->isEnabled());
        QTRY_VERIFY(!probar->pensando());

        const Probar::Ejemplo& e = Probar::ejemplos().at(ejemplo);
        // The fake server leaves the request it received in the project folder. The file is parsed
        // as one JSON document, which works because each row has a new project and asks once.
        const QJsonObject enviado = QJsonDocument::fromJson(leer(carpeta + QStringLiteral("/decisiones.jsonl")).toUtf8()).object();
        QCOMPARE(enviado, Probar::pedido(e.estado, e.tipo, e.pregunta, e.opciones));
        // A row without bars stands for a failure, and its text is then the message, expected both
        // in the panel's state and in the notice on screen.
        if (barras.isEmpty()) {
            QCOMPARE(probar->falla().value_or(QString()), texto);
            auto* aviso = probar->areaRespuesta()->findChild<Aviso*>();
            QVERIFY(aviso);
            QCOMPARE(aviso->texto(), texto);
        } else {
            QVERIFY(!probar->falla());
            QVERIFY(probar->respuesta());
            QCOMPARE(probar->respuesta()->respuesta, texto);
            QTRY_COMPARE(nombresDeBarras(*probar), barras);
            QCOMPARE(probar->areaRespuesta()->findChild<TextoAjuste*>(QStringLiteral("tiempo"))->texto(), tiempo);
            // A new kind takes the answer away.
            probar->ponerTipo(e.tipo == Tipo::binary ? Tipo::choice : Tipo::binary);
            QVERIFY(!probar->respuesta());
        }
        QLocale::setDefault(QLocale::system());
        probar.reset();
        apagar(servidor);
    }

    // A new checkpoint or another project while the panel shows: the server is started again for it, the dot
    // says so meanwhile, and "Probar" waits for the right model.
    void otroModeloArrancaOtraVez_data()
    {
        QTest::addColumn<bool>("otroProyecto");
        QTest::newRow("otro checkpoint") << false;
        QTest::newRow("otro proyecto") << true;
    }
    void otroModeloArrancaOtraVez()
    {
        QFETCH(bool, otroProyecto);
        QTemporaryDir raiz;
        QTemporaryDir otraRaiz;
        const QString carpeta = crearProyecto(raiz, {"--modelo", "tavro-7"});
        auto entreno = entrenoDe(carpeta);
        auto servidor = std::make_unique<Servidor>();
        auto probar = std::make_unique<Probar>(entreno.get(), servidor.get(), 700);
        probar->elegirEjemplo(Probar::ejemplos().at(0));
        probar->show();
        QTRY_COMPARE_WITH_TIMEOUT(servidor->estado(), Servidor::Estado::listo(QStringLiteral("tavro-7")), kArranque);
        QVERIFY(probar->botonProbar()->isEnabled());

        // Holds the folder the restarted server must run in: the same one for a new checkpoint,
        // the other one for a new project.
        QString nueva = carpeta;
        if (otroProyecto) {
            nueva = crearProyecto(otraRaiz, {"--modelo", "tavro-8"});
            entreno->cambiarProyecto(Proyecto(QUrl::fromLocalFile(nueva + u'/')));
            entreno->leerAhora();
        } else {
            // Only the checkpoint's file name changes in the progress file. The script stays the
            // same, so the server reports "tavro-7" again, and it is the return to the loading
            // state that shows the restart.
            const QString ruta = carpeta + QStringLiteral("/artefactos/progreso.json");
            const QString texto = leer(ruta).replace(QStringLiteral("artefactos/modelo.safetensors"),
                                                     QStringLiteral("artefactos/paso-9000.safetensors"));
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(texto.toUtf8());
            f.close();
            entreno->leerAhora();
        }
        // Compared without waiting: the restart has to begin within leerAhora, so the button is
        // never left enabled for the old model.
        QCOMPARE(servidor->estado(), Servidor::Estado::arrancando());
        QCOMPARE(probar->punto()->toolTip(), QStringLiteral("Cargando el modelo…"));
        QVERIFY(!probar->botonProbar()->isEnabled());
        const QString modelo = otroProyecto ? QStringLiteral("tavro-8") : QStringLiteral("tavro-7");
        QTRY_COMPARE_WITH_TIMEOUT(servidor->estado(), Servidor::Estado::listo(modelo), kArranque);
        QCOMPARE(probar->punto()->toolTip(), modelo + QStringLiteral(", local"));
        const QString salida = leer(nueva + QStringLiteral("/artefactos/servidor-consola.log"));
        // The fake server logs its working folder, which proves that it was started in the right
        // project and not just under the right name.
        QVERIFY2(salida.contains(QStringLiteral("cwd=") + nueva + u'\n'), qPrintable(salida));
        QVERIFY2(salida.contains(QStringLiteral("TAVRO_CHECKPOINT=") + *entreno->checkpoint() + u'\n'), qPrintable(salida));
        // Confirms that the edited file was really read; otherwise the log check above could match
        // the old checkpoint.
        if (!otroProyecto)
            QVERIFY(entreno->checkpoint()->contains(u"paso-9000"));
        probar.reset();
        apagar(servidor);
    }

    // The answer to a question the user changed while it was asked is not shown under the new one.
    void respuestaDeOtraPregunta_data()
    {
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<bool>("mostrada");
        // The control row: with nothing changed the held answer must appear, which shows that the
        // other rows lose it because of the change.
        QTest::newRow("sin cambios") << "" << true;
        QTest::newRow("otro ejemplo") << "ejemplo" << false;
        QTest::newRow("otra pregunta tecleada") << "pregunta" << false;
        QTest::newRow("otro tipo") << "tipo" << false;
    }
    void respuestaDeOtraPregunta()
    {
        QFETCH(QString, cambio);
        QFETCH(bool, mostrada);
        // The decision server, faked in the test so its reply can be held.
        ServicioFalso local(ServicioFalso::EnPuerto{Servidor::puerto()});
        local.responder(QStringLiteral("GET"), QStringLiteral("/health"),
                        ServicioFalso::json(QJsonObject{{"model", "tavro-falso"}}));
        local.responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"),
                        ServicioFalso::json(QJsonObject{{"answers", QJsonObject{{"q", QJsonObject{
                            {"answer", "facturación"}, {"probabilities", QJsonObject{{"facturación", 0.9}}}}}}}}));
        QTemporaryDir raiz;
        auto entreno = entrenoDe(crearProyecto(raiz, {}));
        Servidor servidor;
        Probar probar(entreno.get(), &servidor, 700);
        probar.resize(400, 700);
        probar.show();
        QTRY_COMPARE(servidor.estado(), Servidor::Estado::listo(QStringLiteral("tavro-falso")));
        probar.elegirEjemplo(Probar::ejemplos().at(0));

        // From here replies are held until released, which gives the test time to change the
        // question.
        local.retenerCuerpos(0);
        QTest::keyClick(probar.campoPregunta(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(probar.pensando());
        // The change must come after the request has reached the server; made earlier, it would
        // test a different question being sent.
        QTRY_COMPARE(local.peticiones(QStringLiteral("POST"), QStringLiteral("/v1/decide")).size(), 1);
        if (cambio == u"ejemplo") {
            QTest::mouseClick(probar.botonEjemplos(), Qt::LeftButton);
            QTRY_VERIFY(probar.globoEjemplos()->isVisible());
            QTest::mouseClick(probar.globoEjemplos()->findChildren<BotonTavro*>().at(2), Qt::LeftButton);
            QCOMPARE(probar.pregunta(), QStringLiteral("¿Está abierta el domingo?"));
        } else if (cambio == u"pregunta") {
            // Selecting everything first makes the typed text replace the old question instead of
            // adding to it.
            QTest::keyClick(probar.campoPregunta(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(probar.campoPregunta(), QStringLiteral("¿Es urgente?"));
            QCOMPARE(probar.pregunta(), QStringLiteral("¿Es urgente?"));
        } else if (cambio == u"tipo") {
            const QRectF franja = probar.pestanas()->franja();
            // The centre of the third tab: with tabs 100 wide it is 250 from the left edge,
            // halfway between 200 and 300.
            const QPoint tercera(int(franja.left() + probar.pestanas()->anchoPestana() * 2.5), int(franja.center().y()));
            QTest::mouseClick(probar.pestanas(), Qt::LeftButton, {}, tercera);
            QCOMPARE(probar.tipo(), Tipo::binary);
        }
        // Lets the held reply go, then turns holding off so that the second question is answered
        // directly.
        local.soltarCuerpos();
        local.retenerCuerpos(std::nullopt);
        // Thinking must end even when the answer is thrown away, and a discarded answer is not a
        // failure.
        QTRY_VERIFY(!probar.pensando());
        QVERIFY(!probar.falla());
        QCOMPARE(probar.respuesta().has_value(), mostrada);
        QCOMPARE(nombresDeBarras(probar).isEmpty(), !mostrada);
        if (mostrada)
            QCOMPARE(probar.respuesta()->respuesta, QStringLiteral("facturación"));

        // Asked again, the answer is for the question on screen.
        QVERIFY(probar.botonProbar()->isEnabled());
        // The server repeats the same reply whatever is asked. Only its being accepted matters
        // here, as the question has not changed since it was sent.
        QTest::keyClick(probar.campoPregunta(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!probar.pensando());
        QVERIFY(probar.respuesta());
    }

    // The finished decision run with the test panel, for a person to look at: an answer of each kind,
    // a failure, and the examples open.
    void capturas_data()
    {
        QTest::addColumn<QString>("nombre");
        // An index into the examples; -1 asks nothing and opens the popover of examples instead.
        QTest::addColumn<int>("ejemplo");
        QTest::addColumn<QStringList>("opciones");
        QTest::newRow("elegir") << "probar-elegir" << 0
                                << QStringList{"--decision", R"({"answers": {"q": {"answer": "facturación", "probabilities": {"facturación": 0.86, "envíos": 0.04, "soporte": 0.1}, "confidence": 0.86}}, "ms": 1234.4})"};
        QTest::newRow("escala") << "probar-escala" << 1
                                << QStringList{"--decision", R"({"answers": {"q": {"answer": "Alta: la vida puede estar en riesgo", "probabilities": {"Baja: puede esperar días": 0.02, "Media: hoy, pero no es grave": 0.05, "Alta: la vida puede estar en riesgo": 0.93}, "confidence": 0.93}}, "ms": 18})"};
        QTest::newRow("sí o no") << "probar-si-o-no" << 2
                                 << QStringList{"--decision", R"({"answers": {"q": {"answer": false, "probability": 0.31, "confidence": 0.38, "abstain": true}}, "ms": 7})"};
        QTest::newRow("error") << "probar-error" << 3
                               << QStringList{"--decision", R"({"detail": "El modelo no está cargado"})",
                                              "--decision-estado", "503"};
        QTest::newRow("ejemplos") << "probar-ejemplos" << -1 << QStringList{};
    }
    void capturas()
    {
        QFETCH(QString, nombre);
        QFETCH(int, ejemplo);
        QFETCH(QStringList, opciones);
        QTemporaryDir raiz;
        const QString carpeta = crearProyecto(raiz, opciones);
        auto entreno = entrenoDe(carpeta);
        auto servidor = std::make_unique<Servidor>();
        auto vista = std::make_unique<VistaEntrenamiento>(entreno.get());
        vista->resize(1440, 900);
        vista->ponerServidores(servidor.get(), nullptr);
        // The source is built from the run's progress, dereferenced here, so it depends on the
        // reading already done when the run was created.
        vista->ponerFuente(Fuente::deEntreno(*entreno->progreso(), *entreno, std::nullopt));
        vista->show();
        auto* probar = vista->findChild<Probar*>();
        QVERIFY(probar);
        QTRY_VERIFY_WITH_TIMEOUT(servidor->estado().caso() == Servidor::Estado::Caso::listo, kArranque);
        if (ejemplo >= 0) {
            probar->elegirEjemplo(Probar::ejemplos().at(ejemplo));
            probar->probar();
            QTRY_VERIFY(!probar->pensando());
        } else {
            // The headless screen is 800 points wide: the window slides left so the popover opens
            // right under its button instead of being pushed back onto the screen.
            vista->move(-700, 0);
            QTest::mouseClick(probar->botonEjemplos(), Qt::LeftButton);
            QTRY_VERIFY(probar->globoEjemplos()->isVisible());
        }
        // Gives the window time to settle before its picture is taken.
        QTest::qWait(700);
        capturarAmbos(vista.get(), nombre);
        if (ejemplo < 0) {
            // The popover is a window of its own: it is laid over the screen where it opened.
            QWidget* globo = probar->globoEjemplos();
            // Once light and once dark. Each round takes the window's picture, paints the popover
            // over it and saves it under the same path.
            for (bool oscuro : {false, true}) {
                Apariencia::actual().forzar(oscuro);
                QApplication::processEvents();
                const QString ruta = capturar(vista.get(), nombre + QStringLiteral("-abiertos"));
                QPixmap imagen(ruta);
                // Tells the painter how many image pixels make one point, so the position below
                // can be given in widget coordinates on a dense screen too.
                imagen.setDevicePixelRatio(vista->devicePixelRatioF());
                // The popover's corner is on the screen and the image starts at the window's
                // corner, so it is converted: with the window at -700, a popover at 60 is painted
                // at 760.
                globo->render(&imagen, vista->mapFromGlobal(globo->geometry().topLeft()), QRegion(),
                              QWidget::DrawChildren);
                QVERIFY(imagen.save(ruta));
            }
            // Gives up the forced appearance so that it does not carry over into the next row.
            Apariencia::actual().forzar(std::nullopt);
        }
        vista.reset();
        apagar(servidor);
    }
};

// The panel is made of widgets, so this needs a full QApplication, unlike a test of plain
// functions.
QTEST_MAIN(PruebaProbar)
#include "PruebaProbar.moc"
