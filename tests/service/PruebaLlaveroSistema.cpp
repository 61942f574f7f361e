#include "service/Avisos.h"
#include "service/Entrar.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "support/Esperar.h"
#include "support/RelojVirtual.h"
#include "support/ServicioFalso.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QtTest>

#include <cstdio>

#include <signal.h>

// The desktop's secret store for real, each case on a private session bus of its own (see this
// folder's CMakeLists.txt): one with an unlocked keyring, one with no secret service, one whose
// secret service never answers. Without a bus there is nothing to test, and the run says skipped.
class PruebaLlaveroSistema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
    }

    void guardaLeeYBorra()
    {
        LlaveroSistema llavero;
        QVERIFY(esperar(llavero.borrar(QStringLiteral("prueba"))));
        const LecturaLlavero nada = esperar(llavero.leer(QStringLiteral("prueba")));
        QVERIFY(!nada.valor && !nada.fallo);
        QVERIFY(esperar(llavero.guardar(QStringLiteral("uno"), QStringLiteral("prueba"))));
        QVERIFY(esperar(llavero.guardar(QStringLiteral("dos ñ"), QStringLiteral("prueba"))));
        QCOMPARE(esperar(llavero.leer(QStringLiteral("prueba"))).valor, std::optional<QString>(QStringLiteral("dos ñ")));
        // Another account is another item.
        QVERIFY(!esperar(llavero.leer(QStringLiteral("otra"))).valor);
        QVERIFY(esperar(llavero.borrar(QStringLiteral("prueba"))));
        QVERIFY(!esperar(llavero.leer(QStringLiteral("prueba"))).valor);
        // Deleting what is not there is done too.
        QVERIFY(esperar(llavero.borrar(QStringLiteral("prueba"))));
    }

    void nadaEnClaroEnDisco()
    {
        LlaveroSistema llavero;
        QVERIFY(esperar(llavero.guardar(QStringLiteral("secreto-que-no-se-ve"), QStringLiteral("llave"))));
        // QtKeychain's plain-text fallback would write an ini file under the config folder.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDirIterator it(config, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("secreto-que-no-se-ve"), qPrintable(f.fileName()));
        }
        QVERIFY(esperar(llavero.borrar(QStringLiteral("llave"))));
    }

    // On a bus with no secret service, on one whose service never answers and on one that answers
    // each call 2.5 s late: the console starts signed out within seconds and says why, the
    // sign-in works and holds for the run, and the user is told it was not kept. Signing out
    // ends the key on the service and says nothing of a keychain that kept nothing; signing in
    // again does not wait for the keychain; the next start is signed out.
    void llaveroQueFalla()
    {
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);

        QElapsedTimer cronometro;
        cronometro.start();
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        vigia->ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 8000);
        QVERIFY2(cronometro.elapsed() < 8000, qPrintable(QString::number(cronometro.elapsed())));
        QVERIFY(!vigia->dentro());
        QCOMPARE(Avisos::compartido().reciente(),
                 std::optional<QString>(QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar.")));
        reloj.avanzar(std::chrono::seconds(5));

        cronometro.restart();
        entrar(vigia.get());
        QVERIFY2(cronometro.elapsed() < 5000, qPrintable(QString::number(cronometro.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente(),
                                  std::optional<QString>(QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: "
                                                                        "la próxima vez tendrás que volver a entrar.")),
                                  15000);
        QVERIFY(vigia->dentro());
        reloj.avanzar(std::chrono::seconds(5));
        const QString llave = *vigia->llave();
        QVERIFY(servicio.llaveVale(llave));

        // Signing out ends the key on the service; the keychain kept nothing, so nothing is said.
        vigia->cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 5000);
        QVERIFY(!servicio.llaveVale(llave));
        // Signing in again right away does not queue behind the keychain's deletes.
        cronometro.restart();
        entrar(vigia.get());
        QVERIFY2(cronometro.elapsed() < 5000, qPrintable(QString::number(cronometro.elapsed())));
        const QString nueva = *vigia->llave();
        vigia->cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 5000);
        QVERIFY(!servicio.llaveVale(nueva));
        // Every keychain call the sign-outs asked for has had its answer.
        QVERIFY(esperar(leerLlaveros({QStringLiteral("otra")})).first().fallo);
        for (int i = 0; i < 4 && Avisos::compartido().reciente(); ++i) {
            QVERIFY2(!Avisos::compartido().reciente()->contains(QStringLiteral("No se pudo borrar")),
                     qPrintable(*Avisos::compartido().reciente()));
            reloj.avanzar(std::chrono::seconds(5));
        }

        // Nothing was kept, and the store still says so at once rather than after another wait
        // (the late store aside, which takes its time over each call).
        if (!qEnvironmentVariableIsSet("TAVRO_LLAVERO_LENTO")) {
            cronometro.restart();
            const LecturaLlavero leida = esperar(LlaveroSistema().leer(QStringLiteral("llave")));
            QVERIFY(leida.fallo && !leida.valor);
            QVERIFY(!esperar(LlaveroSistema().guardar(QStringLiteral("x"), QStringLiteral("llave"))));
            QVERIFY(!esperar(LlaveroSistema().borrar(QStringLiteral("llave"))));
            QVERIFY2(cronometro.elapsed() < 5000, qPrintable(QString::number(cronometro.elapsed())));
        }

        // The next start is signed out.
        vigia.reset();
        Vigia otra(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!otra.restaurando(), 15000);
        QVERIFY(!otra.dentro());
        Avisos::compartido().usarReloj(nullptr);
    }

    // A working keyring stopped (SIGSTOP) while signed in: signing out ends the key on the service
    // at once and says the keyring will be cleared; once the keyring answers again the session is
    // deleted from it, and the next start is signed out.
    void salirConLlaveroParado()
    {
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        vigia->ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 5000);
        entrar(vigia.get());
        const QString llave = *vigia->llave();
        // All three items are in the keyring before it stops.
        QTRY_COMPARE_WITH_TIMEOUT(esperar(LlaveroSistema().leer(QStringLiteral("llave"))).valor, std::optional(llave), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(esperar(LlaveroSistema().leer(QStringLiteral("llaveId"))).valor,
                                  std::optional(QString::number(*vigia->llaveId())), 10000);
        QVERIFY(esperar(LlaveroSistema().leer(QStringLiteral("sesion"))).valor);
        esperar(leerLlaveros({QStringLiteral("otra")}));
        QVERIFY2(!Avisos::compartido().reciente(), qPrintable(Avisos::compartido().reciente().value_or(QString())));

        const pid_t llavero = pidLlavero();
        QVERIFY(llavero > 0);
        QCOMPARE(::kill(llavero, SIGSTOP), 0);
        auto seguir = qScopeGuard([llavero] { ::kill(llavero, SIGCONT); });
        vigia->cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 5000);
        QVERIFY(!servicio.llaveVale(llave));
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente(),
                                  std::optional<QString>(QStringLiteral("No se pudo borrar tu sesión del llavero del escritorio: "
                                                                        "se borrará en cuanto responda.")),
                                  10000);
        QVERIFY(Llavero::pendienteDeBorrar(QStringLiteral("llave")));

        if (qEnvironmentVariableIsSet("TAVRO_LLAVERO_SIGUE_PARADO")) {
            // The console quits with the keyring still stopped; the next process resumes it.
            seguir.dismiss();
            return;
        }
        QCOMPARE(::kill(llavero, SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Llavero::pendienteDeBorrar(QStringLiteral("llave")), 20000);
        QVERIFY(!esperar(LlaveroSistema().leer(QStringLiteral("llave"))).valor);
        QVERIFY(!esperar(LlaveroSistema().leer(QStringLiteral("sesion"))).valor);
        vigia.reset();
        Vigia otra(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!otra.restaurando(), 10000);
        QVERIFY(!otra.dentro());
        Avisos::compartido().usarReloj(nullptr);
    }

    // Two consoles of one user on one keyring: the other one signs out (it runs this same case as
    // another process), and this one, at its next read, finds its key refused and is signed out
    // too, rather than showing the account as offline for good.
    void dosConsolas()
    {
        if (qEnvironmentVariableIsSet("TAVRO_OTRA_CONSOLA")) {
            RelojVirtual reloj;
            Vigia vigia(nullptr, &reloj);
            vigia.ponerFijo(true);
            QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 10000);
            QVERIFY(vigia.dentro());
            vigia.cerrarSesion();
            QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 10000);
            QVERIFY(vigia.porAnular().isEmpty());
            return;
        }
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        servicio.ponerCorridas(QJsonArray{QJsonObject{{"name", "ajuste"}, {"updated", "2026-01-01T00:00:00Z"}, {"live", false},
                                                      {"owner", QJsonObject{{"username", "ana"}}}}});
        RelojVirtual reloj;
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 5000);
        entrar(vigia.get());
        QTRY_COMPARE_WITH_TIMEOUT(vigia->conexion(), Vigia::Conexion::enLinea, 10000);
        QVERIFY(vigia->yo());
        QCOMPARE(vigia->corridas().size(), 1);
        const QString llave = *vigia->llave();
        QTRY_COMPARE_WITH_TIMEOUT(esperar(LlaveroSistema().leer(QStringLiteral("llaveId"))).valor,
                                  std::optional(QString::number(*vigia->llaveId())), 10000);

        QProcess otra;
        empezarOtra(otra, QStringLiteral("dosConsolas"));
        QTRY_VERIFY_WITH_TIMEOUT(otra.state() == QProcess::NotRunning, 60000);
        QVERIFY2(otra.exitStatus() == QProcess::NormalExit && otra.exitCode() == 0, otra.readAll().constData());
        QVERIFY(!servicio.llaveVale(llave));

        // The next refresh.
        reloj.avanzar(std::chrono::seconds(30));
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->dentro(), 10000);
        QVERIFY(!vigia->yo());
        QVERIFY(vigia->corridas().isEmpty());
        QVERIFY(!vigia->llave());
        QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 10000);
    }

    // The console started twice before anyone signed in: each signs in on its own and quits. The
    // second sign-in takes over the keychain and closes the first's credentials; a later start
    // signs out the second's. Nothing either console opened is left working on the service.
    void dosConsolasEntranAmbas()
    {
        if (qEnvironmentVariableIsSet("TAVRO_OTRA_CONSOLA")) {
            RelojVirtual reloj;
            Vigia vigia(nullptr, &reloj);
            vigia.ponerFijo(true);
            QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 10000);
            QVERIFY(!vigia.dentro());
            std::printf("lista\n");
            std::fflush(stdout);
            // Signs in once the other console has.
            QFile entrada;
            QVERIFY(entrada.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered));
            QVERIFY(entrada.readLine().startsWith("entra"));
            entrar(&vigia);
            // Quits when told, its keychain calls answered.
            QSocketNotifier aviso(0, QSocketNotifier::Read);
            bool salir = false;
            connect(&aviso, &QSocketNotifier::activated, &aviso, [&salir] { salir = true; });
            QTRY_VERIFY_WITH_TIMEOUT(salir, 60000);
            QTRY_VERIFY_WITH_TIMEOUT(vigia.porAnular().isEmpty(), 10000);
            esperar(leerLlaveros({QStringLiteral("llavesPorAnular")}));
            return;
        }
        vaciarLlavero();
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 5000);

        QProcess otra;
        empezarOtra(otra, QStringLiteral("dosConsolasEntranAmbas"), QProcess::ForwardedErrorChannel);
        QByteArray salida;
        QVERIFY2(esperarMarca(otra, "lista", salida), salida.constData());

        entrar(vigia.get());
        const QString primera = *vigia->llave();
        QTRY_COMPARE_WITH_TIMEOUT(esperar(LlaveroSistema().leer(QStringLiteral("llave"))).valor, std::optional(primera), 10000);
        otra.write("entra\n");
        QTRY_VERIFY_WITH_TIMEOUT(!servicio.llaveVale(primera), 20000);
        otra.write("sal\n");
        QTRY_VERIFY_WITH_TIMEOUT(otra.state() == QProcess::NotRunning, 60000);
        QVERIFY2(otra.exitStatus() == QProcess::NormalExit && otra.exitCode() == 0, otra.readAll().constData());
        // The first console finds its key gone at its next read.
        reloj.avanzar(std::chrono::seconds(30));
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->dentro(), 10000);
        vigia.reset();

        // A later start holds the second sign-in, and «Salir» ends it.
        Vigia luego(nullptr, &reloj);
        luego.ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!luego.restaurando(), 10000);
        QVERIFY(luego.dentro());
        luego.cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(servicio.llavesVivas().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(servicio.sesionesVivas().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(listaGuardada(),
                                  QString(), 10000);
    }

    // Signed in by an earlier run, the console starts without a network and signs out: the key
    // still works. Its web session then ends on the service. Another account signing in here is
    // told the key still works and cannot touch it; the key's own account signing in again
    // revokes it.
    void salidaSinRedConSesionVencida()
    {
        if (qEnvironmentVariableIsSet("TAVRO_OTRA_CONSOLA")) {
            RelojVirtual reloj;
            Vigia vigia(nullptr, &reloj);
            vigia.ponerFijo(true);
            QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 10000);
            entrar(&vigia);
            // Quits once the keychain has answered for the sign-in.
            QCOMPARE(esperar(leerLlaveros({QStringLiteral("usuario")})).first().valor, std::optional<QString>(QStringLiteral("ana")));
            return;
        }
        vaciarLlavero();
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        servicio.ponerCuenta(QStringLiteral("bea@tavro.ai"), QStringLiteral("secreta"), QStringLiteral("bea"));
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        QVERIFY(correrOtra(QStringLiteral("salidaSinRedConSesionVencida")));
        QCOMPARE(servicio.llavesVivas().size(), 1);
        const QString llave = *servicio.llavesVivas().begin();
        const QString sesion = *servicio.sesionesVivas().begin();

        servicio.ponerSinRed(true);
        Vigia vigia(nullptr, &reloj);
        vigia.ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 10000);
        QVERIFY(vigia.dentro());
        vigia.cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(Avisos::compartido().reciente().value_or(QString()).startsWith(
                                     QStringLiteral("No se pudo cerrar tu sesión en Tavro: la llave de este equipo sigue valiendo")),
                                 10000);
        QVERIFY(servicio.llaveVale(llave));
        reloj.avanzar(std::chrono::seconds(10));
        servicio.terminarSesionWeb(sesion);
        servicio.ponerSinRed(false);

        entrar(&vigia, QStringLiteral("bea@tavro.ai"));
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente().value_or(QString()),
                                  (QStringLiteral("Una llave de un acceso anterior en este equipo sigue "
                                                                        "valiendo hasta que su cuenta vuelva a entrar.")),
                                  10000);
        QVERIFY(servicio.llaveVale(llave));
        vigia.cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 10000);

        entrar(&vigia);
        QTRY_VERIFY_WITH_TIMEOUT(!servicio.llaveVale(llave), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(vigia.porAnular().isEmpty(), 10000);
        Avisos::compartido().usarReloj(nullptr);
    }

    // The service refuses a web sign-out once, and a sign-in's key once (and the sign-out of the
    // session that sign-in opened): the user is told, the sessions stay in the keychain, and the
    // console binary started again closes them.
    void cierresWebRechazados()
    {
        vaciarLlavero();
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        vigia->ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 10000);

        const ServicioFalso::Respuesta caido = ServicioFalso::json(QJsonObject{{"detail", "No disponible."}}, 503);
        servicio.rechazarUnaVez(QStringLiteral("POST"), QStringLiteral("/api/keys"), caido);
        servicio.rechazarUnaVez(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"), caido);
        entrar(vigia.get(), QStringLiteral("ana@tavro.ai"), false);
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente().value_or(QString()),
                                  QStringLiteral("Una sesión de un acceso anterior en este equipo sigue abierta: lo intentaremos de "
                                                 "nuevo."),
                                  10000);
        reloj.avanzar(std::chrono::seconds(10));
        QCOMPARE(servicio.sesionesVivas().size(), 1);
        const QString fallida = *servicio.sesionesVivas().begin();
        QTRY_VERIFY_WITH_TIMEOUT(listaGuardada().contains(fallida),
                                 10000);

        entrar(vigia.get());
        const QString sesion = *vigia->sesion();
        const QString llave = *vigia->llave();
        // The next sign-in closes the session the failed one left.
        QTRY_VERIFY_WITH_TIMEOUT(!servicio.sesionesVivas().contains(fallida), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(vigia->porAnular().isEmpty(), 10000);
        servicio.rechazarUnaVez(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"), caido);
        vigia->cerrarSesion();
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente().value_or(QString()),
                                  (QStringLiteral("No se pudo cerrar tu sesión en Tavro: lo intentaremos de nuevo.")),
                                  10000);
        QVERIFY(!servicio.llaveVale(llave));
        QVERIFY(servicio.sesionesVivas().contains(sesion));
        QTRY_VERIFY_WITH_TIMEOUT(listaGuardada().contains(sesion),
                                 10000);
        vigia.reset();
        Avisos::compartido().usarReloj(nullptr);

        // The console, started again, signs both out.
        QProcess consola;
        arrancarConsola(consola);
        const auto cerrar = qScopeGuard([&consola] {
            consola.kill();
            consola.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(servicio.sesionesVivas().isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(listaGuardada().isEmpty(), 20000);
        QVERIFY(consola.state() == QProcess::Running);
    }

    // The key is revoked elsewhere while the keyring is stopped, and the service refuses the
    // session's sign-out once: the console is signed out and told, the session stays in the
    // keychain, and the console binary started again closes it.
    void llaveRechazadaConLlaveroParado()
    {
        vaciarLlavero();
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 10000);
        entrar(vigia.get());
        QTRY_COMPARE_WITH_TIMEOUT(vigia->conexion(), Vigia::Conexion::enLinea, 10000);
        esperar(leerLlaveros({QStringLiteral("llave")}));
        const QString sesion = *vigia->sesion();

        servicio.revocarLlave(*vigia->llave());
        servicio.rechazarUnaVez(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"),
                                ServicioFalso::json(QJsonObject{{"detail", "No disponible."}}, 503));
        const pid_t llavero = pidLlavero();
        QVERIFY(llavero > 0);
        QCOMPARE(::kill(llavero, SIGSTOP), 0);
        auto seguir = qScopeGuard([llavero] { ::kill(llavero, SIGCONT); });
        reloj.avanzar(std::chrono::seconds(30));
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->dentro(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Avisos::compartido().reciente().value_or(QString()),
                                  QStringLiteral("Una sesión de un acceso anterior en este equipo sigue abierta: lo intentaremos de "
                                                 "nuevo."),
                                  15000);
        QVERIFY(servicio.sesionesVivas().contains(sesion));
        // Every keychain call asked so far has failed (the list was not saved) when this read has.
        QVERIFY(esperar(leerLlaveros({QStringLiteral("otra")})).first().fallo);
        vigia.reset();
        QCOMPARE(::kill(llavero, SIGCONT), 0);
        seguir.dismiss();
        Avisos::compartido().usarReloj(nullptr);

        QProcess consola;
        arrancarConsola(consola);
        const auto cerrar = qScopeGuard([&consola] {
            consola.kill();
            consola.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!servicio.sesionesVivas().contains(sesion), 60000);
        QVERIFY(consola.state() == QProcess::Running);
    }

    // A console signs out and ends before its keychain answered, after another console signed in
    // and stored its own credentials: the delete left for later does not take the other's, and
    // the next start is still signed in with them.
    void salidaTardiaNoBorraLoDeOtra()
    {
        if (qEnvironmentVariableIsSet("TAVRO_OTRA_CONSOLA")) {
            RelojVirtual reloj;
            Vigia vigia(nullptr, &reloj);
            vigia.ponerFijo(true);
            QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 10000);
            entrar(&vigia);
            esperar(leerLlaveros({QStringLiteral("usuario")}));
            std::printf("dentro\n");
            std::fflush(stdout);
            QFile entrada;
            QVERIFY(entrada.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered));
            QVERIFY(entrada.readLine().startsWith("sal"));
            // «Salir», and the process ends before the keychain answers anything.
            vigia.cerrarSesion();
            std::_Exit(0);
        }
        vaciarLlavero();
        ServicioFalso servicio;
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        RelojVirtual reloj;
        QProcess otra;
        empezarOtra(otra, QStringLiteral("salidaTardiaNoBorraLoDeOtra"), QProcess::ForwardedErrorChannel);
        QByteArray salida;
        QVERIFY2(esperarMarca(otra, "dentro", salida), salida.constData());

        auto vigia = std::make_unique<Vigia>(nullptr, &reloj);
        vigia->ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia->restaurando(), 10000);
        QVERIFY(vigia->dentro());
        vigia->cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(!API::sesionWeb(), 10000);
        entrar(vigia.get());
        const QString llave = *vigia->llave();
        QCOMPARE(esperar(leerLlaveros({QStringLiteral("llave")})).first().valor, std::optional(llave));
        otra.write("sal\n");
        QTRY_VERIFY_WITH_TIMEOUT(otra.state() == QProcess::NotRunning, 30000);
        QVERIFY(Llavero::pendienteDeBorrar(QStringLiteral("llave")));
        vigia.reset();

        Vigia luego(nullptr, &reloj);
        luego.ponerFijo(true);
        QTRY_VERIFY_WITH_TIMEOUT(!luego.restaurando(), 10000);
        QVERIFY(luego.dentro());
        QCOMPARE(luego.llave(), std::optional(llave));
        QVERIFY(servicio.llaveVale(llave));
        QVERIFY(!Llavero::pendienteDeBorrar(QStringLiteral("llave")));
        luego.cerrarSesion();
        QTRY_VERIFY_WITH_TIMEOUT(servicio.llavesVivas().isEmpty(), 10000);
    }

    // Run in a new process after `salirConLlaveroParado` quit with the keyring stopped: the
    // keyring answers again, and this start deletes the session before reading it.
    void arrancaSinLaSesionBorrada()
    {
        QVERIFY(Llavero::pendienteDeBorrar(QStringLiteral("llave")));
        const pid_t llavero = pidLlavero();
        QVERIFY(llavero > 0);
        QCOMPARE(::kill(llavero, SIGCONT), 0);
        // The session is still in the keyring until this start reads it.
        QVERIFY(esperar(LlaveroSistema().leer(QStringLiteral("llave"))).valor);
        RelojVirtual reloj;
        Vigia vigia(nullptr, &reloj);
        QTRY_VERIFY_WITH_TIMEOUT(!vigia.restaurando(), 10000);
        QVERIFY(!vigia.dentro());
        QVERIFY(!vigia.llave());
        QVERIFY(!esperar(LlaveroSistema().leer(QStringLiteral("llave"))).valor);
        QVERIFY(!esperar(LlaveroSistema().leer(QStringLiteral("sesion"))).valor);
        QVERIFY(!Llavero::pendienteDeBorrar(QStringLiteral("llave")));
    }

