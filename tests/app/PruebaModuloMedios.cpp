#include "app/Medios.h"
#include "app/TavroConsoleApp.h"
#include "design/Fuentes.h"
#include "platform/Preferencias.h"
#include "platform/Red.h"
#include "service/API.h"
#include "support/Esperar.h"
#include "VentanaConSesion.h"

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether a shared object whose file name holds `nombre` is mapped into this process.
bool cargada(const QString& nombre)
{
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (!mapas.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(mapas.readAll()).contains(nombre);
}

// A loopback port that was free a moment ago: nothing answers there.
quint16 puertoLibre()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    bind(s, reinterpret_cast<sockaddr*>(&direccion), largo);
    getsockname(s, reinterpret_cast<sockaddr*>(&direccion), &largo);
    close(s);
    return ntohs(direccion.sin_port);
}

} // namespace

// Built like the console, beside the console's module: the screens come from the module.
class PruebaModuloMedios : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registrarFuentes();
        Preferencias::compartidas().borrarTodo();
    }

    void cargaAlPrimerUso()
    {
        TavroConsoleApp app;
        QWidget* principal = app.abrirVentana(QStringLiteral("principal"));
        QVERIFY(QTest::qWaitForWindowExposed(principal));
        // The first window comes up without the module and its engines.
        QVERIFY(!CargaMedios::cargados());
        // Nor the image format plugins, which Qt's stock icon of the menu bar's overflow button loaded.
        for (const char* nombre : {"libtavro_medios", "libavcodec", "libopencv_core", "libheif", "libQt6Multimedia",
                                   "libQt6Pdf", "/imageformats/", "libtavro_red", "libQt6Network"})
            QVERIFY2(!cargada(QLatin1String(nombre)), nombre);
        // The console's chevron stands in for it, and draws when asked.
        const QImage chevron = principal->style()
                                   ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                                   .pixmap(QSize(16, 16), 2.0)
                                   .toImage();
        QCOMPARE(chevron.size(), QSize(32, 32));
        int tinta = 0;
        for (int y = 0; y < chevron.height(); ++y)
            for (int x = 0; x < chevron.width(); ++x)
                tinta += qAlpha(chevron.pixel(x, y)) > 128;
        QVERIFY2(tinta > 20 && tinta < 32 * 32 / 2, qPrintable(QString::number(tinta)));

        // A video tab loads them and shows the editor.
        {
            VentanaConSesion v(QStringLiteral("video"));
            QVERIFY(QTest::qWaitForWindowExposed(v.vista.get()));
            QVERIFY2(CargaMedios::cargados(), qPrintable(CargaMedios::error()));
            QVERIFY(cargada(QStringLiteral("libtavro_medios.so")));
            QCOMPARE(v.tab()->pantalla()->metaObject()->className(), "VistaVideo");
            v.tab()->abrirPresentacion(42, QStringLiteral("Ventas"));
            QCOMPARE(v.tab()->pantalla()->metaObject()->className(), "VistaPresentacion");
        }
        auto* monitor = qobject_cast<QMainWindow*>(app.abrirVentana(QStringLiteral("monitor")));
        QVERIFY(monitor && QTest::qWaitForWindowExposed(monitor));
        QCOMPARE(monitor->centralWidget()->metaObject()->className(), "VistaMonitor");

        // The window opened before the load now has the editors' undo in its Edit menu.
        QMenu* edicion = nullptr;
        for (QAction* a : qobject_cast<QMainWindow*>(principal)->menuBar()->actions())
            if (a->text() == u"Edición")
                edicion = a->menu();
        QVERIFY(edicion);
        QCOMPARE(edicion->actions().size(), 2);
        bool comandos = false;
        for (QObject* hijo : edicion->children())
            comandos = comandos || qstrcmp(hijo->metaObject()->className(), "ComandosDeshacer") == 0;
        QVERIFY(comandos);

        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The first request loads the network module, and it does speak HTTP: a port where nothing
    // listens refuses the connection.
    void redAlPrimerPedido()
    {
        QVERIFY(Red::actual().esDeEsteEquipo(QStringLiteral("127.0.0.1")));
        QVERIFY(cargada(QStringLiteral("libtavro_red.so")));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/v1/me").arg(puertoLibre()));
        const auto e = fallaDe<API::ErrorRed>(API::pedirAPI(url, QStringLiteral("GET"), std::nullopt, std::nullopt,
                                                            std::nullopt, API::clienteCompartido()));
        QCOMPARE(int(e.codigo), int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(e.mensaje, QStringLiteral("No hay conexión con Tavro."));
    }
};

QTEST_MAIN(PruebaModuloMedios)
#include "PruebaModuloMedios.moc"
