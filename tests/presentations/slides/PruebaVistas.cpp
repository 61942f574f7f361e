/*
 * Data-driven Qt Test checks for the slide views: which brand mark and author a cover picks, where
 * the boxes of a layout land, how a quotation is sized, and which icon resource and badge colours
 * come out. A typical test builds a slide, points an Entorno at a local Paquete and compares what
 * the view returns with the expected values of a table row. No view is painted; the checks rest on
 * returned values, boxes and delays. The tests share one temporary folder holding the brand
 * picture, and initTestCase must succeed before the rest run.
 */
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Diapositivas;

// Test table columns travel through Qt's meta-type system, so the types used in addColumn and
// QFETCH must be known to it. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(std::optional<FirmaMarca>)
Q_DECLARE_METATYPE(FirmaMarca)

namespace {

// The smallest cover slide: just the type is set, so each test adds the fields it is about and the
// rest keep their defaults.
Diapositiva portada()
{
    Diapositiva d;
    d.tipo = Tipo::portada;
    return d;
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills the table, then its namesake runs once
// per row. Renaming one of a pair means renaming the other.
class PruebaVistas : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;

    // A package whose brand pictures exist: 300 × 100 each.
    Paquete paquete(bool logotipo, bool isotipo, bool imagotipo)
    {
        Paquete p;
        p.carpeta = carpeta_.path();
        QImage img(300, 100, QImage::Format_ARGB32);
        img.fill(Qt::black);
        // The picture is written whatever the flags say; the flags decide just which marks name
        // it. Names are relative to the package's folder.
        img.save(carpeta_.filePath(QStringLiteral("marca.png")));
        if (logotipo)
            p.show.marca.logotipo = QStringLiteral("marca.png");
        if (isotipo)
            p.show.marca.isotipo = QStringLiteral("marca.png");
        if (imagotipo)
            p.show.marca.imagotipo = QStringLiteral("marca.png");
        return p;
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls this slot once, before the others. The fonts come first because later
        // tests measure text, and a failed check here keeps the test functions from running.
        registrarFuentes();
        QVERIFY(carpeta_.isValid());
    }

    void marcaDePortada_data()
    {
        QTest::addColumn<std::optional<FirmaMarca>>("pedida");
        QTest::addColumn<bool>("conPaquete");
        QTest::addColumn<bool>("logotipo");
        QTest::addColumn<bool>("isotipo");
        QTest::addColumn<bool>("imagotipo");
        QTest::addColumn<FirmaMarca>("esperada");
        const std::optional<FirmaMarca> nada;
        // These rows fix the order of choice when the slide asks for nothing: logotipo, then
        // isotipo, then imagotipo, and logotipo again when the package has no picture or there is
        // no package.
        QTest::newRow("isotipo e imagotipo sin logotipo: el símbolo") << nada << true << false << true << true << FirmaMarca::isotipo;
        QTest::newRow("las tres: el logotipo") << nada << true << true << true << true << FirmaMarca::logotipo;
        QTest::newRow("solo imagotipo") << nada << true << false << false << true << FirmaMarca::imagotipo;
        QTest::newRow("ninguna: el logotipo") << nada << true << false << false << false << FirmaMarca::logotipo;
        QTest::newRow("sin paquete: el logotipo") << nada << false << false << false << false << FirmaMarca::logotipo;
        // The slide's request wins even though this package has the other two pictures and lacks
        // the imagotipo itself.
        QTest::newRow("la diapositiva manda")
            << std::optional(FirmaMarca::imagotipo) << true << true << true << false << FirmaMarca::imagotipo;
    }

    void marcaDePortada()
    {
        QFETCH(std::optional<FirmaMarca>, pedida);
        QFETCH(bool, conPaquete);
        QFETCH(bool, logotipo);
        QFETCH(bool, isotipo);
        QFETCH(bool, imagotipo);
        QFETCH(FirmaMarca, esperada);
        const Paquete p = paquete(logotipo, isotipo, imagotipo);
        Entorno e;
        // Entorno keeps a plain pointer, so the package must be a local that outlives every use of
        // e.
        e.paquete = conPaquete ? &p : nullptr;
        Diapositiva d = portada();
        d.marca = pedida;
        QCOMPARE(Portada{d}.marcaElegida(e), esperada);
    }

    // A cover's column: the mark at the top, the author row at the bottom, title and subtitle
    // in the middle of the free height.
    void columnaDePortada_data()
    {
        QTest::addColumn<bool>("titulo");
        QTest::addColumn<std::optional<FirmaMarca>>("marca");
        QTest::newRow("sin títulos: marca arriba, fila abajo") << false << std::optional<FirmaMarca>();
        QTest::newRow("con título") << true << std::optional<FirmaMarca>();
        QTest::newRow("imagotipo pedido sin archivo: sin marca, título al medio") << true << std::optional(FirmaMarca::imagotipo);
    }

    void columnaDePortada()
    {
        QFETCH(bool, titulo);
        QFETCH(std::optional<FirmaMarca>, marca);
        const Paquete p = paquete(false, false, false);
        Entorno e;
        e.paquete = &p;
        Diapositiva d = portada();
        d.marca = marca;
        // A date alone is enough to give the bottom row something to show.
        d.fecha = QStringLiteral("14 dic 2026");
        if (titulo)
            d.titulo = QStringLiteral("Hola");
        const Maqueta m = Portada{d}.maquetar(e);
        // Mark and row are present even when a box is empty, with the title between them. A
        // mismatch ends the test here, before at(1) could reach the wrong element.
        QCOMPARE(m.elementos.size(), titulo ? 3 : 2);
        const QRectF firma = m.elementos.first().caja;
        const QRectF fila = m.elementos.last().caja;
        // The corner holds for an empty mark too, so the title's upper gap still has a place to
        // start from.
        QCOMPARE(firma.topLeft(), QPointF(140, 110));
        // An unset optional compares unequal to imagotipo, so the rows without a request expect a
        // visible mark.
        QCOMPARE(firma.isEmpty(), marca == FirmaMarca::imagotipo);
        QVERIFY2(std::abs(fila.bottom() - 970) < 0.01, qPrintable(QString::number(fila.bottom())));
        if (titulo) {
            const QRectF t = m.elementos.at(1).caja;
            // The gaps above and below the title must match. If the mark ended at 200 and the row
            // began at 900, a title 100 tall would span 500 to 600, leaving 300 on each side.
            QVERIFY(std::abs((t.top() - firma.bottom()) - (fila.top() - t.bottom())) < 0.01);
            QCOMPARE(m.elementos.at(1).escritura->retraso, 0.35);
        }
    }

    void filaDeAutor_data()
    {
        QTest::addColumn<std::optional<QString>>("autorDiapositiva");
        QTest::addColumn<std::optional<QString>>("autorShow");
        QTest::addColumn<std::optional<QString>>("fecha");
        QTest::addColumn<std::optional<QString>>("autor");
        QTest::addColumn<int>("piezas"); // author, dot, date
        using T = std::optional<QString>;
        // T() is an unset field, as opposed to one holding an empty string.
        QTest::newRow("fecha sin autor: sin punto") << T() << T() << T(QStringLiteral("hoy")) << T() << 1;
        QTest::newRow("autor del show y fecha: punto entre ellos")
            << T() << T(QStringLiteral("Ana")) << T(QStringLiteral("hoy")) << T(QStringLiteral("Ana")) << 3;
        QTest::newRow("el de la diapositiva antes que el del show")
            << T(QStringLiteral("Luis")) << T(QStringLiteral("Ana")) << T() << T(QStringLiteral("Luis")) << 1;
        QTest::newRow("ni autor ni fecha: fila vacía") << T() << T() << T() << T() << 0;
    }

    void filaDeAutor()
    {
        QFETCH(std::optional<QString>, autorDiapositiva);
        QFETCH(std::optional<QString>, autorShow);
        QFETCH(std::optional<QString>, fecha);
        QFETCH(std::optional<QString>, autor);
        QFETCH(int, piezas);
        Paquete p = paquete(false, false, false);
        p.show.autor = autorShow;
        Entorno e;
        e.paquete = &p;
        Diapositiva d = portada();
        d.autor = autorDiapositiva;
        d.fecha = fecha;
        QCOMPARE(Portada{d}.autorElegido(e), autor);
        const QRectF fila = Portada{d}.maquetar(e).elementos.last().caja;
        // The row's width tells its pieces apart: the dot and its two gaps add 8 + 2 × 18.
        QCOMPARE(fila.isEmpty(), piezas == 0);
        if (piezas == 3) {
            // Measure author and date separately by removing one at a time. Clearing the slide's
            // author is not enough for the date alone, since the show's author would take its
            // place; hence the copied package without one.
            Diapositiva sinFecha = d;
            sinFecha.fecha.reset();
            Diapositiva soloFecha = d;
            soloFecha.autor.reset();
            Paquete sinAutor = p;
            sinAutor.show.autor.reset();
            Entorno e2 = e;
            e2.paquete = &sinAutor;
            const qreal a = Portada{sinFecha}.maquetar(e).elementos.last().caja.width();
            const qreal f = Portada{soloFecha}.maquetar(e2).elementos.last().caja.width();
            QVERIFY(std::abs(fila.width() - (a + f + 8 + 36)) < 0.01);
        }
    }

    void tamanoDeCita_data()
    {
        QTest::addColumn<QString>("cita");
        QTest::addColumn<qreal>("tamano");
        QTest::newRow("110 caracteres") << QString(110, u'a') << qreal(80);
        QTest::newRow("111 caracteres") << QString(111, u'a') << qreal(62);
        // Replacing one letter with e plus a combining accent makes 111 QChars but still 110
        // visible characters. Expecting 80 means the limit counts what the reader sees, not
        // QString::size().
        QTest::newRow("110 con acentos compuestos") << QString(110, u'a').replace(0, 1, QStringLiteral("e\u0301")) << qreal(80);
    }

    void tamanoDeCita()
    {
        QFETCH(QString, cita);
        QFETCH(qreal, tamano);
        QCOMPARE(Frase::tamanoCita(cita), tamano);
        Diapositiva d;
        d.tipo = Tipo::frase;
        d.texto = cita;
        // Mark, quotation; the quotation's first line is as tall as its font.
        const Maqueta m = Frase{d}.maquetar(Entorno{});
        QCOMPARE(m.elementos.size(), 2);
        QVERIFY(m.elementos.at(1).caja.height() > tamano);
    }

    void citaDeFrase_data()
    {
        QTest::addColumn<std::optional<QString>>("texto");
        QTest::addColumn<std::optional<QString>>("titulo");
        QTest::addColumn<QString>("cita");
        using T = std::optional<QString>;
        // The text wins over the title, the title stands in when there is no text, and with
        // neither the quotation is empty.
        QTest::newRow("texto") << T(QStringLiteral("a")) << T(QStringLiteral("b")) << QStringLiteral("a");
        QTest::newRow("solo título") << T() << T(QStringLiteral("b")) << QStringLiteral("b");
        QTest::newRow("ninguno") << T() << T() << QString();
    }

    void citaDeFrase()
    {
        QFETCH(std::optional<QString>, texto);
        QFETCH(std::optional<QString>, titulo);
        QFETCH(QString, cita);
        Diapositiva d;
        d.tipo = Tipo::frase;
        d.texto = texto;
        d.titulo = titulo;
        QCOMPARE(Frase{d}.cita(), cita);
    }

    void capituloSinNumero()
    {
        Diapositiva d;
        d.tipo = Tipo::seccion;
        d.titulo = QStringLiteral("Capítulo");
        const Maqueta m = Capitulo{d}.maquetar(Entorno{});
        // With no number set, the layout is just the bar and the title, which starts 30 below the
        // bar and 0.1 after it.
        QCOMPARE(m.elementos.size(), 2);
        QCOMPARE(m.elementos.first().caja.size(), QSizeF(160, 8));
        QCOMPARE(m.elementos.first().entrada->retraso, 0.2);
        QCOMPARE(m.elementos.at(1).escritura->retraso, 0.3);
        QCOMPARE(m.elementos.at(1).caja.top() - m.elementos.first().caja.bottom(), 30.0);
    }

    void firmaGrande_data()
    {
        QTest::addColumn<FirmaMarca>("marca");
        QTest::addColumn<bool>("grande");
        QTest::addColumn<qreal>("alto");
        QTest::newRow("símbolo normal") << FirmaMarca::isotipo << false << qreal(92);
        QTest::newRow("símbolo grande") << FirmaMarca::isotipo << true << qreal(150);
        QTest::newRow("imagen de marca normal") << FirmaMarca::imagotipo << false << qreal(72);
        QTest::newRow("imagen de marca grande") << FirmaMarca::imagotipo << true << qreal(150);
        // The large flag does not bring a logotipo picture to 150 as it does the other marks: the
        // expected height is 64, so the width is 192.
        QTest::newRow("logotipo en archivo, grande") << FirmaMarca::logotipo << true << qreal(64);
        QTest::newRow("ninguna") << FirmaMarca::ninguna << true << qreal(0);
    }

    void firmaGrande()
    {
        QFETCH(FirmaMarca, marca);
        QFETCH(bool, grande);
        QFETCH(qreal, alto);
        // No isotipo picture here, so the symbol rows are measured without a file.
        const Paquete p = paquete(true, false, true);
        Entorno e;
        e.paquete = &p;
        const QSizeF s = Firma{marca, grande}.medir(e);
        QCOMPARE(s.height(), alto);
        // The brand pictures keep their 3 : 1 shape.
        if (marca == FirmaMarca::imagotipo || marca == FirmaMarca::logotipo)
            QCOMPARE(s.width(), 3 * alto);
    }

    void logotipoEnMayusculas()
    {
        Paquete p;
        p.show.marca.nombre = QStringLiteral("tavro labs");
        Entorno e;
        e.paquete = &p;
        QCOMPARE(Logotipo{40}.texto(e), QStringLiteral("TAVRO LABS"));
        // Without a package there is no name to write, and the text is empty rather than a
        // default.
        QCOMPARE(Logotipo{40}.texto(Entorno{}), QString());
    }

    void icono_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("recurso");
        QTest::newRow("existe") << "sparkles" << "sparkles";
        QTest::newRow("sin recurso: la marca de verificación") << "no-existe-este" << "checkmark";
    }

