#include "video/editor/AvisoAgregar.h"

#include "video/requests/EdicionVideo.h"

#include <QScrollArea>

AvisoAgregar::AvisoAgregar(EdicionVideo& edicion, QWidget* padre)
    : Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), padre), edicion_(&edicion)
{
    connect(&edicion, &EdicionVideo::avisoAgregarCambio, this, &AvisoAgregar::revisar);
    revisar();
}

void AvisoAgregar::revisar()
{
    const std::optional<QString> aviso = edicion_ ? edicion_->avisoAgregar() : std::nullopt;
    if (aviso)
        setTexto(*aviso);
    setVisible(aviso.has_value());
    if (!aviso)
        return;
    // A panel that scrolls brings it into view once laid out: it may sit below the rows picked from.
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (QWidget* w = parentWidget(); w; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    area->ensureWidgetVisible(this);
                    return;
                }
        },
        Qt::QueuedConnection);
}
