/*
 * Checks the pure text functions behind the chat: the reader of inline Markdown, dates and
 * relative times, row titles, and the decoding of conversation lists, stored messages and streamed
 * lines. Most tests are a table of rows and a short body that runs one function and compares its
 * result with the row. The two heavier ones build their own input: one counts reading steps on
 * long paragraphs, the other feeds random paragraphs piece by piece and uses the whole-text reader
 * as its reference. Relative times are measured from one fixed instant, so results do not depend
 * on the day of the run.
 */
#include "chat/ChatIxaNube.h"
#include "chat/FechaRelativa.h"
#include "chat/MarkdownIxa.h"
#include "service/API.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

using Tramo = MarkdownIxa::Tramo;
using Tramos = QList<Tramo>;

// Declared as metatypes so that the test tables can hold these types as columns; the declaration
// has to come before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Tramos)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The base of the builders below: each of them starts from a plain run and sets one style. A run
// with two styles is put together by hand in the tests.
Tramo llano(const QString& t) { Tramo r; r.texto = t; return r; }
Tramo enfasis(const QString& t) { Tramo r = llano(t); r.enfasis = true; return r; }
Tramo fuerte(const QString& t) { Tramo r = llano(t); r.fuerte = true; return r; }
Tramo codigo(const QString& t) { Tramo r = llano(t); r.codigo = true; return r; }
Tramo tachado(const QString& t) { Tramo r = llano(t); r.tachado = true; return r; }
Tramo enlace(const QString& t, const QString& u) { Tramo r = llano(t); r.enlace = u; return r; }

// Writes runs as text, so that a failed comparison shows what was read. A strong "c" followed by a
// plain " d" gives "[c b] [ d]". The pieces go through one arg() call with several strings, which
// substitutes them in a single pass; chained calls would expand a "%1" found inside the text
// itself.
QString describir(const Tramos& tramos)
{
    QStringList partes;
    for (const Tramo& t : tramos)
        partes << QStringLiteral("[%1%2%3%4%5%6]")
                      .arg(t.texto, t.enfasis ? QStringLiteral(" em") : QString(), t.fuerte ? QStringLiteral(" b") : QString(),
                           t.codigo ? QStringLiteral(" code") : QString(), t.tachado ? QStringLiteral(" s") : QString(),
                           t.enlace.isEmpty() ? QString() : QStringLiteral(" ->") + t.enlace);
    return partes.join(u' ');
}

const QDateTime kAhora(QDate(2026, 3, 18), QTime(12, 0), Qt::UTC); // a Wednesday

} // namespace

