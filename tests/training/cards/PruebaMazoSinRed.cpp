#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "design/MarcaGrabada.h"
#include "platform/Preferencias.h"
#include "platform/Red.h"
#include "support/RelojVirtual.h"
#include "support/RevisarCaptura.h"
#include "support/ServicioFalso.h"
#include "training/cards/ContadoresEntrenar.h"
#include "training/cards/Mazo.h"
#include "training/cards/Ronda.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QString sinRed =
    QStringLiteral("No se pudo cargar la red de la consola (falta libtavro_red.so junto al programa).");

} // namespace

// The card deck of a console whose network module is missing: the round and the counters say
// why, not that the service is unreachable.
class PruebaMazoSinRed : public QObject {
    Q_OBJECT
    double t_ = 1000;

private slots:
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    void diceLaCausa_data()
    {
        QTest::addColumn<bool>("compacto");
        QTest::addColumn<int>("ancho");
        QTest::newRow("ancho") << false << 760;
        QTest::newRow("compacto") << true << 420;
    }
    void diceLaCausa()
    {
        QFETCH(bool, compacto);
        QFETCH(int, ancho);
        ServicioFalso servicio;
        servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
        Preferencias::compartidas().poner(QStringLiteral("idiomaTarjetas"), QStringLiteral("es"));
        RelojVirtual reloj;
        Mazo m(nullptr, &reloj);
        Ronda r(&m, compacto, false, true, nullptr);
        r.resize(ancho, r.heightForWidth(ancho));
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        m.usarLlave(QStringLiteral("tv_x"));
        QTRY_VERIFY(!m.pidiendo());
        QCOMPARE(m.estado(), Mazo::Estado::sinConexion);
        QCOMPARE(Red::sinModulo(), std::optional(sinRed));
        QTRY_VERIFY(r.marca());
        // The caption is one line: the sentence without its cause, which the badge holds.
        QCOMPARE(r.marca()->texto(), std::optional(QStringLiteral("No se pudo cargar la red de la consola.")));
        QWidget* insignia = r.contadores()->sinConexion();
        QVERIFY(!insignia->isHidden());
        QCOMPARE(insignia->accessibleName(), sinRed);
        QCOMPARE(insignia->toolTip(), sinRed);
        // It ends inside the row, cut short where the row is too narrow for all of it.
        QVERIFY(insignia->geometry().right() <= r.contadores()->width());
        // Pictures are taken with every entrance finished.
        t_ += 5;
        Reloj::compartido().latir();
        const QStringList faltas = revisarCaptura(&r, compacto ? QStringLiteral("tarjetas-sin-red-compacta") : QStringLiteral("tarjetas-sin-red"),
                                                  {insignia, r.marca()});
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
        QVERIFY(servicio.peticiones().isEmpty());
    }
};

QTEST_MAIN(PruebaMazoSinRed)
#include "PruebaMazoSinRed.moc"
