/*
 * Fits a situation and a question into the space of a card and reveals them gradually. medir()
 * picks the font sizes for a width and a height, maquetar() turns those sizes into laid-out lines
 * with their heights, and paintEvent() draws the stored result. medida_ and capas_ belong
 * together: resizeEvent() sets both, and the painting takes its gaps from one and its lines from
 * the other. The size hints run medir() too, without storing anything. The first show starts the
 * two reveals.
 */
#include "training/cards/ContenidoPregunta.h"

#include "design/ColorDinamico.h"
#include "design/EscribirseSolo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "training/cards/TextoCarta.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextLine>

#include <cmath>
#include <limits>

namespace {

constexpr int kLineasPregunta = 4;
constexpr qreal kEncogePregunta = 0.6;
constexpr qreal kRetrasoPregunta = 0.15;

} // namespace

ContenidoPregunta::ContenidoPregunta(const API::Tarjeta& t, bool compacto, bool grande, bool desplazable, QWidget* padre)
    : QWidget(padre), t_(t), compacto_(compacto), grande_(grande), desplazable_(desplazable)
{
    QSizePolicy politica(QSizePolicy::Expanding, desplazable ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    politica.setHeightForWidth(desplazable);
    setSizePolicy(politica);
    setAccessibleName(textoSituacion() + QLatin1Char('\n') + t_.pregunta);
    revelaSituacion_.alCambiar([this] { update(); });
    revelaPregunta_.alCambiar([this] { update(); });
    // The keys' colour is baked into the laid-out lines: a new appearance lays them out again.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        // The sizes stay as measured, since colour doesn't alter any height; only the lines are
        // built anew.
        capas_ = maquetar(width(), medida_.situacion, medida_.pregunta);
        update();
    });
    repintarConTema(this);
}

// Largest first: medir() stops at the first size that fits, so the order matters.
QList<qreal> ContenidoPregunta::escalera(bool compacto, bool grande)
{
    if (compacto)
        return {28, 25, 22, 19, 17, 15, 13, 11};
    if (grande)
        return {44, 40, 36, 32, 28, 24, 21, 18, 15, 13};
    return {36, 32, 28, 25, 22, 19, 16, 14, 12};
}

qreal ContenidoPregunta::tamanoPregunta(bool compacto, bool grande, bool desplazable)
{
    if (desplazable)
        return compacto ? 17 : 20;
    if (compacto)
        return 19;
    return grande ? 26 : 23;
}

QString ContenidoPregunta::textoSituacion() const
{
    if (t_.situacion.esTexto())
        return t_.situacion.textoPlano();
    QStringList filas;
    for (const API::Situacion::Linea& l : t_.situacion.listaLineas())
        filas << (l.clave ? *l.clave + QStringLiteral(": ") + l.valor : l.valor);
    return filas.join(QLatin1Char('\n'));
}

qreal ContenidoPregunta::separacionSituacion(qreal s) const
{
    return t_.situacion.esTexto() ? s * 0.14 : s * 0.35;
}

ContenidoPregunta::Capas ContenidoPregunta::maquetar(qreal ancho, qreal situacion, qreal pregunta) const
{
    Capas c;
    const QFont fs = lexend(situacion, QFont::Medium);
    if (t_.situacion.esTexto()) {
        // An empty situation adds no layer, so first() isn't called on an empty list and the
        // painting has no line to step over.
        if (!t_.situacion.textoPlano().isEmpty()) {
            c.situacion.append(TextoCarta::maquetar(t_.situacion.textoPlano(), fs, ancho, 0, situacion * 0.14));
            c.altoSituacion = TextoCarta::alto(*c.situacion.first(), situacion * 0.14);
        }
    } else {
        const auto lineas = t_.situacion.listaLineas();
        for (int i = 0; i < lineas.size(); ++i) {
            const API::Situacion::Linea& l = lineas[i];
            QList<QTextLayout::FormatRange> formatos;
            QString texto = l.valor;
            if (l.clave) {
                const QString cabeza = *l.clave + QStringLiteral(": ");
                texto = cabeza + l.valor;
                QTextLayout::FormatRange r;
                r.start = 0;
                // Covers the key and its ": " but not the value: "Edad" and "40" give "Edad: 40"
                // with the first 6 characters in the tertiary ink.
                r.length = int(cabeza.size());
                r.format.setForeground(tintaTerciaria().actual());
                formatos.append(r);
            }
            c.situacion.append(TextoCarta::maquetar(texto, fs, ancho, 0, 0, formatos));
            // The gap goes between lines, not before the first: three lines of 20 at size 20 add
            // up to 20 + 27 + 27 = 74.
            c.altoSituacion += TextoCarta::alto(*c.situacion.last()) + (i > 0 ? situacion * 0.35 : 0);
        }
    }
    const QFont fp = lexend(pregunta, QFont::DemiBold);
    c.pregunta = TextoCarta::maquetar(t_.pregunta, fp, ancho, desplazable_ ? 0 : kLineasPregunta);
    c.altoPregunta = TextoCarta::alto(*c.pregunta);
    return c;
}

