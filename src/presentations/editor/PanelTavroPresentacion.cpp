/*
 * Runs a chat in which typed requests change the presentation. enviar() adds a step to the
 * ChatPresentacion, then tries interpretarPedido() on the spot; only a request it gives no answer
 * for goes to the service, in the coroutine pedirAlServicio(). That one waits for pending imports,
 * saves, calls the service and reloads, in this order. The steps live in the chat, not in the
 * panel: its cambio signal leads to seguirChat(), which brings the rows and the send button up to
 * date.
 */
#include "presentations/editor/PanelTavroPresentacion.h"

#include "creations/MejorarPresentacion.h"
#include "design/Animacion.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Sugerencia.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/document/Rotulos.h"
#include "presentations/editor/ChatPresentacion.h"
#include "presentations/editor/InterpretarPedido.h"
#include "design/Rotulo.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Measuring and painting both use this size; if they differed, rows would get the wrong height.
constexpr qreal kLetra = 14;

// Strips spaces and tabs at both ends but keeps line breaks. For a space, a tab, "hola" and a
// space, a stops at 2 and b at 6, which gives the four letters; for blanks alone a meets b and the
// result is empty.
QString recortarBlancos(const QString& t)
{
    qsizetype a = 0;
    qsizetype b = t.size();
    auto blanco = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (a < b && blanco(t.at(a)))
        ++a;
    while (b > a && blanco(t.at(b - 1)))
        --b;
    return t.mid(a, b - a);
}

// One step: the request as a bubble on the right, then the answer with its icon, or the
// thinking row while it waits.
class FilaPaso : public QWidget {
public:
    // Shared by the measuring functions and paintEvent(), which must agree on them or text would
    // be cut off.
    static constexpr qreal rellenoH = 12, rellenoV = 8, radio = 14, espacio = 8, icono = 15;

