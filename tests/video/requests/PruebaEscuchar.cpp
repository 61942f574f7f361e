/*
 * Runs EdicionVideo::escuchar and elegirIdioma against a fake speech analyser and a fake
 * recogniser, and checks the words stored, the parts returned, the locales tried and the temporary
 * files left behind. Words travel as compact text such as "hola@1-1.4", which the helpers turn
 * into Palabra lists and back, so a data row can hold a whole transcript. Before each test, init
 * builds a fresh session around the two fakes; the test then sets their replies, awaits the
 * coroutine and reads what the fakes recorded. TMPDIR points to a folder owned by the test object,
 * and cleanup destroys the session before requiring that no speech file remains there.
 */
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/VozFalsa.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/EscritorAudio.h"
#include "video/analysis/Medio.h"
#include "video/analysis/PartesHabladas.h"
#include "video/requests/EdicionVideo.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using Palabra = EdicionVideo::Palabra;
using Parte = EdicionVideo::Parte;
using Permiso = ServicioReconocimiento::Permiso;
using Llamada = ReconocedorFalso::Llamada;

namespace {

// "hola@1-1.4 mundo@1.5-2"
QString escribirPalabras(const QList<Palabra>& palabras)
{
    // Times are printed with the default six significant digits, so a sum like 12.5 + 1.4 compares
    // as "13.9" whatever its last binary digits are.
    QStringList partes;
    for (const Palabra& p : palabras)
        partes.append(QStringLiteral("%1@%2-%3").arg(p.texto).arg(p.inicio).arg(p.fin));
    return partes.join(u' ');
}

// Reads the form that escribirPalabras writes: "hola@1-1.4" gives the text "hola", start 1 and end
// 1.4. Empty text gives an empty list. Each word needs both times, since the second one is read
// without checking that it is there, and a negative time cannot be written because the hyphen
// separates the two.
QList<Palabra> leerPalabras(const QString& texto)
{
    QList<Palabra> palabras;
    for (const QString& w : texto.split(u' ', Qt::SkipEmptyParts)) {
        // The last @ is the separator, so a word may itself contain one.
        const qsizetype arroba = w.lastIndexOf(u'@');
        const QStringList tiempos = w.mid(arroba + 1).split(u'-');
        palabras.append({w.left(arroba), tiempos.at(0).toDouble(), tiempos.at(1).toDouble()});
    }
    return palabras;
}

// "es-US:hola@1-1.4:0.8" → the words and confidence the engine gives for that locale.
MotorVoz::Transcripcion oido(const QString& palabras, double confianza) { return {leerPalabras(palabras), confianza}; }

// The speech files of the session left in the private temporary folder.
QStringList temporales()
{
    return QDir(carpetaTemporal()).entryList({QStringLiteral("tavro-audio-*"), QStringLiteral("tavro-tramo-*")}, QDir::Files);
}

MedioVideo medio(MedioPrueba::Variante variante) { return MedioVideo::sondear(medioPrueba(variante)); }

// Builds a recogniser callback that carries a result and no error. Segments hold a start and a
// length instead of an end, so "Hola,@0.5-1" becomes start 0.5 and length 0.5.
Llamada final(const QString& palabras)
{
    Reconocedor::Resultado r{true, {}};
    for (const Palabra& p : leerPalabras(palabras))
        r.segmentos.append({p.texto, p.inicio, p.fin - p.inicio});
    return {r, std::nullopt};
}
// The counterpart of final: an error and no result. Lists of both kinds script the order in which
// a fake recogniser answers.
Llamada error(int codigo) { return {std::nullopt, Reconocedor::Error{codigo, QStringLiteral("falló")}}; }

// The two transcripts differ in words and times, so the text stored in the session shows which of
// the two engines it came from.
const QString hablaAnalizador = QStringLiteral("hola@1-1.4 mundo@1.5-2");
const QString hablaReconocedor = QStringLiteral("Hola,@0.5-1 ¿qué@1.25-1.5 tal?@1.5-2");

} // namespace

class PruebaEscuchar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void motores_data();
    void motores();
    void sinSonido();
    void desplazamiento();
    void dosFuentesEnOrden();
    void idioma_data();
    void idioma();
    void muestra_data();
    void muestra();
    void idiomaDeLaSesion();
    void fallas_data();
    void fallas();
    void sesionCerradaAMitad();

