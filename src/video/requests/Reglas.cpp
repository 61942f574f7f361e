/*
 * Shows the rules held by ReglasVideo as editable widgets and writes the user's changes back. The
 * widgets hold no state of record: slider and text edits take a copy of the data, change one field
 * and hand the copy back only if it differs, while word edits go straight to the rules object. In
 * the other direction, redibujar reads the whole data and brings sliders, texts and operation
 * panels into line with it, at construction and on each datosCambio. The threshold rows must exist
 * before the first redraw, which uses their pointers unchecked.
 */
#include "video/requests/Reglas.h"

#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Deslizador.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Panel.h"
#include "design/Tokens.h"
#include "video/requests/ConfirmarRestablecer.h"
#include "video/requests/FlowPalabras.h"
#include "video/requests/LineaPlana.h"
#include "video/requests/ReglasVideo.h"
#include "video/requests/TextoMonitor.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kEspacio = 14;
constexpr qreal kRelleno = 18;
constexpr int kEntreUmbrales = 12;
constexpr int kEntreFilas = 10;
constexpr int kEntreDescripcion = 8;
// Fixed widths for labels and values keep the rows lined up and stop a slider changing length as
// its number changes.
constexpr int kAnchoEtiqueta = 90;
constexpr int kAnchoValor = 54;
constexpr qreal kIconoOperacion = 18;
constexpr int kSobrePalabras = 6;
constexpr double kMinimo = 0.05;
constexpr double kMaximo = 0.95;

QWidget* etiquetaFija(const QString& texto, const ColorDinamico& color, int arriba = 0)
{
    auto* caja = new QWidget;
    caja->setFixedWidth(kAnchoEtiqueta);
    auto* dentro = new QVBoxLayout(caja);
    dentro->setContentsMargins(0, arriba, 0, 0);
    dentro->addWidget(new TextoMonitor(texto, lexend(14), color));
    // With a top offset, the stretch takes the spare height, so the label stays next to the first
    // line of a tall neighbour instead of drifting down. Without an offset the text has the whole
    // box.
    if (arriba > 0)
        dentro->addStretch(1);
    return caja;
}

} // namespace

double Reglas::redondearUmbral(double x)
{
    // Rounding to hundredths is what lets moverUmbral detect a move that changes nothing: 0.734
    // becomes 73.4, then 73, then 0.73.
    return std::round(x * 100) / 100;
}

QString Reglas::textoUmbral(double valor)
{
    // QString::asprintf ignores the system locale, so 0.7 reads "0.70" even where decimals use a
    // comma.
    return QString::asprintf("%.2f", valor);
}

// Only a reference to the rules is kept, so they must outlive this widget.
Reglas::Reglas(ReglasVideo& reglas, QWidget* padre) : QWidget(padre), reglas_(reglas)
{
    auto* umbrales = new Panel(kRelleno);
    umbrales->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    umbrales->disposicion()->setSpacing(kEntreUmbrales);
    umbrales->disposicion()->addWidget(new TextoMonitor(QStringLiteral("Qué tan seguro tiene que estar Tavro para actuar solo"),
                                                        lexend(15, QFont::DemiBold), tintaPrincipal()));
    umbrales->disposicion()->addWidget(filaUmbral(QStringLiteral("El cambio"), true));
    umbrales->disposicion()->addWidget(filaUmbral(QStringLiteral("La parte"), false));
    umbrales->disposicion()->addWidget(new TextoMonitor(
        QStringLiteral("Por debajo, el editor pregunta con las tres opciones más probables."), lexend(12), tintaTerciaria()));

    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::texto;
    estilo.tamano = BotonTavro::Tamano::normal;
    restablecer_ = new BotonTavro(estilo, EtiquetaBoton{std::nullopt, QStringLiteral("Volver a las reglas de fábrica"), 18});
    connect(restablecer_, &BotonTavro::pulsado, this, &Reglas::preguntarRestablecer);

    auto* lienzo = new QWidget;
    lienzo->setAutoFillBackground(false);
    columna_ = new QVBoxLayout(lienzo);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(kEspacio);
    columna_->addWidget(umbrales);
    columna_->addWidget(restablecer_, 0, Qt::AlignLeft);
    columna_->addStretch(1);

    auto* desplazar = new QScrollArea;
    desplazar->setFrameShape(QFrame::NoFrame);
    desplazar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the canvas follow the viewport's width and grow when redibujar adds panels later;
    // otherwise it would keep the size it had.
    desplazar->setWidgetResizable(true);
    desplazar->viewport()->setAutoFillBackground(false);
    desplazar->setWidget(lienzo);
    // The scroll area fills what it holds; the panel shows through instead.
    lienzo->setAutoFillBackground(false);
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from imposing its minimum size on this widget, so the tab can be made
    // smaller than its contents ask for.
    exterior->setSizeConstraint(QLayout::SetNoConstraint);
    exterior->addWidget(desplazar);

    connect(&reglas_, &ReglasVideo::datosCambio, this, &Reglas::redibujar);
    // The signal only reports later changes, so the first fill is done by hand, once columna_ and
    // both threshold rows are set.
    redibujar();
}