    explicit FilaPaso(QWidget* padre) : QWidget(padre)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The row's height depends on how its text wraps, so the layout has to ask
        // heightForWidth() for the width it gives.
        p.setHeightForWidth(true);
        setSizePolicy(p);
        repintarConTema(this);
    }

    void ponerPaso(const ChatPresentacion::Paso& paso)
    {
        // Every chat change passes all steps through here, so an unchanged one is skipped.
        // iniciado_ lets the first call through even when the step equals the default one.
        if (paso == paso_ && iniciado_)
            return;
        iniciado_ = true;
        paso_ = paso;
        setAccessibleName(paso.pedido);
        if (!paso.respuesta && !giro_)
            giro_ = new EfectoPorCuadro(this, [] { return quieto(); });
        // The per-frame effect lives only while the answer is missing. The pointer must go back to
        // null, since paintEvent() tests it and a later waiting step would create a new effect.
        if (paso.respuesta && giro_) {
            delete giro_;
            giro_ = nullptr;
        }
        // An answer can take more lines than the waiting text, so the layout must measure the row
        // again; update() alone would repaint it at the old height.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    bool hasHeightForWidth() const override { return true; }
    // Bubble, gap and answer, rounded up so that the last line is not clipped. With both texts 18
    // high: 18 + 16 of padding + 8 + 18 = 60.
    int heightForWidth(int ancho) const override
    {
        const QRectF burbuja = rectBurbuja(ancho);
        return qCeil(burbuja.height() + espacio + altoRespuesta(ancho));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF b = rectBurbuja(width());
        QPainterPath forma;
        forma.addRoundedRect(b, radio, radio);
        p.fillPath(forma, azulMarca().actual());
        p.setFont(letraPedido());
        p.setPen(sobreAzul().actual());
        p.drawText(b.adjusted(rellenoH, rellenoV, -rellenoH, -rellenoV), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, paso_.pedido);

        const qreal y = b.bottom() + espacio;
        const QFont f = lexend(kLetra);
        const QFontMetricsF fm(f);
        p.setFont(f);
        if (paso_.respuesta) {
            // A step marked nada gets dimmer colours for both icon and text, which sets it apart
            // from one that changed something.
            const QColor colorIcono = paso_.nada ? tintaTerciaria().actual() : azulMarca().actual();
            const QColor colorTexto = paso_.nada ? tintaSecundaria().actual() : tintaPrincipal().actual();
            // The icon sits on the first line's baseline.
            pintarIon(p, paso_.icono, QRectF(0, y + (fm.height() - icono) / 2, icono, icono), colorIcono);
            p.setPen(colorTexto);
            p.drawText(QRectF(icono + espacio, y, width() - icono - espacio, height() - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       *paso_.respuesta);
            return;
        }
        // The small activity indicator: an arc turning with the clock, still under reduced motion.
        const QRectF circulo(1, y + (fm.height() - icono) / 2 + 1, icono - 2, icono - 2);
        // Keeps the fractional part of the time, so the arc makes one turn per unit of tiempo()
        // and starts over without a jump.
        const double vuelta = giro_ && !giro_->quieto() ? std::fmod(giro_->tiempo(), 1.0) : 0.0;
        p.setPen(QPen(tintaTerciaria().actual(0.3), 2));
        p.drawEllipse(circulo);
        p.setPen(QPen(tintaTerciaria().actual(), 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise, hence the minus sign for a
        // clockwise turn. At vuelta 0.25 the start is -1440, which is 90 degrees; the span is a
        // quarter circle.
        p.drawArc(circulo, int(-vuelta * 360 * 16), 90 * 16);
        p.setPen(tintaTerciaria().actual());
        p.drawText(QRectF(icono + espacio, y, width() - icono - espacio, fm.height() + 2), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Ixa está cambiando la presentación…"));
    }

private:
    static QFont letraPedido() { return lexend(kLetra, QFont::Medium); }

    // Wraps the request within the row less its padding and sets the bubble against the right
    // edge. In a row 320 wide, text 100 wide gives 100 + 24 + 1 = 125, so the bubble starts at
    // 195. The extra 1 leaves room for rounding, which could otherwise wrap the drawn text earlier
    // than the measured one.
    QRectF rectBurbuja(int ancho) const
    {
        const QFontMetricsF fm(letraPedido());
        const qreal maximo = std::max<qreal>(1, ancho - 2 * rellenoH);
        const QRectF texto = fm.boundingRect(QRectF(0, 0, maximo, 100000), Qt::TextWordWrap, paso_.pedido);
        const qreal w = std::min<qreal>(texto.width() + 2 * rellenoH + 1, ancho);
        return QRectF(ancho - w, 0, w, texto.height() + 2 * rellenoV);
    }

    qreal altoRespuesta(int ancho) const
    {
        const QFontMetricsF fm(lexend(kLetra));
        if (!paso_.respuesta)
            return fm.height();
        // The same width paintEvent() gives the answer, to the right of the icon: 320 - 15 - 8 =
        // 297. The huge height in the next line only keeps the measurement from being limited.
        const qreal w = std::max<qreal>(1, ancho - icono - espacio);
        return fm.boundingRect(QRectF(0, 0, w, 100000), Qt::TextWordWrap, *paso_.respuesta).height();
    }

    ChatPresentacion::Paso paso_;
    bool iniciado_ = false;
    EfectoPorCuadro* giro_ = nullptr;
};

} // namespace

// Built once and shared; the chips refer to it by index, and elegirSugerencia() looks the text up
// again.
const QStringList& PanelTavroPresentacion::sugerencias()
{
    static const QStringList lista{
        QStringLiteral("Agrega una diapositiva de próximos pasos"),
        QStringLiteral("Añade una diapositiva de cifras"),
        QStringLiteral("Ponle el tema oscuro"),
        QStringLiteral("Cambia el título a \"Mi proyecto\""),
        QStringLiteral("Hazla más corta"),
    };
    return lista;
}

// A null cuenta falls back to the shared account. Without a chat the panel still builds, but
// enviar() returns without doing anything.
PanelTavroPresentacion::PanelTavroPresentacion(ObraEditable* obra, qint64 id, ChatPresentacion* chat, MiCuenta* cuenta,
                                               QWidget* padre)
    : QWidget(padre), obra_(obra), id_(id), chat_(chat), cuenta_(cuenta ? cuenta : &MiCuenta::compartida())
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);

    desplazador_ = new QScrollArea(this);
    desplazador_->setFrameShape(QFrame::NoFrame);
    // Lets the content take the viewport's width, which the rows need to wrap, and its height when
    // they are few, which gives the stretch below room to push them down.
    desplazador_->setWidgetResizable(true);
    desplazador_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador_->setAttribute(Qt::WA_TranslucentBackground);
    desplazador_->viewport()->setAutoFillBackground(false);
    contenido_ = new QWidget;
    contenido_->setAttribute(Qt::WA_TranslucentBackground);
    lista_ = new QVBoxLayout(contenido_);
    lista_->setContentsMargins(0, 0, 0, 0);
    lista_->setSpacing(14);
    lista_->addStretch(1); // the conversation sits at the bottom, as a chat does

    pista_ = new QWidget(contenido_);
    auto* pista = new QVBoxLayout(pista_);
    pista->setContentsMargins(0, 0, 0, 0);
    pista->setSpacing(8);
    auto* explica = new Rotulo(QStringLiteral("Pídele cambios como se los pedirías a alguien:"), lexend(kLetra), tintaSecundaria(), pista_);
    explica->setVarias(true);
    pista->addWidget(explica);
    for (int i = 0; i < sugerencias().size(); ++i) {
        auto* chip = new Sugerencia(sugerencias().at(i), pista_);
        connect(chip, &BotonBase::pulsado, this, [this, i] { elegirSugerencia(i); });
        pista->addWidget(chip);
    }
    lista_->addWidget(pista_);
    desplazador_->setWidget(contenido_);
    // The scroll area paints its content's background; the panel's own shows through instead.
    contenido_->setAutoFillBackground(false);
    columna->addWidget(desplazador_, 1);

    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    caja_ = new CajaPedido;
    campo_ = new Campo(std::nullopt, caja_, this);
    enviar_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::chico, true, false, false, 1},
                             EtiquetaBoton{QStringLiteral("send"), std::nullopt, 17}, this);
    enviar_->setToolTip(QStringLiteral("Enviar"));
    enviar_->setAccessibleName(QStringLiteral("Enviar"));
    fila->addWidget(campo_, 1);
    fila->addWidget(enviar_, 0, Qt::AlignVCenter);
    columna->addLayout(fila);

    connect(caja_, &QPlainTextEdit::textChanged, this, &PanelTavroPresentacion::seguirCaja);
    connect(caja_, &CajaPedido::enviado, this, &PanelTavroPresentacion::enviar);
    connect(caja_, &CajaPedido::foco, campo_, &Campo::setEnfocado);
    connect(enviar_, &BotonTavro::pulsado, this, &PanelTavroPresentacion::enviar);
    // The conversation follows its newest row once the rows have their heights.
    connect(desplazador_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximo) {
        // Any change of range lands here, so resizing the panel can also bring the view back to
        // the end.
        desplazador_->verticalScrollBar()->setValue(maximo);
    });
    if (chat_)
        connect(chat_, &ChatPresentacion::cambio, this, &PanelTavroPresentacion::seguirChat);
    // The chat may already hold steps when the panel is built, and they would bring no signal.
    // seguirChat() returns early without a chat, so seguirCaja() is called on its own as well.
    seguirChat();
    seguirCaja();
}

