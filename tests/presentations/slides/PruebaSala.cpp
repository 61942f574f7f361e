#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/TarjetaQR.h"
#include "presentations/slides/Unirse.h"
#include "presentations/slides/Vistas.h"
#include "support/RevisarCaptura.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Diapositivas;

namespace {

QImage pintar(const std::shared_ptr<const Paquete>& paquete, bool estatico, double ahora)
{
    return pintarEscenarioPrueba(paquete, 0, estatico, ahora);
}

// What zbarimg reads in a picture, or nothing when the tool is missing.
std::optional<QString> leerQR(const QString& ruta)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"), ruta});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

std::shared_ptr<Paquete> conUnirse(const QString& tema)
{
    auto paquete = std::make_shared<Paquete>();
    paquete->show.marca.tema = tema;
    Diapositiva d;
    d.tipo = Tipo::unirse;
    d.titulo = QStringLiteral("Sigue la charla desde tu teléfono");
    d.resaltar = QStringList{QStringLiteral("tu teléfono")};
    paquete->show.diapositivas = {d};
    return paquete;
}

} // namespace

class PruebaSala : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test seam moves the service, not the room.
        qputenv("TAVRO_SERVICIO", "http://127.0.0.1:9");
        registrarFuentes();
    }

    void direccion()
    {
        const QUrl url(direccionSala());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QVERIFY(!url.host().isEmpty());
        QCOMPARE(url.path(), QString());
        QVERIFY(!url.hasQuery());
        QCOMPARE(direccionSala(), QStringLiteral("https://") + DireccionSala::host());
        QCOMPARE(DireccionSala::marcador(), QString::fromUtf8("······"));
    }

    // At `tamano` 10 the QR takes 10 × 10 inside a white card of 11.4 with corners of 0.8.
    void medidasDeTarjeta()
    {
        const TarjetaQR t{10};
        QVERIFY(qFuzzyCompare(t.medir().width(), 11.4));
        QVERIFY(qFuzzyCompare(t.medir().height(), 11.4));
        QVERIFY(qFuzzyCompare(t.radio(), 0.8));
        QVERIFY(qFuzzyCompare(t.margen(), 0.7));
    }

    // 12 pixels a module, dark #2E2D3A on white; the corner belongs to a finder pattern.
    void imagenQR()
    {
        const auto img = crearImagenQR(direccionSala(), QColor(46, 45, 58), Qt::white);
        QVERIFY(img);
        QCOMPARE(img->width(), img->height());
        QCOMPARE(img->width() % 12, 0);
        // Version 2 at least: 25 modules.
        QVERIFY(img->width() / 12 >= 21);
        QCOMPARE(img->pixelColor(0, 0), QColor(46, 45, 58));
        QCOMPARE(img->pixelColor(11, 11), QColor(46, 45, 58));
        // Inside the finder: a white ring one module in.
        QCOMPARE(img->pixelColor(12 + 6, 12 + 6), QColor(Qt::white));
    }

    // The join slide's title, subtitle and the room's line and card.
    void unirse()
    {
        Diapositiva d;
        d.tipo = Tipo::unirse;
        QCOMPARE(Unirse{d}.titulo(), QString::fromUtf8("Únete desde tu teléfono"));
        QCOMPARE(Unirse{d}.subtitulo(), QString::fromUtf8("Escanea el código y te enviamos lo que te sirva de esta charla."));
        d.titulo = QStringLiteral("Hola");
        QCOMPARE(Unirse{d}.titulo(), QStringLiteral("Hola"));

        const Maqueta m = VistaDiapositiva{d, 0}.maquetar(Entorno{});
        QCOMPARE(m.elementos.size(), 4);
        const Elemento& titulo = m.elementos.at(0);
        const Elemento& sub = m.elementos.at(1);
        const Elemento& linea = m.elementos.at(2);
        const Elemento& tarjeta = m.elementos.at(3);
        QCOMPARE(titulo.escritura->retraso, 0.05);
        QCOMPARE(sub.entrada->retraso, 0.4);
        QCOMPARE(linea.entrada->retraso, 0.7);
        QVERIFY(qFuzzyCompare(linea.caja.top() - sub.caja.bottom(), 36.0 + 24));
        // The card: 560 of code and its margins, on the right, sliding in from there.
        QVERIFY(qFuzzyCompare(tarjeta.caja.width(), 638.4));
        QVERIFY(qFuzzyCompare(tarjeta.caja.right(), 1780));
        QVERIFY(qFuzzyCompare(tarjeta.caja.center().y(), 540));
        QCOMPARE(tarjeta.entrada->retraso, 0.3);
        QCOMPARE(tarjeta.entrada->desde, QSizeF(60, 0));
        // The column stands 110 to the left of the card, centred on the row.
        QVERIFY(titulo.caja.right() <= tarjeta.caja.left() - 110 + 0.01);
        QVERIFY(qAbs((titulo.caja.top() + linea.caja.bottom()) / 2 - 540) < 0.5);
    }

    // The grabbed slide's QR reads back exactly the room's address, in both looks; the card
    // stays white on a dark stage.
    void qrLegible_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("claro") << QStringLiteral("claro");
        QTest::newRow("oscuro") << QStringLiteral("oscuro");
    }

    void qrLegible()
    {
        QFETCH(QString, tema);
        const QImage img = pintar(conUnirse(tema), true, 100);
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        const QString ruta = QStringLiteral(TAVRO_CAPTURAS "/tipo-unirse-%1.png").arg(tema);
        QVERIFY(img.save(ruta));
        // The card's margin, left of the code.
        const Maqueta m = VistaDiapositiva{conUnirse(tema)->show.diapositivas.first(), 0}.maquetar(Entorno{});
        const QRectF tarjeta = m.elementos.last().caja;
        QCOMPARE(img.pixelColor(QPointF(tarjeta.left() + 20, tarjeta.center().y()).toPoint()), QColor(Qt::white));
        const auto leido = leerQR(ruta);
        if (!leido)
            QSKIP("zbarimg no está instalado");
        QCOMPARE(*leido, direccionSala());
    }
};

QTEST_MAIN(PruebaSala)
#include "PruebaSala.moc"