    void icono()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, recurso);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((Icono{nombre, 18}.recurso()), recurso);
    }

    void coloresDeInsignia_data()
    {
        // The badge type travels as an int, which needs no meta-type declaration, and is cast back
        // in the test.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("cara");
        QTest::addColumn<QColor>("simbolo");
        // Expected colours are read from a theme built from the same default brand as in the test,
        // so a palette change does not break the rows; a swapped role does.
        const Tema t = construirTema(MarcaShow{});
        QTest::newRow("primario") << int(IconoTavro::Tipo::primario) << t.casco << t.cara << t.sobreCara;
        QTest::newRow("tonal") << int(IconoTavro::Tipo::tonal) << t.cascoTonal << t.caraTonal << t.sobreTonal;
        QTest::newRow("inverso") << int(IconoTavro::Tipo::inverso) << t.suave << t.sobreRelleno << t.relleno;
    }

    void coloresDeInsignia()
    {
        QFETCH(int, tipo);
        QFETCH(QColor, base);
        QFETCH(QColor, cara);
        QFETCH(QColor, simbolo);
        const auto c = IconoTavro::colores(IconoTavro::Tipo(tipo), construirTema(MarcaShow{}));
        QCOMPARE(c.base, base);
        QCOMPARE(c.cara, cara);
        QCOMPARE(c.simbolo, simbolo);
    }
};

// Generates main() with the application object the fonts need. The moc file is included below
// because a Q_OBJECT class declared in a .cpp needs its generated code in the same unit.
QTEST_MAIN(PruebaVistas)
#include "PruebaVistas.moc"
