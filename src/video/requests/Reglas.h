#pragma once

#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class BotonTavro;
class ConfirmarRestablecer;
class Deslizador;
class FlowPalabras;
class LineaPlana;
class QVBoxLayout;
class ReglasVideo;
class TextoMonitor;

// The "Reglas" tab of the monitor: the two confidence thresholds, and for each operation its
// name, what the decision model reads of it and its words; every edit is written to reglas.json
// at once. A button, after a confirmation, puts the factory rules back. Redraws from the rules'
// change signal (edits here, a word added from a request, a hand edit of the file).
class Reglas : public QWidget {
    Q_OBJECT
public:
    using Operacion = EdicionVideo::Operacion;

    explicit Reglas(ReglasVideo& reglas, QWidget* padre = nullptr);

    // A slider position as stored: hundredths, halves away from zero.
    static double redondearUmbral(double x);
    // "%.2f" with a full stop.
    static QString textoUmbral(double valor);

    // `operacion` true: the row "El cambio" (seguroOperacion); false: "La parte" (seguroParte).
    Deslizador* deslizador(bool operacion) const { return operacion ? deslizadorOperacion_ : deslizadorParte_; }
    TextoMonitor* valorUmbral(bool operacion) const { return operacion ? valorOperacion_ : valorParte_; }
    // Null for an operation without a rule.
    LineaPlana* campoNombre(Operacion o) const;
    LineaPlana* campoParaTavro(Operacion o) const;
    FlowPalabras* palabras(Operacion o) const;
    BotonTavro* botonRestablecer() const { return restablecer_; }
    // The open confirmation, if any.
    ConfirmarRestablecer* confirmacion() const;

private:
    struct PanelOperacion {
        QWidget* panel = nullptr;
        LineaPlana* nombre = nullptr;
        LineaPlana* paraTavro = nullptr;
        FlowPalabras* palabras = nullptr;
    };

    QWidget* filaUmbral(const QString& etiqueta, bool operacion);
    PanelOperacion crearPanel(Operacion o);
    void redibujar();
    void moverUmbral(bool operacion, double x);
    void editarTexto(Operacion o, bool nombre, const QString& texto);
    void preguntarRestablecer();

    ReglasVideo& reglas_;
    QHash<QString, QString> nuevas_;  // typed "+ palabra" text by raw name

    Deslizador* deslizadorOperacion_ = nullptr;
    Deslizador* deslizadorParte_ = nullptr;
    TextoMonitor* valorOperacion_ = nullptr;
    TextoMonitor* valorParte_ = nullptr;
    QVBoxLayout* columna_ = nullptr;
    QHash<int, PanelOperacion> paneles_;
    BotonTavro* restablecer_ = nullptr;
    QPointer<ConfirmarRestablecer> confirmacion_;
};
