/*
 * Draws a small chat over a model server and ties that server's running time to the view's
 * visibility. A turn starts in enviar, which empties the field, adds the user's bubble and hands
 * the conversation to turno; turno awaits the reply, then adds a model bubble or keeps a failure
 * text. The message list, pensando_, falla_ and escrito_ are the shared state. The controls are
 * derived from them and from the server's state in sincronizar, so a change to any of these must
 * be followed by a call to it.
 */
#include "chat/ChatIxa.h"

#include "chat/ServidorIxa.h"
#include "design/Aviso.h"
#include "design/BotonEspera.h"
#include "design/Campo.h"
#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/PuntoEstado.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "settings/base/TextoAjuste.h"
#include "training/runs/Entreno.h"

#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEntrePartes = 12;
constexpr int kEntreEncabezado = 8;
constexpr int kEntreMensajes = 10;
constexpr int kEntreEntrada = 8;
constexpr qreal kLetraTitulo = 17;
constexpr qreal kLetraInicio = 14;
constexpr qreal kLetraPensando = 13;
constexpr qreal kIconoEnviar = 18;

// The bubble.
constexpr qreal kLetraBurbuja = 14;
// Added to the font's own line spacing in html(), not used as the whole line height.
constexpr qreal kInterlineado = 2;
constexpr qreal kMargenX = 14;
constexpr qreal kMargenY = 10;
constexpr qreal kRadio = 18;
constexpr qreal kLibre = 40;
constexpr qreal kOpacidadFondoIxa = 0.9;

BotonTavro::Estilo estiloChico(BotonTavro::Tipo tipo, bool soloIcono)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::chico;
    e.soloIcono = soloIcono;
    return e;
}

// Spaces and tabs only count as nothing typed.
bool soloBlancos(const QString& t)
{
    // An empty text passes as well, since all_of is true for an empty range, so puedeEnviar needs
    // no separate test for it.
    return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// A starter question: its text at the leading edge across the full width.
class BotonInicial final : public BotonTavro {
public:
    BotonInicial(const QString& texto, QWidget* padre = nullptr)
        : BotonTavro(estiloChico(Tipo::tonal, false), EtiquetaBoton{std::nullopt, texto, 18}, padre)
    {
        // With a minimum width of zero here and in minimumSizeHint, a long question cannot force
        // the column wider than the panel; pintarEtiqueta shortens it with an ellipsis instead.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
    }
    QSize minimumSizeHint() const override { return QSize(0, BotonTavro::minimumSizeHint().height()); }

protected:
    void pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const override
    {
        p.setFont(fuente);
        p.setPen(tinta);
        const QString texto = QFontMetricsF(fuente).elidedText(etiqueta().texto.value_or(QString()), Qt::ElideRight,
                                                               zona.width());
        p.drawText(zona, Qt::AlignLeft | Qt::AlignVCenter, texto);
    }
};

} // namespace

