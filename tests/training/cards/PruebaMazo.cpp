#include "platform/Preferencias.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"
#include "training/cards/Mazo.h"

#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;
using Estado = Mazo::Estado;
using Idioma = Mazo::Idioma;
using Veredicto = Mazo::Veredicto;
using Motivo = Mazo::Celebracion::Motivo;
using Ids = QList<qint64>;

Q_DECLARE_METATYPE(Estado)
Q_DECLARE_METATYPE(Idioma)
Q_DECLARE_METATYPE(Veredicto)
Q_DECLARE_METATYPE(std::optional<API::Respuesta>)

namespace {

// Fresh keys for every test row: replies still on their way from an earlier row carry other keys
// and are left out of every count.
QString kLlave;
QString kOtra;

QJsonObject carta(qint64 id, const QString& lang = QStringLiteral("es"))
{
    return QJsonObject{{"id", id},
                       {"lang", lang},
                       {"question", QJsonObject{{"ask", QStringLiteral("¿Sí o no?")}, {"type", "binary"}}},
                       {"tavro", QJsonObject{{"answer", true}, {"confidence", 0.7}}}};
}

QJsonArray cartas(const Ids& ids, const QString& lang = QStringLiteral("es"))
{
    QJsonArray a;
    for (qint64 id : ids)
        a.append(carta(id, lang));
    return a;
}

Ids idsDe(const QList<API::Tarjeta>& tarjetas)
{
    Ids ids;
    for (const API::Tarjeta& t : tarjetas)
        ids << t.id;
    return ids;
}

QJsonObject contadores(int today, int racha)
{
    return QJsonObject{{"answered", 50}, {"today", today}, {"streak_days", racha}, {"contributed_to", QJsonArray{"tavro-3"}}};
}

// "racha 5", "diez 10", or empty for nothing.
QString escribir(const std::optional<Motivo>& m)
{
    if (!m)
        return {};
    if (const auto* r = std::get_if<Mazo::Celebracion::Racha>(&*m))
        return QStringLiteral("racha %1").arg(r->dias);
    return QStringLiteral("diez %1").arg(std::get<Mazo::Celebracion::Diez>(*m).cuantas);
}

ServicioFalso::Respuesta error(int estado)
{
    return ServicioFalso::json(QJsonObject{{"detail", QStringLiteral("Algo salió mal.")}}, estado);
}

} // namespace

class PruebaMazo : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    RelojVirtual* reloj = nullptr;
    int ronda = 0;

    static bool nuestra(const QString& llave) { return llave == kLlave || llave == kOtra; }
    QList<ServicioFalso::Peticion> peticiones(const QString& metodo, const QString& ruta) const
    {
        QList<ServicioFalso::Peticion> lista;
        for (const auto& p : servicio->peticiones(metodo, ruta))
            if (nuestra(p.llave()))
                lista << p;
        return lista;
    }
    ServicioFalso::Peticion ultima(const QString& ruta) const { return peticiones(QStringLiteral("GET"), ruta).last(); }
    int pedidos() const { return int(peticiones(QStringLiteral("GET"), QStringLiteral("/v1/cards/next")).size()); }
    int cargas() const { return int(peticiones(QStringLiteral("GET"), QStringLiteral("/v1/cards/me")).size()); }
    int retenidas() const
    {
        int n = 0;
        for (const auto& p : servicio->tarjetasRetenidas())
            n += nuestra(p.llave());
        return n;
    }
    QList<ServicioFalso::Voto> votos() const
    {
        QList<ServicioFalso::Voto> lista;
        for (const auto& v : servicio->votos())
            if (nuestra(v.llave))
                lista << v;
        return lista;
    }
    Ids votados() const
    {
        Ids ids;
        for (const auto& v : votos())
            ids << v.id;
        return ids;
    }

    // A deck with `llave` whose first request and counters load have ended.
    std::unique_ptr<Mazo> mazo(const std::optional<QString>& llave = kLlave)
    {
        auto m = std::make_unique<Mazo>(nullptr, reloj);
        m->usarLlave(llave);
        quieto(*m, llave ? 1 : 0);
        return m;
    }
    // Waits until the deck has no request in flight and the service got `n` counters loads (their
    // replies may still be on their way).
    void quieto(const Mazo& m, int n)
    {
        QTRY_VERIFY(!m.pidiendo());
        QTRY_COMPARE(cargas(), n);
        QTest::qWait(0);
    }
    // Answers after the window.
    bool responder(Mazo& m, Veredicto v = Veredicto::agree, std::optional<API::Respuesta> r = std::nullopt)
    {
        reloj->avanzar(Mazo::ventanaRespuesta);
        return m.responder(v, r);
    }

