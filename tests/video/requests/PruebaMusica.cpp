/*
 * Runs an EdicionVideo session through requests that add transitions, change or lay music, and
 * join clips, then compares the pieces, marks, replies, traces and undo names they leave. Most
 * tests build an Escena from a short text of pieces, send one request or call the session
 * directly, wait for the coroutine, and write the state back as text to compare. The media are
 * made once in a temporary directory and shared by the rows, while the file picker's answer and
 * the list of its asks are reset before each row. Later tests use overlapping additions, a session
 * destroyed halfway, real media, and another file opened while work is pending.
 */
#include "SesionDePrueba.h"
#include "MotoresYSonidos.h"
#include "ReproductorFalso.h"
#include "design/ElegirArchivos.h"
#include "support/CortesEscritos.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/ServicioFalso.h"
#include "support/VozFalsa.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MotorVision.h"
#include "video/analysis/Niveles.h"
#include "video/model/Casos.h"
#include "video/render/ClipDeFoto.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using LugarClip = EdicionVideo::LugarClip;

namespace {

// Turns the song list into one comparable line, name, start+length and volume, joined with commas.
// A song called diez laid at 35 for 5 s at volume 0.6 reads "diez 35+5 v0.6", and an empty list
// gives an empty string, which is what the rows without music expect.
QString escribirMusica(const QList<Musica>& canciones)
{
    QStringList texto;
    for (const Musica& m : canciones)
        texto.append(QStringLiteral("%1 %2+%3 v%4").arg(m.obtenerNombre()).arg(m.inicio).arg(m.duracion).arg(m.volumen));
    return texto.join(QStringLiteral(", "));
}

// Gives the traces of one record as "kind: text" lines, in the order they were logged. An unknown
// record gives an empty list, the same as a record that holds nothing but its result.
QStringList trazasDe(const QUuid& registro)
{
    QStringList lineas;
    if (const Bitacora::Registro* r = Bitacora::compartida().buscarRegistro(registro))
        for (const Bitacora::Traza& t : r->trazas)
            if (t.tipo != Bitacora::Traza::Tipo::resultado)  // the reply, checked on its own
                lineas << valorCrudo(t.tipo) + QStringLiteral(": ") + t.texto;
    return lineas;
}

// The session of every table: one 20 s source (or the sources given), its cut list, its sound
// levels and four thumbnails, engines that answer at once, and a playhead the row sets.
struct Escena : EscenaSesion {
    // Shared with the session, so a test can add transcriptions after the scene is built and the
    // session's engine will answer with them, as clipConVoz does.
    std::shared_ptr<MotorVozFalso> voz = std::make_shared<MotorVozFalso>();
    // Read through a lambda each time the session asks for the time, so a row may set it after
    // construction as long as it does so before the request.
    double cabezal = 0;
    // What trabajando() said at each change, with "-" for no work going on; the order of these
    // texts shows when one analysis ended and the next began.
    QStringList trabajando;

    Escena(const QString& piezas, const QList<double>& fuentes = {20}) : EscenaSesion(fuentes, piezas)
    {
        // The installed language and the preferred one have to agree with the key under which a
        // test stores its transcription, es-US.
        voz->instalados = {QStringLiteral("es-US")};
        sesion->ponerMotorVoz(voz);
        sesion->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        sesion->ponerMotorVision(std::make_shared<MotorCiego>());
        // The lambda holds this scene's address, so a scene must stay where it was built; the test
        // of a vanishing session keeps it behind a unique_ptr for its whole life.
        sesion->ponerReproductor([this] { return cabezal; });
        // Levels run at ten per second, so 150 values cover only 15 s of the 20 s source. The gap
        // is deliberate input for analisisDelClip, where 50 values must be filled in before a
        // clip's own can follow.
        sesion->ponerNiveles(QList<float>(150, -30.0f));
        QList<EdicionVideo::Miniatura> miniaturas;
        for (double t : {0.0, 5.0, 10.0, 15.0})
            miniaturas.append({t, QImage(8, 6, QImage::Format_RGB32)});
        sesion->ponerMiniaturas(miniaturas);
        // The session is both sender and context, so the connection ends with it and the lambda is
        // not called for a session that is gone.
        QObject::connect(sesion.get(), &EdicionVideo::trabajandoCambio, sesion.get(), [this] {
            trabajando.append(sesion->trabajando().value_or(QStringLiteral("-")));
        });
    }

    // Runs one operation directly, skipping the choice of operation that porElPedido covers, and
    // returns only when its coroutine has ended. The checks that follow can therefore read the
    // final step at once.
    void pedir(Operacion operacion, const QString& texto, const QStringList& adjuntos = {})
    {
        QList<QUrl> urls;
        for (const QString& a : adjuntos)
            urls.append(QUrl::fromLocalFile(a));
        // Attachments are filed under 1, the same number handed to ejecutar below; under another
        // key the operation would not find them. Without attachments the session's table is left
        // untouched.
        if (!urls.isEmpty())
            sesion->ponerAdjuntosDe({{1, urls}});
        esperar(sesion->ejecutar(operacion, texto, 1));
    }
    QString respuesta() const { return paso().texto; }
};

} // namespace

// QTest stores column values through Qt's meta-type system, so the types used in addColumn and
// QFETCH are declared to it, at global scope as the macro requires.
Q_DECLARE_METATYPE(Tipo)
Q_DECLARE_METATYPE(Herramienta)
Q_DECLARE_METATYPE(std::optional<double>)

class PruebaMusica : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the tests, and init and cleanup around every data row, so
    // whatever is created here must survive being used by many rows.
    void initTestCase();
    void init();
    void cleanup();

    void transiciones_data();
    void transiciones();
    void volumen_data();
    void volumen();
    void pedirCancion_data();
    void pedirCancion();
    void agregarMusica_data();
    void agregarMusica();
    void musicaRechazada_data();
    void musicaRechazada();
    void pedirClip_data();
    void pedirClip();
    void analisisDelClip_data();
    void analisisDelClip();
    void clipConVoz();
    void deshacerClip();
    void clipsUnoTrasOtro();
    void sesionSeVaConClipsEnCola();
    void clipYCancionReales();
    void porElPedido_data();
    void porElPedido();
    void otraAperturaDurante_data();
    void otraAperturaDurante();

private:
    // Builds a path and does not look whether the file exists, which lets a row name a missing
    // file such as nada.wav.
    QString archivo(const QString& nombre) const { return tmp_.filePath(nombre); }

    // Deletes the directory and the media in it when the test object goes.
    QTemporaryDir tmp_;
    std::unique_ptr<ServicioFalso> servicio_;
    // Every ask of the file picker in this test, and what it answers.
    QList<PedidoArchivos> pedidos_;
    // Unset and set to an empty list both reach the session as an empty choice, that is, a picker
    // closed without choosing. Whether it was asked at all is told by pedidos_ alone.
    std::optional<QStringList> respuestaElector_;
};

