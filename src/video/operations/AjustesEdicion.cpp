#include "video/model/Casos.h"
#include "video/operations/Manejador.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

using Pieza = EdicionVideo::Pieza;
using Operacion = EdicionVideo::Operacion;
using Ajuste = EdicionVideo::Ajuste;
using Tipo = EdicionVideo::Paso::Tipo;

// A division this close to either end would leave a part too short to be worth a file.
constexpr double margenExtremos = 0.3;

const QString corteCambiado = QStringLiteral("Ese corte ya cambió: no ajusté nada.");

// What an adjustment that the ends of the source keep from moving says.
QString nadaQueMover(Ajuste ajuste)
{
    switch (ajuste) {
    case Ajuste::antes: return QStringLiteral("Ese corte ya empieza al principio: no cambié nada.");
    case Ajuste::mas: return QStringLiteral("Ese corte ya va del principio al final: no cambié nada.");
    default: return QStringLiteral("Ese corte ya está así: no cambié nada.");
    }
}

QString contarPartes(qsizetype n)
{
    return n == 1 ? QStringLiteral("es 1 parte") : QStringLiteral("son ") + QString::number(n) + QStringLiteral(" partes");
}

} // namespace

QString EdicionVideo::etiquetaDe(Ajuste ajuste)
{
    switch (ajuste) {
    case Ajuste::mas: return QStringLiteral("Un poco más");
    case Ajuste::menos: return QStringLiteral("Un poco menos");
    case Ajuste::antes: return QStringLiteral("Que empiece antes");
    case Ajuste::despues: return QStringLiteral("Que empiece después");
    }
    return {};
}

EdicionVideo::Tramo EdicionVideo::calcularAjuste(Ajuste ajuste, double inicio, double fin)
{
    switch (ajuste) {
    case Ajuste::mas: return {inicio - 0.5, fin + 0.5};
    case Ajuste::menos: return {inicio + 0.5, fin - 0.5};
    case Ajuste::antes: return {inicio - 1, fin};
    case Ajuste::despues: return {inicio + 1, fin};
    }
    return {inicio, fin};
}

std::optional<EdicionVideo::Ultimo> EdicionVideo::ultimoVigente() const
{
    // Any step recorded or undone after the edit means its step is no longer the newest.
    if (!ultimo_ || !largoUltimo_ || *largoUltimo_ != historial_.size())
        return std::nullopt;
    return ultimo_;
}

QCoro::Task<> EdicionVideo::ajustarUltimo(Operacion operacion, int paso, Ajuste ajuste, double desde, double hasta)
{
    const auto cerrar = prepararCierre(paso);
    // Taking back a step that is not the last edit's would undo some other change for good.
    if (!ultimoVigente()) {
        cerrar(Tipo::nada, QStringLiteral("Todavía no hay un corte que ajustar."), darIcono(Operacion::ajustar));
        co_return;
    }
    desde = std::max(0.0, desde);
    hasta = std::min(hasta, duracion_);
    // Checked before taking the edit back, so a refusal keeps the user's cut.
    if (hasta <= desde) {
        cerrar(Tipo::nada, QStringLiteral("Esa parte no tiene duración."), darIcono(operacion));
        co_return;
    }
    const Ultimo ajustado = *ultimoVigente();
    // Clipped to the source, the new range may be the old one: redoing it would claim a change.
    if (desde == ajustado.inicio && hasta == ajustado.fin) {
        cerrar(Tipo::nada, nadaQueMover(ajuste), darIcono(Operacion::ajustar));
        co_return;
    }
    // Judged on the edit as it stood before the cut being adjusted, and before that cut is taken
    // back: a refusal, or a question left unanswered, keeps the cut and its undo step as they are.
    const QList<Pieza> sinElCorte = historial_.isEmpty() ? piezas_ : historial_.last().piezas;
    const qsizetype largo = historial_.size();
    const auto repetir = [operacion, paso, ajuste, desde, hasta, ajustado, largo](EdicionVideo& sesion) {
        // Another edit made while the question waited is not the cut the answer was about.
        if (!sesion.esCorteVigente(ajustado, largo)) {
            sesion.rechazarCorteCambiado(paso);
            return;
        }
        sesion.ajustarUltimo(operacion, paso, ajuste, desde, hasta);
    };
    if (frenarTramos(operacion, paso, {{desde, hasta}}, repetir, &sinElCorte))
        co_return;
    if (!historial_.isEmpty()) {
        const Instantanea anterior = historial_.takeLast();
        if (!nombres_.isEmpty())
            nombres_.removeLast();
        notificarHistorial();
        ponerPiezas(anterior.piezas);
        ponerSuperpuestos(anterior.superpuestos);
        ponerMusica(anterior.musica);
    }
    // The same checks run again inside on the same footage, and pass.
    auto tarea = aplicarATramo(operacion, paso, etiquetaDe(ajuste), desde, hasta);
    co_await std::move(tarea);
}

