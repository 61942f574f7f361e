#include "video/render/ComposicionVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Pieza = EdicionVideo::Pieza;

// Cuts this close to a piece's ends are taken as its ends, so no sliver pieces appear.
constexpr double margen = 0.01;

// The layout plays a speed it cannot use at 1; the mappings must agree with it.
double velocidadValida(double velocidad)
{
    return std::isfinite(velocidad) && velocidad > 0 ? velocidad : 1;
}

bool dentroDe(const Pieza& p, double desde, double hasta)
{
    return p.inicio >= desde - margen && p.fin <= hasta + margen;
}

// The cut times of a split at a and b: those two and the start of every source after the first.
std::vector<double> tiemposDeCorte(double a, double b, const QList<ComposicionVideo::Fuente>& fuentes)
{
    std::vector<double> cortes;
    cortes.reserve(2 + std::size_t(std::max<qsizetype>(0, fuentes.size() - 1)));
    for (double t : {a, b})
        if (std::isfinite(t))
            cortes.push_back(t);
    for (qsizetype i = 1; i < fuentes.size(); ++i)
        if (std::isfinite(fuentes[i].desde))
            cortes.push_back(fuentes[i].desde);
    std::sort(cortes.begin(), cortes.end());
    cortes.erase(std::unique(cortes.begin(), cortes.end()), cortes.end());
    return cortes;
}

// `p` from `inicio` to `fin`; a later sub-piece is a new piece that starts no division and has
// no transition of its own.
Pieza crearParte(const Pieza& p, double inicio, double fin, bool primera)
{
    Pieza parte = p;
    parte.inicio = inicio;
    parte.fin = fin;
    if (!primera) {
        parte.id = QUuid::createUuid();
        parte.corteAntes = false;
        parte.transicion.reset();
    }
    return parte;
}

// Splits the pieces of `lista` at `cortes`; false when no piece is split. A few splits are made in
// place, so a long list that nothing else shares is neither copied nor reallocated.
bool partir(QList<Pieza>& lista, const std::vector<double>& cortes)
{
    // The cut times strictly inside a piece, beyond the margin of its ends.
    const auto interiores = [&cortes](const Pieza& p) {
        // Most pieces lie clear of every cut: skip the searches for them.
        if (cortes.empty() || !(p.fin - margen > cortes.front() && p.inicio + margen < cortes.back()))
            return std::pair{cortes.end(), cortes.end()};
        const auto primero = std::upper_bound(cortes.begin(), cortes.end(), p.inicio + margen);
        return std::pair{primero, std::lower_bound(primero, cortes.end(), p.fin - margen)};
    };

    qsizetype nuevas = 0;
    for (const Pieza& p : std::as_const(lista)) {
        const auto [primero, ultimo] = interiores(p);
        nuevas += ultimo - primero;
    }
    if (nuevas == 0)
        return false;

    if (nuevas > 8) {
        // Many splits: one pass into a new list beats shifting the tail once per split.
        QList<Pieza> resultado;
        resultado.reserve(lista.size() + nuevas);
        for (const Pieza& p : std::as_const(lista)) {
            const auto [primero, ultimo] = interiores(p);
            double inicio = p.inicio;
            for (auto it = primero; it != ultimo; inicio = *it++)
                resultado.append(crearParte(p, inicio, *it, it == primero));
            resultado.append(crearParte(p, inicio, p.fin, primero == ultimo));
        }
        lista = std::move(resultado);
        return true;
    }

    for (qsizetype i = 0; i < lista.size(); ++i) {
        const auto [primero, ultimo] = interiores(std::as_const(lista)[i]);
        if (primero == ultimo)
            continue;
        const Pieza p = lista.at(i);
        lista[i].fin = *primero;
        lista.insert(i + 1, ultimo - primero, p);
        for (auto it = primero; it != ultimo; ++it)
            lista[++i] = crearParte(p, *it, it + 1 == ultimo ? p.fin : *(it + 1), false);
    }
    return true;
}

// What `ponerPiezas` announces after a change, for the edits that change the list in place.
void avisarPiezas(EdicionVideo& s)
{
    emit s.piezasCambio();
    emit s.cambio();
}

// The layout of the last cut list laid out. The copy shares the list's data, so that buffer
// stays alive and cannot be reused by another list: an equal data pointer means the same pieces.
// Mapping many times between two edits then lays the list out once.
const QList<ComposicionVideo::Ubicacion>& ubicar(const QList<Pieza>& piezas)
{
    thread_local QList<Pieza> ultimas;
    thread_local QList<ComposicionVideo::Ubicacion> ubicaciones;
    if (ultimas.size() != piezas.size() || ultimas.constData() != piezas.constData() || ultimas.isEmpty()) {
        ubicaciones = ComposicionVideo::ubicarPiezas(piezas);
        ultimas = piezas;
    }
    return ubicaciones;
}

