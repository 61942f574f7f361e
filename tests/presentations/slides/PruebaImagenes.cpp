/*
 * Checks picture and gallery slides, first through the layout word and the elements it yields,
 * then through painted pixels. The layout tests read elements by index, so they depend on the
 * order in which a layout adds its texts and its picture. The capture slot draws its own strongly
 * coloured pictures, paints each layout in both themes and tells picture from background by
 * colour. A `_data` slot supplies the rows for the slot of the same name.
 */
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/GaleriaDiapositiva.h"
#include "presentations/slides/ImagenDiapositiva.h"
#include "presentations/slides/Vistas.h"
#include "support/RevisarCaptura.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>
#include <optional>

using namespace Diapositivas;

// QFETCH and addColumn need these types to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ImagenDiapositiva::Disposicion)

namespace {

// A picture to look at: a sky, a sun and hills.
void crearFoto(const QString& ruta, QSize lado, QColor cielo, QColor tierra)
{
    // The picture has no alpha channel, so its colours reach the stage without mixing with the
    // background.
    QImage img(lado, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, lado.height());
    g.setColorAt(0, cielo.lighter(140));
    g.setColorAt(1, cielo);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 120));
    // Both radii come from the height, so the sun stays round in landscape and portrait pictures
    // alike.
    p.drawEllipse(QPointF(lado.width() * 0.7, lado.height() * 0.3), lado.height() * 0.12, lado.height() * 0.12);
    p.setBrush(tierra);
    QPainterPath colinas;
    // The path starts and ends on the bottom edge, so filling it covers everything below the
    // curve.
    colinas.moveTo(0, lado.height());
    colinas.lineTo(0, lado.height() * 0.7);
    colinas.cubicTo(lado.width() * 0.3, lado.height() * 0.5, lado.width() * 0.6, lado.height() * 0.9, lado.width(), lado.height() * 0.65);
    colinas.lineTo(lado.width(), lado.height());
    p.drawPath(colinas);
    // The painter must finish before the image is saved.
    p.end();
    QVERIFY(img.save(ruta));
}

// The picture is a relative name inside the package folder. The layout tests use it without
// creating the file, since they stop before painting.
Diapositiva imagen(const std::optional<QString>& disposicion)
{
    Diapositiva d;
    d.tipo = Tipo::imagen;
    d.imagen = QStringLiteral("foto.png");
    d.disposicion = disposicion;
    return d;
}

// The slide at index 0 is painted; `capturas` therefore keeps one slide at a time in the show.
QImage pintar(const std::shared_ptr<const Paquete>& paquete, bool estatico, double ahora)
{
    return pintarEscenarioPrueba(paquete, 0, estatico, ahora);
}

} // namespace

