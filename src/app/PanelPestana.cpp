/*
 * Shows the panel of one tab: a field for its name, a button that restores the title, and rows for
 * the tab's places and the other open tabs. Signals of the tab and the model lead to reconstruir,
 * which makes all the rows again. Keys typed in the name field pass through eventFilter, which
 * moves the mark or confirms, while clicks go straight to elegir. Both ways save the name before
 * leaving. The mark is a row number, so filas and reconstruir must list the rows in the same
 * order.
 */
#include "app/PanelPestana.h"

#include "app/LugaresConocidos.h"
#include "design/BotonBase.h"
#include "design/BotonFila.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAncho = 420;
constexpr int kRelleno = 18;
constexpr int kEspacio = 14;
constexpr int kEspacioFilas = 8;
constexpr qreal kRadio = 28;
constexpr qreal kRadioFila = 20;
constexpr int kRellenoFilaH = 16;
constexpr int kRellenoFilaV = 8;
constexpr qreal kIconoFila = 17;
constexpr qreal kMarcoIcono = 22;
constexpr qreal kIconoMarca = 16;
constexpr int kEspacioFila = 12;

// A heading of the panel: Lexend 13 semibold in the secondary ink, 2 points of air above.
class Encabezado final : public QWidget {
public:
    Encabezado(const QString& texto, QWidget* padre) : QWidget(padre), texto_(texto)
    {
        // The 2 extra points are the air above the text; paintEvent shifts the baseline by the
        // same amount.
        setFixedHeight(QFontMetrics(lexend(13, QFont::DemiBold)).height() + 2);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = lexend(13, QFont::DemiBold);
        dibujarTexto(p, QPointF(0, 2 + QFontMetricsF(f).ascent()), texto_, f, tintaSecundaria().actual());
    }

private:
    QString texto_;
};

// The content of one row: icon, title (and description), a check on the current place. The row
// button around it (`BotonFila`) draws the face and takes the clicks.
class ContenidoFila final : public QWidget {
public:
    ContenidoFila(QString icono, QString titulo, std::optional<QString> descripcion, bool actual, QWidget* padre)
        : QWidget(padre), icono_(std::move(icono)), titulo_(std::move(titulo)), descripcion_(std::move(descripcion)),
          actual_(actual)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        // The same sum as in paintEvent, so the text fits the height reserved here; a row is never
        // lower than the icon's frame.
        const qreal alto = QFontMetricsF(lexend(14)).height() + (descripcion_ ? 2 + QFontMetricsF(lexend(12)).height() : 0);
        setMinimumHeight(int(std::ceil(std::max(alto, kMarcoIcono))));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }
    // Whether the keyboard mark is on this row. The panel sets it from outside and must ask for a
    // repaint itself when the row is already showing.
    bool marcada = false;
    QSize sizeHint() const override { return QSize(300, minimumHeight()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool resaltada = marcada || actual_;
        const QRectF r = QRectF(rect()).adjusted(kRellenoFilaH, 0, -kRellenoFilaH, 0);
        qreal x = r.left();
        const QColor colorIcono = resaltada ? azulMarca().actual() : tintaSecundaria().actual();
        // The icon is centred in a wider slot: (22 − 17) / 2 leaves 2.5 on each side, and titles
        // line up whatever the icon.
        pintarIon(p, icono_, QRectF(x + (kMarcoIcono - kIconoFila) / 2, r.center().y() - kIconoFila / 2, kIconoFila, kIconoFila),
                  colorIcono);
        x += kMarcoIcono + kEspacioFila;
        // Only the current place gives up room for the check, 16 + 12 = 28, so that a long title
        // is cut short before reaching it.
        const qreal derecha = r.right() - (actual_ ? kIconoMarca + kEspacioFila : 0);
        const QFont fTitulo = lexend(14, actual_ ? QFont::DemiBold : QFont::Normal);
        const QFont fDesc = lexend(12);
        const QFontMetricsF mt(fTitulo), md(fDesc);
        const qreal alto = mt.height() + (descripcion_ ? 2 + md.height() : 0);
        qreal y = r.center().y() - alto / 2;
        dibujarTexto(p, QPointF(x, y + mt.ascent()), mt.elidedText(titulo_, Qt::ElideRight, derecha - x), fTitulo,
                     tintaPrincipal().actual());
        if (descripcion_) {
            y += mt.height() + 2;
            dibujarTexto(p, QPointF(x, y + md.ascent()), md.elidedText(*descripcion_, Qt::ElideRight, derecha - x), fDesc,
                         tintaTerciaria().actual());
        }
        if (actual_)
            pintarIon(p, QStringLiteral("checkmark"),
                      QRectF(r.right() - kIconoMarca, r.center().y() - kIconoMarca / 2, kIconoMarca, kIconoMarca),
                      azulMarca().actual());
    }

private:
    QString icono_;
    QString titulo_;
    std::optional<QString> descripcion_;
    bool actual_;
};

