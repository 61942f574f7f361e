/*
 * Checks how the video editing rules, a JSON file of word lists and thresholds, are created,
 * completed, reloaded, edited and saved by ReglasVideo. The state shared by the tests is on disk:
 * the rules file and the path where an unreadable one is set aside, both prepared through small
 * helpers that write as different editors would. A typical test prepares the file, builds
 * ReglasVideo over a virtual clock, acts, and then compares the data in memory with the bytes on
 * disk. File notifications arrive through the real event loop and have to be waited for, while the
 * 0.2 s delay before watching again passes only when the test advances the clock.
 */
#include "support/DiscoLleno.h"
#include "support/Fixtures.h"
#include "support/RelojVirtual.h"
#include "video/model/Json.h"
#include "video/requests/CarpetaVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

using namespace std::chrono_literals;

// Lets a data table carry bytes that may be absent, so that "no file" and "an empty file" stay two
// different values.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The expected side of the comparisons comes from a fixture and not from Datos::fabrica(), so a
// change to the built-in rules has to be made in both places before the tests agree again.
QByteArray fabricaEsperada()
{
    return leerFixture(QStringLiteral("video/reglas-fabrica.json"));
}

// Gives nullopt when the path cannot be opened as a file, which covers both a missing file and a
// folder in its place; an empty file gives an empty array. Callers that need plain bytes add
// value_or("ausente"), so a missing file cannot pass for an empty one.
std::optional<QByteArray> leer(const QString& ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return archivo.readAll();
}

// As an editor that writes over the file it opened.
void escribirEnSitio(const QByteArray& bytes)
{
    // Opening with Truncate keeps the same file under the path, so a watch set on it goes on. The
    // bytes are on disk at the latest when archivo is destroyed on return. A failed QVERIFY here
    // leaves only this helper; the test that called it carries on with the failure recorded.
    QFile archivo(ReglasVideo::rutaArchivo());
    QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(archivo.write(bytes), bytes.size());
}

// As an editor that saves into a new file and moves it over the old one.
void reemplazar(const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and commit() renames it over the target, so afterwards
    // the path names another file and a watch on the old one is lost. Without commit() the old
    // file would stay.
    QSaveFile archivo(ReglasVideo::rutaArchivo());
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
    QVERIFY(archivo.commit());
}

// The factory file with one top-level key set to `valor` (JSON text).
QByteArray fabricaCon(const QString& clave, const QByteArray& valor)
{
    // Every call starts from the factory text again, so two edits in a row do not add up: the
    // second puts the key changed by the first back to its factory value.
    QJsonObject o = Json::leer(fabricaEsperada()).toObject();
    // Wrapping the value in an array lets a bare number go through the same JSON reader: "0.6" is
    // read as [0.6] and element 0 is the number to insert.
    o.insert(clave, Json::leer("[" + valor + "]").toArray().at(0));
    return Json::escribir(o, true);
}

// The keys of the objects that open at `sangria` spaces, in the order the file lists them.
QStringList clavesEnOrden(const QByteArray& bytes, int sangria)
{
    // For sangria 2 the pattern asks for two spaces and then a quote at the start of a line, so
    // deeper keys do not match: their third character is another space. MultilineOption makes ^
    // match at each line and not just at the start of the text.
    const QRegularExpression clave(QStringLiteral("^ {%1}\"([^\"]+)\" : ").arg(sangria),
                                   QRegularExpression::MultilineOption);
    QStringList claves;
    for (auto it = clave.globalMatch(QString::fromUtf8(bytes)); it.hasNext();)
        claves.append(it.next().captured(1));
    return claves;
}

} // namespace

