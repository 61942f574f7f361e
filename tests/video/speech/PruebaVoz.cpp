/*
 * Checks the steps around speech recognition with scripted data in place of a real recogniser. One
 * part turns raw results into timed words and an average confidence, another chooses which locales
 * to try from the user's preferences and the installed models. A third turns a recogniser's calls
 * into one answer or one exception, and the last asks for permission. Words are compared as
 * compact text such as "hola@0-0.5", so a failure shows text and times together.
 */
#include "support/Esperar.h"
#include "support/VozFalsa.h"
#include "video/speech/IdiomaVoz.h"
#include "video/speech/MotorVoz.h"
#include "video/speech/Reconocedor.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

using Palabra = EdicionVideoTipos::Palabra;
using Tramo = MotorVoz::Tramo;
using Resultado = MotorVoz::Resultado;
using Llamada = ReconocedorFalso::Llamada;

// Lets lists of these types be stored as columns of a data table and fetched back by the tests.
Q_DECLARE_METATYPE(QList<Resultado>)
Q_DECLARE_METATYPE(QList<Llamada>)

namespace {

// Writes each word as text@start-end, in seconds and in list order; an empty list gives an empty
// string, which the silent and failing rows use.
QString escribirPalabras(const QList<Palabra>& palabras)
{
    QStringList partes;
    for (const Palabra& p : palabras)
        partes.append(QStringLiteral("%1@%2-%3").arg(p.texto).arg(p.inicio).arg(p.fin));
    return partes.join(u' ');
}

// Leaving out the confidence means that none was given, which is not the same as a confidence of
// 0: it stays out of the average.
Tramo tramo(const QString& texto, double a, double b, std::optional<double> confianza = std::nullopt)
{
    return {texto, std::pair(a, b), confianza};
}

// Each scripted call carries either a result or an error and leaves the other empty; the flag in
// the result separates a final answer from a partial one.
Llamada final(QList<Reconocedor::Segmento> segmentos) { return {Reconocedor::Resultado{true, std::move(segmentos)}, std::nullopt}; }
Llamada parcial(QList<Reconocedor::Segmento> segmentos) { return {Reconocedor::Resultado{false, std::move(segmentos)}, std::nullopt}; }
Llamada error(int codigo) { return {std::nullopt, Reconocedor::Error{codigo, QStringLiteral("falló el reconocedor")}}; }

} // namespace

class PruebaVoz : public QObject {
    Q_OBJECT
private slots:
    void recoger_data();
    void recoger();
    void candidatos_data();
    void candidatos();
    void reconocer_data();
    void reconocer();
    void permisoDesdeOtroHilo();
};

void PruebaVoz::recoger_data()
{
    QTest::addColumn<QList<Resultado>>("resultados");
    QTest::addColumn<QString>("palabras");
    QTest::addColumn<double>("confianza");

    // The space and the tab are trimmed from the words, and the confidence is (0.8 + 0.4) / 2 =
    // 0.6.
    QTest::newRow("recortadas y con su media")
        << QList<Resultado>{{true, {tramo(" hola", 0, 0.5, 0.8), tramo("mundo\t", 0.5, 1, 0.4)}}}
        << "hola@0-0.5 mundo@0.5-1" << 0.6;
    // The discarded piece takes its confidence with it; counting its 0.1 would give 0.5 instead of
    // 0.9.
    QTest::newRow("un tramo de solo espacios se descarta")
        << QList<Resultado>{{true, {tramo(" \t ", 0, 0.5, 0.1), tramo("sí", 0.5, 1, 0.9)}}} << "sí@0.5-1" << 0.9;
    QTest::newRow("solo los resultados finales")
        << QList<Resultado>{{false, {tramo("borrador", 0, 1, 0.2)}}, {true, {tramo("final", 0, 1, 0.7)}}}
        << "final@0-1" << 0.7;
    // A piece without times cannot be placed in the video, so it is dropped along with its 0.3;
    // otherwise the average would be 0.4.
    QTest::newRow("sin rango de tiempo no hay palabra")
        << QList<Resultado>{{true, {Tramo{QStringLiteral("suelta"), std::nullopt, 0.3}, tramo("fija", 1, 2, 0.5)}}}
        << "fija@1-2" << 0.5;
    // The word without a confidence is kept but does not count in the divisor: 0.6 / 1, not 0.6 /
    // 2 = 0.3.
    QTest::newRow("la media cuenta solo las confianzas dadas")
        << QList<Resultado>{{true, {tramo("una", 0, 1), tramo("dos", 1, 2, 0.6)}}} << "una@0-1 dos@1-2" << 0.6;
    // With nothing to average the answer is 0, not the result of dividing by zero.
    QTest::newRow("sin confianzas la media es cero")
        << QList<Resultado>{{true, {tramo("una", 0, 1)}}} << "una@0-1" << 0.0;
    QTest::newRow("nada") << QList<Resultado>{} << "" << 0.0;
}

