/*
 * Builds a row that is either a choice that can be marked or, after ponerSiguiente, an entry that
 * ends in a chevron. crearContenido assembles the parts before the base class is constructed and
 * names them, and the constructor finds them again by those names. marcar sets the look of icon,
 * title and tick together. LineaOpcion draws the title and the description, shortening them to the
 * width at hand when it paints.
 */
#include "video/inspector/FilaOpcion.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// One line of text that gives up its width gracefully: cut at the tail or in the middle.
class LineaOpcion : public QWidget {
public:
    LineaOpcion(QString texto, QFont fuente, const ColorDinamico& color, Qt::TextElideMode corte, QWidget* padre)
        : QWidget(padre), texto_(std::move(texto)), fuente_(std::move(fuente)), color_(color), corte_(corte)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Ignored lets the layout make the line narrower than its text, so a long title or
        // description cannot widen the panel. The height stays fixed at one line.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Assistive tools get the whole text even when the painted one is cut.
        setAccessibleName(texto_);
        repintarConTema(this);
    }

    const QString& texto() const { return texto_; }
    void ponerTexto(const QString& texto)
    {
        if (texto == texto_)
            return;
        texto_ = texto;
        setAccessibleName(texto_);
        updateGeometry();
        update();
    }
    void ponerPeso(QFont::Weight peso)
    {
        if (fuente_.weight() == peso)
            return;
        fuente_.setWeight(peso);
        // The weight changes the width of the letters and so the size hint, which the layout has
        // to ask for again.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(fuente_);
        // Rounding up and adding one pixel keeps a fraction of a pixel from causing a cut at the
        // hinted width: 80.2 gives 82.
        return QSize(qCeil(fm.horizontalAdvance(texto_)) + 1, qCeil(fm.height()));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(fuente_);
        p.setPen(color_.actual());
        const QFontMetricsF fm(fuente_);
        // Shortened from the full text on each paint, so a wider row brings the missing part back.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(texto_, corte_, width()));
    }

private:
    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
    Qt::TextElideMode corte_;
};

namespace {

QWidget* crearContenido(const QString& nombreIcono, const QString& textoTitulo, const QString& textoDescripcion)
{
    // Has no parent yet; it is passed straight to the BotonFila constructor.
    auto* contenido = new QWidget;
    auto* fila = new QHBoxLayout(contenido);
    fila->setContentsMargins(14, 0, 14, 0);
    fila->setSpacing(12);
    auto* marco = new QWidget(contenido);
    // The frame is 22 wide and the icon 18, which leaves 2 on each side and keeps the texts of
    // different rows aligned.
    marco->setFixedWidth(22);
    auto* centro = new QHBoxLayout(marco);
    centro->setContentsMargins(0, 0, 0, 0);
    auto* icono = new Ion(nombreIcono, 18, tintaSecundaria(), marco);
    icono->setObjectName(QStringLiteral("icono"));
    centro->addWidget(icono, 0, Qt::AlignCenter);
    fila->addWidget(marco, 0, Qt::AlignVCenter);

    auto* textos = new QVBoxLayout;
    textos->setContentsMargins(0, 0, 0, 0);
    textos->setSpacing(2);
    // The title loses its end when space is short, while the description is cut in the middle so
    // that both its start and its end stay readable.
    auto* titulo = new LineaOpcion(textoTitulo, lexend(14), tintaSecundaria(), Qt::ElideRight, contenido);
    titulo->setObjectName(QStringLiteral("titulo"));
    auto* descripcion = new LineaOpcion(textoDescripcion, lexend(11), tintaTerciaria(), Qt::ElideMiddle, contenido);
    descripcion->setObjectName(QStringLiteral("descripcion"));
    textos->addWidget(titulo);
    textos->addWidget(descripcion);
    fila->addLayout(textos, 1);

    auto* final = new Ion(QStringLiteral("checkmark"), 16, azulMarca(), contenido);
    final->setObjectName(QStringLiteral("final"));
    fila->addWidget(final, 0, Qt::AlignVCenter);
    return contenido;
}

} // namespace

FilaOpcion::FilaOpcion(const QString& icono, const QString& titulo, const QString& descripcion, bool marcada,
                       QWidget* padre)
    : BotonFila(crearContenido(icono, titulo, descripcion), false, std::nullopt, 20, 7, padre)
{
    // findChild sees only descendants, so the content must already be under this button. The names
    // have to match those set in crearContenido, or the pointers used by marcar would be null.
    // LineaOpcion has no Q_OBJECT, so the name alone singles out each text and must stay unique
    // within the row.
    icono_ = findChild<Ion*>(QStringLiteral("icono"));
    titulo_ = findChild<LineaOpcion*>(QStringLiteral("titulo"));
    descripcion_ = findChild<LineaOpcion*>(QStringLiteral("descripcion"));
    final_ = findChild<Ion*>(QStringLiteral("final"));
    setAccessibleName(titulo);
    // Comes after the lookups because marcar uses the icon, the title and the tick.
    marcar(marcada);
}

void FilaOpcion::marcar(bool marcada)
{
    // A row that leads onward cannot be the chosen one, so a request to mark it is treated as a
    // request to clear it.
    if (siguiente_)
        marcada = false;
    setMarcada(marcada);
    icono_->setColor(marcada ? azulMarca() : tintaSecundaria());
    titulo_->ponerPeso(marcada ? QFont::DemiBold : QFont::Normal);
    // Once siguiente_ is set, the end icon is left alone so the chevron stays visible. A hidden
    // tick gives its width back to the texts.
    if (!siguiente_)
        final_->setVisible(marcada);
    // Read as the selected element by assistive tools.
    setAccessibleDescription(marcada ? QStringLiteral("seleccionado") : QString());
}

void FilaOpcion::ponerDescripcion(const QString& descripcion)
{
    descripcion_->ponerTexto(descripcion);
}

void FilaOpcion::ponerSiguiente()
{
    // Set before marcar, which then clears any mark without touching the end icon that is about to
    // be replaced.
    siguiente_ = true;
    marcar(false);
    // Deleting the icon also takes it out of the layout, so the new one, added last, lands at the
    // right end. A second call simply swaps one chevron for another.
    delete final_;
    final_ = new Ion(QStringLiteral("chevron-forward"), 14, tintaTerciaria(), descripcion_->parentWidget());
    // The description's parent is the content widget, since the nested text column is a layout and
    // not a widget. The cast relies on crearContenido giving that widget a QHBoxLayout.
    static_cast<QHBoxLayout*>(descripcion_->parentWidget()->layout())->addWidget(final_, 0, Qt::AlignVCenter);
}

QString FilaOpcion::titulo() const
{
    return titulo_->texto();
}

QString FilaOpcion::descripcion() const
{
    // Returns the full text, not the shortened form on screen.
    return descripcion_->texto();
}
