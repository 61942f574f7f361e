#include "video/model/Casos.h"
#include "video/operations/Manejador.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace {

using Pieza = EdicionVideo::Pieza;
using Operacion = EdicionVideo::Operacion;
using Tipo = EdicionVideo::Paso::Tipo;

// Pieces this close to the ends of a trim range count as reaching them.
constexpr double margen = 0.01;
// A trim range this short or shorter is taken as a slip of the tongue.
constexpr double recorteMinimo = 0.3;
// Playback resumes this long before a change, so the change is seen.
constexpr double antesDelCambio = 1.5;
// Removing more than this share of the source is asked first.
constexpr double limiteQuitar = 0.6;

const QString iconoRecorte = QStringLiteral("film");

QString escribirTramo(double desde, double hasta)
{
    return formatearMinutosSegundos(desde) + QChar(0x2013) + formatearMinutosSegundos(hasta);
}

// A new piece with the neutral look, for footage brought back by a trim.
Pieza crearRelleno(double inicio, double fin)
{
    Pieza p;
    p.inicio = inicio;
    p.fin = fin;
    return p;
}

QString verboDe(Operacion operacion)
{
    switch (operacion) {
    case Operacion::dejar: return QStringLiteral("Dejé solo");
    case Operacion::silenciar: return QStringLiteral("Silencié");
    case Operacion::acelerar: return QStringLiteral("Aceleré");
    default: return QStringLiteral("Quité");
    }
}

QString yaNoEsta(const QList<EdicionVideo::Tramo>& tramos)
{
    if (tramos.size() == 1)
        return QStringLiteral("Ese tramo (") + escribirTramo(tramos.front().first, tramos.front().second)
             + QStringLiteral(") ya no está en el vídeo: lo quitaste antes. No cambié nada.");
    return QStringLiteral("Esos tramos ya no están en el vídeo: los quitaste antes. No cambié nada.");
}

// Source seconds of the pieces inside the ranges, overlapping ranges counted once.
double metrajeDe(const QList<Pieza>& piezas, const QList<EdicionVideo::Tramo>& tramos)
{
    QList<EdicionVideo::Tramo> juntos = tramos;
    std::sort(juntos.begin(), juntos.end());
    QList<EdicionVideo::Tramo> unidos;
    for (const EdicionVideo::Tramo& t : std::as_const(juntos)) {
        if (!unidos.isEmpty() && t.first <= unidos.last().second)
            unidos.last().second = std::max(unidos.last().second, t.second);
        else
            unidos.append(t);
    }
    double total = 0;
    for (const Pieza& p : piezas)
        for (const auto& [desde, hasta] : std::as_const(unidos))
            total += std::max(0.0, std::min(p.fin, hasta) - std::max(p.inicio, desde));
    return total;
}

double conservadoDe(const QList<Pieza>& piezas)
{
    double total = 0;
    for (const Pieza& p : piezas)
        total += std::max(0.0, p.fin - p.inicio);
    return total;
}

// The answer to the question before removing most of the video: "si" confirms the step for as
// much as the question said and runs the edit again; anything else leaves the video as it was.
std::function<void(const QString&)> confirmarAntes(EdicionVideo* sesion, std::optional<QUuid> id, Operacion operacion,
                                                   int paso, EdicionVideo::Confirmacion alcance,
                                                   std::function<void(EdicionVideo&)> repetir)
{
    return crearManejador(sesion, paso, id,
                          [operacion, paso, alcance, repetir = std::move(repetir)](EdicionVideo& s, const QString& clave) {
                              if (clave != u"si") {
                                  s.cerrarPaso(paso, Tipo::nada, QStringLiteral("No quité nada."), darIcono(operacion));
                                  return;
                              }
                              s.confirmarPaso(paso, alcance);
                              repetir(s);
                          });
}

} // namespace

QCoro::Task<> EdicionVideo::recortarA(int paso, double desde, double hasta)
{
    auto tarea = recortarARango(paso, desde, std::min(hasta, duracion_));
    co_await std::move(tarea);
}

