/*
 * Edits two lists of the document without keeping a copy of them: a change reads the list afresh,
 * alters, adds or drops one row, and writes the whole list back through cambiarCampoDeGrupo(). One
 * inner list class serves both; a Forma tells it which key to use and how to build and fill a
 * card. Writing does not redraw here: the cards, and whether the add buttons show, follow at the
 * next actualizar(). Cards stand for positions rather than for particular rows, so their callbacks
 * hold an index and act on whatever row is there at that moment.
 */
#include "presentations/editor/PanelSala.h"

#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/CampoFilas.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/ControlesShow.h"
#include "presentations/editor/ValoresCampo.h"

#include "design/Rotulo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

QList<Valor::Objeto> leerListaPublico(const Valor::Objeto& publico, const QString& clave, const QString& suelta)
{
    const auto it = publico.constFind(clave);
    // An absent key reads as an empty list, so the block need not hold the key before its first
    // row is added.
    if (it == publico.constEnd())
        return {};
    return leerFilas(*it, {ColumnaEsquema{suelta, ColumnaEsquema::Tipo::texto}});
}

Valor guardarListaPublico(const QList<Valor::Objeto>& filas)
{
    // escribirFilas() may yield no value; an explicit empty list then takes its place, because the
    // caller stores a Valor.
    return escribirFilas(filas).value_or(Valor::deLista({}));
}

GrupoCampos::GrupoCampos(const QString& titulo, QWidget* padre) : QWidget(padre)
{
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(10);
    columna_->addWidget(crearRotulo(titulo));
}

// Adds the view with no alignment, so it fills the column's width; the add buttons go through
// columna() instead, to stay at the left.
void GrupoCampos::agregar(QWidget* vista)
{
    columna_->addWidget(vista);
}

// ---------------------------------------------------------------------------------------------

// One question or link: its two fields and the button that removes it, on a tonal card.
class PanelSala::Fila : public QWidget {
public:
    Fila(QWidget* primero, QWidget* segundo, std::function<void()> quitar)
    {
        auto* capa = new QHBoxLayout(this);
        capa->setContentsMargins(14, 14, 14, 14);
        capa->setSpacing(10);
        auto* campos = new QVBoxLayout;
        campos->setSpacing(10);
        campos->addWidget(primero);
        campos->addWidget(segundo);
        // Adding the nested layout makes this card the parent of both fields. The panel's fill
        // functions search direct children only, so wrapping the fields in another widget would
        // hide them from that search.
        capa->addLayout(campos, 1);
        capa->addWidget(crearBotonIcono(QStringLiteral("close"), QStringLiteral("Quitar"), std::move(quitar)), 0, Qt::AlignTop);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is asked for at each paint, so a repaint is enough to pick up a changed
        // theme.
        p.fillPath(rectanguloRedondeado(QRectF(rect()), 18), carril().actual(0.45));
    }
};

// The cards of one list, kept by position and refilled in place.
class PanelSala::Lista : public QWidget {
public:
    // What differs between the two lists. crear builds the card for a position and wires its
    // callbacks; mostrar puts a row's data into a card that already exists, and may run many times
    // on the same one.
    struct Forma {
        QString clave;   // "preguntas" or "enlaces"
        QString suelta;  // the key of a bare element
        std::function<Fila*(Lista*, int)> crear;
        std::function<void(Fila*, const Valor::Objeto&)> mostrar;
    };

    // The panel is kept as a plain pointer and is not passed as the Qt parent; the layouts in the
    // panel's constructor set the parent later.
    Lista(PanelSala* panel, Forma forma) : panel_(panel), forma_(std::move(forma))
    {
        columna_ = new QVBoxLayout(this);
        columna_->setContentsMargins(0, 0, 0, 0);
        columna_->setSpacing(10);
    }

    // Reads the document at every call, so an edit starts from the current rows and not from what
    // the cards show. A document that is gone reads as no rows.
    QList<Valor::Objeto> filas() const
    {
        return panel_->obra_ ? leerListaPublico(panel_->obra_->leerPublico(), forma_.clave, forma_.suelta)
                             : QList<Valor::Objeto>{};
    }

    void escribir(const QList<Valor::Objeto>& filas)
    {
        if (panel_->obra_)
            panel_->obra_->cambiarCampoDeGrupo(QStringLiteral("publico"), forma_.clave, guardarListaPublico(filas));
    }

