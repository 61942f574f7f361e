/*
 * Shows a list of conversations beside a pane of messages, and keeps both in step with a
 * ChatIxaNube that holds the state. What the user does goes to that object; its `cambio` signal
 * then runs sincronizar over the whole screen, while `respuestaCrecio` takes the shorter path
 * through crecio and touches one bubble. The screen remembers what it last showed (rows, open
 * conversation, last text, loaded key) and compares before redoing work. The text field and
 * chat_->escrito() feed each other, so a write from the state to the field blocks the field's
 * signals. Loading starts when the screen is shown, or when the Vigia's key changes while it is
 * visible.
 */
#include "chat/PantallaChatIxa.h"

#include "chat/Burbuja.h"
#include "chat/IconoIxa.h"
#include "creations/HojaRenombrar.h"
#include "design/Rotulo.h"
#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Panel.h"
#include "design/Rastro.h"
#include "design/Tokens.h"
#include "service/Vigia.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Each entry becomes a button of the greeting, and the same string is both its label and the
// message sent on a press.
const QStringList kSugerencias{
    QStringLiteral("¿Qué puedes hacer por mí?"),
    QStringLiteral("Ayúdame a preparar una charla para estudiantes"),
    QStringLiteral("Explícame algo como si tuviera 10 años"),
    QStringLiteral("Write a short thank-you email"),
};

// Sizes of the screen, from the outside in.
constexpr int kMargenX = 20;
constexpr int kMargenAbajo = 16;
constexpr int kEntreColumnas = 14;
constexpr qreal kRellenoLateral = 14;
constexpr int kEspacioLateral = 10;
constexpr qreal kRellenoPanel = 20;
constexpr int kEspacioPanel = 14;
constexpr int kEntreFilas = 6;
constexpr int kEntreMensajes = 12;
constexpr int kSaludoArriba = 50;
constexpr int kEntreSaludo = 14;
constexpr int kEntreSugerencias = 8;
constexpr int kSobreSugerencias = 6;
constexpr int kEntreEntrada = 8;

// One conversation in the sidebar: its title, its time, the highlight when it is open, and
// "Cambiar el nombre…" and "Borrar" in its context menu.
class FilaConversacion : public BotonBase {
public:
    // The fixed height set in the constructor and the layout in paintEvent both come from these
    // values, so they must go on sharing them or the text no longer fits the row.
    static constexpr qreal margenX = 12;
    static constexpr qreal margenY = 9;
    static constexpr qreal radio = 12;
    static constexpr qreal entreLineas = 2;

    // The row keeps its own copy of the conversation and has no setter: a changed title or
    // highlight needs a new row, which sincronizarFilas makes.
    FilaConversacion(const ChatIxaNube::Conversacion& c, bool abierta, std::function<void()> renombrar,
                     std::function<void()> borrar, QWidget* padre = nullptr)
        : BotonBase(padre), c_(c), abierta_(abierta), renombrar_(std::move(renombrar)), borrar_(std::move(borrar))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Both margins, the title line, the gap and the time line, rounded up so that no fraction
        // of a pixel cuts the text. With line heights of 17.5 and 15 this is 18 + 17.5 + 2 + 15 =
        // 52.5, so 53.
        setFixedHeight(qCeil(2 * margenY + QFontMetricsF(lexend(14, QFont::DemiBold)).height() + entreLineas
                             + QFontMetricsF(lexend(12)).height()));
        repintarConTema(this);
    }

    const ChatIxaNube::Conversacion& conversacion() const { return c_; }
    bool abierta() const { return abierta_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        if (abierta_) {
            p.setPen(Qt::NoPen);
            p.setBrush(azulMarca().actual(0.16));
            p.drawRoundedRect(r, radio, radio);
        }
        const QFont titulo = lexend(14, QFont::DemiBold);
        const QFont hora = lexend(12);
        const qreal altoTitulo = QFontMetricsF(titulo).height();
        const QRectF texto = r.adjusted(margenX, margenY, -margenX, -margenY);
        p.setFont(titulo);
        p.setPen(tintaPrincipal().actual());
        p.drawText(QRectF(texto.left(), texto.top(), texto.width(), altoTitulo), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titulo).elidedText(ChatIxaNube::tituloDe(c_), Qt::ElideRight, texto.width()));
        p.setFont(hora);
        p.setPen(tintaTerciaria().actual());
        // Worked out against the present moment at each paint, so the text is as fresh as the last
        // repaint.
        p.drawText(QRectF(texto.left(), texto.top() + altoTitulo + entreLineas, texto.width(), QFontMetricsF(hora).height()),
                   Qt::AlignLeft | Qt::AlignVCenter, ChatIxaNube::horaDe(c_, QDateTime::currentDateTimeUtc()));
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Cambiar el nombre…"), this, [this] { renombrar_(); });
        menu.addAction(QStringLiteral("Borrar"), this, [this] { borrar_(); });
        menu.exec(e->globalPos());
    }

