#include "app/BarraPestanas.h"
#include "app/PanelPestana.h"
#include "app/PortalTavro.h"
#include "app/RegistroVentanas.h"
#include "app/VentanaPestanas.h"
#include "design/Animacion.h"
#include "design/Fuentes.h"
#include "design/Velo.h"
#include "platform/Preferencias.h"
#include "support/Capturas.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

// A tab content that keeps a counter, to see that hidden tabs keep their state.
QWidget* contenidoSimple(Pestanero*, const Pestanero::PestanaPtr& p)
{
    auto* w = new QWidget;
    w->setObjectName(p->inicial().value_or(QStringLiteral("sin")));
    return w;
}

struct Ventana {
    Pestanero* modelo;
    std::unique_ptr<VentanaPestanas> vista;
};

Ventana abrir(bool esPrimera, int pestanas = 3)
{
    auto* m = new Pestanero(std::nullopt);
    for (int i = 1; i < pestanas; ++i)
        m->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
    const QStringList titulos = {QStringLiteral("Entrenar"), QStringLiteral("Boda en Ponce"), QStringLiteral("Ixa")};
    const QStringList iconos = {QStringLiteral("sparkles"), QStringLiteral("film"), QStringLiteral("chatbubbles")};
    for (int i = 0; i < m->pestanas().size() && i < 3; ++i) {
        m->pestanas()[i]->ponerTitulo(titulos[i]);
        m->pestanas()[i]->ponerIcono(iconos[i]);
    }
    Ventana v{m, std::make_unique<VentanaPestanas>(m, contenidoSimple, esPrimera)};
    v.vista->resize(1100, 700);
    v.vista->show();
    v.vista->activateWindow();
    return v;
}

} // namespace

