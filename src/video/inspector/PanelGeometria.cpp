/*
 * Shows one of two faces in the same column, depending on the session's crop mode: the main face
 * with turns, mirrors and sliders, or the crop face with ratio chips and finishing buttons.
 * mostrarCara() swaps them on recortandoCambio, building the new face from scratch and then
 * filling it. Edits on the main face pass through editar(), which adds the scope, while the crop
 * face talks to the session directly. Session signals stay connected for both faces, so each
 * update method first checks that its own face is present.
 */
#include "video/inspector/PanelGeometria.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/Alcance.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

BotonTavro::Estilo estiloBoton(BotonTavro::Tipo tipo, BotonTavro::Tamano tamano, bool flexible, qreal escala,
                               bool soloIcono = false)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = tamano;
    e.soloIcono = soloIcono;
    e.presionado = false;
    e.flexible = flexible;
    e.escala = escala;
    return e;
}

// Leaves the button alone when the type already matches, since the update methods run on every
// session signal they follow, often with nothing changed for most buttons.
void ponerTipo(BotonTavro* boton, BotonTavro::Tipo tipo)
{
    BotonTavro::Estilo e = boton->estilo();
    if (e.tipo == tipo)
        return;
    e.tipo = tipo;
    boton->setEstilo(e);
}

// Each side counts as at least 1, which avoids a division by zero: an empty size gives 1, and 1920
// × 1080 gives about 1.778.
double aspectoDe(QSizeF tamano)
{
    return std::max(tamano.width(), 1.0) / std::max(tamano.height(), 1.0);
}

} // namespace

PanelGeometria::PanelGeometria(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);
    // These connections belong to the panel and not to a face, so they are made once and survive
    // every swap.
    connect(&edicion, &EdicionVideo::recortandoCambio, this, &PanelGeometria::mostrarCara);
    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelGeometria::actualizarPrincipal);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelGeometria::actualizarPrincipal);
    connect(&edicion, &EdicionVideo::proporcionRecorteCambio, this, &PanelGeometria::actualizarForma);
    connect(&edicion, &EdicionVideo::tamanoVideoCambio, this, &PanelGeometria::actualizarForma);
    mostrarCara();
}

// The chips refer to these entries by index, so the order and number must not depend on the video
// size; only the value of "Original" does. An empty value means a free shape. The decimals are 4/5
// and 9/16.
QList<PanelGeometria::Proporcion> PanelGeometria::proporcionesRecorte(QSizeF tamanoVideo)
{
    return {
        {QStringLiteral("Libre"), std::nullopt},
        {QStringLiteral("Original"), aspectoDe(tamanoVideo)},
        {QStringLiteral("1:1"), 1.0},
        {QStringLiteral("4:5"), 0.8},
        {QStringLiteral("9:16"), 0.5625},
        {QStringLiteral("16:9"), 16.0 / 9.0},
        {QStringLiteral("3:2"), 1.5},
    };
}

// Shows an offset as whole hundredths: 0.256 reads 26 and -0.125, which is -12.5 hundredths, reads
// -13.
QString PanelGeometria::textoMover(double valor)
{
    // std::round takes halves away from zero; adding 0 turns a negative zero into 0.
    return QString::number(qint64(std::round(valor * 100)) + 0);
}

// Falls back to a default Geometria without a session or a piece, so the controls show neutral
// values instead of needing a special case.
Geometria PanelGeometria::geometriaMostrada() const
{
    if (!edicion_)
        return {};
    const auto pieza = piezaMostrada(*edicion_);
    return pieza ? pieza->geometria : Geometria{};
}

// Common path of the main face's geometry edits. The change is passed as a function, so it works
// on the geometry the session hands it and not on a copy taken when the controls were built. The
// scope is worked out anew on each call.
void PanelGeometria::editar(const QString& nombre, const std::function<void(Geometria&)>& cambio)
{
    if (edicion_)
        edicion_->editarGeometria(nombre, aplicaSoloAlTramo(*edicion_, soloEste_), cambio);
}

