#include "video/render/ConstruirComposicion.h"

#include "video/model/Geometria.h"
#include "video/model/Recorte.h"
#include "video/model/Transicion.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ComposicionVideo {

namespace {

using Pieza = EdicionVideoTipos::Pieza;

// Every time the composition holds is on the 1/600 s grid and never before 0. A start and a
// length are each put on the grid, so a segment may end one step past its rounded end time.
double tiempo(double segundos)
{
    return redondearTiempo(std::max(0.0, segundos));
}

// The layout's rule: a speed the editor cannot give plays at normal speed.
double velocidadValida(double velocidad)
{
    return std::isfinite(velocidad) && velocidad > 0 ? velocidad : 1;
}

// The length of a transition's fade on one side: a fade through black gives each side half.
double fundido(double transicion, Transicion tipo)
{
    return tipo == Transicion::negro ? transicion / 2 : transicion;
}

// Background videos and songs may name anything, also a file in the cloud: only a file of this
// machine is probed, and the prober refuses all but regular files before opening them (a folder,
// a device or a pipe would block the reader for good). Whatever fails leaves the file out.
QCoro::Task<std::optional<MedioVideo>> abrirSiSePuede(QUrl url)
{
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        co_return std::nullopt;
    try {
        auto tarea = MedioVideo::abrir(url.toLocalFile());
        MedioVideo medio = co_await std::move(tarea);
        co_return medio;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

Falla::Falla(Motivo motivo)
    : motivo_(motivo), mensaje_(mensajeDe(motivo)), utf8_(mensaje_.toUtf8())
{
}

QString Falla::mensajeDe(Motivo motivo)
{
    switch (motivo) {
    case Motivo::sinFuentes:
        return QStringLiteral("No hay vídeo.");
    case Motivo::sinVideo:
        break;
    }
    return QStringLiteral("Un clip no tiene vídeo.");
}

QColor colorFondo(AjustesVideo::Fondo fondo)
{
    switch (fondo) {
    case AjustesVideo::Fondo::negro:
        break;
    case AjustesVideo::Fondo::blanco:
        return QColor::fromRgbF(0.97f, 0.97f, 0.97f, 1);
    case AjustesVideo::Fondo::azul:
        return QColor::fromRgbF(0.27f, 0.37f, 0.85f, 1);
    }
    return QColor::fromRgbF(0, 0, 0, 1);
}

bool usarCompositorPropio(const QList<Pieza>& piezas, const QList<Zona>& zonas)
{
    // Geometry, opacity, speed and transitions are only placing and fading.
    const ColorTramo neutro;
    return !zonas.isEmpty()
           || std::any_of(piezas.begin(), piezas.end(), [&](const Pieza& p) { return p.recorte || p.color != neutro; });
}

QSize calcularTamanoSalida(const Fuente& primera, const QList<Pieza>& piezas, const AjustesVideo& ajustes)
{
    double ancho = std::abs(primera.medio.tamanoMostrado.width());
    double alto = std::abs(primera.medio.tamanoMostrado.height());
    if (!piezas.isEmpty()) {
        // Straightening, zoom, pan and mirrors keep the frame's shape; later pieces are fitted into it.
        const Geometria& g = piezas.first().geometria;
        if (g.giro & 1)
            std::swap(ancho, alto);
        if (g.recorte) {
            ancho = std::max(ancho * g.recorte->w, 2.0);
            alto = std::max(alto * g.recorte->h, 2.0);
        }
    }
    return ajustes.calcularTamano(ancho, alto);
}

qsizetype elegirFuente(const QList<Fuente>& fuentes, double inicio)
{
    // The millisecond absorbs a cut made on a clip's first frame landing just before its start.
    for (qsizetype i = fuentes.size() - 1; i >= 0; --i)
        if (fuentes[i].desde <= inicio + 0.001)
            return i;
    return 0;
}

CapaTavro crearCapa(const RampaCapa& rampa, const QList<Pieza>& piezas, const TablaDetras& detras)
{
    CapaTavro capa;
    capa.pista = pistasVideo[rampa.k % 2];
    capa.pieza = rampa.k;
    capa.transformacion = rampa.transformacion;
    capa.opacidad = rampa.opacidad;
    if (rampa.k >= 0 && rampa.k < piezas.size()) {
        capa.recorte = piezas[rampa.k].recorte;
        capa.color = piezas[rampa.k].color;
    }
    if (const auto d = detras.constFind(rampa.k); d != detras.constEnd()) {
        capa.pistaDetras = d->pista;
        capa.giroDetras = d->giro;
        capa.tamanoDetras = d->tamano;
    } else {
        capa.tamanoDetras = QSizeF(0, 0);
    }
    return capa;
}

ParametrosAudio crearParametrosAudio(int paridad, qint32 pista, const QList<Pieza>& piezas, const QList<Ubicacion>& ubicaciones)
{
    ParametrosAudio parametros{pista, {}};
    const qsizetype n = std::min(piezas.size(), ubicaciones.size());
    for (qsizetype i = paridad; i < n; i += 2) {
        const Pieza& p = piezas[i];
        const Ubicacion& u = ubicaciones[i];
        const float volumen = p.mudo ? 0.0f : float(p.volumen);
        const double inicio = u.inicio;
        const double fin = u.inicio + u.largo;
        // Under a dissolve or a slide the two sounds cross; through black each fades on its own half.
        const double entrada = i > 0 && p.transicion ? fundido(u.transicion, *p.transicion) : 0;
        const double salida = i + 1 < n && piezas[i + 1].transicion
                                  ? fundido(ubicaciones[i + 1].transicion, *piezas[i + 1].transicion)
                                  : 0;
        if (entrada > 0)
            parametros.rampas.append({tiempo(inicio), tiempo(entrada), 0.0f, volumen});
        else
            parametros.rampas.append({tiempo(inicio), 0, volumen, volumen});
        if (salida > 0)
            parametros.rampas.append({tiempo(fin - salida), tiempo(salida), volumen, 0.0f});
    }
    return parametros;
}

QCoro::Task<Resultado> construir(QList<Fuente> fuentes, QList<Pieza> piezas, QList<Musica> musica, AjustesVideo ajustes,
                                 QList<Zona> zonas)
{
    if (fuentes.isEmpty())
        throw Falla(Falla::Motivo::sinFuentes);
    for (const Fuente& f : fuentes)
        if (!f.medio.tieneVideo)
            throw Falla(Falla::Motivo::sinVideo);

    Resultado resultado;
    resultado.tamano = calcularTamanoSalida(fuentes.first(), piezas, ajustes);
    const QSizeF salida(resultado.tamano);
    Composicion& composicion = resultado.composicion;

    // Consecutive pieces sit on different tracks, so a transition can overlap them.
    for (qint32 id : pistasVideo)
        composicion.pistas.append({id, Pista::Tipo::video, {}});
    for (qint32 id : pistasAudio)
        composicion.pistas.append({id, Pista::Tipo::audio, {}});
    qint32 siguienteId = pistasAudio[1] + 1;
    const auto pistaDe = [&](qint32 id) -> Pista& {
        return *std::find_if(composicion.pistas.begin(), composicion.pistas.end(), [id](const Pista& p) { return p.id == id; });
    };

    const QList<Ubicacion> ubicaciones = ubicarPiezas(piezas);
    resultado.duracion = calcularDuracion(ubicaciones);

    const bool llenar = ajustes.encaje == AjustesVideo::Encaje::llenar;
    QList<qsizetype> fuenteDe;
    QList<QTransform> transformaciones;
    for (const Pieza& p : piezas) {
        fuenteDe.append(elegirFuente(fuentes, p.inicio));
        const MedioVideo& medio = fuentes[fuenteDe.back()].medio;
        transformaciones.append(
            calcularTransformacion(medio.transformacionPreferida, QSizeF(medio.tamanoMostrado), p.geometria, llenar, salida));
    }

    for (qsizetype i = 0; i < piezas.size(); ++i) {
        const Pieza& p = piezas[i];
        const Fuente& f = fuentes[fuenteDe[i]];
        // On the clip's own clock, never past its end.
        const double desde = std::max(0.0, p.inicio - f.desde);
        const double hasta = std::max(0.0, std::min(f.desde + f.duracion, p.fin) - f.desde);
        const double largoFuente = tiempo(hasta) - tiempo(desde);
        const double velocidad = velocidadValida(p.velocidad);
        // A range cut short at the clip's end keeps the piece's speed; the rest of its place stays empty.
        const double largo = velocidad == 1 ? largoFuente : tiempo((hasta - desde) / velocidad);
        if (!(largoFuente > 0) || !(largo > 0))
            continue;
        const Tramo tramo{f.medio.ruta, tiempo(ubicaciones[i].inicio), largo, tiempo(desde), largoFuente};
        pistaDe(pistasVideo[i % 2]).tramos.append(tramo);
        if (f.medio.tieneAudio)
            pistaDe(pistasAudio[i % 2]).tramos.append(tramo);
    }
    const double duracionPiezas = composicion.duracion();
    resultado.video.compositorPropio = usarCompositorPropio(piezas, zonas);

    // Each looped background video repeats from its start until it covers its piece's span.
    TablaDetras detras;
    for (qsizetype j = 0; j < piezas.size(); ++j) {
        const std::optional<Recorte>& recorte = piezas[j].recorte;
        if (!recorte || recorte->detras.caso != Recorte::Detras::Caso::video)
            continue;
        auto tarea = abrirSiSePuede(recorte->detras.url);
        const std::optional<MedioVideo> medio = co_await std::move(tarea);
        if (!medio || !medio->tieneVideo || !(medio->duracion > 0.05))
            continue;
        Pista pista{siguienteId++, Pista::Tipo::video, {}};
        const Ubicacion& u = ubicaciones[j];
        if (std::isfinite(u.largo)) {
            for (double cubierto = 0; u.largo - 0.001 > cubierto;) {
                const double largo = std::min(u.largo - cubierto, medio->duracion);
                if (tiempo(largo) > 0)
                    pista.tramos.append({medio->ruta, tiempo(u.inicio + cubierto), tiempo(largo), 0, tiempo(largo)});
                cubierto += largo;
            }
        }
        composicion.pistas.append(pista);
        detras.insert(j, {pista.id, medio->transformacionPreferida, QSizeF(medio->tamanoNatural)});
    }

    const QList<double> cortes = calcularCortes(piezas, ubicaciones);
    const QList<std::pair<double, double>> segmentos = calcularSegmentos(cortes);
    const QColor fondo = colorFondo(ajustes.fondo);
    for (const std::pair<double, double>& segmento : segmentos) {
        const double inicio = segmento.first;
        const double fin = segmento.second;
        const QList<RampaCapa> rampas = calcularRampas(inicio, fin, piezas, ubicaciones, transformaciones, salida.width());
        if (rampas.isEmpty())
            continue;
        InstruccionTavro instruccion;
        instruccion.inicio = inicio;
        // The last one reaches the end of the footage, which may lie a grid step past the last cut.
        instruccion.duracion = (fin == cortes.back() ? std::max(fin, duracionPiezas) : fin) - inicio;
        // The ramps come upper layer first; the compositor stacks from the bottom.
        for (qsizetype k = rampas.size() - 1; k >= 0; --k)
            instruccion.capas.append(crearCapa(rampas[k], piezas, detras));
        instruccion.tamano = resultado.tamano;
        instruccion.fondo = fondo;
        instruccion.zonas = elegirZonas(zonas, inicio, fin);
        resultado.video.instrucciones.append(instruccion);
    }
    resultado.video.tamano = resultado.tamano;
    resultado.video.fps = AjustesVideo::fpsValido(ajustes.fps);

    for (int paridad : {0, 1})
        resultado.audio.append(crearParametrosAudio(paridad, pistasAudio[paridad], piezas, ubicaciones));

    // Songs play on tracks of their own, never past the end of the edit; the pieces' sound is not
    // lowered under them.
    for (qsizetype i = 0; i < musica.size(); ++i) {
        const Musica& cancion = musica[i];
        if (!(cancion.inicio < resultado.duracion))
            continue;
        auto tarea = abrirSiSePuede(cancion.url);
        const std::optional<MedioVideo> medio = co_await std::move(tarea);
        if (!medio || !medio->tieneAudio)
            continue;
        Pista pista{siguienteId++, Pista::Tipo::audio, {}};
        const double largo = std::min(resultado.duracion - cancion.inicio, cancion.duracion);
        // Anything shorter is not worth a track: it is left empty and goes below.
        if (largo > 0.1) {
            const double inicio = tiempo(cancion.inicio);
            pista.tramos.append({medio->ruta, inicio, tiempo(largo), tiempo(cancion.desde), tiempo(largo)});
            const float volumen = float(cancion.volumen);
            const double entrada = std::min(cancion.entrada, largo / 2);
            const double salida = std::min(cancion.salida, largo / 2);
            ParametrosAudio parametros{pista.id, {}};
            if (entrada > 0.05)
                parametros.rampas.append({inicio, tiempo(entrada), 0.0f, volumen});
            else
                parametros.rampas.append({inicio, 0, volumen, volumen});
            if (salida > 0.05)
                parametros.rampas.append({tiempo(cancion.inicio + largo - salida), tiempo(salida), volumen, 0.0f});
            resultado.audio.append(parametros);
        }
        composicion.pistas.append(pista);
    }

    // A track without a segment would only make readers open nothing; its volumes go with it.
    composicion.pistas.removeIf([](const Pista& p) { return p.tramos.isEmpty(); });
    resultado.audio.removeIf([&](const ParametrosAudio& p) { return !composicion.pista(p.pista); });
    // A piece that lies wholly outside its clip left its layer without footage: it would show
    // nothing anyway, and no reader is asked for a track that is not there.
    for (InstruccionTavro& instruccion : resultado.video.instrucciones) {
        instruccion.capas.removeIf([&](const CapaTavro& c) { return !composicion.pista(c.pista); });
        for (CapaTavro& capa : instruccion.capas) {
            if (capa.pistaDetras && !composicion.pista(*capa.pistaDetras)) {
                capa.pistaDetras.reset();
                capa.giroDetras = QTransform();
                capa.tamanoDetras = QSizeF(0, 0);
            }
        }
    }
    co_return resultado;
}

} // namespace ComposicionVideo
