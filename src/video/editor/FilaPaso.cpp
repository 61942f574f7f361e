/*
 * Shows one step of a request conversation as a column of sent files, request bubble, answer and
 * option buttons. FilaPaso::armar builds the column from paso_, and ponerPaso runs it again only
 * when a compared field differs. The bubble, the texts and the options report a height for each
 * width, so wrapped lines get the room they need. Painting reads the current colours, but arrow
 * images are tinted when composed, so TextoFila composes them again when colours change. A tap on
 * an option goes through elegir to the step's own handler.
 */
#include "video/editor/FilaPaso.h"

#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"
#include "video/editor/ImagenArchivo.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEspacioFila = 8;
constexpr int kEspacioArchivos = 6;
constexpr int kEspacioOpciones = 6;
constexpr qreal kLetra = 14;
constexpr qreal kFlecha = 13;
constexpr qreal kIcono = 15;
// The request bubble.
constexpr qreal kRellenoH = 12;
constexpr qreal kRellenoV = 8;
constexpr qreal kRadioBurbuja = 14;
// A sent picture.
constexpr qreal kTile = 64;
constexpr qreal kRadioTile = 12;
constexpr qreal kMargenTile = 4;
constexpr qreal kOpacidadTile = 0.85;
// A sent file that is not a picture.
constexpr qreal kAltoChip = 32;
constexpr qreal kRellenoChip = 10;
constexpr qreal kLetraChip = 12;
constexpr qreal kIconoChip = 14;
constexpr qreal kEspacioChip = 6;
constexpr qreal kOpacidadChip = 0.14;
// The thinking indicator: an arc turning once a second, still under reduced motion.
constexpr qreal kGiro = 15;
constexpr qreal kGrosorGiro = 2;
constexpr double kVuelta = 1.0;
// A tall option key, drawn as the design's keys are.
constexpr qreal kOpacidadApagada = 0.6;
constexpr qreal kBrilloEncima = 0.04;

// Picture tiles sit on white whatever the appearance, as a photo print does.
const QColor kBlanco(Qt::white);

// The bubble's measuring and painting both take their font from here; if they differed, the text
// could outgrow its bubble.
QFont letraPedido()
{
    return lexend(kLetra, QFont::Medium);
}

// The request as a bubble of its own width, at most the width offered.
class Burbuja final : public QWidget {
public:
    Burbuja(const QString& texto, QWidget* padre) : QWidget(padre), texto_(texto)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        setAccessibleName(texto);
        repintarConTema(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(letraPedido());
        // Without the word-wrap flag only the request's own line breaks start new lines, so this
        // is the natural width. The extra pixel added below leaves slack, so rounding does not
        // wrap the last word at that width.
        const QRectF t = fm.boundingRect(QRectF(0, 0, 100000, 100000), 0, texto_);
        return QSize(qCeil(t.width() + 2 * kRellenoH) + 1, qCeil(t.height() + 2 * kRellenoV));
    }
    QSize minimumSizeHint() const override { return QSize(qCeil(2 * kRellenoH) + 1, qCeil(QFontMetricsF(letraPedido()).height() + 2 * kRellenoV)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override
    {
        // Kept at 1 or more: an offered width of 20 less 24 of padding would give -4, which is no
        // usable rectangle.
        const qreal w = std::max<qreal>(1, ancho - 2 * kRellenoH);
        // Font, padding and wrapping must match paintEvent, or the last lines would be cut off.
        const QRectF t = QFontMetricsF(letraPedido()).boundingRect(QRectF(0, 0, w, 100000), Qt::TextWordWrap, texto_);
        return qCeil(t.height() + 2 * kRellenoV);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), kRadioBurbuja, kRadioBurbuja);
        p.fillPath(forma, azulMarca().actual());
        p.setFont(letraPedido());
        p.setPen(sobreAzul().actual());
        p.drawText(QRectF(rect()).adjusted(kRellenoH, kRellenoV, -kRellenoH, -kRellenoV),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texto_);
    }

private:
    QString texto_;
};