// Prepares the media by the property each row depends on: length, presence of sound, and file
// name. A QVERIFY that fails here makes QTest skip the test functions, so they do not run with
// half the media.
void PruebaMusica::initTestCase()
{
    QVERIFY(tmp_.isValid());
    servicio_ = std::make_unique<ServicioFalso>();
    escribirWav(archivo(QStringLiteral("diez.wav")), 10);
    escribirWav(archivo(QStringLiteral("larga.wav")), 25);
    // This and the next file sit on both sides of the shortest song accepted: 0.2 s is refused in
    // musicaRechazada, 0.21 s is laid in pedirCancion.
    escribirWav(archivo(QStringLiteral("corta.wav")), 0.2);
    escribirWav(archivo(QStringLiteral("justa.wav")), 0.21);
    // Four names for the same two-second medium, which has picture but no sound. The names show up
    // in traces and working texts, and the fixed length makes every added clip take 2 s.
    for (const QString& nombre : {QStringLiteral("dos.mp4"), QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")})
        QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::dosSegundos), archivo(nombre)));
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::sencillo), archivo(QStringLiteral("ocho.mp4"))));
    QVERIFY(QFile::copy(medioPrueba(MedioPrueba::Variante::soloSonido), archivo(QStringLiteral("sonido.m4a"))));
    // Twelve seconds of picture and no sound.
    QImage cuadro(320, 240, QImage::Format_RGB32);
    // The still is written out as a 12 s film, long enough for the fixed parts of a clip without
    // speech to be split into 5, 5 and 2 seconds.
    cuadro.fill(Qt::darkCyan);
    QVERIFY(cuadro.save(archivo(QStringLiteral("doce.png"))));
    ClipDeFoto::escribir(archivo(QStringLiteral("doce.png")), archivo(QStringLiteral("doce.mov")), 12.0);
}

// Starts each row with no picker asks and no prepared answer, so that neither can leak from the
// row before.
void PruebaMusica::init()
{
    servicio_->limpiar();
    pedidos_.clear();
    respuestaElector_.reset();
    // A row that does not expect the picker gets nothing from it, and the ask is seen.
    ponerElector([this](const PedidoArchivos& pedido) {
        pedidos_.append(pedido);
        return respuestaElector_.value_or(QStringList());
    });
}

// Replaces the picker with an empty function, since the one set in init holds a pointer to this
// object.
void PruebaMusica::cleanup() { ponerElector({}); }

// Pieces are written in source seconds, with a sign on the piece that comes in after the cut: "!"
// for a fade to black, "~" for a dissolve or a slide. Marks are in edited time instead. An empty
// undo list means the request must not leave a step.
void PruebaMusica::transiciones_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("marcas");
    QTest::addColumn<QString>("traza");
    QTest::addColumn<QStringList>("deshacer");

    const QString sinCortes = QStringLiteral("Todavía no hay cortes: divide el vídeo o quita una parte primero.");
    QTest::newRow("una pieza") << "0-20" << "pon fundido a negro" << Tipo::nada << "0-20" << sinCortes << "" << ""
                               << QStringList();
    // The piece carries a transition but has no piece before it, so there is no cut to work on:
    // the sign stays and the reply is the same as for adding one.
    QTest::newRow("quitar en una pieza") << "0-20~" << "quita las transiciones" << Tipo::nada << "0-20~" << sinCortes << ""
                                         << "" << QStringList();
    // The pieces last 4, 4, 4 and 3 s, so the cuts fall at 4, 8 and 12 of the edit. A fade to
    // black does not overlap the pieces, and each mark runs 0.6 s on from its cut.
    QTest::newRow("fundido en cuatro piezas")
        << "0-4 6-10 12-16 17-20" << "pon fundido a negro entre las partes" << Tipo::hecho << "0-4 6-10! 12-16! 17-20!"
        << "Puse fundido a negro en los 3 cortes." << "4-4.6 8-8.6 12-12.6"
        << "lectura: Transición: Fundido a negro en los 3 cortes" << QStringList{"Transiciones"};
    // A dissolve overlaps the pieces: the mark covers the overlap.
    QTest::newRow("disolver en un corte") << "0-10 12-20" << "pon transiciones" << Tipo::hecho << "0-10 12-20~"
                                          << "Puse disolver en el corte." << "9.4-10"
                                          << "lectura: Transición: Disolver en los 1 cortes" << QStringList{"Transiciones"};
    // A slide replaces the fade that was there and overlaps the pieces by 0.6 s, so the second
    // starts at 9.4 instead of 10. The piece text is the same as for a dissolve; only the reply
    // and the trace tell the two apart.
    QTest::newRow("deslizar") << "0-10 12-20!" << "transición deslizando" << Tipo::hecho << "0-10 12-20~"
                              << "Puse deslizar en el corte." << "9.4-10"
                              << "lectura: Transición: Deslizar en los 1 cortes" << QStringList{"Transiciones"};
    // With the overlap gone the second piece starts at 10 again, and the mark is a short 0.2 s
    // from that cut because no transition is left to cover.
    QTest::newRow("quitar") << "0-10 12-20~" << "quita las transiciones" << Tipo::hecho << "0-10 12-20"
                            << "Quité las transiciones." << "10-10.2" << "lectura: Quitar las transiciones"
                            << QStringList{"Quitar transiciones"};
}

// Checks one transition request from reply to undo. The icon is the same whether or not anything
// was done, while the undo name and the preview rebuild appear only for a change.
void PruebaMusica::transiciones()
{
    QFETCH(QString, piezas);
    QFETCH(QString, pedido);
    QFETCH(Tipo, tipo);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, marcas);
    QFETCH(QString, traza);
    QFETCH(QStringList, deshacer);

    Escena e(piezas);
    e.pedir(Operacion::transicion, pedido);
    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.respuesta(), respuesta);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("layers")));
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(escribirTramos(e.sesion->marcas()), marcas);
    QCOMPARE(trazasDe(e.registro).join(u'\n'), traza);
    QCOMPARE(e.sesion->nombres(), deshacer);
    // The preview follows in a turn of its own.
    vaciarCola();
    QCOMPARE(e.reconstrucciones->size(), tipo == Tipo::hecho ? 1 : 0);
    // Undo must bring back the signs as well as the cuts: the slide row started with "!" and has
    // to return to it, not to a piece without transition.
    if (tipo == Tipo::hecho) {
        QVERIFY(e.sesion->deshacer());
        QCOMPARE(e.piezas(), piezas);
    }
}

