/*
 * Finds a Whisper model, loads it on demand and turns a sound file into timed words. A
 * transcription takes the lock, loads the model, resamples the sound, runs whisper and hands one
 * segment per word to `recoger`. The lock guards the whisper context and the last failed path, so
 * calls that need the model run one after another. Each of them ends by freeing the model unless a
 * reservation token is alive, so a caller with several questions should hold a token across them.
 */
#include "video/speech/MotorWhisper.h"

#include "video/analysis/LectorAudio.h"
#include "video/speech/DescargaModelo.h"
#include "video/speech/IdiomaVoz.h"

#include <whisper.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThread>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

constexpr int frecuenciaWhisper = 16000;

// Whisper writes its log to stderr unless it is given a callback; this one discards it.
void callarRegistro(ggml_log_level, const char*, void*) {}

struct BorrarRemuestreo {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// The whole sound of a file as 16 kHz mono float, as the engine wants it.
std::vector<float> leerSonido(const QString& archivo, const std::atomic<bool>* cancelar)
{
    LectorAudio lector(archivo);
    if (!lector.abierto())
        throw std::runtime_error("sin sonido");
    SwrContext* crudo = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    AVChannelLayout estereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&crudo, &mono, AV_SAMPLE_FMT_FLT, frecuenciaWhisper, &estereo, AV_SAMPLE_FMT_FLT,
                            LectorAudio::frecuencia, 0, nullptr) < 0)
        throw std::runtime_error("remuestreo");
    // Owned from here on, so the throw below and any later one free the resampler.
    std::unique_ptr<SwrContext, BorrarRemuestreo> remuestreo(crudo);
    if (swr_init(remuestreo.get()) < 0)
        throw std::runtime_error("remuestreo");

    // A tenth of a second of the source per turn, which is also how often a cancel is noticed
    // while reading.
    constexpr int trozo = LectorAudio::frecuencia / 10;
    std::vector<float> entrada(size_t(trozo) * LectorAudio::canales);
    std::vector<float> salida;
    // Only a capacity estimate: a low one costs a reallocation, not samples.
    salida.reserve(size_t(lector.muestrasTotales() / 3 + 1024));
    std::vector<float> parte(static_cast<size_t>(trozo));
    for (;;) {
        if (cancelar && cancelar->load(std::memory_order_relaxed))
            throw std::runtime_error("cancelado");
        const int leidas = lector.leer(entrada.data(), trozo);
        const uint8_t* fuente[1] = {reinterpret_cast<const uint8_t*>(entrada.data())};
        uint8_t* destino[1] = {reinterpret_cast<uint8_t*>(parte.data())};
        // A null source tells the resampler that the input is over and makes it give out the
        // samples it still holds back.
        const int hechas = swr_convert(remuestreo.get(), destino, trozo, leidas > 0 ? fuente : nullptr, std::max(leidas, 0));
        if (hechas > 0)
            salida.insert(salida.end(), parte.begin(), parte.begin() + hechas);
        // A short read alone does not end the loop: the turns after it drain the resampler until
        // nothing more comes out, or the last sounds would be lost.
        if (leidas < trozo && hechas <= 0)
            break;
    }
    return salida;
}

} // namespace

MotorWhisper::MotorWhisper(std::optional<QString> modelo) : modelo_(std::move(modelo)) {}

MotorWhisper::~MotorWhisper()
{
    if (contexto_)
        whisper_free(contexto_);
}

QString MotorWhisper::carpetaModelos()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavro Console/voz");
}

std::optional<QString> MotorWhisper::buscarModelo()
{
    const QString variable = qEnvironmentVariable("TAVRO_MODELO_VOZ");
    // Returned without a look at the disk; `cargar` and `aviso` check that it is a file.
    if (!variable.isEmpty())
        return variable;
    QStringList archivos = QDir(carpetaModelos()).entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    if (archivos.isEmpty())
        return std::nullopt;
    // The downloaded model only when the user added none of their own.
    const QString descargado = DescargaModelo::nombreArchivo();
    // Moved to the end, the downloaded model comes first only when it is alone. The list cannot
    // become empty here, as it held at least two names.
    if (archivos.size() > 1 && archivos.removeOne(descargado))
        archivos.append(descargado);
    return QDir(carpetaModelos()).filePath(archivos.first());
}