// One message: the user's at the trailing edge in brand blue, the model's at the leading edge on the
// window colour with a hairline; at least 40 points stay free on the other side. The text can be
// selected.
class ChatIxa::Burbuja final : public QWidget {
public:
    // The bubble keeps its own copy of the message and sets the text once, so a later change to
    // the list in ChatIxa would not reach it.
    Burbuja(const Mensaje& m, QWidget* padre = nullptr) : QWidget(padre), m_(m)
    {
        texto_ = new QLabel(this);
        texto_->setTextFormat(Qt::RichText);
        texto_->setWordWrap(true);
        texto_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texto_->setFont(lexend(kLetraBurbuja));
        texto_->setText(html());
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the column's layout ask heightForWidth, so the bubble grows taller when its text
        // wraps in a narrower panel.
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
        vestir();
        // The palette holds plain colours taken when vestir ran, so it has to be filled again on a
        // change of appearance; the painted colours are read at each paint and only need the
        // repaint.
        connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
            vestir();
            update();
        });
    }

    const Mensaje& mensaje() const { return m_; }

    bool hasHeightForWidth() const override { return true; }
    // Measures the label at the width the bubble will give it, then adds both vertical margins. In
    // a row of 320, text with an ideal width of 100.3 gets 103, and the result is the label's
    // height at 103 plus 20.
    int heightForWidth(int ancho) const override
    {
        return texto_->heightForWidth(int(anchoTexto(ancho))) + int(2 * kMargenY);
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    QSize minimumSizeHint() const override { return QSize(int(kLibre + 2 * kMargenX), 0); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Rounds outward to whole pixels, so the label is not narrower than the width its height
        // was measured for.
        texto_->setGeometry(globo().adjusted(kMargenX, kMargenY, -kMargenX, -kMargenY).toAlignedRect());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF g = globo();
        if (!m_.deIxa) {
            p.fillPath(rectanguloRedondeado(g, kRadio), azulMarca().actual());
            return;
        }
        p.fillPath(rectanguloRedondeado(g, kRadio), fondoVentana().actual(kOpacidadFondoIxa));
        // The border lies inside the shape.
        p.setPen(QPen(bordeCampo().actual(), 1));
        // A one-point pen is centred on its path, so the path moves in by half a point and its
        // radius shrinks by the same half, from 18 to 17.5, to stay parallel to the fill.
        p.setBrush(Qt::NoBrush);
        p.drawPath(rectanguloRedondeado(g.adjusted(0.5, 0.5, -0.5, -0.5), kRadio - 0.5));
    }

private:
    // The message is escaped, so markup typed by the user or sent by the model shows as plain
    // characters, and pre-wrap keeps its line breaks and repeated spaces. The text is the last
    // argument filled in: put in earlier, a "%2" inside a message would be taken for a
    // placeholder.
    QString html() const
    {
        const qreal alto = QFontMetricsF(lexend(kLetraBurbuja)).lineSpacing() + kInterlineado;
        return QStringLiteral("<div style=\"white-space: pre-wrap; line-height: %1px\">%2</div>")
            .arg(qRound(alto))
            .arg(m_.texto.toHtmlEscaped());
    }

    // The text's width for a row `ancho` wide: its ideal width, never past the room the row leaves.
    qreal anchoTexto(qreal ancho) const
    {
        // A document with no width set reports the width of the text unwrapped. The result is
        // rounded up with 2 points to spare, so that rounding does not wrap the last word. A row
        // of 320 leaves at most 320 - 40 - 28 = 252; a row under 69 would leave less than 1, so 1
        // is the floor.
        QTextDocument doc;
        doc.setDefaultFont(texto_->font());
        doc.setDocumentMargin(0);
        doc.setHtml(html());
        const qreal maximo = std::max<qreal>(1, ancho - kLibre - 2 * kMargenX);
        return std::min(maximo, std::ceil(doc.idealWidth()) + 2);
    }

    // The filled shape, shared by the painting and the label's placement so that both agree. With
    // a text width of 103 in a row of 320 it is 131 wide, starting at 0 for the model and at 189
    // for the user.
    QRectF globo() const
    {
        const qreal w = anchoTexto(width()) + 2 * kMargenX;
        const qreal x = m_.deIxa ? 0 : width() - w;
        return QRectF(x, 0, w, height());
    }

    void vestir()
    {
        QPalette pal = texto_->palette();
        // The user's text takes the window colour because it sits on the brand blue.
        pal.setColor(QPalette::WindowText, m_.deIxa ? tintaPrincipal().actual() : fondoVentana().actual());
        pal.setColor(QPalette::Text, pal.color(QPalette::WindowText));
        pal.setColor(QPalette::Highlight, m_.deIxa ? azulMarca().actual(0.3) : fondoVentana().actual(0.35));
        texto_->setPalette(pal);
    }

    Mensaje m_;
    QLabel* texto_;
};

const QStringList& ChatIxa::iniciales()
{
    static const QStringList preguntas{QStringLiteral("¿Quién eres?"), QStringLiteral("Who made you?"),
                                       QStringLiteral("¿Cómo le pido una decisión a Tavro?")};
    return preguntas;
}

