/*
 * Builds the frame that a settings screen fills: a scrolling, centred column with a header (back
 * button, title, description) above a content area. The constructor lays out everything once, and
 * agregar then appends widgets to the content area. The back button and Escape both end in atras,
 * which runs the callback given at construction. setEncabezado can change the header's texts later
 * without rebuilding it.
 */
#include "settings/PantallaAjuste.h"

#include "design/Aparecer.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "settings/base/Refrescar.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kEspacio = 20;
constexpr int kRellenoLados = 20;
constexpr int kRellenoArriba = 8;
constexpr int kRellenoAbajo = 32;
constexpr int kEspacioCabecera = 6;
constexpr int kBajoAtras = 8;
constexpr qreal kEncogerTitulo = 0.7;

// Keeps the column at most `ancho` wide and centred in whatever width it is given.
class Columna final : public QWidget {
public:
    Columna(int ancho, QWidget* padre) : QWidget(padre), ancho_(ancho)
    {
        // The maximum and the hint work together: in a viewport 900 wide the column takes 720 and
        // leaves 90 on each side, while in one 500 wide it takes the 500 there are.
        setMaximumWidth(ancho);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // Centred by alignment, the column gets its hint's width: the full 720 (or what there is),
    // not the width of its widest text.
    QSize sizeHint() const override { return QSize(ancho_, QWidget::sizeHint().height()); }

private:
    int ancho_;
};

} // namespace

PantallaAjuste::PantallaAjuste(const QString& titulo, const std::optional<QString>& desc, std::function<void()> volver,
                               QWidget* padre)
    : QWidget(padre), titulo_(titulo), volver_(std::move(volver))
{
    setAccessibleName(titulo_);
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Both bars stay hidden, but the wheel and the keyboard can still scroll the content
    // vertically.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the canvas follow the viewport's width, which the column's centring and the wrapping
    // of its texts depend on.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    exterior->addWidget(scroll_);

    auto* lienzo = new QWidget;
    lienzo->setAutoFillBackground(false);
    auto* centro = new QHBoxLayout(lienzo);
    centro->setContentsMargins(0, 0, 0, 0);
    auto* columna = new Columna(anchoMaximo, lienzo);
    centro->addWidget(columna, 1, Qt::AlignTop | Qt::AlignHCenter);
    // The canvas already has its layout at this point, as QScrollArea requires before setWidget.
    // The scroll area becomes the canvas's owner.
    scroll_->setWidget(lienzo);
    // The scroll area fills its widget with the palette; the screen paints its own background.
    lienzo->setAutoFillBackground(false);

    auto* pila = new QVBoxLayout(columna);
    // The side padding is taken from the column's own width: of 720, 680 remain for the content.
    pila->setContentsMargins(kRellenoLados, kRellenoArriba, kRellenoLados, kRellenoAbajo);
    pila->setSpacing(kEspacio);

    auto* cabecera = new QWidget(columna);
    auto* cab = new QVBoxLayout(cabecera);
    cab->setContentsMargins(0, 0, 0, 0);
    cab->setSpacing(kEspacioCabecera);
    atras_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                            EtiquetaBoton{QStringLiteral("arrow-back"), std::nullopt, 18}, cabecera);
    atras_->setAccessibleName(QStringLiteral("Atrás"));
    atras_->setToolTip(QStringLiteral("Atrás"));
    connect(atras_, &BotonBase::pulsado, this, &PantallaAjuste::atras);
    cab->addWidget(atras_, 0, Qt::AlignLeft);
    cab->addSpacing(kBajoAtras);
    // A screen whose own header stands in for the title (the TAVRO ID) leaves no empty line.
    if (!titulo_.isEmpty()) {
        // Created just for a title that is not empty, so textoTitulo_ may be null and
        // setEncabezado has to test it. A screen built without a title does not gain a visible one
        // later.
        textoTitulo_ = new TextoAjuste(titulo_, lexend(30, QFont::Bold), tintaPrincipal(), cabecera);
        textoTitulo_->setLineas(2);
        textoTitulo_->setEncoger(kEncogerTitulo);
        cab->addWidget(textoTitulo_);
    }
    // Unlike the title, the description is created even when there is none and merely hidden, so
    // setEncabezado can show it later.
    textoDesc_ = new TextoAjuste(desc.value_or(QString()), lexend(15), tintaSecundaria(), cabecera);
    textoDesc_->setVisible(desc.has_value());
    cab->addWidget(textoDesc_);
    pila->addWidget(cabecera);

    auto* contenido = new QWidget(columna);
    cuerpo_ = new QVBoxLayout(contenido);
    cuerpo_->setContentsMargins(0, 0, 0, 0);
    cuerpo_->setSpacing(kEspacio);
    pila->addWidget(contenido);
    // Takes up the spare height, so a short screen keeps its header and content together at the
    // top.
    pila->addStretch(1);

    // Escape is the back button's: a hidden screen's shortcut never fires, so only the one on show goes back.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window scope makes Escape work whichever widget of the window has the focus, not just when
    // it is inside this screen.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &PantallaAjuste::atras);
    // The callback is looked up when a refresh is asked for, not now, so refrescar_ can be set
    // after this constructor has run. While it is empty, a refresh does nothing.
    instalarRefresco(this, [this] {
        if (refrescar_)
            refrescar_();
    });

    // Built once from the title given here; a later setEncabezado changes the title but not this
    // key.
    const QString clave = QStringLiteral("ajuste:") + titulo_;
    Aparecer::aplicar(cabecera, clave, 0, false);
    Aparecer::aplicar(contenido, clave, 1, false);
    repintarConTema(this);
}

void PantallaAjuste::agregar(QWidget* contenido)
{
    cuerpo_->addWidget(contenido);
}

std::optional<QString> PantallaAjuste::descripcion() const
{
    // isHidden reports the label's own hidden state. isVisible would also be false while the
    // screen itself is not on show, and the description would then seem to be missing.
    if (textoDesc_->isHidden())
        return std::nullopt;
    return textoDesc_->texto();
}

void PantallaAjuste::setEncabezado(const QString& titulo, const std::optional<QString>& desc)
{
    titulo_ = titulo;
    setAccessibleName(titulo_);
    // The accessible name above is updated even for a screen that has no title widget.
    if (textoTitulo_)
        textoTitulo_->setTexto(titulo_);
    textoDesc_->setTexto(desc.value_or(QString()));
    textoDesc_->setVisible(desc.has_value());
}

void PantallaAjuste::atras()
{
    // An empty std::function throws when called, so a screen without a callback ignores the back
    // button and Escape.
    if (volver_)
        volver_();
}

void PantallaAjuste::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fills the area behind the transparent scroll area and canvas, with the colour read at paint
    // time.
    p.fillRect(rect(), fondoVentana().actual());
}
