/*
 * Lays out the create box as two rows, the idea field with its button above the buttons for new
 * creations, and turns clicks and Return into signals. A change of the text runs revisar, which
 * asks LeerIdea whether the idea can be created and enables the create button to match. Focus
 * events of the inner line edit are watched so that the field around it learns when it is focused.
 */
#include "creations/CajaCrear.h"

#include "creations/LeerIdea.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

BotonTavro* tonal(const QString& icono, const QString& texto)
{
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::tonal;
    estilo.tamano = BotonTavro::Tamano::chico;
    return new BotonTavro(estilo, EtiquetaBoton{icono, texto, 16});
}

} // namespace

CajaCrear::CajaCrear(BotonTavro* botonFiltro, QWidget* padre) : QWidget(padre)
{
    linea_ = new QLineEdit;
    linea_->setPlaceholderText(QStringLiteral("¿Qué quieres crear? «Una presentación sobre mi proyecto», «editar un vídeo»…"));
    linea_->installEventFilter(this);
    campo_ = new Campo(std::nullopt, linea_);

    BotonTavro::Estilo estiloCrear;
    estiloCrear.tipo = BotonTavro::Tipo::primario;
    estiloCrear.tamano = BotonTavro::Tamano::normal;
    estiloCrear.soloIcono = true;
    crear_ = new BotonTavro(estiloCrear, EtiquetaBoton{QStringLiteral("sparkles"), std::nullopt, 18});
    crear_->setToolTip(QStringLiteral("Crear"));
    crear_->setAccessibleName(QStringLiteral("Crear"));

    auto* filaIdea = new QHBoxLayout;
    filaIdea->setContentsMargins(0, 0, 0, 0);
    filaIdea->setSpacing(entreIdea);
    filaIdea->addWidget(campo_, 1, Qt::AlignVCenter);
    filaIdea->addWidget(crear_, 0, Qt::AlignVCenter);

    video_ = tonal(QStringLiteral("film"), QStringLiteral("Nuevo vídeo"));
    imagen_ = tonal(QStringLiteral("image"), QStringLiteral("Nueva imagen"));
    presentacion_ = tonal(QStringLiteral("albums"), QStringLiteral("Nueva presentación"));
    auto* filaBotones = new QHBoxLayout;
    filaBotones->setContentsMargins(0, 0, 0, 0);
    filaBotones->setSpacing(entreBotones);
    filaBotones->addWidget(video_, 0, Qt::AlignVCenter);
    filaBotones->addWidget(imagen_, 0, Qt::AlignVCenter);
    filaBotones->addWidget(presentacion_, 0, Qt::AlignVCenter);
    // The layout already puts its spacing of 8 between the last button and the filter button, so
    // adding 12 - 8 = 4 keeps them at least 12 apart.
    filaBotones->addSpacing(espacioFlexible - entreBotones);
    filaBotones->addStretch(1);
    if (botonFiltro)
        filaBotones->addWidget(botonFiltro, 0, Qt::AlignVCenter);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(espacio);
    // Adding the rows to the widget's own layout makes their widgets, the given filter button
    // included, children of this box, which then deletes them with itself.
    columna->addLayout(filaIdea);
    columna->addLayout(filaBotones);

    connect(linea_, &QLineEdit::textChanged, this, &CajaCrear::revisar);
    connect(linea_, &QLineEdit::returnPressed, this, &CajaCrear::crear);
    connect(crear_, &BotonTavro::pulsado, this, &CajaCrear::crear);
    connect(video_, &BotonTavro::pulsado, this, &CajaCrear::nuevoVideo);
    connect(imagen_, &BotonTavro::pulsado, this, &CajaCrear::nuevaImagen);
    connect(presentacion_, &BotonTavro::pulsado, this, &CajaCrear::nuevaPresentacion);
    // textChanged has not fired for the empty field, so the button's first state is set here.
    revisar();
}

QString CajaCrear::idea() const { return linea_->text(); }

void CajaCrear::ponerIdea(const QString& texto)
{
    // setText moves the cursor to the end and clears the undo history, so an equal text is left
    // alone.
    if (linea_->text() != texto)
        linea_->setText(texto);
}

void CajaCrear::revisar() { crear_->setEnabled(LeerIdea::puedeCrear(linea_->text())); }

bool CajaCrear::eventFilter(QObject* o, QEvent* e)
{
    if (o == linea_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        campo_->setEnfocado(e->type() == QEvent::FocusIn);
    // The event is only observed: the base result lets the line edit go on handling it.
    return QWidget::eventFilter(o, e);
}
