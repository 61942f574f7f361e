/*
 * Checks the rules that turn a brand into slide colours, together with hex parsing, number
 * formatting and term highlighting. Each test comes as a pair: a slot ending in `_data` fills a
 * table, and the slot of the same name runs once per row, calls the free function of that name and
 * compares the result. Colour rows name a token or a tone as text, which is looked up in the
 * result, and expected mixes are worked out by `mezcla` apart from the code under test. The
 * default locale is set once before the tests, since number formatting is among the things
 * compared.
 */
#include "presentations/slides/Tema.h"

#include <QLocale>
#include <QTest>

#include <functional>
#include <limits>
#include <optional>

// QTest carries table cells through QMetaType, so a type used in `addColumn` and `QFETCH` is
// declared here, at namespace scope and ahead of the test class.
Q_DECLARE_METATYPE(MarcaShow)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Starts from a default brand and hands it to `cambio`, so a row states only what differs from the
// default. That matters because a single changed colour is enough to switch the expected tones
// from stored values to mixes.
MarcaShow marcaCon(std::function<void(MarcaShow&)> cambio)
{
    MarcaShow m;
    cambio(m);
    return m;
}

// Lets a table row name a field of `Tema` as text. A name that is not in this hash gives an
// invalid QColor, so a new token needs its entry here before a row can use it.
QColor token(const Tema& t, const QString& nombre)
{
    const QHash<QString, QColor> tokens{
        {QStringLiteral("fondo"), t.fondo},         {QStringLiteral("tinta"), t.tinta},
        {QStringLiteral("tinta2"), t.tinta2},       {QStringLiteral("acento"), t.acento},
        {QStringLiteral("relleno"), t.relleno},     {QStringLiteral("sobreRelleno"), t.sobreRelleno},
        {QStringLiteral("velo"), t.velo},           {QStringLiteral("veloFuerte"), t.veloFuerte},
        {QStringLiteral("cara"), t.cara},           {QStringLiteral("casco"), t.casco},
        {QStringLiteral("sobreCara"), t.sobreCara}, {QStringLiteral("caraTonal"), t.caraTonal},
        {QStringLiteral("cascoTonal"), t.cascoTonal}, {QStringLiteral("sobreTonal"), t.sobreTonal},
        {QStringLiteral("suave"), t.suave},
    };
    return tokens.value(nombre);
}

// Mixes as the brand asks: on the stored sRGB values, channel by channel.
QColor mezcla(const QString& a, const QString& b, double peso)
{
    const QColor x(a), y(b);
    // `peso` is the share of `b`: with 0.18, a red of 46 mixed with 248 gives 46 × 0.82 + 248 ×
    // 0.18 = 82.36. The result is not rounded to a whole step of 255, which is why the comparison
    // allows a tolerance.
    return QColor::fromRgbF(float(x.redF() * (1 - peso) + y.redF() * peso), float(x.greenF() * (1 - peso) + y.greenF() * peso),
                            float(x.blueF() * (1 - peso) + y.blueF() * peso));
}

// The tolerance of 0.002 is just over half an 8-bit step (1/255 ≈ 0.0039), so a channel rounded to
// 8 bits still matches its exact mix while one a whole step away fails. The real colour must also
// be fully opaque. A failed QVERIFY2 returns from this helper only: the calling test is marked as
// failed but runs on.
void compararColor(const QColor& real, const QColor& esperado)
{
    QVERIFY2(std::abs(real.redF() - esperado.redF()) < 0.002 && std::abs(real.greenF() - esperado.greenF()) < 0.002
                 && std::abs(real.blueF() - esperado.blueF()) < 0.002 && real.alphaF() == 1,
             qPrintable(real.name() + QStringLiteral(" ≠ ") + esperado.name()));
}

} // namespace

