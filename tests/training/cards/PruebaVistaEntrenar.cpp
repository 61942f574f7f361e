/*
 * Drives the card-training screen with Qt Test, from pure layout arithmetic up to whole screens
 * compared with captures. Time comes from two clocks moved by hand: the virtual one given to the
 * deck times the answer window and the celebration badge, while the shared one, read from a member
 * and ticked with latir(), plays animations. Tests build a deck, put a round, counters or the
 * whole view on it, move a clock, send input, then read the deck's queue and the widgets' state.
 * Tests with network traffic use a fake service and wait in real time with QTRY macros, since
 * those replies don't depend on either clock.
 */
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/MarcaGrabada.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "platform/Sensaciones.h"
#include "support/RevisarCaptura.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "training/cards/BotonNoSe.h"
#include "training/cards/CelebracionVista.h"
#include "training/cards/ColumnaRespuestas.h"
#include "training/cards/ContadoresEntrenar.h"
#include "training/cards/HojaContador.h"
#include "training/cards/ListaOpciones.h"
#include "training/cards/Mazo.h"
#include "training/cards/Ronda.h"
#include "training/cards/VistaEntrenar.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Forma = VistaEntrenar::Forma;
using Veredicto = Mazo::Veredicto;
using Datos = QList<HojaContador::Dato>;
using Motivo = Mazo::Celebracion::Motivo;

// addColumn and QFETCH carry values through QMetaType, so the table column types are declared
// here, outside any namespace as the macro requires and ahead of their first use.
Q_DECLARE_METATYPE(Forma)
Q_DECLARE_METATYPE(Veredicto)
Q_DECLARE_METATYPE(std::optional<API::Respuesta>)
Q_DECLARE_METATYPE(std::optional<API::Aportes>)
Q_DECLARE_METATYPE(ExplicacionContador)
Q_DECLARE_METATYPE(Motivo)

namespace {

// Builds a card of named answers for the tests. The answer texts count from 1 but tavro is an
// index from 0, so tarjeta(1, 4, 2) has four answers and the model's is "Respuesta número 3".
API::Tarjeta tarjeta(qint64 id, int opciones = 2, int tavro = 0)
{
    API::Tarjeta t;
    t.id = id;
    // The third line has no label, so captures of this card also show a line with text alone.
    t.situacion = API::Situacion::lineas({{QStringLiteral("Cliente"), QStringLiteral("Ana, 34 años")},
                                          {QStringLiteral("Pidió"), QStringLiteral("Un café con leche y un pan dulce")},
                                          {std::nullopt, QStringLiteral("Lleva prisa")}});
    t.pregunta = QStringLiteral("¿Qué le ofrece Tavro primero?");
    for (int i = 0; i < opciones; ++i)
        t.opciones << API::Respuesta::nombre(QStringLiteral("Respuesta número %1").arg(i + 1));
    // Copies one of the answers just built, so tavro must be below opciones; an index past the end
    // would break QList's precondition.
    t.tavro = t.opciones[tavro];
    return t;
}

// The counterpart of tarjeta(): running text instead of labelled lines, yes or no instead of named
// answers, and English although the tests set the card language to Spanish.
API::Tarjeta deTexto(qint64 id)
{
    API::Tarjeta t;
    t.id = id;
    t.lang = QStringLiteral("en");
    t.tipo = API::Tarjeta::Tipo::binaria;
    t.situacion = API::Situacion::texto(QStringLiteral("The user has asked three times for the same report today and closed it "
                                                       "each time before it finished loading."));
    t.pregunta = QStringLiteral("Should the assistant offer to email the report instead?");
    t.opciones = {API::Respuesta::si(), API::Respuesta::no()};
    t.tavro = API::Respuesta::si();
    return t;
}

// A key press as the window would deliver it, repeats included.
void pulsar(QWidget* w, Qt::Key tecla, const QString& texto = {}, bool repetida = false)
{
    // sendEvent delivers before it returns, so callers can check the result on the next line
    // without running the event loop.
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier, texto, repetida);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Holds the two clocks that the tests share. Decks made here point at the virtual clock, so they
// have to be gone before init() replaces it; the tests keep them as locals for that reason.
class PruebaVistaEntrenar : public QObject {
    Q_OBJECT
    RelojVirtual* reloj = nullptr;
    // Seconds for the animation clock. The tests only add to it, in steps of 0.02, so it carries
    // on from one test to the next and doesn't go back.
    double t_ = 800000000;

    // A deck on the virtual clock with its cards already in place and no key set, so its tests
    // need no service unless they give it a key later.
    std::unique_ptr<Mazo> mazo(const QList<API::Tarjeta>& cartas)
    {
        auto m = std::make_unique<Mazo>(nullptr, reloj);
        m->agregar(cartas);
        return m;
    }

private slots:
    void initTestCase()
    {
        registrarFuentes();
        // From here animations see time pass only when a test changes t_; latir() then makes them
        // take the new value. The lambda holds this object, which is why cleanupTestCase() removes
        // it.
        Reloj::compartido().fijarFuente([this] { return t_; });
    }
    void cleanupTestCase() { Reloj::compartido().fijarFuente({}); }
    // Runs before each test and, for tests with a table, before each row. A new clock starts the
    // count again, which sostenerDerecha() relies on when it compares absolute times.
    void init()
    {
        delete reloj;
        reloj = new RelojVirtual();
        // The expected words and the fake service's cards are for "es", so the language is set
        // again here in case an earlier test moved it.
        Preferencias::compartidas().poner(QStringLiteral("idiomaTarjetas"), QStringLiteral("es"));
    }

