/*
 * Shows words as removable chips with an entry field behind them. Three things are kept in step:
 * the list, one chip per word in the same order, and the layout's items, which are those chips and
 * then the field. `ponerPalabras` rebuilds the chips from a new list. A click on a cross or Return
 * in the field only emits a signal; the list stays as it was until a new one is handed in.
 */
#include "video/requests/FlowPalabras.h"

#include "design/BotonBase.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/requests/FlowLayout.h"
#include "video/requests/LineaPlana.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kEspacio = 6;
constexpr qreal kAltoChip = 28;
constexpr qreal kRellenoChip = 10;
constexpr qreal kRadioChip = 8;
constexpr qreal kEntreChip = 4;
constexpr qreal kCruz = 11;
constexpr int kAnchoNueva = 120;

// Measuring and painting both take the font from here; a chip's width fits its word only while the
// two agree.
QFont fuenteChip()
{
    return lexend(13, QFont::DemiBold);
}

// The chip's close mark.
class Cruz final : public BotonBase {
public:
    Cruz()
    {
        setFixedSize(int(kCruz), int(kCruz));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pintarIon(p, QStringLiteral("close"), QRectF(rect()), tintaChip().actual(encima() ? 0.7 : 1));
    }
};

class ChipPalabra final : public QWidget {
public:
    ChipPalabra(const QString& palabra, QWidget* padre = nullptr) : QWidget(padre), palabra_(palabra)
    {
        cruz_ = new Cruz;
        cruz_->setParent(this);
        cruz_->setToolTip(QStringLiteral("Quitar «") + palabra + QStringLiteral("»"));
        setFixedSize(sizeHint());
        // Counts from the right edge, so the fixed size must be set before. A word 40.3 wide gives
        // a chip of ceil(20 + 40.3 + 4 + 11) = 76, and the cross lands at x = 76 - 10 - 11 = 55, y
        // = round(8.5) = 9.
        cruz_->move(int(std::round(width() - kRellenoChip - kCruz)), int(std::round((kAltoChip - kCruz) / 2)));
        repintarConTema(this);
    }

    Cruz* cruz() const { return cruz_; }
    const QString& palabra() const { return palabra_; }

    QSize sizeHint() const override
    {
        const qreal texto = QFontMetricsF(fuenteChip()).horizontalAdvance(palabra_);
        return QSize(int(std::ceil(2 * kRellenoChip + texto + kEntreChip + kCruz)), int(kAltoChip));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadioChip), fondoChip().actual());
        const QFontMetricsF m(fuenteChip());
        // The baseline that centres the line: an ascent of 12 and a descent of 4 put it at 18, so
        // the text spans 6 to 22 of the 28.
        dibujarTexto(p, QPointF(kRellenoChip, (kAltoChip + m.ascent() - m.descent()) / 2), palabra_, fuenteChip(),
                     tintaChip().actual());
    }

private:
    QString palabra_;
    Cruz* cruz_;
};

} // namespace

FlowPalabras::FlowPalabras(const QStringList& palabras, QWidget* padre) : QWidget(padre)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    flujo_ = new FlowLayout(kEspacio, this);
    nueva_ = new LineaPlana(lexend(13), QStringLiteral("+ palabra"));
    nueva_->setFixedSize(kAnchoNueva, int(kAltoChip));
    flujo_->addWidget(nueva_);
    connect(nueva_, &QLineEdit::returnPressed, this, &FlowPalabras::agregar);
    ponerPalabras(palabras);
}

void FlowPalabras::ponerPalabras(const QStringList& palabras)
{
    if (palabras == palabras_ && chips_.size() == palabras.size())
        return;
    palabras_ = palabras;
    for (QWidget* c : chips_) {
        flujo_->removeWidget(c);
        delete c;
    }
    chips_.clear();
    // The field is taken out and added again after the chips so that it stays last; it is not
    // deleted, so what was typed in it survives.
    flujo_->removeWidget(nueva_);
    for (const QString& palabra : palabras_) {
        auto* chip = new ChipPalabra(palabra);
        // Captures the word by value, because the loop's reference points into `palabras_`, which
        // a later call replaces.
        connect(chip->cruz(), &BotonBase::pulsado, this, [this, palabra] { emit quitar(palabra); });
        flujo_->addWidget(chip);
        chips_.append(chip);
    }
    flujo_->addWidget(nueva_);
    updateGeometry();
}

QWidget* FlowPalabras::botonQuitar(const QString& palabra) const
{
    // The cast holds because `ponerPalabras` appends only `ChipPalabra` objects. With a repeated
    // word, the first chip answers.
    for (QWidget* c : chips_) {
        auto* chip = static_cast<ChipPalabra*>(c);
        if (chip->palabra() == palabra)
            return chip->cruz();
    }
    return nullptr;
}

int FlowPalabras::heightForWidth(int ancho) const
{
    return flujo_->heightForWidth(ancho);
}