// What the pieces play of a range, on the other timeline, in play order: `dePantalla`, the source
// ranges shown from edited `desde` to `hasta`; else where source `desde` to `hasta` plays. Only
// what a piece plays of it counts: a piece that just touches an end (a clip placed between two
// stretches of the same footage) plays none of it. Pieces that play on from each other make one.
QList<std::pair<double, double>> mapearTramos(const QList<Pieza>& piezas,
                                              const QList<ComposicionVideo::Ubicacion>& ubicaciones, double desde,
                                              double hasta, bool dePantalla)
{
    QList<std::pair<double, double>> tramos;
    if (!(desde < hasta))
        return tramos;
    for (qsizetype i = 0, n = piezas.size(); i < n; ++i) {
        const Pieza& p = piezas.at(i);
        const ComposicionVideo::Ubicacion& u = ubicaciones.at(i);
        const double v = velocidadValida(p.velocidad);
        const double a = dePantalla ? std::max(desde, u.inicio) : std::max(desde, p.inicio);
        const double b = dePantalla ? std::min(hasta, u.inicio + u.largo) : std::min(hasta, p.fin);
        if (b - a <= margen)
            continue;
        const double inicio = dePantalla ? std::max(p.inicio, p.inicio + (a - u.inicio) * v) : u.inicio + (a - p.inicio) / v;
        const double fin = dePantalla ? std::min(p.fin, p.inicio + (b - u.inicio) * v)
                                      : std::min(u.inicio + u.largo, u.inicio + (b - p.inicio) / v);
        // On screen a transition overlaps the piece before; on the source a clip may lie anywhere.
        const bool sigue = !tramos.isEmpty()
                        && (dePantalla ? std::abs(tramos.last().second - inicio) < margen
                                       : inicio - tramos.last().second < margen);
        if (sigue)
            tramos.last().second = dePantalla ? fin : std::max(tramos.last().second, fin);
        else
            tramos.append({inicio, fin});
    }
    return tramos;
}

} // namespace

void EdicionVideo::cortarEn(double a, double b)
{
    if (partir(piezas_, tiemposDeCorte(a, b, fuentes_)))
        avisarPiezas(*this);
}

void EdicionVideo::quitarRango(double desde, double hasta)
{
    const bool partida = partir(piezas_, tiemposDeCorte(desde, hasta, fuentes_));
    const auto quitadas = piezas_.removeIf([desde, hasta](const Pieza& p) { return dentroDe(p, desde, hasta); });
    if (partida || quitadas > 0)
        avisarPiezas(*this);
}

void EdicionVideo::silenciarRango(double desde, double hasta)
{
    bool cambia = partir(piezas_, tiemposDeCorte(desde, hasta, fuentes_));
    for (qsizetype i = 0; i < piezas_.size(); ++i) {
        const Pieza& p = std::as_const(piezas_)[i];
        if (dentroDe(p, desde, hasta) && !p.mudo) {
            piezas_[i].mudo = true;
            cambia = true;
        }
    }
    if (cambia)
        avisarPiezas(*this);
}

void EdicionVideo::acelerarRango(double desde, double hasta)
{
    bool cambia = partir(piezas_, tiemposDeCorte(desde, hasta, fuentes_));
    for (qsizetype i = 0; i < piezas_.size(); ++i) {
        const Pieza& p = std::as_const(piezas_)[i];
        if (dentroDe(p, desde, hasta) && p.velocidad != 2) {
            piezas_[i].velocidad = 2;
            cambia = true;
        }
    }
    if (cambia)
        avisarPiezas(*this);
}

