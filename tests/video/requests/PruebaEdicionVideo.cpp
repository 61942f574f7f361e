/*
 * Checks an EdicionVideo session apart from cutting: its defaults, display texts, undo and redo,
 * selection, thumbnails, edited duration, delayed rebuilds and change signals. Undo tests write a
 * session's history as letters; aplicarCambio makes the change for a letter, and estadoTras
 * repeats the surviving letters in a new session to get the expected state. That comparison works
 * because the helpers derive element ids from names. Tests that depend on time hand the session a
 * RelojVirtual and move it by hand, so no test waits, and calls the session posts for later are
 * delivered with sendPostedEvents.
 */
#include "support/RelojVirtual.h"
#include "video/model/AjustesVideo.h"
#include "video/model/Casos.h"
#include "video/model/ColorRGB.h"
#include "video/model/Geometria.h"
#include "video/model/Herramienta.h"
#include "video/model/Musica.h"
#include "video/model/Seleccion.h"
#include "video/model/Superpuesto.h"
#include "video/model/Transicion.h"
#include "video/model/Trazo.h"
#include "video/render/ComposicionVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Operacion = EdicionVideo::Operacion;
using Pieza = EdicionVideo::Pieza;

// The "caso" column of seleccionRevisada_data carries this enum through Qt's meta-type system. The
// macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Seleccion::Caso)

namespace {

constexpr double infinito = std::numeric_limits<double>::infinity();
constexpr double noNumero = std::numeric_limits<double>::quiet_NaN();

// Ids that the expected state can make again.
QUuid idFijo(const QString& nombre)
{
    // A version 5 UUID is computed from its name, so "pieza0" gives the same id in every session.
    // Random ids would make two equally built edits compare as different.
    return QUuid::createUuidV5(QUuid(), nombre);
}

// The named changes of the undo tables; each touches a different part of the edit, and a letter's
// n-th use makes the same element every time.
QString nombreDeCambio(QChar letra)
{
    switch (letra.unicode()) {
    case 'A': return QStringLiteral("Quitar");
    case 'B': return QStringLiteral("Añadir texto");
    case 'C': return QStringLiteral("Añadir música");
    case 'D': return QStringLiteral("Formato");
    case 'E': return QStringLiteral("Silenciar");
    }
    // Only the letters A to E have a name; others give a null string, and aplicarCambio ignores
    // them.
    return {};
}

// Changes the session through its setters and records no undo step. A caller that wants the change
// to be undoable must call recordar before this.
void aplicarCambio(EdicionVideo& s, QChar letra)
{
    switch (letra.unicode()) {
    case 'A': {
        auto piezas = s.piezas();
        Pieza p;
        // The number comes from the current size, so after an undo the next use makes the same id
        // again. In "AB<A" the second A makes "pieza1", just as in "AA".
        p.id = idFijo(QStringLiteral("pieza%1").arg(piezas.size()));
        p.inicio = piezas.size();
        p.fin = piezas.size() + 1;
        piezas.append(p);
        s.ponerPiezas(piezas);
        // The last cut is set beside the pieces but is not part of the snapshots that estadoDe
        // builds, so the tests check it separately.
        s.ponerUltimo(EdicionVideo::Ultimo{Operacion::quitar, p.inicio, p.fin});
        break;
    }
    case 'B': {
        auto superpuestos = s.superpuestos();
        Superpuesto o;
        o.id = idFijo(QStringLiteral("texto%1").arg(superpuestos.size()));
        o.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola %1").arg(superpuestos.size()));
        o.fin = 2;
        superpuestos.append(o);
        s.ponerSuperpuestos(superpuestos);
        break;
    }
    case 'C': {
        auto musica = s.musica();
        Musica m;
        m.id = idFijo(QStringLiteral("cancion%1").arg(musica.size()));
        m.duracion = 10 + musica.size();
        musica.append(m);
        s.ponerMusica(musica);
        break;
    }
    case 'D': {
        AjustesVideo a = s.ajustes();
        a.formato = AjustesVideo::Formato::vertical;
        // The format is the same after the first use, but the frame rate keeps rising, 30, 35, 40,
        // so each use really changes the settings.
        a.fps += 5;
        s.ponerAjustes(a);
        break;
    }
    case 'E': {
        auto piezas = s.piezas();
        // Toggling changes existing pieces without touching their ids. A second E takes back the
        // first, and with no pieces there is nothing to toggle.
        for (Pieza& p : piezas)
            p.mudo = !p.mudo;
        s.ponerPiezas(piezas);
        break;
    }
    }
}

QStringList nombresDe(const QString& letras)
{
    QStringList nombres;
    for (QChar c : letras)
        nombres << nombreDeCambio(c);
    return nombres;
}

// Redo steps keep snapshot and name together as pairs, while undo names come from their own list;
// this brings the redo side into the same form for comparison.
QStringList nombresRehacer(const EdicionVideo& s)
{
    QStringList nombres;
    for (const auto& [instantanea, nombre] : s.rehechos())
        nombres << nombre;
    return nombres;
}

// The edit after applying the letters to a new session, without undo steps.
EdicionVideo::Instantanea estadoTras(const QString& letras)
{
    // Takes letters only: "<" and ">" are not understood here, so the tables state the changes
    // that remain after all undos and redos.
    EdicionVideo s;
    for (QChar c : letras)
        aplicarCambio(s, c);
    return {s.piezas(), s.superpuestos(), s.musica(), s.ajustes()};
}

// Collects the four parts that undo restores. Sources, selection and the last cut are left out, so
// a comparison of two states says nothing about them.
EdicionVideo::Instantanea estadoDe(const EdicionVideo& s)
{
    return {s.piezas(), s.superpuestos(), s.musica(), s.ajustes()};
}

QImage imagenDeColor(QColor color)
{
    // RGB32 has no transparency, and the pure colours used here fit its 8 bits per channel, so the
    // colour read back from the pixel equals the one put in.
    QImage imagen(1, 1, QImage::Format_RGB32);
    imagen.fill(color);
    return imagen;
}

// One piece of a cut list: "inicio-fin[/velocidad][+transicion:duracion]".
Pieza leerPieza(const QString& texto)
{
    Pieza p;
    QString resto = texto;
    // The suffixes are taken off from the right, transition first. If the speed were read first,
    // the "2+disolver:1" of "0-4/2+disolver:1" would not parse as a number.
    if (const qsizetype mas = resto.indexOf(u'+'); mas >= 0) {
        const QStringList t = resto.mid(mas + 1).split(u':');
        p.transicion = desdeValorCrudo<Transicion>(t[0]);
        p.duracionTransicion = t[1].toDouble();
        resto = resto.left(mas);
    }
    if (const qsizetype barra = resto.indexOf(u'/'); barra >= 0) {
        p.velocidad = resto.mid(barra + 1).toDouble();
        resto = resto.left(barra);
    }
    // The minus sign is the separator, so negative times cannot be written: "-1-3" would be read
    // as 0 to 1.
    const QStringList extremos = resto.split(u'-');
    p.inicio = extremos[0].toDouble();
    p.fin = extremos[1].toDouble();
    return p;
}

} // namespace

