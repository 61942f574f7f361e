/*
 * Runs a playback row in which one reading of the player, taken in sondear, feeds the time label,
 * the button faces and the repeat rule. Shows, rate changes, frames and a self-renewing timer all
 * lead to that reading, and the buttons act on the player directly or through buscarEn. The flags
 * andando_ and eraAndando_ carry the last known state from one reading to the next, so a stop is
 * noticed as a change between two of them. Signals from the player may arrive in the middle of a
 * command, so the flags are set before the calls that can cause them. The keyboard target is
 * shared with other sessions and is released only while it still points at this one.
 */
#include "video/editor/ControlesReproductor.h"

#include "design/BotonTavro.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/RelojServicio.h"
#include "video/editor/BotonOriginal.h"
#include "video/editor/TecladoReproductor.h"
#include "video/editor/TiempoConDecimas.h"
#include "video/player/ReproductorVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int kEspacio = 8;
constexpr int kRelleno = 6;
// Given both to the time label and to the box on the right: with equal sides and equal stretches,
// the five buttons stay centred in the row.
constexpr int kAnchoLados = 130;
constexpr double kEscala = 0.92;
constexpr std::chrono::milliseconds kSondeo{100};
// Seconds before the end that already count as the end, for playing again and for repeat alike. In
// a 12 s edit a reading of 11.95 is at the end and one of 11.5 is not.
constexpr double kCercaDelFinal = 0.1;

using Estilo = BotonTavro::Estilo;
using Tipo = BotonTavro::Tipo;
using Tamano = BotonTavro::Tamano;

// The running time, painted so its colour follows the appearance.
class EtiquetaTiempo final : public QWidget {
public:
    explicit EtiquetaTiempo(QWidget* padre) : QWidget(padre)
    {
        setFixedWidth(kAnchoLados);
        QFont f = lexendZetta(12, QFont::ExtraBold);
        f.setStyleHint(QFont::Monospace);
        setFont(f);
        setMinimumHeight(QFontMetrics(f).height());
        repintarConTema(this);
    }
    void ponerTexto(const QString& t)
    {
        // Readings can come many times a second; an equal text costs no repaint and no new
        // accessible name.
        if (t == texto_)
            return;
        texto_ = t;
        setAccessibleName(t);
        update();
    }
    const QString& texto() const { return texto_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The colour is asked for at each paint, not kept, so a repaint after a theme change is
        // enough to update it.
        p.setPen(tintaSecundaria().actual());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, texto_);
    }

private:
    QString texto_;
};

BotonTavro* crearBoton(QWidget* padre, const QString& icono, qreal tamano, Tipo tipo, Tamano t, const QString& ayuda)
{
    auto* b = new BotonTavro(Estilo{tipo, t, true, false, false, kEscala}, EtiquetaBoton{icono, std::nullopt, tamano}, padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    return b;
}

// A time that is not finite, or is negative, reads as 0. Without this a NaN would differ from
// itself in sondear's comparison and redraw the label at every reading.
double leerTiempo(const ReproductorVideo& r)
{
    const double t = r.tiempoActual();
    return std::isfinite(t) && t > 0 ? t : 0;
}

} // namespace

