#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "support/RevisarCaptura.h"

#include <QPainter>
#include <QTest>

namespace {

// A plain window background for the texts under test.
class Fondo : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fondoVentana().actual());
    }
};

} // namespace

// The picture checks report what a person would find wrong, and pass a sound view.
class PruebaRevisarCaptura : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registrarFuentes(); }

    void faltas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("falta"); // part of the report; empty: none
        QTest::newRow("bien") << "bien" << QString();
        QTest::newRow("pálido en oscuro") << "palido" << "faint";
        QTest::newRow("cortado por su caja") << "cortado" << "cut off by caja";
        QTest::newRow("fuera de la foto") << "fuera" << "cut off by the picture's edge";
        QTest::newRow("uno encima de otro") << "encima" << "drawn over each other";
    }
    void faltas()
    {
        QFETCH(QString, caso);
        QFETCH(QString, falta);
        Fondo vista;
        vista.resize(320, 120);
        // Dark text in light; in dark, a grey barely off the background (it differs enough to
        // count as ink, not enough to read).
        static const ColorDinamico palido(QColor(0x2E2D3A), QColor(0x46455A));
        auto* uno = new Rotulo(QStringLiteral("Se lee bien"), lexend(14), caso == "palido" ? palido : tintaPrincipal(), &vista);
        uno->setGeometry(10, 10, uno->sizeHint().width(), uno->sizeHint().height());
        QList<QWidget*> elementos{uno};
        if (caso == "cortado") {
            auto* caja = new QWidget(&vista);
            caja->setObjectName(QStringLiteral("caja"));
            caja->setGeometry(10, 50, 40, 30);
            auto* dentro = new Rotulo(QStringLiteral("Un texto más ancho que su caja"), lexend(14), tintaPrincipal(), caja);
            dentro->setGeometry(0, 0, dentro->sizeHint().width(), dentro->sizeHint().height());
            elementos << dentro;
        } else if (caso == "fuera") {
            auto* fuera = new Rotulo(QStringLiteral("Se sale de la foto"), lexend(14), tintaPrincipal(), &vista);
            fuera->setGeometry(250, 50, fuera->sizeHint().width(), fuera->sizeHint().height());
            elementos << fuera;
        } else if (caso == "encima") {
            auto* otro = new Rotulo(QStringLiteral("Otro texto"), lexend(14), tintaPrincipal(), &vista);
            otro->setGeometry(40, 14, otro->sizeHint().width(), otro->sizeHint().height());
            elementos << otro;
        }
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        const QStringList faltas = revisarCaptura(&vista, QStringLiteral("revisar-") + caso, elementos);
        if (falta.isEmpty())
            QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
        else
            QVERIFY2(faltas.join(u'\n').contains(falta), qPrintable(faltas.join(u'\n')));
        // The reading list keeps what is cut off, so that it is reported, not skipped.
        if (caso == "cortado" || caso == "fuera")
            QVERIFY(lecturasEnVista(&vista).contains(elementos.last()));
    }
};

QTEST_MAIN(PruebaRevisarCaptura)
#include "PruebaRevisarCaptura.moc"