QCoro::Task<> EdicionVideo::recortarARango(int paso, double desde, double hasta, std::optional<Tramo> dicho)
{
    const auto cerrar = prepararCierre(paso);
    if (hasta - desde <= recorteMinimo) {
        cerrar(Tipo::nada, QStringLiteral("Ese rango es muy corto."), iconoRecorte);
        co_return;
    }
    recordar(QStringLiteral("Recortar"));
    QHash<int, QString> operaciones = operacionDe_;
    operaciones.insert(paso, valorCrudo(Operacion::dejar));
    ponerOperacionDe(operaciones);

    QList<Pieza> lista;
    for (const Pieza& p : std::as_const(piezas_)) {
        if (!(p.fin > desde + margen && p.inicio < hasta - margen))
            continue;
        Pieza q = p;
        if (q.inicio < desde) {
            q.inicio = desde;
            q.corteAntes = false;
        }
        q.fin = std::min(q.fin, hasta);
        lista.append(q);
    }
    if (lista.isEmpty()) {
        lista.append(crearRelleno(desde, hasta));
    } else {
        // The ends of the range come back even when they were removed before.
        if (lista.first().inicio > desde + margen)
            lista.prepend(crearRelleno(desde, lista.first().inicio));
        if (lista.last().fin < hasta - margen)
            lista.append(crearRelleno(lista.last().fin, hasta));
    }
    lista.first().corteAntes = false;
    ponerPiezas(lista);
    ponerUltimo(Ultimo{Operacion::dejar, desde, hasta});
    largoUltimo_ = historial_.size();

    QPointer<EdicionVideo> yo(this);
    auto reconstruccion = reconstruir(desde);
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    marcarTramosFuente({{desde, hasta}});
    const Tramo nombrado = dicho.value_or(Tramo{desde, hasta});
    cerrar(Tipo::hecho, QStringLiteral("Recorté el vídeo a ") + escribirTramo(nombrado.first, nombrado.second) + u'.',
           iconoRecorte);
}

EdicionVideo::Mitades EdicionVideo::calcularMitades(double mitad, double total) const
{
    return Mitades{mitad, total, pasarATramosFuente(0, mitad), pasarATramosFuente(mitad, total)};
}

QCoro::Task<> EdicionVideo::dejarMitad(int paso, QString clave, double mitad, std::optional<double> total)
{
    auto tarea = dejarMitad(paso, clave, calcularMitades(mitad, total.value_or(obtenerDuracionEditada())));
    co_await std::move(tarea);
}

QCoro::Task<> EdicionVideo::dejarMitad(int paso, QString clave, Mitades mitades)
{
    const auto cerrar = prepararCierre(paso);
    // The halves are the footage the question showed: whatever was cut, sped up or added since,
    // the answer keeps what that half showed and takes out only what the other one showed.
    const bool primera = clave == u"1";
    const double desde = primera ? 0 : mitades.mitad;
    const double hasta = primera ? mitades.mitad : mitades.total;
    const QList<Tramo>& quedan = primera ? mitades.primera : mitades.segunda;
    const QList<Tramo>& otros = primera ? mitades.segunda : mitades.primera;
    if (hasta <= desde || quedan.isEmpty()) {
        cerrar(Tipo::nada, QStringLiteral("Esa parte no tiene duración."), iconoRecorte);
        co_return;
    }
    if (metrajeEn(quedan) <= margen) {
        cerrar(Tipo::nada, yaNoEsta({{desde, hasta}}), iconoRecorte);
        co_return;
    }
    // The other half already gone: there is nothing to take out, and no step to record.
    if (metrajeEn(otros) <= margen) {
        cerrar(Tipo::nada,
               QStringLiteral("Ya no quedaba nada fuera de ") + escribirTramo(desde, hasta)
                   + QStringLiteral(": no cambié nada."),
               iconoRecorte);
        co_return;
    }
    recordar(obtenerNombre(Operacion::dejar));
    for (const auto& [a, b] : otros)
        quitarRango(a, b);
    // Only a half of one stretch of footage is a cut that can be moved a little.
    if (quedan.size() == 1)
        ponerUltimo(Ultimo{Operacion::dejar, quedan.front().first, quedan.front().second});
    else
        ponerUltimo(std::nullopt);
    largoUltimo_ = historial_.size();

    QPointer<EdicionVideo> yo(this);
    auto reconstruccion = reconstruir(0);
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    marcarTramosFuente(quedan);
    cerrar(Tipo::hecho, QStringLiteral("Dejé solo ") + escribirTramo(desde, hasta) + u'.', iconoRecorte);
}

