/*
 * Sends one typed question to the local decision server and draws the reply under the form. The
 * text fields lead: their change signals copy the text into `estado_`, `pregunta_` and
 * `opciones_`, and `probar` builds the request from those copies. The coroutine `correr` waits for
 * the reply, turns it into a `Respuesta` or a failure text, and shows it if the request and the
 * model still match. `reconstruirRespuesta` draws the answer area from `falla_` and `respuesta_`,
 * while `sincronizar` sets the dot and the button. Showing the panel, or a change of model while
 * it is shown, starts the server.
 */
#include "models/Probar.h"

#include "design/Aviso.h"
#include "design/BotonEspera.h"
#include "design/Campo.h"
#include "design/Chip.h"
#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/PestanasGota.h"
#include "design/ProgresoLineal.h"
#include "design/PuntoEstado.h"
#include "design/Tokens.h"
#include "models/Decision.h"
#include "models/ProbarModelo.h"
#include "settings/base/TextoAjuste.h"
#include "training/runs/Entreno.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEntreFilas = 10;
constexpr int kEntreEncabezado = 10;
constexpr qreal kAltoPestanas = 48;
constexpr qreal kIconoEjemplos = 20;
constexpr qreal kIconoProbar = 18;
constexpr int kEntreAccion = 10;
// The fields' heights, as shares of the panel's height kept within bounds.
constexpr qreal kParteEstado = 0.17, kMinEstado = 60, kMaxEstado = 140;
constexpr qreal kParteOpciones = 0.13, kMinOpciones = 54, kMaxOpciones = 110;
// The examples' popover.
constexpr qreal kAnchoGlobo = 240;
constexpr qreal kRellenoGlobo = 14;
constexpr int kEntreEjemplos = 10;
constexpr qreal kRadioGlobo = 14;
// The arrow's height and also half its base; the popover's top margin grows by the same amount to
// leave room for it.
constexpr qreal kFlecha = 8;
// The answer.
constexpr int kEntreRespuesta = 9;
constexpr qreal kLetraRespuesta = 22;
constexpr qreal kLetraFila = 12;
constexpr qreal kLetraTiempo = 11;
// Fixed widths for the name and the percentage make the bars of all rows start and end at the same
// x.
constexpr int kAnchoNombre = 96;
constexpr int kAnchoPorcentaje = 38;
constexpr qreal kAltoBarra = 8;
constexpr int kEntreFila = 8;

const QString kSinDecision = QStringLiteral("La respuesta no trae una decisión.");

BotonTavro::Estilo estiloChico(BotonTavro::Tipo tipo, bool soloIcono)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::chico;
    e.soloIcono = soloIcono;
    return e;
}

// An example's button: its name at the leading edge across the popover's width.
class BotonEjemplo final : public BotonTavro {
public:
    explicit BotonEjemplo(const QString& texto, QWidget* padre = nullptr)
        : BotonTavro(estiloChico(Tipo::tonal, false), EtiquetaBoton{std::nullopt, texto, 18}, padre)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A minimum width of 0 lets the layout squeeze the button into the fixed-width popover; a name
    // that does not fit is elided when painted.
    QSize minimumSizeHint() const override { return QSize(0, BotonTavro::minimumSizeHint().height()); }

protected:
    void pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const override
    {
        p.setFont(fuente);
        p.setPen(tinta);
        p.drawText(zona, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(fuente).elidedText(etiqueta().texto.value_or(QString()), Qt::ElideRight, zona.width()));
    }
};

} // namespace

// The examples' popover: one button per example under the examples button, its arrow pointing up.
class Probar::Globo final : public QWidget {
public:
    // The parent must be a `Probar`: `hideEvent` casts it back to clear the open flag. As a
    // Qt::Popup it closes by itself on a click outside.
    explicit Globo(Probar* dueno) : QWidget(dueno, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        // The window is a plain rectangle, so the corners and the strip beside the arrow have to
        // be see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(int(kAnchoGlobo));
        repintarConTema(this);
        auto* columna = new QVBoxLayout(this);
        const int r = int(kRellenoGlobo);
        // The top margin is 14 + 8 = 22, so the first button starts below the arrow's strip.
        columna->setContentsMargins(r, r + int(kFlecha), r, r);
        columna->setSpacing(kEntreEjemplos);
        for (const Ejemplo& e : ejemplos()) {
            auto* b = new BotonEjemplo(e.nombre);
            b->setAccessibleName(e.nombre);
            columna->addWidget(b);
            // The example is captured by value, so the button does not depend on the loop's
            // reference. `elegirEjemplo` ends by closing this popover.
            connect(b, &BotonTavro::pulsado, dueno, [dueno, e] { dueno->elegirEjemplo(e); });
        }
        adjustSize();
    }