QString PanelTavroPresentacion::pedido() const { return caja_->toPlainText(); }

void PanelTavroPresentacion::ponerPedido(const QString& texto)
{
    // setPlainText() resets the cursor and the undo history, so the same text is not set again.
    if (texto != caja_->toPlainText())
        caja_->setPlainText(texto);
}

// Needs some text and a chat that is not waiting for an answer. Either can change alone, which is
// why both the box and the chat lead to seguirCaja().
bool PanelTavroPresentacion::puedeEnviar() const
{
    return !recortarBlancos(pedido()).isEmpty() && !(chat_ && chat_->pensando());
}

void PanelTavroPresentacion::seguirCaja()
{
    enviar_->setEnabled(puedeEnviar());
}

void PanelTavroPresentacion::elegirSugerencia(int i)
{
    if (i < 0 || i >= sugerencias().size())
        return;
    ponerPedido(sugerencias().at(i));
    // A suggestion only fills the box, it is not sent. setPlainText() leaves the cursor at the
    // start, so it is moved to where the user would go on typing.
    caja_->moveCursor(QTextCursor::End);
    caja_->setFocus();
}

void PanelTavroPresentacion::seguirChat()
{
    if (!chat_)
        return;
    const auto& pasos = chat_->pasos();
    pista_->setVisible(pasos.isEmpty());
    // Rows match steps by position, so only the missing ones are added, at the end, and the
    // existing widgets stay.
    while (filas_.size() < pasos.size()) {
        auto* fila = new FilaPaso(contenido_);
        lista_->addWidget(fila);
        filas_.append(fila);
    }
    // filas_ is filled only just above, with FilaPaso objects, so the cast holds; anything else
    // appended to it would break this line.
    for (int i = 0; i < pasos.size(); ++i)
        static_cast<FilaPaso*>(filas_.at(i))->ponerPaso(pasos.at(i));
    seguirCaja();
}

