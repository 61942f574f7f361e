/*
 * Decides whether an added picture or video can be used by actually decoding a little of it, and
 * remembers the answer. Both checks go through one helper that builds a key from the file's
 * identity and runs the decoding only when the shared cache has no answer for it.
 */
#include "video/render/ArchivoAgregado.h"

#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/CacheAcotado.h"
#include "video/render/CargarImagen.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Readings of file versions; a changed file has another key and is read again.
CacheAcotado<QString, LecturaArchivo>& lecturas()
{
    // Each entry measures 1, so the limit is 512 answers rather than bytes.
    static CacheAcotado<QString, LecturaArchivo> valor(512, [](const LecturaArchivo&) { return qsizetype(1); });
    return valor;
}

// `tipo` keeps the picture and video answers for one file apart. `leer` runs outside the cache's
// lock, so two threads may read the same new file at once; the later answer replaces the earlier.
template <typename Leer>
LecturaArchivo revisar(const QString& ruta, char tipo, Leer leer)
{
    // Returned without being remembered, so a file that appears later is read.
    if (!esArchivoNormal(ruta))
        return LecturaArchivo::ilegible;
    const QFileInfo info(ruta);
    const QString clave = QString(QLatin1Char(tipo)) + info.canonicalFilePath() + u'\n' + QString::number(info.size())
                        + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (const std::optional<LecturaArchivo> sabida = lecturas().buscar(clave))
        return *sabida;
    const LecturaArchivo lectura = leer();
    lecturas().guardar(clave, lectura);
    return lectura;
}

} // namespace

LecturaArchivo revisarImagenAgregada(const QString& ruta)
{
    // The cut-off test comes first, so a picture cut short is reported as such whether or not it
    // decodes.
    return revisar(ruta, 'i', [&ruta] {
        if (imagenIncompleta(ruta))
            return LecturaArchivo::incompleta;
        // Decoded small where the format allows: only whether it decodes matters here.
        if (!medirImagen(ruta) || !cargarImagenCI(ruta, 64))
            return LecturaArchivo::ilegible;
        return LecturaArchivo::entera;
    });
}

LecturaArchivo revisarVideoAgregado(const QString& ruta)
{
    return revisar(ruta, 'v', [&ruta] {
        try {
            // The negated comparison below also refuses a duration that is not a number.
            const MedioVideo medio = MedioVideo::sondear(ruta);
            // What the composition builder would leave out, it leaves out.
            if (!medio.tieneVideo || !(medio.duracion > 0.05))
                return LecturaArchivo::ilegible;
            LectorFuente lector(medio);
            return lector.cuadroEn(0, QSize(32, 32)) ? LecturaArchivo::entera : LecturaArchivo::ilegible;
        } catch (...) {
            // A failure to probe or decode becomes an ordinary answer, remembered like the others
            // until the file changes.
            return LecturaArchivo::ilegible;
        }
    });
}
