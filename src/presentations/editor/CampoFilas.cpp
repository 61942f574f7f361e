/*
 * Shows a list value as one card per row and turns each edit into a whole new value. leerFilas
 * splits valor_ into rows; a card that is edited reads them afresh, changes its own and passes
 * them through escribir to alCambiar_. Nothing on that path touches valor_: the owner has to hand
 * the result back through ponerValor, which updates the cards. Cards match rows by position and
 * start without editors, which construir adds when a card comes into view, takes the focus or is
 * asked for.
 */
#include "presentations/editor/CampoFilas.h"

#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Tokens.h"
#include "presentations/document/Rotulos.h"
#include "presentations/editor/CampoImagen.h"
#include "presentations/editor/CampoNumero.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/ControlesShow.h"
#include "presentations/editor/Elegir.h"
#include "presentations/editor/ValoresCampo.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

// Each element gives exactly one row, even a bare one when there are no columns, so a row's index
// is also its index in the stored list. With first key "texto", the list ["a", {"texto": "b"}]
// reads as two rows of the same form. Keys that have no column stay in their row.
QList<Valor::Objeto> leerFilas(const std::optional<Valor>& valor, const QList<ColumnaEsquema>& columnas)
{
    QList<Valor::Objeto> filas;
    if (!valor || !valor->esLista())
        return filas;
    for (const Valor& elemento : valor->lista()) {
        if (elemento.esObjeto())
            filas.append(elemento.objeto());
        else if (!columnas.isEmpty())
            filas.append(Valor::Objeto{{columnas.constFirst().clave, elemento}});
        else
            filas.append(Valor::Objeto{});
    }
    return filas;
}

std::optional<Valor> escribirFilas(const QList<Valor::Objeto>& filas)
{
    if (filas.isEmpty())
        return std::nullopt;
    Valor::Lista lista;
    // The loop works on a copy of each row, so the caller's rows keep their empty entries. A row
    // that loses all its entries is still written, as an empty object; that is how a row just
    // added survives until something is typed in it.
    for (Valor::Objeto fila : filas) {
        fila.removeIf([](const auto& par) { return par.value().vacio(); });
        lista.append(Valor::deObjeto(std::move(fila)));
    }
    return Valor::deLista(std::move(lista));
}

Valor guardarTextoColumna(const QString& clave, const QString& texto)
{
    // No plus sign, exponent or bare point: "1.", ".5" and "1e3" stay text.
    static const QRegularExpression patron(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (clave == u"valor" && patron.match(texto).hasMatch()) {
        const QByteArray bytes = texto.toLatin1();
        double numero = 0;
        // from_chars ignores the locale, so the point is the decimal mark everywhere. The
        // pattern's $ also matches before a final line break; then fin stops short of the end and
        // the entry stays text, as does a number out of a double's range.
        const auto [fin, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), numero);
        if (error == std::errc() && fin == bytes.constData() + bytes.size())
            return Valor::deNumero(numero);
    }
    return Valor::deTexto(texto);
}

// ---------------------------------------------------------------------------------------------

namespace {

QList<OpcionElegir> opcionesDeIcono()
{
    QList<OpcionElegir> opciones;
    // An entry with an empty name has no icon of its own to draw, so it shows "close" while its
    // value stays empty.
    for (const QString& nombre : catalogoIconos())
        opciones.append({nombre, rotularIcono(nombre), nombre.isEmpty() ? QStringLiteral("close") : nombre});
    return opciones;
}

} // namespace

