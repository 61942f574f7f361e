/*
 * Runs an editing session against two fake HTTP servers and checks what it sends, what it decides,
 * and what it leaves in its steps and in the log. A session with a key must ask the service, and
 * one without must ask the local server; the same reply format and thresholds are expected from
 * both. Each test builds its own Escena, acts on the step at index 1, and then reads the step list
 * and the shared log, where the step at index 0 must stay as it was. The late-call tests take a
 * pending call, handler or closer, replace or destroy the session's steps, and check that nothing
 * lands on the wrong step. The fakes, the rules, the log and the display-name hook are shared by
 * the whole run, so init() resets the fakes and the rules before each row.
 */
#include "service/API.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"
#include "training/records/Servidor.h"
#include "video/model/Casos.h"
#include "video/model/ErrorJson.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

using Paso = EdicionVideo::Paso;
using Opciones = QList<EdicionVideo::Paso::Opcion>;
using Tipo = EdicionVideo::Paso::Tipo;

// addColumn and QFETCH carry values by metatype, so both types must be declared before the data
// functions use them. The macro specializes a Qt template, which is why it stands outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Opciones)
Q_DECLARE_METATYPE(EdicionVideo::Paso::Tipo)

namespace {

// This is the request of the second step, and it must also appear at the end of the "state" text
// that is sent.
const QString pedido = QStringLiteral("quita los silencios");
const QString preguntaOperacion = QStringLiteral("¿Qué cambio quiere hacer en el vídeo?");
// Rows that ask this question expect a threshold of 0.35; the other questions in the table expect
// 0.45.
const QString preguntaParte = QStringLiteral("¿Qué parte quiere quitar?");

// Display names that differ from the raw ones, so a trace that shows a raw name is caught.
const QHash<QString, QString> nombres{
    {QStringLiteral("quitar"), QStringLiteral("Quitar un tramo")},
    {QStringLiteral("dejar"), QStringLiteral("Dejar solo eso")},
    {QStringLiteral("silenciar"), QStringLiteral("Quitar el sonido")},
    {QStringLiteral("texto"), QStringLiteral("Poner un texto")},
};

// Each option is a value and a label: the value is the key sent and returned, the label is what
// the question and the log show.
const Opciones opcionesComunes{{QStringLiteral("quitar"), QStringLiteral("Borra un tramo del vídeo")},
                               {QStringLiteral("dejar"), QStringLiteral("Deja solo un tramo del vídeo")}};
// The same options as the request carries them, value to label. A QJsonObject sorts its keys, so
// comparing with it says nothing about the order of the options.
const QJsonObject enviadasComunes{{QStringLiteral("quitar"), QStringLiteral("Borra un tramo del vídeo")},
                                  {QStringLiteral("dejar"), QStringLiteral("Deja solo un tramo del vídeo")}};

// Wraps one answer in the envelope the session reads, {"answers":{"q":...}}. The key "q" must
// match the name the request gives its single question.
QByteArray respuestaCon(const QJsonObject& q)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("answers"), QJsonObject{{QStringLiteral("q"), q}}}})
        .toJson(QJsonDocument::Compact);
}

// Builds a reply without "abstain"; rows that need that field, or need to leave out the
// confidence, pass the whole object to the other overload.
QByteArray respuestaCon(const QJsonObject& probabilidades, double confianza)
{
    return respuestaCon(QJsonObject{{QStringLiteral("probabilities"), probabilidades},
                                    {QStringLiteral("confidence"), confianza}});
}

// QJsonObject iterates its keys in sorted order, so "dejar" comes before "quitar" here. The tests
// expect "quitar" first, which proves that the keys are ordered by probability, 0.7 before 0.2,
// and not taken as they come.
const QJsonObject dosOperaciones{{QStringLiteral("dejar"), 0.2}, {QStringLiteral("quitar"), 0.7}};

// What the error of a failed call is: its type, and the status where it has one.
QString claseDe(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be
    // null, since rethrowing a null one is undefined; the caller checks that first.
    try {
        std::rethrow_exception(error);
    } catch (const EdicionVideo::Falla&) {
        return QStringLiteral("sesion");
    } catch (const API::Falla& falla) {
        return QStringLiteral("servicio %1").arg(falla.estado);
    } catch (const Servidor::Falla& falla) {
        // Domain and code both go into the text, so a 422 from the local server reads "servidor
        // Tavro 422" and can't be mistaken for "servicio 422".
        return QStringLiteral("servidor %1 %2").arg(falla.dominio()).arg(falla.codigo());
    } catch (const ErrorJson& falla) {
        // A syntax error is kept apart from other JSON errors, so a row that expects "json" fails
        // if the text parsed but was rejected for another reason.
        return falla.clase() == ErrorJson::Clase::sintaxis ? QStringLiteral("json") : QStringLiteral("otro json");
    } catch (...) {
        return QStringLiteral("otra");
    }
}

// The log lines of a record, as "kind: text".
QStringList trazasDe(const QUuid& registro)
{
    // A missing record yields a marker line and not an empty list; otherwise a check that nothing
    // was logged would also pass when the record doesn't exist.
    const Bitacora::Registro* r = Bitacora::compartida().buscarRegistro(registro);
    if (!r)
        return {QStringLiteral("(sin registro)")};
    QStringList lineas;
    // The kind comes first, so a comparison catches a line with the right text logged under the
    // wrong kind, for example "pregunta: " where "eleccion: " is due.
    for (const Bitacora::Traza& t : r->trazas)
        lineas << valorCrudo(t.tipo) + QStringLiteral(": ") + t.texto;
    return lineas;
}

// A session with two requests on screen, each with its log record; the tests work on the second,
// so a line or a change that lands on the first one is caught.
struct Escena {
    // Held by pointer so that a test can destroy the session with reset() while the scene and its
    // record ids live on and the log can still be inspected.
    std::unique_ptr<EdicionVideo> sesion = std::make_unique<EdicionVideo>();
    QUuid primero;
    QUuid segundo;

