/*
 * Shows the speed, transparency and removal controls of the selected piece, or a hint when no
 * piece is selected. Changes of pieces and of selection both lead to actualizar, which rebuilds
 * the body for another piece and otherwise only refreshes its values. The controls write to the
 * session by piece id and do not update the panel themselves.
 */
#include "video/inspector/PanelAjustes.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QVBoxLayout>

PanelAjustes::PanelAjustes(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);
    // Both signals are needed: a piece can change while it stays selected, and the selection can
    // move while the pieces stay the same.
    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelAjustes::actualizar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelAjustes::actualizar);
    actualizar();
}

// The order matters: actualizar uses a speed's position here as the chip to mark, so 1.5 marks
// chip 2.
QList<double> PanelAjustes::velocidades()
{
    return {0.5, 1, 1.5, 2, 3};
}

QString PanelAjustes::textoTramo(const EdicionVideoTipos::Pieza& pieza)
{
    return QCoreApplication::translate("PanelAjustes", "Tramo %1–%2 del original")
        .arg(formatearMinutosSegundos(pieza.inicio), formatearMinutosSegundos(pieza.fin));
}

// Looked up afresh on each call, so the caller gets the piece's present values. Empty when the
// session is gone or the selection is missing or not a piece.
std::optional<EdicionVideoTipos::Pieza> PanelAjustes::piezaElegida() const
{
    if (!edicion_)
        return std::nullopt;
    const auto& s = edicion_->seleccion();
    if (!s || s->caso != Seleccion::Caso::pieza)
        return std::nullopt;
    return edicion_->buscarPieza(s->id);
}

void PanelAjustes::actualizar()
{
    const auto pieza = piezaElegida();
    const std::optional<QUuid> id = pieza ? std::optional<QUuid>(pieza->id) : std::nullopt;
    // While the same piece stays selected its widgets are kept, so an edit made with the slider
    // does not replace the slider in use.
    if (!mostrada_ || *mostrada_ != id) {
        mostrada_ = id;
        construir(pieza);
    }
    // Without a piece, construir leaves the three controls used below null.
    if (!pieza)
        return;
    tramo_->setTexto(textoTramo(*pieza));
    // A free speed (4, 0.8) marks no chip.
    velocidad_->ponerElegida(int(velocidades().indexOf(pieza->velocidad)));
    // The slider shows the complement of the opacity: 0.7 reads as 0.3.
    transparencia_->ponerValor(1 - pieza->opacidad);
}

void PanelAjustes::construir(const std::optional<EdicionVideoTipos::Pieza>& pieza)
{
    // Hiding takes effect at once, while the deletion waits, so the old body is not seen beside
    // the new one.
    if (cuerpo_) {
        // The body may go from inside one of its own buttons' signals.
        cuerpo_->hide();
        cuerpo_->deleteLater();
    }
    // These pointed into the old body. Only the ones for the present case are filled again below,
    // and the rest must stay null.
    tramo_ = pista_ = nullptr;
    velocidad_ = nullptr;
    transparencia_ = nullptr;
    quitar_ = nullptr;
    cuerpo_ = new QWidget(this);
    auto* pila = new QVBoxLayout(cuerpo_);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(14);
    if (!pieza) {
        pista_ = new Rotulo(
            QStringLiteral("Toca un tramo en la pista de vídeo para cambiar su velocidad o su transparencia."),
            lexend(13), tintaSecundaria(), true, Qt::AlignLeft, cuerpo_);
        pila->addWidget(pista_);
    } else {
        // The callbacks keep the id by value, not the piece, so they act on the piece this body
        // was built for and hold no stale copy of its data.
        const QUuid id = pieza->id;
        tramo_ = new Rotulo(textoTramo(*pieza), lexend(13), tintaSecundaria(), cuerpo_);
        pila->addWidget(tramo_);
        velocidad_ = crearChips<double>(velocidades(), pieza->velocidad, rotularVelocidad, [this, id](const double& v) {
            if (edicion_)
                edicion_->cambiarVelocidadPieza(id, QStringLiteral("Velocidad"), v);
        });
        pila->addWidget(new Propiedad(QStringLiteral("Velocidad"), velocidad_, cuerpo_));
        // Up to 90 %: a piece never vanishes from here.
        transparencia_ = new FilaDeslizador(QStringLiteral("Transparencia"), 1 - pieza->opacidad, 0, 0.9,
                                            formatearPorciento,
                                            [this, id](double v) {
                                                if (edicion_)
                                                    edicion_->cambiarTransparenciaPieza(
                                                        id, QStringLiteral("Transparencia"), v);
                                            },
                                            cuerpo_);
        pila->addWidget(transparencia_);
        BotonTavro::Estilo estilo;
        estilo.tipo = BotonTavro::Tipo::tonal;
        estilo.tamano = BotonTavro::Tamano::chico;
        estilo.soloIcono = false;
        estilo.presionado = false;
        estilo.flexible = false;
        estilo.escala = 0.9;
        quitar_ = new BotonTavro(estilo,
                                 EtiquetaBoton{QStringLiteral("trash"), QStringLiteral("Quitar este tramo"), 15}, cuerpo_);
        connect(quitar_, &BotonTavro::pulsado, this, [this, id] {
            if (edicion_)
                edicion_->quitarPieza(id);
        });
        pila->addWidget(quitar_, 0, Qt::AlignLeft);
    }
    // Takes up the spare height so the controls stay together at the top.
    pila->addStretch(1);
    columna_->addWidget(cuerpo_);
}
