/*
 * Runs a try-out card for one model: the user describes a state, picks a question kind, edits a
 * question and its options, and gets the model's decision below. Typing flows from the fields into
 * plain member strings through change signals, while the setters push text the other way; both
 * paths end in actualizarBoton(), which decides whether a request may go out. decidir() freezes
 * the request body and hands it to a static coroutine run by cambio_. When the reply arrives, that
 * frozen body is compared with what the fields would send now, and only a match reaches the answer
 * area. Option chips and answer rows are rebuilt whole instead of being patched.
 */
#include "models/ProbarModelo.h"

#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Chip.h"
#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/FilaBarra.h"
#include "design/Flujo.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/PestanasGota.h"
#include "design/Tokens.h"
#include "models/Biblioteca.h"
#include "models/BotonIcono.h"
#include "models/TarjetaSuave.h"
#include "models/Utilidades.h"
#include "platform/Apariencia.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// The starting texts are not empty and the constructor adds three options, so the fields already
// satisfy puedeDecidir() before the user types anything.
const QString kEstadoInicial = QStringLiteral("me cobraron dos veces y quiero que me devuelvan el dinero");
const QString kPreguntaInicial = QString::fromUtf8("¿Qué equipo lo atiende?");
constexpr qreal kAltoChip = 32;
constexpr int kAnchoNueva = 104;
constexpr int kMaximoBarras = 5;

// A plain text field that grows with its lines between a floor and a ceiling.
class TextoCreciente final : public QPlainTextEdit {
public:
    TextoCreciente(int minimo, int maximo, QWidget* padre = nullptr) : QPlainTextEdit(padre), minimo_(minimo), maximo_(maximo)
    {
        // The field grows instead of showing a bar; past the ceiling the text still scrolls with
        // the cursor.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of typing a tab into the text.
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        // Without the document's own margin the height is just lines times line spacing, plus the
        // 4 points that ajustar() adds.
        document()->setDocumentMargin(0);
        connect(this, &QPlainTextEdit::textChanged, this, &TextoCreciente::ajustar);
        ajustar();
    }
    // Fits the height to the text. A plain text document reports its height in lines, not pixels,
    // wrapped lines included, so the value can be clamped directly. With limits 2 and 4 and a line
    // spacing of 20, an empty field counts 1 line, is raised to 2 and gets 44; six lines are cut
    // to 4 and get 84.
    void ajustar()
    {
        const qreal linea = QFontMetricsF(font()).lineSpacing();
        const int lineas = std::clamp(int(document()->documentLayout()->documentSize().height()), minimo_, maximo_);
        const int alto = qCeil(lineas * linea) + 4;
        // Setting the height triggers resizeEvent(), which calls back here. Storing alto_ before
        // setFixedHeight() makes that nested call return at this test instead of recursing.
        if (alto == alto_)
            return;
        alto_ = alto;
        setFixedHeight(alto_);
        updateGeometry();
    }
    // The frame around it sizes itself from the hint: the fitted height, not the editor's default.
    QSize sizeHint() const override { return QSize(QPlainTextEdit::sizeHint().width(), alto_); }
    QSize minimumSizeHint() const override { return QSize(40, alto_); }

protected:
    // A new font changes the line spacing, so the same number of lines needs another height. The
    // constructor's caller may set the font later, as the question field does.
    void changeEvent(QEvent* e) override
    {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            ajustar();
    }
    // A new width can wrap the text into more or fewer lines. The base class goes first so that
    // the layout is already wrapped to the new width when it is measured.
    void resizeEvent(QResizeEvent* e) override
    {
        QPlainTextEdit::resizeEvent(e);
        ajustar();
    }

private:
    int minimo_;
    int maximo_;
    // Zero matches no fitted height, so the first ajustar() does not stop at its early return.
    int alto_ = 0;
};

// Gives a field transparent backgrounds and theme colours. The palette stores the colours as
// resolved at this moment, so it has to be applied again when the appearance changes.
void vestir(QWidget* campo, const ColorDinamico& texto)
{
    QPalette pal = campo->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, texto.actual());
    pal.setColor(QPalette::PlaceholderText, tintaTerciaria().actual());
    pal.setColor(QPalette::Highlight, azulMarca().actual(0.3));
    pal.setColor(QPalette::HighlightedText, tintaPrincipal().actual());
    campo->setPalette(pal);
    // A text area draws its text on an inner viewport, which needs the palette too. For a
    // QLineEdit the cast gives null and this step is skipped.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(campo))
        area->viewport()->setPalette(pal);
}