    // With no argument the session has no key and would ask the local server. Tests that make no
    // request use this form.
    explicit Escena(std::optional<QString> llave = std::nullopt)
    {
        // The first step is already done and the second keeps the default type, which later checks
        // expect to be "pensando". The two differ in type and text, so a change to the wrong one
        // is visible.
        Paso a;
        a.pedido = QStringLiteral("pon un texto");
        a.tipo = Tipo::hecho;
        a.texto = QStringLiteral("Listo");
        Paso b;
        b.pedido = pedido;
        sesion->ponerPasos({a, b});
        // The log is shared and isn't emptied between tests. Starting new records here gives each
        // scene its own ids, so lines from an earlier row can't appear in its checks.
        primero = Bitacora::compartida().empezar(a.pedido, QStringLiteral("playa.mp4"), 12);
        segundo = Bitacora::compartida().empezar(b.pedido, QStringLiteral("playa.mp4"), 12);
        // Records are tied to steps by index. This map is what lets a call about step 1 find the
        // record to write to.
        sesion->ponerRegistros({{0, primero}, {1, segundo}});
        // Only step 0 has an operation noted. Step 1 starts with none, which the row "hecho sin
        // operación" relies on.
        sesion->ponerOperacionDe({{0, QStringLiteral("texto")}});
        sesion->ponerLlave(llave);
    }
};

// Steps that a new source put in place of the old ones: same indexes, other steps.
QList<Paso> pasosNuevos()
{
    // The new steps fill indexes 0 and 1 again, so a late call that checks just the range of its
    // index would wrongly find a step there. The text "Pensando" on the second one shows whether
    // it was touched.
    Paso a;
    a.pedido = QStringLiteral("otro vídeo");
    Paso b;
    b.pedido = QStringLiteral("otro pedido");
    b.texto = QStringLiteral("Pensando");
    return {a, b};
}

} // namespace

// For each slot with a matching _data function, Qt Test runs that function first and then the slot
// once per row, with init() before each run.
class PruebaConsultarServicio : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<ServicioFalso> local_;

private slots:
    void initTestCase()
    {
        // Both fakes stay up for the whole run, so their ports hold for all rows; init() clears
        // what they were told and what they saw.
        servicio_ = std::make_unique<ServicioFalso>();
        // The local decision server: a second fake on a free port, found through the variable.
        local_ = std::make_unique<ServicioFalso>(ServicioFalso::EnPuerto{});
        // The variable must be set before a session looks for the local server. The next check
        // confirms that the port read back is the fake's, so rows without a key can't go to a real
        // server on the machine.
        qputenv("TAVRO_SERVIDOR_PUERTO", QByteArray::number(local_->url().port()));
        QCOMPARE(Servidor::puerto(), quint16(local_->url().port()));
        // If both fakes had the same port, the check in consultar() that the other server received
        // nothing would have no meaning.
        QVERIFY(servicio_->url().port() != local_->url().port());
        // Installs the lookup of display names used in the log lines. It returns nullopt for a
        // name outside the table, which tells the caller that there is no name here, as opposed to
        // an empty one.
        usarNombresDeReglas([](const QString& crudo) -> std::optional<QString> {
            if (!nombres.contains(crudo))
                return std::nullopt;
            return nombres.value(crudo);
        });
    }

    // The lookup is global state, so it is taken out again when the last test has run.
    void cleanupTestCase() { usarNombresDeReglas({}); }

    // Runs before each row. The rules need resetting because umbralDeCadaRespuesta() changes the
    // shared instance, and raised thresholds would otherwise carry over into later tests.
    void init()
    {
        servicio_->limpiar();
        local_->limpiar();
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    }

    void consultar_data();
    void consultar();
    void umbralDeCadaRespuesta();
    void cambioDuranteLaConsulta_data();
    void cambioDuranteLaConsulta();
    void preguntar();
    void preguntarSinPaso_data();
    void preguntarSinPaso();
    void elegir_data();
    void elegir();
    void eleccionTardia_data();
    void eleccionTardia();
    void cerrar_data();
    void cerrar();
    void cerrarSinPaso_data();
    void cerrarSinPaso();
    void cierreTardio_data();
    void cierreTardio();
};

