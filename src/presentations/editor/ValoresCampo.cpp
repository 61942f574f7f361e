/*
 * Converts between optional JSON values and the plain types the field controls work with. The read
 * functions check the value's kind before taking it out, so a mismatch becomes an empty result
 * instead of an error, and the write functions build the value or return none.
 */
#include "presentations/editor/ValoresCampo.h"

std::optional<Valor> leerMiembro(const Valor::Objeto& objeto, const QString& clave)
{
    const auto it = objeto.constFind(clave);
    if (it == objeto.constEnd())
        return std::nullopt;
    // A key that is present gives its value whatever its kind; callers tell the kinds apart with
    // the functions below.
    return *it;
}

QString leerTexto(const std::optional<Valor>& valor)
{
    return valor ? valor->convertirEnTexto() : QString();
}

QString leerNombre(const std::optional<Valor>& valor)
{
    return valor && valor->esTexto() ? valor->texto() : QString();
}

std::optional<QString> leerRuta(const std::optional<Valor>& valor)
{
    if (valor && valor->esTexto())
        return valor->texto();
    return std::nullopt;
}

std::optional<double> leerNumero(const std::optional<Valor>& valor)
{
    if (valor && valor->caso() == Valor::Caso::numero)
        return valor->numero();
    return std::nullopt;
}

bool leerActivo(const std::optional<Valor>& valor)
{
    return valor && valor->caso() == Valor::Caso::booleano && valor->booleano();
}

QStringList leerLineas(const std::optional<Valor>& valor)
{
    // Elements that are not texts are converted, not dropped, so the line count equals the list's
    // length.
    QStringList lineas;
    if (valor && valor->esLista())
        for (const Valor& v : valor->lista())
            lineas.append(v.convertirEnTexto());
    return lineas;
}

std::optional<Valor> guardarNombre(const QString& nombre)
{
    if (nombre.isEmpty())
        return std::nullopt;
    return Valor::deTexto(nombre);
}

std::optional<Valor> guardarNumero(std::optional<double> numero)
{
    // Tests presence, not size: 0 is stored as a number.
    if (!numero)
        return std::nullopt;
    return Valor::deNumero(*numero);
}

std::optional<Valor> guardarRuta(const std::optional<QString>& ruta)
{
    // Unlike guardarNombre, an empty text that is present is stored as such.
    if (!ruta)
        return std::nullopt;
    return Valor::deTexto(*ruta);
}

Valor guardarLineas(const QStringList& lineas)
{
    Valor::Lista lista;
    for (const QString& l : lineas)
        lista.append(Valor::deTexto(l));
    return Valor::deLista(std::move(lista));
}
