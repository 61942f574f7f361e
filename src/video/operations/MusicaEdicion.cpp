// Songs, clips and transitions: the requests that ask for them and the two additions that bring
// a file into the edit. A song only needs its length and loudness; a clip becomes a new source
// whose analysis is merged at its place on the source clock.

#include "design/ElegirArchivos.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MirarVideo.h"
#include "video/analysis/Niveles.h"
#include "video/render/ComposicionVideo.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/LectorTextos.h"
#include "video/requests/LectoresTiempo.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <functional>
#include <memory>
#include <initializer_list>

namespace {

using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;
using Traza = Bitacora::Traza::Tipo;
using LugarClip = EdicionVideo::LugarClip;

const QString iconoTransicion = QStringLiteral("layers");
const QString iconoMusica = QStringLiteral("musical-notes");
const QString iconoClip = QStringLiteral("film");

// Files shorter than this are no song and no clip.
constexpr double largoMinimo = 0.2;
// A song never starts later than this before the end of the video.
constexpr double margenFinal = 0.5;
// «final»: the song starts this long before the end.
constexpr double antesDelFinal = 5;
constexpr double pasoMiradas = 0.5;
// The shortest mark of a cut on the timeline.
constexpr double marcaMinima = 0.2;

bool contieneAlguna(const QString& texto, std::initializer_list<const char16_t*> palabras)
{
    return std::any_of(palabras.begin(), palabras.end(),
                       [&texto](const char16_t* p) { return texto.contains(QStringView(p)); });
}

// The request without what it quotes: a song called «Quita penas» asks for no removal.
QString sinCitas(const QString& texto)
{
    QString limpio = texto;
    return limpio.replace(patronCita(), QStringLiteral(" "));
}

QString rutaDe(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QString sinExtension(const QUrl& url)
{
    return QFileInfo(rutaDe(url)).completeBaseName();
}

QString lugarEscrito(LugarClip lugar)
{
    switch (lugar) {
    case LugarClip::final: return QStringLiteral("al final");
    case LugarClip::principio: return QStringLiteral("al principio");
    case LugarClip::aqui: return QStringLiteral("aquí");
    }
    return {};
}

QList<QUrl> aUrls(const QStringList& rutas)
{
    QList<QUrl> urls;
    for (const QString& r : rutas)
        urls.append(QUrl::fromLocalFile(r));
    return urls;
}

// Resumes once `ficha` is gone: the clip addition that held it has merged or given up.
struct EsperarFicha {
    QPointer<QObject> ficha;

    bool await_ready() const noexcept { return ficha.isNull(); }
    void await_suspend(std::coroutine_handle<> continuar)
    {
        QObject::connect(ficha.data(), &QObject::destroyed, ficha.data(), [continuar] { continuar.resume(); });
    }
    void await_resume() const noexcept {}
};

// Resumes at the session's next change of state, or once it is gone.
struct EsperarEstado {
    QPointer<EdicionVideo> sesion;

    bool await_ready() const noexcept { return sesion.isNull(); }
    void await_suspend(std::coroutine_handle<> continuar)
    {
        auto hecho = std::make_shared<bool>(false);
        auto conexiones = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
        auto seguir = [continuar, hecho, conexiones] {
            if (*hecho)
                return;
            *hecho = true;
            QObject::disconnect(conexiones->first);
            QObject::disconnect(conexiones->second);
            continuar.resume();
        };
        conexiones->first = QObject::connect(sesion.data(), &EdicionVideo::estadoCambio, sesion.data(), seguir);
        conexiones->second = QObject::connect(sesion.data(), &QObject::destroyed, sesion.data(), seguir);
    }
    void await_resume() const noexcept {}
};

// Shows a pass's label while it runs and gives it up on every way out.
struct Trabajo {
    QPointer<EdicionVideo> sesion;
    QString texto;
    std::function<void(EdicionVideo&, const QString&)> soltar;
    ~Trabajo()
    {
        if (sesion && soltar)
            soltar(*sesion, texto);
    }
};

// Gives up the turn on every way out of an addition.
struct SoltarTurno {
    QPointer<QObject> ficha;
    ~SoltarTurno()
    {
        if (ficha)
            ficha->deleteLater();
    }
};

} // namespace

QCoro::Task<std::optional<QUuid>> EdicionVideo::agregarMusica(QUrl url, double inicio, std::optional<double> largo,
                                                              bool alFinal)
{
    // A source opened while the song is read replaces the edit it was meant for.
    const QPointer<EdicionVideo> yo(this);
    const quint64 apertura = generacionApertura_;
    const auto vigente = [&yo, apertura] { return yo && yo->generacionApertura_ == apertura; };
    const QString ruta = rutaDe(url);
    MedioVideo medio;
    try {
        auto sondeo = MedioVideo::abrir(ruta);
        medio = co_await std::move(sondeo);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!vigente() || !(medio.duracion > largoMinimo) || !medio.tieneAudio)
        co_return std::nullopt;

    Musica musica;
    musica.url = url;
    musica.desde = 0;
    musica.largoCancion = medio.duracion;
    auto medicion = medidorNiveles_ ? medidorNiveles_(ruta, cancelarApertura_.bandera)
                                    : medirNiveles(ruta, cancelarApertura_.bandera);
    musica.niveles = co_await std::move(medicion);
    if (!vigente())
        co_return std::nullopt;
    // Laid on the video as it is now: a cut or a speed change made while the song was read
    // changes where it can go.
    const double d = obtenerDuracionEditada();
    if (alFinal)
        inicio = d - inicio;
    musica.inicio = std::max(0.0, std::min(inicio, d - margenFinal));
    const double resto = d - musica.inicio;
    musica.duracion = std::max(0.0, std::min({resto, medio.duracion, largo.value_or(resto)}));

    recordar(QStringLiteral("Añadir música"));
    QList<Musica> canciones = musica_;
    canciones.append(musica);
    ponerMusica(canciones);
    ponerSeleccion(Seleccion{Seleccion::Caso::musica, musica.id});
    if (herramienta_ != Herramienta::audio)
        ponerHerramienta(Herramienta::audio);
    auto reconstruccion = reconstruir();
    co_await std::move(reconstruccion);
    co_return musica.id;
}

void EdicionVideo::ponerMedidorNiveles(MedidorNiveles medidor) { medidorNiveles_ = std::move(medidor); }

QCoro::Task<bool> EdicionVideo::agregarClip(QUrl url, LugarClip lugar)
{
    const QPointer<EdicionVideo> yo(this);
    // A source opened meanwhile, even while this clip waits its turn, replaces everything the clip
    // would be merged into.
    const quint64 apertura = generacionApertura_;
    const auto vigente = [&yo, apertura] { return yo && yo->generacionApertura_ == apertura; };
    // A clip whose analysis landed while another one's was merging would put loudness and
    // thumbnails at the wrong times: each addition waits for the one before it.
    const QPointer<QObject> anterior = turnoClip_;
    SoltarTurno turno{new QObject(this)};
    turnoClip_ = turno.ficha;
    EsperarFicha espera{anterior};
    co_await espera;
    // The opening writes its analysis over the whole session when it ends: a clip waits for it, so
    // that its own analysis is merged after and kept.
    while (vigente() && estado_.caso == Estado::Caso::cargando) {
        EsperarEstado cambioDeEstado{yo};
        co_await cambioDeEstado;
    }
    if (!vigente())
        co_return false;

    const QString ruta = rutaDe(url);
    MedioVideo medio;
    try {
        auto sondeo = MedioVideo::abrir(ruta);
        medio = co_await std::move(sondeo);
    } catch (...) {
        co_return false;
    }
    if (!vigente() || !(medio.duracion > largoMinimo) || !medio.tieneVideo || fuentes_.isEmpty())
        co_return false;

    const double c = medio.duracion;
    const double l = duracion_;
    const qsizetype k = fuentes_.size();

    recordar(QStringLiteral("Añadir clip"));
    QList<ComposicionVideo::Fuente> fuentes = fuentes_;
    fuentes.append({medio, l, c});
    ponerFuentes(fuentes);
    ponerDuracion(l + c);

    Pieza pieza;
    pieza.inicio = l;
    pieza.fin = l + c;
    QList<Pieza> piezas = piezas_;
    switch (lugar) {
    case LugarClip::final: piezas.append(pieza); break;
    case LugarClip::principio: piezas.prepend(pieza); break;
    case LugarClip::aqui: {
        // After the piece playing under the playhead, found where it plays: a clip placed first
        // lies later on the source than the footage after it.
        const double t = obtenerCabezal();
        const QList<ComposicionVideo::Ubicacion> lugares = ComposicionVideo::ubicarPiezas(piezas_);
        qsizetype debajo = piezas_.size() - 1;
        for (qsizetype i = 0; i < lugares.size(); ++i)
            if (std::isfinite(t) && t < lugares.at(i).inicio + lugares.at(i).largo) {
                debajo = i;
                break;
            }
        piezas.insert(debajo + 1, pieza);
        break;
    }
    }
    ponerPiezas(piezas);
    ponerSeleccion(Seleccion{Seleccion::Caso::pieza, pieza.id});

    auto reconstruccion = reconstruir(l);
    co_await std::move(reconstruccion);
    if (!vigente())
        co_return false;
    marcarTramosFuente({{l, l + c}});
    const QString etiqueta = QStringLiteral("Escuchando y mirando «") + sinExtension(url) + QStringLiteral("»…");
    tomarTrabajo(etiqueta);
    // Another opening clears the old edit's labels: this one's end must not take the new edit's.
    const Trabajo trabajo{yo, etiqueta, [apertura](EdicionVideo& s, const QString& t) {
                              if (s.generacionApertura_ == apertura)
                                  s.soltarTrabajo(t);
                          }};
    // The readers stop at their next frame once another opening replaces this edit or it closes.
    const std::shared_ptr<const std::atomic<bool>> cancelar = cancelarApertura_.bandera;

    QList<Parte> habladas;
    try {
        auto escucha = escuchar(medio, c, l);
        habladas = co_await std::move(escucha);
    } catch (...) {
        habladas.clear();
    }
    if (!vigente())
        co_return false;
    const QString prefijo = QStringLiteral("c%1").arg(k);
    QList<Parte> partes = partes_;
    if (!habladas.isEmpty()) {
        for (qsizetype n = 0; n < habladas.size(); ++n) {
            Parte p = habladas.at(n);
            p.id = prefijo + QStringLiteral("p%1").arg(n + 1);
            p.inicio += l;
            p.fin += l;
            partes.append(p);
        }
    } else {
        for (Parte p : crearPartesFijas(c)) {
            p.id = prefijo + p.id;
            p.inicio += l;
            p.fin += l;
            partes.append(p);
        }
    }
    ponerPartes(partes);

    // The three read the file on workers at once; their results are merged in this order.
    QCoro::Task<QList<float>> tareaNiveles = medirNiveles(ruta, cancelar);
    QCoro::Task<QList<Miniatura>> tareaMiniaturas = generarMiniaturas(ruta, c, cancelar);
    QCoro::Task<QList<Mirada>> tareaMiradas = mirarVideo(ruta, c, pasoMiradas, motorVision(), cancelar);

    const QList<float> medidos = co_await std::move(tareaNiveles);
    if (!vigente())
        co_return false;
    QList<float> niveles = niveles_;
    // Ten values a second: the clip's curve starts at its place, silence before it.
    const qsizetype inicioNiveles = std::lround(l * 10);
    if (niveles.size() < inicioNiveles)
        niveles.append(QList<float>(inicioNiveles - niveles.size(), -100.0f));
    niveles.append(medidos);
    ponerNiveles(niveles);

    const QList<Miniatura> nuevas = co_await std::move(tareaMiniaturas);
    if (!vigente())
        co_return false;
    QList<Miniatura> miniaturas = miniaturas_;
    for (Miniatura m : nuevas) {
        m.t += l;
        miniaturas.append(m);
    }
    ponerMiniaturas(miniaturas);

    const QList<Mirada> vistas = co_await std::move(tareaMiradas);
    if (!vigente())
        co_return false;
    QList<Mirada> miradas = miradas_;
    for (Mirada m : vistas) {
        m.t += l;
        miradas.append(m);
    }
    ponerMiradas(miradas);
    co_return true;
}

QCoro::Task<bool> EdicionVideo::agregarArchivo(QUrl url, bool cancion, double inicio)
{
    const QPointer<EdicionVideo> yo(this);
    const quint64 apertura = generacionApertura_;
    ponerAvisoAgregar(std::nullopt);
    bool hecho = false;
    if (cancion) {
        auto tarea = agregarMusica(url, inicio);
        hecho = (co_await std::move(tarea)).has_value();
    } else {
        auto tarea = agregarClip(url, LugarClip::final);
        hecho = co_await std::move(tarea);
    }
    // A file meant for an edit another opening replaced is no file that failed.
    if (!hecho && yo && yo->generacionApertura_ == apertura)
        yo->ponerAvisoAgregar(describirNoLeido(url, cancion ? TipoArchivo::audio : TipoArchivo::video));
    co_return hecho;
}

QString EdicionVideo::describirNoLeido(const QUrl& url, TipoArchivo tipo)
{
    const QString que = tipo == TipoArchivo::imagen ? QStringLiteral("una imagen")
                      : tipo == TipoArchivo::audio  ? QStringLiteral("una canción")
                                                    : QStringLiteral("un vídeo");
    return QStringLiteral("No pude leer «") + QFileInfo(rutaDe(url)).fileName() + QStringLiteral("»: no parece ") + que
         + u'.';
}

QCoro::Task<> EdicionVideo::ejecutarMusicaOClip(Operacion operacion, QString texto, int paso)
{
    const QPointer<EdicionVideo> yo(this);
    const auto cerrar = prepararCierre(paso);
    const QString minusculas = texto.toLower();

    if (operacion == Operacion::transicion) {
        const bool quitar = contieneAlguna(minusculas, {u"quita", u"borra", u"elimina", u"saca", u"sin transic"});
        if (piezas_.size() < 2) {
            cerrarPaso(paso, Tipo::nada,
                       QStringLiteral("Todavía no hay cortes: divide el vídeo o quita una parte primero."),
                       iconoTransicion);
            co_return;
        }
        std::optional<Transicion> tipo;
        if (!quitar) {
            if (contieneAlguna(minusculas, {u"negro", u"fundid"}))
                tipo = Transicion::negro;
            else if (minusculas.contains(u"desliz"))
                tipo = Transicion::deslizar;
            else
                tipo = Transicion::disolver;
        }
        const qsizetype cortes = piezas_.size() - 1;
        anotarTraza(paso, Traza::lectura,
                    tipo ? QStringLiteral("Transición: ") + obtenerNombre(*tipo) + QStringLiteral(" en los ")
                               + QString::number(cortes) + QStringLiteral(" cortes")
                         : QStringLiteral("Quitar las transiciones"));
        ponerTransiciones(tipo);
        const QList<ComposicionVideo::Ubicacion> ubicaciones = ComposicionVideo::ubicarPiezas(piezas_);
        QList<std::pair<double, double>> marcas;
        for (qsizetype i = 1; i < ubicaciones.size(); ++i) {
            const ComposicionVideo::Ubicacion& u = ubicaciones.at(i);
            marcas.append({u.inicio, u.inicio + std::max(u.transicion, marcaMinima)});
        }
        marcarTramos(marcas);
        cerrarPaso(paso, Tipo::hecho,
                   tipo ? QStringLiteral("Puse ") + obtenerNombre(*tipo).toLower() + QStringLiteral(" en ")
                              + (cortes == 1 ? QStringLiteral("el corte")
                                             : QStringLiteral("los ") + QString::number(cortes) + QStringLiteral(" cortes"))
                              + u'.'
                        : QStringLiteral("Quité las transiciones."),
                   iconoTransicion);
        co_return;
    }

    if (operacion == Operacion::musica) {
        const QList<QUuid> destino = elegirMusicasDestino();
        // Words inside a quoted name are the name, not what is asked.
        const QString palabras = sinCitas(minusculas);
        if (contieneAlguna(palabras, {u"quita", u"borra", u"elimina", u"saca", u"sin música", u"sin musica"})) {
            if (musica_.isEmpty()) {
                cerrarPaso(paso, Tipo::nada, QStringLiteral("No hay música que quitar."), iconoMusica);
                co_return;
            }
            recordar(QStringLiteral("Quitar música"));
            QList<Musica> quedan;
            for (const Musica& m : std::as_const(musica_))
                if (!destino.contains(m.id))
                    quedan.append(m);
            ponerMusica(quedan);
            ponerSeleccion(std::nullopt);
            auto reconstruccion = reconstruir();
            co_await std::move(reconstruccion);
            cerrar(Tipo::hecho, QStringLiteral("Quité la música."), iconoMusica);
            co_return;
        }
        const bool bajar = contieneAlguna(palabras, {u"baja", u"más bajo", u"mas bajo", u"más suave", u"mas suave",
                                                     u"menos volumen", u"bajito"});
        const bool subir = contieneAlguna(palabras, {u"sube", u"más alto", u"mas alto", u"más fuerte", u"mas fuerte",
                                                     u"más volumen"});
        if ((bajar || subir) && !musica_.isEmpty()) {
            recordar(bajar ? QStringLiteral("Bajar la música") : QStringLiteral("Subir la música"));
            const double factor = bajar ? 0.6 : 1.5;
            QList<Musica> canciones = musica_;
            for (Musica& m : canciones)
                if (destino.contains(m.id))
                    m.volumen = std::max(0.05, std::min(1.5, m.volumen * factor));
            ponerMusica(canciones);
            auto reconstruccion = reconstruir();
            co_await std::move(reconstruccion);
            cerrar(Tipo::hecho, bajar ? QStringLiteral("Bajé la música.") : QStringLiteral("Subí la música."),
                   iconoMusica);
            co_return;
        }

        const QList<QUrl> adjuntas = filtrarAdjuntosDeTipo(adjuntosDe_.value(paso), TipoArchivo::audio);
        std::optional<QUrl> cancion;
        if (!adjuntas.isEmpty()) {
            cancion = adjuntas.first();
        } else {
            const QStringList elegidas = elegirArchivos(
                PedidoArchivos{QStringLiteral("Elige la canción para poner de fondo"), {::TipoArchivo::audio}, false});
            if (!yo)
                co_return;
            if (!elegidas.isEmpty())
                cancion = QUrl::fromLocalFile(elegidas.first());
        }
        if (!cancion) {
            cerrar(Tipo::nada, QStringLiteral("No elegiste ninguna canción."), iconoMusica);
            co_return;
        }
        double inicio = 0;
        std::optional<double> largo;
        bool alFinal = false;
        if (const auto rango = leerRangoExplicito(texto)) {
            inicio = rango->first;
            largo = rango->second - rango->first;
        } else if (const auto t = leerMomento(texto)) {
            inicio = *t;
        } else if (minusculas.contains(u"final")) {
            // The end of the video as it is once the song is read: a clip added meanwhile moves it.
            inicio = antesDelFinal;
            alFinal = true;
        }
        auto agregar = agregarMusica(*cancion, inicio, largo, alFinal);
        const std::optional<QUuid> id = co_await std::move(agregar);
        if (!yo)
            co_return;
        const std::optional<Musica> puesta = id ? buscarMusica(*id) : std::nullopt;
        if (!puesta) {
            cerrar(Tipo::nada, QStringLiteral("No pude leer esa canción."), iconoMusica);
            co_return;
        }
        marcarTramos({{puesta->inicio, puesta->calcularFin()}});
        const QString desde = formatearMinutosSegundos(puesta->inicio);
        const QString hasta = formatearMinutosSegundos(puesta->calcularFin());
        anotarTraza(paso, Traza::lectura,
                    QStringLiteral("Música: ") + puesta->obtenerNombre() + QStringLiteral(" · ") + desde + QChar(0x2013)
                        + hasta);
        cerrar(Tipo::hecho,
               QStringLiteral("Puse «") + sinExtension(*cancion) + QStringLiteral("» de ") + desde + QStringLiteral(" a ")
                   + hasta + u'.',
               iconoMusica);
        co_return;
    }

    // Clips.
    QList<QUrl> archivos = filtrarAdjuntosDeTipo(adjuntosDe_.value(paso), TipoArchivo::video);
    if (archivos.isEmpty()) {
        archivos = aUrls(elegirArchivos(
            PedidoArchivos{QStringLiteral("Elige el vídeo para añadir"), {::TipoArchivo::video}, true}));
        if (!yo)
            co_return;
    }
    if (archivos.isEmpty()) {
        cerrar(Tipo::nada, QStringLiteral("No elegiste ningún vídeo."), iconoClip);
        co_return;
    }
    LugarClip lugar = LugarClip::final;
    if (contieneAlguna(minusculas, {u"principio", u"inicio", u"comienzo", u"antes"}))
        lugar = LugarClip::principio;
    else if (contieneAlguna(minusculas, {u"aquí", u"aqui", u"después de esto", u"despues de esto", u"donde voy"}))
        lugar = LugarClip::aqui;
    QStringList nombres;
    for (const QUrl& u : std::as_const(archivos))
        nombres.append(QFileInfo(rutaDe(u)).fileName());
    anotarTraza(paso, Traza::lectura,
                QStringLiteral("Clip: ") + nombres.join(QStringLiteral(", ")) + QStringLiteral(" · ") + lugarEscrito(lugar));
    // Each clip put first goes before the one put just before it: the last chosen goes in first.
    if (lugar == LugarClip::principio)
        std::reverse(archivos.begin(), archivos.end());
    int agregados = 0;
    for (const QUrl& archivo : std::as_const(archivos)) {
        auto agregar = agregarClip(archivo, lugar);
        const bool agregado = co_await std::move(agregar);
        if (!yo)
            co_return;
        if (agregado)
            ++agregados;
    }
    if (agregados == 0) {
        cerrar(Tipo::nada, QStringLiteral("No pude leer ese vídeo."), iconoClip);
        co_return;
    }
    cerrar(Tipo::hecho,
           QStringLiteral("Añadí ") + (agregados == 1 ? QStringLiteral("el clip") : QString::number(agregados) + QStringLiteral(" clips"))
               + u' ' + lugarEscrito(lugar) + QStringLiteral(". Ya dura ")
               + formatearMinutosSegundos(obtenerDuracionEditada()) + u'.',
           iconoClip);
}
