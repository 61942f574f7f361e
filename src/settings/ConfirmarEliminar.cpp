#include "settings/ConfirmarEliminar.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

ConfirmarEliminar::ConfirmarEliminar(QWidget* padre)
    : ConfirmarEliminar(titulo(), QStringLiteral("Sí, eliminarlo para siempre"), padre)
{
}

ConfirmarEliminar::ConfirmarEliminar(const QString& pregunta, const QString& boton, QWidget* padre)
    : QDialog(padre), pregunta_(pregunta)
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(ancho);
    setWindowTitle(pregunta_);
    repintarConTema(this);

    BotonTavro::Estilo estiloCancelar;
    estiloCancelar.tipo = BotonTavro::Tipo::texto;
    estiloCancelar.tamano = BotonTavro::Tamano::chico;
    cancelar_ = new BotonTavro(estiloCancelar, EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), 16});
    BotonTavro::Estilo estiloEliminar;
    estiloEliminar.tipo = BotonTavro::Tipo::peligro;
    estiloEliminar.tamano = BotonTavro::Tamano::chico;
    eliminar_ = new BotonTavro(estiloEliminar, EtiquetaBoton{std::nullopt, boton, 16});

    auto* botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addStretch(1);
    botones->addWidget(cancelar_, 0, Qt::AlignVCenter);
    botones->addWidget(eliminar_, 0, Qt::AlignVCenter);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(relleno, relleno, relleno, relleno);
    columna->setSpacing(espacio);
    columna->addWidget(new TextoAjuste(pregunta_, lexend(17, QFont::Bold), tintaPrincipal(), this));
    columna->addLayout(botones);

    connect(cancelar_, &BotonTavro::pulsado, this, &QDialog::reject);
    connect(eliminar_, &BotonTavro::pulsado, this, &QDialog::accept);
    // The safe answer holds the focus, so Return does not delete by accident.
    cancelar_->setFocus();
}

void ConfirmarEliminar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