// Each test builds its own session, so the order of the slots does not matter, except for the
// operation names, which are shared by the whole program and reset in cleanup.
class PruebaEdicionVideo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row. Without it the names
    // set by nombreDeOperacion would stay in force and could break the raw-name check in
    // tablaDeOperaciones.
    void cleanup() { usarNombresDeReglas({}); }

    void sesionNueva();
    void formatearDuracion_data();
    void formatearDuracion();
    void minutosSegundos_data();
    void minutosSegundos();
    void tablaDeOperaciones_data();
    void tablaDeOperaciones();
    void valorCrudoDesconocido_data();
    void valorCrudoDesconocido();
    void nombreDeOperacion_data();
    void nombreDeOperacion();
    void deshacerRehacer_data();
    void deshacerRehacer();
    void deshacerSinHistorial();
    void seleccionRevisada_data();
    void seleccionRevisada();
    void fuentesFueraDelHistorial();
    void vaciarHistorial();
    void reconstruccionTrasDeshacer();
    void agrupando_data();
    void agrupando();
    void buscarMiniatura_data();
    void buscarMiniatura();
    void buscarMiniaturaSinMiniaturas();
    void duracionEditada_data();
    void duracionEditada();
    void programarReconstruccion_data();
    void programarReconstruccion();
    void reconstruccionProgramadaRevisaSeleccion();
    void reconstruccionProgramadaSinSesion();
    void avisaSoloSiCambia();
    void zonasDifuminadas();
    void reproductorYExportacion();
};

// Pins the state of a session before any video is loaded. Other tests lean on these defaults, for
// example avisaSoloSiCambia, which writes them again and expects silence.
void PruebaEdicionVideo::sesionNueva()
{
    const EdicionVideo s;
    QCOMPARE(s.estado(), EdicionVideo::Estado::vacio());
    QVERIFY(!s.visible());
    QVERIFY(!s.url());
    QCOMPARE(s.duracion(), 0.0);
    QCOMPARE(s.ajustes(), AjustesVideo{});
    QCOMPARE(s.ajustes().fps, 30);
    QCOMPARE(s.ajustes().formato, AjustesVideo::Formato::original);
    QCOMPARE(s.ajustes().encaje, AjustesVideo::Encaje::encajar);
    QCOMPARE(s.ajustes().fondo, AjustesVideo::Fondo::negro);
    QVERIFY(!s.ajustes().ladoMaximo);
    // A default QSizeF is (-1, -1), so this checks that the size starts as a real zero.
    QCOMPARE(s.tamanoOriginal(), QSizeF(0, 0));
    QCOMPARE(s.idiomaVoz(), QStringLiteral("es-US"));
    QVERIFY(s.piezas().isEmpty());
    QVERIFY(s.superpuestos().isEmpty());
    QVERIFY(s.musica().isEmpty());
    QVERIFY(s.miniaturas().isEmpty());
    QVERIFY(!s.seleccion());
    QCOMPARE(s.herramienta(), Herramienta::tavro);
    // The video size is 16 × 9 although the original size is still 0 × 0, so a ratio can be taken
    // from it before a video is loaded.
    QCOMPARE(s.tamanoVideo(), QSizeF(16, 9));
    QVERIFY(s.pasos().isEmpty());
    QVERIFY(!s.exportando());
    QVERIFY(!s.llave());
    QVERIFY(s.fuentes().isEmpty());
    QVERIFY(!s.trabajando());
    QVERIFY(s.historial().isEmpty());
    QVERIFY(s.nombres().isEmpty());
    QVERIFY(s.rehechos().isEmpty());
    QVERIFY(!s.ultimo());
    QVERIFY(!s.creacionID());
    QVERIFY(!s.nombre());
    QVERIFY(!s.esImagen());
    QVERIFY(!s.ultimoGuardado());
    QCOMPARE(s.pincel(), Trazo::Pincel::lapiz);
    QCOMPARE(s.grosorPincel(), 0.012);
    // The outer parentheses keep the commas inside the braces from being read as separate
    // arguments of the macro.
    QCOMPARE(s.colorPincel(), (ColorRGB{0.9, 0.22, 0.2}));
    QVERIFY(!s.comparando());
    QVERIFY(!s.recortando());
    QCOMPARE(s.borradorRecorte(), (Geometria::Rect{0, 0, 1, 1}));
    QVERIFY(!s.proporcionRecorte());
    QVERIFY(!s.reconstruccionPendiente());
    QVERIFY(s.marcas().isEmpty());
    QVERIFY(!s.marcadoEn());
    QCOMPARE(s.progresoExportar(), 0.0);
    QVERIFY(!s.hayExportacion());
    QCOMPARE(s.obtenerNombreDeshacer(), std::nullopt);
    QCOMPARE(s.obtenerNombreRehacer(), std::nullopt);
}

