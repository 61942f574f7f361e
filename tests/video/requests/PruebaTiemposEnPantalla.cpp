// Times, halves and places are those of the video on screen: requests typed into the request box
// and answered through the question's buttons, with a clip added at the beginning, in the middle or
// at the end, a cut made before the question and a change made between the question and the answer.

#include "SesionDePrueba.h"
#include "MotoresYSonidos.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "design/BotonTavro.h"
#include "design/ElegirArchivos.h"
#include "support/VozFalsa.h"
#include "video/analysis/MotorVision.h"
#include "video/analysis/Niveles.h"
#include "video/model/Casos.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"
#include "video/inspector/PanelAudio.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QUrl>

#include <memory>
#include <optional>

using Tipo = EdicionVideo::Paso::Tipo;

namespace {

// A ready 30 s video of one source with sound and speech, as the editor holds it once opened.
struct Escena : EscenaSesion {
    // Playhead position in seconds of the video on screen, not of the source. With an 8 s clip
    // placed first, 8.2 points at second 0.2 of the footage. The session reads it through the
    // lambda given in the constructor, so a test moves the playhead just by assigning it.
    double cabezal = 0;

    // Starts from a single 30 s source shown whole, which the piece text writes as 0-30. The rows'
    // expected times are worked out from these 30 s and from the 8 s of the test clip, so changing
    // either length changes nearly every row.
    Escena()
        : EscenaSesion({30}, QStringLiteral("0-30"))
    {
        abrir(true);
        // The parts cover the source from 0 to 30 without gaps, in source seconds, and the silent
        // ones carry no text. The starts of the spoken ones (0, 6 and 14) are what the subtitle
        // rows and the «Antes de…» options are computed from, so moving a part means recalculating
        // those rows.
        sesion->ponerPartes({{"p1", 0, 4, "hola a todos", false},
                             {"p2", 4, 6, {}, true},
                             {"p3", 6, 12, "esto es la playa", false},
                             {"p4", 12, 14, {}, true},
                             {"p5", 14, 30, "adiós", false}});
        // The lambda keeps this, so an Escena has to stay where it was built: copying or moving it
        // would leave the session reading the playhead of another object.
        sesion->ponerReproductor([this] { return cabezal; });
        // A clip's analysis hears and sees nothing.
        auto voz = std::make_shared<MotorVozFalso>();
        // The installed voice language is the same one given as preferred below, so the two lists
        // agree.
        voz->instalados = {QStringLiteral("es-US")};
        sesion->ponerMotorVoz(voz);
        sesion->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        sesion->ponerMotorVision(std::make_shared<MotorCiego>());
        sesion->ponerEstado(EdicionVideo::Estado::listo());
        sesion->ponerVisible(true);
        sesion->ponerLlave(QStringLiteral("tv_llave"));
    }

    // Needs at least one step, since back() has nothing to return on an empty list. After a
    // further request it means that request's step, which is why tests that answer an older
    // question keep its index instead.
    const EdicionVideo::Paso& ultimo() const { return sesion->pasos().back(); }

    // Types the request (with the files it carries) and waits for its step to end or ask. A
    // request typed while a clip is still looked at waits for it, on the session's clock.
    void pedir(const QString& pedido, const QList<QUrl>& adjuntos = {})
    {
        // The count is taken before asking, and the wait wants exactly one step more that is no
        // longer thinking. A request that added no step, or two, would run into the 30 s limit and
        // fail with its own text as the message.
        const qsizetype antes = sesion->pasos().size();
        sesion->pedir(pedido, adjuntos);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Each poll pushes the session's clock 200 ms ahead, so delays measured
                         // on that clock pass without waiting for them in real time.
                         reloj.avanzar(std::chrono::milliseconds(200));
                         return sesion->pasos().size() == antes + 1 && ultimo().tipo != Tipo::pensando;
                     },
                     30000),
                 qPrintable(pedido));
    }
    // «clip:…» asks for the 8 s test clip with the request, «cabezal:s» moves the playhead.
    void hacer(const QString& paso)
    {
        // The prefixes are cut off by length: 8 characters for «cabezal:» and 5 for «clip:». So
        // «cabezal:5» sets the playhead to 5.0 and sends no request, while a number that cannot be
        // read gives 0, the start of the video.
        if (paso.startsWith(u"cabezal:")) {
            cabezal = paso.mid(8).toDouble();
        } else if (paso.startsWith(u"clip:")) {
            // The number of sources is compared before and after because a finished step alone
            // does not show that the clip came in: there must be exactly one source more.
            const qsizetype fuentes = sesion->fuentes().size();
            pedir(paso.mid(5), {QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo))});
            QCOMPARE(ultimo().tipo, Tipo::hecho);
            QCOMPARE(sesion->fuentes().size(), fuentes + 1);
        } else {
            pedir(paso);
            // Steps run through here are preparation, with nobody to answer them, so one that ends
            // up asking fails at once and shows the question. Tests about a question call pedir
            // directly.
            QVERIFY2(ultimo().tipo != Tipo::pregunta, qPrintable(ultimo().texto));
        }
    }
    // Runs the steps in order, each on the result of the one before: in «quita del 0:10 al 0:20»,
    // «cabezal:5», «clip:…» the playhead and the clip apply to the video already cut.
    void hacerTodo(const QStringList& pasos)
    {
        for (const QString& p : pasos) {
            hacer(p);
            // A failed check inside a helper returns only from that helper. This stops the
            // remaining steps, and the tests repeat the same check after calling hacer or
            // hacerTodo so that they do not go on with a scene half prepared.
            if (QTest::currentTestFailed())
                return;
        }
    }
    // Picks an option of the step at `indice`, asked before the steps that followed it.
    void elegirEn(int indice, const QString& clave)
    {
        // The answer turns the question's own step into its result, at the same index, so the step
        // is looked up again by index instead of through ultimo(), which may by now be a later
        // request. Answering a step that is not a question fails here.
        QCOMPARE(sesion->pasos().at(indice).tipo, Tipo::pregunta);
        sesion->pasos().at(indice).alElegir(clave);
        // Queued work runs first, so that the wait below does not look at the step before the
        // answer has had a chance to start; then up to 20 s are given for it to stop thinking.
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(sesion->pasos().at(indice).tipo != Tipo::pensando, 20000);
    }
    // Returns the labels in the order they are offered, so comparing them checks the order and the
    // times written in them as well as which options exist.
    QStringList opciones() const
    {
        QStringList etiquetas;
        for (const auto& o : ultimo().opciones)
            etiquetas.append(o.etiqueta);
        return etiquetas;
    }
};

