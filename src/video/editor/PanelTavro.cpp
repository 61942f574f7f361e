/*
 * Shows the requests made to an edit as a scrolling column of rows above an input row, and passes
 * what the user types, attaches or sends to a host through callbacks. Text and files belong to the
 * host: a user action writes through `enlaces_`, then `revisarPedido` and `revisarAdjuntos` read
 * the host's values back and change the widgets only where they differ. Rows follow the session's
 * steps, matched by id in `seguirPasos`. The scroll bar, a spring and the flags `pegado_`,
 * `moviendo_` and `bajarPendiente_` together decide when the view follows its end. `armar` has to
 * run before the other methods, which use the widgets it makes.
 */
#include "video/editor/PanelTavro.h"

#include "design/Animacion.h"
#include "design/Aparecer.h"
#include "design/Aviso.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/CajaPedido.h"
#include "design/Campo.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Sugerencia.h"
#include "design/Tokens.h"
#include "video/editor/AvisoAgregar.h"
#include "video/editor/AvisoVoz.h"
#include "video/editor/FilaPaso.h"
#include "video/editor/ImagenArchivo.h"
#include "video/editor/VistaVideo.h"
#include "video/requests/EdicionVideo.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gaps between the panel's blocks, between the conversation's rows and between the example
// requests, in that order.
constexpr int kEspacio = 12;
constexpr int kEspacioConversacion = 14;
constexpr int kEspacioIntroduccion = 8;
constexpr qreal kLetra = 14;
// The chips row of the files to send.
constexpr int kAltoChips = 62;
constexpr int kEspacioChips = 8;
constexpr qreal kTile = 52;
constexpr qreal kRadioTile = 10;
constexpr qreal kMargenTile = 4;
constexpr qreal kOpacidadTile = 0.85;
constexpr qreal kIconoTile = 22;
constexpr qreal kQuitar = 18;
constexpr qreal kIconoQuitar = 10;
constexpr qreal kCorrerQuitar = 5;  // right of and above the tile's corner
constexpr qreal kOpacidadQuitar = 0.7;
// The input row.
constexpr int kEspacioEntrada = 8;
constexpr qreal kIconoBoton = 17;
// The drop outline.
constexpr qreal kRadioContorno = 14;
constexpr qreal kGrosorContorno = 2;
// Dash and gap in points; `Contorno` divides them by the pen width, since that is the unit Qt's
// dash pattern takes: 7 / 2 = 3.5 and 5 / 2 = 2.5.
constexpr qreal kTrazo = 7;
constexpr qreal kHueco = 5;
constexpr qreal kOpacidadContorno = 0.7;
// Following the conversation.
constexpr double kRespuestaResorte = 0.5;
constexpr double kAmortiguacion = 1.0;

// Tiles sit on white and the remove mark is white on black, whatever the appearance.
const QColor kBlanco(Qt::white);
const QColor kNegro(Qt::black);

