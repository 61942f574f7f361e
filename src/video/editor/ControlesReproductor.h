#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class BotonOriginal;
class BotonTavro;
class EdicionVideo;
class RelojServicio;
class ReproductorVideo;

// The transport row under a video: the running time over the edit's length, to the start, 5 s
// back, play or pause, 5 s forward, repeat, then hold-to-compare and mute. It reads the session's
// player when a frame shows or the rate changes, and every 0.1 s on the session's clock only while
// it plays; with repeat on, playback seen stopping within 0.1 s of the end starts again from 0.
// While its tab is in front and it shows, it points the player keys at
// its session, and releases them (if still its own) when the tab goes back or the row hides or goes away.
//
//   ControlesReproductor(edicion, reloj, activa)  `activa` answers whether the tab is in front
//   revisarActiva()      the front-tab flag may have changed
//   alPrincipio() atras() reproducirPausar() adelante() alternarBucle() alternarMudo()
//                        the buttons' actions; the 5-second steps count from the last reading
class ControlesReproductor : public QWidget {
    Q_OBJECT
public:
    ControlesReproductor(EdicionVideo* edicion, RelojServicio* reloj, std::function<bool()> activa,
                         QWidget* padre = nullptr);
    ~ControlesReproductor() override;

    double ahora() const { return ahora_; }
    bool andando() const { return andando_; }
    bool bucle() const { return bucle_; }
    bool mudo() const { return mudo_; }
    // The time label as shown: "0:00.0 / 0:00".
    QString textoTiempo() const;
    BotonTavro* botonReproducir() const { return reproducir_; }
    BotonTavro* botonBucle() const { return bucle_b_; }
    BotonTavro* botonMudo() const { return mudo_b_; }

    void revisarActiva();
    void alPrincipio();
    void atras();
    void reproducirPausar();
    void adelante();
    void alternarBucle();
    void alternarMudo();

    // Seek to t within the edit, without waiting for it.
    void buscarEn(double t);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void sondear();
    // Connects to the session's player, a new one read at once.
    void seguirReproductor();
    void alCambiarTasa();
    void alCuadro();
    // Hidden in a window that shows: its tab at the back, or behind a notice.
    bool ocultaEnVentana() const;
    bool debeSondear() const;
    void revisarSondeo();
    void actualizarTiempo();
    void actualizarBotones();

    QPointer<EdicionVideo> edicion_;
    QPointer<ReproductorVideo> reproductor_;
    RelojServicio* reloj_;
    std::function<bool()> activa_;
    bool activaAntes_ = false;

    double ahora_ = 0;
    bool andando_ = false;
    bool bucle_ = false;
    bool mudo_ = false;
    bool eraAndando_ = false;

    QWidget* tiempo_ = nullptr;
    BotonTavro* reproducir_ = nullptr;
    BotonTavro* bucle_b_ = nullptr;
    BotonTavro* mudo_b_ = nullptr;
    BotonOriginal* original_ = nullptr;
    bool sondeoProgramado_ = false;
};