// A sent picture, fitted inside a white rounded tile.
class TilePaso final : public QWidget {
public:
    TilePaso(const QUrl& url, QWidget* padre) : QWidget(padre), url_(url)
    {
        setFixedSize(int(kTile), int(kTile));
        setToolTip(url.fileName());
        setAccessibleName(url.fileName());
        avisoImagenesArchivo().repintarAlLlegar(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), kRadioTile, kRadioTile);
        QColor fondo = kBlanco;
        fondo.setAlphaF(kOpacidadTile);
        p.fillPath(forma, fondo);
        p.setClipPath(forma);
        // The picture gets 64 - 2 × 4 = 56 points a side. The corner of this square lies about
        // 11.3 points from the centre of the tile's 12-point rounding, so the clip does not cut a
        // picture that fills it.
        const QRectF zona = QRectF(rect()).adjusted(kMargenTile, kMargenTile, -kMargenTile, -kMargenTile);
        pintarImagenArchivo(p, url_, zona);
    }

private:
    QUrl url_;
};

// A sent file that is not a picture: its icon and name in a pale blue capsule. Where the row
// has no room for the whole name, the chip narrows and its name ends in an ellipsis.
class ChipPaso final : public QWidget {
public:
    ChipPaso(const QUrl& url, QWidget* padre)
        : QWidget(padre), icono_(FilaPaso::iconoArchivo(url)), nombre_(FilaPaso::nombreSinExtension(url))
    {
        // Maximum makes sizeHint the widest the chip gets while letting it shrink to
        // minimumSizeHint, which is when the name is elided.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setFixedHeight(int(kAltoChip));
        setToolTip(url.fileName());
        setAccessibleName(nombre_);
        repintarConTema(this);
    }

    QString icono() const { return icono_; }

    QSize sizeHint() const override
    {
        const qreal texto = QFontMetricsF(lexend(kLetraChip, QFont::DemiBold)).horizontalAdvance(nombre_);
        return QSize(qCeil(2 * kRellenoChip + kIconoChip + kEspacioChip + texto), int(kAltoChip));
    }
    // The icon and the start of a short name.
    QSize minimumSizeHint() const override
    {
        const qreal letra = QFontMetricsF(lexend(kLetraChip, QFont::DemiBold)).averageCharWidth();
        // Fixed parts take 2 × 10 + 14 + 6 = 40 points, plus four average letters. The cap at
        // sizeHint keeps a one-letter name from demanding more than its natural width.
        return QSize(std::min(sizeHint().width(), qCeil(2 * kRellenoChip + kIconoChip + kEspacioChip + 4 * letra)), int(kAltoChip));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(azulMarca().actual(kOpacidadChip));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor tinta = tintaPrincipal().actual();
        pintarIon(p, icono_, QRectF(kRellenoChip, (r.height() - kIconoChip) / 2, kIconoChip, kIconoChip), tinta);
        p.setFont(lexend(kLetraChip, QFont::DemiBold));
        p.setPen(tinta);
        const qreal x = kRellenoChip + kIconoChip + kEspacioChip;
        // The name starts at x = 10 + 14 + 6 = 30. A 100-point name makes the chip 140 wide, so
        // ancho is 140 - 30 - 10 + 1 = 101: the spare point keeps rounding from eliding a name
        // that fits.
        const qreal ancho = r.width() - x - kRellenoChip + 1;
        const QString nombre = QFontMetricsF(p.font()).elidedText(nombre_, Qt::ElideRight, ancho);
        p.drawText(QRectF(x, 0, ancho, r.height()), Qt::AlignLeft | Qt::AlignVCenter, nombre);
    }

private:
    QString icono_;
    QString nombre_;
};

