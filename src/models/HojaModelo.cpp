/*
 * Wraps a model's page in a fixed-size, window-modal dialog that fills its own background and
 * closes when the page asks.
 */
#include "models/HojaModelo.h"

#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "models/PaginaModelo.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

HojaModelo::HojaModelo(const API::Modelo& modelo, bool admin, QWidget* padre) : QDialog(padre)
{
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so it must be created with new, and neither it nor
    // pagina() may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ancho, alto);
    setFont(lexend(15));
    setWindowTitle(modelo.name);
    repintarConTema(this);
    // The page's callback holds a guarded pointer, so a call that comes after the dialog is gone
    // does nothing.
    QPointer<HojaModelo> yo(this);
    pagina_ = new PaginaModelo(modelo, admin, [yo] {
        if (yo)
            yo->reject();
    });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pagina_);
}

void HojaModelo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