    // Qt Test runs the slots in the order declared. One ending in _data isn't a test itself: it
    // fills the table for the slot with the same name, which then runs once per row.
    void forma_data();
    void forma();
    void formaEnPantalla();
    void teclas_data();
    void teclas();
    void retencion_data();
    void retencion();
    void sostenerDerecha();
    void votosContados();
    void vacio_data();
    void vacio();
    void llaveNuevaDuranteElPedido();
    void pildoras_data();
    void pildoras();
    void rachaAparece();
    void hojas_data();
    void hojas();
    void hojaSeCierra();
    void celebracionTextos_data();
    void celebracionTextos();
    void celebracionSeVa();
    void celebracionDejaPasarClics();
    void llave();
    void refresco_data();
    void refresco();
    void capturas();
};

// Rows sit on both sides of each limit. Wide needs more than 640 across and more than 1.1 times
// the height; compact means a height under 520 or the flag; the side margin is 0.05 of the width,
// kept between 28 and 64.
void PruebaVistaEntrenar::forma_data()
{
    QTest::addColumn<QSizeF>("tam");
    QTest::addColumn<bool>("compacto");
    QTest::addColumn<Forma>("forma");

    // ancha, rondaCompacta, lateral, arriba, abajo, anchoMaximo
    QTest::newRow("640 de ancho es estrecha") << QSizeF(640, 400) << false << Forma{false, true, 32, 18, 28, 760};
    // 1.1 × 582 is 640.2, just under 641, so this is wide; one more pixel of height gives 641.3
    // and the next row is narrow. The margin 0.05 × 641 = 32.05 comes out as 32.
    QTest::newRow("641 x 582 es ancha") << QSizeF(641, 582) << false << Forma{true, false, 32, 18, 28, 1240};
    QTest::newRow("641 x 583 no: 641 no pasa de 1.1 x 583") << QSizeF(641, 583) << false << Forma{false, false, 32, 18, 28, 760};
    QTest::newRow("1000 x 1000 es estrecha") << QSizeF(1000, 1000) << false << Forma{false, false, 50, 18, 28, 760};
    QTest::newRow("alto 519: compacta, márgenes de siempre; 28 hasta 560")
        << QSizeF(540, 519) << false << Forma{false, true, 28, 18, 28, 760};
    // Wide and compact are independent: a low window can be both. Only the flag changes the top
    // and bottom margins, so they stay at 18 and 28 here.
    QTest::newRow("alto 519 y 1000 de ancho: 0.05 del ancho") << QSizeF(1000, 519) << false << Forma{true, true, 50, 18, 28, 1240};
    // 0.05 × 1400 would be 70, so the upper limit of 64 applies. At the other end, 540 gives 27
    // and is raised to 28.
    QTest::newRow("alto 519 y 1400 de ancho: 64 como mucho") << QSizeF(1400, 519) << false << Forma{true, true, 64, 18, 28, 1240};
    QTest::newRow("alto 520 ya no es compacta") << QSizeF(1400, 520) << false << Forma{true, false, 64, 18, 28, 1240};
    // The flag replaces the margins and makes the round compact even at a height of 900, but it
    // leaves the choice between wide and narrow to the size.
    QTest::newRow("compacto: 16, 8 y 14") << QSizeF(1400, 900) << true << Forma{true, true, 16, 8, 14, 1240};
}

// calcular() is called without a view, so these limits are checked apart from any window;
// formaEnPantalla() then checks that a real view applies them.
void PruebaVistaEntrenar::forma()
{
    QFETCH(QSizeF, tam);
    QFETCH(bool, compacto);
    QFETCH(Forma, forma);
    QCOMPARE(VistaEntrenar::calcular(tam.width(), tam.height(), compacto), forma);
}

// Resizes one view through narrow, wide and compact. The checks follow each resize directly, so
// the view has to lay itself out again within resize() and not on a later event.
void PruebaVistaEntrenar::formaEnPantalla()
{
    auto m = mazo({tarjeta(1)});
    VistaEntrenar v(m.get(), {}, false, true);
    v.resize(1000, 1000);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    // Narrow: in a scroll view, at most 760 wide, centred, 18 from the top.
    QVERIFY(v.desplazable());
    QVERIFY(!v.ronda()->ancha());
    // The margins of 50 leave 900, more than the 760 limit, so the round is 760 wide and starts at
    // (1000 - 760) / 2 = 120.
    QCOMPARE(v.marcoRonda().width(), 760);
    QCOMPARE(v.marcoRonda().x(), 120);
    QCOMPARE(v.marcoRonda().y(), 18);
    QVERIFY(v.ronda()->lista());

    // Wide: no scroll view; the round fills the height between its margins.
    v.resize(1400, 900);
    QVERIFY(!v.desplazable());
    QVERIFY(v.ronda()->ancha());
    // 1400 - 2 × 64 is over the 1240 limit: the round is centred at 1240.
    QCOMPARE(v.marcoRonda(), QRect(80, 18, 1240, 900 - 18 - 28));
    QVERIFY(v.ronda()->columna());

    // Height 519: a compact round.
    v.resize(1000, 519);
    QVERIFY(v.ronda()->compacto());
    // The celebration layer has to follow the view's size, or the badge would be placed for the
    // previous one.
    QCOMPARE(v.celebracion()->geometry(), v.rect());
}

// Each row is one key on a card with the given answers. In rows where tomada is false the verdict
// and answer are fillers: teclas() returns before it compares them.
void PruebaVistaEntrenar::teclas_data()
{
    QTest::addColumn<int>("opciones");
    QTest::addColumn<int>("tavro");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("tomada");
    QTest::addColumn<Veredicto>("veredicto");
    QTest::addColumn<std::optional<API::Respuesta>>("respuesta");

    const auto segunda = std::optional(API::Respuesta::nombre(QStringLiteral("Respuesta número 2")));
    QTest::newRow("↑ no sé") << 2 << 0 << int(Qt::Key_Up) << QString() << true << Veredicto::unsure << std::optional<API::Respuesta>();
    QTest::newRow("Return de acuerdo") << 2 << 0 << int(Qt::Key_Return) << QString() << true << Veredicto::agree
                                       << std::optional<API::Respuesta>();
    QTest::newRow("→ de acuerdo") << 2 << 1 << int(Qt::Key_Right) << QString() << true << Veredicto::agree
                                  << std::optional<API::Respuesta>();
    // Number keys count from 1, so 2 picks index 1. The model's answer is index 0, which makes
    // this a disagreement, and only a disagreement carries the chosen answer in the vote.
    QTest::newRow("2 en desacuerdo con la segunda") << 2 << 0 << int(Qt::Key_2) << "2" << true << Veredicto::disagree << segunda;
    // The same key with the model's answer at index 1 becomes a plain agreement, with no answer
    // attached.
    QTest::newRow("2 siendo la de Tavro: de acuerdo") << 2 << 1 << int(Qt::Key_2) << "2" << true << Veredicto::agree
                                                      << std::optional<API::Respuesta>();
    QTest::newRow("3 con dos respuestas: nada") << 2 << 0 << int(Qt::Key_3) << "3" << false << Veredicto::agree
                                                << std::optional<API::Respuesta>();
    QTest::newRow("0: nada") << 2 << 0 << int(Qt::Key_0) << "0" << false << Veredicto::agree << std::optional<API::Respuesta>();
    QTest::newRow("← no es de la ronda") << 2 << 0 << int(Qt::Key_Left) << QString() << false << Veredicto::agree
                                         << std::optional<API::Respuesta>();
    QTest::newRow("una letra tampoco") << 2 << 0 << int(Qt::Key_A) << "a" << false << Veredicto::agree
                                       << std::optional<API::Respuesta>();
}

void PruebaVistaEntrenar::teclas()
{
    QFETCH(int, opciones);
    QFETCH(int, tavro);
    QFETCH(int, tecla);
    QFETCH(QString, texto);
    QFETCH(bool, tomada);
    QFETCH(Veredicto, veredicto);
    QFETCH(std::optional<API::Respuesta>, respuesta);

    auto m = mazo({tarjeta(1, opciones, tavro), tarjeta(2)});
    Sensaciones s;
    Ronda r(m.get(), true, false, false, &s);
    r.resize(600, 800);
    // Puts the press well past the answer window, so the vote is queued at once and can be checked
    // without moving the clock again.
    reloj->avanzar(1s);
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    // A new event starts out accepted. Clearing that first means isAccepted() is true afterwards
    // only if the key was really taken.
    e.ignore();
    QApplication::sendEvent(&r, &e);
    QCOMPARE(e.isAccepted(), tomada);
    // A key the round doesn't take must leave no vote behind either, so the queue is checked as
    // well as the event.
    if (!tomada) {
        QVERIFY(m->cola().isEmpty());
        return;
    }
    QCOMPARE(m->cola().size(), 1);
    QCOMPARE(m->cola().first(), (Mazo::Voto{1, veredicto, respuesta}));
    QCOMPARE(r.votos(), 1);
}

// A press inside the window is held and goes 620 ms after the card was shown; one made after the
// window goes at the moment of the press.
void PruebaVistaEntrenar::retencion_data()
{
    QTest::addColumn<int>("primera");   // ms after the card was shown
    QTest::addColumn<int>("segunda");   // a second Return, or -1
    QTest::addColumn<int>("enviadaEn"); // when the vote goes, ms after the card was shown
    QTest::addColumn<int>("votos");

    QTest::newRow("Return a 0.2 s sale a 0.62 s") << 200 << -1 << 620 << 1;
    QTest::newRow("un segundo Return antes no suma nada") << 200 << 400 << 620 << 1;
    QTest::newRow("pasada la ventana sale enseguida") << 700 << -1 << 700 << 1;
}

// Plays one or two presses, then checks the millisecond before the vote is due and the due moment
// itself. For presses at 200 and 400 it moves 219 ms to 619, finds nothing queued, and one more
// millisecond brings the vote.
void PruebaVistaEntrenar::retencion()
{
    QFETCH(int, primera);
    QFETCH(int, segunda);
    QFETCH(int, enviadaEn);
    QFETCH(int, votos);

    auto m = mazo({tarjeta(1), tarjeta(2), tarjeta(3)});
    Sensaciones s;
    Ronda r(m.get(), false, false, false, &s);
    reloj->avanzar(std::chrono::milliseconds(primera));
    pulsar(&r, Qt::Key_Return);
    if (segunda >= 0) {
        reloj->avanzar(std::chrono::milliseconds(segunda - primera));
        pulsar(&r, Qt::Key_Return);
    }
    // The time already played since the card appeared. With no second press, segunda is -1 and the
    // maximum is primera.
    const int hecho = std::max(primera, segunda);
    // In the row where the press comes at 700 the vote is due at that same moment, so there is no
    // earlier point to check and the clock stays put.
    if (enviadaEn > hecho) {
        reloj->avanzar(std::chrono::milliseconds(enviadaEn - hecho - 1));
        QVERIFY(m->cola().isEmpty());
        reloj->avanzar(1ms);
    }
    QCOMPARE(int(m->cola().size()), votos);
    QCOMPARE(m->cola().first().id, 1);
    // Once the vote is queued its card has left the deck, and the next one is in front.
    QCOMPARE(m->tarjetas().first().id, 2);
    // Nothing more is pending for the first card.
    reloj->avanzar(2s);
    // The second card has been up for 2 s by now. A held press that had survived the change of
    // card would have voted on it.
    QCOMPARE(int(m->cola().size()), votos);
    QCOMPARE(r.votos(), votos);
}

// Holding a key down must not race through the deck. The press at 0 is held until 620, but the
// repeat at 600 finds the window over and answers first; the same happens at 1200 and 1800.
void PruebaVistaEntrenar::sostenerDerecha()
{
    // Three cards are answered in the 2 s played, and the fourth keeps the round from running
    // empty while presses still arrive.
    auto m = mazo({tarjeta(1), tarjeta(2), tarjeta(3), tarjeta(4)});
    Sensaciones s;
    Ronda r(m.get(), false, true, true, &s);
    r.resize(1200, 700);
    // The key repeats every 0.1 s while held: one card per 0.6 s window.
    QList<qint64> momentos;
    // The slot runs inside the signal, so it reads the virtual time at which the queue changed,
    // and an extra change would show up as an extra entry.
    QObject::connect(m.get(), &Mazo::colaCambiada, &r, [&] { momentos << reloj->monotono().count(); });
    for (int i = 0; i < 20; ++i) {
        // Only the first event is a fresh press; the other nineteen are marked as repeats, as for
        // a key held down.
        pulsar(&r, Qt::Key_Right, {}, i > 0);
        reloj->avanzar(100ms);
    }
    QCOMPARE(m->cola().size(), 3);
    // The press that finds the window over answers at once; those held for that card are dropped.
    QCOMPARE(momentos, (QList<qint64>{600, 1200, 1800}));
}

// votos() counts answers that really went out. Two are given past the window; the third is still
// held when its card disappears, so the total stays at 2.
void PruebaVistaEntrenar::votosContados()
{
    auto m = mazo({tarjeta(1), tarjeta(2), tarjeta(3)});
    Ronda r(m.get(), false, false, false);
    // Past the window, so elegir() votes now instead of holding the answer.
    reloj->avanzar(1s);
    r.elegir(m->tarjetas().first().tavro);
    reloj->avanzar(1s);
    r.noSe();
    // An answer held back while the deck empties (a language change) counts nothing.
    r.noSe();
    // Takes the card away between the answer and the moment it would be sent. The second that
    // follows is long enough for the held answer to fall due.
    m->ponerIdioma(Mazo::Idioma::en);
    reloj->avanzar(1s);
    QVERIFY(m->tarjetas().isEmpty());
    QCOMPARE(r.votos(), 2);
}

void PruebaVistaEntrenar::vacio_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<std::optional<QString>>("leyenda");
    QTest::newRow("vacío") << "vacio" << std::optional<QString>(QStringLiteral("No hay tarjetas por ahora"));
    QTest::newRow("sin conexión") << "sinConexion" << std::optional<QString>(QStringLiteral("Vuelve más tarde"));
    QTest::newRow("cargando: sin leyenda") << "cargando" << std::optional<QString>();
}