void PruebaVoz::recoger()
{
    QFETCH(QList<Resultado>, resultados);
    QFETCH(QString, palabras);
    QFETCH(double, confianza);
    const MotorVoz::Transcripcion t = MotorVoz::recoger(resultados);
    QCOMPARE(escribirPalabras(t.palabras), palabras);
    // QCOMPARE allows doubles a tiny relative difference, so an average need not match the written
    // decimal to the last bit.
    QCOMPARE(t.confianza, confianza);
}

void PruebaVoz::candidatos_data()
{
    QTest::addColumn<QStringList>("preferidos");
    QTest::addColumn<QStringList>("instalados");
    QTest::addColumn<QStringList>("esperados");

    // Mexican Spanish is preferred, but the candidate is "es-US", which heads the expected list in
    // every row; German adds nothing.
    QTest::newRow("solo español instalado") << QStringList{"es-MX", "de-DE"} << QStringList{"es-US"}
                                            << QStringList{"es-US"};
    // There is one locale per language: "en-GB" takes the place of the installed "en-US", while
    // "fr-FR" enters just by being installed.
    QTest::newRow("el preferido gana al instalado de su lengua")
        << QStringList{"en-GB"} << QStringList{"en-US", "fr-FR"} << QStringList{"es-US", "en-GB", "fr-FR"};
    QTest::newRow("portugués segundo y sin modelo no entra")
        << QStringList{"es-MX", "pt-BR"} << QStringList{"es-US"} << QStringList{"es-US"};
    // Only the first preference may enter without an installed model; the Portuguese of the row
    // above came second and was left out.
    QTest::newRow("francés primero sin modelo entra") << QStringList{"fr-CA", "es-ES"} << QStringList{}
                                                      << QStringList{"es-US", "fr-CA"};
    // Neither German nor Japanese is served, and "zz" matches nothing. With no Portuguese
    // preferred, the first one installed, "pt-PT", is taken.
    QTest::newRow("lenguas no servidas y locales sin lengua")
        << QStringList{"de-DE", "zz"} << QStringList{"ja-JP", "pt-PT", "pt-BR"} << QStringList{"es-US", "pt-PT"};
    QTest::newRow("nada preferido ni instalado") << QStringList{} << QStringList{} << QStringList{"es-US"};
}

void PruebaVoz::candidatos()
{
    QFETCH(QStringList, preferidos);
    QFETCH(QStringList, instalados);
    QFETCH(QStringList, esperados);
    QCOMPARE(IdiomaVoz::elegirCandidatos(preferidos, instalados), esperados);
}