// The question's rounded box: the ink at 5 %, radius 16.
class CajaPregunta final : public QWidget {
public:
    // Adding the field to the layout makes this box its parent, so the field is destroyed with the
    // box.
    explicit CajaPregunta(QWidget* campo, QWidget* padre = nullptr) : QWidget(padre)
    {
        repintarConTema(this);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(14, 10, 14, 10);
        l->addWidget(campo);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), 16), tintaPrincipal().actual(0.05));
    }
};

// One option: its name and a remove button on the chip fill.
class ChipOpcion final : public QWidget {
public:
    // The chip does not know its position: the caller supplies what removal means in `quitar`. The
    // accessible name of the button includes the option, which tells several remove buttons apart.
    ChipOpcion(const QString& texto, std::function<void()> quitar, QWidget* padre = nullptr) : QWidget(padre)
    {
        repintarConTema(this);
        setAccessibleName(texto);
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(12, 0, 4, 0);
        fila->setSpacing(2);
        auto* t = new TextoAjuste(texto, lexend(14, QFont::DemiBold), tintaChip());
        t->setLineas(1);
        fila->addWidget(t, 0, Qt::AlignVCenter);
        auto* x = new BotonIcono(QStringLiteral("close"), 13, tintaTerciaria(), QStringLiteral("Quitar ") + texto);
        x->setObjectName(QStringLiteral("quitar"));
        // With the chip as context, the callback is disconnected when the chip goes.
        connect(x, &BotonIcono::pulsado, this, std::move(quitar));
        fila->addWidget(x, 0, Qt::AlignVCenter);
        setFixedHeight(int(kAltoChip));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsula(QRectF(rect())), fondoChip().actual());
    }
};

// The new-option field inside a dashed capsule.
class MarcoNueva final : public QWidget {
public:
    explicit MarcoNueva(QLineEdit* linea, QWidget* padre = nullptr) : QWidget(padre)
    {
        repintarConTema(this);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(10, 0, 10, 0);
        l->addWidget(linea);
        // The frame's size is fixed, so a long new option scrolls inside the line edit and does
        // not widen the capsule.
        setFixedSize(kAnchoNueva, int(kAltoChip));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pluma(bordeCampo().actual(), 1.5);
        // Qt counts dashes in pen widths: 4 points on, 3 off.
        pluma.setDashPattern({4 / 1.5, 3 / 1.5});
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        // The stroke is centred on the path, so the path is inset by half the pen width, 1.5 / 2 =
        // 0.75, to keep the whole dash inside the widget.
        p.drawPath(capsula(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)));
    }
};

