#include "settings/ConfirmarEliminar.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

ConfirmarEliminar::ConfirmarEliminar(QWidget* padre)
    : Confirmacion(titulo(), {new TextoAjuste(titulo(), lexend(17, QFont::Bold), tintaPrincipal())},
                   QStringLiteral("Sí, eliminarlo para siempre"), padre)
{
}