private:
    ChatIxaNube::Conversacion c_;
    bool abierta_;
    // Both callbacks are called without a check, so the constructor must receive callable ones.
    std::function<void()> renombrar_;
    std::function<void()> borrar_;
};

// A small ring that turns while Ixa thinks; still when motion is reduced.
class Girador : public QWidget {
public:
    explicit Girador(QWidget* padre = nullptr) : QWidget(padre), efecto_(this, [] { return quieto(); })
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keeps the fraction of the running time, so one turn takes one unit of it: 2.25 leaves
        // 0.25, which is 90 degrees.
        const double vuelta = efecto_.quieto() ? 0 : std::fmod(efecto_.tiempo(), 1.0);
        // The origin moves to the centre before the rotation; otherwise the ring would swing
        // around the widget's corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(vuelta * 360);
        QPen pluma(tintaTerciaria().actual(), 2);
        pluma.setCapStyle(Qt::RoundCap);
        p.setPen(pluma);
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle,
        // and the gap is what makes the turning visible. The 12-pixel circle plus the 2-pixel pen
        // spans 14, inside the 16 of the widget.
        p.drawArc(QRectF(-6, -6, 12, 12), 0, 270 * 16);
    }

private:
    EfectoPorCuadro efecto_;
};

// The message field: Return sends, Shift+Return types a line break.
class CampoMensaje : public QPlainTextEdit {
public:
    // Either callback may be empty, and the handlers check for it. The screen's destructor relies
    // on that when it clears them.
    std::function<void()> alEnviar;
    std::function<void(bool)> alEnfocar;
    int alto = 0; // the height its lines ask for; the frame around it reads it

    // Both hints return `alto`, so a layout neither squeezes nor stretches its wish for the field;
    // ajustarCampo must set it first, as it starts at 0.
    QSize sizeHint() const override { return QSize(200, alto); }
    QSize minimumSizeHint() const override { return QSize(40, alto); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The keypad's Enter counts as well. The key is used up even when nothing can be sent, so
        // a plain Return never adds a line break.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
            if (alEnviar)
                alEnviar();
            return;
        }
        // Only presses with Shift get here. Left to Qt, they would insert a line separator inside
        // the same block; "\n" starts a new block instead.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusInEvent(e);
        if (alEnfocar)
            alEnfocar(true);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusOutEvent(e);
        if (alEnfocar)
            alEnfocar(false);
    }
};

// The button is made without a parent: the caller must put it in a layout or widget, which then
// owns it. The two flags are easy to swap, as both are plain bools.
BotonTavro* boton(BotonTavro::Tipo tipo, bool soloIcono, bool flexible, const EtiquetaBoton& etiqueta)
{
    BotonTavro::Estilo estilo;
    estilo.tipo = tipo;
    estilo.tamano = BotonTavro::Tamano::chico;
    estilo.soloIcono = soloIcono;
    estilo.flexible = flexible;
    return new BotonTavro(estilo, etiqueta);
}

} // namespace