// Spaces and tabs (any space separator), not line breaks: a lone line break still counts as text.
bool esBlancoSinSalto(QChar c)
{
    // The tab is tested by itself because Unicode files it under control characters, not under
    // space separators.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Narrows the half-open range [a, b) from both ends and copies what is left. A text of blanks only
// makes a meet b and gives an empty string, while " \n " gives "\n", because the line break stops
// both loops.
QString recortarSinSaltos(const QString& t)
{
    qsizetype a = 0;
    qsizetype b = t.size();
    while (a < b && esBlancoSinSalto(t.at(a)))
        ++a;
    while (b > a && esBlancoSinSalto(t.at(b - 1)))
        --b;
    return t.mid(a, b - a);
}

// The small round button on a chip's corner.
class BotonQuitar final : public BotonBase {
public:
    explicit BotonQuitar(QWidget* padre) : BotonBase(padre)
    {
        setFixedSize(int(kQuitar), int(kQuitar));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Quitar"));
        setAccessibleName(QStringLiteral("Quitar"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = kNegro;
        fondo.setAlphaF(kOpacidadQuitar);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawEllipse(QRectF(rect()));
        // Centres the icon in the circle: (18 - 10) / 2 leaves 4 points on each side.
        const qreal m = (kQuitar - kIconoQuitar) / 2;
        pintarIon(p, QStringLiteral("close"), QRectF(m, m, kIconoQuitar, kIconoQuitar), kBlanco);
    }
};

// One file to send: its picture, or its kind's icon, on a white tile with a remove button.
class ChipAdjunto final : public QWidget {
public:
    ChipAdjunto(const QUrl& url, QWidget* padre) : QWidget(padre), url_(url)
    {
        // 52 + 5 = 57 points a side: the tile plus the strip above and to the right of it that the
        // remove button reaches into. A widget cannot paint or take clicks outside its own area,
        // so the chip has to include that strip.
        setFixedSize(qCeil(kTile + kCorrerQuitar), qCeil(kTile + kCorrerQuitar));
        setToolTip(url.fileName());
        setAccessibleName(url.fileName());
        // The kind and the icon are worked out once here, as the chip's URL never changes; a
        // different list of files gets new chips.
        imagen_ = FilaPaso::clasificarArchivo(url) == FilaPaso::Archivo::imagen;
        icono_ = FilaPaso::iconoArchivo(url);
        avisoImagenesArchivo().repintarAlLlegar(this);
        quitar_ = new BotonQuitar(this);
        // x = 52 - 18 + 5 = 39, so the button ends at 57, 5 points past the tile's right edge, and
        // its top at 0 is 5 points above the tile.
        quitar_->move(qRound(kTile - kQuitar + kCorrerQuitar), 0);
        repintarConTema(this);
    }

    const QUrl& url() const { return url_; }
    BotonBase* quitar() const { return quitar_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The tile starts 5 points down and ends 5 points short of the right edge, which leaves
        // the corner strip to the button.
        const QRectF tile(0, kCorrerQuitar, kTile, kTile);
        QPainterPath forma;
        forma.addRoundedRect(tile, kRadioTile, kRadioTile);
        QColor fondo = kBlanco;
        fondo.setAlphaF(kOpacidadTile);
        p.fillPath(forma, fondo);
        if (imagen_) {
            // The rounded clip is for the picture alone; save and restore keep it from reaching
            // later drawing.
            p.save();
            p.setClipPath(forma);
            pintarImagenArchivo(p, url_, tile.adjusted(kMargenTile, kMargenTile, -kMargenTile, -kMargenTile));
            p.restore();
        } else {
            const QRectF icono(tile.center() - QPointF(kIconoTile / 2, kIconoTile / 2), QSizeF(kIconoTile, kIconoTile));
            pintarIon(p, icono_, icono, azulMarca().actual());
        }
    }

private:
    QUrl url_;
    bool imagen_ = false;
    QString icono_;
    BotonQuitar* quitar_;
};

// The dashed outline shown while files are dragged over the panel; it never takes the pointer.
class Contorno final : public QWidget {
public:
    explicit Contorno(QWidget* padre) : QWidget(padre)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        repintarConTema(this);
    }

    // Turns the drawing on or off without hiding the widget, which stays in place above the panel
    // and simply paints nothing while off.
    void ponerVisible(bool visible)
    {
        if (visible_ == visible)
            return;
        visible_ = visible;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!visible_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pluma(azulMarca().actual(kOpacidadContorno), kGrosorContorno);
        // Dash lengths are in pen widths.
        pluma.setDashPattern({kTrazo / kGrosorContorno, kHueco / kGrosorContorno});
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half its width (1 point) to keep
        // the stroke from being cut at the edge. The radius shrinks by the same amount, 14 to 13,
        // which leaves the stroke's outer edge at 14.
        const qreal m = kGrosorContorno / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(m, m, -m, -m), kRadioContorno - m, kRadioContorno - m);
    }

private:
    bool visible_ = false;
};

} // namespace

// Built once and kept for the program's life, so the returned reference stays valid. The order
// matters: example buttons carry only an index, which `elegirEjemplo` looks up in this list or in
// the one for images.
const QStringList& PanelTavro::ejemplosVideo()
{
    static const QStringList lista{
        QStringLiteral("Quita donde me equivoqué"),
        QStringLiteral("Silencia el final"),
        QStringLiteral("Divídelo en 3 partes"),
        QStringLiteral("Pon un texto que diga «Hola» al principio"),
    };
    return lista;
}

const QStringList& PanelTavro::ejemplosImagen()
{
    static const QStringList lista{
        QStringLiteral("Ponle un filtro retro"),
        QStringLiteral("Sube las sombras y más nitidez"),
        QStringLiteral("Quita el fondo y desenfócalo"),
        QStringLiteral("Hazla cuadrada"),
        QStringLiteral("Pon un texto que diga «Hola» arriba"),
    };
    return lista;
}

// The session's test takes a list of files, so the single URL is wrapped in one and asked about
// each of the three types.
bool PanelTavro::esMedio(const QUrl& url)
{
    using T = EdicionVideo::TipoArchivo;
    const QList<QUrl> una{url};
    return EdicionVideo::hayAdjuntoDeTipo(T::imagen, una) || EdicionVideo::hayAdjuntoDeTipo(T::audio, una)
        || EdicionVideo::hayAdjuntoDeTipo(T::video, una);
}

