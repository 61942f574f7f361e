#include "design/Velo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// Lets queued repaints and a veil's retakes run their course.
void asentar()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// What a window shows on its screen now. At a scale above 1 the headless platform hands back
// only its top left corner, as many device pixels as the window has logical ones.
QImage enPantalla(QWidget* ventana)
{
    return ventana->screen()->grabWindow(ventana->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same part of a fresh paint of the window.
QImage recienPintada(QWidget* ventana, QSize lado)
{
    return ventana->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(), lado));
}

int colores(const QImage& imagen)
{
    QSet<QRgb> vistos;
    for (int y = 0; y < imagen.height(); y += 2)
        for (int x = 0; x < imagen.width(); x += 2)
            vistos.insert(imagen.pixel(x, y));
    return int(vistos.size());
}

// A button that opens its menu below itself on a press, as the run header's project picker does.
class ConMenu : public QWidget {
public:
    explicit ConMenu(QWidget* padre) : QWidget(padre)
    {
        menu = new QMenu(this);
        menu->addAction(QStringLiteral("Proyecto «Ñandú» 🚀"));
        menu->addAction(QStringLiteral("模型 de prueba"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("Agregar proyecto…"));
    }
    QMenu* menu;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkCyan); }
    void mousePressEvent(QMouseEvent*) override { menu->popup(mapToGlobal(QPoint(0, height()))); }
};

// A round block of one colour.
class Bloque : public QWidget {
public:
    using QWidget::QWidget;
    QColor color = Qt::red;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// A view of see-through blue: a pixel drawn twice, or cleared and not drawn again, shows.
class Fondo : public QWidget {
public:
    using QWidget::QWidget;
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(30, 90, 200, 120)); }
};

// A see-through block that fills itself to its edges.
class Tinta : public QWidget {
public:
    using QWidget::QWidget;
    QColor color = Qt::red;
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color); }
};

} // namespace

