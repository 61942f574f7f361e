/*
 * Checks how typed requests, in Spanish with some French and English, change an open presentation.
 * A table gives the document, the selected slide, an optional earlier request and the request
 * under test, then the reply, icon, flag and final state expected. The test builds a fresh
 * document on disk for the row, sets the selection, carries out the earlier request and then the
 * tested one. It compares the reply field by field and the document through a one-line signature,
 * so a side effect on the selection, the slides, the theme or the title shows up too. Requests
 * that fit no rule must come back empty and leave the document as it was.
 */
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/InterpretarPedido.h"
#include "support/RelojVirtual.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Kept as QByteArray because a plain literal streamed into a test row becomes a QString, which
// would not match the type of the "show" column. The one-letter titles u, a, b, c, d make it easy
// to see in a signature which slide moved, went or was copied.
const QByteArray cinco = R"({"titulo": "Demo", "diapositivas": [{"tipo": "unirse", "titulo": "u"}, {"tipo": "portada", "titulo": "a"},
    {"tipo": "lista", "titulo": "b"}, {"tipo": "cifras", "titulo": "c"}, {"tipo": "cierre", "titulo": "d"}]})";
// The smallest deck used here: the joining slide and one more, for the limit on deleting.
const QByteArray dos = R"({"titulo": "Demo", "diapositivas": [{"tipo": "unirse", "titulo": "u"}, {"tipo": "portada", "titulo": "a"}]})";

// A local package and its document; the virtual clock keeps the save from ever running.
struct Escena {
    // Members are destroyed in reverse order, so obra goes first, while the clock it was given a
    // pointer to and the folder with its files still exist. Keep obra last.
    QTemporaryDir dir;
    RelojVirtual reloj;
    std::unique_ptr<ObraEditable> obra;

    explicit Escena(const QByteArray& show)
    {
        const QString carpeta = dir.filePath(QStringLiteral("p.tavroshow"));
        // Opening a file for writing does not create its folder, so the folder has to come first.
        QDir().mkpath(carpeta);
        QFile f(carpeta + QStringLiteral("/show.json"));
        f.open(QIODevice::WriteOnly);
        f.write(show);
        // Closing writes out the buffered bytes, so show.json is complete before the document is
        // built on it.
        f.close();
        Paquete p;
        p.carpeta = carpeta;
        p.json = carpeta + QStringLiteral("/show.json");
        obra = std::make_unique<ObraEditable>(p, std::nullopt, 1, nullptr, &reloj);
    }

    // What the interpreter may change, in one line.
    QString firma() const
    {
        QStringList tipos, titulos;
        for (const Valor::Objeto& d : obra->listarDiapositivas()) {
            tipos << d.value(QStringLiteral("tipo")).texto();
            titulos << d.value(QStringLiteral("titulo")).convertirEnTexto();
        }
        // The four texts go in through a single arg call, which fills %2 to %5 in one pass, so a
        // percent sign in one of them is not taken as a place for the next.
        return QStringLiteral("sel=%1 tipos=%2 titulos=%3 tema=%4 titulo=%5 rep=%6")
            .arg(obra->seleccion())
            .arg(tipos.join(u','), titulos.join(u','), obra->leerMarca().value(QStringLiteral("tema")).texto(), obra->leerTitulo())
            .arg(obra->repeticion());
    }
};

// The signature of an untouched `cinco` without its selection and counter. Rows derive their
// expected state from it with replace, which changes every match, so the searched piece must occur
// only once: "tema=", "Demo" and "u,a,b" do, while a bare "a" would also hit "portada".
const QString base = QStringLiteral("tipos=unirse,portada,lista,cifras,cierre titulos=u,a,b,c,d tema= titulo=Demo");
// Wraps the middle part in the same layout as firma(), so both must change together. For example,
// con(2) gives "sel=2 tipos=unirse,… titulo=Demo rep=0".
QString con(int sel, const QString& resto = base, int rep = 0)
{
    return QStringLiteral("sel=%1 %2 rep=%3").arg(sel).arg(resto).arg(rep);
}

} // namespace

