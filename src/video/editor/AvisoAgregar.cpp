#include "video/editor/AvisoAgregar.h"

#include "video/requests/EdicionVideo.h"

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
}