// Both `edicion` and `reloj` may be null: without a session the row is built but its transport
// buttons do nothing, and without a clock the system one is used.
ControlesReproductor::ControlesReproductor(EdicionVideo* edicion, RelojServicio* reloj, std::function<bool()> activa,
                                           QWidget* padre)
    : QWidget(padre), edicion_(edicion), reloj_(reloj ? reloj : &RelojServicio::sistema()), activa_(std::move(activa))
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(kRelleno, 0, kRelleno, 0);
    fila->setSpacing(kEspacio);

    tiempo_ = new EtiquetaTiempo(this);
    fila->addWidget(tiempo_, 0, Qt::AlignVCenter);
    fila->addStretch(1);

    auto* inicio = crearBoton(this, QStringLiteral("play-skip-back"), 17, Tipo::tonal, Tamano::chico, QStringLiteral("Al principio"));
    auto* atrasB = crearBoton(this, QStringLiteral("play-back"), 17, Tipo::tonal, Tamano::chico, QStringLiteral("5 s atrás (←: 1 s)"));
    reproducir_ = crearBoton(this, QStringLiteral("play"), 22, Tipo::primario, Tamano::normal, QStringLiteral("Reproducir (espacio)"));
    auto* adelanteB = crearBoton(this, QStringLiteral("play-forward"), 17, Tipo::tonal, Tamano::chico, QStringLiteral("5 s adelante (→: 1 s)"));
    bucle_b_ = crearBoton(this, QStringLiteral("repeat"), 17, Tipo::tonal, Tamano::chico, QStringLiteral("Repetir"));
    for (QWidget* b : {static_cast<QWidget*>(inicio), static_cast<QWidget*>(atrasB), static_cast<QWidget*>(reproducir_),
                       static_cast<QWidget*>(adelanteB), static_cast<QWidget*>(bucle_b_)})
        fila->addWidget(b, 0, Qt::AlignVCenter);
    connect(inicio, &BotonTavro::pulsado, this, &ControlesReproductor::alPrincipio);
    connect(atrasB, &BotonTavro::pulsado, this, &ControlesReproductor::atras);
    connect(reproducir_, &BotonTavro::pulsado, this, &ControlesReproductor::reproducirPausar);
    connect(adelanteB, &BotonTavro::pulsado, this, &ControlesReproductor::adelante);
    connect(bucle_b_, &BotonTavro::pulsado, this, &ControlesReproductor::alternarBucle);
    fila->addStretch(1);

    auto* derecha = new QWidget(this);
    derecha->setFixedWidth(kAnchoLados);
    auto* filaDerecha = new QHBoxLayout(derecha);
    filaDerecha->setContentsMargins(0, 0, 0, 0);
    filaDerecha->setSpacing(kEspacio);
    filaDerecha->addStretch(1);
    original_ = new BotonOriginal(edicion, true, derecha);
    filaDerecha->addWidget(original_, 0, Qt::AlignVCenter);
    mudo_b_ = crearBoton(derecha, QStringLiteral("volume-high"), 17, Tipo::tonal, Tamano::chico, QStringLiteral("Sin sonido"));
    filaDerecha->addWidget(mudo_b_, 0, Qt::AlignVCenter);
    connect(mudo_b_, &BotonTavro::pulsado, this, &ControlesReproductor::alternarMudo);
    fila->addWidget(derecha, 0, Qt::AlignVCenter);

    if (edicion) {
        connect(edicion, &EdicionVideo::piezasCambio, this, &ControlesReproductor::actualizarBotones);
        connect(edicion, &EdicionVideo::reproductorCambio, this, &ControlesReproductor::seguirReproductor);
    }
    // Last, because both calls use the label and the buttons created above. The second one picks
    // up a player that the session already had before the signals were connected.
    actualizarBotones();
    seguirReproductor();
}

ControlesReproductor::~ControlesReproductor()
{
    // Gone: the keys are released, but only if they still serve this session.
    if (edicion_ && edicionTeclado() == edicion_)
        activarTeclado(nullptr);
}

QString ControlesReproductor::textoTiempo() const
{
    return static_cast<EtiquetaTiempo*>(tiempo_)->texto();
}

void ControlesReproductor::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // What changed while hidden is read now.
    sondear();
    revisarSondeo();
    registrarVentanaTeclado(window());
    // Stored here too, so that revisarActiva compares the next answer with the one this show acted
    // on.
    activaAntes_ = activa_ && activa_();
    if (activaAntes_ && edicion_)
        activarTeclado(edicion_);
}

void ControlesReproductor::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Hidden behind a notice, the loading mark or the empty state: space must not play unseen.
    if (edicion_ && edicionTeclado() == edicion_)
        activarTeclado(nullptr);
}

