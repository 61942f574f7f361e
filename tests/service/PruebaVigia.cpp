#include "platform/Preferencias.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"
#include "service/Avisos.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include "LlaveroGuion.h"

#include <QSignalSpy>

#include <QtTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

QJsonObject corrida(const QString& nombre, bool viva, const QString& dueno = QStringLiteral("ana"))
{
    return QJsonObject{{"name", nombre}, {"updated", "2026-01-01T00:00:00Z"}, {"live", viva},
                       {"owner", QJsonObject{{"username", dueno}}}};
}

QJsonObject detalle(const QString& nombre, const QString& fase = QStringLiteral("training"),
                    const QString& actualizado = QStringLiteral("2026-01-01T12:00:00Z"))
{
    return QJsonObject{{"name", nombre}, {"updated", actualizado}, {"owner", QJsonObject{{"username", "ana"}}},
                       {"progress", QJsonObject{{"fase", fase}}}};
}

int flujosAbiertos(const ServicioFalso& s, const QString& nombre = QStringLiteral("*"))
{
    return s.peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training/%1/stream").arg(nombre)).size();
}

// A secret store whose reads answer only when `soltar` is called, like a keyring still starting.
class LlaveroLento : public QObject, public Llavero {
    Q_OBJECT
public:
    QCoro::Task<LecturaLlavero> leer(QString cuenta) override
    {
        if (retenido) {
            auto paso = proximaSenal(this, &LlaveroLento::suelto);
            co_await paso;
        }
        co_return LecturaLlavero{items.contains(cuenta) ? std::optional(items.value(cuenta)) : std::nullopt};
    }
    QCoro::Task<bool> guardar(QString valor, QString cuenta) override
    {
        items.insert(cuenta, valor);
        co_return true;
    }
    QCoro::Task<bool> borrar(QString cuenta) override
    {
        if (retenido) {
            auto paso = proximaSenal(this, &LlaveroLento::suelto);
            co_await paso;
        }
        items.remove(cuenta);
        co_return true;
    }
    void soltar()
    {
        retenido = false;
        emit suelto();
    }

    QHash<QString, QString> items;
    bool retenido = true;

signals:
    void suelto();
};

// Installs a slow store holding `items` and hands it back (the store owns it from then on).
LlaveroLento* usarLento(QHash<QString, QString> items, bool retenido = true)
{
    auto lento = std::make_unique<LlaveroLento>();
    LlaveroLento* llavero = lento.get();
    llavero->items = std::move(items);
    llavero->retenido = retenido;
    Llavero::usar(std::move(lento));
    return llavero;
}

} // namespace

class PruebaVigia : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;
    RelojVirtual* reloj = nullptr;

    // Signs in on the fake service and hands the result to a new session object.
    std::unique_ptr<Vigia> entrar(std::optional<qint64> anterior = std::nullopt)
    {
        auto vigia = std::make_unique<Vigia>(nullptr, reloj);
        // The start's read of the keychain ends first, as it does before a user can sign in: read
        // late, it would try the keys promised revoked by then, and a test could not tell when.
        QTest::qWaitFor([&vigia] { return !vigia->restaurando(); });
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), anterior)));
        return vigia;
    }