private:
    // Has to outlive the tests, because TMPDIR names it for the whole run. It is declared before
    // the session, so it is also destroyed after it.
    QTemporaryDir tmp_;
    // Held by pointer so that a test can destroy the session while a task is still running, as
    // sesionCerradaAMitad does.
    std::unique_ptr<EdicionVideo> sesion_;
    // Shared with the session: a test can change the replies after handing the engine over, and
    // can still read its recorded calls once the session is gone.
    std::shared_ptr<MotorVozFalso> motor_;
    std::shared_ptr<ReconocimientoFalso> reconocimiento_;
};

void PruebaEscuchar::initTestCase()
{
    // The files of this run in a temporary folder of its own, so the checks see only them.
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
}

// Runs before each data row too, so calls recorded for one row never count in the next. With
// Spanish as the sole preferred and installed language, the language is settled without trials,
// which is why motores can expect exactly one analyser call.
void PruebaEscuchar::init()
{
    sesion_ = std::make_unique<EdicionVideo>();
    motor_ = std::make_shared<MotorVozFalso>();
    motor_->instalados = {QStringLiteral("es-US")};
    reconocimiento_ = std::make_shared<ReconocimientoFalso>();
    sesion_->ponerMotorVoz(motor_);
    sesion_->ponerReconocimiento(reconocimiento_);
    sesion_->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-MX")}; });
}

// The session goes first, so whatever files it was still holding should be gone when the folder is
// listed. The listing is taken once, without waiting; a test that leaves work on another thread
// must wait for it before returning.
void PruebaEscuchar::cleanup()
{
    sesion_.reset();
    QCOMPARE(temporales(), QStringList());
}

// Each row pairs what the analyser does with the permission and the recogniser's behaviour, then
// gives the words expected, how many times permission is asked and which recognisers are
// requested. In the last column "*" stands for the default recogniser, requested after the one for
// the locale.
void PruebaEscuchar::motores_data()
{
    QTest::addColumn<QString>("analizador");   // "oye", "nada", "noSoporta", "falla"
    QTest::addColumn<int>("permiso");
    QTest::addColumn<QString>("reconocedor");  // "final", "1110", "finalYError", "error", "noDisponible", "predeterminado", "ninguno"
    QTest::addColumn<QString>("voz");
    QTest::addColumn<int>("permisos");
    QTest::addColumn<QStringList>("creados");

    const int si = int(Permiso::autorizado);
    // Words from the analyser end the search: permission is not asked, and the recogniser,
    // although ready with other words, is not created.
    QTest::newRow("el analizador oye: ni permiso ni reconocedor") << "oye" << si << "final" << hablaAnalizador << 0 << QStringList{};
    QTest::newRow("locale no servido: el reconocedor con el mismo locale")
        << "noSoporta" << si << "final" << hablaReconocedor << 1 << QStringList{"es-US"};
    QTest::newRow("el analizador no oye nada") << "nada" << si << "final" << hablaReconocedor << 1 << QStringList{"es-US"};
    QTest::newRow("el analizador falla") << "falla" << si << "final" << hablaReconocedor << 1 << QStringList{"es-US"};
    QTest::newRow("1110: silencio") << "nada" << si << "1110" << "" << 1 << QStringList{"es-US"};
    QTest::newRow("final y luego error: las palabras una vez") << "nada" << si << "finalYError" << hablaReconocedor << 1
                                                               << QStringList{"es-US"};
    // Here the error comes before a good final result. The empty expectation means that words
    // arriving after the error are not taken.
    QTest::newRow("error del reconocedor: sin palabras") << "nada" << si << "error" << "" << 1 << QStringList{"es-US"};
    // Permission is asked once and, unless granted, no recogniser is even created, so the list
    // stays empty.
    QTest::newRow("permiso negado") << "nada" << int(Permiso::negado) << "final" << "" << 1 << QStringList{};
    QTest::newRow("permiso sin decidir") << "nada" << int(Permiso::noDecidido) << "final" << "" << 1 << QStringList{};
    QTest::newRow("reconocedor no disponible") << "nada" << si << "noDisponible" << "" << 1 << QStringList{"es-US"};
    QTest::newRow("sin reconocedor del locale: el predeterminado")
        << "nada" << si << "predeterminado" << hablaReconocedor << 1 << QStringList{"es-US", "*"};
    QTest::newRow("ningún reconocedor") << "nada" << si << "ninguno" << "" << 1 << QStringList{"es-US", "*"};
}

