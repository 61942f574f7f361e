/*
 * Builds the captioned rows, sliders and option chips that panels are assembled from, and the
 * texts shown with them. A user's action travels from the inner control's signal to the caller's
 * callback, and the resulting model value comes back through ponerValor or ponerElegida.
 * FilaDeslizador also rewrites its value text during the drag, while Chips leaves its marking
 * alone until it is told which chip is chosen. FlowChips places the chips for whatever width it is
 * given.
 */
#include "video/inspector/ControlesInspector.h"

#include "design/BotonTavro.h"
#include "design/Deslizador.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/requests/EdicionVideo.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

Propiedad::Propiedad(const QString& titulo, QWidget* contenido, QWidget* padre) : QWidget(padre), contenido_(contenido)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    columna->addWidget(new Rotulo(titulo, lexend(12, QFont::DemiBold), tintaSecundaria(), this));
    // Adding the content to this widget's layout makes it a child of this widget, which then owns
    // it.
    columna->addWidget(contenido);
}

namespace {

QWidget* filaDe(Deslizador* deslizador, Rotulo* texto)
{
    // Created without a parent: the Propiedad that receives the row adopts it, and the row's
    // layout adopts the slider and the text.
    auto* fila = new QWidget;
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // The stretch of 1 gives all spare width to the slider; the text has none and keeps its own
    // width.
    h->addWidget(deslizador, 1, Qt::AlignVCenter);
    h->addWidget(texto, 0, Qt::AlignVCenter);
    return fila;
}

QFont fuenteValor()
{
    return lexendZetta(11, QFont::Black);
}

} // namespace

// The private constructor takes formato and cambiar by rvalue reference, so std::move moves
// nothing at this point. formato(valor) therefore still works, in whatever order the arguments are
// evaluated.
FilaDeslizador::FilaDeslizador(const QString& titulo, double valor, double minimo, double maximo,
                               std::function<QString(double)> formato, std::function<void(double)> cambiar,
                               QWidget* padre)
    : FilaDeslizador(titulo,
                     Partes{new Deslizador(minimo, maximo, valor),
                            new Rotulo(formato(valor), fuenteValor(), tintaSecundaria())},
                     minimo, maximo, valor, std::move(formato), std::move(cambiar), padre)
{
}

// The slider and its value are made before the base, which lays them out; the members only take them
// once the base exists.
FilaDeslizador::FilaDeslizador(const QString& titulo, Partes partes, double minimo, double maximo, double valor,
                               std::function<QString(double)>&& formato, std::function<void(double)>&& cambiar,
                               QWidget* padre)
    : Propiedad(titulo, filaDe(partes.deslizador, partes.texto), padre),
      deslizador_(partes.deslizador),
      texto_(partes.texto),
      formato_(std::move(formato))
{
    // A fixed width so the numbers do not jump as they change: 54, or what the widest end needs
    // (wide letters like "+0.0 EV" would otherwise be cut).
    const QFontMetricsF fm(fuenteValor());
    qreal ancho = 54;
    // Only both ends and the starting value are measured, which relies on the formatter being
    // widest at one of them. An end that measures 60.3 becomes 62.3 with the slack and is rounded
    // up to 63.
    for (double v : {minimo, maximo, valor})
        ancho = std::max(ancho, fm.horizontalAdvance(formato_(v)) + 2);
    texto_->setFixedWidth(int(std::ceil(ancho)));
    texto_->setVarias(false, Qt::AlignRight);
    deslizador_->setAccessibleName(titulo);
    connect(deslizador_, &Deslizador::movido, this, [this, cambiar = std::move(cambiar)](double v) {
        // The text changes first, so it follows the drag without waiting for the model to report
        // back. cambiar must hold a callable, because calling an empty std::function throws.
        texto_->setTexto(formato_(v));
        cambiar(v);
    });
}

void FilaDeslizador::ponerValor(double valor)
{
    deslizador_->setValor(valor);
    texto_->setTexto(formato_(valor));
}

double FilaDeslizador::valor() const
{
    return deslizador_->valor();
}

QString FilaDeslizador::textoValor() const
{
    return texto_->texto();
}

FlowChips::FlowChips(QWidget* padre) : Flujo(6, padre) {}

// The height is what the rows need when wrapped at 300, rounded up so a fraction does not cut the
// last row.
QSize FlowChips::sizeHint() const
{
    // The whole proposed width, not the widest row.
    return QSize(300, int(std::ceil(tamanoPara(300).height())));
}

