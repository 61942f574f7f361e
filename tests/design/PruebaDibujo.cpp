// Drawing in bands must give the very pixels of drawing at once: a row blended twice or left out
// shows as a line across a translucent fill.
#include "design/Desenfoque.h"
#include "design/Dibujo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QtMath>

namespace {

// Gives a 160×120 canvas in logical units, so 320×240 real pixels at a ratio of 2. The opaque
// background matters: a translucent fill laid twice over it gives another colour than one laid
// once.
QImage lienzo(qreal dpr)
{
    QImage imagen(QSize(160, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(QColor(30, 40, 50));
    return imagen;
}

} // namespace

// The painting tests draw the same content by two routes and compare whole images, so no reference
// pictures have to be stored.
class PruebaDibujo : public QObject {
    Q_OBJECT

private slots:
    void bandasComoDeUnaVez_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QPointF>("desplazamiento");
        QTest::addColumn<QRectF>("zona");
        QTest::addColumn<int>("filas");
        QTest::newRow("1x, entera") << qreal(1) << QPointF(0, 0) << QRectF(10, 10, 120, 90) << 7;
        // Edges fall between device rows on purpose: a top of 9.7 at a ratio of 2 lies at row
        // 19.4, and a band cut there without aligning would blend the shared row twice.
        QTest::newRow("2x, fraccionaria") << qreal(2) << QPointF(0, 0) << QRectF(10.3, 9.7, 120.4, 90.55) << 13;
        QTest::newRow("2x, desplazada") << qreal(2) << QPointF(3.25, -4.75) << QRectF(5.1, 12.35, 100, 70.2) << 20;
        QTest::newRow("una sola banda") << qreal(2) << QPointF(0, 0.5) << QRectF(10, 10.2, 50, 12) << 40;
    }

    void bandasComoDeUnaVez()
    {
        QFETCH(qreal, dpr);
        QFETCH(QPointF, desplazamiento);
        QFETCH(QRectF, zona);
        QFETCH(int, filas);
        QPainterPath forma;
        forma.addRoundedRect(zona, 9, 9);
        const QColor color(240, 120, 40, 140);
        const auto dibujar = [&](QPainter& p) {
            p.fillPath(forma, color);
            p.fillRect(zona.adjusted(4, 4, -4, -4), QColor(255, 255, 255, 90));
        };

        QImage unaVez = lienzo(dpr);
        QImage enTiras = lienzo(dpr);
        int bandas = 0;
        for (QImage* imagen : {&unaVez, &enTiras}) {
            QPainter p(imagen);
            // Antialiasing gives the fractional edges partly covered pixels, the ones most easily
            // changed by a badly placed cut.
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(desplazamiento);
            if (imagen == &unaVez)
                dibujar(p);
            else
                enBandas(p, zona, filas, [&](const QRectF&) {
                    // The callback ignores the rectangle it gets and paints the full shape each
                    // time. The images can match only if painting is confined to the current band
                    // during each call.
                    ++bandas;
                    dibujar(p);
                });
        }
        QCOMPARE(enTiras, unaVez);
        // Proves the work really was split, since one single pass would also give equal images.
        // For the first row 90 × 1 / 7 is 12.86, so at least 12 bands; for the last, 12 × 2 / 40
        // is 0.6, which asks for none.
        QVERIFY(bandas >= int(zona.height() * dpr / filas));
    }

    void filaAlineadaCaeEntreFilas()
    {
        QImage imagen = lienzo(2);
        QPainter p(&imagen);
        p.translate(0, 0.3);
        // The answer is in the painter's logical units but must land on a whole device row: (10.6
        // + 0.3) × 2 = 21.8 rounds to 22, so y becomes 10.7.
        const qreal y = alinearFila(p, 10.6);
        QCOMPARE((y + 0.3) * 2, std::round((10.6 + 0.3) * 2));
    }

    void copiaEnPixelesComoUnaCopiaEntera_data()
    {
        QTest::addColumn<QSize>("tamano");
        // At a ratio of 2 the canvas has 320×240 pixels, so with its corner at (7, 5) the source
        // fits whole in each of the three cases: the widest ends at 307 and the tallest at 235.
        QTest::newRow("ancha y baja") << QSize(300, 40);
        QTest::newRow("estrecha y alta") << QSize(20, 230);
        QTest::newRow("grande") << QSize(290, 220);
    }

    void copiaEnPixelesComoUnaCopiaEntera()
    {
        QFETCH(QSize, tamano);
        QImage fuente(tamano, QImage::Format_ARGB32_Premultiplied);
        // Hue and alpha change from one pixel to the next, so a shift by a single pixel or a
        // repeated row shows up in the comparison. Alpha runs through its range to cover
        // transparent pixels as well.
        for (int y = 0; y < fuente.height(); ++y)
            for (int x = 0; x < fuente.width(); ++x)
                fuente.setPixelColor(x, y, QColor::fromHsv((x * 3 + y) % 360, 200, 230, (x + 2 * y) % 256));
        QImage esperada = lienzo(2);
        QImage hecha = lienzo(2);
        {
            QPainter p(&esperada);
            // Halving cancels the ratio of 2, so one source pixel falls on exactly one device
            // pixel and the reference is not resampled.
            p.setWorldTransform(QTransform::fromScale(0.5, 0.5));
            p.drawImage(QPoint(7, 5), fuente);
        }
        {
            QPainter p(&hecha);
            p.translate(40, 40); // the origin is in device pixels whatever the transform
            copiarEnPixeles(p, QPoint(7, 5), fuente);
        }
        QCOMPARE(hecha, esperada);
    }

    // The blur spreads a dot evenly in every direction, keeps premultiplied colours valid and an
    // even colour as it is, over odd widths and one-pixel images, with small and very wide windows.
    void desenfoqueParejo_data()
    {
        QTest::addColumn<QSize>("lado");
        QTest::addColumn<qreal>("radio");
        QTest::newRow("impar, ligero") << QSize(41, 23) << qreal(2);
        QTest::newRow("impar, medio") << QSize(97, 61) << qreal(9);
        QTest::newRow("una columna") << QSize(1, 31) << qreal(4);
        QTest::newRow("una fila") << QSize(31, 1) << qreal(4);
        QTest::newRow("un pixel") << QSize(1, 1) << qreal(3);
        QTest::newRow("ventana mayor que la imagen") << QSize(33, 21) << qreal(120);
        QTest::newRow("ventana de mas de 257") << QSize(301, 201) << qreal(300);
    }

    void desenfoqueParejo()
    {
        QFETCH(QSize, lado);
        QFETCH(qreal, radio);
        const QColor tinta(200, 120, 40, 180);
        // A dot at the centre.
        QImage punto(lado, QImage::Format_ARGB32_Premultiplied);
        punto.fill(Qt::transparent);
        // The sides in the table are odd, so the integer half is the true centre: 41 gives 20,
        // with 20 pixels on either side. An even side would put the dot off centre and break the
        // mirror checks below.
        const int cx = lado.width() / 2, cy = lado.height() / 2;
        punto.setPixelColor(cx, cy, tinta);
        desenfocar(punto, radio);
        // Reads the stored premultiplied value. pixelColor would divide by alpha again and its
        // rounding could hide a difference.
        const auto crudo = [](const QImage& i, int x, int y) { return reinterpret_cast<const QRgb*>(i.constScanLine(y))[x]; };
        for (int y = 0; y < lado.height(); ++y)
            for (int x = 0; x < lado.width(); ++x) {
                const QRgb p = crudo(punto, x, y);
                // In premultiplied form no colour channel may exceed alpha; rounding the channels
                // separately could break this.
                QVERIFY2(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p),
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                QCOMPARE(p, crudo(punto, lado.width() - 1 - x, y));
                QCOMPARE(p, crudo(punto, x, lado.height() - 1 - y));
            }

        // An even colour over a picture wider than the window stays as it is in the middle.
        QImage parejo(QSize(std::max(lado.width(), qCeil(radio) * 4 + 9), std::max(lado.height(), qCeil(radio) * 4 + 9)),
                      QImage::Format_ARGB32_Premultiplied);
        parejo.fill(tinta);
        // Taken after the fill, so it already includes the rounding of premultiplying. The blur
        // must return this exact value, with no drift of even one unit.
        const QRgb antes = crudo(parejo, 0, 0);
        desenfocar(parejo, radio);
        QCOMPARE(crudo(parejo, parejo.width() / 2, parejo.height() / 2), antes);
    }
};

QTEST_MAIN(PruebaDibujo)
#include "PruebaDibujo.moc"
