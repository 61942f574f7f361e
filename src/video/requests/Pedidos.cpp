/*
 * Shows the request log as a list beside the detail of one record. All that depends on the log is
 * worked out in redibujar, which runs at the end of construction, after each change of the log and
 * after each choice of a row. It reuses row widgets by record id and keeps the detail view while
 * its record stays the same.
 */
#include "video/requests/Pedidos.h"

#include "design/Fuentes.h"
#include "design/MarcaGrabada.h"
#include "design/Panel.h"
#include "design/Tokens.h"
#include "video/requests/Detalle.h"
#include "video/requests/FilaPedido.h"
#include "video/requests/TextoMonitor.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEspacio = 16;
constexpr qreal kRellenoLista = 8;
constexpr qreal kRellenoDetalle = 20;
constexpr int kAnchoLista = 340;
constexpr int kRellenoVacio = 10;
constexpr int kEntreFilas = 4;
constexpr qreal kMarca = 90;
constexpr qreal kLetraMarca = 14;

} // namespace

Pedidos::Pedidos(Bitacora& bitacora, ReglasVideo& reglas, std::optional<QUuid> elegido, QWidget* padre)
    : QWidget(padre), bitacora_(bitacora), reglas_(reglas), elegido_(elegido)
{
    auto* panelLista = new Panel(kRellenoLista);
    panelLista->setFixedWidth(kAnchoLista);
    auto* pila = new QWidget;
    pila->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Page 0 is the empty notice and page 1 the rows; redibujar picks them by index, so the two
    // pages must be added in this order.
    lista_ = new QStackedLayout(pila);

    auto* cajaVacia = new QWidget;
    auto* enVacia = new QVBoxLayout(cajaVacia);
    enVacia->setContentsMargins(kRellenoVacio, kRellenoVacio, kRellenoVacio, kRellenoVacio);
    vacio_ = new TextoMonitor(QStringLiteral("Los pedidos que hagas en Vídeo aparecen aquí."), lexend(14), tintaSecundaria(),
                              TextoMonitor::Forma::envuelto);
    enVacia->addWidget(vacio_);
    enVacia->addStretch(1);
    lista_->addWidget(cajaVacia);

    auto* lienzo = new QWidget;
    lienzo->setAutoFillBackground(false);
    columna_ = new QVBoxLayout(lienzo);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(kEntreFilas);
    // The stretch stays last: rows are inserted in front of it, which keeps a short list packed at
    // the top.
    columna_->addStretch(1);
    auto* desplazar = new QScrollArea;
    desplazar->setFrameShape(QFrame::NoFrame);
    desplazar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazar->setWidgetResizable(true);
    desplazar->viewport()->setAutoFillBackground(false);
    desplazar->setWidget(lienzo);
    // The scroll area fills what it holds; the panel shows through instead.
    lienzo->setAutoFillBackground(false);
    lista_->addWidget(desplazar);
    panelLista->disposicion()->addWidget(pila);

    panelDetalle_ = new Panel(kRellenoDetalle);
    marca_ = new MarcaGrabada(QStringLiteral("Sin pedidos todavía"), kMarca, kLetraMarca);
    panelDetalle_->disposicion()->addWidget(marca_);

    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(kEspacio);
    fila->addWidget(panelLista);
    fila->addWidget(panelDetalle_, 1);

    // The choice is stored before redrawing because redibujar reads elegido_ to mark the row and
    // pick the detail.
    connect(this, &Pedidos::elegir, this, [this](const QUuid& id) {
        elegido_ = id;
        redibujar();
    });
    connect(&bitacora_, &Bitacora::registrosCambio, this, &Pedidos::redibujar);
    redibujar();
}

Detalle* Pedidos::detalle() const
{
    return detalle_;
}

QList<FilaPedido*> Pedidos::filas() const
{
    return orden_;
}

void Pedidos::redibujar()
{
    const QList<Bitacora::Registro>& registros = bitacora_.registros();
    // Newest first. Ids are unique in a log the console wrote; a hand-made copy shows once.
    QList<const Bitacora::Registro*> mostrar;
    QSet<QUuid> vistos;
    // For ids A, B, A in the log, the last A and then B are kept, and the first A is skipped. The
    // pointers reach into the log's own list, so they serve this call only.
    for (auto it = registros.crbegin(); it != registros.crend(); ++it)
        if (!vistos.contains(it->id)) {
            vistos.insert(it->id);
            mostrar.append(&*it);
        }

    const Bitacora::Registro* elegido = nullptr;
    for (const Bitacora::Registro* r : mostrar)
        if (elegido_ && r->id == *elegido_) {
            elegido = r;
            break;
        }
    // A chosen id that is no longer in the log falls back to the newest record, while elegido_
    // keeps its value.
    const Bitacora::Registro* mostrado = elegido ? elegido : (mostrar.isEmpty() ? nullptr : mostrar.first());

    // Rows: kept by id, made for new records, dropped for records gone.
    QList<FilaPedido*> nuevoOrden;
    for (const Bitacora::Registro* r : mostrar) {
        const bool esElegido = elegido_ && r->id == *elegido_;
        FilaPedido* f = filas_.value(r->id);
        if (!f) {
            f = new FilaPedido(*r, esElegido);
            // The id is copied for the click handler, since the record behind r may be gone by the
            // time the row is clicked.
            const QUuid id = r->id;
            connect(f, &FilaPedido::pulsado, this, [this, id] { emit elegir(id); });
            filas_.insert(id, f);
        } else {
            f->ponerRegistro(*r);
            f->ponerElegido(esElegido);
        }
        nuevoOrden.append(f);
    }
    // Runs after the new rows are made, so none of them can take the address of a deleted row
    // still listed in orden_. A deletion also makes the two orders differ, which replaces that
    // list just below.
    for (auto it = filas_.begin(); it != filas_.end();) {
        if (!vistos.contains(it.key())) {
            delete it.value();
            it = filas_.erase(it);
        } else {
            ++it;
        }
    }
    if (nuevoOrden != orden_) {
        for (FilaPedido* f : nuevoOrden)
            columna_->removeWidget(f);
        for (qsizetype k = 0; k < nuevoOrden.size(); ++k)
            columna_->insertWidget(int(k), nuevoOrden.at(k));
        orden_ = nuevoOrden;
    }
    lista_->setCurrentIndex(mostrar.isEmpty() ? 0 : 1);

    // Detail: the same view while the same record is shown.
    if (!mostrado) {
        // The QPointer turns null by itself once the view is deleted, and deleting a null one does
        // nothing.
        delete detalle_;
        marca_->show();
        return;
    }
    marca_->hide();
    if (detalle_ && detalle_->id() == mostrado->id) {
        detalle_->ponerRegistro(*mostrado);
        return;
    }
    delete detalle_;
    detalle_ = new Detalle(bitacora_, reglas_, *mostrado);
    panelDetalle_->disposicion()->addWidget(detalle_);
}