// Builds the list in conversation order, with the system prompt first if there is one. The server
// gets no other context, so the user's new message must already be in `mensajes`: a prompt and
// three messages give four objects.
QJsonArray ChatIxa::mensajesParaEnviar(const std::optional<QString>& sistema, const QList<Mensaje>& mensajes)
{
    QJsonArray lista;
    if (sistema)
        lista.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), *sistema}});
    for (const Mensaje& m : mensajes)
        lista.append(QJsonObject{{QStringLiteral("role"), m.deIxa ? QStringLiteral("assistant") : QStringLiteral("user")},
                                 {QStringLiteral("content"), m.texto}});
    return lista;
}

// Either `entreno` or `servidor` may be null: the chat still builds, but nothing is started and
// puedeEnviar stays false. The closing sincronizar touches nearly every control, so it must come
// after all of them exist.
ChatIxa::ChatIxa(Entreno* entreno, ServidorIxa* servidor, std::optional<QString> sistema, QWidget* padre)
    : QWidget(padre), entreno_(entreno), servidor_(servidor), sistema_(std::move(sistema))
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // The panel sizes it; its content never sets a window's minimum size.
    raiz->setSizeConstraint(QLayout::SetNoConstraint);
    raiz->setSpacing(kEntrePartes);

    // The header.
    auto* encabezado = new QHBoxLayout;
    encabezado->setSpacing(kEntreEncabezado);
    auto* titulo = new TextoAjuste(QStringLiteral("Probar a Ixa"), lexend(kLetraTitulo, QFont::Bold), tintaPrincipal());
    titulo->setLineas(1);
    encabezado->addWidget(titulo, 0, Qt::AlignVCenter);
    encabezado->addStretch(1);
    punto_ = new PuntoEstado;
    encabezado->addWidget(punto_, 0, Qt::AlignVCenter);
    raiz->addLayout(encabezado);

    // The conversation.
    area_ = new QScrollArea;
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the range and position that seguirAlFinal and the
    // rangeChanged handler work with.
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    auto* contenido = new QWidget;
    columna_ = new QVBoxLayout(contenido);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(kEntreMensajes);

    inicio_ = new QWidget;
    auto* colInicio = new QVBoxLayout(inicio_);
    colInicio->setContentsMargins(0, 0, 0, 0);
    colInicio->setSpacing(kEntreMensajes);
    auto* invitacion = new TextoAjuste(QStringLiteral("Pregúntale lo que quieras. Para empezar:"), lexend(kLetraInicio),
                                       tintaSecundaria());
    colInicio->addWidget(invitacion);
    for (const QString& pregunta : iniciales()) {
        auto* b = new BotonInicial(pregunta);
        colInicio->addWidget(b);
        iniciales_ << b;
        // Goes to enviar without asking puedeEnviar; what holds a starter back is sincronizar,
        // which enables it only while the server is ready and no reply is pending.
        connect(b, &BotonTavro::pulsado, this, [this, pregunta] { enviar(pregunta); });
    }
    columna_->addWidget(inicio_);

    pensandoTexto_ = new TextoAjuste(QStringLiteral("Ixa está pensando…"), lexend(kLetraPensando), tintaSecundaria());
    pensandoTexto_->setObjectName(QStringLiteral("pensando"));
    columna_->addWidget(pensandoTexto_);
    aviso_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
    columna_->addWidget(aviso_);
    columna_->addStretch(1);
    area_->setWidget(contenido);
    // The scroll area fills its widget's background on setWidget; the panel shows through instead.
    contenido->setAutoFillBackground(false);
    raiz->addWidget(area_, 1);

    // The input row.
    auto* entrada = new QHBoxLayout;
    entrada->setSpacing(kEntreEntrada);
    campo_ = new QLineEdit;
    campo_->setPlaceholderText(QStringLiteral("Escríbele a Ixa"));
    campo_->installEventFilter(this);
    marco_ = new Campo(std::nullopt, campo_);
    entrada->addWidget(marco_, 1, Qt::AlignVCenter);
    enviar_ = new BotonEspera(estiloChico(BotonTavro::Tipo::primario, true),
                              EtiquetaBoton{QStringLiteral("send"), std::nullopt, kIconoEnviar});
    entrada->addWidget(enviar_, 0, Qt::AlignVCenter);
    raiz->addLayout(entrada);

    // Keeps escrito_ equal to the field, whether the user typed or ponerEscrito set the text. The
    // comparison avoids a second signal when the value is already known.
    connect(campo_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (escrito_ == t)
            return;
        escrito_ = t;
        sincronizar();
        emit cambio();
    });
    // Return sends whatever the server's state: the failure then tells what went wrong.
    connect(campo_, &QLineEdit::returnPressed, this, [this] { enviar(escrito_); });
    connect(enviar_, &BotonTavro::pulsado, this, [this] {
        if (puedeEnviar())
            enviar(escrito_);
    });
    // A new bubble enlarges the range only once the layout has run, after seguirAlFinal has
    // already scrolled to the old maximum; this handler makes up the difference. Until the first
    // message seguir_ is false, so the starters stay at the top.
    connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximo) {
        if (seguir_)
            area_->verticalScrollBar()->setValue(maximo);
    });
    if (servidor_)
        connect(servidor_, &ServidorIxa::cambio, this, &ChatIxa::sincronizar);
    if (entreno_)
        connect(entreno_, &Entreno::progresoCambio, this, [this] {
            // A new checkpoint while shown starts the server for it (a server that still answers stays).
            if (arrancado_ && checkpoint() != checkpointArrancado_)
                arrancarServidor();
        });
    sincronizar();
}