void FlowChips::setGeometry(const QRect& rect)
{
    // Calls QLayout directly to record the rectangle, bypassing any placing Flujo may do; the
    // chips are placed below.
    QLayout::setGeometry(rect);
    // Every chip at its ideal size: one wider than the row is not squeezed, it sits alone.
    QList<QLayoutItem*> visibles;
    QList<QSizeF> tamanos;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        // An item whose widget is hidden counts as empty and takes no place. Skipping it in both
        // lists keeps visibles and tamanos matched by index, which the placing loop relies on.
        if (item->isEmpty())
            continue;
        visibles.append(item);
        tamanos.append(QSizeF(item->sizeHint()));
    }
    const Alineacion a = alinear(tamanos, qreal(rect.width()), espacio());
    for (int i = 0; i < visibles.size(); ++i) {
        // Positions are offsets within the layout, so the rectangle's corner is added: with a left
        // edge of 10, an x of 40.6 rounds to 41 and lands at 51.
        const QPoint esquina(rect.left() + qRound(a.posiciones[i].x()), rect.top() + qRound(a.posiciones[i].y()));
        visibles[i]->setGeometry(QRect(esquina, visibles[i]->sizeHint()));
    }
}

Chips::Chips(const QStringList& nombres, int elegida, std::function<void(int)> elegir, QWidget* padre)
    : QWidget(padre), elegida_(-1)
{
    auto* flujo = new FlowChips(this);
    flujo->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < nombres.size(); ++i) {
        BotonTavro::Estilo estilo;
        estilo.tipo = BotonTavro::Tipo::tonal;
        estilo.tamano = BotonTavro::Tamano::chico;
        estilo.escala = 0.75;
        auto* boton = new BotonTavro(estilo, EtiquetaBoton{std::nullopt, nombres[i]}, this);
        // Each button holds its own copy of elegir and its index. A press only reports the index,
        // so a caller that ignores it leaves the marking as it was.
        connect(boton, &BotonTavro::pulsado, this, [elegir, i] { elegir(i); });
        flujo->addWidget(boton);
        botones_.append(boton);
    }
    // Must follow the loop, because the index is checked against the number of buttons: before any
    // exist, even index 0 would become -1.
    ponerElegida(elegida);
    if (nombres.isEmpty())
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Chips::ponerElegida(int indice)
{
    // crearChips passes the result of indexOf, which is -1 for a value not among the options; that
    // ends here as no chip marked.
    elegida_ = indice >= 0 && indice < botones_.size() ? indice : -1;
    for (int i = 0; i < botones_.size(); ++i) {
        BotonTavro::Estilo estilo = botones_[i]->estilo();
        estilo.tipo = i == elegida_ ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
        botones_[i]->setEstilo(estilo);
    }
}

QString rotularVelocidad(double velocidad)
{
    // The %g pattern drops trailing zeros and keeps up to six significant digits: 2.0 reads 2× and
    // 1.5 reads 1.5×.
    return QString::asprintf("%g", velocidad) + QChar(0x00D7);
}

QString formatearPorciento(double valor)
{
    // std::round takes halves away from zero: 0.125 is 13 %, -0.125 is -13 %.
    return QString::number(qint64(std::round(valor * 100))) + QStringLiteral(" %");
}

QString formatearConFormato(const char* formato, double valor)
{
    // The pattern must hold a single conversion, one that takes a double; another kind would be
    // undefined behaviour.
    return QString::asprintf(formato, valor);
}

QString obtenerNombre(Superpuesto::Animacion animacion)
{
    // Without a default label, compilers that check enum switches can warn about a missing
    // animation. A value outside the list gets an empty string.
    switch (animacion) {
    case Superpuesto::Animacion::ninguna: return QStringLiteral("Ninguna");
    case Superpuesto::Animacion::aparecer: return QStringLiteral("Aparecer");
    case Superpuesto::Animacion::deslizar: return QStringLiteral("Deslizar");
    case Superpuesto::Animacion::saltar: return QStringLiteral("Saltar");
    case Superpuesto::Animacion::crecer: return QStringLiteral("Crecer");
    }
    return {};
}

void elegirDesdeInspector(EdicionVideo& edicion, const QUuid& id, Seleccion::Caso caso)
{
    edicion.ponerSeleccion(Seleccion{caso, id});
}
