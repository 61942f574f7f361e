/*
 * Table-driven Qt tests for how a written request is read: which words it gives as text, whether
 * it names an overlay, which overlay is selected, and what is noted when an overlay's text
 * changes. The first two checks call free functions directly. The other two build a fresh session
 * on a virtual clock, fill it through its setters and then look at the result. The log is shared
 * by the whole process, so its rows must look up their own record by id.
 */
#include "support/RelojVirtual.h"
#include "video/model/Plegado.h"
#include "video/model/Seleccion.h"
#include "video/model/Superpuesto.h"
#include "video/model/Trazo.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/LectorTextos.h"

#include <QHash>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <optional>

// Lets an overlay travel through a test table as a QVariant; addColumn and QFETCH in menciona need
// it.
Q_DECLARE_METATYPE(Superpuesto)

namespace {

// The id stays as the constructor leaves it, yet elegido() depends on two overlays made here
// having different ids.
Superpuesto crear(Superpuesto::Tipo tipo)
{
    Superpuesto s;
    s.tipo = std::move(tipo);
    s.fin = 3;
    return s;
}

Superpuesto texto(const QString& t)
{
    return crear(Superpuesto::Tipo::deTexto(t));
}

Superpuesto trazo()
{
    Trazo t;
    t.puntos = {{0.1, 0.1}, {0.5, 0.5}};
    return crear(Superpuesto::Tipo::deTrazo(t));
}

} // namespace

// Qt Test pairs slots by name: a test runs once per row added by its _data slot, so rename both
// together.
class PruebaLectorTextos : public QObject {
    Q_OBJECT
private slots:
    void textoPedido_data();
    void textoPedido();
    void menciona_data();
    void menciona();
    void elegido_data();
    void elegido();
    void anotar_data();
    void anotar();
};

void PruebaLectorTextos::textoPedido_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("comillas angulares") << "pon «Hola, mundo» arriba" << "Hola, mundo";
    QTest::newRow("apostrofos") << "pon 'Oferta'" << "Oferta";
    // Quotes win over the phrase "que diga", and the spaces inside them are trimmed.
    QTest::newRow("comillas curvas antes que frase") << "que diga “  Mi viaje ” arriba" << "Mi viaje";
    // A blank quote still counts as an answer: the result is empty, not the fallback "Título".
    QTest::newRow("cita de espacios") << "pon « »" << "";
    QTest::newRow("que diga") << "pon un texto que diga Hola mundo arriba" << "Hola mundo";
    // Phrase and tail match in any case, but the text keeps the capitals it was typed with.
    QTest::newRow("mayusculas en frase y cola") << "Pon Un Texto QUE DIGA Hola Mundo ARRIBA" << "Hola Mundo";
    QTest::newRow("titulo dos puntos") << "pon el título: Mi viaje" << "Mi viaje";
    QTest::newRow("con el texto y duracion") << "añade un texto con el texto Hola durante 5 segundos" << "Hola";
    QTest::newRow("escribe y clip") << "escribe Feliz cumpleaños en el segundo clip" << "Feliz cumpleaños";
    // A phrase with nothing after it does not end the search; "escribe" still gives "Hola", cut
    // before "arriba".
    QTest::newRow("frase vacia sigue") << "escribe Hola arriba y que diga:" << "Hola";
    // Here "al final" is all that follows the phrase, so it is kept as the text instead of being
    // cut as a tail.
    QTest::newRow("cola sin espacio") << "pon un texto que diga al final" << "al final";
    // Lowercasing "İ" takes two code units: a cut found in a lowercased copy would land late.
    QTest::newRow("i con punto antes de la cola") << "pon un texto que diga VİVA İZMİR arriba" << "VİVA İZMİR";
    // Each "İ" would add one unit to a lowercased copy, so its offset would land two late here and
    // leave "la" of "Hola".
    QTest::newRow("i con punto antes de la frase") << "İİ: pon un texto que diga Hola" << "Hola";
    QTest::newRow("i con punto en titulo") << "pon un título grande İİ Hola al final" << "İİ Hola";
    // Unlike after "escribe", a mention of a clip stays in the text here.
    QTest::newRow("titulo no corta en pieza") << "pon el texto Hola mundo en el segundo clip"
                                              << "Hola mundo en el segundo clip";
    QTest::newRow("letrero grande") << "pon un letrero grande Oferta" << "Oferta";
    QTest::newRow("titulo grande y cola") << "pon un título grande Hola al final" << "Hola";
    // Once the place is removed no text remains, so the fallback is used.
    QTest::newRow("titulo solo lugar") << "pon un texto arriba" << "Título";
    QTest::newRow("rotulo de con duracion") << "un rótulo de Rebajas por 3 segundos" << "Rebajas";
    QTest::newRow("titulo pequeno") << "pon un título Hola pequeño" << "Hola";
    // Past 120 characters the text is dropped for the fallback, not shortened; the next row fixes
    // 120 as still accepted.
    QTest::newRow("titulo largo") << "pon el texto " + QString(121, u'a') << "Título";
    QTest::newRow("titulo de 120") << "pon el texto " + QString(120, u'a') << QString(120, u'a');
    QTest::newRow("nada que leer") << "pon algo bonito" << "Título";
}