class PruebaImagenes : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots, so text is measured and painted with the registered fonts from
    // the first test on.
    void initTestCase() { registrarFuentes(); }

    void disposicion_data()
    {
        // Words are matched exactly, and an unknown, capitalised or absent one falls back to
        // `completa`. Left and right share the value `lado`, so the side itself has to be read
        // from the text again. "encajar" is a second word for `centrada`.
        QTest::addColumn<std::optional<QString>>("texto");
        QTest::addColumn<ImagenDiapositiva::Disposicion>("disposicion");
        using D = ImagenDiapositiva::Disposicion;
        QTest::newRow("ausente") << std::optional<QString>() << D::completa;
        QTest::newRow("completa") << std::optional(QStringLiteral("completa")) << D::completa;
        QTest::newRow("izquierda") << std::optional(QStringLiteral("izquierda")) << D::lado;
        QTest::newRow("derecha") << std::optional(QStringLiteral("derecha")) << D::lado;
        QTest::newRow("Izquierda: completa") << std::optional(QStringLiteral("Izquierda")) << D::completa;
        QTest::newRow("centrada") << std::optional(QStringLiteral("centrada")) << D::centrada;
        QTest::newRow("encajar") << std::optional(QStringLiteral("encajar")) << D::centrada;
        QTest::newRow("otra") << std::optional(QStringLiteral("mosaico")) << D::completa;
    }

    void disposicion()
    {
        QFETCH(std::optional<QString>, texto);
        QFETCH(ImagenDiapositiva::Disposicion, disposicion);
        QCOMPARE(ImagenDiapositiva{imagen(texto)}.disposicion(), disposicion);
    }

    // What each layout shows of the slide's texts, and where its picture stands.
    void disposiciones_data()
    {
        // `elementos` is the expected count, `sala` the picture's rectangle on the 1920 × 1080
        // stage, and `desde` the offset its entrance starts from.
        QTest::addColumn<std::optional<QString>>("disposicion");
        QTest::addColumn<bool>("titulo");
        QTest::addColumn<bool>("pie");
        QTest::addColumn<int>("elementos");
        QTest::addColumn<QRectF>("sala");
        QTest::addColumn<QSizeF>("desde");
        // Left empty on purpose: the rows that use it test the full-bleed layout through an absent
        // setting.
        const std::optional<QString> completa;
        // Full bleed: the picture, then the card, its title and its caption.
        QTest::newRow("completa sin textos: sin tarjeta") << completa << false << false << 1 << QRectF(0, 0, 1920, 1080) << QSizeF(0, 0);
        // A caption alone is enough to bring in the card: picture, card and caption make 3. The
        // title adds a fourth element in the next row.
        QTest::newRow("completa con pie: tarjeta y pie") << completa << false << true << 3 << QRectF(0, 0, 1920, 1080) << QSizeF(0, 0);
        QTest::newRow("completa con todo: solo título y pie")
            << completa << true << true << 4 << QRectF(0, 0, 1920, 1080) << QSizeF(0, 0);
        // Side: heading (title, subtitle), text, two items, caption, then the picture.
        QTest::newRow("derecha") << std::optional(QStringLiteral("derecha")) << true << true << 7 << QRectF(870, 110, 910, 860)
                                 << QSizeF(80, 0);
        // The mirror image of the right-hand row: that picture ends at 870 + 910 = 1780, which
        // leaves 140 at the edge, and this one starts at 140. The entrance offset changes sign, so
        // either picture comes in from its own side.
        QTest::newRow("izquierda") << std::optional(QStringLiteral("izquierda")) << true << true << 7 << QRectF(140, 110, 910, 860)
                                   << QSizeF(-80, 0);
    }

    void disposiciones()
    {
        QFETCH(std::optional<QString>, disposicion);
        QFETCH(bool, titulo);
        QFETCH(bool, pie);
        QFETCH(int, elementos);
        QFETCH(QRectF, sala);
        QFETCH(QSizeF, desde);
        Diapositiva d = imagen(disposicion);
        if (titulo)
            d.titulo = QStringLiteral("Título");
        if (pie)
            d.pie = QStringLiteral("Pie");
        // These texts are set in every row, including the ones whose layout leaves them out. That
        // is how the counts prove that a full-bleed slide ignores them.
        d.subtitulo = QStringLiteral("Subtítulo");
        d.texto = QStringLiteral("Texto");
        d.items = QList<Item>{Item{QStringLiteral("Uno"), std::nullopt, std::nullopt}, Item{QStringLiteral("Dos"), std::nullopt, QStringLiteral("star")}};
        Paquete paquete;
        // The folder need not exist: the layout takes a path and positions, not the pixels.
        paquete.carpeta = QStringLiteral("/tmp/paquete");
        Entorno e;
        e.paquete = &paquete;
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(e);
        QCOMPARE(m.elementos.size(), elementos);
        // A full-bleed layout puts the picture first, ahead of the card and its texts; the side
        // layouts put it last.
        const Elemento& foto = ImagenDiapositiva{d}.disposicion() == ImagenDiapositiva::Disposicion::completa ? m.elementos.first()
                                                                                                              : m.elementos.last();
        QCOMPARE(foto.caja, sala);
        QCOMPARE(foto.entrada->desde, desde);
        if (ImagenDiapositiva{d}.disposicion() == ImagenDiapositiva::Disposicion::lado) {
            // The items enter 0.12 s apart from 0.6 s; the text column is 640 wide.
            QCOMPARE(m.elementos.at(3).entrada->retraso, 0.6);
            QVERIFY(qFuzzyCompare(m.elementos.at(4).entrada->retraso, 0.72));
            const qreal x = m.elementos.at(0).caja.left();
            // Both sides keep 90 units between text and picture. On the right-hand layout the
            // column ends at 140 + 640 = 780 and the picture starts at 870; on the other the
            // picture ends at 1050 and the column starts at 1140.
            QCOMPARE(x, disposicion == QStringLiteral("derecha") ? 140.0 : 1140.0);
        }
    }

    // The centred layout shows the title, subtitle and caption but not the text or items.
    void centrada()
    {
        Diapositiva d = imagen(QStringLiteral("centrada"));
        d.titulo = QStringLiteral("Título");
        d.subtitulo = QStringLiteral("Subtítulo");
        d.texto = QStringLiteral("Texto");
        d.items = QList<Item>{Item{QStringLiteral("Uno"), std::nullopt, std::nullopt}};
        d.pie = QStringLiteral("Pie");
        Paquete paquete;
        Entorno e;
        e.paquete = &paquete;
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(e);
        // Title, subtitle, picture and caption, in that order, which is what fixes the indexes 2
        // and 3 below.
        QCOMPARE(m.elementos.size(), 4);
        const Elemento& foto = m.elementos.at(2);
        const Elemento& pie = m.elementos.at(3);
        QCOMPARE(foto.entrada->retraso, 0.2);
        // The stage's 1920 less a margin of 140 on either side.
        QCOMPARE(foto.caja.width(), 1640.0);
        QCOMPARE(pie.entrada->retraso, 0.6);
        // The caption is anchored to the bottom line at 970 and the picture ends 40 above it, so a
        // taller caption raises the picture's lower edge.
        QVERIFY(qFuzzyCompare(pie.caja.top() - foto.caja.bottom(), 40.0));
        QVERIFY(qAbs(pie.caja.bottom() - 970) < 0.5);
        QVERIFY(qAbs(pie.caja.center().x() - 960) < 0.5);
    }

    // Without a package no picture is drawn: a full-bleed slide's card stands in the middle.
    void sinPaquete()
    {
        Diapositiva d = imagen(std::nullopt);
        d.titulo = QStringLiteral("Título");
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        // With the picture gone, the card becomes the first element and its title the second.
        QCOMPARE(m.elementos.size(), 2);
        QVERIFY(qAbs(m.elementos.first().caja.center().x() - 960) < 0.5);
        QVERIFY(qAbs(m.elementos.first().caja.center().y() - 540) < 0.5);
        // The absence of a package is reported as an empty optional, not as an empty address.
        QCOMPARE(ImagenDiapositiva{d}.url(Entorno{}), std::nullopt);
        // Inside a package, an absent `imagen` names the package folder itself.
        d.imagen.reset();
        Paquete paquete;
        paquete.carpeta = QStringLiteral("/tmp/paquete");
        Entorno e;
        e.paquete = &paquete;
        QCOMPARE(ImagenDiapositiva{d}.url(e), paquete.resolverRuta(QString()));
    }

    void zoom_data()
    {
        // Growth is linear from 1 to 1.08 over 18 s and then holds: at 9 s it is 1 + 0.08 × 9 / 18
        // = 1.04. Static mode keeps the scale at 1 whatever the time.
        QTest::addColumn<double>("tiempo");
        QTest::addColumn<bool>("estatico");
        QTest::addColumn<double>("escala");
        QTest::newRow("al aparecer") << 0.0 << false << 1.0;
        QTest::newRow("a mitad") << 9.0 << false << 1.04;
        QTest::newRow("a los 18 s") << 18.0 << false << 1.08;
        QTest::newRow("después") << 40.0 << false << 1.08;
        QTest::newRow("quieta") << 9.0 << true << 1.0;
    }

    void zoom()
    {
        QFETCH(double, tiempo);
        QFETCH(bool, estatico);
        QFETCH(double, escala);
        // qFuzzyCompare works relative to the size of its arguments, which suits scales near 1 but
        // would not suit an expected 0.
        QVERIFY(qFuzzyCompare(ImagenDiapositiva::escalaZoom(tiempo, estatico), escala));
    }

    // Gallery cells share the row's width; each enters 0.16 s after the one before.
    void galeria_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<qreal>("ancho");
        QTest::newRow("uno: toda la fila") << 1 << 1640.0;
        // Four gaps of 36 leave 1640 - 144 = 1496, so a cell is 299.2 wide.
        QTest::newRow("cinco") << 5 << (1640.0 - 4 * 36) / 5;
    }

    void galeria()
    {
        QFETCH(int, n);
        QFETCH(qreal, ancho);
        Diapositiva d;
        d.tipo = Tipo::galeria;
        d.titulo = QStringLiteral("Galería");
        // `imagenes` is optional, so it needs an empty list before the loop may append through it.
        d.imagenes = QList<Medio>();
        for (int i = 0; i < n; ++i)
            d.imagenes->append(Medio{QStringLiteral("%1.png").arg(i), i % 2 ? std::optional(QStringLiteral("Pie")) : std::nullopt});
        Paquete paquete;
        Entorno e;
        e.paquete = &paquete;
        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(e);
        // The heading is element 0, so cell i is at 1 + i.
        QCOMPARE(m.elementos.size(), 1 + n);
        for (int i = 0; i < n; ++i) {
            const Elemento& c = m.elementos.at(1 + i);
            QVERIFY(qFuzzyCompare(c.caja.width(), ancho));
            // With five cells the step is 299.2 + 36 = 335.2, and the last one ends at 140 + 4 ×
            // 335.2 + 299.2 = 1780, the right margin.
            QVERIFY(qFuzzyCompare(c.caja.left(), 140 + i * (ancho + 36)));
            QCOMPARE(c.caja.bottom(), 970.0);
            // The first cell waits 0.3 s and the fifth 0.3 + 0.64 = 0.94 s.
            QVERIFY(qFuzzyCompare(c.entrada->retraso, 0.3 + 0.16 * i));
            // y grows downwards, so a cell starts 120 below its place and rises.
            QCOMPARE(c.entrada->desde, QSizeF(0, 120));
        }
    }

    // PNGs to look at: the three layouts and a gallery of five, in both looks.
    void capturas()
    {
        QTemporaryDir dir;
        // The pictures must be on disk before the first slide is painted, and `dir` must outlive
        // the loop below, since the folder is deleted with it.
        crearFoto(dir.filePath(QStringLiteral("foto.png")), QSize(1600, 1000), QColor(68, 94, 217), QColor(46, 120, 90));
        const QList<std::pair<QColor, QColor>> tonos{{QColor(230, 120, 80), QColor(90, 60, 50)},
                                                     {QColor(80, 160, 200), QColor(40, 90, 70)},
                                                     {QColor(150, 110, 200), QColor(60, 50, 90)},
                                                     {QColor(220, 180, 90), QColor(120, 90, 40)},
                                                     {QColor(90, 90, 120), QColor(30, 30, 50)}};
        // Landscape and portrait sizes alternate, so the gallery has to fit both shapes into equal
        // cells.
        for (int i = 0; i < 5; ++i)
            crearFoto(dir.filePath(QStringLiteral("g%1.png").arg(i)), i % 2 ? QSize(900, 1200) : QSize(1200, 900), tonos[i].first,
                      tonos[i].second);
        QList<std::pair<QString, Diapositiva>> casos;
        {
            // One variable serves several cases: `append` stores a copy, and assigning a new
            // `imagen(...)` clears the texts of the case before.
            Diapositiva d = imagen(std::nullopt);
            d.titulo = QStringLiteral("Donde empezó todo");
            d.pie = QStringLiteral("El primer estudio, en Santurce, 2019");
            casos.append({QStringLiteral("completa"), d});
            d = imagen(QStringLiteral("derecha"));
            d.titulo = QStringLiteral("Un lugar para crear");
            d.subtitulo = QStringLiteral("Nuestro estudio");
            d.texto = QStringLiteral("Luz natural, buen café y espacio para grabar sin prisa.");
            d.resaltar = QStringList{QStringLiteral("sin prisa")};
            d.items = QList<Item>{Item{QStringLiteral("Dos salas de grabación"), std::nullopt, std::nullopt},
                                  Item{QStringLiteral("Abierto los sábados"), std::nullopt, QStringLiteral("calendar")}};
            d.pie = QStringLiteral("Calle Loíza 1500");
            casos.append({QStringLiteral("derecha"), d});
            // Only the side changes; the texts of the right-hand case stay, so the two captures
            // can be compared directly.
            d.disposicion = QStringLiteral("izquierda");
            casos.append({QStringLiteral("izquierda"), d});
            d = imagen(QStringLiteral("centrada"));
            d.titulo = QStringLiteral("El panorama completo");
            d.subtitulo = QStringLiteral("Vista desde la terraza");
            d.pie = QStringLiteral("Foto: Ana Ruiz");
            casos.append({QStringLiteral("centrada"), d});
        }
        {
            Diapositiva d;
            d.tipo = Tipo::galeria;
            d.titulo = QStringLiteral("Cinco atardeceres");
            d.subtitulo = QStringLiteral("Un año desde la misma ventana");
            d.imagenes = QList<Medio>();
            // The fourth entry is turned into an absent caption below, which places a cell without
            // one among captioned neighbours.
            const QStringList pies{QStringLiteral("Enero"), QStringLiteral("Marzo"), QStringLiteral("Junio"), QString(),
                                   QStringLiteral("Diciembre")};
            for (int i = 0; i < 5; ++i)
                d.imagenes->append(Medio{QStringLiteral("g%1.png").arg(i), pies[i].isEmpty() ? std::nullopt : std::optional(pies[i])});
            casos.append({QStringLiteral("galeria-5"), d});
        }
        auto paquete = std::make_shared<Paquete>();
        paquete->carpeta = dir.path();
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        for (const QString& tema : {QStringLiteral("claro"), QStringLiteral("oscuro")}) {
            for (const auto& [nombre, d] : casos) {
                // Theme and slide are set on the shared package before painting, because the
                // painter and the background lookup below both read them from it.
                paquete->show.marca.tema = tema;
                paquete->show.diapositivas = {d};
                // Static mode shows the finished slide, and the slow zoom stays at scale 1, so the
                // sample points below hit the picture's laid-out rectangle.
                const QImage img = pintar(paquete, true, 100);
                const QString caso = nombre + u'-' + tema;
                // The picture where its layout puts it (coloured, where the backgrounds are grey),
                // the text side inked against the theme's background.
                const auto foto = [&img](QPoint punto) {
                    // The spread between the strongest and weakest channel measures colour: a pure
                    // grey gives 0, while the sky (68, 94, 217) gives 149, well above the limit of
                    // 60.
                    const QColor c = img.pixelColor(punto);
                    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
                };
                // Looked up inside the loop, since it depends on the theme just set.
                const QColor fondo = Diapositivas::temaDeEscenario(paquete.get(), 0, 1).fondo;
                if (nombre == u"completa") {
                    // One point near the top right and one 3 pixels from the corner: the second
                    // fails if the picture leaves a margin.
                    QVERIFY2(foto(QPoint(1700, 100)) && foto(QPoint(3, 3)), qPrintable(caso));
                } else if (nombre == u"derecha" || nombre == u"izquierda") {
                    const bool derecha = nombre == u"derecha";
                    // The points x = 1450 and x = 470 mirror each other about the centre, 960 ±
                    // 490, so one pair of checks serves both sides: the picture's half must be
                    // coloured and the text half must not.
                    QVERIFY2(foto(QPoint(derecha ? 1450 : 470, 540)), qPrintable(caso));
                    QVERIFY2(!foto(QPoint(derecha ? 470 : 1450, 540)), qPrintable(caso));
                    const TintaCaptura textos = tintaEn(img, derecha ? QRect(0, 0, 900, 1080) : QRect(1020, 0, 900, 1080), fondo);
                    QVERIFY2(textos.pixeles > 2000, qPrintable(caso));
                    // Unlike the full-bleed case, the corner must keep the theme's plain
                    // background.
                    QCOMPARE(img.pixelColor(3, 3), fondo);
                } else if (nombre == u"centrada") {
                    // The point lies on the vertical centre line, a little below the middle of the
                    // stage, where the heading above does not reach.
                    QVERIFY2(foto(QPoint(960, 600)), qPrintable(caso));
                    QCOMPARE(img.pixelColor(3, 3), fondo);
                    QVERIFY2(tintaEn(img, QRect(0, 40, 1920, 200), fondo).pixeles > 800, qPrintable(caso));
                } else {
                    // Five pictures in the gallery: a tenth of the stage and more is coloured.
                    int coloreados = 0;
                    // Samples are taken every 40 pixels from 20 on, the middle of each 40 × 40
                    // square: 48 columns by 27 rows, 1296 points.
                    for (int y = 20; y < 1080; y += 40)
                        for (int x = 20; x < 1920; x += 40)
                            coloreados += foto(QPoint(x, y)) ? 1 : 0;
                    // Integer division makes the limit 129, so at least 130 samples must be
                    // coloured. The fifth picture adds little, since its sky (90, 90, 120) has a
                    // spread of 30; the other four have to carry the count.
                    QVERIFY2(coloreados > 48 * 27 / 10, qPrintable(caso + QStringLiteral(": ") + QString::number(coloreados)));
                    QCOMPARE(img.pixelColor(3, 3), fondo);
                }
                // The name joins layout and theme, as in tipo-imagen-derecha-claro.png, so no
                // capture of this loop overwrites another.
                QVERIFY(img.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-imagen-%1-%2.png").arg(nombre, tema)));
            }
        }
    }
};

// Supplies `main` for this test program; the moc output has to follow because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(PruebaImagenes)
#include "PruebaImagenes.moc"