// Softer multiplies the volume by 0.6 and louder by 1.5, and the result stays between 0.05 and
// 1.5. With a song selected only that one changes; with none, all of them do.
void PruebaMusica::volumen_data()
{
    QTest::addColumn<QList<double>>("volumenes");
    QTest::addColumn<int>("elegida");  // -1: none
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QList<double>>("esperado");  // volumes of the songs left
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QStringList>("deshacer");

    QTest::newRow("la elegida mas suave") << QList<double>{0.6, 0.6} << 1 << "baja la música" << Tipo::hecho
                                          << QList<double>{0.6, 0.36} << "Bajé la música." << QStringList{"Bajar la música"};
    // 0.4 × 1.5 gives 0.6, while 1.2 × 1.5 would give 1.8 and stops at the ceiling of 1.5.
    QTest::newRow("todas mas fuertes") << QList<double>{0.4, 1.2} << -1 << "pon la música más fuerte" << Tipo::hecho
                                       << QList<double>{0.6, 1.5} << "Subí la música." << QStringList{"Subir la música"};
    // 0.07 × 0.6 is 0.042, below the floor, so the song stays faintly audible at 0.05; silence
    // takes a request to remove it.
    QTest::newRow("no baja de 0.05") << QList<double>{0.07} << -1 << "un poco más suave" << Tipo::hecho
                                     << QList<double>{0.05} << "Bajé la música." << QStringList{"Bajar la música"};
    // The request holds both a word for raising and one for lowering, and lowering wins.
    QTest::newRow("bajar gana a subir") << QList<double>{1.0} << -1 << "sube la voz y baja la música" << Tipo::hecho
                                        << QList<double>{0.6} << "Bajé la música." << QStringList{"Bajar la música"};
    // Lowering would win if the quoted title counted, since it contains "Baja". The rise to 1.5
    // shows that text between «» is left out when the direction is read.
    QTest::newRow("lo citado no cuenta") << QList<double>{1.0} << -1 << "sube la música de «Baja y sube»" << Tipo::hecho
                                         << QList<double>{1.5} << "Subí la música." << QStringList{"Subir la música"};
    QTest::newRow("quitar la elegida") << QList<double>{0.6, 0.5} << 1 << "quita la música" << Tipo::hecho
                                       << QList<double>{0.6} << "Quité la música." << QStringList{"Quitar música"};
    QTest::newRow("quitar todas") << QList<double>{0.6, 0.5} << -1 << "sin música" << Tipo::hecho << QList<double>{}
                                  << "Quité la música." << QStringList{"Quitar música"};
    // Asking to remove music when there is none answers and stops there. It must not open the
    // picker, unlike "baja la música" without songs in pedirCancion.
    QTest::newRow("quitar sin musica") << QList<double>{} << -1 << "borra la música" << Tipo::nada << QList<double>{}
                                       << "No hay música que quitar." << QStringList();
}

// Puts the songs straight into the session, which adds no undo step, so the single name expected
// afterwards comes from the request.
void PruebaMusica::volumen()
{
    QFETCH(QList<double>, volumenes);
    QFETCH(int, elegida);
    QFETCH(QString, pedido);
    QFETCH(Tipo, tipo);
    QFETCH(QList<double>, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QStringList, deshacer);

    Escena e(QStringLiteral("0-20"));
    QList<Musica> canciones;
    for (double v : volumenes) {
        Musica m;
        m.url = QUrl::fromLocalFile(archivo(QStringLiteral("diez.wav")));
        m.duracion = 10;
        m.volumen = v;
        canciones.append(m);
    }
    e.sesion->ponerMusica(canciones);
    // The selection refers to a song by its id, not by its place in the list, so it must be taken
    // from the same objects that were given to the session.
    if (elegida >= 0)
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::musica, canciones.at(elegida).id});

    e.pedir(Operacion::musica, pedido);
    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.respuesta(), respuesta);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("musical-notes")));
    // Volumes are compared as text with 12 digits, because 0.6 × 0.6 in floating point need not be
    // exactly the literal 0.36.
    QStringList quedan, esperados;
    for (const Musica& m : e.sesion->musica())
        quedan.append(QString::number(m.volumen, 'g', 12));
    for (double v : esperado)
        esperados.append(QString::number(v, 'g', 12));
    QCOMPARE(quedan, esperados);
    QCOMPARE(e.sesion->nombres(), deshacer);
    QCOMPARE(e.reconstrucciones->size(), tipo == Tipo::hecho ? 1 : 0);
    QVERIFY(pedidos_.isEmpty());
    // Volume changes and removals log no reading line, unlike laying a song, which logs where it
    // goes.
    QVERIFY(trazasDe(e.registro).isEmpty());
    // After a removal the selection must be empty, otherwise it would go on naming a song that is
    // no longer there.
    if (respuesta == u"Quité la música.")
        QCOMPARE(e.sesion->seleccion(), std::nullopt);
    // The songs are compared whole after the undo, ids included, so a removed song has to come
    // back as the same song and not as a fresh copy.
    if (tipo == Tipo::hecho) {
        QVERIFY(e.sesion->deshacer());
        QCOMPARE(e.sesion->musica(), canciones);
    }
}

// Times are in edited time, so speed counts: 20 s of source at 0.5 makes 40 s. A song asked for
// the end of it starts at 35 and keeps 5 of its 10 seconds.
void PruebaMusica::pedirCancion_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QStringList>("elegidas");  // what the picker answers, when it is asked
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("musica");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("traza");

    // 40 s of edit out of the 20 s source, played at half speed.
    QTest::newRow("al final de 40 s") << "0-20x0.5" << "pon música al final" << QStringList{"diez.wav"} << QStringList()
                                      << false << Tipo::hecho << "diez 35+5 v0.6" << "Puse «diez» de 0:35 a 0:40."
                                      << "lectura: Música: diez · 0:35–0:40";
    // Both ends are given, so the 25 s song is cut to the 20 s between them.
    QTest::newRow("de 0:10 a 0:30") << "0-20x0.5" << "pon música del 0:10 al 0:30" << QStringList{"larga.wav"}
                                    << QStringList() << false << Tipo::hecho << "larga 10+20 v0.6"
                                    << "Puse «larga» de 0:10 a 0:30." << "lectura: Música: larga · 0:10–0:30";
    // Only the start is given: the song runs to the end of the edit, so 10 s are used of its 25.
    QTest::newRow("desde un momento") << "0-20" << "pon música de fondo desde el 0:10" << QStringList{"larga.wav"}
                                      << QStringList() << false << Tipo::hecho << "larga 10+10 v0.6"
                                      << "Puse «larga» de 0:10 a 0:20." << "lectura: Música: larga · 0:10–0:20";
    QTest::newRow("sin lugar") << "0-20" << "pon música" << QStringList{"diez.wav"} << QStringList() << false
                               << Tipo::hecho << "diez 0+10 v0.6" << "Puse «diez» de 0:00 a 0:10."
                               << "lectura: Música: diez · 0:00–0:10";
    // "Quita" would mean removal, but inside quotes it is part of a title, and the attached song
    // is laid as usual.
    QTest::newRow("quitar citado es el nombre") << "0-20" << "pon la canción «Quita penas»" << QStringList{"diez.wav"}
                                                << QStringList() << false << Tipo::hecho << "diez 0+10 v0.6"
                                                << "Puse «diez» de 0:00 a 0:10." << "lectura: Música: diez · 0:00–0:10";
    // With no song to lower, the request is taken as wanting one and the picker opens. The song it
    // returns gets the usual 0.6, not a lowered volume.
    QTest::newRow("bajar sin cancion abre el elector") << "0-20" << "baja la música" << QStringList()
                                                       << QStringList{"diez.wav"} << true << Tipo::hecho << "diez 0+10 v0.6"
                                                       << "Puse «diez» de 0:00 a 0:10."
                                                       << "lectura: Música: diez · 0:00–0:10";
    // An attached video does not count as a song, so the picker is still asked. Replies show whole
    // seconds, which is why 0.21 s reads as 0:00 to 0:00.
    QTest::newRow("un video adjunto no es cancion") << "0-20" << "ponle música" << QStringList{"dos.mp4"}
                                                    << QStringList{"justa.wav"} << true << Tipo::hecho
                                                    << "justa 0+0.21 v0.6" << "Puse «justa» de 0:00 a 0:00."
                                                    << "lectura: Música: justa · 0:00–0:00";
    // A closed picker and an unreadable song get different replies. In both cases nothing is
    // logged as a reading, because that line names a song that was laid.
    QTest::newRow("elector cerrado") << "0-20" << "pon música" << QStringList() << QStringList() << true << Tipo::nada << ""
                                     << "No elegiste ninguna canción." << "";
    QTest::newRow("demasiado corta") << "0-20" << "pon música" << QStringList{"corta.wav"} << QStringList() << false
                                     << Tipo::nada << "" << "No pude leer esa canción." << "";
    QTest::newRow("sin sonido") << "0-20" << "pon música" << QStringList() << QStringList{"dos.mp4"} << true << Tipo::nada
                                << "" << "No pude leer esa canción." << "";
}

