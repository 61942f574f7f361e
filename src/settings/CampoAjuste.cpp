/*
 * Puts a line edit inside a Campo frame and keeps the two in step: the edit's text changes are
 * relayed as textoCambio, and its focus events, seen through an event filter, drive the frame's
 * focused look.
 */
#include "settings/CampoAjuste.h"

#include "design/Campo.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

CampoAjuste::CampoAjuste(const QString& etiqueta, const QString& texto, bool seguro, QWidget* padre) : QWidget(padre)
{
    linea_ = new QLineEdit(texto);
    linea_->setFrame(false);
    linea_->setEchoMode(seguro ? QLineEdit::Password : QLineEdit::Normal);
    // No completion or prediction: names, addresses and passwords are typed as they are.
    linea_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                (seguro ? Qt::ImhSensitiveData | Qt::ImhHiddenText : Qt::ImhNone));
    linea_->setAccessibleName(etiqueta);
    // Focus events go to the line edit and not to this widget, so a filter is needed to see them.
    linea_->installEventFilter(this);
    campo_ = new Campo(etiqueta, linea_, this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(campo_);
    connect(linea_, &QLineEdit::textChanged, this, &CampoAjuste::textoCambio);
}

QString CampoAjuste::texto() const
{
    return linea_->text();
}

void CampoAjuste::setTexto(const QString& texto)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history even for equal
    // text, so an unchanged value is not written.
    if (texto != linea_->text())
        linea_->setText(texto);
}

bool CampoAjuste::eventFilter(QObject* o, QEvent* e)
{
    if (o == linea_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        campo_->setEnfocado(e->type() == QEvent::FocusIn);
    return QWidget::eventFilter(o, e);
}
