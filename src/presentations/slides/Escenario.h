#pragma once

// The stage: one slide of a package on the 1920 × 1080 reference stage scaled to the space given,
// over the theme's background (and the slide's background picture under a 55 % veil), with the
// fade in of a new slide and the exit of the old one. One pure paint function draws it, so the
// editor canvas, the strip thumbnails, the presenter and the tests draw alike. Public API:
//   Diapositivas::Salida{u, atras, fuera}: escala(), desenfoque(), opacidad()
//   Diapositivas::Aspecto{opacidad, escala, desenfoque}   a whole slide's look during a change of slide
//   Diapositivas::EstadoEscenario            what the stage shows and since when (clock seconds)
//   Diapositivas::pintarEscenario(p, lado, estado, ahora, maquetas)
//   Diapositivas::temaDeEscenario(paquete, indice, u)   the theme the stage builds for a slide
//   Diapositivas::Escenario (QWidget): mostrar(paquete, indice, paso, adelante, estatico), repetir(),
//     estado(); Escenario::miniatura(paquete, indice, lado, dpr) cached strip pictures

#include "presentations/document/Paquete.h"
#include "presentations/slides/Maqueta.h"

#include "design/Animacion.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <list>
#include <memory>
#include <optional>

class QPainter;

namespace Diapositivas {

struct Salida {
    qreal u = 1;
    bool atras = false;
    bool fuera = false;

    double escala() const { return fuera ? (atras ? 0.94 : 1.06) : 1.0; }
    double desenfoque() const { return fuera ? 24 * u : 0.0; }
    double opacidad() const { return fuera ? 0.0 : 1.0; }
};

// How a whole slide is drawn during a change of slide: its opacity, its scale about the centre
// and its blur (reference units).
struct Aspecto {
    double opacidad = 1;
    double escala = 1;
    double desenfoque = 0;

    Aspecto hacia(const Aspecto& a, double q) const
    {
        return {opacidad + (a.opacidad - opacidad) * q, escala + (a.escala - escala) * q,
                desenfoque + (a.desenfoque - desenfoque) * q};
    }
};

struct EstadoEscenario {
    // The changes of step on a slide still moving, oldest first: the step shown before each, and
    // when it came.
    struct CambioPaso {
        qint64 antes = 0;
        double cuando = 0;
    };
    // A slide leaving the stage: drawn with the step state it had, from the look it had when it
    // started leaving (`desde`, at `cuando`) to its exit over `duracion` seconds.
    struct Saliente {
        int indice = 0;
        qint64 paso = 0;
        bool estatico = false;
        double inicio = 0; // when the leaving slide was first shown
        QList<double> llegadas;
        QList<CambioPaso> cambiosPaso;
        Aspecto desde;
        double cuando = 0;
        double duracion = 0.25;
        bool atras = false;

        Aspecto en(double ahora) const;
    };
    // A slide that comes back while it was leaving fades in from the look it had then.
    struct Vuelta {
        Aspecto desde;
        double cuando = 0;
        double duracion = 0.25;
    };

    std::shared_ptr<const Paquete> paquete;
    int indice = 0;
    qint64 paso = 0;
    // Whether the slide on stage was reached going forward: it then plays its entrances, while one
    // reached going back shows complete. A change of step on the slide leaves it as it is.
    bool adelante = true;
    bool estatico = false;
    double inicio = 0; // when the slide at `indice` was first shown; its entrances count from here
    // When each reveal step of the slide was reached (index 0: `inicio`); a step missing here
    // counts from `inicio`, so its elements show complete.
    QList<double> llegadas;
    // The slides leaving, oldest first; each carries on its own exit.
    QList<Saliente> salientes;
    std::optional<Vuelta> vuelta;
    QList<CambioPaso> cambiosPaso;
    // Likewise the edits of the slide while it was shown: the package before each, and when it came.
    struct Edicion {
        std::shared_ptr<const Paquete> antes;
        double cuando = 0;
    };
    QList<Edicion> ediciones;
    // A bound on the changes carried: more than a held key (about 25 a second) makes within a
    // spring's time, so none is dropped while it still moves.
    static constexpr int cambiosGuardados = 64;
    // Likewise the slides leaving at once.
    static constexpr int salientesGuardados = 12;
    // The background colour before its last change, and when it changed.
    std::optional<QColor> fondoAnterior;
    double cambioFondo = 0;

    // Seconds the fade of a new slide (and the exit of the old one) lasts.
    double duracionTransicion() const { return adelante ? 0.25 : 0.4; }
    // The look of the slide on stage at `ahora`: fading in from nothing at `inicio` (or from where
    // it stood when it came back), whole when still.
    Aspecto aspecto(double ahora) const;
};

// Laid-out slides kept between frames, keyed by slide content, theme, step and still mode.
class CacheMaquetas {
public:
    const Maqueta& obtener(const Diapositiva& d, qint64 paso, const Entorno& e) { return *compartida(d, paso, e); }
    // The same, kept alive by the caller while the cache drops it (a paint holding many layouts).
    std::shared_ptr<const Maqueta> compartida(const Diapositiva& d, qint64 paso, const Entorno& e);
    // The picture of a leaving slide, reused from frame to frame.
    QImage& capaSalida(QSize lado);

private:
    QImage capaSalida_;
    struct Guardada {
        Diapositiva d;
        qint64 paso;
        // A still layout draws its counts and lines complete; a moving one from the clock.
        bool estatico;
        Tema tema;
        const Paquete* paquete;
        MarcaShow marca;
        std::shared_ptr<Maqueta> maqueta;
    };
    std::list<Guardada> guardadas_;
};

Tema temaDeEscenario(const Paquete* paquete, int indice, qreal u);
// The background colour at `ahora`, with the spring of a change of look.
QColor fondoEn(const EstadoEscenario& estado, const Tema& tema, double ahora);
// `zona` (in the painter's units, null for all): only the elements meeting it are drawn.
void pintarEscenario(QPainter& p, const QSizeF& lado, const EstadoEscenario& estado, double ahora,
                     CacheMaquetas* maquetas = nullptr, bool esperarImagenes = false, const QRectF& zona = QRectF());
// Seconds since each step was reached, for `pintarMaqueta`.
QList<double> hacePasos(const QList<double>& llegadas, double ahora);

class Escenario : public QWidget {
    Q_OBJECT
public:
    explicit Escenario(QWidget* padre = nullptr);

    // Shows slide `indice`; a new index replaces the slide (with its transition unless still).
    void mostrar(std::shared_ptr<const Paquete> paquete, int indice, qint64 paso, bool adelante, bool estatico);
    // Plays the current slide's entrances again.
    void repetir();
    const EstadoEscenario& estado() const { return estado_; }
    // Whether the stage is still moving (the clock ticks for it only then).
    bool moviendose() const { return latido_.corriendo(); }
    // What the next tick draws again: the whole stage (an empty region) while anything but a
    // per-frame effect moves, then only those effects' boxes.
    QRegion zonaDelLatido(double ahora) const;

    // The slide as a strip picture, kept by slide content, the show's own fields, the files it
    // draws (by modification time) and size.
    static QImage miniatura(const Paquete& paquete, int indice, QSize lado, qreal dpr = 1);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class Latido : public Animacion {
    public:
        void hasta(double t);

    protected:
        bool paso(double ahora) override;

    private:
        double hasta_ = 0;
    };

    void latirHasta();
    void latir();
    double inicioDe(const Elemento& el) const;

    EstadoEscenario estado_;
    mutable CacheMaquetas maquetas_;
    Latido latido_;
    double hastaTodo_ = 0; // until then the whole stage moves
};

} // namespace Diapositivas