    // Centres the popover under the button, then shifts it sideways to fit. With a window from x =
    // 100 to 399 and the button's centre at 380, the wanted left edge is 260, the limit is 399 -
    // 240 = 159, and the arrow goes to 380 - 159 = 221 in the popover's own coordinates.
    void mostrarBajo(QWidget* boton)
    {
        // The width is used for the centring below, so the size has to be settled first.
        adjustSize();
        const QPoint abajo = boton->mapToGlobal(QPoint(boton->width() / 2, boton->height()));
        QPoint pos(abajo.x() - width() / 2, abajo.y());
        // Inside the window where it can be, then inside the screen; the arrow still points at the button.
        const QRect ventana(boton->window()->mapToGlobal(QPoint()), boton->window()->size());
        // The inner max keeps the upper bound from falling below the lower one when the window is
        // narrower than the popover; std::clamp is undefined for such a range.
        pos.setX(std::clamp(pos.x(), ventana.left(), std::max(ventana.left(), ventana.right() - width())));
        if (QScreen* pantalla = boton->screen()) {
            const QRect zona = pantalla->availableGeometry();
            pos.setX(std::clamp(pos.x(), zona.left(), std::max(zona.left(), zona.right() - width())));
        }
        // Measured after both shifts, because it is the distance from the final left edge to the
        // button's centre.
        flechaX_ = abajo.x() - pos.x();
        move(pos);
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-pixel outline sharp and inside the widget; the top is
        // lowered by the arrow's height.
        const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5 + kFlecha, -0.5, -0.5);
        QPainterPath punta;
        // Keeps the arrow's base off the rounded corners: with a width of 240 its centre stays
        // between 22 and 218, so a `flechaX_` of 221 is drawn at 218.
        const qreal cx = std::clamp<qreal>(flechaX_, kRadioGlobo + kFlecha, width() - kRadioGlobo - kFlecha);
        // The base reaches 1 pixel into the box so that the union gives one outline, with no line
        // between arrow and box.
        punta.moveTo(cx - kFlecha, caja.top() + 1);
        punta.lineTo(cx, caja.top() - kFlecha);
        punta.lineTo(cx + kFlecha, caja.top() + 1);
        punta.closeSubpath();
        const QPainterPath forma = rectanguloRedondeado(caja, kRadioGlobo).united(punta);
        p.fillPath(forma, superficie().actual());
        p.setPen(QPen(separador().actual(), 1));
        p.drawPath(forma);
    }

    // A popup can close without `ponerVerEjemplos`, for instance on a click outside, and the flag
    // would then stay true and block the next opening. When the setter itself did the hiding, the
    // flag is already false and this call returns at once.
    void hideEvent(QHideEvent* e) override
    {
        QWidget::hideEvent(e);
        if (auto* dueno = static_cast<Probar*>(parentWidget()))
            dueno->ponerVerEjemplos(false);
    }

private:
    qreal flechaX_ = kAnchoGlobo / 2;
};

QWidget* Probar::globoEjemplos() const
{
    return globo_;
}

// These values go into the request as the question's kind and also serve as the tabs' keys, which
// the constructor's handler maps back to a `Tipo`.
QString Probar::valorTipo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::choice:
        return QStringLiteral("choice");
    case Tipo::scale:
        return QStringLiteral("scale");
    case Tipo::binary:
        return QStringLiteral("binary");
    }
    return {};
}

QString Probar::nombreTipo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::choice:
        return QStringLiteral("Elegir");
    case Tipo::scale:
        return QStringLiteral("Escala");
    case Tipo::binary:
        return QStringLiteral("Sí o no");
    }
    return {};
}

