/*
 * Builds a row from a Datos record, left to right: icon, title with optional description, optional
 * value, and a closing mark or chevron. All but the closing widget are created once in the
 * constructor. ponerFinal builds that last widget, and setMarcada calls it again to replace it, so
 * the stored record and the row stay in agreement.
 */
#include "settings/FilaAjuste.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "settings/base/IcoTactil.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kEspacio = 14;
constexpr int kEspacioTextos = 2;
constexpr int kHuecoMinimo = 6;
constexpr int kRellenoLados = 16;
constexpr qreal kIcono = 44;
constexpr qreal kValorMaximo = 150;
constexpr qreal kFlecha = 18;
constexpr qreal kMarca = 26;
constexpr qreal kAnilloMarca = 2;
constexpr qreal kCheck = 16;

// The round check mark: an empty ring, or a brand-blue disc with a check.
class Marca_ final : public QWidget {
public:
    // The state is fixed for the widget's life; a change of mark replaces the whole widget in
    // ponerFinal.
    Marca_(bool marcada, QWidget* padre) : QWidget(padre), marcada_(marcada)
    {
        setFixedSize(static_cast<int>(kMarca), static_cast<int>(kMarca));
        // Lets a click on the mark reach the widget beneath it, so the mark does not leave a dead
        // spot in a tappable row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circulo(0, 0, kMarca, kMarca);
        if (marcada_) {
            p.setPen(Qt::NoPen);
            p.setBrush(azulMarca().actual());
            p.drawEllipse(circulo);
            // Centres the check in the disc: the centre is 26 / 2 = 13, so a side of 16 runs from
            // 5 to 21.
            const QRectF check(circulo.center().x() - kCheck / 2, circulo.center().y() - kCheck / 2, kCheck, kCheck);
            pintarIon(p, QStringLiteral("checkmark"), check, sobreAzul().actual());
        } else {
            // A pen is drawn half on each side of its path. Moving the circle in by 2 / 2 = 1
            // keeps the ring's outer edge within the 26 square instead of being clipped.
            const qreal m = kAnilloMarca / 2;
            p.setPen(QPen(bordeCampo().actual(), kAnilloMarca));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circulo.adjusted(m, m, -m, -m));
        }
    }

private:
    bool marcada_;
};

} // namespace

FilaAjuste::FilaAjuste(const Datos& datos, QWidget* padre) : CuerpoFila(altoMinimo, padre), datos_(datos)
{
    // Vertically the size hint is also the minimum, so a tight layout cannot squeeze the row below
    // its text height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(datos_.titulo);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(kRellenoLados, 0, kRellenoLados, 0);
    fila->setSpacing(kEspacio);
    fila->addWidget(new IcoTactil(datos_.ico, datos_.peligro, kIcono, this), 0, Qt::AlignVCenter);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(kEspacioTextos);
    // This stretch and the matching one after the texts keep them centred when the row is taller
    // than they are, with or without a description.
    textos->addStretch(1);
    textos->addWidget(new TextoAjuste(datos_.titulo, lexend(16, QFont::DemiBold),
                                      datos_.peligro ? rojoFalla() : tintaPrincipal(), this));
    if (datos_.desc) {
        desc_ = new TextoAjuste(*datos_.desc, lexend(13), tintaSecundaria(), this);
        desc_->setLineas(2);
        textos->addWidget(desc_);
    }
    textos->addStretch(1);
    fila->addLayout(textos, 1);
    fila->addSpacing(kHuecoMinimo);

    // The value pointer stays null when there is no value or sinValor is set, so users of
    // textoValor must allow for null.
    if (muestraValor()) {
        valor_ = new TextoAjuste(*datos_.valor, lexend(14), tintaSecundaria(), this);
        valor_->setLineas(1);
        valor_->setCorte(Qt::ElideMiddle);
        valor_->setAnchoMaximo(kValorMaximo);
        valor_->setDerecha(true);
        // The hint is the upper limit for the width, so spare room goes to the title column, which
        // has the stretch.
        valor_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        fila->addWidget(valor_, 0, Qt::AlignVCenter);
    }
    // Must come last: ponerFinal appends to the row, so a widget added afterwards would land to
    // the right of the mark.
    ponerFinal();
}

void FilaAjuste::setMarcada(std::optional<bool> marcada)
{
    if (marcada == datos_.marcada)
        return;
    datos_.marcada = marcada;
    ponerFinal();
}

void FilaAjuste::ponerFinal()
{
    auto* fila = static_cast<QHBoxLayout*>(layout());
    // Frees the earlier mark or chevron before building the next, otherwise the row would end with
    // two. On the first call there is nothing to remove.
    if (final_) {
        fila->removeWidget(final_);
        delete final_;
        final_ = nullptr;
    }
    // This tests whether a mark was given, not its value: false draws the empty ring, while no
    // value falls through to the chevron if flecha is set, or to nothing.
    if (datos_.marcada)
        final_ = new Marca_(*datos_.marcada, this);
    else if (datos_.flecha)
        final_ = new Ion(QStringLiteral("chevron-forward"), kFlecha, tintaTerciaria(), this);
    if (final_) {
        final_->setAttribute(Qt::WA_TransparentForMouseEvents);
        fila->addWidget(final_, 0, Qt::AlignVCenter);
    }
}