void PruebaVoz::reconocer_data()
{
    QTest::addColumn<QList<Llamada>>("guion");
    QTest::addColumn<QString>("palabras");
    QTest::addColumn<int>("falla"); // the error code thrown, -1 for none

    // The numbers are start and length, not start and end: 0.5 + 0.25 gives 0.5-0.75, and 0.75 +
    // 0.5 gives 0.75-1.25.
    const QList<Reconocedor::Segmento> dos{{QStringLiteral("Hola,"), 0.5, 0.25}, {QStringLiteral("mundo."), 0.75, 0.5}};
    QTest::newRow("final con puntuación intacta") << QList<Llamada>{final(dos)} << "Hola,@0.5-0.75 mundo.@0.75-1.25" << -1;
    QTest::newRow("parciales se ignoran") << QList<Llamada>{parcial({{QStringLiteral("Hol"), 0, 0.1}}), final(dos)}
                                          << "Hola,@0.5-0.75 mundo.@0.75-1.25" << -1;
    // The first final answer settles the recognition, so the error that follows must neither throw
    // nor deliver the words again.
    QTest::newRow("final y luego error: una sola vez con las palabras")
        << QList<Llamada>{final(dos), error(203)} << "Hola,@0.5-0.75 mundo.@0.75-1.25" << -1;
    QTest::newRow("dos finales: vale el primero")
        << QList<Llamada>{final(dos), final({{QStringLiteral("otra"), 3, 1}})} << "Hola,@0.5-0.75 mundo.@0.75-1.25" << -1;
    // This one code means that nobody spoke, so it ends as an empty list of words and not as an
    // exception.
    QTest::newRow("1110 es silencio") << QList<Llamada>{error(Reconocedor::sinVoz)} << "" << -1;
    // The reverse order: the error settles it, and the good answer that comes later is ignored.
    QTest::newRow("otro error se lanza") << QList<Llamada>{error(203), final(dos)} << "" << 203;
    // A recogniser that ends without calling back fails the recognition instead of leaving it
    // waiting or reading an empty answer.
    QTest::newRow("termina sin responder") << QList<Llamada>{} << "" << 0;
}

void PruebaVoz::reconocer()
{
    QFETCH(QList<Llamada>, guion);
    QFETCH(QString, palabras);
    QFETCH(int, falla);
    auto reconocedor = std::make_shared<ReconocedorFalso>(guion);
    Reconocedor::Solicitud solicitud;
    solicitud.archivo = QStringLiteral("/tmp/sonido.m4a");
    // Code 0 is a failure too, the one for a recogniser that ends without answering, so only -1
    // takes the other branch.
    if (falla >= 0) {
        // The leading `::` is needed because the test method of the same name hides the free
        // function.
        const Reconocedor::Falla f = fallaDe<Reconocedor::Falla>(::reconocer(reconocedor, solicitud));
        QCOMPARE(f.error().codigo, falla);
        QCOMPARE(f.mensaje(), falla ? QStringLiteral("falló el reconocedor")
                                    : QStringLiteral("El reconocimiento de voz terminó sin dar respuesta."));
    } else {
        QCOMPARE(escribirPalabras(esperar(::reconocer(reconocedor, solicitud))), palabras);
    }
    // The recogniser is asked exactly once, whatever the script does: an error is not followed by
    // another try.
    QCOMPARE(reconocedor->solicitudes().size(), 1);
}

void PruebaVoz::permisoDesdeOtroHilo()
{
    auto servicio = std::make_shared<ReconocimientoFalso>();
    servicio->respuesta = ServicioReconocimiento::Permiso::negado;
    QCOMPARE(esperar(permiso(servicio)), ServicioReconocimiento::Permiso::negado);
    // The same service changes its answer between the two questions; the new answer and the count
    // of two show that the first is not remembered.
    servicio->respuesta = ServicioReconocimiento::Permiso::autorizado;
    QCOMPARE(esperar(permiso(servicio)), ServicioReconocimiento::Permiso::autorizado);
    QCOMPARE(servicio->permisosPedidos(), 2);
}

// The event loop of the application object is enough for these tests; no window is opened.
QTEST_GUILESS_MAIN(PruebaVoz)
#include "PruebaVoz.moc"
