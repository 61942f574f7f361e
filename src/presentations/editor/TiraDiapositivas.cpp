/*
 * Draws the slides as a row of thumbnails inside a horizontal scroller and turns clicks and drags
 * into selection and reordering. The row widget paints and hit-tests by pure arithmetic on the
 * slide index, with no child widget per slide; the add button is its one real child. Edits go to
 * the document, whose change signal comes back through seguir to lay the row out again and scroll
 * to a new selection. During a drag the source index is held in arrastrada_, which both painting
 * and dropping read.
 */
#include "presentations/editor/TiraDiapositivas.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/BotonColumna.h"
#include "presentations/slides/Escenario.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr qreal kRadio = 10;
constexpr int kEspacioNumero = 5;
constexpr int kAltoNumero = 15;
constexpr int kRellenoVertical = 2;
constexpr QSize kAnadir(120, 92);

} // namespace

// The row of thumbnails; the add button sits at its end.
class FilaMiniaturas : public QWidget {
public:
    explicit FilaMiniaturas(TiraDiapositivas* tira) : QWidget(nullptr), tira_(tira)
    {
        setAcceptDrops(true);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Counts the document's own slide list, which can differ from the decoded package; paintEvent
    // therefore checks the package's size before asking for a picture.
    int cuenta() const { return tira_->obra_ ? int(tira_->obra_->listarDiapositivas().size()) : 0; }

    // The frame covers the thumbnail and its number below. Item 2 starts at x = 2 * (164 + 12) =
    // 352 and is 92 + 5 + 15 = 112 tall.
    QRect marco(int i) const
    {
        return QRect(i * (TiraDiapositivas::miniatura.width() + TiraDiapositivas::espacio), kRellenoVertical,
                     TiraDiapositivas::miniatura.width(), TiraDiapositivas::miniatura.height() + kEspacioNumero + kAltoNumero);
    }

    // The gaps between thumbnails and the add button belong to no item and give -1.
    int itemEn(const QPoint& punto) const
    {
        for (int i = 0; i < cuenta(); ++i)
            if (marco(i).contains(punto))
                return i;
        return -1;
    }

    QSize sizeHint() const override
    {
        const int n = cuenta();
        // Each slide brings its trailing gap, so the button needs none of its own: 3 slides take 3
        // * 176 + 120 = 648 px. The height is 112 + 2 * 2 = 116.
        const int ancho = n * (TiraDiapositivas::miniatura.width() + TiraDiapositivas::espacio) + kAnadir.width();
        return QSize(ancho, marco(0).height() + 2 * kRellenoVertical);
    }

    void colocar()
    {
        const int x = cuenta() * (TiraDiapositivas::miniatura.width() + TiraDiapositivas::espacio);
        const int y = (sizeHint().height() - kAnadir.height()) / 2;
        tira_->anadir_->setGeometry(x, y, kAnadir.width(), kAnadir.height());
        // The scroll area does not resize its widget (setWidgetResizable is false), so the row
        // must take its new size itself or the scroll range would stay at the old slide count.
        resize(sizeHint());
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!tira_->obra_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const Paquete& paquete = tira_->obra_->paquete();
        const int n = cuenta();
        const int elegida = tira_->seleccionMostrada();
        const QFont numero = conTracking(lexendZetta(11, QFont::Bold), -0.8);
        for (int i = 0; i < n; ++i) {
            const QRect m = marco(i);
            // Slides outside the area to repaint are skipped before their picture is requested,
            // which keeps scrolling a long row cheap.
            if (!m.intersects(e->rect()))
                continue;
            // Set on each pass, so the fading of the dragged slide does not carry over to the next
            // ones.
            p.setOpacity(tira_->arrastrada_ == i ? 0.4 : 1.0);
            const QRectF cuadro(m.topLeft(), TiraDiapositivas::miniatura);
            QPainterPath forma;
            forma.addRoundedRect(cuadro, kRadio, kRadio);
            if (i < paquete.show.diapositivas.size()) {
                const QImage imagen = Diapositivas::Escenario::miniatura(paquete, i, TiraDiapositivas::miniatura, devicePixelRatioF());
                p.save();
                p.setClipPath(forma);
                p.drawImage(cuadro, imagen);
                p.restore();
            } else {
                p.fillPath(forma, rellenoNeutro().actual());
            }
            const bool esta = i == elegida;
            const qreal grosor = esta ? 3 : 1.5;
            p.setPen(QPen(esta ? azulMarca().actual() : bordeCampo().actual(), grosor));
            p.setBrush(Qt::NoBrush);
            // The outline is inset by half its width so the stroke stays inside the frame: the
            // selected 3 px line moves in 1.5 px and its corner radius drops from 10 to 8.5.
            p.drawRoundedRect(cuadro.adjusted(grosor / 2, grosor / 2, -grosor / 2, -grosor / 2), kRadio - grosor / 2, kRadio - grosor / 2);
            p.setFont(numero);
            p.setPen(esta ? azulMarca().actual() : tintaTerciaria().actual());
            p.drawText(QRectF(m.left(), cuadro.bottom() + kEspacioNumero, m.width(), kAltoNumero), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(i + 1));
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Kept for mouseMoveEvent, which measures the drag distance from here and drags the item
        // under this point, not the one under the cursor by then.
        presion_ = e->position().toPoint();
        const int i = itemEn(presion_);
        if (i >= 0 && tira_->obra_)
            tira_->obra_->ponerSeleccion(i);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) || (e->position().toPoint() - presion_).manhattanLength() < QApplication::startDragDistance())
            return;
        const int i = itemEn(presion_);
        if (i < 0)
            return;
        // Must come before exec, which blocks until the drag ends: dropEvent runs inside it and
        // soltarEn needs the source index by then.
        tira_->empezarArrastre(i);
        auto* drag = new QDrag(this);
        auto* datos = new QMimeData;
        // The text lets the drag handlers accept the data; the slide that moves is taken from
        // arrastrada_, not from this number.
        datos->setText(QString::number(i));
        drag->setMimeData(datos);
        if (tira_->obra_ && i < tira_->obra_->paquete().show.diapositivas.size()) {
            QImage imagen = Diapositivas::Escenario::miniatura(tira_->obra_->paquete(), i, TiraDiapositivas::miniatura / 2, devicePixelRatioF());
            drag->setPixmap(QPixmap::fromImage(imagen));
        }
        drag->exec(Qt::MoveAction);
        // A drag that ended anywhere else leaves nothing behind.
        tira_->terminarArrastre();
    }

    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasText())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->mimeData()->hasText() && itemEn(e->position().toPoint()) >= 0)
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        // The target is the item under the cursor. A drop in a gap or on the add button is refused
        // and moves nothing.
        const int j = itemEn(e->position().toPoint());
        if (j < 0 || !e->mimeData()->hasText()) {
            e->ignore();
            return;
        }
        tira_->soltarEn(j);
        e->acceptProposedAction();
    }