void PanelGeometria::mostrarCara()
{
    if (!edicion_)
        return;
    const bool recortando = edicion_->recortando();
    // A repeated signal for the same mode keeps the present face and its widgets. On the first
    // call there is no face yet, so one is built whatever the mode.
    if (cara_ && recortando == recortando_)
        return;
    recortando_ = recortando;
    if (cara_) {
        // A face may go from inside one of its own buttons' signals.
        cara_->hide();
        cara_->deleteLater();
    }
    // These all point into the face being discarded. Clearing them before the new one is built
    // leaves the controls of the absent face null, and actualizarPrincipal() relies on that in its
    // check of recortar_.
    recortar_ = girarIzq_ = girarDer_ = espejoH_ = espejoV_ = restablecer_ = nullptr;
    cancelar_ = listo_ = sinRecorte_ = nullptr;
    enderezar_ = acercar_ = moverX_ = moverY_ = nullptr;
    donde_ = nullptr;
    // The chips also die with the old face. An empty list is what tells actualizarForma() that
    // there is nothing to mark.
    chipsForma_.clear();
    cara_ = recortando_ ? crearRecorte() : crearPrincipal();
    columna_->addWidget(cara_);
    // The new face is filled right away, since the signals that would update it may not come until
    // the next change.
    if (recortando_)
        actualizarForma();
    else
        actualizarPrincipal();
}