// A veil changes how a view is drawn, never whether a window inside it is; and what it shows is
// what the view paints, at any display scale (the test runs at 1, 1.25 and 1.5).
class PruebaVelo : public QObject {
    Q_OBJECT

private slots:
    void escalaPedida()
    {
        const double pedida = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QWidget w;
        w.resize(50, 50);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.devicePixelRatioF(), pedida);
    }

    // A menu opened from a view under a veil is drawn, while the veil is on and after it lifts.
    void menuBajoUnVeloSePinta_data()
    {
        QTest::addColumn<bool>("pintor");
        QTest::newRow("velo de opacidad") << false;
        QTest::newRow("velo con dibujo propio") << true;
    }
    void menuBajoUnVeloSePinta()
    {
        QFETCH(bool, pintor);
        // (The headless platform says that it cannot raise the menu or grab the keyboard for it.)
        QWidget raiz;
        raiz.resize(300, 200);
        auto* vista = new QWidget(&raiz);
        vista->setGeometry(10, 10, 260, 160);
        auto* boton = new ConMenu(vista);
        boton->setGeometry(20, 20, 120, 30);
        Velo velo(vista, pintor ? 4 : 0);
        if (pintor) {
            velo.ponerPintor([](QPainter& p, const QPixmap& foto, const QRectF& donde) { p.drawPixmap(donde.topLeft(), foto); });
            velo.activar(true);
        } else {
            velo.ponerOpacidad(0.6);
        }
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();
        QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(10, 10));
        QMenu* menu = boton->menu;
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        asentar();
        QImage pantalla = enPantalla(menu);
        QVERIFY2(colores(pantalla) > 2, "el menú es una caja en blanco");
        QVERIFY(pantalla == recienPintada(menu, pantalla.size()));
        // The down arrow lights its first entry; the veil lifts.
        QTest::keyClick(menu, Qt::Key_Down);
        if (pintor)
            velo.activar(false);
        else
            velo.ponerOpacidad(1);
        asentar();
        QCOMPARE(menu->activeAction(), menu->actions().at(0));
        pantalla = enPantalla(menu);
        QVERIFY2(colores(pantalla) > 2, "el menú queda en blanco");
        QVERIFY(pantalla == recienPintada(menu, pantalla.size()));
        menu->close();
    }

    // The other windows a view opens from under a veil are drawn too: a drop-down's list (a window
    // holding a list) and a tooltip (a window made a child of the widget it explains).
    void otrasVentanasBajoUnVeloSePintan_data()
    {
        QTest::addColumn<QString>("ventana");
        QTest::newRow("lista de un desplegable") << "desplegable";
        QTest::newRow("globo de ayuda") << "ayuda";
    }
    void otrasVentanasBajoUnVeloSePintan()
    {
        QFETCH(QString, ventana);
        QWidget raiz;
        raiz.resize(300, 200);
        auto* vista = new QWidget(&raiz);
        vista->setGeometry(10, 10, 260, 160);
        auto* lista = new QComboBox(vista);
        lista->addItems({QStringLiteral("Proyecto «Ñandú» 🚀"), QStringLiteral("模型 de prueba"), QStringLiteral("Café")});
        lista->setGeometry(20, 20, 160, 30);
        Velo velo(vista);
        velo.ponerOpacidad(0.6);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();
        QWidget* abierta = nullptr;
        if (ventana == u"desplegable") {
            QTest::mouseClick(lista, Qt::LeftButton);
            QTRY_VERIFY(lista->view()->isVisible());
            abierta = lista->view()->window();
        } else {
            QToolTip::showText(lista->mapToGlobal(QPoint(10, 40)), QStringLiteral("Elige el proyecto «Ñandú» 🚀"), lista);
            QTRY_VERIFY(QToolTip::isVisible());
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowType() == Qt::ToolTip && w->isVisible())
                    abierta = w;
        }
        QVERIFY(abierta && abierta != &raiz);
        QVERIFY(QTest::qWaitForWindowExposed(abierta));
        asentar();
        const QImage pantalla = enPantalla(abierta);
        QVERIFY2(colores(pantalla) > 2, "la ventana es una caja en blanco");
        QVERIFY(pantalla == recienPintada(abierta, pantalla.size()));
        abierta->close();
        QToolTip::hideText();
    }

    // A piece taken out of a veiled view into the window around it paints there, veil still on.
    void piezaSacadaDelVeloSePinta()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QWidget raiz;
        raiz.resize(300, 200);
        raiz.setAutoFillBackground(true);
        QPalette blanco;
        blanco.setColor(QPalette::Window, Qt::white);
        raiz.setPalette(blanco);
        auto* vista = new QWidget(&raiz);
        vista->setGeometry(150, 10, 140, 160);
        auto* pieza = new Bloque(vista);
        pieza->setGeometry(20, 20, 40, 40);
        Velo velo(vista);
        velo.ponerOpacidad(0.5);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();
        pieza->setParent(&raiz);
        pieza->move(20, 60);
        pieza->show();
        asentar();
        const qreal escala = raiz.devicePixelRatioF();
        const QPoint centro = (QPointF(pieza->geometry().center()) * escala).toPoint();
        QCOMPARE(enPantalla(&raiz).pixelColor(centro), QColor(Qt::red));
        pieza->color = Qt::blue;
        pieza->update();
        asentar();
        QCOMPARE(enPantalla(&raiz).pixelColor(centro), QColor(Qt::blue));
    }

    // A see-through piece of a veiled view repaints, again and again, at places whose edges fall
    // between device pixels: the veil's layer, and the window, show what a fresh picture shows,
    // with no seam where the picture was taken again.
    void veloRetomaSinCostura_data()
    {
        QTest::addColumn<QRect>("donde");
        QTest::addColumn<bool>("fondo");
        QTest::newRow("impar") << QRect(13, 7, 11, 9) << true;
        QTest::newRow("par") << QRect(20, 16, 24, 12) << true;
        QTest::newRow("al borde") << QRect(0, 33, 17, 21) << true;
        QTest::newRow("impar, vista transparente") << QRect(13, 7, 11, 9) << false;
        QTest::newRow("par, vista transparente") << QRect(20, 16, 24, 12) << false;
        QTest::newRow("al borde, vista transparente") << QRect(0, 33, 17, 21) << false;
    }
    void veloRetomaSinCostura()
    {
        QFETCH(QRect, donde);
        QFETCH(bool, fondo);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QWidget raiz;
        raiz.resize(200, 140);
        QWidget* vista = fondo ? new Fondo(&raiz) : new QWidget(&raiz);
        vista->setGeometry(9, 11, 151, 97);
        auto* pieza = new Tinta(vista);
        pieza->setGeometry(donde);
        Velo velo(vista);
        velo.activar(true);
        raiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&raiz));
        asentar();
        const qreal escala = vista->devicePixelRatioF();
        const auto igual = [&] {
            QImage capa(vista->size() * escala, QImage::Format_ARGB32_Premultiplied);
            capa.setDevicePixelRatio(escala);
            capa.fill(Qt::white);
            velo.capa()->render(&capa, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage fresca(capa.size(), QImage::Format_ARGB32_Premultiplied);
            fresca.setDevicePixelRatio(escala);
            fresca.fill(Qt::white);
            QPainter(&fresca).drawPixmap(0, 0, Velo::retratar(vista));
            return capa == fresca;
        };
        QVERIFY(igual());
        const QColor colores[] = {QColor(0, 200, 0, 90), QColor(200, 40, 160, 128), Qt::transparent, QColor(250, 0, 0, 200)};
        for (int vez = 0; vez < 8; ++vez) {
            pieza->color = colores[vez % 4];
            if (vez == 4)
                pieza->move(pieza->pos() + QPoint(3, 5));
            pieza->update();
            asentar();
            QVERIFY2(igual(), qPrintable(QStringLiteral("vez %1").arg(vez)));
            // And the window shows it so: where the layer lands between device pixels, what the
            // repaint changed reaches past the piece's own pixels.
            const QImage pantalla = enPantalla(&raiz);
            QVERIFY2(pantalla == recienPintada(&raiz, pantalla.size()), qPrintable(QStringLiteral("vez %1 en pantalla").arg(vez)));
        }
    }
};

QTEST_MAIN(PruebaVelo)
#include "PruebaVelo.moc"
