/*
 * Shows one log record with its traces and lets the user judge it. Presses and Enter do not write
 * to the local copy r_: they change the record through Bitacora::cambiarRegistro, and r_ changes
 * when ponerRegistro hands in a record. From there ponerTrazas brings the trace lines up to date
 * and redibujar derives labels, styles and visibility from r_, the rules and the word field. A
 * change of the rules or of the typed word runs redibujar as well. The constructor has to build
 * the widgets before anything else, since both methods write into them.
 */
#include "video/requests/Detalle.h"

#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "video/requests/FlowLayout.h"
#include "video/requests/ReglasVideo.h"
#include "video/requests/TextoMonitor.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

constexpr int kEspacio = 16;
constexpr int kEntreCabecera = 4;
constexpr int kEntreTrazas = 10;
constexpr int kEntreVeredicto = 12;
constexpr int kEntreBotones = 10;
constexpr int kEntreOperaciones = 6;
constexpr int kAnchoPalabra = 260;
constexpr int kAltoMinimoTrazas = 56;
constexpr qreal kIconoTraza = 15;
// Wider than the icon, and the same for every line, so the texts of all traces start at one edge.
constexpr int kMarcoIconoTraza = 18;
constexpr qreal kFlecha = 13;
constexpr qreal kEtiqueta = 16;
constexpr qreal kEscalaOperacion = 0.8;

// Words that sugerirPalabra passes over. They are compared exactly with lower-case text, which is
// why "vídeo" is listed with and without its accent.
const QStringList& palabrasVacias()
{
    static const QStringList lista{
        QStringLiteral("el"), QStringLiteral("la"), QStringLiteral("los"), QStringLiteral("las"),
        QStringLiteral("lo"), QStringLiteral("de"), QStringLiteral("del"), QStringLiteral("al"),
        QStringLiteral("a"), QStringLiteral("en"), QStringLiteral("y"), QStringLiteral("que"),
        QStringLiteral("por"), QStringLiteral("favor"), QStringLiteral("vídeo"), QStringLiteral("video"),
    };
    return lista;
}

// The look of a trace type. The colour is held by reference, so it must belong to an object that
// outlives this one.
struct Clase {
    QString icono;
    const ColorDinamico& color;
};

Clase claseDe(Bitacora::Traza::Tipo tipo)
{
    using T = Bitacora::Traza::Tipo;
    switch (tipo) {
    case T::regla: return {QStringLiteral("list"), tintaSecundaria()};
    case T::lectura: return {QStringLiteral("search"), tintaSecundaria()};
    case T::tavro: return {QStringLiteral("sparkles"), azulMarca()};
    case T::pregunta: return {QStringLiteral("help"), naranjaAviso()};
    case T::eleccion: return {QStringLiteral("person"), naranjaAviso()};
    case T::resultado: return {QStringLiteral("checkmark"), verdeExito()};
    case T::error: return {QStringLiteral("alert-circle"), rojoFalla()};
    }
    // Reached only with a value outside the enumeration, since the switch has a case for each of
    // its names; it gets the look of a rule.
    return {QStringLiteral("list"), tintaSecundaria()};
}

BotonTavro::Estilo estiloChico(bool elegido, qreal escala = 1)
{
    BotonTavro::Estilo e;
    e.tipo = elegido ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
    e.tamano = BotonTavro::Tamano::chico;
    e.escala = escala;
    return e;
}

// A trace's text, every "→" drawn as the arrow icon; selectable, as tall as its lines.
class TextoConFlechas final : public QTextEdit {
public:
    TextoConFlechas(const QString& texto, QWidget* padre = nullptr) : QTextEdit(padre), texto_(texto)
    {
        setReadOnly(true);
        // Has to follow setReadOnly, which sets the interaction flags itself and would replace
        // this choice.
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Neither bar is needed: the text wraps at the width and the widget grows to its full
        // height.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setFont(lexend(14));
        // Without a margin the document's height is that of its lines alone, which ajustarAlto
        // takes as the widget's height.
        document()->setDocumentMargin(0);
        componer();
        // The colours are resolved when the text is composed, so a change of appearance has to
        // compose it again.
        connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] { componer(); });
    }

    void ponerTexto(const QString& texto)
    {
        if (texto == texto_)
            return;
        texto_ = texto;
        componer();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QTextEdit::resizeEvent(e);
        // Another width breaks the lines elsewhere, so the height is measured again.
        ajustarAlto();
    }