    // Row `i`'s member `clave` becomes `valor` (none removes it).
    void cambiar(int i, const QString& clave, const std::optional<Valor>& valor)
    {
        QList<Valor::Objeto> todas = filas();
        // A card can outlive its row until the next actualizar(); an edit coming from it then is
        // dropped.
        if (i >= todas.size())
            return;
        if (valor)
            todas[i].insert(clave, *valor);
        else
            todas[i].remove(clave);
        // The list is stored as one value, so the untouched rows are written back along with the
        // changed one.
        escribir(todas);
    }

    void quitar(int i)
    {
        QList<Valor::Objeto> todas = filas();
        if (i < todas.size()) {
            todas.removeAt(i);
            escribir(todas);
        }
    }

    // Matches the number of cards to the rows, then refills them all. Removing row 1 of A, B, C
    // leaves A, C: the third card goes, and cards 0 and 1 are filled with A and C. Reusing cards
    // keeps a field alive while its own edit is being shown.
    void actualizar()
    {
        const QList<Valor::Objeto> todas = filas();
        while (tarjetas_.size() > todas.size()) {
            Fila* f = tarjetas_.takeLast();
            f->hide();
            // Deletion waits for the event loop because the call may come from this card's own
            // button, whose handler would still be running. Hiding it first takes it off the
            // screen at once.
            f->deleteLater();
        }
        while (tarjetas_.size() < todas.size()) {
            // The card's index is the count before it is appended, which is the position it will
            // hold for its whole life; only the last card is ever taken away.
            Fila* f = forma_.crear(this, int(tarjetas_.size()));
            columna_->addWidget(f);
            tarjetas_.append(f);
        }
        // Both lists have the same length by now, so todas[i] exists for every card.
        for (int i = 0; i < tarjetas_.size(); ++i)
            forma_.mostrar(tarjetas_[i], todas[i]);
    }

    // A list of Fila pointers does not convert to a list of QWidget pointers, so the elements are
    // copied over; Fila stays private to the panel.
    QList<QWidget*> tarjetas() const { return QList<QWidget*>(tarjetas_.cbegin(), tarjetas_.cend()); }

private:
    PanelSala* panel_;
    Forma forma_;
    QVBoxLayout* columna_;
    QList<Fila*> tarjetas_;
};

namespace {

BotonTavro* crearAnadir()
{
    BotonTavro::Estilo e;
    e.tipo = BotonTavro::Tipo::tonal;
    e.tamano = BotonTavro::Tamano::chico;
    return new BotonTavro(e, EtiquetaBoton{QStringLiteral("add"), QStringLiteral("Añadir"), 18});
}

} // namespace