private:
    TiraDiapositivas* tira_;
    QPoint presion_;
};

TiraDiapositivas::TiraDiapositivas(ObraEditable* obra, std::function<void()> anadir, QWidget* padre)
    : Panel(14, padre), obra_(obra), alAnadir_(std::move(anadir))
{
    desplazador_ = new QScrollArea(this);
    desplazador_->setFrameShape(QFrame::NoFrame);
    desplazador_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador_->setWidgetResizable(false);
    desplazador_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    desplazador_->viewport()->setAutoFillBackground(false);
    desplazador_->setAttribute(Qt::WA_TranslucentBackground);
    desplazador_->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    auto* fila = new FilaMiniaturas(this);
    fila_ = fila;
    anadir_ = new BotonColumna({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1},
                               {QStringLiteral("add"), QStringLiteral("Diapositiva"), 22, 13, 6}, fila_);
    anadir_->ponerMarco(kAnadir);
    anadir_->setToolTip(QStringLiteral("Añadir diapositiva"));
    connect(anadir_, &BotonTavro::pulsado, this, [this] {
        if (alAnadir_)
            alAnadir_();
    });
    desplazador_->setWidget(fila_);
    fila_->setAutoFillBackground(false);
    disposicion()->addWidget(desplazador_);
    // The wheel's vertical turns scroll the strip sideways.
    desplazador_->viewport()->installEventFilter(this);
    if (obra_) {
        connect(obra_, &ObraEditable::cambio, this, &TiraDiapositivas::seguir);
        connect(obra_, &ObraEditable::paqueteCambio, fila_, qOverload<>(&QWidget::update));
    }
    fila->colocar();
    // Primed with the present selection, so the first change signal scrolls the strip only if the
    // selection really moved.
    mostradaAntes_ = seleccionMostrada();
}

// With selection 5 and 3 slides this gives 2; an empty or missing document gives 0, which then
// matches no drawn item.
int TiraDiapositivas::seleccionMostrada() const
{
    if (!obra_)
        return 0;
    const int n = int(obra_->listarDiapositivas().size());
    return n == 0 ? 0 : std::min(obra_->seleccion(), n - 1);
}

QRect TiraDiapositivas::marcoItem(int i) const { return static_cast<FilaMiniaturas*>(fila_)->marco(i); }

void TiraDiapositivas::seguir()
{
    // The row is resized first, because ensureVisible can only scroll within the range that the
    // new width allows.
    static_cast<FilaMiniaturas*>(fila_)->colocar();
    const int mostrada = seleccionMostrada();
    if (mostrada != mostradaAntes_) {
        mostradaAntes_ = mostrada;
        const QRect m = marcoItem(mostrada);
        // A horizontal margin of half the viewport centres the slide, as far as the ends of the
        // row permit.
        desplazador_->ensureVisible(m.center().x(), m.center().y(), desplazador_->viewport()->width() / 2, 0);
    }
}

bool TiraDiapositivas::eventFilter(QObject* o, QEvent* e)
{
    if (o == desplazador_->viewport() && e->type() == QEvent::Wheel) {
        auto* rueda = static_cast<QWheelEvent*>(e);
        // Touchpads report pixels, used as they are; a plain wheel reports angles, halved here, so
        // one notch of 120 scrolls 60 px. The larger axis wins, which lets a vertical turn move
        // the strip.
        const QPoint giro = rueda->pixelDelta().isNull() ? rueda->angleDelta() / 2 : rueda->pixelDelta();
        const int paso = std::abs(giro.x()) > std::abs(giro.y()) ? giro.x() : giro.y();
        QScrollBar* barra = desplazador_->horizontalScrollBar();
        barra->setValue(barra->value() - paso);
        return true;
    }
    return Panel::eventFilter(o, e);
}

void TiraDiapositivas::empezarArrastre(int i)
{
    arrastrada_ = i;
    fila_->update();
}

void TiraDiapositivas::soltarEn(int j)
{
    // A drop on the first slide lands at index 1. Text dragged in from elsewhere finds arrastrada_
    // empty and moves nothing.
    if (arrastrada_ && obra_)
        obra_->moverDiapositiva(*arrastrada_, std::max(j, 1));
    terminarArrastre();
}

void TiraDiapositivas::terminarArrastre()
{
    // Called by soltarEn and again once exec returns, so the second call has to be harmless.
    if (!arrastrada_)
        return;
    arrastrada_.reset();
    fila_->update();
}
