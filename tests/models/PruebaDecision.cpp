/*
 * Checks three functions that need no server or window: pedidoDecision builds the request,
 * leerDecision turns a reply into text, bars, confidence, abstention and time, and textoTiempoMs
 * writes a time for display. Request and reply both carry a single question under the key "q". A
 * reply without a "q" object gives no reading at all, while missing or mistyped values inside it
 * fall back to defaults, so the rows mostly pin down which default applies.
 */
#include "models/Decision.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Opciones = QList<QPair<QString, std::optional<QString>>>;
using Pares = QList<QPair<QString, double>>;

// Columns and QFETCH pass values through QVariant, which needs these types declared. The aliases
// are needed because a comma inside a template type would split the macro's argument.
Q_DECLARE_METATYPE(Opciones)
Q_DECLARE_METATYPE(Pares)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// The time goes beside "answers", not inside the question, and is left out when not given so that
// the rows can test the default of 0.
QJsonObject respuesta(const QJsonObject& q, std::optional<double> ms = std::nullopt)
{
    QJsonObject r{{"answers", QJsonObject{{"q", q}}}};
    if (ms)
        r.insert("ms", *ms);
    return r;
}

} // namespace

class PruebaDecision : public QObject {
    Q_OBJECT

private slots:
    // The request body, from the library test's starting values and the other kinds.
    void pedido_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Opciones>("opciones");
        QTest::addColumn<QJsonObject>("pregunta");