// A lone line break counts as text here: "\n" can be sent, while "  \t" with no files cannot.
bool PanelTavro::puedeEnviar(const QString& pedido, const QList<QUrl>& adjuntos)
{
    return !recortarSinSaltos(pedido).isEmpty() || !adjuntos.isEmpty();
}

// Binds each callback to the window through a QPointer, so once the window is gone the reads give
// empty values and the writes do nothing. The window must have a session at this point, as
// `edicion()` is dereferenced. The signals are connected after the other constructor has already
// read the current text and files.
PanelTavro::PanelTavro(VistaVideo& ventana, QWidget* padre)
    : PanelTavro(*ventana.edicion(),
                 [v = QPointer<VistaVideo>(&ventana)] {
                     Enlaces e;
                     e.pedido = [v] { return v ? v->pedido() : QString(); };
                     e.ponerPedido = [v](const QString& t) {
                         if (v)
                             v->ponerPedido(t);
                     };
                     e.adjuntos = [v] { return v ? v->adjuntos() : QList<QUrl>(); };
                     e.ponerAdjuntos = [v](const QList<QUrl>& a) {
                         if (v)
                             v->ponerAdjuntos(a);
                     };
                     e.ponerEscribiendo = [v](bool foco) {
                         if (v)
                             v->ponerEscribiendo(foco);
                     };
                     e.enviar = [v] {
                         if (v)
                             v->enviar();
                     };
                     e.guardarCopia = [v] {
                         if (v)
                             v->guardarCopia();
                     };
                     return e;
                 }(),
                 padre)
{
    connect(&ventana, &VistaVideo::pedidoCambio, this, &PanelTavro::revisarPedido);
    connect(&ventana, &VistaVideo::adjuntosCambio, this, &PanelTavro::revisarAdjuntos);
    ventana.anotarPanelPedido();
}

// The order of the calls matters: `armar` hooks its scrolling to the spring, so the spring comes
// first; the introduction goes into the column `armar` makes; and `seguirPasos` counts its row
// positions from that introduction. Each connection below is paired with a direct call, so the
// panel starts from the present state and not from the next change.
PanelTavro::PanelTavro(EdicionVideo& edicion, Enlaces enlaces, QWidget* padre)
    : QWidget(padre), edicion_(&edicion), enlaces_(std::move(enlaces))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    desplazamiento_ = new Resorte;
    armar();
    armarIntroduccion();
    seguirPasos();
    revisarPedido();
    revisarAdjuntos();

    connect(&edicion, &EdicionVideo::pasosCambio, this, &PanelTavro::seguirPasos);
    connect(&edicion, &EdicionVideo::fuentesCambio, this, &PanelTavro::revisarAvisoArchivo);
    // A picture over the frame or behind a cut-out whose file is gone is told as soon as it shows.
    connect(&edicion, &EdicionVideo::superpuestosCambio, this, &PanelTavro::revisarAvisoArchivo);
    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelTavro::revisarAvisoArchivo);
    revisarAvisoArchivo();
    connect(&edicion, &EdicionVideo::avisoGuardadoCambio, this, &PanelTavro::revisarAvisoGuardado);
    revisarAvisoGuardado();
    connect(&edicion, &EdicionVideo::esImagenCambio, this, &PanelTavro::armarIntroduccion);
}

// The child widgets are destroyed by the base class, after this body and after the panel's own
// members. The field is disconnected first so that a focus or text signal sent while it goes
// cannot run a lambda that uses those members.
PanelTavro::~PanelTavro()
{
    // The field goes with the panel; the window must not think it still has the focus.
    caja_->disconnect(this);
    // Reported by hand, since the focus signal no longer arrives here. It is sent only if the
    // field had the focus, so a panel closed without it leaves the host's state alone.
    if (escribiendoCaja_ && enlaces_.ponerEscribiendo)
        enlaces_.ponerEscribiendo(false);
    delete desplazamiento_;
}