// Follows a music request from the attachments or the picker to the laid song. The picker count
// matters as much as the result, since a usable attachment must not lead to a question.
void PruebaMusica::pedirCancion()
{
    QFETCH(QString, piezas);
    QFETCH(QString, pedido);
    QFETCH(QStringList, adjuntos);
    QFETCH(QStringList, elegidas);
    QFETCH(bool, pregunta);
    QFETCH(Tipo, tipo);
    QFETCH(QString, musica);
    QFETCH(QString, respuesta);
    QFETCH(QString, traza);

    Escena e(piezas);
    QStringList rutas;
    for (const QString& a : adjuntos)
        rutas.append(archivo(a));
    QStringList respuestas;
    for (const QString& a : elegidas)
        respuestas.append(archivo(a));
    // Set even when the row does not expect the picker: if it were asked by mistake, the count
    // below would catch it.
    respuestaElector_ = respuestas;
    e.pedir(Operacion::musica, pedido, rutas);

    QCOMPARE(pedidos_.size(), pregunta ? 1 : 0);
    // One sound file at a time: the picker is asked for audio only and without multiple choice,
    // whereas the clip request accepts several videos.
    if (pregunta) {
        QCOMPARE(pedidos_.first().mensaje, QStringLiteral("Elige la canción para poner de fondo"));
        QCOMPARE(pedidos_.first().tipos, QList<TipoArchivo>{TipoArchivo::audio});
        QCOMPARE(pedidos_.first().varios, false);
    }
    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.respuesta(), respuesta);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("musical-notes")));
    QCOMPARE(escribirMusica(e.sesion->musica()), musica);
    QCOMPARE(trazasDe(e.registro).join(u'\n'), traza);
    // The mark covers exactly the stretch where the song plays. The starting values of entrada,
    // salida and desde hold for every song laid here, even the one of 0.21 s, shorter than either
    // of the first two.
    if (tipo == Tipo::hecho) {
        const Musica& m = e.sesion->musica().first();
        QCOMPARE(escribirTramos(e.sesion->marcas()), escribirTramos({{m.inicio, m.calcularFin()}}));
        QCOMPARE(e.sesion->nombres(), QStringList{"Añadir música"});
        QCOMPARE(m.entrada, 1.0);
        QCOMPARE(m.salida, 1.5);
        QCOMPARE(m.desde, 0.0);
    } else {
        QVERIFY(e.sesion->nombres().isEmpty());
        QCOMPARE(e.sesion->marcas(), (QList<std::pair<double, double>>{}));
    }
}

// The edit lasts 30 s and the song 10. The length used is the smallest of the song, the room left
// after the start, and the length asked for, if any.
void PruebaMusica::agregarMusica_data()
{
    QTest::addColumn<double>("inicio");
    QTest::addColumn<std::optional<double>>("largo");
    QTest::addColumn<Herramienta>("herramienta");
    QTest::addColumn<QString>("musica");

    const std::optional<double> sinLargo;
    QTest::newRow("a los 25 s") << 25.0 << sinLargo << Herramienta::tavro << "diez 25+5 v0.6";
    QTest::newRow("al principio") << 0.0 << sinLargo << Herramienta::texto << "diez 0+10 v0.6";
    // A start past the end is pulled back to 29.5 so that half a second of song still fits; a
    // negative one, in the next row, is moved up to 0.
    QTest::newRow("pasado el final") << 31.0 << sinLargo << Herramienta::tavro << "diez 29.5+0.5 v0.6";
    QTest::newRow("antes de 0") << -3.0 << sinLargo << Herramienta::tavro << "diez 0+10 v0.6";
    QTest::newRow("con largo") << 2.0 << std::optional<double>(4.0) << Herramienta::tavro << "diez 2+4 v0.6";
    // Asking for 14 s of a 10 s song gives 10: the song is not looped to fill the request.
    QTest::newRow("largo mayor que la cancion") << 2.0 << std::optional<double>(14.0) << Herramienta::tavro
                                                << "diez 2+10 v0.6";
    QTest::newRow("ya en audio") << 0.0 << sinLargo << Herramienta::audio << "diez 0+10 v0.6";
}

// Calls agregarMusica directly, so its id and its effects on selection and tool can be checked
// without a request around them.
void PruebaMusica::agregarMusica()
{
    QFETCH(double, inicio);
    QFETCH(std::optional<double>, largo);
    QFETCH(Herramienta, herramienta);
    QFETCH(QString, musica);

    Escena e(QStringLiteral("0-30"), {30});
    e.sesion->ponerHerramienta(herramienta);
    // Counts signals instead of looking only at the final tool: when the tool is already audio,
    // setting it again must stay silent.
    int cambiosHerramienta = 0;
    QObject::connect(e.sesion.get(), &EdicionVideo::herramientaCambio, e.sesion.get(), [&] { ++cambiosHerramienta; });
    const std::optional<QUuid> id =
        esperar(e.sesion->agregarMusica(QUrl::fromLocalFile(archivo(QStringLiteral("diez.wav"))), inicio, largo));
    QVERIFY(id);
    QCOMPARE(escribirMusica(e.sesion->musica()), musica);
    const Musica& m = e.sesion->musica().first();
    QCOMPARE(m.id, *id);
    QCOMPARE(m.largoCancion, 10.0);
    // Ten values per second over the whole 10 s, also in the rows where only part of the song is
    // laid.
    QCOMPARE(m.niveles.size(), 100);
    QVERIFY(m.niveles.first() > -12 && m.niveles.first() < -3);  // a sine at half of full scale
    QCOMPARE(e.sesion->seleccion(), std::optional(Seleccion{Seleccion::Caso::musica, *id}));
    QCOMPARE(e.sesion->herramienta(), Herramienta::audio);
    QCOMPARE(cambiosHerramienta, herramienta == Herramienta::audio ? 0 : 1);
    QCOMPARE(e.sesion->nombres(), QStringList{"Añadir música"});
    // "actual" means the preview is rebuilt without moving the playhead; adding a clip, by
    // contrast, jumps to where the clip starts.
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QStringLiteral("actual"));
    QVERIFY(e.sesion->deshacer());
    QVERIFY(e.sesion->musica().isEmpty());
}

// Four ways to have no usable song: too short, a video without sound, a missing file and an image.
// They all have to end in the same refusal.
void PruebaMusica::musicaRechazada_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::newRow("0.2 s") << "corta.wav";
    QTest::newRow("sin sonido") << "dos.mp4";
    QTest::newRow("no existe") << "nada.wav";
    QTest::newRow("no es un medio") << "doce.png";
}

