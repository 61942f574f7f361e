/*
 * Shows the controls of one overlay and keeps them in step with the editing session. A control
 * never alters the overlay it shows: it sends the change to the session under the overlay's id,
 * and the new values come back through `superpuestosCambio`, `revisar` and `ponerSuperpuesto`.
 * `PropiedadesElegido` decides which overlay is on show, building a new `PropiedadesEncima` when
 * the selected id changes and refreshing the present one otherwise. Both classes hold the session
 * through a `QPointer` and test it before use, since the widgets may outlive it.
 */
#include "video/inspector/PropiedadesEncima.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/CaraPanel.h"
#include "video/inspector/ControlesInspector.h"
#include "video/model/Casos.h"
#include "video/requests/EdicionVideo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Anim = Superpuesto::Animacion;

// Tolerance, as a fraction of the frame, for saying that an overlay sits at one of the preset
// heights. Those are 0.35 apart, so no overlay can match two of them.
constexpr double kCerca = 0.02;

// A text grows to a quarter of the frame; a sticker or picture up to the whole of it.
std::pair<double, double> rangoTamano(const Superpuesto& s)
{
    if (s.tipo.caso == Superpuesto::Tipo::Caso::texto)
        return {0.02, 0.25};
    return {0.03, 1.0};
}

// Rounds instead of truncating because products fall just short of whole numbers: 0.29 * 100 is
// 28.999… in binary and must read "29".
QString escribirTamano(double escala)
{
    return QString::number(qint64(std::round(escala * 100)));
}

// The horizontal centre counts too: an overlay at y 0.51 matches the height 0.5 when x is 0.5, but
// not when x is 0.7.
bool estaEnAltura(const Superpuesto& s, double altura)
{
    return std::abs(s.y - altura) < kCerca && std::abs(s.x - 0.5) < kCerca;
}

// Keeps the order of the `Casos` list. `ponerSuperpuesto` picks a chip by the enumeration's
// number, so a list in another order would mark the wrong chip.
QList<Anim> animaciones()
{
    QList<Anim> lista;
    for (const auto& caso : Casos<Anim>::lista)
        lista.append(caso.first);
    return lista;
}

BotonTavro::Estilo estiloChico(BotonTavro::Tipo tipo, double escala, bool soloIcono = false)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::chico;
    e.soloIcono = soloIcono;
    e.escala = escala;
    return e;
}

// A hairline across the panel.
class Divisoria : public QWidget {
public:
    Divisoria()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is asked for at each paint and not stored, so a repaint picks up the current
        // one.
        p.fillRect(rect(), separador().actual());
    }
};

} // namespace

// Built once and returned by reference. The position buttons are created in this order and later
// matched to it by index.
const QList<std::pair<QString, double>>& PropiedadesEncima::alturas()
{
    static const QList<std::pair<QString, double>> lista{
        {QStringLiteral("Arriba"), 0.15},
        {QStringLiteral("Centro"), 0.5},
        {QStringLiteral("Abajo"), 0.85},
    };
    return lista;
}

QString PropiedadesEncima::escribirTiempo(const Superpuesto& s)
{
    return formatearMinutosSegundos(s.inicio) + QStringLiteral(" – ") + formatearMinutosSegundos(s.fin)
         + QStringLiteral(" · ") + QString::asprintf("%.1f", s.fin - s.inicio) + QStringLiteral(" s");
}

