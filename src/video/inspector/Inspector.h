#pragma once

// The editor's side panel: a header with the current tool's icon and name (and, for the nine
// look tools, a button back to "Efectos"), and below it that tool's panel. A panel is made anew
// each time its tool becomes current, so its own view state starts fresh; in between it updates
// itself from the session. Changing tool cross-fades the old panel out.
// Public API:
//   Inspector(edicion, crearPedido, padre)   crearPedido makes the request panel of `tavro`
//                                            (it needs the editor window's request bindings)
//   volverAEfectos()                         what the back button does
//   esHerramientaDeAspecto(h)                the nine tools that show the back button
//   colocacion(h)                            whether the tool's panel scrolls or sits directly
//   panel(), botonVolver(), desplazable()    the current parts (tests)

#include "video/model/Herramienta.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class BotonTavro;
class EdicionVideo;
class Ion;
class Panel;
class QScrollArea;
class Resorte;
class Rotulo;

class Inspector : public QWidget {
    Q_OBJECT
public:
    enum class Colocacion { directa, desplazada };

    Inspector(EdicionVideo& edicion, std::function<QWidget*()> crearPedido, QWidget* padre = nullptr);
    ~Inspector() override;

    static bool esHerramientaDeAspecto(Herramienta h);
    static Colocacion colocacion(Herramienta h);

    void volverAEfectos();

    QWidget* panel() const { return panel_; }
    BotonTavro* botonVolver() const { return volver_; }
    QScrollArea* desplazable() const { return desplazable_; }
    Herramienta herramienta() const { return herramienta_; }

private:
    void mostrarPanel();
    QWidget* crearPanel(Herramienta h);
    void fundirSalida(QWidget* viejo);

    QPointer<EdicionVideo> edicion_;
    std::function<QWidget*()> crearPedido_;
    Herramienta herramienta_ = Herramienta::tavro;
    Panel* marco_;
    QWidget* cuerpo_;
    BotonTavro* volver_;
    Ion* icono_;
    Rotulo* nombre_;
    QWidget* panel_ = nullptr;
    QScrollArea* desplazable_ = nullptr;
};