// A refused song must leave no trace of the attempt: no song, undo step, selection or rebuild.
void PruebaMusica::musicaRechazada()
{
    QFETCH(QString, nombre);
    Escena e(QStringLiteral("0-20"));
    // Starts from another tool on purpose, since a successful addition switches to audio and a
    // refused one must not.
    e.sesion->ponerHerramienta(Herramienta::texto);
    const std::optional<QUuid> id = esperar(e.sesion->agregarMusica(QUrl::fromLocalFile(archivo(nombre)), 0, std::nullopt));
    QCOMPARE(id, std::nullopt);
    QVERIFY(e.sesion->musica().isEmpty());
    QVERIFY(e.sesion->nombres().isEmpty());
    QCOMPARE(e.sesion->seleccion(), std::nullopt);
    QCOMPARE(e.sesion->herramienta(), Herramienta::texto);
    QVERIFY(e.reconstrucciones->isEmpty());
}

// Pieces and parts are in source time, where added clips follow the 20 s source: the first takes
// 20-22, the next 22-24. Where a piece stands in the text is its place in the edit. For "aquí" at
// 6 s, inside the second piece, the clip goes after that whole piece instead of splitting it.
void PruebaMusica::pedirClip_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("cabezal");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QStringList>("elegidos");
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("traza");
    QTest::addColumn<QString>("partes");  // the parts of the clips

    QTest::newRow("al final") << "0-20" << 3.0 << "junta este clip" << QStringList{"dos.mp4"} << QStringList() << false
                              << Tipo::hecho << "0-20 20-22" << "Añadí el clip al final. Ya dura 0:22."
                              << "lectura: Clip: dos.mp4 · al final" << "c1p1 20-22";
    // Each clip added goes in front of the earlier ones, so 24-26, added last, plays first. For
    // the order a, b, c to survive, they have to be added from the last to the first. The length
    // grows from 20 to 26.
    QTest::newRow("tres al principio en su orden")
        << "0-20" << 3.0 << "junta estos clips al principio" << QStringList() << QStringList{"a.mp4", "b.mp4", "c.mp4"}
        << true << Tipo::hecho << "24-26 22-24 20-22 0-20" << "Añadí 3 clips al principio. Ya dura 0:26."
        << "lectura: Clip: a.mp4, b.mp4, c.mp4 · al principio" << "c1p1 20-22, c2p1 22-24, c3p1 24-26";
    // Pieces at 0–4, 4–10 and 10–16 of the edit: 6 s falls inside the second.
    QTest::newRow("aqui en la segunda pieza") << "0-4 6-12 14-20" << 6.0 << "pon este clip aquí" << QStringList{"dos.mp4"}
                                              << QStringList() << false << Tipo::hecho << "0-4 6-12 20-22 14-20"
                                              << "Añadí el clip aquí. Ya dura 0:18." << "lectura: Clip: dos.mp4 · aquí"
                                              << "c1p1 20-22";
    // The pieces add up to 4 + 6 + 6 = 16 s, so the playhead is at the very end and the clip
    // follows the last piece.
    QTest::newRow("aqui pasado el final") << "0-4 6-12 14-20" << 16.0 << "ponlo donde voy" << QStringList{"dos.mp4"}
                                          << QStringList() << false << Tipo::hecho << "0-4 6-12 14-20 20-22"
                                          << "Añadí el clip aquí. Ya dura 0:18." << "lectura: Clip: dos.mp4 · aquí"
                                          << "c1p1 20-22";
    QTest::newRow("elector cerrado") << "0-20" << 0.0 << "añade un clip" << QStringList() << QStringList() << true
                                     << Tipo::nada << "0-20" << "No elegiste ningún vídeo." << "" << "";
    // The attachment is passed over for its kind and the picker opens. What the picker returns is
    // tried without that filter, so the reading is logged first and opening the file is what
    // fails.
    QTest::newRow("un sonido no es un clip") << "0-20" << 0.0 << "añade un clip" << QStringList{"sonido.m4a"}
                                             << QStringList{"sonido.m4a"} << true << Tipo::nada << "0-20"
                                             << "No pude leer ese vídeo." << "lectura: Clip: sonido.m4a · al final" << "";
    // The unreadable clip uses up neither a number nor time: the good one is still c1 and starts
    // at 20. The trace keeps both names because it is logged before they are opened.
    QTest::newRow("el que falla se salta") << "0-20" << 0.0 << "añade estos clips" << QStringList{"sonido.mp4", "dos.mp4"}
                                           << QStringList() << false << Tipo::hecho << "0-20 20-22"
                                           << "Añadí el clip al final. Ya dura 0:22."
                                           << "lectura: Clip: sonido.mp4, dos.mp4 · al final" << "c1p1 20-22";
}

// Runs a clip request with its attachments or picked files and checks where every good clip
// landed. The misnamed copy is made only once, because QFile::copy refuses to overwrite and a
// second row would fail on it.
void PruebaMusica::pedirClip()
{
    QFETCH(QString, piezas);
    QFETCH(double, cabezal);
    QFETCH(QString, pedido);
    QFETCH(QStringList, adjuntos);
    QFETCH(QStringList, elegidos);
    QFETCH(bool, pregunta);
    QFETCH(Tipo, tipo);
    QFETCH(QString, esperado);
    QFETCH(QString, respuesta);
    QFETCH(QString, traza);
    QFETCH(QString, partes);

    // A sound file named as a video: only opening it tells.
    if (!QFile::exists(archivo(QStringLiteral("sonido.mp4"))))
        QVERIFY(QFile::copy(archivo(QStringLiteral("sonido.m4a")), archivo(QStringLiteral("sonido.mp4"))));
    Escena e(piezas);
    e.cabezal = cabezal;
    // The source gets its own parts first, so the check can skip that many and see that the clips'
    // parts were appended behind them.
    const QList<EdicionVideo::Parte> antes = EdicionVideo::crearPartesFijas(20);
    e.sesion->ponerPartes(antes);
    QStringList rutas;
    for (const QString& a : adjuntos)
        rutas.append(archivo(a));
    QStringList respuestas;
    for (const QString& a : elegidos)
        respuestas.append(archivo(a));
    respuestaElector_ = respuestas;
    e.pedir(Operacion::clip, pedido, rutas);

    QCOMPARE(pedidos_.size(), pregunta ? 1 : 0);
    if (pregunta) {
        QCOMPARE(pedidos_.first().mensaje, QStringLiteral("Elige el vídeo para añadir"));
        QCOMPARE(pedidos_.first().tipos, QList<TipoArchivo>{TipoArchivo::video});
        QCOMPARE(pedidos_.first().varios, true);
    }
    QCOMPARE(e.paso().tipo, tipo);
    QCOMPARE(e.respuesta(), respuesta);
    QCOMPARE(e.paso().icono, std::optional<QString>(QStringLiteral("film")));
    QCOMPARE(e.piezas(), esperado);
    QCOMPARE(trazasDe(e.registro).join(u'\n'), traza);
    QCOMPARE(escribirPartes(e.sesion->partes().mid(antes.size())), partes);
    // Counts from the sources rather than from the files asked for, since files that fail to open
    // add none. Each clip that got in has its own undo step.
    const int agregados = int(e.sesion->fuentes().size()) - 1;
    QCOMPARE(e.sesion->nombres(), QStringList(agregados, QStringLiteral("Añadir clip")));
    // This is the length of the common source clock, not of the edit: with pieces 0-4 6-12 14-20
    // it is 22 after one clip, while the reply speaks of 18 s.
    QCOMPARE(e.sesion->duracion(), 20.0 + 2 * agregados);
    QCOMPARE(e.sesion->trabajando(), std::nullopt);
    if (agregados > 0) {
        // The last clip added is selected and marked where it plays.
        const EdicionVideo::Pieza ultima = *e.sesion->buscarPieza(e.sesion->seleccion()->id);
        QCOMPARE(ultima.inicio, 20.0 + 2 * (agregados - 1));
        // Turns the clip's source time into its place in the edit. With three clips at the start,
        // the last one begins at 24 on the source clock and plays at 0.
        const double t = e.sesion->pasarATiempoEditado(ultima.inicio);
        QCOMPARE(escribirTramos(e.sesion->marcas()), escribirTramos({{t, t + 2}}));
    }
}

