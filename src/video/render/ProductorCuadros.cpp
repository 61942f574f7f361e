/*
 * Turns a time on the edited timeline into picture data, along two paths. Both look up the
 * instruction at that time, map a track to a file and a second in it, and fetch the cached reader
 * for that track and file. The general path gathers one source frame per track and hands them to
 * the compositor; the direct path returns a raw decoded frame when a single layer needs no
 * compositing. Readers and the last grade are kept between calls.
 */
#include "video/render/ProductorCuadros.h"

#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/CadenaColor.h"
#include "video/render/ConversorYuv.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <optional>

// A reader and what the layers' transforms expect of its frames: the file's natural size.
struct ProductorCuadros::Lector {
    // Null when the file failed to open; the entry itself stays as a record of that failure.
    std::unique_ptr<LectorFuente> lector;
    QSize tamano;
};

// The compositor is built from the member `video_`, since the parameter has been moved from by
// then; `video_` must stay declared before `compositor_`.
ProductorCuadros::ProductorCuadros(ComposicionVideo::Composicion composicion, ComposicionVideo::VideoComposicion video)
    : composicion_(std::move(composicion)), video_(std::move(video)), compositor_(video_)
{
}

ProductorCuadros::~ProductorCuadros() = default;

// Offset into the segment, times its speed, plus its start in the file: with inicio 10, desde 4
// and speed 2, t = 12 gives second 8. The clamp keeps a time accepted just before the start from
// reading ahead of `desde`.
std::optional<std::pair<QString, double>> ProductorCuadros::fuenteEn(qint32 pista, double t) const
{
    const ComposicionVideo::Pista* p = composicion_.pista(pista);
    if (!p)
        return std::nullopt;
    // Segments follow each other; a time on the boundary belongs to the one that starts there.
    for (const ComposicionVideo::Tramo& tramo : p->tramos)
        if (t >= tramo.inicio - 1e-9 && t < tramo.fin())
            return std::pair(tramo.ruta, tramo.desde + std::max(0.0, t - tramo.inicio) * tramo.velocidad());
    return std::nullopt;
}

ProductorCuadros::Lector* ProductorCuadros::lector(qint32 pista, const QString& ruta)
{
    auto& hueco = lectores_[{pista, ruta}];
    if (!hueco) {
        hueco = std::make_unique<Lector>();
        try {
            const MedioVideo medio = MedioVideo::sondear(ruta);
            hueco->lector = std::make_unique<LectorFuente>(medio);
            hueco->tamano = medio.tamanoNatural;
        } catch (const MedioVideo::Falla&) {
            // A file that cannot be read drops only its layer, now and on later frames.
            hueco->lector.reset();
        }
    }
    // Tested outside the opening block, so a failure remembered from before `exigirFuentes` throws
    // too.
    if (!hueco->lector && exigir_)
        throw ComposicionVideo::FuenteIlegible(ruta);
    return hueco->lector ? hueco.get() : nullptr;
}

QImage ProductorCuadros::cuadroEn(double t, bool cercano)
{
    const ComposicionVideo::InstruccionTavro* instruccion = video_.instruccionEn(t);
    if (!instruccion)
        return {};
    QHash<qint32, QImage> cuadros;
    for (const qint32 id : instruccion->pistasNecesarias()) {
        const auto fuente = fuenteEn(id, t);
        if (!fuente)
            continue;
        Lector* l = lector(id, fuente->first);
        if (!l)
            continue;
        std::optional<QImage> cuadro = cercano ? l->lector->cuadroCercano(fuente->second, l->tamano)
                                               : l->lector->cuadroEn(fuente->second, l->tamano);
        if (cuadro)
            cuadros.insert(id, std::move(*cuadro));
    }
    return compositor_.componerCuadro(*instruccion, cuadros, t, &lienzo_);
}

std::optional<ProductorCuadros::Directo> ProductorCuadros::directoEn(double t)
{
    const ComposicionVideo::InstruccionTavro* instruccion = video_.instruccionEn(t);
    if (!instruccion || instruccion->capas.size() != 1)
        return std::nullopt;
    const ComposicionVideo::CapaTavro& capa = instruccion->capas.front();
    const bool propio = video_.compositorPropio;
    if (propio && (capa.recorte || !instruccion->zonas.isEmpty()))
        return std::nullopt;
    // The compositor draws a layer whole from 0.999 on.
    if (capa.opacidad.first < 0.999f || capa.opacidad.second < 0.999f)
        return std::nullopt;
    // Both ends of the ramp must be the identity; even a plain shift goes to the compositor.
    if (capa.transformacion.first.type() != QTransform::TxNone || capa.transformacion.second.type() != QTransform::TxNone)
        return std::nullopt;
    std::shared_ptr<const GradoPuntual> grado;
    if (propio && !capa.color.esNeutro()) {
        // A null `ultimoPuntual_` is a remembered answer as well: a grade with no point-wise form
        // is not worked out again each frame.
        if (!ultimoGrado_ || !(*ultimoGrado_ == capa.color)) {
            std::optional<GradoPuntual> puntual = gradoPuntual(capa.color);
            ultimoPuntual_ = puntual ? std::make_shared<const GradoPuntual>(std::move(*puntual)) : nullptr;
            ultimoGrado_ = capa.color;
        }
        if (!ultimoPuntual_)
            return std::nullopt;
        grado = ultimoPuntual_;
    }
    const auto fuente = fuenteEn(capa.pista, t);
    if (!fuente)
        return std::nullopt;
    Lector* l = lector(capa.pista, fuente->first);
    // No scaling happens on this path: a 1280x720 source in a 1920x1080 instruction is refused.
    if (!l || l->tamano != instruccion->tamano)
        return std::nullopt;
    const std::optional<LectorFuente::Crudo> crudo = l->lector->cuadroCrudoEn(fuente->second);
    if (!crudo || crudo->cuadro->width != l->tamano.width() || crudo->cuadro->height != l->tamano.height()
        || !ConversorYuv::admite(crudo->cuadro->format, crudo->cuadro->width, crudo->cuadro->height))
        return std::nullopt;
    return Directo{crudo->cuadro, crudo->espacio, crudo->completo, std::move(grado)};
}