double EdicionVideo::empezarEnPantalla(const QList<Tramo>& tramos) const
{
    std::optional<double> inicio;
    for (const auto& [desde, hasta] : tramos) {
        const QList<Tramo> enPantalla = pasarATramosEditados(desde, hasta);
        const double t = enPantalla.isEmpty() ? pasarATiempoEditado(desde) : enPantalla.first().first;
        inicio = std::min(inicio.value_or(t), t);
    }
    return inicio.value_or(0);
}

QCoro::Task<> EdicionVideo::aplicarATramo(Operacion operacion, int paso, std::optional<QString> etiqueta,
                                          double desde, double hasta)
{
    const auto cerrar = prepararCierre(paso);
    if (hasta <= desde) {
        cerrar(Tipo::nada, QStringLiteral("Esa parte no tiene duración."), darIcono(operacion));
        co_return;
    }
    if (frenarTramos(operacion, paso, {{desde, hasta}}, [operacion, paso, etiqueta, desde, hasta](EdicionVideo& sesion) {
            sesion.aplicarATramo(operacion, paso, etiqueta, desde, hasta);
        }))
        co_return;
    // Named as the user saw it, before it changes; footage no longer on screen by its own times.
    QString rango = escribirEnPantalla(desde, hasta).join(QStringLiteral(", "));
    if (rango.isEmpty())
        rango = escribirTramo(desde, hasta);
    // The player goes back to just before the change on screen, where the stretch played first.
    const double vuelta = std::max(0.0, empezarEnPantalla({{desde, hasta}}) - antesDelCambio);
    recordar(obtenerNombre(operacion));
    switch (operacion) {
    case Operacion::dejar:
        quitarRango(0, desde);
        quitarRango(hasta, duracion_);
        break;
    case Operacion::silenciar: silenciarRango(desde, hasta); break;
    case Operacion::acelerar: acelerarRango(desde, hasta); break;
    default: quitarRango(desde, hasta); break;
    }
    ponerUltimo(Ultimo{operacion, desde, hasta});
    largoUltimo_ = historial_.size();

    QPointer<EdicionVideo> yo(this);
    auto reconstruccion = operacion == Operacion::dejar ? reconstruir(0) : reconstruirEnPantalla(vuelta);
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    marcarTramosFuente({{desde, hasta}});
    QString respuesta = verboDe(operacion) + u' ' + rango;
    respuesta += operacion == Operacion::acelerar ? QStringLiteral(" al doble.") : QStringLiteral(".");
    if (etiqueta) {
        respuesta[0] = respuesta[0].toLower();
        respuesta = *etiqueta + QStringLiteral(": ") + respuesta;
    }
    cerrar(Tipo::hecho, respuesta, darIcono(operacion));
}

QStringList EdicionVideo::escribirEnPantalla(double desde, double hasta) const
{
    QStringList vistos;
    for (const auto& [a, b] : pasarATramosEditados(desde, hasta))
        vistos.append(escribirTramo(a, b));
    return vistos;
}

EdicionVideo::TramoEnPantalla EdicionVideo::fijarEnPantalla(double desde, double hasta) const
{
    TramoEnPantalla tramo{desde, hasta, pasarATramosFuente(desde, hasta), pasarATramosFuente(0, desde)};
    tramo.fuera += pasarATramosFuente(hasta, obtenerDuracionEditada());
    return tramo;
}

