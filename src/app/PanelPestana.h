#pragma once

#include "app/Pestanero.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class BotonTavro;
class Campo;
class QLineEdit;
class QVBoxLayout;

// The small panel under the front tab: rename the tab, give it back its own title, send it to
// another place ("Ir a") or bring another open tab to the front. Keyboard first: the name field
// has the focus, the arrows move a marker through the rows, Return confirms, Escape closes.
class PanelPestana : public QWidget {
    Q_OBJECT
public:
    // One row: a place key, or another tab's id.
    using Fila = std::variant<QString, QUuid>;

    PanelPestana(Pestanero* pestanero, Pestanero::PestanaPtr p, std::function<void()> cerrar, QWidget* padre = nullptr);

    const Pestanero::PestanaPtr& pestana() const { return p_; }
    QLineEdit* campoNombre() const { return linea_; }
    std::optional<int> marcada() const { return marcada_; }

    // The other tabs of the window, in order.
    QList<Pestanero::PestanaPtr> otras() const;
    // The place rows, then the tab rows.
    QList<Fila> filas() const;

    void guardarNombre();
    void volverAlTitulo();
    void confirmar();
    void moverMarca(int paso);
    // Gives the name field the keyboard focus (when the panel appears).
    void empezar();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reconstruir();
    void elegir(const Fila& f);

    Pestanero* pestanero_;
    Pestanero::PestanaPtr p_;
    std::function<void()> cerrar_;
    std::optional<int> marcada_;
    QLineEdit* linea_;
    Campo* campo_;
    BotonTavro* volver_;
    QVBoxLayout* columna_;
    QWidget* lista_;
};
