/*
 * Keeps one of two faces in a holder: a list of styles that add a text overlay, or an editor for
 * the text overlay now selected. Each selection or overlay signal runs revisar(), which refreshes
 * the editor in place, builds one for another overlay, or goes back to the styles. Controls send
 * their edits to the session by overlay id, and mostrar() brings the session's values back to
 * them. The widget pointers describe the face on show, so each builder resets or replaces them
 * before its face goes in.
 */
#include "video/inspector/PanelTexto.h"

#include "design/BotonBase.h"
#include "design/Campo.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/SelectorColor.h"
#include "design/Tokens.h"
#include "settings/base/FilaInterruptor.h"
#include "video/inspector/CaraPanel.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/MuestraColor.h"
#include "video/inspector/PropiedadesEncima.h"
#include "video/render/DibujarSuperpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Anim = Superpuesto::Animacion;

// The frame a style's preview is drawn for, as the canvas would draw it.
constexpr double kAnchoMuestra = 160;
constexpr double kAltoMuestra = 90;
constexpr double kEscalaMuestra = 0.22;
constexpr qreal kRellenoEstilo = 10;
constexpr qreal kAltoMinimoEstilo = 44;
constexpr qreal kRadioEstilo = 12;
// The previews sit on black, as over a video, whatever the appearance.
const QColor kFondoEstilo = QColor::fromRgbF(0, 0, 0, 0.75f);

// One style of the list: its text drawn as the canvas draws it, on a dark rounded backdrop.
class BotonEstilo : public BotonBase {
public:
    // The preview is rendered once, here; paintEvent() only scales and centres the stored image,
    // and draws the bare backdrop if there is none.
    BotonEstilo(const EstiloTexto& estilo, QWidget* padre) : BotonBase(padre)
    {
        muestra_ = crearImagenSuperpuesto(PanelTexto::crearMuestra(estilo), kAnchoMuestra, kAltoMuestra);
        setToolTip(QStringLiteral("Añadir «") + estilo.nombre + QStringLiteral("»"));
        setAccessibleName(estilo.nombre);
        // The button stretches to the width of the column, while its height stays at what
        // sizeHint() gives.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Without an image, QSizeF() has a height of -1, so the minimum of 44 wins and the button
        // is 64 high with its padding. An image 60 high gives 80.
        const QSizeF t = muestra_ ? muestra_->tamano : QSizeF();
        return QSizeF(kAnchoMuestra + 2 * kRellenoEstilo,
                      std::max(kAltoMinimoEstilo, t.height()) + 2 * kRellenoEstilo)
            .toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath fondo;
        fondo.addRoundedRect(QRectF(rect()), kRadioEstilo, kRadioEstilo);
        p.fillPath(fondo, kFondoEstilo);
        // A thin white layer over the backdrop lightens the button while it is pressed.
        if (apretado())
            p.fillPath(fondo, QColor::fromRgbF(1, 1, 1, 0.08f));
        if (!muestra_)
            return;
        const QRectF zona = QRectF(rect()).adjusted(kRellenoEstilo, kRellenoEstilo, -kRellenoEstilo, -kRellenoEstilo);
        QSizeF t = muestra_->tamano;
        // The image is only ever shrunk, with its proportions kept: 160 wide in a zone of 120 is
        // scaled by 0.75 both ways. A narrower image keeps its size and is centred.
        if (t.width() > zona.width())
            t *= zona.width() / t.width();
        QRectF cuadro(QPointF(), t);
        cuadro.moveCenter(zona.center());
        p.drawImage(cuadro, muestra_->imagen);
    }

    // A positive margin pulls the outline inside the button and a negative one pushes it out; the
    // corner radius stays the same in both cases.
    QPainterPath contornoFoco(qreal margen) const override
    {
        QPainterPath camino;
        camino.addRoundedRect(QRectF(rect()).adjusted(margen, margen, -margen, -margen), kRadioEstilo, kRadioEstilo);
        return camino;
    }

private:
    std::optional<ImagenSuperpuesto> muestra_;
};

} // namespace

