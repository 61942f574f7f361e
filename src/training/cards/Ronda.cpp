/*
 * Shows the first card of a Mazo, or an engraved mark when there is none, and turns buttons and
 * keys into votes on it. An answer goes through elegir or noSe to esperarYVotar, which holds it
 * until the deck's answer window is over, and then votar hands it to the deck. The deck removes
 * the card and signals, alCambiarMazo compares what is shown with what is now first, and construir
 * swaps the parts, so a rebuild runs inside the vote that caused it. Meanwhile paintEvent draws
 * the old card leaving and seguirTransicion unveils the new one.
 */
#include "training/cards/Ronda.h"

#include "design/Aparecer.h"
#include "design/MarcaGrabada.h"
#include "design/Velo.h"
#include "platform/Preferencias.h"
#include "platform/Red.h"
#include "platform/Sensaciones.h"
#include "service/RelojServicio.h"
#include "training/cards/BotonNoSe.h"
#include "training/cards/ColumnaRespuestas.h"
#include "training/cards/ContadoresEntrenar.h"
#include "training/cards/ContenidoPregunta.h"
#include "training/cards/ListaOpciones.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kAltoContadores = 30;
constexpr qreal kSalida = 36;
// Added to the wait of a held answer so that it lands past the window: responder refuses one that
// comes even slightly early.
constexpr std::chrono::milliseconds kHolgura{20};
const QString kVibracion = QStringLiteral("vibracion");
// The veil a part of the next card fades in with, told apart from any other veil of the part.
const QString kVeloEntrada = QStringLiteral("veloEntradaRonda");

Velo* veloDeEntrada(QWidget* parte)
{
    return parte->findChild<Velo*>(kVeloEntrada, Qt::FindDirectChildrenOnly);
}

} // namespace

Ronda::Ronda(Mazo* mazo, bool compacto, bool ancha, bool conContadores, Sensaciones* sensaciones, QWidget* padre)
    : QWidget(padre), mazo_(mazo), sensaciones_(sensaciones ? sensaciones : &Sensaciones::delSistema()), compacto_(compacto),
      ancha_(ancha), suave_(1), resorte_(1)
{
    // The keys work without a click; no ring is drawn for the focus.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Expanding);
    politica.setHeightForWidth(!ancha);
    setSizePolicy(politica);
    // Made before construir runs, because arribaTarjeta and colocar leave room at the top
    // according to whether this exists.
    if (conContadores)
        contadores_ = new ContadoresEntrenar(mazo, this);
    suave_.alCambiar([this] { seguirTransicion(); });
    resorte_.alCambiar([this] { seguirTransicion(); });
    if (mazo_) {
        connect(mazo_, &Mazo::tarjetasCambiadas, this, &Ronda::alCambiarMazo);
        connect(mazo_, &Mazo::estadoCambiado, this, &Ronda::alCambiarMazo);
    }
    construir();
}

std::optional<QString> Ronda::leyendaVacia(Mazo::Estado estado)
{
    switch (estado) {
    // Without the network module, later is no better: its sentence says so (the cause, in
    // parentheses, is the counters badge's to tell; the caption is one line).
    case Mazo::Estado::sinConexion:
        if (const std::optional<QString> sinRed = Red::sinModulo()) {
            // Cuts at the first opening parenthesis and closes with a full stop, so "Sin red
            // (causa)." becomes "Sin red."; a sentence without one is returned whole.
            const qsizetype causa = sinRed->indexOf(QLatin1String(" ("));
            return causa < 0 ? *sinRed : sinRed->left(causa) + u'.';
        }
        return QStringLiteral("Vuelve más tarde");
    case Mazo::Estado::vacio: return QStringLiteral("No hay tarjetas por ahora");
    case Mazo::Estado::cargando:
    case Mazo::Estado::listo: break;
    }
    return std::nullopt;
}

