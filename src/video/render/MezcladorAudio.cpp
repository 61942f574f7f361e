#include "video/render/MezcladorAudio.h"

#include "video/analysis/Ffmpeg.h"
#include "video/analysis/LectorAudio.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using ComposicionVideo::ParametrosAudio;
using ComposicionVideo::Pista;
using ComposicionVideo::RampaVolumen;
using ComposicionVideo::Tramo;

namespace {

constexpr int canales = MezcladorAudio::canales;

qint64 aMuestras(double segundos)
{
    return std::llround(segundos * MezcladorAudio::frecuencia);
}

double aSegundos(qint64 muestra)
{
    return double(muestra) / MezcladorAudio::frecuencia;
}

// Tempo without a pitch change: a chain of libavfilter `atempo` stages, each within the 0.5…2
// that one stage does well. (`rubberband`, in the real-time mode libavfilter runs it in, makes a
// steady tone waver in loudness by a tenth or more and starts weak after a cut.)
class Tempo {
public:
    explicit Tempo(double velocidad)
    {
        grafo.reset(avfilter_graph_alloc());
        if (!grafo)
            return;
        // One segment's tempo is light work; the mixer's own thread does it.
        grafo->nb_threads = 1;
        if (avfilter_graph_create_filter(&fuente, avfilter_get_by_name("abuffer"), "entrada",
                                         "sample_rate=48000:sample_fmt=flt:channel_layout=stereo:time_base=1/48000",
                                         nullptr, grafo.get())
            < 0)
            return;
        AVFilterContext* anterior = fuente;
        // Speeds come from times on a 1/600 s grid: 0.4999999999999995 is a half and takes one stage.
        const int etapas = std::max(1, int(std::ceil(std::abs(std::log2(velocidad)) - 1e-6)));
        const double paso = std::clamp(std::pow(velocidad, 1.0 / etapas), 0.5, 2.0);
        for (int i = 0; i < etapas; ++i) {
            AVFilterContext* etapa = avfilter_graph_alloc_filter(grafo.get(), avfilter_get_by_name("atempo"), nullptr);
            // Set as a number, never through text, so no locale can change it.
            if (!etapa || av_opt_set_double(etapa, "tempo", paso, AV_OPT_SEARCH_CHILDREN) < 0
                || avfilter_init_str(etapa, nullptr) < 0 || avfilter_link(anterior, 0, etapa, 0) < 0)
                return;
            anterior = etapa;
        }
        AVFilterContext* formato = nullptr;
        if (avfilter_graph_create_filter(&formato, avfilter_get_by_name("aformat"), "formato",
                                         "sample_fmts=flt:sample_rates=48000:channel_layouts=stereo", nullptr,
                                         grafo.get())
                < 0
            || avfilter_link(anterior, 0, formato, 0) < 0)
            return;
        if (avfilter_graph_create_filter(&sumidero, avfilter_get_by_name("abuffersink"), "salida", nullptr, nullptr,
                                         grafo.get())
                < 0
            || avfilter_link(formato, 0, sumidero, 0) < 0)
            return;
        if (avfilter_graph_config(grafo.get(), nullptr) < 0)
            return;
        cuadro = ffmpeg::nuevoCuadro();
        listo = cuadro != nullptr;
    }

    bool valido() const { return listo; }
    bool terminado() const { return finSalida; }

    // Feeds interleaved stereo samples; an empty call ends the input.
    void entregar(const float* muestras, int n)
    {
        if (!listo)
            return;
        if (entradaCerrada) {
            // Everything came out when the input closed; nothing more will.
            finSalida = true;
            return;
        }
        if (n <= 0) {
            entradaCerrada = true;
            if (av_buffersrc_add_frame(fuente, nullptr) < 0)
                finSalida = true;
        } else {
            AVFrame* f = cuadro.get();
            f->format = AV_SAMPLE_FMT_FLT;
            f->sample_rate = MezcladorAudio::frecuencia;
            f->nb_samples = n;
            f->pts = entradas;
            const AVChannelLayout estereo = AV_CHANNEL_LAYOUT_STEREO;
            if (av_channel_layout_copy(&f->ch_layout, &estereo) < 0 || av_frame_get_buffer(f, 0) < 0) {
                av_frame_unref(f);
                return;
            }
            std::memcpy(f->data[0], muestras, size_t(n) * canales * sizeof(float));
            entradas += n;
            if (av_buffersrc_add_frame(fuente, f) < 0)
                av_frame_unref(f);
        }
        recoger();
    }

