#pragma once

#include "video/model/Superpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <optional>

class BotonPista;
class Deslizador;
class PistasLinea;
class QScrollArea;
class QScrollBar;
class RelojServicio;
class Resorte;
class TextoLinea;

// The video editor's timeline: a header with the playhead time, the hint and the zoom controls,
// a label column naming the tracks with their add buttons, and the track area (`PistasLinea`) in a
// scroll area: ruler, overlay lanes, clips with their junction markers, song rows and the playhead.
// While shown it reads the player when a frame shows or the rate changes, and every 0.033 s only
// while it plays or a marked piece's glow fades; it follows the playhead while zoomed in and playing,
// adds media from its buttons and from files dropped on it, and changes the edit only through the
// session's calls.
class LineaTiempo : public QWidget {
    Q_OBJECT
public:
    static constexpr double zoomMinimo = 1;
    static constexpr double zoomMaximo = 12;
    static constexpr double pasoZoom = 1.6;

    // What one redraw lays out, from the scroll area's size, the zoom, the edited length and the
    // numbers of overlays (n) and songs (k).
    struct Medidas {
        double V = 0, H = 0;  // the scroll area's visible size
        double T = 0.1;       // seconds on the scale
        double W = 10;        // track width in points
        double P = 24, O = 44, R = 44, M = 44;
        double yVideo = 0, yMusica = 0;
        double altoNecesario = 0;  // what the tracks need, from the top of the ruler

        // Time to position (clamped to the scale) and back (unclamped).
        double x(double t) const;
        double tiempoEn(double x) const;
        // The height of the content: the visible height, or more when the lanes need it.
        double altoContenido() const;
    };
    static Medidas medir(double V, double H, double zoom, double duracionEditada, int n, int k);

    // Lane pitch P and song row pitch R.
    static double calcularPasoCarril(int n);
    static double calcularPasoFila(int k);
    static double calcularAltoBarraMusica(int k);
    // Every overlay on a lane of its own, in list order.
    static QHash<QUuid, int> asignarCarriles(const QList<Superpuesto>& superpuestos);
    // The height the timeline needs beyond its base 258 points: 0 to 240.
    static int calcularAlturaExtra(const EdicionVideo& edicion);
    static int calcularAlturaExtra(int n, int k);

    // The playhead's text, "1:05.3"; the time is rounded to tenths first, so it never reads "0:60.0".
    static QString formatearTiempo(double t);
    // The ruler: its step, the times of its ticks and a tick's label.
    static double calcularPasoRegla(double W, double T);
    static QList<double> calcularMarcasRegla(double W, double T);
    static QString etiquetarMarca(double t, double paso);
    // Where the playhead's label starts: 26 points left of the playhead, inside 0…W − 56.
    static double situarEtiquetaCabezal(double W, double xCabezal);
    // The content offset to scroll to so the playhead stays in sight; none when it need not move.
    static std::optional<double> calcularSeguimiento(double ahora, double zoom, double tasa, double W,
                                                     double duracionEditada, double V, double desplazado);

    LineaTiempo(EdicionVideo* edicion, double etiquetas, QWidget* padre = nullptr, RelojServicio* reloj = nullptr);
    ~LineaTiempo() override;

    EdicionVideo* edicion() const { return edicion_; }
    double etiquetas() const { return etiquetas_; }
    double ahora() const { return ahora_; }
    double brillo() const { return brillo_; }
    double zoom() const { return zoom_; }
    // The zoom drawn now, which springs toward `zoom` after a button press.
    double zoomVisto() const;
    double desplazado() const { return desplazado_; }
    bool soltando() const { return soltando_; }
    Medidas medidas() const;

    // Clamped to 1…12; the buttons animate it, the slider does not.
    void ponerZoom(double zoom, bool animar = false);
    void acercar();
    void alejar();

    // One reading of the player and the glow.
    void sondear();
    void seguirCursor(double ahora);
    // Seeks the player to the time under `x` of the track area; a tap also clears the selection.
    void buscarEn(double x, bool limpiarSeleccion);

    // The additions of the buttons and of drops.
    void agregarTexto();
    void mostrarEstampas();
    void elegirImagenes();
    void elegirClips();
    void elegirCancion();
    // A drop of files: clips first, then songs, each awaited in turn. False when none is either.
    bool soltar(const QList<QUrl>& urls);

    PistasLinea* pistas() const { return pistas_; }
    QScrollArea* desplazable() const { return desplazable_; }
    QScrollBar* indicador() const { return indicador_; }
    Deslizador* deslizador() const { return deslizador_; }
    BotonPista* botonAcercar() const { return acercar_; }
    BotonPista* botonAlejar() const { return alejar_; }
    // The buttons of the label column and the one at the end of the video track, by name.
    QList<BotonPista*> botones() const;

signals:
    void ahoraCambio();
    void zoomCambio();
    void alturaExtraCambio(int extra);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Connects to the session's player, a new one read at once.
    void seguirReproductor();
    // Reads the player and the glow, when shown, and polls on while something moves.
    void releer();
    void alCuadro();
    bool moviendose() const;
    void revisarSondeo();
    void ponerSoltando(bool v);
    void alCambiarEdicion();
    void ajustarContenido();
    void ajustarEtiquetas();
    void situarIndicador();
    QWidget* armarCabecera();
    QWidget* armarEtiquetas();

    QPointer<EdicionVideo> edicion_;
    double etiquetas_;
    RelojServicio* reloj_;
    double ahora_ = 0;
    double brillo_ = 0;
    double zoom_ = 1;
    double desplazado_ = 0;
    bool soltando_ = false;
    int alturaExtra_ = 0;
    QPointer<ReproductorVideo> reproductor_;
    bool sondeoProgramado_ = false;

    Resorte* zoomAnimado_ = nullptr;
    TextoLinea* tiempo_ = nullptr;
    Deslizador* deslizador_ = nullptr;
    BotonPista* acercar_ = nullptr;
    BotonPista* alejar_ = nullptr;
    QList<BotonPista*> botones_;
    QScrollArea* desplazable_ = nullptr;
    // The horizontal scroll indicator, laid over the bottom of the tracks while zoomed in.
    QScrollBar* indicador_ = nullptr;
    QScrollArea* columna_ = nullptr;
    QWidget* filaEncima_ = nullptr;
    QWidget* filaVideo_ = nullptr;
    QWidget* filaMusica_ = nullptr;
    PistasLinea* pistas_ = nullptr;
};