// Brings the deck to one of three states without cards and checks that the mark, its caption and
// the offline badge agree. While loading, the reply is held back by the service so the state lasts
// as long as the checks need.
void PruebaVistaEntrenar::vacio()
{
    QFETCH(QString, caso);
    QFETCH(std::optional<QString>, leyenda);
    ServicioFalso servicio;
    const QString llave = QStringLiteral("tv_vacio_") + caso;
    if (caso == u"sinConexion")
        servicio.ponerRespuestaTarjetas(QStringLiteral("es"), ServicioFalso::json(QJsonObject{{"detail", "No"}}, 503));
    else
        servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
    if (caso == u"cargando")
        servicio.retenerTarjetas();
    Mazo m(nullptr, reloj);
    Ronda r(&m, false, false, true, nullptr);
    m.usarLlave(llave);
    if (caso != u"cargando")
        QTRY_VERIFY(!m.pidiendo());
    QVERIFY(r.marca());
    // The caption is checked twice: as computed from the state alone, and as the mark on screen
    // shows it.
    QCOMPARE(Ronda::leyendaVacia(m.estado()), leyenda);
    QCOMPARE(r.marca()->texto(), leyenda);
    // isHidden() tells whether the badge itself was hidden. isVisible() would be false in every
    // row, because the round is never shown.
    QCOMPARE(r.contadores()->sinConexion()->isHidden(), caso != u"sinConexion");
    // Keys do nothing without a card and go on to the window.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // This event starts accepted, unlike the one in teclas(), so the round has to ignore it
    // actively for the check below to pass.
    QApplication::sendEvent(&r, &e);
    QVERIFY(!e.isAccepted());
    // Lets the held reply go before the deck and the service are destroyed at the end of the test.
    if (caso == u"cargando")
        servicio.soltarTarjetas();
}

