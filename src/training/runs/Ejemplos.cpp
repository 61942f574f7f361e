/*
 * Shows one example at a time out of a list narrowed by two filters, with tabs and pager buttons
 * as child widgets and the texts painted by hand. A change of filter, page or list ends in
 * alCambiarMostrado, which starts the fade if another example is now shown, then places the
 * children and asks for a new height and a repaint. The stored index may exceed the filtered list,
 * so its readers clamp it. disponer is the one source of geometry for the height, the painting and
 * the zones reported outside. The tabs are rebuilt only when their keys change.
 */
#include "training/runs/Ejemplos.h"

#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/PestanasGota.h"
#include "design/Tokens.h"
#include "training/runs/Parrafo.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const QString kTodos = QStringLiteral("todos");
const QString kChevron = QStringLiteral("chevron-forward");

constexpr qreal kAltoFila = 40;
constexpr qreal kEntreFila = 10;
constexpr qreal kAnchoPorTipo = 100;
constexpr qreal kAnchoPorIdioma = 92;
constexpr qreal kLadoChevron = 16;
constexpr int kLineasPregunta = 3;
constexpr qreal kEscalaMinPregunta = 0.8;
constexpr qreal kPasoLetra = 0.5;
constexpr double kRespuestaResorte = 0.3;
constexpr double kAmortiguacion = 1;

constexpr qreal kRellenoTarjeta = 14;
constexpr qreal kEntreTituloTexto = 8;
constexpr qreal kInterlineado = 3;
constexpr qreal kRadioTarjeta = 14;
constexpr qreal kOpacidadTarjeta = 0.7;
constexpr qreal kBordeDestacado = 1.5;
constexpr qreal kBorde = 1;
constexpr qreal kAnchoSugerido = 640;

qreal espacio(bool compacto) { return compacto ? 12 : 14; }
qreal letraPregunta(bool compacto) { return compacto ? 18 : 20; }
QFont fuenteAviso() { return lexend(15); }
QFont fuentePosicion() { return lexend(13, QFont::DemiBold); }
QFont fuenteTitulo() { return lexend(14, QFont::Bold); }
QFont fuenteTexto() { return lexend(14); }

// The distinct non-empty values in order of first appearance, after "todos".
template<typename Campo>
QStringList claves(const QList<ResultadosLenguaje::Ejemplo>& ejemplos, Campo campo)
{
    QStringList r{kTodos};
    for (const auto& e : ejemplos) {
        const QString& v = e.*campo;
        if (!v.isEmpty() && !r.contains(v))
            r << v;
    }
    return r;
}

QList<PestanasGota::Opcion> opciones(const QStringList& claves)
{
    QList<PestanasGota::Opcion> r;
    for (const QString& c : claves)
        r.append({c, rotularClave(c)});
    return r;
}

// The question at its own size, shrunk by up to a fifth before its third line is cut.
Parrafo componerPregunta(const QString& texto, qreal ancho, bool compacto)
{
    // Starting from 20 the sizes tried are 20, 19.5 and so on down to 16.5; the compact start of
    // 18 goes down to 14.5. The last resort, 16 or 14.4, is returned whether the text fits or not,
    // so a very long question is cut at that size.
    const qreal base = letraPregunta(compacto);
    for (qreal letra = base; letra > base * kEscalaMinPregunta; letra -= kPasoLetra) {
        Parrafo p = Parrafo::componer(texto, lexend(letra, QFont::Bold), ancho, kLineasPregunta);
        if (p.cabe)
            return p;
    }
    return Parrafo::componer(texto, lexend(base * kEscalaMinPregunta, QFont::Bold), ancho, kLineasPregunta);
}

// A small round button with the chevron, pointing back when mirrored.
class BotonChevron : public BotonTavro {
public:
    BotonChevron(bool espejo, QWidget* padre)
        : BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0}, EtiquetaBoton{}, padre)
        , espejo_(espejo)
    {
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        BotonTavro::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.6);
        const QPointF centro = cara().center();
        // The origin moves to the centre of the face before the flip, so the mirrored chevron
        // turns about its own middle and stays in place.
        p.translate(centro);
        if (espejo_)
            p.scale(-1, 1);
        pintarIon(p, kChevron, QRectF(-kLadoChevron / 2, -kLadoChevron / 2, kLadoChevron, kLadoChevron), tintaPrincipal().actual());
    }