class PruebaInterpretarPedido : public QObject {
    Q_OBJECT
private slots:
    void reglas_data()
    {
        // Rows must stream their values in this order and with these types; Qt Test checks both
        // while the table is being built.
        QTest::addColumn<QByteArray>("show");
        QTest::addColumn<int>("seleccion");
        QTest::addColumn<QString>("previo"); // a request carried out first
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("respuesta"); // empty: no rule fits
        QTest::addColumn<QString>("icono");
        // True when the request was understood but changed nothing, as in a refusal; a request
        // that fits no rule has no reply at all, so its value here is not read.
        QTest::addColumn<bool>("nada");
        QTest::addColumn<QString>("despues");

        const QString info = QStringLiteral("information-circle");
        QTest::newRow("deshacer sin nada") << cinco << 1 << "" << "Deshaz" << "No hay nada que deshacer." << info << true << con(1);
        // The undo restores the empty theme, yet the counter stays at 1 instead of returning to
        // the 0 of an untouched document.
        QTest::newRow("deshacer tras un cambio")
            << cinco << 1 << "tema claro" << "deshaz" << "Deshecho." << "arrow-undo" << false << con(1, base, 1);
        QTest::newRow("oscuro solo") << cinco << 1 << "" << "ponlo oscuro" << "Tema oscuro." << "moon" << false
                                     << con(1, QString(base).replace("tema=", "tema=oscuro"), 1);
        QTest::newRow("francés oscuro") << cinco << 1 << "" << "mode sombre" << "Tema oscuro." << "moon" << false
                                        << con(1, QString(base).replace("tema=", "tema=oscuro"), 1);
        // "oscuro" is enough by itself, but "claro" needs the word "tema" beside it, as the next
        // row shows.
        QTest::newRow("claro sin tema") << cinco << 1 << "" << "claro" << "" << "" << false << con(1);
        QTest::newRow("tema claro") << cinco << 1 << "" << "Tema   CLARO" << "Tema claro." << "sunny" << false
                                    << con(1, QString(base).replace("tema=", "tema=claro"), 1);
        // Requests count slides from 1 and the selection from 0, so slide 3 is selection 2.
        QTest::newRow("ve a la 3") << cinco << 1 << "" << "ve a la 3" << "La diapositiva 3." << "albums" << false << con(2);
        QTest::newRow("ve a la 9") << cinco << 1 << "" << "ve a la 9" << "La presentación tiene 5 diapositivas." << info << true << con(1);
        QTest::newRow("ve a la última") << cinco << 1 << "" << "ve a la última" << "La diapositiva 5." << "albums" << false << con(4);
        QTest::newRow("ve a la primera") << cinco << 3 << "" << "Ve a la PRIMERA" << "La diapositiva 1." << "albums" << false << con(0);
        // With both a digit and an ordinal the digit wins: slide 2, selection 1, not the first
        // slide.
        QTest::newRow("cifras antes que palabras") << cinco << 3 << "" << "ve a la 2 primera" << "La diapositiva 2." << "albums" << false << con(1);
        // Too large for a 64-bit integer, so it counts as no rule at all, unlike 9 above, which is
        // read and answered with the number of slides.
        QTest::newRow("número enorme") << cinco << 1 << "" << "ve a la 99999999999999999999" << "" << "" << false << con(1);
        // At the end the selection stays on 4, but the reply is the usual one and not a refusal.
        QTest::newRow("siguiente en la última") << cinco << 4 << "" << "siguiente" << "La siguiente." << "chevron-forward" << false << con(4);
        // A selection of 9 in a five-slide deck is brought back to the last slide, 4.
        QTest::newRow("selección pasada del final") << cinco << 9 << "" << "next" << "La siguiente." << "chevron-forward" << false << con(4);
        QTest::newRow("anterior en la 0") << cinco << 0 << "" << "anterior" << "La anterior." << "chevron-back" << false << con(0);
        QTest::newRow("siguiente con cinco palabras") << cinco << 1 << "" << "pasa a la siguiente diapositiva" << "" << "" << false << con(1);
        QTest::newRow("borrar la 0") << cinco << 0 << "" << "borra esta diapositiva"
                                     << "Esa no se puede borrar: la primera abre la sala." << info << true << con(0);
        // Slide 1 could go by its position, but a deck of two refuses with the same reply. The
        // signature is written out because `base` describes five slides.
        QTest::newRow("borrar con dos") << dos << 1 << "" << "borra esta diapositiva"
                                        << "Esa no se puede borrar: la primera abre la sala." << info << true
                                        << "sel=1 tipos=unirse,portada titulos=u,a tema= titulo=Demo rep=0";
        QTest::newRow("borra el título") << cinco << 1 << "" << "borra el título" << "" << "" << false << con(1);
        // The number in the request is ignored: slide "a", selected at 1, is removed and "b", the
        // third, stays. The selection steps back to 0.
        QTest::newRow("borra la elegida, no la 3") << cinco << 1 << "" << "borra la diapositiva 3" << "Borrada." << "trash" << false
                                                   << con(0, "tipos=unirse,lista,cifras,cierre titulos=u,b,c,d tema= titulo=Demo");
        QTest::newRow("duplicar la 0") << cinco << 0 << "" << "duplica esta diapositiva"
                                       << "La primera no se duplica: abre la sala." << info << true << con(0);
        // The copy goes right after its source at 2 and becomes the selection, hence 3.
        QTest::newRow("duplicar") << cinco << 2 << "" << "copy this slide" << "Duplicada." << "duplicate" << false
                                  << con(3, "tipos=unirse,portada,lista,lista,cifras,cierre titulos=u,a,b,b,c,d tema= titulo=Demo");
        // The new slide goes after the selected one, at 2, with a title of its own, and is
        // selected.
        QTest::newRow("añadir cifras") << cinco << 1 << "" << "añade una diapositiva de cifras"
                                       << "Añadí una diapositiva: Cifras. Complétala en Diapositiva." << "trophy" << false
                                       << con(2, "tipos=unirse,portada,cifras,lista,cifras,cierre titulos=u,a,En números,b,c,d tema= titulo=Demo");
        // A subject instead of a known slide type leaves the request without a rule.
        QTest::newRow("añadir sobre un tema") << cinco << 1 << "" << "añade una diapositiva sobre los precios" << "" << "" << false << con(1);
        // The text names both a gallery and photos, and the gallery must win. The final state is
        // left empty, so only the reply is compared.
        QTest::newRow("galería antes que imagen") << cinco << 1 << "" << "añade una diapositiva de galería de fotos"
                                                  << "Añadí una diapositiva: Galería. Complétala en Diapositiva." << "images" << false
                                                  << "";
        QTest::newRow("añadir sin tipo") << cinco << 1 << "" << "añade una diapositiva" << "" << "" << false << con(1);
        QTest::newRow("próximos pasos al servicio") << cinco << 1 << "" << "Agrega una diapositiva de próximos pasos" << "" << "" << false
                                                    << con(1);
        QTest::newRow("título de la diapositiva") << cinco << 1 << "" << "Cambia el título a «Plan 2025»" << "Título: «Plan 2025»."
                                                  << "create" << false
                                                  << con(1, QString(base).replace("u,a,b", "u,Plan 2025,b"), 1);
        // Naming the presentation sends the text to its own title; the slide titles and the
        // counter stay unchanged.
        QTest::newRow("título de la presentación") << cinco << 1 << "" << "Cambia el título de la presentación a «Plan 2025»"
                                                   << "La presentación se llama «Plan 2025»." << "create" << false
                                                   << con(1, QString(base).replace("Demo", "Plan 2025"));
        QTest::newRow("sugerencia con comillas rectas") << cinco << 1 << "" << "Cambia el título a \"Mi proyecto\""
                                                        << "Título: «Mi proyecto»." << "create" << false
                                                        << con(1, QString(base).replace("u,a,b", "u,Mi proyecto,b"), 1);
        // Without quotes, the new name is what follows the last "a", with its capitals kept.
        QTest::newRow("nombre por la preposición") << cinco << 1 << "" << "Cambia el título de la presentación a Ventas 2025"
                                                   << "La presentación se llama «Ventas 2025»." << "create" << false
                                                   << con(1, QString(base).replace("Demo", "Ventas 2025"));
        QTest::newRow("subtítulo cuenta como título") << cinco << 1 << "" << "cambia el subtítulo a Hola" << "Título: «Hola»."
                                                      << "create" << false << con(1, QString(base).replace("u,a,b", "u,Hola,b"), 1);
        // The quoted spaces are trimmed away and the empty title is still applied, as a change and
        // not a refusal.
        QTest::newRow("comillas con espacios") << cinco << 1 << "" << "Cambia el título a «  »" << "Título: «»." << "create" << false
                                               << con(1, QString(base).replace("u,a,b", "u,,b"), 1);
        QTest::newRow("más corta al servicio") << cinco << 1 << "" << "Hazla más corta" << "" << "" << false << con(1);
    }

