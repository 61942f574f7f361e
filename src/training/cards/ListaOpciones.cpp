/*
 * Shows a card's options as a grid of buttons and reports the one pressed through `elegir_`.
 * `alturas`, `columnas` and `altoGrilla` hold the sizing rules; `ofrecerAlto` picks a height with
 * them and rebuilds the buttons, and `colocar` places them. In demonstration mode presses do
 * nothing, veils dim the options that are not highlighted, and the highlighted one swells with
 * `late_`. For that swell the widget outgrows the place its layout gave it, so `lugar_` keeps the
 * layout's rectangle and `conHolgura_` the enlarged one.
 */
#include "training/cards/ListaOpciones.h"

#include "design/Aparecer.h"
#include "design/BotonFila.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/MarcaModelo.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "training/cards/EstiloOpcion.h"
#include "training/cards/TextoCarta.h"

#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace {

constexpr qreal kEspacio = 10;
constexpr qreal kRelleno = 14;
constexpr qreal kEntre = 12;
constexpr qreal kRanura = 20;
constexpr qreal kEstrella = 18;
constexpr qreal kInsignia = 26;
constexpr qreal kHueco = 4;
constexpr qreal kAtenuada = 0.4;
constexpr qreal kCrece = 0.04;

// The inside of one answer button: star slot, number badge, label, trailing star.
class EtiquetaOpcion final : public QWidget {
public:
    EtiquetaOpcion(QString texto, std::optional<int> numero, bool esTavro, bool desplazable, qreal letra, QWidget* padre = nullptr)
        : QWidget(padre), texto_(std::move(texto)), numero_(numero), esTavro_(esTavro), desplazable_(desplazable), letra_(letra)
    {
        repintarConTema(this);
    }

    QSize sizeHint() const override { return QSize(240, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal cy = height() / 2.0;
        qreal x = kRelleno;
        qreal fin = width() - kRelleno;
        if (desplazable_) {
            if (esTavro_)
                pintarIon(p, iconoModelo(), QRectF(x + 1, cy - kEstrella / 2, kEstrella, kEstrella), azulMarca().actual());
            // The slot is skipped for every option, with or without the star, so that numbers and
            // labels line up down the list: the number starts at 14 + 20 + 12 = 46.
            x += kRanura + kEntre;
        }
        if (numero_) {
            const QRectF c(x, cy - kInsignia / 2, kInsignia, kInsignia);
            p.setPen(Qt::NoPen);
            p.setBrush(esTavro_ ? azulMarca().actual() : carril().actual());
            p.drawEllipse(c);
            p.setFont(lexend(13, QFont::Bold));
            p.setPen(esTavro_ ? sobreAzul().actual() : tintaSecundaria().actual());
            p.drawText(c, Qt::AlignCenter, QString::number(*numero_));
            x += kInsignia + kEntre;
        }
        // Without scrolling the star sits at the right end and no slot is reserved: the label's
        // room shrinks just for the model's option.
        if (!desplazable_ && esTavro_) {
            pintarIon(p, iconoModelo(), QRectF(fin - kEstrella, cy - kEstrella / 2, kEstrella, kEstrella), azulMarca().actual());
            fin -= kEstrella + kEntre;
        }
        const qreal ancho = std::max<qreal>(1, fin - kHueco - x);
        // The size is sought with the same weight, width and two-line limit that the layout below
        // uses; change them together, or the text is fitted for a shape it is not drawn in.
        const qreal s = TextoCarta::ajustar(texto_, letra_, QFont::DemiBold, ancho, 2, 0.7);
        const auto capa = TextoCarta::maquetar(texto_, lexend(s, QFont::DemiBold), ancho, 2);
        p.setPen(tintaPrincipal().actual());
        capa->draw(&p, QPointF(x, cy - TextoCarta::alto(*capa) / 2));
    }

private:
    QString texto_;
    std::optional<int> numero_;
    bool esTavro_;
    bool desplazable_;
    qreal letra_;
};

} // namespace

ListaOpciones::ListaOpciones(const API::Tarjeta& t, bool compacto, bool numeros, bool desplazable, bool demo,
                             std::optional<API::Respuesta> resaltada, std::function<void(const API::Respuesta&)> elegir, QWidget* padre)
    : QWidget(padre), t_(t), compacto_(compacto), numeros_(numeros), desplazable_(desplazable), demo_(demo),
      resaltada_(std::move(resaltada)), alto_(alturas(compacto, desplazable).first()), elegir_(std::move(elegir))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < t_.opciones.size(); ++i)
        botones_.append(crearBoton(i, !demo_));
    aplicarOpacidades();
    fijarAlto();
}