private:
    // Resolves the theme's colours as they are now, rebuilds the document with them and measures
    // it last, once its content is final.
    void componer()
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, tintaPrincipal().actual());
        pal.setColor(QPalette::Highlight, azulMarca().actual(0.3));
        pal.setColor(QPalette::HighlightedText, tintaPrincipal().actual());
        setPalette(pal);
        componerTextoConFlechas(*document(), texto_, kFlecha, tintaPrincipal().actual());
        ajustarAlto();
    }

    // Wraps the document at the viewport's width, then fixes the widget to the resulting height.
    // It is rounded up so the last line is not cut: 50.2 gives 51.
    void ajustarAlto()
    {
        document()->setTextWidth(viewport()->width());
        const int alto = int(std::ceil(document()->documentLayout()->documentSize().height()));
        // Fixing the height causes another resize, which comes back here; that second pass finds
        // the height already right and stops.
        if (alto != height())
            setFixedHeight(alto);
    }

    QString texto_;
};

// One line of the interpretation: icon, text, time.
class LineaTraza final : public QWidget {
public:
    LineaTraza(const Bitacora::Traza& t, QWidget* padre = nullptr) : QWidget(padre)
    {
        const Clase c = claseDe(t.tipo);
        auto* marco = new QWidget;
        marco->setFixedWidth(kMarcoIconoTraza);
        auto* enMarco = new QVBoxLayout(marco);
        enMarco->setContentsMargins(0, 2, 0, 0);
        enMarco->addWidget(new Ion(c.icono, kIconoTraza, c.color), 0, Qt::AlignTop | Qt::AlignLeft);
        texto_ = new TextoConFlechas(t.texto);
        tiempo_ = new TextoMonitor(Detalle::textoMs(t.ms), lexend(11), tintaTerciaria());
        // The time keeps its own size, and the text, with the row's only stretch, takes the
        // remaining width.
        tiempo_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(kEntreTrazas);
        fila->addWidget(marco, 0, Qt::AlignTop);
        fila->addWidget(texto_, 1, Qt::AlignTop);
        fila->addWidget(tiempo_, 0, Qt::AlignTop);
    }

    // Lets Detalle read the time shown. The label belongs to this line and dies with it.
    TextoMonitor* tiempo() const { return tiempo_; }

private:
    TextoConFlechas* texto_;
    TextoMonitor* tiempo_;
};

// A line one pixel high. Its colour is read at each paint, so a repaint is enough to take up a new
// theme.
class Divisor final : public QWidget {
public:
    Divisor()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), separador().actual());
    }
};

// What the whole-detail scroll holds: at least as tall as its lines need at its width, and no
// taller, so the scroll shows only when the window is really too short. (A row that wraps would
// otherwise claim the height it needs when every button is on a line of its own.)
class ContenidoDetalle final : public QWidget {
public:
    QSize minimumSizeHint() const override
    {
        // The width of 0 never forces the content to be wider than the scroll area; the height is
        // what the layout needs at the present width.
        return layout() ? QSize(0, layout()->minimumHeightForWidth(width())) : QWidget::minimumSizeHint();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The size hint depends on the width, so a new width makes the last answer stale and the
        // scroll area has to ask again. A change of height alone cannot alter it and is ignored.
        if (e->size().width() != e->oldSize().width())
            updateGeometry();
    }
};

QLineEdit* lineaConAviso(const QString& aviso)
{
    auto* linea = new QLineEdit;
    linea->setPlaceholderText(aviso);
    return linea;
}

} // namespace

