/*
 * Checks the timing arithmetic behind three slide animations: letter-by-letter writing, an
 * element's entrance and a number counting up. Qt Test pairs slots by name: the one ending in
 * _data fills a table and its partner runs once per row, so both must be renamed together. Time is
 * passed in as plain seconds and the class holds no fields, so the rows depend neither on a clock
 * nor on the order of the tests. Expected values are either worked out by hand or taken from the
 * shared curve and spring functions.
 */
#include "design/Animacion.h"
#include "presentations/slides/Cuenta.h"
#include "presentations/slides/Entrada.h"
#include "presentations/slides/Escribirse.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>

using Diapositivas::Cuenta;
using Diapositivas::Entrada;
using Diapositivas::Escribirse;
namespace Letras = Diapositivas::Letras;

// The data tables carry these list types as columns, and addColumn and QFETCH work through Qt's
// metatype system.
Q_DECLARE_METATYPE(QList<Entrada::CambioVisible>)
Q_DECLARE_METATYPE(QList<Cuenta::Cambio>)

class PruebaBloques : public QObject {
    Q_OBJECT

private slots:
    // The window is the share of the whole writing that one letter takes to appear. The rows fit
    // 0.12 + 12 / n with a ceiling of 0.5: 50 letters give 0.12 + 0.24 = 0.36, while 10 letters
    // would give 1.32 and stay at 0.5.
    void ventanaDeLetras_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("ventana");
        QTest::newRow("una letra: media escritura") << 1 << 0.5;
        QTest::newRow("diez letras: todavía el tope") << 10 << 0.5;
        QTest::newRow("cincuenta letras") << 50 << 0.36;
        QTest::newRow("mil letras") << 1000 << 0.132;
    }

    void ventanaDeLetras()
    {
        QFETCH(int, n);
        QFETCH(double, ventana);
        QVERIFY(qFuzzyCompare(Letras::ventana(n), ventana));
    }

    // Letter i starts at i / n × (1 − window) and eases out as 1 − (1 − x)³, x being how far it is
    // through its window. A lone letter has window 0.5, so at progress 0.25 x is 0.5 and the
    // result 0.875. Letter 999 of 1000 starts at about 0.867, hence nothing at 0.5.
    void avanceDeLetra_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("progreso");
        QTest::addColumn<double>("avance");
        QTest::newRow("una letra completa a la mitad") << 0 << 1 << 0.5 << 1.0;
        QTest::newRow("una letra a un cuarto: salida cúbica") << 0 << 1 << 0.25 << 1 - 0.125;
        QTest::newRow("al empezar nada") << 0 << 4 << 0.0 << 0.0;
        QTest::newRow("la última espera su turno") << 999 << 1000 << 0.5 << 0.0;
        QTest::newRow("la última entra al final") << 999 << 1000 << 1.0 << 1.0;
        // x = (0.9 − 0.999 × 0.868) / 0.132
        QTest::newRow("la última a medias")
            << 999 << 1000 << 0.9 << 1 - std::pow(1 - (0.9 - 0.999 * 0.868) / 0.132, 3);
        QTest::newRow("todas en su sitio al final") << 3 << 4 << 1.0 << 1.0;
    }

    void avanceDeLetra()
    {
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(double, progreso);
        QFETCH(double, avance);
        // An absolute tolerance, because some rows expect exactly 0, where the relative test of
        // qFuzzyCompare is of no use.
        QVERIFY2(std::abs(Letras::avance(i, n, progreso) - avance) < 1e-9, qPrintable(QString::number(Letras::avance(i, n, progreso))));
    }

    void duracionDeEscritura_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("segundos");
        // The rows fit 0.45 s plus 0.018 s per character: ten give 0.63, and two hundred would
        // give 4.05 but stop at 1.6. The last row holds ten UTF-16 units yet counts as two
        // characters, so measuring by QString::size() would yield 0.63 instead of 0.486.
        QTest::newRow("diez letras") << QString(10, u'a') << 0.63;
        QTest::newRow("doscientas: el tope") << QString(200, u'a') << 1.6;
        QTest::newRow("vacío") << QString() << 0.45;
        // e + combining acute, and a family emoji joined by ZWJ: one character each
        QTest::newRow("caracteres percibidos")
            << QStringLiteral("e\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467") << 0.45 + 0.036;
    }

    void duracionDeEscritura()
    {
        QFETCH(QString, texto);
        QFETCH(double, segundos);
        QVERIFY(std::abs(Escribirse::duracionPara(texto) - segundos) < 1e-9);
    }

    void progresoDeEscritura_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("estatico");
        QTest::addColumn<double>("progreso");
        QTest::newRow("antes del retraso") << 0.3 << false << 0.0;
        // With a writing time of 1 s after a 0.35 s delay, 0.85 s is (0.85 − 0.35) / 1 = 0.5 of
        // the way, which then goes through the easing curve.
        QTest::newRow("a media escritura: salida") << 0.85 << false << CurvaTiempo::salida().evaluar(0.5);
        QTest::newRow("al terminar") << 1.35 << false << 1.0;
        QTest::newRow("quieta: completa desde el principio") << 0.0 << true << 1.0;
    }

    void progresoDeEscritura()
    {
        QFETCH(double, t);
        QFETCH(bool, estatico);
        QFETCH(double, progreso);
        QVERIFY(std::abs(Escribirse{1.0, 0.35}.progreso(t, estatico) - progreso) < 1e-9);
    }

    // An element entering 0.9 s after it first shows, from 44 units below, on a stage at u = 0.5.
    void entrada_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("estatico");
        QTest::addColumn<double>("t");
        // Empty when the visibility has not changed; otherwise the seconds since the change and
        // the visibility before it.
        QTest::addColumn<QList<Entrada::CambioVisible>>("cambio");
        QTest::addColumn<double>("avance"); // reference: the design system's spring
        using Cambio = QList<Entrada::CambioVisible>;
        QTest::newRow("al aparecer: oculta") << true << false << 0.0 << Cambio() << 0.0;
        QTest::newRow("durante el retraso: oculta") << true << false << 0.9 << Cambio() << 0.0;
        QTest::newRow("0,3 s después del retraso")
            << true << false << 1.2 << Cambio() << avanceResorte(0.3, 0.8, 0.78);
        QTest::newRow("el resorte pasa de largo un poco")
            << true << false << 1.5 << Cambio() << avanceResorte(0.6, 0.8, 0.78);
        QTest::newRow("en su sitio") << true << false << 4.0 << Cambio() << 1.0;
        QTest::newRow("quieta: en su sitio al instante") << true << true << 0.0 << Cambio() << 1.0;
        QTest::newRow("invisible aun quieta") << false << true << 5.0 << Cambio() << 0.0;
        // A change takes precedence over both t and the still mode: the spring runs from the
        // moment of the change, even on a still stage.
        QTest::newRow("descubierta: sin retraso, resorte de 0,65")
            << true << true << 5.0 << Cambio{{0.2, false}} << avanceResorte(0.2, 0.65, 0.75);
        // Hiding plays the same spring backwards, from 1 towards 0.
        QTest::newRow("escondida de nuevo")
            << false << false << 6.0 << Cambio{{0.1, true}} << 1 - avanceResorte(0.1, 0.65, 0.75);
    }

    void entrada()
    {
        QFETCH(bool, visible);
        QFETCH(bool, estatico);
        QFETCH(double, t);
        QFETCH(QList<Entrada::CambioVisible>, cambio);
        QFETCH(double, avance);
        const Entrada e{0.9, visible, QSizeF(0, 44)};
        // Everything follows from one progress s. At s = 0 the element is transparent, 44 × 0.5 =
        // 22 pixels low, at scale 0.94 and blurred by 8. When the spring passes 1, opacity and
        // blur stop at their limits, but position and scale follow it beyond their resting values.
        const Entrada::Valores v = e.evaluar(t, estatico, 0.5, cambio);
        const double s = std::abs(1 - avance) < 1e-3 ? 1.0 : avance;
        QVERIFY2(std::abs(v.opacidad - std::clamp(s, 0.0, 1.0)) < 1e-3, qPrintable(QString::number(v.opacidad)));
        QVERIFY(std::abs(v.desplazamiento.x()) < 1e-9);
        QVERIFY(std::abs(v.desplazamiento.y() - 22 * (1 - s)) < 0.05);
        QVERIFY(std::abs(v.escala - (0.94 + 0.06 * s)) < 1e-3);
        QVERIFY(std::abs(v.desenfoque - std::max(0.0, 8 * (1 - s))) < 0.02);
    }

    void cuenta_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("estatico");
        QTest::addColumn<QList<Cuenta::Cambio>>("cambio");
        QTest::addColumn<double>("mostrado");
        using Cambio = QList<Cuenta::Cambio>;
        const auto curva = CurvaTiempo::bezier(0.16, 1, 0.3, 1);
        QTest::newRow("antes del retraso") << 0.2 << false << Cambio() << 0.0;
        // The delay is 0.5 s and the count lasts 2 s, so t = 1 is (1 − 0.5) / 2 = 0.25 of the
        // curve.
        QTest::newRow("a un cuarto de la cuenta") << 0.5 + 0.5 << false << Cambio() << 12.5 * curva.evaluar(0.25);
        QTest::newRow("al final") << 3.0 << false << Cambio() << 12.5;
        QTest::newRow("quieta") << 0.0 << true << Cambio() << 12.5;
        QTest::newRow("valor editado: parte del anterior, no de cero")
            << 10.0 << false << Cambio{{0.0, 7.0}} << 7.0;
        // An edited value springs from the old one: 5.5 is the distance from 7 to 12.5. By t = 10
        // the opening count is long over and plays no part.
        QTest::newRow("valor editado a medio resorte")
            << 10.0 << false << Cambio{{0.2, 7.0}} << 7.0 + 5.5 * avanceResorte(0.2, 0.6, 1);
    }

    void cuenta()
    {
        QFETCH(double, t);
        QFETCH(bool, estatico);
        QFETCH(QList<Cuenta::Cambio>, cambio);
        QFETCH(double, mostrado);
        const Cuenta c{12.5, 1, QStringLiteral("$"), QStringLiteral(" M"), 0.5, 2.0};
        QVERIFY(std::abs(c.mostrado(t, estatico, cambio) - mostrado) < 1e-9);
        // Always one decimal, en_US digits, prefix and suffix around.
        const QString texto = c.numero(t, estatico, cambio).texto();
        // This checks only the format, so a count still at zero must read "$0.0 M". The pattern
        // leaves no room for a thousands separator, so a row reaching 1000 or more may need a
        // different one.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\$\\d+\\.\\d M$")).match(texto).hasMatch(), qPrintable(texto));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(PruebaBloques)
#include "PruebaBloques.moc"
