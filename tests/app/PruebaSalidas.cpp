#include "app/BarraPestanas.h"
#include "app/ConsolaAbierta.h"
#include "app/MenuCuenta.h"
#include "creations/Galeria.h"
#include "design/Confirmacion.h"
#include "platform/Preferencias.h"
#include "platform/PuertaSalida.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/EsperaGuardados.h"
#include "presentations/editor/VistaPresentacion.h"
#include "service/API.h"
#include "service/Acceso.h"
#include "service/Avisos.h"
#include "service/Llavero.h"
#include "service/Vigia.h"
#include "settings/AjusteDispositivos.h"
#include "settings/DatosCuenta.h"
#include "settings/RaizAjustes.h"
#include "settings/VistaAjustes.h"
#include "support/Capturas.h"
#include "support/DiscoLleno.h"
#include "support/CortesEscritos.h"
#include "support/Esperar.h"
#include "support/EstudioFalso.h"
#include "support/MediosPrueba.h"
#include "video/editor/VistaVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kNombre = QStringLiteral("Vacaciones 🏖️");
const QString kCopia = QStringLiteral("Vacaciones 🏖️ (copia)");
const QString kDicho = QStringLiteral("\"Vacaciones 🏖️\" había cambiado en otra consola de este equipo: guardé lo que hiciste "
                                      "aquí como \"Vacaciones 🏖️ (copia)\" en la galería.");

void pulsar(QWidget* w)
{
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible() && w->width() > 0);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

// Every way out of a piece of work, taken in the whole console as the user takes it, with work the
// editor could not save: the work is kept or the user is asked while everything is alive, it is
// said where the user sees it, and nothing goes out with a key after its sign-out.
class PruebaSalidas : public QObject {
    Q_OBJECT
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;
    // The other console of this computer, on the same creations folder.
    std::unique_ptr<Galeria> otra_;
    Creacion creacion_;
    // The records of the rows before.
    QSet<QUuid> yaEstaban_;
    // The pieces of this console's refused edit.
    QList<EdicionVideo::Pieza> aqui_;

    // «Vacaciones 🏖️», cut by the other console after this one read the folder: an editor here
    // opens the cut.
    void crearVacaciones()
    {
        Galeria::compartida().ponerDemoraSubida(std::chrono::hours(1));
        yaEstaban_.clear();
        for (const Creacion& c : Galeria::compartida().creaciones())
            yaEstaban_.insert(c.id);
        creacion_ = Creacion::nueva(QUuid::createUuid(), Creacion::Tipo::video, kNombre);
        creacion_.archivos = {{medioPrueba(MedioPrueba::Variante::sencillo), 0, 8}};
        creacion_.edicion = Creacion::Edicion{leerPiezas(QStringLiteral("0-8")), {}, {}, {}};
        Galeria::compartida().guardar(creacion_);
        Galeria::compartida().esperarArchivos();
        otra_ = std::make_unique<Galeria>(Galeria::raizDelProceso());
        otra_->ponerDemoraSubida(std::chrono::hours(1));
        otra_->cargar();
        creacion_.edicion->piezas = leerPiezas(QStringLiteral("0-3 5-8"));
        otra_->guardar(creacion_);
        otra_->esperarArchivos();
    }

    // Opens «Vacaciones» in the tab, then the other console saves again and a change here is
    // refused and said. The editor shown.
    QPointer<VistaVideo> editarRechazado(Principal* tab)
    {
        tab->abrirCreacion(creacion_.id, kNombre, false);
        QPointer<VistaVideo> vista = qobject_cast<VistaVideo*>(tab->pantalla());
        [&] {
            QVERIFY(vista);
            EdicionVideo& sesion = *vista->edicion();
            QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
            QCOMPARE(sesion.piezas(), creacion_.edicion->piezas);
            creacion_.edicion->piezas = leerPiezas(QStringLiteral("0-3 6-8"));
            otra_->guardar(creacion_);
            otra_->esperarArchivos();
            sesion.ponerPiezas(leerPiezas(QStringLiteral("1-3 5-8")));
            aqui_ = sesion.piezas();
            // The save waits 1.5 s on the console's own clock.
            QTRY_VERIFY_WITH_TIMEOUT(sesion.guardadoRechazado(), 30000);
            QVERIFY(sesion.avisoGuardado());
        }();
        return vista;
    }