QCoro::Task<> EdicionVideo::aplicarEnPantalla(Operacion operacion, int paso, TramoEnPantalla tramo, bool recortar)
{
    const auto cerrar = prepararCierre(paso);
    const QString icono = recortar ? iconoRecorte : darIcono(operacion);
    const bool dejar = operacion == Operacion::dejar;
    if (!(tramo.desde < tramo.hasta) || tramo.muestra.isEmpty()) {
        cerrar(Tipo::nada, QStringLiteral("Esa parte no tiene duración."), icono);
        co_return;
    }
    // Named as it showed, not by the footage behind it.
    if (metrajeEn(tramo.muestra) <= margen) {
        cerrar(Tipo::nada, yaNoEsta({{tramo.desde, tramo.hasta}}), icono);
        co_return;
    }
    if (dejar && metrajeEn(tramo.fuera) <= margen) {
        cerrar(Tipo::nada,
               QStringLiteral("Ya no quedaba nada fuera de ") + escribirTramo(tramo.desde, tramo.hasta)
                   + QStringLiteral(": no cambié nada."),
               icono);
        co_return;
    }
    // A trim keeps what it names without asking, however little that is.
    if (!recortar && frenarTramos(operacion, paso, tramo.muestra, [operacion, paso, tramo](EdicionVideo& sesion) {
            sesion.aplicarEnPantalla(operacion, paso, tramo);
        }))
        co_return;
    if (recortar) {
        QHash<int, QString> operaciones = operacionDe_;
        operaciones.insert(paso, valorCrudo(Operacion::dejar));
        ponerOperacionDe(operaciones);
    }
    // Only a stretch of one run of the source is a cut that can be moved a little: runs that follow
    // each other on the source with nothing kept between them (a stretch across an earlier cut) are
    // one.
    std::optional<Tramo> corrido;
    const bool enOrden = std::is_sorted(tramo.muestra.cbegin(), tramo.muestra.cend());
    if (enOrden) {
        const Tramo extremos{tramo.muestra.front().first, tramo.muestra.back().second};
        if (metrajeEn({extremos}) <= metrajeEn(tramo.muestra) + margen)
            corrido = extremos;
    }
    const double vuelta = std::max(0.0, empezarEnPantalla(tramo.muestra) - antesDelCambio);
    recordar(recortar ? QStringLiteral("Recortar") : obtenerNombre(operacion));
    // Only what the rest of the video showed goes: a clip added since stays.
    for (const auto& [a, b] : std::as_const(dejar ? tramo.fuera : tramo.muestra)) {
        if (operacion == Operacion::silenciar)
            silenciarRango(a, b);
        else if (operacion == Operacion::acelerar)
            acelerarRango(a, b);
        else
            quitarRango(a, b);
    }
    ponerUltimo(corrido ? std::optional(Ultimo{operacion, corrido->first, corrido->second}) : std::nullopt);
    largoUltimo_ = historial_.size();

    QPointer<EdicionVideo> yo(this);
    auto reconstruccion = dejar ? reconstruir(0) : reconstruirEnPantalla(vuelta);
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    marcarTramosFuente(tramo.muestra);
    const QString rango = escribirTramo(tramo.desde, tramo.hasta);
    if (recortar)
        cerrar(Tipo::hecho, QStringLiteral("Recorté el vídeo a ") + rango + u'.', icono);
    else
        cerrar(Tipo::hecho,
               verboDe(operacion) + u' ' + rango
                   + (operacion == Operacion::acelerar ? QStringLiteral(" al doble.") : QStringLiteral(".")),
               icono);
}

QCoro::Task<> EdicionVideo::aplicarAParte(Operacion operacion, int paso, Parte parte)
{
    auto tarea = aplicarATramo(operacion, paso, std::nullopt, parte.inicio, parte.fin);
    co_await std::move(tarea);
}

