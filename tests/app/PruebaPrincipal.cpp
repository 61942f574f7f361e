#include "app/BarraSuperior.h"
#include "app/Bienvenida.h"
#include "app/EntornoApp.h"
#include "app/Medios.h"
#include "app/MenuCuenta.h"
#include "app/PildoraAviso.h"
#include "app/Principal.h"
#include "app/VentanaPestanas.h"
#include "app/medios/MediosConsola.h"
#include "creations/Galeria.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "platform/Preferencias.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/editor/EsperaGuardados.h"
#include "presentations/editor/VistaPresentacion.h"
#include "service/API.h"
#include "service/Avisos.h"
#include "support/Capturas.h"
#include "support/EstudioFalso.h"
#include "support/ServicioFalso.h"

#include "support/RelojVirtual.h"

#include "VentanaConSesion.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Signed out unless the test signs in.
struct Ventana : VentanaConSesion {
    explicit Ventana(std::optional<QString> inicial = QStringLiteral("corrida")) : VentanaConSesion(std::move(inicial), {}) {}
};

} // namespace

class PruebaPrincipal : public QObject {
    Q_OBJECT
    QTemporaryDir raiz_;
private slots:
    void initTestCase()
    {
        registrarFuentes();
        // The shared creations store of this process lives in a folder of its own.
        QVERIFY(raiz_.isValid());
        qputenv("TAVRO_CREACIONES", raiz_.path().toUtf8());
    }

    void init()
    {
        Preferencias::compartidas().borrarTodo();
    }