// Each test declares the clock before the rules that use it, so the clock is destroyed last.
class PruebaReglas : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so a row starts
    // without the folder left by the previous one. Without it, the constructor would load old
    // rules where the tests expect a first start.
    void init()
    {
        QDir(carpetaVideo()).removeRecursively();
    }

    // With no file present the constructor writes the factory rules, starts watching them and
    // reports no write failure.
    void fabricaAlPrimerArranque()
    {
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        const QByteArray escrito = leer(ReglasVideo::rutaArchivo()).value_or("ausente");
        // Byte for byte: two-space indentation, " : ", sorted keys, "/" plain, letters as UTF-8.
        QCOMPARE(escrito, fabricaEsperada());
        QCOMPARE(Json::leer(escrito), Json::leer(fabricaEsperada()));
        QCOMPARE(reglas.datos().codificar(), fabricaEsperada());
        // Ties the rules built into the code to the fixture; the comparisons with Datos::fabrica()
        // in the other tests rest on this.
        QVERIFY(ReglasVideo::Datos::decodificar(fabricaEsperada()) == ReglasVideo::Datos::fabrica());
        QVERIFY(reglas.datos() == ReglasVideo::Datos::fabrica());
        QCOMPARE(clavesEnOrden(escrito, 2),
                 (QStringList{"operaciones", "seguroOperacion", "seguroParte", "version"}));
        QCOMPARE(clavesEnOrden(escrito, 4),
                 (QStringList{"acelerar", "ajustar", "clip", "dejar", "deshacer", "dibujar", "dividir", "efecto",
                              "estampa", "fondo", "formato", "imagen", "musica", "quitar", "silenciar",
                              "silencios", "texto", "transicion"}));
        // At six spaces the same three keys repeat for each operation, so the first three are
        // enough to show their order.
        QCOMPARE(clavesEnOrden(escrito, 6).mid(0, 3), (QStringList{"nombre", "palabras", "paraTavro"}));
        QVERIFY(reglas.vigilando());
        QVERIFY(!reglas.fallaEscritura());
        // Keys are sorted in the file but the words of an operation keep their own order:
        // "sticker" comes before "emoji".
        QCOMPARE(reglas.buscarOperacion(QStringLiteral("estampa"))->palabras,
                 (QStringList{"estampa", "sticker", "emoji", "pegatina"}));
        QVERIFY(!reglas.buscarOperacion(QStringLiteral("zoom")));
    }

    // All the rows look at the same partial file, each through one operation. The file's own words
    // go first, in their order, and the factory words it lacks follow. For "quitar", the file has
    // corta, quita and borra; quítale, quitale, elimina and saca are missing and are added at the
    // end.
    void archivoParcialSeCompleta_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QByteArray>("esperada");
        QTest::newRow("palabra de fábrica quitada vuelve al final")
            << "quitar"
            << QByteArray(R"({"nombre":"Quitar","paraTavro":"quitar","palabras":)"
                          R"(["corta","quita","borra","quítale","quitale","elimina","saca"]})");
        QTest::newRow("nombre y descripción propios se quedan")
            << "dejar"
            << QByteArray(R"({"nombre":"Solo esto","paraTavro":"dejar lo dicho","palabras":)"
                          R"(["solo deja","déjame solo","deja solo","dejar solo","quédate solo","quedate solo",)"
                          R"("quedarme solo"]})");
        QTest::newRow("operación ausente entra entera")
            << "acelerar"
            << QByteArray(R"({"nombre":"Acelerar","paraTavro":"acelerar, más rápido",)"
                          R"("palabras":["aceler","más rápid","mas rapid"]})");
        QTest::newRow("clave desconocida se conserva")
            << "zoom" << QByteArray(R"({"nombre":"Zoom","paraTavro":"acercar","palabras":["zum","acerca/aleja"]})");
    }

    void archivoParcialSeCompleta()
    {
        QFETCH(QString, clave);
        QFETCH(QByteArray, esperada);
        // Lists three operations, one of them unknown to the factory rules, and writes a slash as
        // "\/", which JSON reads as a plain "/". The three remaining top-level keys are there
        // because a file that lacks one of them counts as unreadable and is not completed.
        escribirEnSitio(R"({"version": 7, "seguroOperacion": 0.6, "seguroParte": 0.5, "operaciones": {
            "quitar": {"nombre": "Quitar", "paraTavro": "quitar", "palabras": ["corta", "quita", "borra"]},
            "dejar": {"nombre": "Solo esto", "paraTavro": "dejar lo dicho", "palabras": ["solo deja", "déjame solo"]},
            "zoom": {"nombre": "Zoom", "paraTavro": "acercar", "palabras": ["zum", "acerca\/aleja"]}}})");
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);

        const ReglasVideo::Datos& datos = reglas.datos();
        // The expected text lists its keys in another order than the file does. Reading it and
        // writing both sides back with Json::escribir makes key order irrelevant, while the order
        // of the words still counts.
        QCOMPARE(Json::escribir(datos.operaciones.value(clave).toJson()),
                 Json::escribir(Json::leer(esperada)));
        // Completing the operations leaves the version and thresholds of the file alone: 7, 0.6
        // and 0.5 are not set back to factory values.
        QCOMPARE(datos.version, qint64(7));
        QCOMPARE(datos.seguroOperacion, 0.6);
        QCOMPARE(datos.seguroParte, 0.5);
        for (const QString& operacion : Json::leer(fabricaEsperada())[QStringLiteral("operaciones")].toObject().keys())
            QVERIFY2(datos.operaciones.contains(operacion), qPrintable(operacion));
        // Saved at once, as completed.
        const QByteArray escrito = leer(ReglasVideo::rutaArchivo()).value_or("ausente");
        QVERIFY(ReglasVideo::Datos::decodificar(escrito) == datos);
        QCOMPARE(escrito, datos.codificar());
        QVERIFY(!escrito.contains("\\/"));
        // A partial file is a readable one, so it is completed where it is and not set aside.
        QVERIFY(!QFile::exists(ReglasVideo::rutaIlegible()));
    }

    // The watch follows the file whether an editor writes over it or replaces it.
    void edicionAManoAlInstante_data()
    {
        QTest::addColumn<bool>("reemplazando");
        QTest::newRow("escrito en el sitio") << false;
        QTest::newRow("reemplazado como un guardado atómico") << true;
    }

    void edicionAManoAlInstante()
    {
        QFETCH(bool, reemplazando);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        // The spy exists before the edit, so a notification handled early is not missed. The
        // wait() calls below run the event loop, which is what delivers the file watcher's signal.
        QSignalSpy cambios(&reglas, &ReglasVideo::datosCambio);
        const auto editar = [&](const QByteArray& bytes) { reemplazando ? reemplazar(bytes) : escribirEnSitio(bytes); };

        editar(fabricaCon(QStringLiteral("seguroOperacion"), "0.6"));
        QVERIFY(cambios.wait());
        QCOMPARE(reglas.datos().seguroOperacion, 0.6);
        QVERIFY(reglas.datos().operaciones == ReglasVideo::Datos::fabrica().operaciones);
        // Nothing completed or saved on a reload.
        QCOMPARE(leer(ReglasVideo::rutaArchivo()).value_or("ausente"), fabricaCon(QStringLiteral("seguroOperacion"), "0.6"));

        if (reemplazando) {
            // The replaced file is no longer watched; the new one is, 0.2 s later.
            QTRY_VERIFY(!reglas.vigilando());
            reloj.avanzar(199ms);
            QVERIFY(!reglas.vigilando());
            reloj.avanzar(1ms);
            QVERIFY(reglas.vigilando());
        } else {
            QVERIFY(reglas.vigilando());
            // Writing in place does not end the watch, so no step is left waiting on the clock.
            QVERIFY(!reloj.proximo());
        }

        cambios.clear();
        // After a replacement this edit is seen only if the watch has moved to the new file; an
        // in-place write therefore tests it for both rows.
        escribirEnSitio(fabricaCon(QStringLiteral("seguroParte"), "0.5"));
        QVERIFY(cambios.wait());
        QCOMPARE(reglas.datos().seguroParte, 0.5);
        // Back at the factory 0.45 because fabricaCon started from the factory file again, which
        // shows that a reload takes the whole file and does not merge it with the rules in memory.
        QCOMPARE(reglas.datos().seguroOperacion, 0.45);
    }

    // Contents that a running ReglasVideo must reject as a whole: broken JSON, a missing key or a
    // value of the wrong type. One bad value discards the file, so the 0.6 that several rows carry
    // must not be applied either.
    void jsonRotoSeIgnora_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        // Needs the fixture to end in its closing brace; with a line feed after it, dropping one
        // byte would leave valid JSON.
        QTest::newRow("llave sin cerrar") << fabricaEsperada().chopped(1);
        // "version" is the last key, so the added comma has only the closing brace after it. The
        // text to replace includes the " : " of the written format; if that changed, nothing would
        // be replaced and the row would hold a valid file.
        QTest::newRow("coma de más") << fabricaEsperada().replace("\"version\" : 1", "\"version\" : 1,");
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("falta seguroParte")
            << QByteArray(R"({"version":1,"seguroOperacion":0.6,"operaciones":{}})");
        QTest::newRow("umbral como texto")
            << QByteArray(R"({"version":1,"seguroOperacion":"0.6","seguroParte":0.35,"operaciones":{}})");
        QTest::newRow("versión con decimales")
            << QByteArray(R"({"version":1.5,"seguroOperacion":0.6,"seguroParte":0.35,"operaciones":{}})");
        // The largest double is about 1.8e308, so 1e999 is well-formed JSON text whose number
        // cannot be held.
        QTest::newRow("umbral que no cabe en un double")
            << QByteArray(R"({"version":1,"seguroOperacion":1e999,"seguroParte":0.35,"operaciones":{}})");
        QTest::newRow("palabra que es un número")
            << QByteArray(R"({"version":1,"seguroOperacion":0.6,"seguroParte":0.35,"operaciones":)"
                          R"({"quitar":{"nombre":"Quitar","paraTavro":"q","palabras":["quita",3]}}})");
        QTest::newRow("operación sin nombre")
            << QByteArray(R"({"version":1,"seguroOperacion":0.6,"seguroParte":0.35,"operaciones":)"
                          R"({"quitar":{"paraTavro":"q","palabras":[]}}})");
        QTest::newRow("arreglo en lugar de objeto") << QByteArray("[1, 2]");
    }

    void jsonRotoSeIgnora()
    {
        QFETCH(QByteArray, contenido);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        // Makes the rules in memory differ from the factory ones, so keeping them can be told
        // apart from falling back to the factory rules.
        reglas.agregarPalabra(QStringLiteral("zum"), QStringLiteral("efecto"));
        const ReglasVideo::Datos antes = reglas.datos();
        // The save replaced the file; the watch moves to the new one 0.2 s later.
        QTRY_VERIFY(reloj.hayPasoEn(200));
        reloj.avanzar(200ms);
        QVERIFY(reglas.vigilando());
        QSignalSpy cambios(&reglas, &ReglasVideo::datosCambio);
        QSignalSpy aviso(reglas.vigia(), &QFileSystemWatcher::fileChanged);

        escribirEnSitio(contenido);
        // Waiting for the watcher's own signal proves that the change was noticed; without it,
        // cambios could be empty just because nothing had arrived yet.
        QVERIFY(aviso.wait());
        QVERIFY(cambios.isEmpty());
        QCOMPARE(reglas.datos().codificar(), antes.codificar());
        // The rejected file stays as the user left it, ready to be mended, and is not overwritten
        // with the rules in memory.
        QCOMPARE(leer(ReglasVideo::rutaArchivo()).value_or("ausente"), contenido);

        // Still watching: a mended file applies.
        escribirEnSitio(fabricaCon(QStringLiteral("seguroOperacion"), "0.6"));
        QVERIFY(cambios.wait());
        QCOMPARE(reglas.datos().seguroOperacion, 0.6);
    }

    // Adding a word also takes it away from the other operations. "revisada" names the operation
    // whose list is checked, which lets a pair of rows look at both ends of one move, and
    // "escribe" says whether the call must save.
    void agregarPalabra_data()
    {
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QString>("revisada");
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<bool>("escribe");
        // Reads the factory words of one operation from the fixture, for rows where the list stays
        // whole or only grows.
        const auto de = [](const char* operacion) {
            return ReglasVideo::Datos::decodificar(fabricaEsperada()).operaciones.value(QString::fromUtf8(operacion)).palabras;
        };
        // The blanks are cut and the capital lowered, so " \tQuita \n" is stored as "quita", at
        // the end of the new list.
        QTest::newRow("Quita entre blancos pasa de quitar a efecto")
            << " \tQuita \n" << "efecto" << "efecto" << de("efecto") + QStringList{"quita"} << true;
        QTest::newRow("y deja de ser de quitar")
            << " \tQuita \n" << "efecto" << "quitar"
            << QStringList{"quítale", "quitale", "borra", "elimina", "saca"} << true;
        QTest::newRow("de silencios a silenciar")
            << "pausas" << "silenciar" << "silencios"
            << QStringList{"silencios", "en silencio", "silencio", "sin hablar", "no se habla", "no hablo",
                           "nadie habla", "sin voz"}
            << true;
        // There is no "zoom" to receive the word, so "fundido" only leaves "transicion". That is
        // still a change and is saved.
        QTest::newRow("operación desconocida: solo se quita")
            << "fundido" << "zoom" << "transicion" << QStringList{"transici", "disolv"} << true;
        // The word is where it should be and nowhere else, so nothing is written and no signal is
        // sent.
        QTest::newRow("ya estaba y en ninguna otra") << "aceler" << "acelerar" << "acelerar" << de("acelerar") << false;
        QTest::newRow("en mayúsculas, ya estaba") << "MUSICA" << "musica" << "musica" << de("musica") << false;
        // Nothing is left after trimming, and an empty word is not added.
        QTest::newRow("solo blancos") << "  \n " << "efecto" << "efecto" << de("efecto") << false;
    }

    void agregarPalabra()
    {
        QFETCH(QString, palabra);
        QFETCH(QString, operacion);
        QFETCH(QString, revisada);
        QFETCH(QStringList, esperadas);
        QFETCH(bool, escribe);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        // What is written shows in a file that was not there.
        QVERIFY(QFile::remove(ReglasVideo::rutaArchivo()));
        QSignalSpy cambios(&reglas, &ReglasVideo::datosCambio);

        reglas.agregarPalabra(palabra, operacion);
        QCOMPARE(reglas.datos().operaciones.value(revisada).palabras, esperadas);
        // Repeats the cleaning that agregarPalabra applies, to search the other lists for the word
        // in its stored form.
        const QString limpia = palabra.toLower().trimmed();
        for (auto it = reglas.datos().operaciones.cbegin(); it != reglas.datos().operaciones.cend(); ++it)
            if (it.key() != operacion)
                QVERIFY2(!it->palabras.contains(limpia), qPrintable(it.key()));
        QVERIFY(!reglas.datos().operaciones.contains(QStringLiteral("zoom")));
        // The signal and the file go together: a call that changes nothing gives neither.
        QCOMPARE(cambios.isEmpty(), !escribe);
        const std::optional<QByteArray> escrito = leer(ReglasVideo::rutaArchivo());
        QCOMPARE(escrito.has_value(), escribe);
        if (escrito)
            QVERIFY(ReglasVideo::Datos::decodificar(*escrito) == reglas.datos());
    }

    // A moved word is out of its old list only until the next start. Loading finds that "quitar"
    // lacks the factory word "borra" and adds it at the end, while "efecto" keeps its own copy, so
    // after a restart the word is in both.
    void palabraDeFabricaMovidaVuelveAlArrancar()
    {
        RelojVirtual reloj;
        {
            ReglasVideo reglas(reloj);
            reglas.agregarPalabra(QStringLiteral("borra"), QStringLiteral("efecto"));
            QVERIFY(!reglas.datos().operaciones.value(QStringLiteral("quitar")).palabras.contains(QStringLiteral("borra")));
        }
        ReglasVideo reglas(reloj);
        QCOMPARE(reglas.datos().operaciones.value(QStringLiteral("quitar")).palabras,
                 (QStringList{"quita", "quítale", "quitale", "elimina", "saca", "borra"}));
        QCOMPARE(reglas.datos().operaciones.value(QStringLiteral("efecto")).palabras.last(), QStringLiteral("borra"));
    }

    // Removal compares the word exactly, unlike agregarPalabra: "Borra" and "borra " match
    // nothing, and neither does a word that belongs to another operation.
    void quitarPalabra_data()
    {
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QStringList>("quedan");
        QTest::newRow("tal cual") << "borra" << "quitar" << QStringList{"quita", "quítale", "quitale", "elimina", "saca"};
        QTest::newRow("sin pasar a minúsculas")
            << "Borra" << "quitar" << QStringList{"quita", "quítale", "quitale", "borra", "elimina", "saca"};
        QTest::newRow("sin recortar blancos")
            << "borra " << "quitar" << QStringList{"quita", "quítale", "quitale", "borra", "elimina", "saca"};
        QTest::newRow("de otra operación")
            << "borra" << "efecto" << QStringList{"quita", "quítale", "quitale", "borra", "elimina", "saca"};
    }

    void quitarPalabra()
    {
        QFETCH(QString, palabra);
        QFETCH(QString, operacion);
        QFETCH(QStringList, quedan);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        QVERIFY(QFile::remove(ReglasVideo::rutaArchivo()));

        reglas.quitarPalabra(palabra, operacion);
        // Looks at "quitar" in every row, also when the call names "efecto", because that is where
        // "borra" must stay.
        QCOMPARE(reglas.datos().operaciones.value(QStringLiteral("quitar")).palabras, quedan);
        // A save is expected only when the rules now differ from the factory ones, so the removed
        // file comes back in the first row alone.
        const bool cambio = !(reglas.datos() == ReglasVideo::Datos::fabrica());
        QCOMPARE(QFile::exists(ReglasVideo::rutaArchivo()), cambio);
    }

    void restablecer()
    {
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        QVERIFY(QFile::remove(ReglasVideo::rutaArchivo()));
        // The rules already equal the factory ones, so this first call has nothing to undo and
        // must not write.
        reglas.restablecer();
        QVERIFY(!QFile::exists(ReglasVideo::rutaArchivo()));  // nothing to go back from

        reglas.agregarPalabra(QStringLiteral("zum"), QStringLiteral("efecto"));
        ReglasVideo::Datos otros = reglas.datos();
        otros.seguroParte = 0.9;
        // An operation outside the factory set, to show that a reset drops additions as well as
        // putting back changed values.
        otros.operaciones.insert(QStringLiteral("zoom"), {QStringLiteral("Zoom"), QStringLiteral("acercar"), {}});
        reglas.ponerDatos(otros);
        reglas.restablecer();
        QVERIFY(reglas.datos() == ReglasVideo::Datos::fabrica());
        QCOMPARE(leer(ReglasVideo::rutaArchivo()).value_or("ausente"), fabricaEsperada());
    }

    // An unreadable file at start goes aside before the factory rules take its place.
    void ilegibleSeAparta_data()
    {
        // "/" stands for a folder in the way.
        QTest::addColumn<std::optional<QByteArray>>("inicial");
        // Together with "inicial" this is the disk before the start; "apartado" and "queda" are
        // what the set-aside path and the rules path must hold afterwards. An absent value means
        // no readable file there.
        QTest::addColumn<std::optional<QByteArray>>("apartadoAntes");
        QTest::addColumn<std::optional<QByteArray>>("apartado");
        QTest::addColumn<std::optional<QByteArray>>("queda");
        QTest::addColumn<bool>("falla");
        const QByteArray errata = fabricaEsperada().replace("\"saca\"", "\"saca\",,");
        const QByteArray sinClave = R"({"version":1,"seguroOperacion":0.6,"operaciones":{}})";
        const std::optional<QByteArray> nada;
        const std::optional<QByteArray> fabrica = fabricaEsperada();
        const std::optional<QByteArray> carpeta = QByteArray("/");
        QTest::newRow("coma de más") << std::optional(errata) << nada << std::optional(errata) << fabrica << false;
        QTest::newRow("falta una clave") << std::optional(sinClave) << nada << std::optional(sinClave) << fabrica << false;
        // An optional that holds an empty array stands for an empty file, which is unreadable as
        // JSON and is set aside like the others; "nada" would mean no file at all.
        QTest::newRow("vacío") << std::optional(QByteArray()) << nada << std::optional(QByteArray()) << fabrica << false;
        QTest::newRow("uno apartado antes se reemplaza")
            << std::optional(errata) << std::optional(QByteArray("viejo")) << std::optional(errata) << fabrica << false;
        QTest::newRow("legible no se aparta") << fabrica << nada << nada << fabrica << false;
        QTest::newRow("sin archivo") << nada << nada << nada << fabrica << false;
        // The folder blocks the set-aside path, so the unreadable file cannot be moved. It is then
        // left in place and a write failure is reported, because writing the factory rules there
        // would destroy the only copy of the user's text.
        QTest::newRow("si no se puede apartar, se queda")
            << std::optional(errata) << carpeta << nada << std::optional(errata) << true;
        // Not a file of the user's: nothing to keep, and nothing can be written there.
        QTest::newRow("una carpeta no se aparta") << carpeta << nada << nada << nada << true;
    }

    void ilegibleSeAparta()
    {
        QFETCH(std::optional<QByteArray>, inicial);
        QFETCH(std::optional<QByteArray>, apartadoAntes);
        QFETCH(std::optional<QByteArray>, apartado);
        QFETCH(std::optional<QByteArray>, queda);
        QFETCH(bool, falla);
        const auto poner = [](const QString& ruta, const std::optional<QByteArray>& contenido) {
            // Comparing an absent optional with "/" gives false, so absence passes both branches
            // and creates nothing.
            if (contenido == "/") {
                // The inner folder keeps the outer one from being empty, so a plain folder removal
                // cannot clear the path.
                QVERIFY(QDir().mkpath(ruta + QStringLiteral("/algo")));
            } else if (contenido) {
                QFile archivo(ruta);
                QVERIFY(archivo.open(QIODevice::WriteOnly));
                archivo.write(*contenido);
            }
        };
        poner(ReglasVideo::rutaArchivo(), inicial);
        poner(ReglasVideo::rutaIlegible(), apartadoAntes);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);

        QVERIFY(reglas.datos() == ReglasVideo::Datos::fabrica());
        QCOMPARE(leer(ReglasVideo::rutaIlegible()), apartado);
        QCOMPARE(leer(ReglasVideo::rutaArchivo()), queda);
        QCOMPARE(reglas.fallaEscritura().has_value(), falla);
    }

    // Once the file is gone, the next save brings back the watch.
    void guardarVuelveAVigilar_data()
    {
        QTest::addColumn<bool>("borrado");
        QTest::newRow("borrado") << true;
        QTest::newRow("movido a otro nombre") << false;
    }

    void guardarVuelveAVigilar()
    {
        QFETCH(bool, borrado);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        const ReglasVideo::Datos antes = reglas.datos();
        QSignalSpy aviso(reglas.vigia(), &QFileSystemWatcher::fileChanged);
        const QString ruta = ReglasVideo::rutaArchivo();
        // Both ways leave nothing under the path, and the watcher reports either one.
        QVERIFY(borrado ? QFile::remove(ruta) : QFile::rename(ruta, ruta + QStringLiteral(".antes")));
        QVERIFY(aviso.wait());
        QVERIFY(reloj.hayPasoEn(200));
        reloj.avanzar(200ms);
        // The delayed attempt runs at 200 ms, finds no file and leaves the rules unwatched. The
        // data in memory stay as they were: a vanished file is not taken for a reset.
        QVERIFY(!reglas.vigilando());
        QVERIFY(reglas.datos() == antes);

        reglas.agregarPalabra(QStringLiteral("zum"), QStringLiteral("efecto"));
        QVERIFY(QFile::exists(ruta));
        // True at once, without advancing the clock: a save that creates the file starts the watch
        // itself.
        QVERIFY(reglas.vigilando());
        QSignalSpy cambios(&reglas, &ReglasVideo::datosCambio);
        escribirEnSitio(fabricaCon(QStringLiteral("seguroOperacion"), "0.6"));
        QVERIFY(cambios.wait());
        QCOMPARE(reglas.datos().seguroOperacion, 0.6);
    }

    // A failed write is kept for the monitor to show, and cleared by the next write that works.
    void fallaDeEscrituraSeGuarda_data()
    {
        QTest::addColumn<bool>("carpetaEnMedio");
        QTest::addColumn<QString>("falla");
        QTest::newRow("una carpeta en lugar del archivo")
            << true << "No pude guardar las reglas en reglas.json: hay una carpeta con ese nombre.";
        QTest::newRow("un umbral que no es un número")
            << false << "No pude guardar las reglas: un umbral no es un número finito.";
    }

    void fallaDeEscrituraSeGuarda()
    {
        QFETCH(bool, carpetaEnMedio);
        QFETCH(QString, falla);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        const QString ruta = ReglasVideo::rutaArchivo();
        QSignalSpy fallas(&reglas, &ReglasVideo::fallaEscrituraCambio);
        ReglasVideo::Datos cambiados = reglas.datos();
        // The extra word makes the rejected rules differ from the saved ones, so the comparison
        // after the failure shows that memory was not rolled back.
        cambiados.operaciones[QStringLiteral("efecto")].palabras.append(QStringLiteral("zum"));
        if (carpetaEnMedio) {
            QVERIFY(QFile::remove(ruta));
            QVERIFY(QDir().mkpath(ruta + QStringLiteral("/algo")));
        } else {
            // JSON has no way to write infinity. Unlike NaN it equals itself, which the later
            // comparison of the rules needs.
            cambiados.seguroOperacion = std::numeric_limits<double>::infinity();
        }

        reglas.ponerDatos(cambiados);
        reglas.guardar();
        QVERIFY(!fallas.isEmpty());
        QCOMPARE(reglas.fallaEscritura(), std::optional(falla));
        QVERIFY(reglas.datos() == cambiados);  // kept in memory

        fallas.clear();
        // Only the first row has something in the way on disk; the second is cured by the finite
        // threshold set next.
        if (carpetaEnMedio)
            QVERIFY(QDir(ruta).removeRecursively());
        cambiados.seguroOperacion = 0.5;
        reglas.ponerDatos(cambiados);
        reglas.guardar();
        QVERIFY(!fallas.isEmpty());
        QVERIFY(!reglas.fallaEscritura());
        QCOMPARE(leer(ruta).value_or("ausente"), cambiados.codificar());
    }

    // A disk that refuses the rules file, whole or after half of it: the old file stays as it was,
    // the monitor says the disk, and the next save with room writes the change.
    void discoLlenoGuardaLasReglas_data()
    {
        QTest::addColumn<int>("limite");
        QTest::newRow("sin sitio") << 0;
        // The rules file is longer than 300 bytes, so this limit lets a write begin and stops it
        // midway.
        QTest::newRow("cabe la mitad") << 300;
    }
    void discoLlenoGuardaLasReglas()
    {
        QFETCH(int, limite);
        RelojVirtual reloj;
        ReglasVideo reglas(reloj);
        const QString ruta = ReglasVideo::rutaArchivo();
        reglas.guardar();
        const std::optional<QByteArray> antes = leer(ruta);
        // Confirms that 300 bytes really cut the file short; it also ends the test before an
        // absent value is read.
        QVERIFY(antes && antes->size() > 300);
        {
            // The limit lasts as long as disco lives, so the inner block confines it to the save
            // made by agregarPalabra.
            const DiscoLleno disco{rlim_t(limite)};
            reglas.agregarPalabra(QStringLiteral("zum"), QStringLiteral("efecto"));
        }
        QCOMPARE(leer(ruta), antes);
        QCOMPARE(reglas.fallaEscritura(),
                 std::optional(QStringLiteral("No pude guardar las reglas en reglas.json: la escritura no terminó (¿disco lleno?).")));
        // The failed save does not lose the word: it stays in memory, and the next guardar()
        // writes it.
        QVERIFY(reglas.datos().operaciones.value(QStringLiteral("efecto")).palabras.contains(QStringLiteral("zum")));
        reglas.guardar();
        QVERIFY(!reglas.fallaEscritura());
        QCOMPARE(leer(ruta).value_or("ausente"), reglas.datos().codificar());
    }
};

// Starts the application object whose event loop the watcher and the spies need. The .moc file has
// to be included after it because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(PruebaReglas)
#include "PruebaReglas.moc"
