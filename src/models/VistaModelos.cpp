/*
 * Shows two lists under one search box: the runs going on, taken from the Vigia, and the models of
 * the library, read by a coroutine. Each source has its own path to the screen, mostrarVivas for
 * runs and cargar through ponerBiblioteca to mostrarModelos for the library, and a new search text
 * runs both lists again. The models shown are kept as positions in the library last read, so
 * library, index and positions must change together. The grid is told which strip of it is visible
 * whenever scrolling, resizing or new content may have moved it.
 */
#include "models/VistaModelos.h"

#include "design/Aparecer.h"
#include "design/BotonFila.h"
#include "design/Campo.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "models/BotonIcono.h"
#include "models/FilasModelos.h"
#include "models/HojaModelo.h"
#include "models/ProbarModelo.h"
#include "models/RejillaModelos.h"
#include "service/API.h"
#include "service/Vigia.h"
#include "settings/base/Cargando.h"
#include "settings/base/Refrescar.h"
#include "settings/base/TextoAjuste.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximo = 1100;
constexpr int kLados = 28;
constexpr int kLadosEstrecho = 16;
constexpr int kEstrecho = 500;
constexpr int kDosColumnas = 760;
constexpr int kArriba = 8;
constexpr int kAbajo = 32;
constexpr int kEntreBloques = 24;
const QString kClave = QStringLiteral("modelos");

// A titled section: the title in Lexend 22 bold, then the content, 12 apart.
QWidget* bloque(const QString& titulo, QVBoxLayout** contenido)
{
    auto* w = new QWidget;
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(12);
    auto* t = new TextoAjuste(titulo, lexend(22, QFont::Bold), tintaPrincipal());
    t->setLineas(1);
    c->addWidget(t);
    *contenido = new QVBoxLayout;
    (*contenido)->setContentsMargins(0, 0, 0, 0);
    (*contenido)->setSpacing(12);
    // The caller receives only the inner layout, so it can insert at index 0 or empty it without
    // touching the title.
    c->addLayout(*contenido);
    return w;
}

} // namespace

QString VistaModelos::textoSinModelos()
{
    return QString::fromUtf8("Todavía no hay modelos en la biblioteca. Cada entrenamiento que termina llega aquí.");
}

QString VistaModelos::textoSinCoincidencias(const QString& busqueda)
{
    // Only the message trims the text; the filters receive the search as typed.
    return QString::fromUtf8("Ningún modelo coincide con «") + ProbarModelo::recortarBlancos(busqueda) + QString::fromUtf8("».");
}

VistaModelos::VistaModelos(Vigia* vigia, AbrirCorrida abrirCorrida, QWidget* padre)
    : QWidget(padre), vigia_(vigia), abrirCorrida_(std::move(abrirCorrida))
{
    setAttribute(Qt::WA_TranslucentBackground);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    area_->setAutoFillBackground(false);
    lienzo_ = new QWidget;
    lienzo_->setAutoFillBackground(false);
    auto* horizontal = new QHBoxLayout(lienzo_);
    horizontal->setContentsMargins(kLados, kArriba, kLados, kAbajo);
    columna_ = new QWidget;
    columna_->setMaximumWidth(kAnchoMaximo);
    auto* columna = new QVBoxLayout(columna_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEntreBloques);
    horizontal->addStretch(1);
    // The weights 1, 1000 and 1 give the column nearly all the width until it reaches its maximum;
    // beyond that the two stretches share the rest and keep it centred.
    horizontal->addWidget(columna_, 1000);
    horizontal->addStretch(1);
    area_->setWidget(lienzo_);
    // The scroll area paints its widget with the default palette; the window colour shows through instead.
    lienzo_->setAutoFillBackground(false);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &VistaModelos::mostrarCeldas);

    // The search.
    auto* filaBusqueda = new QWidget;
    auto* fb = new QHBoxLayout(filaBusqueda);
    fb->setContentsMargins(0, 0, 0, 0);
    fb->setSpacing(10);
    lupa_ = new Ion(QStringLiteral("search"), 18, tintaTerciaria());
    fb->addWidget(lupa_, 0, Qt::AlignVCenter);
    linea_ = new QLineEdit;
    linea_->setPlaceholderText(QStringLiteral("Buscar modelos"));
    linea_->setClearButtonEnabled(false);
    linea_->setFrame(false);
    linea_->installEventFilter(this);
    fb->addWidget(linea_, 1, Qt::AlignVCenter);
    borrar_ = new BotonIcono(QStringLiteral("close"), 16, tintaSecundaria(), QString::fromUtf8("Borrar búsqueda"));
    borrar_->hide();
    fb->addWidget(borrar_, 0, Qt::AlignVCenter);
    campo_ = new Campo(std::nullopt, filaBusqueda);
    columna->addWidget(campo_);
    Aparecer::aplicar(campo_, kClave, 0, false);
    // Typing and the clear button both end in setBusqueda, which keeps the field and busqueda_
    // equal.
    connect(linea_, &QLineEdit::textChanged, this, &VistaModelos::setBusqueda);
    connect(borrar_, &BotonIcono::pulsado, this, [this] { setBusqueda(QString()); });

    // The runs going on now.
    bloqueVivos_ = bloque(QStringLiteral("Entrenando ahora"), &filasVivas_);
    bloqueVivos_->hide();
    columna->addWidget(bloqueVivos_);
    Aparecer::aplicar(bloqueVivos_, kClave, 1, false);

    // The library.
    QWidget* bloqueModelos = bloque(QStringLiteral("Modelos"), &contenidoModelos_);
    mensaje_ = new TextoAjuste(QString(), lexend(15), tintaSecundaria());
    mensaje_->hide();
    // The texts stand 4 points in from the grid's edges.
    auto* margenMensaje = new QHBoxLayout;
    margenMensaje->setContentsMargins(4, 0, 4, 0);
    margenMensaje->addWidget(mensaje_);
    contenidoModelos_->addLayout(margenMensaje);
    rejilla_ = new RejillaModelos;
    contenidoModelos_->addWidget(rejilla_);
    connect(rejilla_, &RejillaModelos::elegido, this, &VistaModelos::abrirModelo);
    // The runs block coming or going moves the grid: its visible rows change with it.
    rejilla_->installEventFilter(this);
    columna->addWidget(bloqueModelos);
    columna->addStretch(1);

    if (vigia_)
        connect(vigia_, &Vigia::corridasCambio, this, &VistaModelos::mostrarVivas);
    // Passing this view as the context ties the callback to its lifetime.
    instalarRefresco(this, [this] { QCoro::connect(cargar(), this, [] {}); });
    mostrarVivas();
    mostrarModelos();
}