// The layout gives the grid's height; in demonstration mode the list is then grown past it by the
// swell's room, so its height is not fixed there.
void ListaOpciones::fijarAlto()
{
    const int alto = int(std::ceil(altoGrilla(int(t_.opciones.size()), desplazable_, alto_)));
    if (demo_)
        updateGeometry();
    else
        setFixedHeight(alto);
}

QMargins ListaOpciones::holgura() const
{
    if (!demo_)
        return {};
    const int cols = columnas(int(botones_.size()), desplazable_);
    // Measured from the layout's place, because `width()` already includes the margins once they
    // are applied and would make them grow again. A single 310-wide button swells by 310 × 0.04 /
    // 2 = 6.2 on each side, rounded up to 7 plus 1 spare, so 8; at 62 high, 1.24 gives 3.
    const int ancho = lugar_.isValid() ? lugar_.width() : width();
    const qreal boton = std::max<qreal>(10, (ancho - (cols - 1) * kEspacio) / cols);
    const int h = int(std::ceil(boton * kCrece / 2)) + 1;
    const int v = int(std::ceil(alto_ * kCrece / 2)) + 1;
    return QMargins(h, v, h, v);
}

// A new place from the layout: take it with the room around it.
void ListaOpciones::ajustarHolgura()
{
    // `setGeometry` below can send move and resize events that lead back here. `ajustando_` stops
    // that nested call, and the comparison with `conHolgura_` stops an event that arrives later
    // for the geometry set here. Without them the enlarged rectangle would be taken for a new
    // place and enlarged again.
    if (!demo_ || ajustando_ || geometry() == conHolgura_)
        return;
    lugar_ = geometry();
    conHolgura_ = lugar_.marginsAdded(holgura());
    ajustando_ = true;
    setGeometry(conHolgura_);
    ajustando_ = false;
}

void ListaOpciones::moveEvent(QMoveEvent*)
{
    ajustarHolgura();
}

BotonFila* ListaOpciones::crearBoton(int i, bool entrada)
{
    const API::Respuesta& o = t_.opciones[i];
    const bool esTavro = o == t_.tavro;
    const bool conNumero = i < 9 && numeros_;
    // In the fixed, non-compact form the heights 62 and 54 take 17 and the heights 46 and 40 take
    // 15.
    const qreal letra = compacto_ ? 15 : (desplazable_ ? 17 : (alto_ > 50 ? 17 : 15));
    const QString texto = etiqueta(o, t_.lang);
    auto* e = new EtiquetaOpcion(texto, conNumero ? std::optional(i + 1) : std::nullopt, esTavro, desplazable_, letra);
    BotonFila* b = EstiloOpcion{alto_}.crear(e, this);
    b->setAccessibleName(texto + (esTavro ? QStringLiteral(", lo que diría Tavro") : QString()));
    b->setToolTip(conNumero ? QString::number(i + 1) : QString());
    // The option is captured by value, so the button does not depend on the reference into
    // `t_.opciones`.
    connect(b, &BotonFila::pulsado, this, [this, o] {
        if (!demo_ && elegir_)
            elegir_(o);
    });
    if (entrada)
        Aparecer::aplicar(b, std::nullopt, i + 2, true);
    return b;
}

int ListaOpciones::columnas(int n, bool desplazable)
{
    // Without scrolling, 6 options still make one column and 7 make two.
    return desplazable || n <= 6 ? 1 : 2;
}

QList<qreal> ListaOpciones::alturas(bool compacto, bool desplazable)
{
    // The order matters: the constructor starts from the first height and `ofrecerAlto` takes the
    // first that fits, falling back on the last. Keep each list non-empty and largest first.
    if (desplazable)
        return {compacto ? 52.0 : 58.0};
    return compacto ? QList<qreal>{56, 48, 42, 36} : QList<qreal>{62, 54, 46, 40};
}

qreal ListaOpciones::altoGrilla(int n, bool desplazable, qreal h)
{
    // Rows are rounded up: 7 options in two columns make (7 + 1) / 2 = 4 rows, so 4 × 62 + 3 × 10
    // = 278 at height 62. No options make no rows and a height of 0.
    const int filas = (n + columnas(n, desplazable) - 1) / columnas(n, desplazable);
    return filas <= 0 ? 0 : filas * h + (filas - 1) * kEspacio;
}

QString ListaOpciones::etiqueta(const API::Respuesta& r, const QString& lang)
{
    switch (r.caso()) {
    case API::Respuesta::Caso::si: return lang == u"en" ? QStringLiteral("Yes") : QStringLiteral("Sí");
    case API::Respuesta::Caso::no: return QStringLiteral("No");
    case API::Respuesta::Caso::nombre: break;
    }
    return r.texto();
}