QCoro::Task<> EdicionVideo::aplicarATramos(Operacion operacion, QList<Tramo> tramos, int paso, QString etiqueta)
{
    const auto cerrar = prepararCierre(paso);
    // Callers never pass an empty list; one would have nothing to act on.
    if (tramos.isEmpty()) {
        cerrar(Tipo::nada, QStringLiteral("Esa parte no tiene duración."), darIcono(operacion));
        co_return;
    }
    if (frenarTramos(operacion, paso, tramos, [operacion, paso, tramos, etiqueta](EdicionVideo& sesion) {
            sesion.aplicarATramos(operacion, tramos, paso, etiqueta);
        }))
        co_return;
    // Named where the user saw them, before they change; what is already gone is not named.
    QStringList lista;
    for (const auto& [desde, hasta] : std::as_const(tramos))
        lista += escribirEnPantalla(desde, hasta);
    // The player goes back to where the first stretch played on screen.
    const double vuelta = empezarEnPantalla(tramos);
    recordar(obtenerNombre(operacion));
    switch (operacion) {
    case Operacion::dejar: {
        QList<Tramo> huecos;
        double l = 0;
        for (const auto& [desde, hasta] : std::as_const(tramos)) {
            if (desde > l)
                huecos.append({l, desde});
            l = std::max(l, hasta);
        }
        if (duracion_ > l)
            huecos.append({l, duracion_});
        // From the last, so earlier gaps are not disturbed by the splits of later ones.
        for (auto it = huecos.crbegin(); it != huecos.crend(); ++it)
            quitarRango(it->first, it->second);
        break;
    }
    case Operacion::silenciar:
    case Operacion::acelerar:
        for (const auto& [desde, hasta] : std::as_const(tramos)) {
            if (operacion == Operacion::silenciar)
                silenciarRango(desde, hasta);
            else
                acelerarRango(desde, hasta);
        }
        break;
    default:
        for (auto it = tramos.crbegin(); it != tramos.crend(); ++it)
            quitarRango(it->first, it->second);
        break;
    }

    QPointer<EdicionVideo> yo(this);
    auto reconstruccion =
        operacion == Operacion::dejar ? reconstruir(tramos.first().first) : reconstruirEnPantalla(vuelta);
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    marcarTramosFuente(tramos);
    const QString cuenta =
        lista.size() == 1 ? QStringLiteral("el tramo") : QString::number(lista.size()) + QStringLiteral(" tramos");
    cerrar(Tipo::hecho,
           verboDe(operacion) + u' ' + cuenta + u' ' + etiqueta + QStringLiteral(": ") + lista.join(QStringLiteral(", "))
               + u'.',
           darIcono(operacion));
}

std::function<void(const QString&)> EdicionVideo::elegirMitad(int paso, double mitad)
{
    // The halves the options showed, whatever changes in the video before the answer.
    const Mitades mitades = calcularMitades(mitad, obtenerDuracionEditada());
    return crearManejador(this, paso, idDePaso(paso), [paso, mitades](EdicionVideo& sesion, const QString& clave) {
        sesion.dejarMitad(paso, clave, mitades);
    });
}

std::function<void(const QString&)> EdicionVideo::elegirTramo(Operacion operacion, int paso,
                                                               QList<std::pair<QString, Tramo>> tramos)
{
    return crearManejador(this, paso, idDePaso(paso),
                          [operacion, paso, tramos = std::move(tramos)](EdicionVideo& sesion, const QString& clave) {
                              for (const auto& [valor, tramo] : tramos) {
                                  if (valor == clave) {
                                      sesion.aplicarATramo(operacion, paso, std::nullopt, tramo.first, tramo.second);
                                      return;
                                  }
                              }
                          });
}