void Ronda::seguirTransicion()
{
    // The clamp keeps the value usable as an opacity even if the spring passes its target.
    const qreal v = std::clamp(transicion(), 0.0, 1.0);
    for (QWidget* parte : {static_cast<QWidget*>(contenido_), static_cast<QWidget*>(columna_), static_cast<QWidget*>(lista_),
                           static_cast<QWidget*>(nose_)}) {
        if (!parte)
            continue;
        if (Velo* velo = veloDeEntrada(parte)) {
            // Deleted at once rather than later, so the next lookup by name cannot find a finished
            // veil.
            if (v >= 1)
                delete velo;
            else
                velo->ponerOpacidad(v);
        }
    }
    if (v >= 1)
        saliente_ = QPixmap();
    update();
}

void Ronda::alCambiarMazo()
{
    const auto id = mazo_ && !mazo_->tarjetas().isEmpty() ? std::optional(mazo_->tarjetas().first().id) : std::nullopt;
    const auto leyenda = mazo_ && !id ? leyendaVacia(mazo_->estado()) : std::nullopt;
    // Both deck signals land here and many change nothing on show: cards appended behind the first
    // keep its id, so the parts stay. With no card, the mark is rebuilt when its caption differs;
    // hayVacio_ tells a mark without caption from nothing built yet.
    if (id == idMostrada_ && (id || (hayVacio_ && leyenda == leyendaMostrada_)))
        return;
    construir();
}

void Ronda::construir()
{
    const bool reducido = quieto();
    const bool habiaTarjeta = idMostrada_.has_value();
    // The card that leaves is kept as a picture that slides left while it fades.
    saliente_ = QPixmap();
    // The grab has to come before the old parts are hidden, since it draws them as they stand.
    // saliente_ was emptied first so that a picture still leaving is not painted into the new one.
    // The counters lie above the zone and so do not slide.
    if (habiaTarjeta && isVisible()) {
        const int arriba = arribaTarjeta();
        const QRect zona(0, arriba, width(), std::max(0, height() - arriba));
        if (!zona.isEmpty()) {
            saliente_ = grab(zona);
            origenSaliente_ = zona.topLeft();
        }
    }
    for (QWidget* w : {static_cast<QWidget*>(contenido_), static_cast<QWidget*>(columna_),
                       static_cast<QWidget*>(lista_), static_cast<QWidget*>(nose_),
                       static_cast<QWidget*>(marca_)})
        if (w) {
            // A click on one of these parts may be what led here, through responder and its
            // signal, so deleting it now would destroy it inside its own handler. Hiding keeps it
            // off the screen until the event loop deletes it.
            w->hide();
            w->deleteLater();
        }
    contenido_ = nullptr;
    columna_ = nullptr;
    lista_ = nullptr;
    nose_ = nullptr;
    marca_ = nullptr;
    hayVacio_ = false;

    if (mazo_ && !mazo_->tarjetas().isEmpty()) {
        const API::Tarjeta t = mazo_->tarjetas().first();
        idMostrada_ = t.id;
        leyendaMostrada_.reset();
        auto elegir = [this](const API::Respuesta& r) { this->elegir(r); };
        // The wide form has columna_, the narrow one lista_ and nose_, the empty one marca_ alone;
        // colocar and heightForWidth rely on these sets.
        if (ancha_) {
            contenido_ = new ContenidoPregunta(t, compacto_, true, false, this);
            contenido_->ponerCentrada(true);
            columna_ = new ColumnaRespuestas(t, compacto_, elegir, [this] { noSe(); }, this);
        } else {
            contenido_ = new ContenidoPregunta(t, compacto_, false, true, this);
            lista_ = new ListaOpciones(t, compacto_, !compacto_, true, false, std::nullopt, elegir, this);
            nose_ = new BotonNoSe(compacto_, [this] { noSe(); }, this);
            Aparecer::aplicar(nose_, std::nullopt, int(t.opciones.size()) + 2, true);
        }
    } else {
        idMostrada_.reset();
        leyendaMostrada_ = mazo_ ? leyendaVacia(mazo_->estado()) : std::nullopt;
        hayVacio_ = true;
        marca_ = new MarcaGrabada(leyendaMostrada_, compacto_ ? 112 : 132, 14, this);
    }

    // The next card fades in while the last one leaves.
    const bool animar = habiaTarjeta && isVisible();
    conDesplazamiento_ = !reducido;
    if (animar) {
        // The mark gets no veil: when the deck runs out it appears at once, beneath no fade, while
        // the old card leaves.
        for (QWidget* parte : {static_cast<QWidget*>(contenido_), static_cast<QWidget*>(columna_),
                               static_cast<QWidget*>(lista_), static_cast<QWidget*>(nose_)})
            if (parte) {
                Velo* velo = veloDeEntrada(parte);
                if (!velo) {
                    velo = new Velo(parte);
                    velo->setObjectName(kVeloEntrada);
                }
                velo->ponerOpacidad(0);
            }
        // Both values restart from 0 but a single one is run, the curve when quieto() holds and
        // the spring otherwise.
        conResorte_ = !reducido;
        suave_.fijar(0);
        resorte_.fijar(0);
        if (reducido)
            suave_.ir(1, 0.2, CurvaTiempo::salida());
        else
            resorte_.ir(1, 0.38, 1.0);
    } else {
        suave_.fijar(1);
        resorte_.fijar(1);
    }
    // Placed before being shown, so no part appears first at a default position. Children added to
    // a visible parent stay hidden until show() is called.
    colocar();
    for (QWidget* w : {static_cast<QWidget*>(contenido_), static_cast<QWidget*>(columna_),
                       static_cast<QWidget*>(lista_), static_cast<QWidget*>(nose_),
                       static_cast<QWidget*>(marca_)})
        if (w)
            w->show();
    // The height for a given width depends on the card, so the layout has to ask again.
    updateGeometry();
    update();
}