private:
    bool espejo_;
};

} // namespace

// ---- Respuesta ----

qreal Ejemplos::Respuesta::alto(qreal ancho) const
{
    // This sum must follow the same steps as pintar: padding, title, gap, text, padding. An empty
    // text is measured as the dash that pintar draws in its place.
    const qreal interior = ancho - 2 * kRellenoTarjeta;
    const QString cuerpo = texto.isEmpty() ? QStringLiteral("\u2014") : texto;
    return kRellenoTarjeta + QFontMetricsF(fuenteTitulo()).height() + kEntreTituloTexto
           + Parrafo::componer(cuerpo, fuenteTexto(), interior, 0, kInterlineado).alto + kRellenoTarjeta;
}

void Ejemplos::Respuesta::pintar(QPainter& p, const QRectF& cuadro) const
{
    p.save();
    const QPainterPath forma = rectanguloRedondeado(cuadro, kRadioTarjeta);
    p.fillPath(forma, rellenoNeutro().actual(kOpacidadTarjeta));
    // Text that outgrows the card is cut at its rounded outline; the restore at the end lifts the
    // clip.
    p.setClipPath(forma, Qt::IntersectClip);
    const QFont ft = fuenteTitulo();
    const QFontMetricsF mt(ft);
    const qreal x = cuadro.left() + kRellenoTarjeta;
    const qreal interior = cuadro.width() - 2 * kRellenoTarjeta;
    const QString t = QFontMetricsF(ft).elidedText(titulo, Qt::ElideRight, interior);
    dibujarTexto(p, QPointF(x, cuadro.top() + kRellenoTarjeta + mt.ascent()), t, ft,
                 (destacada ? azulMarca() : tintaSecundaria()).actual());
    const QString cuerpo = texto.isEmpty() ? QStringLiteral("\u2014") : texto;
    Parrafo::componer(cuerpo, fuenteTexto(), interior, 0, kInterlineado)
        .pintar(p, QPointF(x, cuadro.top() + kRellenoTarjeta + mt.height() + kEntreTituloTexto), tintaPrincipal().actual());
    // The border lies inside the card's outline.
    const qreal grosor = destacada ? kBordeDestacado : kBorde;
    p.setPen(QPen((destacada ? azulMarca() : bordeCampo()).actual(), grosor));
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the width and the radius
    // shrinks as much: a highlighted card's 1.5 border gives an inset of 0.75 and a radius of
    // 13.25.
    p.drawPath(rectanguloRedondeado(cuadro.adjusted(grosor / 2, grosor / 2, -grosor / 2, -grosor / 2), kRadioTarjeta - grosor / 2));
    p.restore();
}

// ---- Ejemplos ----