CajaTexto::CajaTexto(QWidget* padre) : QPlainTextEdit(padre)
{
    setPlaceholderText(QStringLiteral("Escribe el texto"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // sizeHint() derives the height from the lines alone, so the document's own margin must not
    // take up any of it.
    document()->setDocumentMargin(0);
    // Makes the layout ask for sizeHint() again after each change of the text, which is how the
    // box grows and shrinks.
    connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

// Adds up the wrapped lines of every paragraph. A block that is not laid out yet reports no lines
// and counts as one, so an empty text still gets one line. Paragraphs of 3 and 2 lines make 5,
// held to 4; with a line spacing of 17.5 the height is 70 + 4 = 74.
QSize CajaTexto::sizeHint() const
{
    const QFontMetricsF fm(font());
    int lineas = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lineas += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lineas = std::clamp(lineas, 1, maxLineas);
    return QSize(200, qCeil(lineas * fm.lineSpacing()) + 4);
}

QSize CajaTexto::minimumSizeHint() const
{
    // The minimum height equals the preferred one, so a tight layout can narrow the box but not
    // cut off its lines.
    return QSize(40, sizeHint().height());
}

void CajaTexto::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    // Sent after the base class has handled the event; crearEdicion() connects it to the frame,
    // which shows the focus.
    emit foco(true);
}

void CajaTexto::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    emit foco(false);
}

void CajaTexto::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    // The lines wrap anew at the new width.
    updateGeometry();
}

const QList<EstiloTexto>& PanelTexto::estilos()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A style sets only the fields it names; the others keep the values the overlay
    // came with.
    static const QList<EstiloTexto> lista{
        {QStringLiteral("Título"), QStringLiteral("Título"),
         [](Superpuesto& s) {
             s.y = 0.5;
             s.escala = 0.11;
             s.fondo = false;
             s.entrada = Anim::crecer;
         }},
        {QStringLiteral("Subtítulo"), QStringLiteral("Lo que se dice"),
         [](Superpuesto& s) {
             s.y = 0.85;
             s.escala = 0.05;
             s.entrada = Anim::aparecer;
         }},
        {QStringLiteral("Etiqueta"), QStringLiteral("Etiqueta"),
         [](Superpuesto& s) {
             s.x = 0.25;
             s.y = 0.12;
             s.escala = 0.045;
             s.color = ColorTexto::negro;
             s.entrada = Anim::deslizar;
         }},
        {QStringLiteral("Llamativo"), QStringLiteral("¡Mira esto!"),
         [](Superpuesto& s) {
             s.y = 0.3;
             s.escala = 0.09;
             s.color = ColorTexto::amarillo;
             s.fondo = false;
             s.entrada = Anim::saltar;
         }},
        {QStringLiteral("Firma"), QStringLiteral("@tu_usuario"),
         [](Superpuesto& s) {
             s.x = 0.75;
             s.y = 0.9;
             s.escala = 0.04;
             s.color = ColorTexto::azul;
             s.entrada = Anim::deslizar;
         }},
    };
    return lista;
}

Superpuesto PanelTexto::crearMuestra(const EstiloTexto& estilo)
{
    Superpuesto s;
    s.tipo = Superpuesto::Tipo::deTexto(estilo.texto);
    s.inicio = 0;
    s.fin = 1;
    // Must run before the scale is set, because each style writes its own: 0.11 for "Título" and
    // 0.04 for "Firma" both end as 0.22.
    estilo.configurar(s);
    // Every preview the same size, each keeping its colour, box and weight.
    s.escala = kEscalaMuestra;
    return s;
}

PanelTexto::PanelTexto(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    cuerpo_ = new CaraPanel(this);
    fuera->addWidget(cuerpo_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelTexto::revisar);
    connect(&edicion, &EdicionVideo::superpuestosCambio, this, &PanelTexto::revisar);
    revisar();
}