// Below 60 the value is rounded and shown in seconds; from 60 on it is shown as minutes and
// seconds with the fraction dropped. The form is chosen before rounding, so 59.6 gives "60 s" and
// not "1:00".
void PruebaEdicionVideo::formatearDuracion_data()
{
    QTest::addColumn<double>("segundos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("59,4 redondea abajo") << 59.4 << "59 s";
    QTest::newRow("59,6 redondea a 60 s") << 59.6 << "60 s";
    QTest::newRow("60 es un minuto") << 60.0 << "1:00";
    QTest::newRow("125,9 pierde la fracción") << 125.9 << "2:05";
    QTest::newRow("una hora en minutos") << 3600.0 << "60:00";
    QTest::newRow("infinito") << infinito << "0:00";
    QTest::newRow("no es un número") << noNumero << "0:00";
    QTest::newRow("cero") << 0.0 << "0 s";
    QTest::newRow("negativo") << -3.2 << "-3 s";
    // A tie goes to the even number, so 2.5 gives 2; rounding halves upwards would give 3.
    QTest::newRow("medio segundo, al par") << 2.5 << "2 s";
}

void PruebaEdicionVideo::formatearDuracion()
{
    QFETCH(double, segundos);
    QFETCH(QString, texto);
    QCOMPARE(EdicionVideo::formatearDuracion(segundos), texto);
}

// Here the fraction is dropped at every size, so 59.9 stays at "0:59", and minutes run past 59:
// 3725 = 62 × 60 + 5. Negative and non-finite values give "0:00", while formatearDuracion shows a
// negative value with its sign.
void PruebaEdicionVideo::minutosSegundos_data()
{
    QTest::addColumn<double>("segundos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("59,9") << 59.9 << "0:59";
    QTest::newRow("61") << 61.0 << "1:01";
    QTest::newRow("600") << 600.0 << "10:00";
    QTest::newRow("sin campo de horas") << 3725.0 << "62:05";
    QTest::newRow("cero") << 0.0 << "0:00";
    QTest::newRow("fracción bajo un segundo") << 0.999 << "0:00";
    QTest::newRow("segundos de dos cifras") << 9.5 << "0:09";
    QTest::newRow("infinito") << infinito << "0:00";
    QTest::newRow("menos infinito") << -infinito << "0:00";
    QTest::newRow("no es un número") << noNumero << "0:00";
    QTest::newRow("negativo") << -1.5 << "0:00";
}

void PruebaEdicionVideo::minutosSegundos()
{
    QFETCH(double, segundos);
    QFETCH(QString, texto);
    QCOMPARE(formatearMinutosSegundos(segundos), texto);
}

void PruebaEdicionVideo::tablaDeOperaciones_data()
{
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("crudo");
    QTest::addColumn<QString>("icono");
    const char* filas[][2] = {
        {"quitar", "trash"},         {"dejar", "film"},         {"silenciar", "volume-mute"},
        {"acelerar", "play-forward"}, {"dividir", "cut"},        {"silencios", "pause"},
        {"deshacer", "arrow-undo"},  {"ajustar", "swap-horizontal"}, {"texto", "text"},
        {"estampa", "happy"},        {"transicion", "layers"},  {"imagen", "image"},
        {"musica", "musical-notes"}, {"clip", "film"},          {"formato", "crop"},
        {"fondo", "person"},         {"efecto", "color-palette"}, {"dibujar", "pencil"},
    };
    int orden = 0;
    for (const auto& [crudo, icono] : filas)
        QTest::newRow(crudo) << orden++ << QString::fromLatin1(crudo) << QString::fromLatin1(icono);
}

void PruebaEdicionVideo::tablaDeOperaciones()
{
    QFETCH(int, orden);
    QFETCH(QString, crudo);
    QFETCH(QString, icono);
    const QList<Operacion> todas = todosLosCasos<Operacion>();
    // QVERIFY leaves the function when it fails, so the index below is not used beyond the end of
    // the list.
    QVERIFY(orden < todas.size());
    const Operacion operacion = todas[orden];
    // The raw name is checked in both directions, since reading it back must give the same
    // operation.
    QCOMPARE(valorCrudo(operacion), crudo);
    QCOMPARE(desdeValorCrudo<Operacion>(crudo), operacion);
    QCOMPARE(darIcono(operacion), icono);
    // Without a rule the raw name is shown.
    QCOMPARE(obtenerNombre(operacion), crudo);
}

// Raw names are matched exactly: a capital letter, an accent or a trailing space is enough to give
// no operation. The display name "Quitar" is not accepted in place of "quitar" either.
void PruebaEdicionVideo::valorCrudoDesconocido_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("vacío") << QString();
    QTest::newRow("nombre de fábrica") << "Quitar";
    QTest::newRow("mayúsculas") << "QUITAR";
    QTest::newRow("con acento") << "transición";
    QTest::newRow("con espacio") << "quitar ";
}

void PruebaEdicionVideo::valorCrudoDesconocido()
{
    QFETCH(QString, texto);
    QCOMPARE(desdeValorCrudo<Operacion>(texto), std::nullopt);
}

// A rule replaces the raw name for its own operation only. A rule with an empty name still counts
// and gives an empty text, while a missing rule falls back to the raw name.
void PruebaEdicionVideo::nombreDeOperacion_data()
{
    QTest::addColumn<bool>("conReglas");
    QTest::addColumn<QStringList>("reglas");  // raw name, display name, raw name, …
    QTest::addColumn<QString>("crudo");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("sin reglas") << false << QStringList() << "dejar" << "dejar";
    QTest::newRow("con su regla") << true << QStringList{"dejar", "Dejar solo eso"} << "dejar" << "Dejar solo eso";
    QTest::newRow("renombrada") << true << QStringList{"quitar", "Borrar trozos", "dejar", "Dejar solo eso"} << "quitar"
                                << "Borrar trozos";
    QTest::newRow("sin regla propia") << true << QStringList{"dejar", "Dejar solo eso"} << "efecto" << "efecto";
    QTest::newRow("regla sin nombre") << true << QStringList{"clip", ""} << "clip" << "";
}

void PruebaEdicionVideo::nombreDeOperacion()
{
    QFETCH(bool, conReglas);
    QFETCH(QStringList, reglas);
    QFETCH(QString, crudo);
    QFETCH(QString, nombre);
    if (conReglas) {
        QHash<QString, QString> tabla;
        // Reads the list in pairs; the bound i + 1 means that a last entry without a partner is
        // ignored.
        for (qsizetype i = 0; i + 1 < reglas.size(); i += 2)
            tabla.insert(reglas[i], reglas[i + 1]);
        // The table is captured by copy because the function stays installed after this test
        // returns, until cleanup replaces it. The contains check is needed because value() returns
        // an empty string for a missing key too, which would look like a rule with an empty name.
        usarNombresDeReglas([tabla](const QString& c) -> std::optional<QString> {
            if (!tabla.contains(c))
                return std::nullopt;
            return tabla.value(c);
        });
    }
    // The operation is still found by its raw name, whatever display name the rules give it.
    const std::optional<Operacion> operacion = desdeValorCrudo<Operacion>(crudo);
    QVERIFY(operacion);
    QCOMPARE(obtenerNombre(*operacion), nombre);
}

void PruebaEdicionVideo::deshacerRehacer_data()
{
    // Letters are named changes, "<" an undo, ">" a redo.
    QTest::addColumn<QString>("secuencia");
    QTest::addColumn<QString>("estado");         // the letters whose changes the edit must hold
    QTest::addColumn<QString>("deshacer");       // names of the undo stack, oldest first
    QTest::addColumn<QString>("rehacer");        // names of the redo stack, oldest first
    QTest::addColumn<bool>("ultimoDeshacer");    // what the last undo returned
    QTest::addColumn<bool>("conUltimo");         // the last cut is still known
    // After A and B the undo stack is A B. Two undos move B and then A to the redo stack, and the
    // redo takes A back from its end, which leaves A to undo and B to redo.
    QTest::newRow("A B < < >") << "AB<<>" << "A" << "A" << "B" << true << false;
    QTest::newRow("un cambio deshecho") << "A<" << "" << "" << "A" << true << false;
    // A new change empties the redo stack, because its snapshots belong to a course of the edit
    // that no longer exists.
    QTest::newRow("un cambio nuevo vacía rehacer") << "A<B" << "B" << "B" << "" << true << false;
    QTest::newRow("las cuatro partes") << "ABCD<<<<" << "" << "" << "DCBA" << true << false;
    QTest::newRow("todo rehecho") << "ABCD<<<<>>>>" << "ABCD" << "ABCD" << "" << true << false;
    QTest::newRow("rehecho y deshecho") << "A<><" << "" << "" << "A" << true << false;
    // An undo forgets the last cut and the redo does not bring it back, although the pieces
    // return.
    QTest::newRow("rehacer no devuelve el corte") << "A<>" << "A" << "A" << "" << true << false;
    QTest::newRow("sin nada que deshacer") << "<" << "" << "" << "" << false << false;
    // The first undo succeeds and the second finds an empty stack, so the last result is false
    // while A stays available to redo.
    QTest::newRow("deshacer de más") << "A<<" << "" << "" << "A" << false << false;
    // A redo with an empty stack does nothing at all: the last cut is still known, unlike after a
    // redo that restores a step.
    QTest::newRow("sin nada que rehacer") << "A>" << "A" << "A" << "" << true << true;
    QTest::newRow("rehacer tras un cambio nuevo") << "AB<C>" << "AC" << "AC" << "" << true << false;
    QTest::newRow("mismo cambio dos veces") << "AA<" << "A" << "A" << "A" << true << false;
    QTest::newRow("un cambio de piezas sobre otro") << "AE<" << "A" << "A" << "E" << true << false;
    QTest::newRow("deshecho a medias") << "ABE<<" << "A" << "A" << "EB" << true << false;
    // The undo clears the last cut, but the A that follows sets a new one.
    QTest::newRow("corte nuevo tras deshacer") << "AB<A" << "AA" << "AA" << "" << true << true;
}

// Plays the sequence on one session, then compares state, both stacks, the last result and the
// names offered for the next undo and redo.
void PruebaEdicionVideo::deshacerRehacer()
{
    QFETCH(QString, secuencia);
    QFETCH(QString, estado);
    QFETCH(QString, deshacer);
    QFETCH(QString, rehacer);
    QFETCH(bool, ultimoDeshacer);
    QFETCH(bool, conUltimo);

    EdicionVideo s;
    // Sequences without an undo keep this start value, so their rows expect true.
    bool devuelto = true;
    for (QChar c : secuencia) {
        if (c == u'<') {
            devuelto = s.deshacer();
        } else if (c == u'>') {
            s.rehacer();
        } else {
            // The step has to be recorded before the change, since recordar takes the state at
            // that moment; in the other order an undo would return to the already changed edit.
            s.recordar(nombreDeCambio(c));
            aplicarCambio(s, c);
        }
    }

    // Ids are part of the comparison, so a restored element must be the same one and not a
    // look-alike.
    QCOMPARE(estadoDe(s), estadoTras(estado));
    QCOMPARE(s.nombres(), nombresDe(deshacer));
    QCOMPARE(nombresRehacer(s), nombresDe(rehacer));
    // Snapshots and names are two lists that must grow and shrink together; if their sizes
    // differed, an undo would be shown under the wrong name.
    QCOMPARE(s.historial().size(), s.nombres().size());
    QCOMPARE(devuelto, ultimoDeshacer);
    QCOMPARE(s.ultimo().has_value(), conUltimo);
    // The name offered is that of the newest step, the last letter of the column; an empty stack
    // gives no value, not an empty text.
    QCOMPARE(s.obtenerNombreDeshacer(),
             deshacer.isEmpty() ? std::nullopt : std::optional<QString>(nombreDeCambio(deshacer.back())));
    QCOMPARE(s.obtenerNombreRehacer(),
             rehacer.isEmpty() ? std::nullopt : std::optional<QString>(nombreDeCambio(rehacer.back())));
    QVERIFY(!s.ultimoGuardado());

    // Every step holds the edit as it was before its change: undoing all of it gives the start.
    while (s.deshacer()) {
    }
    QCOMPARE(estadoDe(s), estadoTras(QString()));
}

// The edit has content but no recorded step. A failed undo must leave everything as it was:
// pieces, selection, last cut, signals and preview.
void PruebaEdicionVideo::deshacerSinHistorial()
{
    EdicionVideo s;
    aplicarCambio(s, u'A');
    const Seleccion elegida{Seleccion::Caso::pieza, s.piezas().front().id};
    s.ponerSeleccion(elegida);
    int reconstrucciones = 0;
    s.ponerAlReconstruir([&](std::optional<double>) { ++reconstrucciones; });
    // The spy starts after the setup, so the signals of the first change and the selection are not
    // counted.
    QSignalSpy avisos(&s, &EdicionVideo::cambio);
    const auto antes = estadoDe(s);

    QVERIFY(!s.deshacer());
    // Rebuilds after an undo are posted calls. Delivering them here makes sure that a wrongly
    // posted one would be counted below.
    QCoreApplication::sendPostedEvents(&s, QEvent::MetaCall);

    QCOMPARE(estadoDe(s), antes);
    QCOMPARE(s.seleccion(), elegida);
    QVERIFY(s.ultimo());
    QVERIFY(s.rehechos().isEmpty());
    QVERIFY(avisos.isEmpty());
    QCOMPARE(reconstrucciones, 0);
}

// After an undo the selection is kept only if its element still exists. A transition is selected
// through the id of its piece, so it comes and goes with that piece.
void PruebaEdicionVideo::seleccionRevisada_data()
{
    QTest::addColumn<QChar>("cambio");           // the change whose element gets selected
    QTest::addColumn<Seleccion::Caso>("caso");
    QTest::addColumn<bool>("existiaAntes");       // the element was there before the change
    QTest::addColumn<bool>("quedaTrasDeshacer");
    QTest::newRow("pieza nueva") << QChar(u'A') << Seleccion::Caso::pieza << false << false;
    QTest::newRow("transición de una pieza nueva") << QChar(u'A') << Seleccion::Caso::transicion << false << false;
    QTest::newRow("texto nuevo") << QChar(u'B') << Seleccion::Caso::superpuesto << false << false;
    QTest::newRow("canción nueva") << QChar(u'C') << Seleccion::Caso::musica << false << false;
    QTest::newRow("pieza cambiada") << QChar(u'E') << Seleccion::Caso::pieza << true << true;
    QTest::newRow("transición de una pieza cambiada") << QChar(u'E') << Seleccion::Caso::transicion << true << true;
}

void PruebaEdicionVideo::seleccionRevisada()
{
    QFETCH(QChar, cambio);
    QFETCH(Seleccion::Caso, caso);
    QFETCH(bool, existiaAntes);
    QFETCH(bool, quedaTrasDeshacer);

    EdicionVideo s;
    // This piece is made without a step, so the undo below takes back only the change under test
    // and the piece itself stays.
    if (existiaAntes)
        aplicarCambio(s, u'A');
    s.recordar(nombreDeCambio(cambio));
    aplicarCambio(s, cambio);
    QUuid id;
    switch (caso) {
    case Seleccion::Caso::pieza:
    // Both cases take the id of the newest piece.
    case Seleccion::Caso::transicion: id = s.piezas().back().id; break;
    case Seleccion::Caso::superpuesto: id = s.superpuestos().back().id; break;
    case Seleccion::Caso::musica: id = s.musica().back().id; break;
    }
    const Seleccion elegida{caso, id};
    s.ponerSeleccion(elegida);

    QVERIFY(s.deshacer());
    const std::optional<Seleccion> esperada = quedaTrasDeshacer ? std::optional(elegida) : std::nullopt;
    QCOMPARE(s.seleccion(), esperada);

    // Redo brings the element back, not the selection that was dropped.
    s.rehacer();
    QCOMPARE(s.seleccion(), esperada);
}

// Sources are not part of the undo steps. Undoing "add clip" removes the piece 5-8 but leaves both
// sources, so a redone piece still finds the footage that starts at 5.
void PruebaEdicionVideo::fuentesFueraDelHistorial()
{
    EdicionVideo s;
    ComposicionVideo::Fuente primera;
    primera.duracion = 5;
    s.ponerFuentes({primera});
    aplicarCambio(s, u'A');

    // Adding a clip: its source and its piece.
    s.recordar(QStringLiteral("Añadir clip"));
    ComposicionVideo::Fuente clip;
    clip.desde = 5;
    clip.duracion = 3;
    s.ponerFuentes({primera, clip});
    auto piezas = s.piezas();
    Pieza p;
    p.inicio = 5;
    p.fin = 8;
    piezas.append(p);
    s.ponerPiezas(piezas);

    QVERIFY(s.deshacer());
    // This comparison does not see the sources, which is why they are checked one by one below.
    QCOMPARE(estadoDe(s), estadoTras(QStringLiteral("A")));
    QCOMPARE(s.fuentes().size(), 2);
    QCOMPARE(s.fuentes().back().desde, 5.0);
    QCOMPARE(s.fuentes().back().duracion, 3.0);
}

// Clearing the history must also end the open group. Otherwise the next change under the same key
// would join a step that is gone, and could not be undone.
void PruebaEdicionVideo::vaciarHistorial()
{
    RelojVirtual reloj;
    EdicionVideo s(nullptr, &reloj);
    for (QChar c : QStringLiteral("AB")) {
        s.recordar(nombreDeCambio(c));
        aplicarCambio(s, c);
    }
    QVERIFY(s.deshacer());
    s.recordarAgrupando(QStringLiteral("Brillo"), QStringLiteral("brillo"));

    // A new source: both stacks and the group go, the edit itself stays as it is.
    const auto antes = estadoDe(s);
    s.vaciarHistorial();
    QCOMPARE(estadoDe(s), antes);
    QVERIFY(s.historial().isEmpty());
    QVERIFY(s.nombres().isEmpty());
    QVERIFY(s.rehechos().isEmpty());
    QVERIFY(!s.ultimoGuardado());
    QVERIFY(!s.deshacer());

    // The next grouped change under the same key is a step of its own.
    s.recordarAgrupando(QStringLiteral("Brillo"), QStringLiteral("brillo"));
    // The clock has not moved between the two grouped calls, so only the clearing can separate
    // them. If the group were still open, no step would be added and the list would be empty.
    QCOMPARE(s.nombres(), QStringList{QStringLiteral("Brillo")});
}

// Each successful undo or redo asks for one rebuild, and not from inside the call. The time passed
// along is empty in each case.
void PruebaEdicionVideo::reconstruccionTrasDeshacer()
{
    EdicionVideo s;
    QList<std::optional<double>> tiempos;
    s.ponerAlReconstruir([&](std::optional<double> t) { tiempos.append(t); });
    for (QChar c : QStringLiteral("AB")) {
        s.recordar(nombreDeCambio(c));
        aplicarCambio(s, c);
    }

    // The edit is back when undo returns; the preview follows in a later turn.
    QVERIFY(s.deshacer());
    // Two undos in the same turn are not merged: two rebuilds arrive below.
    QVERIFY(s.deshacer());
    QCOMPARE(estadoDe(s), estadoTras(QString()));
    QVERIFY(tiempos.isEmpty());
    QCoreApplication::sendPostedEvents(&s, QEvent::MetaCall);
    QCOMPARE(tiempos, (QList<std::optional<double>>{std::nullopt, std::nullopt}));

    tiempos.clear();
    s.rehacer();
    QVERIFY(tiempos.isEmpty());
    QCoreApplication::sendPostedEvents(&s, QEvent::MetaCall);
    QCOMPARE(tiempos, (QList<std::optional<double>>{std::nullopt}));

    // Nothing to redo: no rebuild either.
    tiempos.clear();
    // After two undos and one redo a single step is left. The first call takes it and the second
    // finds nothing, so just one rebuild is expected.
    s.rehacer();
    s.rehacer();
    QCoreApplication::sendPostedEvents(&s, QEvent::MetaCall);
    QCOMPARE(tiempos, (QList<std::optional<double>>{std::nullopt}));
}

void PruebaEdicionVideo::agrupando_data()
{
    // Events "ms:acción": "g<clave>" a grouped change under that key (named after it),
    // "r" a plain change named "Quitar", "<" an undo, ">" a redo.
    QTest::addColumn<QStringList>("eventos");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QStringList>("rehacer");
    // The 2 s limit counts from the latest change of the group, not from its first. The change at
    // 3000 joins because only 1500 ms have passed since the one before it.
    QTest::newRow("0 s, 1,5 s y 3 s: un paso") << QStringList{"0:gbrillo", "1500:gbrillo", "3000:gbrillo"}
                                              << QStringList{"brillo"} << QStringList();
    QTest::newRow("otra clave 0,1 s después") << QStringList{"0:gbrillo", "100:gcontraste"}
                                             << QStringList{"brillo", "contraste"} << QStringList();
    // The limit itself is outside the group: 1999 ms joins, 2000 ms starts a new step.
    QTest::newRow("justo 2 s después") << QStringList{"0:gbrillo", "2000:gbrillo"} << QStringList{"brillo", "brillo"}
                                       << QStringList();
    QTest::newRow("casi 2 s después") << QStringList{"0:gbrillo", "1999:gbrillo"} << QStringList{"brillo"}
                                      << QStringList();
    QStringList rafaga;
    // Eleven changes over 5 s make one step, since no pause between them reaches 2 s.
    for (int ms = 0; ms <= 5000; ms += 500)
        rafaga << QStringLiteral("%1:gbrillo").arg(ms);
    QTest::newRow("cada medio segundo durante 5 s") << rafaga << QStringList{"brillo"} << QStringList();
    QStringList dosRafagas;
    for (int ms = 0; ms <= 2000; ms += 500)
        dosRafagas << QStringLiteral("%1:gbrillo").arg(ms);
    // The second burst starts at 5000, 3 s after the last change at 2000, so it becomes a step of
    // its own.
    for (int ms = 5000; ms <= 7000; ms += 500)
        dosRafagas << QStringLiteral("%1:gbrillo").arg(ms);
    QTest::newRow("dos ráfagas a 3 s") << dosRafagas << QStringList{"brillo", "brillo"} << QStringList();
    // A plain step closes the group, so the change at 200 makes a new step although the first one
    // is only 200 ms old.
    QTest::newRow("un paso normal entre medias") << QStringList{"0:gbrillo", "100:r", "200:gbrillo"}
                                                 << QStringList{"brillo", "Quitar", "brillo"} << QStringList();
    // An undo closes the group too. If it stayed open, the change at 300 would join the undone
    // "contraste" and only "brillo" would be left on the stack.
    QTest::newRow("deshacer entre medias") << QStringList{"0:gbrillo", "100:gcontraste", "200:<", "300:gcontraste"}
                                           << QStringList{"brillo", "contraste"} << QStringList();
    QTest::newRow("deshacer tras la ráfaga") << QStringList{"0:gbrillo", "500:gbrillo", "1000:<"} << QStringList()
                                             << QStringList{"brillo"};
    // The redo restores the step but does not reopen its group, so the change at 1200 is recorded
    // separately.
    QTest::newRow("rehacer la ráfaga") << QStringList{"0:gbrillo", "500:gbrillo", "1000:<", "1100:>", "1200:gbrillo"}
                                       << QStringList{"brillo", "brillo"} << QStringList();
    QTest::newRow("una ráfaga tras deshacer vacía rehacer") << QStringList{"0:r", "100:<", "200:gbrillo"}
                                                            << QStringList{"brillo"} << QStringList();
}

// Plays the events against the virtual clock, so the limits are met to the millisecond.
void PruebaEdicionVideo::agrupando()
{
    QFETCH(QStringList, eventos);
    QFETCH(QStringList, nombres);
    QFETCH(QStringList, rehacer);

    RelojVirtual reloj;
    EdicionVideo s(nullptr, &reloj);
    qint64 ahora = 0;
    for (const QString& evento : eventos) {
        const qsizetype dos = evento.indexOf(u':');
        const qint64 ms = evento.left(dos).toLongLong();
        const QString accion = evento.mid(dos + 1);
        // Event times count from the start, and the clock moves by the difference. Events must
        // therefore be listed in rising order.
        reloj.avanzar(std::chrono::milliseconds(ms - ahora));
        ahora = ms;
        if (accion == u"<") {
            s.deshacer();
        } else if (accion == u">") {
            s.rehacer();
        } else if (accion == u"r") {
            s.recordar(QStringLiteral("Quitar"));
            aplicarCambio(s, u'A');
        } else {
            // Dropping the "g" leaves the key, which also serves as the step name so that the
            // result shows which group made each step.
            const QString clave = accion.mid(1);
            s.recordarAgrupando(clave, clave);
            aplicarCambio(s, u'D');
        }
    }

    QCOMPARE(s.nombres(), nombres);
    QCOMPARE(nombresRehacer(s), rehacer);
}

// The result is the last thumbnail that starts at or before t, with a tolerance of about 0.01 s:
// 1.99 already reaches the one at 2, while 0.98 does not reach the one at 1. Times outside the
// range give the first or the last.
void PruebaEdicionVideo::buscarMiniatura_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("indice");  // of the thumbnails at 0, 1 and 2 s
    QTest::newRow("0,995 s da la de 1 s") << 0.995 << 1;
    QTest::newRow("1,5 s da la de 1 s") << 1.5 << 1;
    QTest::newRow("7 s da la última") << 7.0 << 2;
    QTest::newRow("-5 s da la primera") << -5.0 << 0;
    QTest::newRow("0,98 s aún da la de 0 s") << 0.98 << 0;
    QTest::newRow("justo en 1 s") << 1.0 << 1;
    QTest::newRow("1,99 s alcanza la de 2 s") << 1.99 << 2;
    QTest::newRow("0 s") << 0.0 << 0;
}