    void reglas()
    {
        QFETCH(QByteArray, show);
        QFETCH(int, seleccion);
        QFETCH(QString, previo);
        QFETCH(QString, pedido);
        QFETCH(QString, respuesta);
        QFETCH(QString, icono);
        QFETCH(bool, nada);
        QFETCH(QString, despues);
        Escena e(show);
        // Set before the earlier request, so both requests start from the row's selection unless
        // the first one moves it.
        e.obra->ponerSeleccion(seleccion);
        if (!previo.isEmpty())
            QVERIFY(interpretarPedido(previo, *e.obra));
        const auto r = interpretarPedido(pedido, *e.obra);
        if (respuesta.isEmpty()) {
            // The message looks into the reply only when there is one, since the expected case
            // here is an empty result.
            QVERIFY2(!r, qPrintable(r ? r->respuesta : QString()));
        } else {
            // A failed QVERIFY returns from the test, so the lines below never read an empty
            // reply.
            QVERIFY(r);
            QCOMPARE(r->respuesta, respuesta);
            QCOMPARE(r->icono, icono);
            QCOMPARE(r->nada, nada);
        }
        if (!despues.isEmpty())
            QCOMPARE(e.firma(), despues);
        // A refusal or information never leaves an undo step behind.
        if (r && r->nada && previo.isEmpty())
            QVERIFY(e.obra->atras().isEmpty());
    }
};

QTEST_MAIN(PruebaInterpretarPedido)
#include "PruebaInterpretarPedido.moc"