int Ronda::arribaTarjeta() const
{
    return contadores_ ? kAltoContadores + int(espacio()) : 0;
}

int Ronda::heightForWidth(int ancho) const
{
    int alto = arribaTarjeta();
    // This sum must match the narrow branch of colocar, gaps included, or the last button falls
    // outside the height asked for.
    if (contenido_ && !ancha_) {
        const int entre = compacto_ ? 18 : 24;
        alto += contenido_->heightForWidth(ancho) + entre + lista_->height() + entre + int(BotonNoSe::alto(compacto_));
    } else {
        // The mark's size plus 80: 192 when compact, 212 otherwise.
        alto += (compacto_ ? 112 : 132) + 80;
    }
    return alto;
}

QSize Ronda::sizeHint() const
{
    return QSize(600, heightForWidth(600));
}

void Ronda::resizeEvent(QResizeEvent*)
{
    colocar();
}

void Ronda::colocar()
{
    const int W = width();
    if (contadores_)
        contadores_->setGeometry(0, 0, W, kAltoContadores);
    const int y = arribaTarjeta();
    const int resto = std::max(0, height() - y);
    if (marca_) {
        marca_->setGeometry(0, y, W, resto);
        return;
    }
    if (!contenido_)
        return;
    if (ancha_) {
        const int entre = compacto_ ? 32 : 56;
        const int anchoColumna = compacto_ ? 360 : 440;
        // At a width of 1000, not compact, the question gets 1000 - 56 - 440 = 504 and the column
        // starts at 560.
        const int izquierda = std::max(0, W - entre - anchoColumna);
        contenido_->setGeometry(0, y, izquierda, resto);
        columna_->setGeometry(izquierda + entre, y, anchoColumna, resto);
        return;
    }
    const int entre = compacto_ ? 18 : 24;
    const int altoContenido = contenido_->heightForWidth(W);
    contenido_->setGeometry(0, y, W, altoContenido);
    // The narrow parts keep their own heights whatever room is left; heightForWidth is what asks
    // for it.
    const int yLista = y + altoContenido + entre;
    lista_->setGeometry(0, yLista, W, lista_->height());
    nose_->setGeometry(0, yLista + lista_->height() + entre, W, int(BotonNoSe::alto(compacto_)));
}

