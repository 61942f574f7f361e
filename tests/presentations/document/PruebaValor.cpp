/*
 * Checks the JSON value type and the slide helpers built on it: reading, text form, writing,
 * equality and hashing first, then slide templates, content normalisation, the field schema, and
 * the label and icon lookups. Most tests are table-driven: a slot ending in _data fills named
 * columns, and Qt Test runs the slot of the same name once per row, fetching those columns by name
 * and type. Inputs are JSON fragments parsed by the small helpers at the top, and no state is
 * carried from one test to the next.
 */
#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/document/Rotulos.h"
#include "presentations/document/Show.h"
#include "presentations/document/Valor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Wrapping the fragment in an array lets scalars such as 3 or null go through QJsonDocument, whose
// root is an object or an array: "3" is parsed as "[3]" and element 0 is taken. A malformed
// fragment does not stop here, because fromJson then gives an empty document and at(0) an
// undefined value, so a typo in a row shows up later as a wrong value.
Valor leer(const QByteArray& json) { return Valor::leerJSON(QJsonDocument::fromJson("[" + json + "]").array().at(0)); }

// For fragments whose root is an object, since the functions under test take the key map and not a
// Valor.
Valor::Objeto arbol(const QByteArray& json) { return leer(json).objeto(); }

// Gives one entry per slide, in order, even when an element is not an object or has no type:
// [{"tipo": "Unirse"}, 3] yields "Unirse" and "". Comparing the result therefore checks the number
// and position of the slides as well as their types.
QStringList tiposDe(const Valor::Objeto& a)
{
    QStringList l;
    for (const Valor& d : a.value(QStringLiteral("diapositivas")).lista())
        l.append(d.objeto().value(QStringLiteral("tipo")).texto());
    return l;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a method moved out of the private slots
// section would no longer run.
class PruebaValor : public QObject {
    Q_OBJECT
private slots:
    // The case travels as an int so that the enum needs no metatype to be a column. The escrito
    // column is the value written on its own, with no outer indentation; the test adds the
    // indentation of the place where it is nested.
    void lecturaYTexto_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("escrito");
        QTest::addColumn<bool>("vacio");
        using C = Valor::Caso;
        QTest::newRow("true") << QByteArray("true") << int(C::booleano) << "true" << QByteArray("true") << false;
        QTest::newRow("false") << QByteArray("false") << int(C::booleano) << "false" << QByteArray("false") << false;
        QTest::newRow("entero") << QByteArray("3") << int(C::numero) << "3" << QByteArray("3") << false;
        QTest::newRow("cero") << QByteArray("0") << int(C::numero) << "0" << QByteArray("0") << false;
        QTest::newRow("negativo") << QByteArray("-12") << int(C::numero) << "-12" << QByteArray("-12") << false;
        QTest::newRow("fracción") << QByteArray("2.5") << int(C::numero) << "2.5" << QByteArray("2.5") << false;
        // 0.1 has no exact binary form, so this row fixes that the shortest text that reads back
        // is printed, and not a tail such as 0.10000000000000001.
        QTest::newRow("décima") << QByteArray("0.1") << int(C::numero) << "0.1" << QByteArray("0.1") << false;
        // The two outputs differ here: the text form spells out all the digits, while the written
        // JSON uses an exponent. Both stand for the same double, so the round trip still holds.
        QTest::newRow("10^15") << QByteArray("1000000000000000") << int(C::numero) << "1000000000000000" << QByteArray("1e+15") << false;
        // The slash stays unescaped in the default writing mode; textoDeArbol covers the other
        // mode.
        QTest::newRow("texto") << QByteArray("\"a/b\"") << int(C::texto) << "a/b" << QByteArray("\"a/b\"") << false;
        QTest::newRow("texto vacío") << QByteArray("\"\"") << int(C::texto) << "" << QByteArray("\"\"") << true;
        // JSON may carry half of a surrogate pair; UTF-8 has no form for it, so it stays escaped.
        QTest::newRow("sustituto suelto") << QByteArray("\"a\\ud83d\"") << int(C::texto) << QString::fromUtf16(u"a\xD83D")
                                          << QByteArray("\"a\\ud83d\"") << false;
        QTest::newRow("lista") << QByteArray("[\"a\", \"b\"]") << int(C::lista) << "a\nb" << QByteArray("[\n  \"a\",\n  \"b\"\n]") << false;
        // The text form flattens nesting: inner elements get their own lines beside the outer
        // ones, so the structure cannot be recovered from it. The written form keeps it, with two
        // more spaces per level.
        QTest::newRow("lista anidada") << QByteArray("[\"a\", [1, 2.5]]") << int(C::lista) << "a\n1\n2.5" << QByteArray("[\n  \"a\",\n  [\n    1,\n    2.5\n  ]\n]") << false;
        QTest::newRow("lista vacía") << QByteArray("[]") << int(C::lista) << "" << QByteArray("[]") << true;
        // An object has no text form, yet it does not count as empty, so emptiness cannot be
        // judged from convertirEnTexto.
        QTest::newRow("objeto") << QByteArray("{\"x\": 1}") << int(C::objeto) << "" << QByteArray("{\n  \"x\" : 1\n}") << false;
        // Unlike an empty list, an object without keys is not reported as empty.
        QTest::newRow("objeto vacío") << QByteArray("{}") << int(C::objeto) << "" << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray("null") << int(C::nulo) << "" << QByteArray("null") << true;
    }
    void lecturaYTexto()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, caso);
        QFETCH(QString, texto);
        QFETCH(QByteArray, escrito);
        QFETCH(bool, vacio);
        const Valor v = leer(json);
        QCOMPARE(int(v.caso()), caso);
        QCOMPARE(v.convertirEnTexto(), texto);
        QCOMPARE(v.vacio(), vacio);
        // Written inside an object so the tree writer is the one under test.
        const QByteArray salida = escribirArbol({{QStringLiteral("k"), v}});
        // The value sits one level deep under "k", so each of its continuation lines moves two
        // spaces right: "[\n  \"a\"" becomes "[\n    \"a\"". Only layout breaks are touched, as
        // JSON escapes a line break inside a string. The copy is there because replace changes the
        // array it is called on.
        const QByteArray esperado = "{\n  \"k\" : " + QByteArray(escrito).replace("\n", "\n  ") + "\n}";
        QCOMPARE(salida, esperado);
        // Reading back what was written gives an equal value.
        QCOMPARE(Valor::leerJSON(QJsonDocument::fromJson(salida).object().value(QStringLiteral("k"))), v);
    }

    void igualdad_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("iguales");
        // Booleans and numbers are separate cases and do not convert into each other when
        // compared.
        QTest::newRow("true y 1") << QByteArray("true") << QByteArray("1") << false;
        // The two zeros are equal as doubles but differ in their sign bit, so a hash taken over
        // the raw bits would break the check in igualdad.
        QTest::newRow("0 y -0") << QByteArray("0") << QByteArray("-0.0") << true;
        QTest::newRow("3 y 3.0") << QByteArray("3") << QByteArray("3.0") << true;
        // Key order has no weight in an object, while the list row below shows that element order
        // does.
        QTest::newRow("orden de claves") << QByteArray("{\"b\": 1, \"a\": [true]}") << QByteArray("{\"a\": [true], \"b\": 1}") << true;
        // A key holding null is not the same as an absent key.
        QTest::newRow("clave de más") << QByteArray("{\"a\": 1}") << QByteArray("{\"a\": 1, \"b\": null}") << false;
        QTest::newRow("orden de lista") << QByteArray("[1, 2]") << QByteArray("[2, 1]") << false;
        // The same letter is written as one code point, U+00F3, and as an o followed by the
        // combining accent U+0301. Equality follows canonical equivalence, and the hash has to
        // follow it too.
        QTest::newRow("acento compuesto y descompuesto") << QByteArray("\"Canci\\u00f3n\"") << QByteArray("\"Cancio\\u0301n\"") << true;
        QTest::newRow("textos distintos") << QByteArray("\"a\"") << QByteArray("\"b\"") << false;
        QTest::newRow("null y texto vacío") << QByteArray("null") << QByteArray("\"\"") << false;
    }
    void igualdad()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, iguales);
        const Valor x = leer(a);
        const Valor y = leer(b);
        QCOMPARE(x == y, iguales);
        // Equal values must hash alike under the same seed, 7 here. Different values are allowed
        // to collide, so unequal pairs make no demand on the hash.
        if (iguales)
            QCOMPARE(qHash(x, 7), qHash(y, 7));
    }

    // The input gives b before a, and the output has a first, so keys are written in sorted order.
    // The second argument switches on the escaping of slashes and changes nothing else in the
    // text.
    void textoDeArbol()
    {
        const Valor::Objeto a = arbol(R"({"b": 1, "a": {"imagen": "imagenes/foto.png"}})");
        QCOMPARE(escribirArbol(a), QByteArray("{\n  \"a\" : {\n    \"imagen\" : \"imagenes/foto.png\"\n  },\n  \"b\" : 1\n}"));
        QCOMPARE(escribirArbol(a, true), QByteArray("{\n  \"a\" : {\n    \"imagen\" : \"imagenes\\/foto.png\"\n  },\n  \"b\" : 1\n}"));
    }

    // The expected keys are in alphabetical order because that is how keys() returns them; a new
    // template key has to be inserted at its sorted place.
    void plantillas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tipoFinal");
        QTest::addColumn<QStringList>("claves");
        QTest::newRow("portada") << "portada" << "portada" << QStringList{"subtitulo", "tipo", "titulo"};
        QTest::newRow("seccion") << "seccion" << "seccion" << QStringList{"numero", "tipo", "titulo"};
        QTest::newRow("grafica") << "grafica" << "grafica" << QStringList{"datos", "tipo", "titulo"};
        QTest::newRow("imagen") << "imagen" << "imagen" << QStringList{"disposicion", "texto", "tipo", "titulo"};
        QTest::newRow("codigo") << "codigo" << "codigo" << QStringList{"archivo", "codigo", "lenguaje", "tipo", "titulo"};
        // The requested type is not echoed back: qr produces a cierre template, and an unknown
        // type such as x falls back to the same one.
        QTest::newRow("alias qr") << "qr" << "cierre" << QStringList{"subtitulo", "tipo", "titulo"};
        QTest::newRow("desconocido") << "x" << "cierre" << QStringList{"subtitulo", "tipo", "titulo"};
    }
    void plantillas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tipoFinal);
        QFETCH(QStringList, claves);
        const Valor::Objeto p = crearPlantillaDiapositiva(tipo);
        QCOMPARE(p.keys(), claves);
        QCOMPARE(p.value(QStringLiteral("tipo")).texto(), tipoFinal);
        // Every template is a valid slide of its kind.
        const Diapositiva d = decodificarDiapositiva(Valor::deObjeto(p).convertirEnJSON());
        // The type goes from template text to decoded slide and back to text, so a template whose
        // type the decoder maps elsewhere fails here.
        QCOMPARE(textoTipo(d.tipo), tipoFinal);
    }

    void plantillasQueDecodifican()
    {
        const Diapositiva grafica = decodificarDiapositiva(Valor::deObjeto(crearPlantillaDiapositiva(QStringLiteral("grafica"))).convertirEnJSON());
        // The data is a variant, and this check returns from the test before std::get would throw
        // on another alternative.
        QVERIFY(std::holds_alternative<QList<Punto>>(*grafica.datos));
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // braced value at its commas into extra macro arguments.
        QCOMPARE(std::get<QList<Punto>>(*grafica.datos).at(2), (Punto{QStringLiteral("2026"), 60, true}));
        const Diapositiva comparacion = decodificarDiapositiva(Valor::deObjeto(crearPlantillaDiapositiva(QStringLiteral("comparacion"))).convertirEnJSON());
        QCOMPARE(comparacion.columnas->at(1).items, (QList<Item>{{QStringLiteral("Otra cosa"), {}, {}}}));
        QCOMPARE(crearPlantillaDiapositiva(QStringLiteral("codigo")).value(QStringLiteral("codigo")).texto(), QStringLiteral("<h1>Hola, mundo</h1>"));
        // The section number is text and not a number, which is what keeps the leading zero of
        // "01".
        QCOMPARE(crearPlantillaDiapositiva(QStringLiteral("seccion")).value(QStringLiteral("numero")), Valor::deTexto(QStringLiteral("01")));
    }

    void normalizarContenido_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QStringList>("tipos");
        QTest::addColumn<QByteArray>("publico");
        // With no slides at all, an unirse slide is created and publico is filled with its two
        // empty lists.
        QTest::newRow("sin diapositivas") << QByteArray(R"({"titulo": "t"})") << QStringList{"unirse"} << QByteArray(R"({"enlaces":[],"preguntas":[]})");
        // An object where the list should be counts as having no slides; its content is dropped
        // and not wrapped in a list.
        QTest::newRow("diapositivas objeto") << QByteArray(R"({"diapositivas": {"tipo": "portada"}})") << QStringList{"unirse"} << QByteArray(R"({"enlaces":[],"preguntas":[]})");
        // An existing qr slide is moved to the front and no new one is added. A publico that is
        // already an object stays as it is, even without keys.
        QTest::newRow("qr al final") << QByteArray(R"({"diapositivas": [{"tipo": "portada"}, {"tipo": "lista"}, {"tipo": "qr"}], "publico": {}})")
                                     << QStringList{"qr", "portada", "lista"} << QByteArray("{}");
        // A sala slide in first place already satisfies the rule, so the unirse at the end is not
        // moved.
        QTest::newRow("sala primero") << QByteArray(R"({"diapositivas": [{"tipo": "sala"}, {"tipo": "lista"}, {"tipo": "unirse"}], "publico": {"x": 1}})")
                                      << QStringList{"sala", "lista", "unirse"} << QByteArray(R"({"x":1})");
        // Types are matched with their exact case, so "Unirse" is not recognised and a new slide
        // goes in front of it. Odd elements such as 3 keep their place, while a publico that is
        // not an object is replaced by the default.
        QTest::newRow("Unirse con mayúscula") << QByteArray(R"({"diapositivas": [{"tipo": "Unirse"}, 3, {"titulo": "sin tipo"}], "publico": "texto"})")
                                              << QStringList{"unirse", "Unirse", "", ""} << QByteArray(R"({"enlaces":[],"preguntas":[]})");
    }
    void normalizarContenido()
    {
        QFETCH(QByteArray, entrada);
        QFETCH(QStringList, tipos);
        QFETCH(QByteArray, publico);
        // The leading :: reaches the free function, because inside the class the plain name means
        // this slot.
        const Valor::Objeto a = ::normalizarContenido(arbol(entrada));
        QCOMPARE(tiposDe(a), tipos);
        QCOMPARE(a.value(QStringLiteral("publico")), leer(publico));
        // A second pass must change nothing: the first one leaves a recognised slide in front, so
        // normalising again neither adds nor moves one.
        QVERIFY(arbolesIguales(::normalizarContenido(a), a));
        // Other keys are left alone.
        const Valor::Objeto original = arbol(entrada);
        for (auto it = original.cbegin(); it != original.cend(); ++it)
            if (it.key() != QLatin1String("diapositivas") && it.key() != QLatin1String("publico"))
                QCOMPARE(a.value(it.key()), it.value());
    }

    // Unlike the template keys, these are in the schema's own order, so swapping two fields there
    // breaks a row.
    void esquema_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("claves");
        QTest::newRow("seccion") << "seccion" << QStringList{"numero", "titulo", "subtitulo"};
        QTest::newRow("frase") << "frase" << QStringList{"texto", "autor"};
        QTest::newRow("pregunta") << "pregunta" << QStringList{"pregunta", "opciones", "respuesta"};
        QTest::newRow("grafica") << "grafica" << QStringList{"titulo", "subtitulo", "forma", "datos", "prefijo", "unidad", "decimales", "nota"};
        QTest::newRow("imagen") << "imagen" << QStringList{"titulo", "subtitulo", "imagen", "disposicion", "ajuste", "texto", "items", "pie"};
        QTest::newRow("qr") << "qr" << QStringList{"titulo", "subtitulo"};
    }
    void esquema()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, claves);
        QStringList leidas;
        for (const CampoEsquema& c : listarCamposDeTipo(tipo))
            leidas.append(c.clave);
        QCOMPARE(leidas, claves);
    }

    void esquemaDetalle()
    {
        // Positions 2 and 3 used below are forma and datos, as fixed by the grafica row of
        // esquema_data.
        const QList<CampoEsquema> grafica = listarCamposDeTipo(QStringLiteral("grafica"));
        QCOMPARE(grafica.at(2).tipo.caso, TipoCampo::Caso::opcion);
        QCOMPARE(grafica.at(2).tipo.opciones, (QStringList{"barras", "linea"}));
        QCOMPARE(grafica.at(3).tipo.columnas, (QList<ColumnaEsquema>{{"etiqueta", ColumnaEsquema::Tipo::texto},
                                                                     {"valor", ColumnaEsquema::Tipo::numero},
                                                                     {"destacado", ColumnaEsquema::Tipo::interruptor}}));
        QStringList comunes;
        for (const CampoEsquema& c : camposComunes())
            comunes.append(c.clave);
        // The common fields come from their own function and appear in none of the per-type lists
        // checked in esquema.
        QCOMPARE(comunes, (QStringList{"fondo", "marca", "resaltar", "revelar", "tiempo"}));
        QCOMPARE(camposComunes().at(0).tipo.opciones, (QStringList{"", "claro", "oscuro", "acento"}));
    }

    // The limit is looked up by field key alone, without the slide type, so a key shared by
    // several types has one limit.
    void cifrasMaximas_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<int>("cifras");
        QTest::newRow("tiempo") << "tiempo" << 4;
        QTest::newRow("decimales") << "decimales" << 1;
        QTest::newRow("respuesta") << "respuesta" << 2;
        QTest::newRow("duracion") << "duracion" << 3;
        QTest::newRow("valor") << "valor" << 9;
    }
    void cifrasMaximas()
    {
        QFETCH(QString, clave);
        QFETCH(int, cifras);
        QCOMPARE(obtenerCifrasMaximas(clave), cifras);
    }

    // One table serves five lookups, and the first column chooses the function. It matters for
    // words present in more than one: linea is "Línea" as an option and "Línea de tiempo" as a
    // slide type.
    void rotulos_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("campo respuesta") << "campo" << "respuesta" << "Respuesta correcta (0 = la primera)";
        QTest::newRow("campo fuente") << "campo" << "fuente" << "Texto";
        QTest::newRow("campo texto") << "campo" << "texto" << "Texto";
        QTest::newRow("campo de") << "campo" << "de" << "Quién habla";
        // A key without a label of its own comes back unchanged, so the caller still has something
        // to show.
        QTest::newRow("campo colorLogo") << "campo" << "colorLogo" << "colorLogo";
        QTest::newRow("campo extra") << "campo" << "extra" << "extra";
        QTest::newRow("opción vacía") << "opcion" << "" << "Automático";
        QTest::newRow("opción linea") << "opcion" << "linea" << "Línea";
        QTest::newRow("opción Claro") << "opcion" << "Claro" << "Claro";
        QTest::newRow("opción tinta") << "opcion" << "tinta" << "Del texto";
        QTest::newRow("icono vacío") << "icono" << "" << "Ninguna";
        QTest::newRow("icono destellos") << "icono" << iconoDestellos << "Destellos";
        QTest::newRow("icono list") << "icono" << "list" << "list";
        // This lookup returns an icon name and not a label, hence "happy" for cierre.
        QTest::newRow("icono de cierre") << "iconoTipo" << "cierre" << "happy";
        QTest::newRow("icono de sala") << "iconoTipo" << "sala" << iconoDestellos;
        // An unknown type gets a fallback icon, the same one that sala has.
        QTest::newRow("icono de nada") << "iconoTipo" << "nada" << iconoDestellos;
        QTest::newRow("nombre unirse") << "nombre" << "unirse" << "Únete (QR)";
        // qr is labelled apart from unirse here, although for templates it turns into cierre.
        QTest::newRow("nombre qr") << "nombre" << "qr" << "Únete";
        QTest::newRow("nombre cita") << "nombre" << "cita" << "Frase";
        QTest::newRow("nombre linea") << "nombre" << "linea" << "Línea de tiempo";
        QTest::newRow("nombre otra") << "nombre" << "otra" << "otra";
    }
    void rotulos()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, entrada);
        QFETCH(QString, rotulo);
        if (tabla == QLatin1String("campo"))
            QCOMPARE(rotularCampo(entrada), rotulo);
        else if (tabla == QLatin1String("opcion"))
            QCOMPARE(rotularOpcion(entrada), rotulo);
        else if (tabla == QLatin1String("icono"))
            QCOMPARE(rotularIcono(entrada), rotulo);
        else if (tabla == QLatin1String("iconoTipo"))
            QCOMPARE(buscarIconoDeTipo(entrada), rotulo);
        else
            QCOMPARE(nombrarTipo(entrada), rotulo);
    }

    // Pins sizes and positions, so adding or reordering an icon, or adding an alias, means
    // updating these figures too.
    void catalogo()
    {
        QCOMPARE(catalogoIconos().size(), 21);
        QCOMPARE(catalogoIconos().first(), QString());
        QCOMPARE(catalogoIconos().at(4), iconoDestellos);
        QCOMPARE(catalogoIconos().last(), QStringLiteral("heart"));
        QCOMPARE(aliasesDeTipo().size(), 28);
    }
};

// The guiless main creates no GUI application, so nothing tested here may need widgets or fonts.
// The moc include after it is required because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(PruebaValor)
#include "PruebaValor.moc"
