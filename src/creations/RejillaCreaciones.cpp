/*
 * Lays out, paints and handles the pointer for a grid of creation cards inside one widget. medir
 * turns a width into columns, card size and left margin, and painting, hit testing and the height
 * all work from it, so they agree. indices_ maps ids back to positions in creaciones_. Hover and
 * entry state is kept by id and so survives a reordered list, while the pressed card is an index
 * and is dropped when a list is set. Painting asks miniaturas_ for pictures, and its lista signal
 * later repaints the card concerned.
 */
#include "creations/RejillaCreaciones.h"

#include "creations/Miniaturas.h"
#include "creations/TarjetaCreacion.h"
#include "creations/TextosTarjeta.h"
#include "design/ColorDinamico.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

// The decoded pictures: the widest card at a 2x screen.
const QSize tamanoMiniatura(int(RejillaCreaciones::anchoMaximo * 2), int(RejillaCreaciones::anchoMaximo * 2 / TarjetaCreacion::aspecto));

constexpr double respuestaEncima = 0.2;
constexpr double respuestaEntrada = 0.3;

} // namespace

RejillaCreaciones::RejillaCreaciones(std::function<QString(const QUuid&)> rutaMiniatura, QWidget* padre)
    : QWidget(padre), rutaMiniatura_(std::move(rutaMiniatura)), miniaturas_(std::make_unique<Miniaturas>(tamanoMiniatura))
{
    // Without tracking, move events arrive only while a button is held, and the hover growth would
    // not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    repintarConTema(this);
    // The key's text before the first "@" is the creation id. The picture may arrive after its
    // record left the list, hence the lookup with -1.
    connect(miniaturas_.get(), &Miniaturas::lista, this, [this](const QString& clave) {
        const QUuid id(clave.section(QLatin1Char('@'), 0, 0));
        const int i = indices_.value(id, -1);
        if (i >= 0)
            update(cuadro(i).toAlignedRect());
    });
    entrada_.alCambiar([this] { update(); });
    // The 8 pixel margin covers what a grown card paints outside its own rectangle: at 1.02, a 320
    // wide card spills 3.2 on either side.
    crece_.alCambiar([this] {
        const int i = indices_.value(encima_, -1);
        if (i >= 0)
            update(cuadro(i).adjusted(-8, -8, 8, 8).toAlignedRect());
    });
    encoge_.alCambiar([this] {
        const int i = indices_.value(saliendo_, -1);
        if (i >= 0)
            update(cuadro(i).adjusted(-8, -8, 8, 8).toAlignedRect());
    });
}

// Defined here because the header only forward-declares Miniaturas, and unique_ptr needs the
// complete type to delete it.
RejillaCreaciones::~RejillaCreaciones() = default;

void RejillaCreaciones::ponerCreaciones(const QList<Creacion>& lista)
{
    QList<QUuid> antes;
    antes.reserve(creaciones_.size());
    for (const Creacion& c : std::as_const(creaciones_))
        antes << c.id;
    // Copied before the rebuild, since the old ids decide which cards count as new.
    const QHash<QUuid, int> previos = indices_;
    creaciones_ = lista;
    indices_.clear();
    indices_.reserve(lista.size());
    QList<QUuid> ahora;
    ahora.reserve(lista.size());
    for (int i = 0; i < lista.size(); ++i) {
        indices_.insert(lista.at(i).id, i);
        ahora << lista.at(i).id;
    }
    // The same ids in the same order leave a running entry animation alone. Any other change
    // empties nuevas_, so cards still coming in from the previous change show in full at once.
    if (ahora != antes && !previos.isEmpty()) {
        // Only the cards that were not shown before come in; a first fill shows at once.
        nuevas_.clear();
        for (const QUuid& id : std::as_const(ahora))
            if (!previos.contains(id))
                nuevas_.insert(id);
        if (!nuevas_.isEmpty()) {
            entrada_.fijar(0);
            entrada_.ir(1, respuestaEntrada, CurvaTiempo::salida(), !quieto());
        }
    }
    if (!indices_.contains(encima_))
        encima_ = QUuid();
    // The index could now point to another record, so a press begun on the old list must not open
    // anything.
    apretada_ = -1;
    // The height depends on the number of records, so the layout has to ask again.
    updateGeometry();
    update();
}

