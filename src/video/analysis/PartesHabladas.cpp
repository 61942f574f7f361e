#include "video/analysis/PartesHabladas.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace {

using Parte = EdicionVideoTipos::Parte;
using Palabra = EdicionVideoTipos::Palabra;

// A silence shorter than this is breath, not a pause; a longer one than `pausaLarga` is split
// into pieces of about `piezaPausa` so each can be picked on its own.
constexpr double pausaMinima = 0.9;
constexpr double pausaLarga = 8;
constexpr double piezaPausa = 5;
constexpr double cierreFrase = 0.5;
constexpr double fraseMaxima = 7;
// Word times come as decimals: 1.4 − 0.5 must still count as the 0.9 s it reads as.
constexpr double holgura = 1e-9;

struct Cortador {
    QList<Parte> partes;
    QList<Palabra> frase;

    QString siguienteId() const { return u'p' + QString::number(partes.size() + 1); }

    void cerrarFrase()
    {
        if (frase.isEmpty())
            return;
        QStringList textos;
        textos.reserve(frase.size());
        for (const Palabra& p : frase)
            textos.append(p.texto);
        partes.append(Parte{siguienteId(), frase.front().inicio, frase.back().fin, textos.join(u' '), false});
        frase.clear();
    }

    void agregarPausas(double a, double b)
    {
        const double largo = b - a;
        if (!(largo + holgura >= pausaMinima))
            return;
        const int piezas = largo > pausaLarga ? int(std::round(largo / piezaPausa)) : 1;
        for (int k = 0; k < piezas; ++k)
            partes.append(Parte{siguienteId(), a + largo * k / piezas, a + largo * (k + 1) / piezas, {}, true});
    }
};

bool cierraFrase(const QString& texto)
{
    if (texto.isEmpty())
        return false;
    const QChar ultimo = texto.back();
    return ultimo == u'.' || ultimo == u'?' || ultimo == u'!';
}

} // namespace

QList<Parte> crearPartes(const QList<Palabra>& palabras, double duracion)
{
    Cortador c;
    double ultimoFin = 0;
    for (const Palabra& palabra : palabras) {
        const double hueco = palabra.inicio - ultimoFin;
        if (hueco + holgura >= cierreFrase || (!c.frase.isEmpty() && palabra.fin - c.frase.front().inicio > fraseMaxima))
            c.cerrarFrase();
        c.agregarPausas(ultimoFin, palabra.inicio);
        c.frase.append(palabra);
        if (cierraFrase(palabra.texto))
            c.cerrarFrase();
        ultimoFin = palabra.fin;
    }
    c.cerrarFrase();
    c.agregarPausas(ultimoFin, duracion);
    return c.partes;
}
