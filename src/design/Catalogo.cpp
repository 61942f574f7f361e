/*
 * Builds one page that shows the design controls side by side in their sizes, kinds and states.
 * The constructor does nearly all the work: it lays two fixed-width columns over the window
 * background and fills them from top to bottom, using small helpers for headings, buttons and
 * rows. What stays live afterwards is little: the two tab groups share one selection through
 * elegirPestana, the switches write back to si_ and no_, and texto() reads the one editable field.
 */
#include "design/Catalogo.h"

#include "app/base/FondoVentana.h"
#include "design/Aviso.h"
#include "design/BloqueCodigo.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Chip.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/PestanasGota.h"
#include "design/ProgresoLineal.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAncho1 = 700;
constexpr int kAncho2 = 400;
constexpr int kEntreColumnas = 28;
constexpr int kEntreItems = 18;
constexpr int kEntreBotones = 12;

// One line of text in the catalogue's own lettering.
class Texto : public QWidget {
public:
    // Font and colour are kept by value, so callers may pass temporaries. The colour is resolved
    // at each paint, and repintarConTema asks for that paint when the theme changes.
    Texto(const QString& texto, QFont fuente, const ColorDinamico& color, QWidget* padre = nullptr)
        : QWidget(padre)
        , texto_(texto)
        , fuente_(std::move(fuente))
        , color_(color)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        repintarConTema(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF m(fuente_);
        return QSizeF(m.horizontalAdvance(texto_) + 1, m.height()).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF m(fuente_);
        // Centres the line by its baseline: in a height of 20 with ascent 14 and descent 4 the
        // baseline falls at 15, so the text spans 1 to 19.
        dibujarTexto(p, QPointF(0, (height() + m.ascent() - m.descent()) / 2), texto_, fuente_, color_.actual());
    }

private:
    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
};

// Section headings are created without a parent; adding them to a column's layout gives them one.
Texto* titulo(const QString& texto)
{
    return new Texto(texto, lexend(13, QFont::DemiBold), tintaTerciaria());
}

// Fills in only the style fields the catalogue varies; flexible and escala keep their defaults, so
// these buttons stay at their natural width. The caller must add the result to a layout, which
// gives it its parent.
BotonTavro* boton(BotonTavro::Tipo tipo, BotonTavro::Tamano tamano, const EtiquetaBoton& etiqueta, bool soloIcono = false,
                  bool presionado = false)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = tamano;
    e.soloIcono = soloIcono;
    e.presionado = presionado;
    return new BotonTavro(e, etiqueta);
}

// The row has no parent yet: the column's addLayout takes it over. Zero margins keep its first
// item in line with the headings.
QHBoxLayout* fila(int espacio)
{
    auto* f = new QHBoxLayout;
    f->setSpacing(espacio);
    f->setContentsMargins(0, 0, 0, 0);
    return f;
}

} // namespace