PropiedadesEncima::PropiedadesEncima(EdicionVideo& edicion, const Superpuesto& superpuesto, QWidget* padre)
    : QWidget(padre), edicion_(&edicion), s_(superpuesto)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    // The callbacks below capture the id and a guarded pointer by value. They stay bound to this
    // overlay for the widget's whole life, and do nothing once the session is gone.
    const QUuid id = s_.id;
    const QPointer<EdicionVideo> sesion = &edicion;

    const auto [menor, mayor] = rangoTamano(s_);
    tamano_ = new FilaDeslizador(QStringLiteral("Tamaño"), s_.escala, menor, mayor, escribirTamano,
                                 [sesion, id](double v) {
                                     if (sesion)
                                         sesion->cambiarEscalaSuperpuesto(id, v);
                                 });
    columna->addWidget(tamano_);

    // Never more than 90 % transparent from here.
    transparencia_ = new FilaDeslizador(QStringLiteral("Transparencia"), 1 - s_.opacidad, 0, 0.9, formatearPorciento,
                                        [sesion, id](double v) {
                                            if (sesion)
                                                sesion->cambiarTransparenciaSuperpuesto(id, v);
                                        });
    columna->addWidget(transparencia_);

    auto* botones = new QWidget;
    auto* filaPosicion = new QHBoxLayout(botones);
    filaPosicion->setContentsMargins(0, 0, 0, 0);
    filaPosicion->setSpacing(6);
    for (const auto& [nombre, altura] : alturas()) {
        auto* boton = new BotonTavro(estiloChico(BotonTavro::Tipo::tonal, 0.8), EtiquetaBoton{std::nullopt, nombre},
                                     botones);
        // A plain copy for the lambda to capture. The click restyles no button: the mark moves
        // when the overlay's new height comes back through `ponerSuperpuesto`.
        const double y = altura;
        connect(boton, &BotonTavro::pulsado, this, [sesion, id, y] {
            if (sesion)
                sesion->colocarSuperpuestoEnAltura(id, y);
        });
        filaPosicion->addWidget(boton, 0, Qt::AlignVCenter);
        posiciones_.append(boton);
    }
    filaPosicion->addStretch(1);
    columna->addWidget(new Propiedad(QStringLiteral("Posición"), botones));

    const QList<Anim> lista = animaciones();
    entrada_ = crearChips<Anim>(lista, s_.entrada, [](const Anim& a) { return obtenerNombre(a); },
                                     [sesion, id](const Anim& a) {
                                         if (sesion)
                                             sesion->cambiarEntradaSuperpuesto(id, a);
                                     });
    filaEntrada_ = new Propiedad(QStringLiteral("Entrada"), entrada_);
    columna->addWidget(filaEntrada_);
    salida_ = crearChips<Anim>(lista, s_.salida, [](const Anim& a) { return obtenerNombre(a); },
                                    [sesion, id](const Anim& a) {
                                        if (sesion)
                                            sesion->cambiarSalidaSuperpuesto(id, a);
                                    });
    filaSalida_ = new Propiedad(QStringLiteral("Salida"), salida_);
    columna->addWidget(filaSalida_);
    tiempo_ = new Rotulo(escribirTiempo(s_), lexendZetta(12, QFont::Black), tintaSecundaria());
    filaTiempo_ = new Propiedad(QStringLiteral("Tiempo"), tiempo_);
    columna->addWidget(filaTiempo_);

    auto* filaFinal = new QHBoxLayout;
    filaFinal->setSpacing(8);
    empezarAqui_ = new BotonTavro(estiloChico(BotonTavro::Tipo::tonal, 0.85),
                                  EtiquetaBoton{QStringLiteral("time"), QStringLiteral("Que empiece aquí"), 15}, this);
    connect(empezarAqui_, &BotonTavro::pulsado, this, &PropiedadesEncima::empezarEnCabezal);
    borrar_ = new BotonTavro(estiloChico(BotonTavro::Tipo::peligro, 0.85, true),
                             EtiquetaBoton{QStringLiteral("trash"), std::nullopt, 16}, this);
    // The button shows only an icon, so its words have to come from the tooltip and the accessible
    // name.
    borrar_->setToolTip(QStringLiteral("Borrar (Supr)"));
    borrar_->setAccessibleName(QStringLiteral("Borrar"));
    connect(borrar_, &BotonTavro::pulsado, this, [sesion, id] {
        if (sesion)
            sesion->borrarSuperpuesto(id);
    });
    filaFinal->addWidget(empezarAqui_, 0, Qt::AlignVCenter);
    filaFinal->addStretch(1);
    filaFinal->addWidget(borrar_, 0, Qt::AlignVCenter);
    columna->addLayout(filaFinal);

    connect(&edicion, &EdicionVideo::esImagenCambio, this, &PropiedadesEncima::revisarFoto);
    // The position buttons were all created tonal; this first call marks the one that matches the
    // overlay, if any.
    ponerSuperpuesto(s_);
    revisarFoto();
}

