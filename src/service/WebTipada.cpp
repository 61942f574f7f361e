/*
 * Turns the snake-case keys of a JSON value into camel case by walking arrays and objects
 * recursively and rebuilding them, with scalar values left as they are.
 */
#include "service/WebTipada.h"

#include <QJsonObject>

namespace API {

QString convertirDesdeSerpiente(const QString& clave)
{
    qsizetype primero = 0;
    while (primero < clave.size() && clave.at(primero) == QLatin1Char('_'))
        ++primero;
    // Catches empty and all-underscore keys, so the trimmed centre below has at least one
    // character.
    if (primero == clave.size())
        return clave;
    qsizetype ultimo = clave.size() - 1;
    while (ultimo > primero && clave.at(ultimo) == QLatin1Char('_'))
        --ultimo;
    const QString centro = clave.mid(primero, ultimo - primero + 1);
    // Without this return, toLower below would flatten totalBytes to totalbytes.
    if (!centro.contains(QLatin1Char('_')))
        return clave;
    // Skipping empty parts makes a__b give aB.
    const QStringList piezas = centro.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString resultado = piezas.first().toLower();
    for (qsizetype i = 1; i < piezas.size(); ++i)
        resultado += piezas.at(i).left(1).toUpper() + piezas.at(i).mid(1).toLower();
    return clave.left(primero) + resultado + clave.mid(ultimo + 1);
}

QJsonValue convertirClaves(const QJsonValue& valor)
{
    if (valor.isArray()) {
        QJsonArray lista;
        for (const QJsonValue& elemento : valor.toArray())
            lista.append(convertirClaves(elemento));
        return lista;
    }
    if (valor.isObject()) {
        const QJsonObject original = valor.toObject();
        QJsonObject convertido;
        // If two keys convert to the same name, insert replaces the earlier value, so the last one
        // visited wins.
        for (auto it = original.begin(); it != original.end(); ++it)
            convertido.insert(convertirDesdeSerpiente(it.key()), convertirClaves(it.value()));
        return convertido;
    }
    return valor;
}

} // namespace API