void VistaModelos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored; only a show made by the program reads the library again.
    if (!e->spontaneous())
        QCoro::connect(cargar(), this, [] {});
}

void VistaModelos::resizeEvent(QResizeEvent*)
{
    colocar();
}

void VistaModelos::colocar()
{
    // The scroll area is in no layout of this view, so its size is set here by hand. Both width
    // limits are strict: 500 already takes the wide margins, while 760 still gives one column and
    // 761 gives two.
    area_->setGeometry(rect());
    const int lados = width() < kEstrecho ? kLadosEstrecho : kLados;
    lienzo_->layout()->setContentsMargins(lados, kArriba, lados, kAbajo);
    rejilla_->setColumnas(width() > kDosColumnas ? 2 : 1);
    mostrarCeldas();
}

bool VistaModelos::eventFilter(QObject* o, QEvent* e)
{
    if (o == linea_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        const bool dentro = e->type() == QEvent::FocusIn;
        campo_->setEnfocado(dentro);
        lupa_->setColor(dentro ? azulMarca() : tintaTerciaria());
    }
    if (o == rejilla_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        mostrarCeldas();
    // The events are only observed, so they go on to the field and the grid as usual.
    return QWidget::eventFilter(o, e);
}

void VistaModelos::setBusqueda(const QString& texto)
{
    // Changing the field emits textChanged, which calls this method again before setText returns.
    // That inner call does the update, and the outer one then finds busqueda_ already equal and
    // stops, so the lists are rebuilt once.
    if (linea_->text() != texto)
        linea_->setText(texto);
    if (busqueda_ == texto)
        return;
    busqueda_ = texto;
    borrar_->setVisible(!busqueda_.isEmpty());
    mostrarVivas();
    mostrarModelos();
}

QCoro::Task<> VistaModelos::cargar()
{
    // The view may be destroyed while the request is pending, so no member may be touched after
    // the wait until this pointer has been checked.
    QPointer<VistaModelos> yo(this);
    // With loads 1 and 2 both under way carga_ is 2, so the reply to load 1 is dropped whichever
    // ends first, even if load 2 then fails.
    const quint64 carga = ++carga_;
    std::optional<API::Biblioteca> leida;
    std::optional<QString> falla;
    try {
        leida = co_await API::pedirBiblioteca();
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    // A load that ends after a later one would put older data over newer.
    if (carga_ == carga) {
        if (leida) {
            falla_.reset();
            ponerBiblioteca(*leida);
        } else {
            // A failure leaves biblioteca_ alone, so models already read stay on screen; the
            // failure itself is displayed only while there is no library.
            falla_ = falla;
            mostrarModelos();
        }
    }
    // Emitted for failed and outdated loads too: it means that a load ended, not that the lists
    // changed.
    emit cargado();
}

void VistaModelos::ponerBiblioteca(const API::Biblioteca& b)
{
    biblioteca_ = b;
    // The index must come from the same list as biblioteca_, since its results are used as
    // positions in it. The refresh that follows replaces the positions left from the former
    // library.
    indice_ = IndiceModelos(b.models);
    mostrarModelos();
}

QList<API::Modelo> VistaModelos::modelosMostrados() const
{
    QList<API::Modelo> lista;
    if (biblioteca_)
        for (int i : mostrados_)
            lista.append(biblioteca_->models[i]);
    return lista;
}

void VistaModelos::mostrarVivas()
{
    const QList<API::Corrida> vivas = vigia_ ? corridasVivas(vigia_->corridas(), busqueda_) : QList<API::Corrida>();
    // Unchanged runs keep their row widgets instead of having them rebuilt at each signal. The
    // count check still lets a non-empty list through when no rows exist yet.
    if (vivas == vivas_ && (filasVivas_->count() > 0 || vivas.isEmpty()))
        return;
    vivas_ = vivas;
    while (QLayoutItem* item = filasVivas_->takeAt(0)) {
        // Taking an item out of a layout deletes neither the item nor its widget. The widget is
        // deleted later, so a row still handling an event can finish it.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < vivas_.size(); ++i) {
        const API::Corrida& c = vivas_[i];
        auto* fila = new BotonFila(new FilaVivo(c), false, std::nullopt, 26, 12);
        fila->setAccessibleName(c.id());
        // The click handler keeps its own copy of the name and owner, because c refers into
        // vivas_, which the next change of runs replaces.
        const API::Eleccion eleccion{c.name, c.owner ? c.owner->username : std::nullopt};
        connect(fila, &BotonFila::pulsado, this, [this, eleccion] {
            if (abrirCorrida_)
                abrirCorrida_(eleccion);
        });
        filasVivas_->addWidget(fila);
        // Entrances 0 and 1 belong to the search and this block, so the first row takes 2.
        Aparecer::aplicar(fila, kClave, i + 2, false);
    }
    bloqueVivos_->setVisible(!vivas_.isEmpty());
}

QList<BotonFila*> VistaModelos::filasVivas() const
{
    QList<BotonFila*> lista;
    for (int i = 0; i < filasVivas_->count(); ++i)
        if (auto* f = qobject_cast<BotonFila*>(filasVivas_->itemAt(i)->widget()))
            lista.append(f);
    return lista;
}

void VistaModelos::mostrarModelos()
{
    // Until a library has been read: the spinner, or the failure.
    if (!biblioteca_) {
        // One indicator serves every attempt before the first good reading: it is created once and
        // afterwards only told the current failure, or none.
        if (!cargando_) {
            cargando_ = new Cargando(falla_);
            contenidoModelos_->insertWidget(0, cargando_);
        }
        cargando_->setFalla(falla_);
        mensaje_->hide();
        rejilla_->ponerModelos({});
        mostrados_.clear();
        return;
    }
    // Deleting it also empties the QPointer, so cargando() returns null and repeating this line
    // does nothing.
    delete cargando_;
    mostrados_ = indice_.filtrar(busqueda_);
    // Tested before the filter result, because an empty library also gives no matches and would
    // otherwise be reported as a failed search.
    if (biblioteca_->models.isEmpty()) {
        mensaje_->setTexto(textoSinModelos());
        mensaje_->show();
    } else if (mostrados_.isEmpty()) {
        mensaje_->setTexto(textoSinCoincidencias(busqueda_));
        mensaje_->show();
    } else {
        mensaje_->hide();
    }
    rejilla_->ponerModelos(modelosMostrados());
    // New models may arrive without any scroll or resize, so the visible strip is sent again here.
    mostrarCeldas();
}

void VistaModelos::mostrarCeldas()
{
    // The grid's visible part, in its own coordinates.
    const QPoint arriba = rejilla_->mapTo(lienzo_, QPoint(0, 0));
    // With the grid 300 below the top of the canvas, a scroll of 500 gives 200, the first visible
    // grid row of pixels. Unscrolled it gives -300, a strip that begins above the grid.
    const int desde = area_->verticalScrollBar()->value() - arriba.y();
    rejilla_->mostrar(QRect(0, desde, rejilla_->width(), area_->viewport()->height()));
}

void VistaModelos::abrirModelo(const API::Modelo& m)
{
    // One sheet at a time. The pointer empties when the sheet object is destroyed, not when the
    // dialog finishes.
    if (hoja_)
        return;
    abierto_ = m;
    hoja_ = new HojaModelo(m, biblioteca_ ? biblioteca_->admin : false, window());
    connect(hoja_, &QDialog::finished, this, [this] {
        // Cleared before the signal, so listeners to hojaCerrada already find no open model.
        abierto_.reset();
        emit hojaCerrada();
        QCoro::connect(cargar(), this, [] {});
    });
    // Returns at once, unlike exec(), so what follows the closing belongs in the finished handler
    // above.
    hoja_->open();
}