private slots:
    void initTestCase() { servicio = new ServicioFalso(this); }

    void init()
    {
        servicio->limpiar();
        Preferencias::compartidas().poner(QStringLiteral("idiomaTarjetas"), QStringLiteral("es"));
        delete reloj;
        reloj = new RelojVirtual();
        ++ronda;
        kLlave = QStringLiteral("tv_a%1").arg(ronda);
        kOtra = QStringLiteral("tv_b%1").arg(ronda);
    }

    // Every deck of the row is gone by now: no flush of theirs still waits on the clock, which
    // the next row deletes.
    void cleanup() { QVERIFY(!reloj->proximo()); }

    void idiomaInicial_data();
    void idiomaInicial();
    void racha_data();
    void racha();
    void celebracion_data();
    void celebracion();
    void celebracionAlResponder_data();
    void celebracionAlResponder();
    void ventana_data();
    void ventana();
    void voto_data();
    void voto();
    void reglaDeHoy_data();
    void reglaDeHoy();
    void respuestasDeTarjetas_data();
    void respuestasDeTarjetas();
    void ambos_data();
    void ambos();
    void ultimaTarjeta_data();
    void ultimaTarjeta();
    void esperasDelEnvio_data();
    void esperasDelEnvio();
    void votoDuranteLaEspera();
    void llaveDuranteElEnvio();
    void votosSinLlave();
    void votosTrasRevocarLlave_data();
    void votosTrasRevocarLlave();
    void envioSinMazo_data();
    void envioSinMazo();
    void usarLlave_data();
    void usarLlave();
    void recargar_data();
    void recargar();
    void cambioDeIdioma();
    void idiomaDuranteElPedido();
    void llaveDuranteElPedido_data();
    void llaveDuranteElPedido();
    void salirDuranteElPedido_data();
    void salirDuranteElPedido();
    void contadoresRechazados();
    void contadoresDeOtraLlave();
};

void PruebaMazo::idiomaInicial_data()
{
    QTest::addColumn<QString>("guardado"); // "-" when nothing is stored
    QTest::addColumn<QStringList>("preferidos");
    QTest::addColumn<Idioma>("idioma");

    QTest::newRow("ambos guardado") << "ambos" << QStringList{"en-US"} << Idioma::ambos;
    QTest::newRow("es guardado") << "es" << QStringList{"en-US"} << Idioma::es;
    QTest::newRow("nada, ingles") << "-" << QStringList{"en-GB", "es"} << Idioma::en;
    QTest::newRow("nada, espanol") << "-" << QStringList{"es-PR", "en"} << Idioma::es;
    QTest::newRow("nada, sin preferencias") << "-" << QStringList{} << Idioma::es;
    QTest::newRow("fr guardado cuenta como nada") << "fr" << QStringList{"en"} << Idioma::en;
    QTest::newRow("vacio guardado cuenta como nada") << "" << QStringList{"de"} << Idioma::es;
    QTest::newRow("EN no es en") << "EN" << QStringList{"es"} << Idioma::es;
}

void PruebaMazo::idiomaInicial()
{
    QFETCH(QString, guardado);
    QFETCH(QStringList, preferidos);
    QFETCH(Idioma, idioma);
    const std::optional<QString> g = guardado == u"-" ? std::nullopt : std::optional(guardado);
    QCOMPARE(Mazo::idiomaInicial(g, preferidos), idioma);
    if (g) { // a new deck takes the stored value, and writes nothing
        Preferencias::compartidas().poner(QStringLiteral("idiomaTarjetas"), *g);
        Mazo m(nullptr, reloj);
        if (Mazo::idiomaDe(*g))
            QCOMPARE(m.idioma(), idioma);
        QCOMPARE(Preferencias::compartidas().texto(QStringLiteral("idiomaTarjetas")), *g);
    }
}

void PruebaMazo::racha_data()
{
    QTest::addColumn<int>("today"); // -1: no counters
    QTest::addColumn<int>("dias");
    QTest::addColumn<int>("hoy");
    QTest::addColumn<int>("racha");

    QTest::newRow("sin contadores ni respuestas") << -1 << 0 << 0 << 0;
    QTest::newRow("sin contadores, con respuestas") << -1 << 0 << 3 << 1;
    QTest::newRow("servicio ya conto hoy") << 2 << 4 << 2 << 4;
    QTest::newRow("primer respuesta del dia") << 0 << 4 << 1 << 5;
    QTest::newRow("nada hoy") << 0 << 4 << 0 << 4;
}

void PruebaMazo::racha()
{
    QFETCH(int, today);
    QFETCH(int, dias);
    QFETCH(int, hoy);
    QFETCH(int, racha);
    std::optional<API::Aportes> a;
    if (today >= 0)
        a = API::Aportes{10, today, dias, std::nullopt, {}};
    QCOMPARE(Mazo::calcularRacha(a, hoy), qint64(racha));
}

void PruebaMazo::celebracion_data()
{
    QTest::addColumn<int>("antes");
    QTest::addColumn<int>("despues");
    QTest::addColumn<bool>("conAportes");
    QTest::addColumn<int>("hoy");
    QTest::addColumn<QString>("motivo");

    QTest::newRow("racha crece") << 4 << 5 << true << 1 << "racha 5";
    QTest::newRow("racha gana a la decima") << 4 << 5 << true << 10 << "racha 5";
    QTest::newRow("decima sin racha") << 5 << 5 << true << 10 << "diez 10";
    QTest::newRow("sin contadores no hay racha") << 0 << 1 << false << 1 << "";
    QTest::newRow("sin contadores, la decima") << 1 << 1 << false << 10 << "diez 10";
    QTest::newRow("vigesima") << 1 << 1 << false << 20 << "diez 20";
    QTest::newRow("nada") << 5 << 5 << true << 11 << "";
}

void PruebaMazo::celebracion()
{
    QFETCH(int, antes);
    QFETCH(int, despues);
    QFETCH(bool, conAportes);
    QFETCH(int, hoy);
    QFETCH(QString, motivo);
    QCOMPARE(escribir(Mazo::motivoCelebracion(antes, despues, conAportes, hoy)), motivo);
}

