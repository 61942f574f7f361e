/*
 * Drives the settings sheet and its parts as a user would, with a fake service and a hand-driven
 * deck in place of the real ones. Some tests follow navigation: the path of pushed screens,
 * Escape, and which root rows close the sheet. Others check what the blocks show: account card,
 * column widths, training figures, row flags, notices and the loading ring. The last one grabs
 * whole screens to see that their texts are drawn. The fake service is shared by the whole class
 * and reset before each test, so no test may count on what another left in it.
 */
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/Fuentes.h"
#include "design/PestanasGota.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/CampoAjuste.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"
#include "settings/PantallaAjuste.h"
#include "settings/RaizAjustes.h"
#include "settings/SeccionEntrenar.h"
#include "settings/VistaAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/Pintadas.h"
#include "support/ServicioFalso.h"
#include "training/runs/NombreModelo.h"

#include <QApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Aportes = FuenteEntrenar::Aportes;

// A deck as the settings see it, driven by hand.
class MazoDePrueba : public FuenteEntrenar {
public:
    // Writing these fields directly tells nobody; a test that changes them emits cambio itself to
    // make the view read them again.
    int hoy_ = 0;
    std::optional<Aportes> aportes_;
    Idioma idioma_ = Idioma::es;
    // Each key handed over, in order and with repeats, so a test can see how many times it was
    // given.
    QList<std::optional<QString>> llaves;

    int hoy() const override { return hoy_; }
    std::optional<Aportes> aportes() const override { return aportes_; }
    Idioma idioma() const override { return idioma_; }
    void setIdioma(Idioma idioma) override
    {
        // Setting the same language again emits nothing, so a view that answers cambio by setting
        // the language cannot go round in circles.
        if (idioma == idioma_)
            return;
        idioma_ = idioma;
        emit cambio();
    }
    int calcularRacha() const override
    {
        // The service's streak gains a day when it has counted nothing today but the deck has.
        // With streakDays 4 and today 0, hoy_ 5 gives 5; with today 2 it stays 4, as today is
        // already counted. Without counters, any work today makes a streak of 1.
        if (aportes_)
            return aportes_->streakDays + (aportes_->today == 0 && hoy_ > 0 ? 1 : 0);
        return hoy_ > 0 ? 1 : 0;
    }
    void usarLlave(const std::optional<QString>& llave) override { llaves.append(llave); }
};

// The account record as the fake service returns it. The name and the avatar vary between tests;
// the rest is fixed.
QJsonObject cuenta(const QString& nombre, const QJsonValue& avatar)
{
    return QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("usuario"), QStringLiteral("ana")},
                       {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")}, {QStringLiteral("nombre"), nombre},
                       {QStringLiteral("admin"), false}, {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("soporte"), false}, {QStringLiteral("region"), QStringLiteral("us")},
                       {QStringLiteral("avatar"), avatar}};
}

void pulsar(QWidget* w)
{
    // A missing row is recorded as a failure here, before the click would use a null pointer.
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
}

// Key presses and focus depend on the active window, so this waits until the window system has
// really made it active.
void activar(QWidget* ventana)
{
    ventana->show();
    QApplication::setActiveWindow(ventana);
    QVERIFY(QTest::qWaitForWindowActive(ventana));
}

} // namespace

