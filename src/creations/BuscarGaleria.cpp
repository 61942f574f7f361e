/*
 * Merges, filters, searches and counts gallery entries, and supplies the texts shown with them.
 * Typed text and entry names both pass through plegar, so they are compared in the same folded
 * form. todas settles the order, newest first, and visibles keeps whatever order it is given.
 * Nothing is remembered between calls except the constant table of choices.
 */
#include "creations/BuscarGaleria.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace BuscarGaleria {

// Reduces text to a form where accents, case, apostrophe style and spacing make no difference: "
// Canción   Ñu " becomes "cancion nu". Names and queries must both go through it to match.
QString plegar(const QString& texto)
{
    // Diacritics go with the combining marks of the canonical decomposition.
    const QString descompuesto = texto.normalized(QString::NormalizationForm_D);
    QString sinMarcas;
    sinMarcas.reserve(descompuesto.size());
    for (const QChar c : descompuesto) {
        const auto categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_Enclosing)
            continue;
        sinMarcas.append(c);
    }
    QString plegado = sinMarcas.toCaseFolded().toLower();
    // A typographic apostrophe becomes the plain one, so a name holding either kind is found by
    // typing the other.
    plegado.replace(QChar(0x2019), QLatin1Char('\''));
    // simplified() splits at every Unicode white space and joins the pieces with one space.
    return plegado.simplified();
}

// Blank input ends with inicio equal to fin and yields an empty query, which coincide takes as no
// search at all.
QString consulta(const QString& buscar)
{
    qsizetype inicio = 0;
    qsizetype fin = buscar.size();
    auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (inicio < fin && blanco(buscar.at(inicio)))
        ++inicio;
    while (fin > inicio && blanco(buscar.at(fin - 1)))
        --fin;
    return plegar(buscar.mid(inicio, fin - inicio));
}

QList<Creacion> todas(const QList<Creacion>& creaciones, const QList<Creacion>& presentaciones)
{
    // Dates are compared as numbers: comparing QDateTime converts time zones at every step.
    struct Clave {
        qint64 ms;
        // Position in the two lists read as one, creations first: with 3 creations, 4 means the
        // second presentation.
        qsizetype i;
    };
    const qsizetype n = creaciones.size() + presentaciones.size();
    auto registro = [&](qsizetype i) -> const Creacion& {
        return i < creaciones.size() ? creaciones.at(i) : presentaciones.at(i - creaciones.size());
    };
    std::vector<Clave> claves;
    claves.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QDateTime fecha = registro(i).cambiada.fecha();
        // An entry without a valid date gets the lowest possible key, so it lands at the end
        // instead of being dropped.
        claves.push_back({fecha.isValid() ? fecha.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    // Only the small keys are moved while sorting; the records are copied once, afterwards. Being
    // stable, the sort leaves entries with equal times in their joined order, creations before
    // presentations.
    std::stable_sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) { return a.ms > b.ms; });
    QList<Creacion> lista;
    lista.reserve(n);
    for (const Clave& k : claves)
        lista.append(registro(k.i));
    return lista;
}

// The query must already be folded, as consulta returns it: a raw "Ñ" would match no name, since
// the folded names hold "n".
bool coincide(const Creacion& c, std::optional<Creacion::Tipo> filtro, const QString& consultaPlegada)
{
    if (filtro && *filtro != c.tipo)
        return false;
    if (consultaPlegada.isEmpty())
        return true;
    return plegar(c.nombre).contains(consultaPlegada);
}

QList<Creacion> visibles(const QList<Creacion>& lista, std::optional<Creacion::Tipo> filtro, const QString& buscar)
{
    // Folded once here, not again for each entry.
    const QString q = consulta(buscar);
    QList<Creacion> resultado;
    for (const Creacion& c : lista)
        if (coincide(c, filtro, q))
            resultado.append(c);
    return resultado;
}

const std::array<Eleccion, 4>& elecciones()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. The entry without a type must remain first, because eleccion falls back to it.
    static const std::array<Eleccion, 4> lista{{
        {std::nullopt, QStringLiteral("Todo"), QStringLiteral("grid"), QStringLiteral("Filtrar")},
        {Creacion::Tipo::video, QStringLiteral("Vídeos"), QStringLiteral("film"), QStringLiteral("Vídeos")},
        {Creacion::Tipo::imagen, QStringLiteral("Imágenes"), QStringLiteral("image"), QStringLiteral("Imágenes")},
        {Creacion::Tipo::presentacion, QStringLiteral("Presentaciones"), QStringLiteral("albums"),
         QStringLiteral("Presentaciones")},
    }};
    return lista;
}

const Eleccion& eleccion(std::optional<Creacion::Tipo> filtro)
{
    for (const Eleccion& e : elecciones())
        if (e.filtro == filtro)
            return e;
    return elecciones().front();
}

// Counts by type alone; the search text plays no part.
int contar(const QList<Creacion>& lista, std::optional<Creacion::Tipo> filtro)
{
    if (!filtro)
        return int(lista.size());
    return int(std::count_if(lista.begin(), lista.end(), [&](const Creacion& c) { return c.tipo == *filtro; }));
}

QString textoConteo(int n)
{
    // Only one takes the singular; zero reads "0 creaciones".
    if (n == 1)
        return QStringLiteral("1 creación");
    return QStringLiteral("%1 creaciones").arg(n);
}

QString subtitulo(int total)
{
    if (total == 0)
        return QStringLiteral("Crea algo, o abre un vídeo o una imagen.");
    return QStringLiteral("%1 en total").arg(total);
}

} // namespace BuscarGaleria