class PruebaVentanaPestanas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registrarFuentes();
    }

    void init()
    {
        Pestanero::defaultsPestanas().borrarTodo();
    }

    // A test that stops early leaves no clock pointing at its own locals.
    void cleanup()
    {
        Reloj::compartido().fijarFuente({});
    }

    // A picture of the window, as the picture tests and the veils take it, shows the tab bar as
    // the screen does: every button where it sits.
    void fotoComoLaPantalla()
    {
        double t = 5000;
        Reloj::compartido().fijarFuente([&t] { return t; });
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        t += 5;
        Reloj::compartido().latir();
        v.vista->repaint();
        const QRect zona = v.vista->barra()->geometry();
        const QImage pantalla = v.vista->screen()->grabWindow(v.vista->winId()).toImage().copy(zona).convertToFormat(QImage::Format_RGB32);
        QImage foto(v.vista->size(), QImage::Format_RGB32);
        foto.fill(pantalla.pixel(0, 0));
        v.vista->render(&foto, QPoint(), QRegion(), QWidget::DrawChildren);
        int distintos = 0;
        const QImage recorte = foto.copy(zona);
        for (int y = 0; y < recorte.height(); ++y)
            for (int x = 0; x < recorte.width(); ++x) {
                const QRgb f = recorte.pixel(x, y), p = pantalla.pixel(x, y);
                // Edges may round apart by a little; a misplaced button differs by its whole look.
                distintos += std::max({std::abs(qRed(f) - qRed(p)), std::abs(qGreen(f) - qGreen(p)),
                                       std::abs(qBlue(f) - qBlue(p))})
                             > 48;
            }
        QVERIFY2(distintos < recorte.width() * recorte.height() / 100, qPrintable(QString::number(distintos)));
    }

    void soloSeVeLaPestanaDelante()
    {
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        const auto ps = v.modelo->pestanas();
        v.modelo->ponerDelante(ps[1]->id());
        for (const auto& p : ps) {
            QWidget* c = v.vista->contenidoDe(p->id());
            QCOMPARE(c->isVisible(), p == ps[1]);
            QCOMPARE(c->isEnabled(), p == ps[1]);
        }
        QWidget* primera = v.vista->contenidoDe(ps[0]->id());
        v.modelo->ponerDelante(ps[0]->id());
        QCOMPARE(v.vista->contenidoDe(ps[0]->id()), primera); // same widget, same state
        QCOMPARE(v.vista->window()->windowTitle(), QStringLiteral("Entrenar"));
        ps[0]->ponerNombrePropio(QStringLiteral("Mi tarea"));
        QCOMPARE(v.vista->window()->windowTitle(), QStringLiteral("Mi tarea"));
        capturarAmbos(v.vista.get(), QStringLiteral("ventana-pestanas"));
    }

    void clicsEnLaBarra()
    {
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        auto* barra = v.vista->barra();
        const auto ps = v.modelo->pestanas();
        // The last tab is in front; click the first.
        QTest::mouseClick(barra->boton(ps[0]->id()), Qt::LeftButton);
        QCOMPARE(v.modelo->delante(), ps[0]->id());
        QVERIFY(!v.modelo->editando());
        // Clicking the front tab toggles its panel.
        QTest::mouseClick(barra->boton(ps[0]->id()), Qt::LeftButton);
        QCOMPARE(v.modelo->editando(), std::optional(ps[0]->id()));
        QVERIFY(v.vista->panel());
        QTest::mouseClick(barra->boton(ps[0]->id()), Qt::LeftButton);
        QVERIFY(!v.modelo->editando());
        // Another tab while the panel is open: panel closes, tab comes forward.
        QTest::mouseClick(barra->boton(ps[0]->id()), Qt::LeftButton);
        QTest::mouseClick(barra->boton(ps[2]->id()), Qt::LeftButton);
        QVERIFY(!v.modelo->editando());
        QCOMPARE(v.modelo->delante(), ps[2]->id());
        // New tab goes last and to the front.
        QTest::mouseClick(barra->botonNueva(), Qt::LeftButton);
        QCOMPARE(v.modelo->pestanas().size(), 4);
        QCOMPARE(v.modelo->delante(), v.modelo->pestanas().last()->id());
        QCOMPARE(v.modelo->pestanas().last()->inicial(), std::optional(QStringLiteral("inicio")));
        // Close button of the front tab.
        auto* b = barra->boton(v.modelo->delante());
        QVERIFY(b->cierreVisible());
        QTest::mouseClick(b->botonCerrar(), Qt::LeftButton);
        QCOMPARE(v.modelo->pestanas().size(), 3);
        // The marcos follow the buttons.
        for (const auto& p : v.modelo->pestanas())
            QVERIFY(v.modelo->marcos().value(p->id()).width() > 40);
    }

    void botonesDeUnaSolaPestana()
    {
        auto v = abrir(true, 1);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        auto* b = v.vista->barra()->botones().first();
        QVERIFY(!b->cierreVisible());
        QCOMPARE(b->toolTip(), QStringLiteral("Cambiar el nombre o ir a otro lugar"));
        v.modelo->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
        QVERIFY(v.vista->barra()->boton(v.modelo->pestanas()[0]->id())->toolTip() == QStringLiteral("Entrenar"));
        QVERIFY(!v.vista->barra()->boton(v.modelo->pestanas()[0]->id())->cierreVisible());
        QVERIFY(v.vista->barra()->boton(v.modelo->pestanas()[1]->id())->cierreVisible());
    }

    void nombreLargoSeCortaEnMedio()
    {
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        const auto p = v.modelo->pestanas()[1];
        const QString largo = QStringLiteral("Un nombre larguísimo para una pestaña que no cabe de ninguna manera en el botón");
        p->ponerNombrePropio(largo);
        const QString visto = v.vista->barra()->boton(p->id())->textoMostrado();
        QVERIFY(visto.contains(QChar(0x2026)));
        QVERIFY(visto.startsWith(u"Un nombre"));
        QVERIFY(visto.endsWith(u"botón"));
    }

    void barraOculta()
    {
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        v.modelo->ponerConBarra(false);
        QVERIFY(!v.vista->barra()->isVisible());
        QCOMPARE(v.vista->contenidoDe(v.modelo->delante())->geometry(), v.vista->rect());

        // Tabs that come and go while the bar is hidden are all there, in order, when it shows again.
        v.modelo->cerrar(v.modelo->pestanas()[0]->id());
        auto nueva = Pestanero::Pestana::crear(QStringLiteral("inicio"));
        nueva->ponerTitulo(QStringLiteral("Nueva"));
        v.modelo->agregar(nueva);
        v.modelo->ponerConBarra(true);
        QVERIFY(v.vista->barra()->isVisible());
        QList<BarraPestanas::BotonPestana*> vistos;
        for (auto* b : v.vista->barra()->findChildren<BarraPestanas::BotonPestana*>())
            if (b->isVisible())
                vistos << b;
        std::sort(vistos.begin(), vistos.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        QStringList textos;
        for (auto* b : vistos) {
            QVERIFY(b->width() > 0);
            textos << b->textoMostrado();
        }
        QCOMPARE(textos, (QStringList{"Boda en Ponce", "Ixa", "Nueva"}));
        QVERIFY(v.vista->barra()->botonNueva()->x() > vistos.last()->x());
    }

    void posicionDelPanel_data()
    {
        QTest::addColumn<QRectF>("boton");
        QTest::addColumn<QPointF>("esperado");
        QTest::newRow("a la izquierda") << QRectF(14, 54, 100, 34) << QPointF(14, 96);
        QTest::newRow("en medio") << QRectF(400, 54, 200, 34) << QPointF(290, 96);
        QTest::newRow("a la derecha") << QRectF(980, 54, 100, 34) << QPointF(1100 - 420 - 14, 96);
    }

    void posicionDelPanel()
    {
        QFETCH(QRectF, boton);
        QFETCH(QPointF, esperado);
        QCOMPARE(VentanaPestanas::posicionPanel(boton, 1100), esperado);
    }

    void panelConTeclado()
    {
        double t = 5000;
        Reloj::compartido().fijarFuente([&t] { return t; });
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowActive(v.vista.get()));
        const auto ps = v.modelo->pestanas();
        QStringList irA;
        ps[2]->ponerLugares({{"ixa", "Ixa"}, {"entrenar", "Entrenar"}, {"uso", "Tu uso"}});
        ps[2]->ponerLugar(QStringLiteral("ixa"));
        ps[2]->ponerIr([&irA](const QString& l) { irA << l; });
        v.modelo->ponerEditando(ps[2]->id());
        PanelPestana* panel = v.vista->panel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->campoNombre()->hasFocus());
        QCOMPARE(panel->campoNombre()->text(), QStringLiteral("Ixa"));
        t += 5; // the bar and the panel at rest
        Reloj::compartido().latir();
        QCOMPARE(VentanaPestanas::aparicion(panel), 1.0);
        capturarAmbos(v.vista.get(), QStringLiteral("panel-pestana"));

        // Three places and two other tabs: down six times wraps to the first row.
        QList<int> marcas;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(panel->campoNombre(), Qt::Key_Down);
            marcas << *panel->marcada();
        }
        QCOMPARE(marcas, (QList<int>{0, 1, 2, 3, 4, 0}));
        QCOMPARE(panel->campoNombre()->text(), QStringLiteral("Ixa")); // arrows never reach the field

        // Return on the first other tab: the name is saved, that tab comes forward.
        panel->campoNombre()->setText(QStringLiteral("  Charla  "));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(panel->campoNombre(), Qt::Key_Down);
        QCOMPARE(panel->marcada(), std::optional(3));
        QTest::keyClick(panel->campoNombre(), Qt::Key_Return);
        QCOMPARE(ps[2]->nombrePropio(), std::optional(QStringLiteral("Charla")));
        QCOMPARE(v.modelo->delante(), ps[0]->id());
        QVERIFY(!v.modelo->editando());

        // A place row by click calls the tab's `ir` and closes the panel.
        v.modelo->ponerDelante(ps[2]->id());
        v.modelo->ponerEditando(ps[2]->id());
        panel = v.vista->panel();
        QTest::keyClick(panel->campoNombre(), Qt::Key_Up); // from no mark, up marks the last row
        QCOMPARE(panel->marcada(), std::optional(4));
        panel->moverMarca(1);
        QCOMPARE(panel->marcada(), std::optional(0));
        QTest::keyClick(panel->campoNombre(), Qt::Key_Return);
        QCOMPARE(irA, QStringList{QStringLiteral("ixa")});
        QVERIFY(!v.modelo->editando());
    }

    // The panel comes in on the spring of what opened it and leaves from where it stands: a click
    // on the front tab bounces a little (0.3 s, 0.85), Escape settles (0.2 s, 1.0), closing the tab
    // takes it away at once. A panel closed mid-entrance never jumps back to whole first.
    void panelEntraYSale()
    {
        double t = 5000;
        Reloj::compartido().fijarFuente([&t] { return t; });
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowActive(v.vista.get()));
        const auto p = v.modelo->pestanas()[2];
        auto* boton = v.vista->barra()->boton(p->id());
        // Each frame (1/60 s) reads the panel's progress; no frame may move it more than `paso`.
        auto recorrer = [&t](QWidget* panel, double segundos, double paso, double& antes, double& maximo,
                             double& minimo) {
            for (double s = 0; s < segundos; s += 1.0 / 60) {
                t += 1.0 / 60;
                Reloj::compartido().latir();
                if (!panel)
                    return;
                const double a = VentanaPestanas::aparicion(panel);
                QVERIFY2(std::abs(a - antes) <= paso, qPrintable(QStringLiteral("%1 → %2").arg(antes).arg(a)));
                maximo = std::max(maximo, a);
                minimo = std::min(minimo, a);
                antes = a;
            }
        };

        QTest::mouseClick(boton, Qt::LeftButton);
        QPointer<PanelPestana> panel = v.vista->panel();
        QVERIFY(panel);
        QCOMPARE(VentanaPestanas::aparicion(panel), 0.0);
        Velo* entrada = panel->findChild<Velo*>();
        QVERIFY(entrada && entrada->activo());
        double antes = 0, maximo = 0, minimo = 1;
        recorrer(panel, 0.1, 0.3, antes, maximo, minimo);
        QVERIFY2(antes > 0.2 && antes < 0.95, qPrintable(QString::number(antes)));
        capturarAmbos(v.vista.get(), QStringLiteral("panel-pestana-entrando"));
        recorrer(panel, 1.0, 0.3, antes, maximo, minimo);
        QVERIFY2(maximo > 1.0005, qPrintable(QString::number(maximo))); // the click's spring bounces
        QVERIFY(!entrada->activo());
        QCOMPARE(VentanaPestanas::aparicion(panel), 1.0);

        // Escape closes it on a settling spring: no bounce below nothing, gone within 0.4 s.
        QTest::keyClick(panel->campoNombre(), Qt::Key_Escape);
        QVERIFY(!v.vista->panel());
        QVERIFY(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
        antes = 1, maximo = 0, minimo = 1;
        recorrer(panel, 0.05, 0.3, antes, maximo, minimo);
        QVERIFY2(antes < 1 && antes > 0.2, qPrintable(QString::number(antes)));
        recorrer(panel, 0.4, 0.3, antes, maximo, minimo);
        QVERIFY(minimo >= -1e-3);
        QTRY_VERIFY(!panel);

        // Open, then click again mid-entrance: it turns back from where it stood.
        QTest::mouseClick(boton, Qt::LeftButton);
        panel = v.vista->panel();
        antes = 0, maximo = 0, minimo = 1;
        recorrer(panel, 0.08, 0.3, antes, maximo, minimo);
        const double aMedias = antes;
        QVERIFY2(aMedias > 0.1 && aMedias < 0.9, qPrintable(QString::number(aMedias)));
        QTest::mouseClick(boton, Qt::LeftButton);
        QVERIFY(!v.modelo->editando());
        QVERIFY(!v.vista->panel());
        QCOMPARE(VentanaPestanas::aparicion(panel), aMedias);
        maximo = 0;
        recorrer(panel, 0.6, 0.3, antes, maximo, minimo);
        QVERIFY2(maximo < aMedias + 0.1, qPrintable(QString::number(maximo)));
        QTRY_VERIFY(!panel);

        // Closing the tab takes its panel away at once.
        QTest::mouseClick(boton, Qt::LeftButton);
        panel = v.vista->panel();
        QVERIFY(panel);
        QTest::mouseClick(v.vista->barra()->boton(p->id())->botonCerrar(), Qt::LeftButton);
        QVERIFY(!v.vista->panel());
        QTRY_VERIFY(!panel);
        Reloj::compartido().fijarFuente({});
    }

    void panelNombre_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("propio"); // empty: none
        QTest::newRow("vacio quita el nombre") << "" << "";
        QTest::newRow("el titulo quita el nombre") << "Ixa" << "";
        QTest::newRow("el titulo con espacios") << "  Ixa \n" << "";
        QTest::newRow("otro nombre") << " Ventas " << "Ventas";
    }

    void panelNombre()
    {
        QFETCH(QString, escrito);
        QFETCH(QString, propio);
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowActive(v.vista.get()));
        const auto p = v.modelo->pestanas()[2];
        p->ponerNombrePropio(QStringLiteral("Antes"));
        v.modelo->ponerEditando(p->id());
        auto* panel = v.vista->panel();
        QCOMPARE(panel->campoNombre()->text(), QStringLiteral("Antes"));
        panel->campoNombre()->setText(escrito);
        QTest::keyClick(panel->campoNombre(), Qt::Key_Return);
        QCOMPARE(p->nombrePropio().value_or(QString()), propio);
        QVERIFY(!v.modelo->editando());
    }

    void escapeNoGuardaYVolverAlTitulo()
    {
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowActive(v.vista.get()));
        const auto p = v.modelo->pestanas()[2];
        p->ponerNombrePropio(QStringLiteral("Antes"));
        v.modelo->ponerEditando(p->id());
        auto* panel = v.vista->panel();
        panel->campoNombre()->setText(QStringLiteral("Después"));
        QTest::keyClick(panel->campoNombre(), Qt::Key_Escape);
        QCOMPARE(p->nombrePropio(), std::optional(QStringLiteral("Antes")));
        QVERIFY(!v.modelo->editando());

        v.modelo->ponerEditando(p->id());
        panel = v.vista->panel();
        panel->volverAlTitulo();
        QVERIFY(!p->nombrePropio());
        QCOMPARE(panel->campoNombre()->text(), QStringLiteral("Ixa"));
        QCOMPARE(v.modelo->editando(), std::optional(p->id())); // the panel stays open
    }

    void teclasDePestanas_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("paso"); // 0: passes through
        const int ctrl = Qt::ControlModifier, mayus = Qt::ShiftModifier, alt = Qt::AltModifier;
        QTest::newRow("Ctrl+Mayus+]") << int(Qt::Key_BraceRight) << (ctrl | mayus) << 1;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Ctrl+Mayus+[") << int(Qt::Key_BraceLeft) << (ctrl | mayus) << -1;
        QTest::newRow("Ctrl+Mayus+Tab") << int(Qt::Key_Backtab) << (ctrl | mayus) << -1;
        QTest::newRow("Ctrl+Alt+Tab pasa") << int(Qt::Key_Tab) << (ctrl | alt) << 0;
        QTest::newRow("Ctrl+Mayus+Alt+] pasa") << int(Qt::Key_BraceRight) << (ctrl | mayus | alt) << 0;
        QTest::newRow("Ctrl+] pasa") << int(Qt::Key_BracketRight) << ctrl << 0;
    }

    void teclasDePestanas()
    {
        QFETCH(int, tecla);
        QFETCH(int, mods);
        QFETCH(int, paso);
        auto v = abrir(false);
        auto* campo = new QLineEdit(v.vista->contenidoDe(v.modelo->delante()));
        campo->show();
        QVERIFY(QTest::qWaitForWindowActive(v.vista.get()));
        QTRY_VERIFY(pestaneroDeVentana(v.vista.get()) == v.modelo);
        campo->setFocus();
        const int antes = v.modelo->indice(v.modelo->delante()); // 2, the last
        QTest::keyClick(campo, Qt::Key(tecla), Qt::KeyboardModifiers(mods));
        const int esperado = ((antes + paso) % 3 + 3) % 3;
        QCOMPARE(v.modelo->indice(v.modelo->delante()), esperado);
        if (paso == 0 && tecla == Qt::Key_Tab)
            QVERIFY(campo->text().isEmpty());
    }

    void unaPestanaDejaPasarLasTeclas()
    {
        auto v = abrir(false, 1);
        QVERIFY(QTest::qWaitForWindowActive(v.vista.get()));
        QTRY_VERIFY(pestaneroDeVentana(v.vista.get()) == v.modelo);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(!manejarTeclaPestanas(&e));
    }

    void soloLaPrimeraGuarda()
    {
        Preferencias& almacen = Pestanero::defaultsPestanas();
        {
            auto v = abrir(false);
            v.modelo->agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
            v.modelo->ponerDelante(v.modelo->pestanas()[0]->id());
            QVERIFY(!almacen.contiene(QStringLiteral("pestanasGuardadas")));
        }
        auto v = abrir(true);
        QVERIFY(!almacen.contiene(QStringLiteral("pestanasGuardadas"))); // nothing at first show
        v.modelo->pestanas()[0]->ponerTitulo(QStringLiteral("Otro"));     // a title alone saves nothing
        QVERIFY(!almacen.contiene(QStringLiteral("pestanasGuardadas")));
        v.modelo->pestanas()[1]->ponerLugar(QStringLiteral("video"));
        QVERIFY(almacen.contiene(QStringLiteral("pestanasGuardadas")));
        v.modelo->ponerDelante(v.modelo->pestanas()[0]->id());
        QCOMPARE(almacen.valor(QStringLiteral("pestanaDelante")).toInt(), 0);
    }

    void cambiarDePestanaQuitaElPortal()
    {
        auto v = abrir(true);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        v.modelo->empezarTrabajo(false);
        v.modelo->ponerPortalTexto(QStringLiteral("Abriendo tu vídeo…"));
        QVERIFY(v.vista->portal()->isVisible());
        v.modelo->ponerDelante(v.modelo->pestanas()[0]->id());
        QVERIFY(!v.modelo->portal());
        QVERIFY(!v.modelo->portalTexto());
    }

    // Tab buttons on the virtual clock: a new tab's button grows from a fifth of its size at its
    // left edge and fades in, a closed tab's shrinks to its centre and fades out, each frame
    // carrying on from the last; close buttons fade; the front tab reads as selected.
    void botonesEntranYSalen()
    {
        double t = 5000;
        Reloj::compartido().fijarFuente([&t] { return t; });
        auto v = abrir(true, 2);
        QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
        auto* barra = v.vista->barra();
        const auto avanzar = [&](double segundos) {
            t += segundos;
            Reloj::compartido().latir();
            QCoreApplication::processEvents();
        };
        avanzar(5);
        // Where a button's drawing reaches across its place (the motion included): while it moves
        // it is drawn by its veil's layer, just above it in the bar.
        const auto tinta = [&](QWidget* b) {
            auto* velo = b->findChild<Velo*>(QString(), Qt::FindDirectChildrenOnly);
            QWidget* dibujo = velo && velo->activo() && velo->capa() ? velo->capa() : b;
            QImage img(dibujo->size(), QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            dibujo->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            const qreal e = 1;
            int izquierda = img.width(), derecha = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) > 24) {
                        izquierda = std::min(izquierda, x);
                        derecha = std::max(derecha, x);
                    }
            return std::pair(izquierda / e, derecha / e);
        };
        // No frame moves a button by more than a spring's frame.
        const auto seguidas = [](const QList<double>& presencias) {
            for (qsizetype k = 1; k < presencias.size(); ++k)
                QVERIFY2(std::abs(presencias[k] - presencias[k - 1]) < 0.15,
                         qPrintable(QStringLiteral("cuadro %1: %2 → %3").arg(k).arg(presencias[k - 1]).arg(presencias[k])));
        };

        QTest::mouseClick(barra->botonNueva(), Qt::LeftButton);
        QCOMPARE(v.modelo->pestanas().size(), 3);
        auto* nuevo = barra->boton(v.modelo->delante());
        QVERIFY(nuevo->presencia() < 0.05);
        QList<double> presencias{nuevo->presencia()};
        bool medido = false;
        for (int k = 0; k < 90; ++k) {
            avanzar(1.0 / 60);
            presencias << nuevo->presencia();
            if (!medido && nuevo->presencia() > 0.35 && nuevo->presencia() < 0.7) {
                // Mid-way: drawn from the button's left edge, well short of its right one.
                const auto [izquierda, derecha] = tinta(nuevo);
                QVERIFY2(izquierda <= 3, qPrintable(QString::number(izquierda)));
                QVERIFY2(derecha < nuevo->width() * 0.85, qPrintable(QStringLiteral("%1 de %2").arg(derecha).arg(nuevo->width())));
                medido = true;
            }
        }
        QVERIFY(medido);
        seguidas(presencias);
        QVERIFY(std::abs(presencias.last() - 1) < 0.01);

        // For assistive technologies the front tab is the selected page tab.
        for (auto* b : barra->botones()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::PageTab);
            QCOMPARE(bool(a->state().selected), b->delante());
        }

        // Another tab to the front: the close button of the one behind fades out.
        auto* antes = nuevo;
        QCOMPARE(antes->opacidadCierre(), 1.0);
        QTest::mouseClick(barra->botones().first(), Qt::LeftButton);
        avanzar(0.05);
        QVERIFY2(antes->opacidadCierre() > 0.05 && antes->opacidadCierre() < 0.95, qPrintable(QString::number(antes->opacidadCierre())));
        avanzar(1);
        QCOMPARE(antes->opacidadCierre(), 0.0);

        // Closing the front tab: its button stays, shrinking to its centre, until it has faded.
        auto* cerrado = barra->boton(v.modelo->delante());
        const QUuid id = cerrado->pestana()->id();
        QPointer<BarraPestanas::BotonPestana> vigia(cerrado);
        QTest::mouseClick(cerrado->botonCerrar(), Qt::LeftButton);
        QCOMPARE(v.modelo->pestanas().size(), 2);
        QVERIFY(!barra->boton(id));
        QVERIFY(vigia && vigia->isVisible() && vigia->saliendo());
        QVERIFY(vigia->presencia() > 0.95);
        presencias = {vigia->presencia()};
        medido = false;
        for (int k = 0; k < 90 && vigia; ++k) {
            avanzar(1.0 / 60);
            if (!vigia)
                break;
            presencias << vigia->presencia();
            if (!medido && vigia->presencia() > 0.3 && vigia->presencia() < 0.7) {
                const auto [izquierda, derecha] = tinta(vigia);
                const double centro = (izquierda + derecha) / 2;
                QVERIFY2(std::abs(centro - vigia->width() / 2.0) < 4 && izquierda > vigia->width() * 0.1,
                         qPrintable(QStringLiteral("%1…%2 de %3").arg(izquierda).arg(derecha).arg(vigia->width())));
                medido = true;
            }
        }
        QVERIFY(medido);
        seguidas(presencias);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!vigia);
        // The tabs left share the row again, each reported where it sits.
        for (const auto& p : v.modelo->pestanas())
            QVERIFY(v.modelo->marcos().value(p->id()).width() > 300);
        Reloj::compartido().fijarFuente({});
    }
};

QTEST_MAIN(PruebaVentanaPestanas)
#include "PruebaVentanaPestanas.moc"