const QList<Probar::Ejemplo>& Probar::ejemplos()
{
    static const QList<Ejemplo> lista{
        {QStringLiteral("Atender un mensaje"), QStringLiteral("Me cobraron dos veces el pedido y quiero mi dinero hoy mismo."),
         Tipo::choice, QStringLiteral("¿Qué equipo lo atiende?"),
         QStringLiteral("facturación: Cobros, cargos y pagos\nenvíos: Entregas y paquetes\nsoporte: Problemas con la app")},
        {QStringLiteral("Urgencia"), QStringLiteral("Mi papá se cayó, se dio en la cabeza y no responde."), Tipo::scale,
         QStringLiteral("¿Qué tan urgente es?"),
         QStringLiteral("Baja: puede esperar días\nMedia: hoy, pero no es grave\nAlta: la vida puede estar en riesgo")},
        {QStringLiteral("Sí o no"), QStringLiteral("La farmacia abre de lunes a sábado de 8 a 6. Los domingos cerrado."),
         Tipo::binary, QStringLiteral("¿Está abierta el domingo?"), QString()},
        {QStringLiteral("Comparar"),
         QStringLiteral("Tren: 45 min, $2. Taxi: 25 min, $28. Tengo una entrevista en 30 minutos y no me importa gastar."),
         Tipo::choice, QStringLiteral("¿Qué tomo?"), QStringLiteral("tren\ntaxi")},
    };
    return lista;
}

// Splits on line feeds and trims each piece, so "tren\n\n  taxi " gives "tren" and "taxi".
// `pedido` and `leerRespuesta` both use it, which keeps the names sent and the bars shown in step.
QStringList Probar::lineas(const QString& opciones)
{
    QStringList salida;
    for (const QString& pieza : opciones.split(u'\n', Qt::SkipEmptyParts)) {
        const QString linea = ProbarModelo::recortarBlancos(pieza);
        if (!linea.isEmpty())
            salida << linea;
    }
    return salida;
}

// Skips leading colons, then cuts at the next one. "::tren: 45 min: directo" gives the name "tren"
// and the description "45 min: directo", as later colons stay in the description. "taxi" and
// "taxi:" both give a name without a description.
std::optional<Probar::Linea> Probar::leerLinea(const QString& linea)
{
    qsizetype inicio = 0;
    while (inicio < linea.size() && linea[inicio] == u':')
        ++inicio;
    // Nothing but colons: no name to send or to show.
    if (inicio == linea.size())
        return std::nullopt;
    const qsizetype dosPuntos = linea.indexOf(u':', inicio);
    Linea l;
    // A length of -1 makes `mid` take the rest of the line, which is the case without a second
    // colon.
    l.nombre = ProbarModelo::recortarBlancos(linea.mid(inicio, dosPuntos < 0 ? -1 : dosPuntos - inicio));
    if (dosPuntos >= 0) {
        const QString resto = linea.mid(dosPuntos + 1);
        if (!resto.isEmpty())
            l.descripcion = ProbarModelo::recortarBlancos(resto);
    }
    return l;
}

// Depends on its arguments alone, so `correr` can call it again after the wait and compare the
// result with what was sent.
QJsonObject Probar::pedido(const QString& estado, Tipo tipo, const QString& pregunta, const QString& opciones)
{
    QList<QPair<QString, std::optional<QString>>> pares;
    if (tipo == Tipo::choice) {
        for (const QString& linea : lineas(opciones))
            if (const auto l = leerLinea(linea))
                pares.append({l->nombre, l->descripcion});
    } else if (tipo == Tipo::scale) {
        // A level is sent as the whole line, colon included: "Baja: puede esperar días" is one
        // name with no description. A binary question gets no pairs, whatever text the hidden
        // options field still holds.
        for (const QString& linea : lineas(opciones))
            pares.append({linea, std::nullopt});
    }
    return pedidoDecision(estado, valorTipo(tipo), pregunta, pares);
}

