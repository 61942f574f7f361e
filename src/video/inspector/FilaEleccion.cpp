/*
 * Lays out one list choice inside a BotonFila and switches it between its plain and current looks.
 * The private constructor makes the parts once; ponerActual then only recolours the icon and shows
 * or hides parts. A row knows nothing of its neighbours, so a list that moves its mark has to call
 * ponerActual on both the old row and the new one.
 */
#include "video/inspector/FilaEleccion.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadio = 20;
constexpr int kEspacio = 12;
constexpr int kLados = 14;
constexpr int kAnchoIcono = 22;
constexpr qreal kIcono = 18;
constexpr qreal kMarca = 16;

} // namespace

// The content widget is created in this delegating call because BotonFila needs it as an argument
// and the private constructor needs the same pointer again to fill it.
FilaEleccion::FilaEleccion(const QString& icono, const QString& titulo, const QString& descripcion,
                           qreal rellenoVertical, QWidget* padre)
    : FilaEleccion(new QWidget, icono, titulo, descripcion, rellenoVertical, padre)
{
}

FilaEleccion::FilaEleccion(QWidget* contenido, const QString& icono, const QString& titulo,
                           const QString& descripcion, qreal rellenoVertical, QWidget* padre)
    : BotonFila(contenido, false, std::nullopt, kRadio, rellenoVertical, padre)
{
    auto* fila = new QHBoxLayout(contenido);
    // Top and bottom stay at 0 here because the vertical padding goes to BotonFila as
    // rellenoVertical.
    fila->setContentsMargins(kLados, 0, kLados, 0);
    fila->setSpacing(kEspacio);
    icono_ = new Ion(icono, kIcono, tintaSecundaria(), contenido);
    // A fixed column makes the texts start at the same place whichever icon is used: 14 + 22 + 12
    // = 48 from the content's left edge.
    icono_->setFixedWidth(kAnchoIcono);
    fila->addWidget(icono_, 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    // The title in both weights; the current row shows the semibold one.
    titulo_ = new Rotulo(titulo, lexend(14), tintaPrincipal(), contenido);
    tituloActual_ = new Rotulo(titulo, lexend(14, QFont::DemiBold), tintaPrincipal(), contenido);
    // Starts hidden to match a row that is not current; a hidden label takes no room in the
    // column.
    tituloActual_->hide();
    textos->addWidget(titulo_);
    textos->addWidget(tituloActual_);
    textos->addWidget(new Rotulo(descripcion, lexend(11), tintaTerciaria(), contenido));
    fila->addLayout(textos, 1);
    marca_ = new Ion(QStringLiteral("checkmark"), kMarca, azulMarca(), contenido);
    // The tick keeps its room, so the texts do not shift when the row becomes current.
    QSizePolicy guardar = marca_->sizePolicy();
    guardar.setRetainSizeWhenHidden(true);
    marca_->setSizePolicy(guardar);
    marca_->hide();
    fila->addWidget(marca_, 0, Qt::AlignVCenter);
    setAccessibleName(titulo);
}

void FilaEleccion::ponerActual(bool actual)
{
    setMarcada(actual);
    icono_->setColor(actual ? azulMarca() : tintaSecundaria());
    // The two titles get opposite visibility, so the weight changes without touching a font.
    titulo_->setVisible(!actual);
    tituloActual_->setVisible(actual);
    marca_->setVisible(actual);
}

QString FilaEleccion::titulo() const
{
    // Both labels were given the same text, so the plain one can answer even while it is hidden.
    return titulo_->texto();
}