// Stacks the blocks from top to bottom: conversation, chips, notices, input row. Only the
// conversation has a stretch factor, so it gives up height when a notice or the chips appear and
// gets it back when they go.
void PanelTavro::armar()
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEspacio);

    conversacion_ = new QScrollArea(this);
    conversacion_->setFrameShape(QFrame::NoFrame);
    conversacion_->setWidgetResizable(true);
    conversacion_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is only hidden: it still holds the range and value that `bajar` and the handlers
    // below work with.
    conversacion_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    conversacion_->setAttribute(Qt::WA_TranslucentBackground);
    conversacion_->viewport()->setAutoFillBackground(false);
    auto* contenido = new QWidget;
    contenido->setAttribute(Qt::WA_TranslucentBackground);
    // The rows are laid out at the view's width, whatever one of them would need at the least
    // (a row of many sent files): otherwise every reply is laid out wider and cut at the right.
    contenido->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lista_ = new QVBoxLayout(contenido);
    lista_->setContentsMargins(0, 0, 0, 0);
    lista_->setSpacing(kEspacioConversacion);
    // Short conversations sit at the bottom, next to the field, as the view opens on its end.
    lista_->addStretch(1);
    conversacion_->setWidget(contenido);
    contenido->setAutoFillBackground(false);
    columna->addWidget(conversacion_, 1);

    chips_ = new QScrollArea(this);
    auto* areaChips = static_cast<QScrollArea*>(chips_);
    areaChips->setFrameShape(QFrame::NoFrame);
    areaChips->setWidgetResizable(true);
    areaChips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    areaChips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    areaChips->setAttribute(Qt::WA_TranslucentBackground);
    areaChips->viewport()->setAutoFillBackground(false);
    areaChips->setFixedHeight(kAltoChips);
    auto* filaChips = new QWidget;
    filaChips->setAttribute(Qt::WA_TranslucentBackground);
    filaChips_ = new QHBoxLayout(filaChips);
    // The remove buttons reach 5 points above the tiles, whose row starts 6 points down.
    filaChips_->setContentsMargins(0, 6 - int(kCorrerQuitar), 0, 0);
    filaChips_->setSpacing(kEspacioChips);
    // The stretch stays last and keeps the chips at the left; `revisarAdjuntos` inserts chip i at
    // index i, before it.
    filaChips_->addStretch(1);
    areaChips->setWidget(filaChips);
    filaChips->setAutoFillBackground(false);
    chips_->hide();
    columna->addWidget(chips_);

    avisoArchivo_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), this);
    avisoArchivo_->hide();
    columna->addWidget(avisoArchivo_);

    avisoAgregar_ = new AvisoAgregar(*edicion_, this);
    columna->addWidget(avisoAgregar_);

    avisoGuardado_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), this);
    avisoGuardado_->hide();
    columna->addWidget(avisoGuardado_);
    guardarCopia_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1},
                                   EtiquetaBoton{QStringLiteral("copy"), QStringLiteral("Guardar una copia"), 16}, this);
    guardarCopia_->hide();
    connect(guardarCopia_, &BotonTavro::pulsado, this, [this] {
        if (enlaces_.guardarCopia)
            enlaces_.guardarCopia();
    });
    columna->addWidget(guardarCopia_, 0, Qt::AlignLeft);

    avisoVoz_ = new AvisoVoz(*edicion_, this);
    columna->addWidget(avisoVoz_);

    auto* entrada = new QHBoxLayout;
    entrada->setSpacing(kEspacioEntrada);
    adjuntar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1},
                               EtiquetaBoton{QStringLiteral("attach"), std::nullopt, kIconoBoton}, this);
    adjuntar_->setToolTip(QStringLiteral("Adjuntar imágenes, música o vídeos (o arrástralos aquí)"));
    adjuntar_->setAccessibleName(QStringLiteral("Adjuntar"));
    caja_ = new CajaPedido;
    campo_ = new Campo(std::nullopt, caja_, this);
    // The panel's text size: the prompt is long for a 330-point column.
    Campo::Medidas medidas;
    medidas.letra = kLetra;
    campo_->setMedidas(medidas);
    enviar_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::chico, true, false, false, 1},
                             EtiquetaBoton{QStringLiteral("send"), std::nullopt, kIconoBoton}, this);
    enviar_->setToolTip(QStringLiteral("Enviar"));
    enviar_->setAccessibleName(QStringLiteral("Enviar"));
    entrada->addWidget(adjuntar_, 0, Qt::AlignVCenter);
    entrada->addWidget(campo_, 1, Qt::AlignVCenter);
    entrada->addWidget(enviar_, 0, Qt::AlignVCenter);
    columna->addLayout(entrada);

    // Not part of the layout, so `resizeEvent` has to size it. It is raised to draw over the
    // panel's other children.
    contorno_ = new Contorno(this);
    contorno_->raise();

    // `copiando_` marks text that `revisarPedido` is putting in from the host; sending it back
    // would report the host's own value as a new edit. For typed text the round trip ends in
    // `revisarPedido`, which finds both texts equal and leaves the cursor alone.
    connect(caja_, &QPlainTextEdit::textChanged, this, [this] {
        if (copiando_)
            return;
        if (enlaces_.ponerPedido)
            enlaces_.ponerPedido(caja_->toPlainText());
        revisarEnviar();
    });
    connect(caja_, &CajaPedido::enviado, this, [this] {
        if (enlaces_.enviar)
            enlaces_.enviar();
    });
    // The focus is also remembered in `escribiendoCaja_`, which the destructor needs to know
    // whether it must report the loss.
    connect(caja_, &CajaPedido::foco, this, [this](bool dentro) {
        escribiendoCaja_ = dentro;
        campo_->setEnfocado(dentro);
        if (enlaces_.ponerEscribiendo)
            enlaces_.ponerEscribiendo(dentro);
    });
    connect(enviar_, &BotonBase::pulsado, this, [this] {
        if (enlaces_.enviar)
            enlaces_.enviar();
    });
    // Return is the send button's key for the whole window, wherever the focus is, as long as the
    // button shows and can send; a focused field that takes Return (the request box) keeps it.
    for (const QKeySequence& tecla : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // The shortcut belongs to the send button, so Qt does not fire it while that button is
        // hidden, and it is destroyed with it. Return and the keypad's Enter are different keys in
        // Qt, hence the two shortcuts.
        auto* atajo = new QShortcut(tecla, enviar_);
        atajo->setContext(Qt::WindowShortcut);
        connect(atajo, &QShortcut::activated, this, [this] {
            if (enviar_->isEnabled() && enlaces_.enviar)
                enlaces_.enviar();
        });
    }
    // The empty box has nothing of its own to undo: Ctrl+Z and Ctrl+Shift+Z go on to the edit.
    caja_->installEventFilter(this);
    connect(adjuntar_, &BotonBase::pulsado, this, &PanelTavro::elegirArchivos);

    QScrollBar* barra = conversacion_->verticalScrollBar();
    // Each step of the spring is written to the bar, rounded to a whole pixel. `moviendo_` tells
    // the handler below that the change is the panel's own, and `pegado_` is then worked out here
    // from where the bar really ended, as it limits values to its range.
    desplazamiento_->alCambiar([this, barra] {
        moviendo_ = true;
        barra->setValue(qRound(desplazamiento_->valor()));
        moviendo_ = false;
        pegado_ = barra->value() >= barra->maximum();
    });
    // Scrolling not done by the panel decides whether the view rests on its end: leaving the
    // maximum lets go, coming back to it holds again.
    connect(barra, &QScrollBar::valueChanged, this, [this, barra](int valor) {
        if (!moviendo_)
            pegado_ = valor >= barra->maximum();
    });
    // When content grows, the bar keeps its value and only its maximum rises, so `pegado_` still
    // tells where the view was. Resting at 300 of 300, a row that adds 40 gives 300 of 340, and
    // the view goes straight to 340. A view the user scrolled up is left where it is.
    connect(barra, &QScrollBar::rangeChanged, this, [this] {
        // A row may still grow while the view moves to it: the move follows.
        if (bajarPendiente_ || desplazamiento_->corriendo())
            bajar(true);
        // A view resting on its end stays there as the rows or the field change height.
        else if (pegado_)
            bajar(false);
    });
}