// `tipo` and `opciones` must be those the request was built with, since the names of the bars come
// from them and not from the reply.
Probar::Respuesta Probar::leerRespuesta(const QJsonObject& respuesta, Tipo tipo, const QString& opciones)
{
    const std::optional<LecturaDecision> lectura = leerDecision(respuesta, tipo == Tipo::binary);
    // Thrown as a `Servidor::Falla` so that `correr` shows it by the same path as a failed call.
    if (!lectura)
        throw Servidor::Falla(QStringLiteral("Tavro"), 0, kSinDecision);
    Respuesta r;
    r.ms = lectura->ms;
    r.respuesta = lectura->texto;
    r.confianza = lectura->confianza;
    r.seAbstiene = lectura->abstiene;
    if (tipo == Tipo::binary) {
        r.probabilidades = lectura->probs;
        return r;
    }
    // The bars are the request's own names, each with its number or 0.
    QStringList nombres;
    for (const QString& linea : lineas(opciones)) {
        // Level names are taken as whole lines, just as `pedido` sent them. Choice names go
        // through `leerLinea`, and a repeated one gets a single bar.
        if (tipo == Tipo::scale) {
            nombres << linea;
        } else if (const auto l = leerLinea(linea); l && !nombres.contains(l->nombre)) {
            nombres << l->nombre;
        }
    }
    // A missing or mistyped step gives an empty object, so a reply without probabilities leads to
    // bars at 0 and not to a failure.
    const QJsonObject q = respuesta.value(QLatin1String("answers")).toObject().value(QLatin1String("q")).toObject();
    const QJsonObject probs = q.value(QLatin1String("probabilities")).toObject();
    for (const QString& n : std::as_const(nombres)) {
        const QJsonValue v = probs.value(n);
        r.probabilidades.append({n, v.isDouble() ? v.toDouble() : 0.0});
    }
    // Choices go from most to least likely, and the stable sort keeps ties in typed order: a 0.2,
    // b 0.5, c 0.2 becomes b, a, c. Levels keep their typed order, lowest to highest, because that
    // order carries meaning.
    if (tipo == Tipo::choice)
        std::stable_sort(r.probabilidades.begin(), r.probabilidades.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
    return r;
}

// Builds the controls first, then connects them, and sets height, kind and button state last,
// since those calls use the widgets made here. Either pointer may be null: the panel then shows
// its fields but starts no server.
Probar::Probar(Entreno* entreno, Servidor* servidor, qreal alto, QWidget* padre)
    : QWidget(padre), entreno_(entreno), servidor_(servidor), alto_(alto)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEntreFilas);
    // The panel sizes it; its content never sets a window's minimum size.
    columna->setSizeConstraint(QLayout::SetNoConstraint);

    // The kind and the examples.
    auto* encabezado = new QHBoxLayout;
    encabezado->setSpacing(kEntreEncabezado);
    QList<PestanasGota::Opcion> tipos;
    for (Tipo t : {Tipo::choice, Tipo::scale, Tipo::binary})
        tipos.append({valorTipo(t), nombreTipo(t)});
    pestanas_ = new PestanasGota(tipos, valorTipo(tipo_), std::nullopt, kAltoPestanas, false);
    encabezado->addWidget(pestanas_, 1, Qt::AlignVCenter);
    botonEjemplos_ = new BotonTavro(estiloChico(BotonTavro::Tipo::tonal, true),
                                    EtiquetaBoton{QStringLiteral("sparkles"), std::nullopt, kIconoEjemplos});
    botonEjemplos_->setToolTip(QStringLiteral("Ejemplos"));
    encabezado->addWidget(botonEjemplos_, 0, Qt::AlignVCenter);
    columna->addLayout(encabezado);
    globo_ = new Globo(this);

    // The state.
    campoEstado_ = new QPlainTextEdit;
    campoEstado_->setPlaceholderText(QStringLiteral("Estado: lo que pasó, un mensaje, un registro…"));
    // Tab moves on to the next field instead of typing a tab character.
    campoEstado_->setTabChangesFocus(true);
    // The frame around the field draws the focus, but the focus events go to the inner editor;
    // `eventFilter` passes them on.
    campoEstado_->installEventFilter(this);
    marcoEstado_ = new Campo(std::nullopt, campoEstado_);
    columna->addWidget(marcoEstado_);

    // The question.
    campoPregunta_ = new QLineEdit;
    campoPregunta_->setPlaceholderText(QStringLiteral("Pregunta"));
    campoPregunta_->installEventFilter(this);
    marcoPregunta_ = new Campo(std::nullopt, campoPregunta_);
    columna->addWidget(marcoPregunta_);

    // The options or levels.
    campoOpciones_ = new QPlainTextEdit;
    campoOpciones_->setTabChangesFocus(true);
    campoOpciones_->installEventFilter(this);
    marcoOpciones_ = new Campo(std::nullopt, campoOpciones_);
    columna->addWidget(marcoOpciones_);

    // The server's dot and "Probar".
    auto* accion = new QHBoxLayout;
    accion->setSpacing(kEntreAccion);
    punto_ = new PuntoEstado;
    accion->addWidget(punto_, 0, Qt::AlignVCenter);
    accion->addStretch(1);
    probar_ = new BotonEspera(estiloChico(BotonTavro::Tipo::primario, false),
                              EtiquetaBoton{QStringLiteral("send"), QStringLiteral("Probar"), kIconoProbar});
    probar_->setToolTip(QStringLiteral("Ctrl+↩"));
    accion->addWidget(probar_, 0, Qt::AlignVCenter);
    columna->addLayout(accion);

    // The answer, or the failure.
    areaRespuesta_ = new QWidget;
    columnaRespuesta_ = new QVBoxLayout(areaRespuesta_);
    columnaRespuesta_->setContentsMargins(0, 0, 0, 0);
    columnaRespuesta_->setSpacing(kEntreRespuesta);
    columna->addWidget(areaRespuesta_, 1);

    connect(pestanas_, &PestanasGota::elegida, this, [this](const QVariant& v) {
        for (Tipo t : {Tipo::choice, Tipo::scale, Tipo::binary})
            if (valorTipo(t) == v.toString())
                ponerTipo(t);
    });
    // Opens and never toggles; closing comes from picking an example or from the popup hiding
    // itself.
    connect(botonEjemplos_, &BotonTavro::pulsado, this, [this] { ponerVerEjemplos(true); });
    connect(campoEstado_, &QPlainTextEdit::textChanged, this, [this] {
        estado_ = campoEstado_->toPlainText();
        sincronizar();
        emit cambio();
    });
    connect(campoPregunta_, &QLineEdit::textChanged, this, [this](const QString& t) {
        pregunta_ = t;
        sincronizar();
        emit cambio();
    });
    // No `sincronizar` here, unlike the two handlers above: the options play no part in
    // `puedeProbar`.
    connect(campoOpciones_, &QPlainTextEdit::textChanged, this, [this] {
        opciones_ = campoOpciones_->toPlainText();
        emit cambio();
    });
    connect(probar_, &BotonTavro::pulsado, this, &Probar::probar);
    // Return and the keypad's Enter are different keys to Qt, hence two shortcuts. Their context
    // limits them to focus inside this panel, and they do not depend on the button being enabled,
    // so `probar` checks for itself.
    auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    atajo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(atajo, &QShortcut::activated, this, &Probar::probar);
    auto* atajoEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    atajoEnter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(atajoEnter, &QShortcut::activated, this, &Probar::probar);
    if (servidor_)
        connect(servidor_, &Servidor::cambio, this, &Probar::sincronizar);
    // Progress signals may come often while the model stays the same, so the server is started
    // again only when the folder or checkpoint differs from the last one asked for. A hidden panel
    // ignores the change, as showing it starts the server anyway.
    if (entreno_)
        for (auto senal : {&Entreno::progresoCambio, &Entreno::proyectoCambio})
            connect(entreno_, senal, this, [this] {
                if (mostrado_ && destino() != arrancado_)
                    arrancarServidor();
            });
    ponerAlto(alto);
    // Passing the current kind sets the placeholder and the options' visibility without emitting
    // `cambio`.
    ponerTipo(tipo_);
    sincronizar();
}