// Each row gives the input of one call and everything expected from it. A row either succeeds,
// with a log line and an empty "clase", or fails, with an empty log line and a "clase" that names
// the exception.
void PruebaConsultarServicio::consultar_data()
{
    QTest::addColumn<QVariant>("llave");  // null: the session has none
    QTest::addColumn<QString>("pregunta");
    QTest::addColumn<Opciones>("opciones");
    QTest::addColumn<QJsonObject>("enviadas");  // the "options" the request must carry
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QStringList>("claves");
    QTest::addColumn<bool>("actuar");
    QTest::addColumn<QString>("traza");  // the one log line; empty when the call fails
    QTest::addColumn<QString>("clase");  // the failure's kind; empty when it succeeds
    QTest::addColumn<QString>("falla");  // what the user is shown

    const QVariant llave(QStringLiteral("tv_llave_7"));
    // A null variant is how a row says that the session has no key; consultar() then picks the
    // local server.
    const QVariant sinLlave;
    // The fixed start of the expected log line; the ranked options, the confidence and the verdict
    // follow it.
    const QString q = QStringLiteral("Tavro · ") + preguntaOperacion + QStringLiteral(" → ");
    const QString qParte = QStringLiteral("Tavro · ") + preguntaParte + QStringLiteral(" → ");
    // Display names, highest probability first, with two decimals: 0.7 is shown as 0.70.
    const QString dos = QStringLiteral("Quitar un tramo 0.70 · Dejar solo eso 0.20");
    const QString noRespondio = QStringLiteral("Tavro no respondió.");
    const QStringList quitarDejar{QStringLiteral("quitar"), QStringLiteral("dejar")};

    // The confidence decides, not the top probability: 0.50 reaches the threshold of 0.45, so the
    // session may act.
    QTest::newRow("segura")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << respuestaCon(dosOperaciones, 0.5)
        << quitarDejar << true << q + dos + QStringLiteral(" · confianza 0.50 → actúa") << QString() << QString();
    // The same probabilities with a confidence of 0.30 fall below 0.45. The keys are still
    // returned, so the caller can offer them, and the line names the threshold that was missed.
    QTest::newRow("dudosa")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << respuestaCon(dosOperaciones, 0.3)
        << quitarDejar << false << q + dos + QStringLiteral(" · confianza 0.30 → duda (pide 0.45)") << QString()
        << QString();
    // The threshold is inclusive: a confidence of exactly 0.45 acts.
    QTest::newRow("en el umbral")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << respuestaCon(dosOperaciones, 0.45)
        << quitarDejar << true << q + dos + QStringLiteral(" · confianza 0.45 → actúa") << QString() << QString();
    // An abstention overrides the confidence: 0.90 is well over 0.45, yet the result is doubt. The
    // line still quotes the threshold, so "duda" there doesn't by itself mean a low confidence.
    QTest::newRow("se abstiene")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("probabilities"), dosOperaciones},
                                    {QStringLiteral("confidence"), 0.9},
                                    {QStringLiteral("abstain"), true}})
        << quitarDejar << false << q + dos + QStringLiteral(" · confianza 0.90 → duda (pide 0.45)") << QString()
        << QString();
    QTest::newRow("no se abstiene")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("probabilities"), dosOperaciones},
                                    {QStringLiteral("confidence"), 0.5},
                                    {QStringLiteral("abstain"), false}})
        << quitarDejar << true << q + dos + QStringLiteral(" · confianza 0.50 → actúa") << QString() << QString();
    // Only a JSON true counts as abstaining. The string "true" is ignored and the confidence of
    // 0.50 decides.
    QTest::newRow("abstención que no es booleana")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("probabilities"), dosOperaciones},
                                    {QStringLiteral("confidence"), 0.5},
                                    {QStringLiteral("abstain"), QStringLiteral("true")}})
        << quitarDejar << true << q + dos + QStringLiteral(" · confianza 0.50 → actúa") << QString() << QString();
    // A missing confidence reads as 0 and leads to doubt, not to a failure; the ranked keys are
    // still returned.
    QTest::newRow("sin confianza")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("probabilities"), dosOperaciones}}) << quitarDejar << false
        << q + dos + QStringLiteral(" · confianza 0.00 → duda (pide 0.45)") << QString() << QString();
    // An empty probabilities object is a valid answer, unlike a missing one, which fails. With no
    // key to act on, even 0.90 gives doubt, and the line goes straight from the arrow to the
    // confidence.
    QTest::newRow("probabilidades vacías y segura")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << respuestaCon(QJsonObject{}, 0.9)
        << QStringList() << false << q + QStringLiteral(" · confianza 0.90 → duda (pide 0.45)") << QString()
        << QString();
    // A probability given as a string is dropped, not converted. "quitar" disappears although its
    // text says 0.9, and "dejar" with 0.3 becomes the first and sole key.
    QTest::newRow("probabilidad que no es número")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("quitar"), QStringLiteral("0.9")}, {QStringLiteral("dejar"), 0.3}},
                        0.5)
        << QStringList{QStringLiteral("dejar")} << true
        << q + QStringLiteral("Dejar solo eso 0.30 · confianza 0.50 → actúa") << QString() << QString();
    // The log line stops at three options but the result doesn't: "texto" with 0.05 comes back as
    // the fourth key and is missing from the line.
    QTest::newRow("solo las tres primeras en la traza")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("texto"), 0.05}, {QStringLiteral("quitar"), 0.5},
                                    {QStringLiteral("silenciar"), 0.3}, {QStringLiteral("dejar"), 0.15}},
                        0.6)
        << QStringList{QStringLiteral("quitar"), QStringLiteral("silenciar"), QStringLiteral("dejar"),
                       QStringLiteral("texto")}
        << true
        << q + QStringLiteral("Quitar un tramo 0.50 · Quitar el sonido 0.30 · Dejar solo eso 0.15 · confianza 0.60 → actúa")
        << QString() << QString();
    // The line shows "Un poco más", which is neither the key "mas" nor the label sent, "Quitar un
    // poco más". The confidence of 0.40 is in doubt against 0.45, so this question uses the
    // general threshold and not the one of 0.35 for parts.
    QTest::newRow("ajustes del último corte")
        << llave << QStringLiteral("¿Cómo lo ajusto?")
        << Opciones{{QStringLiteral("mas"), QStringLiteral("Quitar un poco más")},
                    {QStringLiteral("menos"), QStringLiteral("Quitar un poco menos")},
                    {QStringLiteral("antes"), QStringLiteral("Empezar antes")},
                    {QStringLiteral("despues"), QStringLiteral("Empezar después")}}
        << QJsonObject{{QStringLiteral("mas"), QStringLiteral("Quitar un poco más")},
                       {QStringLiteral("menos"), QStringLiteral("Quitar un poco menos")},
                       {QStringLiteral("antes"), QStringLiteral("Empezar antes")},
                       {QStringLiteral("despues"), QStringLiteral("Empezar después")}}
        << 200
        << respuestaCon(QJsonObject{{QStringLiteral("mas"), 0.4}, {QStringLiteral("menos"), 0.3},
                                    {QStringLiteral("antes"), 0.2}, {QStringLiteral("despues"), 0.1}},
                        0.4)
        << QStringList{QStringLiteral("mas"), QStringLiteral("menos"), QStringLiteral("antes"), QStringLiteral("despues")}
        << false
        << QStringLiteral("Tavro · ¿Cómo lo ajusto? → Un poco más 0.40 · Un poco menos 0.30 · Que empiece antes 0.20"
                          " · confianza 0.40 → duda (pide 0.45)")
        << QString() << QString();
    // A question about a part is judged against the lower threshold; part labels are cut short.
    const Opciones partes{
        {QStringLiteral("p1"), QStringLiteral("«Hola a todos y bienvenidos a este vídeo nuevo»")},
        {QStringLiteral("p1"), QStringLiteral("Otra frase con la misma clave")},
        {QStringLiteral("p2"), QStringLiteral("«Adiós»")}};
    // The key "p1" occurs twice in the options and once here: the first label wins. The label is
    // sent whole; the shortening applies to the log line.
    const QJsonObject partesEnviadas{{QStringLiteral("p1"), QStringLiteral("«Hola a todos y bienvenidos a este vídeo nuevo»")},
                                     {QStringLiteral("p2"), QStringLiteral("«Adiós»")}};
    // "p9" was never offered. It is still kept in the ranking, and having no label it appears in
    // the line under its raw key.
    const QJsonObject tresPartes{{QStringLiteral("p1"), 0.6}, {QStringLiteral("p2"), 0.3}, {QStringLiteral("p9"), 0.1}};
    // The first label is cut after 38 characters, counting the opening quote, so the closing quote
    // is lost. The short label of "p2" stays whole.
    const QString lineaPartes = qParte + QStringLiteral("«Hola a todos y bienvenidos a este víd 0.60 · «Adiós» 0.30 · p9 0.10");
    // At 0.35 the answer acts, so the lower threshold is inclusive too; for an operation question
    // the same 0.35 would be in doubt.
    QTest::newRow("parte segura")
        << llave << preguntaParte << partes << partesEnviadas << 200 << respuestaCon(tresPartes, 0.35)
        << QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p9")} << true
        << lineaPartes + QStringLiteral(" · confianza 0.35 → actúa") << QString() << QString();
    QTest::newRow("parte dudosa")
        << llave << preguntaParte << partes << partesEnviadas << 200 << respuestaCon(tresPartes, 0.3)
        << QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p9")} << false
        << lineaPartes + QStringLiteral(" · confianza 0.30 → duda (pide 0.35)") << QString() << QString();
    QTest::newRow("llave vacía va al servicio")
        << QVariant(QStringLiteral("")) << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(dosOperaciones, 0.5) << quitarDejar << true
        << q + dos + QStringLiteral(" · confianza 0.50 → actúa") << QString() << QString();

    // From here on a reply with status 200 but the wrong shape must raise the session's own
    // failure, with one fixed message for the user and no log line.
    QTest::newRow("sin answers")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << QByteArray("{}") << QStringList()
        << false << QString() << QStringLiteral("sesion") << noRespondio;
    // A well-formed answer under another name doesn't count, even with probability and confidence
    // of 1; the session reads the name it asked for.
    QTest::newRow("sin q")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << QByteArray(R"({"answers":{"otra":{"probabilities":{"quitar":1},"confidence":1}}})") << QStringList() << false
        << QString() << QStringLiteral("sesion") << noRespondio;
    // The array holds a usable object, but it isn't unwrapped: "q" itself must be an object.
    QTest::newRow("q que no es objeto")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << QByteArray(R"({"answers":{"q":[{"probabilities":{"quitar":1}}]}})") << QStringList() << false << QString()
        << QStringLiteral("sesion") << noRespondio;
    // Without probabilities there is nothing to rank, so this fails despite the confidence of 0.9.
    // The empty object in an earlier row is accepted instead.
    QTest::newRow("sin probabilities")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << QByteArray(R"({"answers":{"q":{"confidence":0.9}}})") << QStringList() << false << QString()
        << QStringLiteral("sesion") << noRespondio;
    QTest::newRow("probabilities que no es objeto")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << QByteArray(R"({"answers":{"q":{"probabilities":[["quitar",1]],"confidence":0.9}}})") << QStringList()
        << false << QString() << QStringLiteral("sesion") << noRespondio;
    // Valid JSON whose root is an array gets past the parser, so it ends as a session failure and
    // not as a JSON error.
    QTest::newRow("JSON que no es objeto")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << QByteArray("[1,2]")
        << QStringList() << false << QString() << QStringLiteral("sesion") << noRespondio;
    // For an error status the server's "detail" text becomes the message the user sees, and the
    // status stays readable in the exception.
    QTest::newRow("4xx del servicio")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 422
        << QByteArray(R"({"detail":"La pregunta no tiene opciones."})") << QStringList() << false << QString()
        << QStringLiteral("servicio 422") << QStringLiteral("La pregunta no tiene opciones.");
    // Text that can't be parsed surfaces as the JSON error itself. The expected message is left
    // empty because consultar() checks only how it begins.
    QTest::newRow("no es JSON")
        << llave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << QByteArray("<html>hola</html>")
        << QStringList() << false << QString() << QStringLiteral("json") << QString();

    // The remaining rows have no key and go to the local server. They repeat the main cases, so a
    // difference between the two routes in ranking, threshold or abstention would show.
    QTest::newRow("local segura")
        << sinLlave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(dosOperaciones, 0.5) << quitarDejar << true
        << q + dos + QStringLiteral(" · confianza 0.50 → actúa") << QString() << QString();
    QTest::newRow("local se abstiene")
        << sinLlave << preguntaOperacion << opcionesComunes << enviadasComunes << 200
        << respuestaCon(QJsonObject{{QStringLiteral("probabilities"), dosOperaciones},
                                    {QStringLiteral("confidence"), 0.8},
                                    {QStringLiteral("abstain"), true}})
        << quitarDejar << false << q + dos + QStringLiteral(" · confianza 0.80 → duda (pide 0.45)") << QString()
        << QString();
    QTest::newRow("local con probabilidades vacías")
        << sinLlave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << respuestaCon(QJsonObject{}, 1.0)
        << QStringList() << false << q + QStringLiteral(" · confianza 1.00 → duda (pide 0.45)") << QString()
        << QString();
    QTest::newRow("local sin q")
        << sinLlave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << QByteArray(R"({"answers":{}})")
        << QStringList() << false << QString() << QStringLiteral("sesion") << noRespondio;
    // The user sees the server's "detail" here too, but the exception is of another type and
    // carries the domain "Tavro" with the status as its code.
    QTest::newRow("local 4xx")
        << sinLlave << preguntaOperacion << opcionesComunes << enviadasComunes << 422
        << QByteArray(R"({"detail":"No hay modelo cargado."})") << QStringList() << false << QString()
        << QStringLiteral("servidor Tavro 422") << QStringLiteral("No hay modelo cargado.");
    // The local server's reader takes a body that is not JSON as an empty object.
    QTest::newRow("local no es JSON")
        << sinLlave << preguntaOperacion << opcionesComunes << enviadasComunes << 200 << QByteArray("ok") << QStringList()
        << false << QString() << QStringLiteral("sesion") << noRespondio;
}