// A new sign-in while the first cards are on their way with the old key, which the service then
// refuses: the round shows the new key's cards, and no offline badge.
void PruebaVistaEntrenar::llaveNuevaDuranteElPedido()
{
    ServicioFalso servicio;
    servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{QJsonObject{{"id", 5},
                                                                        {"lang", "es"},
                                                                        {"question", QJsonObject{{"ask", "¿Sí o no?"}, {"type", "binary"}}},
                                                                        {"tavro", QJsonObject{{"answer", true}, {"confidence", 0.7}}}}});
    // Has to come before the first key is set, so that the old key's request is caught and stays
    // open.
    servicio.retenerTarjetas();
    // Requests of earlier rows' decks may still reach the service: only these keys count.
    auto retenidasCon = [&](const QString& llave) {
        qsizetype n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& p : servicio.tarjetasRetenidas())
            n += p.llave() == llave;
        return n;
    };
    auto pedidasCon = [&](const QString& llave) {
        qsizetype n = 0;
        for (const auto& p : servicio.peticiones(QStringLiteral("GET"), QStringLiteral("/v1/cards/next")))
            n += p.llave() == llave;
        return n;
    };
    Mazo m(nullptr, reloj);
    Ronda r(&m, false, false, true, nullptr);
    m.usarLlave(QStringLiteral("tv_vieja"));
    // Waits until the old request has reached the service. Revoking or changing the key before
    // that would test a different order of events.
    QTRY_COMPARE(retenidasCon(QStringLiteral("tv_vieja")), 1);
    servicio.revocarLlave(QStringLiteral("tv_vieja"));
    m.usarLlave(QStringLiteral("tv_nueva"));
    servicio.soltarTarjetas();
    QTRY_VERIFY(!m.tarjetas().isEmpty());
    // Cards being there doesn't mean that the requests are over, so the final state is read only
    // after this second wait.
    QTRY_VERIFY(!m.pidiendo());
    QCOMPARE(m.estado(), Mazo::Estado::listo);
    QVERIFY(!r.marca());
    QVERIFY(r.contadores()->sinConexion()->isHidden());
    // Neither key is asked for twice: the refusal doesn't repeat the old request, nor does it make
    // the new key's request run again.
    QCOMPARE(pedidasCon(QStringLiteral("tv_vieja")), 1);
    QCOMPARE(pedidasCon(QStringLiteral("tv_nueva")), 1);
}

