#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

// The settings window's content: whether edited images are also kept in the cloud, and the
// known training-project folders, where one can be added or forgotten (not the open one).
class Ajustes : public QWidget {
    Q_OBJECT
public:
    explicit Ajustes(QWidget* padre = nullptr);

    // The folders shown (read once, then after this view's own add and remove).
    const QStringList& carpetas() const { return carpetas_; }
    // Forgets a folder and reads the list again.
    void quitar(const QString& ruta);
    // Asks for a folder and remembers it; cancelling changes nothing.
    void agregar();
    // The folder picker; tests replace it.
    std::function<std::optional<QString>(QWidget*)> elegirCarpeta;

    // The switch and the per-folder rows, for tests.
    QWidget* interruptor() const { return interruptor_; }
    QWidget* fila(const QString& ruta) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void reconstruir();

    QStringList carpetas_;
    QVBoxLayout* filas_;
    QWidget* interruptor_;
};