QString MotorWhisper::mensajeSinModelo()
{
    return QStringLiteral("Para entender lo que se dice en el vídeo hace falta un modelo de voz: pon un archivo de "
                          "modelo Whisper (ggml) en la carpeta %1.")
        .arg(QDir::toNativeSeparators(carpetaModelos()));
}

bool MotorWhisper::cargar()
{
    // A loaded model is kept even if the folder has changed since; the path is looked up again
    // only after the model was freed.
    if (contexto_)
        return true;
    const std::optional<QString> ruta = modelo_ ? modelo_ : buscarModelo();
    if (!ruta || !QFileInfo(*ruta).isFile()) {
        // Remembered for `aviso` only: the next call tries to load again whatever is stored here.
        fallo_ = ruta.value_or(QString());
        return false;
    }
    whisper_log_set(callarRegistro, nullptr);
    whisper_context_params parametros = whisper_context_default_params();
    parametros.use_gpu = false;
    contexto_ = whisper_init_from_file_with_params(QFile::encodeName(*ruta).constData(), parametros);
    if (contexto_)
        fallo_.reset();
    else
        fallo_ = *ruta;
    return contexto_ != nullptr;
}

void MotorWhisper::soltarSiLibre()
{
    if (reservas_ == 0 && contexto_) {
        whisper_free(contexto_);
        contexto_ = nullptr;
    }
}

std::shared_ptr<void> MotorWhisper::reservar()
{
    ++reservas_;
    // The pointer is null on purpose, since only the deleter matters, and it still runs when the
    // last copy goes. The token therefore tests false as a bool. It holds a bare `this`, so the
    // engine must outlive its tokens.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        // Dropped before the check below, which would otherwise still count this token and keep
        // the model.
        --reservas_;
        // While a call runs, it frees the model itself when it ends.
        if (cerrojo_.tryLock()) {
            soltarSiLibre();
            cerrojo_.unlock();
        }
    });
}

std::optional<QString> MotorWhisper::aviso()
{
    QMutexLocker bloqueo(&cerrojo_);
    // A model that failed is told about until another file takes its place.
    const std::optional<QString> ruta = modelo_ ? modelo_ : buscarModelo();
    if (!ruta || (fallo_ && *fallo_ == *ruta) || !QFileInfo(*ruta).isFile())
        return mensajeSinModelo();
    return std::nullopt;
}

// Looks only at `modelo_`, set once at construction, and at the disk, so it needs no lock and does
// not wait behind a transcription.
bool MotorWhisper::faltaModeloDescargable() { return !modelo_ && !buscarModelo(); }

void MotorWhisper::tomar(const std::atomic<bool>* cancelar)
{
    if (!cancelar) {
        cerrojo_.lock();
        return;
    }
    // Wakes every 20 ms to look at the flag. The throw leaves the lock untaken; a normal return
    // leaves it held by the caller.
    while (!cerrojo_.tryLock(20)) {
        if (cancelar->load())
            throw std::runtime_error("cancelado");
    }
}

std::optional<QString> MotorWhisper::buscarLocaleSoportado(const QString& locale)
{
    QMutexLocker bloqueo(&cerrojo_);
    const bool cargado = cargar();
    std::optional<QString> soportado;
    if (cargado) {
        const std::optional<QString> codigo = IdiomaVoz::codigo(locale);
        if (codigo) {
            // A multilingual model is asked for the code in whisper's own language table, which
            // returns a negative id for an unknown one. The caller's locale comes back unchanged,
            // region included.
            if (whisper_is_multilingual(contexto_))
                soportado = whisper_lang_id(codigo->toUtf8().constData()) >= 0 ? std::optional(locale) : std::nullopt;
            else if (*codigo == QStringLiteral("en"))
                soportado = locale;
        }
    }
    // Must come after the last use of `contexto_`, which may be null from here on.
    soltarSiLibre();
    return soportado;
}