// Picks the face from the selection. Anything but an existing text overlay, such as a piece,
// another kind of overlay or an id no longer found, leads to the styles.
void PanelTexto::revisar()
{
    if (!edicion_)
        return;
    std::optional<Superpuesto> elegido;
    const auto& sel = edicion_->seleccion();
    if (sel && sel->caso == Seleccion::Caso::superpuesto) {
        elegido = edicion_->buscarSuperpuesto(sel->id);
        if (elegido && elegido->tipo.caso != Superpuesto::Tipo::Caso::texto)
            elegido.reset();
    }
    if (elegido) {
        // The same overlay is refreshed in place: a new face on each signal would take the focus
        // and the cursor from the field while the user types.
        if (hayCara_ && editado_ == elegido->id) {
            mostrar(*elegido);
            return;
        }
        editado_ = elegido->id;
        ponerCara(crearEdicion(*elegido));
    } else if (!hayCara_ || editado_) {
        // Reached on the first run or when leaving the editor. If the styles are already on show,
        // neither branch applies and nothing is rebuilt.
        editado_.reset();
        ponerCara(crearEstilos());
    }
}

void PanelTexto::ponerCara(QWidget* cara)
{
    cuerpo_->ponerCara(cara);
    // An empty editado_ means both "styles on show" and "nothing built yet"; this flag tells the
    // two apart.
    hayCara_ = true;
}

QWidget* PanelTexto::crearEstilos()
{
    // These widgets belong to the editor face, so their accessors return null while the styles are
    // on show. A late textChanged also stops at the null campo_.
    campo_ = nullptr;
    marcoCampo_ = nullptr;
    muestras_ = nullptr;
    aMano_ = negrita_ = fondo_ = nullptr;
    propiedades_ = nullptr;
    botonesEstilo_.clear();

    auto* cara = new QWidget;
    auto* columna = new QVBoxLayout(cara);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    columna->addWidget(crearPista(QStringLiteral("Elige un estilo: se añade donde está el reproductor.")));
    const QPointer<EdicionVideo> sesion = edicion_;
    for (const EstiloTexto& estilo : estilos()) {
        auto* boton = new BotonEstilo(estilo, cara);
        // The handler holds its own copies of the style and of the guarded session pointer, so it
        // needs nothing from this function once it returns.
        connect(boton, &BotonBase::pulsado, this, [sesion, estilo] {
            if (sesion)
                sesion->agregarSuperpuestoConfigurado(Superpuesto::Tipo::deTexto(estilo.texto), std::nullopt, 3,
                                                      estilo.configurar);
        });
        columna->addWidget(boton);
        botonesEstilo_.append(boton);
    }
    columna->addStretch(1);
    return cara;
}