// A row button of the panel around its content.
BotonFila* crearFila(ContenidoFila* contenido, bool actual, int indice, QWidget* padre)
{
    auto* b = new BotonFila(contenido, actual, std::nullopt, kRadioFila, kRellenoFilaV, padre);
    // moverMarca reads these two properties back to find the marked row and to keep the current
    // place highlighted.
    b->setProperty("fila", indice);
    b->setProperty("actual", actual);
    // Clicking a row leaves the focus in the name field, where the arrow keys are handled.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Needs a tab model, a tab and a closing callback that all exist: they are used without checks.
// The panel shares ownership of nothing but its copies of `p` and `cerrar`.
PanelPestana::PanelPestana(Pestanero* pestanero, Pestanero::PestanaPtr p, std::function<void()> cerrar, QWidget* padre)
    : QWidget(padre), pestanero_(pestanero), p_(std::move(p)), cerrar_(std::move(cerrar))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kAncho);
    setFont(lexend(14));
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    columna_->setSpacing(kEspacio);
    // Ties the panel's size to its content, so it grows and shrinks as rows come and go.
    columna_->setSizeConstraint(QLayout::SetFixedSize);

    linea_ = new QLineEdit;
    // The field starts with the tab's own name if it has one, else with its title; the placeholder
    // shows the title that an emptied field goes back to.
    linea_->setText(p_->nombrePropio().value_or(p_->titulo()));
    linea_->setPlaceholderText(p_->titulo());
    // The filter sees the keys before the field does, which is how the arrows, Return and Escape
    // work the panel.
    linea_->installEventFilter(this);
    campo_ = new Campo(QStringLiteral("Nombre de la pestaña"), linea_, this);
    campo_->setFixedWidth(kAncho - 2 * kRelleno);
    columna_->addWidget(campo_);

    volver_ = new BotonTavro({BotonTavro::Tipo::texto, BotonTavro::Tamano::normal, false, false, false, 1.0},
                             EtiquetaBoton{QStringLiteral("arrow-undo"), QString(), 15}, this);
    connect(volver_, &BotonBase::pulsado, this, &PanelPestana::volverAlTitulo);
    columna_->addWidget(volver_, 0, Qt::AlignLeft);

    lista_ = new QWidget(this);
    auto* l = new QVBoxLayout(lista_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kEspacio);
    lista_->setFixedWidth(kAncho - 2 * kRelleno);
    columna_->addWidget(lista_);

    // Any of these changes the rows or the title on show. Saving the name can therefore rebuild
    // the panel in the middle of elegir.
    connect(p_.get(), &Pestanero::Pestana::nombrePropioCambio, this, &PanelPestana::reconstruir);
    connect(p_.get(), &Pestanero::Pestana::tituloCambio, this, &PanelPestana::reconstruir);
    connect(p_.get(), &Pestanero::Pestana::lugaresCambio, this, &PanelPestana::reconstruir);
    connect(p_.get(), &Pestanero::Pestana::lugarCambio, this, &PanelPestana::reconstruir);
    connect(pestanero_, &Pestanero::pestanasCambio, this, &PanelPestana::reconstruir);
    connect(linea_, &QLineEdit::textChanged, this, [this] { campo_->setEnfocado(linea_->hasFocus()); });
    repintarConTema(this);
    reconstruir();
}

