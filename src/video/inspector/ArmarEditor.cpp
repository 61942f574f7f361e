#include "video/inspector/ArmarEditor.h"

#include "video/editor/CapaEncima.h"
#include "video/editor/LineaTiempo.h"
#include "video/editor/PanelTavro.h"
#include "video/editor/VistaVideo.h"
#include "video/inspector/Inspector.h"

void armarEditor(VistaVideo& vista)
{
    VistaVideo* v = &vista;
    vista.ponerInspector(new Inspector(*vista.edicion(), [v] { return new PanelTavro(*v); }));
    vista.ponerCapa(new CapaEncima(vista.edicion()));
    // The editor shows the timeline for a video only.
    auto* linea = new LineaTiempo(vista.edicion(), 200);
    vista.ponerLineaTiempo(linea);
    QObject::connect(linea, &LineaTiempo::alturaExtraCambio, v, &VistaVideo::ponerAlturaExtraLinea);
}