// Builds the widgets, then connects them, then fills them once. sincronizar touches the field, the
// notice, the thinking row and the buttons, so it must not run before they exist. `vigia` may be
// null here.
PantallaChatIxa::PantallaChatIxa(Vigia* vigia, QWidget* padre)
    : QWidget(padre), vigia_(vigia), chat_(new ChatIxaNube(vigia, this))
{
    auto* fila = new QHBoxLayout(this);
    // The screen sits in a tab; its content never sets the window's minimum size.
    fila->setSizeConstraint(QLayout::SetNoConstraint);
    fila->setContentsMargins(kMargenX, 0, kMargenX, kMargenAbajo);
    fila->setSpacing(kEntreColumnas);

    // The sidebar.
    lateral_ = new Panel(kRellenoLateral);
    lateral_->setFixedWidth(anchoLateral);
    lateral_->disposicion()->setSpacing(kEspacioLateral);
    nueva_ = boton(BotonTavro::Tipo::primario, false, true,
                   EtiquetaBoton{QStringLiteral("add"), QStringLiteral("Nueva conversación"), 18});
    lateral_->disposicion()->addWidget(nueva_);
    auto* listaArea = new QScrollArea;
    listaArea->setFrameShape(QFrame::NoFrame);
    listaArea->setWidgetResizable(true);
    listaArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listaArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listaArea->viewport()->setAutoFillBackground(false);
    auto* lista = new QWidget;
    lista->setAutoFillBackground(false);
    columnaFilas_ = new QVBoxLayout(lista);
    columnaFilas_->setContentsMargins(0, 0, 0, 0);
    columnaFilas_->setSpacing(kEntreFilas);
    // This stretch must stay the last item: it pushes the rows to the top, and sincronizarFilas
    // inserts each row just before it.
    columnaFilas_->addStretch(1);
    listaArea->setWidget(lista);
    // The scroll area fills its widget's background on setWidget; the panel shows through instead.
    lista->setAutoFillBackground(false);
    lateral_->disposicion()->addWidget(listaArea, 1);
    fila->addWidget(lateral_);

    // The pane.
    panel_ = new Panel(kRellenoPanel);
    panel_->disposicion()->setSpacing(kEspacioPanel);
    area_ = new QScrollArea;
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the range and value, through which seguirFinal and the
    // rangeChanged handler scroll.
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    auto* contenido = new QWidget;
    contenido->setAutoFillBackground(false);
    auto* centrado = new QHBoxLayout(contenido);
    centrado->setContentsMargins(0, 0, 0, 0);
    auto* columna = new QWidget;
    columna->setMaximumWidth(anchoMaximo);
    // The column takes the width first because it alone has a stretch factor. Once it reaches its
    // maximum, the two empty stretches share the rest equally, which centres it.
    centrado->addStretch(0);
    centrado->addWidget(columna, 1);
    centrado->addStretch(0);
    // From top to bottom the column holds the greeting, the bubbles, the thinking row, the notice
    // and a stretch. sincronizarBurbujas relies on exactly one item standing before the bubbles.
    columnaMensajes_ = new QVBoxLayout(columna);
    columnaMensajes_->setContentsMargins(0, 0, 0, 0);
    columnaMensajes_->setSpacing(kEntreMensajes);

    // The greeting.
    saludo_ = new QWidget;
    auto* colSaludo = new QVBoxLayout(saludo_);
    colSaludo->setContentsMargins(0, kSaludoArriba, 0, 0);
    colSaludo->setSpacing(kEntreSaludo);
    colSaludo->addWidget(new IconoIxa(64), 0, Qt::AlignHCenter);
    colSaludo->addWidget(new Rotulo(QStringLiteral("Hola, soy Ixa"), lexend(26, QFont::Bold), tintaPrincipal(), false,
                                          Qt::AlignCenter));
    colSaludo->addWidget(new Rotulo(QStringLiteral("El modelo de lenguaje de Tavro. Pregúntame lo que quieras."),
                                          lexend(15), tintaSecundaria(), true, Qt::AlignCenter));
    // The layout already leaves 14 between the subtitle and the suggestions, and 6 - 14 = -8
    // brings that down to 6.
    colSaludo->addSpacing(kSobreSugerencias - kEntreSaludo);
    auto* sugerencias = new QWidget;
    sugerencias->setMaximumWidth(anchoSugerencias);
    auto* colSugerencias = new QVBoxLayout(sugerencias);
    colSugerencias->setContentsMargins(0, 0, 0, 0);
    colSugerencias->setSpacing(kEntreSugerencias);
    for (const QString& s : kSugerencias) {
        auto* b = boton(BotonTavro::Tipo::tonal, false, true, EtiquetaBoton{std::nullopt, s, 18});
        colSugerencias->addWidget(b);
        sugerencias_ << b;
        connect(b, &BotonTavro::pulsado, this, [this, s] { chat_->enviar(s); });
    }
    colSaludo->addWidget(sugerencias, 0, Qt::AlignHCenter);
    columnaMensajes_->addWidget(saludo_);

    // Ixa thinking.
    pensando_ = new QWidget;
    auto* filaPensando = new QHBoxLayout(pensando_);
    filaPensando->setContentsMargins(0, 0, 0, 0);
    filaPensando->setSpacing(8);
    filaPensando->addWidget(new Girador, 0, Qt::AlignVCenter);
    filaPensando->addWidget(new Rotulo(QStringLiteral("Ixa está pensando…"), lexend(14), tintaTerciaria()), 0,
                            Qt::AlignVCenter);
    filaPensando->addStretch(1);
    columnaMensajes_->addWidget(pensando_);

    // Starts without text; sincronizar gives it the failure's text and decides whether it shows.
    aviso_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
    columnaMensajes_->addWidget(aviso_);
    columnaMensajes_->addStretch(1);
    area_->setWidget(contenido);
    // setWidget has turned the filling on again, as with the sidebar's list.
    contenido->setAutoFillBackground(false);
    panel_->disposicion()->addWidget(area_, 1);

    // The field and the send button.
    auto* entrada = new QWidget;
    // The same limit as the message column, so the field lines up with the messages above it.
    entrada->setMaximumWidth(anchoMaximo);
    auto* filaEntrada = new QHBoxLayout(entrada);
    filaEntrada->setContentsMargins(0, 0, 0, 0);
    filaEntrada->setSpacing(kEntreEntrada);
    auto* campo = new CampoMensaje;
    // campo_ must go on pointing to a CampoMensaje: ajustarCampo and the destructor cast it back
    // without a check.
    campo_ = campo;
    campo_->setPlaceholderText(QStringLiteral("Escríbele a Ixa"));
    campo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    campo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    campo_->setTabChangesFocus(true);
    auto* marco = new Campo(std::nullopt, campo_);
    marcoCampo_ = marco;
    filaEntrada->addWidget(marco, 1, Qt::AlignVCenter);
    enviar_ = boton(BotonTavro::Tipo::primario, true, false, EtiquetaBoton{QStringLiteral("send"), std::nullopt, 18});
    filaEntrada->addWidget(enviar_, 0, Qt::AlignVCenter);
    auto* centradoEntrada = new QHBoxLayout;
    centradoEntrada->setContentsMargins(0, 0, 0, 0);
    centradoEntrada->addStretch(0);
    centradoEntrada->addWidget(entrada, 1);
    centradoEntrada->addStretch(0);
    panel_->disposicion()->addLayout(centradoEntrada);
    fila->addWidget(panel_, 1);

    campo->alEnviar = [this] { enviarEscrito(); };
    // The focus goes to the frame for its look and to the state, from where sincronizar can ask
    // for it again.
    campo->alEnfocar = [this, marco](bool f) {
        marco->setEnfocado(f);
        chat_->ponerFoco(f);
    };
    // The state gets the text before the height is worked out, so chat_->escrito() is current
    // whenever Return or the button sends.
    connect(campo_, &QPlainTextEdit::textChanged, this, [this] {
        chat_->ponerEscrito(campo_->toPlainText());
        ajustarCampo();
    });
    connect(enviar_, &BotonTavro::pulsado, this, &PantallaChatIxa::enviarEscrito);
    connect(nueva_, &BotonTavro::pulsado, chat_, &ChatIxaNube::nuevaConversacion);
    connect(chat_, &ChatIxaNube::cambio, this, &PantallaChatIxa::sincronizar);
    connect(chat_, &ChatIxaNube::respuestaCrecio, this, &PantallaChatIxa::crecio);
    // New text widens the range only once the layout has run, which can be after seguirFinal has
    // scrolled. This repeats the jump with the new maximum.
    connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximo) {
        if (seguir_)
            area_->verticalScrollBar()->setValue(maximo);
    });
    if (vigia_)
        connect(vigia_, &Vigia::llaveCambio, this, [this] {
            // A hidden screen skips the load, since showEvent makes one anyway.
            if (isVisible())
                cargarSiCambio();
        });
    // Gives the field its first height; sincronizar adjusts it only when the texts differ, which
    // need not be so at the start.
    ajustarCampo();
    sincronizar();
}