void PruebaConsultarServicio::consultar()
{
    QFETCH(QVariant, llave);
    QFETCH(QString, pregunta);
    QFETCH(Opciones, opciones);
    QFETCH(QJsonObject, enviadas);
    QFETCH(int, estado);
    QFETCH(QByteArray, respuesta);
    QFETCH(QStringList, claves);
    QFETCH(bool, actuar);
    QFETCH(QString, traza);
    QFETCH(QString, clase);
    QFETCH(QString, falla);

    // What counts is whether the row holds a string at all, not its length: the test is for null,
    // so any string given is passed on as a key.
    const bool conLlave = !llave.isNull();
    // The two names let the checks below serve both routes: one fake must receive the request and
    // the other must receive nothing.
    ServicioFalso& destino = conLlave ? *servicio_ : *local_;
    ServicioFalso& otro = conLlave ? *local_ : *servicio_;
    // The reply has to be in place before the call starts, since the fake answers as soon as the
    // request arrives.
    destino.responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"),
                      ServicioFalso::texto(respuesta, estado, "application/json"));
    Escena escena(conLlave ? std::optional(llave.toString()) : std::nullopt);

    auto tarea = escena.sesion->consultarServicio(1, pedido, pregunta, opciones);
    // Exactly one of these ends up set. The exception is held back so that the request can be
    // checked for failing rows too, before the outcome is judged.
    std::optional<EdicionVideo::Decision> decision;
    std::exception_ptr error;
    try {
        decision = esperar(std::move(tarea));
    } catch (...) {
        error = std::current_exception();
    }

    const auto peticion = destino.ultima(QStringLiteral("POST"), QStringLiteral("/v1/decide"));
    QVERIFY(peticion);
    // With a key, the request must not also reach the local server, and without one it must not
    // reach the service; there is no falling back from one to the other.
    QVERIFY(!otro.ultima(QStringLiteral("POST"), QStringLiteral("/v1/decide")));
    const QJsonObject cuerpo{
        {QStringLiteral("state"), QStringLiteral("Quiero editar mi vídeo: quita los silencios")},
        {QStringLiteral("questions"),
         QJsonObject{{QStringLiteral("q"), QJsonObject{{QStringLiteral("type"), QStringLiteral("choice")},
                                                       {QStringLiteral("ask"), pregunta},
                                                       {QStringLiteral("options"), enviadas}}}}}};
    // Both sides are compared as parsed objects, so spacing and key order don't matter, while an
    // extra or missing field does.
    QCOMPARE(QJsonDocument::fromJson(peticion->cuerpo).object(), cuerpo);
    // Matching the start leaves room for a parameter after the type, such as a charset.
    QVERIFY(peticion->cabecera("content-type").startsWith("application/json"));
    // Both sides are trimmed, so blanks around the header value make no difference. Without a key
    // the header must be absent altogether, not just empty.
    if (conLlave)
        QCOMPARE(peticion->cabecera("authorization").trimmed(), ("Bearer " + llave.toString().toUtf8()).trimmed());
    else
        QVERIFY(!peticion->tiene("authorization"));

    if (clase.isEmpty()) {
        // The error is ruled out before the decision is read, because the optional is empty when
        // the call threw.
        QVERIFY2(!error, qPrintable(API::describir(error)));
        QCOMPARE(decision->claves, claves);
        QCOMPARE(decision->actuar, actuar);
        // Comparing the whole list also proves that the call logged one line and no more.
        QCOMPARE(trazasDe(escena.segundo), QStringList{QStringLiteral("tavro: ") + traza});
    } else {
        QVERIFY(error);
        QCOMPARE(claseDe(error), clase);
        // The parser adds its own detail after this opening, so the message is compared by its
        // start.
        if (clase == QLatin1String("json"))
            QVERIFY2(API::describir(error).startsWith(QStringLiteral("El contenido no es JSON válido")),
                     qPrintable(API::describir(error)));
        else
            QCOMPARE(API::describir(error), falla);
        // A failed call leaves no line.
        QCOMPARE(trazasDe(escena.segundo), QStringList());
    }
    QCOMPARE(trazasDe(escena.primero), QStringList());
}

