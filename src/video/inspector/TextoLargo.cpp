#include "video/inspector/TextoLargo.h"

#include "design/Rotulo.h"

Rotulo* crearTextoLargo(const QString& texto, const QFont& fuente, const ColorDinamico& color, QWidget* padre)
{
    auto* rotulo = new Rotulo(texto, fuente, color, padre);
    rotulo->setVarias(true);
    // A fixed height would hold it to one line: it may grow to what its width asks.
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Minimum);
    politica.setHeightForWidth(true);
    rotulo->setSizePolicy(politica);
    return rotulo;
}