// The fields are children and are deleted by the base destructor, after this body has run.
// Removing the filter first keeps their last events away from a panel that is partly gone.
Probar::~Probar()
{
    for (QWidget* campo : {static_cast<QWidget*>(campoEstado_), static_cast<QWidget*>(campoPregunta_),
                           static_cast<QWidget*>(campoOpciones_)})
        campo->removeEventFilter(this);
}

// At a height of 600 the fields get 102 and 78; at 300 the shares of 51 and 39 are raised to 60
// and 54; at 1000 they are cut to 140 and 110.
void Probar::ponerAlto(qreal alto)
{
    alto_ = alto;
    marcoEstado_->setAlto(std::clamp(alto * kParteEstado, kMinEstado, kMaxEstado));
    marcoOpciones_->setAlto(std::clamp(alto * kParteOpciones, kMinOpciones, kMaxOpciones));
}

// Writes to the widget alone; its textChanged handler then updates `estado_` and emits `cambio`.
// Equal text is skipped because setting it again would reset the cursor and the undo history.
void Probar::ponerEstado(const QString& texto)
{
    if (campoEstado_->toPlainText() != texto)
        campoEstado_->setPlainText(texto);
}

void Probar::ponerPregunta(const QString& texto)
{
    if (campoPregunta_->text() != texto)
        campoPregunta_->setText(texto);
}