void PruebaConsultarServicio::umbralDeCadaRespuesta()
{
    // The same reply after the monitor raised the threshold: it now counts as unsure.
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"),
                         ServicioFalso::texto(respuestaCon(dosOperaciones, 0.5), 200, "application/json"));
    // A single session makes both calls, so the test would fail if a session kept the threshold it
    // had when it was created.
    Escena escena(QStringLiteral("tv_llave_7"));
    auto antes = escena.sesion->consultarServicio(1, pedido, preguntaOperacion, opcionesComunes);
    QVERIFY(esperar(std::move(antes)).actuar);

    // The rules are changed on a copy and put back as a whole, so the values not named here stay
    // as they were.
    ReglasVideo::Datos reglas = ReglasVideo::compartida().datos();
    reglas.seguroOperacion = 0.6;
    // Lowered so that a mix-up shows: if the operation question were judged by the threshold for
    // parts, 0.50 would pass 0.1 and the answer would act.
    reglas.seguroParte = 0.1;
    ReglasVideo::compartida().ponerDatos(reglas);
    auto despues = escena.sesion->consultarServicio(1, pedido, preguntaOperacion, opcionesComunes);
    const EdicionVideo::Decision decision = esperar(std::move(despues));
    QVERIFY(!decision.actuar);
    const QString comun = QStringLiteral("tavro: Tavro · ") + preguntaOperacion
                          + QStringLiteral(" → Quitar un tramo 0.70 · Dejar solo eso 0.20 · confianza 0.50");
    // The first line keeps its verdict and the second quotes the new threshold of 0.60, each in
    // the order in which the calls were made.
    QCOMPARE(trazasDe(escena.segundo),
             (QStringList{comun + QStringLiteral(" → actúa"), comun + QStringLiteral(" → duda (pide 0.60)")}));
}

void PruebaConsultarServicio::cambioDuranteLaConsulta_data()
{
    QTest::addColumn<QString>("cambio");
    // The replaced and closed rows expect no line, but the decision itself is still expected in
    // each row.
    QTest::addColumn<bool>("anotada");  // the line reaches the step's record
    QTest::newRow("nada") << QStringLiteral("nada") << true;
    QTest::newRow("pasos reemplazados") << QStringLiteral("pasos") << false;
    QTest::newRow("sesión cerrada") << QStringLiteral("sesion") << false;
}