void PruebaEdicionVideo::buscarMiniatura()
{
    QFETCH(double, t);
    QFETCH(int, indice);
    const QList<QColor> colores{Qt::red, Qt::green, Qt::blue};
    EdicionVideo s;
    QList<EdicionVideo::Miniatura> miniaturas;
    // Each thumbnail gets its own colour, so the single pixel read below tells which one was
    // returned.
    for (int i = 0; i < colores.size(); ++i)
        miniaturas.append({double(i), imagenDeColor(colores[i])});
    s.ponerMiniaturas(miniaturas);

    const std::optional<QImage> imagen = s.buscarMiniatura(t);
    QVERIFY(imagen);
    QCOMPARE(imagen->pixelColor(0, 0), colores[indice]);
}

// With no thumbnails there is no first or last one to fall back on, so the result is empty for any
// time.
void PruebaEdicionVideo::buscarMiniaturaSinMiniaturas()
{
    const EdicionVideo s;
    QVERIFY(!s.buscarMiniatura(0));
    QVERIFY(!s.buscarMiniatura(12.5));
}

// The duration is the sum of length divided by speed, less the overlap of each transition. Three
// pieces of 4 s with overlaps of 1 and 0.5 give 12 - 1.5 = 10.5.
void PruebaEdicionVideo::duracionEditada_data()
{
    QTest::addColumn<QStringList>("piezas");
    QTest::addColumn<double>("duracion");
    QTest::newRow("sin piezas") << QStringList() << 0.0;
    QTest::newRow("una pieza") << QStringList{"2-6"} << 4.0;
    QTest::newRow("dos de 4 s con disolver de 1 s") << QStringList{"0-4", "4-8+disolver:1"} << 7.0;
    // A black transition takes no time away from the total, while a slide overlaps just as a
    // dissolve does.
    QTest::newRow("fundido a negro sin solape") << QStringList{"0-4", "4-8+negro:1"} << 8.0;
    QTest::newRow("deslizar de 1 s") << QStringList{"0-4", "4-8+deslizar:1"} << 7.0;
    // The overlap is limited to half of the shorter piece: of the 5 s asked for, only 1 s is used
    // with the 2 s piece, so 4 + 2 - 1 = 5.
    QTest::newRow("solape a la mitad de la pieza corta") << QStringList{"0-4", "4-6+disolver:5"} << 5.0;
    // A transition belongs to the join with the piece before it, so on the first piece it has
    // nothing to overlap.
    QTest::newRow("la transición de la primera no cuenta") << QStringList{"0-4+disolver:1"} << 4.0;
    QTest::newRow("al doble de velocidad") << QStringList{"0-4/2", "10-12"} << 4.0;
    QTest::newRow("tres piezas con dos disolver") << QStringList{"0-4", "4-8+disolver:1", "8-12+disolver:0.5"}
                                                  << 10.5;
}