QWidget* PanelTexto::crearEdicion(const Superpuesto& s)
{
    botonesEstilo_.clear();
    auto* cara = new QWidget;
    auto* columna = new QVBoxLayout(cara);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    const QPointer<EdicionVideo> sesion = edicion_;
    // Handlers keep the id and not the overlay: s refers to a local copy in revisar(), and the
    // session's overlay may change or disappear before the next edit.
    const QUuid id = s.id;

    campo_ = new CajaTexto;
    // The text goes in before textChanged is connected, so filling the field is not taken for an
    // edit.
    campo_->setPlainText(s.tipo.texto);
    campo_->moveCursor(QTextCursor::End);
    marcoCampo_ = new Campo(std::nullopt, campo_, cara);
    connect(campo_, &CajaTexto::foco, marcoCampo_, &Campo::setEnfocado);
    // Every edit hands over the whole text; the session folds quick edits into one step.
    connect(campo_, &QPlainTextEdit::textChanged, this, [this, sesion, id] {
        if (!sesion || !campo_)
            return;
        // Compares with the session's present text, so a signal that brings no new words, or comes
        // after the overlay is gone, makes no edit.
        const QString texto = campo_->toPlainText();
        const auto actual = sesion->buscarSuperpuesto(id);
        if (actual && actual->tipo.texto != texto)
            sesion->cambiarTextoSuperpuesto(id, texto);
    });
    columna->addWidget(marcoCampo_);

    muestras_ = new MuestrasColor(
        [sesion, id](ColorTexto color) {
            if (sesion)
                sesion->cambiarColorSuperpuesto(id, color);
        },
        true);
    connect(muestras_->otro(), &BotonBase::pulsado, this, &PanelTexto::abrirOtroColor);
    columna->addWidget(new Propiedad(QStringLiteral("Color"), muestras_));

    aMano_ = new FilaInterruptor(QStringLiteral("A mano"), QStringLiteral("Letra escrita a mano, como dibujada"),
                                 s.aMano, cara);
    connect(aMano_, &FilaInterruptor::cambiado, this, [sesion, id](bool v) {
        if (sesion)
            sesion->cambiarAManoSuperpuesto(id, v);
    });
    negrita_ = new FilaInterruptor(QStringLiteral("Negrita"), std::nullopt, s.negrita, cara);
    connect(negrita_, &FilaInterruptor::cambiado, this, [sesion, id](bool v) {
        if (sesion)
            sesion->cambiarNegritaSuperpuesto(id, v);
    });
    fondo_ = new FilaInterruptor(QStringLiteral("Fondo"),
                                 QStringLiteral("Una pastilla detrás, para que se lea sobre cualquier imagen"), s.fondo,
                                 cara);
    connect(fondo_, &FilaInterruptor::cambiado, this, [sesion, id](bool v) {
        if (sesion)
            sesion->cambiarFondoSuperpuesto(id, v);
    });
    columna->addWidget(aMano_);
    columna->addWidget(negrita_);
    columna->addWidget(fondo_);

    // Dereferences the session without a test; revisar() has already checked it on the way here.
    propiedades_ = new PropiedadesEncima(*edicion_, s, cara);
    columna->addWidget(propiedades_);
    columna->addStretch(1);
    // Needs every control above to exist. It also sets the colour swatches, which unlike the
    // switches got no value when they were built.
    mostrar(s);
    return cara;
}

// Valid only with the editor face built, since no pointer is tested; crearEdicion() and the
// same-overlay branch of revisar() both meet this.
void PanelTexto::mostrar(const Superpuesto& s)
{
    // The field keeps its cursor: it is only rewritten when the words changed elsewhere (undo).
    if (campo_->toPlainText() != s.tipo.texto) {
        // Without the blocker, setPlainText() would emit textChanged and run the edit handler in
        // the middle of a refresh.
        const QSignalBlocker callar(campo_);
        campo_->setPlainText(s.tipo.texto);
        campo_->moveCursor(QTextCursor::End);
        // The blocker also silences the connection that resizes the box, so the new height is
        // requested by hand.
        campo_->updateGeometry();
    }
    // An own colour takes precedence over the named one: no swatch is marked then, and the "other"
    // button shows the colour instead.
    muestras_->ponerElegida(s.colorPropio ? std::nullopt : std::optional(s.color));
    muestras_->otro()->ponerPropio(s.colorPropio);
    aMano_->setActivo(s.aMano);
    negrita_->setActivo(s.negrita);
    fondo_->setActivo(s.fondo);
    propiedades_->ponerSuperpuesto(s);
}

void PanelTexto::abrirOtroColor()
{
    if (!edicion_ || !editado_)
        return;
    // Reads the overlay at the moment of the click, so the picker opens on its present colour; if
    // it is gone, nothing opens.
    const auto s = edicion_->buscarSuperpuesto(*editado_);
    if (!s)
        return;
    const QColor actual = s->colorPropio ? s->colorPropio->aColor() : obtenerColor(s->color);
    const QPointer<EdicionVideo> sesion = edicion_;
    // The id is copied, so colours picked after the selection moves still go to the overlay the
    // picker was opened for.
    const QUuid id = *editado_;
    // The handler outlives this panel; it reaches the session only while its tab is open.
    SelectorColor::compartido().abrir(
        actual,
        [sesion, id](QColor color) {
            if (sesion)
                sesion->cambiarColorPropioSuperpuesto(id, color);
        },
        this);
}
