#pragma once

#include "design/BotonTavro.h"
#include "video/model/Herramienta.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class EdicionVideo;
class QAction;

// The editor's toolbar: the tool buttons that choose the side panel, the status while the session
// works, the original and edited lengths, and split, request monitor, open and export.
//
// The tool row shows the first of four variants whose ideal width fits, chosen again at every
// resize: icon and name at 0.9, icon and name at 0.76, icon alone at 0.92, icon alone at 0.78.
// The lengths drop the original length, and the export button its text, when room runs out.
// Ctrl+B splits at the playhead (video only) and Ctrl+E exports (not while exporting): both are
// window shortcuts, so they act only while this toolbar is shown.
//
//   Acciones{exportar, abrir, monitor}   what the buttons run besides the session's own calls
//   herramientasPara(esImagen)           the tools of the row: nine, seven for a photo
//   variantes()                          the four variants, in the order they are tried
class BarraHerramientas : public QWidget {
    Q_OBJECT
public:
    struct Acciones {
        std::function<void()> exportar;
        std::function<void()> abrir;
        std::function<void()> monitor;  // opens the request monitor; nothing when unset
    };
    struct Variante {
        bool conNombre;
        qreal escala;
    };

    BarraHerramientas(EdicionVideo* edicion, Acciones acciones, QWidget* padre = nullptr);

    static QList<Herramienta> herramientasPara(bool esImagen);
    static const QList<Variante>& variantes();
    // The index of the first variant whose width (by `anchos`) fits `disponible`; the last otherwise.
    static int elegirVariante(const QList<int>& anchos, int disponible);

    // What is chosen now, for tests and the captures.
    int variante() const { return variante_; }
    bool duracionesLargas() const { return duracionesLargas_; }
    bool exportarConTexto() const { return exportarConTexto_; }
    // The tool buttons of the variant shown, in row order.
    QList<BotonTavro*> botonesHerramienta() const;
    BotonTavro* botonDividir() const { return dividir_; }
    BotonTavro* botonExportar() const;
    QString textoEstado() const;
    // The ideal width of each variant's row, and the room the rest keeps at its smallest.
    QList<int> anchosFilas() const;
    int reservaDerecha() const;
    QAction* accionDividir() const { return accionDividir_; }
    QAction* accionExportar() const { return accionExportar_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void armarFilas();
    void actualizar();
    void colocar();
    void exportar();

    QPointer<EdicionVideo> edicion_;
    Acciones acciones_;
    // One row per variant, made once per tool list; only the chosen one shows.
    QList<QWidget*> filas_;
    QList<QList<BotonTavro*>> botones_;
    bool filasParaImagen_ = false;
    int variante_ = 0;
    bool duracionesLargas_ = true;
    bool exportarConTexto_ = true;

    QWidget* estado_ = nullptr;
    QWidget* duraciones_ = nullptr;
    BotonTavro* dividir_ = nullptr;
    BotonTavro* monitor_ = nullptr;
    BotonTavro* abrir_ = nullptr;
    BotonTavro* exportarTexto_ = nullptr;
    BotonTavro* exportarIcono_ = nullptr;
    QAction* accionDividir_ = nullptr;
    QAction* accionExportar_ = nullptr;
};