double EdicionVideo::pasarATiempoEditado(double t) const
{
    const QList<ComposicionVideo::Ubicacion>& ubicaciones = ubicar(piezas_);
    // Raw arrays: the scan runs on every playhead and mark update, also in debug builds.
    const Pieza* piezas = piezas_.constData();
    const ComposicionVideo::Ubicacion* lugares = ubicaciones.constData();
    const qsizetype n = piezas_.size();
    // The piece that holds t, wherever it plays: a clip placed first lies later on the source.
    for (qsizetype i = 0; i < n; ++i) {
        const Pieza& p = piezas[i];
        if (p.inicio <= t && t <= p.fin)
            return lugares[i].inicio + (t - p.inicio) / velocidadValida(p.velocidad);
    }
    // In a removed gap: where the next kept footage of the same clip starts; past its last kept
    // footage, where that ends. Another clip's footage is no neighbour of this one.
    double desde = -std::numeric_limits<double>::infinity(), hasta = std::numeric_limits<double>::infinity();
    double final = -std::numeric_limits<double>::infinity();
    for (const ComposicionVideo::Fuente& f : fuentes_) {
        final = std::max(final, f.desde + f.duracion);
        if (f.desde <= t && t <= f.desde + f.duracion) {
            desde = f.desde;
            hasta = f.desde + f.duracion;
        }
    }
    if (!fuentes_.isEmpty() && t > final)
        return ComposicionVideo::calcularDuracion(ubicaciones);
    qsizetype siguiente = -1, anterior = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const Pieza& p = piezas[i];
        if (p.inicio > t && p.inicio < hasta && (siguiente < 0 || p.inicio < piezas[siguiente].inicio))
            siguiente = i;
        if (p.fin < t && p.fin >= desde && (anterior < 0 || p.fin > piezas[anterior].fin))
            anterior = i;
    }
    if (siguiente >= 0)
        return lugares[siguiente].inicio;
    if (anterior >= 0)
        return lugares[anterior].inicio + lugares[anterior].largo;
    return ComposicionVideo::calcularDuracion(ubicaciones);
}

double EdicionVideo::pasarATiempoFuente(double t) const
{
    if (!std::isfinite(t) || piezas_.isEmpty())
        return 0;
    const QList<ComposicionVideo::Ubicacion>& ubicaciones = ubicar(piezas_);
    const Pieza* piezas = piezas_.constData();
    const ComposicionVideo::Ubicacion* lugares = ubicaciones.constData();
    for (qsizetype i = 0, n = piezas_.size(); i < n; ++i) {
        const ComposicionVideo::Ubicacion& u = lugares[i];
        if (u.inicio + u.largo >= t)
            return piezas[i].inicio + std::max(0.0, t - u.inicio) * velocidadValida(piezas[i].velocidad);
    }
    return piezas_.back().fin;
}

double EdicionVideo::ubicarMomento(double t, std::optional<double> cerca) const
{
    const QList<ComposicionVideo::Ubicacion>& ubicaciones = ubicar(piezas_);
    std::optional<double> elegido;
    bool sigue = false;
    for (qsizetype i = 0, n = piezas_.size(); i < n; ++i) {
        const Pieza& p = piezas_.at(i);
        if (!(p.inicio - margen <= t && t <= p.fin + margen))
            continue;
        const double enPantalla =
            ubicaciones.at(i).inicio + (std::clamp(t, p.inicio, p.fin) - p.inicio) / velocidadValida(p.velocidad);
        // The same footage can show twice: on either side of a clip placed where one piece ends
        // and the next starts.
        const bool siguePieza = t < p.fin - margen;
        const bool mejor = !elegido || (cerca ? std::abs(enPantalla - *cerca) < std::abs(*elegido - *cerca) : siguePieza && !sigue);
        if (mejor) {
            elegido = enPantalla;
            sigue = siguePieza;
        }
    }
    return elegido.value_or(pasarATiempoEditado(t));
}

bool EdicionVideo::marcarDivisionEn(double t)
{
    // A point on a cut divides between the pieces on either side of it; inside a piece, that piece
    // is split where it plays at t, whatever else shows the same footage.
    const auto frontera = [this, t] {
        const QList<ComposicionVideo::Ubicacion>& ubicaciones = ubicar(piezas_);
        for (qsizetype i = 1, n = piezas_.size(); i < n; ++i)
            if (std::abs(ubicaciones.at(i).inicio - t) <= 0.03)
                return i;
        return qsizetype(-1);
    };
    qsizetype i = frontera();
    if (i < 0) {
        const QList<ComposicionVideo::Ubicacion> ubicaciones = ubicar(piezas_);
        for (qsizetype j = 0, n = piezas_.size(); j < n && i < 0; ++j) {
            const ComposicionVideo::Ubicacion& u = ubicaciones.at(j);
            if (!(u.inicio < t && t < u.inicio + u.largo))
                continue;
            const Pieza p = piezas_.at(j);
            const double s = p.inicio + (t - u.inicio) * velocidadValida(p.velocidad);
            if (!(p.inicio + margen < s && s < p.fin - margen))
                break;
            piezas_[j].fin = s;
            piezas_.insert(j + 1, crearParte(p, s, p.fin, false));
            i = j + 1;
        }
    }
    if (i <= 0)
        return false;
    piezas_[i].corteAntes = true;
    avisarPiezas(*this);
    return true;
}