// Builds the main face and stores its controls in the members that actualizarPrincipal() updates.
// The widgets are children of the face, so they are destroyed with it.
QWidget* PanelGeometria::crearPrincipal()
{
    using T = BotonTavro::Tipo;
    using Tam = BotonTavro::Tamano;
    auto* cara = new QWidget(this);
    auto* pila = new QVBoxLayout(cara);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(14);

    recortar_ = new BotonTavro(estiloBoton(T::primario, Tam::normal, true, 0.9),
                               EtiquetaBoton{QStringLiteral("crop"), QStringLiteral("Recortar a mano"), 17}, cara);
    connect(recortar_, &BotonTavro::pulsado, this, [this] {
        if (edicion_)
            edicion_->empezarRecorte();
    });
    pila->addWidget(recortar_);

    // The chooser is rebuilt with the face, but soloEste_ lives in the panel, so the chosen scope
    // survives a visit to crop mode.
    donde_ = new DondeEfecto(*edicion_, soloEste_, [this](bool v) { soloEste_ = v; }, cara);
    pila->addWidget(donde_);

    auto* giros = new QWidget(cara);
    auto* fila = new QHBoxLayout(giros);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    // The helper captures by reference because it is used only within this method. The connected
    // handler lives longer, so it holds its own copies of the name and the change.
    auto icono = [&](const QString& nombre, const QString& ayuda, const QString& edicionNombre,
                     std::function<void(Geometria&)> cambio) {
        auto* b = new BotonTavro(estiloBoton(T::tonal, Tam::chico, false, 0.95, true),
                                 EtiquetaBoton{nombre, std::nullopt, 17}, giros);
        b->setToolTip(ayuda);
        b->setAccessibleName(ayuda);
        connect(b, &BotonTavro::pulsado, this, [this, edicionNombre, cambio = std::move(cambio)] {
            editar(edicionNombre, cambio);
        });
        fila->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    // giro counts quarter turns from 0 to 3. Going back one is written as adding 3, because in C++
    // (0 - 1) % 4 is -1, while (0 + 3) % 4 gives 3.
    girarIzq_ = icono(QStringLiteral("arrow-undo"), QStringLiteral("Girar a la izquierda"), QStringLiteral("Girar"),
                      [](Geometria& g) { g.giro = (g.giro + 3) % 4; });
    // The remainder wraps the fourth turn back to the start: 3 + 1 becomes 0.
    girarDer_ = icono(QStringLiteral("arrow-redo"), QStringLiteral("Girar a la derecha"), QStringLiteral("Girar"),
                      [](Geometria& g) { g.giro = (g.giro + 1) % 4; });
    espejoH_ = icono(QStringLiteral("swap-horizontal"), QStringLiteral("Espejo horizontal"), QStringLiteral("Espejo"),
                     [](Geometria& g) { g.espejoH = !g.espejoH; });
    espejoV_ = icono(QStringLiteral("swap-vertical"), QStringLiteral("Espejo vertical"), QStringLiteral("Espejo"),
                     [](Geometria& g) { g.espejoV = !g.espejoV; });
    fila->addStretch(1);
    pila->addWidget(giros);

    const Geometria g = geometriaMostrada();
    // The member pointer tells the shared handler which field to write, so one helper serves all
    // the sliders and each edit leaves the other fields untouched.
    auto deslizador = [&](const QString& titulo, double valor, double minimo, double maximo,
                          std::function<QString(double)> formato, const QString& nombre, double Geometria::*campo) {
        auto* d = new FilaDeslizador(titulo, valor, minimo, maximo, std::move(formato),
                                     [this, nombre, campo](double v) {
                                         editar(nombre, [campo, v](Geometria& g) { g.*campo = v; });
                                     },
                                     cara);
        pila->addWidget(d);
        return d;
    };
    enderezar_ = deslizador(QStringLiteral("Enderezar"), g.enderezar, -45, 45,
                            [](double v) { return formatearConFormato("%+.1f°", v); }, QStringLiteral("Enderezar"),
                            &Geometria::enderezar);
    acercar_ = deslizador(QStringLiteral("Acercar"), g.zoom, 1, 4,
                          [](double v) { return formatearConFormato("%.2f×", v); }, QStringLiteral("Acercar"),
                          &Geometria::zoom);
    // Both offset sliders use the edit name "Mover", though each writes its own field.
    moverX_ = deslizador(QStringLiteral("Mover a los lados"), g.x, -1, 1, &PanelGeometria::textoMover,
                         QStringLiteral("Mover"), &Geometria::x);
    moverY_ = deslizador(QStringLiteral("Mover arriba y abajo"), g.y, -1, 1, &PanelGeometria::textoMover,
                         QStringLiteral("Mover"), &Geometria::y);

    auto* pista = new Rotulo(QStringLiteral("La forma del cuadro (vertical, cuadrado…) está en Formato."),
                                  lexend(12), tintaTerciaria(), true, Qt::AlignLeft, cara);
    pila->addWidget(pista);

    restablecer_ = new BotonTavro(estiloBoton(T::texto, Tam::normal, false, 1), rotularRestablecer(), cara);
    // Replaces the whole geometry, so the crop, turns and mirrors are cleared along with the
    // slider values.
    connect(restablecer_, &BotonTavro::pulsado, this, [this] {
        editar(QStringLiteral("Restablecer geometría"), [](Geometria& g) { g = Geometria{}; });
    });
    pila->addWidget(restablecer_, 0, Qt::AlignLeft);
    pila->addStretch(1);
    return cara;
}

// Runs on piece and selection changes even while the crop face is up, when the main controls are
// null, so the guard must come before any of them is used.
void PanelGeometria::actualizarPrincipal()
{
    if (recortando_ || !recortar_ || !edicion_)
        return;
    const Geometria g = geometriaMostrada();
    recortar_->setEtiqueta(EtiquetaBoton{QStringLiteral("crop"),
                                         g.recorte ? QStringLiteral("Cambiar el recorte") : QStringLiteral("Recortar a mano"),
                                         17});
    ponerTipo(espejoH_, g.espejoH ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
    ponerTipo(espejoV_, g.espejoV ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
    // The sliders are set from the session here, which brings them into line after a reset or a
    // change of selection.
    enderezar_->ponerValor(g.enderezar);
    acercar_->ponerValor(g.zoom);
    moverX_->ponerValor(g.x);
    moverY_->ponerValor(g.y);
    // The reset button is available only while some field differs from a default Geometria.
    restablecer_->setEnabled(!(g == Geometria{}));
}

// Builds the crop face. It has no scope chooser: its buttons set the session's draft and crop
// mode, and the crop is finished through terminarRecorte.
QWidget* PanelGeometria::crearRecorte()
{
    using T = BotonTavro::Tipo;
    using Tam = BotonTavro::Tamano;
    auto* cara = new QWidget(this);
    auto* pila = new QVBoxLayout(cara);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(14);

    auto* instrucciones = new Rotulo(
        QStringLiteral("Arrastra las esquinas y los lados del marco sobre la imagen, o el marco entero para moverlo."),
        lexend(13), tintaSecundaria(), true, Qt::AlignLeft, cara);
    pila->addWidget(instrucciones);

    auto* chips = new QWidget;
    auto* flujo = new FlowChips(chips);
    flujo->setContentsMargins(0, 0, 0, 0);
    // Only the names are taken from this list; the handler below asks for the values again at the
    // press.
    const auto proporciones = proporcionesRecorte(edicion_->tamanoVideo());
    for (int i = 0; i < proporciones.size(); ++i) {
        auto* chip = new BotonTavro(estiloBoton(T::tonal, Tam::chico, false, 0.8),
                                    EtiquetaBoton{std::nullopt, proporciones[i].nombre}, chips);
        connect(chip, &BotonTavro::pulsado, this, [this, i] {
            if (!edicion_)
                return;
            // "Original" follows the video as it is now.
            const auto elegida = proporcionesRecorte(edicion_->tamanoVideo()).at(i);
            // Passes the chosen ratio, empty for "Libre", together with the aspect of the video
            // itself.
            edicion_->elegirProporcionRecorte(elegida.valor, aspectoDe(edicion_->tamanoVideo()));
        });
        flujo->addWidget(chip);
        chipsForma_.append(chip);
    }
    pila->addWidget(new Propiedad(QStringLiteral("Forma"), chips, cara));

    auto* botones = new QWidget(cara);
    auto* fila = new QHBoxLayout(botones);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    cancelar_ = new BotonTavro(estiloBoton(T::tonal, Tam::chico, false, 1),
                               EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar")}, botones);
    // Shared by the button and the Escape key. It leaves crop mode without calling terminarRecorte
    // and then schedules a rebuild. Leaving the mode can swap the face while this handler is still
    // running, which is why mostrarCara() defers the deletion.
    auto cancelar = [this] {
        if (!edicion_)
            return;
        edicion_->ponerRecortando(false);
        edicion_->programarReconstruccion();
    };
    connect(cancelar_, &BotonTavro::pulsado, this, cancelar);
    // Escape belongs to the crop face alone: it goes with the face.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), cara);
    connect(escape, &QShortcut::activated, this, cancelar);
    listo_ = new BotonTavro(estiloBoton(T::primario, Tam::chico, true, 1),
                            EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Listo"), 16}, botones);
    connect(listo_, &BotonTavro::pulsado, this, [this] {
        if (edicion_)
            edicion_->terminarRecorte(true);
    });
    fila->addWidget(cancelar_, 0, Qt::AlignVCenter);
    fila->addWidget(listo_, 1, Qt::AlignVCenter);
    pila->addWidget(botones);

    sinRecorte_ = new BotonTavro(estiloBoton(T::texto, Tam::normal, false, 1),
                                 EtiquetaBoton{QStringLiteral("close"), QStringLiteral("Sin recorte"), 15}, cara);
    connect(sinRecorte_, &BotonTavro::pulsado, this, [this] {
        if (!edicion_)
            return;
        // Widens the draft to the full frame first, then finishes through the same call as the
        // "Listo" button, so the order of these two steps matters.
        edicion_->ponerBorradorRecorte(Geometria::Rect{0, 0, 1, 1});
        edicion_->terminarRecorte(true);
    });
    pila->addWidget(sinRecorte_, 0, Qt::AlignLeft);
    pila->addStretch(1);
    return cara;
}

// Does nothing outside crop mode, where there are no chips to mark.
void PanelGeometria::actualizarForma()
{
    if (!recortando_ || chipsForma_.isEmpty() || !edicion_)
        return;
    // Computed again from the current size, so that "Original" is compared with the video's
    // present ratio. The entries line up with the chips by index.
    const auto proporciones = proporcionesRecorte(edicion_->tamanoVideo());
    const auto& elegida = edicion_->proporcionRecorte();
    for (int i = 0; i < chipsForma_.size(); ++i) {
        // With no ratio chosen, the chip without a value is marked, which is "Libre". With 0.8
        // chosen, "4:5" is marked, and "Original" too if the video has that shape.
        const auto& valor = proporciones[i].valor;
        // Ratios compare exactly: 1920 × 1080 marks "Original" and "16:9" together.
        const bool marcada = elegida ? (valor && *valor == *elegida) : !valor;
        ponerTipo(chipsForma_[i], marcada ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal);
    }
}