// Sets up both fakes from the row, listens to one source at offset 0 and compares words, parts and
// recorded calls. The value "nada" has no branch of its own: the analyser simply has no reply for
// es-US.
void PruebaEscuchar::motores()
{
    QFETCH(QString, analizador);
    QFETCH(int, permiso);
    QFETCH(QString, reconocedor);
    QFETCH(QString, voz);
    QFETCH(int, permisos);
    QFETCH(QStringList, creados);

    const QString es = QStringLiteral("es-US");
    if (analizador == QStringLiteral("oye"))
        motor_->respuestas[es] = oido(hablaAnalizador, 0.8);
    else if (analizador == QStringLiteral("noSoporta"))
        motor_->soportados = {QStringLiteral("en-US")};
    else if (analizador == QStringLiteral("falla"))
        motor_->fallan = {es};
    reconocimiento_->respuesta = Permiso(permiso);
    // Stays null for "predeterminado" and "ninguno". Both leave es-US without a recogniser, and
    // the first one registers a default in its place.
    std::shared_ptr<ReconocedorFalso> rec;
    if (reconocedor == QStringLiteral("final"))
        rec = std::make_shared<ReconocedorFalso>(QList<Llamada>{final(hablaReconocedor)});
    else if (reconocedor == QStringLiteral("1110"))
        rec = std::make_shared<ReconocedorFalso>(QList<Llamada>{error(Reconocedor::sinVoz)});
    else if (reconocedor == QStringLiteral("finalYError"))
        rec = std::make_shared<ReconocedorFalso>(QList<Llamada>{final(hablaReconocedor), error(203)});
    else if (reconocedor == QStringLiteral("error"))
        rec = std::make_shared<ReconocedorFalso>(QList<Llamada>{error(203), final(hablaReconocedor)});
    else if (reconocedor == QStringLiteral("noDisponible"))
        rec = std::make_shared<ReconocedorFalso>(QList<Llamada>{final(hablaReconocedor)}, false);
    if (reconocedor == QStringLiteral("predeterminado"))
        reconocimiento_->predeterminado = std::make_shared<ReconocedorFalso>(QList<Llamada>{final(hablaReconocedor)});
    else if (rec)
        reconocimiento_->porLocale[es] = rec;

    const MedioVideo fuente = medio(MedioPrueba::Variante::sencillo);
    const QList<Parte> partes = esperar(sesion_->escuchar(fuente, 8, 0));

    QCOMPARE(escribirPalabras(sesion_->voz()), voz);
    // The returned parts must equal what crearPartes makes from the expected words over the same 8
    // seconds, so the expectation follows the way parts are cut.
    QCOMPARE(partes, crearPartes(leerPalabras(voz), 8));
    if (voz.isEmpty()) {
        for (const Parte& p : partes)
            QVERIFY(p.pausa);
    }
    QCOMPARE(reconocimiento_->permisosPedidos(), permisos);
    QCOMPARE(reconocimiento_->creados(), creados);
    // The analyser always heard the sound file, whole and in the private folder, while it existed.
    const QList<MotorVozFalso::Llamada> llamadas = motor_->llamadas();
    // A locale the analyser does not support must never reach it, so there is no call to inspect.
    // In the other rows there is exactly one, including the one that fails.
    if (analizador != QStringLiteral("noSoporta")) {
        QCOMPARE(llamadas.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("/tavro-audio-[0-9A-F-]{36}\\.m4a$")).match(llamadas[0].archivo).hasMatch());
        QVERIFY(llamadas[0].existia);
        QVERIFY(llamadas[0].carpetaPrivada);
        QVERIFY(std::abs(llamadas[0].largo - fuente.duracion) < 0.05);
    } else {
        QVERIFY(llamadas.isEmpty());
    }
    // With permission refused the recogniser exists in the test but receives no request, hence
    // both conditions.
    if (rec && !rec->solicitudes().isEmpty()) {
        const Reconocedor::Solicitud s = rec->solicitudes().first();
        QVERIFY(s.archivo.contains(QStringLiteral("/tavro-audio-")));
        QVERIFY(!s.parciales);
        QVERIFY(s.puntuacion);
        QVERIFY(s.enDispositivo);
    }
}

