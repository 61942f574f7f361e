// The speech of the session's sources: the sound written to a private temporary file, the spoken
// language chosen, the words heard by the speech engine (else the older recogniser) and the
// spoken parts cut from them. Only the changes of `voz` and `idiomaVoz` run on the window's
// thread; decoding, encoding and the engines run on workers.

#include "video/requests/EdicionVideo.h"

#include "service/RelojServicio.h"
#include "video/analysis/CarpetaTemporal.h"
#include "video/analysis/EscritorAudio.h"
#include "video/analysis/PartesHabladas.h"
#include "video/speech/IdiomaVoz.h"
#include "video/speech/MotorWhisper.h"
#include "video/speech/Reconocedor.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

// What a worker's job gave: its value or its error, handed back on the waiting thread by `tomar`.
template <class T>
struct Salida {
    std::optional<T> valor;
    std::exception_ptr error;

    T tomar()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*valor);
    }
};

// Runs `trabajo` on the shared pool. A plain function, not a coroutine: callers await the future
// held in a variable of their own.
template <class F, class T = std::invoke_result_t<F&>>
QFuture<Salida<T>> enHilo(F trabajo)
{
    return QtConcurrent::run([trabajo = std::move(trabajo)]() mutable {
        Salida<T> salida;
        try {
            salida.valor.emplace(trabajo());
        } catch (...) {
            salida.error = std::current_exception();
        }
        return salida;
    });
}

// Marks a temporary file unwanted when the task that owns it ends by any path, so a worker still
// writing it stops early; the file goes with the last holder.
struct SoltarAlSalir {
    std::shared_ptr<ArchivoTemporal> archivo;
    ~SoltarAlSalir()
    {
        if (archivo)
            archivo->cancelar = true;
    }
};

} // namespace

void EdicionVideo::ponerMotorVoz(std::shared_ptr<MotorVoz> motor) { motorVoz_ = std::move(motor); }

std::shared_ptr<MotorVoz> EdicionVideo::motorVoz()
{
    if (!motorVoz_)
        motorVoz_ = std::make_shared<MotorWhisper>();
    return motorVoz_;
}

void EdicionVideo::ponerReconocimiento(std::shared_ptr<ServicioReconocimiento> servicio)
{
    reconocimiento_ = std::move(servicio);
}

void EdicionVideo::ponerIdiomasPreferidos(std::function<QStringList()> idiomas) { idiomasPreferidos_ = std::move(idiomas); }

QCoro::Task<MotorVoz::Transcripcion> EdicionVideo::transcribir(QString archivo, QString locale,
                                                               std::shared_ptr<const std::atomic<bool>> cancelar)
{
    std::shared_ptr<MotorVoz> motor = motorVoz();
    auto futuro = enHilo([motor, archivo, locale, cancelar]() -> MotorVoz::Transcripcion {
        if (cancelar && cancelar->load())
            throw std::runtime_error("cancelado");
        const std::optional<QString> soportado = motor->buscarLocaleSoportado(locale);
        if (!soportado)
            return {};
        return motor->transcribir(archivo, *soportado, cancelar.get());
    });
    auto salida = co_await futuro;
    MotorVoz::Transcripcion t = salida.tomar();
    co_return t;
}