void Probar::ponerOpciones(const QString& texto)
{
    if (campoOpciones_->toPlainText() != texto)
        campoOpciones_->setPlainText(texto);
}

void Probar::ponerTipo(Tipo tipo)
{
    const bool otro = tipo != tipo_;
    // Stored before the tabs are touched: if setting the selection signals back into this method,
    // the second call finds the same kind and clears nothing.
    tipo_ = tipo;
    if (pestanas_->seleccion().toString() != valorTipo(tipo))
        pestanas_->setSeleccion(valorTipo(tipo));
    // Hiding the frame keeps its text, so the options are still there on return from a yes-or-no
    // question.
    marcoOpciones_->setVisible(tipo != Tipo::binary);
    campoOpciones_->setPlaceholderText(tipo == Tipo::scale ? QStringLiteral("Niveles, del más bajo al más alto")
                                                           : QStringLiteral("Opciones, una por línea (nombre: descripción)"));
    if (otro) {
        // An answer read for another kind no longer fits the fields.
        ponerRespuesta(std::nullopt);
        emit cambio();
    }
}

void Probar::ponerVerEjemplos(bool ver)
{
    if (ver == verEjemplos_)
        return;
    // Set before hiding, because `hide` leads to `hideEvent`, which calls back here and has to
    // find the flag already false.
    verEjemplos_ = ver;
    if (ver)
        globo_->mostrarBajo(botonEjemplos_);
    else if (globo_->isVisible())
        globo_->hide();
    emit cambio();
}

void Probar::elegirEjemplo(const Ejemplo& ejemplo)
{
    ponerEstado(ejemplo.estado);
    ponerTipo(ejemplo.tipo);
    ponerPregunta(ejemplo.pregunta);
    ponerOpciones(ejemplo.opciones);
    // `ponerTipo` clears the answer just when the kind changes; an example of the same kind needs
    // this call.
    ponerRespuesta(std::nullopt);
    ponerVerEjemplos(false);
}

// Needs a ready server, no run in progress, a state with more than blanks and a non-empty
// question. `sincronizar` turns the result into the button's enabled state, so a new condition
// here also needs a call to `sincronizar` when it changes.
bool Probar::puedeProbar() const
{
    return !pensando_ && servidor_ && servidor_->estado().caso() == Servidor::Estado::Caso::listo
        && !ProbarModelo::recortarBlancos(estado_).isEmpty() && !pregunta_.isEmpty();
}

void Probar::probar()
{
    if (!puedeProbar())
        return;
    // Set before anything else so that a second click or shortcut is refused until `correr` clears
    // it.
    pensando_ = true;
    // A failure hides the answer in `reconstruirRespuesta`. Clearing it and redrawing brings back
    // the previous answer, if there is one, during the wait.
    falla_.reset();
    reconstruirRespuesta();
    sincronizar();
    emit cambio();
    // Not tied to the panel: a run goes to its end even when the panel goes.
    QCoro::connect(correr(QPointer<Probar>(this), pedido(estado_, tipo_, pregunta_, opciones_), tipo_, opciones_),
                   QCoreApplication::instance(), [] {});
}

