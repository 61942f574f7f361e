#pragma once

#include "app/Pestanero.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class BarraPestanas;
class PanelPestana;
class PortalTavro;

// The root of a main window: every tab's content stacked with only the front one shown, the
// tab bar on top, the working overlay over everything and the rename panel under its tab.
// It owns the window's `Pestanero`, names the window after the front tab and, in the window that
// restored the saved tabs only, saves the tabs whenever they change.
class VentanaPestanas : public QWidget {
    Q_OBJECT
public:
    // Makes the content of one tab of the window's model.
    using Contenido = std::function<QWidget*(Pestanero* pestanero, const Pestanero::PestanaPtr& pestana)>;

    VentanaPestanas(Pestanero* pestanero, Contenido contenido, bool esPrimera, QWidget* padre = nullptr);

    Pestanero* pestanero() const { return pestanero_; }
    bool esPrimera() const { return esPrimera_; }
    // The content widget of a tab (null for an unknown id).
    QWidget* contenidoDe(const QUuid& id) const { return contenidos_.value(id); }
    BarraPestanas* barra() const { return barra_; }
    PanelPestana* panel() const { return panel_; }
    // How far a panel, open or leaving, has come in: 0…1, a little past 1 on a bounce.
    static double aparicion(QWidget* panel);
    PortalTavro* portal() const { return portal_; }

    // The title of the window: the front tab's own name, else its title.
    QString tituloVentana() const;

    // The tab window that holds `w`, or null.
    static VentanaPestanas* de(const QWidget* w);
    // Whether `w` sits in the front tab of its window (false outside a tab window).
    static bool pestanaActiva(const QWidget* w);

    // Where the rename panel goes under a tab button of frame `boton`, in a window `ancho` wide.
    static QPointF posicionPanel(const QRectF& boton, qreal ancho);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void sincronizarContenidos();
    void mostrarDelante();
    void colocar();
    void actualizarPanel();
    void informarVentana();
    void cambioDeFirmas();
    QStringList firmas() const;
    void conectarPestana(const Pestanero::PestanaPtr& p);

    Pestanero* pestanero_;
    Contenido contenido_;
    bool esPrimera_;
    QHash<QUuid, QPointer<QWidget>> contenidos_;
    BarraPestanas* barra_ = nullptr;
    QWidget* capaPanel_ = nullptr;
    PanelPestana* panel_ = nullptr;
    PortalTavro* portal_ = nullptr;
    QStringList firmasAntes_;
    bool registrada_ = false;
};
