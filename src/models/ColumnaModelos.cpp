/*
 * Puts a back button in a row above the model library and routes both the button and the Escape
 * key to one callback.
 */
#include "models/ColumnaModelos.h"

#include "design/BotonTavro.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

ColumnaModelos::ColumnaModelos(Vigia* vigia, std::function<void()> volver, VistaModelos::AbrirCorrida abrirCorrida, QWidget* padre)
    : QWidget(padre)
{
    setAttribute(Qt::WA_TranslucentBackground);
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::tonal;
    estilo.tamano = BotonTavro::Tamano::chico;
    volver_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("arrow-back"), QStringLiteral("Entrenamiento"), 16});
    // The lambda keeps its own copy of the callback, and the test is needed because calling an
    // empty std::function throws.
    connect(volver_, &BotonTavro::pulsado, this, [volver] {
        if (volver)
            volver();
    });
    // Escape goes back while the focus is in this column; an open model page takes it first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, volver_, &BotonTavro::pulsado);

    vista_ = new VistaModelos(vigia, std::move(abrirCorrida));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(28, 0, 28, 0);
    fila->addWidget(volver_);
    fila->addStretch(1);
    columna->addLayout(fila);
    columna->addWidget(vista_, 1);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the column goes on to the library's search field. That field is inside this
    // widget, so the Escape shortcut still applies there.
    setFocusProxy(vista_->campoBusqueda());
}