// Gives the service's counters, how many cards are then answered locally, and the streak expected.
// The word is singular only for 1, so 0 takes "días" too.
void PruebaVistaEntrenar::pildoras_data()
{
    QTest::addColumn<QJsonObject>("aportes"); // empty: the service's counters are all 0
    QTest::addColumn<int>("respondidas");
    QTest::addColumn<qint64>("racha");
    QTest::addColumn<QString>("palabraRacha");

    QTest::newRow("racha 0 oculta la píldora") << QJsonObject() << 0 << qint64(0) << "días";
    QTest::newRow("la primera de hoy: 1 día") << QJsonObject() << 1 << qint64(1) << "día";
    QTest::newRow("racha de 5 días") << QJsonObject{{"answered", 40}, {"today", 3}, {"streak_days", 5}, {"contributed_to", QJsonArray{}}}
                                     << 0 << qint64(5) << "días";
    // The service reports 4 days and nothing today, so one local answer makes today count and the
    // streak becomes 5.
    QTest::newRow("la primera de hoy alarga la racha") << QJsonObject{{"answered", 40}, {"today", 0}, {"streak_days", 4},
                                                                      {"contributed_to", QJsonArray{}}}
                                                       << 1 << qint64(5) << "días";
}

// Loads the counters with a key, drops the key, then answers cards directly on the deck. The
// counters built at the end must therefore show the service's figures and the local answers put
// together.
void PruebaVistaEntrenar::pildoras()
{
    QFETCH(QJsonObject, aportes);
    QFETCH(int, respondidas);
    QFETCH(qint64, racha);
    QFETCH(QString, palabraRacha);

    ServicioFalso servicio;
    servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
    if (aportes.isEmpty())
        servicio.ponerRespuestaTarjetas(QStringLiteral("es"), ServicioFalso::json(QJsonObject{{"detail", "No"}}, 503));
    else
        servicio.ponerAportes(aportes);
    auto m = mazo({});
    // Each row gets its own key, so rows that run in the same process don't share one.
    static int ronda = 0;
    m->usarLlave(QStringLiteral("tv_pildoras_%1").arg(++ronda));
    QTRY_VERIFY(!m->pidiendo());
    if (!aportes.isEmpty())
        QTRY_VERIFY(m->aportes().has_value());
    // The counters received so far stay with the deck after this, as the rows with a streak from
    // the service show. The cards come after it, so they are added and answered with no key set.
    m->usarLlave(std::nullopt);
    for (int i = 0; i < respondidas; ++i)
        m->agregar({tarjeta(100 + i)});
    for (int i = 0; i < respondidas; ++i) {
        // Each new card opens its own answer window, so the clock moves before each answer;
        // responder() must return true for it to count.
        reloj->avanzar(1s);
        QVERIFY(m->responder(Veredicto::agree, std::nullopt));
    }
    // Built after the answers, so this checks what the pills show from the start; rachaAparece()
    // covers a change while they are on screen.
    ContadoresEntrenar c(m.get());
    // The table has no column for today's count, so the pill is compared with the deck's own
    // figure.
    const int hoy = m->hoy();
    QCOMPARE(c.pildoraHoy()->numero(), hoy);
    QCOMPARE(c.pildoraHoy()->palabra(), QStringLiteral("hoy"));
    QCOMPARE(c.pildoraHoy()->accessibleName(), QStringLiteral("%1 respondidas hoy").arg(hoy));
    QCOMPARE(c.pildoraHoy()->accessibleDescription(), QStringLiteral("Qué es"));
    QCOMPARE(m->calcularRacha(), racha);
    // Nothing is shown in this test, so the explicit hidden flag is read rather than isVisible().
    QCOMPARE(!c.pildoraRacha()->isHidden(), racha >= 1);
    QCOMPARE(c.pildoraRacha()->numero(), racha);
    QCOMPARE(c.pildoraRacha()->palabra(), palabraRacha);
    QCOMPARE(c.pildoraRacha()->accessibleName(), QStringLiteral("Racha de %1 días").arg(racha));
}

// Follows the streak pill from hidden to fully present. The answer goes by the virtual clock and
// the entrance by the shared one, so the entrance waits at its first frame until the loop below
// ticks.
void PruebaVistaEntrenar::rachaAparece()
{
    auto m = mazo({tarjeta(1), tarjeta(2)});
    ContadoresEntrenar c(m.get());
    c.resize(600, 30);
    c.show();
    QVERIFY(c.pildoraRacha()->isHidden());
    // The first answer of the day starts a streak: the pill comes in from 80 %, faded.
    reloj->avanzar(1s);
    QVERIFY(m->responder(Veredicto::agree, std::nullopt));
    QVERIFY(!c.pildoraRacha()->isHidden());
    QCOMPARE(c.pildoraRacha()->presencia(), 0.0);
    // 60 steps of 0.02 make 1.2 s of animation time, enough for the entrance to end at exactly 1.
    for (int i = 0; i < 60; ++i) {
        t_ += 0.02;
        Reloj::compartido().latir();
    }
    QCOMPARE(c.pildoraRacha()->presencia(), 1.0);
    QCOMPARE(c.pildoraRacha()->numero(), 1);
    QCOMPARE(c.pildoraRacha()->palabra(), QStringLiteral("día"));
}