// A source that gives nothing to transcribe must leave earlier words and language untouched and
// emit no signal. The analyser has a reply ready, so a call made by mistake would show up as new
// words.
void PruebaEscuchar::sinSonido()
{
    motor_->respuestas[QStringLiteral("es-US")] = oido(hablaAnalizador, 0.8);
    sesion_->ponerVoz(leerPalabras(QStringLiteral("antes@0-1")));
    sesion_->ponerIdiomaVoz(QStringLiteral("fr-FR"));
    // The spies are created after the initial words and language are set, so those changes are not
    // counted.
    QSignalSpy voz(sesion_.get(), &EdicionVideo::vozCambio);
    QSignalSpy idioma(sesion_.get(), &EdicionVideo::idiomaVozCambio);

    QCOMPARE(esperar(sesion_->escuchar(medio(MedioPrueba::Variante::ntsc), 6, 0)), QList<Parte>());
    QCOMPARE(escribirPalabras(sesion_->voz()), QStringLiteral("antes@0-1"));
    QCOMPARE(sesion_->idiomaVoz(), QStringLiteral("fr-FR"));
    QCOMPARE(voz.count(), 0);
    QCOMPARE(idioma.count(), 0);
    QVERIFY(motor_->llamadas().isEmpty());
}

// The offset moves the words stored in the session but not the parts returned. With 12.5, the word
// at 1-1.4 is stored at 13.5-13.9, while the parts are still built from 1-1.4 and begin at 0.
void PruebaEscuchar::desplazamiento()
{
    motor_->respuestas[QStringLiteral("es-US")] = oido(QStringLiteral("hola@1-1.4"), 0.9);
    QSignalSpy voz(sesion_.get(), &EdicionVideo::vozCambio);
    const QList<Parte> partes = esperar(sesion_->escuchar(medio(MedioPrueba::Variante::sencillo), 8, 12.5));
    QCOMPARE(escribirPalabras(sesion_->voz()), QStringLiteral("hola@13.5-13.9"));
    QCOMPARE(voz.count(), 1);
    QCOMPARE(partes, crearPartes(leerPalabras(QStringLiteral("hola@1-1.4")), 8));
    QCOMPARE(partes.first().inicio, 0.0);
}

// Listening adds to the words already there. The second source starts at 8, so its word at 0.5-1
// lands at 8.5-9, after the first source's. Each call is awaited before the analyser's reply is
// replaced.
void PruebaEscuchar::dosFuentesEnOrden()
{
    sesion_->ponerVoz(leerPalabras(QStringLiteral("antes@0-1")));
    motor_->respuestas[QStringLiteral("es-US")] = oido(QStringLiteral("uno@1-2"), 0.9);
    esperar(sesion_->escuchar(medio(MedioPrueba::Variante::sencillo), 8, 0));
    motor_->respuestas[QStringLiteral("es-US")] = oido(QStringLiteral("dos@0.5-1"), 0.9);
    esperar(sesion_->escuchar(medio(MedioPrueba::Variante::mono), 5, 8));
    QCOMPARE(escribirPalabras(sesion_->voz()), QStringLiteral("antes@0-1 uno@1-2 dos@8.5-9"));
}

// The last column is the exact order of trials: es-US, then the preferred locales, then the
// installed ones. In the second row en-US is installed but not tried, as en-GB already stands for
// English.
void PruebaEscuchar::idioma_data()
{
    QTest::addColumn<QStringList>("preferidos");
    QTest::addColumn<QStringList>("instalados");
    QTest::addColumn<QStringList>("oidos");   // "locale|palabras|confianza"
    QTest::addColumn<QStringList>("fallan");
    QTest::addColumn<QString>("elegido");
    QTest::addColumn<QStringList>("probados");

    const QString diez = QStringLiteral("a@0-1 b@1-2 c@2-3 d@3-4 e@4-5 f@5-6 g@6-7 h@7-8 i@8-9 j@9-10");
    QTest::newRow("solo español: nada se transcribe")
        << QStringList{"es-MX", "de-DE"} << QStringList{"es-US"} << QStringList{} << QStringList{} << "es-US" << QStringList{};
    // Confidence alone does not decide. Two words at 0.9 count as 0.45, as the row name says, and
    // lose to ten words at 0.5; the single French word at 0.9 loses as well.
    QTest::newRow("dos palabras a 0,9 (0,45) pierden ante diez a 0,5")
        << QStringList{"en-GB"} << QStringList{"en-US", "fr-FR"}
        << QStringList{"es-US|x@0-1 y@1-2|0.9", "en-GB|" + diez + "|0.5", "fr-FR|z@0-1|0.9"} << QStringList{} << "en-GB"
        << QStringList{"es-US", "en-GB", "fr-FR"};
    QTest::newRow("empate: gana el anterior")
        << QStringList{"fr-CA"} << QStringList{} << QStringList{"es-US|" + diez + "|0.5", "fr-CA|" + diez + "|0.5"}
        << QStringList{} << "es-US" << QStringList{"es-US", "fr-CA"};
    // fr-CA has the best reply, 0.9, but is also listed as failing, so en-US wins with 0.4. A
    // failed trial still appears among those tried.
    QTest::newRow("un candidato que falla queda fuera")
        << QStringList{"fr-CA"} << QStringList{"en-US"} << QStringList{"fr-CA|" + diez + "|0.9", "en-US|" + diez + "|0.4"}
        << QStringList{"es-US", "fr-CA"} << "en-US" << QStringList{"es-US", "fr-CA", "en-US"};
    QTest::newRow("todos fallan: español")
        << QStringList{"fr-CA"} << QStringList{} << QStringList{} << QStringList{"es-US", "fr-CA"} << "es-US"
        << QStringList{"es-US", "fr-CA"};
    QTest::newRow("nada oído en ninguno: español") << QStringList{"pt-BR"} << QStringList{} << QStringList{} << QStringList{}
                                                   << "es-US" << QStringList{"es-US", "pt-BR"};
}

