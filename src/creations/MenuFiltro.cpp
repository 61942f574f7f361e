/*
 * Builds and paints a popup with one clickable row per gallery choice and an arrow at the bottom
 * edge. The constructor creates the rows in the order of `BuscarGaleria::elecciones()`, and the
 * lists of buttons and labels share that index, which the count updates rely on. A click emits
 * `elegido` and then closes the popup, and hiding it emits `cerrado`. The popup deletes itself on
 * close, so a caller must not keep using its pointer afterwards.
 */
#include "creations/MenuFiltro.h"

#include "creations/BuscarGaleria.h"
#include "design/BotonFila.h"
#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal radioFila = 26;
constexpr qreal rellenoFila = 9;
constexpr qreal rellenoHorizontal = 14;
constexpr qreal entreColumnas = 12;
constexpr qreal icono = 18;
constexpr qreal marcoIcono = 24;
constexpr qreal marca = 16;

// The label of one row.
class ContenidoFila : public QWidget {
public:
    // Only the formatted count is kept, not the number, so later updates compare what is shown on
    // screen.
    ContenidoFila(const BuscarGaleria::Eleccion& e, int conteo, bool marcada)
        : eleccion_(e), conteo_(BuscarGaleria::textoConteo(conteo)), marcada_(marcada)
    {
        // The label lets mouse events through, so presses reach the row button beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repintarConTema(this);
    }

    void ponerConteo(int conteo)
    {
        const QString texto = BuscarGaleria::textoConteo(conteo);
        // Equal text means nothing visible changed, so the repaint is skipped.
        if (texto == conteo_)
            return;
        conteo_ = texto;
        update();
    }
    const QString& textoConteo() const { return conteo_; }