QCoro::Task<QString> EdicionVideo::elegirIdioma(QString archivo, double duracion,
                                                std::shared_ptr<const std::atomic<bool>> cancelar)
{
    QPointer<EdicionVideo> yo(this);
    std::shared_ptr<MotorVoz> motor = motorVoz();
    const QStringList preferidos = idiomasPreferidos_ ? idiomasPreferidos_() : QLocale::system().uiLanguages();
    QStringList instalados;
    auto lectura = enHilo([motor] { return motor->localesInstalados(); });
    auto salidaInstalados = co_await lectura;
    try {
        instalados = salidaInstalados.tomar();
    } catch (...) {
    }
    const QStringList candidatos = IdiomaVoz::elegirCandidatos(preferidos, instalados);
    if (candidatos.size() < 2 || !yo)
        co_return IdiomaVoz::predeterminado();

    QString muestra = archivo;
    SoltarAlSalir tramo;
    if (duracion > IdiomaVoz::largoMuestra) {
        tramo.archivo = std::make_shared<ArchivoTemporal>(QStringLiteral("tramo"), QStringLiteral("m4a"));
        if (cancelar)
            cancelarApertura_.enlazar(cancelar, std::shared_ptr<std::atomic<bool>>(tramo.archivo, &tramo.archivo->cancelar));
        auto corte = enHilo([archivo, tramo = tramo.archivo] {
            EscritorAudio::escribir(archivo, tramo->ruta(), EscritorAudio::paraVoz(), 0, IdiomaVoz::largoMuestra,
                                    &tramo->cancelar);
            return true;
        });
        auto salidaCorte = co_await corte;
        // When the sample could not be cut, the whole file is judged.
        if (!salidaCorte.error)
            muestra = tramo.archivo->ruta();
        if (!yo)
            co_return IdiomaVoz::predeterminado();
    }

    QString mejor = IdiomaVoz::predeterminado();
    double mejorPuntaje = -1;
    for (const QString& candidato : candidatos) {
        MotorVoz::Transcripcion t;
        try {
            t = co_await transcribir(muestra, candidato, cancelar);
        } catch (...) {
            if (!yo)
                co_return mejor;
            continue;
        }
        if (!yo)
            co_return mejor;
        const double puntaje = IdiomaVoz::puntuar(t.palabras.size(), t.confianza);
        if (puntaje > mejorPuntaje) {
            mejor = candidato;
            mejorPuntaje = puntaje;
        }
    }
    co_return mejor;
}