void PruebaEscuchar::idioma()
{
    QFETCH(QStringList, preferidos);
    QFETCH(QStringList, instalados);
    QFETCH(QStringList, oidos);
    QFETCH(QStringList, fallan);
    QFETCH(QString, elegido);
    QFETCH(QStringList, probados);

    sesion_->ponerIdiomasPreferidos([preferidos] { return preferidos; });
    motor_->instalados = instalados;
    motor_->fallan = fallan;
    // Splits "es-US|x@0-1 y@1-2|0.9" into locale, words and confidence. A locale without an entry
    // gets no reply.
    for (const QString& o : oidos) {
        const QStringList campos = o.split(u'|');
        motor_->respuestas[campos[0]] = oido(campos[1], campos[2].toDouble());
    }
    // A length of 4 seconds is short enough to be tried whole, so each call must name this very
    // file and not a cut of it.
    const QString sonido = medioPrueba(MedioPrueba::Variante::soloSonido);
    QCOMPARE(esperar(sesion_->elegirIdioma(sonido, 4)), elegido);
    QStringList locales;
    for (const MotorVozFalso::Llamada& l : motor_->llamadas()) {
        locales.append(l.locale);
        QCOMPARE(l.archivo, sonido);
    }
    QCOMPARE(locales, probados);
}

// The limit itself belongs to the uncut side: 30.0 uses the original file and 31.0 a cut of 30
// seconds.
void PruebaEscuchar::muestra_data()
{
    QTest::addColumn<double>("duracion");
    QTest::addColumn<bool>("recortada");

    QTest::newRow("20 s: el archivo entero") << 20.0 << false;
    QTest::newRow("30 s justos: el archivo entero") << 30.0 << false;
    QTest::newRow("31 s: los primeros 30 s") << 31.0 << true;
}

// The file is the same in all rows and only the length passed in changes, so it is the argument
// that decides whether to cut. Preferring English adds a second candidate, giving two trials;
// neither hears anything, so es-US is chosen.
void PruebaEscuchar::muestra()
{
    QFETCH(double, duracion);
    QFETCH(bool, recortada);
    sesion_->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("en-US")}; });
    const QString sonido = medioPrueba(MedioPrueba::Variante::treintaYUno);
    QCOMPARE(esperar(sesion_->elegirIdioma(sonido, duracion)), QStringLiteral("es-US"));

    const QList<MotorVozFalso::Llamada> llamadas = motor_->llamadas();
    QCOMPARE(llamadas.size(), 2);
    for (const MotorVozFalso::Llamada& l : llamadas) {
        QVERIFY(l.existia);
        // The candidates share one sample, so the cut is made once and not once per locale.
        QCOMPARE(l.archivo, llamadas[0].archivo);
        if (recortada) {
            QVERIFY(QRegularExpression(QStringLiteral("/tavro-tramo-[0-9A-F-]{36}\\.m4a$")).match(l.archivo).hasMatch());
            QVERIFY(l.carpetaPrivada);
            QVERIFY2(std::abs(l.largo - 30) < 0.03, qPrintable(QString::number(l.largo)));
            // The fake noted that the cut existed during the call; by now the choice is finished
            // and it must have been deleted.
            QVERIFY(!QFile::exists(l.archivo));
        } else {
            QCOMPARE(l.archivo, sonido);
        }
    }
}