class PruebaFormatosIxa : public QObject {
    Q_OBJECT

private slots:
    void markdown_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Tramos>("esperado");
        // Spaces, tabs and blank lines come through untouched and in a single run; nothing is
        // collapsed as HTML would do.
        QTest::newRow("llano con blancos") << QStringLiteral("  dos  espacios\n\n\ty tab ") << Tramos{llano(QStringLiteral("  dos  espacios\n\n\ty tab "))};
        QTest::newRow("énfasis y fuerte") << QStringLiteral("a *b* __c__ d")
                                          << Tramos{llano("a "), enfasis("b"), llano(" "), fuerte("c"), llano(" d")};
        Tramo ambos = llano(QStringLiteral("x"));
        ambos.enfasis = ambos.fuerte = true;
        // Three asterisks give one run with both styles, not two runs.
        QTest::newRow("triple") << QStringLiteral("***x***") << Tramos{ambos};
        Tramo anidado = llano(QStringLiteral("dentro"));
        anidado.fuerte = anidado.enfasis = true;
        // The inner run keeps the style of the outer one, so the text splits in three: strong,
        // strong with emphasis, strong.
        QTest::newRow("anidado") << QStringLiteral("**a *dentro* b**")
                                 << Tramos{fuerte("a "), anidado, fuerte(" b")};
        // Inside backticks the asterisks and the tag are plain characters.
        QTest::newRow("código literal") << QStringLiteral("usa `*no* <b>` ya")
                                        << Tramos{llano("usa "), codigo("*no* <b>"), llano(" ya")};
        // A fence of two backticks lets a single one stand inside, and the one space next to each
        // fence is dropped: "`` a`b ``" reads as "a`b".
        QTest::newRow("código doble") << QStringLiteral("`` a`b ``") << Tramos{codigo("a`b")};
        QTest::newRow("tachado") << QStringLiteral("~~no~~ sí") << Tramos{tachado("no"), llano(" sí")};
        // A label with its own styles gives several runs, and each repeats the address. Here "la "
        // and "web" both carry it, while the final full stop stays outside the link.
        QTest::newRow("enlace") << QStringLiteral("ve a [la *web*](https://tavro.ai/x).")
                                << Tramos{llano("ve a "), enlace("la ", "https://tavro.ai/x"),
                                          [] { Tramo t = enfasis("web"); t.enlace = "https://tavro.ai/x"; return t; }(), llano(".")};
        QTest::newRow("autoenlace") << QStringLiteral("<http://a.b/c>") << Tramos{enlace("http://a.b/c", "http://a.b/c")};
        // An asterisk between spaces neither opens nor closes, and one that opens without finding
        // its close stays in the text as typed.
        QTest::newRow("sin cierre") << QStringLiteral("2 * 3 = 6 y *abierto") << Tramos{llano("2 * 3 = 6 y *abierto")};
        // Underscores inside a word do not mark emphasis, so identifiers survive.
        QTest::newRow("guion bajo en palabra") << QStringLiteral("mi_nombre_largo") << Tramos{llano("mi_nombre_largo")};
        // A backslash disappears before punctuation such as the asterisk, but stays before a
        // letter: the "\q" is kept whole.
        QTest::newRow("escape") << QStringLiteral("\\*no\\* \\q") << Tramos{llano("*no* \\q")};
        QTest::newRow("html tal cual") << QStringLiteral("<b>hola</b> & co") << Tramos{llano("<b>hola</b> & co")};
        // Headings and lists are left as typed, because the reader handles inline styles and not
        // blocks.
        QTest::newRow("bloques no") << QStringLiteral("# Título\n- punto\n1. uno")
                                    << Tramos{llano("# Título\n- punto\n1. uno")};
        // A space in the address spoils the link, and the whole of it falls back to plain text.
        QTest::newRow("enlace roto") << QStringLiteral("[a](b c)") << Tramos{llano("[a](b c)")};
        // A blank line stops the search for a closing mark, so the first asterisk stays literal. A
        // single line break does not, and the strong run spans it.
        QTest::newRow("no cruza párrafos") << QStringLiteral("*a\n\nb* y **c\nd**")
                                           << Tramos{llano("*a\n\nb* y "), fuerte("c\nd")};
        // Empty text is a successful reading with no runs, which differs from the failed reading
        // that the body of the test rejects.
        QTest::newRow("vacío") << QString() << Tramos{};
    }
    void markdown()
    {
        QFETCH(QString, texto);
        QFETCH(Tramos, esperado);
        const auto tramos = MarkdownIxa::leer(texto);
        QVERIFY(tramos);
        QCOMPARE(describir(*tramos), describir(esperado));
    }

    // One long paragraph of stray or nested delimiters, as a reply can stream it: it reads as the
    // short one does, and four times the text takes at most a little over four times the steps.
    void markdownLargo_data()
    {
        QTest::addColumn<QString>("unidad");
        QTest::addColumn<Tramos>("lectura"); // of one unit, repeated as the unit is
        Tramo ambos = llano(QStringLiteral("b"));
        ambos.fuerte = ambos.enfasis = true;
        // Repeated, each mark here follows a space and precedes a letter, so it can open but never
        // close. Every one stays pending to the end, which is the costly case for a reader that
        // searches again from each mark.
        QTest::newRow("asteriscos sueltos") << QStringLiteral("*a ") << Tramos{llano("*a ")};
        QTest::newRow("guiones bajos sueltos") << QStringLiteral("_a ") << Tramos{llano("_a ")};
        QTest::newRow("virgulillas sueltas") << QStringLiteral("~a ") << Tramos{llano("~a ")};
        QTest::newRow("dobles y triples sueltos") << QStringLiteral("**a ***b __c ~~d ") << Tramos{llano("**a ***b __c ~~d ")};
        QTest::newRow("corchetes sueltos") << QStringLiteral("[a ") << Tramos{llano("[a ")};
        // The stray asterisk stays open across the code runs, so pending marks pile up while other
        // runs are being produced.
        QTest::newRow("comillas invertidas") << QStringLiteral("*a ``b`` ") << Tramos{llano("*a "), codigo("b"), llano(" ")};
        QTest::newRow("énfasis anidado") << QStringLiteral("**a *b* c** ") << Tramos{fuerte("a "), ambos, fuerte(" c"), llano(" ")};
        // The trailing space and the next unit's asterisk have the same style, so in the repeated
        // text they join as " _ *" between two links.
        QTest::newRow("enlaces y sueltos") << QStringLiteral("*[a](https://t.ai) _ ") << Tramos{llano("*"), enlace("a", "https://t.ai"), llano(" _ ")};
    }
    void markdownLargo()
    {
        QFETCH(QString, unidad);
        QFETCH(Tramos, lectura);
        // Only whole units are repeated: for "*a ", 12,500 / 3 gives 4,166 copies, or 12,498
        // characters. The checks inside return from this lambda and not from the test, which is
        // why the caller asks currentTestFailed() after each call.
        auto leerRepetida = [&](qsizetype largo, qint64& pasos) {
            const qsizetype veces = largo / unidad.size();
            const auto tramos = MarkdownIxa::leer(unidad.repeated(veces), &pasos);
            Tramos esperado;
            for (qsizetype i = 0; i < veces; ++i)
                for (const Tramo& t : lectura) {
                    // Neighbours of the same style read as one run.
                    Tramo a = t, b = esperado.isEmpty() ? Tramo{} : esperado.last();
                    // With the texts cleared, equality compares only the style. The last expected
                    // run is extended when the styles match, so the many copies of "*a " end up as
                    // one run.
                    a.texto.clear();
                    b.texto.clear();
                    if (!esperado.isEmpty() && a == b)
                        esperado.last().texto += t.texto;
                    else
                        esperado << t;
                }
            QVERIFY(tramos);
            // The sizes are compared first because a difference there prints two short numbers.
            QCOMPARE(tramos->size(), esperado.size());
            QVERIFY(*tramos == esperado);
        };
        qint64 corto = 0, largo = 0;
        leerRepetida(12'500, corto);
        if (QTest::currentTestFailed())
            return;
        leerRepetida(50'000, largo);
        if (QTest::currentTestFailed())
            return;
        // Steps are counted instead of time, so the result does not depend on the speed of the
        // machine. Four times the text costs about four times the steps when reading is linear and
        // about sixteen when it is quadratic; the limit of five separates the two and leaves some
        // slack for fixed costs.
        QVERIFY2(largo <= corto * 5, qPrintable(QStringLiteral("%1 steps for 12,500 characters, %2 for 50,000").arg(corto).arg(largo)));
    }

    // A paragraph read piece by piece reads after every piece exactly as the whole text read at
    // once, and what the reader says stayed did stay. Random paragraphs of delimiters, brackets,
    // escapes and links, cut anywhere but inside a surrogate pair.
    void markdownCreciente()
    {
        const QStringList fichas = {"*", "**", "***", "_", "__", "~", "~~", "`", "``", "[", "]", "(", ")", "<", ">",
                                    "\\", " ", " ", "a", "bc", "ab:c", "https://t.ai", "](x)", "](https://t.ai)", "\n", "é", "🐦", "x_y",
                                    // Runs longer than a piece's look back at the old end.
                                    "*******************", "~~~~~~~~~~~~~~~~~~~~", "``````````````````"};
        // Each character of a reading with its style, to compare readings character by character.
        auto plano = [](const Tramos& tramos) {
            // One entry per UTF-16 unit, so a bird takes two entries. The positions returned by
            // the incremental reader are compared with indexes in this list, so both must count
            // the same units.
            QStringList r;
            for (const Tramo& t : tramos)
                for (QChar c : t.texto)
                    r << describir({[&] { Tramo u = t; u.texto = c; return u; }()});
            return r;
        };
        // The fixed seed gives the same paragraphs on each run, so a failure can be repeated.
        QRandomGenerator azar(72);
        for (int vez = 0; vez < 3'000; ++vez) {
            QString texto;
            const int largo = 1 + int(azar.bounded(40));
            for (int i = 0; i < largo; ++i) {
                const QString ficha = fichas.at(int(azar.bounded(fichas.size())));
                // A paragraph break would end the paragraph.
                if (!(ficha == u"\n" && texto.endsWith(u'\n')))
                    texto += ficha;
            }
            // Each paragraph gets a new reader, since it accumulates the text it is given. The
            // list beside it holds the previous reading, empty before the first piece.
            MarkdownIxa::Creciente lector;
            QStringList antes;
            for (qsizetype hecho = 0; hecho < texto.size();) {
                // A piece has one to six units, cut short at the end of the text.
                qsizetype fin = std::min(texto.size(), hecho + 1 + qsizetype(azar.bounded(6)));
                // A piece that would end on the first half of a pair takes the second half too,
                // and so may reach seven units. Otherwise the whole-text reading below would fail
                // on the lone half.
                if (fin < texto.size() && texto.at(fin - 1).isHighSurrogate())
                    ++fin;
                // The reader returns how many leading characters kept both their text and their
                // style. After "*a" the reading is two plain characters; adding "*" turns it into
                // one emphasised "a", so nothing is shared and the answer has to be 0.
                const qsizetype igual = lector.anadir(QStringView(texto).mid(hecho, fin - hecho));
                hecho = fin;
                const auto entera = MarkdownIxa::leer(texto.left(hecho));
                QVERIFY(entera);
                const QString donde = QStringLiteral("«%1» read up to %2").arg(texto).arg(hecho);
                // Comparing runs, and not only characters, also demands that both readers split
                // and join them at the same places.
                QVERIFY2(describir(lector.tramos()) == describir(*entera),
                         qPrintable(donde + QStringLiteral(":\n%1\n%2").arg(describir(lector.tramos()), describir(*entera))));
                const QStringList ahora = plano(*entera);
                // The count may not exceed the previous reading, and that many entries must be
                // equal before and after. A count lower than possible passes, since it only means
                // more to redraw; one too high fails.
                QVERIFY2(igual <= antes.size() && antes.mid(0, igual) == ahora.mid(0, igual), qPrintable(donde));
                // What the reader hands over from that position must be exactly the rest of the
                // new reading, so that keeping the old start and replacing the tail gives the
                // whole.
                QVERIFY2(plano(lector.desde(igual)) == ahora.mid(igual), qPrintable(donde));
                antes = ahora;
            }
        }
    }

    void markdownRoto()
    {
        // Half a surrogate pair cannot be read: the bubble shows the raw text.
        QVERIFY(!MarkdownIxa::leer(QStringLiteral("a ") + QChar(0xD83D) + QStringLiteral(" b")));
    }

    void enlaceAbrible_data()
    {
        QTest::addColumn<QString>("enlace");
        QTest::addColumn<bool>("abrible");
        QTest::newRow("https") << QStringLiteral("https://tavro.ai") << true;
        // The scheme is recognised whatever its case.
        QTest::newRow("http") << QStringLiteral("HTTP://tavro.ai/a?b") << true;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("archivo") << QStringLiteral("file:///etc/passwd") << false;
        // A path without a scheme is refused like the schemes other than http and https above it.
        QTest::newRow("relativo") << QStringLiteral("/x") << false;
    }
    void enlaceAbrible()
    {
        QFETCH(QString, enlace);
        QFETCH(bool, abrible);
        QCOMPARE(MarkdownIxa::enlaceAbrible(enlace), abrible);
    }

    void leerFecha_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("esperada");
        QTest::newRow("Z") << QStringLiteral("2026-03-18T11:55:00Z") << QDateTime(QDate(2026, 3, 18), QTime(11, 55), Qt::UTC);
        // Seven in the morning, four hours behind UTC, is eleven in UTC.
        QTest::newRow("desfase") << QStringLiteral("2026-03-18T07:00:00-04:00") << QDateTime(QDate(2026, 3, 18), QTime(11, 0), Qt::UTC);
        // An invalid QDateTime as the expected value means that the text must be rejected.
        // Fractions of a second, a missing zone, a space in place of the T and a lone day are all
        // refused.
        QTest::newRow("fracción") << QStringLiteral("2026-03-18T11:55:00.123Z") << QDateTime();
        QTest::newRow("sin zona") << QStringLiteral("2026-03-18T11:55:00") << QDateTime();
        QTest::newRow("con espacio") << QStringLiteral("2026-03-18 11:55:00Z") << QDateTime();
        QTest::newRow("sólo día") << QStringLiteral("2026-03-18") << QDateTime();
        // The shape is right but February has no day 30, so the calendar is checked too.
        QTest::newRow("día imposible") << QStringLiteral("2026-02-30T10:00:00Z") << QDateTime();
        QTest::newRow("texto") << QStringLiteral("ayer") << QDateTime();
    }
    void leerFecha()
    {
        QFETCH(QString, texto);
        QFETCH(QDateTime, esperada);
        const auto fecha = FechaRelativa::leerFechaInternet(texto);
        // Whether there is a value is compared first; the value itself is only read when there is
        // one.
        QCOMPARE(fecha.has_value(), esperada.isValid());
        if (fecha)
            QCOMPARE(*fecha, esperada);
    }

    void fechaRelativa_data()
    {
        QTest::addColumn<QDateTime>("fecha");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("ahora") << kAhora << QStringLiteral("ahora");
        QTest::newRow("segundos") << kAhora.addSecs(-30) << QStringLiteral("hace 30 segundos");
        QTest::newRow("un minuto") << kAhora.addSecs(-60) << QStringLiteral("hace 1 minuto");
        // Units are cut, not rounded up: 320 seconds are 5 minutes and 20 seconds, and read as 5
        // minutes.
        QTest::newRow("minutos") << kAhora.addSecs(-5 * 60 - 20) << QStringLiteral("hace 5 minutos");
        QTest::newRow("horas") << kAhora.addSecs(-3 * 3600) << QStringLiteral("hace 3 horas");
        // One day and two days back have words of their own; counting in days starts at three.
        QTest::newRow("ayer") << kAhora.addDays(-1) << QStringLiteral("ayer");
        QTest::newRow("anteayer") << kAhora.addDays(-2) << QStringLiteral("anteayer");
        QTest::newRow("días") << kAhora.addDays(-3) << QStringLiteral("hace 3 días");
        // Eight days hold one full week, which has its own phrase; fifteen hold two and are
        // counted.
        QTest::newRow("semana") << kAhora.addDays(-8) << QStringLiteral("la semana pasada");
        QTest::newRow("semanas") << kAhora.addDays(-15) << QStringLiteral("hace 2 semanas");
        // From 18 March this goes back to 18 February, 28 days, and it must read as a month and
        // not as four weeks.
        QTest::newRow("mes") << kAhora.addMonths(-1) << QStringLiteral("el mes pasado");
        QTest::newRow("meses") << kAhora.addMonths(-5) << QStringLiteral("hace 5 meses");
        // Thirteen months hold one full year, so the leftover month is dropped.
        QTest::newRow("año") << kAhora.addMonths(-13) << QStringLiteral("el año pasado");
        QTest::newRow("años") << kAhora.addYears(-4) << QStringLiteral("hace 4 años");
        QTest::newRow("mañana") << kAhora.addDays(1) << QStringLiteral("mañana");
        QTest::newRow("futuro") << kAhora.addSecs(10 * 60) << QStringLiteral("dentro de 10 minutos");
        // The zone of the date must not matter: 07:00 at four hours behind UTC is 11:00 UTC, one
        // hour before the fixed noon.
        QTest::newRow("otra zona") << QDateTime(QDate(2026, 3, 18), QTime(7, 0), QTimeZone(-4 * 3600))
                                   << QStringLiteral("hace 1 hora");
    }
    void fechaRelativa()
    {
        QFETCH(QDateTime, fecha);
        QFETCH(QString, esperado);
        QCOMPARE(FechaRelativa::formatear(fecha, kAhora), esperado);
    }

    void horaDeFila_data()
    {
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("válida") << QStringLiteral("2026-03-18T11:00:00Z") << QStringLiteral("hace 1 hora");
        // A date that cannot be read leaves the row with no time, instead of showing the raw text.
        QTest::newRow("ilegible") << QStringLiteral("18/03/2026") << QString();
    }
    void horaDeFila()
    {
        QFETCH(QString, updated);
        QFETCH(QString, esperado);
        QCOMPARE(ChatIxaNube::horaDe(ChatIxaNube::Conversacion{1, std::nullopt, updated}, kAhora), esperado);
    }

    void titulo_data()
    {
        // The column is optional because a missing title and an empty one are different values,
        // even though both must show the same default name.
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("con título") << std::optional<QString>(QStringLiteral("Viaje")) << QStringLiteral("Viaje");
        QTest::newRow("vacío") << std::optional<QString>(QString()) << QStringLiteral("Conversación nueva");
        QTest::newRow("ausente") << std::optional<QString>() << QStringLiteral("Conversación nueva");
    }
    void titulo()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, esperado);
        QCOMPARE(ChatIxaNube::tituloDe(ChatIxaNube::Conversacion{1, title, QString()}), esperado);
    }

    void leerLista_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        // "id:title" per conversation ("-" no title); "falla" when the reply does not decode.
        QTest::addColumn<QString>("esperado");
        // A null title and an absent one both decode as no title, while an empty string is kept as
        // such, hence "3:" with nothing after it. The unknown field "x" is ignored.
        QTest::newRow("títulos") << QByteArray(R"({"conversations":[{"id":1,"title":null,"updated":"u"},)"
                                               R"({"id":2,"updated":"u","x":5},{"id":3,"title":"","updated":"u"},)"
                                               R"({"id":4,"title":"Hola","updated":"u"}]})")
                                 << QStringLiteral("1:- 2:- 3: 4:Hola");
        QTest::newRow("vacía") << QByteArray(R"({"conversations":[]})") << QString();
        // One bad conversation makes the whole list fail; the good one before it is not returned.
        QTest::newRow("sin updated") << QByteArray(R"({"conversations":[{"id":1,"updated":"u"},{"id":2}]})") << QStringLiteral("falla");
        QTest::newRow("id no entero") << QByteArray(R"({"conversations":[{"id":1.5,"updated":"u"}]})") << QStringLiteral("falla");
        QTest::newRow("id en texto") << QByteArray(R"({"conversations":[{"id":"1","updated":"u"}]})") << QStringLiteral("falla");
        QTest::newRow("title número") << QByteArray(R"({"conversations":[{"id":1,"title":3,"updated":"u"}]})") << QStringLiteral("falla");
        // Field names are matched with their case.
        QTest::newRow("sin conversations") << QByteArray(R"({"Conversations":[]})") << QStringLiteral("falla");
        QTest::newRow("no json") << QByteArray("<html>") << QStringLiteral("falla");
    }
    void leerLista()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, esperado);
        QString visto;
        // Only the reading error becomes "falla"; an exception of another type would leave the
        // test and make it fail.
        try {
            QStringList partes;
            for (const auto& c : ChatIxaNube::leerLista(cuerpo))
                partes << QString::number(c.id) + u':' + (c.title ? *c.title : QStringLiteral("-"));
            visto = partes.join(u' ');
        } catch (const API::ErrorLectura&) {
            visto = QStringLiteral("falla");
        }
        QCOMPARE(visto, esperado);
    }

    void leerMensajes_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        // "I:" for Ixa, "U:" for the user, joined by "|".
        QTest::addColumn<QString>("esperado");
        // System messages are left out, and a role other than assistant, such as tool, counts as
        // the user's. An empty content still gives a message, seen as the final "U:".
        QTest::newRow("roles") << QByteArray(R"({"messages":[{"role":"system","content":"s"},{"role":"user","content":"hola"},)"
                                             R"({"role":"assistant","content":"*hey*"},{"role":"tool","content":"t"},)"
                                             R"({"role":"user","content":""}]})")
                               << QStringLiteral("U:hola|I:*hey*|U:t|U:");
        // A message with a missing or wrongly typed field is skipped on its own and the rest are
        // kept, unlike in the list of conversations.
        QTest::newRow("tipos malos") << QByteArray(R"({"messages":[{"role":"user","content":5},{"role":null,"content":"x"},)"
                                                   R"({"content":"y"},{"role":"assistant","content":"ok"}]})")
                                     << QStringLiteral("I:ok");
        QTest::newRow("sin messages") << QByteArray(R"({"id":3})") << QString();
        // An element that is not an object is another matter: it discards the whole array,
        // including the valid message before it.
        QTest::newRow("no es arreglo de objetos") << QByteArray(R"({"messages":[{"role":"user","content":"a"},3]})") << QString();
    }
    void leerMensajes()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, esperado);
        QStringList partes;
        for (const auto& m : ChatIxaNube::leerMensajes(QJsonDocument::fromJson(cuerpo).object()))
            partes << (m.deIxa ? QStringLiteral("I:") : QStringLiteral("U:")) + m.texto;
        QCOMPARE(partes.join(u'|'), esperado);
    }

    void leerLinea_data()
    {
        QTest::addColumn<QByteArray>("linea");
        QTest::addColumn<QStringList>("piezas");
        // The space after the colon is optional, as the next row shows.
        QTest::newRow("con blanco") << QByteArray(R"(data: {"choices":[{"delta":{"content":"Ho"}}]})") << QStringList{"Ho"};
        QTest::newRow("sin blanco") << QByteArray(R"(data:{"choices":[{"delta":{"content":"la"}}]})") << QStringList{"la"};
        // Each choice gives its own piece, in the order of the array.
        QTest::newRow("dos elecciones") << QByteArray(R"(data: {"choices":[{"delta":{"content":"a"}},{"delta":{"content":"b"}}]})")
                                        << QStringList{"a", "b"};
        // A delta without content adds nothing and does not stop the reading of the next choice.
        QTest::newRow("delta sin content") << QByteArray(R"(data: {"choices":[{"delta":{"role":"assistant"}},{"delta":{"content":"c"}}]})")
                                           << QStringList{"c"};
        QTest::newRow("content no texto") << QByteArray(R"(data: {"choices":[{"delta":{"content":null}}]})") << QStringList{};
        QTest::newRow("choices no arreglo") << QByteArray(R"(data: {"choices":{"delta":{"content":"x"}}})") << QStringList{};
        // A non-object among the choices voids the line, so the valid "x" before it is lost too.
        QTest::newRow("choices con no objeto") << QByteArray(R"(data: {"choices":[{"delta":{"content":"x"}},"y"]})") << QStringList{};
        // The end mark gives no pieces, the same result as a line that is not JSON; the result
        // alone does not tell them apart.
        QTest::newRow("DONE") << QByteArray("data: [DONE]") << QStringList{};
        QTest::newRow("no json") << QByteArray("data: hola") << QStringList{};
        // The JSON is valid, but only the data field is read.
        QTest::newRow("otro campo") << QByteArray(R"(event: {"choices":[{"delta":{"content":"x"}}]})") << QStringList{};
        QTest::newRow("comentario") << QByteArray(": ping") << QStringList{};
        QTest::newRow("vacía") << QByteArray() << QStringList{};
        QTest::newRow("utf8") << QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"ñandú 🐦\"}}]}")
                              << QStringList{QStringLiteral("ñandú 🐦")};
    }
    void leerLinea()
    {
        QFETCH(QByteArray, linea);
        QFETCH(QStringList, piezas);
        QCOMPARE(ChatIxaNube::leerLinea(linea), piezas);
    }
};

// No window is needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(PruebaFormatosIxa)
#include "PruebaFormatosIxa.moc"
