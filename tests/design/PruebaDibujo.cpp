// Drawing in bands must give the very pixels of drawing at once: a row blended twice or left out
// shows as a line across a translucent fill.
#include "design/Dibujo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

namespace {

QImage lienzo(qreal dpr)
{
    QImage imagen(QSize(160, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(QColor(30, 40, 50));
    return imagen;
}

} // namespace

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
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(desplazamiento);
            if (imagen == &unaVez)
                dibujar(p);
            else
                enBandas(p, zona, filas, [&](const QRectF&) {
                    ++bandas;
                    dibujar(p);
                });
        }
        QCOMPARE(enTiras, unaVez);
        QVERIFY(bandas >= int(zona.height() * dpr / filas));
    }

    void filaAlineadaCaeEntreFilas()
    {
        QImage imagen = lienzo(2);
        QPainter p(&imagen);
        p.translate(0, 0.3);
        const qreal y = alinearFila(p, 10.6);
        QCOMPARE((y + 0.3) * 2, std::round((10.6 + 0.3) * 2));
    }

    void copiaEnPixelesComoUnaCopiaEntera_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("ancha y baja") << QSize(300, 40);
        QTest::newRow("estrecha y alta") << QSize(20, 230);
        QTest::newRow("grande") << QSize(290, 220);
    }

    void copiaEnPixelesComoUnaCopiaEntera()
    {
        QFETCH(QSize, tamano);
        QImage fuente(tamano, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < fuente.height(); ++y)
            for (int x = 0; x < fuente.width(); ++x)
                fuente.setPixelColor(x, y, QColor::fromHsv((x * 3 + y) % 360, 200, 230, (x + 2 * y) % 256));
        QImage esperada = lienzo(2);
        QImage hecha = lienzo(2);
        {
            QPainter p(&esperada);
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
};

QTEST_MAIN(PruebaDibujo)
#include "PruebaDibujo.moc"