void PruebaMazo::celebracionAlResponder_data()
{
    QTest::addColumn<bool>("conAportes");
    QTest::addColumn<QList<int>>("celebran"); // the answers (1-based) that celebrate
    QTest::addColumn<QList<int>>("valores");  // and what each celebrates (streak or count)

    QTest::newRow("racha al primer voto") << true << QList<int>{1, 10} << QList<int>{5, 10};
    QTest::newRow("sin contadores, solo la decima") << false << QList<int>{10} << QList<int>{10};
}

void PruebaMazo::celebracionAlResponder()
{
    QFETCH(bool, conAportes);
    QFETCH(QList<int>, celebran);
    QFETCH(QList<int>, valores);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Counters the deck cannot read leave it without any.
    servicio->ponerAportes(conAportes ? contadores(0, 4) : QJsonObject{});
    auto m = mazo();
    if (conAportes)
        QTRY_VERIFY(m->aportes());
    // Votes that never get through keep the service's count of today away.
    servicio->ponerVotos(QList<ServicioFalso::Respuesta>(30, error(500)), kLlave);
    servicio->retenerTarjetas();
    QList<int> vistas, vistos;
    std::optional<QUuid> ultima;
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(responder(*m));
        if (m->celebracion() && m->celebracion()->id != ultima) {
            ultima = m->celebracion()->id;
            vistas << i;
            const Motivo& motivo = m->celebracion()->motivo;
            if (const auto* r = std::get_if<Mazo::Celebracion::Racha>(&motivo))
                vistos << int(r->dias);
            else
                vistos << std::get<Mazo::Celebracion::Diez>(motivo).cuantas;
        }
    }
    QVERIFY(!m->aportes() || m->aportes()->today == 0);
    QCOMPARE(vistas, celebran);
    QCOMPARE(vistos, valores);
    servicio->soltarTarjetas();
    QTRY_VERIFY(!m->pidiendo()); // nothing left on its way
}

void PruebaMazo::ventana_data()
{
    QTest::addColumn<int>("cuantas");
    QTest::addColumn<QList<int>>("esperas"); // ms before each answer
    QTest::addColumn<QList<bool>>("tomadas");

    QTest::newRow("al mostrarse") << 5 << QList<int>{0} << QList<bool>{false};
    QTest::newRow("justo antes") << 5 << QList<int>{599} << QList<bool>{false};
    QTest::newRow("justo a tiempo") << 5 << QList<int>{600} << QList<bool>{true};
    QTest::newRow("dos seguidas") << 5 << QList<int>{600, 0, 599, 1} << QList<bool>{true, false, false, true};
    QTest::newRow("mazo vacio") << 0 << QList<int>{600} << QList<bool>{false};
}

void PruebaMazo::ventana()
{
    QFETCH(int, cuantas);
    QFETCH(QList<int>, esperas);
    QFETCH(QList<bool>, tomadas);

    Ids ids;
    for (int i = 1; i <= cuantas; ++i)
        ids << i;
    servicio->ponerTarjetas(QStringLiteral("es"), cartas(ids));
    servicio->retenerTarjetas();
    auto m = std::make_unique<Mazo>(nullptr, reloj);
    m->usarLlave(kLlave);
    QTRY_COMPARE(retenidas(), 1);
    reloj->avanzar(5s); // the cards arrive later: the window opens when they are shown
    servicio->soltarTarjetas();
    quieto(*m, 1);
    servicio->retenerTarjetas();
    for (qsizetype i = 0; i < esperas.size(); ++i) {
        reloj->avanzar(std::chrono::milliseconds(esperas[i]));
        const Ids antes = idsDe(m->tarjetas());
        const int hoy = m->hoy();
        const auto cola = m->cola();
        QCOMPARE(m->responder(Veredicto::agree, std::nullopt), tomadas[i]);
        if (!tomadas[i]) {
            QCOMPARE(idsDe(m->tarjetas()), antes);
            QCOMPARE(m->hoy(), hoy);
            QCOMPARE(m->cola(), cola);
        } else {
            QCOMPARE(idsDe(m->tarjetas()), antes.mid(1));
            QCOMPARE(m->hoy(), hoy + 1);
            QCOMPARE(m->cola().size(), cola.size() + 1);
        }
    }
    servicio->soltarTarjetas();
    QTRY_VERIFY(!m->pidiendo()); // nothing left on its way
}

void PruebaMazo::voto_data()
{
    QTest::addColumn<Veredicto>("veredicto");
    QTest::addColumn<std::optional<API::Respuesta>>("respuesta");
    QTest::addColumn<QString>("cuerpo");

    QTest::newRow("agree") << Veredicto::agree << std::optional(API::Respuesta::no()) << R"({"verdict":"agree"})";
    QTest::newRow("unsure") << Veredicto::unsure << std::optional(API::Respuesta::si()) << R"({"verdict":"unsure"})";
    QTest::newRow("disagree no") << Veredicto::disagree << std::optional(API::Respuesta::no())
                                 << R"({"answer":false,"verdict":"disagree"})";
    QTest::newRow("disagree si") << Veredicto::disagree << std::optional(API::Respuesta::si())
                                 << R"({"answer":true,"verdict":"disagree"})";
    QTest::newRow("disagree nombre") << Veredicto::disagree << std::optional(API::Respuesta::nombre(QStringLiteral("Salir ya")))
                                     << R"({"answer":"Salir ya","verdict":"disagree"})";
    QTest::newRow("disagree sin respuesta") << Veredicto::disagree << std::optional<API::Respuesta>()
                                            << R"({"verdict":"disagree"})";
}

