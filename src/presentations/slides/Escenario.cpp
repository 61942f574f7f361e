/*
 * Keeps the state of a presentation stage and draws it as a function of that state and the clock.
 * A call to show a slide works out what the old state looks like at that moment, records it as
 * exits, step changes, edits and a background change, and then sets how long the beat must run.
 * Each beat asks for a repaint, of the whole widget or of the boxes still moving, and the paint
 * draws background, leaving slides and current slide in that order. Layouts come from a small
 * cache in reference units, and strip pictures go through the same painting with a still state.
 */
#include "presentations/slides/Escenario.h"

#include "design/Desenfoque.h"
#include "presentations/slides/Imagen.h"
#include "presentations/slides/Video.h"
#include "presentations/slides/Vistas.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <tuple>

namespace Diapositivas {

namespace {

// How many laid-out slides a stage keeps from frame to frame: the current one and its steps, and
// the slides leaving. A paint keeps alive what it asks for, whatever the cache drops.
constexpr int maquetasGuardadas = 24;
// A change of look: the background colour's spring.
constexpr double respuestaFondo = 0.8;
constexpr double asientoFondo = 1.6;
// An edited count's spring (response 0.6 s, critically damped) is at rest by then.
constexpr double asientoEdicion = 1.6;
// The veil over a background picture.
constexpr double veloImagen = 0.55;

// Null stands for no package or an index out of range, and callers treat it as an empty stage. The
// pointer goes into the package's own list, so it is good only while that package is alive.
const Diapositiva* diapositivaEn(const Paquete* paquete, int indice)
{
    if (!paquete || indice < 0 || indice >= paquete->show.diapositivas.size())
        return nullptr;
    return &paquete->show.diapositivas.at(indice);
}

// A dot is what tells a file from a theme name: "foto.png" is a file, "oscuro" is not. True also
// guarantees that d and d->fondo are set, which callers rely on when they dereference both.
bool fondoEsArchivo(const Diapositiva* d)
{
    return d && d->fondo && d->fondo->contains(u'.');
}

// Moves each channel in a straight line: red 0.2 towards 0.6 at s = 0.25 gives 0.3.
QColor mezclar(const QColor& a, const QColor& b, double s)
{
    const auto canal = [s](float x, float y) { return x + (y - x) * float(s); };
    return QColor::fromRgbF(canal(a.redF(), b.redF()), canal(a.greenF(), b.greenF()), canal(a.blueF(), b.blueF()),
                            std::clamp(canal(a.alphaF(), b.alphaF()), 0.0f, 1.0f));
}

// The package pointer is borrowed from the state, so the result must not outlive it.
Entorno entornoDe(const EstadoEscenario& es, const Tema& t, bool estatico, bool esperarImagenes)
{
    Entorno e;
    e.tema = t;
    e.paquete = es.paquete.get();
    e.estatico = estatico;
    e.esperarImagenes = esperarImagenes;
    return e;
}

// A whole slide drawn with a look: faded, scaled about the centre and blurred. `pintar` draws it
// in reference units.
template <class Pintar>
void pintarConAspecto(QPainter& p, const Aspecto& a, CacheMaquetas& cache, Pintar pintar)
{
    if (a.opacidad <= 0.002)
        return;
    const QRectF marco(0, 0, anchoEscena, altoEscena);
    // Read before the look's own scale is applied, so the blur radius does not change with
    // a.escala.
    const qreal disp = escalaDispositivo(p);
    p.save();
    // Multiplied into the painter's opacity instead of replacing it, so fades nest.
    p.setOpacity(p.opacity() * std::min(1.0, a.opacidad));
    if (a.escala != 1) {
        // Moving the centre to the origin and back keeps it fixed while the slide grows or
        // shrinks.
        p.translate(marco.center());
        p.scale(a.escala, a.escala);
        p.translate(-marco.center());
    }
    // From here the radius is in device pixels; at 0.75 or less the slide is drawn directly,
    // without a layer.
    const qreal radio = a.desenfoque * disp;
    if (radio <= 0.75) {
        pintar(p);
        p.restore();
        return;
    }
    // Text drawn into a clear layer comes out paler than on the stage itself: while the blur is
    // still light the two drawings mix, so its start does not pale the slide in one frame.
    const double capaSola = std::clamp((radio - 0.75) / 8.0, 0.0, 1.0);
    // The direct drawing fades out as the layer fades in: a radius of 4.75 gives (4.75 - 0.75) / 8
    // = 0.5, half of each, and from 8.75 only the layer is left. In between, `pintar` runs twice,
    // so it must draw the same both times.
    if (capaSola < 1) {
        p.save();
        p.setOpacity(p.opacity() * (1 - capaSola));
        pintar(p);
        p.restore();
        p.setOpacity(p.opacity() * capaSola);
    }
    // Drawn small, blurred there and stretched back: the blur hides the lost detail.
    const qreal k = disp * fraccionCapa(radio);
    // k is layer pixels per reference unit. Rounding up and the minimum of 1 keep the layer from
    // being empty at tiny sizes.
    QImage& capa = cache.capaSalida(QSize(std::max(1, qCeil(anchoEscena * k)), std::max(1, qCeil(altoEscena * k))));
    // The layer is reused between calls and still holds the last drawing.
    capa.fill(Qt::transparent);
    {
        // The inner block ends this painter before the blur works on the image's pixels.
        QPainter q2(&capa);
        q2.setRenderHint(QPainter::Antialiasing);
        q2.setRenderHint(QPainter::TextAntialiasing);
        q2.setRenderHint(QPainter::SmoothPixmapTransform);
        q2.scale(k, k);
        pintar(q2);
    }
    // The layer is smaller than the device, so the radius is given in the layer's pixels, with k
    // in place of disp.
    desenfocar(capa, a.desenfoque * k);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(marco, capa);
    p.restore();
}

// What a paint of one slide needs besides its layout: its clock, its steps and their changes.
} // namespace

// Looks for a layout with the same slide content, step, still mode, package, theme and brand, and
// lays the slide out only when there is none. The result is shared: a caller that holds it can go
// on drawing after the cache has dropped it. Packages are compared by address, slides and brands
// by value.
std::shared_ptr<const Maqueta> CacheMaquetas::compartida(const Diapositiva& d, qint64 paso, const Entorno& e)
{
    Tema tema = e.tema;
    tema.u = 1; // layouts are in reference units; the scale only changes how they are drawn
    const MarcaShow marca = e.paquete ? e.paquete->show.marca : MarcaShow{};
    for (auto it = guardadas_.begin(); it != guardadas_.end(); ++it) {
        if (it->paso == paso && it->estatico == e.estatico && it->paquete == e.paquete && it->tema == tema && it->d == d
            && it->marca == marca) {
            // A layout can declare itself out of date; it is then dropped and made again below.
            // The loop must stop here because erasing invalidates the iterator.
            if (it->maqueta->caducada && it->maqueta->caducada()) {
                guardadas_.erase(it);
                break;
            }
            // A hit moves to the front, so the entries dropped from the back are those unused for
            // longest. Splicing moves the node without copying it.
            guardadas_.splice(guardadas_.begin(), guardadas_, it);
            return guardadas_.front().maqueta;
        }
    }
    guardadas_.push_front({d, paso, e.estatico, tema, e.paquete, marca,
                           std::make_shared<Maqueta>(VistaDiapositiva{d, paso}.maquetar(e))});
    while (guardadas_.size() > maquetasGuardadas)
        guardadas_.pop_back();
    return guardadas_.front().maqueta;
}

// One layer serves every blurred slide and is allocated again only when the size changes. The
// reference is to shared storage: finish with one drawing before asking for the next.
QImage& CacheMaquetas::capaSalida(QSize lado)
{
    if (capaSalida_.size() != lado)
        capaSalida_ = QImage(lado, QImage::Format_ARGB32_Premultiplied);
    return capaSalida_;
}

// A picture background takes the "oscuro" theme, and any other background is itself the theme's
// name. Without a slide or a background no name is passed on.
Tema temaDeEscenario(const Paquete* paquete, int indice, qreal u)
{
    std::optional<QString> nombre;
    if (const Diapositiva* d = diapositivaEn(paquete, indice); d && d->fondo)
        nombre = fondoEsArchivo(d) ? QStringLiteral("oscuro") : *d->fondo;
    return construirTema(paquete ? paquete->show.marca : MarcaShow{}, nombre, u);
}

// The colour to fill with at this moment: the theme's own when nothing is changing, otherwise a
// point on the spring from the previous colour. `mostrar` also reads it to learn where an
// unfinished change stands.
QColor fondoEn(const EstadoEscenario& estado, const Tema& tema, double ahora)
{
    if (!estado.fondoAnterior || estado.estatico || ahora - estado.cambioFondo >= asientoFondo)
        return tema.fondo;
    const double s = avanceResorte(ahora - estado.cambioFondo, respuestaFondo, 1);
    return s >= 1 ? tema.fondo : mezclar(*estado.fondoAnterior, tema.fondo, s);
}

// Turns arrival times into ages: at 12, arrivals {10, 11.5} become {2, 0.5}. The index stays the
// step number.
QList<double> hacePasos(const QList<double>& llegadas, double ahora)
{
    QList<double> r;
    for (double t : llegadas)
        r.append(ahora - t);
    return r;
}

namespace {

// The slide at the end of its exit: faded out, grown (forward) or shrunk (back), blurred.
Aspecto finDeSalida(bool atras)
{
    const Salida fin{1, atras, true};
    return {fin.opacidad(), fin.escala(), fin.desenfoque()};
}

} // namespace

// Starts from the look the slide had when it left, so one that leaves in the middle of its
// entrance does not jump. Progress is clamped, so the look stays at its end once the time is up:
// leaving at 10 for 0.4 s, the curve gets 0.25 at 10.1.
Aspecto EstadoEscenario::Saliente::en(double ahora) const
{
    const double q = CurvaTiempo::salida().evaluar(std::clamp((ahora - cuando) / duracion, 0.0, 1.0));
    return desde.hacia(finDeSalida(atras), q);
}

// A new slide fades in from clear at full size. One called back while leaving goes on from the
// look stored in `vuelta`, timed from the moment of its return and not from `inicio`.
Aspecto EstadoEscenario::aspecto(double ahora) const
{
    if (estatico)
        return {};
    const double desdeCuando = vuelta ? vuelta->cuando : inicio;
    const double duracion = vuelta ? vuelta->duracion : duracionTransicion();
    const double q = CurvaTiempo::salida().evaluar(std::clamp((ahora - desdeCuando) / duracion, 0.0, 1.0));
    return (vuelta ? vuelta->desde : Aspecto{0, 1, 0}).hacia(Aspecto{}, q);
}

// Draws the stage into a rectangle of size `lado`. `zona` is in the same coordinates as `lado`,
// and a null one means everything. Without `maquetas` the layouts live only for this call.
void pintarEscenario(QPainter& p, const QSizeF& lado, const EstadoEscenario& es, double ahora, CacheMaquetas* maquetas,
                     bool esperarImagenes, const QRectF& zona)
{
    CacheMaquetas propias;
    CacheMaquetas& cache = maquetas ? *maquetas : propias;
    const qreal W = lado.width(), H = lado.height();
    if (W <= 0 || H <= 0)
        return;
    // The smaller ratio makes the whole slide fit: with ratios 0.5 and 0.6, u is 0.5 and the
    // height left over is split above and below by `origen`.
    const qreal u = std::min(W / anchoEscena, H / altoEscena);
    const Paquete* paquete = es.paquete.get();
    const Diapositiva* d = diapositivaEn(paquete, es.indice);
    const Tema t = temaDeEscenario(paquete, es.indice, u);
    const QRectF todo(0, 0, W, H);

    p.save();
    p.setClipRect(todo, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fills the margins around the slide too; the widget counts on this because Qt does not clear
    // it first.
    p.fillRect(todo, fondoEn(es, t, ahora));

    // Going back shows the slide complete: only the fade plays.
    const Entorno e = entornoDe(es, t, es.estatico || !es.adelante, esperarImagenes);
    if (fondoEsArchivo(d)) {
        // Picture and veil cover the full rectangle, so they are drawn before the painter moves to
        // reference units.
        Imagen{paquete->resolverRuta(*d->fondo), QStringLiteral("llenar")}.pintar(p, todo, e);
        QColor velo = t.fondo;
        velo.setAlphaF(float(veloImagen));
        p.fillRect(todo, velo);
    }

    const QPointF origen((W - anchoEscena * u) / 2, (H - altoEscena * u) / 2);
    p.translate(origen);
    p.scale(u, u);
    // With origin (0, 60) and u = 0.5, a zone starting at (100, 160) starts at (200, 200) in
    // reference units. A null zone has to stay null to keep its meaning.
    const QRectF zonaEscena = zona.isNull() ? QRectF() : QRectF((zona.topLeft() - origen) / u, zona.size() / u);
    // The slides leaving, each with its own clock and steps, under the one on stage.
    for (const auto& s : es.salientes) {
        // Looked up in the current package, so a leaving slide whose index is gone after an edit
        // is skipped.
        const Diapositiva* vieja = diapositivaEn(paquete, s.indice);
        const Aspecto a = s.en(ahora);
        if (!vieja || es.estatico || a.opacidad <= 0.002)
            continue;
        const Tema tv = temaDeEscenario(paquete, s.indice, u);
        const Entorno ev = entornoDe(es, tv, s.estatico, esperarImagenes);
        // `cambios` holds raw pointers; this list owns their layouts until the drawing is done,
        // even if a later request pushes them out of the cache.
        QList<std::shared_ptr<const Maqueta>> vivas;
        QList<CambioMaqueta> cambios;
        for (const auto& c : s.cambiosPaso)
            if (ahora - c.cuando < Entrada::asiento) {
                vivas.append(cache.compartida(*vieja, c.antes, ev));
                cambios.append({vivas.last().get(), std::max(0.0, ahora - c.cuando)});
            }
        const auto mv = cache.compartida(*vieja, s.paso, ev);
        pintarConAspecto(p, a, cache, [&](QPainter& q) {
            pintarMaqueta(q, *mv, ev, ahora - s.inicio, hacePasos(s.llegadas, ahora), QRectF(), cambios);
        });
    }
    if (d) {
        // Those settled are left out: what they added is whole, and the next one starts from it.
        QList<std::shared_ptr<const Maqueta>> vivas;
        // `vivas` keeps the layouts of both step changes and edits alive for the drawing below.
        QList<CambioMaqueta> cambios;
        for (const auto& c : es.cambiosPaso)
            if (!es.estatico && ahora - c.cuando < Entrada::asiento) {
                vivas.append(cache.compartida(*d, c.antes, e));
                cambios.append({vivas.last().get(), std::max(0.0, ahora - c.cuando)});
            }
        QList<CambioMaqueta> ediciones;
        for (const auto& c : es.ediciones) {
            // The same index in the package as it was before the edit; without a slide there, no
            // earlier counts exist to spring from.
            const Diapositiva* previa = diapositivaEn(c.antes.get(), es.indice);
            if (!previa || es.estatico || ahora - c.cuando >= asientoEdicion)
                continue;
            // The old slide is laid out with the package it belonged to, which also keeps its
            // cache entry apart from the current one.
            Entorno ea = e;
            ea.paquete = c.antes.get();
            vivas.append(cache.compartida(*previa, es.paso, ea));
            ediciones.append({vivas.last().get(), std::max(0.0, ahora - c.cuando)});
        }
        const auto m = cache.compartida(*d, es.paso, e);
        const Aspecto a = es.aspecto(ahora);
        const auto pintar = [&](QPainter& q, const QRectF& z) {
            pintarMaqueta(q, *m, e, ahora - es.inicio, hacePasos(es.llegadas, ahora), z, cambios, ediciones);
        };
        // A plain fade needs no layer and can be limited to the zone. Scaling and blur move pixels
        // beyond the zone, so the other branch draws the whole slide.
        if (a.escala == 1 && a.desenfoque == 0) {
            p.save();
            p.setOpacity(p.opacity() * a.opacidad);
            pintar(p, zonaEscena);
            p.restore();
        } else {
            pintarConAspecto(p, a, cache, [&](QPainter& q) { pintar(q, QRectF()); });
        }
    }
    p.restore();
}

// Replaces the end time even when the new one is earlier, so the caller must pass the latest end
// of everything in motion.
void Escenario::Latido::hasta(double t)
{
    hasta_ = t;
    arrancar();
}

bool Escenario::Latido::paso(double ahora)
{
    return ahora < hasta_;
}

Escenario::Escenario(QWidget* padre)
    : QWidget(padre)
{
    // Tells Qt not to erase the widget before painting, so each paint must cover the whole exposed
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    latido_.alCambiar([this] { latir(); });
    // A picture decoded on a worker may arrive when nothing is moving, so its arrival has to ask
    // for the repaint itself.
    connect(&CacheImagenes::compartida(), &CacheImagenes::lista, this, [this] { update(); });
    connect(&BucleVideo::avisos(), &BucleVideo::cuadroNuevo, this, [this] {
        if (isVisible())
            update();
    });
}

// Brings the state from what is on stage to what is asked for. The order matters: the current
// colour, look and step are read from the old state first, the new package, index and step are
// stored near the end, and `latirHasta` comes last because it measures the finished state. The
// same index with another package counts as an edit, not as a new slide.
void Escenario::mostrar(std::shared_ptr<const Paquete> paquete, int indice, qint64 paso, bool adelante, bool estatico)
{
    // Reduced motion shows every slide complete, without transitions.
    estatico = estatico || quieto();
    const double ahora = Reloj::compartido().ahora();
    const bool habia = bool(estado_.paquete);
    std::optional<QColor> antes;
    QColor destinoAntes;
    if (habia) {
        const Tema ta = temaDeEscenario(estado_.paquete.get(), estado_.indice, 1);
        // The colour visible now, perhaps midway through a change, while destinoAntes is where
        // that change was heading.
        antes = fondoEn(estado_, ta, ahora);
        destinoAntes = ta.fondo;
    }
    // Changes that have settled are whole: the oldest still moving starts from them.
    const auto asentados = [ahora](auto& lista, double asiento) {
        // Trims to one below the limit, leaving room for the entry the caller appends next.
        lista.removeIf([&](const auto& c) { return ahora - c.cuando >= asiento; });
        while (lista.size() >= EstadoEscenario::cambiosGuardados)
            lista.removeFirst();
    };
    const bool nueva = !habia || indice != estado_.indice;
    // A slide that is still leaving comes back from where it stands, with its own clock and steps.
    std::optional<EstadoEscenario::Saliente> vuelve;
    if (nueva) {
        estado_.salientes.removeIf([ahora](const auto& s) { return ahora - s.cuando >= s.duracion; });
        if (habia && !estatico && !estado_.estatico) {
            // Searches from the latest exit. Taking the entry out keeps the slide from being drawn
            // both as leaving and as current.
            for (qsizetype k = estado_.salientes.size() - 1; k >= 0; --k)
                if (estado_.salientes.at(k).indice == indice) {
                    vuelve = estado_.salientes.takeAt(k);
                    break;
                }
        }
        if (habia && !estatico) {
            // The slide on stage leaves from the look it has now, keeping its step state.
            asentados(estado_.cambiosPaso, Entrada::asiento);
            // The third value marks a slide that was shown complete, still or reached by going
            // back, so it also leaves complete. Going forward the exit takes 0.25 s, going back
            // 0.4 s.
            estado_.salientes.append({estado_.indice, estado_.paso, estado_.estatico || !estado_.adelante, estado_.inicio,
                                      estado_.llegadas, estado_.cambiosPaso, estado_.aspecto(ahora), ahora,
                                      adelante ? 0.25 : 0.4, !adelante});
            while (estado_.salientes.size() > EstadoEscenario::salientesGuardados)
                estado_.salientes.removeFirst();
        } else {
            estado_.salientes.clear();
        }
        // Edits belong to the slide that was on stage and mean nothing for another index.
        estado_.ediciones.clear();
        if (vuelve) {
            // Keeping the old clock lets its entrances carry on instead of starting over. The old
            // step is restored too, so the comparisons below see a change if another step is asked
            // for.
            estado_.inicio = vuelve->inicio;
            estado_.llegadas = vuelve->llegadas;
            estado_.cambiosPaso = vuelve->cambiosPaso;
            estado_.paso = vuelve->paso;
            estado_.adelante = !vuelve->estatico;
            estado_.vuelta = EstadoEscenario::Vuelta{vuelve->en(ahora), ahora, adelante ? 0.25 : 0.4};
        } else {
            estado_.inicio = ahora;
            // Only entry 0 exists at first, even when the slide opens at a later step; steps
            // without an entry count from `inicio`.
            estado_.llegadas = {ahora};
            estado_.cambiosPaso.clear();
            estado_.adelante = adelante;
            estado_.vuelta.reset();
        }
    }
    if (estatico) {
        estado_.cambiosPaso.clear();
        estado_.ediciones.clear();
        estado_.vuelta.reset();
    }
    // A step changed on the same slide: its elements move in or out with the visibility spring,
    // from wherever an earlier change has them.
    if ((!nueva || vuelve) && paso != estado_.paso && !estatico && !estado_.estatico) {
        asentados(estado_.cambiosPaso, Entrada::asiento);
        // `estado_.paso` still holds the step being left here, which is what the painting needs as
        // the starting point.
        estado_.cambiosPaso.append({estado_.paso, ahora});
    }
    // The slide edited while shown: its counts spring from the values shown before.
    if (!nueva && !estatico && !estado_.estatico && paquete != estado_.paquete) {
        // A new package alone is not an edit of this slide: the contents must differ. The entry
        // shares ownership of the old package, because its layout is needed until the counts
        // settle.
        const Diapositiva* antes = diapositivaEn(estado_.paquete.get(), indice);
        const Diapositiva* despues = diapositivaEn(paquete.get(), indice);
        if (antes && despues && !(*antes == *despues)) {
            asentados(estado_.ediciones, asientoEdicion);
            estado_.ediciones.append({estado_.paquete, ahora});
        }
    }
    if ((!nueva || vuelve) && paso > estado_.paso && !estatico) {
        // The elements of each new step enter from now.
        while (estado_.llegadas.size() <= estado_.paso)
            estado_.llegadas.append(estado_.inicio);
        // Opened at step 2 at time 10 and moved to step 3 at 15: the first loop fills {10, 10, 10}
        // and this one adds 15. Steps jumped over together all enter now.
        while (estado_.llegadas.size() <= paso)
            estado_.llegadas.append(ahora);
    } else if ((!nueva || vuelve) && paso < estado_.paso) {
        // Forgets the arrivals of the steps taken back, so they enter afresh next time: {10, 10,
        // 10, 15} at step 1 becomes {10, 10}. Entry 0 is kept.
        estado_.llegadas = estado_.llegadas.mid(0, std::max<qsizetype>(1, paso + 1));
    }
    estado_.paquete = std::move(paquete);
    estado_.indice = indice;
    estado_.paso = paso;
    estado_.estatico = estatico;
    const QColor destino = temaDeEscenario(estado_.paquete.get(), indice, 1).fondo;
    if (estatico) {
        estado_.fondoAnterior.reset();
    } else if (antes && destino != destinoAntes) {
        // Starts from the colour on screen, so a change during another does not jump. When the
        // target stays the same, a running change is left alone.
        estado_.fondoAnterior = *antes;
        estado_.cambioFondo = ahora;
    }
    latirHasta();
    update();
}

// Plays the current slide again from its start at the same step. With only entry 0 left in
// `llegadas`, the elements of the steps already shown enter together with the first ones.
void Escenario::repetir()
{
    estado_.inicio = Reloj::compartido().ahora();
    estado_.llegadas = {estado_.inicio};
    estado_.salientes.clear();
    estado_.vuelta.reset();
    estado_.cambiosPaso.clear();
    estado_.ediciones.clear();
    estado_.estatico = false;
    estado_.adelante = true;
    latirHasta();
    update();
}

// Step 0 and steps without a recorded arrival count from the slide's start.
double Escenario::inicioDe(const Elemento& el) const
{
    return el.paso > 0 && el.paso < estado_.llegadas.size() ? estado_.llegadas.at(el.paso) : estado_.inicio;
}

// Finds when the last movement ends and keeps the beat going until then. Two ends are tracked:
// `hasta` for what needs the whole stage redrawn, and `local` for elements that can be redrawn
// within their own box. It has to run after each change of the state.
void Escenario::latirHasta()
{
    double hasta = estado_.inicio + estado_.duracionTransicion();
    if (estado_.vuelta)
        hasta = std::max(hasta, estado_.vuelta->cuando + estado_.vuelta->duracion);
    for (const auto& s : estado_.salientes)
        hasta = std::max(hasta, s.cuando + s.duracion);
    if (estado_.fondoAnterior)
        hasta = std::max(hasta, estado_.cambioFondo + asientoFondo);
    double local = hasta;
    // A still slide, or one reached by going back, is drawn complete, so its elements add no time.
    if (const Diapositiva* d = diapositivaEn(estado_.paquete.get(), estado_.indice); d && !estado_.estatico && estado_.adelante) {
        const Tema t = temaDeEscenario(estado_.paquete.get(), estado_.indice, 1);
        const Entorno e = entornoDe(estado_, t, false, false);
        for (const Elemento& el : maquetas_.obtener(*d, estado_.paso, e).elementos) {
            (el.local ? local : hasta) = std::max(el.local ? local : hasta, inicioDe(el) + el.fin());
            if (el.corrimiento && el.corrimiento->paso < estado_.llegadas.size())
                hasta = std::max(hasta, estado_.llegadas.at(el.corrimiento->paso) + Corrimiento::asiento);
        }
    }
    // Changes are appended in time order and share one settling time, so the last one ends last.
    if (!estado_.cambiosPaso.isEmpty())
        hasta = std::max(hasta, estado_.cambiosPaso.last().cuando + Entrada::asiento);
    if (!estado_.ediciones.isEmpty())
        hasta = std::max(hasta, estado_.ediciones.last().cuando + asientoEdicion);
    // Stored before `local` is merged in: from this moment on, `zonaDelLatido` may limit repaints
    // to the local boxes.
    hastaTodo_ = hasta;
    hasta = std::max(hasta, local);
    if (estado_.estatico || hasta <= Reloj::compartido().ahora())
        return;
    latido_.hasta(hasta);
}

// An empty region means that everything must be redrawn: something beyond the local elements is
// moving, or the slide has no entrances to follow.
QRegion Escenario::zonaDelLatido(double ahora) const
{
    const Diapositiva* d = diapositivaEn(estado_.paquete.get(), estado_.indice);
    if (ahora < hastaTodo_ || !d || estado_.estatico || !estado_.adelante)
        return {};
    const qreal u = std::min(width() / anchoEscena, height() / altoEscena);
    const QPointF origen((width() - anchoEscena * u) / 2, (height() - altoEscena * u) / 2);
    const Tema t = temaDeEscenario(estado_.paquete.get(), estado_.indice, 1);
    QRegion zona;
    // The extra 0.1 s leaves room for a frame with the element at rest. With origin (0, 60) and u
    // = 0.5, a box at (200, 100) of 400 × 100 covers (100, 110) and 200 × 50, then grows by 2
    // pixels on each side for smoothed edges.
    for (const Elemento& el : maquetas_.obtener(*d, estado_.paso, entornoDe(estado_, t, false, false)).elementos)
        if (el.local && ahora <= inicioDe(el) + el.fin() + 0.1)
            zona += QRectF(origen + el.caja.topLeft() * u, el.caja.size() * u).toAlignedRect().adjusted(-2, -2, 2, 2);
    // Nothing left to draw again: one last whole frame.
    return zona.isEmpty() ? QRegion(rect()) : zona;
}

void Escenario::latir()
{
    const QRegion zona = zonaDelLatido(Reloj::compartido().ahora());
    if (zona.isEmpty())
        update();
    else
        update(zona);
}

void Escenario::paintEvent(QPaintEvent* evento)
{
    QPainter p(this);
    // The rectangle that encloses the whole exposed region. When it covers the widget, a null zone
    // is passed so that nothing is left out.
    const QRect zona = evento->rect();
    pintarEscenario(p, QSizeF(size()), estado_, Reloj::compartido().ahora(), &maquetas_, false,
                    zona == rect() ? QRectF() : QRectF(zona));
}

namespace {

// What a strip picture shows besides its slide: the show-level fields slides read, and the files
// it draws (pictures, a chart's CSV, the brand's marks) as they are on disk now.
struct HuellaMiniatura {
    QString titulo;
    std::optional<QString> autor;
    std::optional<double> duracion;
    MarcaShow marca;
    std::optional<Publico> publico;
    // Path, modification time (ms) and size; -1 when absent. The size tells apart two versions
    // written within one tick of the file system's clock.
    QList<std::tuple<QString, qint64, qint64>> archivos;
    friend bool operator==(const HuellaMiniatura&, const HuellaMiniatura&) = default;
};

// The slide itself is compared separately; this covers what can change the picture while the slide
// stays equal. It reads file details from disk on each call, so an overwritten picture is noticed
// without a reload.
HuellaMiniatura huellaDe(const Paquete& paquete, const Diapositiva* d)
{
    const Show& s = paquete.show;
    HuellaMiniatura h{s.titulo, s.autor, s.duracion, s.marca, s.publico, {}};
    QStringList rutas;
    for (const auto& r : {s.marca.isotipo, s.marca.logotipo, s.marca.imagotipo})
        if (r)
            rutas << *r;
    if (d) {
        if (fondoEsArchivo(d))
            rutas << *d->fondo;
        if (d->imagen)
            rutas << *d->imagen;
        if (d->imagenes)
            for (const Medio& m : *d->imagenes)
                rutas << m.ruta;
        // Only a text value is a path to a CSV; data written in the slide is already part of the
        // slide's comparison.
        if (d->datos)
            if (const auto* csv = std::get_if<QString>(&*d->datos))
                rutas << *csv;
    }
    for (const QString& r : std::as_const(rutas)) {
        if (r.isEmpty())
            continue;
        const QFileInfo info(paquete.resolverRuta(r));
        // Absent files are recorded too, so the picture is drawn again when one appears or
        // disappears.
        h.archivos.append({r, info.exists() ? info.lastModified().toMSecsSinceEpoch() : qint64(-1), info.exists() ? info.size() : -1});
    }
    return h;
}

} // namespace

// Returns a still picture of the slide with all its steps shown, drawn only if no stored one
// matches. An index without a slide gives the empty stage, which is stored as well.
QImage Escenario::miniatura(const Paquete& paquete, int indice, QSize lado, qreal dpr)
{
    struct Guardada {
        QString carpeta;
        HuellaMiniatura huella;
        std::optional<Diapositiva> d;
        QSize lado;
        qreal dpr;
        QImage imagen;
    };
    // One list for all callers, kept until the program ends and used without a lock, so calls must
    // not overlap between threads.
    static std::list<Guardada> guardadas;
    const Diapositiva* d = diapositivaEn(&paquete, indice);
    // A copy, because the stored entry outlives the borrowed package that `d` points into.
    const std::optional<Diapositiva> clave = d ? std::optional(*d) : std::nullopt;
    const HuellaMiniatura huella = huellaDe(paquete, d);
    for (auto it = guardadas.begin(); it != guardadas.end(); ++it) {
        if (it->lado == lado && it->dpr == dpr && it->carpeta == paquete.carpeta && it->d == clave && it->huella == huella) {
            guardadas.splice(guardadas.begin(), guardadas, it);
            return guardadas.front().imagen;
        }
    }
    // Sized in device pixels, rounded up: 164 × 92 at 1.25 gives 205 × 115. The ratio set next
    // lets the painter keep working in the units of `lado`.
    QImage imagen(QSize(qCeil(lado.width() * dpr), qCeil(lado.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(Qt::transparent);
    {
        QPainter p(&imagen);
        EstadoEscenario es;
        // Borrowed for the drawing only.
        es.paquete = std::shared_ptr<const Paquete>(&paquete, [](const Paquete*) {});
        es.indice = indice;
        // The last step, so that nothing waiting for a click is missing.
        es.paso = d ? d->contarPasos() : 0;
        es.estatico = true;
        // Waits for pictures to decode, because a stored image gets no later repaint. Passing no
        // cache keeps layouts from holding on to the address of the borrowed package.
        pintarEscenario(p, QSizeF(lado), es, 0, nullptr, true);
    }
    guardadas.push_front({paquete.carpeta, huella, clave, lado, dpr, imagen});
    // About 250 strip pictures of 164 × 92 at twice the resolution: under 60 MB.
    while (guardadas.size() > 250)
        guardadas.pop_back();
    return imagen;
}

} // namespace Diapositivas
