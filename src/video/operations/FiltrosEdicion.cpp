// Question options about spoken parts, and the material an operation takes.

#include "video/model/Casos.h"
#include "video/model/Plegado.h"
#include "video/requests/EdicionVideo.h"

#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Parts and times this close to either end of the source are no place to cut.
constexpr double margenExtremos = 0.3;
// A part's text from this many characters on is cut to `corteTexto` and an ellipsis.
constexpr qsizetype textoLargo = 39;
// It is lower than the limit above, so a text of 38 characters shows whole while one of 39 shows
// its first 36 and an ellipsis.
constexpr qsizetype corteTexto = 36;

} // namespace

// The pause flag is tested before the text, so a pause reads as one even if it carries text. Only
// then does an empty text count as having no voice.
QString EdicionVideo::etiquetarParte(const Parte& parte)
{
    QString cuerpo;
    if (parte.pausa)
        cuerpo = QStringLiteral("Pausa");
    else if (parte.texto.isEmpty())
        cuerpo = QStringLiteral("Sin voz");
    else if (contarCaracteres(parte.texto) >= textoLargo)
        cuerpo = QChar(0x00AB) + primerosCaracteres(parte.texto, corteTexto) + QChar(0x2026) + QChar(0x00BB);
    else
        cuerpo = QChar(0x00AB) + parte.texto + QChar(0x00BB);
    // The time is whatever `inicio` holds: the stored time for most callers, or the time on screen
    // once opcionesEnPantalla has rewritten it.
    return formatearMinutosSegundos(parte.inicio) + QStringLiteral(" \u00B7 ") + cuerpo;
}

QList<EdicionVideo::Paso::Opcion> EdicionVideo::opcionesDePartes(const QList<Parte>& partes)
{
    QList<Paso::Opcion> opciones;
    opciones.reserve(partes.size());
    for (const Parte& p : partes)
        opciones.append({p.id, etiquetarParte(p)});
    return opciones;
}

// The key is still the part's own id, so the answer names the part that comes after the chosen
// place.
QList<EdicionVideo::Paso::Opcion> EdicionVideo::opcionesAntesDePartes(const QList<Parte>& partes)
{
    QList<Paso::Opcion> opciones;
    opciones.reserve(partes.size());
    for (const Parte& p : partes)
        opciones.append({p.id, QStringLiteral("Antes de ") + etiquetarParte(p)});
    return opciones;
}

QList<EdicionVideo::Paso::Opcion> EdicionVideo::opcionesEnPantalla(const QList<Parte>& partes, bool antes) const
{
    // A copy is rewritten, with its ids left alone: the labels show times on screen, while an
    // answer still leads to the stored part.
    QList<Parte> enPantalla = partes;
    for (Parte& p : enPantalla) {
        // From where it first plays to where it last does: its own pieces, not a clip at either end.
        const QList<Tramo> tramos = pasarATramosEditados(p.inicio, p.fin);
        // A part that plays at 4 to 6 and again at 9 to 11 becomes 4 to 11. With no stretch on
        // screen, each end is converted by itself, so first() and last() are not called on an
        // empty list.
        p.fin = tramos.isEmpty() ? pasarATiempoEditado(p.fin) : tramos.last().second;
        p.inicio = tramos.isEmpty() ? pasarATiempoEditado(p.inicio) : tramos.first().first;
    }
    return antes ? opcionesAntesDePartes(enPantalla) : opcionesDePartes(enPantalla);
}

// The result follows the order of `ids`, not that of the video. An unknown id is skipped and a
// repeated one gives its part twice, so the sizes may differ.
QList<EdicionVideo::Parte> EdicionVideo::buscarPartesPorId(const QStringList& ids) const
{
    QList<Parte> encontradas;
    for (const QString& id : ids)
        if (const auto parte = buscarParte(id))
            encontradas.append(*parte);
    return encontradas;
}

// Both comparisons are strict. In a 10 s source 0.2 and 9.8 are dropped and 5 stays; a source of
// 0.6 s or less keeps nothing.
QList<double> EdicionVideo::filtrarTiemposInteriores(const QList<double>& tiempos) const
{
    QList<double> dentro;
    for (double t : tiempos)
        if (t > margenExtremos && t < duracion_ - margenExtremos)
            dentro.append(t);
    return dentro;
}

