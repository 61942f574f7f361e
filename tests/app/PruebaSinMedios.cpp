/*
 * Checks how the app behaves when its video and presentation screens can't be loaded, and then
 * when they are supplied while it runs. One long test walks through both states in order: windows
 * opened first show a failure message in place of the screen, then a factory for fake screens is
 * installed and the next video window gets its content from them. Accessible names tell which
 * screen is showing, and the text of the Edit menus tells who filled them. The order matters,
 * because the checks on the missing screens must run before the factory is installed.
 */
#include "app/Comandos.h"
#include "app/Medios.h"
#include "app/TavroConsoleApp.h"
#include "design/Fuentes.h"
#include "platform/Preferencias.h"
#include "VentanaConSesion.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Finds the menu by its exact visible title, so renaming it in the app makes this return null, as
// does a window that isn't a QMainWindow.
QMenu* menuEdicion(QWidget* ventana)
{
    auto* v = qobject_cast<QMainWindow*>(ventana);
    if (!v)
        return nullptr;
    for (QAction* a : v->menuBar()->actions())
        if (a->text() == u"Edición")
            return a->menu();
    return nullptr;
}

// Gives one "text|shortcut" string per action; an action with no shortcut ends in a bare "|", as
// in "Deshacer del editor|". The menu must not be null.
QStringList textos(QMenu* menu)
{
    QStringList t;
    for (QAction* a : menu->actions())
        t << a->text() + u'|' + a->shortcut().toString();
    return t;
}

// Screens that say which they are; their Edit menu items are their own.
class MediosFalsos final : public Medios {
public:
    // Counts constructions across the whole run, which shows when the factory is called and that
    // one instance serves later windows.
    static inline int creados = 0;
    MediosFalsos() { ++creados; }
    QWidget* presentacion(Principal&) override { return etiqueta(QStringLiteral("presentacion falsa")); }
    QWidget* editor(Principal&) override { return etiqueta(QStringLiteral("editor falso")); }
    QWidget* monitor() override { return etiqueta(QStringLiteral("monitor falso")); }
    QString traducir(const QString& idea) override { return idea; }
    void armarDeshacer(QMenu* edicion) override { edicion->addAction(QStringLiteral("Deshacer del editor")); }

private:
    static QWidget* etiqueta(const QString& nombre)
    {
        auto* w = new QWidget;
        w->setAccessibleName(nombre);
        return w;
    }
};

} // namespace

// This test is built without the video and presentation screens and has no module beside it.
class PruebaSinMedios : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registrarFuentes();
        Preferencias::compartidas().borrarTodo();
    }

    void sinModuloLoDice()
    {
        TavroConsoleApp app;
        // Opening a window loads nothing.
        QWidget* principal = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowExposed(principal));
        QVERIFY(CargaMedios::error().isEmpty());
        // Its Edit menu still undoes and redoes the focused field.
        QCOMPARE(textos(menuEdicion(principal)), QStringList({QStringLiteral("Deshacer|Ctrl+Z"), QStringLiteral("Rehacer|Ctrl+Shift+Z")}));

        {
            VentanaConSesion v(QStringLiteral("video"));
            QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
            QCOMPARE(v.tab()->ruta().pantalla, RutaPestana::Pantalla::editor);
            QCOMPARE(v.tab()->pantalla()->accessibleName(), QStringLiteral("No se pudo cargar el editor de vídeo."));
            QVERIFY(!CargaMedios::error().isEmpty());
            v.tab()->abrirPresentacion(42, QStringLiteral("Ventas"));
            QCOMPARE(v.tab()->ruta().pantalla, RutaPestana::Pantalla::presentacion);
            QCOMPARE(v.tab()->pantalla()->accessibleName(),
                     QStringLiteral("No se pudo cargar el editor de presentaciones."));
        }
        auto* monitor = qobject_cast<QMainWindow*>(app.abrirVentana(QStringLiteral("monitor")));
        QVERIFY(monitor);
        QCOMPARE(monitor->centralWidget()->accessibleName(), QStringLiteral("No se pudo cargar el editor de vídeo."));
        monitor->close();

        // Screens that come later take over every open Edit menu once, and serve the next screens.
        CargaMedios::instalar([]() -> Medios* { return new MediosFalsos; });
        // Installing only hands over the factory; nothing is built until a screen is needed.
        QCOMPARE(MediosFalsos::creados, 0);
        {
            VentanaConSesion v(QStringLiteral("video"));
            QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
            QCOMPARE(v.tab()->pantalla()->accessibleName(), QStringLiteral("editor falso"));
        }
        QCOMPARE(MediosFalsos::creados, 1);
        QCOMPARE(textos(menuEdicion(principal)), QStringList({QStringLiteral("Deshacer del editor|")}));
        QWidget* segunda = app.abrirVentana(QStringLiteral("principal"));
        QCOMPARE(textos(menuEdicion(segunda)), QStringList({QStringLiteral("Deshacer del editor|")}));
        // Opening the second window must not add the item to the first one's menu again.
        QCOMPARE(textos(menuEdicion(principal)), QStringList({QStringLiteral("Deshacer del editor|")}));
        QCOMPARE(MediosFalsos::creados, 1);

        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Runs the deletions queued with deleteLater now, while `app` still exists, instead of
        // leaving them for a later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(PruebaSinMedios)
#include "PruebaSinMedios.moc"