QCoro::Task<> EdicionVideo::dividirEn(QList<double> tiempos, int paso, bool reemplazar)
{
    const auto cerrar = prepararCierre(paso);
    const QString icono = darIcono(Operacion::dividir);
    QList<double> puntos;
    // Away from the ends of the video on screen.
    const double largo = obtenerDuracionEditada();
    for (double t : std::as_const(tiempos))
        if (t > margenExtremos && t < largo - margenExtremos)
            puntos.append(t);
    if (puntos.isEmpty()) {
        cerrar(Tipo::nada, QStringLiteral("Ahí no hay nada que dividir."), icono);
        co_return;
    }
    // Worked out first and recorded only when a division was added or moved: a point that marks
    // nothing must neither clear the earlier divisions nor leave an empty undo step.
    const QList<Pieza> antes = piezas_;
    const auto divisionesDe = [](const QList<Pieza>& lista) {
        QList<double> inicios;
        for (qsizetype i = 1; i < lista.size(); ++i)
            if (lista.at(i).corteAntes)
                inicios.append(lista.at(i).inicio);
        return inicios;
    };
    const QList<double> divisionesAntes = divisionesDe(antes);
    if (reemplazar) {
        QList<Pieza> lista = piezas_;
        for (Pieza& p : lista)
            p.corteAntes = false;
        ponerPiezas(lista);
    }
    bool marcada = false;
    for (double t : std::as_const(puntos))
        marcada = marcarDivisionEn(t) || marcada;
    const QList<double> divisionesDespues = divisionesDe(piezas_);
    if (!marcada || divisionesDespues == divisionesAntes) {
        ponerPiezas(antes);
        const qsizetype partes = agruparDivisiones().size();
        cerrar(Tipo::nada,
               marcada ? QStringLiteral("El vídeo ya estaba dividido ahí: ") + contarPartes(partes) + u'.'
                       : QStringLiteral("Ahí no hay nada que dividir."),
               icono);
        co_return;
    }
    const QList<Pieza> despues = piezas_;
    ponerPiezas(antes);
    recordar(QStringLiteral("Dividir"));
    ponerPiezas(despues);
    QHash<int, QString> operaciones = operacionDe_;
    operaciones.insert(paso, valorCrudo(Operacion::dividir));
    ponerOperacionDe(operaciones);

    QPointer<EdicionVideo> yo(this);
    auto reconstruccion = reconstruirEnPantalla(puntos.first());
    co_await std::move(reconstruccion);
    if (!yo)
        co_return;
    QList<Tramo> marcas;
    QStringList lugares;
    for (double t : std::as_const(puntos)) {
        marcas.append({t, t});
        lugares.append(formatearMinutosSegundos(t));
    }
    marcarTramos(marcas);
    cerrar(Tipo::hecho,
           QStringLiteral("Dividí el vídeo en ") + lugares.join(QStringLiteral(", ")) + QStringLiteral(": ahora ")
               + contarPartes(agruparDivisiones().size()) + QStringLiteral(". Al exportar, cada una sale en su archivo."),
           icono);
}

QCoro::Task<> EdicionVideo::dividirEnMomento(double t, int paso)
{
    auto tarea = dividirEn({t}, paso, false);
    co_await std::move(tarea);
}

bool EdicionVideo::esCorteVigente(const Ultimo& corte, qsizetype largo) const
{
    return ultimoVigente() == corte && historial_.size() == largo;
}

void EdicionVideo::rechazarCorteCambiado(int paso)
{
    // With no cut left to adjust (undone, or another kind of change since), that is what is said.
    cerrarPaso(paso, Tipo::nada,
               ultimoVigente() ? corteCambiado : QStringLiteral("Todavía no hay un corte que ajustar."),
               darIcono(Operacion::ajustar));
}

std::function<void(const QString&)> EdicionVideo::elegirAjuste(Operacion operacion, int paso, double inicio, double fin)
{
    // Bound to the cut as it stands now: an answer given after a newer edit must not take that one back.
    const qsizetype largo = historial_.size();
    return crearManejador(this, paso, idDePaso(paso),
                          [operacion, paso, inicio, fin, largo](EdicionVideo& sesion, const QString& clave) {
                              const std::optional<Ajuste> ajuste = desdeValorCrudo<Ajuste>(clave);
                              if (!ajuste)
                                  return;
                              if (!sesion.esCorteVigente(Ultimo{operacion, inicio, fin}, largo)) {
                                  sesion.rechazarCorteCambiado(paso);
                                  return;
                              }
                              const auto [desde, hasta] = calcularAjuste(*ajuste, inicio, fin);
                              sesion.ajustarUltimo(operacion, paso, *ajuste, desde, hasta);
                          });
}

std::function<void(const QString&)> EdicionVideo::elegirCorte(int paso) { return elegirCorte(paso, partes_); }

std::function<void(const QString&)> EdicionVideo::elegirCorte(int paso, QList<Parte> ofrecidas, std::optional<double> mitad)
{
    // «A la mitad» is the footage the option showed in the middle: a clip added since makes the
    // video longer.
    // Where that footage shows twice, the side the option showed.
    const double mitadEnPantalla = 0.5 * obtenerDuracionEditada();
    const double enLaMitad = mitad.value_or(pasarATiempoFuente(mitadEnPantalla));
    return crearManejador(this, paso, idDePaso(paso),
                          [paso, ofrecidas = std::move(ofrecidas), enLaMitad, mitadEnPantalla](EdicionVideo& sesion,
                                                                                              const QString& clave) {
                              std::optional<double> t;
                              if (clave != u"mitad")
                                  for (const Parte& parte : ofrecidas)
                                      if (!t && parte.id == clave)
                                          t = sesion.ubicarMomento(parte.inicio);
                              sesion.dividirEnMomento(t.value_or(sesion.ubicarMomento(enLaMitad, mitadEnPantalla)), paso);
                          });
}