void PanelTavroPresentacion::enviar()
{
    const QString texto = pedido().trimmed();
    if (texto.isEmpty() || !chat_ || !obra_)
        return;
    // The box's own enviado signal arrives here without passing through the button, so its
    // disabled state does not cover this case.
    if (chat_->pensando())
        return;
    caja_->clear();
    // The index ties the answer to its step, however much later it comes.
    const int indice = chat_->agregar(texto);
    if (const auto respuesta = interpretarPedido(texto, *obra_)) {
        chat_->completar(indice, respuesta->respuesta, respuesta->icono, respuesta->nada);
        return;
    }
    // The task is not awaited: QCoro runs it at once up to its first wait, and it goes on by
    // itself after this method returns.
    pedirAlServicio(texto, indice);
}

// The text is taken by value because the coroutine outlives enviar() and its local string.
QCoro::Task<> PanelTavroPresentacion::pedirAlServicio(QString texto, int indice)
{
    // The panel, the document or the chat may be destroyed during a wait. Everything needed later
    // is therefore copied here, and after a co_await the code goes through these pointers, testing
    // them first, and not through this.
    QPointer<PanelTavroPresentacion> yo(this);
    QPointer<ObraEditable> obra = obra_;
    QPointer<ChatPresentacion> chat = chat_;
    const qint64 id = id_;
    remoto_ = true;
    emit remotoCambio(true);
    // Ends the step, and the block on edits, whatever happens below.
    auto completar = [yo, chat, indice](const QString& respuesta, const QString& icono, bool nada) {
        // The chat is tested apart from the panel, so a step still gets its answer when the panel
        // has been closed meanwhile.
        if (chat)
            chat->completar(indice, respuesta, icono, nada);
        if (yo) {
            yo->remoto_ = false;
            emit yo->remotoCambio(false);
        }
    };

    // A picture still on its way goes into the presentation first: the service rewrites what the
    // cloud holds, and the reload that follows would drop it.
    while (obra && obra->importando() > 0) {
        // The count is tested again after each signal, since another import may have begun during
        // the wait.
        auto fin = proximaSenal(obra.data(), &ObraEditable::importacionesTerminadas);
        co_await fin;
    }
    if (!yo || !obra || !chat)
        co_return;
    auto guardado = obra->guardarYa();
    co_await guardado;
    if (!yo || !obra || !chat)
        co_return;
    // What the service rewrites must include the edits made here: an unsaved document stays.
    if (obra->estado().caso != ObraEditable::Estado::Caso::guardado) {
        completar(QStringLiteral("No pude guardar tus cambios antes de pedírselo a Ixa. Inténtalo de nuevo."),
                  QStringLiteral("alert-circle"), true);
        co_return;
    }

    // The watcher sees the version the service writes before its answer comes: it waits for the
    // reload below, which makes the rewrite one undoable edit.
    obra->ponerReescribiendo(true);
    // Lifts the mark on every way out from here, exceptions and early returns included. It runs
    // when the scope ends, so after completar(); the document is tested because it may have gone
    // in the meantime.
    const auto reescrita = qScopeGuard([obra] {
        if (obra)
            obra->ponerReescribiendo(false);
    });
    Nube::Mejora mejora;
    try {
        auto llamada = Nube::mejorarPresentacion(id, texto);
        mejora = co_await llamada;
    } catch (const API::Falla& f) {
        // Falla has a handler of its own because its estado picks the text and the icon.
        // completar() tests its pointers itself, so neither handler has to after the wait.
        completar(ChatPresentacion::textoFalla(f.estado, f.mensaje), ChatPresentacion::iconoFalla(f.estado), true);
        co_return;
    } catch (const std::exception& e) {
        completar(API::describir(e), QStringLiteral("alert-circle"), true);
        co_return;
    }
    if (!yo || !obra || !chat)
        co_return;
    // The reload downloads what the service wrote; only a presentation that now shows it is done.
    auto recarga = obra->recargar(true);
    // A value here is the error text to show; no value means that the reload worked.
    const std::optional<QString> falla = co_await recarga;
    if (!yo || !obra || !chat)
        co_return;
    if (falla) {
        completar(*falla, QStringLiteral("alert-circle"), true);
        co_return;
    }
    obra->ponerRepeticion(obra->repeticion() + 1);
    // Reached only after a successful reload; the counts come from the service's answer, and the
    // false gives the step the full colours of a change made.
    completar(ChatPresentacion::textoMejora(mejora.anadidas, mejora.quitadas), iconoDestellos, false);
}