void PruebaMazo::voto()
{
    QFETCH(Veredicto, veredicto);
    QFETCH(std::optional<API::Respuesta>, respuesta);
    QFETCH(QString, cuerpo);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({7, 8, 9, 10, 11, 12}));
    auto m = mazo();
    QVERIFY(responder(*m, veredicto, respuesta));
    QCOMPARE(m->cola().size(), 1); // left in the queue while it is sent
    QCOMPARE(m->cola().first().id, 7);
    QCOMPARE(m->cola().first().respuesta, veredicto == Veredicto::disagree ? respuesta : std::nullopt);
    QTRY_VERIFY(!m->enviando());
    QVERIFY(m->cola().isEmpty());
    const auto enviados = votos();
    QCOMPARE(enviados.size(), 1);
    QCOMPARE(enviados.first().id, 7);
    QCOMPARE(enviados.first().llave, kLlave);
    QCOMPARE(QString::fromUtf8(QJsonDocument(enviados.first().cuerpo).toJson(QJsonDocument::Compact)), cuerpo);
}

void PruebaMazo::reglaDeHoy_data()
{
    QTest::addColumn<bool>("votosAtascados");
    QTest::addColumn<int>("hoy");

    // While answers are queued the local count stays ahead of the service's.
    QTest::newRow("dos en cola") << true << 2;
    QTest::newRow("cola vacia") << false << 7;
}

void PruebaMazo::reglaDeHoy()
{
    QFETCH(bool, votosAtascados);
    QFETCH(int, hoy);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7, 8}));
    auto m = mazo();
    QCOMPARE(m->hoy(), 0);
    if (votosAtascados)
        servicio->ponerVotos({error(500), error(500), error(500)}, kLlave);
    QVERIFY(responder(*m));
    QVERIFY(responder(*m));
    QCOMPARE(m->hoySinEnviar(), 2);
    servicio->ponerAportes(contadores(7, 3));
    if (votosAtascados) {
        QTRY_VERIFY(reloj->hayPasoEn(2000));
        esperar(m->cargarAportes(kLlave));
        QCOMPARE(m->cola().size(), 2);
    } else {
        QTRY_VERIFY(!m->enviando()); // the flush ends and loads the counters by itself
        QCOMPARE(m->hoySinEnviar(), 0);
        QTRY_COMPARE(cargas(), 2);
    }
    QTRY_COMPARE(m->aportes()->today, 7);
    QCOMPARE(m->hoy(), hoy);
}

void PruebaMazo::respuestasDeTarjetas_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<Estado>("esperado");
    QTest::addColumn<Ids>("ids");

    QTest::newRow("cards vacio") << 200 << QByteArray(R"({"cards": []})") << Estado::vacio << Ids{};
    QTest::newRow("no es JSON") << 200 << QByteArray("<html>") << Estado::sinConexion << Ids{};
    QTest::newRow("JSON escalar") << 200 << QByteArray("3") << Estado::sinConexion << Ids{};
    QTest::newRow("lista arriba") << 200 << QByteArray(R"([{"id": 1}])") << Estado::vacio << Ids{};
    QTest::newRow("sin cards") << 200 << QByteArray(R"({"tarjetas": []})") << Estado::vacio << Ids{};
    QTest::newRow("cards no lista") << 200 << QByteArray(R"({"cards": {"id": 1}})") << Estado::vacio << Ids{};
    const QByteArray buena = QJsonDocument(carta(4)).toJson(QJsonDocument::Compact);
    QTest::newRow("objeto y texto") << 200 << QByteArray(R"({"cards": [)" + buena + R"(, "x"]})") << Estado::vacio << Ids{};
    QTest::newRow("una invalida se salta") << 200 << QByteArray(R"({"cards": [{"id": "1"}, )" + buena + "]}") << Estado::listo
                                           << Ids{4};
    QTest::newRow("error del servicio") << 500 << QByteArray(R"({"detail": "No"})") << Estado::sinConexion << Ids{};
    QTest::newRow("llave rechazada") << 401 << QByteArray(R"({"detail": "No"})") << Estado::sinConexion << Ids{};
}

void PruebaMazo::respuestasDeTarjetas()
{
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(Estado, esperado);
    QFETCH(Ids, ids);

    servicio->ponerRespuestaTarjetas(QStringLiteral("es"), ServicioFalso::texto(cuerpo, estado, "application/json"));
    auto m = mazo();
    QCOMPARE(m->estado(), esperado);
    QCOMPARE(idsDe(m->tarjetas()), ids);
    const auto p = ultima(QStringLiteral("/v1/cards/next"));
    QCOMPARE(p.consulta.toString(), QStringLiteral("lang=es&n=10"));
    QCOMPARE(p.llave(), kLlave);
    QCOMPARE(pedidos(), 1); // a failure is not retried by itself
}

void PruebaMazo::ambos_data()
{
    QTest::addColumn<int>("fallaEs"); // status of a failing language, 0 when it works
    QTest::addColumn<int>("fallaEn");
    QTest::addColumn<Ids>("ids");
    QTest::addColumn<Estado>("estado");

    QTest::newRow("intercaladas") << 0 << 0 << Ids{1, 101, 2, 3} << Estado::listo;
    QTest::newRow("falla el ingles") << 0 << 500 << Ids{} << Estado::sinConexion;
    QTest::newRow("falla el espanol") << 503 << 0 << Ids{} << Estado::sinConexion;
}