    // Moves up to `n` samples of what came out to `destino`; returns how many.
    int sacar(float* destino, int n)
    {
        const int hay = int(pendiente.size() / canales - consumidas);
        const int k = std::min(n, hay);
        if (k <= 0)
            return 0;
        std::memcpy(destino, pendiente.data() + consumidas * canales, size_t(k) * canales * sizeof(float));
        consumidas += size_t(k);
        if (consumidas * canales == pendiente.size()) {
            pendiente.clear();
            consumidas = 0;
        }
        return k;
    }

private:
    void recoger()
    {
        AVFrame* f = cuadro.get();
        for (;;) {
            const int r = av_buffersink_get_frame(sumidero, f);
            if (r < 0) {
                if (r != AVERROR(EAGAIN))
                    finSalida = true;
                return;
            }
            const float* datos = reinterpret_cast<const float*>(f->data[0]);
            pendiente.insert(pendiente.end(), datos, datos + ptrdiff_t(f->nb_samples) * canales);
            av_frame_unref(f);
        }
    }

    ffmpeg::Grafo grafo;
    ffmpeg::Cuadro cuadro;
    AVFilterContext* fuente = nullptr;
    AVFilterContext* sumidero = nullptr;
    bool listo = false;
    bool entradaCerrada = false;
    bool finSalida = false;
    qint64 entradas = 0;
    std::vector<float> pendiente;
    size_t consumidas = 0;
};

// A track's gain from its ramps, read the way `ParametrosAudio::volumenEn` reads them.
struct Curva {
    struct Rampa {
        RampaVolumen r;
        bool cruzada = false;
    };
    std::vector<Rampa> rampas;

    // The last ramp that has begun at t (none before the first).
    const Rampa* vigente(double t) const
    {
        auto it = std::upper_bound(rampas.begin(), rampas.end(), t,
                                   [](double x, const Rampa& a) { return x < a.r.inicio; });
        return it == rampas.begin() ? nullptr : &*(it - 1);
    }
    static float valor(const Rampa& a, double t)
    {
        const RampaVolumen& r = a.r;
        if (r.duracion <= 0 || t >= r.inicio + r.duracion)
            return r.hasta;
        const double f = std::clamp((t - r.inicio) / r.duracion, 0.0, 1.0);
        if (!a.cruzada)
            return float(r.desde + (r.hasta - r.desde) * f);
        // Equal power: the rising side follows sin, the falling side cos, so their squares sum
        // to one across the overlap and the loudness does not dip in the middle.
        const double q = f * std::numbers::pi / 2;
        return r.hasta > r.desde ? float(r.desde + (r.hasta - r.desde) * std::sin(q))
                                 : float(r.hasta + (r.desde - r.hasta) * std::cos(q));
    }
    float en(double t) const
    {
        const Rampa* a = vigente(t);
        return a ? valor(*a, t) : 1.0f;
    }
    // The gain just before t, to know whether a fade already brings the sound to nothing there.
    float antesDe(double t) const
    {
        auto it = std::lower_bound(rampas.begin(), rampas.end(), t,
                                   [](const Rampa& a, double x) { return a.r.inicio < x; });
        if (it == rampas.begin())
            return 1.0f;
        const RampaVolumen& r = (it - 1)->r;
        if (r.duracion <= 0 || t >= r.inicio + r.duracion)
            return r.hasta;
        return float(r.desde + (r.hasta - r.desde) * ((t - r.inicio) / r.duracion));
    }
};

bool sube(const RampaVolumen& r)
{
    return r.hasta > r.desde;
}
bool cambia(const RampaVolumen& r)
{
    return r.duracion > 0 && r.hasta != r.desde;
}

struct Voz {
    std::unique_ptr<LectorAudio> lector;
    std::unique_ptr<Tempo> tempo;
    qint64 siguiente = -1;  // the segment's next output sample, as far as the tempo chain goes
};

struct TramoMezcla {
    Tramo tramo;
    qint64 inicio = 0;  // on the timeline
    qint64 fin = 0;
    qint64 fuenteInicio = 0;  // on the source clock
    qint64 fuenteFin = 0;
    double velocidad = 1;
    bool fundirEntrada = true;
    bool fundirSalida = true;
    std::unique_ptr<Voz> voz;
};

struct PistaMezcla {
    qint32 id = 0;
    Curva curva;
    std::vector<TramoMezcla> tramos;
};

} // namespace