// Static and with parameters by value, because the coroutine can outlive both the call and the
// panel. After the wait, the panel may be reached only through `yo`, once it is known not to be
// null.
QCoro::Task<> Probar::correr(QPointer<Probar> yo, QJsonObject pedido, Tipo tipo, QString opciones)
{
    // A copy for the later comparison, as `pedido` itself is moved into the call.
    const QJsonObject enviado = pedido;
    // Read before the wait, so it is the model in place when the question was asked.
    const std::optional<Destino> modelo = yo ? yo->destino() : std::nullopt;
    std::optional<Respuesta> leida;
    std::optional<QString> falla;
    try {
        QCoro::Task<QJsonObject> llamada = Servidor::decidir(std::move(pedido));
        const QJsonObject respuesta = co_await std::move(llamada);
        // Inside the try block, so a reply without a decision becomes a failure text like a failed
        // call.
        leida = leerRespuesta(respuesta, tipo, opciones);
    } catch (const Servidor::Falla& f) {
        falla = f.descripcion();
    } catch (const std::exception& f) {
        falla = QString::fromUtf8(f.what());
    }
    if (!yo)
        co_return;
    // Cleared even when the reply is dropped; otherwise the button would stay in its waiting state
    // for good.
    yo->pensando_ = false;
    // The fields or the model changed while it was asked: this answer belongs to neither.
    const bool vigente = Probar::pedido(yo->estado_, yo->tipo_, yo->pregunta_, yo->opciones_) == enviado
        && yo->destino() == modelo;
    // Requests are compared, not raw text: an extra blank line among the options changes nothing
    // and the reply is shown, while one more letter in the question drops it. A failure is dropped
    // by the same rule.
    if (vigente) {
        yo->falla_ = falla;
        if (leida)
            yo->ponerRespuesta(leida);
        else
            yo->reconstruirRespuesta();
    }
    yo->sincronizar();
    emit yo->cambio();
}

void Probar::ponerRespuesta(std::optional<Respuesta> respuesta)
{
    // Equality covers the time and the probabilities too, so the widgets are kept just when there
    // is nothing new to draw.
    if (respuesta == respuesta_)
        return;
    respuesta_ = std::move(respuesta);
    reconstruirRespuesta();
}

std::optional<Probar::Destino> Probar::destino() const
{
    if (!entreno_)
        return std::nullopt;
    return Destino{entreno_->proyecto().carpeta(), entreno_->checkpoint()};
}

void Probar::arrancarServidor()
{
    if (!servidor_ || !entreno_)
        return;
    // Noted before the start, so that signals arriving meanwhile are compared with the new model.
    // It has a value here because `entreno_` was checked above.
    arrancado_ = destino();
    // The continuation is empty: the outcome reaches the panel through `Servidor::cambio`, which
    // runs `sincronizar`.
    QCoro::connect(servidor_->arrancar(arrancado_->carpeta, arrancado_->checkpoint), servidor_.data(), [] {});
}

void Probar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A view drawn only into a picture starts nothing.
    if (e->spontaneous() || mostrado_ || window()->testAttribute(Qt::WA_DontShowOnScreen))
        return;
    mostrado_ = true;
    arrancarServidor();
}

// Spontaneous events come from the window system, such as minimising. They leave `mostrado_` set,
// so a model that changes meanwhile still gets its server started. Hiding does not stop the server
// here.
void Probar::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (!e->spontaneous())
        mostrado_ = false;
}

bool Probar::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const bool dentro = e->type() == QEvent::FocusIn;
        if (o == campoEstado_)
            marcoEstado_->setEnfocado(dentro);
        else if (o == campoPregunta_)
            marcoPregunta_->setEnfocado(dentro);
        else if (o == campoOpciones_)
            marcoOpciones_->setEnfocado(dentro);
    }
    // The event is observed and not consumed, so the field still handles its own focus.
    return QWidget::eventFilter(o, e);
}

