/*
 * Sends written requests to a video editing session and checks what each one leaves behind: the
 * last step's type, reply and options, the pieces of the timeline and the lines of its record.
 * Each test builds its own Escena, calls pedir on the session, waits until the step is no longer
 * pensando and then compares. A fake server stands in for the decision endpoint, so a test can
 * script its answer or prove that it was not asked. The rules and the record book are shared by
 * the whole process, so the rules are put back before every test row.
 */
#include "SesionDePrueba.h"
#include "support/Esperar.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "video/analysis/Mirada.h"
#include "video/model/Casos.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Tipo = EdicionVideo::Paso::Tipo;
using Parte = EdicionVideo::Parte;

// Lets Tipo be a column type in the test tables. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Tipo)

namespace {

// A ready 30 s video of one piece, with speech, two pauses and one text overlay.
struct Escena : EscenaSesion {
    // With the default duration the base receives {30} and the text "0-30", the same form that
    // piezas() is compared with. The last part starts at 14, so duracion has to be greater than
    // that.
    explicit Escena(double duracion = 30)
        : EscenaSesion({duracion}, QStringLiteral("0-") + QString::number(duracion))
    {
        dejarLista();
        // The parts flagged true are the pauses: 4–6 and 12–14, 2 s each. The expected "2 pausas
        // (4 s)" and the pieces "0-4 6-12 14-30" come from these numbers, so changing them changes
        // several tests.
        sesion->ponerPartes({{"p1", 0, 4, "hola a todos", false},
                             {"p2", 4, 6, {}, true},
                             {"p3", 6, 12, "esto es la playa", false},
                             {"p4", 12, 14, {}, true},
                             {"p5", 14, duracion, "adiós", false}});
        // This text is what a request about "el título" finds, and the reply quotes it back as
        // «Título».
        Superpuesto titulo;
        titulo.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Título"));
        titulo.inicio = 0;
        titulo.fin = 3;
        titulo.y = 0.8;
        titulo.escala = 0.07;
        sesion->ponerSuperpuestos({titulo});
    }

    // Needs at least one step, because back() on an empty list is undefined. The tests call it
    // again after each wait instead of holding the reference, since the session may change its
    // steps meanwhile.
    const EdicionVideo::Paso& ultimo() const { return sesion->pasos().back(); }

    // Gives the record of the last step as "type text" lines, such as "regla Ninguna palabra
    // clara: decide Tavro". The expected lines in the tables are written in this same form.
    QStringList trazas() const
    {
        QStringList lineas;
        // Records are keyed by step index, so the last step's id sits at size minus one. An index
        // without a record yields a default id, and the null check below turns a failed lookup
        // into an empty list.
        const auto* registro = Bitacora::compartida().buscarRegistro(sesion->registros().value(int(sesion->pasos().size()) - 1));
        if (registro)
            for (const auto& t : registro->trazas)
                lineas.append(valorCrudo(t.tipo) + u' ' + t.texto);
        return lineas;
    }
};

// A frame every half second of a 30 s video, with one person on screen from `desde` to `hasta`.
QList<Mirada> conPersonaEntre(double desde, double hasta)
{
    // The 60 frames run from 0 to 29.5 s. The range is half open: with 10 and 20 the person is in
    // the frames from 10.0 to 19.5. The cut the tests expect, 9.75–19.75, reaches half a sampling
    // step (0.25 s) beyond the first and last of those frames.
    QList<Mirada> miradas;
    for (int i = 0; i < 60; ++i) {
        Mirada m;
        m.t = i * 0.5;
        m.personas = m.t >= desde && m.t < hasta ? 1 : 0;
        miradas.append(m);
    }
    return miradas;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, init before each row, and each slot ending in
// _data to fill the table of the test with the same name.
class PruebaPedir : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;
    // Scripted only by respuestaTardia, the one test that takes the key away from its session.
    std::unique_ptr<ServicioFalso> local_;

private slots:
    // The order matters: the port can be read only once local_ exists, and the variable has to be
    // set before a test creates a session that looks for the local server.
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        // The local decision server, used by a session without a key.
        local_ = std::make_unique<ServicioFalso>(ServicioFalso::EnPuerto{});
        qputenv("TAVRO_SERVIDOR_PUERTO", QByteArray::number(local_->url().port()));
        nombrarPasosConReglas();
    }
    void cleanupTestCase() { usarNombresDeReglas({}); }
    void init()
    {
        // The handlers that tests install capture their local variables by reference, so none may
        // be called after the test row that installed it has ended.
        servicio_->limpiar();
        local_->limpiar();
        // reglaQuitadaDelArchivo replaces these shared rules. Restoring them here rather than at
        // the end of that test also covers a failed check, which returns early and would skip any
        // code after it.
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    }