// Besides building the row, stores its slider and value label in the members that `operacion`
// selects. The value label starts empty and is filled by redibujar.
QWidget* Reglas::filaUmbral(const QString& etiqueta, bool operacion)
{
    auto* fila = new QWidget;
    auto* dentro = new QHBoxLayout(fila);
    dentro->setContentsMargins(0, 0, 0, 0);
    dentro->setSpacing(kEntreUmbrales);
    auto* deslizador = new Deslizador(kMinimo, kMaximo, kMinimo);
    auto* valor = new TextoMonitor(QString(), lexendZetta(13, QFont::ExtraBold), tintaPrincipal());
    valor->setFixedWidth(kAnchoValor);
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dentro->addWidget(etiquetaFija(etiqueta, tintaPrincipal()));
    dentro->addWidget(deslizador, 1);
    dentro->addWidget(valor);
    connect(deslizador, &Deslizador::movido, this, [this, operacion](double x) { moverUmbral(operacion, x); });
    (operacion ? deslizadorOperacion_ : deslizadorParte_) = deslizador;
    (operacion ? valorOperacion_ : valorParte_) = valor;
    return fila;
}

// Builds the widgets and their connections but leaves name, description and words empty; redibujar
// inserts the panel in the column and fills them.
Reglas::PanelOperacion Reglas::crearPanel(Operacion o)
{
    const QString crudo = valorCrudo(o);
    PanelOperacion p;
    auto* panel = new Panel(kRelleno);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panel->disposicion()->setSpacing(kEntreFilas);
    p.panel = panel;

    p.nombre = new LineaPlana(lexend(16, QFont::DemiBold));
    auto* nombre = new QHBoxLayout;
    nombre->setSpacing(kEntreFilas);
    nombre->addWidget(new Ion(darIcono(o), kIconoOperacion, azulMarca()), 0, Qt::AlignVCenter);
    nombre->addWidget(p.nombre, 1, Qt::AlignVCenter);
    nombre->addWidget(new TextoMonitor(crudo, fuenteMonoSistema(11), tintaTerciaria()), 0, Qt::AlignVCenter);
    panel->disposicion()->addLayout(nombre);

    p.paraTavro = new LineaPlana(lexend(14));
    auto* descripcion = new QHBoxLayout;
    descripcion->setSpacing(kEntreDescripcion);
    descripcion->addWidget(etiquetaFija(QStringLiteral("Tavro lee"), tintaSecundaria()), 0, Qt::AlignVCenter);
    descripcion->addWidget(new Campo(std::nullopt, p.paraTavro), 1, Qt::AlignVCenter);
    panel->disposicion()->addLayout(descripcion);

    p.palabras = new FlowPalabras({});
    auto* palabras = new QHBoxLayout;
    palabras->setSpacing(kEntreDescripcion);
    palabras->addWidget(etiquetaFija(QStringLiteral("Palabras"), tintaSecundaria(), kSobrePalabras), 0, Qt::AlignTop);
    palabras->addWidget(p.palabras, 1);
    panel->disposicion()->addLayout(palabras);

    // QLineEdit emits textEdited for the user's typing but not for setText, so text set by code
    // does not come back as an edit.
    connect(p.nombre, &QLineEdit::textEdited, this, [this, o](const QString& t) { editarTexto(o, true, t); });
    connect(p.paraTavro, &QLineEdit::textEdited, this, [this, o](const QString& t) { editarTexto(o, false, t); });
    connect(p.palabras, &FlowPalabras::quitar, this,
            [this, crudo](const QString& palabra) { reglas_.quitarPalabra(palabra, crudo); });
    LineaPlana* nueva = p.palabras->campoNueva();
    connect(nueva, &QLineEdit::textEdited, this, [this, crudo](const QString& t) { nuevas_.insert(crudo, t); });
    // The signal is handled without a word of its own, so the word comes from nuevas_, kept up to
    // date by the connection above; if nothing was typed, value() gives an empty string.
    connect(p.palabras, &FlowPalabras::agregar, this, [this, crudo, nueva] {
        reglas_.agregarPalabra(nuevas_.value(crudo), crudo);
        // Cleared even when nothing was added.
        nuevas_.insert(crudo, QString());
        // clear() does not emit textEdited, so the stored text has to be emptied separately, or
        // the next add would send the old word again.
        nueva->clear();
    });
    return p;
}