void PruebaLectorTextos::textoPedido()
{
    QFETCH(QString, pedido);
    QFETCH(QString, esperado);
    QCOMPARE(leerTextoPedido(pedido), esperado);
}

void PruebaLectorTextos::menciona_data()
{
    QTest::addColumn<Superpuesto>("superpuesto");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("palabra entera") << texto("Oferta") << "cambia oferta por rebajas" << true;
    QTest::newRow("dentro de otra") << texto("Oferta") << "cambia ofertas por rebajas" << false;
    // A digit counts as part of the word, just as the plural "s" does in the row above.
    QTest::newRow("cifra pegada") << texto("Oferta") << "cambia oferta2 por rebajas" << false;
    QTest::newRow("tildes y espacios") << texto("  Día Feliz ") << "mueve dia feliz arriba" << true;
    // Read as a raw pattern, the parentheses would form a group and match "2x1 hoy" instead.
    QTest::newRow("simbolos escapados") << texto("2x1 (hoy)") << "borra 2x1 (hoy)" << true;
    QTest::newRow("una letra") << texto("A") << "borra a" << false;
    // The sticker is two code units, the heart and a variation selector, but one visible sign, and
    // it does not count as a mention.
    QTest::newRow("estampa de un emoji") << crear(Superpuesto::Tipo::deEstampa("\u2764\uFE0F")) << "borra \u2764"
                                         << false;
    QTest::newRow("trazo") << trazo() << "borra el lapiz" << false;
    // An image is named by its file name without folder or extension, compared without regard to
    // case.
    QTest::newRow("imagen por su nombre") << crear(Superpuesto::Tipo::deImagen(QUrl::fromLocalFile("/tmp/Logo Azul.png")))
                                          << "quita logo azul" << true;
}

void PruebaLectorTextos::menciona()
{
    QFETCH(Superpuesto, superpuesto);
    QFETCH(QString, pedido);
    QFETCH(bool, esperado);
    // The caller folds the request; the overlay's own text goes in unfolded, as "  Día Feliz "
    // shows.
    QCOMPARE(mencionaSuperpuesto(superpuesto, plegarTexto(pedido)), esperado);
}

void PruebaLectorTextos::elegido_data()
{
    QTest::addColumn<int>("caso");  // a Seleccion::Caso, or -1 for no selection
    QTest::addColumn<bool>("existe");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("superpuesto") << int(Seleccion::Caso::superpuesto) << true << true;
    QTest::newRow("superpuesto borrado") << int(Seleccion::Caso::superpuesto) << false << false;
    // A matching id is not enough: the selection must also be of the overlay kind.
    QTest::newRow("pieza con el mismo id") << int(Seleccion::Caso::pieza) << true << false;
    QTest::newRow("sin seleccion") << -1 << true << false;
}