// The clip's results are shifted by the 20 s that come before it. It gets one thumbnail per second
// and two looks per second, so 12 s give 12 and 24. Its levels should start at value 200, and 150
// existing ones need 50 of filler.
void PruebaMusica::analisisDelClip_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("niveles");  // values before the clip
    QTest::addColumn<QString>("partes");
    QTest::addColumn<int>("relleno");   // −100 values added before the clip's
    QTest::addColumn<int>("medidos");   // the clip's own values
    QTest::addColumn<QString>("miniaturas");
    QTest::addColumn<int>("miradas");

    QTest::newRow("12 s sin voz") << "doce.mov" << 150 << "c1p1 20-25, c1p2 25-30, c1p3 30-32" << 50 << 0
                                  << "0 5 10 15 20 21 22 23 24 25 26 27 28 29 30 31" << 24;
    // Sound where nobody speaks is one pause over the clip.
    QTest::newRow("8 s con sonido") << "ocho.mp4" << 150 << "c1p1 20-28" << 50 << 80
                                    << "0 5 10 15 20 21 22 23 24 25 26 27" << 16;
    // 250 values already go past the 200 that 20 s need, so nothing is filled in and the clip's 80
    // are appended after them.
    QTest::newRow("niveles ya mas largos") << "ocho.mp4" << 250 << "c1p1 20-28" << 0 << 80
                                           << "0 5 10 15 20 21 22 23 24 25 26 27" << 16;
}

// Adds a clip and checks each analysis merged into the session: parts, levels, thumbnails and
// looks. The scene starts with no parts or looks, so those found belong to the clip.
void PruebaMusica::analisisDelClip()
{
    QFETCH(QString, clip);
    QFETCH(int, niveles);
    QFETCH(QString, partes);
    QFETCH(int, relleno);
    QFETCH(int, medidos);
    QFETCH(QString, miniaturas);
    QFETCH(int, miradas);

    Escena e(QStringLiteral("0-20"));
    // Replaces the scene's own levels, so the row decides how much of the source they cover.
    e.sesion->ponerNiveles(QList<float>(niveles, -30.0f));
    const bool agregado = esperar(e.sesion->agregarClip(QUrl::fromLocalFile(archivo(clip)), LugarClip::final));
    QVERIFY(agregado);
    QCOMPARE(e.sesion->fuentes().size(), 2);
    QCOMPARE(e.sesion->fuentes().last().desde, 20.0);
    QCOMPARE(escribirPartes(e.sesion->partes()), partes);
    const QList<float> n = e.sesion->niveles();
    QCOMPARE(n.size(), niveles + relleno + medidos);
    // The old values must come through unchanged, with the filler between them and the clip's. A
    // clip without sound adds no values of its own, though the filler is still written.
    QCOMPARE(n.mid(0, niveles), QList<float>(niveles, -30.0f));
    QCOMPARE(n.mid(niveles, relleno), QList<float>(relleno, -100.0f));
    if (medidos > 0)
        QVERIFY(n.at(niveles + relleno) > -40);  // the clip's tone
    QCOMPARE(escribirTiemposDe(e.sesion->miniaturas()), miniaturas);
    QCOMPARE(e.sesion->miradas().size(), miradas);
    QCOMPARE(e.sesion->miradas().first().t, 20.0);
    // One text when the analysis starts and one "-" when it ends; a missing "-" would leave the
    // session showing work for ever.
    QCOMPARE(e.trabajando, (QStringList{QStringLiteral("Escuchando y mirando «") + QFileInfo(clip).completeBaseName()
                                            + QStringLiteral("»…"),
                                        QStringLiteral("-")}));
    // The rebuild shows the clip's start.
    QCOMPARE(escribirTiempos(*e.reconstrucciones), QStringLiteral("20"));
}

// The engine gives word times from the start of the clip, and the session must add the clip's
// offset: "hola" at 1.0-1.5 becomes 21-21.5. The word that was there before keeps its time and
// stays in front.
void PruebaMusica::clipConVoz()
{
    Escena e(QStringLiteral("0-20"));
    MotorVoz::Transcripcion t;
    t.palabras = {{QStringLiteral("hola"), 1.0, 1.5}, {QStringLiteral("amigos"), 1.6, 2.2}};
    t.confianza = 0.9;
    e.voz->respuestas.insert(QStringLiteral("es-US"), t);
    e.sesion->ponerVoz({{QStringLiteral("antes"), 3, 4}});
    QVERIFY(esperar(e.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final)));
    QStringList palabras;
    for (const EdicionVideo::Palabra& p : e.sesion->voz())
        palabras.append(QStringLiteral("%1 %2-%3").arg(p.texto).arg(p.inicio).arg(p.fin));
    QCOMPARE(palabras, (QStringList{"antes 3-4", "hola 21-21.5", "amigos 21.6-22.2"}));
    // Spoken parts are numbered under the clip's source and placed on the common clock.
    const QList<EdicionVideo::Parte> partes = e.sesion->partes();
    QVERIFY(!partes.isEmpty());
    // Numbers run from 1 without gaps. The end allows a hundredth of a second beyond 28, as a
    // margin for rounding in the clip's length.
    for (qsizetype i = 0; i < partes.size(); ++i) {
        QCOMPARE(partes.at(i).id, QStringLiteral("c1p%1").arg(i + 1));
        QVERIFY(partes.at(i).inicio >= 20);
        QVERIFY(partes.at(i).fin <= 28.01);
    }
    QVERIFY(std::any_of(partes.cbegin(), partes.cend(), [](const EdicionVideo::Parte& p) { return p.texto.contains(u"hola"); }));
}

// Undo takes back the edit and not the reading of the file, so redo can put the piece back without
// opening or analysing the clip again.
void PruebaMusica::deshacerClip()
{
    Escena e(QStringLiteral("0-20"));
    QVERIFY(esperar(e.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))), LugarClip::final)));
    // Kept from before the undo, to show that the parts are the same list afterwards.
    const QList<EdicionVideo::Parte> partes = e.sesion->partes();
    QCOMPARE(e.sesion->obtenerNombreDeshacer(), std::optional<QString>(QStringLiteral("Añadir clip")));
    QVERIFY(e.sesion->deshacer());
    vaciarCola();
    // The piece goes; the source, the length and the analysis stay for a redo.
    QCOMPARE(e.piezas(), QStringLiteral("0-20"));
    QCOMPARE(e.sesion->fuentes().size(), 2);
    QCOMPARE(e.sesion->duracion(), 22.0);
    QCOMPARE(e.sesion->partes(), partes);
    e.sesion->rehacer();
    QCOMPARE(e.piezas(), QStringLiteral("0-20 20-22"));
}