void PruebaMazo::ambos()
{
    QFETCH(int, fallaEs);
    QFETCH(int, fallaEn);
    QFETCH(Ids, ids);
    QFETCH(Estado, estado);

    Preferencias::compartidas().poner(QStringLiteral("idiomaTarjetas"), QStringLiteral("ambos"));
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    servicio->ponerTarjetas(QStringLiteral("en"), cartas({101}, QStringLiteral("en")));
    if (fallaEs)
        servicio->ponerRespuestaTarjetas(QStringLiteral("es"), error(fallaEs));
    if (fallaEn)
        servicio->ponerRespuestaTarjetas(QStringLiteral("en"), error(fallaEn));
    servicio->retenerTarjetas();
    Mazo m(nullptr, reloj);
    QCOMPARE(m.idioma(), Idioma::ambos);
    m.usarLlave(kLlave);
    QTRY_COMPARE(retenidas(), 2); // both are out before either is answered
    QStringList consultas;
    for (const auto& p : peticiones(QStringLiteral("GET"), QStringLiteral("/v1/cards/next")))
        consultas << p.consulta.toString();
    consultas.sort();
    QCOMPARE(consultas, (QStringList{"lang=en&n=6", "lang=es&n=6"}));
    servicio->soltarTarjetas();
    quieto(m, 1);
    QCOMPARE(idsDe(m.tarjetas()), ids);
    QCOMPARE(m.estado(), estado);
}

void PruebaMazo::ultimaTarjeta_data()
{
    QTest::addColumn<bool>("conPedido");

    QTest::newRow("con un pedido en vuelo") << true;
    QTest::newRow("sin llave") << false;
}

// A deck of 5: the first answer asks for more, and with that request in flight no other starts.
void PruebaMazo::ultimaTarjeta()
{
    QFETCH(bool, conPedido);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5}));
    auto m = mazo();
    QCOMPARE(m->estado(), Estado::listo);
    if (conPedido)
        servicio->retenerTarjetas();
    else
        m->usarLlave(std::nullopt);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(responder(*m));
        QCOMPARE(m->pidiendo(), conPedido);
        if (conPedido)
            QTRY_COMPARE(retenidas(), 1);
    }
    QVERIFY(m->tarjetas().isEmpty());
    QCOMPARE(pedidos(), conPedido ? 2 : 1);
    QCOMPARE(m->estado(), conPedido ? Estado::listo : Estado::vacio);
    if (conPedido) { // the same cards again: all taken already
        servicio->soltarTarjetas();
        QTRY_VERIFY(!m->pidiendo());
        QCOMPARE(m->estado(), Estado::vacio);
    }
    if (!conPedido)
        QCOMPARE(m->cola().size(), 5); // without a key the votes wait
}

void PruebaMazo::esperasDelEnvio_data()
{
    QTest::addColumn<int>("cuantos");
    QTest::addColumn<QList<int>>("estados"); // replies to the attempts, in order; -1 is a cut transfer
    QTest::addColumn<QList<int>>("esperas"); // ms waited after each failure that waits
    QTest::addColumn<Ids>("intentos");       // card id of every attempt

    QTest::newRow("siete errores") << 1 << QList<int>{500, 500, 500, 500, 500, 500, 500}
                                   << QList<int>{2000, 4000, 8000, 16000, 32000, 60000, 60000} << Ids{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("un exito reinicia") << 2 << QList<int>{500, 502, 204, 500} << QList<int>{2000, 4000, 2000}
                                       << Ids{1, 1, 1, 2, 2};
    QTest::newRow("404 se descarta al instante") << 2 << QList<int>{404} << QList<int>{} << Ids{1, 2};
    QTest::newRow("429 demasiados votos") << 1 << QList<int>{4291} << QList<int>{30000} << Ids{1, 1};
    QTest::newRow("429 de otro tipo") << 1 << QList<int>{4292} << QList<int>{1000} << Ids{1, 1};
    QTest::newRow("429 sin tipo") << 1 << QList<int>{429} << QList<int>{1000} << Ids{1, 1};
    QTest::newRow("429 no toca el retraso") << 1 << QList<int>{500, 4291, 500} << QList<int>{2000, 30000, 4000}
                                            << Ids{1, 1, 1, 1};
    QTest::newRow("transferencia cortada") << 1 << QList<int>{-1, -1} << QList<int>{2000, 4000} << Ids{1, 1, 1};
}

void PruebaMazo::esperasDelEnvio()
{
    QFETCH(int, cuantos);
    QFETCH(QList<int>, estados);
    QFETCH(QList<int>, esperas);
    QFETCH(Ids, intentos);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7}));
    auto m = mazo();
    QList<ServicioFalso::Respuesta> guion;
    for (int e : estados) {
        if (e == -1)
            guion << ServicioFalso::Respuesta{200, "{\"ok\": true}", {}, 3};
        else if (e == 4291)
            guion << ServicioFalso::fallaVoto(429, QStringLiteral("demasiados_votos"));
        else if (e == 4292)
            guion << ServicioFalso::fallaVoto(429, QStringLiteral("limite"));
        else
            guion << (e < 300 ? ServicioFalso::vacia(e) : ServicioFalso::fallaVoto(e));
    }
    servicio->ponerVotos(guion, kLlave);
    // All the votes are queued before the first reply comes back.
    servicio->retenerTarjetas();
    for (int i = 0; i < cuantos; ++i)
        QVERIFY(responder(*m));
    for (int espera : std::as_const(esperas)) {
        QTRY_VERIFY(reloj->hayPasoEn(espera));
        const int hechos = int(votos().size());
        reloj->avanzar(std::chrono::milliseconds(espera - 1));
        QVERIFY(reloj->hayPasoEn(1)); // not a moment earlier
        reloj->avanzar(1ms);
        QTRY_VERIFY(int(votos().size()) > hechos); // sent again (and the next vote too, after a success)
    }
    QTRY_VERIFY(!m->enviando());
    QVERIFY(m->cola().isEmpty());
    QCOMPARE(votados(), intentos);
    QCOMPARE(m->hoySinEnviar(), 0);
    servicio->soltarTarjetas();
    QTRY_VERIFY(!m->pidiendo()); // nothing left on its way
}

