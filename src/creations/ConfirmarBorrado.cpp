#include "creations/ConfirmarBorrado.h"

#include "creations/TextoGaleria.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

ConfirmarBorrado::ConfirmarBorrado(const Creacion& c, QWidget* padre) : QDialog(padre)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(ancho);
    setWindowTitle(titulo(c));
    repintarConTema(this);

    BotonTavro::Estilo estiloCancelar;
    estiloCancelar.tipo = BotonTavro::Tipo::texto;
    estiloCancelar.tamano = BotonTavro::Tamano::chico;
    cancelar_ = new BotonTavro(estiloCancelar, EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), 16});
    BotonTavro::Estilo estiloBorrar;
    estiloBorrar.tipo = BotonTavro::Tipo::peligro;
    estiloBorrar.tamano = BotonTavro::Tamano::chico;
    borrar_ = new BotonTavro(estiloBorrar, EtiquetaBoton{std::nullopt, QStringLiteral("Borrar"), 16});

    auto* botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addStretch(1);
    botones->addWidget(cancelar_, 0, Qt::AlignVCenter);
    botones->addWidget(borrar_, 0, Qt::AlignVCenter);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(relleno, relleno, relleno, relleno);
    columna->setSpacing(espacio);
    columna->addWidget(new TextoGaleria(titulo(c), lexend(17, QFont::Bold), tintaPrincipal(), true));
    columna->addWidget(new TextoGaleria(mensaje(c), lexend(14), tintaSecundaria(), true));
    columna->addLayout(botones);

    connect(cancelar_, &BotonTavro::pulsado, this, &QDialog::reject);
    connect(borrar_, &BotonTavro::pulsado, this, &QDialog::accept);
    cancelar_->setFocus();
}

QString ConfirmarBorrado::titulo(const Creacion& c)
{
    return QStringLiteral("¿Borrar «") + c.nombre + QStringLiteral("»?");
}

QString ConfirmarBorrado::mensaje(const Creacion& c)
{
    if (c.tipo == Creacion::Tipo::video)
        return QStringLiteral("Se borra la edición, aquí y en la nube. Tus archivos de vídeo no se tocan.");
    return QStringLiteral("Se borra aquí y en la nube.");
}

void ConfirmarBorrado::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
