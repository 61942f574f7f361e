#pragma once

// The panel of the tool "Geometría": turn, mirror, straighten, zoom and move the pieces, and
// the crop mode. It shows the main face while the session is not cropping and the crop face
// while it is; the crop frame itself is drawn on the video by the canvas.
// Public API:
//   PanelGeometria(edicion, padre)   `soloEste` starts off with every new panel
//   proporcionesRecorte(tamanoVideo) the seven shapes of the crop mode, "Libre" first (no ratio)
//   textoMover(v)                    "13", "-13", "0": the value × 100, halves away from zero
//   soloEste(), recortando()         the view state and the face shown
//   the controls, for tests: botonRecortar(), donde(), girarIzquierda(), girarDerecha(),
//   espejoH(), espejoV(), enderezar(), acercar(), moverX(), moverY(), restablecer(),
//   chipsForma(), cancelar(), listo(), sinRecorte()

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BotonTavro;
class DondeEfecto;
class EdicionVideo;
class FilaDeslizador;
class QVBoxLayout;
struct Geometria;

class PanelGeometria : public QWidget {
    Q_OBJECT
public:
    struct Proporcion {
        QString nombre;
        std::optional<double> valor;
    };

    explicit PanelGeometria(EdicionVideo& edicion, QWidget* padre = nullptr);

    static QList<Proporcion> proporcionesRecorte(QSizeF tamanoVideo);
    static QString textoMover(double valor);

    bool soloEste() const { return soloEste_; }
    bool recortando() const { return recortando_; }

    BotonTavro* botonRecortar() const { return recortar_; }
    DondeEfecto* donde() const { return donde_; }
    BotonTavro* girarIzquierda() const { return girarIzq_; }
    BotonTavro* girarDerecha() const { return girarDer_; }
    BotonTavro* espejoH() const { return espejoH_; }
    BotonTavro* espejoV() const { return espejoV_; }
    FilaDeslizador* enderezar() const { return enderezar_; }
    FilaDeslizador* acercar() const { return acercar_; }
    FilaDeslizador* moverX() const { return moverX_; }
    FilaDeslizador* moverY() const { return moverY_; }
    BotonTavro* restablecer() const { return restablecer_; }
    QList<BotonTavro*> chipsForma() const { return chipsForma_; }
    BotonTavro* cancelar() const { return cancelar_; }
    BotonTavro* listo() const { return listo_; }
    BotonTavro* sinRecorte() const { return sinRecorte_; }

private:
    void mostrarCara();
    QWidget* crearPrincipal();
    QWidget* crearRecorte();
    void actualizarPrincipal();
    void actualizarForma();
    Geometria geometriaMostrada() const;
    void editar(const QString& nombre, const std::function<void(Geometria&)>& cambio);

    QPointer<EdicionVideo> edicion_;
    bool soloEste_ = false;
    bool recortando_ = false;
    QVBoxLayout* columna_;
    QWidget* cara_ = nullptr;

    BotonTavro* recortar_ = nullptr;
    DondeEfecto* donde_ = nullptr;
    BotonTavro* girarIzq_ = nullptr;
    BotonTavro* girarDer_ = nullptr;
    BotonTavro* espejoH_ = nullptr;
    BotonTavro* espejoV_ = nullptr;
    FilaDeslizador* enderezar_ = nullptr;
    FilaDeslizador* acercar_ = nullptr;
    FilaDeslizador* moverX_ = nullptr;
    FilaDeslizador* moverY_ = nullptr;
    BotonTavro* restablecer_ = nullptr;
    QList<BotonTavro*> chipsForma_;
    BotonTavro* cancelar_ = nullptr;
    BotonTavro* listo_ = nullptr;
    BotonTavro* sinRecorte_ = nullptr;
};