// Returns the first run of letters, in lower case, that is not in palabrasVacias; anything that is
// neither letter nor accent ends a run. "Por favor, corta el vídeo" passes over "por" and "favor"
// and gives "corta"; "El vídeo 2" gives an empty string.
QString Detalle::sugerirPalabra(const QString& pedido)
{
    QString trozo;
    const QString texto = pedido.toLower();
    const auto tomar = [&]() -> bool { return !trozo.isEmpty() && !palabrasVacias().contains(trozo); };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // A letter outside the basic plane comes as a surrogate pair.
        if (c.isHighSurrogate() && i + 1 < texto.size()) {
            const char32_t u = QChar::surrogateToUcs4(c, texto.at(i + 1));
            if (QChar::isLetter(u)) {
                trozo += c;
                // Takes the second half of the pair and steps past it, so the loop does not meet
                // it as a character of its own.
                trozo += texto.at(++i);
                continue;
            }
        } else if (c.isLetter() || c.category() == QChar::Mark_NonSpacing) {
            // Combining marks stay in the run; otherwise an accent stored apart from its letter
            // would split the word.
            trozo += c;
            continue;
        }
        // This character closed a run: it is the answer if it qualifies, and is dropped otherwise.
        if (tomar())
            return trozo;
        trozo.clear();
    }
    // A run that reaches the end of the text has no separator to close it, so it is judged here.
    return tomar() ? trozo : QString();
}

// Rounds to whole milliseconds: 12.5 gives "13 ms" and 0.4 gives "0 ms".
QString Detalle::textoMs(double ms)
{
    const double redondo = std::round(ms);  // halves away from zero
    qint64 entero;
    // Converting a double that does not fit in qint64 is undefined, so NaN becomes 0 and larger
    // values, infinities included, are held at the limits. The upper literal is stored as 2^63,
    // the first value that no longer fits, hence the >= instead of >.
    if (std::isnan(redondo))
        entero = 0;
    else if (redondo >= 9223372036854775807.0)
        entero = std::numeric_limits<qint64>::max();
    else if (redondo <= -9223372036854775808.0)
        entero = std::numeric_limits<qint64>::min();
    else
        entero = qint64(redondo);
    return QString::number(entero) + QStringLiteral(" ms");
}

QString Detalle::lineaDatos(const Bitacora::Registro& r, const QLocale& idioma)
{
    // A system without a locale ("C", "POSIX") reads as the console's own Spanish.
    const QLocale es = idioma.language() == QLocale::C ? QLocale(QStringLiteral("es_PR")) : idioma;
    // Qt has no abbreviated date style: the locale's long one without the weekday, its month abbreviated.
    QString forma = es.dateFormat(QLocale::LongFormat);
    // Removes the weekday and whatever separates it from the next field: "dddd, d 'de' MMMM 'de'
    // yyyy" becomes "d 'de' MMMM 'de' yyyy", and the next line shortens the month to MMM. The
    // class stops at a quote so that quoted words stay whole.
    forma.remove(QRegularExpression(QStringLiteral(R"(d{4}[^dMy']*)")));
    forma.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Records read from the file carry UTC; the user sees the time of their own zone.
    const QDateTime local = r.fecha.toLocalTime();
    // Trimmed because a weekday removed from the end of the pattern can leave a space behind.
    const QString fecha = es.toString(local.date(), forma.trimmed()) + QStringLiteral(", ")
        + es.toString(local.time(), QLocale::ShortFormat);
    return r.video + QStringLiteral(" · ") + formatearMinutosSegundos(r.duracion) + QStringLiteral(" · ") + fecha;
}

// Looks for the name in the current rules, then in the factory ones, and falls back on the raw
// name, so a button has a label even when its operation has no rule.
QString Detalle::nombreOperacion(const ReglasVideo& reglas, Operacion o)
{
    const QString crudo = valorCrudo(o);
    if (const auto regla = reglas.buscarOperacion(crudo))
        return regla->nombre;
    const auto& fabrica = ReglasVideo::Datos::fabrica().operaciones;
    if (const auto it = fabrica.constFind(crudo); it != fabrica.constEnd())
        return it->nombre;
    return crudo;
}

// Only the word asked about is lowered, so it matches entries held in lower case. False too when
// no rule has that operation.
bool Detalle::palabraYaEsta(const ReglasVideo& reglas, const QString& correcto, const QString& palabra)
{
    const auto regla = reglas.buscarOperacion(correcto);
    return regla && regla->palabras.contains(palabra.toLower());
}