// Builds the one editor that suits the column's type. The stored entry goes in through a leer
// function and edits come out through alCambiar, which each callback holds as its own copy because
// it outlives this constructor.
ColumnaDe::ColumnaDe(const ColumnaEsquema& columna, std::optional<Valor> entrada, ObraEditable* obra,
                     std::function<void(std::optional<Valor>)> alCambiar, QWidget* padre)
    : QWidget(padre), columna_(columna)
{
    const QString etiqueta = rotularCampo(columna.clave);
    const QString clave = columna.clave;
    using T = ColumnaEsquema::Tipo;
    switch (columna.tipo) {
    case T::texto:
        control_ = new CampoTexto(etiqueta, leerTexto(entrada), QString(), [alCambiar, clave](QString t) {
            alCambiar(guardarTextoColumna(clave, t));
        });
        break;
    case T::numero:
        control_ = new CampoNumero(etiqueta, leerNumero(entrada), 9, true,
                                   [alCambiar](std::optional<double> n) { alCambiar(guardarNumero(n)); });
        break;
    case T::parrafo:
        // Unlike a texto column, a paragraph is stored as text even when it reads as a number.
        control_ = new CampoArea(etiqueta, leerTexto(entrada), 64, false,
                                 [alCambiar](QString t) { alCambiar(Valor::deTexto(std::move(t))); });
        break;
    case T::interruptor:
        // Off removes the key: no false is written in a row.
        control_ = new FilaSwitch(etiqueta, leerActivo(entrada), [alCambiar](bool activo) {
            alCambiar(activo ? std::optional<Valor>(Valor::deBooleano(true)) : std::nullopt);
        });
        break;
    case T::icono:
        control_ = new Elegir(etiqueta, leerNombre(entrada), opcionesDeIcono(), true,
                              [alCambiar](QString nombre) { alCambiar(guardarNombre(nombre)); });
        break;
    case T::imagen:
        control_ = new CampoImagen(etiqueta, leerRuta(entrada), obra,
                                   [alCambiar](std::optional<QString> r) { alCambiar(guardarRuta(r)); });
        break;
    case T::lista:
        control_ = new CampoLineas(etiqueta, leerLineas(entrada), std::nullopt,
                                   [alCambiar](QStringList lineas) { alCambiar(guardarLineas(lineas)); });
        break;
    }
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    // The editors are created without a parent; adding them to the layout makes this widget their
    // owner.
    capa->addWidget(control_);
}

void ColumnaDe::ponerEntrada(const std::optional<Valor>& entrada)
{
    using T = ColumnaEsquema::Tipo;
    // Each cast relies on the constructor having made that class for the same tipo, so a new
    // column type needs its case in both switches.
    switch (columna_.tipo) {
    case T::texto: {
        auto* campo = static_cast<CampoTexto*>(control_);
        // The text being typed stays as typed while it stores as this very value: "0.0" on the
        // way to "0.05" must not turn into "0".
        if (campo->editor()->hasFocus() && guardarTextoColumna(columna_.clave, campo->editor()->text()) == entrada.value_or(Valor::deTexto({})))
            break;
        campo->ponerValor(leerTexto(entrada));
        break;
    }
    case T::numero: static_cast<CampoNumero*>(control_)->ponerValor(leerNumero(entrada)); break;
    case T::parrafo: static_cast<CampoArea*>(control_)->ponerValor(leerTexto(entrada)); break;
    case T::interruptor: static_cast<FilaSwitch*>(control_)->ponerActivo(leerActivo(entrada)); break;
    case T::icono: static_cast<Elegir*>(control_)->ponerValor(leerNombre(entrada)); break;
    case T::imagen: static_cast<CampoImagen*>(control_)->ponerRuta(leerRuta(entrada)); break;
    case T::lista: static_cast<CampoLineas*>(control_)->ponerLineas(leerLineas(entrada)); break;
    }
}

// ---------------------------------------------------------------------------------------------

// One row: its column editors, and the buttons that move and remove it.
class CampoFilas::Tarjeta : public QWidget {
public:
    // A card is built empty, as tall as its siblings, and gets its editors once it comes into
    // view (or is asked for them): a list of hundreds of rows costs only the rows on screen.
    Tarjeta(CampoFilas* campo, int fila) : campo_(campo), fila_(fila)
    {
        // Tab reaches the rows below the view too: the card builds itself and passes the focus on.
        setFocusPolicy(Qt::TabFocus);
        repintarConTema(this);
    }

