#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class BotonOriginal;
class ControlesReproductor;
class MarcaGrabada;
class EdicionVideo;
class RelojServicio;
class SuperficieVideo;

// The player area: the preview in a frame with rounded corners (radius 16) and a hairline, the
// canvas over the picture, and under it the transport row for a video or the hold-to-compare
// button, at the right, for a photo. A video edit without pieces shows "No hay vídeo." in the frame
// in place of the picture.
//
//   ponerCapa(w)     the canvas over the video (`CapaEncima`): made a child of the frame and kept
//                    exactly over the preview, transparent to what it does not paint; replaces the
//                    placeholder (or the canvas before)
//   capa()           the canvas now (an empty transparent placeholder until one is put)
//   revisarActiva()  the tab's front flag may have changed: the transport row takes or frees the keys
class Visor : public QWidget {
    Q_OBJECT
public:
    Visor(EdicionVideo* edicion, RelojServicio* reloj, std::function<bool()> activa, QWidget* padre = nullptr);

    void ponerCapa(QWidget* capa);
    QWidget* capa() const { return capa_; }
    SuperficieVideo* superficie() const { return superficie_; }
    QWidget* marco() const { return marco_; }
    // The transport row (video) or the compare button (photo); the other is null.
    ControlesReproductor* controles() const { return controles_; }
    BotonOriginal* botonOriginal() const { return original_; }
    // The empty state "No hay vídeo." shown over the frame while a video edit has no pieces.
    MarcaGrabada* marcaVacia() const { return vacio_; }
    bool vacio() const;

    void revisarActiva();

private:
    void armarPie();
    void revisarVacio();

    QPointer<EdicionVideo> edicion_;
    RelojServicio* reloj_;
    std::function<bool()> activa_;
    QWidget* marco_ = nullptr;
    SuperficieVideo* superficie_ = nullptr;
    MarcaGrabada* vacio_ = nullptr;
    QPointer<QWidget> capa_;
    QWidget* pie_ = nullptr;
    ControlesReproductor* controles_ = nullptr;
    BotonOriginal* original_ = nullptr;
    bool esImagenPie_ = false;
};