// A vote answered while the flush waits goes out with that flush, after the older one.
void PruebaMazo::votoDuranteLaEspera()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7}));
    auto m = mazo();
    servicio->ponerVotos({error(500)}, kLlave);
    QVERIFY(responder(*m));
    QTRY_VERIFY(reloj->hayPasoEn(2000));
    QVERIFY(responder(*m));
    QCOMPARE(m->cola().size(), 2);
    QCOMPARE(votados(), (Ids{1}));
    reloj->avanzar(1400ms);
    QTRY_VERIFY(!m->enviando());
    QCOMPARE(votados(), (Ids{1, 1, 2}));
    QVERIFY(m->cola().isEmpty());
}

// The flush keeps the key it began with; the next flush takes the new one.
void PruebaMazo::llaveDuranteElEnvio()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7}));
    auto m = mazo();
    servicio->ponerVotos({error(500)}, kLlave);
    QVERIFY(responder(*m));
    QTRY_VERIFY(reloj->hayPasoEn(2000));
    m->usarLlave(kOtra);
    QVERIFY(responder(*m));
    reloj->avanzar(2000ms);
    QTRY_VERIFY(!m->enviando());
    QVERIFY(responder(*m));
    QTRY_VERIFY(!m->enviando());
    QStringList llaves;
    for (const auto& v : votos())
        llaves << QStringLiteral("%1:%2").arg(v.id).arg(v.llave);
    QCOMPARE(llaves, (QStringList{"1:" + kLlave, "1:" + kLlave, "2:" + kLlave, "3:" + kOtra}));
}

// Without a key the votes wait; the first answer after a key is set sends them all, oldest first.
void PruebaMazo::votosSinLlave()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7}));
    auto m = mazo();
    m->usarLlave(std::nullopt);
    QVERIFY(responder(*m));
    QVERIFY(responder(*m));
    QVERIFY(!m->enviando());
    QCOMPARE(m->cola().size(), 2);
    m->usarLlave(kOtra);
    QTRY_VERIFY(!m->enviando());
    quieto(*m, 3); // the key's counters load, then the one after the flush
    QCOMPARE(votados(), (Ids{1, 2}));
    QVERIFY(responder(*m));
    QTRY_VERIFY(!m->enviando());
    QCOMPARE(votados(), (Ids{1, 2, 3}));
    for (const auto& v : votos())
        QCOMPARE(v.llave, kOtra);
}

void PruebaMazo::votosTrasRevocarLlave_data()
{
    QTest::addColumn<bool>("sinLlaveEntreMedias"); // signed out, then in again; else straight to another key

    QTest::newRow("cerrar sesión y volver a entrar") << true;
    QTest::newRow("otra cuenta") << false;
}

// A vote refused because its key was revoked is kept and goes again with the deck's current key;
// no answer is lost, and the votes held while signed out go as soon as a key comes.
void PruebaMazo::votosTrasRevocarLlave()
{
    QFETCH(bool, sinLlaveEntreMedias);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7}));
    auto m = mazo();
    servicio->ponerVotos({error(500)}, kLlave);
    QVERIFY(responder(*m));
    QTRY_VERIFY(reloj->hayPasoEn(2000)); // the flush waits with the old key in hand
    servicio->revocarLlave(kLlave);
    if (sinLlaveEntreMedias)
        m->usarLlave(std::nullopt);
    else
        m->usarLlave(kOtra);
    QVERIFY(responder(*m));
    reloj->avanzar(2000ms);
    QTRY_VERIFY(!m->enviando());
    if (sinLlaveEntreMedias) {
        QCOMPARE(m->cola().size(), 2); // refused, held until a key is set
        m->usarLlave(kOtra);
        QTRY_VERIFY(!m->enviando());
    }
    QVERIFY(m->cola().isEmpty());
    Ids tomados;
    for (const auto& v : votos())
        if (v.llave == kOtra)
            tomados << v.id;
    QCOMPARE(tomados, (Ids{1, 2}));
}

void PruebaMazo::envioSinMazo_data()
{
    QTest::addColumn<bool>("enCamino"); // the deck goes while its vote is out, or while the flush waits
    QTest::addColumn<bool>("sinReloj"); // and its clock goes right after it

    QTest::newRow("voto en camino") << true << false;
    QTest::newRow("voto en camino, el reloj se va") << true << true;
    QTest::newRow("esperando para reintentar") << false << false;
}

// A flush whose deck is gone ends without touching the deck's clock again: the clock may be gone too.
void PruebaMazo::envioSinMazo()
{
    QFETCH(bool, enCamino);
    QFETCH(bool, sinReloj);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6, 7}));
    auto m = mazo();
    std::shared_ptr<ServicioFalso::Emision> voto;
    if (enCamino)
        servicio->transmitir(
            QStringLiteral("/v1/cards/*/vote"),
            [&voto](const ServicioFalso::Peticion& p, auto e) {
                if (p.llave() == kLlave)
                    voto = e;
                else
                    e->terminar(); // a vote of an earlier row
            },
            QStringLiteral("POST"));
    else
        servicio->ponerVotos({error(500)}, kLlave);
    QVERIFY(responder(*m));
    if (enCamino)
        QTRY_VERIFY(voto);
    else
        QTRY_VERIFY(reloj->hayPasoEn(2000));
    m.reset();
    if (sinReloj) {
        delete reloj;
        reloj = new RelojVirtual();
    }
    if (enCamino) {
        voto->cortar(); // a failure that would wait before the next attempt
        // Asked after the cut, the counters come back after the cut vote has been seen.
        esperar(API::pedirAportes(kLlave));
    }
    QCOMPARE(reloj->proximo(), std::nullopt);
}

