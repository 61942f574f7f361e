/*
 * Builds a window-modal question of fixed width: the given texts in a column, then a row with the
 * cancel and action buttons. Each button ends the dialog through reject() or accept(), so the
 * caller reads the answer from the dialog's result.
 */
#include "design/Confirmacion.h"

#include "design/BotonTavro.h"
#include "design/Tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

Confirmacion::Confirmacion(const QString& titulo, const QList<QWidget*>& textos, const QString& accion, QWidget* padre)
    : QDialog(padre)
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(ancho);
    setWindowTitle(titulo);
    repintarConTema(this);

    BotonTavro::Estilo estiloCancelar;
    estiloCancelar.tipo = BotonTavro::Tipo::texto;
    estiloCancelar.tamano = BotonTavro::Tamano::chico;
    cancelar_ = new BotonTavro(estiloCancelar, EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), 16});
    BotonTavro::Estilo estiloAccion;
    estiloAccion.tipo = BotonTavro::Tipo::peligro;
    estiloAccion.tamano = BotonTavro::Tamano::chico;
    accion_ = new BotonTavro(estiloAccion, EtiquetaBoton{std::nullopt, accion, 16});

    auto* botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and pushes both buttons to the right edge.
    botones->addStretch(1);
    botones->addWidget(cancelar_, 0, Qt::AlignVCenter);
    botones->addWidget(accion_, 0, Qt::AlignVCenter);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(relleno, relleno, relleno, relleno);
    columna->setSpacing(espacio);
    // Adding a text to the layout makes the dialog its parent, so the dialog deletes it; the
    // caller must not reuse these widgets elsewhere.
    for (QWidget* texto : textos)
        columna->addWidget(texto);
    columna->addLayout(botones);

    // A window does not grow by itself for texts that wrap: room for every line of them.
    if (columna->hasHeightForWidth())
        setMinimumHeight(columna->totalHeightForWidth(ancho));

    connect(cancelar_, &BotonTavro::pulsado, this, &QDialog::reject);
    connect(accion_, &BotonTavro::pulsado, this, &QDialog::accept);
    // Comes after the rows are joined to the column: only then are the buttons children of the
    // dialog, and the focus is remembered for when it opens.
    cancelar_->setFocus();
}

void Confirmacion::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