struct MezcladorAudio::Privado {
    std::vector<PistaMezcla> pistas;
    qint64 total = 0;
    std::vector<float> tramoTemporal;
    std::vector<float> entradaTemporal;
    bool exigir = false;

    void sonarTramo(TramoMezcla& t, qint64 desde, int n, float* destino);
    void leerVelocidadUno(TramoMezcla& t, qint64 k, int n, float* destino);
    void leerConTempo(TramoMezcla& t, qint64 k, int n, float* destino);
};

MezcladorAudio::MezcladorAudio(const ComposicionVideo::Composicion& composicion,
                               const QList<ParametrosAudio>& parametros)
    : d(std::make_unique<Privado>())
{
    d->total = aMuestras(composicion.duracion());
    for (const Pista& p : composicion.pistas) {
        if (p.tipo != Pista::Tipo::audio)
            continue;
        PistaMezcla& pm = d->pistas.emplace_back();
        pm.id = p.id;
        for (const ParametrosAudio& pa : parametros)
            if (pa.pista == p.id)
                for (const RampaVolumen& r : pa.rampas)
                    pm.curva.rampas.push_back({r, false});
        std::stable_sort(pm.curva.rampas.begin(), pm.curva.rampas.end(),
                         [](const Curva::Rampa& a, const Curva::Rampa& b) { return a.r.inicio < b.r.inicio; });
        for (const Tramo& t : p.tramos) {
            if (t.largo <= 0 || t.largoFuente <= 0)
                continue;
            TramoMezcla tm;
            tm.tramo = t;
            tm.inicio = aMuestras(t.inicio);
            tm.fin = aMuestras(t.fin());
            tm.fuenteInicio = aMuestras(t.desde);
            tm.fuenteFin = aMuestras(t.desde + t.largoFuente);
            tm.velocidad = t.velocidad();
            if (tm.fin > tm.inicio)
                pm.tramos.push_back(std::move(tm));
        }
        std::stable_sort(pm.tramos.begin(), pm.tramos.end(),
                         [](const TramoMezcla& a, const TramoMezcla& b) { return a.inicio < b.inicio; });
    }

    // A cross-fade is two ramps of different tracks over the same span going opposite ways (a
    // dissolve): both take the equal-power curve. Any other ramp stays linear.
    for (PistaMezcla& a : d->pistas)
        for (Curva::Rampa& ra : a.curva.rampas)
            for (const PistaMezcla& b : d->pistas)
                if (&b != &a)
                    for (const Curva::Rampa& rb : b.curva.rampas)
                        if (cambia(ra.r) && cambia(rb.r) && sube(ra.r) != sube(rb.r)
                            && std::abs(ra.r.inicio - rb.r.inicio) < 1e-3 && std::abs(ra.r.duracion - rb.r.duracion) < 1e-3)
                            ra.cruzada = true;

    // A hard cut is a segment edge that no fade already brings to silence and that does not
    // simply go on with the next stretch of the same source.
    for (PistaMezcla& p : d->pistas) {
        for (size_t i = 0; i < p.tramos.size(); ++i) {
            TramoMezcla& t = p.tramos[i];
            if (i > 0) {
                const TramoMezcla& a = p.tramos[i - 1];
                const bool continua = a.fin == t.inicio && a.tramo.ruta == t.tramo.ruta
                                      && std::abs(a.fuenteFin - t.fuenteInicio) <= 1
                                      && std::abs(a.velocidad - t.velocidad) < 1e-9;
                if (continua)
                    p.tramos[i - 1].fundirSalida = t.fundirEntrada = false;
            }
            if (p.curva.en(aSegundos(t.inicio)) == 0.0f)
                t.fundirEntrada = false;
            if (p.curva.antesDe(aSegundos(t.fin)) == 0.0f)
                t.fundirSalida = false;
        }
    }
}

