#pragma once

#include "settings/Ajuste.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class FuenteMazo;
class AvatarTavro;
class EntornoApp;
class Velo;

// The account button of the top bar: the user's avatar, at half opacity until the user is
// known; pressing it opens the account settings in a sheet over the window.
class MenuCuenta : public QWidget {
    Q_OBJECT
public:
    // A place the account settings offer as a shortcut.
    using Lugar = LugarCuenta;

    explicit MenuCuenta(qreal tamano, QWidget* padre = nullptr);

    void ponerLugares(const QList<Lugar>& lugares) { lugares_ = lugares; }
    const QList<Lugar>& lugares() const { return lugares_; }
    void ponerEntorno(EntornoApp* entorno);

    // Whether the sheet is open.
    bool abierta() const { return hoja_ != nullptr; }
    QWidget* hoja() const { return hoja_; }
    void abrir();
    void cerrar();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void actualizar();
    bool enCirculo(const QPointF& p) const;

    qreal tamano_;
    AvatarTavro* avatar_;
    Velo* velo_;
    QList<Lugar> lugares_;
    QPointer<EntornoApp> entorno_;
    QPointer<QWidget> hoja_;
    // The training block's view of the app's card deck, made at the first opening.
    QPointer<FuenteMazo> fuente_;
    bool apretado_ = false;
};