void PruebaConsultarServicio::cambioDuranteLaConsulta()
{
    QFETCH(QString, cambio);
    QFETCH(bool, anotada);
    Escena escena(QStringLiteral("tv_llave_7"));
    // The change happens while the service is answering, that is while the call is suspended.
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [&](const ServicioFalso::Peticion&) {
        // This runs after the request has gone out and before the reply is read. The captured
        // scene outlives the call, so resetting its session here destroys the session alone.
        if (cambio == QLatin1String("pasos"))
            escena.sesion->ponerPasos(pasosNuevos());
        else if (cambio == QLatin1String("sesion"))
            escena.sesion.reset();
        return ServicioFalso::texto(respuestaCon(dosOperaciones, 0.5), 200, "application/json");
    });
    // The task must stay usable once the session is gone. It may therefore not rely on the session
    // after the wait without first checking that it still exists.
    auto tarea = escena.sesion->consultarServicio(1, pedido, preguntaOperacion, opcionesComunes);
    const EdicionVideo::Decision decision = esperar(std::move(tarea));
    // The caller gets the full decision even if the session or its steps went away; what to do
    // with it is then up to the caller.
    QCOMPARE(decision.claves, (QStringList{QStringLiteral("quitar"), QStringLiteral("dejar")}));
    QVERIFY(decision.actuar);
    // The log outlives the session, so the record can still be looked up. After the steps are
    // replaced, index 1 belongs to another request and the line must not be written.
    QCOMPARE(!trazasDe(escena.segundo).isEmpty(), anotada);
    QCOMPARE(trazasDe(escena.primero), QStringList());
}

void PruebaConsultarServicio::preguntar()
{
    Escena escena;
    // Copies, not references, because the next call changes the steps they are compared with.
    const Paso primeroAntes = escena.sesion->pasos()[0];
    const Paso segundoAntes = escena.sesion->pasos()[1];
    escena.sesion->preguntarEnPaso(1, preguntaOperacion, opcionesComunes, [](const QString&) {});

    const Paso& paso = escena.sesion->pasos()[1];
    // The question is put into the existing step: id and request stay, while type, text, icon,
    // options and handler are set. Pending calls can go on recognizing the step.
    QCOMPARE(paso.id, segundoAntes.id);
    QCOMPARE(paso.pedido, segundoAntes.pedido);
    QCOMPARE(paso.tipo, Tipo::pregunta);
    QCOMPARE(paso.texto, preguntaOperacion);
    QCOMPARE(paso.icono, std::optional(QStringLiteral("help")));
    QCOMPARE(paso.opciones, opcionesComunes);
    QVERIFY(paso.alElegir);
    const Paso& otro = escena.sesion->pasos()[0];
    QCOMPARE(otro.tipo, primeroAntes.tipo);
    QCOMPARE(otro.texto, primeroAntes.texto);
    QCOMPARE(otro.opciones, Opciones());
    // The record keeps the question followed by the labels, joined by " · ", and not the option
    // keys.
    QCOMPARE(trazasDe(escena.segundo),
             QStringList{QStringLiteral("pregunta: ") + preguntaOperacion
                         + QStringLiteral(" Borra un tramo del vídeo · Deja solo un tramo del vídeo")});
    QCOMPARE(trazasDe(escena.primero), QStringList());
}

// A record for an index that has no step, so a line written there anyway would show.
QUuid registroSinPaso(Escena& escena, int indice)
{
    const QUuid registro = Bitacora::compartida().empezar(pedido, QStringLiteral("playa.mp4"), 12);
    // The map is read, extended and set again, so the records of the two real steps stay in place.
    QHash<int, QUuid> registros = escena.sesion->registros();
    registros.insert(indice, registro);
    escena.sesion->ponerRegistros(registros);
    return registro;
}

// The scene has two steps, at 0 and 1, so -1 and 2 are the nearest indexes outside on either side.
void PruebaConsultarServicio::preguntarSinPaso_data()
{
    QTest::addColumn<int>("indice");
    QTest::newRow("negativo") << -1;
    QTest::newRow("tras el último") << 2;
}

void PruebaConsultarServicio::preguntarSinPaso()
{
    QFETCH(int, indice);
    Escena escena;
    // The bad index does have a record. Finding a record is thus not enough to go on: the index
    // must be checked against the steps before anything is logged.
    const QUuid registro = registroSinPaso(escena, indice);
    bool llamado = false;
    escena.sesion->preguntarEnPaso(indice, preguntaOperacion, opcionesComunes, [&](const QString&) { llamado = true; });
    for (const Paso& paso : escena.sesion->pasos()) {
        QVERIFY(paso.tipo != Tipo::pregunta);
        QVERIFY(!paso.alElegir);
    }
    QCOMPARE(trazasDe(registro), QStringList());
    QVERIFY(!llamado);
}

void PruebaConsultarServicio::elegir_data()
{
    QTest::addColumn<Opciones>("opciones");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("etiqueta");

    const Opciones tres{{QStringLiteral("quitar"), QStringLiteral("Quitar ese tramo")},
                        {QStringLiteral("dejar"), QStringLiteral("Dejar solo ese tramo")},
                        {QStringLiteral("silenciar"), QStringLiteral("Quitarle el sonido")}};
    QTest::newRow("la segunda") << tres << QStringLiteral("dejar") << QStringLiteral("Dejar solo ese tramo");
    QTest::newRow("la primera") << tres << QStringLiteral("quitar") << QStringLiteral("Quitar ese tramo");
    // With a repeated key the first label is the one logged, the same rule as for the options in a
    // request.
    QTest::newRow("clave repetida: la primera")
        << Opciones{{QStringLiteral("p1"), QStringLiteral("Del principio")},
                    {QStringLiteral("p1"), QStringLiteral("Otra vez")}}
        << QStringLiteral("p1") << QStringLiteral("Del principio");
    // A key that matches no option is still handed to the caller, and the log shows the key itself
    // as its label.
    QTest::newRow("clave que no está") << tres << QStringLiteral("texto") << QStringLiteral("texto");
}

