#pragma once

#include "video/requests/Bitacora.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class Detalle;
class FilaPedido;
class Panel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ReglasVideo;
class TextoMonitor;

// The "Pedidos" tab of the monitor: every request of the log, newest first, beside the detail of
// the chosen one (the newest while none was clicked). Follows the log as it changes: a row is
// repainted only when its record changed; the detail is made anew only for another record.
class Pedidos : public QWidget {
    Q_OBJECT
public:
    Pedidos(Bitacora& bitacora, ReglasVideo& reglas, std::optional<QUuid> elegido, QWidget* padre = nullptr);

    // The rows in the order shown.
    QList<FilaPedido*> filas() const;
    // The detail shown; null with an empty log.
    Detalle* detalle() const;
    QWidget* marcaVacia() const { return marca_; }
    TextoMonitor* textoVacio() const { return vacio_; }

signals:
    // A row was clicked.
    void elegir(const QUuid& id);

private:
    void redibujar();

    Bitacora& bitacora_;
    ReglasVideo& reglas_;
    std::optional<QUuid> elegido_;

    QStackedLayout* lista_ = nullptr;
    TextoMonitor* vacio_ = nullptr;
    QVBoxLayout* columna_ = nullptr;
    QHash<QUuid, FilaPedido*> filas_;
    QList<FilaPedido*> orden_;
    Panel* panelDetalle_ = nullptr;
    QPointer<Detalle> detalle_;
    QWidget* marca_ = nullptr;
};