void PruebaMazo::usarLlave_data()
{
    QTest::addColumn<Ids>("primeras");
    QTest::addColumn<QString>("llave"); // "a" the same key, "b" another, empty none
    QTest::addColumn<Ids>("luego");     // what the service serves afterwards
    QTest::addColumn<int>("pedidos");   // requests after the first
    QTest::addColumn<int>("cargas");    // counters loads after the first
    QTest::addColumn<Ids>("tarjetas");

    QTest::newRow("misma llave con tarjetas") << Ids{1, 2, 3} << "a" << Ids{1, 2, 3, 4} << 0 << 0 << Ids{1, 2, 3};
    QTest::newRow("misma llave sin tarjetas") << Ids{} << "a" << Ids{4} << 1 << 1 << Ids{4};
    QTest::newRow("otra llave") << Ids{1, 2, 3} << "b" << Ids{9, 2, 8} << 1 << 1 << Ids{1, 2, 3, 9, 8};
    QTest::newRow("ninguna") << Ids{1, 2, 3} << QString() << Ids{4} << 0 << 0 << Ids{1, 2, 3};
}

void PruebaMazo::usarLlave()
{
    QFETCH(Ids, primeras);
    QFETCH(QString, llave);
    QFETCH(Ids, luego);
    llave = llave == u"a" ? kLlave : llave == u"b" ? kOtra : QString();
    QFETCH(int, pedidos);
    QFETCH(int, cargas);
    QFETCH(Ids, tarjetas);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas(primeras));
    auto m = mazo();
    servicio->ponerTarjetas(QStringLiteral("es"), cartas(luego));
    const std::optional<QString> nueva = llave.isEmpty() ? std::nullopt : std::optional(llave);
    m->usarLlave(nueva);
    quieto(*m, 1 + cargas);
    QCOMPARE(this->pedidos(), 1 + pedidos);
    QCOMPARE(idsDe(m->tarjetas()), tarjetas);
    QCOMPARE(m->llave(), nueva);
    if (pedidos)
        QCOMPARE(ultima(QStringLiteral("/v1/cards/next")).llave(), llave);
    if (cargas)
        QCOMPARE(ultima(QStringLiteral("/v1/cards/me")).llave(), llave);
}

void PruebaMazo::recargar_data()
{
    QTest::addColumn<Ids>("luego");
    QTest::addColumn<Ids>("tarjetas");
    QTest::addColumn<Estado>("estado");

    QTest::newRow("las mismas no vuelven") << Ids{1, 2, 3} << Ids{} << Estado::vacio;
    QTest::newRow("solo las nuevas") << Ids{3, 4, 1} << Ids{4} << Estado::listo;
}

void PruebaMazo::recargar()
{
    QFETCH(Ids, luego);
    QFETCH(Ids, tarjetas);
    QFETCH(Estado, estado);

    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    auto m = mazo();
    servicio->ponerTarjetas(QStringLiteral("es"), cartas(luego));
    servicio->ponerAportes(contadores(6, 2));
    esperar(m->recargar());
    QCOMPARE(idsDe(m->tarjetas()), tarjetas);
    QCOMPARE(m->estado(), estado);
    QCOMPARE(pedidos(), 2);
    QCOMPARE(m->aportes()->today, 6); // counters reloaded in place
    QCOMPARE(m->hoy(), 6);
}

// A new language is stored and empties the deck; only the cards whose votes wait are not taken again.
void PruebaMazo::cambioDeIdioma()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3, 4, 5, 6}));
    servicio->ponerTarjetas(QStringLiteral("en"), cartas({101}, QStringLiteral("en")));
    auto m = mazo();
    servicio->ponerVotos({error(500)}, kLlave);
    QVERIFY(responder(*m)); // card 1's vote stays queued
    QVERIFY(responder(*m)); // card 2's too, behind it
    QTRY_VERIFY(!m->pidiendo()); // the refill brought nothing new
    const int antes = pedidos();
    m->ponerIdioma(Idioma::es); // the same: nothing
    QCOMPARE(pedidos(), antes);
    QVERIFY(!m->pidiendo());
    servicio->retenerTarjetas();
    m->ponerIdioma(Idioma::ambos);
    QCOMPARE(Preferencias::compartidas().texto(QStringLiteral("idiomaTarjetas")), QStringLiteral("ambos"));
    QVERIFY(m->tarjetas().isEmpty());
    QCOMPARE(m->estado(), Estado::cargando);
    QCOMPARE(m->vistas(), (QSet<qint64>{1, 2}));
    QTRY_COMPARE(retenidas(), 2);
    servicio->soltarTarjetas();
    QTRY_VERIFY(!m->pidiendo());
    QCOMPARE(idsDe(m->tarjetas()), (Ids{101, 3, 4, 5, 6}));
    QCOMPARE(m->estado(), Estado::listo);
}