Detalle::Detalle(Bitacora& bitacora, ReglasVideo& reglas, const Bitacora::Registro& r, QWidget* padre)
    : QWidget(padre), bitacora_(bitacora), reglas_(reglas), r_(r)
{
    construir();
    // A word saved earlier wins over the suggestion. Setting a text that is not empty already runs
    // redibujar through textChanged, so every widget it touches must exist by now.
    palabra_->setText(r_.palabra.value_or(sugerirPalabra(r_.pedido)));
    nota_->setText(r_.nota.value_or(QString()));
    ponerTrazas();
    redibujar();
    // New rules can rename operations or already hold the typed word, and both show in the
    // buttons.
    connect(&reglas_, &ReglasVideo::datosCambio, this, &Detalle::redibujar);
}

void Detalle::construir()
{
    titulo_ = new TextoMonitor(QString(), lexend(20, QFont::Bold), tintaPrincipal(), TextoMonitor::Forma::envuelto, true);
    datos_ = new TextoMonitor(QString(), lexend(12), tintaTerciaria());
    auto* cabecera = new QVBoxLayout;
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->setSpacing(kEntreCabecera);
    cabecera->addWidget(titulo_);
    cabecera->addWidget(datos_);

    auto* lienzo = new QWidget;
    trazas_ = new QVBoxLayout(lienzo);
    trazas_->setContentsMargins(0, 0, 0, 0);
    trazas_->setSpacing(kEntreTrazas);
    // This stretch must remain the last item: it keeps the lines at the top, and ponerTrazas
    // inserts before it and leaves it in place when clearing.
    trazas_->addStretch(1);
    auto* desplazar = new QScrollArea;
    desplazar->setFrameShape(QFrame::NoFrame);
    desplazar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazar->setWidgetResizable(true);
    desplazar->viewport()->setAutoFillBackground(false);
    desplazar->setWidget(lienzo);
    // The scroll area fills what it holds; the panel shows through instead.
    lienzo->setAutoFillBackground(false);
    // In a short window the lines give up their room first, down to about two of them.
    desplazar->setMinimumHeight(kAltoMinimoTrazas);

    auto* botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    botones->setSpacing(kEntreBotones);
    const struct {
        Veredicto v;
        const char16_t* icono;
    } filas[] = {{Veredicto::bien, u"checkmark"}, {Veredicto::obvio, u"sparkles"}, {Veredicto::mal, u"close"}};
    for (const auto& f : filas) {
        auto* b = new BotonTavro(estiloChico(false),
                                 EtiquetaBoton{QString::fromUtf16(f.icono), Bitacora::Registro::etiqueta(f.v), kEtiqueta});
        // The verdict is copied into the handler, because f is gone once the loop ends.
        connect(b, &BotonTavro::pulsado, this, [this, v = f.v] { pulsarVeredicto(v); });
        veredictos_.insert(int(f.v), b);
        botones->addWidget(b);
    }
    botones->addStretch(1);

    // The eighteen operations wrap onto more rows: in one line most of them would be out of sight.
    auto* ops = new QWidget;
    auto* flujo = new FlowLayout(kEntreOperaciones, ops);
    for (Operacion o : todosLosCasos<Operacion>()) {
        // Made without a label, since the name depends on the rules; redibujar fills it in.
        auto* b = new BotonTavro(estiloChico(false, kEscalaOperacion), EtiquetaBoton{std::nullopt, QString(), kEtiqueta});
        connect(b, &BotonTavro::pulsado, this, [this, o] { pulsarOperacion(o); });
        // The number is the key from which redibujar gets the operation back.
        operaciones_.insert(int(o), b);
        flujo->addWidget(b);
    }

    palabra_ = lineaConAviso(QStringLiteral("La palabra que lo hace obvio"));
    auto* campoPalabra = new Campo(std::nullopt, palabra_);
    campoPalabra->setFixedWidth(kAnchoPalabra);
    agregar_ = new BotonTavro(estiloChico(true), EtiquetaBoton{QStringLiteral("add"), QString(), kEtiqueta});
    filaPalabra_ = new QWidget;
    // A long operation name makes the button wide: in a narrow detail it goes under the field
    // rather than past the panel's edge.
    auto* enFila = new FlowLayout(kEntreBotones, filaPalabra_);
    enFila->addWidget(campoPalabra);
    enFila->addWidget(agregar_);
    connect(palabra_, &QLineEdit::textChanged, this, &Detalle::redibujar);
    connect(palabra_, &QLineEdit::returnPressed, this, [this] {
        // Enter obeys the button's state, so a blank word or one the rule already has does
        // nothing.
        if (agregar_->isEnabled())
            agregarPalabra();
    });
    connect(agregar_, &BotonTavro::pulsado, this, &Detalle::agregarPalabra);

    pregunta_ = new TextoMonitor(QString(), lexend(14), tintaSecundaria());
    // Question, operations and word row share one widget, so redibujar can hide them together.
    correccion_ = new QWidget;
    auto* enCorreccion = new QVBoxLayout(correccion_);
    enCorreccion->setContentsMargins(0, 0, 0, 0);
    enCorreccion->setSpacing(kEntreVeredicto);
    enCorreccion->addWidget(pregunta_);
    enCorreccion->addWidget(ops);
    enCorreccion->addWidget(filaPalabra_);

    nota_ = lineaConAviso(QStringLiteral("Nota (opcional)"));
    // Enter is what saves the note; typing alone leaves the record as it was.
    connect(nota_, &QLineEdit::returnPressed, this, &Detalle::guardarNota);

    auto* veredicto = new QVBoxLayout;
    veredicto->setContentsMargins(0, 0, 0, 0);
    veredicto->setSpacing(kEntreVeredicto);
    veredicto->addLayout(botones);
    veredicto->addWidget(correccion_);
    veredicto->addWidget(new Campo(std::nullopt, nota_));

    auto* contenido = new ContenidoDetalle;
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEspacio);
    columna->addLayout(cabecera);
    // The traces have the column's only stretch and so receive the height left over by the other
    // blocks.
    columna->addWidget(desplazar, 1);
    columna->addWidget(new Divisor);
    columna->addLayout(veredicto);

    // When the window is too short for the heading, two lines and the whole correction block,
    // the detail scrolls as one, so every operation can still be reached and chosen.
    todo_ = new QScrollArea;
    todo_->setFrameShape(QFrame::NoFrame);
    todo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    todo_->setWidgetResizable(true);
    todo_->viewport()->setAutoFillBackground(false);
    todo_->setWidget(contenido);
    contenido->setAutoFillBackground(false);
    auto* marco = new QVBoxLayout(this);
    marco->setContentsMargins(0, 0, 0, 0);
    marco->addWidget(todo_);
}