QCoro::Task<QList<EdicionVideo::Parte>> EdicionVideo::escuchar(MedioVideo medio, double duracion, double desplazamiento)
{
    QPointer<EdicionVideo> yo(this);
    // Words heard for a file that another opening replaced must not land in the new one.
    const quint64 apertura = generacionApertura_;
    // The engine stops when another opening replaces this one.
    const std::shared_ptr<const std::atomic<bool>> cancelar = cancelarApertura_.bandera;
    std::shared_ptr<MotorVoz> motor = motorVoz();
    std::shared_ptr<ServicioReconocimiento> reconocimiento = reconocimiento_;
    const QString ruta = medio.ruta;

    // The file's sound as it is now; a file that cannot be read any more is the caller's error.
    auto sondeo = enHilo([ruta] { return MedioVideo::sondear(ruta).tieneAudio; });
    auto salidaSondeo = co_await sondeo;
    const bool conSonido = salidaSondeo.tomar();
    if (!conSonido || !yo)
        co_return {};

    // One load of the engine's model serves the language choice and the transcription.
    std::shared_ptr<void> reserva = motor->reservar();
    SoltarAlSalir audio{std::make_shared<ArchivoTemporal>(QStringLiteral("audio"), QStringLiteral("m4a"))};
    // The writer reads the file's flag: it stops too when another opening replaces this edit or the
    // session goes, instead of writing a long sound nobody will hear.
    cancelarApertura_.enlazar(cancelar, std::shared_ptr<std::atomic<bool>>(audio.archivo, &audio.archivo->cancelar));
    auto escritura = enHilo([ruta, archivo = audio.archivo] {
        EscritorAudio::escribir(ruta, archivo->ruta(), EscritorAudio::paraVoz(), 0, std::nullopt, &archivo->cancelar);
        return true;
    });
    auto salidaEscritura = co_await escritura;
    try {
        salidaEscritura.tomar();
    } catch (const EscritorAudio::Falla& falla) {
        // Sound that cannot be decoded or encoded here is as good as none; a failed write is an error.
        if (falla.motivo() == EscritorAudio::Falla::Motivo::sinSonido
            || falla.motivo() == EscritorAudio::Falla::Motivo::sinCodificador)
            co_return {};
        throw;
    }
    if (!yo)
        co_return {};
    const QString archivo = audio.archivo->ruta();

    const QString idioma = co_await elegirIdioma(archivo, duracion, cancelar);
    if (!yo || yo->generacionApertura_ != apertura)
        co_return {};
    ponerIdiomaVoz(idioma);

    QList<Palabra> palabras;
    try {
        const MotorVoz::Transcripcion t = co_await transcribir(archivo, idioma, cancelar);
        palabras = t.palabras;
    } catch (...) {
        // A failing engine hears nothing; the recogniser may still.
    }
    if (!yo || yo->generacionApertura_ != apertura)
        co_return {};

    if (palabras.isEmpty() && reconocimiento) {
        const ServicioReconocimiento::Permiso estado = co_await permiso(reconocimiento);
        if (!yo)
            co_return {};
        if (estado == ServicioReconocimiento::Permiso::autorizado) {
            std::shared_ptr<Reconocedor> reconocedor = reconocimiento->crear(idioma);
            if (!reconocedor)
                reconocedor = reconocimiento->crearPredeterminado();
            if (reconocedor && reconocedor->disponible()) {
                Reconocedor::Solicitud solicitud;
                solicitud.archivo = archivo;
                solicitud.parciales = false;
                solicitud.puntuacion = true;
                solicitud.enDispositivo = reconocedor->reconoceEnDispositivo();
                try {
                    palabras = co_await reconocer(reconocedor, solicitud);
                } catch (...) {
                    palabras.clear();
                }
                if (!yo)
                    co_return {};
            }
        }
    }

    if (!yo || yo->generacionApertura_ != apertura)
        co_return {};
    QList<Palabra> nuevaVoz = voz_;
    for (const Palabra& p : palabras)
        nuevaVoz.append({p.texto, p.inicio + desplazamiento, p.fin + desplazamiento});
    // A source heard after a later one (the video once a clip was heard) keeps the words in time order.
    std::stable_sort(nuevaVoz.begin(), nuevaVoz.end(), [](const Palabra& a, const Palabra& b) { return a.inicio < b.inicio; });
    if (!palabras.isEmpty())
        ponerVoz(nuevaVoz);

    // The model, when this was its last user, is freed off the window's thread too.
    auto corteDePartes = enHilo([palabras, duracion, motor, reserva = std::move(reserva)]() mutable {
        reserva.reset();
        return crearPartes(palabras, duracion);
    });
    auto salidaPartes = co_await corteDePartes;
    QList<Parte> partes = salidaPartes.tomar();
    co_return partes;
}

QCoro::Task<std::optional<EdicionVideo::SinVoz>> EdicionVideo::revisarMotorVoz()
{
    const bool conSonido =
        !esImagen_ && std::any_of(fuentes_.cbegin(), fuentes_.cend(), [](const auto& f) { return f.medio.tieneAudio; });
    if (!conSonido)
        co_return std::nullopt;
    std::shared_ptr<MotorVoz> motor = motorVoz();
    auto revision = enHilo([motor]() -> std::optional<SinVoz> {
        const std::optional<QString> aviso = motor->aviso();
        if (!aviso)
            return std::nullopt;
        return SinVoz{*aviso, motor->faltaModeloDescargable()};
    });
    auto salida = co_await revision;
    std::optional<SinVoz> sinVoz;
    try {
        sinVoz = salida.tomar();
    } catch (...) {
        // An engine that cannot even say what it lacks is taken as working.
    }
    co_return sinVoz;
}

void EdicionVideo::volverAEscuchar()
{
    const quint64 apertura = generacionApertura_;
    const QPointer<EdicionVideo> yo(this);
    // An opening or a clip addition under way is heard once it ends (it may have heard with the new
    // model itself, and its parts land after this pass would have copied the sources).
    if (estado_.caso == Estado::Caso::cargando || !turnoClip_.isNull()) {
        reloj_->programar(std::chrono::milliseconds(200), this, [yo, apertura] {
            if (yo && yo->generacionApertura_ == apertura)
                yo->volverAEscuchar();
        });
        return;
    }
    escucharDeNuevo(apertura);
}