void ListaOpciones::ofrecerAlto(qreal alto)
{
    const int n = int(t_.opciones.size());
    const QList<qreal> escalera = alturas(compacto_, desplazable_);
    // The smallest height stands when none fits, so the grid can exceed the offer. Five options in
    // one column with 300 offered: 62 needs 350, 54 needs 310, 46 needs 270, so 46 is chosen.
    qreal elegido = escalera.last();
    for (qreal h : escalera)
        if (altoGrilla(n, desplazable_, h) <= alto) {
            elegido = h;
            break;
        }
    if (elegido == alto_)
        return;
    // The label's size follows the height: rebuild the buttons at the new one.
    alto_ = elegido;
    for (int i = 0; i < botones_.size(); ++i) {
        // Before the first show the entrance still plays; later a new height just swaps them.
        BotonFila* b = crearBoton(i, !demo_ && !isVisible());
        // A child added to a parent that is already visible stays hidden until shown. The old
        // button is then deleted at once, so pointers taken from the list before this call are no
        // longer valid.
        b->show();
        delete botones_[i];
        botones_[i] = b;
    }
    // The new buttons carry no veil yet, so the opacities have to be applied again before they are
    // placed at the new height.
    aplicarOpacidades();
    fijarAlto();
    colocar();
}

void ListaOpciones::ponerResaltada(std::optional<API::Respuesta> resaltada)
{
    if (resaltada == resaltada_)
        return;
    resaltada_ = std::move(resaltada);
    aplicarOpacidades();
    colocar();
}

void ListaOpciones::ponerLate(double late)
{
    if (late == late_)
        return;
    late_ = late;
    colocar();
}

qreal ListaOpciones::opacidad(int i) const
{
    if (!demo_)
        return 1;
    // In a demonstration with nothing highlighted, all options are dimmed to 0.4.
    return resaltada_ && i >= 0 && i < t_.opciones.size() && t_.opciones[i] == *resaltada_ ? 1 : kAtenuada;
}

qreal ListaOpciones::escala(int i) const
{
    // With `late_` at 0 the button keeps its size; at 1 it reaches 1.04, the growth that `holgura`
    // leaves room for.
    return resaltada_ && i >= 0 && i < t_.opciones.size() && t_.opciones[i] == *resaltada_ ? 1 + kCrece * late_ : 1;
}

void ListaOpciones::aplicarOpacidades()
{
    if (!demo_)
        return;
    for (int i = 0; i < botones_.size(); ++i) {
        // Named, so that no other veil of the button is taken for it.
        const QString nombre = QStringLiteral("veloDemostracion");
        // An existing veil is reused, so repeated calls change its opacity instead of stacking
        // veils.
        auto* velo = botones_[i]->findChild<Velo*>(nombre, Qt::FindDirectChildrenOnly);
        if (!velo) {
            velo = new Velo(botones_[i]);
            velo->setObjectName(nombre);
        }
        velo->ponerOpacidad(opacidad(i));
    }
}

QSize ListaOpciones::sizeHint() const
{
    // The swell's room is left out on purpose: the layout reserves the grid alone, and
    // `ajustarHolgura` adds the margins around it.
    return QSize(300, int(std::ceil(altoGrilla(int(t_.opciones.size()), desplazable_, alto_))));
}

QSize ListaOpciones::minimumSizeHint() const
{
    return QSize(10, sizeHint().height());
}

void ListaOpciones::resizeEvent(QResizeEvent*)
{
    // The place must be updated first, since `colocar` reads its margins from `holgura`, which
    // depends on `lugar_`.
    ajustarHolgura();
    colocar();
}

void ListaOpciones::colocar()
{
    const int n = int(botones_.size());
    const int cols = columnas(n, desplazable_);
    const QMargins m = holgura();
    // Taking the margins off again gives the width of the layout's place, so buttons at rest sit
    // where they would without the extra room.
    const qreal ancho = std::max<qreal>(10, (width() - m.left() - m.right() - (cols - 1) * kEspacio) / cols);
    for (int i = 0; i < n; ++i) {
        const int fila = i / cols, col = i % cols;
        QRectF r(m.left() + col * (ancho + kEspacio), m.top() + fila * (alto_ + kEspacio), ancho, alto_);
        const qreal k = escala(i);
        if (k != 1) {
            // Scaled about its centre, the button grows equally on opposite sides: 300 × 62 at
            // 1.04 becomes 312 × 64.48, with 6 more on the left and on the right. Its neighbours
            // stay put.
            const QPointF c = r.center();
            r = QRectF(c.x() - r.width() * k / 2, c.y() - r.height() * k / 2, r.width() * k, r.height() * k);
        }
        botones_[i]->setGeometry(r.toRect());
    }
}