private:
    // Each case of this kind starts from a keychain without credentials, whatever an earlier case left.
    static void vaciarLlavero()
    {
        for (const QString& cuenta : {QStringLiteral("llave"), QStringLiteral("sesion"), QStringLiteral("llaveId"),
                                      QStringLiteral("usuario"), QStringLiteral("llavesPorAnular")})
            borrarLlavero(cuenta);
        esperar(leerLlaveros({QStringLiteral("llave")}));
    }

    // The list of credentials to close as the keychain holds it after every change asked before.
    static QString listaGuardada()
    {
        return esperar(leerLlaveros({QStringLiteral("llavesPorAnular")})).first().valor.value_or(QString());
    }

    // Starts `caso` in another process of this test, as another console of this user.
    static void empezarOtra(QProcess& otra, const QString& caso, QProcess::ProcessChannelMode canales = QProcess::MergedChannels)
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("TAVRO_OTRA_CONSOLA"), QStringLiteral("1"));
        otra.setProcessEnvironment(entorno);
        otra.setProcessChannelMode(canales);
        otra.start(QCoreApplication::applicationFilePath(), {caso});
    }

    // Reads what the other console prints until `marca`, into `salida`; false when it ended first.
    static bool esperarMarca(QProcess& otra, const QByteArray& marca, QByteArray& salida)
    {
        const bool llego = QTest::qWaitFor(
            [&] { return (salida += otra.readAllStandardOutput()).contains(marca) || otra.state() == QProcess::NotRunning; }, 30000);
        return llego && salida.contains(marca) && otra.state() == QProcess::Running;
    }

    // The console's own binary, started again over the same keyring and settings.
    static void arrancarConsola(QProcess& consola)
    {
        consola.setProcessChannelMode(QProcess::ForwardedChannels);
        consola.start(QStringLiteral(CONSOLA), {});
    }

    // Runs `caso` in another process of this test, as another console of this user.
    static bool correrOtra(const QString& caso)
    {
        QProcess otra;
        empezarOtra(otra, caso);
        if (!QTest::qWaitFor([&otra] { return otra.state() == QProcess::NotRunning; }, 60000))
            return false;
        if (otra.exitStatus() != QProcess::NormalExit || otra.exitCode() != 0) {
            qWarning().noquote() << otra.readAll();
            return false;
        }
        return true;
    }

    // Signs in through the sign-in screen, as the user does; `dentro`: waits until signed in.
    static void entrar(Vigia* vigia, const QString& cuenta = QStringLiteral("ana@tavro.ai"), bool dentro = true)
    {
        Entrar entrar(vigia, [] {});
        entrar.resize(1000, 800);
        entrar.show();
        QApplication::setActiveWindow(&entrar);
        QVERIFY(QTest::qWaitForWindowExposed(&entrar));
        QTest::keyClicks(entrar.campoIdentificador(), cuenta);
        QTest::keyClick(entrar.campoIdentificador(), Qt::Key_Return);
        QTRY_COMPARE(entrar.paso(), Entrar::Paso::clave);
        QTest::keyClicks(entrar.campoClave(), QStringLiteral("secreta"));
        QTest::keyClick(entrar.campoClave(), Qt::Key_Return);
        if (dentro)
            QTRY_VERIFY_WITH_TIMEOUT(vigia->dentro(), 15000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!entrar.ocupado(), 15000);
    }

    // The process that holds the secret service's name on this bus.
    static pid_t pidLlavero()
    {
        const QDBusReply<uint> pid =
            QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"));
        return pid.isValid() ? pid_t(pid.value()) : 0;
    }
};

QTEST_MAIN(PruebaLlaveroSistema)
#include "PruebaLlaveroSistema.moc"