    void construir()
    {
        if (construida_)
            return;
        // Set before any child exists: the work below can bring this card Move, Resize or Show
        // events, whose handler would otherwise start building again.
        construida_ = true;
        // Height and name were placeholders for the missing editors, which now supply their own.
        setMinimumHeight(0);
        setAccessibleName(QString());
        auto* capa = new QHBoxLayout(this);
        capa->setContentsMargins(14, 14, 14, 14);
        capa->setSpacing(10);
        auto* editores = new QVBoxLayout;
        editores->setSpacing(10);
        // The card keeps no copy of its row. It may be built long after mostrar last ran, so the
        // data comes from the field's current value.
        const Valor::Objeto datos = campo_->filaActual(fila_);
        for (const ColumnaEsquema& c : campo_->columnas_) {
            const QString clave = c.clave;
            auto* editor = new ColumnaDe(c, datos.contains(clave) ? std::optional<Valor>(datos.value(clave)) : std::nullopt,
                                         campo_->obra_, [this, clave](std::optional<Valor> v) { escribirColumna(clave, v); });
            editores->addWidget(editor);
            // Same order as columnas_: index i means the same column in both lists, and mostrar
            // and atarImagenes count on it.
            columnas.append(editor);
        }
        // ponerDestinoFilas may have run while this card had no editors to bind.
        atarImagenes();
        capa->addLayout(editores, 1);
        auto* botones = new QVBoxLayout;
        botones->setSpacing(6);
        subir = crearBotonIcono(QStringLiteral("arrow-up"), QStringLiteral("Subir"), [this] { mover(-1); });
        bajar = crearBotonIcono(QStringLiteral("arrow-down"), QStringLiteral("Bajar"), [this] { mover(1); });
        quitar = crearBotonIcono(QStringLiteral("close"), QStringLiteral("Quitar"), [this] {
            // With rows a, b, c, removing b on card 1 hands over a, c. Once that value comes back,
            // card 1 shows c and the last card goes, not this one.
            QList<Valor::Objeto> filas = leerFilas(campo_->valor_, campo_->columnas_);
            if (fila_ < filas.size()) {
                filas.removeAt(fila_);
                campo_->escribir(filas);
            }
        });
        for (BotonRedondo* b : {subir, bajar, quitar})
            botones->addWidget(b, 0, Qt::AlignHCenter);
        botones->addStretch(1);
        capa->addLayout(botones);
        subir->setEnabled(fila_ > 0);
        // total_ is still 0 when the field builds a card right after creating it, which leaves
        // this button off until the field calls the card's mostrar a moment later.
        bajar->setEnabled(fila_ < total_ - 1);
        // Its editors take the card's place in the tab order (new widgets join at the window's end);
        // the card itself takes the focus no more.
        QList<QWidget*> propios;
        // The focus chain is a ring, so the walk ends back at the card. The editors are collected
        // first because setTabOrder rearranges the chain being walked.
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
            if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                propios.append(w);
        // For editors A and B the calls are (card, A) and (A, B), which puts them right behind the
        // card in their present order.
        QWidget* antes = this;
        for (QWidget* w : std::as_const(propios)) {
            QWidget::setTabOrder(antes, w);
            antes = w;
        }
        setFocusPolicy(Qt::NoFocus);
        // Shown now, not on the next turn of the loop: the card may be painted or grabbed at once.
        if (isVisible()) {
            capa->activate();
            for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                w->show();
        }
    }

