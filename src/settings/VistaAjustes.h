#pragma once

// The account settings sheet: a window-modal dialog of 940 × 760 holding a stack of screens,
// the root list at the bottom and one screen per `Ajuste` on the path above it. It owns one
// `DatosCuenta` for the whole opening and loads it when shown (again on F5 / Ctrl+R at the root).
// Escape goes back one screen, and at the root closes the sheet.
// Public API:
//   VistaAjustes(vigia, fuente, lugares, cerrar, padre)   `cerrar` is the presenter's close action
//   ruta(), empujar(ajuste), atrasAjustes(), cerrarAjustes()
//   datos(), raiz(), pantallaActual()
//   construirPantalla(ajuste, contexto)   the destination builder: the screen of each case

#include "settings/Ajuste.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class DatosCuenta;
class FuenteEntrenar;
class QStackedWidget;
class RaizAjustes;
class Vigia;

class VistaAjustes : public QDialog {
    Q_OBJECT
public:
    // What the sheet hands the screens it builds.
    struct Contexto {
        DatosCuenta* datos = nullptr;
        Vigia* vigia = nullptr;
        std::function<void()> atras;
        std::function<void(const Ajuste&)> empujar;
        // The path as it is now, and putting a screen in place of the top one.
        std::function<QList<Ajuste>()> ruta;
        std::function<void(const Ajuste&)> reemplazar;
    };

    VistaAjustes(Vigia* vigia, FuenteEntrenar* fuente, const QList<LugarCuenta>& lugares, std::function<void()> cerrar,
                 QWidget* padre = nullptr);

    const QList<Ajuste>& ruta() const { return ruta_; }
    void empujar(const Ajuste& ajuste);
    void atrasAjustes();
    // The top screen gives way to `ajuste`; with an empty path it is pushed.
    void reemplazarUltima(const Ajuste& ajuste);
    void cerrarAjustes();

    DatosCuenta* datos() const { return datos_; }
    RaizAjustes* raiz() const { return raiz_; }
    QWidget* pantallaActual() const;

    static QWidget* construirPantalla(const Ajuste& ajuste, const Contexto& contexto);

    static constexpr int ancho = 940;
    static constexpr int alto = 760;

    // The presentation's own dismiss (Escape with nothing else to take it, the window's close).
    void reject() override;

signals:
    void rutaCambio();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void cargar();

    QPointer<Vigia> vigia_;
    std::function<void()> cerrar_;
    DatosCuenta* datos_;
    QStackedWidget* pila_;
    RaizAjustes* raiz_;
    QList<Ajuste> ruta_;
    bool cargada_ = false;
    bool cerrando_ = false;
};
