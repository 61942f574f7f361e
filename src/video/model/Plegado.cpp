#include "video/model/Plegado.h"

QString plegarTexto(const QString& texto)
{
    const QString descompuesto = texto.normalized(QString::NormalizationForm_D);
    QString plegado;
    plegado.reserve(descompuesto.size());
    for (const QChar c : descompuesto) {
        const auto categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_Enclosing)
            continue;
        plegado.append(c);
    }
    return plegado.toLower();
}