QSize PanelPestana::sizeHint() const
{
    return columna_->sizeHint();
}

QList<Pestanero::PestanaPtr> PanelPestana::otras() const
{
    QList<Pestanero::PestanaPtr> l;
    for (const auto& t : pestanero_->pestanas())
        if (t->id() != p_->id())
            l << t;
    return l;
}

// Places first, then the other tabs: with 3 places and 2 other tabs, rows 0 to 2 are places and 3
// and 4 are tabs. A place is held as text and a tab as a QUuid, which is how elegir tells them
// apart.
QList<PanelPestana::Fila> PanelPestana::filas() const
{
    QList<Fila> l;
    for (const auto& lugar : p_->lugares())
        l << Fila(lugar.id);
    for (const auto& t : otras())
        l << Fila(t->id());
    return l;
}

// Leaves the text of the name field alone, so a rebuild does not disturb what is being typed.
void PanelPestana::reconstruir()
{
    volver_->setVisible(p_->nombrePropio().has_value());
    volver_->setEtiqueta(EtiquetaBoton{QStringLiteral("arrow-undo"),
                                       QStringLiteral("Volver a «") + p_->titulo() + QStringLiteral("»"), 15});
    linea_->setPlaceholderText(p_->titulo());

    auto* l = static_cast<QVBoxLayout*>(lista_->layout());
    while (QLayoutItem* item = l->takeAt(0)) {
        // Deleted later, not now: a click on one of these rows may be what led here, and the
        // button must survive its own signal.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const int nLugares = p_->lugares().size();
    // Adds a heading and an empty box under it, and returns the box's layout for the rows.
    auto seccion = [&](const QString& titulo) {
        l->addWidget(new Encabezado(titulo, lista_));
        auto* caja = new QWidget(lista_);
        auto* v = new QVBoxLayout(caja);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(kEspacioFilas);
        l->addWidget(caja);
        return v;
    };
    // Counts on through both sections, so each number matches a position in filas.
    int i = 0;
    if (nLugares > 0) {
        QVBoxLayout* v = seccion(QStringLiteral("Ir a"));
        for (const auto& lugar : p_->lugares()) {
            const auto info = lugaresConocidos(lugar.id);
            const bool actual = lugar.id == p_->lugar();
            auto* c = new ContenidoFila(info ? info->icono : QStringLiteral("ellipse"), lugar.nombre,
                                        info ? std::optional(info->descripcion) : std::nullopt, actual, nullptr);
            // With no mark set, the comparison is false for every row. The mark keeps its number
            // across a rebuild, not the place or tab it was on.
            c->marcada = marcada_ == i;
            auto* f = crearFila(c, actual || marcada_ == i, i, lista_);
            connect(f, &BotonBase::pulsado, this, [this, id = lugar.id] { elegir(Fila(id)); });
            v->addWidget(f);
            ++i;
        }
    }
    const auto demas = otras();
    if (!demas.isEmpty()) {
        QVBoxLayout* v = seccion(QStringLiteral("Pestañas abiertas"));
        for (const auto& t : demas) {
            auto* c = new ContenidoFila(t->icono().value_or(QStringLiteral("ellipse")), t->nombreVisible(), std::nullopt,
                                        false, nullptr);
            c->marcada = marcada_ == i;
            auto* f = crearFila(c, marcada_ == i, i, lista_);
            connect(f, &BotonBase::pulsado, this, [this, id = t->id()] { elegir(Fila(id)); });
            v->addWidget(f);
            ++i;
        }
    }
    // Hidden when there are no rows, so that the column leaves no gap for an empty list.
    lista_->setVisible(i > 0);
    adjustSize();
    update();
}

void PanelPestana::guardarNombre()
{
    const QString nombre = linea_->text().trimmed();
    // An empty name, or one equal to the title, clears the tab's own name, and the tab then shows
    // its title again even if that changes later.
    if (!nombre.isEmpty() && nombre != p_->titulo())
        p_->ponerNombrePropio(nombre);
    else
        p_->ponerNombrePropio(std::nullopt);
}

void PanelPestana::volverAlTitulo()
{
    // The field has to be reset here because reconstruir does not touch its text; otherwise the
    // next save would bring the old name back.
    linea_->setText(p_->titulo());
    p_->ponerNombrePropio(std::nullopt);
}

void PanelPestana::elegir(const Fila& f)
{
    guardarNombre();
    if (const QString* lugar = std::get_if<QString>(&f)) {
        // The tab's `ir` may rebuild this panel; keep what is needed on the stack.
        auto ir = p_->ir();
        auto cerrar = cerrar_;
        if (ir)
            ir(*lugar);
        cerrar();
    } else {
        // The id and the model are taken into locals first, so nothing is read from the panel
        // after editing ends.
        const QUuid id = std::get<QUuid>(f);
        Pestanero* m = pestanero_;
        m->ponerEditando(std::nullopt, Pestanero::kMuelleDelante);
        m->ponerDelante(id);
    }
}

void PanelPestana::confirmar()
{
    const QList<Fila> todas = filas();
    // The rows may have become fewer since the mark was set; a number past the end counts as no
    // mark, and confirming then just saves and closes.
    if (marcada_ && *marcada_ >= 0 && *marcada_ < todas.size()) {
        elegir(todas[*marcada_]);
        return;
    }
    guardarNombre();
    cerrar_();
}

void PanelPestana::moverMarca(int paso)
{
    const int n = filas().size();
    if (n < 1)
        return;
    // With no mark, a step down starts before the first row and a step up after the last. For 4
    // rows, down gives (−1 + 1) = 0 and up gives (4 − 1) = 3.
    const int inicio = marcada_ ? *marcada_ : (paso > 0 ? -1 : n);
    // The second remainder keeps the result from being negative: going up from row 0 of 4, −1 % 4
    // is −1, and adding 4 gives row 3.
    marcada_ = ((inicio + paso) % n + n) % n;
    for (auto* f : lista_->findChildren<BotonFila*>()) {
        const bool marcada = f->property("fila").toInt() == *marcada_;
        // The row of the current place keeps its highlight when the mark moves away.
        f->setMarcada(marcada || f->property("actual").toBool());
        for (auto* c : f->findChildren<ContenidoFila*>()) {
            c->marcada = marcada;
            c->update();
        }
    }
}

// Puts the keyboard in the name field with everything selected, so typing replaces the name.
void PanelPestana::empezar()
{
    linea_->setFocus(Qt::OtherFocusReason);
    linea_->selectAll();
    // Set by hand because the focus event that would do it does not arrive while the window is
    // inactive.
    campo_->setEnfocado(true);
}

void PanelPestana::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit inwards, so that the 1-wide outline falls wholly inside the widget and is not
    // clipped at the edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath forma = rectanguloRedondeado(r, kRadio);
    p.fillPath(forma, superficie().actual());
    p.setPen(QPen(separador().actual(), 1));
    p.drawPath(forma);
}

void PanelPestana::keyPressEvent(QKeyEvent* e)
{
    // Covers Escape when the focus is not in the name field, whose own Escape is taken by the
    // filter.
    if (e->key() == Qt::Key_Escape) {
        cerrar_();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool PanelPestana::eventFilter(QObject* o, QEvent* e)
{
    if (o == linea_) {
        // Focus changes are only noted and go on to the field, which still needs them for its
        // cursor.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            campo_->setEnfocado(e->type() == QEvent::FocusIn);
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            switch (k->key()) {
            case Qt::Key_Down:
                moverMarca(1);
                // True keeps the key from the field and from anything above it; keys not listed
                // here go on as normal typing.
                return true;
            case Qt::Key_Up:
                moverMarca(-1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                confirmar();
                return true;
            case Qt::Key_Escape:
                cerrar_();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}
