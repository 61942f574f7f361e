/*
 * Turns model names, question kinds and the stored sort setting into what the pages show, and
 * sorts groups of results. The setting's text passes through ordenFamiliasDesde, and the resulting
 * order is what ordenarFamilias takes. Text that is not recognised never fails: it gives none, the
 * default order or the text itself.
 */
#include "models/Utilidades.h"

#include "platform/Preferencias.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

std::optional<QString> extraerVersion(const QString& texto)
{
    static const QRegularExpression digitos(QStringLiteral("\\d+"));
    QStringList tramos;
    // Stops at two runs of digits, wherever they stand: "modelo-2-1-7" gives "2.1". The runs stay
    // text, so "v03" gives "03.0".
    for (auto it = digitos.globalMatch(texto); it.hasNext() && tramos.size() < 2;)
        tramos << it.next().captured();
    if (tramos.isEmpty())
        return std::nullopt;
    return tramos[0] + u'.' + (tramos.size() > 1 ? tramos[1] : QStringLiteral("0"));
}

QList<QPair<QString, QString>> tiposPregunta()
{
    return {{QStringLiteral("choice"), QStringLiteral("Elegir")},
            {QStringLiteral("scale"), QStringLiteral("Escala")},
            {QStringLiteral("binary"), QString::fromUtf8("Sí o no")}};
}

QString rotularTipoPregunta(const QString& tipo)
{
    for (const auto& [clave, rotulo] : tiposPregunta())
        if (clave == tipo)
            return rotulo;
    // An unknown kind is shown by its raw name.
    return tipo;
}

std::optional<OrdenFamilias> ordenFamiliasDesde(const QString& texto)
{
    if (texto == u"debiles")
        return OrdenFamilias::debiles;
    if (texto == u"fuertes")
        return OrdenFamilias::fuertes;
    if (texto == u"nombre")
        return OrdenFamilias::nombre;
    if (texto == u"preguntas")
        return OrdenFamilias::preguntas;
    return std::nullopt;
}

OrdenFamilias ordenFamiliasGuardado()
{
    // A setting that matches none of the four names counts as unset.
    return ordenFamiliasDesde(Preferencias::compartidas().texto(QStringLiteral("orden-familias"))).value_or(OrdenFamilias::debiles);
}

void ordenarFamilias(QList<Grupo>& grupos, OrdenFamilias orden)
{
    switch (orden) {
    case OrdenFamilias::debiles:
        std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) {
            // Equal accuracies put the larger n first: at 0.5 each, n = 40 stands before n = 10.
            // Groups equal in both keep their incoming order, as the sort is stable.
            return a.exactitud != b.exactitud ? a.exactitud < b.exactitud : a.n > b.n;
        });
        break;
    case OrdenFamilias::fuertes:
        std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) {
            return a.exactitud != b.exactitud ? a.exactitud > b.exactitud : a.n > b.n;
        });
        break;
    case OrdenFamilias::preguntas:
        std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) {
            return a.n != b.n ? a.n > b.n : a.exactitud < b.exactitud;
        });
        break;
    case OrdenFamilias::nombre: {
        // The order a file browser uses: case ignored, digit runs by their value.
        // The bare C locale compares code points; the console's own locale then stands in.
        QLocale idioma = QLocale::system();
        if (idioma.language() == QLocale::C)
            idioma = QLocale(QStringLiteral("es_PR"));
        QCollator cotejo(idioma);
        // Numeric mode puts "familia 2" before "familia 10", which plain text order would reverse.
        cotejo.setNumericMode(true);
        cotejo.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(grupos.begin(), grupos.end(),
                         [&](const Grupo& a, const Grupo& b) { return cotejo.compare(a.nombre, b.nombre) < 0; });
        break;
    }
    }
}