// QTest finds the tests through the meta-object, so they must stay private slots, and a table must
// keep the exact name of its test plus `_data`.
class PruebaTema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Slides write numbers the same way whatever the user's locale.
        QLocale::setDefault(QLocale(QStringLiteral("es_PR")));
    }

    // An absent `nombre` leaves the choice of look to the brand, and a present one decides it.
    // `token` says which colour of the result is compared, and `claro` whether the look counts as
    // light.
    void construirTema_data()
    {
        QTest::addColumn<MarcaShow>("marca");
        QTest::addColumn<std::optional<QString>>("nombre");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QColor>("esperado");
        QTest::addColumn<bool>("claro");

        const MarcaShow base;
        const MarcaShow minusculas = marcaCon([](MarcaShow& m) {
            m.acento = QStringLiteral("#445ed9");
            m.acentoSuave = QStringLiteral("#b9c3ff");
            m.oscuro = QStringLiteral("#2e2d3a");
            m.claro = QStringLiteral("#f8f8f8");
            m.casco = QStringLiteral("#203dc4");
        });
        // The brand's colours are matched without regard to case. The stored tone has a red of
        // 0x44 = 68, while the mix would give about 82, so the row tells the two ways apart.
        QTest::newRow("marca por defecto en minúsculas: tonos guardados")
            << minusculas << std::optional<QString>() << "tinta2" << QColor(0x444654) << true;
        QTest::newRow("marca por defecto, oscuro: casco guardado, no la mezcla")
            << base << std::optional<QString>(QStringLiteral("oscuro")) << "casco" << QColor(0x7D8EE6) << false;
        const MarcaShow otroAcento = marcaCon([](MarcaShow& m) { m.acento = QStringLiteral("#FF0000"); });
        // Only the accent changes, yet `tinta2`, which is mixed from the dark and light colours,
        // stops being the stored tone. The stored tones hold for the whole default set or not at
        // all.
        QTest::newRow("un color cambiado: todos los tonos mezclan")
            << otroAcento << std::optional<QString>() << "tinta2" << mezcla("#2E2D3A", "#F8F8F8", 0.18) << true;
        QTest::newRow("un color cambiado: velo claro con el acento nuevo")
            << otroAcento << std::optional<QString>() << "velo" << mezcla("#F8F8F8", "#FF0000", 0.12) << true;
        // Black at 0.55 leaves 45 % of the accent: a red of 255 becomes 114.75, with green and
        // blue at 0.
        QTest::newRow("un color cambiado: sobreCara oscura con negro")
            << otroAcento << std::optional<QString>(QStringLiteral("oscuro")) << "sobreCara"
            << mezcla("#FF0000", "#000000", 0.55) << false;
        QTest::newRow("Claro") << base << std::optional<QString>(QStringLiteral("Claro")) << "fondo" << QColor(0xF8F8F8) << true;
        QTest::newRow("CLARO") << base << std::optional<QString>(QStringLiteral("CLARO")) << "tinta" << QColor(0x2E2D3A) << true;
        // The brand asks for the dark look and the argument for the light one; the argument wins.
        QTest::newRow("nombre dado reemplaza el de la marca")
            << marcaCon([](MarcaShow& m) { m.tema = QStringLiteral("oscuro"); }) << std::optional<QString>(QStringLiteral("claro"))
            << "fondo" << QColor(0xF8F8F8) << true;
        QTest::newRow("azul") << base << std::optional<QString>(QStringLiteral("azul")) << "fondo" << QColor(0x445ED9) << false;
        QTest::newRow("acento: acento claro")
            << base << std::optional<QString>(QStringLiteral("acento")) << "acento" << QColor(0xF8F8F8) << false;
        QTest::newRow("acento: cascoTonal es el casco")
            << base << std::optional<QString>(QStringLiteral("acento")) << "cascoTonal" << QColor(0x203DC4) << false;
        QTest::newRow("oscuro") << base << std::optional<QString>(QStringLiteral("oscuro")) << "fondo" << QColor(0x2E2D3A) << false;
        // This optional holds a value, a string without characters, and so differs from an absent
        // name: here the default brand comes out dark, while the rows without a name come out
        // light.
        QTest::newRow("nombre vacío") << base << std::optional<QString>(QString()) << "fondo" << QColor(0x2E2D3A) << false;
        // A word that names no look still gives a theme: a dark one, with the brand's soft accent
        // in place of the accent.
        QTest::newRow("otra palabra: acento suave")
            << base << std::optional<QString>(QStringLiteral("noche")) << "acento" << QColor(0xB9C3FF) << false;
        QTest::newRow("# y seis cifras: oscuro sobre ese fondo")
            << base << std::optional<QString>(QStringLiteral("#112233")) << "fondo" << QColor(0x112233) << false;
        // A name that starts with # but cannot be read as a colour falls back to the brand's dark
        // background instead of to black.
        QTest::newRow("# ilegible: oscuro de la marca")
            << base << std::optional<QString>(QStringLiteral("#12zz")) << "fondo" << QColor(0x2E2D3A) << false;
        QTest::newRow("acento ilegible: el acento del sistema")
            << marcaCon([](MarcaShow& m) { m.acento = QStringLiteral("azulito"); }) << std::optional<QString>() << "acento"
            << QColor(0x445ED9) << true;
        // Two fields change so that the fallback can be seen: the result must be the brand's own
        // accent, #00AA00, and not the default badge base.
        QTest::newRow("casco ilegible: la base de la insignia es el acento")
            << marcaCon([](MarcaShow& m) {
                   m.casco = QStringLiteral("?");
                   m.acento = QStringLiteral("#00AA00");
               })
            << std::optional<QString>() << "casco" << QColor(0x00AA00) << true;
        // The same unreadable accent has two fallbacks. Used directly it becomes the system
        // accent, as in the row above, but inside a mix it counts as black: 0.88 of 0xF8 gives
        // about 218 in each channel.
        QTest::newRow("en una mezcla, lo ilegible cuenta como negro")
            << marcaCon([](MarcaShow& m) { m.acento = QStringLiteral("azulito"); }) << std::optional<QString>() << "velo"
            << mezcla("#F8F8F8", "#000000", 0.12) << true;
        QTest::newRow("suave igual en todas las miradas")
            << base << std::optional<QString>(QStringLiteral("acento")) << "suave" << QColor(0xB9C3FF) << false;
    }

    void construirTema()
    {
        QFETCH(MarcaShow, marca);
        QFETCH(std::optional<QString>, nombre);
        QFETCH(QString, token);
        QFETCH(QColor, esperado);
        QFETCH(bool, claro);
        // The leading `::` reaches the free function, since the slot of the same name hides it
        // here; `::token` below needs it for the same reason, because of the local variable. The
        // scale 0.5 must come back untouched in `u`.
        const Tema t = ::construirTema(marca, nombre, 0.5);
        compararColor(::token(t, token), esperado);
        QCOMPARE(t.claro, claro);
        QCOMPARE(t.u, 0.5);
        QCOMPARE(t.fuente, marca.fuente);
    }

    // The keys join a look and a tone with a dot, as in `oscuro.velo`.
    void derivarTonos_data()
    {
        QTest::addColumn<MarcaShow>("marca");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QColor>("esperado");
        const MarcaShow base;
        QTest::newRow("defecto oscuro.velo") << base << "oscuro.velo" << QColor(0x383746);
        QTest::newRow("defecto acento.veloFuerte") << base << "acento.veloFuerte" << QColor(0x7D8EE6);
        // Whether the brand is the default is decided on the text, not on the parsed colour: a
        // leading space makes it count as changed. The red is then 46 × 0.93 + 248 × 0.07 ≈ 60,
        // against the stored 0x38 = 56.
        QTest::newRow("espacio en un color: mezcla")
            << marcaCon([](MarcaShow& m) { m.claro = QStringLiteral(" #F8F8F8"); }) << "oscuro.velo"
            << mezcla("#2E2D3A", "#F8F8F8", 0.07);
        QTest::newRow("otro oscuro: cascoTonal mezcla con negro")
            << marcaCon([](MarcaShow& m) { m.oscuro = QStringLiteral("#102030"); }) << "oscuro.cascoTonal"
            << mezcla("#102030", "#000000", 0.3);
    }

    void derivarTonos()
    {
        QFETCH(MarcaShow, marca);
        QFETCH(QString, clave);
        QFETCH(QColor, esperado);
        const QHash<QString, QColor> tonos = ::derivarTonos(marca);
        // A tone added or removed changes this count, so it has to be updated together with
        // `derivarTonos`.
        QCOMPARE(tonos.size(), 14);
        compararColor(tonos.value(clave), esperado);
    }

    void convertirHexEnColor_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("esperado"); // invalid: no colour
        const QColor acento(0x445ED9);
        QTest::newRow("con #") << "#445ED9" << acento;
        QTest::newRow("espacios y tabuladores, minúsculas") << " \t#445ed9 " << acento;
        QTest::newRow("sin #") << "445ED9" << acento;
        QTest::newRow("dos #") << "##445ED9" << acento;
        // # is dropped wherever it stands, and the length is counted afterwards: six digits remain
        // here.
        QTest::newRow("# en medio") << "44#5ED9" << acento;
        // Only spaces and tabs are trimmed at the ends. The line break stays in the text and makes
        // it unreadable.
        QTest::newRow("salto de línea no se recorta") << "\n#445ED9" << QColor();
        QTest::newRow("cinco cifras") << "#445ED" << QColor();
        QTest::newRow("siete cifras") << "#445ED9A" << QColor();
        QTest::newRow("letra no hexadecimal") << "#G45ED9" << QColor();
        // A sign takes up one of the six characters and is read as part of the number: +445ED is
        // 0x0445ED, hence 04, 45, ED. With a minus only zero is accepted, as the next two rows
        // show.
        QTest::newRow("signo más") << "+445ED" << QColor(0x04, 0x45, 0xED);
        QTest::newRow("menos ante ceros") << "-00000" << QColor(0, 0, 0);
        QTest::newRow("menos ante otra cifra") << "-00001" << QColor();
        QTest::newRow("vacío") << "" << QColor();
    }

    void convertirHexEnColor()
    {
        QFETCH(QString, texto);
        QFETCH(QColor, esperado);
        const auto color = ::convertirHexEnColor(texto);
        // An invalid expected colour stands for no result, so presence is compared first and the
        // value is read only when there is one.
        QCOMPARE(color.has_value(), esperado.isValid());
        if (color)
            QCOMPARE(color->rgba(), esperado.rgba());
    }

    void leerComponentesHex_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<double>>("esperado");
        QTest::newRow("seis cifras") << "#445ED9" << QList<double>{0x44 / 255.0, 0x5E / 255.0, 0xD9 / 255.0};
        // The length is not checked: FFF is read as the number 0x000FFF, so red is 0, green 0x0F
        // and blue 0xFF. It is not the CSS short form for white.
        QTest::newRow("tres cifras sin comprobar el largo") << "FFF" << QList<double>{0, 15 / 255.0, 1};
        QTest::newRow("# y espacios a los lados") << " #FFFFFF# " << QList<double>{1, 1, 1};
        QTest::newRow("vacío: negro") << "" << QList<double>{0, 0, 0};
        QTest::newRow("ilegible: negro") << "azul" << QList<double>{0, 0, 0};
        // Nine digits need 33 bits; a number that does not fit gives black instead of being cut
        // down to its low digits.
        QTest::newRow("más de 32 bits: negro") << "1FFFFFFFF" << QList<double>{0, 0, 0};
    }

    void leerComponentesHex()
    {
        QFETCH(QString, texto);
        QFETCH(QList<double>, esperado);
        const auto c = ::leerComponentesHex(texto);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(c[i], esperado[i]);
    }

    void formatearNumero_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<qint64>("decimales");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("millón sin decimales") << 1000000.25 << qint64(0) << "1,000,000";
        QTest::newRow("un cuarto con dos") << 0.25 << qint64(2) << "0.25";
        QTest::newRow("miles con dos") << 1234.5 << qint64(2) << "1,234.50";
        QTest::newRow("negativo") << -1234.5 << qint64(1) << "-1,234.5";
        // A negative count of decimals is taken as zero, so 7.6 is rounded to 8; an enormous one
        // is capped, as in the row below.
        QTest::newRow("decimales negativos: ninguno") << 7.6 << qint64(-3) << "8";
        QTest::newRow("decimales enormes") << 1.0 << std::numeric_limits<qint64>::max() << "1.000000000000000";
    }

    void formatearNumero()
    {
        QFETCH(double, valor);
        QFETCH(qint64, decimales);
        QFETCH(QString, esperado);
        QCOMPARE(::formatearNumero(valor, decimales), esperado);
    }

    void componerTextoResaltado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<QStringList>>("terminos");
        QTest::addColumn<QList<QPoint>>("rangos"); // (start, length)
        QTest::newRow("sin lista") << "La IA" << std::optional<QStringList>() << QList<QPoint>{};
        // Matching ignores case, so `ia` is found at 3 and at 11, each two characters long. The
        // term without characters adds no range.
        QTest::newRow("mayúsculas y término vacío")
            << "La IA y la ia" << std::optional<QStringList>(QStringList{QStringLiteral("ia"), QString()})
            << QList<QPoint>{{3, 2}, {11, 2}};
        // After the match at 0 the search goes on from 3, where a single letter is left. The
        // overlapping match at 1 is never tried.
        QTest::newRow("solapes de un término no se cuentan dos veces")
            << "aaaa" << std::optional<QStringList>(QStringList{QStringLiteral("aaa")}) << QList<QPoint>{{0, 3}};
        // Terms are taken in list order and each keeps its own ranges, even over text an earlier
        // term has coloured: 5 to 9 for the first and 5 to 7 for the second.
        QTest::newRow("un término posterior cubre texto ya coloreado")
            << "Hola mundo" << std::optional<QStringList>(QStringList{QStringLiteral("mundo"), QStringLiteral("MUN")})
            << QList<QPoint>{{5, 5}, {5, 3}};
    }

    void componerTextoResaltado()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<QStringList>, terminos);
        QFETCH(QList<QPoint>, rangos);
        const QColor acento(0x445ED9);
        const TextoResaltado r = ::componerTextoResaltado(texto, terminos, acento);
        QCOMPARE(r.texto, texto);
        QList<QPoint> reales;
        for (const auto& f : r.formatos) {
            reales.append({f.start, f.length});
            QCOMPARE(f.format.foreground().color(), acento);
        }
        // The lists are compared in order, so this also fixes the order in which the ranges are
        // produced.
        QCOMPARE(reales, rangos);
    }
};

// The macro supplies `main`. The moc output is included after it because the Q_OBJECT class is
// defined in this .cpp and the generated code needs its full definition.
QTEST_MAIN(PruebaTema)
#include "PruebaTema.moc"
