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
    // On the editor's clock, as the session that marks the pieces it makes glow.
    auto* linea = new LineaTiempo(vista.edicion(), 200, nullptr, vista.reloj());
    vista.ponerLineaTiempo(linea);
    QObject::connect(linea, &LineaTiempo::alturaExtraCambio, v, &VistaVideo::ponerAlturaExtraLinea);
}