PantallaChatIxa::~PantallaChatIxa()
{
    // The field loses its focus while the children go: nothing may reach this screen then.
    static_cast<CampoMensaje*>(campo_)->alEnfocar = {};
    static_cast<CampoMensaje*>(campo_)->alEnviar = {};
    // chat_ is a child, so it is deleted by the base class after this body. A signal it sent then
    // would reach slots whose members are already gone.
    disconnect(chat_, nullptr, this, nullptr);
}

// The height for `lineas` lines, held between 1 and lineasMaximas; longer text scrolls inside the
// field. With a line spacing of 18.5 and 8 of margins in all, 3 lines give 63.5, so 64.
int PantallaChatIxa::altoCampo(int lineas) const
{
    const QFontMetricsF m(campo_->font());
    const qreal margen = campo_->document()->documentMargin() * 2 + campo_->contentsMargins().top()
                         + campo_->contentsMargins().bottom();
    return qCeil(qBound(1, lineas, lineasMaximas) * m.lineSpacing() + margen);
}

void PantallaChatIxa::ajustarCampo()
{
    // A QPlainTextEdit's document counts its height in lines, wrapped lines included.
    const int lineas = qMax(1, qRound(campo_->document()->documentLayout()->documentSize().height()));
    const int alto = altoCampo(lineas);
    auto* campo = static_cast<CampoMensaje*>(campo_);
    // Typing within a line keeps the height, and then no layout work is done.
    if (campo->alto != alto) {
        // Set before updateGeometry, because the layouts then ask sizeHint, which reads it.
        campo->alto = alto;
        campo_->setFixedHeight(alto);
        campo_->updateGeometry();
        marcoCampo_->updateGeometry();
        // The frame places its content on a resize; a new height of the same width needs it too.
        QEvent pedido(QEvent::LayoutRequest);
        // sendEvent delivers at once and does not take the event over, so one on the stack will
        // do.
        QCoreApplication::sendEvent(marcoCampo_, &pedido);
    }
}