// Covers the wording and the rows of both sheets. Singular or plural follows the number shown, the
// streak text depends on whether there is an answer today, and a figure that the counters lack
// gets no row.
void PruebaVistaEntrenar::hojas_data()
{
    QTest::addColumn<ExplicacionContador>("cual");
    QTest::addColumn<int>("hoy");
    QTest::addColumn<qint64>("racha");
    QTest::addColumn<std::optional<API::Aportes>>("aportes");
    QTest::addColumn<QString>("leyenda");
    QTest::addColumn<QString>("explicacion");
    QTest::addColumn<Datos>("datos");

    const QString hoyTexto = QStringLiteral(
        "Las preguntas que le respondiste hoy a Tavro. Cada respuesta ayuda a entrenar al próximo modelo. Empieza de cero cada día.");
    const QString rachaCuenta = QStringLiteral("Los días seguidos en que respondiste al menos una pregunta. Hoy ya cuenta.");
    const QString rachaFalta =
        QStringLiteral("Los días seguidos en que respondiste al menos una pregunta. Responde una hoy para no perderla.");

    API::Aportes sinPrecision;
    sinPrecision.answered = 1234;
    API::Aportes conPrecision = sinPrecision;
    conPrecision.accuracyOnGold = 0.876;
    API::Aportes dosModelos;
    dosModelos.contributedTo = {QStringLiteral("tavro-3"), QStringLiteral("modelo_base-final")};

    QTest::newRow("hoy 1: respondida") << ExplicacionContador::hoy << 1 << qint64(1) << std::optional<API::Aportes>()
                                       << "respondida hoy" << hoyTexto << Datos{};
    // The expected number is formatted with the system's locale, so the row holds wherever the
    // thousands separator differs.
    QTest::newRow("hoy sin precisión: solo En total")
        << ExplicacionContador::hoy << 4 << qint64(1) << std::optional(sinPrecision) << "respondidas hoy" << hoyTexto
        << Datos{{"En total", QLocale::system().toString(1234)}};
    // 0.876 is shown as a rounded percentage, 88. The label is plural because today's count is 0.
    QTest::newRow("hoy con precisión")
        << ExplicacionContador::hoy << 0 << qint64(0) << std::optional(conPrecision) << "respondidas hoy" << hoyTexto
        << Datos{{"En total", QLocale::system().toString(1234)},
                 {"Precisión en preguntas de control", QLocale::system().toString(88) + QLocale::system().percent()}};
    QTest::newRow("racha 1 día, hoy ya cuenta") << ExplicacionContador::racha << 2 << qint64(1) << std::optional(sinPrecision)
                                                << "día de racha" << rachaCuenta << Datos{};
    QTest::newRow("racha sin respuestas hoy") << ExplicacionContador::racha << 0 << qint64(4) << std::optional<API::Aportes>()
                                              << "días de racha" << rachaFalta << Datos{};
    // Model names are made readable: hyphens and underscores turn into spaces and words get a
    // capital, so "modelo_base-final" reads "Modelo Base Final".
    QTest::newRow("racha con dos modelos") << ExplicacionContador::racha << 1 << qint64(3) << std::optional(dosModelos)
                                           << "días de racha" << rachaCuenta
                                           << Datos{{"Tus respuestas entrenaron", "Tavro 3, Modelo Base Final"}};
}

// The three functions are called without creating a sheet, so the texts are checked apart from any
// window; capturas() covers how they look.
void PruebaVistaEntrenar::hojas()
{
    QFETCH(ExplicacionContador, cual);
    QFETCH(int, hoy);
    QFETCH(qint64, racha);
    QFETCH(std::optional<API::Aportes>, aportes);
    QFETCH(QString, leyenda);
    QFETCH(QString, explicacion);
    QFETCH(Datos, datos);

    QCOMPARE(HojaContador::leyenda(cual, hoy, racha), leyenda);
    QCOMPARE(HojaContador::explicacion(cual, hoy), explicacion);
    QCOMPARE(HojaContador::datos(cual, aportes), datos);
}

// Opens a sheet by clicking a pill and then by calling explicar(), and closes it with Escape and
// then with its button. Both ways out must clear explicando(), or the counters would believe a
// sheet is still open.
void PruebaVistaEntrenar::hojaSeCierra()
{
    auto m = mazo({tarjeta(1)});
    QWidget ventana;
    ventana.resize(800, 600);
    // The window owns the counters through the parent. The deck is declared before the window, so
    // it is still alive when they are destroyed.
    auto* c = new ContadoresEntrenar(m.get(), &ventana);
    c->setGeometry(0, 0, 800, 30);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::mouseClick(c->pildoraHoy(), Qt::LeftButton);
    QCOMPARE(c->explicando(), std::optional(ExplicacionContador::hoy));
    QVERIFY(c->hoja());
    QCOMPARE(c->hoja()->size(), QSize(HojaContador::ancho, HojaContador::alto));
    QTest::keyClick(c->hoja(), Qt::Key_Escape);
    // The sheet may take a turn of the event loop to go, so this waits instead of checking at
    // once.
    QTRY_VERIFY(!c->explicando());

    c->explicar(ExplicacionContador::racha);
    QVERIFY(c->hoja());
    QTest::mouseClick(c->hoja()->botonCerrar(), Qt::LeftButton);
    QTRY_VERIFY(!c->explicando());
}

