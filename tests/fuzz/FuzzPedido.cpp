// A request the user types in the video editor, as the request entry and the operations read it:
// translated into Spanish by the built-in lexicon when it is in another language, then every
// phrase reader: times, ranges, portions and fractions of a 30-second video, the piece among four,
// the parts to divide into, a bare "beginning or end", stumbles, subtitles, the sticker, the words
// a text shows and the overlay a change names, and the word matching that forgives a typing error.
// Each reading must keep what its reader promises: a range ends after it starts, a length is
// above zero, a fraction lies between 0 and 1, a piece or a part count is in range, and every time
// is a number a player can seek to.
#include "video/model/Plegado.h"
#include "video/model/Superpuesto.h"
#include "video/requests/LectorTextos.h"
#include "video/requests/LectoresPiezas.h"
#include "video/requests/LectoresTiempo.h"
#include "video/requests/Lexico.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr double duracion = 30;

void tiempo(std::optional<double> t)
{
    if (t && !std::isfinite(*t))
        std::abort();
}

void rango(const std::optional<std::pair<double, double>>& r, bool creciente)
{
    if (!r)
        return;
    tiempo(r->first);
    tiempo(r->second);
    if (creciente && !(r->second > r->first))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);  // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QString escrito = QString::fromUtf8(reinterpret_cast<const char*>(datos), qsizetype(largo)).trimmed();
    const Lexico::Traduccion traduccion = Lexico::traducir(escrito);
    const QString texto = traduccion.codigo == u"es" ? escrito : traduccion.texto;
    const QString plegado = plegarTexto(texto);

    rango(leerRangoExplicito(texto), true);
    rango(leerRangoDeTiempo(texto, duracion), false);
    tiempo(leerMomento(texto));
    if (const auto d = leerDuracion(texto); d && !(*d > 0 && std::isfinite(*d)))
        std::abort();
    if (const auto f = leerFraccion(texto); f && !(*f > 0 && *f < 1))
        std::abort();
    for (const Porcion& p : leerPorcionesDelVideo(texto, duracion))
        rango(std::pair{p.inicio, p.fin}, false);
    detectarMitadSinDecirCual(texto);

    if (const auto k = leerPedazoPorOrden(texto, 4); k && (*k < 0 || *k >= 4))
        std::abort();
    if (const auto n = leerNumeroDePartes(texto); n && (*n < 2 || *n > 20))
        std::abort();
    leerPrincipioOFinal(texto);
    detectarPedidoEquivocaciones(texto);
    detectarPedidoSubtitulos(texto);
    const QString emoji = elegirEmojiDePedido(texto);
    if (emoji.isEmpty())
        std::abort();

    // The operations' keywords against the request, and the request's own words against it.
    static const QRegularExpression espacios(QStringLiteral("\\s+"));
    QStringList claves = {QStringLiteral("quita"), QStringLiteral("silencia"), QStringLiteral("recorta")};
    claves += plegado.split(espacios, Qt::SkipEmptyParts).mid(0, 8);
    for (const QString& clave : claves) {
        contienePalabraConErrata(plegado, clave);
        palabraParecida(clave, {QStringLiteral("principio"), QStringLiteral("final"), QStringLiteral("al")});
        const int ida = distanciaDeEdicion(clave, plegado.left(40));
        if (ida < 0 || ida != distanciaDeEdicion(plegado.left(40), clave))
            std::abort();
    }

    // A text overlay made from this request, a sticker and a picture, named by the request.
    const QString palabras = leerTextoPedido(texto);
    // Where it found them lies within the request, and holds them.
    if (const auto tramo = buscarTextoPedido(texto)) {
        if (tramo->entrada < 0 || tramo->entrada > tramo->inicio || tramo->inicio > tramo->fin || tramo->fin > texto.size())
            std::abort();
        if (texto.mid(tramo->inicio, tramo->fin - tramo->inicio) != palabras)
            std::abort();
    }
    quitarTextoPedido(texto);
    Superpuesto letrero;
    letrero.tipo = Superpuesto::Tipo::deTexto(palabras);
    Superpuesto estampa;
    estampa.tipo = Superpuesto::Tipo::deEstampa(emoji);
    Superpuesto imagen;
    imagen.tipo = Superpuesto::Tipo::deImagen(QUrl::fromLocalFile(QStringLiteral("/tmp/") + palabras + QStringLiteral(".png")));
    for (const Superpuesto& s : {letrero, estampa, imagen})
        mencionaSuperpuesto(s, plegado);
    return 0;
}