// Empties the area and builds it again from the stored state; a failure takes precedence over an
// answer. Call it after changing `falla_` or `respuesta_`, since nothing else redraws them.
void Probar::reconstruirRespuesta()
{
    while (QLayoutItem* item = columnaRespuesta_->takeAt(0)) {
        // Taking an item out of a layout does not delete its widget, so that is done here,
        // deferred until control returns to the event loop.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item->layout();
        delete item;
    }
    if (falla_) {
        auto* aviso = new Aviso(*falla_, Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
        aviso->setObjectName(QStringLiteral("falla"));
        columnaRespuesta_->addWidget(aviso);
        columnaRespuesta_->addStretch(1);
        return;
    }
    if (!respuesta_) {
        columnaRespuesta_->addStretch(1);
        return;
    }
    const Respuesta& r = *respuesta_;
    const QLocale local;

    auto* linea = new QWidget;
    linea->setObjectName(QStringLiteral("lineaRespuesta"));
    auto* fila = new QHBoxLayout(linea);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(kEntreFila);
    auto* texto = new TextoAjuste(r.respuesta, lexend(kLetraRespuesta, QFont::Bold), tintaPrincipal());
    texto->setObjectName(QStringLiteral("textoRespuesta"));
    texto->setLineas(1);
    texto->setEncoger(0.6);
    fila->addWidget(texto, 0, Qt::AlignBottom);
    if (r.seAbstiene) {
        auto* chip = new Chip(QStringLiteral("Se abstiene"), true);
        chip->setObjectName(QStringLiteral("seAbstiene"));
        chip->setToolTip(QStringLiteral("No está seguro: mejor preguntar o usar otra regla"));
        fila->addWidget(chip, 0, Qt::AlignVCenter);
    }
    fila->addStretch(1);
    auto* confianza = new TextoAjuste(local.toString(r.confianza, 'f', 2), lexend(kLetraFila, QFont::DemiBold),
                                      tintaSecundaria());
    confianza->setObjectName(QStringLiteral("confianza"));
    confianza->setLineas(1);
    confianza->setToolTip(QStringLiteral("Confianza"));
    fila->addWidget(confianza, 0, Qt::AlignVCenter);
    columnaRespuesta_->addWidget(linea);

    for (const auto& [nombre, p] : r.probabilidades) {
        // The chosen bar is found by comparing names, so the answer's text must equal a bar's name
        // exactly to be highlighted.
        const bool elegida = nombre == r.respuesta;
        auto* barra = new QWidget;
        barra->setObjectName(QStringLiteral("barra:") + nombre);
        auto* f = new QHBoxLayout(barra);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(kEntreFila);
        auto* n = new TextoAjuste(nombre, lexend(kLetraFila, elegida ? QFont::DemiBold : QFont::Normal), tintaPrincipal());
        n->setLineas(1);
        n->setFixedWidth(kAnchoNombre);
        f->addWidget(n, 0, Qt::AlignVCenter);
        auto* progreso = new ProgresoLineal(p, elegida ? azulMarca() : tintaTerciaria(), kAltoBarra);
        f->addWidget(progreso, 1, Qt::AlignVCenter);
        auto* porcentaje = new TextoAjuste(formatearPorcentaje(p, 0), lexend(kLetraFila), tintaSecundaria());
        porcentaje->setLineas(1);
        porcentaje->setDerecha(true);
        porcentaje->setFixedWidth(kAnchoPorcentaje);
        f->addWidget(porcentaje, 0, Qt::AlignVCenter);
        columnaRespuesta_->addWidget(barra);
    }

    // Shown without decimals and in the locale's number format: 41.6 becomes "42 ms".
    auto* tiempo = new TextoAjuste(local.toString(r.ms, 'f', 0) + QStringLiteral(" ms"), lexend(kLetraTiempo),
                                   tintaTerciaria());
    tiempo->setObjectName(QStringLiteral("tiempo"));
    tiempo->setLineas(1);
    columnaRespuesta_->addWidget(tiempo);
    columnaRespuesta_->addStretch(1);
}

void Probar::sincronizar()
{
    using Caso = Servidor::Estado::Caso;
    // Without a server the state counts as unknown and the dot is orange. The dereferences below
    // happen for ready and error, which can only come from a real state.
    const std::optional<Servidor::Estado> estado = servidor_ ? std::optional(servidor_->estado()) : std::nullopt;
    const Caso caso = estado ? estado->caso() : Caso::desconocido;
    switch (caso) {
    case Caso::desconocido:
    case Caso::apagado:
        punto_->poner(PuntoEstado::Color::naranja, QStringLiteral("…"));
        break;
    case Caso::arrancando:
        punto_->poner(PuntoEstado::Color::naranja, QStringLiteral("Cargando el modelo…"));
        break;
    case Caso::listo:
        punto_->poner(PuntoEstado::Color::verde, estado->texto() + QStringLiteral(", local"));
        break;
    case Caso::error:
        punto_->poner(PuntoEstado::Color::rojo, estado->texto());
        break;
    }
    probar_->setEsperando(pensando_);
    // `puedeProbar` is false while `pensando_` is set, so the waiting button is disabled as well.
    probar_->setEnabled(puedeProbar());
}
