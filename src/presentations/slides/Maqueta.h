#pragma once

// A slide laid out once in reference units (1920 × 1080): a flat list of elements, each with its
// box, its entrance or writing, and how to draw itself. Drawing is a pure function of the time
// since the slide was first shown. Public API:
//   Diapositivas::TextoMaquetado::crear(texto, fuente, color, ancho, interlineado), pintar(p, origen, progreso, alto)
//   Diapositivas::Elemento{caja, entrada, escritura, pintar}
//   Diapositivas::Muelle{respuesta, amortiguacion, valor, pintar}   a quantity a change of step springs
//   Diapositivas::Maqueta{elementos}: fin()   seconds after first shown when the last motion ends
//   Diapositivas::pintarMaqueta(p, maqueta, entorno, transcurrido, hacePaso, zona)   the painter is in reference units
//   Diapositivas::desplazar(elementos, desde, dy)

#include "design/EscribirseSolo.h"
#include "presentations/slides/Cuenta.h"
#include "presentations/slides/Entorno.h"
#include "presentations/slides/Entrada.h"
#include "presentations/slides/Escribirse.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace Diapositivas {

struct TextoMaquetado {
    std::shared_ptr<QTextLayout> capa;
    QList<LetrasQueAparecen::Tramo> tramos;
    QColor color;
    QSizeF tamano; // of the laid-out lines: widest line × total height

    // Wraps at `ancho`; `interlineado` is added between lines (negative draws them closer).
    // `alineacion` places each line inside `ancho` (centred lines for captions).
    static TextoMaquetado crear(const TextoResaltado& texto, const QFont& fuente, const QColor& color, qreal ancho,
                                qreal interlineado = 0, Qt::Alignment alineacion = Qt::AlignLeft);
    // Whole at progreso 1; otherwise letter by letter (`Letras`), rising from `alto` below.
    void pintar(QPainter& p, const QPointF& origen, double progreso, double alto) const;
};

// An element already shown that moves to its new place when a later step is reached (earlier
// messages pushed up by a new one): it starts `desde` away and springs home.
struct Corrimiento {
    QPointF desde;
    qint64 paso = 0;
    double respuesta = 0.6;
    double amortiguacion = 0.75;

    QPointF en(double hace, bool estatico) const;
    static constexpr double asiento = 1.4;
};

// A quantity of an element that a change of step carries on a spring of its own, from what it
// showed when the step changed (a timeline's accent line, a marked answer).
struct Muelle {
    double respuesta = 0.6;
    double amortiguacion = 1;
    // What the element shows at its own time when no step changes.
    std::function<double(double tiempo)> valor;
    // Draws the element at its box showing `v`.
    std::function<void(QPainter&, double progreso, double v)> pintar;

    double en(double antes, double despues, double hace) const;
    static constexpr double asiento = 1.6;
};

struct Elemento {
    QRectF caja;
    // Also, when a change of step moves the element's box, it springs from its old place.
    std::optional<Corrimiento> corrimiento;
    std::optional<Muelle> muelle;
    std::optional<Entrada> entrada;
    std::optional<Escribirse> escritura;
    // Draws the element at its box; `progreso` is its writing (1 for elements that do not write).
    std::function<void(QPainter&, double progreso)> pintar;
    // Drawn from the time itself (counting numbers): `pintar` receives the seconds since the slide
    // was first shown instead of a progress, and the motion lasts until `hasta`.
    bool reloj = false;
    double hasta = 0;
    // The reveal step that brings the element in: its times count from when that step was
    // reached (0: from when the slide was first shown).
    qint64 paso = 0;
    // A per-frame effect that needs only its own box drawn again (the chat's typing dots).
    bool local = false;
    // A counting number: the count it shows, and its drawing while an edit of the value springs
    // from the value shown before (`pintar` draws it without an edit).
    std::optional<Cuenta> cuenta;
    std::function<void(QPainter&, double tiempo, const QList<Cuenta::Cambio>&)> pintarCuenta;

    // Seconds after its clock starts when it stops moving.
    double fin() const;
};

struct Maqueta {
    QList<Elemento> elementos;
    // Whether what the layout was made from has changed since (a chart's CSV file); none: never.
    std::function<bool()> caducada;

    double fin() const;

    // Pictures of elements while they enter, made once per scale and blurred at every frame.
    struct Capa {
        qreal escala = 0;
        QRectF caja;
        QImage imagen;
    };
    mutable QHash<int, Capa> capas;
};

// The layout of the same slide at the step shown before a change of step, and how long ago that
// change came: an element whose entrance `visible` differs between the two moves with the
// visibility spring (in when uncovered, out when hidden again), one with a `Muelle` carries its
// quantity over, and one with a `Corrimiento` whose box moved springs to its new place.
struct CambioMaqueta {
    const Maqueta* antes = nullptr;
    double hace = 0;
};

// `hacePaso[k]`: seconds since reveal step k was reached (k ≥ 1), for the elements it brought;
// other elements count from `transcurrido`. Only elements whose box meets `zona` (reference units)
// are drawn, unless it is null.
// `cambios`: the changes of step still moving, oldest first; a change that comes while an earlier
// one moves takes each spring on from where it stands.
// `ediciones`: likewise the layouts of the slide before its edits while shown (same step): a
// counting number whose value changed springs from the value it showed then.
void pintarMaqueta(QPainter& p, const Maqueta& maqueta, const Entorno& e, double transcurrido,
                   const QList<double>& hacePaso = {}, const QRectF& zona = QRectF(),
                   const QList<CambioMaqueta>& cambios = {}, const QList<CambioMaqueta>& ediciones = {});
// The time of an element's own clock.
double tiempoDe(const Elemento& el, double transcurrido, const QList<double>& hacePaso);

// Moves the elements from `desde` on by `dy` (a column placed once its height is known).
void desplazar(QList<Elemento>& elementos, qsizetype desde, qreal dy);

// Device pixels per unit of the painter.
qreal escalaDispositivo(const QPainter& p);
// The share of the device resolution a layer blurred by this radius (device pixels) is drawn at.
qreal fraccionCapa(qreal radioDispositivo);

} // namespace Diapositivas