std::function<void(const QString&)> EdicionVideo::elegirEnPantalla(Operacion operacion, int paso,
                                                                   QList<std::pair<QString, TramoEnPantalla>> tramos)
{
    return crearManejador(this, paso, idDePaso(paso),
                          [operacion, paso, tramos = std::move(tramos)](EdicionVideo& sesion, const QString& clave) {
                              for (const auto& [valor, tramo] : tramos) {
                                  if (valor == clave) {
                                      sesion.aplicarEnPantalla(operacion, paso, tramo);
                                      return;
                                  }
                              }
                          });
}

std::function<void(const QString&)> EdicionVideo::elegirParte(Operacion operacion, int paso)
{
    return elegirParte(operacion, paso, partes_);
}

std::function<void(const QString&)> EdicionVideo::elegirParte(Operacion operacion, int paso, QList<Parte> ofrecidas)
{
    return crearManejador(this, paso, idDePaso(paso),
                          [operacion, paso, ofrecidas = std::move(ofrecidas)](EdicionVideo& sesion, const QString& clave) {
                              for (const Parte& parte : ofrecidas) {
                                  if (parte.id == clave) {
                                      sesion.aplicarAParte(operacion, paso, parte);
                                      return;
                                  }
                              }
                          });
}

std::function<void(const QString&)> EdicionVideo::confirmarQuitar(Operacion operacion, int paso, QList<Tramo> tramos,
                                                                  QString etiqueta)
{
    // Covers what the edit would remove as it stands now.
    const double dentro = metrajeEn(tramos);
    const double conservado = metrajeConservado();
    const double seVa = operacion == Operacion::quitar ? dentro : operacion == Operacion::dejar ? conservado - dentro : 0;
    return confirmarAntes(this, idDePaso(paso), operacion, paso, {seVa, conservado - seVa <= margen},
                          [operacion, paso, tramos = std::move(tramos),
                                                  etiqueta = std::move(etiqueta)](EdicionVideo& sesion) {
        sesion.aplicarATramos(operacion, tramos, paso, etiqueta);
    });
}

bool EdicionVideo::frenarTramos(Operacion operacion, int paso, const QList<Tramo>& tramos,
                                std::function<void(EdicionVideo&)> repetir, const QList<Pieza>* sobre)
{
    const QList<Pieza>& piezas = sobre ? *sobre : piezas_;
    const double dentro = metrajeDe(piezas, tramos);
    // An edit of footage that is already gone would change nothing and still claim it did.
    if (dentro <= margen) {
        cerrarPaso(paso, Tipo::nada, yaNoEsta(tramos), darIcono(operacion));
        return true;
    }
    const double conservado = conservadoDe(piezas);
    const double seVa = operacion == Operacion::quitar  ? dentro
                        : operacion == Operacion::dejar ? conservado - dentro
                                                        : 0;
    if (seVa <= margen)
        return false;
    // What would remain of the whole edit counts, not only this request's stretch: a few seconds
    // can be all that an earlier request left.
    const bool vaciaria = conservado - seVa <= margen;
    // Most of the video the user sees, not of the footage it came from: an earlier cut made it shorter.
    const double enPantalla = ComposicionVideo::calcularDuracion(ComposicionVideo::ubicarPiezas(piezas));
    if (!vaciaria && seVa <= limiteQuitar * enPantalla)
        return false;
    // A «Sí» given earlier covers what it was asked about; an edit made since that leaves more to
    // go, or nothing at all, is asked about again.
    if (cubreConfirmacion(paso, {seVa, vaciaria}))
        return false;
    // Leaving nothing is said as such, even when it is also most of the source.
    anotarTraza(paso, Bitacora::Traza::Tipo::regla,
                vaciaria ? QStringLiteral("No quedaría nada del vídeo → confirmar antes")
                         : QStringLiteral("Quitaría más del 60 % del vídeo → confirmar antes"));
    QString pregunta;
    if (!vaciaria) {
        pregunta = QStringLiteral("Eso quita ") + formatearParteDe(seVa, enPantalla) + QStringLiteral(" de ") + formatearDuracion(enPantalla)
                 + QStringLiteral(": casi todo el vídeo.");
    } else if (conservado >= duracion_ - margen) {
        pregunta = QStringLiteral("Eso quita todo el vídeo (") + formatearDuracion(seVa) + QStringLiteral(").");
    } else {
        pregunta = QStringLiteral("Eso quita todo lo que queda del vídeo (") + formatearDuracion(seVa) + QStringLiteral(").");
    }
    preguntarEnPaso(paso, pregunta + QStringLiteral(" ¿Lo hago igual?"),
                    {{QStringLiteral("si"), QStringLiteral("Sí, hazlo")}, {QStringLiteral("no"), QStringLiteral("No")}},
                    confirmarAntes(this, idDePaso(paso), operacion, paso, {seVa, vaciaria}, std::move(repetir)));
    return true;
}

