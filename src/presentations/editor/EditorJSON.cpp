#include "presentations/editor/EditorJSON.h"

#include "design/Rotulo.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Confirmacion.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/CamposTexto.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

EditorJSON::EditorJSON(ObraEditable* obra, QWidget* padre) : QWidget(padre), obra_(obra)
{
    area_ = new CampoArea(QString(), QString(), 520, true, [this](QString t) {
        texto_ = std::move(t);
        pendiente_ = true;
    });
    if (obra_)
        connect(obra_, &ObraEditable::cambio, this, [this] { desfasado_ = true; });
    aviso_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
    aviso_->hide();
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::primario;
    estilo.tamano = BotonTavro::Tamano::chico;
    auto* aplicar = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Aplicar"), 18});
    connect(aplicar, &BotonTavro::pulsado, this, &EditorJSON::aplicar);

    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(0, 0, 0, 0);
    pie->addStretch(1);
    pie->addWidget(aplicar);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    columna->addWidget(new Rotulo(
        QStringLiteral("La presentación completa, como la lee Tavro Show. Edítala aquí si prefieres el texto."), lexend(14),
        tintaSecundaria(), true));
    columna->addWidget(area_);
    columna->addWidget(aviso_);
    columna->addLayout(pie);
    columna->addStretch(1);
}

void EditorJSON::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shown again with its tab or its window: text typed but not applied stays; only choosing the
    // tool drops it.
    if (!pendiente_ && desfasado_)
        rellenar();
}

void EditorJSON::rellenar()
{
    if (!obra_)
        return;
    texto_ = obra_->exportarTextoJSON();
    base_ = texto_;
    area_->ponerValor(texto_);
    pendiente_ = false;
    desfasado_ = false;
}

void EditorJSON::aplicar()
{
    if (!obra_ || pregunta_)
        return;
    // Nothing typed: the text is only an old copy of the document, and handing it back would undo
    // what changed since. It follows the document instead.
    if (!pendiente_) {
        rellenar();
        error_.reset();
        aviso_->hide();
        return;
    }
    // The text would silently undo what changed in the document meanwhile: ask first.
    const QString actual = obra_->exportarTextoJSON();
    if (base_ && actual != *base_ && actual != texto_) {
        pregunta_ = new Confirmacion(
            QStringLiteral("La presentación cambió"),
            {new Rotulo(QStringLiteral("La presentación cambió mientras editabas el texto"), lexend(17, QFont::Bold),
                        tintaPrincipal(), true),
             new Rotulo(QStringLiteral("Si aplicas el texto, reemplaza lo que cambió entretanto (por ejemplo, una "
                                       "diapositiva añadida o algo deshecho). Podrás deshacerlo."),
                        lexend(14), tintaSecundaria(), true)},
            QStringLiteral("Aplicar igualmente"), this);
        pregunta_->setAttribute(Qt::WA_DeleteOnClose);
        connect(pregunta_, &QDialog::accepted, this, &EditorJSON::aplicarTexto);
        pregunta_->open();
        return;
    }
    aplicarTexto();
}

void EditorJSON::aplicarTexto()
{
    if (!obra_)
        return;
    error_ = obra_->aplicarTextoJSON(texto_);
    // Taken: nothing is pending, and the document may have normalised it.
    if (!error_) {
        pendiente_ = false;
        base_ = obra_->exportarTextoJSON();
    }
    aviso_->setTexto(error_.value_or(QString()));
    aviso_->setVisible(error_.has_value());
}
