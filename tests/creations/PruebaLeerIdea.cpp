/*
 * Checks how a typed idea becomes an action and an optional topic, and when the text is enough to
 * create from. The tables feed sentences to LeerIdea::leer and LeerIdea::puedeCrear one row at a
 * time. A separate test passes a translating function, to show which of the two results depends on
 * the translation and which on the text as typed.
 */
#include "creations/LeerIdea.h"

#include <QTest>

// The data tables hold each cell by its metatype, so the enum and the optional are declared here
// before addColumn and QFETCH name them.
Q_DECLARE_METATYPE(LeerIdea::Accion)
Q_DECLARE_METATYPE(std::optional<QString>)

class PruebaLeerIdea : public QObject {
    Q_OBJECT
private slots:
    void leer_data()
    {
        QTest::addColumn<QString>("idea");
        QTest::addColumn<LeerIdea::Accion>("accion");
        QTest::addColumn<std::optional<QString>>("tema");
        using A = LeerIdea::Accion;
        // The empty optional is the expected topic of the rows that open a picker or do nothing.
        // It differs from an optional that holds an empty text.
        const std::optional<QString> ninguno;
        QTest::newRow("vídeo con mayúsculas y acento") << QStringLiteral("Edita el VÍDEO de la boda") << A::elegirVideo << ninguno;
        QTest::newRow("videoclip") << QStringLiteral("un videoclip") << A::elegirVideo << ninguno;
        QTest::newRow("fotografías") << QStringLiteral("mis fotografías") << A::elegirImagen << ninguno;
        // Both keywords are present and the photo comes first in the sentence, so the result rests
        // on video having priority, not on the order of the words.
        QTest::newRow("vídeo gana a foto") << QStringLiteral("una foto y un vídeo") << A::elegirVideo << ninguno;
        QTest::newRow("inglés") << QStringLiteral("edit this picture") << A::elegirImagen << ninguno;
        QTest::newRow("presentación sobre") << QStringLiteral("Una presentación sobre el clima") << A::presentacion
                                            << std::optional(QStringLiteral("El clima"));
        QTest::newRow("charla para") << QStringLiteral("charla para el equipo") << A::presentacion
                                     << std::optional(QStringLiteral("El equipo"));
        QTest::newRow("diapositivas de") << QStringLiteral("Diapositivas de ventas") << A::presentacion
                                         << std::optional(QStringLiteral("Ventas"));
        QTest::newRow("sin acento y mayúsculas") << QStringLiteral("UNA PRESENTACION SOBRE árboles") << A::presentacion
                                                 << std::optional(QStringLiteral("Árboles"));
        // Without a blank after it the connector does not count, and the whole sentence becomes
        // the topic. One trailing blank, as in the next row, makes it count with nothing behind
        // it, and the topic is then absent.
        QTest::newRow("conector sin blanco") << QStringLiteral("presentación sobre") << A::presentacion
                                             << std::optional(QStringLiteral("Presentación sobre"));
        QTest::newRow("conector con blanco") << QStringLiteral("presentación sobre ") << A::presentacion << ninguno;
        QTest::newRow("sin patrón") << QStringLiteral("Un repaso del año") << A::presentacion
                                    << std::optional(QStringLiteral("Un repaso del año"));
        // The two leading blanks keep the sentence from matching the pattern, so it comes back
        // whole: blanks kept and no capital added.
        QTest::newRow("blancos delante") << QStringLiteral("  una presentación sobre X") << A::presentacion
                                         << std::optional(QStringLiteral("  una presentación sobre X"));
        QTest::newRow("solo blancos") << QStringLiteral("   ") << A::nada << ninguno;
        QTest::newRow("salto de línea") << QStringLiteral("\n") << A::nada << ninguno;
    }
    void leer()
    {
        QFETCH(QString, idea);
        QFETCH(LeerIdea::Accion, accion);
        QFETCH(std::optional<QString>, tema);
        const LeerIdea lectura = LeerIdea::leer(idea);
        QCOMPARE(lectura.accion, accion);
        QCOMPARE(lectura.tema, tema);
    }

    void traduccionDecideLasPalabras()
    {
        // Keywords are read from the rewritten text; the topic from the text as typed.
        const auto traducir = [](const QString& t) {
            return t == QStringLiteral("edit my movie") ? QStringLiteral("editar mi película") : t;
        };
        QCOMPARE(LeerIdea::leer(QStringLiteral("edit my movie"), traducir).accion, LeerIdea::Accion::elegirVideo);
        // This function ignores its argument and answers in Spanish. The topic still comes out in
        // English, with its first letter raised.
        const LeerIdea otra = LeerIdea::leer(QStringLiteral("slides about sales"),
                                             [](const QString&) { return QStringLiteral("diapositivas sobre ventas"); });
        QCOMPARE(otra.tema, std::optional(QStringLiteral("Slides about sales")));
    }

    void puedeCrear_data()
    {
        QTest::addColumn<QString>("idea");
        QTest::addColumn<bool>("puede");
        QTest::newRow("vacía") << QString() << false;
        QTest::newRow("espacios y tabuladores") << QStringLiteral(" \t ") << false;
        // A lone line break may be created from, although leer gives nada for that same text.
        // Spaces and tabs alone are refused.
        QTest::newRow("salto de línea") << QStringLiteral("\n") << true;
        QTest::newRow("texto") << QStringLiteral(" a ") << true;
    }
    void puedeCrear()
    {
        QFETCH(QString, idea);
        QFETCH(bool, puede);
        QCOMPARE(LeerIdea::puedeCrear(idea), puede);
    }
};

QTEST_GUILESS_MAIN(PruebaLeerIdea)
#include "PruebaLeerIdea.moc"