// Acts only when the answer of activa_ changes, so it can be called freely. Hiding does not touch
// activaAntes_; showEvent asks afresh and takes the keys again.
void ControlesReproductor::revisarActiva()
{
    const bool ahora = activa_ && activa_();
    if (ahora == activaAntes_)
        return;
    activaAntes_ = ahora;
    // Hidden controls take nothing: they take the keys when they show again.
    if (ahora && isVisible()) {
        registrarVentanaTeclado(window());
        activarTeclado(edicion_);
    } else if (edicion_ && edicionTeclado() == edicion_) {
        activarTeclado(nullptr);
    }
}

void ControlesReproductor::buscarEn(double t)
{
    ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    if (!r)
        return;
    // Clamped to the edit: in a 12 s edit, 5 s forward from 10 asks for 15 and lands on 12, and 5
    // s back from 3 asks for −2 and lands on 0.
    const double destino = std::max(0.0, std::min(t, edicion_->obtenerDuracionEditada()));
    auto tarea = r->buscar(destino);
    Q_UNUSED(tarea);
}

void ControlesReproductor::alPrincipio()
{
    buscarEn(0);
}

// Counts from the last reading, which buscarEn does not move: two presses before the next reading
// ask for the same place.
void ControlesReproductor::atras()
{
    buscarEn(ahora_ - 5);
}

void ControlesReproductor::adelante()
{
    buscarEn(ahora_ + 5);
}

void ControlesReproductor::reproducirPausar()
{
    ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    if (!r)
        return;
    if (r->tasa() != 0) {
        // The user's pause, even in the last moment, is no stop at the end to repeat.
        eraAndando_ = false;
        r->pausar();
    } else {
        // Play at the end would have nothing left to show, so it starts over from 0.
        if (leerTiempo(*r) >= edicion_->obtenerDuracionEditada() - kCercaDelFinal)
            buscarEn(0);
        r->reproducir();
    }
    // As the player stands: a player with nothing to play stays paused.
    andando_ = r->tasa() != 0;
    // andando_ was set just above, so the next reading may see no change and leave the buttons
    // alone; they are refreshed here.
    actualizarBotones();
    revisarSondeo();
}

void ControlesReproductor::alternarBucle()
{
    bucle_ = !bucle_;
    actualizarBotones();
}

void ControlesReproductor::alternarMudo()
{
    mudo_ = !mudo_;
    if (ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr)
        r->ponerSilenciado(mudo_);
    actualizarBotones();
}

void ControlesReproductor::seguirReproductor()
{
    // The leading :: picks the free function, which the method of the same name would otherwise
    // hide. It returns false when there is no new player to read, and the flags then stay as they
    // are.
    if (!::seguirReproductor(reproductor_, edicion_ ? edicion_->reproductor() : nullptr, this,
                             &ControlesReproductor::alCambiarTasa, &ControlesReproductor::alCuadro))
        return;
    // Another player's stop is no stop of this one.
    eraAndando_ = false;
    if (ocultaEnVentana())
        return;
    sondear();
    revisarSondeo();
}

bool ControlesReproductor::ocultaEnVentana() const
{
    // Asking for isVisible alone would also count a window not yet shown, where readings are still
    // wanted.
    return window()->isVisible() && !isVisible();
}

void ControlesReproductor::alCambiarTasa()
{
    // Hidden in a window that shows: nothing is read until it shows again, unless it plays on
    // with repeat on, which must start over at the end.
    if (ocultaEnVentana() && !(bucle_ && andando_))
        return;
    sondear();
    revisarSondeo();
}

void ControlesReproductor::alCuadro()
{
    if (ocultaEnVentana())
        return;
    // Playing, the poll reads the clock at its own pace; a frame would only read it twice.
    if (sondeoProgramado_ && reproductor_ && reproductor_->tasa() != 0)
        return;
    sondear();
    revisarSondeo();
}

bool ControlesReproductor::debeSondear() const
{
    // Only a playing player moves between its signals.
    const ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    return r && r->tasa() != 0 && !ocultaEnVentana();
}

