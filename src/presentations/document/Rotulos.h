#pragma once

#include <QString>
#include <QStringList>

// The Spanish words the presentation editor shows for the raw keys, values, icons and kinds of
// show.json. A text that is not in a table comes back unchanged.
QString rotularCampo(const QString& clave);
QString rotularOpcion(const QString& valor);
QString rotularIcono(const QString& icono);
// The icons an item, column or milestone may carry, "no icon" (the empty text) first.
const QStringList& catalogoIconos();
QString buscarIconoDeTipo(const QString& tipo);
QString nombrarTipo(const QString& tipo);

// The star-burst icon of the catalogue and of the cover slide.
inline const QString iconoDestellos = QStringLiteral("sparkles");
