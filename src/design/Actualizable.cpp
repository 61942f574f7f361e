/*
 * Fills itself edge to edge with the content widget, if given one, which the layout reparents
 * here.
 */
#include "design/Actualizable.h"

#include <QVBoxLayout>

Actualizable::Actualizable(Accion accion, QWidget* contenido, QWidget* padre)
    : QWidget(padre)
    , accion_(std::move(accion))
    , contenido_(contenido)
{
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    if (contenido_)
        capa->addWidget(contenido_);
}