// Narrower than QChar::isSpace() on purpose of the trimming rule below: a line break is not a
// blank here.
bool esBlanco(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

// Moves two indices inward and copies what lies between. For two spaces, "a b" and a tab, `inicio`
// stops at 2 and `fin` at 5, which leaves "a b" with its inner space. Text made of blanks alone
// ends with both indices equal and gives an empty string.
QString ProbarModelo::recortarBlancos(const QString& texto)
{
    qsizetype inicio = 0, fin = texto.size();
    while (inicio < fin && esBlanco(texto[inicio]))
        ++inicio;
    while (fin > inicio && esBlanco(texto[fin - 1]))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

QString ProbarModelo::textoMeta(const LecturaDecision& l)
{
    return formatearPorcentaje(l.confianza, 0) + QString::fromUtf8(" · ") + textoTiempoMs(l.ms) + QStringLiteral(" ms");
}

ProbarModelo::ProbarModelo(QString nombre, QWidget* padre)
    : QWidget(padre), nombre_(std::move(nombre)), estado_(kEstadoInicial), pregunta_(kPreguntaInicial),
      opciones_{QString::fromUtf8("facturación"), QString::fromUtf8("envíos"), QStringLiteral("ventas")},
      cambio_(new Cambio(this))
{
    auto* cuerpo = new QWidget;
    auto* col = new QVBoxLayout(cuerpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // The state.
    campoEstado_ = new TextoCreciente(2, 4);
    campoEstado_->setPlaceholderText(QString::fromUtf8("Una frase, o «clave: valor» por línea"));
    // The text goes in before the signal is connected. The handler calls actualizarBoton(), which
    // uses decidir_, and that button does not exist yet at this point; the question field below
    // follows the same order.
    campoEstado_->setPlainText(estado_);
    auto* campo = new Campo(QStringLiteral("Estado"), campoEstado_);
    col->addWidget(campo);
    connect(campoEstado_, &QPlainTextEdit::textChanged, this, [this] {
        estado_ = campoEstado_->toPlainText();
        actualizarBoton();
    });

    // The kind.
    QList<PestanasGota::Opcion> tipos;
    for (const auto& [clave, rotulo] : tiposPregunta())
        tipos.append({clave, rotulo});
    pestanas_ = new PestanasGota(tipos, tipo_, std::nullopt, 42, true);
    col->addWidget(pestanas_);
    // Goes through setTipo(), so a click on a tab and a call from code have the same effects.
    connect(pestanas_, &PestanasGota::elegida, this, [this](const QVariant& v) { setTipo(v.toString()); });

    // The question.
    campoPregunta_ = new TextoCreciente(1, 2);
    campoPregunta_->setFont(lexend(17, QFont::DemiBold));
    campoPregunta_->setPlaceholderText(QString::fromUtf8("¿Qué le preguntas?"));
    campoPregunta_->setPlainText(pregunta_);
    // Lets the tint painted by CajaPregunta show behind the text.
    campoPregunta_->viewport()->setAutoFillBackground(false);
    col->addWidget(new CajaPregunta(campoPregunta_));
    connect(campoPregunta_, &QPlainTextEdit::textChanged, this, [this] {
        pregunta_ = campoPregunta_->toPlainText();
        actualizarBoton();
    });

    // The options or levels.
    editor_ = new QWidget;
    // The Flujo becomes the layout of editor_; the casts of editor_->layout() here and in
    // reconstruirOpciones() depend on that.
    new Flujo(8, editor_);
    campoNueva_ = new QLineEdit;
    campoNueva_->setFrame(false);
    campoNueva_->setFont(lexend(14));
    campoNueva_->setAttribute(Qt::WA_MacShowFocusRect, false);
    campoNueva_->setPlaceholderText(QString::fromUtf8("+ opción"));
    auto* marco = new MarcoNueva(campoNueva_);
    // The frame is the first item and, once the chips go in before it, the last.
    // reconstruirOpciones() relies on finding it at the end.
    static_cast<Flujo*>(editor_->layout())->addWidget(marco);
    // textEdited reports the user's typing but not setText(), so setNueva() does not come back
    // through this handler.
    connect(campoNueva_, &QLineEdit::textEdited, this, [this](const QString& t) { nueva_ = t; });
    connect(campoNueva_, &QLineEdit::returnPressed, this, &ProbarModelo::agregarOpcion);
    col->addWidget(editor_);

    // "Decidir".
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::primario;
    estilo.tamano = BotonTavro::Tamano::normal;
    estilo.flexible = true;
    decidir_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("play"), QStringLiteral("Decidir"), 22});
    decidir_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(decidir_, &BotonTavro::pulsado, this, &ProbarModelo::decidir);
    col->addWidget(decidir_);
    col->addWidget(new MensajeCambio(cambio_));

    // The answer.
    areaRespuesta_ = new QWidget;
    columnaRespuesta_ = new QVBoxLayout(areaRespuesta_);
    columnaRespuesta_->setContentsMargins(0, 0, 0, 0);
    columnaRespuesta_->setSpacing(0);
    // The area takes no room until reconstruirRespuesta() has an answer to put in it.
    areaRespuesta_->hide();
    col->addWidget(areaRespuesta_);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(new TarjetaSuave(QStringLiteral("Probar"), std::nullopt, cuerpo));

    // vestir() stores fixed colours, so this runs once now and again on each appearance change.
    const auto colores = [this] {
        vestir(campoPregunta_, azulMarca());
        vestir(campoNueva_, tintaPrincipal());
    };
    colores();
    connect(&Apariencia::actual(), &Apariencia::cambio, this, colores);
    // When a request starts or ends, the button's label and enabled state follow cambio_.
    connect(cambio_, &Cambio::cambio, this, &ProbarModelo::actualizarBoton);
    // The chips and the button state come last because they need the controls created above.
    reconstruirOpciones();
    actualizarBoton();
}

// Replacing the text resets the cursor and the undo history, so the editor is left alone when it
// already holds this text. If it is replaced, the change handler runs first and reads the editor
// back; the assignment afterwards leaves the exact string that was passed in estado_.
void ProbarModelo::setEstado(const QString& texto)
{
    if (campoEstado_->toPlainText() != texto)
        campoEstado_->setPlainText(texto);
    estado_ = texto;
    actualizarBoton();
}

void ProbarModelo::setPregunta(const QString& texto)
{
    if (campoPregunta_->toPlainText() != texto)
        campoPregunta_->setPlainText(texto);
    pregunta_ = texto;
    actualizarBoton();
}

// The tabs and this setter can call each other. tipo_ is assigned before the tabs are touched, so
// a nested call with the same kind stops at the first test.
void ProbarModelo::setTipo(const QString& tipo)
{
    if (tipo_ == tipo)
        return;
    tipo_ = tipo;
    if (pestanas_->seleccion().toString() != tipo)
        pestanas_->setSeleccion(tipo);
    // A binary question hides the editor but leaves opciones_ as it is, so the options are there
    // again when the user goes back to another kind.
    editor_->setVisible(tipo_ != u"binary");
    campoNueva_->setPlaceholderText(tipo_ == u"scale" ? QStringLiteral("+ nivel") : QString::fromUtf8("+ opción"));
    actualizarBoton();
}

void ProbarModelo::setNueva(const QString& texto)
{
    nueva_ = texto;
    if (campoNueva_->text() != texto)
        campoNueva_->setText(texto);
}

// Adds the trimmed text of the new-option field unless it is empty or already listed. With
// "ventas" in the list, " ventas " is dropped and "Ventas" is added. The comparison uses the
// composed form, but the list keeps the characters as typed. The field is cleared in either case.
void ProbarModelo::agregarOpcion()
{
    const QString opcion = recortarBlancos(nueva_);
    // A precomposed é and its decomposed form are the same option; case still counts.
    const QString forma = opcion.normalized(QString::NormalizationForm_C);
    const bool repetida = std::any_of(opciones_.cbegin(), opciones_.cend(), [&](const QString& o) {
        return o.normalized(QString::NormalizationForm_C) == forma;
    });
    if (!opcion.isEmpty() && !repetida) {
        opciones_.append(opcion);
        reconstruirOpciones();
    }
    setNueva(QString());
    actualizarBoton();
}

// An index outside the list is ignored. Removing shifts the later options down by one, so the
// chips are rebuilt to carry their new positions.
void ProbarModelo::quitarOpcion(int indice)
{
    if (indice < 0 || indice >= opciones_.size())
        return;
    opciones_.removeAt(indice);
    reconstruirOpciones();
    actualizarBoton();
}

// Tells whether a request may go out: nothing is running, neither text is empty, and there are at
// least two options unless the kind is binary. A choice with one option left gives false; the same
// card switched to binary gives true.
bool ProbarModelo::puedeDecidir() const
{
    if (cambio_->ocupado() || estado_.isEmpty() || pregunta_.isEmpty())
        return false;
    return tipo_ == u"binary" || opciones_.size() >= 2;
}

// Builds the body afresh from the current fields. Besides being sent, it serves as a fingerprint:
// trabajo() treats two equal bodies as the same question. The options carry no second value, hence
// the nullopt.
QJsonObject ProbarModelo::pedido() const
{
    QList<QPair<QString, std::optional<QString>>> opciones;
    for (const QString& o : opciones_)
        opciones.append({o, std::nullopt});
    return pedidoDecision(estado_, tipo_, pregunta_, opciones);
}

void ProbarModelo::decidir()
{
    // Checked again because decidir() is public and can be called without going through the
    // disabled button.
    if (!puedeDecidir())
        return;
    QString ruta;
    // Building the path can fail before there is a request; the message then goes to cambio_ and
    // nothing is sent.
    try {
        ruta = API::rutaModelo(nombre_, QStringLiteral("/decide"));
    } catch (const API::Falla& f) {
        cambio_->ponerFalla(f.mensaje);
        return;
    }
    // Taken once here, so that later edits in the fields change neither what is sent nor what the
    // reply is compared with.
    const QJsonObject cuerpo = pedido();
    QPointer<ProbarModelo> yo(this);
    // The call is not tied to the card: leaving the page lets it finish.
    QCoro::connect(cambio_->realizar(QString(), [ruta, cuerpo, yo] { return trabajo(ruta, cuerpo, yo); }), cambio_, [](bool) {});
}

// Static and with its parameters by value: they live in the coroutine's own frame, so the path and
// the body stay valid across the wait even if the card is destroyed. The card is reached only
// through `yo`, which turns null when that happens.
QCoro::Task<> ProbarModelo::trabajo(QString ruta, QJsonObject cuerpo, QPointer<ProbarModelo> yo)
{
    const QByteArray datos = co_await API::pedirWeb(ruta, QStringLiteral("POST"), cuerpo);
    // An empty reply is read as an empty object and not as a parse error.
    QJsonValue valor = QJsonObject();
    if (!datos.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(datos, &error);
        if (error.error != QJsonParseError::NoError)
            throw API::ErrorLectura();
        valor = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    // An answer to a question the fields no longer hold is not shown under them.
    if (!yo || yo->pedido() != cuerpo)
        co_return;
    // A reply that does not yield a decision leaves the answer shown before in place.
    if (auto lectura = leerDecision(valor))
        yo->ponerRespuesta(*lectura);
}

// The answer is stored and its widgets are built before the signal, so a listener already finds
// both.
void ProbarModelo::ponerRespuesta(const LecturaDecision& l)
{
    respuesta_ = l;
    reconstruirRespuesta();
    emit respondido();
}

// Recreates the chips from opciones_. A full rebuild is needed because each chip captures its
// index: after removing the first of "facturación", "envíos", "ventas", the chip for "envíos" must
// remove position 0, not 1.
void ProbarModelo::reconstruirOpciones()
{
    auto* flujo = static_cast<Flujo*>(editor_->layout());
    // This can run inside the click of a chip's own remove button. Deleting at once would destroy
    // the sender while its signal is still being delivered, so deletion waits for the event loop.
    for (QWidget* chip : std::as_const(chips_))
        chip->deleteLater();
    chips_.clear();
    // The new-option field stays last.
    QLayoutItem* campo = flujo->count() > 0 ? flujo->takeAt(flujo->count() - 1) : nullptr;
    // A taken item belongs to the caller. Deleting it frees the layout's entry but not the widget,
    // which was dealt with above.
    while (flujo->count() > 0)
        delete flujo->takeAt(0);
    for (int i = 0; i < opciones_.size(); ++i) {
        auto* chip = new ChipOpcion(opciones_[i], [this, i] { quitarOpcion(i); }, editor_);
        chips_.append(chip);
        flujo->addWidget(chip);
    }
    // The new-option field returns as the same layout item and is not recreated, so it keeps its
    // text and focus while options are added.
    if (campo)
        flujo->addItem(campo);
    flujo->invalidate();
    editor_->updateGeometry();
}

// Empties the answer column and fills it again from respuesta_; without an answer the area is
// hidden. The order of the rows is the headline first, then the bars.
void ProbarModelo::reconstruirRespuesta()
{
    // takeAt(0) gives null once the column is empty, which ends the loop.
    while (QLayoutItem* item = columnaRespuesta_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item->layout();
        delete item;
    }
    if (!respuesta_) {
        areaRespuesta_->hide();
        return;
    }
    const LecturaDecision& l = *respuesta_;
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 6);
    fila->setSpacing(10);
    auto* texto = new TextoAjuste(l.texto, lexend(24, QFont::Bold), azulMarca());
    texto->setObjectName(QStringLiteral("textoRespuesta"));
    texto->setLineas(1);
    texto->setEncoger(0.6);
    fila->addWidget(texto, 0, Qt::AlignVCenter);
    if (l.abstiene) {
        auto* chip = new Chip(QStringLiteral("Se abstiene"), true);
        chip->setObjectName(QStringLiteral("chipAbstiene"));
        fila->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width and pushes the confidence and time to the right edge.
    fila->addStretch(1);
    auto* meta = new TextoAjuste(textoMeta(l), lexend(13), tintaSecundaria());
    meta->setObjectName(QStringLiteral("textoMeta"));
    meta->setLineas(1);
    meta->setDerecha(true);
    fila->addWidget(meta, 0, Qt::AlignVCenter);
    // The row is wrapped in a widget because the clean-up above works by widget: deleting the
    // container takes its labels with it.
    auto* contenedor = new QWidget;
    contenedor->setLayout(fila);
    columnaRespuesta_->addWidget(contenedor);
    // Shows the first bars in the order the answer holds them, without sorting here: eight
    // probabilities give five bars, two give two.
    for (int i = 0; i < std::min<int>(kMaximoBarras, l.probs.size()); ++i) {
        auto* barra = new FilaBarra(l.probs[i].first, l.probs[i].second, 13, 110, std::nullopt, 0);
        barra->setFixedHeight(26);
        columnaRespuesta_->addWidget(barra);
    }
    areaRespuesta_->show();
}

// The one place that sets the button's look. Code that changes an input of puedeDecidir() must
// call it afterwards, or the button keeps its old state.
void ProbarModelo::actualizarBoton()
{
    const bool ocupado = cambio_->ocupado();
    decidir_->setEtiqueta(ocupado ? EtiquetaBoton{QStringLiteral("sync"), QString::fromUtf8("Decidiendo…"), 22}
                                  : EtiquetaBoton{QStringLiteral("play"), QStringLiteral("Decidir"), 22});
    decidir_->setEnabled(puedeDecidir());
}