    void fueraSinProgreso()
    {
        Ventana v;
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        Principal* t = v.tab();
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::entrar);
        QVERIFY(!t->barraSuperior()->isVisible());
        QVERIFY(!v.modelo->conBarra());
        QCOMPARE(v.modelo->pestanas()[0]->titulo(), QStringLiteral("Tavro Console"));
        QCOMPARE(v.modelo->pestanas()[0]->icono(), std::optional(QStringLiteral("person")));
        QCOMPARE(v.modelo->pestanas()[0]->lugar(), QStringLiteral("corrida"));
        QVERIFY(v.modelo->pestanas()[0]->lugares().isEmpty());
    }

    // What the console has to tell about itself (here the keyring) shows in the tab's pill, whole
    // when the tab is wide enough and cut short, never cut off, when it is not.
    void avisoDeLaConsola()
    {
        Ventana v;
        std::optional<QString> aviso;
        v.entorno.avisoReciente = [&aviso] { return aviso; };
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        aviso = QStringLiteral("No se pudo guardar tu sesión en el llavero del escritorio: la próxima vez tendrás que "
                               "volver a entrar.");
        emit v.entorno.cambio();
        auto* pildora = v.tab()->findChild<PildoraAviso*>();
        QVERIFY(pildora);
        QCOMPARE(pildora->texto(), aviso);
        QTRY_COMPARE(pildora->y(), 8);
        QVERIFY(v.tab()->rect().contains(pildora->geometry()));
        QCOMPARE(pildora->width(), pildora->sizeHint().width());
        capturarAmbos(v.vista.get(), QStringLiteral("principal-aviso-llavero"));
        v.vista->resize(600, 600);
        QTRY_VERIFY(v.tab()->rect().contains(pildora->geometry()));
        QVERIFY(pildora->width() < pildora->sizeHint().width());
        capturarAmbos(v.vista.get(), QStringLiteral("principal-aviso-llavero-estrecha"));
    }

    // Two of the console's notices a second apart (settings that cannot be saved, then the
    // keyring): the pill shows the first for its 5 s, then the second for 5 s, then goes.
    void avisosSeguidosNoSeTapan()
    {
        RelojVirtual reloj;
        Avisos::compartido().usarReloj(&reloj);
        Ventana v;
        v.entorno.avisoReciente = [] { return Avisos::compartido().reciente(); };
        QObject::connect(&Avisos::compartido(), &Avisos::recienteCambio, &v.entorno, &EntornoApp::cambio);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        auto* pildora = v.tab()->findChild<PildoraAviso*>();
        QVERIFY(pildora);
        const QString ajustes = QStringLiteral("No se pueden escribir tus ajustes en ~/.config/Tavro: se perderán al cerrar la consola.");
        const QString llavero = QStringLiteral("No se pudo leer tu sesión del llavero del escritorio: tendrás que volver a entrar.");
        Avisos::compartido().alLlegarEnPrimerPlano(ajustes, {});
        reloj.avanzar(std::chrono::seconds(1));
        Avisos::compartido().alLlegarEnPrimerPlano(llavero, {});
        QCOMPARE(pildora->texto(), std::optional(ajustes));
        QTRY_COMPARE(pildora->y(), 8);
        capturarAmbos(v.vista.get(), QStringLiteral("principal-avisos-primero"));
        reloj.avanzar(std::chrono::milliseconds(3999));
        QCOMPARE(pildora->texto(), std::optional(ajustes));
        reloj.avanzar(std::chrono::milliseconds(1));
        QCOMPARE(pildora->texto(), std::optional(llavero));
        QTRY_COMPARE(pildora->y(), 8);
        QVERIFY(pildora->isVisible());
        capturarAmbos(v.vista.get(), QStringLiteral("principal-avisos-segundo"));
        reloj.avanzar(std::chrono::milliseconds(4999));
        QCOMPARE(pildora->texto(), std::optional(llavero));
        reloj.avanzar(std::chrono::milliseconds(1));
        QVERIFY(!pildora->texto());
        QTRY_VERIFY(!pildora->isVisible());
        Avisos::compartido().disconnect(&v.entorno);
        Avisos::compartido().usarReloj(nullptr);
    }

    void entrarDesdeLaBarra()
    {
        Ventana v;
        v.s.progreso = true;
        emit v.entorno.cambio();
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        Principal* t = v.tab();
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::entrenamiento);
        QVERIFY(v.modelo->conBarra());
        QVERIFY(t->barraSuperior()->botonEntrar()->isVisible());
        QCOMPARE(t->barraSuperior()->botonEntrar()->toolTip(), QStringLiteral("Entrar con tu TAVRO ID"));
        QTest::mouseClick(t->barraSuperior()->botonEntrar(), Qt::LeftButton);
        QVERIFY(t->entrando());
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::entrar);
        QVERIFY(!v.modelo->conBarra());
        // Signing in ends it.
        v.entrar();
        QVERIFY(!t->entrando());
        QVERIFY(v.modelo->conBarra());
        QVERIFY(t->barraSuperior()->cuenta()->isVisible());
    }

    void bienvenidaUnaVez()
    {
        Ventana v(QStringLiteral("entrenar"));
        v.entrar();
        Principal* t = v.tab();
        auto* b = qobject_cast<Bienvenida*>(t->pantalla());
        QVERIFY(b);
        b->avanzar();
        b->avanzar();
        b->avanzar();
        QVERIFY(Preferencias::compartidas().booleano(QStringLiteral("bienvenidaVista")));
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::tarjetas);
    }

    // The sign-in screen and the welcome sit below the router's top padding like every screen.
    void rellenoSuperiorDeLasPantallas()
    {
        Ventana v(QStringLiteral("entrenar"));
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        Principal* t = v.tab();
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::entrar);
        QCOMPARE(t->pantalla()->geometry(), QRect(0, 30, t->width(), t->height() - 30));
        v.entrar();
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::bienvenida);
        QCOMPARE(t->pantalla()->geometry(), QRect(0, 42, t->width(), t->height() - 42));
        capturarAmbos(v.vista.get(), QStringLiteral("bienvenida-en-pestana"));
        // Signing in from the top bar: the sign-in screen at 30 again.
        Ventana w;
        w.s.progreso = true;
        emit w.entorno.cambio();
        QVERIFY(QTest::qWaitForWindowExposed(w.vista.get()));
        QTest::mouseClick(w.tab()->barraSuperior()->botonEntrar(), Qt::LeftButton);
        QCOMPARE(w.tab()->pantalla()->geometry(), QRect(0, 30, w.tab()->width(), w.tab()->height() - 30));
    }

    void pantallaRegistrada()
    {
        // A subsystem plugs its screen into the router; the tab's actions reach it.
        QPointer<Principal> visto;
        Principal::registrarPantalla(RutaPestana::Pantalla::galeria, [&visto](Principal& tab) -> QWidget* {
            visto = &tab;
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("galeriaDePrueba"));
            return w;
        });
        API::ponerLlaveCompartida(std::nullopt);
        Ventana v(QStringLiteral("inicio"));
        v.entrar();
        Principal* t = v.tab();
        QCOMPARE(t->pantalla()->objectName(), QStringLiteral("galeriaDePrueba"));
        QCOMPARE(visto.data(), t);
        // The process-wide key follows the session while the gallery shows.
        QCOMPARE(API::llaveCompartida(), std::optional(QStringLiteral("llave")));
        v.s.llave = QStringLiteral("otra");
        emit v.entorno.cambio();
        QCOMPARE(API::llaveCompartida(), std::optional(QStringLiteral("otra")));

        // Opening a creation moves the tab to the editor with its name.
        const QUuid id = QUuid::createUuid();
        t->abrirCreacion(id, QStringLiteral("Boda"), false);
        QCOMPARE(v.modelo->pestanas()[0]->creacion(), std::optional(id));
        QCOMPARE(v.modelo->pestanas()[0]->titulo(), QStringLiteral("Boda"));
        QCOMPARE(v.modelo->pestanas()[0]->icono(), std::optional(QStringLiteral("film")));
        QCOMPARE(t->ruta().pantalla, RutaPestana::Pantalla::editor);
        // Not showing the gallery, the key copy is left alone.
        v.s.llave = QStringLiteral("tercera");
        emit v.entorno.cambio();
        QCOMPARE(API::llaveCompartida(), std::optional(QStringLiteral("otra")));

        t->abrirPresentacion(42, QStringLiteral("Ventas"));
        QCOMPARE(v.modelo->pestanas()[0]->titulo(), QStringLiteral("Presentación · Ventas"));
        QCOMPARE(v.modelo->pestanas()[0]->presentacion(), std::optional<qint64>(42));
        Principal::registrarPantalla(RutaPestana::Pantalla::galeria, nullptr);
    }

    void creacionAbiertaVuelveAlFrente()
    {
        Ventana una(QStringLiteral("inicio"));
        una.entrar();
        Ventana otra(QStringLiteral("inicio"));
        otra.entrar();
        QVERIFY(QTest::qWaitForWindowExposed(otra.vista.get()));
        const QUuid id = QUuid::createUuid();
        una.tab()->abrirCreacion(id, QStringLiteral("Vacaciones"), false);
        QCOMPARE(una.tab()->ruta().pantalla, RutaPestana::Pantalla::editor);

        // A second tab of the same window opens it from its gallery: the first tab comes to the front.
        auto segunda = Pestanero::Pestana::crear(QStringLiteral("inicio"));
        una.modelo->agregar(segunda);
        QCOMPARE(una.modelo->delante(), segunda->id());
        una.tab(1)->abrirCreacion(id, QStringLiteral("Vacaciones"), false);
        QCOMPARE(una.modelo->delante(), una.modelo->pestanas()[0]->id());
        QCOMPARE(una.tab(1)->ruta().pantalla, RutaPestana::Pantalla::galeria);
        QVERIFY(!segunda->creacion());

        // Another window opens it: that window keeps its gallery and its working overlay goes.
        una.modelo->ponerDelante(segunda->id());
        otra.modelo->empezarTrabajo(false);
        otra.tab()->abrirCreacion(id, QStringLiteral("Vacaciones"), false);
        QCOMPARE(otra.tab()->ruta().pantalla, RutaPestana::Pantalla::galeria);
        QVERIFY(!otra.modelo->pestanas()[0]->creacion());
        QVERIFY(!otra.modelo->portal());
        QCOMPARE(una.modelo->delante(), una.modelo->pestanas()[0]->id());

        // Once its editor is left, the creation opens where it is asked for.
        una.tab()->irA(QStringLiteral("inicio"));
        otra.tab()->abrirCreacion(id, QStringLiteral("Vacaciones"), false);
        QCOMPARE(otra.tab()->ruta().pantalla, RutaPestana::Pantalla::editor);
        QCOMPARE(otra.modelo->pestanas()[0]->creacion(), std::optional(id));

        // The first tab goes back to the editor through its places: the creation it remembers is
        // edited in the other window now, so that one comes forward and this tab lets it go.
        otra.modelo->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
        una.modelo->pestanas()[0]->ir()(QStringLiteral("video"));
        QCOMPARE(una.tab()->ruta().pantalla, RutaPestana::Pantalla::galeria);
        QVERIFY(!una.modelo->pestanas()[0]->creacion());
        QCOMPARE(otra.modelo->delante(), otra.modelo->pestanas()[0]->id());
        QCOMPARE(Principal::editorDe(id), otra.tab());
        una.modelo->pestanas()[0]->ir()(QStringLiteral("video"));
        QCOMPARE(una.tab()->ruta().pantalla, RutaPestana::Pantalla::editor);
        QVERIFY(!una.modelo->pestanas()[0]->creacion());
        QCOMPARE(Principal::editorDe(id), otra.tab());
    }

    // The gallery's card opens a cloud presentation already open in a tab (of this window or another):
    // that tab comes to the front, and nothing is downloaded or written again.
    void presentacionAbiertaVuelveAlFrente()
    {
        ServicioFalso servicio;
        EstudioFalso estudio(servicio);
        CargaMedios::instalar(crearMediosConsola);
        Principal::registrarPantalla(RutaPestana::Pantalla::presentacion,
                                     [](Principal& tab) { return CargaMedios::medios()->presentacion(tab); });
        API::ponerLlaveCompartida(QStringLiteral("llave"));
        EstudioFalso::Item item;
        item.tipo = QStringLiteral("presentacion");
        item.titulo = QStringLiteral("Ventas");
        item.contenido = {{QStringLiteral("titulo"), QStringLiteral("Ventas")},
                          {QStringLiteral("diapositivas"), QJsonArray{QJsonObject{{QStringLiteral("tipo"), QStringLiteral("portada")},
                                                                                  {QStringLiteral("titulo"), QStringLiteral("Ventas 2025")}}}}};
        const qint64 id = estudio.agregar(item);
        const auto editores = [] {
            QList<VistaPresentacion*> todas;
            for (QWidget* ventana : QApplication::topLevelWidgets())
                todas += ventana->findChildren<VistaPresentacion*>();
            return todas;
        };
        {
            Ventana una(QStringLiteral("inicio"));
            una.entrar();
            Ventana otra(QStringLiteral("inicio"));
            otra.entrar();
            QVERIFY(QTest::qWaitForWindowExposed(otra.vista.get()));
            una.tab()->abrirPresentacion(id, QStringLiteral("Ventas"));
            auto* vista = qobject_cast<VistaPresentacion*>(una.tab()->pantalla());
            QVERIFY(vista);
            QTRY_VERIFY(vista->obra());
            MiCuenta& cuenta = MiCuenta::compartida();
            QCOMPARE(cuenta.abierta(), std::optional(MiCuenta::Abierta{id, 1}));
            // This computer holds newer work than the cloud: no second opening may write it over.
            const QString show = cuenta.urlPaquete(id) + QStringLiteral("/show.json");
            const QByteArray propio = R"({"titulo": "Ventas", "diapositivas": [{"tipo": "portada", "titulo": "Ventas 2026"}]})";
            {
                QFile f(show);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(f.write(propio), propio.size());
            }
            QSignalSpy cambios(&cuenta, &MiCuenta::abiertaCambio);

            // A second tab of the same window opens it from its gallery's card.
            auto segunda = Pestanero::Pestana::crear(QStringLiteral("inicio"));
            una.modelo->agregar(segunda);
            QCOMPARE(una.modelo->delante(), segunda->id());
            una.modelo->empezarTrabajo(false);
            una.tab(1)->abrirPresentacion(id, QStringLiteral("Ventas"));
            QCOMPARE(una.modelo->delante(), una.modelo->pestanas()[0]->id());
            QCOMPARE(una.tab(1)->ruta().pantalla, RutaPestana::Pantalla::galeria);
            QVERIFY(!segunda->presentacion());
            QVERIFY(!una.modelo->portal());

            // Another window opens it: that window keeps its gallery, the first tab comes up again.
            una.modelo->ponerDelante(segunda->id());
            otra.modelo->empezarTrabajo(false);
            otra.tab()->abrirPresentacion(id, QStringLiteral("Ventas"));
            QCOMPARE(otra.tab()->ruta().pantalla, RutaPestana::Pantalla::galeria);
            QVERIFY(!otra.modelo->pestanas()[0]->presentacion());
            QVERIFY(!otra.modelo->portal());
            QCOMPARE(una.modelo->delante(), una.modelo->pestanas()[0]->id());

            // Any editor that did start has finished its opening before the disk is looked at.
            QTRY_VERIFY(std::ranges::all_of(editores(), [](VistaPresentacion* v) { return v->obra() || v->falla(); }));
            QCOMPARE(editores(), QList<VistaPresentacion*>{vista});
            QFile f(show);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), propio);
            QCOMPARE(cuenta.abierta(), std::optional(MiCuenta::Abierta{id, 1}));
            QCOMPARE(cambios.size(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!EsperaGuardados::compartida().hayPendientes(nullptr), 15000);
        Principal::registrarPantalla(RutaPestana::Pantalla::presentacion, nullptr);
        API::ponerLlaveCompartida(std::nullopt);
    }

    // A cloud download that ends after the user moved on: a creation open meanwhile in another tab
    // brings that tab to the front, no second one; any other opens behind the front tab.
    void resultadoTardioDeUnaCreacionAbierta()
    {
        Ventana una(QStringLiteral("inicio"));
        una.entrar();
        const QUuid id = QUuid::createUuid();
        una.tab()->abrirCreacion(id, QStringLiteral("Vacaciones"), false);
        auto galeria = Pestanero::Pestana::crear(QStringLiteral("inicio"));
        una.modelo->agregar(galeria);
        QCOMPARE(una.modelo->delante(), galeria->id());

        QVERIFY(!Principal::abrirDetras(una.modelo, id, false));
        QCOMPARE(una.modelo->pestanas().size(), 2);
        QCOMPARE(una.modelo->delante(), una.modelo->pestanas()[0]->id());

        una.modelo->ponerDelante(galeria->id());
        const QUuid otra = QUuid::createUuid();
        QVERIFY(Principal::abrirDetras(una.modelo, otra, true));
        QCOMPARE(una.modelo->pestanas().size(), 3);
        QCOMPARE(una.modelo->pestanas().last()->creacion(), std::optional(otra));
        QCOMPARE(una.modelo->delante(), galeria->id());
    }

    void editorDiceQueNoSeGuardo()
    {
        Ventana v(QStringLiteral("inicio"));
        v.entrar();
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        Principal* t = v.tab();
        const QUuid id = QUuid::createUuid();
        Galeria& galeria = Galeria::compartida();
        // A plain file where the creation's folder goes: nothing can be written there.
        QFile bloqueo(galeria.carpeta(id));
        QVERIFY(bloqueo.open(QIODevice::WriteOnly));
        bloqueo.close();
        t->abrirCreacion(id, QStringLiteral("Boda"), false);
        QVERIFY(t->avisoSinGuardar()->isHidden());

        const Creacion c = Creacion::nueva(id, Creacion::Tipo::video, QStringLiteral("Boda"));
        galeria.guardar(c);
        QVERIFY(t->avisoSinGuardar()->isVisible());
        QVERIFY(t->avisoSinGuardar()->texto().startsWith(QStringLiteral("No pude guardar «Boda» en este equipo: no se pudo crear su carpeta en «")));
        QVERIFY(t->avisoSinGuardar()->geometry().top() >= t->barraSuperior()->geometry().bottom());
        capturarAmbos(v.vista.get(), QStringLiteral("editor-sin-guardar"));

        // The next save that can be written takes the warning away.
        QVERIFY(bloqueo.remove());
        galeria.guardar(c);
        QVERIFY(t->avisoSinGuardar()->isHidden());
        galeria.borrar(id);
    }

    void irA()
    {
        Ventana v(QStringLiteral("inicio"));
        v.entrar();
        auto p = v.modelo->pestanas()[0];
        QVERIFY(p->ir());
        p->ir()(QStringLiteral("uso"));
        QCOMPARE(p->lugar(), QStringLiteral("uso"));
        QCOMPARE(p->titulo(), QStringLiteral("Tu uso"));
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        capturarAmbos(v.vista.get(), QStringLiteral("principal-uso"));
        // The account button offers its places; choosing one moves the tab.
        auto* cuenta = v.tab()->barraSuperior()->cuenta();
        QCOMPARE(cuenta->lugares().size(), 2);
        QCOMPARE(cuenta->accessibleName(), QStringLiteral("Ajustes"));
        cuenta->lugares()[0].ir();
        QCOMPARE(p->lugar(), QStringLiteral("entrenar"));
    }

    void marcoPedido_data()
    {
        QTest::addColumn<QString>("tamano");
        QTest::addColumn<QRectF>("esperado"); // empty: no resize
        const QRect visible(0, 0, 1440, 875);
        QTest::newRow("1280x800") << "1280x800" << QRectF(80, 37.5, 1280, 800);
        QTest::newRow("una x sobrante") << "x1280xx800x" << QRectF(80, 37.5, 1280, 800);
        QTest::newRow("un numero") << "1280" << QRectF();
        QTest::newRow("tres numeros") << "1x2x3" << QRectF();
        QTest::newRow("palabras") << "ancho x alto" << QRectF();
    }

    void marcoPedido()
    {
        QFETCH(QString, tamano);
        QFETCH(QRectF, esperado);
        const auto r = Principal::marcoPedido(tamano, QRect(0, 0, 1440, 875));
        if (esperado.isNull())
            QVERIFY(!r);
        else
            QCOMPARE(*r, esperado);
    }
};

QTEST_MAIN(PruebaPrincipal)
#include "PruebaPrincipal.moc"