// The question's size is settled first and stays fixed while the situation steps down its ladder.
// If 36 and 32 overflow and 28 fits, 28 is kept; if none fits, the smallest remains, with a height
// above the offer. That is why an offer of 0 yields the minimum height and an unlimited one the
// height at the largest size.
ContenidoPregunta::Medida ContenidoPregunta::medir(qreal ancho, qreal altoOfrecido) const
{
    Medida m;
    const qreal tope = tamanoPregunta(compacto_, grande_, desplazable_);
    m.pregunta = desplazable_ ? tope
                              : TextoCarta::ajustar(t_.pregunta, tope, QFont::DemiBold, ancho, kLineasPregunta, kEncogePregunta);
    const QList<qreal> tamanos = desplazable_ ? QList<qreal>{compacto_ ? 20.0 : 26.0} : escalera(compacto_, grande_);
    for (qreal s : tamanos) {
        const Capas c = maquetar(ancho, s, m.pregunta);
        m.situacion = s;
        m.alto = c.altoSituacion + espacio() + c.altoPregunta;
        if (m.alto <= altoOfrecido)
            break;
    }
    return m;
}

int ContenidoPregunta::heightForWidth(int ancho) const
{
    // The lines' own height: scrolling at its one size, otherwise at the ladder's largest.
    return int(std::ceil(medir(ancho, std::numeric_limits<qreal>::max()).alto));
}

qreal ContenidoPregunta::anchoDeReferencia() const
{
    // Until something has sized it, a widget's width means nothing.
    return testAttribute(Qt::WA_Resized) && width() > 0 ? width() : 340;
}

QSize ContenidoPregunta::sizeHint() const
{
    return QSize(340, heightForWidth(int(anchoDeReferencia())));
}

QSize ContenidoPregunta::minimumSizeHint() const
{
    if (desplazable_)
        return QSize(10, heightForWidth(int(anchoDeReferencia())));
    // Down to what the ladder's smallest size takes.
    return QSize(10, int(std::ceil(medir(anchoDeReferencia(), 0).alto)));
}

void ContenidoPregunta::ponerCentrada(bool centrada)
{
    if (centrada == centrada_)
        return;
    centrada_ = centrada;
    update();
}

void ContenidoPregunta::resizeEvent(QResizeEvent* e)
{
    // The heights asked for depend on the width: a new width asks again.
    if (!desplazable_ && e->oldSize().width() != width())
        updateGeometry();
    // Measured against the real height, then laid out; in this order, because the layout needs the
    // sizes in medida_.
    medida_ = medir(width(), height());
    capas_ = maquetar(width(), medida_.situacion, medida_.pregunta);
}

void ContenidoPregunta::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shown again, after a hide for instance, the text isn't revealed a second time.
    if (empezada_)
        return;
    empezada_ = true;
    const bool animar = !quieto();
    // Labelled lines count as 24 characters each whatever their length, so three of them give the
    // duration for 72.
    const int largo = t_.situacion.esTexto() ? int(t_.situacion.textoPlano().size())
                                             : 24 * int(t_.situacion.listaLineas().size());
    revelaSituacion_.ir(1, EscribirseSolo::duracion(largo), CurvaTiempo::salida(), animar, 0);
    revelaPregunta_.ir(1, EscribirseSolo::duracion(int(t_.pregunta.size())), CurvaTiempo::salida(), animar,
                       kRetrasoPregunta);
}

void ContenidoPregunta::paintEvent(QPaintEvent*)
{
    // No lines exist until the first resize has laid them out.
    if (!capas_.pregunta)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal alto = capas_.altoSituacion + espacio() + capas_.altoPregunta;
    // Text taller than the widget starts at the top instead of at a negative y.
    qreal y = centrada_ ? std::max<qreal>(0, (height() - alto) / 2) : 0;
    // Where quieto() holds, the text is drawn in full, whatever stage the reveals are at.
    const double rs = quieto() ? 1.0 : revelaSituacion_.valor();
    const double rp = quieto() ? 1.0 : revelaPregunta_.valor();
    const QColor tinta = tintaPrincipal().actual();
    for (int i = 0; i < capas_.situacion.size(); ++i) {
        const QTextLayout& capa = *capas_.situacion[i];
        if (t_.situacion.esTexto()) {
            LetrasQueAparecen::pintar(p, capa, QPointF(0, y), tinta, rs);
        } else {
            // Labelled lines carry two colours: they fade in whole.
            p.save();
            p.setOpacity(rs);
            p.setPen(tinta);
            capa.draw(&p, QPointF(0, y));
            p.restore();
        }
        // A gap follows the last line too and is taken back after the loop: with three labelled
        // lines of 20 and gaps of 7, y moves by 81 and returns to 74, the height maquetar()
        // computed.
        y += TextoCarta::alto(capa, t_.situacion.esTexto() ? medida_.situacion * 0.14 : 0) + separacionSituacion(medida_.situacion);
    }
    if (!capas_.situacion.isEmpty())
        y -= separacionSituacion(medida_.situacion);
    y += espacio();
    LetrasQueAparecen::pintar(p, *capas_.pregunta, QPointF(0, y), azulMarca().actual(), rp);
}