ConfirmarRestablecer* Reglas::confirmacion() const
{
    return confirmacion_;
}

LineaPlana* Reglas::campoNombre(Operacion o) const
{
    // For a missing key, value() returns a default PanelOperacion, whose pointers are null. A
    // pointer obtained here dies with its panel when redibujar drops the operation.
    return paneles_.value(int(o)).nombre;
}

LineaPlana* Reglas::campoParaTavro(Operacion o) const
{
    return paneles_.value(int(o)).paraTavro;
}

FlowPalabras* Reglas::palabras(Operacion o) const
{
    return paneles_.value(int(o)).palabras;
}

void Reglas::redibujar()
{
    const ReglasVideo::Datos& datos = reglas_.datos();
    deslizadorOperacion_->setValor(datos.seguroOperacion);
    deslizadorParte_->setValor(datos.seguroParte);
    valorOperacion_->ponerTexto(textoUmbral(datos.seguroOperacion));
    valorParte_->ponerTexto(textoUmbral(datos.seguroParte));

    // A panel for each operation that has a rule, in the operations' order; kept while it has one.
    int posicion = 1;
    for (Operacion o : todosLosCasos<Operacion>()) {
        const auto regla = datos.operaciones.constFind(valorCrudo(o));
        auto it = paneles_.find(int(o));
        if (regla == datos.operaciones.constEnd()) {
            if (it != paneles_.end()) {
                // Deleting the panel also takes it out of the column and destroys its child
                // widgets, so the entry with their pointers must go at once.
                delete it->panel;
                paneles_.erase(it);
            }
            continue;
        }
        if (it == paneles_.end()) {
            it = paneles_.insert(int(o), crearPanel(o));
            // Index 0 is the thresholds panel. `posicion` advances only for operations with a
            // rule, so if just the first and third have one, they sit at 1 and 2, ahead of the
            // button and the stretch.
            columna_->insertWidget(posicion, it->panel);
        }
        ++posicion;
        it->nombre->ponerTexto(regla->nombre);
        it->paraTavro->ponerTexto(regla->paraTavro);
        it->palabras->ponerPalabras(regla->palabras);
    }
}

void Reglas::moverUmbral(bool operacion, double x)
{
    ReglasVideo::Datos copia = reglas_.datos();
    (operacion ? copia.seguroOperacion : copia.seguroParte) = redondearUmbral(x);
    // With 0.70 stored, a drag to 0.704 rounds back to 0.70: the data is equal and nothing is
    // saved.
    if (copia == reglas_.datos()) {
        // The knob follows the pointer; the stored value stays.
        redibujar();
        return;
    }
    // guardar takes no data, so the new values must be in place before it is called.
    reglas_.ponerDatos(std::move(copia));
    reglas_.guardar();
}

void Reglas::editarTexto(Operacion o, bool nombre, const QString& texto)
{
    ReglasVideo::Datos copia = reglas_.datos();
    const auto it = copia.operaciones.find(valorCrudo(o));
    // An edit for an operation whose rule is gone is dropped rather than creating a rule.
    if (it == copia.operaciones.end())
        return;
    (nombre ? it->nombre : it->paraTavro) = texto;
    if (copia == reglas_.datos())
        return;
    reglas_.ponerDatos(std::move(copia));
    reglas_.guardar();
}

void Reglas::preguntarRestablecer()
{
    // One confirmation at a time: another press while it is open does nothing.
    if (confirmacion_)
        return;
    confirmacion_ = new ConfirmarRestablecer(this);
    // Closing destroys the dialog, which resets the QPointer to null. Without this the guard above
    // would block every later press.
    confirmacion_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmacion_, &QDialog::accepted, this, [this] { reglas_.restablecer(); });
    // open() returns at once, so the reset hangs on the accepted signal; closing the dialog any
    // other way leaves the rules alone.
    confirmacion_->open();
}