// The small indeterminate progress indicator of the thinking row.
class Girando final : public QWidget {
public:
    explicit Girando(QWidget* padre) : QWidget(padre)
    {
        setFixedSize(int(kGiro), int(kGiro));
        setAccessibleName(QStringLiteral("Pensando"));
        giro_ = new EfectoPorCuadro(this, [] { return quieto(); });
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half the stroke plus one spare point: 2 on each side, leaving a ring 11 points across
        // whose stroke stays inside the 15-point widget.
        const qreal m = kGrosorGiro / 2 + 1;
        const QRectF aro = QRectF(rect()).adjusted(m, m, -m, -m);
        p.setPen(QPen(tintaTerciaria().actual(0.3), kGrosorGiro));
        p.drawEllipse(aro);
        // The fraction of the current turn, from 0 up to but not including 1: at 2.25 seconds it
        // is 0.25. It stays 0 when motion is reduced.
        const double fase = giro_->quieto() ? 0 : std::fmod(giro_->tiempo(), kVuelta) / kVuelta;
        p.setPen(QPen(tintaTerciaria().actual(), kGrosorGiro, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes
        // it turn clockwise. A phase of 0.25 starts at -1440, a quarter turn on; the arc itself
        // spans 90 degrees.
        p.drawArc(aro, qRound(-fase * 360 * 16), 90 * 16);
    }

private:
    EfectoPorCuadro* giro_;
};

// An option: a flexible tonal button whose label starts at its leading edge. A label longer
// than the row wraps and the button grows to hold every line: an option is never cut short.
class BotonOpcion final : public BotonTavro {
public:
    BotonOpcion(const QString& etiqueta, QWidget* padre)
        : BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, true, 1},
                     EtiquetaBoton{std::nullopt, etiqueta, 18}, padre)
    {
        setAccessibleName(etiqueta);
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override
    {
        const Medidas m = medidas(estilo());
        const QFontMetricsF fm(letra());
        // The text width is what paintEvent leaves inside the face: the depth and the padding come
        // off both sides. If the key were 40 high with a line spacing of 18, three lines of 54 in
        // all would give 54 + 40 - 18 = 76.
        const qreal texto = alturaTexto(ancho - 2 * m.profundidad - 2 * m.relleno);
        // One line gives the button's own height; each line more adds its spacing.
        return qCeil(std::max(m.alto, texto + m.alto - fm.lineSpacing()));
    }

protected:
    // The whole rectangle takes the pointer, rounded corners included, however tall the label has
    // made the button.
    bool dentro(const QPointF& punto) const override { return QRectF(rect()).contains(punto); }

    void paintEvent(QPaintEvent* e) override
    {
        const Medidas m = medidas(estilo());
        // Compared with the rounded-up height because heightForWidth rounds up too. With an alto
        // of 33.5, a one-line button is 34 high and must still take the ordinary path.
        if (height() <= qCeil(m.alto)) {
            BotonTavro::paintEvent(e);
            return;
        }
        // Taller than one line: the same key, its base and face stretched over the whole height.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (!isEnabled())
            p.setOpacity(kOpacidadApagada);
        const qreal d = m.profundidad;
        const QRectF b(rect());
        // The top and bottom gaps add up to 3d in each state, so the face keeps its height and
        // only moves. With d = 2 they are 2 and 4 at rest, 4 and 2 when pressed, 3 and 3 when
        // disabled.
        const qreal arriba = !isEnabled() ? 1.5 * d : pareceHundido() ? 2 * d : d;
        const qreal abajo = !isEnabled() ? 1.5 * d : pareceHundido() ? d : 2 * d;
        const QRectF c = b.adjusted(d, arriba, -d, -abajo);
        p.fillPath(rectanguloRedondeado(b, m.radio), baseNeutra().actual());
        const qreal brillo = encima() && isEnabled() ? kBrilloEncima : 0;
        // The face is inset by d at the sides, so its radius shrinks by d to follow the base's
        // curve, down to a floor of 2.
        p.fillPath(rectanguloRedondeado(c, std::max(m.radio - d, 2.0)), aclarar(rellenoNeutro().actual(), brillo));
        pintarEtiqueta(p, c.adjusted(m.relleno, 0, -m.relleno, 0), letra(), tintaPrincipal().actual());
    }

    // Must wrap with the same font and flags as alturaTexto, which decided the button's height. A
    // missing label draws as empty text.
    void pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const override
    {
        p.setFont(fuente);
        p.setPen(tinta);
        p.drawText(zona, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, etiqueta().texto.value_or(QString()));
    }

private:
    QFont letra() const { return lexend(medidas(estilo()).letra, QFont::DemiBold); }
    qreal alturaTexto(qreal ancho) const
    {
        return QFontMetricsF(letra())
            .boundingRect(QRectF(0, 0, std::max<qreal>(1, ancho), 1e6), Qt::AlignLeft | Qt::TextWordWrap,
                          etiqueta().texto.value_or(QString()))
            .height();
    }
};

// Keeps an icon on the first line of the text beside it.
QWidget* enPrimeraLinea(QWidget* pieza, QWidget* padre)
{
    // Reads the piece's current height, so the piece must have its final size before it is passed
    // in. A 15-point icon beside an 18-point line gets a top margin of 1.5, rounded to 2; a piece
    // taller than the line gets 0. The stretch below it absorbs the height of further lines.
    auto* marco = new QWidget(padre);
    auto* col = new QVBoxLayout(marco);
    const int arriba = std::max(0, qRound((QFontMetricsF(lexend(kLetra)).height() - pieza->height()) / 2));
    col->setContentsMargins(0, arriba, 0, 0);
    col->setSpacing(0);
    col->addWidget(pieza);
    col->addStretch(1);
    marco->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return marco;
}

} // namespace

