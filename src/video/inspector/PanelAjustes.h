#pragma once

// The panel of the tool "Velocidad y transparencia": the selected piece's place in the
// original, its speed, its transparency (at most 90 %) and its removal; a hint when no piece is
// selected.
// Public API:
//   PanelAjustes(edicion, padre)
//   velocidades()                            0.5, 1, 1.5, 2, 3
//   textoTramo(pieza)                        "Tramo 0:05–0:12 del original"
//   the controls, for tests (null without a selected piece): tramo(), velocidad(),
//   transparencia(), quitar(), pista() (null with one)

#include "video/model/EdicionVideoTipos.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class BotonTavro;
class Chips;
class EdicionVideo;
class FilaDeslizador;
class QVBoxLayout;
class Rotulo;

class PanelAjustes : public QWidget {
    Q_OBJECT
public:
    explicit PanelAjustes(EdicionVideo& edicion, QWidget* padre = nullptr);

    static QList<double> velocidades();
    static QString textoTramo(const EdicionVideoTipos::Pieza& pieza);

    Rotulo* tramo() const { return tramo_; }
    Chips* velocidad() const { return velocidad_; }
    FilaDeslizador* transparencia() const { return transparencia_; }
    BotonTavro* quitar() const { return quitar_; }
    Rotulo* pista() const { return pista_; }

private:
    std::optional<EdicionVideoTipos::Pieza> piezaElegida() const;
    void actualizar();
    void construir(const std::optional<EdicionVideoTipos::Pieza>& pieza);

    QPointer<EdicionVideo> edicion_;
    std::optional<std::optional<QUuid>> mostrada_;
    QVBoxLayout* columna_;
    QWidget* cuerpo_ = nullptr;
    Rotulo* tramo_ = nullptr;
    Chips* velocidad_ = nullptr;
    FilaDeslizador* transparencia_ = nullptr;
    BotonTavro* quitar_ = nullptr;
    Rotulo* pista_ = nullptr;
};