QList<std::pair<double, double>> EdicionVideo::pasarATramosFuente(double desde, double hasta) const
{
    return mapearTramos(piezas_, ubicar(piezas_), desde, hasta, true);
}

QList<std::pair<double, double>> EdicionVideo::pasarATramosEditados(double desde, double hasta) const
{
    return mapearTramos(piezas_, ubicar(piezas_), desde, hasta, false);
}

std::optional<std::pair<double, double>> EdicionVideo::ubicarPieza(const QUuid& id) const
{
    const QList<ComposicionVideo::Ubicacion>& ubicaciones = ubicar(piezas_);
    for (qsizetype i = 0, n = piezas_.size(); i < n; ++i)
        if (piezas_.at(i).id == id)
            return std::pair{ubicaciones.at(i).inicio, ubicaciones.at(i).inicio + ubicaciones.at(i).largo};
    return std::nullopt;
}

QList<std::pair<double, double>> EdicionVideo::ubicarDivisiones() const
{
    const QList<ComposicionVideo::Ubicacion>& ubicaciones = ubicar(piezas_);
    QList<std::pair<double, double>> divisiones;
    for (qsizetype i = 0, n = piezas_.size(); i < n; ++i) {
        const ComposicionVideo::Ubicacion& u = ubicaciones.at(i);
        if (divisiones.isEmpty() || piezas_.at(i).corteAntes)
            divisiones.append({u.inicio, u.inicio + u.largo});
        else
            divisiones.last().second = std::max(divisiones.last().second, u.inicio + u.largo);
    }
    return divisiones;
}

QHash<QUuid, std::pair<double, double>> EdicionVideo::fotografiarPiezas() const
{
    const QSet<QUuid> destino = elegirPiezasDestino(false);
    QHash<QUuid, std::pair<double, double>> piezas;
    for (const Pieza& p : piezas_)
        if (destino.contains(p.id))
            piezas.insert(p.id, {p.inicio, p.fin});
    return piezas;
}

QSet<QUuid> EdicionVideo::buscarPiezasDe(const QHash<QUuid, std::pair<double, double>>& preguntadas) const
{
    const auto solapan = [](double a0, double a1, double b0, double b1) {
        return std::min(a1, b1) - std::max(a0, b0) > margen;
    };
    // The asked pieces still there, on their source ranges now.
    QList<std::pair<double, double>> siguen;
    for (const Pieza& p : piezas_)
        if (preguntadas.contains(p.id))
            siguen.append({p.inicio, p.fin});
    QSet<QUuid> halladas;
    for (const Pieza& p : piezas_) {
        if (preguntadas.contains(p.id)) {
            halladas.insert(p.id);
            continue;
        }
        // A split keeps the id on its first part only: the other parts of the same footage are
        // found by their source range, whether or not that first part is still there. Footage that
        // an asked piece still shows is a copy, not a part of it.
        const bool deLoPreguntado = std::any_of(preguntadas.cbegin(), preguntadas.cend(), [&](const auto& t) {
            return solapan(p.inicio, p.fin, t.first, t.second);
        });
        const bool copia = std::any_of(siguen.cbegin(), siguen.cend(),
                                       [&](const auto& t) { return solapan(p.inicio, p.fin, t.first, t.second); });
        if (deLoPreguntado && !copia)
            halladas.insert(p.id);
    }
    return halladas;
}

QList<QList<EdicionVideo::Pieza>> EdicionVideo::agruparDivisiones() const
{
    QList<QList<Pieza>> grupos;
    for (const Pieza& p : piezas_) {
        if (grupos.isEmpty() || p.corteAntes)
            grupos.append(QList<Pieza>{});
        grupos.back().append(p);
    }
    return grupos;
}

void EdicionVideo::marcarTramosFuente(const QList<std::pair<double, double>>& tramos)
{
    QList<std::pair<double, double>> marcas;
    marcas.reserve(tramos.size());
    for (const auto& [desde, hasta] : tramos) {
        // A stretch is marked wherever its footage plays; a moment (a division), or a stretch just
        // taken out, where the footage after it now plays.
        const QList<std::pair<double, double>> enPantalla = pasarATramosEditados(desde, hasta);
        if (enPantalla.isEmpty()) {
            const double t = pasarATiempoEditado(desde);
            marcas.append({t, t});
        }
        marcas += enPantalla;
    }
    marcarTramos(marcas);
}