ChatIxa::~ChatIxa()
{
    // The field is a child, deleted by the base destructor after this class's members are gone, so
    // a focus event during that time must not reach eventFilter. The server is stopped here too,
    // because a view destroyed while shown gets no call to this class's hideEvent.
    campo_->removeEventFilter(this);
    if (arrancado_ && servidor_)
        servidor_->detener();
}

bool ChatIxa::puedeEnviar() const
{
    return !pensando_ && servidor_ && servidor_->estado().caso() == ServidorIxa::Estado::Caso::listo
        && !soloBlancos(escrito_);
}

void ChatIxa::ponerEscrito(const QString& texto)
{
    // Setting the same text again would still move the cursor to the end and drop the undo
    // history. A real change reaches escrito_ and the signal through the textChanged handler.
    if (campo_->text() != texto)
        campo_->setText(texto);
}

std::optional<QString> ChatIxa::checkpoint() const
{
    return entreno_ ? entreno_->checkpoint() : std::nullopt;
}

void ChatIxa::arrancarServidor()
{
    if (!servidor_ || !entreno_)
        return;
    // Both are noted before the start, as the progress handler compares against them. A start with
    // no checkpoint yet is followed by another when the first one appears, since an empty optional
    // differs from any value.
    arrancado_ = true;
    checkpointArrancado_ = checkpoint();
    // The start belongs to the controller: it runs to its end, or until a stop ends it.
    QCoro::connect(servidor_->arrancar(entreno_->proyecto().carpeta(), checkpointArrancado_), servidor_.data(), [] {});
}

void ChatIxa::showEvent(QShowEvent* e)
{
    // Spontaneous events come from the window system, such as restoring a minimised window;
    // hideEvent ignores them too, so minimising leaves the server running.
    QWidget::showEvent(e);
    // A view drawn only into a picture starts nothing.
    if (e->spontaneous() || arrancado_ || window()->testAttribute(Qt::WA_DontShowOnScreen))
        return;
    arrancarServidor();
}

void ChatIxa::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous() || !arrancado_)
        return;
    // Cleared so that the next show starts the server again, with whatever checkpoint the run has
    // by then.
    arrancado_ = false;
    if (servidor_)
        servidor_->detener();
}