TextoFila::TextoFila(const QString& texto, const QFont& fuente, const ColorDinamico& color, bool flechas, qreal lado,
                     QWidget* padre)
    : QWidget(padre), texto_(texto), fuente_(fuente), color_(color), flechas_(flechas), lado_(lado)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    // QTextDocument's default margin would indent the text and add to the measured sizes.
    doc_.setDocumentMargin(0);
    doc_.setDefaultFont(fuente_);
    setAccessibleName(texto);
    componer();
    // The arrows are images tinted once: they are made again when the colours change.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        componer();
        update();
    });
    // Of the preferences, only the contrast setting composes the text again; changes to other keys
    // are ignored.
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == u"masContraste") {
            componer();
            update();
        }
    });
}

void TextoFila::ponerTexto(const QString& texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    setAccessibleName(texto);
    componer();
    updateGeometry();
    update();
}

// The document is composed again because its arrows carry the old tint. The text and its size stay
// the same, so no new layout is requested.
void TextoFila::ponerColor(const ColorDinamico& color)
{
    color_ = color;
    componer();
    update();
}

// Replaces the whole document from texto_ and color_, so it must run after either of them changes.
void TextoFila::componer()
{
    if (flechas_) {
        componerTextoConFlechas(doc_, texto_, lado_, color_.actual());
    } else {
        // insertText never reads markup: the text shows exactly as given.
        doc_.clear();
        QTextCursor(&doc_).insertText(texto_);
    }
}

int TextoFila::heightForWidth(int ancho) const
{
    // doc_ is shared by measuring and painting, and each sets the text width it needs before
    // reading the layout. The floor of 1 matters because a negative width would turn wrapping off.
    doc_.setTextWidth(std::max(1, ancho));
    return qCeil(doc_.documentLayout()->documentSize().height());
}

QSize TextoFila::sizeHint() const
{
    // A width of -1 turns wrapping off, giving the natural width. The height is then measured at
    // that width rounded up, so 120.3 is measured at 121.
    doc_.setTextWidth(-1);
    const QSizeF natural = doc_.documentLayout()->documentSize();
    return QSize(qCeil(natural.width()), heightForWidth(qCeil(natural.width())));
}