void PruebaEdicionVideo::duracionEditada()
{
    QFETCH(QStringList, piezas);
    QFETCH(double, duracion);
    QList<Pieza> lista;
    for (const QString& p : piezas)
        lista.append(leerPieza(p));
    EdicionVideo s;
    s.ponerPiezas(lista);
    QCOMPARE(s.obtenerDuracionEditada(), duracion);
}

// Each call restarts a wait of 250 ms, and the rebuild runs when it ends. Calls at 0, 100 and 200
// give a single rebuild at 450.
void PruebaEdicionVideo::programarReconstruccion_data()
{
    QTest::addColumn<QList<int>>("llamadas");       // ms
    QTest::addColumn<QList<int>>("reconstrucciones");  // ms
    QTest::newRow("una llamada") << QList<int>{0} << QList<int>{250};
    QTest::newRow("una ráfaga: una sola, tras la última") << QList<int>{0, 100, 200} << QList<int>{450};
    QTest::newRow("justo antes de cumplirse") << QList<int>{0, 249} << QList<int>{499};
    // Moving the clock to 250 runs the due rebuild before the second call is made, so that call
    // starts a new wait; at 249 it would have replaced the first.
    QTest::newRow("al cumplirse, otra") << QList<int>{0, 250} << QList<int>{250, 500};
    QTest::newRow("separadas") << QList<int>{0, 300} << QList<int>{250, 550};
    QTest::newRow("ráfaga larga") << QList<int>{0, 200, 400, 600, 800, 1000} << QList<int>{1250};
    QTest::newRow("cinco cada 0,1 s") << QList<int>{0, 100, 200, 300, 400} << QList<int>{650};
}

