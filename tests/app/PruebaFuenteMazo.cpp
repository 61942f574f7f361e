/*
 * Checks the adapter between the settings' training block and a real deck: a language set through
 * the adapter must read back from it and also reach the deck. A second case destroys the deck
 * first and expects the adapter to go on answering with defaults.
 */
#include "app/FuenteMazo.h"
#include "support/RelojVirtual.h"
#include "training/cards/Mazo.h"

#include <QSignalSpy>
#include <QTest>

// The settings' training block reads and sets the deck's language through the app's adapter.
class PruebaFuenteMazo : public QObject {
    Q_OBJECT
private slots:
    void idiomas_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::newRow("español") << int(FuenteEntrenar::Idioma::es);
        QTest::newRow("inglés") << int(FuenteEntrenar::Idioma::en);
        QTest::newRow("ambos") << int(FuenteEntrenar::Idioma::ambos);
    }

    void idiomas()
    {
        QFETCH(int, idioma);
        RelojVirtual reloj;
        Mazo mazo(nullptr, &reloj);
        FuenteMazo fuente(&mazo);
        QSignalSpy cambios(&fuente, &FuenteEntrenar::cambio);
        const auto elegido = FuenteEntrenar::Idioma(idioma);
        fuente.setIdioma(elegido);
        QCOMPARE(fuente.idioma(), elegido);
        // The number from the row doubles as an index here, so this list must keep the
        // enumerators' order: 0 "es", 1 "en", 2 "ambos".
        QCOMPARE(Mazo::valorCrudo(mazo.idioma()),
                 QStringList({"es", "en", "ambos"}).at(idioma));
        QCOMPARE(fuente.hoy(), 0);
        QCOMPARE(fuente.aportes(), std::nullopt);
    }

    void sinMazo()
    {
        auto* mazo = new Mazo;
        FuenteMazo fuente(mazo);
        // The adapter outlives its deck here: setting a language must then have no effect, which
        // is why "es" comes back after "en" was set.
        delete mazo;
        fuente.setIdioma(FuenteEntrenar::Idioma::en);
        QCOMPARE(fuente.idioma(), FuenteEntrenar::Idioma::es);
        QCOMPARE(fuente.calcularRacha(), 0);
    }
};

QTEST_MAIN(PruebaFuenteMazo)
#include "PruebaFuenteMazo.moc"
