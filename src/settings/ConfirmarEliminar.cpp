/*
 * The short constructor fills in the account's question and button for the general one, which
 * hands the question to Confirmacion twice: as its first argument and as a bold text widget.
 */
#include "settings/ConfirmarEliminar.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

ConfirmarEliminar::ConfirmarEliminar(QWidget* padre)
    : ConfirmarEliminar(titulo(), QStringLiteral("Sí, eliminarlo para siempre"), padre)
{
}

ConfirmarEliminar::ConfirmarEliminar(const QString& pregunta, const QString& boton, QWidget* padre)
    : Confirmacion(pregunta, {new TextoAjuste(pregunta, lexend(17, QFont::Bold), tintaPrincipal())}, boton, padre),
      pregunta_(pregunta)
{
}