    void mostrar(const Valor::Objeto& datos, int total)
    {
        // Kept for construir, which may run much later and needs it for the "Bajar" button.
        total_ = total;
        if (!construida_) {
            // A screen reader reads the rows off screen too: until it has its editors, the card
            // is named by what its row holds.
            QStringList partes;
            for (const ColumnaEsquema& c : campo_->columnas_) {
                const std::optional<Valor> v = datos.contains(c.clave) ? std::optional<Valor>(datos.value(c.clave)) : std::nullopt;
                using T = ColumnaEsquema::Tipo;
                if (c.tipo == T::texto || c.tipo == T::parrafo)
                    partes << leerTexto(v);
                else if (c.tipo == T::numero && leerNumero(v))
                    partes << QLocale().toString(*leerNumero(v));
                else if (c.tipo == T::lista)
                    partes << leerLineas(v);
            }
            // Without this, "Ventas", an empty text and "12" would be read as "Ventas, , 12".
            partes.removeAll(QString());
            setAccessibleName(partes.join(QStringLiteral(", ")));
            return;
        }
        for (int i = 0; i < columnas.size(); ++i) {
            const QString clave = campo_->columnas_[i].clave;
            columnas[i]->ponerEntrada(datos.contains(clave) ? std::optional<Valor>(datos.value(clave)) : std::nullopt);
        }
        subir->setEnabled(fila_ > 0);
        bajar->setEnabled(fila_ < total - 1);
    }

    bool construida() const { return construida_; }

    // Empty, like the null buttons below, until construir runs; outside callers go through
    // columnaDe and botonDe, which build the card first.
    QList<ColumnaDe*> columnas;
    BotonRedondo* subir = nullptr;
    BotonRedondo* bajar = nullptr;
    BotonRedondo* quitar = nullptr;

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            // A card scrolled out of its area counts as visible to isVisible, but its visible
            // region is empty, so it stays unbuilt.
            if (!construida_ && isVisible() && !visibleRegion().isEmpty())
                construir();
            break;
        case QEvent::FocusIn:
            if (!construida_) {
                const bool atras = static_cast<QFocusEvent*>(e)->reason() == Qt::BacktabFocusReason;
                construir();
                // The focus goes on to the card's first (or, going back, last) editor.
                QWidget* destino = this;
                // The editors follow the card in the chain, so going back the walk rounds the
                // window's other widgets before it meets the last editor; isAncestorOf skips what
                // lies between. Ending at the card itself means that nothing in it can take the
                // focus.
                do
                    destino = atras ? destino->previousInFocusChain() : destino->nextInFocusChain();
                while (destino != this && !(isAncestorOf(destino) && destino->isVisibleTo(this)
                                             && (destino->focusPolicy() & Qt::TabFocus)));
                if (destino != this)
                    destino->setFocus(static_cast<QFocusEvent*>(e)->reason());
                return true;
            }
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), 18), carril().actual(0.45));
    }

public:
    // An import is bound, as it starts, to the row this card shows then: the card may go or show
    // another row before the import ends.
    void atarImagenes()
    {
        // An unbuilt card has no columns yet, so the loop does nothing and construir binds them
        // later.
        for (int i = 0; i < columnas.size(); ++i) {
            const ColumnaEsquema& c = campo_->columnas_[i];
            if (c.tipo == ColumnaEsquema::Tipo::imagen)
                atarImagen(static_cast<CampoImagen*>(columnas[i]->control()), c.clave);
        }
    }