void PruebaConsultarServicio::elegir()
{
    QFETCH(Opciones, opciones);
    QFETCH(QString, clave);
    QFETCH(QString, etiqueta);
    Escena escena;
    QStringList elegidas;
    // Starts with a type other than the expected "pensando", so the check further down can't pass
    // unless the handler really ran.
    Tipo tipoAlElegir = Tipo::hecho;
    EdicionVideo* sesion = escena.sesion.get();
    escena.sesion->preguntarEnPaso(1, preguntaOperacion, opciones, [&](const QString& elegida) {
        elegidas << elegida;
        // The caller sees the step thinking again, without buttons.
        tipoAlElegir = sesion->pasos()[1].tipo;
        // Inside the lambda a failed check returns from the lambda alone. The failure is recorded
        // and the rest of the test still runs.
        QVERIFY(sesion->pasos()[1].opciones.isEmpty());
    });
    // As the panel's button does it: through the step itself, with a key held by the step, both
    // of which the choice replaces.
    {
        // The key is added as a last option so that it can be passed from the step's own storage.
        // The new entry has the key as its label, yet rows with an earlier match must still log
        // the first label: "dejar" gives "Dejar solo ese tramo".
        Opciones conLaClave = escena.sesion->pasos()[1].opciones;
        conLaClave.append({clave, clave});
        QList<Paso> pasos = escena.sesion->pasos();
        pasos[1].opciones = conLaClave;
        // The steps set here are copies of the current ones, ids included, so the handler must
        // still accept them as the step that was asked. Compare pasosNuevos(), whose steps it must
        // refuse.
        escena.sesion->ponerPasos(pasos);
    }
    const Paso& paso = escena.sesion->pasos()[1];
    // The function being called and the key it receives both live in the step that the call
    // overwrites. The handler has to copy what it needs before it changes the step, or it would
    // read data that has been released.
    paso.alElegir(paso.opciones.last().valor);

    QCOMPARE(elegidas, QStringList{clave});
    QCOMPARE(tipoAlElegir, Tipo::pensando);
    // The step is fetched again because the reference above may no longer be valid after the
    // choice.
    const Paso& despues = escena.sesion->pasos()[1];
    QCOMPARE(despues.tipo, Tipo::pensando);
    QVERIFY(despues.opciones.isEmpty());
    QCOMPARE(despues.texto, preguntaOperacion);
    QCOMPARE(trazasDe(escena.segundo).value(1), QStringLiteral("eleccion: Elegiste: ") + etiqueta);
    QCOMPARE(trazasDe(escena.primero), QStringList());
}

// What may happen between asking and answering: nothing, or the session or its steps going away.
void filasDeCambio(const char* vigente)
{
    QTest::addColumn<QString>("cambio");
    // The column name comes from the caller because QFETCH looks a column up by the name of its
    // variable: "atendida" in one test and "cerrado" in the other.
    QTest::addColumn<bool>(vigente);
    QTest::newRow("nada") << QStringLiteral("nada") << true;
    QTest::newRow("sesión cerrada") << QStringLiteral("sesion") << false;
    QTest::newRow("pasos reemplazados") << QStringLiteral("pasos") << false;
    // With no steps left, index 1 is out of range, so a late call must check the list before it
    // reads from it.
    QTest::newRow("pasos vaciados") << QStringLiteral("vaciar") << false;
}

void PruebaConsultarServicio::eleccionTardia_data()
{
    filasDeCambio("atendida");
}

void PruebaConsultarServicio::eleccionTardia()
{
    QFETCH(QString, cambio);
    QFETCH(bool, atendida);
    Escena escena;
    QStringList elegidas;
    escena.sesion->preguntarEnPaso(1, preguntaOperacion, opcionesComunes,
                                   [&](const QString& clave) { elegidas << clave; });
    // The panel may still hold a question's button after its session or its step went away.
    const std::function<void(const QString&)> boton = escena.sesion->pasos()[1].alElegir;
    // The copied handler outlives the session, so it must notice by itself that the session has
    // gone and do nothing.
    if (cambio == QLatin1String("sesion"))
        escena.sesion.reset();
    else if (cambio == QLatin1String("pasos"))
        escena.sesion->ponerPasos(pasosNuevos());
    else if (cambio == QLatin1String("vaciar"))
        escena.sesion->ponerPasos({});
    boton(QStringLiteral("dejar"));

    QCOMPARE(elegidas, atendida ? QStringList{QStringLiteral("dejar")} : QStringList());
    const QStringList pregunta{QStringLiteral("pregunta: ") + preguntaOperacion
                               + QStringLiteral(" Borra un tramo del vídeo · Deja solo un tramo del vídeo")};
    // The question was logged before the change and stays in the record in each row; only the
    // choice may be missing.
    QCOMPARE(trazasDe(escena.segundo),
             atendida ? pregunta + QStringList{QStringLiteral("eleccion: Elegiste: Deja solo un tramo del vídeo")}
                      : pregunta);
    // The replacement step sits at the same index as the old one. That it is unchanged shows that
    // the handler matches the step it was made for and not just its position.
    if (cambio == QLatin1String("pasos")) {
        const Paso& nuevo = escena.sesion->pasos()[1];
        QCOMPARE(nuevo.tipo, Tipo::pensando);
        QCOMPARE(nuevo.texto, QStringLiteral("Pensando"));
        QCOMPARE(nuevo.pedido, QStringLiteral("otro pedido"));
    }
}

void PruebaConsultarServicio::cerrar_data()
{
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("operacionAnotada");  // empty: none noted for the step
    QTest::addColumn<bool>("conRegistro");
    QTest::addColumn<QVariant>("icono");  // null: none
    QTest::addColumn<QVariant>("operacion");  // what the record keeps; null: none

    // The operation reaches the record only when the step closes as done. The rows below note one
    // and close as "nada" or "pregunta", and the record must then hold none.
    QTest::newRow("hecho con operación") << Tipo::hecho << QStringLiteral("quitar") << true
                                         << QVariant(QStringLiteral("trash")) << QVariant(QStringLiteral("quitar"));
    QTest::newRow("nada con operación") << Tipo::nada << QStringLiteral("quitar") << true
                                        << QVariant(QStringLiteral("help")) << QVariant();
    QTest::newRow("hecho sin operación") << Tipo::hecho << QString() << true << QVariant() << QVariant();
    QTest::newRow("pregunta con operación") << Tipo::pregunta << QStringLiteral("dejar") << true << QVariant()
                                            << QVariant();
    // A step without a record must still be closed on screen; only the log entry is left out.
    QTest::newRow("sin registro") << Tipo::hecho << QStringLiteral("quitar") << false
                                  << QVariant(QStringLiteral("trash")) << QVariant();
}