        const Opciones tres{{QString::fromUtf8("facturación"), std::nullopt}, {QString::fromUtf8("envíos"), std::nullopt},
                            {"ventas", std::nullopt}};
        const QString ask = QString::fromUtf8("¿Qué equipo lo atiende?");
        QTest::newRow("elegir") << "choice" << tres
                                << QJsonObject{{"type", "choice"}, {"ask", ask},
                                               {"options", QJsonObject{{QString::fromUtf8("facturación"), QJsonValue::Null},
                                                                       {QString::fromUtf8("envíos"), QJsonValue::Null},
                                                                       {"ventas", QJsonValue::Null}}}};
        // Levels travel as an array because their order is the scale; a QJsonObject would not keep
        // the order of insertion.
        QTest::newRow("escala en su orden") << "scale" << Opciones{{"alto", std::nullopt}, {"bajo", std::nullopt}, {"medio", std::nullopt}}
                                            << QJsonObject{{"type", "scale"}, {"ask", ask}, {"levels", QJsonArray{"alto", "bajo", "medio"}}};
        // The three options are passed in but must not appear in the question.
        QTest::newRow("sí o no sin opciones") << "binary" << tres << QJsonObject{{"type", "binary"}, {"ask", ask}};
        QTest::newRow("descripciones") << "choice" << Opciones{{"a", QStringLiteral("la primera")}, {"b", std::nullopt}}
                                       << QJsonObject{{"type", "choice"}, {"ask", ask},
                                                      {"options", QJsonObject{{"a", "la primera"}, {"b", QJsonValue::Null}}}};
    }

    void pedido()
    {
        QFETCH(QString, tipo);
        QFETCH(Opciones, opciones);
        QFETCH(QJsonObject, pregunta);
        // The trailing line break and space are there to show that the state is sent untrimmed.
        const QString estado = QStringLiteral("me cobraron dos veces y quiero que me devuelvan el dinero\n ");
        const QJsonObject cuerpo = pedidoDecision(estado, tipo, QString::fromUtf8("¿Qué equipo lo atiende?"), opciones);
        QCOMPARE(cuerpo.value("state").toString(), estado);
        QCOMPARE(cuerpo.value("questions").toObject(), (QJsonObject{{"q", pregunta}}));
        // The two checks above would not notice an extra key; the size does.
        QCOMPARE(cuerpo.size(), 2);
    }

    // The reply read into the answer, its bars, confidence, abstention and time.
    void lectura_data()
    {
        QTest::addColumn<QJsonObject>("cuerpo");
        // With no value the reply's own "type" picks the reading; true forces yes or no and false
        // forces a choice, as the last two rows show against a contrary "type".
        QTest::addColumn<std::optional<bool>>("siNo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Pares>("pares");
        QTest::addColumn<double>("confianza");
        QTest::addColumn<bool>("abstiene");
        QTest::addColumn<double>("ms");

        const QString si = QString::fromUtf8("Sí");
        QTest::newRow("sí") << respuesta({{"type", "binary"}, {"answer", true}, {"probability", 0.8}, {"confidence", 0.8}}, 12)
                            << std::optional<bool>() << si << Pares{{si, 0.8}, {"No", 1 - 0.8}} << 0.8 << false << 12.0;
        // Text and bars come from different fields: the answer is true, so the text is "Sí", while
        // the missing probability counts as 0 and leaves the bars at 0 and 1.
        QTest::newRow("sí sin probabilidad") << respuesta({{"type", "binary"}, {"answer", true}}) << std::optional<bool>() << si
                                             << Pares{{si, 0.0}, {"No", 1.0}} << 0.0 << false << 0.0;
        // Only the JSON value true means yes; the string "Sí" reads as "No".
        QTest::newRow("el texto Sí es No") << respuesta({{"type", "binary"}, {"answer", si}, {"probability", 0.3}})
                                           << std::optional<bool>() << "No" << Pares{{si, 0.3}, {"No", 0.7}} << 0.0 << false << 0.0;
        // The probability is taken as it comes, so 1.5 leaves 1 - 1.5 = -0.5 for "No".
        QTest::newRow("sin clamp") << respuesta({{"type", "binary"}, {"probability", 1.5}}) << std::optional<bool>() << "No"
                                   << Pares{{si, 1.5}, {"No", -0.5}} << 0.0 << false << 0.0;
        // Bars are ordered by falling probability: 0.7, 0.2, 0.1.
        QTest::newRow("elegir ordenado") << respuesta({{"type", "choice"}, {"answer", "b"}, {"probabilities", QJsonObject{{"a", 0.2}, {"b", 0.7}, {"c", 0.1}}},
                                                        {"confidence", 0.7}, {"abstain", true}}, 1234.5)
                                         << std::optional<bool>() << "b" << Pares{{"b", 0.7}, {"a", 0.2}, {"c", 0.1}} << 0.7 << true
                                         << 1234.5;
        QTest::newRow("sin answer") << respuesta({{"probabilities", QJsonObject{{"a", 0.6}, {"b", 0.4}}}}) << std::optional<bool>()
                                    << QString::fromUtf8("—") << Pares{{"a", 0.6}, {"b", 0.4}} << 0.0 << false << 0.0;
        // One value that is not a number drops all the bars, the valid 0.6 of "a" included.
        QTest::newRow("un valor no numérico") << respuesta({{"answer", "a"}, {"probabilities", QJsonObject{{"a", 0.6}, {"b", "x"}}}})
                                              << std::optional<bool>() << "a" << Pares{} << 0.0 << false << 0.0;
        QTest::newRow("tipos equivocados") << respuesta({{"answer", 3}, {"confidence", "alta"}, {"abstain", "true"}}, std::nullopt)
                                           << std::optional<bool>() << QString::fromUtf8("—") << Pares{} << 0.0 << false << 0.0;
        // A time inside the question is ignored: 99 is given there and 0 is read.
        QJsonObject msDentro = respuesta({{"answer", "a"}, {"ms", 99}});
        QTest::newRow("ms dentro no cuenta") << msDentro << std::optional<bool>() << "a" << Pares{} << 0.0 << false << 0.0;
        QTest::newRow("lectura pedida sí o no") << respuesta({{"type", "choice"}, {"answer", true}, {"probability", 0.4}})
                                                << std::optional<bool>(true) << si << Pares{{si, 0.4}, {"No", 0.6}} << 0.0 << false
                                                << 0.0;
        QTest::newRow("lectura pedida elegir") << respuesta({{"type", "binary"}, {"answer", "x"}}) << std::optional<bool>(false)
                                               << "x" << Pares{} << 0.0 << false << 0.0;
    }

    void lectura()
    {
        QFETCH(QJsonObject, cuerpo);
        QFETCH(std::optional<bool>, siNo);
        QFETCH(QString, texto);
        QFETCH(Pares, pares);
        QFETCH(double, confianza);
        QFETCH(bool, abstiene);
        QFETCH(double, ms);
        const auto l = leerDecision(cuerpo, siNo);
        QVERIFY(l.has_value());
        QCOMPARE(l->texto, texto);
        // Sizes are compared first, and a mismatch ends the test, so the loop can't index past the
        // shorter list.
        QCOMPARE(l->probs.size(), pares.size());
        for (int i = 0; i < pares.size(); ++i) {
            QCOMPARE(l->probs[i].first, pares[i].first);
            // qFuzzyCompare is relative and of no use when one side is 0, as in several rows;
            // adding 1 to both sides avoids that.
            QVERIFY(qFuzzyCompare(1 + l->probs[i].second, 1 + pares[i].second));
        }
        QCOMPARE(l->confianza, confianza);
        QCOMPARE(l->abstiene, abstiene);
        QCOMPARE(l->ms, ms);
    }

    // Each row breaks one step on the way to the question: the body is a list, "answers" is
    // missing or is a list, "q" is missing, or "q" is text.
    void sinRespuesta_data()
    {
        QTest::addColumn<QJsonValue>("cuerpo");
        QTest::newRow("lista") << QJsonValue(QJsonArray{1});
        QTest::newRow("objeto vacío") << QJsonValue(QJsonObject());
        QTest::newRow("answers no objeto") << QJsonValue(QJsonObject{{"answers", QJsonArray()}});
        QTest::newRow("sin q") << QJsonValue(QJsonObject{{"answers", QJsonObject{{"r", QJsonObject()}}}});
        QTest::newRow("q texto") << QJsonValue(QJsonObject{{"answers", QJsonObject{{"q", "sí"}}}});
    }

    void sinRespuesta()
    {
        QFETCH(QJsonValue, cuerpo);
        QVERIFY(!leerDecision(cuerpo).has_value());
    }

    void tiempo_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("texto");
        // Halves round away from zero, 1234.5 to 1235 and -2.5 to -3; rounding to even would give
        // 1234 and -2.
        QTest::newRow("medio arriba") << 1234.5 << "1235";
        QTest::newRow("medio negativo") << -2.5 << "-3";
        QTest::newRow("cero") << 0.0 << "0";
        // The largest signed 64-bit integer is about 9.22e18, between this row and the next.
        // Beyond that range, on either side, a dash is shown instead of a number.
        QTest::newRow("tope") << 9.2e18 << "9200000000000000000";
        QTest::newRow("más allá") << 9.3e18 << QString::fromUtf8("—");
        QTest::newRow("más allá negativo") << -1e19 << QString::fromUtf8("—");
        QTest::newRow("infinito") << std::numeric_limits<double>::infinity() << QString::fromUtf8("—");
    }

    void tiempo()
    {
        QFETCH(double, ms);
        QFETCH(QString, texto);
        QCOMPARE(textoTiempoMs(ms), texto);
    }
};

QTEST_GUILESS_MAIN(PruebaDecision)
#include "PruebaDecision.moc"
