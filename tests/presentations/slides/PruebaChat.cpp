#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Chat.h"
#include "presentations/slides/Escenario.h"
#include "presentations/slides/Vistas.h"
#include "support/RevisarCaptura.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace Diapositivas;

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

Diapositiva chat(const QList<Mensaje>& mensajes, std::optional<bool> revelar = std::nullopt, bool titulo = true)
{
    Diapositiva d;
    d.tipo = Tipo::chat;
    if (titulo)
        d.titulo = QStringLiteral("Pregúntale a Tavro");
    d.subtitulo = QStringLiteral("Una conversación de ejemplo");
    d.mensajes = mensajes;
    d.revelar = revelar;
    return d;
}

const QList<Mensaje> tres{Mensaje{QStringLiteral("Yo"), QStringLiteral("¿Puedes resumir la reunión de ayer?")},
                          Mensaje{QStringLiteral("Tavro"), QStringLiteral("Claro: se aprobó el presupuesto y el lanzamiento pasa a marzo.")},
                          Mensaje{QStringLiteral("Ana"), QStringLiteral("¡Perfecto, gracias!")}};

struct Burbujas {
    QList<const Elemento*> burbujas;
    QList<const Elemento*> puntos;
    QList<const Elemento*> ocultas; // messages still to come, laid out hidden
};

// The message elements of a layout (after the heading's), split into shown bubbles, their dots
// and the hidden ones.
Burbujas burbujasDe(const Maqueta& m, int encabezado)
{
    Burbujas b;
    for (int i = encabezado; i < m.elementos.size(); ++i) {
        const Elemento& el = m.elementos.at(i);
        if (el.entrada && !el.entrada->visible)
            b.ocultas.append(&el);
        else
            (el.local ? b.puntos : b.burbujas).append(&el);
    }
    return b;
}

QImage pintar(const std::shared_ptr<const Paquete>& paquete, qint64 paso, bool estatico, double ahora)
{
    return pintarEscenarioPrueba(paquete, paso, estatico, ahora, {0});
}

} // namespace