MezcladorAudio::~MezcladorAudio() = default;

void MezcladorAudio::exigirFuentes()
{
    d->exigir = true;
}

qint64 MezcladorAudio::muestrasTotales() const
{
    return d->total;
}

std::vector<float> MezcladorAudio::leer(qint64 primeraMuestra, int muestras)
{
    std::vector<float> salida(size_t(std::max(muestras, 0)) * canales);
    leer(primeraMuestra, muestras, salida.data());
    return salida;
}

void MezcladorAudio::leer(qint64 primeraMuestra, int muestras, float* destino)
{
    if (muestras <= 0)
        return;
    std::fill_n(destino, size_t(muestras) * canales, 0.0f);
    const qint64 finBloque = primeraMuestra + muestras;
    for (PistaMezcla& p : d->pistas) {
        for (TramoMezcla& t : p.tramos) {
            const qint64 a = std::max(primeraMuestra, t.inicio);
            const qint64 b = std::min(finBloque, t.fin);
            if (a >= b) {
                // Only the segments being played keep a decoder open.
                t.voz.reset();
                continue;
            }
            const int n = int(b - a);
            d->tramoTemporal.assign(size_t(n) * canales, 0.0f);
            float* sonido = d->tramoTemporal.data();
            d->sonarTramo(t, a, n, sonido);

            const qint64 largo = t.fin - t.inicio;
            const qint64 fundido = std::min<qint64>(muestrasFundidoCorte, largo / 2);
            for (int i = 0; i < n; ++i) {
                const qint64 m = a + i;
                float g = p.curva.en(aSegundos(m));
                if (fundido > 0) {
                    // A raised-cosine of a few milliseconds at each hard cut.
                    const qint64 desdeInicio = m - t.inicio;
                    const qint64 hastaFin = t.fin - 1 - m;
                    if (t.fundirEntrada && desdeInicio < fundido)
                        g *= float(0.5 - 0.5 * std::cos(std::numbers::pi * (double(desdeInicio) + 0.5) / double(fundido)));
                    if (t.fundirSalida && hastaFin < fundido)
                        g *= float(0.5 - 0.5 * std::cos(std::numbers::pi * (double(hastaFin) + 0.5) / double(fundido)));
                }
                float* o = destino + ptrdiff_t(m - primeraMuestra) * canales;
                o[0] += sonido[i * canales] * g;
                o[1] += sonido[i * canales + 1] * g;
            }
        }
    }
}

float MezcladorAudio::ganancia(qint32 pista, qint64 muestra) const
{
    for (const PistaMezcla& p : d->pistas)
        if (p.id == pista)
            return p.curva.en(aSegundos(muestra));
    return 0.0f;
}