QStringList MotorWhisper::localesInstalados()
{
    QMutexLocker bloqueo(&cerrojo_);
    QStringList locales;
    if (cargar()) {
        if (whisper_is_multilingual(contexto_))
            locales = {QStringLiteral("es-US"), QStringLiteral("en-US"), QStringLiteral("pt-BR"), QStringLiteral("fr-FR")};
        else
            locales = {QStringLiteral("en-US")};
    }
    soltarSiLibre();
    return locales;
}

MotorVoz::Transcripcion MotorWhisper::transcribir(const QString& archivo, const QString& locale,
                                                  const std::atomic<bool>* cancelar)
{
    tomar(cancelar);
    // `tomar` has already locked the mutex; this only takes over the duty of unlocking it.
    std::unique_lock<QMutex> bloqueo(cerrojo_, std::adopt_lock);
    // Without a model nothing is heard; that is no error for the caller.
    if (!cargar())
        return {};
    // Declared after `bloqueo`, so it is destroyed first: the model is freed while the lock is
    // still held, on a throw as well as on a return.
    struct Soltar {
        MotorWhisper* motor;
        ~Soltar() { motor->soltarSiLibre(); }
    } soltar{this};

    const std::vector<float> sonido = leerSonido(archivo, cancelar);
    // `p.language` keeps only a pointer into these bytes, so the array must live until
    // `whisper_full` returns. A locale that names no language is heard as Spanish.
    const QByteArray codigo = IdiomaVoz::codigo(locale).value_or(QStringLiteral("es")).toUtf8();

    whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    p.n_threads = std::max(1, QThread::idealThreadCount());
    p.language = codigo.constData();
    // When on, whisper stops after detecting the language and transcribes nothing.
    p.detect_language = false;
    p.translate = false;
    // One segment per word, each with its token times.
    p.token_timestamps = true;
    // A limit of one character makes whisper break at every chance, and `split_on_word` moves
    // those breaks to word limits. The limit works only with token times on.
    p.max_len = 1;
    p.split_on_word = true;
    p.print_progress = false;
    p.print_realtime = false;
    p.print_timestamps = false;
    p.print_special = false;
    p.abort_callback = [](void* dato) { return dato && static_cast<const std::atomic<bool>*>(dato)->load(); };
    // The const is cast away just to pass through `void*`; the callback only reads the flag. With
    // no flag it gets null and never aborts.
    p.abort_callback_user_data = const_cast<std::atomic<bool>*>(cancelar);
    // The flag is read once more because a cancel may come as whisper finishes; the words are then
    // dropped too.
    if (whisper_full(contexto_, p, sonido.data(), int(sonido.size())) != 0 || (cancelar && cancelar->load()))
        throw std::runtime_error("whisper_full");

    MotorVoz::Resultado resultado;
    const whisper_token fin = whisper_token_eot(contexto_);
    const int segmentos = whisper_full_n_segments(contexto_);
    for (int i = 0; i < segmentos; ++i) {
        MotorVoz::Tramo tramo;
        tramo.texto = QString::fromUtf8(whisper_full_get_segment_text(contexto_, i));
        // Times come in hundredths of a second.
        tramo.rango = std::pair(double(whisper_full_get_segment_t0(contexto_, i)) / 100.0,
                                double(whisper_full_get_segment_t1(contexto_, i)) / 100.0);
        double suma = 0;
        int cuantos = 0;
        for (int k = 0; k < whisper_full_n_tokens(contexto_, i); ++k) {
            if (whisper_full_get_token_id(contexto_, i, k) >= fin)
                continue;  // timestamps and other special tokens
            suma += whisper_full_get_token_p(contexto_, i, k);
            ++cuantos;
        }
        // Tokens at 0.9 and 0.7 give the word 0.8. With no text token the confidence stays empty,
        // so `recoger` leaves it out of the mean.
        if (cuantos)
            tramo.confianza = suma / cuantos;
        resultado.tramos.append(tramo);
    }
    // `resultado` is final by default, so `recoger` takes it; it also trims the space whisper
    // usually puts before a word.
    return recoger({resultado});
}