// Return and the button both end here, and Return also works while the button is disabled, hence
// the check. The text comes from the state; whatever enviar leaves in escrito() returns to the
// field through sincronizar.
void PantallaChatIxa::enviarEscrito()
{
    if (!chat_->puedeEnviar())
        return;
    chat_->enviar(chat_->escrito());
}

// Looks the conversation up by id, so the rename starts from its present data; an id no longer in
// the list does nothing. The sheet itself is opened by sincronizar.
void PantallaChatIxa::renombrarFila(qint64 id)
{
    for (const auto& c : chat_->conversaciones())
        if (c.id == id) {
            chat_->empezarRenombrar(c);
            return;
        }
}

void PantallaChatIxa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Every time it is shown: a list that could not load before loads now.
    cargada_ = false;
    cargarSiCambio();
}

// Loads once per key. cargada_ tells "not loaded yet" from "loaded without a key", since both
// would otherwise compare as an empty key. A null vigia_ counts as having no key.
void PantallaChatIxa::cargarSiCambio()
{
    const auto llave = vigia_ ? vigia_->llave() : std::nullopt;
    if (cargada_ && llave == llaveCargada_)
        return;
    // Noted before the load, so a call that arrives here during it does not start another. It does
    // not depend on the outcome: a failed load is tried again on the next show or with another
    // key.
    cargada_ = true;
    llaveCargada_ = llave;
    chat_->cargar();
}