    QSize sizeHint() const override
    {
        // The height sums the title line, a 1 pixel gap and the count line, the same sum
        // `paintEvent` centres; change both together. The icon frame sets the minimum of 24, and
        // the width is 300 - 2 * 14 = 272.
        const qreal alto = QFontMetricsF(lexend(15, QFont::DemiBold)).height() + 1 + QFontMetricsF(lexend(12)).height();
        return QSize(int(MenuFiltro::ancho - 2 * MenuFiltro::relleno), int(std::ceil(std::max(alto, marcoIcono))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        qreal x = rellenoHorizontal;
        // The 18 pixel icon sits centred in its 24 pixel frame, 3 pixels in from each side, so the
        // text column starts at 14 + 24 + 12 = 50.
        pintarIon(p, eleccion_.icono, QRectF(x + (marcoIcono - icono) / 2, r.center().y() - icono / 2, icono, icono),
                  azulMarca().actual());
        x += marcoIcono + entreColumnas;
        const QFont titulo = lexend(15, QFont::DemiBold);
        const QFont pie = lexend(12);
        const qreal altoTitulo = QFontMetricsF(titulo).height();
        const qreal altoPie = QFontMetricsF(pie).height();
        qreal y = r.center().y() - (altoTitulo + 1 + altoPie) / 2;
        // A marked row gives up 16 + 8 more pixels for the check: at a width of 272 the text ends
        // at 234 instead of 258.
        const qreal derecha = r.right() - rellenoHorizontal - (marcada_ ? marca + 8 : 0);
        p.setFont(titulo);
        p.setPen(tintaPrincipal().actual());
        p.drawText(QRectF(x, y, derecha - x, altoTitulo), Qt::AlignLeft | Qt::AlignVCenter, eleccion_.titulo);
        y += altoTitulo + 1;
        p.setFont(pie);
        p.setPen(tintaTerciaria().actual());
        p.drawText(QRectF(x, y, derecha - x, altoPie), Qt::AlignLeft | Qt::AlignVCenter, conteo_);
        if (marcada_)
            pintarIon(p, QStringLiteral("checkmark"),
                      QRectF(r.right() - rellenoHorizontal - marca, r.center().y() - marca / 2, marca, marca), azulMarca().actual());
    }

private:
    BuscarGaleria::Eleccion eleccion_;
    QString conteo_;
    bool marcada_;
};

class TituloMostrar : public QWidget {
public:
    TituloMostrar() { repintarConTema(this); }
    QSize sizeHint() const override { return QSize(100, int(std::ceil(QFontMetricsF(lexend(14, QFont::DemiBold)).height()))); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(lexend(14, QFont::DemiBold));
        p.setPen(tintaSecundaria().actual());
        p.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mostrar"));
    }
};

} // namespace

MenuFiltro::MenuFiltro(std::optional<Creacion::Tipo> filtro, const QList<int>& conteos, QWidget* padre)
    : QWidget(padre, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(int(ancho));
    setFont(lexend(14));
    repintarConTema(this);
    auto* columna = new QVBoxLayout(this);
    // The bottom margin also holds the arrow, 14 + 10 = 24, so no row is laid out over the strip
    // where `paintEvent` draws it.
    columna->setContentsMargins(int(relleno), int(relleno), int(relleno), int(relleno + flecha));
    columna->setSpacing(int(espacio));
    columna->addWidget(new TituloMostrar);
    const auto& elecciones = BuscarGaleria::elecciones();
    for (int i = 0; i < int(elecciones.size()); ++i) {
        const auto& e = elecciones[i];
        // Two empty optionals compare equal, so an empty `filtro` marks a choice whose own filter
        // is empty.
        const bool marcada = e.filtro == filtro;
        // `QList::value` gives 0 for an index past the end, so a short `conteos` shows the
        // remaining rows with a count of 0.
        auto* contenido = new ContenidoFila(e, conteos.value(i), marcada);
        contenidos_ << contenido;
        auto* fila = new BotonFila(contenido, marcada, std::nullopt, radioFila, rellenoFila);
        fila->setAccessibleName(e.titulo);
        // The filter is captured by value, and the signal goes out before `close()`, so listeners
        // get `elegido` ahead of `cerrado`.
        connect(fila, &BotonFila::pulsado, this, [this, f = e.filtro] {
            emit elegido(f);
            close();
        });
        filas_ << fila;
        columna->addWidget(fila);
    }
    adjustSize();
}

void MenuFiltro::ponerConteos(const QList<int>& conteos)
{
    // The cast holds because the constructor puts only `ContenidoFila` objects in this list; the
    // header stores plain widgets since that class is local to this source file.
    for (int i = 0; i < int(contenidos_.size()); ++i)
        static_cast<ContenidoFila*>(contenidos_[i])->ponerConteo(conteos.value(i));
}

// `fila` must be a valid row index, counted in the order of the choices.
QString MenuFiltro::textoConteo(int fila) const
{
    return static_cast<ContenidoFila*>(contenidos_.value(fila))->textoConteo();
}

void MenuFiltro::mostrarSobre(QWidget* boton)
{
    // The size has to be settled first, because the position below is worked out from `width()`
    // and `height()`.
    adjustSize();
    const QPoint arriba = boton->mapToGlobal(QPoint(boton->width() / 2, 0));
    // Centred on the button with the arrow tip at its top edge: a button at x 500 that is 40 wide
    // has its centre at 520, so a 300 wide popup starts at 370.
    QPoint pos(arriba.x() - width() / 2, arriba.y() - height());
    if (QScreen* pantalla = boton->screen()) {
        const QRect zona = pantalla->availableGeometry();
        // The inner `max` keeps the upper bound from falling below the lower one on a screen
        // narrower than the popup, which `std::clamp` requires.
        pos.setX(std::clamp(pos.x(), zona.left(), std::max(zona.left(), zona.right() - width())));
        pos.setY(std::max(pos.y(), zona.top()));
    }
    move(pos);
    show();
}

void MenuFiltro::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel outline on whole pixels, and the extra 10 at the
    // bottom leaves room for the arrow.
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - flecha);
    QPainterPath forma = rectanguloRedondeado(caja, radio);
    QPainterPath punta;
    const qreal cx = caja.center().x();
    // The arrow's base starts 1 pixel inside the box, so the two shapes overlap and `united`
    // yields a single outline with no line across the base.
    punta.moveTo(cx - flecha, caja.bottom() - 1);
    punta.lineTo(cx, caja.bottom() + flecha);
    punta.lineTo(cx + flecha, caja.bottom() - 1);
    punta.closeSubpath();
    forma = forma.united(punta);
    p.fillPath(forma, superficie().actual());
    p.setPen(QPen(separador().actual(), 1));
    p.drawPath(forma);
}

void MenuFiltro::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Sent for every hide, whether a row was chosen or the popup was dismissed by a click
    // elsewhere.
    emit cerrado();
}