// Takes a newer state of the record; an equal one costs nothing. The word and note fields are
// filled by the constructor alone, so what the user is typing survives the update.
void Detalle::ponerRegistro(const Bitacora::Registro& r)
{
    if (r == r_)
        return;
    r_ = r;
    ponerTrazas();
    redibujar();
}

void Detalle::ponerTrazas()
{
    if (r_.trazas == trazasMostradas_)
        return;
    // Lines only ever come at the end while a request runs; anything else is drawn again.
    qsizetype desde = trazasMostradas_.size();
    // Compares the lines already drawn with the start of the new list. With 3 drawn and 5 in the
    // record, equal beginnings add only indexes 3 and 4. A shorter list gives a shorter slice,
    // which differs, so everything is drawn again.
    if (r_.trazas.mid(0, trazasMostradas_.size()) != trazasMostradas_) {
        // Stops at one item, the stretch at the end.
        while (trazas_->count() > 1) {
            QLayoutItem* item = trazas_->takeAt(0);
            // Taking the item out of the layout leaves its widget alive under the canvas, so both
            // have to be deleted.
            delete item->widget();
            delete item;
        }
        // These pointers led to labels that died with their lines.
        tiempos_.clear();
        desde = 0;
    }
    for (qsizetype k = desde; k < r_.trazas.size(); ++k) {
        auto* linea = new LineaTraza(r_.trazas.at(k));
        // Goes in just before the stretch: with 4 items the stretch is at index 3, the new line
        // takes 3 and the stretch moves to 4.
        trazas_->insertWidget(trazas_->count() - 1, linea);
        tiempos_.append(linea->tiempo());
    }
    trazasMostradas_ = r_.trazas;
}

// Reads the labels themselves, so the result is what is shown, in the order of the traces.
QStringList Detalle::tiemposTrazas() const
{
    QStringList lista;
    for (const TextoMonitor* t : tiempos_)
        lista.append(t->text());
    return lista;
}