// Four average letters by one line: a narrow row may squeeze the text this far, and it then wraps.
QSize TextoFila::minimumSizeHint() const
{
    return QSize(qCeil(QFontMetricsF(fuente_).averageCharWidth() * 4), qCeil(QFontMetricsF(fuente_).height()));
}

void TextoFila::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The last measurement may have left doc_ at another width, even unwrapped, so the widget's
    // real width is set again before drawing.
    doc_.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext contexto;
    contexto.palette.setColor(QPalette::Text, color_.actual());
    doc_.documentLayout()->draw(&p, contexto);
}

FilaPaso::FilaPaso(const Paso& paso, QWidget* padre) : QWidget(padre), paso_(paso)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(kEspacioFila);
    // Needs columna_ in place, since the pieces are added to it.
    armar();
}

void FilaPaso::ponerPaso(const Paso& paso)
{
    // Compares everything but alElegir, since two std::function values cannot be compared. A
    // different id alone is enough to rebuild the row.
    const bool igual = paso.id == paso_.id && paso.pedido == paso_.pedido && paso.adjuntos == paso_.adjuntos
                    && paso.tipo == paso_.tipo && paso.texto == paso_.texto && paso.icono == paso_.icono
                    && paso.opciones == paso_.opciones;
    // The handler may be new even when nothing shown changed.
    paso_ = paso;
    if (!igual)
        armar();
}

FilaPaso::Archivo FilaPaso::clasificarArchivo(const QUrl& url)
{
    return medirImagenArchivo(url) ? Archivo::imagen : Archivo::chip;
}

QString FilaPaso::iconoArchivo(const QUrl& url)
{
    // Anything that does not count as video gets the musical notes, whatever its type.
    return EdicionVideo::hayAdjuntoDeTipo(EdicionVideo::TipoArchivo::video, {url}) ? QStringLiteral("film")
                                                                                   : QStringLiteral("musical-notes");
}

QString FilaPaso::nombreSinExtension(const QUrl& url)
{
    // Only the last extension is dropped: "toma.final.mp4" becomes "toma.final".
    return QFileInfo(url.fileName()).completeBaseName();
}

const ColorDinamico& FilaPaso::colorIcono(Paso::Tipo tipo)
{
    return tipo == Paso::Tipo::nada ? tintaTerciaria() : azulMarca();
}

const ColorDinamico& FilaPaso::colorTexto(Paso::Tipo tipo)
{
    switch (tipo) {
    case Paso::Tipo::pensando: return tintaTerciaria();
    case Paso::Tipo::nada: return tintaSecundaria();
    case Paso::Tipo::hecho:
    case Paso::Tipo::pregunta: return tintaPrincipal();
    }
    // Reached only by a value outside the listed kinds. Leaving default out of the switch lets the
    // compiler warn when a new kind is not handled.
    return tintaPrincipal();
}

