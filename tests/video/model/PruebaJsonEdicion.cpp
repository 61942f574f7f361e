/*
 * Checks that the video editing records survive a round trip through JSON and that damaged records
 * are refused with an exact error. Most round-trip tests read a stored fixture, compare selected
 * fields with literals, then compare what the record writes with the JSON it came from. Other
 * tests pin the bytes written for texts and addresses, and the last ones fix what equality,
 * hashing and sameness of look take into account. The tests keep no state between them, but
 * several depend on the order of entries inside the array fixtures.
 */
#include "support/Fixtures.h"
#include "video/model/AjustesVideo.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Json.h"
#include "video/model/Musica.h"
#include "video/model/Seleccion.h"
#include "video/model/Superpuesto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <limits>

using Pieza = EdicionVideoTipos::Pieza;

namespace {

// Returns a plain value because some fixtures hold an object and others an array, so callers
// convert it themselves. Converting to the wrong kind gives an empty container, not an error.
QJsonValue fixture(const QString& nombre)
{
    return Json::leer(leerFixture(QStringLiteral("video/") + nombre));
}

// A literal that does not parse gives an empty object here, so a typo shows up as a failed
// comparison later and not as a parse error.
QJsonObject objeto(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// The fixture with the keys a writer leaves out (null values, unknown keys) removed.
QJsonObject limpio(QJsonObject o)
{
    // The list of keys is a separate copy, so removing entries from the object inside the loop is
    // sound. The object itself came in by value, which leaves the caller's fixture untouched.
    for (const QString& clave : o.keys()) {
        if (o.value(clave).isNull() || clave == QStringLiteral("notaAntigua"))
            o.remove(clave);
    }
    return o;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. A failed check returns from the slot at
// once, so later checks in it are not reached for that row.
class PruebaJsonEdicion : public QObject {
    Q_OBJECT
private slots:
    void piezaCompletaIdaYVuelta()
    {
        // The whole object is compared with the written one at the end, so this fixture has to
        // hold exactly the keys the writer emits. Key order does not matter in that comparison.
        const QJsonObject fuente = fixture(QStringLiteral("pieza-completa.json")).toObject();
        const Pieza p = Pieza::fromJson(fuente);
        QCOMPARE(p.id, QUuid::fromString(QStringLiteral("6f1c2a9e-3b4d-4e5f-8a7b-0c1d2e3f4a5b")));
        QCOMPARE(p.transicion, Transicion::negro);
        QVERIFY(p.recorte.has_value());
        QCOMPARE(p.recorte->modo, Recorte::Modo::persona);
        QCOMPARE(p.recorte->detras, Recorte::Detras::deColor({1, 0.5, 0}));
        QCOMPARE(p.color.filtro, ColorTramo::Filtro::blancoNegro);
        QCOMPARE(p.color.desvanecido, 0.12);
        QCOMPARE(p.color.hsl.size(), 8);
        // Bands are stored by position and the enum value is the index, so reordering the enum
        // would move the adjustments to other colours. The size is checked first because the index
        // relies on it.
        QCOMPARE(p.color.hsl[int(ColorHSL::magenta)].tono, -0.2);
        QCOMPARE(p.geometria.giro, 3);
        QCOMPARE(p.geometria.recorte, (Geometria::Rect{0.1, 0.2, 0.5, 0.6}));
        QCOMPARE(p.calcularDuracion(), 6.5);
        // Comparing the JSON catches a key that is read but not written; the next check catches a
        // value that equality sees and the trip loses.
        QCOMPARE(p.toJson(), fuente);
        QCOMPARE(Pieza::fromJson(p.toJson()), p);
    }

    void piezaSencillaDejaFueraLoAusente()
    {
        // Optional parts have to come back empty and be left out when writing, not written as
        // null. That is why the fixture goes through limpio before it is compared.
        const QJsonObject fuente = fixture(QStringLiteral("pieza-sencilla.json")).toObject();
        const Pieza p = Pieza::fromJson(fuente);
        QVERIFY(!p.transicion);
        QVERIFY(!p.recorte);
        QVERIFY(p.color.esNeutro());
        QCOMPARE(p.geometria, Geometria{});
        QCOMPARE(p.calcularDuracion(), 5.0);
        const QJsonObject escrito = p.toJson();
        QVERIFY(!escrito.contains(QStringLiteral("transicion")));
        QVERIFY(!escrito.contains(QStringLiteral("recorte")));
        QVERIFY(!escrito.value(QStringLiteral("geometria")).toObject().contains(QStringLiteral("recorte")));
        // A lowercase id reads as the same UUID and is written back in uppercase.
        QCOMPARE(escrito.value(QStringLiteral("id")).toString(), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
        QJsonObject esperado = limpio(fuente);
        // Inserting under an existing key replaces its value, so the expected object differs from
        // the cleaned fixture in the case of the id alone.
        esperado.insert(QStringLiteral("id"), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
        QCOMPARE(escrito, esperado);
    }

    void gradoNeutroSeEscribeAsi()
    {
        const QJsonObject o = ColorTramo{}.toJson();
        // The keys add up as one filter name, three factors at 1, seventeen numbers at 0 and the
        // list of bands: 1 + 3 + 17 + 1 = 22. A new field in the grade changes this total and
        // probably one of the counts below.
        QCOMPARE(o.size(), 22);
        QCOMPARE(o.value(QStringLiteral("filtro")).toString(), QStringLiteral("ninguno"));
        for (const char* uno : {"intensidad", "contraste", "saturacion"})
            QCOMPARE(o.value(QLatin1String(uno)).toDouble(), 1.0);
        int ceros = 0;
        for (auto it = o.begin(); it != o.end(); ++it)
            ceros += it.value().isDouble() && it.value().toDouble() == 0;
        QCOMPARE(ceros, 17);
        const QJsonArray hsl = o.value(QStringLiteral("hsl")).toArray();
        // The size is checked before the loop, since an empty list would pass the loop without
        // comparing anything.
        QCOMPARE(hsl.size(), 8);
        for (const QJsonValue& banda : hsl)
            QCOMPARE(banda.toObject(), objeto(R"({"tono":0,"saturacion":0,"luz":0})"));
    }

    void superpuestosIdaYVuelta()
    {
        // The entries are taken by position: a text, a sticker, an image and a drawing. The error
        // tests also pick entries 0 and 3 from this fixture, so new entries belong at the end.
        const QJsonArray fuente = fixture(QStringLiteral("superpuestos.json")).toArray();
        QList<Superpuesto> lista;
        for (const QJsonValue& v : fuente)
            lista.append(Superpuesto::fromJson(v));
        QCOMPARE(lista[0].tipo, Superpuesto::Tipo::deTexto(QStringLiteral("¡Hola, mundo!")));
        QCOMPARE(lista[0].colorPropio, (ColorRGB{0.2, 0.4, 0.6}));
        QCOMPARE(lista[1].tipo.caso, Superpuesto::Tipo::Caso::estampa);
        QVERIFY(!lista[1].colorPropio);
        QCOMPARE(lista[2].tipo.url.toLocalFile(), QStringLiteral("/home/ana/Imágenes/logo final.png"));
        // The label of an image is its file name without the folder or the extension, while a
        // drawing is labelled after its brush.
        QCOMPARE(lista[2].obtenerEtiqueta(), QStringLiteral("logo final"));
        QCOMPARE(lista[3].tipo.trazo.pincel, Trazo::Pincel::flecha);
        QCOMPARE(lista[3].tipo.trazo.puntos.size(), 2);
        QCOMPARE(lista[3].obtenerEtiqueta(), QStringLiteral("Flecha"));
        QCOMPARE(Json::escribirLista(lista), fuente);
    }

    void musicaIdaYVuelta()
    {
        const QJsonObject fuente = fixture(QStringLiteral("musica.json")).toObject();
        const Musica m = Musica::fromJson(fuente);
        QCOMPARE(m.obtenerNombre(), QStringLiteral("canción"));
        QCOMPARE(m.calcularFin(), 32.5);
        // Levels are compared one by one here because equality between songs leaves them out. The
        // value -6.1 has no exact binary form: as a float widened to double it is about
        // -6.0999999, so writing it unrounded would break the comparison with the fixture.
        QCOMPARE(m.niveles, (QList<float>{-100.f, -42.5f, -18.25f, -6.1f, 0.f}));
        // The levels are 32-bit: written back as the short decimals they were read from.
        QCOMPARE(m.toJson(), fuente);

        // Levels beyond a float or below the floor are held to them, so the record still saves.
        QJsonObject raro = fuente;
        // The largest float is about 3.4e38, so 1e39 is held to that maximum, while -1e39 and -250
        // both rise to the floor of -100. An infinity would have no form in JSON.
        raro[QStringLiteral("niveles")] = QJsonArray{1e39, -1e39, -250.0};
        const Musica r = Musica::fromJson(raro);
        QCOMPARE(r.niveles, (QList<float>{std::numeric_limits<float>::max(), -100.f, -100.f}));
        // Since song equality ignores the levels, this shows that the written record can be read
        // again, not that its levels match.
        QCOMPARE(Musica::fromJson(r.toJson()), r);
    }

    void ajustesIdaYVuelta()
    {
        const QJsonObject fuente = fixture(QStringLiteral("ajustes.json")).toObject();
        const AjustesVideo a = AjustesVideo::fromJson(fuente);
        QCOMPARE(a.formato, AjustesVideo::Formato::vertical);
        QCOMPARE(a.ladoMaximo, 1280.0);
        QCOMPARE(a.toJson(), fuente);
        // The size limit is optional: without the key the field stays empty and the key is not
        // written back, so no default slips into the saved settings.
        QJsonObject sinLimite = fuente;
        sinLimite.remove(QStringLiteral("ladoMaximo"));
        QVERIFY(!AjustesVideo::fromJson(sinLimite).ladoMaximo);
        QCOMPARE(AjustesVideo::fromJson(sinLimite).toJson(), sinLimite);
    }

    // A stored rate the preview and the export cannot both play is read as 30; a good one stays.
    void fpsAlLeer_data()
    {
        QTest::addColumn<int>("guardado");
        QTest::addColumn<int>("leido");
        // The rows sit on both edges of the accepted range: 1 and 240 stay, 0 and 241 become 30.
        // The value is replaced, not clamped to the nearest edge, so 241 does not become 240.
        QTest::newRow("24 se queda") << 24 << 24;
        QTest::newRow("1 se queda") << 1 << 1;
        QTest::newRow("240 se queda") << 240 << 240;
        QTest::newRow("0: 30") << 0 << 30;
        QTest::newRow("negativo: 30") << -25 << 30;
        QTest::newRow("241: 30") << 241 << 30;
    }
    void fpsAlLeer()
    {
        QFETCH(int, guardado);
        QFETCH(int, leido);
        QJsonObject fuente = fixture(QStringLiteral("ajustes.json")).toObject();
        fuente[QStringLiteral("fps")] = guardado;
        const AjustesVideo a = AjustesVideo::fromJson(fuente);
        QCOMPARE(a.fps, leido);
        // The static function has to give the same answer as the reader, so that code calling it
        // directly agrees with what a stored record yields.
        QCOMPARE(AjustesVideo::fpsValido(guardado), leido);
    }

    void detrasIdaYVuelta()
    {
        const QJsonArray fuente = fixture(QStringLiteral("recorte-detras.json")).toArray();
        // This list, the names below and the fixture run in parallel and are matched by index. A
        // new entry in the fixture needs one in both lists, or the loop would index past their
        // end.
        const QList<Recorte::Detras> esperados{
            Recorte::Detras::nada(), Recorte::Detras::deColor({0, 0.78, 0.25}),
            Recorte::Detras::deImagen(QUrl(QStringLiteral("file:///tmp/playa.jpg"))),
            Recorte::Detras::deVideo(QUrl(QStringLiteral("file:///tmp/nubes.mov"))), Recorte::Detras::desenfocado()};
        const QStringList nombres{QStringLiteral("Nada"), QStringLiteral("Un color"), QStringLiteral("playa"),
                                  QStringLiteral("nubes"), QStringLiteral("Desenfocado")};
        for (int i = 0; i < fuente.size(); ++i) {
            const Recorte::Detras d = Recorte::Detras::fromJson(fuente[i]);
            QCOMPARE(d, esperados[i]);
            QCOMPARE(d.obtenerNombre(), nombres[i]);
            QCOMPARE(d.toJson(), fuente[i].toObject());
        }
        // A case holding a payload ignores other inner keys; a case name with an unknown neighbour still reads.
        QCOMPARE(Recorte::Detras::fromJson(objeto(R"({"nada": {"x": 1}, "sol": {}})")), Recorte::Detras::nada());
        // A file without an extension keeps its whole name, where playa.jpg above is shown as
        // playa.
        QCOMPARE(Recorte::Detras::deVideo(QUrl(QStringLiteral("file:///tmp/sinextension"))).obtenerNombre(),
                 QStringLiteral("sinextension"));
    }

    // Texts are written by code point: what leaves the writer is exactly these bytes, and reads back whole.
    void textosIdaYVuelta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("emoji") << QString::fromUtf8("😀 ok") << QByteArray("\"\xF0\x9F\x98\x80 ok\"");
        QTest::newRow("bandera") << QString::fromUtf8("🇵🇷") << QByteArray("\"\xF0\x9F\x87\xB5\xF0\x9F\x87\xB7\"");
        QTest::newRow("tono de piel") << QString::fromUtf8("👋🏽") << QByteArray("\"\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD\"");
        // The letter and its combining mark stay two code points: CC 83 is U+0303 on its own.
        // Joining them into one accented letter would change the user's text.
        QTest::newRow("marca combinada") << QString::fromUtf8("n\xCC\x83") << QByteArray("\"n\xCC\x83\"");
        // The literal is split because a hex escape takes every hex digit that follows. Unsplit,
        // the d and e of "deo" would be read as part of the escape for AD.
        QTest::newRow("acentos") << QStringLiteral("Vídeo año") << QByteArray("\"V\xC3\xAD" "deo a\xC3\xB1o\"");
        // A slash is written with a backslash before it, which JSON allows but does not require.
        // The test pins the bytes, so dropping the escape would fail here.
        QTest::newRow("barra") << QStringLiteral("a/b") << QByteArray("\"a\\/b\"");
        QTest::newRow("comillas y barra inversa") << QStringLiteral("\"\\") << QByteArray("\"\\\"\\\\\"");
        QTest::newRow("separador de línea") << QString(QChar(0x2028)) << QByteArray("\"\xE2\x80\xA8\"");
        // Half of a surrogate pair has no valid UTF-8 form, so it is written as an escape, with
        // uppercase digits. The control characters below use lowercase ones, as in 000b.
        QTest::newRow("suplente suelto") << QString(QChar(0xD83D)) + QStringLiteral("x") << QByteArray("\"\\uD83Dx\"");
        // The units are DE00, D83D, DE00. The stray low half has to be escaped alone and the
        // following two still joined into one emoji, so the writer cannot simply pair up
        // neighbours.
        QTest::newRow("emoji tras suplente suelto") << QString(QChar(0xDE00)) + QString::fromUtf8("😀")
                                                   << QByteArray("\"\\uDE00\xF0\x9F\x98\x80\"");
        QString controles;
        QByteArray escritos = "\"";
        // The position in this table is the code of the character, from 0 to 31. Codes 8, 9, 10,
        // 12 and 13 have short forms and the others are written with four hex digits; 11 has none.
        const char* cortos[] = {"\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
                                "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
                                "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
                                "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
        for (char16_t u = 0; u < 0x20; ++u) {
            // Appending one QChar at a time keeps the null character, which would end an ordinary
            // C string.
            controles += QChar(u);
            escritos += cortos[u];
        }
        QTest::newRow("cada carácter de control") << controles << escritos + "\"";
    }

    void textosIdaYVuelta()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, esperado);
        // The text travels as the single element of an array, hence the brackets added around the
        // expected bytes.
        const QByteArray bytes = Json::escribir(QJsonArray{texto}, false, true);
        QCOMPARE(bytes, "[" + esperado + "]");
        const QString leido = Json::leer(bytes).toArray().at(0).toString();
        if (!texto.contains(QChar(0xD83D)) && !texto.contains(QChar(0xDE00)))
            QCOMPARE(leido, texto);
    }

    // File addresses are written percent-encoded for any strict reader, and read in either form.
    void direccionesDeArchivo_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("escrita");
        QTest::addColumn<QString>("otraForma");
        // The brackets become %5B and %5D and the space %20. The third column leaves the brackets
        // bare, and both forms must read as the same address.
        QTest::newRow("corchetes") << "/home/ana/[2025] foto.png" << "file:///home/ana/%5B2025%5D%20foto.png"
                                   << "file:///home/ana/[2025]%20foto.png";
        QTest::newRow("acentos y llaves") << "/home/ana/Imágenes/{a}|b.png"
                                          << "file:///home/ana/Im%C3%A1genes/%7Ba%7D%7Cb.png"
                                          << "file:///home/ana/Im%C3%A1genes/%7Ba%7D%7Cb.png";
    }

    void direccionesDeArchivo()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, escrita);
        QFETCH(QString, otraForma);
        const QUrl url = QUrl::fromLocalFile(ruta);
        QCOMPARE(Json::escribirUrl(url), escrita);
        // Strict parsing rejects what the tolerant mode would quietly repair, so it stands in for
        // a reader that forgives nothing.
        QVERIFY(QUrl(escrita, QUrl::StrictMode).isValid());
        const Superpuesto::Tipo tipo = Superpuesto::Tipo::deImagen(url);
        QCOMPARE(Superpuesto::Tipo::fromJson(tipo.toJson()), tipo);
        for (const QString& forma : {escrita, otraForma})
            QCOMPARE(Json::url(QJsonValue(forma), QStringLiteral("url")), url);
    }