// Safe to repeat, as each part compares or sets plain state. The bubbles must be matched before
// the end of the method, which reads burbujas_.last() whenever there are messages.
void PantallaChatIxa::sincronizar()
{
    sincronizarFilas();
    sincronizarBurbujas();

    const auto& mensajes = chat_->mensajes();
    saludo_->setVisible(mensajes.isEmpty());
    // Shown until the first text of the reply arrives: the last message is still empty, or there
    // is none. From then on its bubble shows the progress.
    pensando_->setVisible(chat_->escribiendoAqui() && (mensajes.isEmpty() || mensajes.last().texto.isEmpty()));
    aviso_->setVisible(chat_->falla().has_value());
    if (chat_->falla())
        aviso_->setTexto(*chat_->falla());
    enviar_->setEnabled(chat_->puedeEnviar());

    // Compared first because setPlainText moves the cursor to the start and drops the undo
    // history, which must not happen while the user types.
    if (campo_->toPlainText() != chat_->escrito()) {
        // Without this, textChanged would send the text straight back to the state. It also
        // silences the height adjustment, so that is called by hand below.
        const QSignalBlocker bloqueo(campo_);
        campo_->setPlainText(chat_->escrito());
        ajustarCampo();
    }
    // A hidden screen does not take the focus, and a field that has it is left alone.
    if (chat_->foco() && !campo_->hasFocus() && isVisible())
        campo_->setFocus(Qt::OtherFocusReason);

    // The rename sheet follows `renombrando`.
    if (chat_->renombrando() && !hoja_) {
        // A copy, because the sheet's handler needs it later, when renombrando() may already be
        // empty or hold another conversation.
        const ChatIxaNube::Conversacion c = *chat_->renombrando();
        hoja_ = new HojaRenombrar(chat_->nombreNuevo(), this);
        connect(hoja_, &HojaRenombrar::guardar, this, [this, c](const QString& nombre) {
            // Return can reach the sheet twice (the field, then the sheet): rename once.
            if (!chat_->renombrando() || chat_->renombrando()->id != c.id)
                return;
            chat_->ponerNombreNuevo(nombre);
            chat_->renombrar(c);
        });
        // Runs however the sheet closes, so the state does not go on asking for a sheet that is
        // gone.
        connect(hoja_, &QDialog::finished, this, [this] { chat_->cancelarRenombrar(); });
        // Returns at once instead of waiting for the sheet, so the rest of the method still runs.
        hoja_->open();
    } else if (!chat_->renombrando() && hoja_) {
        hoja_->close();
    }

    // Follow the end when the last message's text changes.
    const bool hay = !mensajes.isEmpty();
    const QString ultimo = hay ? mensajes.last().texto : QString();
    // Only a change at the end calls for scrolling: news about a title or another row leaves the
    // reading position alone here.
    if (hay != hayUltimo_ || ultimo != ultimoTexto_ || (hay && burbujas_.last()->mensaje().id != mensajes.last().id))
        seguirFinal();
    hayUltimo_ = hay;
    ultimoTexto_ = ultimo;
}

void PantallaChatIxa::sincronizarFilas()
{
    // The open conversation is compared too, since it decides which row is highlighted even when
    // the list is the same.
    if (filasVistas_ == chat_->conversaciones() && abiertaVista_ == chat_->abierta())
        return;
    filasVistas_ = chat_->conversaciones();
    abiertaVista_ = chat_->abierta();
    // A conversation that went away leaves fading; the others are simply made again.
    for (QWidget* w : std::as_const(filas_)) {
        auto* f = static_cast<FilaConversacion*>(w);
        const qint64 id = f->conversacion().id;
        // The trace is taken while the row still exists; all the old rows are deleted just after
        // the loop.
        if (std::none_of(filasVistas_.cbegin(), filasVistas_.cend(), [id](const auto& c) { return c.id == id; }))
            dejarRastro(f);
    }
    // Deleting a widget also takes it out of its layout, so the column needs no separate removal.
    qDeleteAll(filas_);
    filas_.clear();
    for (const auto& c : filasVistas_) {
        const qint64 id = c.id;
        // The callbacks hold copies, not references: `c` belongs to filasVistas_, which the next
        // change replaces.
        auto* f = new FilaConversacion(
            c, abiertaVista_ == id, [this, id] { renombrarFila(id); },
            [this, c] { chat_->borrar(c); });
        connect(f, &BotonBase::pulsado, this, [this, id] { chat_->abrir(id); });
        // With two rows and the stretch, count() is 3 and the new row goes in at index 2, before
        // the stretch.
        columnaFilas_->insertWidget(columnaFilas_->count() - 1, f);
        filas_ << f;
    }
}