class PruebaChat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registrarFuentes();
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }

    void propio_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<bool>("propio");
        QTest::newRow("Yo") << "Yo" << true;
        QTest::newRow("TÚ") << QString::fromUtf8("TÚ") << true;
        QTest::newRow("Usuario") << "Usuario" << true;
        QTest::newRow("nosotros") << "nosotros" << true;
        QTest::newRow("usuario 1") << "usuario 1" << false;
        QTest::newRow("me") << "me" << false;
        QTest::newRow("Tavro") << "Tavro" << false;
    }

    void propio()
    {
        QFETCH(QString, de);
        QFETCH(bool, propio);
        QCOMPARE(Chat::propio(Mensaje{de, QStringLiteral("hola")}), propio);
    }

    // The brand's symbol for a speaker named like the brand (any case), only inside a package.
    void deMarca()
    {
        Paquete paquete;
        paquete.show.marca.nombre = QStringLiteral("Tavro");
        Entorno e;
        e.paquete = &paquete;
        QVERIFY(Chat::deMarca(Mensaje{QStringLiteral("TAVRO"), {}}, e));
        QVERIFY(!Chat::deMarca(Mensaje{QStringLiteral("Ana"), {}}, e));
        QVERIFY(!Chat::deMarca(Mensaje{QStringLiteral("Tavro"), {}}, Entorno{}));
    }

    // Which bubbles show at each step, and for how long each shows its dots.
    void burbujasPorPaso_data()
    {
        QTest::addColumn<std::optional<bool>>("revelar");
        QTest::addColumn<int>("paso");
        QTest::addColumn<QList<double>>("puntos"); // when each bubble's dots end, from its arrival
        QTest::addColumn<QList<qint64>>("llegadas");
        const std::optional<bool> ausente;
        // The first message is the user's own: no dots.
        QTest::newRow("paso 0: solo el primero") << ausente << 0 << QList<double>{} << QList<qint64>{0};
        QTest::newRow("paso 1: el segundo con puntos 0.95 s") << ausente << 1 << QList<double>{0.95} << QList<qint64>{0, 1};
        QTest::newRow("paso 2: los tres") << ausente << 2 << QList<double>{0.95, 0.95} << QList<qint64>{0, 1, 2};
        QTest::newRow("sin revelar: todos a la vez") << std::optional(false) << 0 << QList<double>{0.95, 0.95} << QList<qint64>{0, 0, 0};
    }

    void burbujasPorPaso()
    {
        QFETCH(std::optional<bool>, revelar);
        QFETCH(int, paso);
        QFETCH(QList<double>, puntos);
        QFETCH(QList<qint64>, llegadas);
        const Maqueta m = VistaDiapositiva{chat(tres, revelar), paso}.maquetar(Entorno{});
        const Burbujas b = burbujasDe(m, 2);
        QCOMPARE(b.burbujas.size(), llegadas.size());
        QList<qint64> pasos;
        for (const Elemento* el : b.burbujas)
            pasos.append(el->paso);
        QCOMPARE(pasos, llegadas);
        QList<double> fines;
        for (const Elemento* el : b.puntos)
            fines.append(el->hasta);
        QCOMPARE(fines.size(), puntos.size());
        for (int i = 0; i < fines.size(); ++i)
            QVERIFY(qFuzzyCompare(fines[i], puntos[i]));
        // The earlier bubbles are pushed up by the one of this step.
        for (int i = 0; i + 1 < b.burbujas.size(); ++i) {
            QCOMPARE(b.burbujas[i]->corrimiento.has_value(), revelar.value_or(true));
            QVERIFY(b.burbujas[i]->caja.bottom() + 26 <= b.burbujas[i + 1]->caja.top() + 0.01);
        }
        // The last stands at the bottom of the margin, where each message still to come waits.
        QVERIFY(qAbs(b.burbujas.last()->caja.bottom() - 970) < 0.01);
        for (const Elemento* el : b.ocultas)
            QVERIFY(el->local || qAbs(el->caja.bottom() - 970) < 0.01);
    }

    // The first message, when not the user's, shows its dots 1.4 s; the user's own and the still
    // mode show the text at once.
    void puntosDelPrimero_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<bool>("estatico");
        QTest::addColumn<int>("puntos");
        QTest::newRow("de Tavro") << "Tavro" << false << 1;
        QTest::newRow("propio") << "yo" << false << 0;
        QTest::newRow("quieto") << "Tavro" << true << 0;
    }

    void puntosDelPrimero()
    {
        QFETCH(QString, de);
        QFETCH(bool, estatico);
        QFETCH(int, puntos);
        Entorno e;
        e.estatico = estatico;
        const Maqueta m = VistaDiapositiva{chat({Mensaje{de, QStringLiteral("Hola")}}), 0}.maquetar(e);
        const Burbujas b = burbujasDe(m, 2);
        QCOMPARE(b.puntos.size(), puntos);
        if (puntos) {
            QVERIFY(qFuzzyCompare(b.puntos.first()->hasta, 1.4));
            QVERIFY(b.burbujas.first()->caja.contains(b.puntos.first()->caja));
        }
    }

    // Own messages on the right; others on the left after their avatar; without a title the
    // messages take the whole width.
    void lados_data()
    {
        QTest::addColumn<bool>("titulo");
        QTest::addColumn<QString>("de");
        QTest::addColumn<qreal>("izquierda");
        QTest::addColumn<qreal>("derecha");
        QTest::newRow("otro, con título") << true << "Tavro" << 780.0 << -1.0;
        QTest::newRow("otro, sin título") << false << "Tavro" << 140.0 << -1.0;
        QTest::newRow("propio") << true << "yo" << -1.0 << 1780.0;
    }

    void lados()
    {
        QFETCH(bool, titulo);
        QFETCH(QString, de);
        QFETCH(qreal, izquierda);
        QFETCH(qreal, derecha);
        const Maqueta m = VistaDiapositiva{chat({Mensaje{de, QStringLiteral("Hola")}}, std::nullopt, titulo), 0}.maquetar(Entorno{});
        const Elemento& b = *burbujasDe(m, titulo ? 2 : 0).burbujas.first();
        if (izquierda >= 0)
            QCOMPARE(b.caja.left(), izquierda);
        if (derecha >= 0)
            QCOMPARE(b.caja.right(), derecha);
        if (!titulo)
            QCOMPARE(m.elementos.size(), 2); // the bubble and its dots: no heading even with a subtitle
    }

    void sinMensajes()
    {
        const Maqueta m = VistaDiapositiva{chat({}), 0}.maquetar(Entorno{});
        QCOMPARE(m.elementos.size(), 2);
    }

    // The dots hop one after the other and rest on the line half of each cycle.
    void saltos_data()
    {
        QTest::addColumn<int>("punto");
        QTest::addColumn<double>("segundos");
        QTest::addColumn<double>("alto");
        QTest::newRow("en reposo") << 0 << 0.0 << 0.0;
        QTest::newRow("arriba") << 0 << M_PI / 14 << 8.0;
        QTest::newRow("el segundo, 0.1 s después") << 1 << M_PI / 14 + 0.1 << 8.0;
        QTest::newRow("media vuelta: en el suelo") << 0 << M_PI / 7 + 0.2 << 0.0;
    }

    void saltos()
    {
        QFETCH(int, punto);
        QFETCH(double, segundos);
        QFETCH(double, alto);
        QVERIFY(qAbs(Chat::Puntos::alto(punto, segundos) - alto) < 1e-9);
    }

    // The stage keeps when each step is reached, so the bubble of a new step enters then.
    void llegadaDePasos()
    {
        auto paquete = std::make_shared<Paquete>();
        paquete->show.diapositivas = {chat(tres)};
        Escenario escenario;
        escenario.resize(960, 540);
        t_ = 1000;
        escenario.mostrar(paquete, 0, 0, true, false);
        QCOMPARE(escenario.estado().llegadas, QList<double>{1000});
        t_ = 1005;
        escenario.mostrar(paquete, 0, 1, true, false);
        QCOMPARE(escenario.estado().llegadas, (QList<double>{1000, 1005}));
        QCOMPARE(hacePasos(escenario.estado().llegadas, 1005.5), (QList<double>{5.5, 0.5}));
        // The stage moves until the new bubble has typed its text.
        QVERIFY(escenario.moviendose());
        // Going back forgets the step; going forward again enters anew.
        t_ = 1010;
        escenario.mostrar(paquete, 0, 0, false, false);
        QCOMPARE(escenario.estado().llegadas, QList<double>{1000});
        t_ = 1020;
        escenario.mostrar(paquete, 0, 1, true, false);
        QCOMPARE(escenario.estado().llegadas, (QList<double>{1000, 1020}));
        // While the bubble's entrance plays the whole stage is drawn again.
        QVERIFY(escenario.zonaDelLatido(1020.5).isEmpty());
        t_ = 1000;
    }

    // PNGs to look at: a chat mid-dots and complete, in both looks.
    void capturas()
    {
        auto paquete = std::make_shared<Paquete>();
        QList<Mensaje> mensajes = tres;
        mensajes.append(Mensaje{QStringLiteral("Tavro"), QStringLiteral("De nada. ¿Quieres que lo envíe al equipo?")});
        QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
        for (const QString& tema : {QStringLiteral("claro"), QStringLiteral("oscuro")}) {
            paquete->show.marca.tema = tema;
            paquete->show.diapositivas = {chat(mensajes, false)};
            // All together: the user's message written, the others hopping.
            const QImage puntos = pintar(paquete, 0, false, 0.8);
            const QImage quieta = pintar(paquete, 0, true, 100);
            const QString falla = revisarCaptura(quieta, paquete);
            QVERIFY2(falla.isEmpty(), qPrintable(tema + QStringLiteral(": ") + falla));
            // Dots stand where the answers will be: some ink, less than the written messages.
            const int enPuntos = tintaTotal(puntos, paquete), escritos = tintaTotal(quieta, paquete);
            QVERIFY2(enPuntos > 0 && enPuntos < escritos, qPrintable(QStringLiteral("%1 / %2").arg(enPuntos).arg(escritos)));
            QVERIFY(puntos.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-chat-puntos-%1.png").arg(tema)));
            QVERIFY(quieta.save(QStringLiteral(TAVRO_CAPTURAS "/tipo-chat-%1.png").arg(tema)));
        }
    }

private:
    double t_ = 1000;
};

QTEST_MAIN(PruebaChat)
#include "PruebaChat.moc"
