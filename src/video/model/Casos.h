#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// The cases of an enumeration with text raw values, in declared order.
// Each enumeration specialises `Casos<E>` with a `lista` of (case, raw value) pairs.
template <class E>
struct Casos;

template <class E>
QString valorCrudo(E caso)
{
    for (const auto& [valor, crudo] : Casos<E>::lista) {
        if (valor == caso)
            return QString::fromLatin1(crudo);
    }
    return {};
}

// Nothing for a text that names no case.
template <class E>
std::optional<E> desdeValorCrudo(const QString& texto)
{
    for (const auto& [valor, crudo] : Casos<E>::lista) {
        if (texto == QLatin1String(crudo))
            return valor;
    }
    return std::nullopt;
}

template <class E>
QList<E> todosLosCasos()
{
    QList<E> casos;
    for (const auto& par : Casos<E>::lista)
        casos.append(par.first);
    return casos;
}