// The tail shared by the replies to a division. It says 2 parts, so it fits only scenes divided
// once.
const QString partesAlExportar = QStringLiteral(": ahora son 2 partes. Al exportar, cada una sale en su archivo.");

} // namespace

// Most tests here follow one pattern: «antes» prepares a new Escena, a request is typed, «entre»
// optionally changes the video while the question is open, the option «clave» is chosen, and reply
// and pieces are compared. Times in requests and replies are those on screen, while the pieces are
// written in source time, so each row checks the conversion between the two.
class PruebaTiemposEnPantalla : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;
    // Holds the generated song for the whole run and deletes it along with the test object.
    QTemporaryDir carpeta_;

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        nombrarPasosConReglas();
        QVERIFY(carpeta_.isValid());
        // At 40 s the song is longer than any video it is laid on here (38 s at most), so the
        // length it ends up with is set by the room left in the video and not by the file.
        escribirWav(carpeta_.filePath(QStringLiteral("larga.wav")), 40);
    }
    void cleanupTestCase() { usarNombresDeReglas({}); }
    // Qt Test runs this before every data row, not just once per test function, so an answer or a
    // rule changed by one test does not reach the next row.
    void init()
    {
        servicio_->limpiar();
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
        // Unsure of any part: a part question is asked.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            // The two scores are low and close together, so neither part wins and the request has
            // to ask. In dondeDividir these are the two parts offered next to the middle: p3,
            // «esto es la playa», and p5, «adiós».
            return ServicioFalso::texto(decision({{"p3", 0.3}, {"p5", 0.25}}, 0.2), 200, "application/json");
        });
    }

    void mitadConUnClip_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("en");  // where «divide a la mitad» divides, on screen
        // Pieces are listed in screen order but with source times. Added clips take the times
        // after the last source, so the first clip is 30-38 and a second one 38-46. An asterisk
        // marks the piece that begins a new part after a division.
        QTest::addColumn<QString>("piezas");

        // 30 s plus the 8 s clip make 38, with the middle at 19. The clip fills the first 8, so
        // the division falls 11 s into the footage.
        QTest::newRow("clip al principio") << QStringList{"clip:añade un clip al principio"} << "0:19"
                                           << "30-38 0-11 11-30*";
        // The cut leaves 20 s and the clip makes 28, so the middle is 14: 8 of the clip and 6 of
        // the footage. The piece 0-10 is split at 6, while 20-30 stays whole in the second part.
        QTest::newRow("clip al principio tras un corte")
            << QStringList{"quita del 0:10 al 0:20", "clip:añade un clip al principio"} << "0:14" << "30-38 0-6 6-10* 20-30";
        // A clip added «aquí» goes after the piece under the playhead and does not split it: with
        // the playhead at 5 inside 0-10, it lands at second 10. The middle, 14, is then 4 s into
        // the clip, at 34.
        QTest::newRow("clip aquí, en medio")
            << QStringList{"quita del 0:10 al 0:20", "cabezal:5", "clip:añade un clip aquí"} << "0:14"
            << "0-10 30-34 34-38* 20-30";
        // The playhead at 20 is on the footage, which plays from 8 to 38, so the second clip
        // follows it at the end. That makes 46 s, and the middle, 23, is second 15 of the footage.
        QTest::newRow("clip aquí tras uno al principio")
            << QStringList{"clip:añade un clip al principio", "cabezal:20", "clip:añade un clip aquí"} << "0:23"
            << "30-38 0-15 15-30* 38-46";
        QTest::newRow("clip al final") << QStringList{"clip:añade un clip al final"} << "0:19" << "0-19 19-30* 30-38";
    }

    // With a clip before the footage, each source time still maps to where it plays: the reply, the
    // mark and the division are at the middle of the video on screen.
    void mitadConUnClip()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, en);
        QFETCH(QString, piezas);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("divide a la mitad"));
        QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        QCOMPARE(e.ultimo().texto, QStringLiteral("Dividí el vídeo en ") + en + partesAlExportar);
        QCOMPARE(e.piezas(), piezas);
        // The division leaves a single mark, whose time is on screen too and has to read the same
        // as the time in the reply.
        QCOMPARE(e.sesion->marcas().size(), 1);
        QCOMPARE(formatearMinutosSegundos(e.sesion->marcas().first().first), en);
    }

    void dividirDondeEmpiezaUnClip_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("piezas");
        // Second 8 is where the clip ends (source 38) and the footage begins (source 0). Taken as
        // source time, 0 would look like the edge of the video, where there is nothing to divide;
        // on screen it has 8 s before it and 30 after.
        QTest::newRow("clip al principio") << QStringList{"clip:añade un clip al principio"} << "divide en el 0:08"
                                           << "30-38 0-30*";
        // With the first 11 s removed, the same second 8 joins source 38 to source 11. No piece is
        // split; the existing 11-30 just begins the new part.
        QTest::newRow("clip al principio tras quitar el comienzo")
            << QStringList{"quita del 0:00 al 0:11", "clip:añade un clip al principio"} << "divide en el 0:08"
            << "30-38 11-30*";
        // Here the join is at 30 both on screen and in the source, the end of the original footage
        // but not of the video, which lasts 38 s.
        QTest::newRow("clip al final") << QStringList{"clip:añade un clip al final"} << "divide en el 0:30"
                                       << "0-30 30-38*";
    }

    // Where a clip meets the footage is a place in the middle of the video on screen, whichever end
    // of the source either lies at: a division there makes two parts.
    void dividirDondeEmpiezaUnClip()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, pedido);
        QFETCH(QString, piezas);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(pedido);
        // The expected time is the last word of the request, «0:08» in «divide en el 0:08», so the
        // rows' requests have to end in the time.
        const QString en = pedido.mid(pedido.lastIndexOf(u' ') + 1);
        QCOMPARE(e.ultimo().texto, QStringLiteral("Dividí el vídeo en ") + en + partesAlExportar);
        QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        QCOMPARE(e.piezas(), piezas);
    }

    void dividirEnElCabezal_data()
    {
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<QString>("piezas");
        // 8.2 less the 8 s of the clip is second 0.2 of the footage, very close to the start of
        // the source but well inside the video. The next row stays within the clip: 30 + 7.5 =
        // 37.5.
        QTest::newRow("justo después del clip") << 8.2 << "30-38 0-0.2 0.2-30*";
        QTest::newRow("cerca del final del clip") << 7.5 << "30-37.5 37.5-38* 0-30";
    }

    // Dividing at the playhead just after a clip placed first: the start of the source there is the
    // middle of the video on screen.
    void dividirEnElCabezal()
    {
        QFETCH(double, cabezal);
        QFETCH(QString, piezas);
        Escena e;
        e.hacer(QStringLiteral("clip:añade un clip al principio"));
        if (QTest::currentTestFailed())
            return;
        e.cabezal = cabezal;
        // This goes straight to the session without a typed request, so there is no reply to
        // compare and the pieces are the whole check, once the queued work has run.
        e.sesion->dividirEnCursor();
        vaciarCola();
        QCOMPARE(e.piezas(), piezas);
    }

    void subtitulosConUnClip_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QList<double>>("inicios");  // of the subtitles, on screen
        // The spoken parts start at 0, 6 and 14 in the source and each plays 8 s later behind the
        // clip. The silent parts between them get no subtitle.
        QTest::newRow("clip al principio") << QStringList{"clip:añade un clip al principio"} << QList<double>{8, 14, 22};
        QTest::newRow("clip en medio")
            << QStringList{"quita del 0:04 al 0:06", "cabezal:2", "clip:añade un clip aquí"} << QList<double>{0, 12, 20};
        QTest::newRow("clip al final") << QStringList{"clip:añade un clip al final"} << QList<double>{0, 6, 14};
    }

    // Subtitles of the words said go where the words play, after a clip placed before them.
    void subtitulosConUnClip()
    {
        QFETCH(QStringList, antes);
        QFETCH(QList<double>, inicios);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("subtitula el vídeo"));
        QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        QList<double> puestos;
        for (const Superpuesto& s : e.sesion->superpuestos())
            puestos.append(s.inicio);
        QCOMPARE(puestos, inicios);
    }

    void mitadQueSeVe_data()
    {
        QTest::addColumn<QStringList>("antes");     // before the question
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("entre");         // between the question and the answer
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");

        // Builds the two labels from the middle and the total: mitades("0:07", "0:14") gives «La
        // primera (0:00–0:07)» and «La segunda (0:07–0:14)».
        const auto mitades = [](const char* mitad, const char* total) {
            return QStringList{QStringLiteral("La primera (0:00–%1)").arg(mitad),
                               QStringLiteral("La segunda (%1–%2)").arg(mitad, total)};
        };
        QTest::newRow("tras quitar el final, la segunda")
            << QStringList{"quita del 0:20 al 0:30"} << mitades("0:10", "0:20") << "" << "2" << "Dejé solo 0:10–0:20."
            << "10-20";
        // 16-30 is what is left, 14 s, so the halves are 7 s each and the first one is source
        // 16-23. Halving the source instead would give 0-15, which has already been cut away.
        QTest::newRow("tras quitar el principio, la primera")
            << QStringList{"quita del 0:00 al 0:16"} << mitades("0:07", "0:14") << "" << "1" << "Dejé solo 0:00–0:07."
            << "16-23";
        QTest::newRow("tras quitar el principio, la segunda")
            << QStringList{"quita del 0:00 al 0:16"} << mitades("0:07", "0:14") << "" << "2" << "Dejé solo 0:07–0:14."
            << "23-30";
        QTest::newRow("con un clip al principio")
            << QStringList{"clip:añade un clip al principio"} << mitades("0:19", "0:38") << "" << "1"
            << "Dejé solo 0:00–0:19." << "30-38 0-11";
        // The 28 s play as 0-10, 30-38 and 20-30. The second half starts at 14, 4 s into the clip,
        // so keeping it leaves 34-38 and 20-30.
        QTest::newRow("con un clip en medio")
            << QStringList{"quita del 0:10 al 0:20", "cabezal:5", "clip:añade un clip aquí"} << mitades("0:14", "0:28")
            << "" << "2" << "Dejé solo 0:14–0:28." << "34-38 20-30";
        QTest::newRow("con un clip al final")
            << QStringList{"clip:añade un clip al final"} << mitades("0:19", "0:38") << "" << "2"
            << "Dejé solo 0:19–0:38." << "19-30 30-38";
        // The first half was offered as 0:00–0:10 and showed source 0-10. The cut then takes 0-5,
        // so only 5-10 remains of it, while the reply keeps the times of the option that was
        // chosen.
        QTest::newRow("un corte entre la pregunta y la respuesta")
            << QStringList{"quita del 0:20 al 0:30"} << mitades("0:10", "0:20") << "quita del 0:00 al 0:05" << "1"
            << "Dejé solo 0:00–0:10." << "5-10";
        // The clip was not there when the question was asked, so it belongs to neither half:
        // choosing the second drops source 0-15 and leaves the clip in place.
        QTest::newRow("un clip al principio entre la pregunta y la respuesta")
            << QStringList{} << mitades("0:15", "0:30") << "clip:añade un clip al principio" << "2"
            << "Dejé solo 0:15–0:30." << "30-38 15-30";
    }

    // «¿Qué mitad dejo?» offers the halves of the video on screen, keeps the footage the chosen one
    // showed and says so in the times it showed.
    void mitadQueSeVe()
    {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, opciones);
        QFETCH(QString, entre);
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("recorta a la mitad"));
        // The step's index is kept because the request in «entre» adds a step after it.
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué mitad dejo?"));
        QCOMPARE(e.opciones(), opciones);
        if (!entre.isEmpty())
            e.hacer(entre);
        if (QTest::currentTestFailed())
            return;
        // Measured after «entre», so that the increase of one checked at the end belongs to the
        // answer alone: keeping a half is a single entry in the history, however many pieces it
        // touches.
        const qsizetype pasos = e.sesion->historial().size();
        e.elegirEn(pregunto, clave);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, texto);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->historial().size(), pasos + 1);
    }

    void porcionDicha_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QStringList>("opciones"); // «¿Cuál?», when the request names two
        QTest::addColumn<QString>("entre");        // between the question and the answer
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");

        const QStringList ninguna;
        QTest::newRow("tras quitar el final, quita la segunda mitad")
            << QStringList{"quita del 0:20 al 0:30"} << "quita la segunda mitad" << ninguna << "" << ""
            << "Quité 0:10–0:20." << "0-10";
        QTest::newRow("tras quitar el principio, deja la primera mitad")
            << QStringList{"quita del 0:00 al 0:16"} << "deja solo la primera mitad" << ninguna << "" << ""
            << "Dejé solo 0:00–0:07." << "16-23";
        QTest::newRow("tras quitar el principio, recorta la segunda mitad")
            << QStringList{"quita del 0:00 al 0:16"} << "recorta la segunda mitad" << ninguna << "" << ""
            << "Recorté el vídeo a 0:07–0:14." << "23-30";
        QTest::newRow("con un clip al principio, quita la segunda mitad")
            << QStringList{"clip:añade un clip al principio"} << "quita la segunda mitad" << ninguna << "" << ""
            << "Quité 0:19–0:38." << "30-38 0-11";
        QTest::newRow("con un clip al principio, recorta la primera mitad")
            << QStringList{"clip:añade un clip al principio"} << "recorta la primera mitad" << ninguna << "" << ""
            << "Recorté el vídeo a 0:00–0:19." << "30-38 0-11";
        // An m marks a muted piece. Silencing 0:00–0:19 covers the whole clip and the first 11 s
        // of the footage, which is split at 11 without an asterisk because muting does not make a
        // new part.
        QTest::newRow("con un clip al principio, silencia la primera mitad")
            << QStringList{"clip:añade un clip al principio"} << "silencia la primera mitad" << ninguna << "" << ""
            << "Silencié 0:00–0:19." << "30-38m 0-11m 11-30";
        // The last 5 s on screen, 33 to 38, are source 25-30 once the 8 s of the clip are taken
        // off.
        QTest::newRow("con un clip al principio, quita los últimos 5 segundos")
            << QStringList{"clip:añade un clip al principio"} << "quita los últimos 5 segundos" << ninguna << "" << ""
            << "Quité 0:33–0:38." << "30-38 0-25";
        // The first 14 s are the piece 0-10 and 4 s of the clip, so what remains starts in the
        // middle of the clip, at 34.
        QTest::newRow("con un clip en medio, quita la primera mitad")
            << QStringList{"quita del 0:10 al 0:20", "cabezal:5", "clip:añade un clip aquí"} << "quita la primera mitad"
            << ninguna << "" << "" << "Quité 0:00–0:14." << "34-38 20-30";
        QTest::newRow("con un clip al final, deja la segunda mitad")
            << QStringList{"clip:añade un clip al final"} << "deja solo la segunda mitad" << ninguna << "" << ""
            << "Dejé solo 0:19–0:38." << "19-30 30-38";
        // The request does not say which half, so it asks. These options are chosen by their name
        // without the times, unlike the "1" and "2" of «¿Qué mitad dejo?».
        QTest::newRow("con un clip al principio, quita la mitad: la segunda")
            << QStringList{"clip:añade un clip al principio"} << "quita la mitad"
            << QStringList{"La primera mitad (0:00–0:19)", "La segunda mitad (0:19–0:38)"} << "" << "La segunda mitad"
            << "Quité 0:19–0:38." << "30-38 0-11";
        // The half offered was source 0-15. After 0-5 is cut, the answer removes the 10 s that are
        // left of it, and the reply still says 0:00–0:15, as the option did.
        QTest::newRow("quita la mitad, y un corte antes de la respuesta")
            << QStringList{} << "quita la mitad"
            << QStringList{"La primera mitad (0:00–0:15)", "La segunda mitad (0:15–0:30)"} << "quita del 0:00 al 0:05"
            << "La primera mitad" << "Quité 0:00–0:15." << "15-30";
        QTest::newRow("quita la mitad, y un clip al principio antes de la respuesta")
            << QStringList{} << "quita la mitad"
            << QStringList{"La primera mitad (0:00–0:15)", "La segunda mitad (0:15–0:30)"}
            << "clip:añade un clip al principio" << "La segunda mitad" << "Quité 0:15–0:30." << "30-38 0-15";
    }

    // Halves, thirds and the first or last seconds named in a request are those of the video on
    // screen: the footage they show gets the change, and the reply names them as they showed.
    void porcionDicha()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, pedido);
        QFETCH(QStringList, opciones);
        QFETCH(QString, entre);
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(pedido);
        // For a request that names its half outright this is the index of a step already finished,
        // and the same three checks at the end serve both cases.
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        if (!opciones.isEmpty()) {
            QCOMPARE(e.ultimo().texto, QStringLiteral("¿Cuál?"));
            QCOMPARE(e.opciones(), opciones);
            if (!entre.isEmpty())
                e.hacer(entre);
            if (QTest::currentTestFailed())
                return;
            e.elegirEn(pregunto, clave);
        }
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, texto);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QCOMPARE(e.piezas(), piezas);
    }

    void tituloEnUnaMitad_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<double>("inicio");
        QTest::addColumn<double>("fin");
        // 14 s remain, so the second half runs from 7 to 14 on screen. The title's times are
        // compared as screen seconds; in source time they would be 23 and 30.
        QTest::newRow("tras quitar el principio") << QStringList{"quita del 0:00 al 0:16"} << 7.0 << 14.0;
        QTest::newRow("con un clip al principio") << QStringList{"clip:añade un clip al principio"} << 19.0 << 38.0;
        QTest::newRow("con un clip al final") << QStringList{"clip:añade un clip al final"} << 19.0 << 38.0;
    }

    // A title asked for «en la segunda mitad» covers the second half of the video on screen.
    void tituloEnUnaMitad()
    {
        QFETCH(QStringList, antes);
        QFETCH(double, inicio);
        QFETCH(double, fin);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("pon el título «Olé 🌊» en la segunda mitad"));
        QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        QCOMPARE(e.sesion->superpuestos().size(), 1);
        // The text has an accent and an emoji that takes two UTF-16 units, and it has to arrive
        // exactly as typed between the quotes.
        QCOMPARE(e.sesion->superpuestos().first().tipo.texto, QStringLiteral("Olé 🌊"));
        QCOMPARE(e.sesion->superpuestos().first().inicio, inicio);
        QCOMPARE(e.sesion->superpuestos().first().fin, fin);
    }

    void dondeDividir_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("entre");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("piezas");

        // With 0-10 removed, 20 s remain and the middle is source 20. «adiós» starts at source 14
        // and so shows at 0:04. «esto es la playa» is not offered: its start, source 6, was cut,
        // although its last 2 s still play.
        QTest::newRow("tras quitar el principio, a la mitad")
            << QStringList{"quita del 0:00 al 0:10"} << QStringList{"A la mitad (0:10)", "Antes de 0:04 · «adiós»"} << ""
            << "mitad" << "0:10" << "10-20 20-30*";
        QTest::newRow("tras quitar el principio, antes de una parte")
            << QStringList{"quita del 0:00 al 0:10"} << QStringList{"A la mitad (0:10)", "Antes de 0:04 · «adiós»"} << ""
            << "p5" << "0:04" << "10-14 14-30*";
        QTest::newRow("con un clip al principio")
            << QStringList{"clip:añade un clip al principio"}
            << QStringList{"A la mitad (0:19)", "Antes de 0:14 · «esto es la playa»", "Antes de 0:22 · «adiós»"} << ""
            << "mitad" << "0:19" << "30-38 0-11 11-30*";
        // The cut takes source 10-20, and with it the start of «adiós» at 14, so that option is
        // missing. The middle of the 28 s falls 4 s into the clip, at 34.
        QTest::newRow("con un clip en medio")
            << QStringList{"quita del 0:10 al 0:20", "cabezal:5", "clip:añade un clip aquí"}
            << QStringList{"A la mitad (0:14)", "Antes de 0:06 · «esto es la playa»"} << "" << "mitad" << "0:14"
            << "0-10 30-34 34-38* 20-30";
        QTest::newRow("con un clip al final")
            << QStringList{"clip:añade un clip al final"}
            << QStringList{"A la mitad (0:19)", "Antes de 0:06 · «esto es la playa»", "Antes de 0:14 · «adiós»"} << ""
            << "mitad" << "0:19" << "0-19 19-30* 30-38";
        // The option showed 0:15, source 15. After the first 10 s are cut the division is still
        // made at source 15, and the reply gives the time where that now plays, 0:05. The answers
        // about halves, in contrast, repeat the times offered.
        QTest::newRow("un corte entre la pregunta y la respuesta")
            << QStringList{} << QStringList{"A la mitad (0:15)", "Antes de 0:06 · «esto es la playa»", "Antes de 0:14 · «adiós»"}
            << "quita del 0:00 al 0:10" << "mitad" << "0:05" << "10-15 15-30*";
    }

    // «¿Dónde lo divido?» offers the middle of the video on screen and only parts still in it, each at
    // its time on screen; the answer divides at the footage the option showed.
    void dondeDividir()
    {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, opciones);
        QFETCH(QString, entre);
        QFETCH(QString, clave);
        QFETCH(QString, en);
        QFETCH(QString, piezas);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("divide antes de que salude"));
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Dónde lo divido?"));
        QCOMPARE(e.opciones(), opciones);
        if (!entre.isEmpty())
            e.hacer(entre);
        if (QTest::currentTestFailed())
            return;
        e.elegirEn(pregunto, clave);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, QStringLiteral("Dividí el vídeo en ") + en + partesAlExportar);
        QCOMPARE(e.piezas(), piezas);
    }

    void cancionMientrasCambia_data()
    {
        QTest::addColumn<QString>("pedido");   // empty: dropped on the timeline at the playhead; «panel»: the Audio panel's button
        QTest::addColumn<QString>("mientras"); // typed while the song is read
        QTest::addColumn<QString>("texto");    // the reply; empty from the panel
        QTest::addColumn<double>("inicio");
        QTest::addColumn<double>("duracion");

        QTest::newRow("desde el 0:25, sin cambio")
            << "pon esta canción de fondo desde el 0:25" << "" << "Puse «larga» de 0:25 a 0:30." << 25.0 << 5.0;
        // Removing 13 s leaves 17, so second 25 no longer exists. The song goes in the last half
        // second, from 16.5 to 17, and the reply shows that start as 0:16.
        QTest::newRow("desde el 0:25, quitado un tramo")
            << "pon esta canción de fondo desde el 0:25" << "quita del 0:05 al 0:18" << "Puse «larga» de 0:16 a 0:17."
            << 16.5 << 0.5;
        QTest::newRow("sin desde, quitado un tramo")
            << "pon esta canción de fondo" << "quita del 0:05 al 0:18" << "Puse «larga» de 0:00 a 0:17." << 0.0 << 17.0;
        // «al final» means the last 5 s, worked out on the 38 s the video has once the clip is in:
        // 33 to 38.
        QTest::newRow("al final, añadido un clip al principio")
            << "pon esta canción de fondo al final" << "clip:añade un clip al principio" << "Puse «larga» de 0:33 a 0:38."
            << 33.0 << 5.0;
        // Speeding up leaves the 30 s in 15. The playhead was at 20 when the song was dropped,
        // past the new end, so it starts at 14.5 and lasts 0.5.
        QTest::newRow("desde el panel, acelerado")
            << "" << "acelera del 0:00 al 0:30" << "" << 14.5 << 0.5;
        QTest::newRow("con el botón del panel de audio, acelerado")
            << "panel" << "acelera del 0:00 al 0:30" << "" << 0.0 << 15.0;
        QTest::newRow("con el botón del panel de audio, quitado un tramo")
            << "panel" << "quita del 0:05 al 0:18" << "" << 0.0 << 17.0;
    }

    // A song is laid on the video as it is once its sound is read: a cut or a speed change made
    // meanwhile never leaves it past the end, and the reply says where it went.
    void cancionMientrasCambia()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, mientras);
        QFETCH(QString, texto);
        QFETCH(double, inicio);
        QFETCH(double, duracion);
        Escena e;
        e.cabezal = 20;
        int cambios = 0;
        // True from the start when there is nothing to change; otherwise the measurer below has to
        // set it. It is a flag checked at the end because QVERIFY returns without a value and
        // cannot be used in a lambda that returns one.
        bool cambiado = mientras.isEmpty();
        // A plain pointer, copied into the measurer, which the session itself keeps: the closure
        // uses the session without owning it.
        EdicionVideo* sesion = e.sesion.get();
        // Measuring the levels is the moment when the song is being read, so the change is made
        // from inside it, and then the real measurement is returned as if nothing had happened.
        e.sesion->ponerMedidorNiveles([&, sesion](QString ruta, std::shared_ptr<const std::atomic<bool>> cancelar) {
            // The counter lets only the first measurement make the change. Adding a clip may bring
            // further measurements, and those pass both conditions, with the counter already above
            // zero, and simply measure.
            if (mientras.startsWith(u"clip:") && cambios++ == 0) {
                // A clip chosen in the file dialog, added while the song is read.
                ponerElector([](const PedidoArchivos&) { return QStringList{medioPrueba(MedioPrueba::Variante::sencillo)}; });
                sesion->pedir(mientras.mid(5), {});
                cambiado = QTest::qWaitFor(
                    [&] {
                        e.reloj.avanzar(std::chrono::milliseconds(200));
                        return sesion->pasos().back().tipo == Tipo::hecho;
                    },
                    30000);
                ponerElector({});
            } else if (!mientras.isEmpty() && cambios++ == 0) {
                sesion->pedir(mientras, {});
                cambiado = sesion->pasos().back().tipo == Tipo::hecho;
            }
            return medirNiveles(ruta, cancelar);
        });
        const QUrl cancion = QUrl::fromLocalFile(carpeta_.filePath(QStringLiteral("larga.wav")));
        if (pedido.isEmpty()) {
            QVERIFY(esperar(e.sesion->agregarArchivo(cancion, true, e.cabezal)));
        } else if (pedido == u"panel") {
            // «Añadir música…» clicked in the Audio panel, the song chosen in the file dialog.
            ponerElector([&](const PedidoArchivos&) { return QStringList{cancion.toLocalFile()}; });
            QWidget ventana;
            ventana.resize(330, 900);
            auto* columna = new QVBoxLayout(&ventana);
            // The window keeps its size; the offscreen platform cannot take size hints.
            columna->setSizeConstraint(QLayout::SetNoConstraint);
            // The layout hands the panel over to the window, which lives only inside this block.
            // Both are therefore gone before the scene whose session the panel refers to.
            auto* panel = new PanelAudio(*e.sesion);
            columna->addWidget(panel);
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            QVERIFY(panel->anadir());
            QTest::mouseClick(panel->anadir(), Qt::LeftButton, {}, panel->anadir()->rect().center());
            QTRY_COMPARE_WITH_TIMEOUT(e.sesion->musica().size(), 1, 20000);
            // The picker holds the song's address by reference, so it is taken away before that
            // variable goes out of scope.
            ponerElector({});
        } else {
            // The request typed meanwhile makes a step of its own.
            e.sesion->pedir(pedido, {cancion});
            // Looks at the first step, not the last: the request typed during the reading comes
            // after it in the list and may finish before it.
            QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().first().tipo != Tipo::pensando, 20000);
            const EdicionVideo::Paso& paso = e.sesion->pasos().first();
            QCOMPARE(paso.tipo, Tipo::hecho);
            QCOMPARE(paso.texto, texto);
        }
        QVERIFY(cambiado);
        QCOMPARE(e.sesion->musica().size(), 1);
        QCOMPARE(e.sesion->musica().first().inicio, inicio);
        QCOMPARE(e.sesion->musica().first().duracion, duracion);
        // Compares the song's end with the length of the video as it is now, after the change,
        // whatever start and duration the row expected.
        QVERIFY(e.sesion->musica().first().calcularFin() <= e.sesion->obtenerDuracionEditada());
    }

    void fondoDeLoQueQueda_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("entre");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QList<bool>>("conFondo");
        QTest::newRow("quitado el principio") << QStringList{} << "quita del 0:00 al 0:10" << "10-30" << QList<bool>{true};
        QTest::newRow("quitado el final") << QStringList{} << "quita del 0:20 al 0:30" << "0-20" << QList<bool>{true};
        // The first cut leaves 0-10 and 12-30. Removing the first 11 s on screen then takes all of
        // 0-10 and one second of the next piece, so 13-30 is left and still gets the background.
        QTest::newRow("cortado antes y quitado el principio")
            << QStringList{"quita del 0:10 al 0:12"} << "quita del 0:00 al 0:11" << "13-30" << QList<bool>{true};
        // The clip came after the question, so it stays as it was and only the footage gets the
        // background.
        QTest::newRow("y un clip al principio")
            << QStringList{} << "clip:añade un clip al principio" << "30-38 0-30" << QList<bool>{false, true};
        // Here the clip was already in the video when the question was asked, so it gets the
        // background like the rest, including 5-10, the remainder of a piece whose start was cut.
        QTest::newRow("un clip en medio, quitado el principio")
            << QStringList{"quita del 0:10 al 0:20", "cabezal:5", "clip:añade un clip aquí"}
            << "quita del 0:00 al 0:05" << "5-10 30-38 20-30" << QList<bool>{true, true, true};
    }

    // «¿Qué pongo detrás?» answered after the start of what it asked about was cut away: all that
    // is left of it gets the background, and nothing added since does.
    void fondoDeLoQueQueda()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, entre);
        QFETCH(QString, piezas);
        QFETCH(QList<bool>, conFondo);
        Escena e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("quita el fondo"));
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué pongo detrás?"));
        e.hacer(entre);
        if (QTest::currentTestFailed())
            return;
        // The pieces are compared before answering, so a failure here points to the change made in
        // between and not to the answer.
        QCOMPARE(e.piezas(), piezas);
        e.elegirEn(pregunto, QStringLiteral("blanco"));
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QVERIFY2(e.sesion->pasos().at(pregunto).texto.startsWith(QStringLiteral("Quité el fondo (")),
                 qPrintable(e.sesion->pasos().at(pregunto).texto));
        QList<bool> con;
        // One value per piece in screen order, true where it has a background set, so it can be
        // read side by side with the row's pieces.
        for (const auto& p : e.sesion->piezas())
            con.append(p.recorte.has_value());
        QCOMPARE(con, conFondo);
    }

    void aspectoConfirmado_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("entre");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QList<bool>>("conFiltro");
        QTest::newRow("clip al principio") << QStringList{} << "clip:añade un clip al principio" << "30-38 0-30"
                                           << QList<bool>{false, true};
        // The playhead stays at 5, inside 0-10, so the clip goes after that piece. The look has to
        // reach the footage on both sides of it and skip the clip.
        QTest::newRow("clip en medio")
            << QStringList{"quita del 0:10 al 0:20"} << "clip:añade un clip aquí" << "0-10 30-38 20-30"
            << QList<bool>{true, false, true};
        QTest::newRow("clip al final") << QStringList{} << "clip:añade un clip al final" << "0-30 30-38"
                                       << QList<bool>{true, false};
        QTest::newRow("quitado el principio") << QStringList{} << "quita del 0:00 al 0:10" << "10-30" << QList<bool>{true};
    }

    // «¿Lo hago igual?» answered «Sí» gives the look to the video it asked about: every piece left of
    // it, and no clip added since.
    void aspectoConfirmado()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, entre);
        QFETCH(QString, piezas);
        QFETCH(QList<bool>, conFiltro);
        Escena e;
        // Set before the preparation because «aquí» is resolved against the playhead when the clip
        // is added.
        e.cabezal = 5;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.pedir(QStringLiteral("ponlo en blanco y negro donde sale el perro"));
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QVERIFY2(e.ultimo().texto.endsWith(QStringLiteral("¿Lo hago igual?")), qPrintable(e.ultimo().texto));
        e.hacer(entre);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(e.piezas(), piezas);
        e.elegirEn(pregunto, QStringLiteral("si"));
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QList<bool> con;
        // A piece counts as having the look when its colour differs from a default ColorTramo,
        // whichever settings the request changed.
        for (const auto& p : e.sesion->piezas())
            con.append(p.color != ColorTramo{});
        QCOMPARE(con, conFiltro);
    }

    // «¿Cómo lo ajusto?» after the cut was undone and redone: the cut is back, so it is adjusted.
    void ajusteTrasDeshacerYRehacer()
    {
        // Replaces the answer given in init() with three adjustments of similar weight, so that
        // «un poco más» has to ask instead of choosing one by itself.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(
                decision({{QStringLiteral("mas"), 0.4}, {QStringLiteral("menos"), 0.35}, {QStringLiteral("antes"), 0.2}}, 0.3),
                200, "application/json");
        });
        // The undo and redo are tried on both sides of the question: before it, the question must
        // find the redone cut; after it, the answer must still recognise the cut it asked about.
        // Each pass uses a new scene.
        for (const bool antesDePreguntar : {true, false}) {
            Escena e;
            e.pedir(QStringLiteral("quita del 0:10 al 0:20"));
            QCOMPARE(e.piezas(), QStringLiteral("0-10 20-30"));
            // The pieces are checked after each half of the trip, so the cut is known to have gone
            // (0-30) and come back (0-10 20-30) before the test continues.
            const auto deshacerYRehacer = [&e] {
                QVERIFY(e.sesion->deshacer());
                vaciarCola();
                QCOMPARE(e.piezas(), QStringLiteral("0-30"));
                e.sesion->rehacer();
                vaciarCola();
                QCOMPARE(e.piezas(), QStringLiteral("0-10 20-30"));
            };
            if (antesDePreguntar)
                deshacerYRehacer();
            e.pedir(QStringLiteral("un poco más"));
            const int pregunto = int(e.sesion->pasos().size()) - 1;
            QCOMPARE(e.ultimo().texto, QStringLiteral("¿Cómo lo ajusto?"));
            if (!antesDePreguntar)
                deshacerYRehacer();
            e.elegirEn(pregunto, QStringLiteral("mas"));
            QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
            QVERIFY2(e.sesion->pasos().at(pregunto).texto.startsWith(QStringLiteral("Un poco más: quité ")),
                     qPrintable(e.sesion->pasos().at(pregunto).texto));
            // The history still has one entry: the adjustment takes the place of the cut instead
            // of being stacked on top of it.
            QCOMPARE(e.sesion->historial().size(), 1);
        }
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the output of moc has to be included
// after it; without that line the program would not link.
QTEST_MAIN(PruebaTiemposEnPantalla)
#include "PruebaTiemposEnPantalla.moc"