// Expects the overlay given to the constructor, with new values. The callbacks keep the first id,
// so with another overlay the sliders would show one and change the other.
void PropiedadesEncima::ponerSuperpuesto(const Superpuesto& superpuesto)
{
    s_ = superpuesto;
    tamano_->ponerValor(s_.escala);
    // The model stores opacity and the row shows its complement: an opacity of 0.75 reads as a
    // transparency of 0.25.
    transparencia_->ponerValor(1 - s_.opacidad);
    for (int i = 0; i < posiciones_.size(); ++i) {
        // The style is copied and only its type changed, which keeps the button's size and scale.
        BotonTavro::Estilo e = posiciones_[i]->estilo();
        e.tipo = estaEnAltura(s_, alturas().at(i).second) ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
        posiciones_[i]->setEstilo(e);
    }
    entrada_->ponerElegida(int(s_.entrada));
    salida_->ponerElegida(int(s_.salida));
    tiempo_->setTexto(escribirTiempo(s_));
}

// Runs at construction and whenever the session's `esImagenCambio` fires. Without a session the
// rows stay visible.
void PropiedadesEncima::revisarFoto()
{
    // A photo has no time: its overlays span it whole and do not animate.
    const bool foto = edicion_ && edicion_->esImagen();
    filaEntrada_->setVisible(!foto);
    filaSalida_->setVisible(!foto);
    filaTiempo_->setVisible(!foto);
}

void PropiedadesEncima::empezarEnCabezal()
{
    if (!edicion_)
        return;
    // A playhead time that is negative or not finite would spoil both ends of the span, so it
    // counts as the start of the video.
    double t = edicion_->obtenerTiempoReproductor();
    if (!std::isfinite(t) || t < 0)
        t = 0;
    // Same length from the playhead; the session's clamp shortens it near the end.
    edicion_->editarSuperpuesto(s_.id, [t](Superpuesto& s) {
        // The end must be moved first, while `inicio` still holds the old start. With a span of 3
        // to 6 and the playhead at 10, the end becomes 6 - 3 + 10 = 13 and then the start 10; in
        // the other order the end would stay at 6.
        s.fin = s.fin - s.inicio + t;
        s.inicio = t;
    });
}

// A change of selection and a change in the overlays both lead to `revisar`, which works out the
// whole state afresh; the direct call covers an overlay already selected at construction.
PropiedadesElegido::PropiedadesElegido(EdicionVideo& edicion, Superpuesto::Tipo::Caso caso, QWidget* padre)
    : QWidget(padre), edicion_(&edicion), caso_(caso)
{
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(14);
    divisoria_ = new Divisoria;
    columna_->addWidget(divisoria_);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PropiedadesElegido::revisar);
    connect(&edicion, &EdicionVideo::superpuestosCambio, this, &PropiedadesElegido::revisar);
    revisar();
}

void PropiedadesElegido::revisar()
{
    if (!edicion_)
        return;
    std::optional<Superpuesto> elegido;
    const auto& sel = edicion_->seleccion();
    if (sel && sel->caso == Seleccion::Caso::superpuesto) {
        // The selected id may match no overlay, and one of another kind belongs to another panel:
        // both count as nothing selected.
        elegido = edicion_->buscarSuperpuesto(sel->id);
        if (elegido && elegido->tipo.caso != caso_)
            elegido.reset();
    }
    // The rows are replaced only when the overlay is another one or none. For the same id they
    // survive, so a slider is not destroyed by the very change it sends.
    if (propiedades_ && (!elegido || elegido->id != propiedades_->superpuesto().id)) {
        // Its delete button may be the one that brought us here.
        CaraPanel::retirar(propiedades_);
        // Clearing the pointer makes the next step build new rows instead of refreshing the
        // retired ones.
        propiedades_ = nullptr;
    }
    if (elegido && propiedades_)
        propiedades_->ponerSuperpuesto(*elegido);
    else if (elegido) {
        propiedades_ = new PropiedadesEncima(*edicion_, *elegido, this);
        columna_->addWidget(propiedades_);
    }
    // A parentless section must not turn into a window.
    if (!elegido)
        hide();
    else if (parentWidget())
        show();
}