void PruebaLectorTextos::elegido()
{
    QFETCH(int, caso);
    QFETCH(bool, existe);
    QFETCH(bool, esperado);

    RelojVirtual reloj;
    EdicionVideo sesion(nullptr, &reloj);
    const Superpuesto otro = texto("Otro");
    const Superpuesto hola = texto("Hola");
    // The other overlay comes first, so returning simply the first one would fail.
    sesion.ponerSuperpuestos(existe ? QList<Superpuesto>{otro, hola} : QList<Superpuesto>{otro});
    if (caso >= 0)
        sesion.ponerSeleccion(Seleccion{Seleccion::Caso(caso), hola.id});

    const auto elegido = obtenerSuperpuestoElegido(sesion);
    QCOMPARE(elegido.has_value(), esperado);
    if (esperado)
        QCOMPARE(*elegido, hola);
}

void PruebaLectorTextos::anotar_data()
{
    QTest::addColumn<bool>("porTexto");
    QTest::addColumn<bool>("conRegistro");
    QTest::addColumn<QString>("traza");  // empty: none is written

    QTest::newRow("elegido") << false << true << "Lo que hay encima: «Hola» (el elegido) → cambiarlo, sin preguntarle a Tavro";
    QTest::newRow("por texto") << true << true << "Lo que hay encima: «Hola» → cambiarlo, sin preguntarle a Tavro";
    // Without a record for the step no trace is written, but the operation and its signal are
    // still expected.
    QTest::newRow("paso sin registro") << true << false << "";
}

void PruebaLectorTextos::anotar()
{
    QFETCH(bool, porTexto);
    QFETCH(bool, conRegistro);
    QFETCH(QString, traza);

    RelojVirtual reloj;
    EdicionVideo sesion(nullptr, &reloj);
    EdicionVideo::Paso primero;
    primero.pedido = QStringLiteral("primero");
    EdicionVideo::Paso segundo;
    segundo.pedido = QStringLiteral("cambia hola por chau");
    sesion.ponerPasos({primero, segundo});
    // Step 0 already has an operation, which must survive when step 1 gets its own.
    sesion.ponerOperacionDe({{0, QStringLiteral("quitar")}});
    Bitacora& bitacora = Bitacora::compartida();
    // The record is opened in every row, even when the session is not told of it, so the test can
    // check that it stayed without traces.
    const QUuid registro = bitacora.empezar(segundo.pedido, QStringLiteral("playa.mp4"), 10);
    if (conRegistro)
        sesion.ponerRegistros({{1, registro}});
    // The spy starts after the setup, so the single signal counted below comes from the call under
    // test.
    QSignalSpy avisos(&sesion, &EdicionVideo::operacionDeCambio);

    anotarCambioDeTextoEncima(sesion, 1, texto("Hola"), porTexto);

    const QHash<int, QString> operaciones{{0, QStringLiteral("quitar")}, {1, QStringLiteral("texto")}};
    QCOMPARE(sesion.operacionDe(), operaciones);
    QCOMPARE(avisos.count(), 1);
    const Bitacora::Registro* r = bitacora.buscarRegistro(registro);
    // Stops the test here if the record is not found, before the pointer is used.
    QVERIFY(r);
    if (traza.isEmpty()) {
        QVERIFY(r->trazas.isEmpty());
        return;
    }
    QCOMPARE(r->trazas.size(), 1);
    QCOMPARE(r->trazas.first().tipo, Bitacora::Traza::Tipo::regla);
    QCOMPARE(r->trazas.first().texto, traza);
}

QTEST_MAIN(PruebaLectorTextos)
#include "PruebaLectorTextos.moc"