void PruebaVistaEntrenar::celebracionTextos_data()
{
    QTest::addColumn<Motivo>("motivo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<bool>("naranja");

    QTest::newRow("racha 5") << Motivo(Mazo::Celebracion::Racha{5}) << "5 días seguidos" << "flame" << true;
    // One day drops the word "seguidos" as well as the plural.
    QTest::newRow("racha 1") << Motivo(Mazo::Celebracion::Racha{1}) << "1 día" << "flame" << true;
    QTest::newRow("diez") << Motivo(Mazo::Celebracion::Diez{10}) << "10 hoy" << "flash" << false;
    QTest::newRow("treinta") << Motivo(Mazo::Celebracion::Diez{30}) << "30 hoy" << "flash" << false;
}

void PruebaVistaEntrenar::celebracionTextos()
{
    QFETCH(Motivo, motivo);
    QFETCH(QString, texto);
    QFETCH(QString, icono);
    QFETCH(bool, naranja);
    QCOMPARE(CelebracionVista::texto(motivo), texto);
    QCOMPARE(CelebracionVista::icono(motivo), icono);
    // Compares addresses, not values: the colour must be the shared token itself, and another
    // token with equal values would fail.
    QCOMPARE(&CelebracionVista::color(motivo), naranja ? &naranjaAviso() : &azulMarca());
}

// Checks how long a badge lasts when a second one replaces it. Each has its own 2.2 s, and the end
// of the first must not take the second away.
void PruebaVistaEntrenar::celebracionSeVa()
{
    QList<API::Tarjeta> cartas;
    for (int i = 0; i < 12; ++i)
        cartas << tarjeta(i + 1);
    auto m = mazo(cartas);
    Sensaciones s;
    CelebracionVista c(m.get(), &s);
    // The tenth answer of the day raises the first one.
    for (int i = 0; i < 10; ++i) {
        // Moves by exactly the answer window, which also shows that an answer right on its edge is
        // accepted.
        reloj->avanzar(Mazo::ventanaRespuesta);
        QVERIFY(m->responder(Veredicto::agree, std::nullopt));
    }
    QVERIFY(c.visible());
    QCOMPARE(CelebracionVista::texto(c.visible()->motivo), QStringLiteral("10 hoy"));
    QVERIFY(c.estalla());

    // A second one 1 s later replaces it at once.
    reloj->avanzar(1000ms);
    // The new id sets this badge apart, so the comparisons below tell which of the two is showing.
    const Mazo::Celebracion segunda{QUuid::createUuid(), Mazo::Celebracion::Racha{5}};
    c.celebrar(segunda);
    QCOMPARE(c.visible(), std::optional(segunda));

    // The first one's timer finds another badge and leaves it; the second goes 2.2 s after it came.
    reloj->avanzar(1200ms);
    QCOMPARE(c.visible(), std::optional(segunda));
    reloj->avanzar(999ms);
    QVERIFY(c.visible());
    reloj->avanzar(1ms);
    QVERIFY(!c.visible());
}

// The celebration layer covers the whole view, so without letting the mouse through it would block
// the answers for as long as a badge is up.
void PruebaVistaEntrenar::celebracionDejaPasarClics()
{
    QList<API::Tarjeta> cartas;
    for (int i = 0; i < 12; ++i)
        cartas << tarjeta(i + 1);
    auto m = mazo(cartas);
    Sensaciones s;
    VistaEntrenar v(m.get(), {}, false, true, &s);
    v.resize(1400, 800);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    // Nine answers go straight to the deck, which leaves the tenth, the one that raises the badge,
    // to a real click.
    for (int i = 0; i < 9; ++i) {
        reloj->avanzar(1s);
        QVERIFY(m->responder(Veredicto::agree, std::nullopt));
    }
    reloj->avanzar(1s);
    // The tenth answer by a click on the model's answer, right where the badge will show.
    ListaOpciones* lista = v.ronda()->columna()->lista();
    // The cards use the default tavro of 0, so the first button is the model's answer. The second
    // just played puts the click past the window, so the badge is up as soon as it returns.
    QTest::mouseClick(lista->botones().first(), Qt::LeftButton);
    QVERIFY(v.celebracion()->visible());
    QVERIFY(v.celebracion()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A click in the badge's area lands on what lies below it.
    const QPoint centro = v.celebracion()->insignia().center().toPoint();
    // childAt() skips widgets that let the mouse through, so it finds what a click at the badge's
    // centre would reach.
    QWidget* debajo = v.childAt(centro);
    QVERIFY(debajo);
    QVERIFY(debajo != v.celebracion());
}

// The view gets a function for the key, not the key. It asks when shown and again in
// alCambiarLlave(), and passes the result to the deck, so changing the variable alone has no
// effect.
void PruebaVistaEntrenar::llave()
{
    ServicioFalso servicio;
    servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
    std::optional<QString> llave = QStringLiteral("tv_pantalla_1");
    auto m = mazo({});
    VistaEntrenar v(m.get(), [&] { return llave; }, false, true, nullptr);
    // Building the view doesn't hand over the key yet; showing it does.
    QVERIFY(!m->llave());
    v.resize(900, 700);
    v.show();
    QCOMPARE(m->llave(), llave);
    // A new key, and none after signing out, go to the deck at once.
    llave = QStringLiteral("tv_pantalla_2");
    v.alCambiarLlave();
    QCOMPARE(m->llave(), llave);
    llave.reset();
    v.alCambiarLlave();
    QCOMPARE(m->llave(), std::nullopt);
    // Lets the requests started by these keys finish while the service still exists.
    QTRY_VERIFY(!m->pidiendo());
}

void PruebaVistaEntrenar::refresco_data()
{
    QTest::addColumn<QSize>("tam");
    QTest::addColumn<int>("pedidos");
    QTest::newRow("estrecha: F5 recarga") << QSize(700, 900) << 1;
    QTest::newRow("ancha: sin acción de recarga") << QSize(1400, 800) << 0;
}

// Counts the card requests caused by F5. The first load also makes requests, so the test waits for
// it to end and measures from there.
void PruebaVistaEntrenar::refresco()
{
    QFETCH(QSize, tam);
    QFETCH(int, pedidos);
    ServicioFalso servicio;
    servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
    static int ronda = 0;
    const QString llave = QStringLiteral("tv_refresco_%1").arg(++ronda);
    auto m = mazo({});
    // The key is captured by copy and stays the same throughout; the row's own number in it lets
    // cuenta() leave out requests from other decks.
    VistaEntrenar v(m.get(), [llave] { return std::optional(llave); }, false, true, nullptr);
    v.resize(tam);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTRY_VERIFY(!m->pidiendo());
    const auto cuenta = [&] {
        int n = 0;
        for (const auto& p : servicio.peticiones(QStringLiteral("GET"), QStringLiteral("/v1/cards/next")))
            n += p.llave() == llave;
        return n;
    };
    // Taken after the first load, so the difference at the end is due to F5 alone.
    const int antes = cuenta();
    QTest::keyClick(&v, Qt::Key_F5);
    // The reload asks at once; the wide form starts nothing.
    QCOMPARE(m->pidiendo(), pedidos > 0);
    QTRY_VERIFY(!m->pidiendo());
    QCOMPARE(cuenta() - antes, pedidos);
}

// Compares whole screens with stored captures. Each scene is played with the animation clock to a
// known instant first, so the frame doesn't depend on how fast the machine is.
void PruebaVistaEntrenar::capturas()
{
    // Still frames: no entrance, no typing.
    Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), true);
    const auto enLienzo = [](QWidget* vista, QSize tam) {
        auto* fondo = new QWidget;
        fondo->setAutoFillBackground(false);
        fondo->resize(tam);
        vista->setParent(fondo);
        vista->setGeometry(fondo->rect());
        return fondo;
    };
    // A plain backdrop behind the view. It asks for the window colour on each paint, so a repaint
    // picks up whatever colour applies then.
    struct Lienzo : QWidget {
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.fillRect(rect(), fondoVentana().actual());
        }
    };
    // Shown, with every entrance played to its end.
    const auto mostrar = [this](QWidget* w) {
        w->show();
        QApplication::processEvents();
        // 150 steps of 0.02 play 3 s of animation. Events are processed before, so the widgets
        // have been shown when the ticks start, and after, so the last state is painted.
        for (int i = 0; i < 150; ++i) {
            t_ += 0.02;
            Reloj::compartido().latir();
        }
        QApplication::processEvents();
    };
    // Builds, plays, compares and removes one screen. The view is a child of the backdrop, so
    // deleting the backdrop removes it too, before the caller's deck goes out of scope.
    const auto pantalla = [&](Mazo* m, QSize tam, const QString& nombre) {
        auto* fondo = new Lienzo;
        repintarConTema(fondo);
        fondo->resize(tam);
        auto* v = new VistaEntrenar(m, {}, false, true, nullptr, fondo);
        v->setGeometry(fondo->rect());
        mostrar(fondo);
        verificarCaptura(fondo, nombre, {v});
        delete fondo;
    };
    Q_UNUSED(enLienzo);

    API::Aportes aportes;
    aportes.answered = 1234;
    aportes.streakDays = 4;
    aportes.today = 7;
    aportes.accuracyOnGold = 0.91;
    aportes.contributedTo = {QStringLiteral("tavro-3"), QStringLiteral("decision_base-final")};

    {
        auto m = mazo({tarjeta(1, 4, 2)});
        pantalla(m.get(), QSize(1400, 860), QStringLiteral("entrenar-ancha-lineas"));
        pantalla(m.get(), QSize(700, 900), QStringLiteral("entrenar-estrecha-lineas"));
    }
    {
        auto m = mazo({deTexto(2)});
        pantalla(m.get(), QSize(1400, 860), QStringLiteral("entrenar-ancha-texto"));
        pantalla(m.get(), QSize(700, 900), QStringLiteral("entrenar-estrecha-texto"));
        // 500 is under 520, so the round is compact, and 1000 is over 1.1 × 500, so it is also
        // wide.
        pantalla(m.get(), QSize(1000, 500), QStringLiteral("entrenar-compacta"));
    }
    {
        auto m = mazo({tarjeta(3, 8, 5)});
        pantalla(m.get(), QSize(1400, 860), QStringLiteral("entrenar-ancha-ocho"));
    }
    for (const QString& caso : {QStringLiteral("vacio"), QStringLiteral("sinConexion")}) {
        ServicioFalso servicio;
        if (caso == u"sinConexion")
            servicio.ponerRespuestaTarjetas(QStringLiteral("es"), ServicioFalso::json(QJsonObject{{"detail", "No"}}, 503));
        else
            servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
        // Declared after the service, so the deck is destroyed first in each pass and doesn't
        // outlive what it talks to.
        Mazo m(nullptr, reloj);
        m.usarLlave(QStringLiteral("tv_captura_") + caso);
        QTRY_VERIFY(!m.pidiendo());
        pantalla(&m, QSize(1000, 700), QStringLiteral("entrenar-") + caso);
    }
    {
        // Both sheets, with counters from the service.
        ServicioFalso servicio;
        servicio.ponerTarjetas(QStringLiteral("es"), QJsonArray{});
        servicio.ponerAportes(QJsonObject{{"answered", 1234},
                                          {"today", 7},
                                          {"streak_days", 4},
                                          {"accuracy_on_gold", 0.91},
                                          {"contributed_to", QJsonArray{"tavro-3", "decision_base-final"}}});
        Mazo m(nullptr, reloj);
        m.usarLlave(QStringLiteral("tv_captura_hojas"));
        // The sheets are made only after the counters arrive, so their figures are there for the
        // capture.
        QTRY_VERIFY(m.aportes().has_value());
        for (ExplicacionContador cual : {ExplicacionContador::hoy, ExplicacionContador::racha}) {
            HojaContador h(&m, cual);
            // The sheet is a local here. If closing it deleted it, it would be destroyed a second
            // time at the end of the loop body.
            h.setAttribute(Qt::WA_DeleteOnClose, false);
            mostrar(&h);
            verificarCaptura(&h, QStringLiteral("entrenar-hoja-") + valorCrudo(cual), {&h});
        }
    }
    // The burst is itself movement, so reduced motion goes off before the celebration is captured.
    Preferencias::compartidas().poner(QStringLiteral("menosMovimiento"), false);
    {
        // A celebration mid-burst: the clock stops 0.5 s in.
        QList<API::Tarjeta> cartas;
        for (int i = 0; i < 12; ++i)
            cartas << tarjeta(i + 10, 3, 1);
        auto m = mazo(cartas);
        auto* fondo = new Lienzo;
        repintarConTema(fondo);
        fondo->resize(1400, 860);
        auto* v = new VistaEntrenar(m.get(), {}, false, true, nullptr, fondo);
        v->setGeometry(fondo->rect());
        mostrar(fondo);
        // After each of the first nine answers 50 ticks play 1 s, so the next card has settled.
        // The tenth leaves the loop before its ticks, so the loop below starts from the first
        // instant of the burst.
        for (int i = 0; i < 10; ++i) {
            reloj->avanzar(1s);
            QVERIFY(m->responder(Veredicto::agree, std::nullopt));
            QApplication::processEvents();
            if (i == 9)
                break; // the tenth: the burst starts now
            for (int k = 0; k < 50; ++k) {
                t_ += 0.02;
                Reloj::compartido().latir();
            }
            QApplication::processEvents();
        }
        // 25 × 0.02 is the 0.5 s wanted. Only the animation clock moves, so the badge's 2.2 s on
        // the deck's clock don't run and it is still up for the capture.
        for (int i = 0; i < 25; ++i) {
            t_ += 0.02;
            Reloj::compartido().latir();
        }
        QApplication::processEvents();
        auto* celebracion = v->findChild<CelebracionVista*>();
        QVERIFY(celebracion && celebracion->visible());
        verificarCaptura(fondo, QStringLiteral("entrenar-celebracion"), {celebracion});
        delete fondo;
    }
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a source file, so its generated code has to be included at the end.
QTEST_MAIN(PruebaVistaEntrenar)
#include "PruebaVistaEntrenar.moc"