    // The copy on disk (the one record this row added besides «Vacaciones») holds this console's
    // work, the original the other's.
    void revisarCopia(const std::optional<QUuid>& enLaPestana)
    {
        Galeria disco(Galeria::raizDelProceso());
        disco.cargar();
        std::optional<Creacion> copia;
        for (const Creacion& c : disco.creaciones())
            if (c.nombre == kCopia && !yaEstaban_.contains(c.id))
                copia = c;
        QVERIFY(copia);
        QCOMPARE(disco.leerDelDisco(copia->id)->edicion->piezas, aqui_);
        QCOMPARE(disco.leerDelDisco(creacion_.id)->edicion->piezas, creacion_.edicion->piezas);
        if (enLaPestana)
            QCOMPARE(*enLaPestana, copia->id);
    }

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }

    void init()
    {
        // The notices of the case before are dropped: each case reads its own.
        Avisos::compartido().usarReloj(nullptr);
        Preferencias::compartidas().borrarTodo();
        Pestanero::defaultsPestanas().borrarTodo();
    }

    void cleanup()
    {
        cerrarTodo();
        otra_.reset();
        API::ponerLlaveCompartida(std::nullopt);
    }

    // An editor tab whose save another console's save refused, closed every way a tab goes: the
    // console keeps the work as a copy while the tab is whole, says so in the window that stays,
    // and goes on.
    void cerrarEditorRechazado_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Ctrl+W") << QStringLiteral("teclas");
        QTest::newRow("botón de la pestaña") << QStringLiteral("boton");
        QTest::newRow("menú Archivo") << QStringLiteral("menu");
        QTest::newRow("Ir a Tu uso") << QStringLiteral("ir");
        QTest::newRow("cerrar su ventana") << QStringLiteral("ventana");
        // The session ends (signed out elsewhere): the tab's screen becomes the sign-in.
        QTest::newRow("la sesión termina") << QStringLiteral("sesion");
    }
    void cerrarEditorRechazado()
    {
        QFETCH(QString, como);
        crearVacaciones();
        TavroConsoleApp app;
        bool dentro = true;
        dentroSinVigia(app, &dentro);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        Pestanero* m = modeloDe(v);
        const int antes = m->pestanas().size();

        // The editor in a new tab of this window, or alone in a second window.
        QPointer<QWidget> ventana = v;
        if (como == u"ventana") {
            ventana = abrirPrincipal(app);
            QVERIFY(ventana && ventana != v);
        } else {
            QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
            QCOMPARE(m->pestanas().size(), antes + 1);
        }
        Pestanero* modelo = modeloDe(ventana);
        const int indice = modelo->pestanas().size() - 1;
        QPointer<VistaVideo> vista = editarRechazado(tabDe(ventana, indice));
        QVERIFY(vista);
        const QUuid pestana = modelo->pestanas()[indice]->id();

        if (como == u"teclas" || como == u"boton" || como == u"menu" || como == u"ir") {
            dejarPestana(v, como);
        } else if (como == u"sesion") {
            dentro = false;
            emit app.entorno()->cambio();
        } else {
            ventana->close();
        }
        QTRY_VERIFY(!vista);
        // Said in the window that stays, and the console goes on.
        QTRY_COMPARE(Avisos::compartido().reciente(), std::optional(kDicho));
        QVERIFY(!Preferencias::compartidas().contiene(QStringLiteral("avisosParaLuego")));
        if (como == u"teclas")
            capturarAmbos(v, QStringLiteral("salida-copia-guardada"));
        if (como == u"ir" || como == u"sesion") {
            // The tab stays, on the copy: signed in again, it opens the copy.
            QCOMPARE(m->pestanas().size(), antes + 1);
            revisarCopia(m->pestana(pestana)->creacion());
            if (como == u"sesion") {
                dentro = true;
                emit app.entorno()->cambio();
                auto* otra = qobject_cast<VistaVideo*>(tabDe(v, indice)->pantalla());
                QVERIFY(otra);
                QTRY_VERIFY_WITH_TIMEOUT(otra->edicion()->estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
                QCOMPARE(otra->edicion()->nombre(), std::optional(kCopia));
            }
        } else {
            QTRY_VERIFY(!ventana || modeloDe(ventana)->pestana(pestana) == nullptr);
            QCOMPARE(m->pestanas().size(), antes);
            revisarCopia(std::nullopt);
        }
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v));
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE(m->pestanas().size(), como == u"ir" || como == u"sesion" ? antes + 2 : antes + 1);
        QVERIFY(tabDe(v, m->pestanas().size() - 1)->pantalla());
    }

    // Quitting with refused work keeps it as a copy while the windows are up; the next start
    // restores the tab on the copy and says where the work went.
    void salirYVolver()
    {
        crearVacaciones();
        QUuid enLaPestana;
        {
            TavroConsoleApp app;
            dentroSinVigia(app);
            QWidget* v = abrirPrincipal(app);
            QVERIFY(v);
            Pestanero* m = modeloDe(v);
            QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
            QPointer<VistaVideo> vista = editarRechazado(tabDe(v, m->pestanas().size() - 1));
            QVERIFY(vista);
            // Ctrl+Q from the event loop, as the user presses it.
            QTimer::singleShot(0, v, [v] { QTest::keyClick(v, Qt::Key_Q, Qt::ControlModifier); });
            QTimer limite;
            limite.setSingleShot(true);
            connect(&limite, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
            limite.start(60000);
            QCOMPARE(QApplication::exec(), 0);
            QVERIFY(!vista);
            const QStringList dichos = Preferencias::compartidas().lista(QStringLiteral("avisosParaLuego"));
            QCOMPARE(dichos, QStringList{kDicho});
            revisarCopia(std::nullopt);
            Galeria disco(Galeria::raizDelProceso());
            disco.cargar();
            for (const Creacion& c : disco.creaciones())
                if (c.nombre == kCopia && !yaEstaban_.contains(c.id))
                    enLaPestana = c.id;
        }
        cerrarTodo();

        TavroConsoleApp app;
        dentroSinVigia(app);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        QTRY_COMPARE(Avisos::compartido().reciente().value_or(QString()), kDicho);
        QVERIFY(!Preferencias::compartidas().contiene(QStringLiteral("avisosParaLuego")));
        Principal* restaurada = Principal::editorDe(enLaPestana);
        QVERIFY(restaurada);
        restaurada->traerAlFrente();
        auto* vista = qobject_cast<VistaVideo*>(restaurada->pantalla());
        QVERIFY(vista);
        QTRY_VERIFY_WITH_TIMEOUT(vista->edicion()->estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        QCOMPARE(vista->edicion()->nombre(), std::optional(kCopia));
        QCOMPARE(vista->edicion()->piezas(), aqui_);
    }

    // «Salir» from the account sheet with a presentation edit the studio refused: the edit is tried
    // once more with the live session before anything is revoked, then the user is asked; the key
    // is never sent once its sign-out began.
    void salirConPresentacionSinGuardar_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("el servicio vuelve") << QStringLiteral("vuelve");
        QTest::newRow("sigue fallando, sale sin guardar") << QStringLiteral("sale");
        QTest::newRow("sigue fallando, se queda") << QStringLiteral("queda");
        // The key's revoke fails too: it still works on the service, and is used no more here.
        QTest::newRow("sale sin guardar, la llave no se anula") << QStringLiteral("sinAnular");
        // «Salir de este dispositivo» on the account's devices: the key is revoked after the door.
        QTest::newRow("salir de este dispositivo, sale sin guardar") << QStringLiteral("dispositivo");
    }
    void salirConPresentacionSinGuardar()
    {
        QFETCH(QString, caso);
        ServicioFalso& servicio = *servicio_;
        EstudioFalso& estudio = *estudio_;
        const qint64 id = agregarVentas(servicio, estudio);
        servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
        Llavero::usar(std::make_unique<LlaveroMemoria>());
        API::ponerSesionWeb(std::nullopt);
        const auto tituloEnNube = [&] { return estudio.item(id)->contenido.value(QStringLiteral("titulo")).toString(); };

        TavroConsoleApp app;
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        QTRY_VERIFY(Avisos::compartido().vigia());
        Vigia* vigia = Avisos::compartido().vigia();
        vigia->iniciarSesion(esperar(API::entrar(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"), std::nullopt)));
        QTRY_VERIFY(app.entorno()->llave() && app.entorno()->sesion());
        const QString llave = *app.entorno()->llave();
        Pestanero* m = modeloDe(v);
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        Principal* tab = tabDe(v, m->pestanas().size() - 1);
        QPointer<VistaPresentacion> vista = editarSinNube(tab, estudio, id, QStringLiteral("Nuevo ✨ 🇵🇷"));
        QVERIFY(vista);
        if (caso == u"vuelve")
            estudio.estadoGuardar.reset();
        if (caso == u"sinAnular")
            servicio.fallarBorradoDeLlaves(1);
        const qsizetype desde = servicio.peticiones().size();

        std::unique_ptr<DatosCuenta> datos;
        std::unique_ptr<AjusteDispositivos> dispositivos;
        if (caso == u"dispositivo") {
            servicio.ponerSesionesWeb(QJsonArray{QJsonObject{
                {QStringLiteral("id"), 1}, {QStringLiteral("creada"), QStringLiteral("2025-06-01T08:00:00Z")},
                {QStringLiteral("usada"), QStringLiteral("2025-06-02T09:30:00Z")},
                {QStringLiteral("agente"), QStringLiteral("Tavro (Mac; macos)")}, {QStringLiteral("ip"), QJsonValue::Null},
                {QStringLiteral("actual"), true}}});
            datos = std::make_unique<DatosCuenta>();
            dispositivos = std::make_unique<AjusteDispositivos>(datos.get(), vigia, std::function<void()>{});
            dispositivos->resize(600, 500);
            dispositivos->show();
            QTRY_VERIFY(dispositivos->sesiones());
            pulsar(dispositivos->botonCerrar(1));
        } else {
            MenuCuenta* cuenta = nullptr;
            QTRY_VERIFY([&] {
                for (MenuCuenta* c : v->findChildren<MenuCuenta*>())
                    if (c->isVisible())
                        cuenta = c;
                return cuenta != nullptr;
            }());
            cuenta->abrir();
            QPointer<VistaAjustes> hoja = qobject_cast<VistaAjustes*>(cuenta->hoja());
            QVERIFY(hoja && QTest::qWaitForWindowExposed(hoja));
            pulsar(hoja->raiz()->fila(QStringLiteral("Salir")));
        }
        const auto pregunta = [] { return EsperaGuardados::compartida().pregunta(); };

        if (caso == u"vuelve") {
            QTRY_VERIFY(!app.entorno()->llave());
            QVERIFY(!pregunta());
            QCOMPARE(tituloEnNube(), QStringLiteral("Nuevo ✨ 🇵🇷"));
        } else {
            QTRY_VERIFY(pregunta() && pregunta()->isVisible());
            // Asked while signed in, nothing revoked yet.
            QVERIFY(app.entorno()->llave());
            QVERIFY(servicio.peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/keys/*")).isEmpty());
            if (caso == u"queda") {
                QTest::mouseClick(pregunta()->botonCancelar(), Qt::LeftButton);
                QTRY_VERIFY(!pregunta());
                QTest::qWait(200);
                QCOMPARE(app.entorno()->llave(), std::optional(llave));
                QVERIFY(servicio.llaveVale(llave));
                QVERIFY(vista && vista->obra());
                QCOMPARE(vista->obra()->leerTitulo(), QStringLiteral("Nuevo ✨ 🇵🇷"));
                // The service back, the work saved: the window closes after the test.
                estudio.estadoGuardar.reset();
                esperar(vista->obra()->guardarTrasImportar());
                QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
                QCOMPARE(tituloEnNube(), QStringLiteral("Nuevo ✨ 🇵🇷"));
                return;
            }
            QTest::mouseClick(pregunta()->botonAccion(), Qt::LeftButton);
            QTRY_VERIFY(!app.entorno()->llave());
            QCOMPARE(tituloEnNube(), QStringLiteral("Ventas"));
        }
        if (caso == u"sinAnular")
            QVERIFY(servicio.llaveVale(llave));
        else
            QTRY_VERIFY(!servicio.llaveVale(llave));
        QTRY_VERIFY(!vista);
        QTRY_VERIFY(!API::sesionWeb());
        QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
        QTest::qWait(200);
        QVERIFY(!API::llaveCompartida());
        // Left by the user's choice: not said lost again as the screen goes.
        QVERIFY(!Avisos::compartido().reciente().value_or(QString()).startsWith(QStringLiteral("Tu sesión terminó")));

        // Every save went before the revoke; nothing carried the key after it.
        const QList<ServicioFalso::Peticion> todas = servicio.peticiones().mid(desde);
        qsizetype revocada = -1;
        QStringList orden;
        for (qsizetype i = 0; i < todas.size(); ++i) {
            const ServicioFalso::Peticion& p = todas[i];
            orden << p.metodo + u' ' + p.ruta + (p.llave().isEmpty() ? QString() : QStringLiteral(" con llave"));
            if (p.metodo == u"DELETE" && p.ruta.startsWith(u"/api/keys/") && revocada < 0)
                revocada = i;
            if (revocada >= 0)
                QVERIFY2(p.llave() != llave, qPrintable(orden.join(QStringLiteral(", "))));
        }
        QVERIFY2(revocada >= 0, qPrintable(orden.join(QStringLiteral(", "))));
        const QString guardado = QStringLiteral("PUT /v1/estudio/%1 con llave").arg(id);
        QVERIFY2(orden.indexOf(guardado) >= 0 && orden.indexOf(guardado) < revocada, qPrintable(orden.join(QStringLiteral(", "))));
        estudio.estadoGuardar.reset();
    }

    // A quit while a tab's close or a sign-out asks about a presentation is not lost: once the
    // question has its answer the quit comes through the same door, asking again only about work
    // the user did not already choose to leave.
    void salirMientrasPregunta_data()
    {
        QTest::addColumn<bool>("cuenta");
        QTest::addColumn<bool>("deja");
        QTest::newRow("cerrar la pestaña, se queda") << false << false;
        QTest::newRow("cerrar la pestaña, sale sin guardar") << false << true;
        QTest::newRow("salir de la cuenta, se queda") << true << false;
        QTest::newRow("salir de la cuenta, sale sin guardar") << true << true;
    }
    void salirMientrasPregunta()
    {
        QFETCH(bool, cuenta);
        QFETCH(bool, deja);
        ServicioFalso& servicio = *servicio_;
        EstudioFalso& estudio = *estudio_;
        const qint64 id = agregarVentas(servicio, estudio);
        int salidas = 0;
        EsperaGuardados::compartida().ponerSalir([&salidas] { ++salidas; });
        const auto alFinal = qScopeGuard([] { EsperaGuardados::compartida().ponerSalir([] { QCoreApplication::quit(); }); });

        TavroConsoleApp app;
        dentroSinVigia(app);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        Pestanero* m = modeloDe(v);
        const int antes = m->pestanas().size();
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        QPointer<VistaPresentacion> vista = editarSinNube(tabDe(v, antes), estudio, id, QStringLiteral("Otra"));
        QVERIFY(vista);
        const auto pregunta = [] { return EsperaGuardados::compartida().pregunta(); };

        // The sign-out's door, as «Salir» passes it.
        std::optional<bool> saleDeLaCuenta;
        if (cuenta)
            PuertaSalida::pasar([&saleDeLaCuenta](bool sigue) { saleDeLaCuenta = sigue; });
        else
            QTest::keyClick(v, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(pregunta() && pregunta()->isVisible());
        // The quit the user asks for meanwhile.
        QEvent salir(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &salir);
        QVERIFY(!salir.isAccepted());
        QPointer<Confirmacion> primera = pregunta();
        QTest::mouseClick(deja ? primera->botonAccion() : primera->botonCancelar(), Qt::LeftButton);
        QTRY_VERIFY(!primera);
        if (cuenta)
            QCOMPARE(saleDeLaCuenta, std::optional(deja));
        else
            QTRY_COMPARE(m->pestanas().size(), deja ? antes : antes + 1);
        if (deja) {
            // Nothing left to ask about: the quit goes on.
            QTRY_COMPARE(salidas, 1);
            QVERIFY(!pregunta());
        } else {
            // Asked again, now for the quit.
            QTRY_VERIFY(pregunta() && pregunta()->isVisible());
            QCOMPARE(salidas, 0);
            QTest::mouseClick(pregunta()->botonAccion(), Qt::LeftButton);
            QTRY_COMPARE(salidas, 1);
        }
        // Left by the user's choice: its window closes after the test without asking.
        QVERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
        estudio.estadoGuardar.reset();
    }

    // Quitting with a refused edit the disk does not take either: the first quit stays and says
    // so; the second goes, as the user chose.
    void salirConDiscoLleno()
    {
        crearVacaciones();
        TavroConsoleApp app;
        dentroSinVigia(app);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        QPointer<VistaVideo> vista = editarRechazado(tabDe(v, modeloDe(v)->pestanas().size() - 1));
        QVERIFY(vista);
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        limite.start(60000);
        {
            DiscoLleno disco(0);
            QPointer<QWidget> ventana = v;
            QTimer::singleShot(0, v, [ventana, vista] {
                QTest::keyClick(ventana, Qt::Key_Q, Qt::ControlModifier);
                // Held: the window and the editor stay.
                if (ventana && ventana->isVisible() && vista)
                    QCoreApplication::exit(2);
            });
            QCOMPARE(QApplication::exec(), 2);
            QVERIFY(vista && v->isVisible());
            const QString dicho = Avisos::compartido().reciente().value_or(QString());
            QVERIFY2(dicho.startsWith(QStringLiteral("No pude guardar en este equipo lo que hiciste en \"Vacaciones 🏖️\": ")),
                     qPrintable(dicho));
            QVERIFY2(dicho.contains(QStringLiteral("Sigue abierta")), qPrintable(dicho));
            QTimer::singleShot(0, v, [v] { QTest::keyClick(v, Qt::Key_Q, Qt::ControlModifier); });
            QCOMPARE(QApplication::exec(), 0);
            QVERIFY(!vista);
        }
        QVERIFY(Preferencias::compartidas().lista(QStringLiteral("avisosParaLuego")).value(0).endsWith(
            QStringLiteral("Queda en la galería solo mientras la consola siga abierta.")));
    }

    // The session ends while a presentation holds an edit the studio refused: its screen cannot
    // stay nor save, and the loss is said.
    void sesionTerminadaConPresentacion()
    {
        ServicioFalso& servicio = *servicio_;
        EstudioFalso& estudio = *estudio_;
        const qint64 id = agregarVentas(servicio, estudio);
        TavroConsoleApp app;
        bool dentro = true;
        dentroSinVigia(app, &dentro);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        QPointer<VistaPresentacion> vista = editarSinNube(tabDe(v, modeloDe(v)->pestanas().size() - 1), estudio, id,
                                                          QStringLiteral("Sin nube ☁️"));
        QVERIFY(vista);
        dentro = false;
        API::ponerLlaveCompartida(std::nullopt);
        emit app.entorno()->cambio();
        QTRY_VERIFY(!vista);
        QVERIFY(!EsperaGuardados::compartida().pregunta());
        QTRY_COMPARE(Avisos::compartido().reciente().value_or(QString()),
                     QStringLiteral("Tu sesión terminó antes de que Tavro guardara en la nube tus últimos cambios de "
                                    "\"Sin nube ☁️\"."));
        QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
        estudio.estadoGuardar.reset();
    }

    // A window closed with a presentation the studio refused: asked once for the window, and
    // leaving closes it with its tabs, nothing asked again for each tab on the way.
    void cerrarVentanaConPresentacion()
    {
        ServicioFalso& servicio = *servicio_;
        EstudioFalso& estudio = *estudio_;
        const qint64 id = agregarVentas(servicio, estudio);

        TavroConsoleApp app;
        dentroSinVigia(app);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        QPointer<QWidget> ventana = abrirPrincipal(app);
        QVERIFY(ventana && ventana != v);
        QPointer<VistaPresentacion> vista = editarSinNube(tabDe(ventana, 0), estudio, id, QStringLiteral("Otra"));
        QVERIFY(vista);
        const auto pregunta = [] { return EsperaGuardados::compartida().pregunta(); };

        ventana->close();
        QTRY_VERIFY(pregunta() && pregunta()->isVisible());
        QVERIFY(ventana && ventana->isVisible());
        QPointer<Confirmacion> primera = pregunta();
        QTest::mouseClick(primera->botonAccion(), Qt::LeftButton);
        QTRY_VERIFY(!ventana);
        QVERIFY(!vista);
        QVERIFY(!pregunta());
        QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
        QVERIFY(!pregunta());
        QCOMPARE(estudio.item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Ventas"));
        estudio.estadoGuardar.reset();
    }

    // The same presentation opened again while the replaced editor's last save still runs (the
    // web session ended, the key still works): that save's end leaves the new editor's watch of the
    // cloud running.
    void reabiertaMientrasGuardaLaAnterior()
    {
        ServicioFalso& servicio = *servicio_;
        EstudioFalso& estudio = *estudio_;
        const qint64 id = agregarVentas(servicio, estudio);
        TavroConsoleApp app;
        bool dentro = true;
        dentroSinVigia(app, &dentro);
        QWidget* v = abrirPrincipal(app);
        QVERIFY(v);
        Pestanero* m = modeloDe(v);
        QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
        const int indice = m->pestanas().size() - 1;
        QPointer<VistaPresentacion> vista = editarSinNube(tabDe(v, indice), estudio, id, QStringLiteral("Otra"));
        QVERIFY(vista);
        estudio.estadoGuardar.reset();
        servicio.retenerRespuestas(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*"));
        dentro = false;
        emit app.entorno()->cambio();
        QTRY_VERIFY(!vista);
        QTRY_COMPARE(servicio.respuestasRetenidas(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*")), 1);
        // The key is still at hand: its last try may land, nothing is said lost.
        QVERIFY(!Avisos::compartido().reciente().value_or(QString()).startsWith(QStringLiteral("Tu sesión terminó")));

        dentro = true;
        emit app.entorno()->cambio();
        QPointer<VistaPresentacion> otra = qobject_cast<VistaPresentacion*>(tabDe(v, indice)->pantalla());
        QVERIFY(otra);
        QTRY_VERIFY(otra->obra());
        QVERIFY(MiCuenta::compartida().vigilando());
        servicio.dejarDeRetener();
        // The replaced editor's document goes once its last try is answered.
        QTRY_VERIFY(!EsperaGuardados::compartida().hayPendientes(nullptr));
        QCOMPARE(estudio.item(id)->contenido.value(QStringLiteral("titulo")).toString(), QStringLiteral("Otra"));
        QTest::qWait(300);
        QVERIFY(MiCuenta::compartida().vigilando());
        QCOMPARE(MiCuenta::compartida().abierta()->id, id);
    }
};

QTEST_MAIN(PruebaSalidas)
#include "PruebaSalidas.moc"