// The sound of segment t for `n` samples from timeline sample `desde` (inside the segment).
void MezcladorAudio::Privado::sonarTramo(TramoMezcla& t, qint64 desde, int n, float* destino)
{
    if (!t.voz) {
        t.voz = std::make_unique<Voz>();
        t.voz->lector = std::make_unique<LectorAudio>(t.tramo.ruta);
    }
    if (!t.voz->lector->abierto()) {
        // Only sources that had sound get a segment here: one that now reads none is gone.
        if (exigir)
            throw ComposicionVideo::FuenteIlegible(t.tramo.ruta);
        return;
    }
    const qint64 k = desde - t.inicio;
    if (std::abs(t.velocidad - 1.0) < 1e-6)
        leerVelocidadUno(t, k, n, destino);
    else
        leerConTempo(t, k, n, destino);
}

void MezcladorAudio::Privado::leerVelocidadUno(TramoMezcla& t, qint64 k, int n, float* destino)
{
    LectorAudio& lector = *t.voz->lector;
    const qint64 fuente = t.fuenteInicio + k;
    // Never past the segment's stretch of its source, nor past the source's end.
    const qint64 permitidas = std::clamp<qint64>(t.fuenteFin - fuente, 0, n);
    if (permitidas == 0)
        return;
    lector.buscar(fuente);
    int hechas = 0;
    while (hechas < permitidas) {
        const int r = lector.leer(destino + ptrdiff_t(hechas) * canales, int(permitidas - hechas));
        if (r <= 0)
            break;
        hechas += r;
    }
}

void MezcladorAudio::Privado::leerConTempo(TramoMezcla& t, qint64 k, int n, float* destino)
{
    Voz& voz = *t.voz;
    LectorAudio& lector = *voz.lector;
    if (!voz.tempo || voz.siguiente != k) {
        // A new start: the chain begins again at the source sample this output sample shows.
        voz.tempo = std::make_unique<Tempo>(t.velocidad);
        voz.siguiente = k;
        lector.buscar(t.fuenteInicio + std::llround(double(k) * t.velocidad));
    }
    Tempo& tempo = *voz.tempo;
    if (!tempo.valido())
        return;
    constexpr int trozo = 4096;
    // The chain holds back its last window until more comes: a little of the source after the
    // stretch lets it give the stretch in full. What that adds lies past the segment and is cut.
    constexpr qint64 despues = MezcladorAudio::frecuencia / 4;
    int hechas = 0;
    while (hechas < n) {
        hechas += tempo.sacar(destino + ptrdiff_t(hechas) * canales, n - hechas);
        if (hechas >= n || tempo.terminado())
            break;
        const int pedir = int(std::clamp<qint64>(t.fuenteFin + despues - lector.posicion(), 0, trozo));
        entradaTemporal.resize(size_t(trozo) * canales);
        const int leidas = pedir > 0 ? lector.leer(entradaTemporal.data(), pedir) : 0;
        // Past the stretch or the source's end: close the input so the chain gives its tail.
        tempo.entregar(entradaTemporal.data(), leidas);
    }
    voz.siguiente = k + n;
}

qint64 MezcladorAudio::primeraMuestraDeCuadro(qint64 cuadro, double fps)
{
    return fps > 0 ? std::llround(double(cuadro) * MezcladorAudio::frecuencia / fps) : 0;
}

int MezcladorAudio::muestrasDeCuadro(qint64 cuadro, double fps)
{
    return int(primeraMuestraDeCuadro(cuadro + 1, fps) - primeraMuestraDeCuadro(cuadro, fps));
}

qint64 MezcladorAudio::primeraMuestraDeCuadro(qint64 cuadro, qint64 num, qint64 den)
{
    if (num <= 0 || den <= 0)
        return 0;
    // round(cuadro·48000·den/num) in integers, halves up.
    const qint64 doble = 2 * cuadro * qint64(MezcladorAudio::frecuencia) * den + num;
    const qint64 divisor = 2 * num;
    return doble >= 0 ? doble / divisor : -((-doble + divisor - 1) / divisor);
}

int MezcladorAudio::muestrasDeCuadro(qint64 cuadro, qint64 num, qint64 den)
{
    return int(primeraMuestraDeCuadro(cuadro + 1, num, den) - primeraMuestraDeCuadro(cuadro, num, den));
}