class PruebaVistaAjustes : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    void initTestCase()
    {
        // Runs once, before any widget exists, so that text is measured and drawn with the
        // registered fonts from the first test on.
        registrarFuentes();
        servicio = new ServicioFalso(this);
    }
    void init()
    {
        // Qt calls init before every test and every data row: each starts with a cleared service,
        // a newly opened session and no expiry handler left from the one before.
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
    }

    // The path: pushes append, pops remove the last, a pop on an empty path does nothing.
    void ruta()
    {
        int cierres = 0;
        VistaAjustes hoja(nullptr, nullptr, {}, [&] { ++cierres; });
        hoja.atrasAjustes();
        QVERIFY(hoja.ruta().isEmpty());
        QCOMPARE(hoja.pantallaActual(), static_cast<QWidget*>(hoja.raiz()));

        hoja.empujar(Ajuste::de(Ajuste::Caso::equipos));
        hoja.empujar(Ajuste::deEquipo(3));
        hoja.empujar(Ajuste::deEquipo(5));
        // The extra parentheses keep the commas inside the braces from being read as more macro
        // arguments.
        QCOMPARE(hoja.ruta(), (QList<Ajuste>{Ajuste::de(Ajuste::Caso::equipos), Ajuste::deEquipo(3), Ajuste::deEquipo(5)}));
        // The team's number is part of the identity: two screens of the same case with different
        // numbers must differ in both equality and hash.
        QVERIFY(!(Ajuste::deEquipo(3) == Ajuste::deEquipo(5)));
        QVERIFY(qHash(Ajuste::deEquipo(3)) != qHash(Ajuste::deEquipo(5)));

        hoja.atrasAjustes();
        QCOMPARE(hoja.ruta().last(), Ajuste::deEquipo(3));
        QCOMPARE(qobject_cast<PantallaAjuste*>(hoja.pantallaActual())->titulo(), QStringLiteral("Equipo"));
        // Two entries are left and three pops follow, so the last one again meets an empty path.
        hoja.atrasAjustes();
        hoja.atrasAjustes();
        hoja.atrasAjustes();
        QVERIFY(hoja.ruta().isEmpty());
        QCOMPARE(hoja.pantallaActual(), static_cast<QWidget*>(hoja.raiz()));
        // Going back past the root does not close the sheet; in the Escape test that is the key's
        // doing.
        QCOMPARE(cierres, 0);
    }

    // Every case has a screen titled as its own.
    void destinos()
    {
        // Walks the cases by number, which needs the enum to run without gaps from 0 to
        // numeroCasos - 1.
        for (int i = 0; i < Ajuste::numeroCasos; ++i) {
            const Ajuste a = Ajuste::de(static_cast<Ajuste::Caso>(i));
            // The screen is built without a parent, so the pointer must delete it at the end of
            // each turn.
            std::unique_ptr<QWidget> w(VistaAjustes::construirPantalla(a, {}));
            auto* p = qobject_cast<PantallaAjuste*>(w.get());
            QVERIFY(p);
            // The TAVRO ID screen's identity header stands in for its title.
            const bool sinTitulo = a.caso == Ajuste::Caso::cuenta;
            QCOMPARE(p->titulo(), sinTitulo ? QString() : tituloAjuste(a));
            // The line above would also pass if tituloAjuste gave an empty title; this one makes
            // sure that the account screen alone has none.
            QCOMPARE(p->titulo().isEmpty(), sinTitulo);
        }
    }

    // Escape goes back one screen at a time, and at the root closes the sheet.
    void escape()
    {
        int cierres = 0;
        QWidget ventana;
        ventana.resize(1000, 800);
        activar(&ventana);
        // Made with new because WA_DeleteOnClose deletes the sheet when it closes; a local would
        // be destroyed twice.
        auto* hoja = new VistaAjustes(nullptr, nullptr, {}, [&] { ++cierres; }, &ventana);
        hoja->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<VistaAjustes> vigilada(hoja);
        hoja->open();
        activar(hoja);
        hoja->raiz()->fila(QStringLiteral("General"))->setFocus();
        // The click itself pushes General, so the path holds two screens after the next push.
        pulsar(hoja->raiz()->fila(QStringLiteral("General")));
        hoja->empujar(Ajuste::de(Ajuste::Caso::informacion));
        QCOMPARE(hoja->ruta().size(), 2);

        QTest::keyClick(hoja, Qt::Key_Escape);
        QCOMPARE(hoja->ruta(), QList<Ajuste>{Ajuste::de(Ajuste::Caso::general)});
        QVERIFY(hoja->isVisible());
        // This press goes to the screen on top, not to the sheet, so it must find its way up from
        // there.
        QTest::keyClick(hoja->pantallaActual(), Qt::Key_Escape);
        QVERIFY(hoja->ruta().isEmpty());
        QVERIFY(hoja->isVisible());
        QCOMPARE(cierres, 0);
        QTest::keyClick(hoja, Qt::Key_Escape);
        QCOMPARE(cierres, 1);
        QVERIFY(!hoja->isVisible());
        // Deletion on close is deferred to the event loop, so the test keeps retrying until the
        // guarded pointer turns null.
        QTRY_VERIFY(!vigilada);
    }

    // The root follows the account and the session's user.
    void tarjetaCuenta()
    {
        servicio->ponerCuentaWeb(cuenta(QString(), QStringLiteral("forma-4")));
        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        // Before the record arrives the card shows a stand-by name and no avatar, though the
        // service already has both values.
        QCOMPARE(hoja.raiz()->nombreTarjeta(), QStringLiteral("TAVRO ID"));
        QCOMPARE(hoja.raiz()->avatarTarjeta(), std::optional<QString>());
        esperar(hoja.datos()->cargar());
        // The record's name, even an empty one.
        QCOMPARE(hoja.raiz()->nombreTarjeta(), QString());
        QCOMPARE(hoja.raiz()->avatarTarjeta(), std::optional<QString>(QStringLiteral("forma-4")));
    }

    // Wide past 820 points; at the sheet's 940 the left column is 367.92 wide.
    void anchos_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("esAncho");
        // The limit itself is narrow: 820 keeps one layout and 821 takes the other.
        QTest::newRow("820 es estrecho") << 820 << false;
        QTest::newRow("821 es ancho") << 821 << true;
        QTest::newRow("940, la hoja") << 940 << true;
        QTest::newRow("600") << 600 << false;
    }
    void anchos()
    {
        QFETCH(int, ancho);
        QFETCH(bool, esAncho);
        // The rule is checked first as a plain function, then on a shown root of that width, so a
        // root that ignores its own rule also fails.
        QCOMPARE(RaizAjustes::esAncho(ancho), esAncho);
        RaizAjustes raiz(nullptr, nullptr, nullptr, {}, {});
        raiz.resize(ancho, 760);
        raiz.show();
        QCOMPARE(raiz.ancho(), esAncho);
        // Widget widths are whole pixels: at 940 the computed 367.92 has to become 368.
        if (esAncho)
            QCOMPARE(raiz.columnaIzquierda()->width(), qRound(RaizAjustes::anchoIzquierda(ancho)));
    }
    void columnaDeLaHoja()
    {
        // QCOMPARE allows a tiny relative difference between doubles, so a rounding error in the
        // last digits does not matter here.
        QCOMPARE(RaizAjustes::anchoIzquierda(VistaAjustes::ancho), 367.92);
    }

    // Which rows close the sheet before their own action, and which leave it open.
    void accionesDeLaRaiz()
    {
        // Every action but opening a link writes into this one list, so the order between closing
        // and acting can be compared too.
        QStringList orden;
        QList<QUrl> abiertas;
        RaizAjustes::Acciones acciones;
        acciones.empujar = [&](const Ajuste& a) { orden << QStringLiteral("empujar:") + tituloAjuste(a); };
        acciones.cerrar = [&] { orden << QStringLiteral("cerrar"); };
        acciones.abrir = [&](const QUrl& u) { abiertas << u; };
        acciones.salir = [&] { orden << QStringLiteral("salir"); };
        const QList<LugarCuenta> lugares{{QStringLiteral("inicio"), QStringLiteral("home"), QStringLiteral("Inicio"),
                                          QStringLiteral("Tus creaciones."), [&] { orden << QStringLiteral("ir"); }}};
        RaizAjustes raiz(nullptr, nullptr, nullptr, lugares, acciones);
        raiz.resize(940, 760);
        raiz.show();

        pulsar(raiz.fila(QStringLiteral("Inicio")));
        // Closing comes first: the place is opened once the sheet has been told to go.
        QCOMPARE(orden, (QStringList{QStringLiteral("cerrar"), QStringLiteral("ir")}));
        orden.clear();
        pulsar(raiz.fila(QStringLiteral("Salir")));
        QCOMPARE(orden, (QStringList{QStringLiteral("cerrar"), QStringLiteral("salir")}));
        orden.clear();
        pulsar(raiz.fila(QStringLiteral("Términos y condiciones")));
        // Opening the terms is neither a push nor a close, so the list stays empty and the sheet
        // stays where it was.
        QVERIFY(orden.isEmpty());
        QCOMPARE(abiertas, QList<QUrl>{QUrl(servicio->url().toString(QUrl::StripTrailingSlash) + QStringLiteral("/terms/"))});
        // Both rows push a screen and neither closes the sheet; the two entries add up in one list
        // because it is not cleared between the clicks.
        pulsar(raiz.fila(QStringLiteral("Idioma")));
        pulsar(raiz.fila(QStringLiteral("TAVRO ID")));
        QCOMPARE(orden, (QStringList{QStringLiteral("empujar:Idioma"), QStringLiteral("empujar:TAVRO ID")}));

        // With no places to go to, the group is left out altogether instead of being shown empty.
        RaizAjustes sinLugares(nullptr, nullptr, nullptr, {}, acciones);
        QVERIFY(!sinLugares.grupoIrA());
    }

    // The training figures: total and precision.
    void cifras_data()
    {
        QTest::addColumn<int>("hoy");
        QTest::addColumn<std::optional<Aportes>>("aportes");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QStringList>("chips");
        const QString raya = QStringLiteral("—");
        // The values are today, total, streak and precision. Without counters the total is just
        // today's 3, the streak is 1 because there was work today, and precision has nothing to
        // show.
        QTest::newRow("sin contadores") << 3 << std::optional<Aportes>()
                                        << QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1"), raya}
                                        << QStringList();
        // The service has already counted 2 of today's 5, so only the other 3 are added: 100 + 5 -
        // 2 = 103. The streak stays 4, and 0.873 is shown as 87%.
        QTest::newRow("hoy por delante del servicio")
            << 5 << std::optional<Aportes>(Aportes{100, 2, 4, 0.873, {QStringLiteral("red_de-prueba")}})
            << QStringList{QStringLiteral("5"), QStringLiteral("103"), QStringLiteral("4"), QStringLiteral("87%")}
            << QStringList{QStringLiteral("red_de-prueba")};
        // The deck's 2 is below the service's 4, and the difference must not be subtracted: the
        // total stays 12,345.
        QTest::newRow("hoy igual o detrás: el del servicio")
            << 2 << std::optional<Aportes>(Aportes{12345, 4, 0, std::nullopt, {}})
            << QStringList{QStringLiteral("2"), QStringLiteral("12,345"), QStringLiteral("0"), raya} << QStringList();
    }
    void cifras()
    {
        QFETCH(int, hoy);
        QFETCH(std::optional<Aportes>, aportes);
        QFETCH(QStringList, valores);
        QFETCH(QStringList, chips);
        // The expected "12,345" depends on the locale's thousands separator, so the locale is
        // fixed before the section is built.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        MazoDePrueba mazo;
        SeccionEntrenar seccion(&mazo, [] { return std::optional<QString>(QStringLiteral("tv_1")); });
        // The figures change after the section exists, so the test passes only if cambio makes it
        // read the deck again.
        mazo.hoy_ = hoy;
        mazo.aportes_ = aportes;
        emit mazo.cambio();
        QCOMPARE(seccion.valores(), valores);
        QCOMPARE(seccion.chips(), chips);
        QLocale::setDefault(QLocale::system());
    }
    void nombreModelo()
    {
        QCOMPARE(formatearNombreModelo(QStringLiteral("red_de-prueba")), QStringLiteral("Red De Prueba"));
        // Runs of separators count as one, and those at either end leave no space behind.
        QCOMPARE(formatearNombreModelo(QStringLiteral("__a--b ")), QStringLiteral("A B"));
    }

    // Shown, the block hands the key to the deck; the tabs change the deck's language.
    void idiomaYLlave()
    {
        MazoDePrueba mazo;
        SeccionEntrenar seccion(&mazo, [] { return std::optional<QString>(QStringLiteral("tv_1")); });
        seccion.show();
        QCOMPARE(mazo.llaves, (QList<std::optional<QString>>{QStringLiteral("tv_1")}));
        // Emits the tabs' own signal in place of a click; the language travels as an int inside
        // the variant.
        emit seccion.pestanas()->elegida(QVariant::fromValue(static_cast<int>(FuenteEntrenar::Idioma::ambos)));
        QCOMPARE(mazo.idioma(), FuenteEntrenar::Idioma::ambos);
        // The opposite direction: a change made in the deck must move the selected tab.
        mazo.setIdioma(FuenteEntrenar::Idioma::en);
        QCOMPARE(seccion.pestanas()->seleccion().toInt(), static_cast<int>(FuenteEntrenar::Idioma::en));
    }

    // The row flags and the banners.
    void fila()
    {
        // marcada holds false, which still draws the mark, unticked; an empty optional would mean
        // no mark at all. The value "Ana" is there but sinValor hides it, and the arrow gives way
        // to the mark.
        FilaAjuste::Datos d{QStringLiteral("person"), QStringLiteral("Nombre"), std::nullopt, QStringLiteral("Ana"),
                            false, true, false, true};
        FilaAjuste sinValorConAnillo(d);
        QVERIFY(!sinValorConAnillo.muestraValor());
        QVERIFY(sinValorConAnillo.muestraMarca());
        QVERIFY(!sinValorConAnillo.muestraFlecha());

        d.sinValor = false;
        // With the mark gone and the value allowed again, the same row shows both its value and
        // its arrow.
        d.marcada.reset();
        d.valor = QStringLiteral("una-direccion-muy-larga-de-correo-electronico@ejemplo-de-tavro.ai");
        d.desc = QStringLiteral("Una descripción larga que ocupa muchas líneas, más de las dos que caben en la fila, "
                                "para ver que se corta a tiempo y que no empuja nada más.");
        FilaAjuste larga(d);
        larga.resize(480, 80);
        QVERIFY(larga.muestraValor() && larga.muestraFlecha());
        // Although 400 is offered, the value keeps to one line of at most 150, cut in the middle
        // so that both the start and the ending of the address stay readable.
        const QStringList valor = larga.textoValor()->lineas(400);
        QCOMPARE(valor.size(), 1);
        QVERIFY(valor.first().contains(QStringLiteral("…")));
        QVERIFY(valor.first().startsWith(QStringLiteral("una")) && valor.first().endsWith(QStringLiteral(".ai")));
        QVERIFY(QFontMetricsF(lexend(14)).horizontalAdvance(valor.first()) <= 150);
        QCOMPARE(larga.textoDesc()->lineas(200).size(), 2);
    }
    void mensajes()
    {
        Cambio cambio;
        MensajeCambio mensaje(&cambio);
        QVERIFY(!mensaje.aviso());
        // A task that ends without throwing leaves the given text as a plain note.
        esperar(cambio.realizar(QStringLiteral("Hecho."), []() -> QCoro::Task<> { co_return; }));
        QCOMPARE(mensaje.aviso()->tipo(), Aviso::Tipo::nota);
        QCOMPARE(mensaje.aviso()->texto(), QStringLiteral("Hecho."));
        // The co_return after the throw is not reached, but it makes the lambda a coroutine: the
        // exception then travels inside the task instead of escaping from the call that creates
        // it.
        esperar(cambio.realizar(QStringLiteral("Hecho."), []() -> QCoro::Task<> {
            throw API::Falla(QStringLiteral("No se pudo."));
            co_return;
        }));
        QCOMPARE(mensaje.aviso()->tipo(), Aviso::Tipo::aviso);
        QCOMPARE(mensaje.aviso()->icono(), std::optional<QString>(QStringLiteral("alert-circle")));

        Cargando cargando;
        QVERIFY(!cargando.aviso());
        cargando.setFalla(QStringLiteral("Sin conexión."));
        QCOMPARE(cargando.aviso()->texto(), QStringLiteral("Sin conexión."));
        // Clearing the failure removes the notice, leaving the block as it was before.
        cargando.setFalla(std::nullopt);
        QVERIFY(!cargando.aviso());
    }

    // The loading ring turns while it waits; once the failure's notice covers it, nothing is drawn
    // again frame after frame, and the ring turns again when the notice goes.
    void cargandoConFallaNoGira()
    {
        Cargando cargando(QStringLiteral("No pudimos cargar tus datos."));
        cargando.resize(320, 120);
        cargando.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cargando));
        // Lets the first paints happen before the counter exists, so they are not taken for frames
        // of the ring.
        QCoreApplication::processEvents();
        // Ten beats of the shared clock given by hand. Events are processed after each one,
        // because update() merely asks for a paint and requests left waiting would merge into one.
        const auto cuadros = [] {
            for (int i = 0; i < 10; ++i) {
                Reloj::compartido().latir();
                QCoreApplication::processEvents();
            }
        };
        Pintadas pintadas(&cargando);
        cuadros();
        QCOMPARE(pintadas.veces(), 0);
        cargando.setFalla(std::nullopt);
        QCoreApplication::processEvents();
        // Taking the notice away repaints by itself; the count is cleared so that what follows
        // comes from the turning ring.
        pintadas.borrar();
        cuadros();
        QVERIFY(pintadas.veces() > 0);
    }

    // The root and its blocks show every text in view whole, with ink, in light and in dark.
    void capturas()
    {
        servicio->ponerCuentaWeb(cuenta(QStringLiteral("Ana Ruiz"), QStringLiteral("forma-2")));
        MazoDePrueba mazo;
        mazo.hoy_ = 4;
        mazo.aportes_ = Aportes{1280, 1, 6, 0.873, {QStringLiteral("decisiones_v2"), QStringLiteral("red-de-prueba")}};
        const QList<LugarCuenta> lugares{{QStringLiteral("inicio"), QStringLiteral("home"), QStringLiteral("Inicio"),
                                          QStringLiteral("Tus creaciones."), {}}};
        VistaAjustes hoja(nullptr, &mazo, lugares, [] {});
        hoja.show();
        esperar(hoja.datos()->cargar());
        // Keeps the event loop running for a while, so timed changes and pending layouts can
        // finish before the picture.
        QTest::qWait(1200);
        verificarCaptura(&hoja, QStringLiteral("ajustes-raiz"), textosEnVista<TextoAjuste>(&hoja));

        // Borrows the account data already loaded by the sheet. It is declared after the sheet and
        // so destroyed before it, while that data still exists. At 560 wide it takes the narrow
        // layout.
        RaizAjustes estrecha(nullptr, hoja.datos(), &mazo, lugares, {});
        estrecha.resize(560, 1900);
        estrecha.show();
        QTest::qWait(200);
        verificarCaptura(&estrecha, QStringLiteral("ajustes-raiz-estrecha"), textosEnVista<TextoAjuste>(&estrecha));

        // A screen holding every block.
        hoja.empujar(Ajuste::de(Ajuste::Caso::busqueda));
        auto* p = qobject_cast<PantallaAjuste*>(hoja.pantallaActual());
        auto* grupo = new GrupoAjustes(QStringLiteral("Filas"));
        FilaAjuste::Datos conValor{QStringLiteral("mail"), QStringLiteral("Correo"), QStringLiteral("Donde te escribimos."),
                                   QStringLiteral("ana.ruiz.con.un.correo.largo@tavro.ai"), false, true, std::nullopt, false};
        grupo->agregar(new EstiloFila(new FilaAjuste(conValor)));
        FilaAjuste::Datos marcada{QStringLiteral("moon"), QStringLiteral("Oscuro"), std::nullopt, std::nullopt, false, true, true, false};
        grupo->agregar(new EstiloFila(new FilaAjuste(marcada), true));
        // A copy of the ticked row with marcada set to false, so the picture has both states of
        // the mark next to each other.
        FilaAjuste::Datos vacia = marcada;
        vacia.titulo = QStringLiteral("Claro");
        vacia.ico = QStringLiteral("sunny");
        vacia.marcada = false;
        grupo->agregar(new EstiloFila(new FilaAjuste(vacia)));
        FilaAjuste::Datos peligro{QStringLiteral("trash"), QStringLiteral("Eliminar tu TAVRO ID"),
                                  QStringLiteral("Para siempre."), std::nullopt, true, false, std::nullopt, false};
        grupo->agregar(new EstiloFila(new FilaAjuste(peligro)));
        p->agregar(grupo);
        auto* tarjeta = new TarjetaAjuste(QStringLiteral("Dónde buscar"));
        tarjeta->agregar(new FilaInterruptor(QStringLiteral("Secciones"), QStringLiteral("Ajustes, Entrenar y Tu uso."), true));
        tarjeta->agregar(new CampoAjuste(QStringLiteral("Contraseña"), QStringLiteral("secreta"), true));
        p->agregar(tarjeta);
        // Owned by the screen, like the messages below that point to them, so they last beyond
        // this function's own scope.
        auto* bien = new Cambio(p);
        auto* mal = new Cambio(p);
        esperar(bien->realizar(QStringLiteral("Guardado."), []() -> QCoro::Task<> { co_return; }));
        esperar(mal->realizar(QString(), []() -> QCoro::Task<> {
            throw API::Falla(QStringLiteral("El servicio no respondió."));
            co_return;
        }));
        p->agregar(new MensajeCambio(bien));
        p->agregar(new MensajeCambio(mal));
        // The two forms side by side: one still waiting, the other already showing its failure.
        p->agregar(new Cargando);
        p->agregar(new Cargando(QStringLiteral("No pudimos cargar tus datos.")));
        QTest::qWait(1200);
        verificarCaptura(&hoja, QStringLiteral("ajustes-bloques"), textosEnVista<TextoAjuste>(&hoja));
        // The sheet's picture stops at the visible part; this one takes the scrolled content
        // itself, down to the blocks out of view.
        verificarCaptura(p->desplazable()->widget(), QStringLiteral("ajustes-bloques-todo"), textosEnVista<TextoAjuste>(p->desplazable()->widget()));
        QCOMPARE(hoja.ruta().size(), 1);
    }
};

// Widgets need a full QApplication, which this macro creates; the guiless one would not do.
QTEST_MAIN(PruebaVistaAjustes)
#include "PruebaVistaAjustes.moc"