void Ronda::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The focus policy merely allows focus; taking it here is what brings the keys to
    // keyPressEvent.
    setFocus(Qt::OtherFocusReason);
}

void Ronda::paintEvent(QPaintEvent*)
{
    if (saliente_.isNull())
        return;
    QPainter p(this);
    const qreal v = std::clamp(transicion(), 0.0, 1.0);
    p.setOpacity(1 - v);
    // With v at 0.25 the picture is 9 pixels to the left at opacity 0.75. Child widgets paint over
    // their parent, so the new card lies above it.
    const qreal dx = conDesplazamiento_ ? -kSalida * v : 0;
    p.drawPixmap(QPointF(origenSaliente_.x() + dx, origenSaliente_.y()), saliente_);
}

void Ronda::keyPressEvent(QKeyEvent* e)
{
    if (!mazo_ || mazo_->tarjetas().isEmpty()) {
        e->ignore();
        return;
    }
    // A reference into the deck's list: a vote may remove the card before elegir returns, so the
    // branches below leave without touching t again.
    const API::Tarjeta& t = mazo_->tarjetas().first();
    switch (e->key()) {
    case Qt::Key_Up:
        e->accept();
        noSe();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
        e->accept();
        elegir(t.tavro);
        return;
    default: break;
    }
    const QString texto = e->text();
    bool ok = false;
    const int n = texto.toInt(&ok, 10);
    // toInt would also take a sign, as in "+3", hence the digit check. With four answers, "3"
    // picks opciones[2], while "0" and "5" are passed on to the parent.
    const bool digitos = !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (ok && digitos && n >= 1 && n <= t.opciones.size()) {
        e->accept();
        elegir(t.opciones[n - 1]);
        return;
    }
    e->ignore();
}

void Ronda::elegir(const API::Respuesta& respuesta)
{
    if (!mazo_ || mazo_->tarjetas().isEmpty())
        return;
    const API::Tarjeta& t = mazo_->tarjetas().first();
    // Picking the marked answer by button or digit counts as agreeing, the same as Enter; the
    // answer itself travels only with a disagreement.
    if (respuesta == t.tavro)
        esperarYVotar(Mazo::Veredicto::agree, std::nullopt);
    else
        esperarYVotar(Mazo::Veredicto::disagree, respuesta);
}

void Ronda::noSe()
{
    if (!mazo_ || mazo_->tarjetas().isEmpty())
        return;
    esperarYVotar(Mazo::Veredicto::unsure, std::nullopt);
}

void Ronda::esperarYVotar(Mazo::Veredicto v, std::optional<API::Respuesta> r)
{
    RelojServicio& reloj = mazo_->reloj();
    // Pressed 250 ms after the card was shown, 350 ms remain and the step is set for 370. At
    // exactly 600 the vote goes at once, as responder accepts it then.
    const auto espera = Mazo::ventanaRespuesta - (reloj.monotono() - mazo_->mostradaEn());
    if (espera.count() <= 0) {
        votar(v, std::move(r));
        return;
    }
    // Held back until the window is over, and sent only if this card is still the first.
    const qint64 id = mazo_->tarjetas().first().id;
    QPointer<Ronda> yo(this);
    // Several presses within the window each leave a step. The first to vote changes the first
    // card, and the others then fail the id check, so the next card is not answered by accident.
    // The answer is held by value because the card it came from may be gone.
    reloj.programar(espera + kHolgura, this, [yo, id, v, r] {
        if (!yo || !yo->mazo_ || yo->mazo_->tarjetas().isEmpty() || yo->mazo_->tarjetas().first().id != id)
            return;
        yo->votar(v, r);
    });
}

void Ronda::votar(Mazo::Veredicto v, std::optional<API::Respuesta> r)
{
    // By the time this returns true the parts on screen are already those of the next card. A
    // refused answer is neither counted nor felt.
    if (!mazo_->responder(v, r))
        return;
    ++votos_;
    if (Preferencias::compartidas().booleano(kVibracion, true))
        sensaciones_->pedir(Sensaciones::Tipo::impacto);
}