private slots:
    void initTestCase() { servicio = new ServicioFalso(this); }

    void cleanup()
    {
        LlaveroGuion::soltarTodo();
        // A test that stopped early must not leave the notices on the clock init() is about to free.
        Avisos::compartido().usarReloj(nullptr);
    }

    void init()
    {
        servicio->limpiar();
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        Preferencias::compartidas().quitar(QStringLiteral("tokenPushRegistrado"));
        Preferencias::compartidas().quitar(QStringLiteral("llaveroPorBorrar"));
        API::ponerSesionWeb(std::nullopt);
        delete reloj;
        reloj = new RelojVirtual();
    }

    // Every notice said so far, in order: the notices' clock is stepped until the pill is free.
    QStringList avisosDichos()
    {
        QStringList dichos;
        while (const std::optional<QString> aviso = Avisos::compartido().reciente()) {
            dichos << *aviso;
            reloj->avanzar(5s);
        }
        return dichos;
    }

    // Whether the service still takes `llave`, asked as the console asks. A key whose sign-out
    // this process began is never sent again: the service alone can say.
    bool llaveVale(const QString& llave)
    {
        if (API::llaveTerminada(llave))
            return servicio->llaveVale(llave);
        const std::exception_ptr error = errorDe(API::leerYo(llave));
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const API::Falla& f) {
            if (f.estado != 401)
                QTest::qFail("la lectura falló de otro modo", __FILE__, __LINE__);
        } catch (...) {
            QTest::qFail("la lectura falló de otro modo", __FILE__, __LINE__);
        }
        const bool vale = !error;
        if (vale != servicio->llaveVale(llave))
            QTest::qFail("el servicio y su API no están de acuerdo", __FILE__, __LINE__);
        return vale;
    }

    // The stored credentials arrive after the session object is made: until then nobody is
    // signed in or out, and a refresh asked for meanwhile starts once they are there.
    void restaurarEsperaAlLlavero()
    {
        const API::Credenciales c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        LlaveroLento* llavero = usarLento({{QStringLiteral("llave"), c.llave}, {QStringLiteral("sesion"), c.sesion}});
        Vigia vigia(nullptr, reloj);
        QSignalSpy cambios(&vigia, &Vigia::cambio);
        QVERIFY(vigia.restaurando());
        QVERIFY(!vigia.dentro());
        vigia.empezarRefresco();
        QVERIFY(!vigia.lista());

        llavero->soltar();
        QTRY_VERIFY(!vigia.restaurando());
        QCOMPARE(vigia.llave(), std::optional<QString>(c.llave));
        QCOMPARE(API::sesionWeb(), std::optional<QString>(c.sesion));
        QVERIFY(!cambios.isEmpty());
        QVERIFY(vigia.lista());
        QTRY_VERIFY(servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/me")));
        QCOMPARE(servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/me"))->llave(), c.llave);
        QTRY_VERIFY(vigia.conexion() != Vigia::Conexion::conectando);  // the run list answered too
    }

    // A sign-in made while the store is still being read keeps its own credentials.
    void entrarMientrasSeRestaura()
    {
        LlaveroLento* llavero =
            usarLento({{QStringLiteral("llave"), QStringLiteral("tv_vieja")}, {QStringLiteral("sesion"), QStringLiteral("s_vieja")}});
        Vigia vigia(nullptr, reloj);
        vigia.ponerFijo(true);  // no refresh: only the credentials matter here
        vigia.iniciarSesion(API::Credenciales{QStringLiteral("tv_nueva"), 8, QStringLiteral("s_nueva"), QString()});
        QVERIFY(!vigia.restaurando());
        llavero->soltar();
        // The writes of the sign-in wait behind the read, in order.
        QTRY_COMPARE(llavero->items.value(QStringLiteral("llaveId")), QStringLiteral("8"));
        QCOMPARE(llavero->items.value(QStringLiteral("llave")), QStringLiteral("tv_nueva"));
        QCOMPARE(vigia.llave(), std::optional<QString>(QStringLiteral("tv_nueva")));
        QCOMPARE(vigia.sesion(), std::optional<QString>(QStringLiteral("s_nueva")));
    }

    // A run list on its way when the user signs out lands while the keychain is still deleting:
    // the signed-out session takes nothing from it and opens no stream with the old key.
    void listaTardiaTrasCerrarSesion()
    {
        LlaveroLento* llavero = usarLento({}, false);
        std::shared_ptr<ServicioFalso::Emision> pendiente;
        servicio->transmitir(QStringLiteral("/v1/training"), [&pendiente](const auto&, auto emision) { pendiente = emision; });
        auto vigia = entrar();
        QTRY_VERIFY(pendiente);

        llavero->retenido = true;
        vigia->cerrarSesion();
        QVERIFY(!vigia->llave() && !vigia->sesion());
        pendiente->enviar(QJsonDocument(QJsonObject{{"runs", QJsonArray{corrida("a", true)}}}).toJson());
        pendiente->terminar();
        QTRY_VERIFY(!pendiente->abierta());
        QTest::qWait(100);
        QVERIFY(vigia->corridas().isEmpty());
        QCOMPARE(flujosAbiertos(*servicio), 0);
        llavero->soltar();
        QTRY_VERIFY(!llavero->items.contains(QStringLiteral("llave")));
        QVERIFY(!llavero->items.contains(QStringLiteral("sesion")) && !llavero->items.contains(QStringLiteral("llaveId")));
        // The sign-out on the service has run.
        QTRY_VERIFY(!API::sesionWeb());
    }

    // Signing out ends the key on the service whatever the keychain does, and the next start is
    // signed out: the keychain's items the sign-out could not delete go before anything is read.
    // Only a keychain that held the session and could not delete it is mentioned.
    void salirAnulaLaLlave_data()
    {
        QTest::addColumn<int>("alEntrar");
        QTest::addColumn<int>("alSalir");
        QTest::addColumn<QStringList>("avisos");
        using M = LlaveroGuion::Modo;
        QTest::newRow("llavero que responde") << int(M::responde) << int(M::responde) << QStringList{};
        QTest::newRow("llavero que deja de responder")
            << int(M::responde) << int(M::falla)
            << QStringList{QStringLiteral("No se pudo borrar tu sesión del llavero del escritorio: se borrará en cuanto responda.")};
        QTest::newRow("llavero parado que vuelve") << int(M::responde) << int(M::callado) << QStringList{};
        QTest::newRow("sin servicio secreto") << int(M::falla) << int(M::falla) << QStringList{};
    }

    void salirAnulaLaLlave()
    {
        QFETCH(int, alEntrar);
        QFETCH(int, alSalir);
        QFETCH(QStringList, avisos);
        Avisos::compartido().usarReloj(reloj);
        LlaveroGuion* llavero = usarGuion(LlaveroGuion::Modo(alEntrar));
        auto vigia = entrar();
        const QString llave = *vigia->llave();
        QVERIFY(vigia->llaveId());
        // The sign-in's saves are done (or refused) once a read asked after them is answered.
        esperar(leerLlavero(QStringLiteral("otra")));
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        avisosDichos();
        QVERIFY(llaveVale(llave));

        llavero->poner(LlaveroGuion::Modo(alSalir));
        vigia->cerrarSesion();
        QVERIFY(!vigia->dentro());
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(!llaveVale(llave));
        if (llavero->retenidas())
            QVERIFY(llavero->items.contains(QStringLiteral("llave")));
        else
            esperar(leerLlavero(QStringLiteral("otra")));
        QCOMPARE(avisosDichos(), avisos);

        // The next start, with the keychain answering again.
        vigia.reset();
        llavero->poner(LlaveroGuion::Modo::responde);
        Vigia otra(nullptr, reloj);
        QTRY_VERIFY(!otra.restaurando());
        QVERIFY(!otra.dentro());
        QVERIFY(!otra.llave());
        QVERIFY(!llavero->items.contains(QStringLiteral("llave")));
        QVERIFY(!llavero->items.contains(QStringLiteral("sesion")));
        QVERIFY(!Llavero::pendienteDeBorrar(QStringLiteral("llave")));
        Avisos::compartido().usarReloj(nullptr);
    }

    // Another account signs in right after a sign-out the keychain did not do: the deletes left
    // over, when retried, never take the new account's items.
    void otraCuentaTrasSalirConservaLaSuya_data()
    {
        QTest::addColumn<int>("alSalir");
        QTest::newRow("el llavero falla") << int(LlaveroGuion::Modo::falla);
        QTest::newRow("el llavero está parado") << int(LlaveroGuion::Modo::callado);
    }

    void otraCuentaTrasSalirConservaLaSuya()
    {
        QFETCH(int, alSalir);
        servicio->ponerCuenta(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"));
        LlaveroGuion* llavero = usarGuion();
        auto vigia = entrar();
        esperar(leerLlavero(QStringLiteral("otra")));
        llavero->poner(LlaveroGuion::Modo(alSalir));
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        if (LlaveroGuion::Modo(alSalir) == LlaveroGuion::Modo::falla)
            llavero->poner(LlaveroGuion::Modo::responde);
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"), std::nullopt)));
        const QString llave = *vigia->llave();
        llavero->poner(LlaveroGuion::Modo::responde);
        esperar(leerLlavero(QStringLiteral("otra")));
        QCOMPARE(llavero->items.value(QStringLiteral("llave")), llave);
        QCOMPARE(llavero->items.value(QStringLiteral("llaveId")), QString::number(*vigia->llaveId()));
        QVERIFY(!Llavero::pendienteDeBorrar(QStringLiteral("llave")));
        QVERIFY(!Llavero::pendienteDeBorrar(QStringLiteral("llaveId")));

        // The next start opens in the new account.
        vigia.reset();
        Vigia otra(nullptr, reloj);
        QTRY_VERIFY(!otra.restaurando());
        QCOMPARE(otra.llave(), std::optional(llave));
    }

    // A key the service could not revoke at sign-out is said, and kept with its own session, which
    // stays open on the service to revoke it at the next start.
    void salirSinAnularLoDice()
    {
        Avisos::compartido().usarReloj(reloj);
        auto vigia = entrar();
        const QString llave = *vigia->llave();
        const std::optional<qint64> id = vigia->llaveId();
        const QString sesion = *vigia->sesion();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        servicio->fallarBorradoDeLlaves(1);
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(llaveVale(llave));
        QCOMPARE(avisosDichos(), QStringList{QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo "
                                                           "sigue valiendo hasta que vuelvas a entrar.")});
        QCOMPARE(vigia->porAnular(), (QList<Vigia::PorAnular>{{*id, sesion, QStringLiteral("ana")}}));
        QVERIFY(servicio->sesionesVivas().contains(sesion));
        QVERIFY(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))));

        // The next start revokes it with that session, and closes the session.
        vigia.reset();
        Vigia siguiente(nullptr, reloj);
        QTRY_VERIFY(!servicio->llaveVale(llave));
        QVERIFY(!llaveVale(llave));
        QCOMPARE(servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/api/keys/%1").arg(*id))->sesion(), sesion);
        QTRY_VERIFY(!servicio->sesionesVivas().contains(sesion));
        // The entry goes when the console has the service's answer, just after the service acts.
        QTRY_VERIFY(siguiente.porAnular().isEmpty());
        QTRY_COMPARE(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))), std::nullopt);
        QVERIFY(!siguiente.dentro());
        Avisos::compartido().usarReloj(nullptr);
    }

    // The list of keys to revoke, as another console stored it, is never written over unread: a
    // read that fails leaves it, and the entries it held are still there at the next start.
    void listaNoLeidaNoSeSobrescribe()
    {
        LlaveroGuion* llavero = usarGuion();
        llavero->items.insert(QStringLiteral("llavesPorAnular"),
                              QStringLiteral(R"([{"id":"999","sesion":"ses-ajena","usuario":"zoe"}])"));
        auto vigia = entrar();
        const std::optional<qint64> id = vigia->llaveId();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        servicio->fallarBorradoDeLlaves(1);
        llavero->lecturasQueFallan << QStringLiteral("llavesPorAnular");
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        esperar(leerLlavero(QStringLiteral("otra")));
        QVERIFY(llavero->lecturasQueFallan.isEmpty());
        QVERIFY2(llavero->items.value(QStringLiteral("llavesPorAnular")).contains(QStringLiteral("\"999\"")),
                 qPrintable(llavero->items.value(QStringLiteral("llavesPorAnular"))));

        // The next start holds both: the other console's entry and this one's key, whose means
        // stayed in the keychain while the list did not hold it.
        vigia.reset();
        Vigia siguiente(nullptr, reloj);
        QTRY_VERIFY(!siguiente.restaurando());
        QTRY_VERIFY(std::any_of(siguiente.porAnular().begin(), siguiente.porAnular().end(),
                                [](const Vigia::PorAnular& p) { return p.id == 999; }));
        QTRY_VERIFY(!servicio->llaveVale(QStringLiteral("tv_llave_%1").arg(*id)));
        QTRY_VERIFY(llavero->items.value(QStringLiteral("llavesPorAnular")).contains(QStringLiteral("\"999\"")));
        LlaveroGuion::soltarTodo();
    }

    // A key an earlier version listed without its session or account: no session may ever delete
    // it. The start says so once and lets it go, rather than at every start.
    void llaveSinDuenoSeDiceUnaVez()
    {
        Avisos::compartido().usarReloj(reloj);
        LlaveroGuion* llavero = usarGuion();
        llavero->items.insert(QStringLiteral("llavesPorAnular"), QStringLiteral(R"([{"id":"77","usuario":""}])"));
        {
            Vigia vigia(nullptr, reloj);
            QTRY_VERIFY(!vigia.restaurando());
            QTRY_VERIFY(Avisos::compartido().reciente());
            QCOMPARE(avisosDichos(), QStringList{QStringLiteral("Una llave de un acceso anterior en este equipo sigue valiendo.")});
            QTRY_VERIFY(vigia.porAnular().isEmpty());
        }
        esperar(leerLlavero(QStringLiteral("otra")));
        QVERIFY(!llavero->items.contains(QStringLiteral("llavesPorAnular")));
        Vigia otra(nullptr, reloj);
        QTRY_VERIFY(!otra.restaurando());
        esperar(leerLlavero(QStringLiteral("otra")));
        QCOMPARE(avisosDichos(), QStringList{});
        Avisos::compartido().usarReloj(nullptr);
        LlaveroGuion::soltarTodo();
    }

    // A request sent with the key and still on its way when the user leaves ends before the key is
    // revoked: the service never meets the key after its revocation, also when the user signs in
    // again meanwhile (the sign-in tries what is left to revoke).
    void salirEsperaLoQueVaConLaLlave_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("sale") << QStringLiteral("sale");
        QTest::newRow("sale y vuelve a entrar") << QStringLiteral("vuelve");
        // «Salir de este dispositivo»: the key is revoked first, then the sign-out follows.
        QTest::newRow("anula la llave antes de salir") << QStringLiteral("anula");
        // The live run's stream, open with the key, does not hold the revoke back for ever.
        QTest::newRow("anula la llave con una corrida en vivo") << QStringLiteral("anulaEnVivo");
        // Quit while the sign-out waits: the key is left in the keychain for the next start.
        QTest::newRow("sale y cierra la consola") << QStringLiteral("cierra");
    }
    void salirEsperaLoQueVaConLaLlave()
    {
        Avisos::compartido().usarReloj(reloj);
        QFETCH(QString, como);
        if (como == u"anulaEnVivo")
            servicio->ponerCorridas(QJsonArray{corrida("viva", true)});
        auto vigia = entrar();
        const QString llave = *vigia->llave();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        if (como == u"anulaEnVivo")
            QTRY_COMPARE(flujosAbiertos(*servicio), 1);
        // The second sign-in's answer is at hand before anything is held.
        std::optional<API::Credenciales> otra;
        if (como == u"vuelve")
            otra = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        servicio->retenerRespuestas(QStringLiteral("GET"), QStringLiteral("/v1/me"));
        std::optional<bool> leida;
        auto lectura = [](QString llave, std::optional<bool>& leida) -> QCoro::Task<> {
            try {
                co_await API::leerYo(llave);
                leida = true;
            } catch (...) {
                leida = false;
            }
        }(llave, leida);
        QTRY_VERIFY(servicio->respuestasRetenidas() > 0);

        std::optional<QCoro::Task<>> anulacion;
        if (como.startsWith(u"anula")) {
            anulacion = vigia->anularLlave();
        } else {
            vigia->cerrarSesion();
            QTRY_VERIFY(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))));
        }
        if (como == u"vuelve") {
            vigia->iniciarSesion(*otra);
            QCOMPARE(vigia->llave(), std::optional(otra->llave));
        }
        if (como == u"cierra")
            vigia.reset();
        QTest::qWait(300);
        QVERIFY(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).isEmpty());
        QVERIFY(!leida);

        while (servicio->respuestasRetenidas() > 0)
            servicio->soltarRespuesta(0);
        if (como == u"cierra") {
            QTRY_VERIFY(leida);
            QVERIFY(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))));
            // The next start revokes it.
            vigia = std::make_unique<Vigia>(nullptr, reloj);
        }
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).size(), 1);
        QCOMPARE(leida, std::optional(true));
        if (anulacion) {
            esperar(std::move(*anulacion));
            vigia->cerrarSesion();
        }
        QTRY_VERIFY(!servicio->llaveVale(llave));
        // The sign-out ends here, not in the next test.
        QTRY_VERIFY(!vigia->anulando());
        // Nothing with the key after its revocation.
        bool revocada = false;
        for (const ServicioFalso::Peticion& p : servicio->peticiones()) {
            revocada = revocada || (p.metodo == u"DELETE" && p.ruta.startsWith(u"/api/keys/"));
            QVERIFY2(!revocada || p.llave() != llave, qPrintable(p.metodo + u' ' + p.ruta));
        }
        // The whole sign-out ends, its web session closed too; with nothing to say, unless the
        // console quit before its key could be revoked.
        QTRY_VERIFY(vigia->porAnular().isEmpty() && !vigia->anulando());
        const QStringList dichos = avisosDichos();
        if (como != u"cierra")
            QCOMPARE(dichos, QStringList());
    }

    // A key left to revoke is tried at every start; the notice comes only when the service answered
    // and the key still works, never at each start without a network, where nothing was tried.
    void llavePendienteSinRedNoAvisaAlArrancar()
    {
        Avisos::compartido().usarReloj(reloj);
        auto vigia = entrar();
        const QString llave = *vigia->llave();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        servicio->ponerSinRed(true);
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        QCOMPARE(avisosDichos(), QStringList{QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo "
                                                           "sigue valiendo hasta que vuelvas a entrar.")});
        QTRY_VERIFY(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))));
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->anulando(), 30000);
        vigia.reset();

        for (int arranque = 0; arranque < 2; ++arranque) {
            const int antes = servicio->cortadasSinRed(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*"));
            Vigia sinRed(nullptr, reloj);
            QTRY_VERIFY(!sinRed.restaurando());
            // Its revocation itself was cut: none of it reaches the service once the network is back.
            QTRY_VERIFY(servicio->cortadasSinRed(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")) > antes);
            // Until the attempt ends: the network layer may send it once more on a new connection.
            QTRY_VERIFY_WITH_TIMEOUT(!sinRed.anulando(), 30000);
            // A request sent after the retry has failed after it.
            QVERIFY(errorDe(API::leerYo(llave)));
            QCOMPARE(avisosDichos(), QStringList());
            QCOMPARE(sinRed.porAnular().size(), 1);
        }

        servicio->ponerSinRed(false);
        servicio->fallarBorradoDeLlaves(1);
        {
            Vigia rechazada(nullptr, reloj);
            QTRY_COMPARE(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).size(), 1);
            // The service answered: it is said.
            QStringList dichos;
            QTRY_VERIFY_WITH_TIMEOUT((dichos += avisosDichos(), !dichos.isEmpty()), 30000);
            QCOMPARE(dichos, QStringList{QStringLiteral("Una llave de un acceso anterior en este equipo sigue valiendo: "
                                                        "lo intentaremos de nuevo.")});
            QVERIFY(llaveVale(llave));
        }
        Vigia siguiente(nullptr, reloj);
        QTRY_VERIFY(!servicio->llaveVale(llave));
        QVERIFY(!llaveVale(llave));
        QTRY_VERIFY(siguiente.porAnular().isEmpty());
        QCOMPARE(avisosDichos(), QStringList());
        Avisos::compartido().usarReloj(nullptr);
    }

    // Signing out offline while the keyring refuses every call, then quitting: the keyring still
    // holds the key's id and its session, which the next start uses to revoke it rather than
    // throwing them away; it starts signed out.
    void salirSinRedNiLlaveroGuardaConQueAnular()
    {
        LlaveroGuion* llavero = usarGuion();
        auto vigia = entrar();
        const QString llave = *vigia->llave();
        const QString sesion = *vigia->sesion();
        QTRY_COMPARE(llavero->items.value(QStringLiteral("sesion")), sesion);
        QTRY_VERIFY(llavero->items.contains(QStringLiteral("llaveId")));
        servicio->ponerSinRed(true);
        llavero->poner(LlaveroGuion::Modo::falla);
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(!vigia->dentro());
        vigia.reset();

        llavero->poner(LlaveroGuion::Modo::responde);
        servicio->ponerSinRed(false);
        Vigia siguiente(nullptr, reloj);
        QTRY_VERIFY(!siguiente.restaurando());
        QVERIFY(!siguiente.dentro());
        QVERIFY(!siguiente.llave());
        QTRY_VERIFY(!servicio->llaveVale(llave));
        QVERIFY(!llaveVale(llave));
        QCOMPARE(servicio->ultima(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*"))->sesion(), sesion);
        QTRY_VERIFY(!servicio->sesionesVivas().contains(sesion));
        QTRY_VERIFY(siguiente.porAnular().isEmpty());
        QTRY_VERIFY(llavero->items.isEmpty());
    }

    // Three accounts in a row on one computer, each sign-out refused once: every key is revoked in
    // the end, each with its own account's session only.
    void tresCuentasSeguidas()
    {
        const QStringList cuentas{QStringLiteral("ana"), QStringLiteral("bea"), QStringLiteral("cira")};
        for (const QString& c : cuentas.mid(1))
            servicio->ponerCuenta(c + QStringLiteral("@tavro.ai"), QStringLiteral("clave-") + c, c, c);
        Vigia vigia(nullptr, reloj);
        QTRY_VERIFY(!vigia.restaurando());
        QHash<QString, QString> sesionDe;  // key -> its session
        for (const QString& c : cuentas) {
            const QString clave = c == u"ana" ? QStringLiteral("secreta") : QStringLiteral("clave-") + c;
            vigia.iniciarSesion(esperar(API::entrar(c + QStringLiteral("@tavro.ai"), clave, std::nullopt)));
            QTRY_VERIFY(vigia.yo() && vigia.yo()->username == c);
            sesionDe.insert(*vigia.llave(), *vigia.sesion());
            servicio->fallarBorradoDeLlaves(1);
            vigia.cerrarSesion();
            QTRY_VERIFY(!API::sesionWeb());
        }
        // The last one's is tried again at the next start.
        Vigia siguiente(nullptr, reloj);
        for (auto it = sesionDe.cbegin(); it != sesionDe.cend(); ++it)
            QTRY_VERIFY2(!servicio->llaveVale(it.key()), qPrintable(it.key()));
        QTRY_VERIFY_WITH_TIMEOUT(siguiente.porAnular().isEmpty(), 20000);
        QTRY_COMPARE(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))), std::nullopt);
        // Each delete went with the session of the key's own account.
        for (const ServicioFalso::Peticion& p : servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*"))) {
            const QString id = p.ruta.section(QLatin1Char('/'), -1);
            const QString llave = QStringLiteral("tv_llave_%1").arg(id);
            QVERIFY2(sesionDe.contains(llave), qPrintable(llave));
            QCOMPARE(p.sesion(), sesionDe.value(llave));
        }
        QTRY_VERIFY(servicio->sesionesVivas().isEmpty());
    }

    // A web read sent before «Salir» and refused (401) after the user signed in again ends the
    // session it was sent with only: the new one stays.
    void respuestaTardiaDeOtraSesion()
    {
        auto vigia = entrar();
        QTRY_VERIFY(vigia->dentro());
        const auto primera = API::sesionWeb();
        servicio->rechazarUnaVez(QStringLiteral("GET"), QStringLiteral("/api/account/info"),
                                 ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Sin sesión.")}}, 401));
        servicio->retenerRespuestas(QStringLiteral("GET"), QStringLiteral("/api/account/info"));
        bool leida = false;
        const auto leer = [](bool& fin) -> QCoro::Task<> {
            try {
                co_await API::pedirWeb(QStringLiteral("/api/account/info"), QStringLiteral("GET"));
            } catch (...) {
            }
            fin = true;
        };
        QCoro::Task<> lectura = leer(leida);
        QTRY_COMPARE(servicio->respuestasRetenidas(QStringLiteral("GET"), QStringLiteral("/api/account/info")), 1);
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QTRY_VERIFY(vigia->dentro());
        const auto segunda = API::sesionWeb();
        QVERIFY(segunda && segunda != primera);
        servicio->dejarDeRetener();
        QTRY_VERIFY(leida);
        QTest::qWait(100);
        QVERIFY(vigia->dentro());
        QCOMPARE(API::sesionWeb(), segunda);
        QCOMPARE(vigia->sesion(), segunda);
    }

    // A key whose web session expired is revoked by the next sign-in of its own account only:
    // another account signing in first never sends its id.
    void llaveDeSesionVencidaSoloConSuCuenta()
    {
        servicio->ponerCuenta(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"), QStringLiteral("bea"),
                              QStringLiteral("Bea Gil"));
        auto vigia = entrar();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        const QString vieja = *vigia->llave();
        const qint64 id = *vigia->llaveId();
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account"), ServicioFalso::json(QJsonObject{{"detail", "Vencida."}}, 401));
        QVERIFY(errorDe(API::pedirWeb(QStringLiteral("/api/account"), QStringLiteral("GET"))));
        QVERIFY(!vigia->sesion());

        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("bea@tavro.ai"), QStringLiteral("otra"), std::nullopt)));
        QTRY_VERIFY(vigia->yo() && vigia->yo()->username == QStringLiteral("bea"));
        QVERIFY(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/%1").arg(id)).isEmpty());
        QVERIFY(llaveVale(vieja));
        QCOMPARE(vigia->porAnular(), (QList<Vigia::PorAnular>{{id, std::nullopt, QStringLiteral("ana")}}));

        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QTRY_VERIFY(!servicio->llaveVale(vieja));
        QVERIFY(!llaveVale(vieja));
        const auto borrados = servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/%1").arg(id));
        QCOMPARE(borrados.size(), 1);
        QCOMPARE(borrados.first().sesion(), *vigia->sesion());
        QTRY_VERIFY(vigia->porAnular().isEmpty());
    }

    // The console quit after the web session expired: the next start learns whose the stored key
    // is, and that account's next sign-in revokes it.
    void llaveGuardadaSinSesionSeAnulaConSuCuenta()
    {
        const API::Credenciales c = esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt));
        guardarLlavero(c.llave, QStringLiteral("llave"));
        guardarLlavero(QString::number(*c.llaveId), QStringLiteral("llaveId"));
        Vigia vigia(nullptr, reloj);
        QTRY_COMPARE(vigia.porAnular(), (QList<Vigia::PorAnular>{{*c.llaveId, std::nullopt, QStringLiteral("ana")}}));
        QVERIFY(!vigia.dentro());
        QVERIFY(llaveVale(c.llave));
        vigia.iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QTRY_VERIFY(!servicio->llaveVale(c.llave));
        QVERIFY(!llaveVale(c.llave));
        QTRY_VERIFY(vigia.porAnular().isEmpty());
    }

    // Without a keychain to keep its id, a key the service did not revoke is forgotten at quit:
    // the notice promises nothing about the next sign-in.
    void salirSinAnularNiLlaveroNoPrometeNada()
    {
        usarGuion(LlaveroGuion::Modo::falla);
        Avisos::compartido().usarReloj(reloj);
        auto vigia = entrar();
        const QString llave = *vigia->llave();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        servicio->fallarBorradoDeLlaves(1);
        vigia->cerrarSesion();
        QTRY_VERIFY(!API::sesionWeb());
        QVERIFY(llaveVale(llave));
        QCOMPARE(avisosDichos(),
                 (QStringList{QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a "
                                             "entrar."),
                              QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: la próxima vez "
                                             "tendrás que volver a entrar."),
                              QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo.")}));
        // The next start has no id to delete.
        Vigia siguiente(nullptr, reloj);
        QTRY_VERIFY(!siguiente.restaurando());
        QVERIFY(siguiente.porAnular().isEmpty());
        Avisos::compartido().usarReloj(nullptr);
    }

    void llaveSinSesionEmpiezaFuera()
    {
        guardarLlavero(QStringLiteral("tv_vieja"), QStringLiteral("llave"));
        Vigia vigia(nullptr, reloj);
        QVERIFY(!vigia.llave());
        QVERIFY(!vigia.dentro());
        QCOMPARE(esperar(leerLlavero(QStringLiteral("llave"))), std::optional<QString>(QStringLiteral("tv_vieja")));
        vigia.empezarRefresco();
        QVERIFY(!vigia.lista());
        QTest::qWait(50);
        QVERIFY(servicio->peticiones().isEmpty());
        QCOMPARE(vigia.conexion(), Vigia::Conexion::conectando);
    }

    void restauraYRefresca()
    {
        servicio->ponerCorridas(QJsonArray{corrida("quieta", false), corrida("viva", true)});
        servicio->ponerEventos(QStringLiteral("viva"), {detalle(QStringLiteral("viva"))});
        {
            auto primera = entrar(17);
            QCOMPARE(esperar(leerLlavero(QStringLiteral("llave"))), primera->llave());
            QCOMPARE(esperar(leerLlavero(QStringLiteral("sesion"))), primera->sesion());
            QVERIFY(esperar(leerLlavero(QStringLiteral("llaveId"))));
            QCOMPARE(API::sesionWeb(), primera->sesion());
            // Its sign-in requests have all landed once the live run's stream has answered.
            QTRY_VERIFY(primera->detalle().has_value());
        }
        // The first session's stream is closed by the console before the fake is wiped: cut by the
        // service instead, the reset can fail the new session's first request on the shared client.
        QTRY_VERIFY(std::ranges::none_of(servicio->emisiones(), [](const auto& emision) { return emision->abierta(); }));
        Vigia vigia(nullptr, reloj);
        QVERIFY(vigia.dentro());
        QCOMPARE(API::sesionWeb(), vigia.sesion());
        QVERIFY(servicio->llavesVivas().contains(*vigia.llave()));
        servicio->limpiar();
        servicio->ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        // The fake forgot the key: let it know it again.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/me"), ServicioFalso::json(QJsonObject{{"name", "Ana"}, {"admin", false}}));
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training"),
                            ServicioFalso::json(QJsonObject{{"runs", QJsonArray{corrida("quieta", false), corrida("viva", true)}}}));
        servicio->ponerEventos(QStringLiteral("viva"), {detalle(QStringLiteral("viva"))});

        vigia.empezarRefresco();
        QTRY_VERIFY(vigia.detalle().has_value());
        QCOMPARE(vigia.detalle()->nombre, QStringLiteral("viva"));
        QCOMPARE(vigia.conexion(), Vigia::Conexion::enLinea);
        QCOMPARE(vigia.yo()->name, QStringLiteral("Ana"));
        QCOMPARE(vigia.corridas().size(), 2);
        QVERIFY(vigia.comprobarEntrenamiento());
        QStringList orden;
        for (const auto& p : servicio->peticiones())
            orden << p.metodo + QLatin1Char(' ') + p.ruta;
        QVERIFY2(orden == (QStringList{"GET /v1/me", "GET /v1/training", "GET /v1/training/viva/stream"}),
                 qPrintable(orden.join(QStringLiteral(", "))));
        QCOMPARE(servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/training/viva/stream"))->consulta.queryItemValue(QStringLiteral("owner")),
                 QStringLiteral("ana"));

        // The run list is read again 30 s after each read, not before.
        const int lecturas = servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training")).size();
        QTRY_VERIFY(reloj->hayPasoEn(30000));  // the refresh's wait has begun
        reloj->avanzar(29999ms);
        QTest::qWait(30);
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training")).size(), lecturas);
        reloj->avanzar(1ms);
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training")).size(), lecturas + 1);
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/me")).size(), 1);

        // Only the first run listed now: the next refresh follows it.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training"),
                            ServicioFalso::json(QJsonObject{{"runs", QJsonArray{corrida("quieta", false)}}}));
        QTRY_VERIFY(reloj->hayPasoEn(30000));  // the refresh's wait has begun
        reloj->avanzar(30s);
        QTRY_COMPARE(flujosAbiertos(*servicio, QStringLiteral("quieta")), 1);
        QCOMPARE(vigia.detalle()->nombre, QStringLiteral("viva"));

        // An empty list: no automatic choice; the last detail stays.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training"), ServicioFalso::json(QJsonObject{{"runs", QJsonArray{}}}));
        QTRY_VERIFY(reloj->hayPasoEn(30000));  // the refresh's wait has begun
        reloj->avanzar(30s);
        QTRY_VERIFY(!vigia.vivo());
        QVERIFY(vigia.detalle());

        // A failed read with a detail shown keeps the state.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training"), ServicioFalso::json(QJsonObject{}, 500));
        QTRY_VERIFY(reloj->hayPasoEn(30000));  // the refresh's wait has begun
        reloj->avanzar(30s);
        QTRY_COMPARE(servicio->ultima(QStringLiteral("GET"), QStringLiteral("/v1/training")).has_value(), true);
        QTest::qWait(30);
        QCOMPARE(vigia.conexion(), Vigia::Conexion::enLinea);
    }

    // A key revoked elsewhere (another console signed out) is refused on whichever read comes
    // first: the session ends here too. Any other failure is the network's: the console stays in.
    void soloUnaLlaveRechazadaSaca_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("sale");
        QTest::newRow("lista 401") << QStringLiteral("/v1/training") << 401 << true;
        QTest::newRow("lista 503") << QStringLiteral("/v1/training") << 503 << false;
        QTest::newRow("flujo 401") << QStringLiteral("/v1/training/*/stream") << 401 << true;
        QTest::newRow("flujo 503") << QStringLiteral("/v1/training/*/stream") << 503 << false;
    }

    void soloUnaLlaveRechazadaSaca()
    {
        QFETCH(QString, ruta);
        QFETCH(int, estado);
        QFETCH(bool, sale);
        servicio->ponerCorridas(QJsonArray{corrida("viva", true)});
        auto vigia = entrar();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        QTRY_COMPARE(flujosAbiertos(*servicio), 1);
        const QString llave = *vigia->llave();
        if (estado == 401)
            servicio->revocarLlave(llave);
        else
            servicio->responder(QStringLiteral("GET"), ruta, ServicioFalso::json(QJsonObject{{"detail", "x"}}, estado));
        if (ruta.endsWith(QLatin1String("stream"))) {
            // The stream drops and is opened again a second later.
            servicio->emisiones().last()->cortar();
            QTRY_VERIFY(reloj->hayPasoEn(1000));
            reloj->avanzar(1s);
            QTRY_COMPARE(flujosAbiertos(*servicio), 2);
        } else {
            QTRY_VERIFY(reloj->hayPasoEn(30000));
            reloj->avanzar(30s);
            QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/v1/training")).size(), 2);
        }
        if (sale) {
            QTRY_VERIFY(!vigia->dentro());
            QVERIFY(!vigia->llave());
            QTRY_VERIFY(!API::sesionWeb());
            // Nothing of the refused key is left in the keychain once its session is closed.
            const QStringList cuentas{QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId"),
                                      QStringLiteral("usuario"), QStringLiteral("llavesPorAnular")};
            QTRY_VERIFY(std::none_of(cuentas.begin(), cuentas.end(), [](const QString& c) { return esperar(leerLlavero(c)); }));
        } else {
            QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::sinConexion);
            QVERIFY(vigia->dentro());
            QCOMPARE(vigia->llave(), std::optional(llave));
        }
    }

    void lecturaFallidaSinDetalle()
    {
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training"), ServicioFalso::json(QJsonObject{}, 502));
        auto vigia = entrar();
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::sinConexion);
        QVERIFY(vigia->dentro());
    }

    void esperasCrecientes()
    {
        servicio->ponerCorridas(QJsonArray{corrida("a", true)});
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/v1/training/*/stream"), ServicioFalso::json(QJsonObject{}, 503));
        // No refresh: the follow task's waits are then the only ones on the clock.
        auto vigia = std::make_unique<Vigia>(nullptr, reloj);
        vigia->ponerFijo(true);
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        vigia->elegir(API::Eleccion{QStringLiteral("a"), QStringLiteral("ana")});
        QTRY_COMPARE(flujosAbiertos(*servicio), 1);
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::sinConexion);
        int abiertos = 1;
        for (int espera : {1, 2, 4, 8, 16, 30, 30}) {
            // The failed stream's wait has begun.
            QTRY_VERIFY(reloj->hayPasoEn(espera * 1000));
            reloj->avanzar(std::chrono::milliseconds(espera * 1000 - 1));
            QCOMPARE(flujosAbiertos(*servicio), abiertos);
            reloj->avanzar(1ms);
            ++abiertos;
            QTRY_COMPARE(flujosAbiertos(*servicio), abiertos);
        }
        // One received detail makes the next wait 1 s again.
        servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto&, auto emision) {
            emision->evento(detalle(QStringLiteral("a")));
            emision->terminar();
        });
        QTRY_VERIFY(reloj->hayPasoEn(30000));
        reloj->avanzar(30s);
        QTRY_VERIFY(vigia->detalle().has_value());
        QTRY_COMPARE(flujosAbiertos(*servicio), abiertos + 1);
        QCOMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        QTRY_VERIFY(reloj->hayPasoEn(1000));
        reloj->avanzar(1s);
        QTRY_COMPARE(flujosAbiertos(*servicio), abiertos + 2);
    }

    void elegirMismaCorridaNoReinicia()
    {
        servicio->ponerCorridas(QJsonArray{corrida("a", true), corrida("b", false)});
        auto vigia = entrar();
        QTRY_COMPARE(flujosAbiertos(*servicio, QStringLiteral("a")), 1);
        vigia->elegir(API::Eleccion{QStringLiteral("b"), QStringLiteral("ana")});
        QTRY_COMPARE(flujosAbiertos(*servicio, QStringLiteral("b")), 1);
        vigia->elegir(API::Eleccion{QStringLiteral("b"), QStringLiteral("ana")});
        QTest::qWait(30);
        QCOMPARE(flujosAbiertos(*servicio, QStringLiteral("b")), 1);
        vigia->elegir(std::nullopt);
        QTRY_COMPARE(flujosAbiertos(*servicio, QStringLiteral("a")), 2);
        // The stream of the run left behind is closed.
        QTRY_VERIFY(!servicio->emisiones().at(1)->abierta());
    }

    void sinSenal_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("sinSenal");
        QTest::newRow("75 s exactos") << "training" << 75000 << false;
        QTest::newRow("75,001 s") << "training" << 75001 << true;
        QTest::newRow("listo y viejo") << "done" << 900000 << false;
        QTest::newRow("error y viejo") << "failed" << 900000 << false;
    }

    void sinSenal()
    {
        QFETCH(QString, fase);
        QFETCH(int, ms);
        QFETCH(bool, sinSenal);
        servicio->ponerCorridas(QJsonArray{corrida("a", true)});
        servicio->ponerEventos(QStringLiteral("a"), {detalle(QStringLiteral("a"), fase, QStringLiteral("2026-01-01T12:00:00Z"))});
        auto vigia = entrar();
        QTRY_VERIFY(vigia->detalle().has_value());
        reloj->ponerAhora(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC).addMSecs(ms));
        QCOMPARE(vigia->detectarSinSenal(), sinSenal);
    }

    void sesionWebVencida()
    {
        auto vigia = entrar();
        const auto llave = vigia->llave();
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account"), ServicioFalso::json(QJsonObject{{"detail", "Vencida."}}, 401));
        QVERIFY(errorDe(API::pedirWeb(QStringLiteral("/api/account"), QStringLiteral("GET"))));
        QVERIFY(!vigia->sesion());
        QVERIFY(!API::sesionWeb());
        QVERIFY(!esperar(leerLlavero(QStringLiteral("sesion"))));
        QCOMPARE(vigia->llave(), llave);
        QCOMPARE(esperar(leerLlavero(QStringLiteral("llave"))), llave);
        QVERIFY(vigia->lista());
    }

    // A web session the service ended while the keychain fails: the session's item the keychain
    // could not delete goes before the next start reads it, which then starts signed out.
    void sesionVencidaConLlaveroQueFalla()
    {
        LlaveroGuion* llavero = usarGuion();
        auto vigia = entrar();
        esperar(leerLlavero(QStringLiteral("otra")));
        QVERIFY(llavero->items.contains(QStringLiteral("sesion")));
        llavero->poner(LlaveroGuion::Modo::falla);
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/account"), ServicioFalso::json(QJsonObject{{"detail", "Vencida."}}, 401));
        QVERIFY(errorDe(API::pedirWeb(QStringLiteral("/api/account"), QStringLiteral("GET"))));
        QVERIFY(!vigia->sesion());
        esperar(leerLlavero(QStringLiteral("otra")));
        QVERIFY(llavero->items.contains(QStringLiteral("sesion")));

        vigia.reset();
        llavero->poner(LlaveroGuion::Modo::responde);
        Vigia otra(nullptr, reloj);
        QTRY_VERIFY(!otra.restaurando());
        QVERIFY(!otra.dentro());
        QVERIFY(!llavero->items.contains(QStringLiteral("sesion")));
        // The key stays, as it does when the keychain deletes the session at once.
        QVERIFY(llavero->items.contains(QStringLiteral("llave")));
    }

    void salirConToken()
    {
        auto vigia = entrar();
        vigia->ponerTokenPush(QStringLiteral("000aff"));
        vigia->registrarToken(QStringLiteral("000aff"));
        QTRY_COMPARE(Preferencias::compartidas().texto(QStringLiteral("tokenPushRegistrado")), QStringLiteral("000aff"));
        // The sign-in's own reads (the user, then the run list) are done before the slate is wiped.
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        const QString llave = *vigia->llave();
        const QString sesion = *vigia->sesion();
        const qint64 llaveId = *esperar(Vigia::leerLlaveId());
        servicio->limpiar();
        servicio->responder(QStringLiteral("DELETE"), QStringLiteral("/v1/devices/*"), ServicioFalso::json(QJsonObject{}, 500));

        vigia->cerrarSesion();
        QVERIFY(!vigia->llave() && !vigia->sesion() && !vigia->yo() && vigia->corridas().isEmpty() && !vigia->detalle());
        QVERIFY(!vigia->lista() && !vigia->vivo());
        QVERIFY(!esperar(leerLlavero(QStringLiteral("llave"))) && !esperar(leerLlavero(QStringLiteral("sesion"))));
        QVERIFY(!Preferencias::compartidas().contiene(QStringLiteral("tokenPushRegistrado")));
        // The web session is emptied only after the service was told.
        QCOMPARE(API::sesionWeb(), std::optional<QString>(sesion));
        QTRY_VERIFY(!API::sesionWeb());
        QStringList orden;
        for (const auto& p : servicio->peticiones())
            orden << QStringLiteral("%1 %2 %3 %4").arg(p.metodo, p.ruta, p.llave(), p.sesion());
        QCOMPARE(orden, (QStringList{QStringLiteral("DELETE /v1/devices/000aff %1 ").arg(llave),
                                     QStringLiteral("DELETE /api/keys/%1  %2").arg(llaveId).arg(sesion)}));
        // The service, wiped above, refused the session: the key stays among those to revoke, in
        // memory and in the keychain, for a later session of its own account ("ana").
        const QList<Vigia::PorAnular> sinSesion{{llaveId, std::nullopt, QStringLiteral("ana")}};
        QCOMPARE(vigia->porAnular(), sinSesion);
        QCOMPARE(esperar(leerLlavero(QStringLiteral("llavesPorAnular"))).has_value(), true);
        QVERIFY(!esperar(leerLlavero(QStringLiteral("llaveId"))));
    }

    void salirSinTokenYEntrarMientras()
    {
        auto vigia = entrar();
        const QString vieja = *vigia->sesion();
        vigia->cerrarSesion();
        // Signed in again before the sign-out reached the service.
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        const QString nueva = *vigia->sesion();
        QTRY_VERIFY(!servicio->sesionesVivas().contains(vieja));
        QTest::qWait(50);
        QVERIFY(servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/v1/devices/*")).isEmpty());
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"))->sesion(), vieja);
        QVERIFY(servicio->sesionesVivas().contains(nueva));
        QCOMPARE(API::sesionWeb(), std::optional<QString>(nueva));
        QCOMPARE(vigia->sesion(), std::optional<QString>(nueva));
        // The new session reports being on line.
        QTRY_COMPARE(vigia->conexion(), Vigia::Conexion::enLinea);
        QVERIFY(vigia->lista());
    }

    void tokenPorLlave()
    {
        auto vigia = entrar();
        vigia->ponerTokenPush(QStringLiteral("abc"));
        vigia->registrarToken(QStringLiteral("abc"));
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/devices")).size(), 1);
        QTRY_VERIFY(Preferencias::compartidas().contiene(QStringLiteral("tokenPushRegistrado")));
        // The same key again: no second registration.
        vigia->iniciarSesion(API::Credenciales{*vigia->llave(), std::nullopt, *vigia->sesion(), QString()});
        QTest::qWait(50);
        QCOMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/devices")).size(), 1);
        // A sign-in result without a key id forgets the stored one.
        QVERIFY(!esperar(leerLlavero(QStringLiteral("llaveId"))));
        // Another key: registered again.
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/devices")).size(), 2);
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/v1/devices"))->llave(), *vigia->llave());
    }

    void llaveIdLeida_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("leido");
        QTest::newRow("número") << "42" << "42";
        QTest::newRow("con signo") << "+7" << "7";
        QTest::newRow("negativo") << "-3" << "-3";
        QTest::newRow("con blanco") << " 4" << "-";
        QTest::newRow("texto") << "4a" << "-";
        QTest::newRow("demasiado grande") << "99999999999999999999" << "-";
    }

    void llaveIdLeida()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, leido);
        guardarLlavero(guardado, QStringLiteral("llaveId"));
        const auto id = esperar(Vigia::leerLlaveId());
        QCOMPARE(id ? QString::number(*id) : QStringLiteral("-"), leido);
    }

    // Notices that come close together each show for their 5 s, in the order they came; the same
    // sentence while it is shown or waiting is said once.
    void avisosEnTurno()
    {
        Avisos& avisos = Avisos::compartido();
        avisos.usarReloj(reloj);
        QSignalSpy cambios(&avisos, &Avisos::recienteCambio);
        const QString ajustes = QStringLiteral("No se pudieron guardar los ajustes.");
        const QString llavero = QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar.");
        const QString red = QStringLiteral("Sin red.");
        avisos.alLlegarEnPrimerPlano(ajustes, {});
        reloj->avanzar(1s);
        avisos.alLlegarEnPrimerPlano(llavero, {});
        reloj->avanzar(1s);
        avisos.alLlegarEnPrimerPlano(ajustes, {});
        avisos.alLlegarEnPrimerPlano(llavero, {});
        avisos.alLlegarEnPrimerPlano(red, {});
        QStringList vistos;
        for (int ms = 2000; ms < 20000; ms += 100) {
            const QString ahora = avisos.reciente().value_or(QStringLiteral("-"));
            if (vistos.isEmpty() || vistos.last().section(u'@', 0, 0) != ahora)
                vistos << QStringLiteral("%1@%2").arg(ahora).arg(ms);
            reloj->avanzar(100ms);
        }
        QCOMPARE(vistos, (QStringList{ajustes + QStringLiteral("@2000"), llavero + QStringLiteral("@5000"),
                                      red + QStringLiteral("@10000"), QStringLiteral("-@15000")}));
        QCOMPARE(cambios.size(), 4);
        // Once the pill is free, a notice shows at once.
        avisos.alLlegarEnPrimerPlano(ajustes, {});
        QCOMPARE(avisos.reciente(), std::optional(ajustes));
        avisos.usarReloj(nullptr);
        QVERIFY(!avisos.reciente());
    }

    void avisos()
    {
        Avisos& avisos = Avisos::compartido();
        avisos.usarReloj(reloj);
        servicio->ponerCorridas(QJsonArray{corrida("a", true)});
        servicio->ponerEventos(QStringLiteral("a"), {detalle(QStringLiteral("a"))});
        auto vigia = entrar();
        avisos.conectarVigia(vigia.get());
        QTRY_VERIFY(vigia->detalle());

        avisos.recibirToken(QByteArray::fromHex("000aff"));
        QCOMPARE(vigia->tokenPush(), std::optional<QString>(QStringLiteral("000aff")));
        QTRY_VERIFY(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/v1/devices")).has_value());
        QCOMPARE(servicio->ultima(QStringLiteral("POST"), QStringLiteral("/v1/devices"))->json().value("token").toString(),
                 QStringLiteral("000aff"));

        // In front while a run is in progress: only the notice.
        avisos.alLlegarEnPrimerPlano(QStringLiteral("T"), {{"run", "b"}});
        QCOMPARE(avisos.reciente(), std::optional<QString>(QStringLiteral("T")));
        QVERIFY(!vigia->elegida());
        reloj->avanzar(2s);
        avisos.alLlegarEnPrimerPlano(QStringLiteral("U"), {{"run", 5}});
        // The second waits for the first's 5 s, then has its own.
        QCOMPARE(avisos.reciente(), std::optional<QString>(QStringLiteral("T")));
        reloj->avanzar(3s);
        QCOMPARE(avisos.reciente(), std::optional<QString>(QStringLiteral("U")));
        reloj->avanzar(2s);
        QCOMPARE(avisos.reciente(), std::optional<QString>(QStringLiteral("U")));
        reloj->avanzar(3s);
        QVERIFY(!avisos.reciente());

        // Clicked: always follows, owner included.
        avisos.alPulsar({{"run", "c"}, {"owner", "luis"}});
        QCOMPARE(vigia->elegida(), (std::optional<API::Eleccion>(API::Eleccion{QStringLiteral("c"), QStringLiteral("luis")})));
        avisos.alPulsar({{"run", 3}});
        QCOMPARE(vigia->elegida()->nombre, QStringLiteral("c"));

        // In front once the followed run is done: switches.
        servicio->transmitir(QStringLiteral("/v1/training/*/stream"), [](const auto& p, auto emision) {
            emision->evento(detalle(p.ruta.section('/', 3, 3), QStringLiteral("done")));
        });
        vigia->elegir(std::nullopt);
        QTRY_VERIFY(vigia->detalle() && vigia->detalle()->progreso->fase == Fase::listo);
        avisos.alLlegarEnPrimerPlano(QStringLiteral("V"), {{"run", "d"}});
        QCOMPARE(vigia->elegida(), (std::optional<API::Eleccion>(API::Eleccion{QStringLiteral("d"), std::nullopt})));

        // A local notice never blocks, with or without a desktop bus (the tests have none).
        QElapsedTimer tiempo;
        tiempo.start();
        avisos.notificar(QStringLiteral("W"), QStringLiteral("Tu ajuste terminó."), {{"run", "d"}});
        QVERIFY(tiempo.elapsed() < 500);
        avisos.usarReloj(nullptr);
    }
};

QTEST_MAIN(PruebaVigia)
#include "PruebaVigia.moc"