Catalogo::Catalogo(QWidget* padre)
    : QWidget(padre)
{
    using B = BotonTavro;
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    auto* fondo = new FondoVentana;
    capa->addWidget(fondo);

    // The page's layout belongs to the background widget, so the background fills the whole
    // catalogue and the columns sit on top of it.
    auto* pagina = new QHBoxLayout(fondo);
    pagina->setContentsMargins(32, 58, 32, 32);
    pagina->setSpacing(kEntreColumnas);
    auto* izquierda = new QVBoxLayout;
    auto* derecha = new QVBoxLayout;
    for (QVBoxLayout* c : {izquierda, derecha}) {
        c->setSpacing(kEntreItems);
        c->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
    auto* col1 = new QWidget;
    // Fixed widths keep the samples the same whatever the window's size. With margins and gap the
    // page needs 32 + 700 + 28 + 400 + 32 = 1192 across, and the stretch at the end takes the
    // rest.
    col1->setFixedWidth(kAncho1);
    col1->setLayout(izquierda);
    izquierda->setContentsMargins(0, 0, 0, 0);
    auto* col2 = new QWidget;
    col2->setFixedWidth(kAncho2);
    col2->setLayout(derecha);
    derecha->setContentsMargins(0, 0, 0, 0);
    pagina->addWidget(col1, 0, Qt::AlignTop);
    pagina->addWidget(col2, 0, Qt::AlignTop);
    pagina->addStretch();

    // Left column.
    izquierda->addWidget(titulo(QStringLiteral("Botón")));
    // One row per size, each with the four kinds in the same order, so the kinds line up for
    // comparison.
    for (B::Tamano t : {B::Tamano::chico, B::Tamano::normal, B::Tamano::grande}) {
        // The icon side goes with the button: 18 for chico and 22 for the two larger sizes.
        const qreal lado = t == B::Tamano::chico ? 18 : 22;
        auto* f = fila(kEntreBotones);
        f->addWidget(boton(B::Tipo::primario, t, {QStringLiteral("send"), QStringLiteral("Primario"), lado}));
        f->addWidget(boton(B::Tipo::tonal, t, {QStringLiteral("send"), QStringLiteral("Tonal"), lado}));
        f->addWidget(boton(B::Tipo::peligro, t, {QStringLiteral("send"), QStringLiteral("Peligro"), lado}));
        // The empty first value leaves the text kind without an icon.
        f->addWidget(boton(B::Tipo::texto, t, {{}, QStringLiteral("Texto"), lado}));
        f->addStretch();
        izquierda->addLayout(f);
    }
    izquierda->addWidget(titulo(QStringLiteral("Presionado y desactivado")));
    {
        auto* f = fila(kEntreBotones);
        // The last argument sets presionado, which holds the face down with no mouse or key
        // involved. The disabled sample beside these sits half-way instead.
        f->addWidget(boton(B::Tipo::primario, B::Tamano::normal, {QStringLiteral("send"), QStringLiteral("Primario"), 22}, false, true));
        f->addWidget(boton(B::Tipo::tonal, B::Tamano::normal, {QStringLiteral("send"), QStringLiteral("Tonal"), 22}, false, true));
        auto* apagado = boton(B::Tipo::primario, B::Tamano::normal, {QStringLiteral("send"), QStringLiteral("Desactivado"), 22});
        apagado->setEnabled(false);
        f->addWidget(apagado);
        f->addStretch();
        izquierda->addLayout(f);
    }
    izquierda->addWidget(titulo(QStringLiteral("Botón de ícono")));
    {
        auto* f = fila(kEntreBotones);
        for (B::Tamano t : {B::Tamano::chico, B::Tamano::normal}) {
            const qreal lado = t == B::Tamano::chico ? 20 : 24;
            for (B::Tipo k : {B::Tipo::primario, B::Tipo::tonal, B::Tipo::peligro}) {
                const QString icono = k == B::Tipo::peligro ? QStringLiteral("close") : QStringLiteral("sparkles");
                // Icon buttons pass an empty text and set soloIcono, which makes them round and
                // drops the padding. Their icons are a little larger than in the labelled rows, 20
                // and 24.
                f->addWidget(boton(k, t, {icono, {}, lado}, true));
            }
        }
        f->addWidget(boton(B::Tipo::primario, B::Tamano::normal, {QStringLiteral("send"), {}, 24}, true, true));
        f->addStretch();
        izquierda->addLayout(f);
    }
    izquierda->addWidget(titulo(QStringLiteral("Pestañas con gota")));
    {
        auto* f = fila(kEntreItems);
        // Both groups must use the same values, 0 to 2, and start from pestana_, because
        // elegirPestana hands one number to the two of them.
        auto* texto = new PestanasGota({{0, QStringLiteral("Elegir")}, {1, QStringLiteral("Escala")}, {2, QStringLiteral("Sí o no")}},
                                       pestana_, std::nullopt, 48, false);
        texto->setFixedWidth(300);
        auto* iconos = new PestanasGota({{0, QStringLiteral("Entrenando")}, {1, QStringLiteral("Listo")}, {2, QStringLiteral("Probar")}},
                                        pestana_, QStringList{QStringLiteral("time"), QStringLiteral("checkmark"), QStringLiteral("send")},
                                        56, false);
        iconos->setFixedWidth(222);
        pestanas_ = {texto, iconos};
        for (PestanasGota* g : pestanas_) {
            // The choice arrives as a QVariant; the values given above are ints, so toInt gets
            // them back unchanged.
            connect(g, &PestanasGota::elegida, this, [this](const QVariant& v) { elegirPestana(v.toInt()); });
            f->addWidget(g, 0, Qt::AlignVCenter);
        }
        f->addStretch();
        izquierda->addLayout(f);
    }
    izquierda->addWidget(titulo(QStringLiteral("Interruptor")));
    {
        auto* f = fila(kEntreItems);
        auto* uno = new Interruptor(si_);
        auto* dos = new Interruptor(no_);
        // The members start each switch and then follow it, so they hold what is on screen.
        connect(uno, &Interruptor::cambiado, this, [this](bool v) { si_ = v; });
        connect(dos, &Interruptor::cambiado, this, [this](bool v) { no_ = v; });
        interruptores_ = {uno, dos};
        f->addWidget(uno, 0, Qt::AlignVCenter);
        f->addWidget(dos, 0, Qt::AlignVCenter);
        f->addStretch();
        izquierda->addLayout(f);
    }

    // Right column.
    derecha->addWidget(titulo(QStringLiteral("Campo")));
    // Kept as a member because texto() reads it later. Campo makes it its child, so the field owns
    // it and deletes it.
    campoTexto_ = new QLineEdit;
    campoTexto_->setPlaceholderText(QStringLiteral("¿Qué quieres saber?"));
    derecha->addWidget(new Campo(QStringLiteral("Pregunta"), campoTexto_));
    // A drawn line stands in the box instead of an input. Campo sets a font and palette on it, but
    // Texto paints with its own, and its height comes from sizeHint because it is not a QLineEdit.
    auto* enfocado = new Campo(QStringLiteral("Enfocado"), new Texto(QStringLiteral("¿Está abierta el domingo?"), lexend(15), tintaPrincipal()));
    // Campo does not watch the keyboard focus itself, so this one call leaves the halo on for as
    // long as the page lives.
    enfocado->setEnfocado(true);
    derecha->addWidget(enfocado);
    derecha->addWidget(titulo(QStringLiteral("Avisos")));
    derecha->addWidget(new Aviso(QStringLiteral("El entrenamiento se detuvo sin terminar."), Aviso::Tipo::aviso, QStringLiteral("alert-circle")));
    derecha->addWidget(new Aviso(QStringLiteral("Borrador: todavía no está calibrado."), Aviso::Tipo::nota));
    derecha->addWidget(titulo(QStringLiteral("Chip")));
    {
        auto* f = fila(8);
        // The alignment keeps each chip at its own height, centred in the row.
        f->addWidget(new Chip(QStringLiteral("Abierto")), 0, Qt::AlignVCenter);
        f->addWidget(new Chip(QStringLiteral("Se abstiene"), true), 0, Qt::AlignVCenter);
        f->addStretch();
        derecha->addLayout(f);
    }
    derecha->addWidget(titulo(QStringLiteral("Progreso")));
    derecha->addWidget(new ProgresoLineal(0.68, azulMarca(), 10));
    derecha->addWidget(titulo(QStringLiteral("Código")));
    auto* codigo = new BloqueCodigo(QStringLiteral("época 2 · paso 5100/7464 · pérdida 0.9136\nfuente artefactos/lados.jsonl: train 1800"));
    codigo->setFixedHeight(80);
    derecha->addWidget(codigo);
}

// Returns what the field holds at the time of the call; the placeholder is not part of it, so an
// untouched field gives an empty string.
QString Catalogo::texto() const
{
    return campoTexto_->text();
}

void Catalogo::elegirPestana(int valor)
{
    pestana_ = valor;
    // Goes to both groups, the one that was clicked included, so a choice in either shows in the
    // two.
    for (PestanasGota* g : pestanas_)
        g->setSeleccion(valor);
}