QCoro::Task<> EdicionVideo::escucharDeNuevo(quint64 apertura)
{
    QPointer<EdicionVideo> yo(this);
    auto vigente = [&yo, apertura] { return yo && yo->generacionApertura_ == apertura; };
    const QList<ComposicionVideo::Fuente> fuentes = fuentes_;
    // A source that has words was heard with a model; one with sound and none may not have been
    // (a clip heard with the new model says nothing of the video before it).
    const auto tieneVoz = [this](const ComposicionVideo::Fuente& f) {
        return std::any_of(voz_.cbegin(), voz_.cend(),
                           [&f](const Palabra& p) { return p.inicio >= f.desde - 0.01 && p.inicio < f.desde + f.duracion; });
    };
    QList<bool> porOir;
    for (const ComposicionVideo::Fuente& f : fuentes)
        porOir.append(f.medio.tieneAudio && !tieneVoz(f));
    if (esImagen_ || !porOir.contains(true) || estado_.caso != Estado::Caso::listo)
        co_return;
    const QString escuchando = QStringLiteral("Escuchando lo que se dice…");
    tomarTrabajo(escuchando);
    reescuchando_ = true;
    // Ends the pass's label and its hold on requests for words on every way out, unless another
    // opening already cleared them for its own edit.
    struct AlTerminar {
        QPointer<EdicionVideo> sesion;
        std::function<void(EdicionVideo&)> terminar;
        ~AlTerminar()
        {
            if (sesion)
                terminar(*sesion);
        }
    } alTerminar{yo, [escuchando, apertura](EdicionVideo& s) {
                     if (s.generacionApertura_ != apertura)
                         return;
                     s.reescuchando_ = false;
                     s.soltarTrabajo(escuchando);
                 }};
    // Parts keep the names the opening gave them: "p1"… for one file opened alone, "c0p1"… per
    // file otherwise.
    const bool conPrefijo = fuentes.size() > 1
                            || std::any_of(partes_.cbegin(), partes_.cend(), [](const Parte& p) { return p.id.startsWith(u'c'); });
    // The spoken parts of each source heard now, by its index.
    QHash<qsizetype, QList<Parte>> oidas;
    for (qsizetype i = 0; i < fuentes.size(); ++i) {
        if (!porOir.at(i))
            continue;
        const ComposicionVideo::Fuente fuente = fuentes.at(i);
        QList<Parte> partes;
        try {
            partes = co_await escuchar(fuente.medio, fuente.duracion, fuente.desde);
        } catch (...) {
            partes.clear();
        }
        if (!vigente())
            co_return;
        if (partes.isEmpty() || !tieneVoz(fuente))
            continue;
        const QString prefijo = conPrefijo ? QStringLiteral("c%1").arg(i) : QString();
        for (qsizetype n = 0; n < partes.size(); ++n) {
            Parte& parte = partes[n];
            parte.id = prefijo + QStringLiteral("p%1").arg(n + 1);
            parte.inicio += fuente.desde;
            parte.fin += fuente.desde;
        }
        oidas.insert(i, partes);
    }
    // Only words change the parts: a source where nobody was heard keeps its own, and so do the
    // sources not heard here (the ones that had words, a clip added meanwhile).
    if (oidas.isEmpty())
        co_return;
    const auto fuenteDe = [&fuentes](const Parte& p) -> qsizetype {
        for (qsizetype i = 0; i < fuentes.size(); ++i)
            if (p.inicio >= fuentes.at(i).desde - 0.01 && p.inicio < fuentes.at(i).desde + fuentes.at(i).duracion)
                return i;
        return -1;
    };
    QList<Parte> todas;
    for (const Parte& p : std::as_const(partes_))
        if (!oidas.contains(fuenteDe(p)))
            todas.append(p);
    for (const QList<Parte>& partes : std::as_const(oidas))
        todas += partes;
    std::stable_sort(todas.begin(), todas.end(), [](const Parte& a, const Parte& b) { return a.inicio < b.inicio; });
    ponerPartes(todas);
}