    // An address read from a record is written so that it reads back the same: a save changes nothing.
    void direccionLeidaSeGuardaIgual_data()
    {
        QTest::addColumn<QString>("leida");
        QTest::addColumn<QString>("escrita");
        QTest::newRow("corchete en otro esquema") << "l:/]" << "l:/%5D";
        QTest::newRow("corchetes en https") << "https://tavro.ai/a[1]" << "https://tavro.ai/a%5B1%5D";
    }

    void direccionLeidaSeGuardaIgual()
    {
        QFETCH(QString, leida);
        QFETCH(QString, escrita);
        const QUrl url = Json::url(QJsonValue(leida), QStringLiteral("url"));
        // The address is read first and then written, so the test starts from stored text and not
        // from a local path. Reading the written form must give an equal address, or repeated
        // saves could drift.
        QCOMPARE(Json::escribirUrl(url), escrita);
        QCOMPARE(Json::url(QJsonValue(escrita), QStringLiteral("url")), url);
    }

    void erroresDeLectura_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("cambio");  // "clave=valor JSON", or "-clave" to remove it
        QTest::addColumn<int>("clase");
        QTest::addColumn<QString>("mensaje");

        // The error class travels through the table as an int, and the test body casts the caught
        // class the same way before comparing.
        const int ausente = int(ErrorJson::Clase::claveAusente);
        const int tipo = int(ErrorJson::Clase::tipoDistinto);
        const int invalido = int(ErrorJson::Clase::valorInvalido);
        QTest::newRow("pieza sin duracionTransicion") << "pieza" << "-duracionTransicion" << ausente
                                                      << "Falta la clave «duracionTransicion».";
        QTest::newRow("pieza sin mudo") << "pieza" << "-mudo" << ausente << "Falta la clave «mudo».";
        QTest::newRow("mudo como texto") << "pieza" << R"(mudo="no")" << tipo
                                         << "La clave «mudo» no tiene el tipo esperado.";
        QTest::newRow("transicion desconocida") << "pieza" << R"(transicion="zoom")" << invalido
                                                << "«zoom» no es un valor válido para «transicion».";
        QTest::newRow("id no es UUID") << "pieza" << R"(id="pieza-1")" << invalido
                                       << "«pieza-1» no es un valor válido para «id».";
        // QUuid itself accepts the form with braces, so the reader has to refuse it on its own.
        QTest::newRow("id entre llaves") << "pieza" << R"(id="{6F1C2A9E-3B4D-4E5F-8A7B-0C1D2E3F4A5B}")" << invalido
                                         << "«{6F1C2A9E-3B4D-4E5F-8A7B-0C1D2E3F4A5B}» no es un valor válido para «id».";
        QTest::newRow("grado sin hsl") << "color" << "-hsl" << ausente << "Falta la clave «hsl».";
        QTest::newRow("filtro desconocido") << "color" << R"(filtro="azulado")" << invalido
                                            << "«azulado» no es un valor válido para «filtro».";
        // Exactly one known case is allowed: two fail here and none fails in the next row. An
        // unknown name beside a known one is not counted, as detrasIdaYVuelta shows.
        QTest::newRow("detras con dos casos") << "recorte" << R"(detras={"nada":{},"color":{"_0":{"r":0,"g":0,"b":0}}})"
                                              << tipo << "Invalid number of keys found, expected one.";
        QTest::newRow("detras vacío") << "recorte" << R"(detras={})" << tipo
                                      << "Invalid number of keys found, expected one.";
        // The message gives the path of the missing inner key, not just its last part, which tells
        // the user which case was incomplete.
        QTest::newRow("detras color sin _0") << "recorte" << R"(detras={"color":{}})" << ausente
                                             << "Falta la clave «color._0».";
        QTest::newRow("giro fraccionario") << "geometria" << "giro=1.5" << tipo
                                           << "La clave «giro» no tiene el tipo esperado.";
        QTest::newRow("musica sin niveles") << "musica" << "-niveles" << ausente << "Falta la clave «niveles».";
        QTest::newRow("url vacía") << "musica" << R"(url="")" << invalido << "«» no es un valor válido para «url».";
        // It would be written as an empty text, and the creation holding it would no longer read.
        QTest::newRow("dirección de archivo sin ruta")
            << "superpuesto" << R"(tipo={"imagen":{"_0":"file:?//home/ana/Im%C3%A1genes/logo%20final.png"}})" << invalido
            << "«file:?//home/ana/Im%C3%A1genes/logo%20final.png» no es un valor válido para «imagen».";
        QTest::newRow("ajustes sin fps") << "ajustes" << "-fps" << ausente << "Falta la clave «fps».";
        // A fraction is refused as a wrong type, unlike a whole number out of range, which is read
        // as 30.
        QTest::newRow("fps no entero") << "ajustes" << "fps=29.97" << tipo << "La clave «fps» no tiene el tipo esperado.";
        QTest::newRow("pincel desconocido") << "trazo" << R"(pincel="spray")" << invalido
                                            << "«spray» no es un valor válido para «pincel».";
        QTest::newRow("texto sin _0") << "superpuesto" << R"(tipo={"texto":{}})" << ausente
                                      << "Falta la clave «texto._0».";
        QTest::newRow("superpuesto sin color") << "superpuesto" << "-color" << ausente << "Falta la clave «color».";
    }

    // Takes a good record from a fixture, spoils one key as the row says, and expects the matching
    // reader to throw. The untouched record has to be readable, or the error could come from
    // something other than the change.
    void erroresDeLectura()
    {
        QFETCH(QString, registro);
        QFETCH(QString, cambio);
        QFETCH(int, clase);
        QFETCH(QString, mensaje);

        const QJsonObject pieza = fixture(QStringLiteral("pieza-completa.json")).toObject();
        const QJsonObject superpuesto = fixture(QStringLiteral("superpuestos.json")).toArray().at(0).toObject();
        QJsonObject o;
        std::function<void(const QJsonObject&)> leer;
        if (registro == QLatin1String("pieza")) {
            o = pieza;
            leer = [](const QJsonObject& x) { Pieza::fromJson(x); };
        } else if (registro == QLatin1String("color")) {
            o = pieza.value(QStringLiteral("color")).toObject();
            leer = [](const QJsonObject& x) { ColorTramo::fromJson(x); };
        } else if (registro == QLatin1String("recorte")) {
            o = pieza.value(QStringLiteral("recorte")).toObject();
            leer = [](const QJsonObject& x) { Recorte::fromJson(x); };
        } else if (registro == QLatin1String("geometria")) {
            o = pieza.value(QStringLiteral("geometria")).toObject();
            leer = [](const QJsonObject& x) { Geometria::fromJson(x); };
        } else if (registro == QLatin1String("musica")) {
            o = fixture(QStringLiteral("musica.json")).toObject();
            leer = [](const QJsonObject& x) { Musica::fromJson(x); };
        } else if (registro == QLatin1String("ajustes")) {
            o = fixture(QStringLiteral("ajustes.json")).toObject();
            leer = [](const QJsonObject& x) { AjustesVideo::fromJson(x); };
        } else if (registro == QLatin1String("trazo")) {
            // The drawing is the fourth overlay, and its stroke sits under tipo, trazo and _0. A
            // missing step would give an empty object, and the row would then fail for another
            // reason.
            o = fixture(QStringLiteral("superpuestos.json")).toArray().at(3).toObject()[QStringLiteral("tipo")]
                    .toObject()[QStringLiteral("trazo")].toObject()[QStringLiteral("_0")].toObject();
            leer = [](const QJsonObject& x) { Trazo::fromJson(x); };
        } else {
            // Any name not matched above lands here, so a new kind of record needs its own branch
            // before this one.
            o = superpuesto;
            leer = [](const QJsonObject& x) { Superpuesto::fromJson(x); };
        }
        if (cambio.startsWith(QLatin1Char('-'))) {
            o.remove(cambio.mid(1));
        } else {
            // Splits at the first equals sign, so the value may contain others. For mudo="no" the
            // key is mudo and the value is the quoted text.
            const qsizetype igual = cambio.indexOf(QLatin1Char('='));
            // QJsonDocument takes an array or object at the top level, so a bare 1.5 or "no" is
            // wrapped in brackets and then taken out. Malformed JSON would yield an undefined
            // value, and inserting that removes the key.
            const QJsonDocument valor = QJsonDocument::fromJson("[" + cambio.mid(igual + 1).toUtf8() + "]");
            o.insert(cambio.left(igual), valor.array().at(0));
        }
        try {
            leer(o);
            // Reached if the reader did not throw; the macro records the failure and leaves the
            // slot.
            QFAIL("se leyó un registro que no debía leerse");
        } catch (const ErrorJson& e) {
            QCOMPARE(int(e.clase()), clase);
            QCOMPARE(e.mensaje(), mensaje);
        }
        // The record that holds it does not read either.
        if (registro == QLatin1String("color") || registro == QLatin1String("recorte")
            || registro == QLatin1String("geometria")) {
            QJsonObject p = pieza;
            // The record name doubles as its key inside the piece, which is why these three can be
            // put back under it.
            p.insert(registro, o);
            QVERIFY_THROWS_EXCEPTION(ErrorJson, Pieza::fromJson(p));
        }
    }

    void igualdadYAspecto_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("mismoAspecto");
        // True marks a change that leaves the look alone: identity, times, cuts and transitions.
        // Sound, speed, cutout, colour and geometry count as part of it.
        QTest::newRow("id") << "id" << true;
        QTest::newRow("inicio") << "inicio" << true;
        QTest::newRow("fin") << "fin" << true;
        QTest::newRow("corteAntes") << "corteAntes" << true;
        QTest::newRow("transicion") << "transicion" << true;
        QTest::newRow("duracionTransicion") << "duracionTransicion" << true;
        QTest::newRow("volumen") << "volumen" << false;
        QTest::newRow("mudo") << "mudo" << false;
        QTest::newRow("velocidad") << "velocidad" << false;
        // A cutout with default values is still different from having none.
        QTest::newRow("recorte por defecto") << "recorte" << false;
        QTest::newRow("color") << "color" << false;
        QTest::newRow("geometria") << "geometria" << false;
    }

    void igualdadYAspecto()
    {
        QFETCH(QString, campo);
        QFETCH(bool, mismoAspecto);
        Pieza a;
        a.fin = 10;
        // Copying keeps the same id, so the single field changed below is the one difference
        // between the two pieces.
        Pieza b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        if (campo == QLatin1String("id")) b.id = QUuid::createUuid();
        if (campo == QLatin1String("inicio")) b.inicio = 1;
        if (campo == QLatin1String("fin")) b.fin = 9;
        if (campo == QLatin1String("corteAntes")) b.corteAntes = true;
        if (campo == QLatin1String("transicion")) b.transicion = Transicion::disolver;
        if (campo == QLatin1String("duracionTransicion")) b.duracionTransicion = 1;
        if (campo == QLatin1String("volumen")) b.volumen = 0.5;
        if (campo == QLatin1String("mudo")) b.mudo = true;
        if (campo == QLatin1String("velocidad")) b.velocidad = 2;
        if (campo == QLatin1String("recorte")) b.recorte = Recorte{};
        if (campo == QLatin1String("color")) b.color.filtro = ColorTramo::Filtro::sepia;
        if (campo == QLatin1String("geometria")) b.geometria.recorte = Geometria::Rect{};
        // Also guards the table: a row whose field has no matching assignment above leaves both
        // pieces equal and fails here.
        QVERIFY(a != b);
        QCOMPARE(a.tenerMismoAspecto(b), mismoAspecto);
    }

    void igualdadDeOtrosRegistros()
    {
        // Songs compare without file, length and levels, and hash by id alone.
        Musica m;
        m.url = QUrl(QStringLiteral("file:///a.m4a"));
        Musica n = m;
        n.niveles = {-3.f};
        n.url = QUrl(QStringLiteral("file:///b.m4a"));
        n.largoCancion = 99;
        QCOMPARE(m, n);
        QCOMPARE(qHash(m), qHash(n));
        n.volumen = 0.1;
        QVERIFY(m != n);
        // Equal songs must share a hash, but different ones may too. Hashing by id keeps the first
        // rule even if the fields that equality compares change.
        QCOMPARE(qHash(m), qHash(n));

        // A sticker and a text with the same text are different overlays.
        Superpuesto s;
        s.tipo = Superpuesto::Tipo::deTexto(QStringLiteral("hola"));
        // The copy shares the id and every other field, so the case of the content alone tells
        // them apart.
        Superpuesto e = s;
        e.tipo = Superpuesto::Tipo::deEstampa(QStringLiteral("hola"));
        QVERIFY(s != e);

        // Selections of different cases with the same id differ.
        const QUuid id = QUuid::createUuid();
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QVERIFY((Seleccion{Seleccion::Caso::pieza, id}) != (Seleccion{Seleccion::Caso::musica, id}));
        QCOMPARE((Seleccion{Seleccion::Caso::pieza, id}), (Seleccion{Seleccion::Caso::pieza, id}));

        using Estado = EdicionVideoTipos::Estado;
        QCOMPARE(Estado::cargando(QStringLiteral("Leyendo")), Estado::cargando(QStringLiteral("Leyendo")));
        QVERIFY(Estado::cargando(QStringLiteral("Leyendo")) != Estado::error(QStringLiteral("Leyendo")));
        QVERIFY(Estado::vacio() != Estado::listo());

        // A geometry with no crop differs from one cropped to the whole frame.
        Geometria g;
        Geometria h;
        h.recorte = Geometria::Rect{0, 0, 1, 1};
        QVERIFY(g != h);

        // Inserting the same piece twice leaves one element, which needs the hash and the equality
        // to agree.
        QSet<Pieza> piezas;
        Pieza p;
        piezas.insert(p);
        piezas.insert(p);
        QCOMPARE(piezas.size(), 1);
    }
};

// Supplies the main function that runs the slots. The moc output is included after the class
// because the class is declared in a source file, and that output needs its full definition.
QTEST_MAIN(PruebaJsonEdicion)
#include "PruebaJsonEdicion.moc"