bool ChatIxa::eventFilter(QObject* o, QEvent* e)
{
    if (o == campo_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        marco_->setEnfocado(e->type() == QEvent::FocusIn);
    // The focus change is only observed: the event goes on to the field, which still needs it for
    // its cursor.
    return QWidget::eventFilter(o, e);
}

void ChatIxa::enviar(const QString& texto)
{
    // Taken before the field is emptied: Return and the send button pass escrito_ itself by
    // reference, and ponerEscrito clears it through the textChanged handler.
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty() || pensando_)
        return;
    ponerEscrito(QString());
    escrito_.clear();
    falla_.reset();
    // Must come before the request body is built, so that the new question is its last message. A
    // failed turn does not remove it, so the next turn sends it again.
    anadir(false, limpio);
    pensando_ = true;
    seguirAlFinal();
    sincronizar();
    emit cambio();
    QCoro::connect(turno(QPointer<ChatIxa>(this), mensajesParaEnviar(sistema_, mensajes_)), this, [] {});
}

// Static, with its arguments by value: the view may be deleted while the reply is pending, and
// references could dangle once the coroutine suspends.
QCoro::Task<> ChatIxa::turno(QPointer<ChatIxa> yo, QJsonArray cuerpo)
{
    std::optional<QString> respuesta;
    std::optional<QString> falla;
    try {
        QCoro::Task<QString> llamada = ServidorIxa::conversar(std::move(cuerpo));
        respuesta = co_await std::move(llamada);
    } catch (const ServidorIxa::Falla& f) {
        falla = f.descripcion();
    } catch (const std::exception& f) {
        falla = QString::fromUtf8(f.what());
    }
    // One check is enough, as nothing below suspends again. If the view is gone the reply is
    // dropped.
    if (!yo)
        co_return;
    if (respuesta)
        yo->anadir(true, *respuesta);
    else
        yo->falla_ = falla;
    // Reset before sincronizar, which reads it to hide the thinking line and enable sending again.
    yo->pensando_ = false;
    yo->seguirAlFinal();
    yo->sincronizar();
    emit yo->cambio();
}

// Keeps the list and the column in step, one bubble for each message, named by its id. It neither
// refreshes the controls nor emits cambio; both callers do that afterwards.
void ChatIxa::anadir(bool deIxa, const QString& texto)
{
    const Mensaje m{QUuid::createUuid(), deIxa, texto};
    mensajes_.append(m);
    auto* burbuja = new Burbuja(m);
    burbuja->setObjectName(m.id.toString(QUuid::WithoutBraces));
    // Bubbles go after the starters and before the thinking line, the notice and the stretch.
    columna_->insertWidget(columna_->indexOf(pensandoTexto_), burbuja);
}

void ChatIxa::seguirAlFinal()
{
    seguir_ = true;
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());
}

// Works everything out from the current state rather than from what changed, so repeated calls do
// no harm. Having no server counts as apagado.
void ChatIxa::sincronizar()
{
    using Caso = ServidorIxa::Estado::Caso;
    const std::optional<ServidorIxa::Estado> estado =
        servidor_ ? std::optional(servidor_->estado()) : std::nullopt;
    const Caso caso = estado ? estado->caso() : Caso::apagado;
    switch (caso) {
    case Caso::apagado:
        punto_->poner(PuntoEstado::Color::naranja, QStringLiteral("…"));
        break;
    case Caso::arrancando:
        punto_->poner(PuntoEstado::Color::naranja, QStringLiteral("Cargando el modelo…"));
        break;
    case Caso::listo:
        punto_->poner(PuntoEstado::Color::verde, QStringLiteral("Ixa, en este equipo"));
        break;
    case Caso::error:
        // `estado` holds a value here, because without a server `caso` could only be apagado.
        punto_->poner(PuntoEstado::Color::rojo, estado->texto());
        break;
    }
    // The starters go with the first message and never come back.
    inicio_->setVisible(mensajes_.isEmpty());
    for (BotonTavro* b : std::as_const(iniciales_))
        b->setEnabled(caso == Caso::listo && !pensando_);
    pensandoTexto_->setVisible(pensando_);
    aviso_->setVisible(falla_.has_value());
    aviso_->setTexto(falla_.value_or(QString()));
    enviar_->setEsperando(pensando_);
    enviar_->setEnabled(puedeEnviar());
}