    // Each row is one request on a fresh 30 s video. An estado of 0 means the words alone must
    // settle the request; any other value is the HTTP status the decision endpoint answers with.
    void pedir_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QStringList>("adjuntos");
        QTest::addColumn<int>("estado");        // of the decision endpoint; 0: it must not be asked
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("texto");     // the reply or the question
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QStringList>("trazas");  // lines the record must hold, in order

        const QStringList nada;
        const QString entero = QStringLiteral("0-30");
        const QString todavia = QStringLiteral("Eso todavía no lo sé hacer.");

        // The three attachment rows name files that the test does not create, so each ends in a
        // "No pude leer" reply with the video untouched. What they prove is the choice by
        // extension, seen in the trace: clip, music or, for other files, image.
        QTest::newRow("un vídeo adjunto es un clip")
            << "" << QStringList{"viaje.mov"} << 0 << QByteArray() << Tipo::nada << "No pude leer ese vídeo." << nada << entero
            << QStringList{"regla Vino con un archivo adjunto y sin otro cambio → Clip"};
        QTest::newRow("una canción adjunta es música")
            << "" << QStringList{"tema.mp3"} << 0 << QByteArray() << Tipo::nada << "No pude leer esa canción." << nada << entero
            << QStringList{"regla Vino con un archivo adjunto y sin otro cambio → Música"};
        QTest::newRow("otro archivo es una imagen")
            << "" << QStringList{"logo.png"} << 0 << QByteArray() << Tipo::nada << "No pude leer «logo.png»: no parece una imagen."
            << nada << entero
            << QStringList{"regla Vino con un archivo adjunto y sin otro cambio → Imagen"};
        // The end is clamped to the video: 0:40 becomes 0:30, so the piece left is 10-30 and the
        // reply names the clamped range, not the one typed.
        QTest::newRow("recorta con un rango más allá del final")
            << "recorta del 0:10 al 0:40" << nada << 0 << QByteArray() << Tipo::hecho << "Recorté el vídeo a 0:10–0:30." << nada << "10-30"
            << QStringList{"lectura «Recorta» con un rango dicho → recortar a 0:10–0:30, sin preguntar"};
        // Half of 30 s is 15 s, which gives the two options. The pieces stay whole because nothing
        // is cut until one of them is chosen.
        QTest::newRow("recorta a la mitad sin decir cuál")
            << "recorta a la mitad" << nada << 0 << QByteArray() << Tipo::pregunta << "¿Qué mitad dejo?"
            << QStringList{"La primera (0:00–0:15)", "La segunda (0:15–0:30)"} << entero
            << QStringList{"regla «Recorta a la mitad» sin decir cuál → preguntar qué mitad"};
        QTest::newRow("quita un rango")
            << "quita del 0:02 al 0:05" << nada << 0 << QByteArray() << Tipo::hecho << "Quité 0:02–0:05." << nada << "0-2 5-30"
            << QStringList{"lectura Rango leído: 0:02–0:05"};
        // "quita" alone would mean removing a range, so the pause rule has to win over it. Taking
        // out 4–6 and 12–14 leaves three pieces.
        QTest::newRow("las pausas ganan a quitar")
            << "quita las pausas" << nada << 0 << QByteArray() << Tipo::hecho << "Quité 2 pausas (4 s)." << nada
            << "0-4 6-12 14-30"
            << QStringList{"regla «Pausas / silencio» gana sobre «quita»", "regla Cambio: Quitar las pausas, sin preguntarle a Tavro"};
        // Two swapped letters in the verb must still give the same result as the correctly typed
        // row above.
        QTest::newRow("una errata de una letra")
            << "qutia del 0:02 al 0:05" << nada << 0 << QByteArray() << Tipo::hecho << "Quité 0:02–0:05." << nada << "0-2 5-30"
            << QStringList{"lectura Rango leído: 0:02–0:05"};
        // An empty trace list checks nothing about the record; it does not say that the record is
        // empty.
        QTest::newRow("nada que deshacer")
            << "deshaz eso" << nada << 0 << QByteArray() << Tipo::nada << "No hay nada que deshacer." << nada << entero
            << QStringList{};
        // Undo ranks first with 0.6 but a new session has no history, so it is dropped. The other
        // three become the buttons in order of their weight: 0.2, 0.1, 0.05.
        QTest::newRow("Tavro seguro de deshacer sin historial: pregunta lo siguiente")
            << "haz magia" << nada << 200
            << decision({{"deshacer", 0.6}, {"texto", 0.2}, {"efecto", 0.1}, {"formato", 0.05}}, 0.9) << Tipo::pregunta
            << "¿Qué quieres hacer?" << QStringList{"Texto", "Filtro o color", "Formato"} << entero
            << QStringList{"regla Ninguna palabra clara: decide Tavro",
                           "regla Deshacer no se puede ahora → la siguiente opción"};
        // Here the second argument is 0.2 instead of 0.9, and both candidates are possible, so the
        // user is asked to pick between them.
        QTest::newRow("Tavro duda")
            << "haz magia" << nada << 200 << decision({{"quitar", 0.4}, {"dejar", 0.3}}, 0.2) << Tipo::pregunta
            << "¿Qué quieres hacer?" << QStringList{"Quitar", "Dejar solo eso"} << entero << QStringList{};
        // The expected text stops after the colon because replies are compared by their beginning;
        // the reason that follows is left open.
        QTest::newRow("Tavro no contesta")
            << "haz magia" << nada << 500 << QByteArray("{}") << Tipo::nada << "No pude preguntarle a Tavro: " << nada
            << entero << QStringList{};
        // Neither undo nor adjust can be offered here. With no button left the step must end as
        // nada, since a question without options could not be answered.
        QTest::newRow("ninguna opción posible: no queda una pregunta sin botones")
            << "haz magia" << nada << 200 << decision({{"deshacer", 0.6}, {"ajustar", 0.3}}, 0.2) << Tipo::nada
            << "No entendí qué cambio quieres." << nada << entero << QStringList{};
        // Moving an overlay does not touch the timeline, so the pieces stay whole although the
        // step is hecho.
        QTest::newRow("mueve el título")
            << "mueve el título arriba" << nada << 0 << QByteArray() << Tipo::hecho << "Moví «Título» arriba." << nada
            << entero << QStringList{"regla Lo que hay encima: «Título» → cambiarlo, sin preguntarle a Tavro"};
        QTest::newRow("cambia el texto a rojo es un color")
            << "cambia el texto a rojo" << nada << 0 << QByteArray() << Tipo::hecho << "La puse en rojo." << nada
            << entero << QStringList{};
        // The request is read in English but the reply stays in Spanish. The language trace is
        // matched only up to its "…".
        QTest::newRow("en inglés")
            << "remove from 0:02 to 0:05" << nada << 0 << QByteArray() << Tipo::hecho << "Quité 0:02–0:05." << nada << "0-2 5-30"
            << QStringList{"lectura Idioma: …", "lectura Rango leído: 0:02–0:05"};
        // "Silencios" goes by the measured sound, unlike "pausas", which uses the parts set in
        // Escena. That is why this request fails on the same video where removing the pauses
        // works.
        QTest::newRow("silencios de un vídeo sin sonido")
            << "quita los silencios" << nada << 0 << QByteArray() << Tipo::nada
            << "Este vídeo no tiene sonido, así que no hay silencios que quitar."
            << nada << entero << QStringList{"lectura Silencio medido: el vídeo no tiene sonido"};
        // Three parts of 30 s need two cuts, at 10 and 20. The asterisk appears on the pieces that
        // begin at a division, so the first one has none.
        QTest::newRow("divide en tres partes")
            << "divide en 3 partes" << nada << 0 << QByteArray() << Tipo::hecho
            << "Dividí el vídeo en 0:10, 0:20: ahora son 3 partes. Al exportar, cada una sale en su archivo." << nada << "0-10 10-20* 20-30*"
            << QStringList{"lectura «En 3 partes» → 2 cortes iguales (en lugar de las divisiones de antes)"};
    }

    // Runs one row from request to finished step, then checks the reply, the options, the pieces,
    // whether the server was asked, and the record.
    void pedir()
    {
        QFETCH(QString, pedido);
        QFETCH(QStringList, adjuntos);
        QFETCH(int, estado);
        QFETCH(QByteArray, respuesta);
        QFETCH(Tipo, tipo);
        QFETCH(QString, texto);
        QFETCH(QStringList, opciones);
        QFETCH(QString, piezas);
        QFETCH(QStringList, trazas);

        bool preguntado = false;
        // In rows with estado 0 this handler should not run; if it does, the flag makes the
        // comparison with estado != 0 fail below.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [&](const ServicioFalso::Peticion&) {
            preguntado = true;
            return ServicioFalso::Respuesta{estado, respuesta, {}, std::nullopt};
        });
        Escena e;
        QList<QUrl> urls;
        for (const QString& a : adjuntos)
            urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/") + a));
        e.sesion->pedir(pedido, urls);

        // The step must exist as soon as pedir returns, before any waiting. This check also makes
        // the calls to ultimo() below valid.
        QCOMPARE(e.sesion->pasos().size(), 1);
        // While the step is pensando its text and options are not final. The macro keeps the event
        // loop running, so network answers can arrive during the wait.
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pensando, 20000);
        QCOMPARE(e.ultimo().tipo, tipo);
        QVERIFY2(e.ultimo().texto.startsWith(texto), qPrintable(e.ultimo().texto));
        QStringList etiquetas;
        for (const auto& o : e.ultimo().opciones)
            etiquetas.append(o.etiqueta);
        QCOMPARE(etiquetas, opciones);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(preguntado, estado != 0);
        const QStringList escritas = e.trazas();
        // Expected lines must appear in order, but others may lie between them. If the first is
        // found at index 2, the search for the next starts at 3, so one written line cannot
        // satisfy two expected ones.
        qsizetype desde = 0;
        for (const QString& linea : trazas) {
            // A line ending in "…" is matched by its beginning.
            qsizetype i = -1;
            for (qsizetype k = desde; k < escritas.size() && i < 0; ++k)
                if (linea.endsWith(u'…') ? escritas.at(k).startsWith(linea.chopped(1)) : escritas.at(k) == linea)
                    i = k;
            QVERIFY2(i >= 0, qPrintable(linea + QStringLiteral(" en ") + escritas.join(QStringLiteral(" | "))));
            desde = i + 1;
        }
        // A request with only an attachment is recorded with a stock text. It is the same for the
        // video, song and image rows, whatever the file is.
        QCOMPARE(Bitacora::compartida().buscarRegistro(e.sesion->registros().value(0))->pedido,
                 pedido.isEmpty() ? QStringLiteral("Pon esta imagen") : pedido);
    }

    // Two requests that must not create a step: one made only of white space, and a meaningful one
    // when no video is open.
    void sinEfecto()
    {
        Escena e;
        e.sesion->pedir(QStringLiteral("  \n "), {});
        QVERIFY(e.sesion->pasos().isEmpty());
        e.sesion->ponerEstado(EdicionVideo::Estado::vacio());
        e.sesion->pedir(QStringLiteral("quita el principio"), {});
        QVERIFY(e.sesion->pasos().isEmpty());
    }

    // A photo has no time to cut, so the request is refused. The operation is still recognised
    // from the words and noted as "quitar" for step 0.
    void enFoto()
    {
        Escena e;
        e.sesion->ponerEsImagen(true);
        e.sesion->pedir(QStringLiteral("quita del 0:02 al 0:05"), {});
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pensando, 20000);
        QCOMPARE(e.ultimo().tipo, Tipo::nada);
        QVERIFY(e.ultimo().texto.startsWith(QStringLiteral("Esto es una imagen: no tiene tiempo ni sonido.")));
        QCOMPARE(e.sesion->operacionDe().value(0), QStringLiteral("quitar"));
    }

    void pedidoRetenido_data()
    {
        QTest::addColumn<bool>("otraApertura");
        QTest::newRow("al terminar la carga") << false;
        QTest::newRow("otra apertura lo descarta") << true;
    }

    // A request made while the video loads is held without creating a step. It becomes a step once
    // the state is listo, unless another opening began in between.
    void pedidoRetenido()
    {
        QFETCH(bool, otraApertura);
        Escena e;
        e.sesion->ponerEstado(EdicionVideo::Estado::cargando(QStringLiteral("Escuchando…")));
        e.sesion->pedir(QStringLiteral("quita del 0:02 al 0:05"), {});
        // Time alone must not release the request: after a second on the scene's clock the video
        // is still loading and there is no step.
        e.reloj.avanzar(1s);
        QVERIFY(e.sesion->pasos().isEmpty());
        if (otraApertura)
            e.sesion->empezarApertura();
        e.sesion->ponerEstado(EdicionVideo::Estado::listo());
        // The held request is given 200 ms of the scene's clock after loading ends, so in the
        // discarded case the zero steps are counted after it had its chance to run.
        e.reloj.avanzar(200ms);
        QCOMPARE(e.sesion->pasos().size(), otraApertura ? 0 : 1);
    }

    // Both kinds of late answer are covered: an error, which could write a failure message, and a
    // confident choice, which could apply an effect to the wrong video.
    void respuestaTardia_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("respuesta");
        QTest::newRow("falla") << 503 << QByteArray(R"({"detail":"ocupado"})");
        QTest::newRow("seguro de un efecto") << 200 << decision({{"efecto", 0.9}, {"quitar", 0.05}}, 0.95);
    }

    void respuestaTardia()
    {
        // The local decision server answers after the tab opened another file and a request was
        // made on it at the same step index: the old answer must not touch the new request.
        QFETCH(int, estado);
        QFETCH(QByteArray, respuesta);
        Escena e;
        e.sesion->ponerLlave(std::nullopt);
        // The old request is built by hand as step 0 with its own record, because the test calls
        // decidirOperacion directly instead of going through pedir.
        EdicionVideo::Paso viejo;
        viejo.pedido = QStringLiteral("haz magia");
        e.sesion->ponerPasos({viejo});
        const QUuid registroViejo = Bitacora::compartida().empezar(viejo.pedido, QStringLiteral("playa.mp4"), 30);
        e.sesion->ponerRegistros({{0, registroViejo}});

        // Swapping the files inside the handler places the change exactly between the question
        // being sent and its answer coming back. The step list is emptied first, so the new
        // request also lands at index 0.
        local_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [&](const ServicioFalso::Peticion&) {
            // What opening another file does to the requests, then a request on the new file.
            e.sesion->ponerPasos({});
            e.sesion->ponerRegistros({});
            e.sesion->ponerOperacionDe({});
            e.sesion->ponerAdjuntosDe({});
            e.sesion->empezarApertura();
            e.sesion->pedir(QStringLiteral("recorta a la mitad"), {});
            return ServicioFalso::Respuesta{estado, respuesta, {}, std::nullopt};
        });
        auto tarea = e.sesion->decidirOperacion(std::make_shared<QString>(viejo.pedido), 0, {}, false);
        esperar(std::move(tarea));
        // Lets queued work run before the checks, so a late change made by the old answer would
        // show up in them.
        vaciarCola();

        QVERIFY(local_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/decide")));
        QCOMPARE(e.sesion->pasos().size(), 1);
        QCOMPARE(e.ultimo().pedido, QStringLiteral("recorta a la mitad"));
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué mitad dejo?"));
        QCOMPARE(e.ultimo().opciones.size(), 2);
        QCOMPARE(e.piezas(), QStringLiteral("0-30"));
        QVERIFY(e.sesion->historial().isEmpty());
        // "dejar" belongs to the new trimming request. An old answer written over it by index
        // would have left another operation here.
        QCOMPARE(e.sesion->operacionDe().value(0), QStringLiteral("dejar"));
        for (const QString& linea : e.trazas())
            QVERIFY2(!linea.startsWith(QStringLiteral("tavro")), qPrintable(linea));
        // The old request's record keeps what it had before the wait.
        const Bitacora::Registro* registro = Bitacora::compartida().buscarRegistro(registroViejo);
        QVERIFY(registro);
        // One trace, not finished and no result: the late answer must not close or extend the old
        // record either.
        QCOMPARE(registro->trazas.size(), 1);
        QCOMPARE(registro->trazas.front().texto, QStringLiteral("Ninguna palabra clara: decide Tavro"));
        QVERIFY(!registro->terminado);
        QCOMPARE(registro->resultado, std::nullopt);
    }

    // The requests need the picture, not the speech. Only people can be found, so any other
    // subject must end as nada with the video whole and the missing ability named in the trace.
    void pedidoVisual_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QString>("traza");  // a line the record must hold

        const QString sinPerro = QStringLiteral(
            "En esta computadora no puedo buscar «perro» en el vídeo: solo reconozco personas. No cambié nada.");
        // The cut is 9.75–19.75, but the reply and the trace show whole seconds, 0:09–0:19.
        QTest::newRow("quita donde sale una persona")
            << "quita donde sale una persona" << Tipo::hecho << "Quité el tramo donde sale «persona»: 0:09–0:19."
            << "0-9.75 19.75-30" << "lectura Lo que se ve: con «persona» → 0:09–0:19";
        QTest::newRow("un gato que no sale")
            << "quita donde sale el gato" << Tipo::nada
            << "En esta computadora no puedo buscar «gato» en el vídeo: solo reconozco personas. No cambié nada." << "0-30"
            << "lectura Lo que se ve: «gato» → aquí no se puede ver (gato)";
        // Without an engine for them, every frame would read as one without the dog: the whole video.
        QTest::newRow("silenciar sin el perro") << "silencia las partes sin el perro" << Tipo::nada << sinPerro << "0-30"
                                                << "lectura Lo que se ve: «perro» → aquí no se puede ver (perro)";
        QTest::newRow("quitar sin el perro") << "quita las partes sin el perro" << Tipo::nada << sinPerro << "0-30"
                                             << "lectura Lo que se ve: «perro» → aquí no se puede ver (perro)";
        QTest::newRow("quitar donde sale el perro") << "quita donde sale el perro" << Tipo::nada << sinPerro << "0-30"
                                                    << "lectura Lo que se ve: «perro» → aquí no se puede ver (perro)";
        // The name in brackets is the kind of sight that was needed, not the word typed: "pasto"
        // needs "escena". The last row needs two at once, "mano" and "gato".
        QTest::newRow("acelerar sin pasto")
            << "acelera las partes sin pasto" << Tipo::nada
            << "En esta computadora no puedo buscar «pasto» en el vídeo: solo reconozco personas. No cambié nada."
            << "0-30" << "lectura Lo que se ve: «pasto» → aquí no se puede ver (escena)";
        QTest::newRow("dividir donde sale el perro") << "divide donde sale el perro" << Tipo::nada << sinPerro << "0-30"
                                                     << "lectura Lo que se ve: «perro» → aquí no se puede ver (perro)";
        QTest::newRow("tocar al gato")
            << "quita lo que no toca al gato" << Tipo::nada
            << "En esta computadora no puedo buscar «toca al gato» en el vídeo: solo reconozco personas. No "
               "cambié nada."
            << "0-30" << "lectura Lo que se ve: «toca al gato» → aquí no se puede ver (mano, gato)";
    }

    void pedidoVisual()
    {
        // Typed into the request box, decided by its words and run by the executor with the
        // app's own vision engine.
        QFETCH(QString, pedido);
        QFETCH(Tipo, tipo);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        QFETCH(QString, traza);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            // qFail is called directly because the QFAIL macro contains a bare return, which would
            // not compile in a lambda that returns a value. It marks the failure without leaving
            // the lambda, so an answer still has to be returned.
            QTest::qFail("No debía preguntarle a Tavro", __FILE__, __LINE__);
            return ServicioFalso::Respuesta{500, "{}", {}, std::nullopt};
        });
        Escena e;
        e.sesion->ponerMiradas(conPersonaEntre(10, 20));
        e.sesion->pedir(pedido, {});
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pensando, 20000);
        QCOMPARE(e.ultimo().tipo, tipo);
        // Compared in full, unlike in pedir, because the refusal must name the right subject up to
        // its last word.
        QCOMPARE(e.ultimo().texto, texto);
        QCOMPARE(e.piezas(), piezas);
        // A refused request must not leave an entry in the history, or undo would have a step that
        // changed nothing.
        QCOMPARE(e.sesion->historial().size(), tipo == Tipo::hecho ? 1 : 0);
        QVERIFY2(e.trazas().contains(traza), qPrintable(e.trazas().join(QStringLiteral(" | "))));
    }

    // The rows that keep the parts with people expect a question: keeping 10 s of 30 s removes the
    // other 20 s, which is confirmed first.
    void genteEnOtrosIdiomas_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("gemelo");  // the same request in Spanish
        QTest::addColumn<Tipo>("tipo");
        QTest::newRow("fr silenciar") << "coupe le son des parties avec des gens" << "silencia las partes con gente"
                                      << Tipo::hecho;
        QTest::newRow("fr quitar") << "supprime où apparaît une personne" << "borra donde sale una persona" << Tipo::hecho;
        QTest::newRow("fr dejar") << "garde seulement les parties avec des gens" << "deja solo las partes con gente"
                                  << Tipo::pregunta;
        QTest::newRow("fr alguien") << "enlève les parties où il y a quelqu'un" << "quita las partes donde hay alguien"
                                    << Tipo::hecho;
        QTest::newRow("en someone") << "remove where someone appears" << "quita donde sale alguien" << Tipo::hecho;
        QTest::newRow("en there are people") << "mute where there are people" << "silencia donde hay gente" << Tipo::hecho;
        QTest::newRow("pt alguém") << "tire as partes com alguém" << "quita las partes con alguien" << Tipo::hecho;
        QTest::newRow("pt onde tem gente") << "silencie onde tem gente" << "silencia donde hay gente" << Tipo::hecho;
        QTest::newRow("pt uma pessoa") << "remova onde aparece uma pessoa" << "quita donde sale una persona" << Tipo::hecho;
        // Other ways of saying it, in capitals, and keeping instead of removing.
        QTest::newRow("en somebody") << "mute where somebody appears" << "silencia donde sale alguien" << Tipo::hecho;
        QTest::newRow("en with people") << "remove the parts with people" << "quita las partes con gente" << Tipo::hecho;
        QTest::newRow("en keep someone") << "keep only the parts with someone" << "deja solo las partes con alguien"
                                         << Tipo::pregunta;
        QTest::newRow("fr il y a des gens") << "coupe le son où il y a des gens" << "silencia donde hay gente"
                                            << Tipo::hecho;
        // Capitals with accents, such as Ù and Î, must be matched as well as the lower-case forms.
        QTest::newRow("fr en capitales") << "SUPPRIME OÙ APPARAÎT UNE PERSONNE" << "borra donde sale una persona"
                                         << Tipo::hecho;
        QTest::newRow("pt há alguém") << "remova onde há alguém" << "quita donde hay alguien" << Tipo::hecho;
        QTest::newRow("pt pessoas") << "silencie as partes com pessoas" << "silencia las partes con personas"
                                    << Tipo::hecho;
    }

    // A request about people in English, French or Portuguese does what its Spanish twin does.
    void genteEnOtrosIdiomas()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, gemelo);
        QFETCH(Tipo, tipo);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            QTest::qFail("No debía preguntarle a Tavro", __FILE__, __LINE__);
            return ServicioFalso::Respuesta{500, "{}", {}, std::nullopt};
        });
        QStringList hechos;
        // The Spanish twin goes first, so first() is the reference. Each pass builds its own
        // Escena; otherwise the second request would act on a video the first had already cut.
        for (const QString& texto : {gemelo, pedido}) {
            Escena e;
            e.sesion->ponerMiradas(conPersonaEntre(10, 20));
            e.sesion->pedir(texto, {});
            QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pensando, 20000);
            // The failure message carries the request and its reply, since a plain comparison
            // would not tell which of the two languages went wrong.
            QVERIFY2(e.ultimo().tipo == tipo, qPrintable(texto + QStringLiteral(" → ") + e.ultimo().texto));
            hechos.append(e.ultimo().texto + QStringLiteral(" · ") + e.piezas());
        }
        QCOMPARE(hechos.last(), hechos.first());
    }

    void noVaciarLaEdicion()
    {
        // The second request removes only a third of the video, but it is all the first one left.
        Escena e;
        e.sesion->ponerMiradas(conPersonaEntre(10, 20));
        // Without a person are 0–9.75 and 19.75–30, that is 9.75 s plus 10.25 s, the 20 s named in
        // the question.
        e.sesion->pedir(QStringLiteral("quita las partes donde no sale una persona"), {});
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo == Tipo::pregunta, 20000);
        QCOMPARE(e.ultimo().texto, QStringLiteral("Eso quita 20 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"));
        e.ultimo().alElegir(QStringLiteral("si"));
        vaciarCola();
        // Waits for hecho itself. The step was already a question, so waiting for "not pensando"
        // could succeed before the choice had been carried out.
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo == Tipo::hecho, 20000);
        QCOMPARE(e.piezas(), QStringLiteral("9.75-19.75"));

        e.sesion->pedir(QStringLiteral("quita donde hay gente"), {});
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pensando, 20000);
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        // The amount is measured against what is left: 10 s is a third of the original but the
        // whole of the current edit, so the question has its own wording.
        QCOMPARE(e.ultimo().texto, QStringLiteral("Eso quita todo lo que queda del vídeo (10 s). ¿Lo hago igual?"));
        QCOMPARE(e.piezas(), QStringLiteral("9.75-19.75"));
        QVERIFY(e.trazas().contains(QStringLiteral("regla No quedaría nada del vídeo → confirmar antes")));
        e.ultimo().alElegir(QStringLiteral("no"));
        vaciarCola();
        QCOMPARE(e.ultimo().texto, QStringLiteral("No quité nada."));
        QCOMPARE(e.piezas(), QStringLiteral("9.75-19.75"));
        // Only the confirmed removal counts; the question and the "no" add nothing to the history.
        QCOMPARE(e.sesion->historial().size(), 1);
    }


    void reglaQuitadaDelArchivo()
    {
        // An operation the user took out of reglas.json is still found by its built-in words.
        ReglasVideo::Datos datos = ReglasVideo::Datos::fabrica();
        datos.operaciones.remove(QStringLiteral("silencios"));
        ReglasVideo::compartida().ponerDatos(datos);
        bool preguntado = false;
        // The endpoint would choose "quitar", not the pauses. If the built-in words were not tried
        // first, both the reply and the flag would show it.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [&](const ServicioFalso::Peticion&) {
            preguntado = true;
            return ServicioFalso::texto(decision({{"quitar", 0.9}}, 0.1), 200, "application/json");
        });
        Escena e;
        e.sesion->pedir(QStringLiteral("quita las pausas"), {});
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pensando, 20000);
        QCOMPARE(e.ultimo().texto, QStringLiteral("Quité 2 pausas (4 s)."));
        QCOMPARE(e.piezas(), QStringLiteral("0-4 6-12 14-30"));
        QVERIFY(!preguntado);
    }

    void confirmarPausas()
    {
        // Pauses that are most of the video are asked about once; "si" removes them on the same step.
        Escena e;
        // Replaces the parts of Escena. The pause lasts 24 of 30 s, enough to require a
        // confirmation. No part covers 25–30, and that stretch must survive the removal, as the
        // final pieces "0-1 25-30" show.
        e.sesion->ponerPartes({{"p1", 0, 1, "hola", false}, {"p2", 1, 25, {}, true}});
        e.sesion->pedir(QStringLiteral("quita las pausas"), {});
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo == Tipo::pregunta, 20000);
        QCOMPARE(e.ultimo().texto,
                 QStringLiteral("Las partes donde nadie habla son casi todo el vídeo (24 s de 30 s). ¿Las quito igual?"));
        e.ultimo().alElegir(QStringLiteral("si"));
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo == Tipo::hecho, 20000);
        QCOMPARE(e.ultimo().texto, QStringLiteral("Quité 1 pausa (24 s)."));
        QCOMPARE(e.piezas(), QStringLiteral("0-1 25-30"));
    }
};

// Supplies a main with a QCoreApplication, which is enough for the event loop the waits depend on
// and needs no display. The .moc file has to be included after it because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(PruebaPedir)
#include "PruebaPedir.moc"