void PruebaEdicionVideo::programarReconstruccion()
{
    QFETCH(QList<int>, llamadas);
    QFETCH(QList<int>, reconstrucciones);

    RelojVirtual reloj;
    const QDateTime inicio = reloj.ahora();
    EdicionVideo s(nullptr, &reloj);
    QList<int> vistas;
    s.ponerAlReconstruir([&](std::optional<double> t) {
        // Inside the lambda a failed check only leaves the lambda, but the test is still marked as
        // failed.
        QVERIFY(!t);
        vistas.append(int(inicio.msecsTo(reloj.ahora())));
    });

    int ahora = 0;
    for (int ms : llamadas) {
        reloj.avanzar(std::chrono::milliseconds(ms - ahora));
        ahora = ms;
        s.programarReconstruccion();
        QVERIFY(s.reconstruccionPendiente());
        QVERIFY(reloj.hayPasoEn(250));
    }
    // Well beyond the 250 ms, so that a rebuild left over from a replaced wait would show up in
    // the list as well.
    reloj.avanzar(5s);

    QCOMPARE(vistas, reconstrucciones);
    QVERIFY(!s.reconstruccionPendiente());
    // Nothing may remain on the clock, which shows that restarted waits leave no old step behind.
    QCOMPARE(reloj.proximo(), std::nullopt);
}