bool EdicionVideo::cubreConfirmacion(int paso, Confirmacion ahora) const
{
    if (!confirmado_.contains(paso))
        return false;
    // A step confirmed without saying how much covers most of the video, never all that is left.
    const Confirmacion dicha = confirmaciones_.value(paso, {std::numeric_limits<double>::infinity(), false});
    return (dicha.vaciaria || !ahora.vaciaria) && ahora.seVa <= dicha.seVa + margen;
}

void EdicionVideo::confirmarPaso(int paso, Confirmacion alcance)
{
    confirmaciones_.insert(paso, alcance);
    QSet<int> confirmado = confirmado_;
    confirmado.insert(paso);
    ponerConfirmado(confirmado);
}

QString EdicionVideo::formatearParteDe(double parte, double total)
{
    // In tenths when whole seconds would read as all of it («30 s de 30 s»).
    if (parte < total && formatearDuracion(parte) == formatearDuracion(total))
        return QLocale(QStringLiteral("es_PR")).toString(parte, 'f', 1) + QStringLiteral(" s");
    return formatearDuracion(parte);
}

double EdicionVideo::metrajeEn(const QList<Tramo>& tramos) const { return metrajeDe(piezas_, tramos); }

double EdicionVideo::metrajeConservado() const { return conservadoDe(piezas_); }

std::optional<EdicionVideo::Parte> EdicionVideo::buscarParte(const QString& id) const
{
    for (const Parte& p : partes_)
        if (p.id == id)
            return p;
    return std::nullopt;
}

bool EdicionVideo::conservaParte(const Parte& parte) const
{
    if (parte.pausa || parte.texto.isEmpty())
        return false;
    return std::any_of(piezas_.cbegin(), piezas_.cend(), [&parte](const Pieza& p) {
        return p.fin > parte.inicio + 0.05 && p.inicio < parte.fin - 0.05;
    });
}

QString EdicionVideo::describirParte(const Parte& parte) const
{
    QString texto;
    if (parte.inicio < 0.15 * duracion_)
        texto = QStringLiteral("Al principio: ");
    else if (parte.fin > 0.85 * duracion_)
        texto = QStringLiteral("Al final: ");
    if (parte.pausa)
        return texto + QStringLiteral("Pausa sin hablar (") + formatearMinutosSegundos(parte.inicio) + u')';
    if (!parte.texto.isEmpty())
        return texto + QChar(0x00AB) + parte.texto + QChar(0x00BB);
    return texto + QStringLiteral("Del ") + formatearMinutosSegundos(parte.inicio) + QStringLiteral(" al ")
         + formatearMinutosSegundos(parte.fin);
}

QString EdicionVideo::describirTramoHablado(const Parte& parte, bool alFinal)
{
    return QStringLiteral("lo ") + (alFinal ? QStringLiteral("último") : QStringLiteral("primero"))
         + QStringLiteral(" que se dice (") + QChar(0x00AB) + parte.texto + QChar(0x00BB) + QStringLiteral(") ")
         + (alFinal ? QStringLiteral("hasta el final") : QStringLiteral("desde el principio"));
}