void PruebaMusica::clipsUnoTrasOtro()
{
    Escena e(QStringLiteral("0-20"));
    // 200 values cover the 20 s exactly, so no filler gets in between and value 200 must be the
    // first of the clip.
    e.sesion->ponerNiveles(QList<float>(200, -30.0f));
    // A second addition (another request, or a drop) while the first is still being analysed.
    QCoro::Task<bool> primero = e.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final);
    QCoro::Task<bool> segundo = e.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))), LugarClip::final);
    // The second is awaited first on purpose: it can only finish after the first, so waiting in
    // this order also proves that the queue moves without anyone waiting on its head.
    QVERIFY(esperar(std::move(segundo)));
    QVERIFY(esperar(std::move(primero)));

    // The second starts only once the first is merged.
    QCOMPARE(e.trabajando, (QStringList{"Escuchando y mirando «ocho»…", "-", "Escuchando y mirando «dos»…", "-"}));
    // The second clip starts at 28, after the first one's 8 s. Had it taken its offset when it was
    // asked for, both would have claimed 20.
    QCOMPARE(e.piezas(), QStringLiteral("0-20 20-28 28-30"));
    QCOMPARE(e.sesion->fuentes().at(2).desde, 28.0);
    QCOMPARE(escribirPartes(e.sesion->partes()), QStringLiteral("c1p1 20-28, c2p1 28-30"));
    // The first clip's loudness right after the first source's, the second's silence after it.
    QCOMPARE(e.sesion->niveles().size(), 280);
    QVERIFY(e.sesion->niveles().at(200) > -40);
    QCOMPARE(escribirTiemposDe(e.sesion->miniaturas()), QStringLiteral("0 5 10 15 20 21 22 23 24 25 26 27 28 29"));
    // Looks are half a second apart, so the first clip's 16 go from 20 to 27.5. Position 15 is its
    // last, and the second clip's four follow straight on.
    QCOMPARE(escribirTiemposDe(e.sesion->miradas()).split(u' ').mid(15), (QStringList{"27.5", "28", "28.5", "29", "29.5"}));
}

// Additions under way or waiting in the queue must end with false when their session is destroyed,
// not hang or touch it. The tasks are locals here, so they outlive the scene and can still be
// awaited.
void PruebaMusica::sesionSeVaConClipsEnCola()
{
    auto e = std::make_unique<Escena>(QStringLiteral("0-20"));
    QCoro::Task<bool> primero = e->sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("dos.mp4"))), LugarClip::final);
    QCoro::Task<bool> segundo = e->sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("a.mp4"))), LugarClip::final);
    e.reset();
    QCOMPARE(esperar(std::move(segundo)), false);
    QCOMPARE(esperar(std::move(primero)), false);
}