void PruebaConsultarServicio::cerrar()
{
    QFETCH(Tipo, tipo);
    QFETCH(QString, operacionAnotada);
    QFETCH(bool, conRegistro);
    QFETCH(QVariant, icono);
    QFETCH(QVariant, operacion);
    Escena escena;
    // The operation is added to the existing map, so the one noted for step 0 remains.
    if (!operacionAnotada.isEmpty()) {
        QHash<int, QString> operaciones = escena.sesion->operacionDe();
        operaciones.insert(1, operacionAnotada);
        escena.sesion->ponerOperacionDe(operaciones);
    }
    // This drops the link between step 1 and its record. The record itself stays in the log, so
    // the test can check that it was left open.
    if (!conRegistro)
        escena.sesion->ponerRegistros({{0, escena.primero}});
    bool llamado = false;
    // The step first becomes a question, so that there are options, an icon and a handler for the
    // closing to deal with.
    escena.sesion->preguntarEnPaso(1, preguntaOperacion, opcionesComunes, [&](const QString&) { llamado = true; });
    const QString texto = QStringLiteral("Listo: quité 0:04 del vídeo.");
    const std::optional<QString> iconoDado = icono.isNull() ? std::nullopt : std::optional(icono.toString());

    escena.sesion->cerrarPaso(1, tipo, texto, iconoDado);

    const Paso& paso = escena.sesion->pasos()[1];
    QCOMPARE(paso.tipo, tipo);
    QCOMPARE(paso.texto, texto);
    // The icon given replaces the "help" of the question, even when it is none: closing without an
    // icon clears it.
    QCOMPARE(paso.icono, iconoDado);
    QVERIFY(paso.opciones.isEmpty());
    // The handler stays; the panel no longer offers it.
    QVERIFY(paso.alElegir);
    QVERIFY(!llamado);

    const Bitacora::Registro* registro = Bitacora::compartida().buscarRegistro(escena.segundo);
    QVERIFY(registro);
    if (conRegistro) {
        QVERIFY(registro->terminado);
        QCOMPARE(registro->resultado, std::optional(texto));
        QCOMPARE(registro->operacion, operacion.isNull() ? std::nullopt : std::optional(operacion.toString()));
        // The result must come last, after the question line already in the record.
        QCOMPARE(trazasDe(escena.segundo).constLast(), QStringLiteral("resultado: ") + texto);
    } else {
        QVERIFY(!registro->terminado);
        QVERIFY(!registro->resultado);
    }
    // Step 0 is done on screen, but its record was never closed. It must stay open, which shows
    // that closing step 1 reached its own record alone.
    const Bitacora::Registro* primero = Bitacora::compartida().buscarRegistro(escena.primero);
    QVERIFY(!primero->terminado);
    QCOMPARE(escena.sesion->pasos()[0].texto, QStringLiteral("Listo"));
}

void PruebaConsultarServicio::cerrarSinPaso_data()
{
    QTest::addColumn<int>("indice");
    QTest::newRow("negativo") << -1;
    QTest::newRow("tras el último") << 2;
}

void PruebaConsultarServicio::cerrarSinPaso()
{
    QFETCH(int, indice);
    Escena escena;
    const QUuid registro = registroSinPaso(escena, indice);
    escena.sesion->cerrarPaso(indice, Tipo::hecho, QStringLiteral("Listo"), QStringLiteral("trash"));
    // As in preguntarSinPaso(), a record exists for the bad index, so the closing must stop at the
    // missing step and not go on to finish the record.
    QVERIFY(!Bitacora::compartida().buscarRegistro(registro)->terminado);
    QCOMPARE(trazasDe(registro), QStringList());
    QCOMPARE(escena.sesion->pasos()[1].tipo, Tipo::pensando);
    QCOMPARE(escena.sesion->pasos()[0].texto, QStringLiteral("Listo"));
}

void PruebaConsultarServicio::cierreTardio_data()
{
    filasDeCambio("cerrado");
}

void PruebaConsultarServicio::cierreTardio()
{
    QFETCH(QString, cambio);
    QFETCH(bool, cerrado);
    Escena escena;
    // The returned function is tied to the step that is at index 1 now. It is called later,
    // possibly without a session, as when a request fails after the user has moved on.
    const auto cerrar = escena.sesion->prepararCierre(1);
    if (cambio == QLatin1String("sesion"))
        escena.sesion.reset();
    else if (cambio == QLatin1String("pasos"))
        escena.sesion->ponerPasos(pasosNuevos());
    else if (cambio == QLatin1String("vaciar"))
        escena.sesion->ponerPasos({});
    cerrar(Tipo::nada, QStringLiteral("No pude preguntarle a Tavro: sin red"), QStringLiteral("alert-circle"));

    // The record is looked up in the log and not through the session, which no longer exists in
    // one of the rows. It may be finished only if nothing changed in between.
    QCOMPARE(Bitacora::compartida().buscarRegistro(escena.segundo)->terminado, cerrado);
    // The other two rows have no step left to look at, so the record is their whole check.
    if (cambio == QLatin1String("nada")) {
        QCOMPARE(escena.sesion->pasos()[1].tipo, Tipo::nada);
        QCOMPARE(escena.sesion->pasos()[1].texto, QStringLiteral("No pude preguntarle a Tavro: sin red"));
    } else if (cambio == QLatin1String("pasos")) {
        QCOMPARE(escena.sesion->pasos()[1].tipo, Tipo::pensando);
        QCOMPARE(escena.sesion->pasos()[1].texto, QStringLiteral("Pensando"));
    }
}

// Provides main() with a QCoreApplication, whose event loop the network calls need, and no window
// system. The .moc include is required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(PruebaConsultarServicio)
#include "PruebaConsultarServicio.moc"