private:
    void atarImagen(CampoImagen* imagen, const QString& clave)
    {
        imagen->ponerDestino(
            [this, clave]() -> CampoImagen::Destino {
                // Looked up when the destination is asked for, not when the editor is bound, so a
                // later ponerDestinoFilas counts here too.
                if (campo_->fijarFila_)
                    return campo_->fijarFila_(fila_, clave);
                // The returned function can outlive the card. The QPointer turns null when the
                // card is deleted, and the import then learns from false that its path went
                // nowhere.
                return [tarjeta = QPointer<Tarjeta>(this), clave](const QString& ruta) {
                    if (!tarjeta)
                        return false;
                    tarjeta->escribirColumna(clave, guardarRuta(ruta));
                    return true;
                };
            },
            campo_->avisar_);
    }

    void escribirColumna(const QString& clave, const std::optional<Valor>& v)
    {
        // The change starts from the stored rows and not from the editors, so the row's other keys
        // are kept, also those without a column. An empty v removes the key, as when a switch is
        // turned off.
        QList<Valor::Objeto> filas = leerFilas(campo_->valor_, campo_->columnas_);
        if (fila_ >= filas.size())
            return;
        if (v)
            filas[fila_].insert(clave, *v);
        else
            filas[fila_].remove(clave);
        campo_->escribir(filas);
    }

    void mover(int paso)
    {
        QList<Valor::Objeto> filas = leerFilas(campo_->valor_, campo_->columnas_);
        const int otra = fila_ + paso;
        // Row 0 cannot go up nor the last one down, and a card whose row has gone does nothing.
        if (fila_ >= filas.size() || otra < 0 || otra >= filas.size())
            return;
        // The rows trade places while the cards stay: on card 2 a step of -1 swaps rows 2 and 1,
        // and each card then shows its new row.
        filas.swapItemsAt(fila_, otra);
        campo_->escribir(filas);
    }

    CampoFilas* campo_;
    // Fixed for the card's life. It equals the card's index in tarjetas_, which holds because
    // cards are added and removed only at the end.
    int fila_;
    int total_ = 0;
    bool construida_ = false;
};

CampoFilas::CampoFilas(const QString& etiqueta, QList<ColumnaEsquema> columnas, std::optional<Valor> valor,
                       ObraEditable* obra, std::function<void(std::optional<Valor>)> alCambiar, QWidget* padre)
    : QWidget(padre), columnas_(std::move(columnas)), valor_(std::move(valor)), obra_(obra), alCambiar_(std::move(alCambiar))
{
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::tonal;
    estilo.tamano = BotonTavro::Tamano::chico;
    auto* anadir = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("add"), QStringLiteral("Añadir"), 18});
    anadir_ = anadir;
    connect(anadir, &BotonTavro::pulsado, this, [this] {
        QList<Valor::Objeto> filas = leerFilas(valor_, columnas_);
        filas.append(Valor::Objeto{});
        escribir(filas);
    });

    lista_ = new QVBoxLayout(this);
    lista_->setContentsMargins(0, 0, 0, 0);
    lista_->setSpacing(10);
    lista_->addWidget(crearRotulo(etiqueta));
    lista_->addWidget(anadir_, 0, Qt::AlignLeft);
    // Comes last because the cards are inserted between the label and the add button, which must
    // already be in the layout.
    mostrar();
}

void CampoFilas::ponerDestinoFilas(FijarFila fijar, std::function<void()> avisar)
{
    fijarFila_ = std::move(fijar);
    avisar_ = std::move(avisar);
    // avisar_ is handed over when a picture editor is bound, so cards that already have editors
    // are bound again.
    for (Tarjeta* t : std::as_const(tarjetas_))
        t->atarImagenes();
}

Valor::Objeto CampoFilas::filaActual(int fila) const
{
    const QList<Valor::Objeto> filas = leerFilas(valor_, columnas_);
    // A row past the end reads as empty; fila must not be negative.
    return fila < filas.size() ? filas[fila] : Valor::Objeto{};
}

void CampoFilas::escribir(const QList<Valor::Objeto>& filas)
{
    // Until ponerValor brings the result back, the field still reads the old rows. Two edits with
    // no ponerValor between them would start from the same value, and the second would undo the
    // first.
    if (alCambiar_)
        alCambiar_(escribirFilas(filas));
}

void CampoFilas::ponerValor(const std::optional<Valor>& valor)
{
    valor_ = valor;
    mostrar();
}