// Matches bubbles to messages by id. The usual pass, with the same ids in the same order, only
// hands each bubble its message; otherwise the list is rebuilt around the bubbles that stay.
void PantallaChatIxa::sincronizarBurbujas()
{
    const auto& mensajes = chat_->mensajes();
    bool mismos = mensajes.size() == burbujas_.size();
    for (qsizetype i = 0; mismos && i < mensajes.size(); ++i)
        mismos = burbujas_.at(i)->mensaje().id == mensajes.at(i).id;
    if (mismos) {
        for (qsizetype i = 0; i < mensajes.size(); ++i)
            burbujas_.at(i)->ponerMensaje(mensajes.at(i));
        return;
    }
    // Bubbles of messages still shown are kept; the rest go, and new ones are made.
    QList<Burbuja*> nuevas;
    // Matched bubbles are taken out of this copy, so what is left at the end has no message, and
    // no bubble can serve two messages. With bubbles 1, 2, 3 and messages 2, 3, 4, it keeps 2 and
    // 3, makes 4 and leaves 1 to go.
    QList<Burbuja*> viejas = burbujas_;
    for (const auto& m : mensajes) {
        Burbuja* b = nullptr;
        for (qsizetype j = 0; j < viejas.size(); ++j)
            if (viejas.at(j)->mensaje().id == m.id) {
                b = viejas.takeAt(j);
                break;
            }
        if (b) {
            b->ponerMensaje(m);
        } else {
            b = new Burbuja(m);
            // Messages that come while the pane is on screen come in; the first filling does not.
            if (isVisible())
                b->entrar();
        }
        nuevas << b;
    }
    for (Burbuja* b : std::as_const(viejas))
        dejarRastro(b);
    qDeleteAll(viejas);
    burbujas_ = nuevas;
    // After the greeting (index 0), in order.
    for (qsizetype i = 0; i < burbujas_.size(); ++i) {
        // Does nothing for a new bubble, which is not in the layout yet. For a kept one it frees
        // the old place; going upwards, positions 1 to i are already right when bubble i goes in
        // at 1 + i.
        columnaMensajes_->removeWidget(burbujas_.at(i));
        columnaMensajes_->insertWidget(int(1 + i), burbujas_.at(i));
    }
}

// The quick path for a streaming reply: neither the rows nor the other bubbles are looked at.
void PantallaChatIxa::crecio(qsizetype indice)
{
    // The bubbles can lag behind the messages until the next sincronizar, so the index is checked
    // against both lists.
    if (indice < 0 || indice >= burbujas_.size() || indice >= chat_->mensajes().size())
        return;
    burbujas_.at(indice)->ponerMensaje(chat_->mensajes().at(indice));
    const bool ultimo = indice == chat_->mensajes().size() - 1;
    if (ultimo) {
        pensando_->setVisible(chat_->escribiendoAqui() && chat_->mensajes().last().texto.isEmpty());
        // Remembered here so that the next sincronizar does not take this text for a new change
        // and scroll again.
        ultimoTexto_ = chat_->mensajes().last().texto;
        seguirFinal();
    }
}

// Goes to the end as it is now and leaves seguir_ set for growth still to come. If the maximum is
// 400 now and the layout then raises it to 460, the rangeChanged handler moves on to 460.
void PantallaChatIxa::seguirFinal()
{
    seguir_ = true;
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());
}
