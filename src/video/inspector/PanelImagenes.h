#pragma once

// The panel of the tool `imagenes`: "Añadir imagen…" asks for picture files (several at once)
// and adds each at the playhead for 3 s, in the order chosen; while a picture is selected, its
// properties under a divider. Public API:
//   PanelImagenes(edicion, padre)
//   agregar(), boton(), propiedades() (none while no picture is selected)

#include <QPointer>
#include <QWidget>

class Aviso;
class BotonTavro;
class EdicionVideo;
class PropiedadesElegido;
class PropiedadesEncima;

class PanelImagenes : public QWidget {
    Q_OBJECT
public:
    explicit PanelImagenes(EdicionVideo& edicion, QWidget* padre = nullptr);

    // Asks for the files and adds them; nothing when the ask is cancelled.
    void agregar();
    BotonTavro* boton() const { return boton_; }
    // Why a picture just picked did not go in.
    Aviso* avisoAgregar() const { return avisoAgregar_; }
    PropiedadesEncima* propiedades() const;

private:
    QPointer<EdicionVideo> edicion_;
    BotonTavro* boton_;
    Aviso* avisoAgregar_;
    PropiedadesElegido* seccion_;
};