void FilaPaso::armar()
{
    // Built afresh: an option's tap may be what changed the step, so the old pieces go later.
    for (QWidget* w : std::as_const(piezas_)) {
        // Hidden at once because deleteLater waits for the event loop, and until then the old
        // pieces would show beside the new ones.
        w->hide();
        w->deleteLater();
    }
    piezas_.clear();
    // takeAt hands over the layout item, which must be deleted here; the widget it held is not
    // deleted with it.
    while (columna_->count())
        delete columna_->takeAt(0);
    // Cleared before building, so the accessors return null for parts this step lacks instead of
    // pieces about to be deleted.
    archivos_ = burbuja_ = girando_ = icono_ = nullptr;
    respuesta_ = nullptr;
    entradas_.clear();
    opciones_.clear();
    setAccessibleName(paso_.pedido);

    if (!paso_.adjuntos.isEmpty()) {
        archivos_ = new QWidget(this);
        auto* fila = new QHBoxLayout(archivos_);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(kEspacioArchivos);
        // The leading stretch takes the free width and pushes the files to the trailing edge.
        fila->addStretch(1);
        for (const QUrl& url : paso_.adjuntos) {
            QWidget* entrada = nullptr;
            if (clasificarArchivo(url) == Archivo::imagen)
                entrada = new TilePaso(url, archivos_);
            else
                entrada = new ChipPaso(url, archivos_);
            entradas_.append(entrada);
            fila->addWidget(entrada, 0, Qt::AlignVCenter);
        }
        columna_->addWidget(archivos_);
        // piezas_ holds only the direct children of the row; what they contain is destroyed with
        // them.
        piezas_.append(archivos_);
    }

    auto* filaBurbuja = new QWidget(this);
    auto* enFila = new QHBoxLayout(filaBurbuja);
    enFila->setContentsMargins(0, 0, 0, 0);
    enFila->setSpacing(0);
    // As with the files, the stretch takes the spare width, so a short request stays a small
    // bubble at the trailing edge.
    enFila->addStretch(1);
    burbuja_ = new Burbuja(paso_.pedido, filaBurbuja);
    enFila->addWidget(burbuja_);
    columna_->addWidget(filaBurbuja);
    piezas_.append(filaBurbuja);

    auto* respuesta = new QWidget(this);
    auto* enRespuesta = new QHBoxLayout(respuesta);
    enRespuesta->setContentsMargins(0, 0, 0, 0);
    enRespuesta->setSpacing(kEspacioFila);
    // While thinking, the step's own text and icon are ignored in favour of the spinner and a
    // fixed phrase.
    if (paso_.tipo == Paso::Tipo::pensando) {
        girando_ = new Girando(respuesta);
        enRespuesta->addWidget(enPrimeraLinea(girando_, respuesta), 0);
        respuesta_ = new TextoFila(QStringLiteral("Tavro está pensando…"), lexend(kLetra), tintaTerciaria(), false,
                                   kFlecha, respuesta);
    } else {
        // Without an icon no holder is added, so the text starts at the leading edge and icono_
        // stays null.
        if (paso_.icono) {
            icono_ = new Ion(*paso_.icono, kIcono, colorIcono(paso_.tipo), respuesta);
            enRespuesta->addWidget(enPrimeraLinea(icono_, respuesta), 0);
        }
        respuesta_ = new TextoFila(paso_.texto, lexend(kLetra), colorTexto(paso_.tipo), true, kFlecha, respuesta);
    }
    enRespuesta->addWidget(respuesta_, 1);
    columna_->addWidget(respuesta);
    piezas_.append(respuesta);

    if (!paso_.opciones.isEmpty()) {
        auto* lista = new QWidget(this);
        auto* enLista = new QVBoxLayout(lista);
        enLista->setContentsMargins(0, 0, 0, 0);
        enLista->setSpacing(kEspacioOpciones);
        for (const Paso::Opcion& o : paso_.opciones) {
            auto* boton = new BotonOpcion(o.etiqueta, lista);
            // Copied into the connection because o refers to an element of paso_, which ponerPaso
            // may replace, even without rebuilding the buttons.
            const QString valor = o.valor;
            connect(boton, &BotonBase::pulsado, this, [this, valor] { elegir(valor); });
            opciones_.append(boton);
            enLista->addWidget(boton);
        }
        columna_->addWidget(lista);
        piezas_.append(lista);
    }
    // The new pieces may need another height, so the layout around the row is told to ask again.
    updateGeometry();
}

void FilaPaso::elegir(const QString& valor)
{
    // Copied first: the handler may change this very step and so this row.
    const auto alElegir = paso_.alElegir;
    // A step may have no handler, and calling an empty std::function throws. Nothing in the row is
    // read after the call, since the handler may have rebuilt it.
    if (alElegir)
        alElegir(valor);
}
