#pragma once

// The first screen of the settings sheet: the title with the close button, the account card,
// the window's places ("Ir a"), the training block, the rows to every other screen, the three
// web pages and "Salir". Wide (two columns, the left one (W − 64) × 0.42) when wider than 820.
// Public API:
//   RaizAjustes::Acciones   empujar(Ajuste), cerrar() (owner, then the sheet), abrir(QUrl), salir()
//   RaizAjustes(vigia, datos, fuente, lugares, acciones, padre)
//   esAncho(ancho), anchoIzquierda(ancho), ancho() (the layout now), columnaIzquierda()
//   nombreTarjeta(), avatarTarjeta(), grupoIrA() (null without places), filas() (by title)

#include "settings/Ajuste.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AvatarTavro;
class DatosCuenta;
class FuenteEntrenar;
class GrupoAjustes;
class QScrollArea;
class TextoAjuste;
class Vigia;

class RaizAjustes : public QWidget {
    Q_OBJECT
public:
    struct Acciones {
        std::function<void(const Ajuste&)> empujar;
        std::function<void()> cerrar;
        std::function<void(const QUrl&)> abrir;
        std::function<void()> salir;
    };

    RaizAjustes(Vigia* vigia, DatosCuenta* datos, FuenteEntrenar* fuente, const QList<LugarCuenta>& lugares,
                Acciones acciones, QWidget* padre = nullptr);

    static bool esAncho(qreal ancho) { return ancho > 820; }
    static qreal anchoIzquierda(qreal ancho) { return (ancho - 64) * 0.42; }
    bool ancho() const { return ancho_; }
    QWidget* columnaIzquierda() const { return izquierda_; }

    QString nombreTarjeta() const;
    std::optional<QString> avatarTarjeta() const;
    GrupoAjustes* grupoIrA() const { return irA_; }
    // The tappable rows by their title ("General", "Salir", a place's name, "TAVRO ID" for the card).
    QWidget* fila(const QString& titulo) const { return filas_.value(titulo); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void seguirCuenta();
    void colocar(bool ancho);
    QWidget* filaBoton(GrupoAjustes* grupo, const QString& ico, const QString& titulo, const QString& desc,
                       std::optional<QString> valor, bool peligro, bool flecha, std::function<void()> accion);

    QPointer<Vigia> vigia_;
    QPointer<DatosCuenta> datos_;
    Acciones acciones_;
    QScrollArea* scroll_;
    QWidget* columna_;
    QWidget* cabecera_;
    QWidget* tarjeta_;
    GrupoAjustes* irA_ = nullptr;
    QWidget* entrenar_;
    QList<QWidget*> grupos_;
    QWidget* salir_;
    QWidget* izquierda_ = nullptr;
    QWidget* derecha_ = nullptr;
    AvatarTavro* avatar_;
    TextoAjuste* nombre_;
    QHash<QString, QWidget*> filas_;
    std::optional<bool> colocado_;
    bool ancho_ = false;
};