void CampoFilas::mostrar()
{
    const QList<Valor::Objeto> filas = leerFilas(valor_, columnas_);
    // Without a list column the cards are taken to be as tall as the first one. That card is built
    // as soon as it is created, so its size hint can stand in for the height of those still empty.
    const bool alturaFija = std::none_of(columnas_.cbegin(), columnas_.cend(), [](const ColumnaEsquema& c) {
        return c.tipo == ColumnaEsquema::Tipo::lista;
    });
    // Cards are kept by position: the one at i shows whatever row is at i now.
    while (tarjetas_.size() > filas.size()) {
        Tarjeta* t = tarjetas_.takeLast();
        // Deletion waits for the event loop; hiding the card takes it out of the layout and the
        // view now.
        t->hide();
        // The card may be the one whose button is being handled.
        t->deleteLater();
    }
    while (tarjetas_.size() < filas.size()) {
        auto* t = new Tarjeta(this, int(tarjetas_.size()));
        // As tall as a built card until it is built itself.
        if (!tarjetas_.isEmpty())
            t->setMinimumHeight(tarjetas_.constFirst()->sizeHint().height());
        // The label is item 0, so with two cards present the new one goes in at 3, just before the
        // add button. The layout also makes the field its parent.
        lista_->insertWidget(1 + int(tarjetas_.size()), t);
        tarjetas_.append(t);
        // A card whose height follows what it holds (a list of lines) is built at once: an empty one
        // of another height would move the rows below, and the scroll bar's end, once it is built.
        if (tarjetas_.size() == 1 || !alturaFija)
            t->construir();
    }
    // Runs over unbuilt cards too: they need the row for their accessible name and the total for
    // later.
    for (int i = 0; i < tarjetas_.size(); ++i)
        tarjetas_[i]->mostrar(filas[i], int(filas.size()));
    construirVisibles();
}

void CampoFilas::construirVisibles()
{
    // A hidden field has no visible region to compare with; the cards get their turn from the Show
    // event.
    if (!isVisible())
        return;
    // The part of the list on screen, once; each card is placed against it.
    const QRect vista = visibleRegion().boundingRect();
    // Both rectangles are in the field's coordinates. With 300 to 700 in view, a card from 250 to
    // 340 is built and one starting at 720 waits.
    for (Tarjeta* t : std::as_const(tarjetas_))
        if (!t->construida() && t->geometry().intersects(vista))
            t->construir();
}

void CampoFilas::seguirDesplazamiento()
{
    // The rows that scroll into view are built before they paint.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // Runs at each Show, so an area already followed is left alone; connecting again would
            // call construirVisibles twice per scroll step. The search stops at the nearest scroll
            // area.
            if (area != area_) {
                if (area_) {
                    disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
                    area_->viewport()->removeEventFilter(this);
                }
                area_ = area;
                vista_ = area->viewport();
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &CampoFilas::construirVisibles);
                // A taller view shows rows that neither moved nor changed size.
                vista_->installEventFilter(this);
            }
            return;
        }
}

QList<QWidget*> CampoFilas::tarjetas() const
{
    // Tarjeta is private to the class, so callers get plain widgets.
    return QList<QWidget*>(tarjetas_.cbegin(), tarjetas_.cend());
}

ColumnaDe* CampoFilas::columnaDe(int fila, int columna) const
{
    // value gives null for an index out of range, negative ones included, and so does the column
    // lookup below.
    Tarjeta* t = tarjetas_.value(fila);
    if (!t)
        return nullptr;
    t->construir();
    return t->columnas.value(columna);
}

BotonRedondo* CampoFilas::botonDe(int fila, int cual) const
{
    Tarjeta* t = tarjetas_.value(fila);
    if (!t)
        return nullptr;
    t->construir();
    // 0 is up, 1 is down and any other number is remove.
    return cual == 0 ? t->subir : cual == 1 ? t->bajar : t->quitar;
}

bool CampoFilas::event(QEvent* e)
{
    // ParentChange reaches only the widget that is moved. When an ancestor is put into a scroll
    // area, the next Show is what finds it.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        seguirDesplazamiento();
    return QWidget::event(e);
}

bool CampoFilas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Resize && o == vista_ && !area_.isNull())
        construirVisibles();
    // The resize is only observed: the base returns false, so the viewport still handles it.
    return QWidget::eventFilter(o, e);
}
