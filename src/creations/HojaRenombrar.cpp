/*
 * Shows a window-modal dialog with the current name in a text field and buttons to save or cancel.
 * Saving emits the field's text and then accepts; cancelling rejects and emits nothing. The dialog
 * deletes itself once closed.
 */
#include "creations/HojaRenombrar.h"

#include "design/Rotulo.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

HojaRenombrar::HojaRenombrar(const QString& nombre, QWidget* padre) : QDialog(padre)
{
    setWindowModality(Qt::WindowModal);
    // Accepting and rejecting both lead to deletion, so a holder needs a guarded pointer, as
    // GaleriaInicio does with its QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(ancho);
    setFont(lexend(14));
    repintarConTema(this);

    linea_ = new QLineEdit(nombre);
    auto* campo = new Campo(std::nullopt, linea_);

    BotonTavro::Estilo estiloCancelar;
    estiloCancelar.tipo = BotonTavro::Tipo::texto;
    estiloCancelar.tamano = BotonTavro::Tamano::normal;
    cancelar_ = new BotonTavro(estiloCancelar, EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), 18});
    BotonTavro::Estilo estiloGuardar;
    estiloGuardar.tipo = BotonTavro::Tipo::primario;
    estiloGuardar.tamano = BotonTavro::Tamano::chico;
    guardar_ = new BotonTavro(estiloGuardar, EtiquetaBoton{std::nullopt, QStringLiteral("Guardar"), 18});

    auto* botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addStretch(1);
    botones->addWidget(cancelar_, 0, Qt::AlignVCenter);
    botones->addWidget(guardar_, 0, Qt::AlignVCenter);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(relleno, relleno, relleno, relleno);
    columna->setSpacing(espacio);
    columna->addWidget(new Rotulo(QStringLiteral("Cambiar el nombre"), lexend(20, QFont::Bold), tintaPrincipal()));
    columna->addWidget(campo);
    // Nesting the row in the dialog's layout makes this dialog the parent of both buttons, which
    // were created without one.
    columna->addLayout(botones);

    connect(cancelar_, &BotonTavro::pulsado, this, &QDialog::reject);
    // Emits before accepting, so a directly connected listener runs while the sheet is still open.
    // An empty field emits an empty string.
    const auto alGuardar = [this] {
        emit guardar(linea_->text());
        accept();
    };
    connect(guardar_, &BotonTavro::pulsado, this, alGuardar);
    connect(linea_, &QLineEdit::returnPressed, this, alGuardar);
    // With the old name selected, typing replaces it at once.
    linea_->selectAll();
}

void HojaRenombrar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is asked for at each paint and not stored, so a repaint shows the current one.
    p.fillRect(rect(), fondoVentana().actual());
}

void HojaRenombrar::keyPressEvent(QKeyEvent* e)
{
    // Return saves even when the focus is on a button; Escape cancels (QDialog's own).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit guardar(linea_->text());
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
