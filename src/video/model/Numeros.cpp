#include "video/model/Numeros.h"

#include <QByteArray>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// The "C" locale, made once: the user's locale must not change what a point means.
locale_t localeC()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

bool empiezaConEspacio(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0);
}

} // namespace

std::optional<double> leerNumero(const QString& texto)
{
    if (texto.isEmpty() || empiezaConEspacio(texto.front()))
        return std::nullopt;
    const QByteArray bytes = texto.toUtf8();
    // A NUL inside the text would end the conversion early and pass for the whole text.
    if (bytes.contains('\0'))
        return std::nullopt;
    char* fin = nullptr;
    const double valor = strtod_l(bytes.constData(), &fin, localeC());
    if (fin != bytes.constData() + bytes.size())
        return std::nullopt;
    return valor;
}

std::optional<qint64> leerEntero(const QString& texto)
{
    qsizetype i = 0;
    if (!texto.isEmpty() && (texto.front() == u'+' || texto.front() == u'-'))
        i = 1;
    if (i == texto.size())
        return std::nullopt;
    for (qsizetype j = i; j < texto.size(); ++j)
        if (texto.at(j) < u'0' || texto.at(j) > u'9')
            return std::nullopt;
    bool bien = false;
    const qint64 valor = texto.toLongLong(&bien);
    if (!bien)
        return std::nullopt;
    return valor;
}