// Joins an 8 s clip to a real 8 s source, then lays a song, and looks at what reaches the player:
// the new cut list and the second it should show.
void PruebaMusica::clipYCancionReales()
{
    // A real source, a real player's cut list and the real engines of sound and pictures.
    const QString fuente = medioPrueba(MedioPrueba::Variante::sencillo);
    Escena e(QStringLiteral("0-8"), {8});
    const MedioVideo medio = MedioVideo::sondear(fuente);
    // Replaces the scene's made-up source with the probed medium, so the cut list handed to the
    // player is built from a file that exists.
    e.sesion->ponerFuentes({{medio, 0, medio.duracion}});
    e.sesion->ponerNiveles(calcularNiveles(fuente));
    e.sesion->ponerMiniaturas(esperar(EdicionVideo::generarMiniaturas(fuente, 8)));
    ReproductorFalso reproductor;
    e.sesion->ponerReproductor(&reproductor);

    QVERIFY(esperar(e.sesion->agregarClip(QUrl::fromLocalFile(archivo(QStringLiteral("ocho.mp4"))), LugarClip::final)));
    QCOMPARE(e.sesion->duracion(), 16.0);
    QCOMPARE(e.sesion->niveles().size(), 160);
    // The first 80 values are the source's; from there on they are the clip's, and its tone must
    // show as sound instead of filler.
    for (float v : e.sesion->niveles().mid(80))
        QVERIFY(v > -40 && v < 0);
    QCOMPARE(escribirTiemposDe(e.sesion->miniaturas()), QStringLiteral("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
    for (const EdicionVideo::Miniatura& m : e.sesion->miniaturas())
        QVERIFY(!m.imagen.isNull() && m.imagen.width() <= 160 && m.imagen.height() <= 160);
    QCOMPARE(reproductor.reemplazos.size(), 1);
    QCOMPARE(reproductor.reemplazos.last().resultado.duracion, 16.0);
    QCOMPARE(reproductor.reemplazos.last().segundos, 8.0);  // where the clip starts

    // A song from libavfilter's sine, laid from the playhead.
    reproductor.ponerTiempo(10);
    const std::optional<QUuid> id =
        esperar(e.sesion->agregarMusica(QUrl::fromLocalFile(archivo(QStringLiteral("sonido.m4a"))), 10, std::nullopt));
    QVERIFY(id);
    const Musica m = *e.sesion->buscarMusica(*id);
    QCOMPARE(m.inicio, 10.0);
    // Encoded sound rarely lasts a round number, hence the small margin here and the one value of
    // slack in the levels below. From 10 the song fits within the 16 s, so it is laid whole.
    QVERIFY(std::abs(m.largoCancion - 4) < 0.05);
    QCOMPARE(m.duracion, m.largoCancion);
    QVERIFY(std::abs(m.niveles.size() - 40) <= 1);
    QVERIFY(m.niveles.at(10) > -40);
    QCOMPARE(reproductor.reemplazos.size(), 2);
    QCOMPARE(reproductor.reemplazos.last().segundos, 10.0);  // the playhead stays
}

// One request for each kind of operation, worded so that the keyword rules can settle it. The song
// row keeps its pieces as they were, since music does not touch the cuts.
void PruebaMusica::porElPedido_data()
{
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QStringList>("adjuntos");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("fundido") << "0-4 6-10 12-16 17-20" << "pon fundido a negro entre las partes" << QStringList()
                             << "Puse fundido a negro en los 3 cortes." << "0-4 6-10! 12-16! 17-20!";
    QTest::newRow("clip al principio") << "0-20" << "junta este clip al principio" << QStringList{"dos.mp4"}
                                       << "Añadí el clip al principio. Ya dura 0:22." << "20-22 0-20";
    QTest::newRow("cancion adjunta") << "0-20" << "pon esta canción desde el 0:05" << QStringList{"diez.wav"}
                                     << "Puse «diez» de 0:05 a 0:15." << "0-20";
}

// The whole road of a typed request: the keyword rules choose the operation, no service asked.
void PruebaMusica::porElPedido()
{
    QFETCH(QString, piezas);
    QFETCH(QString, pedido);
    QFETCH(QStringList, adjuntos);
    QFETCH(QString, respuesta);
    QFETCH(QString, esperado);

    // The rules are one shared object, so they are set to the factory ones here and do not depend
    // on what ran before.
    ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    Escena e(piezas);
    // Clears the steps and records the scene came with, so the last step can only come from this
    // request.
    e.sesion->ponerPasos({});
    e.sesion->ponerRegistros({});
    e.sesion->ponerUrl(QUrl::fromLocalFile(archivo(QStringLiteral("playa.mp4"))));
    e.sesion->ponerEstado(EdicionVideo::Estado::listo());
    e.sesion->ponerVisible(true);
    QList<QUrl> urls;
    for (const QString& a : adjuntos)
        urls.append(QUrl::fromLocalFile(archivo(a)));
    e.sesion->pedir(pedido, urls);
    // pedir returns before the work is done, so the loop runs until the thinking step has been
    // replaced. Calling last() needs a list that is not empty, so pedir must have added its step
    // by the time it returns.
    QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().last().tipo != Tipo::pensando, 20000);
    QCOMPARE(e.sesion->pasos().last().texto, respuesta);
    QCOMPARE(e.sesion->pasos().last().tipo, Tipo::hecho);
    QCOMPARE(e.piezas(), esperado);
    QVERIFY(pedidos_.isEmpty());
}

// "leyendo" opens the other file while the song or clip is being read, "analizando" once the
// clip's analysis has begun. A song has no such second stage, so it has a single row.
void PruebaMusica::otraAperturaDurante_data()
{
    QTest::addColumn<QString>("operacion");  // what the service decides
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("momento");    // when the tab opens another file
    QTest::addColumn<QString>("pedido");     // words of two operations: the service decides

    QTest::newRow("canción, mientras se lee") << "musica" << "diez.wav" << "leyendo"
                                              << "pon esta canción de fondo con un título";
    QTest::newRow("clip, mientras se lee") << "clip" << "ocho.mp4" << "leyendo" << "junta los vídeos y pon un título";
    QTest::newRow("clip, mientras se escucha y se mira") << "clip" << "ocho.mp4" << "analizando"
                                                         << "junta los vídeos y pon un título";
}

// A request the service decides; the song or clip it brings is still being read or analysed when
// the tab opens another file. What comes back late belongs to the old video: none of it lands on
// the new one, and the new one's request list and undo stay as the opening left them.
void PruebaMusica::otraAperturaDurante()
{
    QFETCH(QString, operacion);
    QFETCH(QString, nombre);
    QFETCH(QString, momento);
    QFETCH(QString, pedido);

    // The fake service gives the row's operation 0.93 against 0.04 for another, a clear decision,
    // so the request goes on to that operation.
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [operacion](const ServicioFalso::Peticion&) {
        const QJsonObject q{{QStringLiteral("probabilities"), QJsonObject{{operacion, 0.93}, {QStringLiteral("efecto"), 0.04}}},
                            {QStringLiteral("confidence"), 0.95}};
        return ServicioFalso::json(QJsonObject{{QStringLiteral("answers"), QJsonObject{{QStringLiteral("q"), q}}}});
    });
    ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    Escena e(QStringLiteral("0-20"));
    e.sesion->ponerPasos({});
    e.sesion->ponerRegistros({});
    e.sesion->ponerUrl(QUrl::fromLocalFile(archivo(QStringLiteral("playa.mp4"))));
    e.sesion->ponerLlave(QStringLiteral("tv_llave"));
    e.sesion->ponerEstado(EdicionVideo::Estado::listo());
    e.sesion->ponerVisible(true);

    // What opening a 12 s file does to the tab, on the next turn of the loop after `momento`.
    bool abierta = false;
    const auto abrirOtro = [&] {
        if (abierta)
            return;
        abierta = true;
        // Put off to the next turn so that the session is not emptied in the middle of its own
        // signal. With the session as context, the call is dropped if the session goes first.
        QTimer::singleShot(0, e.sesion.get(), [&] {
            EdicionVideo& s = *e.sesion;
            s.ponerPasos({});
            s.ponerRegistros({});
            s.ponerOperacionDe({});
            s.ponerAdjuntosDe({});
            s.ponerMusica({});
            s.ponerPartes({});
            s.ponerMiradas({});
            s.ponerNiveles({});
            s.ponerMiniaturas({});
            s.vaciarHistorial();
            s.ponerFuentes(crearFuentes({12}));
            s.ponerDuracion(12);
            s.ponerPiezas(leerPiezas(QStringLiteral("0-12")));
            s.empezarApertura();
        });
    };
    // Kept so that the hook can be removed before the checks; its lambda refers to locals of this
    // function.
    QMetaObject::Connection gancho;
    if (momento == u"leyendo") {
        // Tavro's answer is written down just before the operation starts reading the file.
        gancho = QObject::connect(&Bitacora::compartida(), &Bitacora::registrosCambio, e.sesion.get(), [&] {
            // value(0) gives a null id when there is no record, as happens once the other file is
            // open, and the search result is checked before use.
            const Bitacora::Registro* r = Bitacora::compartida().buscarRegistro(e.sesion->registros().value(0));
            if (r && std::any_of(r->trazas.cbegin(), r->trazas.cend(),
                                 [](const Bitacora::Traza& t) { return t.tipo == Bitacora::Traza::Tipo::tavro; }))
                abrirOtro();
        });
    } else {
        // The signal also comes when the work ends, with no text, so only the text for a clip
        // being analysed opens the other file.
        gancho = QObject::connect(e.sesion.get(), &EdicionVideo::trabajandoCambio, e.sesion.get(), [&] {
            if (e.sesion->trabajando().value_or(QString()).startsWith(QStringLiteral("Escuchando y mirando")))
                abrirOtro();
        });
    }
    e.sesion->pedir(pedido, {QUrl::fromLocalFile(archivo(nombre))});
    // The flag is set one turn before the session really changes; the loop below runs that turn as
    // well as the late results.
    QTRY_VERIFY_WITH_TIMEOUT(abierta, 20000);
    // Let whatever the old request still had coming arrive: every reading and analysis ends on
    // the workers, and what they hand back is delivered, stage after stage.
    for (int i = 0; i < 12; ++i) {
        // Each round waits for the workers and then delivers what they posted, which may start a
        // further stage on them. A single round would see only the first stage, and the checks
        // could pass before the late results arrived.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        vaciarCola();
    }
    QObject::disconnect(gancho);

    // Confirms that the request took the service's road; otherwise the emptiness checked below
    // could just mean that nothing had started.
    QVERIFY(servicio_->ultima(QStringLiteral("POST"), QStringLiteral("/v1/decide")));
    QVERIFY(e.sesion->pasos().isEmpty());
    QVERIFY(e.sesion->historial().isEmpty());
    QVERIFY(e.sesion->musica().isEmpty());
    QCOMPARE(e.sesion->fuentes().size(), 1);
    // Together with the single source and the piece 0-12, this shows that the late clip did not
    // stretch the new video: added to it, the clip would have made it 20 s long.
    QCOMPARE(e.sesion->duracion(), 12.0);
    QCOMPARE(e.piezas(), QStringLiteral("0-12"));
    QVERIFY(e.sesion->partes().isEmpty());
    QVERIFY(e.sesion->niveles().isEmpty());
    QVERIFY(e.sesion->miniaturas().isEmpty());
    QVERIFY(e.sesion->miradas().isEmpty());
}

// Supplies main with the Qt application the tests need. The .moc include after it is required
// because the class with Q_OBJECT is declared in a .cpp and not in a header.
QTEST_MAIN(PruebaMusica)
#include "PruebaMusica.moc"