// Removing an overlay does not touch the selection at once. The stale selection lasts until the
// scheduled rebuild, 250 ms later, and is dropped there even though no rebuild callback is set.
void PruebaEdicionVideo::reconstruccionProgramadaRevisaSeleccion()
{
    RelojVirtual reloj;
    EdicionVideo s(nullptr, &reloj);
    aplicarCambio(s, u'B');
    s.ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, s.superpuestos().front().id});
    s.ponerSuperpuestos({});
    s.programarReconstruccion();

    reloj.avanzar(249ms);
    QVERIFY(s.seleccion());
    reloj.avanzar(1ms);
    QVERIFY(!s.seleccion());
}

// A session may be destroyed while a rebuild is waiting. The clock lives longer than the session,
// so its step must not call into the destroyed object.
void PruebaEdicionVideo::reconstruccionProgramadaSinSesion()
{
    RelojVirtual reloj;
    int reconstrucciones = 0;
    // Held by pointer so that it can be destroyed before the clock moves on.
    auto s = std::make_unique<EdicionVideo>(nullptr, &reloj);
    s->ponerAlReconstruir([&](std::optional<double>) { ++reconstrucciones; });
    s->programarReconstruccion();
    s.reset();
    reloj.avanzar(1s);
    QCOMPARE(reconstrucciones, 0);
}

