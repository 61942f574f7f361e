/*
 * Checks which colour each design token gives in light and dark appearance, with and without the
 * "masContraste" preference. A token is asked in two ways: resolver takes the appearance as an
 * argument, while actual goes through the shared Apariencia, which the test forces first.
 * Preferences and appearance are shared by the whole process, so init clears the former before
 * each test and cleanup releases the latter afterwards.
 */
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

#include <QTest>

class PruebaTokens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row too, so a preference written by one row does not
    // reach the next.
    void init() { Preferencias::compartidas().borrarTodo(); }
    // Runs even when a comparison fails and leaves the test early, so a forced appearance does not
    // outlive its row.
    void cleanup() { Apariencia::actual().forzar(std::nullopt); }

    void resolucion_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("oscuro");
        QTest::addColumn<QVariant>("masContraste"); // invalid: the key is absent
        QTest::addColumn<QString>("esperado");
        const QVariant ausente;
        QTest::newRow("secundaria claro, sin clave") << "tintaSecundaria" << false << ausente << "#444654";
        // A stored false must give the same colour as an absent key.
        QTest::newRow("secundaria claro, falso") << "tintaSecundaria" << false << QVariant(false) << "#444654";
        QTest::newRow("secundaria claro, contraste") << "tintaSecundaria" << false << QVariant(true) << "#2e2d3a";
        QTest::newRow("secundaria oscuro") << "tintaSecundaria" << true << ausente << "#c5c5d6";
        QTest::newRow("secundaria oscuro, contraste") << "tintaSecundaria" << true << QVariant(true) << "#e3e2f2";
        QTest::newRow("terciaria claro") << "tintaTerciaria" << false << ausente << "#757685";
        // With more contrast the tertiary ink takes the ordinary secondary colour: #444654 in
        // light, as in the first row, and #c5c5d6 in dark.
        QTest::newRow("terciaria claro, contraste") << "tintaTerciaria" << false << QVariant(true) << "#444654";
        QTest::newRow("terciaria oscuro, contraste") << "tintaTerciaria" << true << QVariant(true) << "#c5c5d6";
        QTest::newRow("principal no sigue contraste") << "tintaPrincipal" << false << QVariant(true) << "#2e2d3a";
        QTest::newRow("principal oscuro") << "tintaPrincipal" << true << QVariant(true) << "#f8f8f8";
        QTest::newRow("azul claro, contraste") << "azulMarca" << false << QVariant(true) << "#445ed9";
        QTest::newRow("azul oscuro") << "azulMarca" << true << ausente << "#b9c3ff";
        QTest::newRow("sobre azul oscuro") << "sobreAzul" << true << ausente << "#00218c";
        QTest::newRow("fondo oscuro") << "fondoVentana" << true << ausente << "#2e2d3a";
        QTest::newRow("superficie oscuro") << "superficie" << true << ausente << "#383746";
        QTest::newRow("rojo claro") << "rojoFalla" << false << ausente << "#ba1a1a";
        QTest::newRow("naranja oscuro") << "naranjaAviso" << true << ausente << "#f3b46b";
        QTest::newRow("verde oscuro") << "verdeExito" << true << ausente << "#7fd8ac";
        QTest::newRow("base azul oscuro") << "baseAzul" << true << ausente << "#7d8ee6";
        QTest::newRow("base roja claro") << "baseRoja" << false << ausente << "#8c0009";
        QTest::newRow("fondo nota oscuro") << "fondoNota" << true << ausente << "#771883";
    }
    void resolucion()
    {
        QFETCH(QString, token);
        QFETCH(bool, oscuro);
        QFETCH(QVariant, masContraste);
        QFETCH(QString, esperado);
        // Validity means that the row has a value, not that it is true: QVariant(false) is written
        // to the preferences, while the default QVariant leaves the key absent.
        if (masContraste.isValid())
            Preferencias::compartidas().poner(QStringLiteral("masContraste"), masContraste);
        // The table keeps addresses, which relies on each function returning a reference to a
        // lasting object. A token named in a new row needs an entry here too, because value()
        // gives a null pointer for an unknown name and the next line dereferences it.
        const QHash<QString, const ColorDinamico*> tokens{
            {"tintaSecundaria", &tintaSecundaria()}, {"tintaTerciaria", &tintaTerciaria()},
            {"tintaPrincipal", &tintaPrincipal()},   {"azulMarca", &azulMarca()},
            {"sobreAzul", &sobreAzul()},             {"fondoVentana", &fondoVentana()},
            {"superficie", &superficie()},           {"rojoFalla", &rojoFalla()},
            {"naranjaAviso", &naranjaAviso()},       {"verdeExito", &verdeExito()},
            {"baseAzul", &baseAzul()},               {"baseRoja", &baseRoja()},
            {"fondoNota", &fondoNota()},
        };
        const QColor c = tokens.value(token)->resolver(oscuro);
        QCOMPARE(c.name(), esperado);
        // name() writes #rrggbb without the alpha, so opacity needs its own check.
        QCOMPARE(c.alpha(), 255);
        // The same through the app-wide appearance.
        Apariencia::actual().forzar(oscuro);
        QCOMPARE(tokens.value(token)->actual().name(), esperado);
    }

    // The same token is resolved three times while the preference changes in between. A colour
    // remembered from the first call would fail the second comparison, and one remembered from the
    // second would fail the third.
    void contrasteSeLeeEnCadaResolucion()
    {
        QCOMPARE(tintaSecundaria().resolver(false).name(), QStringLiteral("#444654"));
        Preferencias::compartidas().poner(QStringLiteral("masContraste"), true);
        QCOMPARE(tintaSecundaria().resolver(false).name(), QStringLiteral("#2e2d3a"));
        Preferencias::compartidas().poner(QStringLiteral("masContraste"), false);
        QCOMPARE(tintaSecundaria().resolver(false).name(), QStringLiteral("#444654"));
    }

    void veloYSeparadorLlevanTransparencia()
    {
        // rgb() reports the colour as opaque, so this compares the base colour whatever the veil's
        // transparency.
        QCOMPARE(veloTinta().resolver(false).rgb(), QColor(0x2E2D3A).rgb());
        // Alpha is held in limited precision, so it is compared as a rounded percentage: about
        // 0.09 gives 9.
        QCOMPARE(qRound(veloTinta().resolver(true).alphaF() * 100), 9);
        const QColor sep = separador().resolver(true);
        QCOMPARE(sep.rgb(), QColor(Qt::white).rgb());
        QCOMPARE(qRound(sep.alphaF() * 100), 7);
        QVERIFY(separador().resolver(false).alphaF() < 0.5);
        // The argument sets the opacity of the returned colour. Only the alpha is compared, so the
        // result does not depend on whether the appearance is light or dark.
        QCOMPARE(qRound(azulMarca().actual(0.08).alphaF() * 100), 8);
    }

    void cadaTokenEsUnSoloObjeto()
    {
        // Addresses are compared, not colours: two equal copies would fail. The pointer table in
        // resolucion depends on this.
        QCOMPARE(&azulMarca(), &azulMarca());
        QCOMPARE(&tintaTerciaria(), &tintaTerciaria());
        QCOMPARE(&carril(), &carril());
    }
};

QTEST_MAIN(PruebaTokens)
#include "PruebaTokens.moc"