PanelSala::PanelSala(ObraEditable* obra, QWidget* padre) : QWidget(padre), obra_(obra)
{
    // The keys are captured by value in the functions below, which run long after this constructor
    // has returned.
    const QString pregunta = QStringLiteral("pregunta");
    const QString opciones = QStringLiteral("opciones");
    preguntas_ = new Lista(this, {QStringLiteral("preguntas"), pregunta,
                                  [pregunta, opciones](Lista* lista, int i) {
                                      auto* texto = new CampoTexto(QStringLiteral("Pregunta"), QString(), QString(),
                                                                   [lista, i, pregunta](QString t) {
                                                                       lista->cambiar(i, pregunta, Valor::deTexto(t));
                                                                   });
                                      auto* lineas = new CampoLineas(
                                          QStringLiteral("Opciones (una por línea; vacío: respuesta libre)"), {}, std::nullopt,
                                          [lista, i, opciones](QStringList l) { lista->cambiar(i, opciones, guardarLineas(l)); });
                                      return new Fila(texto, lineas, [lista, i] { lista->quitar(i); });
                                  },
                                  [pregunta, opciones](Fila* fila, const Valor::Objeto& datos) {
                                      // The two fields are of different classes, so the class
                                      // alone tells which one takes the question and which the
                                      // options; a child that is neither is left alone.
                                      const auto campos = fila->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                                      for (QWidget* w : campos) {
                                          if (auto* t = qobject_cast<CampoTexto*>(w))
                                              t->ponerValor(leerTexto(leerMiembro(datos, pregunta)));
                                          else if (auto* l = qobject_cast<CampoLineas*>(w))
                                              l->ponerLineas(leerLineas(leerMiembro(datos, opciones)));
                                      }
                                  }});
    const QString url = QStringLiteral("url");
    const QString texto = QStringLiteral("texto");
    enlaces_ = new Lista(this, {QStringLiteral("enlaces"), url,
                                [url, texto](Lista* lista, int i) {
                                    auto* direccion = new CampoTexto(QStringLiteral("Dirección (https://…)"), QString(),
                                                                     QStringLiteral("https://"), [lista, i, url](QString t) {
                                                                         lista->cambiar(i, url, Valor::deTexto(t));
                                                                     });
                                    // Both link fields are CampoTexto, so each carries its key as
                                    // object name, and the fill function below reads the member to
                                    // show from it. Changing the name would show the wrong member.
                                    direccion->setObjectName(url);
                                    auto* boton = new CampoTexto(QStringLiteral("Texto del botón (opcional)"), QString(), QString(),
                                                                 [lista, i, texto](QString t) {
                                                                     lista->cambiar(i, texto, Valor::deTexto(t));
                                                                 });
                                    boton->setObjectName(texto);
                                    return new Fila(direccion, boton, [lista, i] { lista->quitar(i); });
                                },
                                [](Fila* fila, const Valor::Objeto& datos) {
                                    for (auto* t : fila->findChildren<CampoTexto*>(Qt::FindDirectChildrenOnly))
                                        t->ponerValor(leerTexto(leerMiembro(datos, t->objectName())));
                                }});

    auto* botonPregunta = crearAnadir();
    anadirPregunta_ = botonPregunta;
    connect(botonPregunta, &BotonTavro::pulsado, this, [this] {
        QList<Valor::Objeto> filas = preguntas_->filas();
        // The row goes at the end of the freshly read list. The limit rests on actualizar() hiding
        // this button, not on a test here.
        filas.append({{QStringLiteral("pregunta"), Valor::deTexto(QString())}});
        preguntas_->escribir(filas);
    });
    auto* botonEnlace = crearAnadir();
    anadirEnlace_ = botonEnlace;
    connect(botonEnlace, &BotonTavro::pulsado, this, [this] {
        QList<Valor::Objeto> filas = enlaces_->filas();
        filas.append({{QStringLiteral("url"), Valor::deTexto(QStringLiteral("https://"))}});
        enlaces_->escribir(filas);
    });

    auto* grupoPreguntas = new GrupoCampos(QStringLiteral("Preguntas al unirse"));
    grupoPreguntas->agregar(crearAyuda(QStringLiteral("Dos o tres. Con opciones, se responden tocando; sin opciones, escribiendo.")));
    grupoPreguntas->agregar(preguntas_);
    grupoPreguntas->columna()->addWidget(anadirPregunta_, 0, Qt::AlignLeft);
    auto* grupoEnlaces = new GrupoCampos(QStringLiteral("Tus redes y enlaces"));
    grupoEnlaces->agregar(crearAyuda(QStringLiteral("Salen como botones al final, en el teléfono de cada persona.")));
    grupoEnlaces->agregar(enlaces_);
    grupoEnlaces->columna()->addWidget(anadirEnlace_, 0, Qt::AlignLeft);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    columna->addWidget(new Rotulo(QStringLiteral("Sala"), lexend(22, QFont::DemiBold), tintaPrincipal()));
    columna->addWidget(grupoPreguntas);
    columna->addWidget(grupoEnlaces);
    // Runs last because the buttons need a parent by now: setVisible(true) on a widget without one
    // would open it as a window.
    actualizar();
}

void PanelSala::actualizar()
{
    preguntas_->actualizar();
    enlaces_->actualizar();
    // Counts the cards, so both lists must be refreshed first. With 2 questions the button shows,
    // with 3 it hides; rows beyond the limit still get their cards.
    anadirPregunta_->setVisible(preguntas_->tarjetas().size() < maximoPreguntas);
    anadirEnlace_->setVisible(enlaces_->tarjetas().size() < maximoEnlaces);
}

QList<QWidget*> PanelSala::preguntas() const { return preguntas_->tarjetas(); }
QList<QWidget*> PanelSala::enlaces() const { return enlaces_->tarjetas(); }