// Cards asked for in the old language that arrive after a change are not taken; the new
// language is asked for instead.
void PruebaMazo::idiomaDuranteElPedido()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    servicio->ponerTarjetas(QStringLiteral("en"), cartas({101, 102}, QStringLiteral("en")));
    servicio->retenerTarjetas();
    Mazo m(nullptr, reloj);
    m.usarLlave(kLlave);
    QTRY_COMPARE(retenidas(), 1);
    m.ponerIdioma(Idioma::en);
    servicio->soltarTarjetas();
    QTRY_COMPARE(pedidos(), 2);
    quieto(m, 1);
    QCOMPARE(ultima(QStringLiteral("/v1/cards/next")).consulta.queryItemValue(QStringLiteral("lang")), QStringLiteral("en"));
    QCOMPARE(idsDe(m.tarjetas()), (Ids{101, 102}));
    QCOMPARE(m.estado(), Estado::listo);
}

void PruebaMazo::llaveDuranteElPedido_data()
{
    QTest::addColumn<bool>("revocada"); // the old key is refused (401) by the time its request is answered
    QTest::newRow("la vieja ya no vale") << true;
    QTest::newRow("la vieja aún vale") << false;
}

// Cards asked with the key of an earlier sign-in that answer after a new sign-in are not the new
// deck's, refused or not: they are dropped and the new key asks again.
void PruebaMazo::llaveDuranteElPedido()
{
    QFETCH(bool, revocada);
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    servicio->retenerTarjetas();
    Mazo m(nullptr, reloj);
    m.usarLlave(kLlave);
    QTRY_COMPARE(retenidas(), 1);
    if (revocada)
        servicio->revocarLlave(kLlave);
    m.usarLlave(kOtra);
    servicio->soltarTarjetas();
    QTRY_COMPARE(pedidos(), 2);
    quieto(m, 2);
    QCOMPARE(ultima(QStringLiteral("/v1/cards/next")).llave(), kOtra);
    QCOMPARE(idsDe(m.tarjetas()), (Ids{1, 2, 3}));
    QCOMPARE(m.estado(), Estado::listo);
}

void PruebaMazo::salirDuranteElPedido_data()
{
    QTest::addColumn<bool>("entra");        // a new sign-in after the old key's reply
    QTest::addColumn<bool>("nuevaRevocada"); // the new key is refused too
    QTest::newRow("sale y nadie entra") << false << false;
    QTest::newRow("sale y entra otra") << true << false;
    QTest::newRow("la nueva también rechazada") << true << true;
}

// Signing out while the cards are on their way: they are no one's, and nothing is asked without
// a key; a refused new key says «Sin conexión» after one request, not an endless round of them.
void PruebaMazo::salirDuranteElPedido()
{
    QFETCH(bool, entra);
    QFETCH(bool, nuevaRevocada);
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    servicio->retenerTarjetas();
    Mazo m(nullptr, reloj);
    m.usarLlave(kLlave);
    QTRY_COMPARE(retenidas(), 1);
    servicio->revocarLlave(kLlave);
    m.usarLlave(std::nullopt);
    servicio->soltarTarjetas();
    QTRY_VERIFY(!m.pidiendo());
    QTest::qWait(0);
    QCOMPARE(pedidos(), 1);
    QVERIFY(m.tarjetas().isEmpty());
    if (!entra)
        return;
    if (nuevaRevocada)
        servicio->revocarLlave(kOtra);
    m.usarLlave(kOtra);
    QTRY_COMPARE(pedidos(), 2);
    QTRY_VERIFY(!m.pidiendo());
    QTest::qWait(0);
    QCOMPARE(pedidos(), 2);
    QCOMPARE(ultima(QStringLiteral("/v1/cards/next")).llave(), kOtra);
    QCOMPARE(idsDe(m.tarjetas()), nuevaRevocada ? Ids{} : (Ids{1, 2, 3}));
    QCOMPARE(m.estado(), nuevaRevocada ? Estado::sinConexion : Estado::listo);
}

// A counters reply without "contributed_to" is refused whole and changes nothing.
void PruebaMazo::contadoresRechazados()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    servicio->ponerAportes(contadores(3, 2));
    auto m = mazo();
    // The counters were asked for; their reply may still be on its way.
    QTRY_COMPARE(m->hoy(), 3);
    const auto antes = m->aportes();
    QJsonObject sin = contadores(9, 9);
    sin.remove(QStringLiteral("contributed_to"));
    servicio->ponerAportes(sin);
    esperar(m->cargarAportes(kLlave));
    QCOMPARE(m->aportes(), antes);
    QCOMPARE(m->hoy(), 3);
}

// Counters asked with the old key that answer after the new key's are not shown.
void PruebaMazo::contadoresDeOtraLlave()
{
    servicio->ponerTarjetas(QStringLiteral("es"), cartas({1, 2, 3}));
    auto m = mazo();
    servicio->ponerAportes(contadores(7, 3));
    servicio->retenerCuerpos(0);
    auto vieja = m->cargarAportes(kLlave);
    QTRY_COMPARE(cargas(), 2);
    servicio->retenerCuerpos(std::nullopt);
    servicio->ponerAportes(contadores(2, 1));
    m->usarLlave(kOtra);
    quieto(*m, 3);
    QTRY_COMPARE(m->hoy(), 2);
    servicio->soltarCuerpos();
    esperar(std::move(vieja));
    QCOMPARE(m->hoy(), 2);
    QCOMPARE(m->aportes()->streakDays, 1);
}

QTEST_GUILESS_MAIN(PruebaMazo)
#include "PruebaMazo.moc"