Ejemplos::Ejemplos(const QList<Ejemplo>& ejemplos, bool compacto, QWidget* padre)
    : QWidget(padre)
    , ejemplos_(ejemplos)
    , compacto_(compacto)
{
    // Only the non-compact panel claims spare height; the compact one keeps to the height its
    // width calls for.
    QSizePolicy politica(QSizePolicy::Expanding, compacto ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    repintarConTema(this);
    fundido_.alCambiar([this] { update(); });

    // Both buttons must exist before colocar runs, since it uses them without a null check, unlike
    // the tabs.
    anterior_ = new BotonChevron(true, this);
    anterior_->setAccessibleName(QStringLiteral("Anterior"));
    connect(anterior_, &BotonTavro::pulsado, this, &Ejemplos::mostrarAnterior);
    siguiente_ = new BotonChevron(false, this);
    siguiente_->setAccessibleName(QStringLiteral("Siguiente"));
    connect(siguiente_, &BotonTavro::pulsado, this, &Ejemplos::mostrarSiguiente);

    rehacerPestanas();
    const auto primero = mostrado();
    // Set directly rather than through alCambiarMostrado, so the first example appears at once:
    // the fade value already rests at 1.
    idMostrado_ = primero ? std::optional<qint64>(primero->id) : std::nullopt;
    colocar();
}

void Ejemplos::setEjemplos(const QList<Ejemplo>& ejemplos)
{
    if (ejemplos == ejemplos_)
        return;
    // The filters and the index carry over to the new list. With index 4 and a new list of three
    // matches, the third is shown.
    ejemplos_ = ejemplos;
    rehacerPestanas();
    alCambiarMostrado();
}

QStringList Ejemplos::tipos() const
{
    return claves(ejemplos_, &Ejemplo::tipo);
}

QStringList Ejemplos::idiomas() const
{
    return claves(ejemplos_, &Ejemplo::idioma);
}

QList<Ejemplos::Ejemplo> Ejemplos::filtrados() const
{
    QList<Ejemplo> r;
    for (const Ejemplo& e : ejemplos_)
        if ((tipo_ == kTodos || e.tipo == tipo_) && (idioma_ == kTodos || e.idioma == idioma_))
            r.append(e);
    return r;
}

std::optional<Ejemplos::Ejemplo> Ejemplos::mostrado() const
{
    const QList<Ejemplo> f = filtrados();
    if (f.isEmpty())
        return std::nullopt;
    // The clamp applies to the reading only; indice_ itself stays as it was.
    return f.at(std::min<qsizetype>(indice_, f.size() - 1));
}

QString Ejemplos::textoPosicion() const
{
    const qsizetype n = filtrados().size();
    if (n == 0)
        return QString();
    // The same clamp as in mostrado, counted from one: index 4 over three matches reads "3 de 3".
    return QStringLiteral("%1 de %2").arg(std::min<qsizetype>(indice_, n - 1) + 1).arg(n);
}

void Ejemplos::ponerTipo(const QString& clave)
{
    if (clave == tipo_)
        return;
    // The key is stored before the tabs are told, so if they report the selection back, the check
    // above ends the round trip.
    tipo_ = clave;
    if (pestanasTipo_)
        pestanasTipo_->setSeleccion(clave);
    reiniciarIndice();
}

void Ejemplos::ponerIdioma(const QString& clave)
{
    if (clave == idioma_)
        return;
    idioma_ = clave;
    if (pestanasIdioma_)
        pestanasIdioma_->setSeleccion(clave);
    reiniciarIndice();
}

void Ejemplos::reiniciarIndice()
{
    indice_ = 0;
    alCambiarMostrado();
}

void Ejemplos::mostrarAnterior()
{
    const int n = int(filtrados().size());
    if (n == 0)
        return;
    // The step starts from the example on screen, not from a stored index past the end. Adding n
    // before the remainder keeps it from going negative: from 0 of 3, (0 + 3 - 1) % 3 = 2, the
    // last one.
    const int p = std::min(indice_, n - 1);
    indice_ = (p + n - 1) % n;
    alCambiarMostrado();
}

void Ejemplos::mostrarSiguiente()
{
    const int n = int(filtrados().size());
    if (n == 0)
        return;
    const int p = std::min(indice_, n - 1);
    // Wraps to the start: from 2 of 3, (2 + 1) % 3 = 0.
    indice_ = (p + 1) % n;
    alCambiarMostrado();
}

void Ejemplos::alCambiarMostrado()
{
    // Examples are told apart by id, so new text under the same id replaces the old at once,
    // without a fade. The placing below runs in either case, because the number of matches and the
    // width of the position text may have changed.
    const auto nuevo = mostrado();
    const std::optional<qint64> id = nuevo ? std::optional<qint64>(nuevo->id) : std::nullopt;
    if (id != idMostrado_) {
        // The old example fades out where it stood while the new one fades in.
        std::optional<Ejemplo> viejo;
        // The search runs over the current list, which setEjemplos has already replaced. An
        // example gone from it is not found, and then only the new one fades in.
        if (idMostrado_)
            for (const Ejemplo& e : ejemplos_)
                if (e.id == *idMostrado_)
                    viejo = e;
        saliente_ = viejo;
        idMostrado_ = id;
        // The value goes back to 0 first, so a change made during a fade starts a full one of its
        // own.
        fundido_.fijar(0);
        fundido_.ir(1, kRespuestaResorte, kAmortiguacion, !quieto());
    }
    colocar();
    updateGeometry();
    update();
}

// Called from the constructor and setEjemplos, never from a tab's own signal, which is what allows
// the plain delete: a widget destroyed inside its own signal would be used after it is gone.
// Unchanged keys keep the existing tabs.
void Ejemplos::rehacerPestanas()
{
    const bool vacio = ejemplos_.isEmpty();
    const QStringList t = vacio ? QStringList() : tipos();
    if (t != clavesTipo_) {
        delete pestanasTipo_;
        pestanasTipo_ = nullptr;
        clavesTipo_ = t;
        if (!t.isEmpty()) {
            pestanasTipo_ = new PestanasGota(opciones(t), tipo_, std::nullopt, kAltoFila, true, this);
            connect(pestanasTipo_, &PestanasGota::elegida, this, [this](const QVariant& v) { ponerTipo(v.toString()); });
            // A child created after its parent is on screen stays hidden until it is shown.
            pestanasTipo_->show();
        }
    }
    // Language tabs only when there are at least two languages to choose between.
    QStringList i = vacio ? QStringList() : idiomas();
    if (i.size() < 3)
        i.clear();
    if (i != clavesIdioma_) {
        delete pestanasIdioma_;
        pestanasIdioma_ = nullptr;
        clavesIdioma_ = i;
        if (!i.isEmpty()) {
            pestanasIdioma_ = new PestanasGota(opciones(i), idioma_, std::nullopt, kAltoFila, true, this);
            connect(pestanasIdioma_, &PestanasGota::elegida, this, [this](const QVariant& v) { ponerIdioma(v.toString()); });
            pestanasIdioma_->show();
        }
    }
}

qreal Ejemplos::arribaContenido() const
{
    // Both rows are reserved even if the second one is empty, so the question keeps its place as
    // the tabs and buttons come and go: 2 * (40 + 12) = 104 compact, 108 otherwise.
    return 2 * (kAltoFila + espacio(compacto_));
}

// Stacks everything downwards from below the two rows. Compact cards take the full width, one
// under the other. Otherwise they share a row: at a width of 640 each gets (640 - 14) / 2 = 313,
// the second starting at 327. Each keeps its own height, and the end is that of the taller.
Ejemplos::Disposicion Ejemplos::disponer(const Ejemplo& e, qreal ancho) const
{
    Disposicion d;
    const Parrafo pregunta = componerPregunta(e.pregunta, ancho, compacto_);
    d.letra = pregunta.fuente.pointSizeF();
    qreal y = arribaContenido();
    d.pregunta = QRectF(0, y, ancho, pregunta.alto);
    y += pregunta.alto + espacio(compacto_);
    const Respuesta antes{QStringLiteral("Antes"), e.antes, false};
    const Respuesta despues{QStringLiteral("Ixa"), e.despues, true};
    if (compacto_) {
        const qreal a = antes.alto(ancho);
        d.respuestas << QRectF(0, y, ancho, a);
        y += a + espacio(true);
        const qreal b = despues.alto(ancho);
        d.respuestas << QRectF(0, y, ancho, b);
        y += b;
    } else {
        const qreal mitad = std::max<qreal>(0, (ancho - espacio(false)) / 2);
        const qreal a = antes.alto(mitad);
        const qreal b = despues.alto(mitad);
        d.respuestas << QRectF(0, y, mitad, a) << QRectF(mitad + espacio(false), y, mitad, b);
        y += std::max(a, b);
    }
    d.fin = y;
    return d;
}

QRectF Ejemplos::zonaPregunta() const
{
    const auto e = mostrado();
    return e ? disponer(*e, width()).pregunta : QRectF();
}

QList<QRectF> Ejemplos::zonasRespuesta() const
{
    const auto e = mostrado();
    return e ? disponer(*e, width()).respuestas : QList<QRectF>();
}

// With no examples there are no rows, just one line of notice. With examples but no match the
// notice goes under the rows, so the filters stay within reach. Rounding up keeps the last
// fraction of a line from being cut.
int Ejemplos::heightForWidth(int ancho) const
{
    if (ejemplos_.isEmpty())
        return qCeil(QFontMetricsF(fuenteAviso()).height());
    if (const auto e = mostrado())
        return qCeil(disponer(*e, ancho).fin);
    return qCeil(arribaContenido() + QFontMetricsF(fuenteAviso()).height());
}

QSize Ejemplos::sizeHint() const
{
    return QSize(qRound(kAnchoSugerido), heightForWidth(qRound(kAnchoSugerido)));
}

void Ejemplos::resizeEvent(QResizeEvent*)
{
    colocar();
}

// Must run after each change of the position text, since its width decides where the previous
// button goes and how much is left for the language tabs.
void Ejemplos::colocar()
{
    const bool hay = !ejemplos_.isEmpty();
    const qreal ancho = width();
    if (pestanasTipo_) {
        const qreal n = clavesTipo_.size();
        const qreal w = compacto_ ? pestanasTipo_->sizeHint().width() : kAnchoPorTipo * n;
        pestanasTipo_->setGeometry(QRectF(0, 0, std::min(w, ancho), kAltoFila).toRect());
    }

    const qreal fila = kAltoFila + espacio(compacto_);
    // A single match has nowhere to page to, so the buttons and the position are hidden.
    const bool paginar = hay && filtrados().size() >= 2;
    qreal derecha = ancho;
    if (paginar) {
        const QSize lado = siguiente_->sizeHint();
        const qreal y = fila + (kAltoFila - lado.height()) / 2;
        // The second row is filled from the right. At a width of 600, with buttons 30 wide and a
        // text of 40, next goes at 570, previous at 570 - (10 + 40 + 10 + 30) = 480, and the
        // language tabs may reach 470.
        derecha -= lado.width();
        siguiente_->setGeometry(QRectF(derecha, y, lado.width(), lado.height()).toRect());
        derecha -= kEntreFila + QFontMetricsF(fuentePosicion()).horizontalAdvance(textoPosicion()) + kEntreFila + lado.width();
        anterior_->setGeometry(QRectF(derecha, y, lado.width(), lado.height()).toRect());
        derecha -= kEntreFila;
    }
    anterior_->setVisible(paginar);
    siguiente_->setVisible(paginar);

    if (pestanasIdioma_) {
        const qreal n = clavesIdioma_.size();
        const qreal w = std::min(kAnchoPorIdioma * n, std::max<qreal>(0, derecha));
        pestanasIdioma_->setGeometry(QRectF(0, fila, w, kAltoFila).toRect());
    }
}

void Ejemplos::pintarEjemplo(QPainter& p, const Ejemplo& e, qreal opacidad) const
{
    if (opacidad <= 0)
        return;
    p.save();
    p.setOpacity(opacidad);
    // The layout is made for this example, not for the shown one, because during a fade the
    // outgoing question and cards may have other heights.
    const Disposicion d = disponer(e, width());
    componerPregunta(e.pregunta, width(), compacto_).pintar(p, d.pregunta.topLeft(), tintaPrincipal().actual());
    Respuesta{QStringLiteral("Antes"), e.antes, false}.pintar(p, d.respuestas.value(0));
    Respuesta{QStringLiteral("Ixa"), e.despues, true}.pintar(p, d.respuestas.value(1));
    p.restore();
}

void Ejemplos::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont aviso = fuenteAviso();
    const QFontMetricsF ma(aviso);
    if (ejemplos_.isEmpty()) {
        dibujarTexto(p, QPointF(0, ma.ascent()), QStringLiteral("Sin ejemplos"), aviso, tintaSecundaria().actual());
        return;
    }

    // The previous button's visibility stands for the paging decision taken in colocar.
    if (anterior_->isVisible()) {
        const QFont f = fuentePosicion();
        const QFontMetricsF m(f);
        // QRect::right() is the last pixel inside, left + width - 1, so one is added to reach the
        // true edge before the gap.
        const qreal x = anterior_->geometry().right() + 1 + kEntreFila;
        const qreal centro = kAltoFila + espacio(compacto_) + kAltoFila / 2;
        dibujarTexto(p, QPointF(x, centro + (m.ascent() - m.descent()) / 2), textoPosicion(), f, tintaSecundaria().actual());
    }

    const double v = fundido_.valor();
    // The outgoing example is painted first, underneath, at the opposite opacity: at 0.3 it has
    // 0.7. From 1 on it is no longer drawn.
    if (saliente_ && v < 1)
        pintarEjemplo(p, *saliente_, 1 - v);
    if (const auto e = mostrado()) {
        pintarEjemplo(p, *e, std::clamp(v, 0.0, 1.0));
    } else {
        // The notice does not fade in; it stands at full strength while the outgoing example fades
        // beneath it.
        p.setOpacity(1);
        dibujarTexto(p, QPointF(0, arribaContenido() + ma.ascent()), QStringLiteral("Ningún ejemplo con ese filtro"), aviso,
                     tintaSecundaria().actual());
    }
}
