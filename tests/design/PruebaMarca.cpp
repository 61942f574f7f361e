/*
 * Checks the bundled font faces, the tinted icons and the arrows drawn inside text. main chooses
 * when the fonts are started and leaves that choice in alArrancar, which initTestCase compares
 * with what fuentesEnFontconfig reports before it calls registrarFuentes for the tests that
 * follow. The icon tests count painted pixels, and the arrow tests flatten a QTextDocument into a
 * short string to compare it with the expected one.
 */
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {

// "a|>|b": text pieces, with ">" for each inline arrow image.
QString aplanar(const QTextDocument& doc)
{
    QStringList partes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) {
                // Neighbouring images with the same format can share one fragment, so its length
                // says how many arrows it holds: "a→→b" must give two marks, not one.
                for (int i = 0; i < f.length(); ++i)
                    partes << QStringLiteral(">");
            } else {
                partes << f.text();
            }
        }
    }
    return partes.join(u'|');
}

// Counts the pixels with any alpha at all, so the faint edges of a smoothed shape count as painted
// too.
int pixelesPintados(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

// Whether main started the fonts as the console does.
bool alArrancar = false;

} // namespace

class PruebaMarca : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Started as the console starts, text measured before the font thread is waited for
        // already finds the bundled faces: the first window is made meanwhile.
        QCOMPARE(fuentesEnFontconfig(), alArrancar);
        // QFontInfo tells which face was really matched, not the one asked for, so a missing face
        // would show up here as another family.
        if (alArrancar)
            QCOMPARE(QFontInfo(lexendZetta(22, QFont::ExtraBold)).family(), QStringLiteral("Lexend Zetta"));
        registrarFuentes();
    }

    void lasDosFamiliasQuedanRegistradas()
    {
        registrarFuentes(); // a second call changes nothing
        const QStringList familias = QFontDatabase::families();
        QVERIFY(familias.contains(QStringLiteral("Lexend")));
        QVERIFY(familias.contains(QStringLiteral("Lexend Zetta")));
        QCOMPARE(QFontInfo(lexend(16, QFont::DemiBold)).family(), QStringLiteral("Lexend"));
        QCOMPARE(QFontInfo(lexendZetta(22, QFont::ExtraBold)).family(), QStringLiteral("Lexend Zetta"));
        QCOMPARE(QFontInfo(lexend(16)).pixelSize(), 16);
        // Every bundled weight is a face of its own family, not a family apart drawn in Regular.
        for (QFont::Weight peso : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold}) {
            QCOMPARE(QFontInfo(lexend(16, peso)).weight(), int(peso));
            QCOMPARE(QFontInfo(lexendZetta(16, peso)).weight(), int(peso));
        }
    }

    void iconoTenidoDelColorPedido()
    {
        const QColor rojo = rojoFalla().resolver(false);
        const QImage img = crearImagenIon(QStringLiteral("close"), 24, rojo);
        QCOMPARE(img.size(), QSize(24, 24));
        // The icon has 576 pixels; more than 20 painted rules out an empty picture without tying
        // the test to the exact drawing.
        QVERIFY(pixelesPintados(img) > 20);
        // Only fully opaque pixels are compared, since rounding under partial alpha can shift the
        // colour of a smoothed edge.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    QCOMPARE(QColor(img.pixel(x, y)).rgb(), rojo.rgb());
    }

    void iconoAusenteDaCirculo()
    {
        const QImage falta = crearImagenIon(QStringLiteral("no-existe-este"), 20, Qt::black);
        const QImage circulo = crearImagenIon(QStringLiteral("ellipse-outline"), 20, Qt::black);
        QVERIFY(!existeIon(QStringLiteral("no-existe-este")));
        QVERIFY(pixelesPintados(falta) > 0);
        QCOMPARE(falta, circulo);
        // Without this check, the comparison above would also pass if every name gave the same
        // picture.
        QVERIFY(falta != crearImagenIon(QStringLiteral("send"), 20, Qt::black));
        // A name cannot reach outside the icon set.
        QVERIFY(!existeIon(QStringLiteral("../fuentes/lexend-latin-400-normal")));
    }

    void ionAusenteDejaSuCuadroVacio()
    {
        // Unlike crearImagenIon, which falls back to a circle, the widget paints nothing for an
        // unknown name but still keeps its 20 by 20 place.
        Ion ion(QStringLiteral("no-existe-este"), 20, tintaPrincipal());
        QCOMPARE(ion.size(), QSize(20, 20));
        QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // Empty render flags leave out the window background, which would otherwise count as
        // painted pixels.
        ion.render(&img, {}, {}, QWidget::RenderFlags());
        QCOMPARE(pixelesPintados(img), 0);

        Ion envio(QStringLiteral("send"), 20, tintaPrincipal());
        QCOMPARE(envio.size(), QSize(20, 20));
        // The image is used a second time, so it is cleared to make the count belong to this icon
        // alone.
        img.fill(Qt::transparent);
        envio.render(&img, {}, {}, QWidget::RenderFlags());
        QVERIFY(pixelesPintados(img) > 20);
    }

    void textoConFlechas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sin flecha") << "Subir y ver" << "Subir y ver";
        QTest::newRow("dos flechas") << "uno → dos → tres" << "uno |>| dos |>| tres";
        QTest::newRow("al principio") << "→fin" << ">|fin";
        QTest::newRow("al final") << "inicio→" << "inicio|>";
        QTest::newRow("seguidas") << "a→→b" << "a|>|>|b";
        // An empty document still has one block, but it holds no fragments, so aplanar joins an
        // empty list.
        QTest::newRow("vacio") << "" << "";
    }
    void textoConFlechas()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QTextDocument doc;
        componerTextoConFlechas(doc, texto, 13, Qt::black);
        QCOMPARE(aplanar(doc), esperado);
        // Each image stands in the plain text as one object replacement character. With those
        // removed on one side and the arrows (U+2192) on the other, "a→→b" must leave "ab" on
        // both.
        QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QString(texto).remove(QChar(0x2192)));
    }

    void laFlechaTieneElLadoPedido()
    {
        QTextDocument doc;
        componerTextoConFlechas(doc, QStringLiteral("a→b"), 13, Qt::black);
        QTextCursor c(&doc);
        // A cursor reports the format of the character before it. The "a" is at 0 and the image at
        // 1, so position 2 reads the image's format.
        c.setPosition(2);
        const QTextImageFormat f = c.charFormat().toImageFormat();
        QVERIFY(f.isValid());
        QCOMPARE(f.width(), 13.0);
        QCOMPARE(f.height(), 13.0);
        // The format carries only a name and a size; the picture itself has to be found among the
        // document's resources under that name.
        const QVariant recurso = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QVERIFY(!recurso.value<QImage>().isNull());
    }
};

// As the console starts: fontconfig is read and the bundled faces go in before the application
// exists. With PRUEBA_FUENTES_TARDE they are registered once it does, as for a window opened without
// the console's own start.
int main(int argc, char** argv)
{
    // Only the presence of the variable counts, so setting it to 0 or to nothing also selects the
    // late start.
    const bool tarde = qEnvironmentVariableIsSet("PRUEBA_FUENTES_TARDE");
    alArrancar = !tarde;
    if (!tarde)
        empezarConfiguracionFuentes();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (!tarde)
        empezarRegistroFuentes();
    PruebaMarca prueba;
    const int resultado = QTest::qExec(&prueba, argc, argv);
    // Runs in both modes and while the application still exists, which is why the result is kept
    // and not returned directly.
    terminarRegistroFuentes();
    return resultado;
}
#include "PruebaMarca.moc"