// Can run at any time after construir, as often as needed. It does not write to the word field, so
// being called from its textChanged does not set off another round.
void Detalle::redibujar()
{
    titulo_->ponerTexto(QStringLiteral("«") + r_.pedido + QStringLiteral("»"));
    datos_->ponerTexto(lineaDatos(r_));
    for (auto it = veredictos_.cbegin(); it != veredictos_.cend(); ++it)
        it.value()->setEstilo(estiloChico(r_.veredicto && int(*r_.veredicto) == it.key()));

    // A record without a verdict equals neither value, so the correction block stays hidden.
    const bool corrige = r_.veredicto == Veredicto::obvio || r_.veredicto == Veredicto::mal;
    correccion_->setVisible(corrige);
    pregunta_->ponerTexto(r_.veredicto == Veredicto::obvio ? QStringLiteral("¿Qué era, sin tener que preguntar?")
                                                           : QStringLiteral("¿Qué era lo correcto?"));
    for (auto it = operaciones_.cbegin(); it != operaciones_.cend(); ++it) {
        const Operacion o = Operacion(it.key());
        it.value()->setEstilo(estiloChico(r_.correcto == valorCrudo(o), kEscalaOperacion));
        it.value()->setEtiqueta(EtiquetaBoton{std::nullopt, nombreOperacion(reglas_, o), kEtiqueta});
    }

    // The log accepts any text as the correct operation, so the name may match none; elegida is
    // then empty and the word row is hidden.
    const std::optional<Operacion> elegida = r_.correcto ? desdeValorCrudo<Operacion>(*r_.correcto) : std::nullopt;
    // A word is asked for only when the answer was obvious; for a wrong one, choosing the
    // operation is enough.
    filaPalabra_->setVisible(r_.veredicto == Veredicto::obvio && elegida.has_value());
    if (elegida) {
        const QString nombre = nombreOperacion(reglas_, *elegida);
        const bool esta = palabraYaEsta(reglas_, *r_.correcto, palabra_->text());
        agregar_->setEtiqueta(esta ? EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Ya está en ") + nombre, kEtiqueta}
                                   : EtiquetaBoton{QStringLiteral("add"), QStringLiteral("Añadir a ") + nombre, kEtiqueta});
        const bool vacia = palabra_->text().trimmed().isEmpty();
        // agregarPalabra tests these same two conditions before it writes.
        agregar_->setEnabled(!vacia && !esta);
    }
}

void Detalle::pulsarVeredicto(Veredicto v)
{
    bitacora_.cambiarRegistro(r_.id, [v](Bitacora::Registro& r) {
        // Pressing the verdict that already stands takes it away; any other replaces it.
        r.veredicto = r.veredicto == v ? std::nullopt : std::optional(v);
        // "Bien" leaves nothing to correct, so the chosen operation goes, even when the press
        // removes the verdict. Moving between "obvio" and "mal" keeps it.
        if (v == Veredicto::bien)
            r.correcto.reset();
    });
}

// Unlike a verdict, an operation is not undone by a second press: the same name is written again.
void Detalle::pulsarOperacion(Operacion o)
{
    bitacora_.cambiarRegistro(r_.id, [o](Bitacora::Registro& r) { r.correcto = valorCrudo(o); });
}

void Detalle::agregarPalabra()
{
    // The row may hold no valid choice, and the rules need the raw name of an existing operation.
    if (!r_.correcto || !desdeValorCrudo<Operacion>(*r_.correcto))
        return;
    // Copied once, so the rules and the record receive the same word whatever the rules' change
    // signal sets off in between.
    const QString palabra = palabra_->text();
    if (palabra.trimmed().isEmpty() || palabraYaEsta(reglas_, *r_.correcto, palabra))
        return;
    reglas_.agregarPalabra(palabra, *r_.correcto);
    // Kept in lower case, the form in which palabraYaEsta looks for it.
    bitacora_.cambiarRegistro(r_.id, [palabra](Bitacora::Registro& r) { r.palabra = palabra.toLower(); });
    // The button depends on the rules as well as on the record, so it is brought up to date here
    // without waiting for ponerRegistro.
    redibujar();
}

void Detalle::guardarNota()
{
    const QString texto = nota_->text();
    bitacora_.cambiarRegistro(r_.id, [texto](Bitacora::Registro& r) {
        // An empty text removes the note, so the record's line has no "nota" key instead of an
        // empty one.
        r.nota = texto.isEmpty() ? std::nullopt : std::optional(texto);
    });
}
