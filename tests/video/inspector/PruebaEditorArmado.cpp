#include "creations/Galeria.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "support/Capturas.h"
#include "support/MediosPrueba.h"
#include "support/RelojVirtual.h"
#include "video/editor/CapaEncima.h"
#include "video/editor/LineaTiempo.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/VistaVideo.h"
#include "video/inspector/ArmarEditor.h"
#include "video/inspector/Inspector.h"
#include "video/requests/EdicionVideo.h"

#include <QTemporaryDir>
#include <QTest>

// The editor as the console puts it together, on a real clip: side panel, canvas and timeline
// in place, and the side panel following the tool.
class PruebaEditorArmado : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registrarFuentes(); }

    void editorCompleto()
    {
        QTemporaryDir carpeta;
        RelojVirtual reloj;
        Galeria galeria(carpeta.filePath(QStringLiteral("creaciones")));
        VistaVideo vista(VistaVideo::Entrada{}, VistaVideo::Opciones{&reloj, &galeria, nullptr});
        armarEditor(vista);
        vista.resize(1400, 900);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        EdicionVideo& sesion = *vista.edicion();
        sesion.abrir(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)));
        QTRY_VERIFY_WITH_TIMEOUT(sesion.estado().caso == EdicionVideo::Estado::Caso::listo, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!sesion.reproductor()->cuadroActual().isNull(), 30000);

        auto* inspector = vista.findChild<Inspector*>();
        QVERIFY(inspector);
        QVERIFY(vista.findChild<CapaEncima*>());
        QVERIFY(vista.findChild<LineaTiempo*>());
        QVERIFY(qobject_cast<PanelTavro*>(inspector->panel()));
        capturarAmbos(&vista, QStringLiteral("editor-tavro"));

        sesion.ponerHerramienta(Herramienta::luz);
        QVERIFY(!qobject_cast<PanelTavro*>(inspector->panel()));
        QVERIFY(inspector->botonVolver()->isVisible());
        QTRY_VERIFY(!inspector->findChild<QWidget*>(QStringLiteral("saliente")));
        capturarAmbos(&vista, QStringLiteral("editor-luz"));
    }
};

QTEST_MAIN(PruebaEditorArmado)
#include "PruebaEditorArmado.moc"