// Keeps at most one timer pending. Each firing reads and programs the next, and the chain ends by
// itself once the player pauses or the row is hidden; a show, a rate change or a frame can start
// it again.
void ControlesReproductor::revisarSondeo()
{
    if (sondeoProgramado_ || !debeSondear())
        return;
    sondeoProgramado_ = true;
    reloj_->programar(kSondeo, this, [this] {
        // Cleared first, or the call to revisarSondeo below would take this timer for one still
        // pending and the polling would stop.
        sondeoProgramado_ = false;
        // Asked again because the player may have paused, or the row been hidden, during the wait.
        if (!debeSondear())
            return;
        sondear();
        revisarSondeo();
    });
}

void ControlesReproductor::sondear()
{
    ReproductorVideo* r = edicion_ ? edicion_->reproductor() : nullptr;
    if (!r)
        return;
    const double antes = ahora_;
    const bool andabaAntes = andando_;
    ahora_ = leerTiempo(*r);
    andando_ = r->tasa() != 0;
    // Repeat: only on the reading that sees playback stop at the end.
    const bool repetir = eraAndando_ && !andando_ && bucle_ && ahora_ >= edicion_->obtenerDuracionEditada() - kCercaDelFinal;
    // Stored before the restart below: a signal sent from inside buscarEn or reproducir can enter
    // this method again, and with the old value it would see the same stop and repeat twice.
    // Example with repeat on in a 12 s edit: playing at the last reading and now stopped at 11.95
    // restarts, while stopped at 8 does not.
    eraAndando_ = andando_;
    if (repetir) {
        // The player's own signals read it again meanwhile; the state is read once more after.
        buscarEn(0);
        r->reproducir();
        ahora_ = leerTiempo(*r);
        andando_ = r->tasa() != 0;
        eraAndando_ = andando_;
    }
    // Compared with the state after any restart, so a repeat that succeeds goes from playing to
    // playing and refreshes only the time. One branch is enough, as actualizarBotones also updates
    // the time.
    if (andabaAntes != andando_)
        actualizarBotones();
    else if (antes != ahora_)
        actualizarTiempo();
}

void ControlesReproductor::actualizarTiempo()
{
    const double largo = edicion_ ? edicion_->obtenerDuracionEditada() : 0;
    static_cast<EtiquetaTiempo*>(tiempo_)->ponerTexto(formatearTiempoConDecimas(ahora_) + QStringLiteral(" / ")
                                                      + formatearMinutosSegundos(largo));
}

// Rebuilds every changing face from the three flags alone, so it can be called after any change
// and in any order.
void ControlesReproductor::actualizarBotones()
{
    actualizarTiempo();
    reproducir_->setEtiqueta({andando_ ? QStringLiteral("pause") : QStringLiteral("play"), std::nullopt, 22});
    reproducir_->setToolTip(andando_ ? QStringLiteral("Pausa (espacio)") : QStringLiteral("Reproducir (espacio)"));
    reproducir_->setAccessibleName(andando_ ? QStringLiteral("Pausa") : QStringLiteral("Reproducir"));
    // setEstilo takes a whole style, so the values that do not change must match those given in
    // crearBoton.
    bucle_b_->setEstilo({bucle_ ? Tipo::primario : Tipo::tonal, Tamano::chico, true, false, false, kEscala});
    bucle_b_->setToolTip(bucle_ ? QStringLiteral("Repetir: sí") : QStringLiteral("Repetir"));
    bucle_b_->setAccessibleName(bucle_b_->toolTip());
    mudo_b_->setEstilo({mudo_ ? Tipo::primario : Tipo::tonal, Tamano::chico, true, false, false, kEscala});
    mudo_b_->setEtiqueta({mudo_ ? QStringLiteral("volume-mute") : QStringLiteral("volume-high"), std::nullopt, 17});
    mudo_b_->setToolTip(mudo_ ? QStringLiteral("Con sonido") : QStringLiteral("Sin sonido"));
    mudo_b_->setAccessibleName(mudo_b_->toolTip());
}
