#pragma once

// A settings row with a switch: the title and an optional description that wraps, and the
// design system's switch ("Sí" / "No") at the end. The value belongs to the caller: a click
// emits `cambiado(nuevo)`; setActivo() moves the switch without a click. Public API:
//   FilaInterruptor(titulo, desc, activo, padre), activo(), setActivo(bool), interruptor()
//   setDesc(desc), desc()   a description that follows the value (none hides it)
//   signal cambiado(bool)

#include <QWidget>

#include <optional>

class Interruptor;
class TextoAjuste;

class FilaInterruptor : public QWidget {
    Q_OBJECT
public:
    FilaInterruptor(const QString& titulo, const std::optional<QString>& desc, bool activo, QWidget* padre = nullptr);

    bool activo() const;
    void setActivo(bool activo);
    Interruptor* interruptor() const { return interruptor_; }
    void setDesc(const std::optional<QString>& desc);
    std::optional<QString> desc() const;

signals:
    void cambiado(bool activo);

private:
    Interruptor* interruptor_;
    TextoAjuste* desc_;
};