// Every setter in the table must compare before it signals: listeners that write back the value
// they were given would otherwise set off an endless round of signals.
void PruebaEdicionVideo::avisaSoloSiCambia()
{
    // Each case: the signal, a write of the current value, a write of another value.
    struct Caso {
        const char* nombre;
        void (EdicionVideo::*senal)();
        std::function<void(EdicionVideo&)> igual;
        std::function<void(EdicionVideo&)> otro;
    };
    // One piece and one song are shared by the lambdas, so writing them twice stores the same
    // element, ids included, and the second write counts as no change.
    Pieza pieza;
    Musica cancion;
    const QList<Caso> casos{
        {"estado", &EdicionVideo::estadoCambio, [](EdicionVideo& s) { s.ponerEstado(EdicionVideo::Estado::vacio()); },
         [](EdicionVideo& s) { s.ponerEstado(EdicionVideo::Estado::cargando(QStringLiteral("Abriendo el vídeo…"))); }},
        {"visible", &EdicionVideo::visibleCambio, [](EdicionVideo& s) { s.ponerVisible(false); },
         [](EdicionVideo& s) { s.ponerVisible(true); }},
        {"piezas", &EdicionVideo::piezasCambio, [](EdicionVideo& s) { s.ponerPiezas({}); },
         [pieza](EdicionVideo& s) { s.ponerPiezas({pieza}); }},
        {"ajustes", &EdicionVideo::ajustesCambio, [](EdicionVideo& s) { s.ponerAjustes(AjustesVideo{}); },
         [](EdicionVideo& s) {
             AjustesVideo a;
             a.fps = 25;
             s.ponerAjustes(a);
         }},
        {"seleccion", &EdicionVideo::seleccionCambio, [](EdicionVideo& s) { s.ponerSeleccion(std::nullopt); },
         [pieza](EdicionVideo& s) { s.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, pieza.id}); }},
        {"herramienta", &EdicionVideo::herramientaCambio, [](EdicionVideo& s) { s.ponerHerramienta(Herramienta::tavro); },
         [](EdicionVideo& s) { s.ponerHerramienta(Herramienta::dibujo); }},
        {"grosorPincel", &EdicionVideo::grosorPincelCambio, [](EdicionVideo& s) { s.ponerGrosorPincel(0.012); },
         [](EdicionVideo& s) { s.ponerGrosorPincel(0.02); }},
        {"borradorRecorte", &EdicionVideo::borradorRecorteCambio,
         [](EdicionVideo& s) { s.ponerBorradorRecorte(Geometria::Rect{}); },
         [](EdicionVideo& s) { s.ponerBorradorRecorte(Geometria::Rect{0.1, 0, 0.9, 1}); }},
        {"musica", &EdicionVideo::musicaCambio, [](EdicionVideo& s) { s.ponerMusica({}); },
         [cancion](EdicionVideo& s) { s.ponerMusica({cancion}); }},
        {"ultimo", &EdicionVideo::ultimoCambio, [](EdicionVideo& s) { s.ponerUltimo(std::nullopt); },
         [](EdicionVideo& s) { s.ponerUltimo(EdicionVideo::Ultimo{Operacion::dejar, 1, 2}); }},
    };
    // A new session for each case keeps the counts apart. The current value gives no signal,
    // another value gives one specific and one general signal, and repeating it adds none.
    for (const Caso& caso : casos) {
        EdicionVideo s;
        QSignalSpy propio(&s, caso.senal);
        QSignalSpy cambio(&s, &EdicionVideo::cambio);
        caso.igual(s);
        QVERIFY2(propio.isEmpty() && cambio.isEmpty(), caso.nombre);
        caso.otro(s);
        QVERIFY2(propio.size() == 1 && cambio.size() == 1, caso.nombre);
        caso.otro(s);
        QVERIFY2(propio.size() == 1 && cambio.size() == 1, caso.nombre);
    }

    // A song that compares equal is still stored: its file is not part of the comparison.
    EdicionVideo s;
    s.ponerMusica({cancion});
    QSignalSpy musica(&s, &EdicionVideo::musicaCambio);
    Musica otroArchivo = cancion;
    otroArchivo.url = QUrl::fromLocalFile(QStringLiteral("/tmp/otra.m4a"));
    s.ponerMusica({otroArchivo});
    QVERIFY(musica.isEmpty());
    // The new file is stored in silence, so code that depends on a song's file cannot rely on
    // musicaCambio to learn of it.
    QCOMPARE(s.musica().front().url, otroArchivo.url);

    // Thumbnails are not compared: every write tells.
    QSignalSpy miniaturas(&s, &EdicionVideo::miniaturasCambio);
    s.ponerMiniaturas({});
    QCOMPARE(miniaturas.size(), 1);
}

// Only the blur stroke makes zones; the text overlay makes none. The times tell them apart, since
// the stroke runs from 1 to 4 and the text ends at 3.
void PruebaEdicionVideo::zonasDifuminadas()
{
    EdicionVideo s;
    Superpuesto texto;
    texto.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("Hola"));
    texto.fin = 3;
    Trazo trazo;
    trazo.pincel = Trazo::Pincel::difuminar;
    trazo.puntos = {{0.2, 0.3}, {0.6, 0.7}};
    trazo.grosor = 0.05;
    Superpuesto difuminar;
    difuminar.tipo = Superpuesto::Tipo::deTrazo(trazo);
    difuminar.inicio = 1;
    difuminar.fin = 4;
    s.ponerSuperpuestos({texto, difuminar});

    const QList<ComposicionVideo::Zona> zonas = s.calcularZonasDifuminadas();
    QCOMPARE(zonas, ComposicionVideo::zonasDifuminadas(s.superpuestos()));
    // front() must not be called on an empty list, so this check has to come before the next
    // lines.
    QVERIFY(!zonas.isEmpty());
    QCOMPARE(zonas.front().inicio, 1.0);
    QCOMPARE(zonas.front().fin, 4.0);
}

// The player and the export reach the session as plain functions, so neither a real player nor a
// real export is needed here. Without a player the time is 0.
void PruebaEdicionVideo::reproductorYExportacion()
{
    EdicionVideo s;
    QCOMPARE(s.obtenerTiempoReproductor(), 0.0);
    s.ponerReproductor([] { return 12.5; });
    QCOMPARE(s.obtenerTiempoReproductor(), 12.5);

    s.cancelarExportacion();  // none running: nothing happens
    bool cancelada = false;
    // The stored function is the cancel action, and having one is what makes hayExportacion true.
    s.ponerExportacion([&] { cancelada = true; });
    QVERIFY(s.hayExportacion());
    s.cancelarExportacion();
    QVERIFY(cancelada);
    // An empty function takes the export away again.
    s.ponerExportacion({});
    QVERIFY(!s.hayExportacion());
}

QTEST_MAIN(PruebaEdicionVideo)
#include "PruebaEdicionVideo.moc"