RejillaCreaciones::Medidas RejillaCreaciones::medir(qreal ancho) const
{
    Medidas m;
    // n columns need n - 1 gaps, so one gap is added to the width before dividing. At 1000, 1018 /
    // 238 gives 4 columns of (1000 - 54) / 4 = 236.5.
    m.columnas = std::max(1, int((ancho + entreColumnas) / (anchoMinimo + entreColumnas)));
    m.ancho = (ancho - entreColumnas * (m.columnas - 1)) / m.columnas;
    // Capping leaves spare width, which izquierda splits evenly: at 400 there is one column, cut
    // from 400 to 320, with 40 on its left.
    if (m.ancho > anchoMaximo)
        m.ancho = anchoMaximo;
    if (m.ancho < 1)
        m.ancho = 1;
    const qreal total = m.columnas * m.ancho + entreColumnas * (m.columnas - 1);
    m.izquierda = std::max<qreal>(0, (ancho - total) / 2);
    m.alto = TarjetaCreacion::alto(m.ancho);
    return m;
}

int RejillaCreaciones::columnas() const { return medir(width()).columnas; }

QRectF RejillaCreaciones::cuadro(int indice) const
{
    const Medidas m = medir(width());
    const int fila = indice / m.columnas;
    const int columna = indice % m.columnas;
    return QRectF(m.izquierda + columna * (m.ancho + entreColumnas), fila * (m.alto + entreFilas), m.ancho, m.alto);
}

int RejillaCreaciones::indiceEn(const QPointF& punto) const
{
    const Medidas m = medir(width());
    // Conversion to int truncates towards zero, so a point just above or left of the grid would
    // otherwise land in row or column 0.
    if (punto.y() < 0 || punto.x() < m.izquierda)
        return -1;
    const int fila = int(punto.y() / (m.alto + entreFilas));
    const int columna = int((punto.x() - m.izquierda) / (m.ancho + entreColumnas));
    // Right of the last column the sum below would give a card of a following row.
    if (columna >= m.columnas)
        return -1;
    const int i = fila * m.columnas + columna;
    // Row and column were found with the gaps included, so the rectangle test is what rejects a
    // point between two cards.
    if (i >= creaciones_.size() || !cuadro(i).contains(punto))
        return -1;
    return i;
}

int RejillaCreaciones::heightForWidth(int ancho) const
{
    if (creaciones_.isEmpty())
        return 0;
    const Medidas m = medir(ancho);
    // Rounds up to whole rows: 10 records in 4 columns give 13 / 4 = 3 rows, with 2 gaps between
    // them.
    const int filas = int((creaciones_.size() + m.columnas - 1) / m.columnas);
    return int(std::ceil(filas * m.alto + (filas - 1) * entreFilas));
}

// The hinted width is 960, which medir lays out as four columns of 226.5, not three of 320; the
// height is computed for that same width.
QSize RejillaCreaciones::sizeHint() const { return QSize(int(anchoMaximo * 3), heightForWidth(int(anchoMaximo * 3))); }

QSize RejillaCreaciones::minimumSizeHint() const { return QSize(int(anchoMinimo), 0); }

void RejillaCreaciones::olvidarMiniatura(const QUuid& id)
{
    // Forgetting comes before the repaint, because paintEvent is what requests the picture again.
    miniaturas_->olvidar(id);
    const int i = indices_.value(id, -1);
    if (i >= 0)
        update(cuadro(i).toAlignedRect());
}