// Nobody sets the language here, so escuchar chooses it before transcribing. Only en-US has a
// reply; the choice must be stored, signalled once and used for the transcription.
void PruebaEscuchar::idiomaDeLaSesion()
{
    sesion_->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("en-US")}; });
    motor_->respuestas[QStringLiteral("en-US")] = oido(QStringLiteral("hello@0-1 there@1-2 my@2-3 friend@3-4"), 0.9);
    QSignalSpy idioma(sesion_.get(), &EdicionVideo::idiomaVozCambio);
    esperar(sesion_->escuchar(medio(MedioPrueba::Variante::sencillo), 8, 0));
    QCOMPARE(sesion_->idiomaVoz(), QStringLiteral("en-US"));
    QCOMPARE(idioma.count(), 1);
    QCOMPARE(escribirPalabras(sesion_->voz()), QStringLiteral("hello@0-1 there@1-2 my@2-3 friend@3-4"));
    // Two trials and the transcription itself, in the chosen language.
    QCOMPARE(motor_->llamadas().size(), 3);
    QCOMPARE(motor_->llamadas().last().locale, QStringLiteral("en-US"));
}

void PruebaEscuchar::fallas_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("el archivo ya no está") << "sinArchivo";
    QTest::newRow("no hay carpeta temporal privada") << "sinCarpeta";
}

// Both failures must come before the analyser is called and leave the words and the language as
// they were.
void PruebaEscuchar::fallas()
{
    QFETCH(QString, caso);
    motor_->respuestas[QStringLiteral("es-US")] = oido(hablaAnalizador, 0.8);
    sesion_->ponerIdiomaVoz(QStringLiteral("fr-FR"));
    MedioVideo fuente = medio(MedioPrueba::Variante::sencillo);
    if (caso == QStringLiteral("sinArchivo")) {
        // Only the path changes after the real file was probed, so the failure comes from
        // listening and not from sondear.
        fuente.ruta = tmp_.filePath(QStringLiteral("ya-no-esta.mp4"));
        QCOMPARE(fallaDe<MedioVideo::Falla>(sesion_->escuchar(fuente, 8, 0)).motivo(), MedioVideo::Falla::Motivo::noEncontrado);
    } else {
        qputenv("TMPDIR", QFile::encodeName(tmp_.filePath(QStringLiteral("no/existe"))));
        const EscritorAudio::Falla falla = fallaDe<EscritorAudio::Falla>(sesion_->escuchar(fuente, 8, 0));
        // Restored before the check, because a failed QCOMPARE returns at once and the later tests
        // would inherit the missing folder.
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
        QCOMPARE(falla.motivo(), EscritorAudio::Falla::Motivo::escritura);
    }
    QCOMPARE(sesion_->voz(), QList<Palabra>());
    QCOMPARE(sesion_->idiomaVoz(), QStringLiteral("fr-FR"));
    QVERIFY(motor_->llamadas().isEmpty());
}

// Destroys the session while the analyser is held inside a transcription. The task must still
// finish, with an empty list, and the sound file must disappear.
void PruebaEscuchar::sesionCerradaAMitad()
{
    // Written by the thread that transcribes and polled by the test, so it has to be atomic.
    std::atomic<bool> dentro{false};
    QSemaphore seguir;
    motor_->respuestas[QStringLiteral("es-US")] = oido(hablaAnalizador, 0.8);
    motor_->alTranscribir = [&] {
        dentro = true;
        seguir.acquire();
    };
    // The engine is let go on every way out of this test, so a failed check cannot hang it.
    struct Soltar {
        QSemaphore& semaforo;
        // On the normal path this is a second release, which just leaves a spare permit. The guard
        // is declared after the semaphore, so it runs while the semaphore still exists.
        ~Soltar() { semaforo.release(); }
    } soltar{seguir};
    QCoro::Task<QList<Parte>> tarea = sesion_->escuchar(medio(MedioPrueba::Variante::sencillo), 8, 0);
    // Keeps the event loop turning until the analyser has been entered, so the session is not
    // destroyed before the work has reached it.
    QTRY_VERIFY_WITH_TIMEOUT(dentro.load(), 30000);
    QCOMPARE(temporales().size(), 1);
    // Must come before the release: the analyser's answer then arrives when there is no session
    // left to receive it.
    sesion_.reset();
    seguir.release();
    QCOMPARE(esperar(std::move(tarea)), QList<Parte>());
    // The worker may still hold the file for a moment after the task ends.
    QTRY_COMPARE_WITH_TIMEOUT(temporales(), QStringList(), 30000);
}

QTEST_GUILESS_MAIN(PruebaEscuchar)
#include "PruebaEscuchar.moc"
