/*
 * Lets the user pick one value from a list of options: a labelled button shows the current one,
 * and pressing it opens a dialog with a button per option, as a three-column grid or a single
 * column. A press in the dialog hands the value straight to the owner's callback and closes the
 * dialog. The field does not store that choice itself, so its button changes only when the owner
 * calls ponerValor.
 */
#include "presentations/editor/Elegir.h"

#include "presentations/document/Rotulos.h"
#include "presentations/editor/CamposTexto.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

QList<OpcionElegir> opcionesDeValores(const QStringList& valores)
{
    QList<OpcionElegir> opciones;
    for (const QString& v : valores)
        opciones.append({v, rotularOpcion(v), iconoDeOpcion(v)});
    return opciones;
}

// Index of the first option with this value, so a duplicate further down is never marked; empty
// when none matches.
std::optional<int> DialogoOpciones::elegida(const QString& valor, const QList<OpcionElegir>& opciones)
{
    for (int i = 0; i < opciones.size(); ++i)
        if (opciones[i].valor == valor)
            return i;
    return std::nullopt;
}

DialogoOpciones::DialogoOpciones(const QString& etiqueta, const QString& valor, const QList<OpcionElegir>& opciones,
                                 bool rejilla, std::function<void(QString)> alCambiar, QWidget* padre)
    : Dialogo(etiqueta, padre)
{
    const std::optional<int> marcada = elegida(valor, opciones);
    auto* lista = new QWidget;
    QGridLayout* rejillaLayout = nullptr;
    QVBoxLayout* columna = nullptr;
    if (rejilla) {
        rejillaLayout = new QGridLayout(lista);
        rejillaLayout->setSpacing(10);
        rejillaLayout->setContentsMargins(4, 4, 4, 4);
        for (int c = 0; c < 3; ++c)
            rejillaLayout->setColumnStretch(c, 1);
    } else {
        columna = new QVBoxLayout(lista);
        columna->setSpacing(10);
        columna->setContentsMargins(4, 4, 4, 4);
    }
    for (int i = 0; i < opciones.size(); ++i) {
        const OpcionElegir& o = opciones[i];
        // An empty marcada equals no index, so an unknown value leaves every button tonal.
        const bool sel = marcada == i;
        const auto tipo = sel ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
        BotonBase* boton = nullptr;
        if (rejilla) {
            boton = new BotonAlto(tipo, o.icono.value_or(QStringLiteral("ellipse")), o.etiqueta);
            // Fills row by row: option 4 lands in row 1, column 1.
            rejillaLayout->addWidget(boton, i / 3, i % 3);
        } else {
            std::optional<BotonValor::Marca> marca;
            if (o.icono)
                marca = BotonValor::Marca{*o.icono, 34, true, sel};
            boton = new BotonValor(tipo, marca, o.etiqueta);
            columna->addWidget(boton);
        }
        const QString v = o.valor;
        // The lambda keeps its own copies of the value and callback because it runs long after
        // this loop. Closing goes through reject(), so the callback, not the dialog's result,
        // tells that a choice was made.
        connect(boton, &BotonBase::pulsado, this, [this, v, alCambiar] {
            if (alCambiar)
                alCambiar(v);
            cerrar();
        });
        botones_.append(boton);
    }
    // The stretch goes to the empty row after the last one, which takes spare height so the tiles
    // don't spread apart.
    if (rejillaLayout)
        rejillaLayout->setRowStretch(rejillaLayout->rowCount(), 1);

    auto* desplazar = new QScrollArea;
    desplazar->setFrameShape(QFrame::NoFrame);
    desplazar->setWidgetResizable(true);
    desplazar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazar->setWidget(lista);
    desplazar->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns the list's background filling on.
    lista->setAutoFillBackground(false);
    // The list takes the whole width unless it must scroll, then it leaves room for the bar.
    const auto altoA = [lista](int w) {
        QLayout* capa = lista->layout();
        return capa->hasHeightForWidth() ? capa->totalHeightForWidth(w) : capa->totalSizeHint().height();
    };
    // Starts at 520 - 2 * 32 = 456. The height is measured again below, since a narrower list can
    // wrap labels and grow taller.
    int w = ancho - 2 * relleno;
    if (altoA(w) > altoMaximo)
        w -= desplazar->verticalScrollBar()->sizeHint().width();
    lista->setFixedWidth(w);
    desplazar->setFixedHeight(std::min(altoA(w), altoMaximo));
    ponerContenido(desplazar);
}

// ---------------------------------------------------------------------------------------------

std::optional<int> Elegir::mostrada(const QString& valor, const QList<OpcionElegir>& opciones)
{
    if (opciones.isEmpty())
        return std::nullopt;
    // An unknown value shows the first option on the button, though the dialog marks none.
    return DialogoOpciones::elegida(valor, opciones).value_or(0);
}

Elegir::Elegir(const QString& etiqueta, const QString& valor, QList<OpcionElegir> opciones, bool rejilla,
               std::function<void(QString)> alCambiar, QWidget* padre)
    : QWidget(padre)
    , etiqueta_(etiqueta)
    , valor_(valor)
    , opciones_(std::move(opciones))
    , rejilla_(rejilla)
    , alCambiar_(std::move(alCambiar))
{
    boton_ = new BotonValor(BotonTavro::Tipo::tonal, std::nullopt, QString());
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);
    columna->addWidget(crearRotulo(etiqueta));
    columna->addWidget(boton_);
    connect(boton_, &BotonBase::pulsado, this, &Elegir::abrir);
    mostrar();
}

void Elegir::ponerValor(const QString& valor)
{
    if (valor == valor_)
        return;
    valor_ = valor;
    mostrar();
}

void Elegir::mostrar()
{
    const std::optional<int> i = mostrada(valor_, opciones_);
    if (!i) {
        // With no options the button keeps only the chevron and an empty text.
        boton_->ponerValor(BotonValor::Marca{QStringLiteral("chevron-down"), 18, false, false}, QString());
        return;
    }
    const OpcionElegir& o = opciones_[*i];
    if (o.icono)
        boton_->ponerValor(BotonValor::Marca{*o.icono, 32, true, false}, o.etiqueta);
    else
        boton_->ponerValor(BotonValor::Marca{QStringLiteral("chevron-down"), 18, false, false}, o.etiqueta);
}

void Elegir::abrir()
{
    // One dialog at a time: open() returns at once, so the button could otherwise start a second.
    if (dialogo_)
        return;
    dialogo_ = new DialogoOpciones(etiqueta_, valor_, opciones_, rejilla_, alCambiar_, window());
    dialogo_->setAttribute(Qt::WA_DeleteOnClose);
    dialogo_->open();
}