// Only the start counts: a part from 0.1 to 5 is left out, while one that starts at 9 in a 10 s
// source stays even if it runs to the end.
QList<EdicionVideo::Parte> EdicionVideo::filtrarPartesInteriores(const QList<Parte>& partes) const
{
    QList<Parte> dentro;
    for (const Parte& p : partes)
        if (p.inicio > margenExtremos && p.inicio < duracion_ - margenExtremos)
            dentro.append(p);
    return dentro;
}

QList<EdicionVideo::Parte> EdicionVideo::filtrarPausas() const
{
    QList<Parte> pausas;
    for (const Parte& p : partes_)
        if (p.pausa)
            pausas.append(p);
    return pausas;
}

QList<Superpuesto> EdicionVideo::filtrarSuperpuestosDeTipo(const QList<Superpuesto>& superpuestos,
                                                           Operacion operacion)
{
    // Every operation other than `texto` selects stamps, so the caller must pass one that deals
    // with overlays.
    const auto caso = operacion == Operacion::texto ? Superpuesto::Tipo::Caso::texto : Superpuesto::Tipo::Caso::estampa;
    QList<Superpuesto> elegidos;
    for (const Superpuesto& s : superpuestos)
        if (s.tipo.caso == caso)
            elegidos.append(s);
    return elegidos;
}

QList<QUrl> EdicionVideo::filtrarAdjuntosDeTipo(const QList<QUrl>& adjuntos, TipoArchivo tipo)
{
    // Whatever is neither image nor audio is matched as video.
    const QString prefijo = tipo == TipoArchivo::imagen ? QStringLiteral("image/")
                          : tipo == TipoArchivo::audio  ? QStringLiteral("audio/")
                                                        : QStringLiteral("video/");
    const QMimeDatabase tipos;
    QList<QUrl> elegidos;
    for (const QUrl& url : adjuntos) {
        // By the name alone: the file is not opened, and an unknown extension gives no type.
        const QMimeType mime = tipos.mimeTypeForFile(url.fileName(), QMimeDatabase::MatchExtension);
        if (mime.isDefault())
            continue;
        // A type may have another prefix and still descend from one of the wanted kind, so its
        // ancestors count too.
        bool conforma = mime.name().startsWith(prefijo);
        for (const QString& padre : mime.allAncestors())
            conforma = conforma || padre.startsWith(prefijo);
        if (conforma)
            elegidos.append(url);
    }
    return elegidos;
}

// The text must already be folded with plegarTexto, because the patterns are built from folded
// names. If it names several colours, the first in the order of the enumeration wins, not the
// first in the text.
std::optional<ColorTexto> EdicionVideo::buscarColorNombrado(const QString& textoPlegado, bool palabraEntera)
{
    // Without the closing word boundary a name also matches as the start of a longer word, such as
    // its plural.
    const auto crear = [](bool entera) {
        QList<std::pair<ColorTexto, QRegularExpression>> lista;
        for (ColorTexto c : todosLosCasos<ColorTexto>())
            lista.append({c, QRegularExpression(QStringLiteral("\\b") + plegarTexto(valorCrudo(c))
                                                    + (entera ? QStringLiteral("\\b") : QString()),
                                                QRegularExpression::UseUnicodePropertiesOption)});
        return lista;
    };
    // Both lists are compiled on the first call, whichever is asked for, and reused from then on.
    static const auto enteras = crear(true);
    static const auto alPrincipio = crear(false);
    for (const auto& [color, patron] : palabraEntera ? enteras : alPrincipio)
        if (patron.match(textoPlegado).hasMatch())
            return color;
    return std::nullopt;
}

QList<Superpuesto> EdicionVideo::ordenarPorEtiqueta(QList<Superpuesto> superpuestos)
{
    QList<std::pair<qsizetype, Superpuesto>> conLargo;
    conLargo.reserve(superpuestos.size());
    // The label is measured before the overlay is moved into the pair, and just once rather than
    // at each comparison of the sort.
    for (Superpuesto& s : superpuestos)
        conLargo.append({contarCaracteres(s.obtenerEtiqueta()), std::move(s)});
    // Longest label first; overlays with labels of equal length keep their given order.
    std::stable_sort(conLargo.begin(), conLargo.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Superpuesto> ordenados;
    ordenados.reserve(conLargo.size());
    for (auto& [largo, s] : conLargo)
        ordenados.append(std::move(s));
    return ordenados;
}

// Thumbnails with the same time stay in the order they had.
void EdicionVideo::ordenarMiniaturas(QList<Miniatura>& miniaturas)
{
    std::stable_sort(miniaturas.begin(), miniaturas.end(),
                     [](const Miniatura& a, const Miniatura& b) { return a.t < b.t; });
}
