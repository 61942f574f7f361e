/*
 * Fills the base confirmation dialog with a heading, an explanation and the label of its action
 * button; Confirmacion does the rest.
 */
#include "video/requests/ConfirmarRestablecer.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "video/requests/TextoMonitor.h"

namespace {

// Used twice, for the base class and as the heading, so both texts stay equal.
const QString kTitulo = QStringLiteral("¿Volver a las reglas de fábrica?");

} // namespace

ConfirmarRestablecer::ConfirmarRestablecer(QWidget* padre)
    : Confirmacion(kTitulo,
                   {new TextoMonitor(kTitulo, lexend(17, QFont::Bold), tintaPrincipal(), TextoMonitor::Forma::envuelto),
                    new TextoMonitor(QStringLiteral("Se pierden las palabras y los cambios que añadiste."), lexend(14),
                                     tintaSecundaria(), TextoMonitor::Forma::envuelto)},
                   QStringLiteral("Volver a las de fábrica"), padre)
{
}
