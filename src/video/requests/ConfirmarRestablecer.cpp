#include "video/requests/ConfirmarRestablecer.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "video/requests/TextoMonitor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAncho = 420;
constexpr int kRelleno = 24;
constexpr int kEspacio = 16;
constexpr qreal kEtiqueta = 16;

} // namespace

ConfirmarRestablecer::ConfirmarRestablecer(QWidget* padre) : QDialog(padre)
{
    setWindowModality(Qt::WindowModal);
    const QString titulo = QStringLiteral("¿Volver a las reglas de fábrica?");
    setWindowTitle(titulo);
    repintarConTema(this);

    BotonTavro::Estilo estiloCancelar;
    estiloCancelar.tipo = BotonTavro::Tipo::texto;
    estiloCancelar.tamano = BotonTavro::Tamano::chico;
    cancelar_ = new BotonTavro(estiloCancelar, EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), kEtiqueta});
    BotonTavro::Estilo estiloVolver;
    estiloVolver.tipo = BotonTavro::Tipo::peligro;
    estiloVolver.tamano = BotonTavro::Tamano::chico;
    volver_ = new BotonTavro(estiloVolver, EtiquetaBoton{std::nullopt, QStringLiteral("Volver a las de fábrica"), kEtiqueta});

    auto* botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addStretch(1);
    botones->addWidget(cancelar_, 0, Qt::AlignVCenter);
    botones->addWidget(volver_, 0, Qt::AlignVCenter);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    columna->setSpacing(kEspacio);
    columna->addWidget(new TextoMonitor(titulo, lexend(17, QFont::Bold), tintaPrincipal(), TextoMonitor::Forma::envuelto));
    columna->addWidget(new TextoMonitor(QStringLiteral("Se pierden las palabras y los cambios que añadiste."), lexend(14),
                                        tintaSecundaria(), TextoMonitor::Forma::envuelto));
    columna->addLayout(botones);

    // Sized once here rather than held fixed: its size never changes.
    columna->setSizeConstraint(QLayout::SetNoConstraint);
    resize(kAncho, columna->heightForWidth(kAncho));

    connect(cancelar_, &BotonTavro::pulsado, this, &QDialog::reject);
    connect(volver_, &BotonTavro::pulsado, this, &QDialog::accept);
    // The safe choice takes Return and Escape.
    cancelar_->setFocus();
}

void ConfirmarRestablecer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