// Builds the introduction again only when the session turns from video to image or back. An unset
// `introduccionDeImagen_` equals neither true nor false, so the first call does build it.
void PanelTavro::armarIntroduccion()
{
    const bool deImagen = edicion_ && edicion_->esImagen();
    if (introduccionDeImagen_ == deImagen)
        return;
    introduccionDeImagen_ = deImagen;
    // Asked relative to the panel, so a panel that is itself hidden does not make the introduction
    // count as hidden.
    const bool visible = !introduccion_ || introduccion_->isVisibleTo(this);
    if (introduccion_) {
        // `deleteLater` leaves the old widget alive until the event loop runs; hiding it keeps it
        // from showing beside the new one.
        introduccion_->hide();
        introduccion_->deleteLater();
    }
    ejemplos_.clear();
    introduccion_ = new QWidget(conversacion_->widget());
    introduccion_->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(introduccion_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(kEspacioIntroduccion);
    col->addWidget(new TextoFila(QStringLiteral("Pídele cambios como se los pedirías a alguien:"), lexend(kLetra),
                                 tintaSecundaria(), false, kLetra, introduccion_));
    const QStringList& lista = deImagen ? ejemplosImagen() : ejemplosVideo();
    for (int i = 0; i < lista.size(); ++i) {
        auto* ejemplo = new Sugerencia(lista.at(i), introduccion_);
        // The button hands over its index, not its text, so this list and the one `elegirEjemplo`
        // picks must be chosen by the same rule.
        connect(ejemplo, &BotonBase::pulsado, this, [this, i] { elegirEjemplo(i); });
        ejemplos_.append(ejemplo);
        col->addWidget(ejemplo);
    }
    // Right after the top stretch, before the rows.
    lista_->insertWidget(1, introduccion_);
    introduccion_->setVisible(visible && !(edicion_ && !edicion_->pasos().isEmpty()));
}

// Walks the steps and not the hash, whose order is arbitrary, so the rows come in conversation
// order. A step with no row yet is skipped.
QList<FilaPaso*> PanelTavro::filas() const
{
    QList<FilaPaso*> orden;
    if (!edicion_)
        return orden;
    for (const EdicionVideo::Paso& paso : edicion_->pasos())
        if (FilaPaso* f = filas_.value(paso.id))
            orden.append(f);
    return orden;
}

// Brings the rows in line with the steps: rows whose id is gone are removed, known ones are
// updated in place, new ones are made, and each is put at its step's position. Keeping the widget
// of a known id avoids rebuilding the row and animating it in again.
void PanelTavro::seguirPasos()
{
    const QList<EdicionVideo::Paso> pasos = edicion_ ? edicion_->pasos() : QList<EdicionVideo::Paso>();
    QSet<QUuid> ids;
    for (const EdicionVideo::Paso& paso : pasos)
        ids.insert(paso.id);
    // `erase` returns the next iterator, so the loop advances by itself only when a row is kept.
    for (auto it = filas_.begin(); it != filas_.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = filas_.erase(it);
    }
    QWidget* contenido = conversacion_->widget();
    // Row i sits after the top stretch and the introduction.
    for (int i = 0; i < pasos.size(); ++i) {
        const EdicionVideo::Paso& paso = pasos.at(i);
        FilaPaso* fila = filas_.value(paso.id);
        if (fila)
            fila->ponerPaso(paso);
        else {
            fila = new FilaPaso(paso, contenido);
            filas_.insert(paso.id, fila);
            // A step added while the panel shows comes in from below; the rows it opens with do not.
            if (isVisible())
                Aparecer::aplicar(fila, std::nullopt, 0, true);
        }
        // A removed row may still hold a place in the layout until it is deleted. Going from steps
        // A, B, C to B, C, D, B is found at 3 and moved to 2, C is moved to 3 and D goes in at 4,
        // which pushes the hidden A behind them.
        const int lugar = 2 + i;
        if (lista_->indexOf(fila) != lugar) {
            lista_->removeWidget(fila);
            lista_->insertWidget(lugar, fila);
        }
        fila->show();
    }
    if (introduccion_)
        introduccion_->setVisible(pasos.isEmpty());

    // Only a change in the number of steps makes the view go to its end. A step that merely
    // changes its content is followed through the bar's range, and only if the view was resting on
    // its end.
    if (pasos.size() == cuantosPasos_)
        return;
    // Stored before the empty case returns, so that after a cleared conversation the next first
    // step counts as a change from 0 to 1.
    cuantosPasos_ = pasos.size();
    if (pasos.isEmpty())
        return;
    // Until the timer runs, the range handler also reads this flag and starts the move as soon as
    // the new height is known.
    bajarPendiente_ = true;
    // Once the new row has its height: the layout runs first, then this turn.
    QTimer::singleShot(0, this, [this] {
        // Several changes within one turn queue several timers; the first one moves the view and
        // the rest stop here.
        if (!bajarPendiente_)
            return;
        bajar(true);
        bajarPendiente_ = false;
    });
}

int PanelTavro::destinoDesplazamiento() const
{
    return qRound(desplazamiento_->destino());
}

// Takes the view to its end, at once or by the spring. The direct way places the spring together
// with the bar and guards the write with `moviendo_`, as the spring's own handler does.
void PanelTavro::bajar(bool animar)
{
    QScrollBar* barra = conversacion_->verticalScrollBar();
    // The last row is the column's last item, with no margin under it: at the end of the range
    // its bottom edge meets the view's.
    const int destino = barra->maximum();
    if (!animar || quieto()) {
        desplazamiento_->fijar(destino);
        moviendo_ = true;
        barra->setValue(destino);
        moviendo_ = false;
        pegado_ = barra->value() >= barra->maximum();
        return;
    }
    // Scrolling by hand moves the bar and not the spring, so a resting spring may hold an old
    // place. If it stopped at 300 and the user went up to 120, the move must start at 120 or the
    // view would jump. A spring already running is only given the new destination.
    if (!desplazamiento_->corriendo())
        desplazamiento_->fijar(barra->value());
    desplazamiento_->ir(destino, kRespuestaResorte, kAmortiguacion);
}

// Copies the host's text into the box only when it differs, because `setPlainText` throws away the
// cursor position and the undo history.
void PanelTavro::revisarPedido()
{
    const QString texto = enlaces_.pedido ? enlaces_.pedido() : QString();
    if (caja_->toPlainText() != texto) {
        copiando_ = true;
        caja_->setPlainText(texto);
        caja_->moveCursor(QTextCursor::End);
        copiando_ = false;
    }
    // Needed even after a copy, since the text handler returns early while `copiando_` is set.
    revisarEnviar();
}

// Compares the URLs shown, order included, with the host's list and rebuilds all the chips on a
// difference. With equal lists nothing is touched, so calling it again after the host's own signal
// costs little.
void PanelTavro::revisarAdjuntos()
{
    const QList<QUrl> adjuntos = enlaces_.adjuntos ? enlaces_.adjuntos() : QList<QUrl>();
    QList<QUrl> mostrados;
    for (QWidget* c : std::as_const(listaChips_))
        mostrados.append(static_cast<ChipAdjunto*>(c)->url());
    if (mostrados != adjuntos) {
        for (QWidget* c : std::as_const(listaChips_)) {
            c->hide();
            // Deletion has to wait: this can run inside the click of the very button that sits on
            // the chip, and deleting it at once would destroy the sender in the middle of its
            // signal.
            c->deleteLater();
        }
        listaChips_.clear();
        QWidget* fila = static_cast<QScrollArea*>(chips_)->widget();
        for (int i = 0; i < adjuntos.size(); ++i) {
            auto* chip = new ChipAdjunto(adjuntos.at(i), fila);
            const QUrl url = adjuntos.at(i);
            // The lambda keeps its own copy of the URL, so it does not depend on the chip or on
            // its position in the list.
            connect(chip->quitar(), &BotonBase::pulsado, this, [this, url] { quitarAdjunto(url); });
            filaChips_->insertWidget(i, chip, 0, Qt::AlignTop);
            listaChips_.append(chip);
        }
        chips_->setVisible(!adjuntos.isEmpty());
    }
    revisarEnviar();
}

void PanelTavro::revisarAvisoArchivo()
{
    const std::optional<QString> aviso = edicion_ ? edicion_->obtenerAvisoArchivo() : std::nullopt;
    if (aviso)
        avisoArchivo_->setTexto(*aviso);
    avisoArchivo_->setVisible(aviso.has_value());
}

void PanelTavro::revisarAvisoGuardado()
{
    const std::optional<QString> aviso = edicion_ ? edicion_->avisoGuardado() : std::nullopt;
    if (aviso)
        avisoGuardado_->setTexto(*aviso);
    avisoGuardado_->setVisible(aviso.has_value());
    // The copy button needs all of these: a notice to stand under, a session whose save was
    // refused, and a host that can make the copy.
    guardarCopia_->setVisible(aviso.has_value() && edicion_ && edicion_->guardadoRechazado() && enlaces_.guardarCopia);
}

// Judges the text in the box but the files of the host, so it has to run after a change in either.
void PanelTavro::revisarEnviar()
{
    const QList<QUrl> adjuntos = enlaces_.adjuntos ? enlaces_.adjuntos() : QList<QUrl>();
    enviar_->setEnabled(puedeEnviar(caja_->toPlainText(), adjuntos));
}

// Appends the files not yet in the list and writes to the host once at most. As each URL is
// checked against the growing list, repeats within `urls` are dropped too: [a, b] plus [b, c, c]
// gives [a, b, c]. The chips are refreshed directly because plain bindings send no change signal.
void PanelTavro::agregar(const QList<QUrl>& urls)
{
    QList<QUrl> adjuntos = enlaces_.adjuntos ? enlaces_.adjuntos() : QList<QUrl>();
    bool cambio = false;
    for (const QUrl& url : urls) {
        if (adjuntos.contains(url))
            continue;
        adjuntos.append(url);
        cambio = true;
    }
    if (cambio && enlaces_.ponerAdjuntos)
        enlaces_.ponerAdjuntos(adjuntos);
    revisarAdjuntos();
}

// The host is told before the focus is asked for: in a window that is not active, as may happen in
// a drop from another program, Qt sends the field no focus event until the window is activated.
void PanelTavro::enfocar()
{
    if (enlaces_.ponerEscribiendo)
        enlaces_.ponerEscribiendo(true);
    caja_->setFocus(Qt::OtherFocusReason);
}

// Takes the media out of a mixed drop and leaves the rest. A folder is refused even if its name
// ends like a picture's, as it must be an existing file. With nothing usable it returns false and
// changes neither the list nor the focus.
bool PanelTavro::recibirArchivos(const QList<QUrl>& urls)
{
    QList<QUrl> medios;
    for (const QUrl& url : urls) {
        // Files on this computer only: a dragged web address would be fetched later as media.
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            continue;
        if (esMedio(url))
            medios.append(url);
    }
    if (medios.isEmpty())
        return false;
    agregar(medios);
    enfocar();
    return true;
}

void PanelTavro::elegirArchivos()
{
    PedidoArchivos pedido;
    pedido.mensaje = QStringLiteral("Elige imágenes, música o vídeos para adjuntar");
    pedido.tipos = {TipoArchivo::imagen, TipoArchivo::audio, TipoArchivo::video};
    pedido.varios = true;
    // The leading `::` calls the free function that opens the dialog; without it the name would
    // mean this method.
    const QStringList elegidos = ::elegirArchivos(pedido, this);
    // The window takes the keyboard back from the dialog.
    if (QWidget* ventana = window(); ventana && ventana->isVisible())
        ventana->activateWindow();
    if (elegidos.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& ruta : elegidos)
        urls.append(QUrl::fromLocalFile(ruta));
    agregar(urls);
    enfocar();
}

void PanelTavro::quitarAdjunto(const QUrl& url)
{
    QList<QUrl> adjuntos = enlaces_.adjuntos ? enlaces_.adjuntos() : QList<QUrl>();
    // Nothing was removed, so the host is not told of a change.
    if (adjuntos.removeAll(url) == 0)
        return;
    if (enlaces_.ponerAdjuntos)
        enlaces_.ponerAdjuntos(adjuntos);
    revisarAdjuntos();
}

// Writes the example to the host and lets `revisarPedido` bring it back into the box, so both hold
// the same text. An index outside the current list is ignored.
void PanelTavro::elegirEjemplo(int indice)
{
    const QStringList& lista = edicion_ && edicion_->esImagen() ? ejemplosImagen() : ejemplosVideo();
    if (indice < 0 || indice >= lista.size())
        return;
    if (enlaces_.ponerPedido)
        enlaces_.ponerPedido(lista.at(indice));
    revisarPedido();
    enfocar();
}

void PanelTavro::ponerSoltando(bool v)
{
    if (soltando_ == v)
        return;
    soltando_ = v;
    static_cast<Contorno*>(contorno_)->ponerVisible(v);
}

// Accepts a drag of any URLs; which files are usable is decided only on the drop, in
// `recibirArchivos`.
void PanelTavro::dragEnterEvent(QDragEnterEvent* e)
{
    if (!e->mimeData()->hasUrls()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    ponerSoltando(true);
}

void PanelTavro::dragMoveEvent(QDragMoveEvent* e)
{
    e->acceptProposedAction();
}

void PanelTavro::dragLeaveEvent(QDragLeaveEvent*)
{
    ponerSoltando(false);
}

void PanelTavro::dropEvent(QDropEvent* e)
{
    // Qt sends no leave event after a drop, so the outline has to be turned off here as well.
    ponerSoltando(false);
    if (recibirArchivos(e->mimeData()->urls()))
        e->acceptProposedAction();
    else
        e->ignore();
}

// Before a shortcut fires, Qt offers its key to the focused widget as a ShortcutOverride, and a
// text box claims the undo keys there. Returning true keeps that event from the box while it is
// empty; with a single character typed the box receives it again and undoes its own text.
bool PanelTavro::eventFilter(QObject* objeto, QEvent* e)
{
    if (objeto == caja_ && e->type() == QEvent::ShortcutOverride && caja_->document()->isEmpty()) {
        auto* tecla = static_cast<QKeyEvent*>(e);
        const QKeyCombination combinacion = tecla->keyCombination();
        // Ctrl+Shift+Z is compared by itself because the platform's standard redo keys may not
        // include it.
        const bool deshacer = tecla->matches(QKeySequence::Undo) || tecla->matches(QKeySequence::Redo)
                           || combinacion == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        if (deshacer) {
            // Left unclaimed, the window's shortcut takes the key.
            e->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, e);
}

void PanelTavro::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    contorno_->setGeometry(rect());
}

void PanelTavro::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Opens on the newest steps.
    pegado_ = true;
    // The rows may not have their final heights yet. As `pegado_` is set, each later growth of the
    // range takes the view to the new end without animation.
    bajar(false);
}
