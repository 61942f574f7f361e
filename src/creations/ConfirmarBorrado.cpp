/*
 * Words the delete question from the record's name and type and passes it, with its labels, to the
 * base confirmation dialog.
 */
#include "creations/ConfirmarBorrado.h"

#include "design/Rotulo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

ConfirmarBorrado::ConfirmarBorrado(const Creacion& c, QWidget* padre)
    : Confirmacion(titulo(c),
                   {new Rotulo(titulo(c), lexend(17, QFont::Bold), tintaPrincipal(), true),
                    new Rotulo(mensaje(c), lexend(14), tintaSecundaria(), true)},
                   QStringLiteral("Borrar"), padre)
{
    // Closing frees the object, so it has to be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

QString ConfirmarBorrado::titulo(const Creacion& c)
{
    return QStringLiteral("¿Borrar «") + c.nombre + QStringLiteral("»?");
}

QString ConfirmarBorrado::mensaje(const Creacion& c)
{
    if (c.tipo == Creacion::Tipo::video)
        return QStringLiteral("Se borra la edición, aquí y en la nube. Tus archivos de vídeo no se tocan.");
    return QStringLiteral("Se borra aquí y en la nube.");
}
