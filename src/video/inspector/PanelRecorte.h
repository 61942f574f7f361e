#pragma once

// The panel of the tool "Quitar fondo": whether and how the background of the pieces is
// removed (a screen colour keyed out, or the person separated), the keyed colour and its
// strength, and what goes behind. Every edit goes to the selected piece alone when "Este tramo"
// is on and a piece is selected, else to every piece.
// Public API:
//   PanelRecorte(edicion, padre)            `soloEste` starts off with every new panel
//   piezaElegida(edicion)                   the selected piece, none when it is not a piece
//   soloTramoRecorte(edicion, soloEste)     the scope of every edit of the panel
//   recorteMostrado(edicion, soloEste)      the removal shown: the selected piece's under "Este
//                                           tramo", else the first piece's that has one
//   coloresDetras()                         the nine swatches behind, {name, colour}
//   the controls, for tests: todo(), tramo(), filasComo(), filasDetras(), clave() (Verde, Azul,
//   Otro color), delVideo(), intensidad(), suavidad(), reflejo(), muestrasDetras()

#include "video/model/ColorRGB.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Recorte.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Aviso;
class BotonTavro;
class CirculoMuestra;
class EdicionVideo;
class FilaDeslizador;
class FilaInterruptor;
class FilaOpcion;
class QVBoxLayout;

class PanelRecorte : public QWidget {
    Q_OBJECT
public:
    struct ColorDetras {
        QString nombre;
        ColorRGB color;
    };

    explicit PanelRecorte(EdicionVideo& edicion, QWidget* padre = nullptr);

    static std::optional<EdicionVideoTipos::Pieza> piezaElegida(const EdicionVideo& edicion);
    static bool soloTramoRecorte(const EdicionVideo& edicion, bool soloEste);
    static std::optional<Recorte> recorteMostrado(const EdicionVideo& edicion, bool soloEste);
    static QList<ColorDetras> coloresDetras();
    static const ColorRGB verde;
    static const ColorRGB azul;

    bool soloEste() const { return soloEste_; }
    void ponerSoloEste(bool soloEste);

    BotonTavro* todo() const { return todo_; }
    BotonTavro* tramo() const { return tramo_; }
    QList<FilaOpcion*> filasComo() const { return filasComo_; }
    QList<FilaOpcion*> filasDetras() const { return filasDetras_; }
    QList<CirculoMuestra*> clave() const { return clave_; }
    BotonTavro* delVideo() const { return delVideo_; }
    FilaDeslizador* intensidad() const { return intensidad_; }
    FilaDeslizador* suavidad() const { return suavidad_; }
    FilaInterruptor* reflejo() const { return reflejo_; }
    QList<CirculoMuestra*> muestrasDetras() const { return muestrasDetras_; }
    // Why the picture or video picked for behind did not go in; none before there are rows for it.
    Aviso* avisoAgregar() const { return avisoAgregar_; }

private:
    struct Forma {
        bool alcance = false;
        bool recorte = false;
        Recorte::Modo modo = Recorte::Modo::color;
        bool detrasColor = false;
        friend bool operator==(const Forma&, const Forma&) = default;
    };

    Forma formaActual() const;
    void actualizar();
    void construir();
    void mostrarValores();
    bool soloTramo() const;
    void editar(const QString& nombre, const std::function<void(Recorte&)>& cambio);
    void elegirModo(Recorte::Modo modo, const QString& nombre);
    void elegirArchivoDetras(bool video);
    void abrirOtroColor();

    QPointer<EdicionVideo> edicion_;
    bool soloEste_ = false;
    std::optional<Forma> forma_;
    QVBoxLayout* columna_;
    QWidget* cuerpo_ = nullptr;

    BotonTavro* todo_ = nullptr;
    BotonTavro* tramo_ = nullptr;
    QList<FilaOpcion*> filasComo_;
    QList<FilaOpcion*> filasDetras_;
    QList<CirculoMuestra*> clave_;
    BotonTavro* delVideo_ = nullptr;
    FilaDeslizador* intensidad_ = nullptr;
    FilaDeslizador* suavidad_ = nullptr;
    FilaInterruptor* reflejo_ = nullptr;
    QList<CirculoMuestra*> muestrasDetras_;
    FilaOpcion* nada_ = nullptr;
    FilaOpcion* unColor_ = nullptr;
    FilaOpcion* imagen_ = nullptr;
    FilaOpcion* video_ = nullptr;
    FilaOpcion* desenfocado_ = nullptr;
    Aviso* avisoAgregar_ = nullptr;
};