void RejillaCreaciones::paintEvent(QPaintEvent* e)
{
    if (creaciones_.isEmpty())
        return;
    QPainter p(this);
    const Medidas m = medir(width());
    // Widened so that a grown card whose edge reaches into the dirty area is repainted along with
    // it.
    const QRectF zona = QRectF(e->rect()).adjusted(-8, -8, 8, 8);
    const qreal paso = m.alto + entreFilas;
    const int primera = std::max(0, int(zona.top() / paso));
    const int ultima = int(zona.bottom() / paso);
    // Taken once per paint, so the cards measure their age from the same moment.
    const QDateTime ahora = QDateTime::currentDateTime();
    const double entrada = entrada_.valor();
    for (int fila = primera; fila <= ultima; ++fila) {
        for (int col = 0; col < m.columnas; ++col) {
            const int i = fila * m.columnas + col;
            // Indices rise along the loops, so the first one past the end finishes the whole
            // paint, not just this row.
            if (i >= creaciones_.size())
                return;
            const Creacion& c = creaciones_.at(i);
            const QRectF r = cuadro(i);
            const QImage* imagen = nullptr;
            auto estado = TarjetaCreacion::Imagen::ninguna;
            // Presentations draw their name on a block and never request a thumbnail.
            if (c.tipo != Creacion::Tipo::presentacion) {
                const auto e2 = miniaturas_->pedir(Miniaturas::clave(c.id, c.cambiada.fecha().toMSecsSinceEpoch()), rutaMiniatura_(c.id),
                                                   TextosTarjeta::urlMiniaturaRemota(c), &imagen);
                estado = e2 == Miniaturas::Estado::lista ? TarjetaCreacion::Imagen::lista
                         : e2 == Miniaturas::Estado::cargando ? TarjetaCreacion::Imagen::cargando
                                                              : TarjetaCreacion::Imagen::ninguna;
            }
            qreal escala = 1;
            // A card entered again while still shrinking matches both ids; the growing value wins.
            if (c.id == encima_)
                escala = crece_.valor();
            else if (c.id == saliendo_)
                escala = encoge_.valor();
            qreal opacidad = 1;
            // nuevas_ keeps its ids after the animation ends, so entrada < 1 is what switches the
            // effect off. Halfway, a card has opacity 0.5 and scale 0.92 + 0.08 * 0.5 = 0.96,
            // multiplied by any hover scale.
            if (entrada < 1 && nuevas_.contains(c.id)) {
                opacidad = entrada;
                escala *= escalaEntrada + (1 - escalaEntrada) * entrada;
            }
            TarjetaCreacion::pintar(p, r, c, estado, imagen, ahora, escala, opacidad, sinGuardar_.contains(c.id));
        }
    }
}

void RejillaCreaciones::ponerSinGuardar(const QSet<QUuid>& ids)
{
    if (ids == sinGuardar_)
        return;
    sinGuardar_ = ids;
    update();
}

void RejillaCreaciones::ponerEncima(int indice)
{
    const QUuid id = indice >= 0 ? creaciones_.at(indice).id : QUuid();
    if (id == encima_)
        return;
    const bool animar = !quieto();
    // The card being left starts shrinking from the size it had reached, so it doesn't jump. One
    // leaving card is tracked: moving on quickly puts an earlier one back to scale 1, and the full
    // update below redraws it.
    if (!encima_.isNull()) {
        saliendo_ = encima_;
        encoge_.fijar(crece_.valor());
        encoge_.ir(1, respuestaEncima, 1, animar);
    }
    encima_ = id;
    crece_.fijar(1);
    if (!id.isNull())
        crece_.ir(TarjetaCreacion::escalaEncima, respuestaEncima, 1, animar);
    update();
}

void RejillaCreaciones::mouseMoveEvent(QMouseEvent* e) { ponerEncima(indiceEn(e->position())); }

void RejillaCreaciones::leaveEvent(QEvent*) { ponerEncima(-1); }

void RejillaCreaciones::mousePressEvent(QMouseEvent* e)
{
    // A press with another button, or on a gap, stores -1 and so cancels an earlier left press.
    apretada_ = e->button() == Qt::LeftButton ? indiceEn(e->position()) : -1;
}

void RejillaCreaciones::mouseReleaseEvent(QMouseEvent* e)
{
    const int i = indiceEn(e->position());
    // Opens only when press and release fall on the same card. The i >= 0 test matters because -1
    // also equals an empty apretada_.
    const bool mismo = e->button() == Qt::LeftButton && i >= 0 && i == apretada_;
    apretada_ = -1;
    if (mismo)
        emit abrir(creaciones_.at(i));
}

void RejillaCreaciones::contextMenuEvent(QContextMenuEvent* e)
{
    const int i = indiceEn(e->pos());
    if (i >= 0)
        emit menu(creaciones_.at(i), e->globalPos());
}

bool RejillaCreaciones::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        const int i = indiceEn(ayuda->pos());
        // Passing the card's rectangle makes Qt hide the tip once the pointer leaves that card.
        if (i >= 0)
            QToolTip::showText(ayuda->globalPos(), creaciones_.at(i).nombre, this, cuadro(i).toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void RejillaCreaciones::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    update();
}
